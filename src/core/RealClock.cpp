/*
 * Counts elapsed time on top of a start value and hands each call to a single-shot timer.
 */
#include "core/RealClock.h"

#include <QTimer>

RealClock::RealClock(qint64 start)
    : m_start(start)
{
    m_elapsed.start();
}

void RealClock::schedule(qint64 ms, const PendingCall &, std::function<void()> fn)
{
    // With this as context, calls still waiting are dropped when the clock is destroyed.
    QTimer::singleShot(std::chrono::milliseconds(std::max<qint64>(ms, 0)), Qt::PreciseTimer, this,
                       std::move(fn));
}
