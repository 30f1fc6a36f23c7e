#pragma once

#include "core/Clock.h"

#include <QElapsedTimer>
#include <QObject>

// Waits take real time, on Qt timers of the main event loop.
class RealClock : public QObject, public Clock {
    Q_OBJECT
public:
    explicit RealClock(qint64 start = 0);

    qint64 now() const override { return m_start + m_elapsed.elapsed(); }

protected:
    void schedule(qint64 ms, const PendingCall &call, std::function<void()> fn) override;

private:
    qint64 m_start;
    QElapsedTimer m_elapsed;
};
