#pragma once

#include "support/CommandRun.h"
#include "support/RunningApp.h"
#include "support/TilingSession.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

// One user's home on a desktop session of a test (a tiling one, KWin): the layout at its XDG
// place, and Tovali run there.
class TilingUser {
public:
    // platform: what TOVALI_PLATFORM says; empty leaves Tovali to find the session.
    TilingUser(const TilingSession &session, QString platform)
        : TilingUser(session.variables(), std::move(platform))
    {
    }
    // variables: what a program of the session finds in its environment.
    TilingUser(QList<std::pair<QString, QString>> variables, QString platform)
        : m_variables(std::move(variables))
        , m_platform(std::move(platform))
    {
    }

    QString home() const { return m_run.home(); }
    QString layoutPath() const { return home() + "/.local/share/Tovali/layout.json"; }
    QJsonObject layout() const
    {
        QFile file(layoutPath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    void writeLayout(const QByteArray &json) const { CommandRun::writeFile(layoutPath(), json); }
    QString folder(const QString &name) const
    {
        QDir().mkpath(home() + u'/' + name);
        return home() + u'/' + name;
    }

    CommandResult tovali(const QStringList &arguments) const { return m_run.run(arguments, environment()); }
    // The app, started as the session's user starts it.
    std::unique_ptr<RunningApp> startApp(const QStringList &arguments = {}) const
    {
        return std::make_unique<RunningApp>(m_run, environment(), arguments);
    }
    // A command started and left going; CommandRun::finish() waits for its end.
    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        return m_run.start(arguments, environment());
    }
    // Until terminals in these folders have their shells: the folders they show.
    bool waitForTerminalsIn(const QStringList &folders) const
    {
        return TilingSession::waitFor([&] {
            const QString dump = tovali({"--dump"}).out;
            return std::all_of(folders.begin(), folders.end(),
                               [&](const QString &folder) { return dump.contains("doc=" + folder + '\n'); });
        });
    }

private:
    QList<std::pair<QString, QString>> environment() const
    {
        return m_variables
               + QList<std::pair<QString, QString>>{{"TOVALI_PLATFORM", m_platform}, {"XDG_DATA_HOME", ""},
                                                    {"XDG_CONFIG_HOME", ""}};
    }

    QList<std::pair<QString, QString>> m_variables;
    QString m_platform;
    CommandRun m_run;
};
