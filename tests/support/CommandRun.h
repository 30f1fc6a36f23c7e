#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// What one run of the executable left behind on its streams.
struct CommandResult {
    QString out;
    QString err;
    int status = -1;
};

// The built executable run as a user runs it, in a throw-away home: the layout file and the
// simulated world sit at their default places under that home (no "--layout", no
// TOVALI_SIM_WORLD), so a run finds them the way it finds a user's own.
class CommandRun {
public:
    CommandRun();

    QString home() const { return m_home.path(); }
    QString layoutPath() const;
    QString worldPath() const;

    void writeLayout(const QByteArray &json) const { writeFile(layoutPath(), json); }
    void writeWorld(const QByteArray &json) const { writeFile(worldPath(), json); }
    static void writeFile(const QString &path, const QByteArray &bytes);

    // Runs tovali with the arguments on the simulated Mac; extra variables are added to (or,
    // when empty, removed from) the environment.
    CommandResult run(const QStringList &arguments,
                      const QList<std::pair<QString, QString>> &extra = {}) const;
    // Runs a /bin/sh script in the same environment, with $TOVALI naming the executable and the
    // arguments as "$@": for what the program's own arguments cannot carry (bytes that are not
    // UTF-8, a variable set but empty).
    CommandResult runScript(const QString &script, const QStringList &arguments = {}) const;
    // The same run, started and left going; finish() waits for its end.
    std::unique_ptr<QProcess> start(const QStringList &arguments,
                                    const QList<std::pair<QString, QString>> &extra = {}) const;
    static CommandResult finish(QProcess &tovali);

    QByteArray layoutBytes() const;
    QByteArray worldBytes() const;
    QJsonObject layout() const;
    // kind|bundle id|target|match of each item, for each desktop of a layout.
    static QList<QStringList> itemsByDesktop(const QJsonObject &layout);
    QJsonObject world() const;
    QStringList journal() const;
    // The window with that id in the world file; empty when there is none.
    QJsonObject window(int id) const;

private:
    std::unique_ptr<QProcess> launch(const QString &program, const QStringList &arguments,
                                     const QList<std::pair<QString, QString>> &extra) const;

    QTemporaryDir m_home;
};
