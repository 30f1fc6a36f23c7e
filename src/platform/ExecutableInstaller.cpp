#include "platform/ExecutableInstaller.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>

#include <filesystem>

namespace {

Installation failure(const QString &error)
{
    return {Installation::Outcome::failed, error};
}

} // namespace

ExecutableInstaller::ExecutableInstaller(Processes &processes, QString executable)
    : m_processes(processes)
    , m_executable(std::move(executable))
{
}

QString ExecutableInstaller::systemVersion()
{
    return QSysInfo::productVersion();
}

QString ExecutableInstaller::backupPath() const
{
    return m_executable + QStringLiteral(".previous");
}

Installation ExecutableInstaller::install(const QString &file, const QString &)
{
    const QFileInfo target(m_executable);
    if (!target.isWritable() || !QFileInfo(target.absolutePath()).isWritable())
        return {Installation::Outcome::notWritable, {}};
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly))
        return failure(source.errorString());

    const QString backup = backupPath();
    QFile::remove(backup);
    if (!QFile::copy(m_executable, backup))
        return failure(QStringLiteral("cannot keep a copy of the current version at %1").arg(backup));

    // A temporary file beside the executable, renamed over it: the program is always whole.
    // It takes the executable's permissions.
    QSaveFile replacement(m_executable);
    bool written = replacement.open(QIODevice::WriteOnly);
    while (written && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        written = !chunk.isEmpty() && replacement.write(chunk) == chunk.size();
    }
    if (!written || !replacement.commit()) {
        const QString error = replacement.error() != QFileDevice::NoError ? replacement.errorString()
                                                                           : source.errorString();
        replacement.cancelWriting();
        QFile::remove(backup);
        return failure(error);
    }
    m_keepsBackup = true;
    return {Installation::Outcome::installed, {}};
}

ProcessStart ExecutableInstaller::relaunch()
{
    const ProcessStart start = m_processes.startDetached({m_executable, {}, {}, true});
    if (!std::exchange(m_keepsBackup, false))
        return start;
    if (start.started) {
        QFile::remove(backupPath());
    } else {
        // A rename over the new version, so the program is never missing.
        std::error_code ignored;
        std::filesystem::rename(QFile::encodeName(backupPath()).toStdString(),
                                QFile::encodeName(m_executable).toStdString(), ignored);
    }
    return start;
}
