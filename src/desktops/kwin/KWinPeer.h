#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One of KWin's virtual desktops: its id, stable while it lives (also when the user drags it
// elsewhere in the pager), and its name.
struct KWinDesktop {
    QString id;
    QString name;

    friend bool operator==(const KWinDesktop &, const KWinDesktop &) = default;
};

// What Tovali asks of KWin: its desktop manager, and runs of Tovali's KWin script, whose
// requests and answers are JSON objects ({"do": "list"} answers {"windows": [...]}, {"do":
// "move", "window": id, "desktop": position} answers {"found": bool, "window": {...}}). The
// real one speaks D-Bus; tests put a fake in its place.
class KWinPeer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The desktops in KWin's order; none when KWin does not answer.
    virtual std::optional<QList<KWinDesktop>> desktops() = 0;
    // The current desktop's id; empty when unknown.
    virtual QString currentDesktop() = 0;
    virtual bool setCurrentDesktop(const QString &id) = 0;
    // Adds a desktop at position (from 0) in KWin's order.
    virtual bool createDesktop(qsizetype position, const QString &name) = 0;
    virtual bool setDesktopName(const QString &id, const QString &name) = 0;

    // Runs the script on a request and waits, bounded, for its answer; none when it failed
    // or did not answer in time.
    virtual std::optional<QJsonObject> runScript(const QJsonObject &request) = 0;
    // Starts the script's watch for windows that come and go, once; windowsChanged follows.
    virtual void watchWindows() = 0;

    // Why the last request failed.
    virtual QString error() const = 0;

signals:
    void currentChanged();
    // Desktops were added or removed.
    void desktopsChanged();
    void windowsChanged();
};
