#pragma once

#include "core/VirtualClock.h"
#include "desktops/DesktopSwitcher.h"
#include "desktops/MissionControl.h"
#include "desktops/WindowMover.h"
#include "desktops/WindowScanner.h"
#include "platform/sim/SimulatedMac.h"
#include "support/SimWorld.h"
#include "support/TaskRunner.h"

#include <QStringList>

#include <memory>

// A simulated Mac on the virtual clock and the desktop tools over it.
struct SimDesktops {
    explicit SimDesktops(const QByteArray &world)
        : mac(simulatedMac(world))
    {
    }

    VirtualClock &clock() { return *mac->virtualClock(); }

    // Runs a task to its end; finishedAt is the virtual time at which it ended (the clock may
    // have gone on to the world's own later effects by the time run returns).
    template <typename T> T run(QCoro::Task<T> task) { return runToEnd(clock(), stamped(std::move(task))); }
    void run(QCoro::Task<> task) { runToEnd(clock(), stamped(std::move(task))); }
    qint64 finishedAt = -1;

    // Journal lines that begin with prefix.
    QStringList journal(const QString &prefix = QString()) const
    {
        QStringList lines;
        for (const QString &line : mac->journal()) {
            if (line.startsWith(prefix))
                lines.append(line);
        }
        return lines;
    }

    std::unique_ptr<SimulatedMac> mac;

private:
    template <typename T> QCoro::Task<T> stamped(QCoro::Task<T> task)
    {
        T result = co_await std::move(task);
        finishedAt = clock().now();
        co_return result;
    }
    QCoro::Task<> stamped(QCoro::Task<> task)
    {
        co_await std::move(task);
        finishedAt = clock().now();
    }

public:
    WindowScanner scanner{*mac};
    MissionControl missionControl{*mac};
    DesktopSwitcher switcher{*mac, missionControl};
    WindowMover mover{*mac, scanner, switcher, missionControl};
};
