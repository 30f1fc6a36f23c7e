/*
 * Gives the platform its syslog output, its standard folders, its login item and the file
 * operations on program files. The login item remembers nothing but the executable's path: the
 * autostart entry on disk is the state, which setEnabled() writes or removes and isEnabled()
 * parses afresh. The operations that change files return an empty string on success and an error
 * text otherwise.
 */
#include "platform/linux/LinuxSystemServices.h"

#include "core/ProgramFile.h"
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/DpkgPackages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <glib.h>
#include <syslog.h>

Syslog::Syslog()
{
    // openlog() may keep the pointer instead of copying the name, so the name has to outlive the
    // logging, as a string literal does.
    openlog("tovali", LOG_PID, LOG_USER);
}

void Syslog::write(const QString &line)
{
    // The line is passed as an argument, so a percent sign in it is logged as it stands and not
    // read as a format.
    syslog(LOG_NOTICE, "%s", line.toUtf8().constData());
}

QString XdgFolders::home()
{
    return QDir::homePath();
}

QString XdgFolders::temporary()
{
    return QDir::tempPath();
}

QString XdgFolders::applicationSupport()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

AutostartLoginItem::AutostartLoginItem(QString executable)
    : m_executable(std::move(executable))
{
}

QString AutostartLoginItem::entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/autostart/app.tovali.Tovali.desktop");
}

bool AutostartLoginItem::isEnabled()
{
    if (!QFileInfo::exists(entryPath()))
        return false;
    // An entry switched off in the desktop's session settings stays in place, hidden.
    GKeyFile *entry = g_key_file_new();
    // A file that can't be read or parsed counts as switched off.
    bool enabled = g_key_file_load_from_file(entry, entryPath().toUtf8().constData(), G_KEY_FILE_NONE, nullptr);
    // g_key_file_get_boolean() returns FALSE for a stored false as well as for a missing or
    // malformed key. The error tells these apart, so that an absent key takes the fallback.
    const auto flag = [entry](const char *key, bool fallback) {
        GError *error = nullptr;
        const bool value = g_key_file_get_boolean(entry, "Desktop Entry", key, &error);
        const bool readable = !error;
        g_clear_error(&error);
        return readable ? value : fallback;
    };
    // An entry with neither key is on. Hidden=true turns it off, and so does
    // X-GNOME-Autostart-enabled=false.
    enabled = enabled && !flag("Hidden", false) && flag("X-GNOME-Autostart-enabled", true);
    g_key_file_free(entry);
    return enabled;
}

QString AutostartLoginItem::setEnabled(bool enabled)
{
    const QString path = entryPath();
    if (!enabled) {
        QFile entry(path);
        // An entry that is already absent is a success, so switching off twice is harmless.
        if (!entry.exists() || entry.remove())
            return {};
        return QStringLiteral("Couldn't remove %1: %2").arg(path, entry.errorString());
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("Couldn't create the folder of %1.").arg(path);
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Tovali\n"
                                            "Comment=Names your desktops and restores them\n"
                                            "Icon=app.tovali.Tovali\n"
                                            "Exec=%1\n"
                                            "X-GNOME-Autostart-enabled=true\n")
                                 .arg(execValue({m_executable}))
                                 .toUtf8();
    // QSaveFile replaces the entry on commit(), so a failed write leaves an earlier entry as it
    // was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size() && file.commit())
        return {};
    return QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString());
}

QString ExecutableFiles::location()
{
    return ProgramFile::path();
}

std::optional<QString> ExecutableFiles::owningPackage()
{
    return dpkgPackageOwning(location());
}

bool ExecutableFiles::exists(const QString &path)
{
    return QFileInfo::exists(path);
}

QString ExecutableFiles::moveToTrash(const QString &path)
{
    QFile file(path);
    return file.moveToTrash() ? QString() : file.errorString();
}

QString ExecutableFiles::copy(const QString &from, const QString &to)
{
    // QFile::copy() doesn't overwrite: a file already at the destination makes this return an
    // error.
    QFile file(from);
    return file.copy(to) ? QString() : file.errorString();
}
