/*
 * Reads the system conditions the setup checklist shows and carries out the action behind each
 * row. read() asks the platform and the desktop system, refresh() copies the answers into m_state
 * and signals them, and a timer repeats that while at least one watcher is counted. Actions that
 * change a condition in place refresh afterwards; those that open a settings pane leave the change
 * to be found by a later refresh. Moving the program ends it and starts the copy instead.
 */
#include "app/SetupChecks.h"

#include "app/AppShell.h"
#include "backends/BusSystems.h"
#include "core/ProgramFile.h"
#include "model/Store.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString applicationsFolder = QStringLiteral("/Applications");
const QString accessibilityPane =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
const QString keyboardPane = QStringLiteral("x-apple.systempreferences:com.apple.Keyboard-Settings.extension");

} // namespace

SetupChecks::SetupChecks(Platform &platform, DesktopSystem &desktops, Store &store, AppShell &shell,
                         QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_desktops(desktops)
    , m_store(store)
    , m_shell(shell)
    , m_timer(platform.clock())
{
    // No signals here: nothing can be connected to the object yet.
    m_state = read();
}

SetupState SetupChecks::read() const
{
    return {
        .accessibility = m_desktops.isTrusted(),
        .fixedDesktopOrder = !m_desktops.desktopsReorderByRecentUse(),
        .desktopShortcuts = m_desktops.desktopShortcutsAvailable(),
        .openAtLogin = m_platform.loginItem().isEnabled(),
        .inApplications = isInApplications(m_platform.programFiles().location()),
        .desktopConditions = m_desktops.hasDesktopConditions(),
        .needsShellExtension = m_desktops.words().trustIsShellExtension,
    };
}

void SetupChecks::refresh()
{
    // One reading serves all values, but each is assigned just before its own signal, so a slot
    // sees the later ones as they were. desktopConditions and needsShellExtension are not copied
    // and keep what the constructor read.
    const SetupState fresh = read();
    m_state.accessibility = fresh.accessibility;
    emit accessibilityChanged();
    m_state.fixedDesktopOrder = fresh.fixedDesktopOrder;
    emit fixedDesktopOrderChanged();
    m_state.desktopShortcuts = fresh.desktopShortcuts;
    emit desktopShortcutsChanged();
    m_state.openAtLogin = fresh.openAtLogin;
    emit openAtLoginChanged();
    m_state.inApplications = fresh.inApplications;
    emit inApplicationsChanged();
}

void SetupChecks::startWatching()
{
    ++m_watchers;
    // Read at once, so a checklist does not open on values from before the timer ran.
    refresh();
    // A further watcher joins the running timer instead of restarting its interval.
    if (!m_timer.isActive())
        m_timer.start(refreshIntervalMs, [this] { refresh(); });
}

void SetupChecks::stopWatching()
{
    // Also taken at zero, so a stop without a start cannot make the count negative.
    if (m_watchers <= 1) {
        m_watchers = 0;
        m_timer.stop();
    } else {
        --m_watchers;
    }
}

void SetupChecks::setOpenAtLogin(bool on)
{
    // An empty string means success. The refresh follows either way, so the value shows what the
    // system holds rather than what was asked for.
    if (const QString error = m_platform.loginItem().setEnabled(on); !error.isEmpty())
        m_shell.showAlert({error, {}});
    refresh();
}

void SetupChecks::turnOffReordering()
{
    m_desktops.fixDesktopOrder();
    // Asking again within the delay drops the earlier refresh, so one reading follows, a full
    // delay after the last request.
    m_delayedRefresh.cancel();
    m_delayedRefresh = m_platform.clock().callAfter(reorderingSettleMs, [this] { refresh(); });
}

void SetupChecks::openAccessibilitySettings()
{
    m_desktops.requestTrust();
    openSettingsPane(accessibilityPane);
}

void SetupChecks::openKeyboardSettings()
{
    openSettingsPane(keyboardPane);
}

void SetupChecks::openSettingsPane(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid())
        m_platform.workspace().openURL(url, {});
}

void SetupChecks::moveToApplications()
{
    ProgramFiles &files = m_platform.programFiles();
    // Cleaning drops a trailing slash, without which fileName() would be empty:
    // "/Volumes/Disk/App.app/" leads to "/Applications/App.app".
    const QString source = QDir::cleanPath(files.location());
    const QString destination = applicationsFolder + u'/' + QFileInfo(source).fileName();
    // Trashing "the older copy" would trash the program itself.
    if (source == destination)
        return;
    // An older copy is moved away first to free the name; if that fails, nothing is copied and the
    // program stays open.
    if (files.exists(destination)) {
        if (const QString error = files.moveToTrash(destination); !error.isEmpty())
            return showMoveFailure(error);
    }
    // The source is trashed and the program quits only after the copy has succeeded.
    if (const QString error = files.copy(source, destination); !error.isEmpty())
        return showMoveFailure(error);
    // A disk image is read-only and a translocated copy is the system's; both stay.
    if (!source.startsWith(QStringLiteral("/Volumes/")) && !source.contains(QStringLiteral("/AppTranslocation/")))
        files.moveToTrash(source);
    // The detached shell outlives this process, and its sleep leaves time to quit before the copy
    // opens. The path arrives as $0 instead of within the command text, so spaces or quotes in it
    // are not read as shell syntax.
    m_platform.processes().startDetached(
        {QStringLiteral("/bin/sh"),
         {QStringLiteral("-c"), QStringLiteral("sleep 1; /usr/bin/open \"$0\""), destination},
         {},
         true});
    m_store.save();
    m_shell.quit();
}

void SetupChecks::showMoveFailure(const QString &error)
{
    m_shell.showAlert({QStringLiteral("Couldn't move Tovali to Applications"),
                       error + QStringLiteral("\n\nYou can drag Tovali into your Applications folder in Finder "
                                              "instead, then open it from there.")});
}

void SetupChecks::installShellExtension()
{
    // The extension's files lie where the command's installation put them.
    const ExtensionInstaller::Outcome outcome =
        busSystems().installExtension(QFileInfo(ProgramFile::path()).path());
    m_shell.showAlert({outcome.installed ? QStringLiteral("Tovali's GNOME Shell extension is installed")
                                         : QStringLiteral("Couldn't install the GNOME Shell extension"),
                       outcome.message});
    refresh();
}

void SetupChecks::perform(SetupAction action)
{
    // No default case, so a compiler can warn about an action added without a branch.
    switch (action) {
    case SetupAction::moveToApplications:
        return moveToApplications();
    case SetupAction::openAccessibilitySettings:
        return openAccessibilitySettings();
    case SetupAction::turnOffReordering:
        return turnOffReordering();
    case SetupAction::openKeyboardSettings:
        return openKeyboardSettings();
    case SetupAction::turnOnOpenAtLogin:
        return setOpenAtLogin(true);
    case SetupAction::installShellExtension:
        return installShellExtension();
    }
}

bool SetupChecks::isInApplications(const QString &path) const
{
    // Where programs run from anywhere, there is nothing to move.
    if (!m_platform.programFiles().applicationsFolder())
        return true;
    return isInApplications(path, m_platform.folders().home());
}

bool SetupChecks::isInApplications(const QString &path, const QString &home)
{
    // The closing slash keeps out siblings such as "/ApplicationsOld/App.app", while subfolders
    // count as inside. With home "/Users/me" the second test looks for "/Users/me/Applications/".
    return path.startsWith(applicationsFolder + u'/') || path.startsWith(home + applicationsFolder + u'/');
}
