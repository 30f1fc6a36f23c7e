#include "desktops/RequestedChanges.h"

#include "core/Clock.h"

RequestedChanges::Scope RequestedChanges::begin(std::optional<qint64> target)
{
    ++m_running;
    m_target = target;
    return Scope(*this);
}

void RequestedChanges::end()
{
    --m_running;
    m_endedAt = m_clock.now();
}

DesktopChange RequestedChanges::classify(std::optional<qint64> current)
{
    // Every step of a request under way is its own, also those on the way to its target.
    if (m_running > 0)
        return DesktopChange::requested;
    const bool awaited = m_target && current == m_target && m_clock.now() - m_endedAt <= lateReportMs;
    m_target.reset();
    return awaited ? DesktopChange::requested : DesktopChange::elsewhere;
}
