/*
 * Runs the tovali binary, or a shell script that calls it, in a temporary home and collects its
 * output, error text and exit code. All runs go through launch, which sets up the environment; run
 * and runScript then wait in finish, while start hands the running process to the test. The layout
 * and world are read from disk again at each call, so they show what the process had written by
 * that moment.
 */
#include "support/CommandRun.h"

#include "support/SessionVariables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

// A file that can't be opened gives no bytes, which parse to an empty object. Before the first
// write, layout() and world() are therefore empty, not an error.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QJsonObject parsed(const QByteArray &bytes) { return QJsonDocument::fromJson(bytes).object(); }

} // namespace

CommandRun::CommandRun()
{
    if (!m_home.isValid())
        qFatal("cannot create a temporary home folder");
}

QString CommandRun::layoutPath() const
{
    return home() + QStringLiteral("/Library/Application Support/Tovali/layout.json");
}

QString CommandRun::worldPath() const
{
    return home() + QStringLiteral("/state/tovali/sim-world.json");
}

// Creates missing parent folders first, since opening a file for writing does not. A failed or
// short write ends the test program, so no test goes on with half a file.
void CommandRun::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

CommandResult CommandRun::run(const QStringList &arguments,
                              const QList<std::pair<QString, QString>> &extra) const
{
    // The temporary pointer from start lives until the end of this statement, long enough for
    // finish to use the process.
    return finish(*start(arguments, extra));
}

CommandResult CommandRun::runScript(const QString &script, const QStringList &arguments) const
{
    // After -c and the script, sh takes the next argument as $0. The extra "sh" fills that place,
    // so the caller's arguments begin at $1. The script finds the binary through $TOVALI.
    return finish(*launch(QStringLiteral("/bin/sh"),
                          QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + arguments,
                          {{QStringLiteral("TOVALI"), QStringLiteral(TOVALI_BINARY)}}));
}

std::unique_ptr<QProcess> CommandRun::start(const QStringList &arguments,
                                            const QList<std::pair<QString, QString>> &extra) const
{
    return launch(QStringLiteral(TOVALI_BINARY), arguments, extra);
}

std::unique_ptr<QProcess> CommandRun::launch(const QString &program, const QStringList &arguments,
                                             const QList<std::pair<QString, QString>> &extra) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These could be inherited from whoever runs the tests and change what the binary does. A test
    // that needs one passes it in `extra`, which is applied after the removal.
    for (const char *name : {"XCTestConfigurationFilePath", "TOVALI_SIM_WORLD", "TOVALI_DEBUG"})
        environment.remove(QString::fromLatin1(name));
    // Named, so that a run never acts on the desktop of whoever runs the tests.
    environment.insert(QStringLiteral("TOVALI_PLATFORM"), QStringLiteral("sim"));
    environment.insert(QStringLiteral("HOME"), home());
    // Must agree with worldPath(), which looks for the world under state in the same home.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home() + QStringLiteral("/state"));
    auto tovali = std::make_unique<QProcess>();
    tovali->setProcessEnvironment(withVariables(environment, extra));
    tovali->setWorkingDirectory(home());
    // Returns without waiting. The caller must keep the pointer, because destroying a QProcess
    // kills a program that is still running.
    tovali->start(program, arguments);
    return tovali;
}

CommandResult CommandRun::finish(QProcess &tovali)
{
    if (!tovali.waitForFinished(60000)) {
        tovali.kill();
        tovali.waitForFinished();
        return {QString(), QStringLiteral("tovali did not finish"), -1};
    }
    // A crash has no meaningful exit code, so it is reported as -1, as is a run that took over 60
    // s.
    return {QString::fromUtf8(tovali.readAllStandardOutput()),
            QString::fromUtf8(tovali.readAllStandardError()),
            tovali.exitStatus() == QProcess::NormalExit ? tovali.exitCode() : -1};
}

QByteArray CommandRun::layoutBytes() const { return readAll(layoutPath()); }
QByteArray CommandRun::worldBytes() const { return readAll(worldPath()); }
QJsonObject CommandRun::layout() const { return parsed(layoutBytes()); }
QJsonObject CommandRun::world() const { return parsed(worldBytes()); }

QList<QStringList> CommandRun::itemsByDesktop(const QJsonObject &layout)
{
    QList<QStringList> desktops;
    for (const QJsonValue &desktop : layout.value(QStringLiteral("desktops")).toArray()) {
        QStringList items;
        for (const QJsonValue &value : desktop.toObject().value(QStringLiteral("items")).toArray()) {
            const QJsonObject item = value.toObject();
            QStringList fields;
            // A missing field becomes an empty string, so each item has four parts: kind "app"
            // with appBundleID "b" and nothing else gives "app|b||".
            for (const char *key : {"kind", "appBundleID", "target", "match"})
                fields.append(item.value(QLatin1String(key)).toString());
            items.append(fields.join(u'|'));
        }
        desktops.append(items);
    }
    return desktops;
}

QStringList CommandRun::journal() const
{
    QStringList lines;
    for (const QJsonValue &line : world().value(QStringLiteral("journal")).toArray())
        lines.append(line.toString());
    return lines;
}

// Gives an empty object when no window has this id.
QJsonObject CommandRun::window(int id) const
{
    for (const QJsonValue &window : world().value(QStringLiteral("windows")).toArray()) {
        if (window.toObject().value(QStringLiteral("id")).toInt() == id)
            return window.toObject();
    }
    return {};
}
