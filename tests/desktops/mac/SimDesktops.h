#pragma once

#include "core/VirtualClock.h"
#include "desktops/mac/DesktopSwitcher.h"
#include "desktops/mac/MissionControl.h"
#include "desktops/mac/WindowMover.h"
#include "desktops/mac/WindowScanner.h"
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

    // Runs a task to its end; the clock stops where it ended.
    template <typename T> T run(QCoro::Task<T> task) { return runToEnd(clock(), std::move(task)); }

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

    // The key codes pressed (key-down events), Escape left out.
    QList<int> pressedKeys() const
    {
        QList<int> keys;
        for (const QString &line : journal(QStringLiteral("key "))) {
            const QStringList words = line.split(u' ');
            if (words.value(2) == QStringLiteral("down") && words.value(1) != QStringLiteral("53"))
                keys.append(words.value(1).toInt());
        }
        return keys;
    }

    std::unique_ptr<SimulatedMac> mac;

    WindowScanner scanner{*mac};
    MissionControl missionControl{*mac};
    DesktopSwitcher switcher{*mac, missionControl};
    WindowMover mover{*mac, scanner, switcher, missionControl};
};
