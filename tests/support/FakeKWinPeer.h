#pragma once

#include "desktops/kwin/KWinPeer.h"
#include "desktops/kwin/KWinWindow.h"

#include <QStringList>

#include <map>

// A KWin in miniature for tests: desktops with ids that a pager drag keeps, windows on them,
// and the script's requests answered as Tovali's script answers them. It records every change
// Tovali asks for, and can lose its scripting service or run a script that never answers.
class FakeKWinPeer : public KWinPeer {
    Q_OBJECT
public:
    // Desktops named so, with the ids "id-1", "id-2" and so on; the first is current.
    explicit FakeKWinPeer(const QStringList &names = {QStringLiteral("Desktop 1")});

    // The world, changed as the user or an app would change it; watchers hear of it.
    // Returns the window's KWin id; its desktops are positions in KWin's order.
    QString addWindow(KWinWindow window);
    void closeWindow(const QString &id);
    // A drag in the pager: the desktop at position from (from 1) goes to position to.
    void moveDesktop(qsizetype from, qsizetype to);
    void switchTo(qsizetype position);

    QList<KWinDesktop> kwinDesktops() const { return m_desktops; }
    QStringList desktopNames() const;
    // The positions of the desktops a window is on.
    QList<qint64> desktopsOf(const QString &window) const;

    enum class Script { answers, missing, silent };
    void setScript(Script script) { m_script = script; }
    // What Tovali asked for, in order: "current id-2", "create 2 Name", "name id-1 Name",
    // "run list", "run move".
    QStringList requests() const { return m_requests; }
    bool isWatching() const { return m_watching; }

    std::optional<QList<KWinDesktop>> desktops() override { return m_desktops; }
    QString currentDesktop() override { return m_current; }
    bool setCurrentDesktop(const QString &id) override;
    bool createDesktop(qsizetype position, const QString &name) override;
    bool setDesktopName(const QString &id, const QString &name) override;
    std::optional<QJsonObject> runScript(const QJsonObject &request) override;
    void watchWindows() override;
    QString error() const override { return m_error; }

private:
    qsizetype positionOf(const QString &desktopID) const;

    QList<KWinDesktop> m_desktops;
    QString m_current;
    // Windows by id, each on desktops by id, as KWin keeps them.
    struct Placed {
        KWinWindow window;
        QStringList desktopIDs;
    };
    std::map<QString, Placed> m_windows;
    int m_lastID = 0;
    Script m_script = Script::answers;
    bool m_watching = false;
    QStringList m_requests;
    QString m_error;
};
