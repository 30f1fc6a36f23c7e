/*
 * Keeps waiting calls in a map sorted by due time and moves the time only when one of them runs.
 * On an event loop, a single zero timer at a time runs one call and queues the next while calls
 * remain.
 */
#include "core/VirtualClock.h"

#include <QTimer>

VirtualClock::VirtualClock(qint64 start)
    : m_now(start)
{
}

void VirtualClock::schedule(qint64 ms, const PendingCall &call, std::function<void()> fn)
{
    // The sequence number keeps equal times apart and in order: at 100, two waits of 50 get the
    // keys (150, 0) and (150, 1).
    m_queue.emplace(std::pair{m_now + std::max<qint64>(ms, 0), m_sequence++}, Entry{call, std::move(fn)});
    pumpLater();
}

bool VirtualClock::advance()
{
    dropCancelled();
    if (m_queue.empty())
        return false;
    auto first = m_queue.begin();
    m_now = std::max(m_now, first->first.first);
    auto fn = std::move(first->second.fn);
    // Removed before it runs, since fn may schedule calls or advance the clock itself.
    m_queue.erase(first);
    fn();
    return true;
}

bool VirtualClock::hasPending()
{
    dropCancelled();
    return !m_queue.empty();
}

void VirtualClock::dropCancelled()
{
    std::erase_if(m_queue, [](const auto &entry) { return !entry.second.call.isPending(); });
}

// A zero timer runs after the events already queued, so work that is ready now
// (queued signals, finished futures) goes before time moves on.
void VirtualClock::setAutoAdvance(bool on)
{
    m_autoAdvance = on;
    if (on && hasPending())
        pumpLater();
}

void VirtualClock::pumpLater()
{
    if (m_pumpQueued || !m_autoAdvance)
        return;
    m_pumpQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared first, so that a call scheduled by fn can queue the next pump.
        m_pumpQueued = false;
        if (m_autoAdvance && advance() && hasPending())
            pumpLater();
    });
}
