#pragma once

#include "core/Clock.h"

#include <QObject>

#include <map>
#include <utility>

// Time stands still until nothing else is left to do, then jumps to the next wake-up.
// On a running event loop it advances by itself; tests may drive it with advance().
class VirtualClock : public QObject, public Clock {
    Q_OBJECT
public:
    explicit VirtualClock(qint64 start = 0);

    qint64 now() const override { return m_now; }

    // Runs the earliest pending call (cancelled ones are dropped without moving time).
    // False when nothing is pending.
    bool advance();
    bool hasPending();
    // On (the default), a running event loop moves time by itself; off, only advance() does.
    void setAutoAdvance(bool on);
    bool autoAdvances() const { return m_autoAdvance; }

protected:
    void schedule(qint64 ms, const PendingCall &call, std::function<void()> fn) override;

private:
    void pumpLater();
    void dropCancelled();

    qint64 m_now;
    quint64 m_sequence = 0;
    bool m_pumpQueued = false;
    bool m_autoAdvance = true;
    // Ordered by due time, then by the order of scheduling.
    struct Entry {
        PendingCall call;
        std::function<void()> fn;
    };
    std::map<std::pair<qint64, quint64>, Entry> m_queue;
};
