#pragma once

#include "desktops/WindowInfo.h"
#include "matching/Matching.h"
#include "model/LaunchItem.h"
#include "restore/ReportLine.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <functional>

class DesktopSystem;
class Platform;
class Store;

// Runs restores: makes enough desktops, opens what is missing on each desktop, waits for
// the windows, moves misplaced ones, and keeps a report. One per process.
class Restorer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    Restorer(Platform &platform, DesktopSystem &desktops, Store &store);

    bool isRunning() const { return m_isRunning; }
    QList<ReportLine> report() const { return m_report; }
    QList<ReportLine> problems() const;

    // Set by the owner's cancel command; read at the run's checkpoints.
    bool cancelRequested = false;
    // Progress texts; called without a text when a run ends.
    std::function<void(const std::optional<QString> &)> onProgress;

    // The whole layout, or only desktop onlyDesktop. Returns when the report is final.
    QCoro::Task<> restore(std::optional<qint64> onlyDesktop);
    // Appends a report line and writes it to the system log.
    void log(const QString &text, bool isProblem);

signals:
    void isRunningChanged(bool isRunning);
    void reportChanged();

private:
    void progress(const std::optional<QString> &text);
    void setRunning(bool running);
    // Leaves the running state and tells the owner that the run is over.
    void finish();
    // Moves (or reports) the windows of the work list that sit on another desktop.
    QCoro::Task<> checkPlacement(QList<Matching::DesktopItem> work, bool moveMisplaced);
    struct WaitOutcome {
        // False when the launch failed (and said why).
        bool launched = false;
        std::optional<WindowInfo> window;
    };
    QCoro::Task<WaitOutcome> waitForWindow(LaunchItem item, qint64 desktop, QSet<quint32> claimed,
                                           double timeout);

    Platform &m_platform;
    DesktopSystem &m_desktops;
    Store &m_store;
    bool m_isRunning = false;
    QList<ReportLine> m_report;
};
