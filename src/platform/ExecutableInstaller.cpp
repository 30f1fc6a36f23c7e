/*
 * Updates a set of program files as a unit: tar unpacks the archive into a temporary folder, then
 * the files are backed up and replaced one after another. A failure midway renames the earlier
 * files' backups into place. After a successful install the backups stay until relaunch() settles
 * them: deleted when the new program started, put back when it did not. m_keepsBackups carries
 * that pending decision from one call to the other.
 */
#include "platform/ExecutableInstaller.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <filesystem>

namespace {

Installation failure(const QString &error)
{
    return {Installation::Outcome::failed, error};
}

// The folder counts too: the temporary file is created there and the rename changes its entries.
bool isReplaceable(const QString &path)
{
    const QFileInfo file(path);
    return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
}

// A temporary file beside the program, renamed over it: the program is always whole. It takes
// the program's permissions.
QString replace(const QString &program, const QString &newVersion)
{
    QFile source(newVersion);
    if (!source.open(QIODevice::ReadOnly))
        return source.errorString();
    QSaveFile replacement(program);
    bool written = replacement.open(QIODevice::WriteOnly);
    while (written && !source.atEnd()) {
        // Copies in pieces of up to 65536 bytes; an empty piece before the end means a read error,
        // and a short write also stops the loop, so a partial copy is not committed.
        const QByteArray chunk = source.read(1 << 16);
        written = !chunk.isEmpty() && replacement.write(chunk) == chunk.size();
    }
    if (written && replacement.commit())
        return {};
    // A read error leaves the replacement without one of its own, so the message then comes from
    // the source.
    const QString error = replacement.error() != QFileDevice::NoError ? replacement.errorString() : source.errorString();
    replacement.cancelWriting();
    return error;
}

} // namespace

// The list must not be empty: install() and relaunch() take its first entry unchecked.
ExecutableInstaller::ExecutableInstaller(Processes &processes, QList<InstalledFile> programs)
    : m_processes(processes)
    , m_programs(std::move(programs))
{
}

QString ExecutableInstaller::systemVersion()
{
    return QSysInfo::productVersion();
}

Installation ExecutableInstaller::install(const QString &file, const QString &)
{
    // Checked for the whole list before anything is touched, so one unwritable file leaves them
    // all as they were.
    for (const InstalledFile &program : std::as_const(m_programs)) {
        if (!isReplaceable(program.path))
            return {Installation::Outcome::notWritable, {}};
    }
    // Unpacked beside the command, only the members named: nothing else of the archive lands.
    QTemporaryDir unpacked(QFileInfo(m_programs.first().path).absolutePath() + QStringLiteral("/.tovali-update-XXXXXX"));
    if (!unpacked.isValid())
        return failure(QStringLiteral("cannot make a folder to unpack the update in: ") + unpacked.errorString());
    QStringList arguments{QStringLiteral("-xf"), file, QStringLiteral("-C"), unpacked.path(),
                          QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions"),
                          QStringLiteral("--")};
    for (const InstalledFile &program : std::as_const(m_programs))
        arguments.append(program.name);
    QProcess tar;
    tar.start(QStringLiteral("tar"), arguments);
    // Waits at most 60 seconds. If tar cannot start, its error output is empty and QProcess's own
    // message is used.
    if (!tar.waitForFinished(60000) || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        const QString detail = QString::fromLocal8Bit(tar.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        return failure(QStringLiteral("the update is not an archive of the program's files (%1)")
                           .arg(detail.isEmpty() ? tar.errorString() : detail));
    }
    for (const InstalledFile &program : std::as_const(m_programs)) {
        if (!QFileInfo(unpacked.filePath(program.name)).isFile())
            return failure(QStringLiteral("the update lacks the program file %1").arg(program.name));
    }

    for (qsizetype done = 0; done < m_programs.size(); ++done) {
        const InstalledFile &program = m_programs[done];
        const QString backup = backupPath(program.path);
        QFile::remove(backup);
        QString error;
        if (!QFile::copy(program.path, backup))
            error = QStringLiteral("cannot keep a copy of the current version at %1").arg(backup);
        else
            error = replace(program.path, unpacked.filePath(program.name));
        if (!error.isEmpty()) {
            // This program is still the old one, since replace() failed or never ran, so its
            // backup is dropped and only those before it go back: with a failure at index 2,
            // programs 0 and 1.
            QFile::remove(backup);
            restoreBackups(done);
            return failure(error);
        }
    }
    m_keepsBackups = true;
    return {Installation::Outcome::installed, {}};
}

void ExecutableInstaller::restoreBackups(qsizetype count)
{
    // A rename over the new version, so the program is never missing.
    for (qsizetype i = 0; i < count; ++i) {
        std::error_code ignored;
        std::filesystem::rename(QFile::encodeName(backupPath(m_programs[i].path)).toStdString(),
                                QFile::encodeName(m_programs[i].path).toStdString(), ignored);
    }
}

ProcessStart ExecutableInstaller::relaunch()
{
    const ProcessStart start = m_processes.startDetached({m_programs.first().path, {}, {}, true});
    // Reading the flag also clears it, so a further relaunch, or one without an install before it,
    // leaves backups alone.
    if (!std::exchange(m_keepsBackups, false))
        return start;
    if (start.started) {
        for (const InstalledFile &program : std::as_const(m_programs))
            QFile::remove(backupPath(program.path));
    } else {
        restoreBackups(m_programs.size());
    }
    return start;
}
