/*
 * Builds a Backend for GNOME or KWin in the same steps: find the desktop's service, give up with
 * its error if there is none, then pair a LinuxPlatform with the desktops that drive it. A failed
 * Backend has a null platform, which callers test.
 */
#include "backends/bus/KWinAndGnome.h"

#include "core/Paths.h"
#include "desktops/gnome/GnomeDesktops.h"
#include "desktops/gnome/ShellExtension.h"
#include "desktops/kwin/KWinDBus.h"
#include "desktops/kwin/KWinDesktops.h"
#include "desktops/kwin/KWinScript.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

Backend failure(const QString &error)
{
    Backend backend;
    backend.error = error;
    return backend;
}

} // namespace

Backend KWinAndGnome::gnome(BackendUse use)
{
    ShellExtension::Finding found = ShellExtension::find();
    // Without a shell both uses fail. With a shell that also reports an error, only a command
    // fails; the app goes on.
    if (!found.shell || (!found.error.isEmpty() && use == BackendUse::command))
        return failure(found.error);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    // The desktops take a reference to the platform, so it must exist first.
    backend.desktops = std::make_unique<GnomeDesktops>(*backend.platform, std::move(found.shell));
    return backend;
}

Backend KWinAndGnome::kwin()
{
    KWinDBus::Finding found = KWinDBus::find(KWinScript::path());
    if (!found.kwin)
        return failure(found.error);
    Backend backend;
    backend.platform = std::make_unique<LinuxPlatform>();
    // Which KWin desktop each number was last matched with: the user's, not the layout's.
    const QString state = Paths::stateFolder();
    // With no state folder the path stays empty instead of pointing below the root folder.
    backend.desktops = std::make_unique<KWinDesktops>(
        *backend.platform, std::move(found.kwin),
        state.isEmpty() ? QString() : state + QStringLiteral("/tovali/kwin-desktops.json"));
    return backend;
}

ExtensionInstaller::Outcome KWinAndGnome::installExtension(const QString &programFolder)
{
    return ExtensionInstaller::install(ExtensionInstaller::formsFolderOf(programFolder));
}
