/*
 * Installs the extension in steps that build on each other: it asks the gnome-shell program for
 * its version, copies the matching form into the user's data folder, then edits the GNOME settings
 * that list enabled and disabled extensions. Copying and enabling share one changed flag, which
 * picks between the two success messages. Each step hands back a problem or nothing, and the first
 * problem ends the run, so files that could not be copied are not enabled by that run.
 */
#include "desktops/gnome/ExtensionInstaller.h"

#include "desktops/gnome/StringListSetting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Names both the folder the extension is installed in and its entry in GNOME's lists. GNOME Shell
// wants the folder to be called like the uuid in metadata.json.
const QString uuid = QStringLiteral("tovali@tovali.app");
// Only these are compared and copied: a file added to the extension must be listed here too.
const QStringList files = {QStringLiteral("metadata.json"), QStringLiteral("extension.js")};

// GNOME Shell's major version; none where it does not run here.
std::optional<int> shellVersion()
{
    QProcess shell;
    shell.start(QStringLiteral("gnome-shell"), {QStringLiteral("--version")});
    // A program that cannot be started ends here as well, since waitForFinished() then returns
    // false.
    if (!shell.waitForFinished(10000) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return std::nullopt;
    // The first run of digits is taken: “GNOME Shell 46.2” gives 46, and “GNOME Shell 3.38.4”
    // gives 3, which rightly counts as older than 45.
    const auto match = QRegularExpression(QStringLiteral("(\\d+)")).match(QString::fromUtf8(shell.readAllStandardOutput()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

QString userExtensionsFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable reads as empty and takes the same fallback as a relative path, which the
    // XDG rules say to ignore.
    if (!data.startsWith(u'/'))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/gnome-shell/extensions/") + uuid;
}

// Copies the files that differ; whether any did, or why it failed.
std::optional<QString> copyChanged(const QString &from, const QString &to, bool &changed)
{
    if (!QDir().mkpath(to))
        return QStringLiteral("cannot make the folder %1").arg(to);
    for (const QString &name : files) {
        QFile source(from + u'/' + name);
        if (!source.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1: %2").arg(source.fileName(), source.errorString());
        const QByteArray content = source.readAll();
        QFile present(to + u'/' + name);
        // A file that is missing or cannot be opened counts as different and is written.
        if (present.open(QIODevice::ReadOnly) && present.readAll() == content)
            continue;
        // Written whole or not at all: the Shell never reads half a file.
        QSaveFile target(to + u'/' + name);
        // A short write is a failure too. Files copied earlier in the loop stay in place.
        if (!target.open(QIODevice::WriteOnly) || target.write(content) != content.size() || !target.commit())
            return QStringLiteral("cannot write %1: %2").arg(target.fileName(), target.errorString());
        changed = true;
    }
    return std::nullopt;
}

// Adds the extension to the enabled ones (and takes it off the disabled ones); whether that
// changed anything, or why it failed.
std::optional<QString> enable(bool &changed)
{
    const StringListSetting enabled(QStringLiteral("org.gnome.shell"), QStringLiteral("enabled-extensions"));
    const StringListSetting disabled(QStringLiteral("org.gnome.shell"), QStringLiteral("disabled-extensions"));
    std::optional<QStringList> on = enabled.read();
    if (!on)
        return QStringLiteral("GNOME Shell's settings (org.gnome.shell) are not installed");
    // Looking first keeps a second run from adding a duplicate or raising changed.
    if (!on->contains(uuid)) {
        on->append(uuid);
        if (!enabled.write(*on))
            return QStringLiteral("cannot change GNOME Shell's enabled-extensions setting (run this in your GNOME session)");
        changed = true;
    }
    // GNOME Shell lets the disabled list win over the enabled one, so an entry left here would
    // keep the extension off.
    if (std::optional<QStringList> off = disabled.read(); off && off->contains(uuid)) {
        off->removeAll(uuid);
        disabled.write(*off);
        changed = true;
    }
    return std::nullopt;
}

} // namespace

namespace ExtensionInstaller {

QString formsFolderOf(const QString &programFolder)
{
    const QString built = programFolder + QStringLiteral("/data/gnome-shell");
    if (QFile::exists(built + QStringLiteral("/legacy/metadata.json")))
        return built;
    // The macro must be a string literal, as it is joined to the “/” at compile time.
    return QDir::cleanPath(programFolder + QStringLiteral("/" TOVALI_FORMS_FROM_PROGRAM));
}

Outcome install(const QString &formsFolder)
{
    const std::optional<int> version = shellVersion();
    if (!version)
        return {false, QStringLiteral("GNOME Shell is not installed here: “gnome-shell --version” did not answer")};
    // GNOME Shell 45 made extensions ES modules.
    const QString form = formsFolder + (*version >= 45 ? QStringLiteral("/modules") : QStringLiteral("/legacy"));
    const QString target = userExtensionsFolder();
    bool changed = false;
    if (const auto problem = copyChanged(form, target, changed))
        return {false, QStringLiteral("cannot install the GNOME Shell extension: ") + *problem};
    if (const auto problem = enable(changed))
        return {false, QStringLiteral("installed the GNOME Shell extension in %1 but cannot enable it: %2")
                           .arg(target, *problem)};
    if (!changed)
        return {true, QStringLiteral("Tovali's GNOME Shell extension is installed in %1 and enabled already; "
                                     "if Tovali still cannot find it, log out and back in.")
                          .arg(target)};
    return {true, QStringLiteral("Installed Tovali's GNOME Shell extension in %1 and enabled it. On Wayland, GNOME "
                                 "Shell loads it at your next login: log out and back in. On X11, press Alt+F2, "
                                 "type r and press Enter to restart the Shell now.")
                      .arg(target)};
}

} // namespace ExtensionInstaller
