#include "core/RepeatingCall.h"

void RepeatingCall::start(qint64 intervalMs, std::function<void()> fn)
{
    stop();
    m_intervalMs = intervalMs;
    m_fn = std::move(fn);
    arm();
}

void RepeatingCall::stop()
{
    m_next.cancel();
}

void RepeatingCall::arm()
{
    // Re-armed before the call, so a call that stops or restarts the repetition has its way;
    // the call runs from a copy, which outlives a restart or the owner's end.
    m_next = m_clock.callAfter(m_intervalMs, [this] {
        arm();
        const std::function<void()> fn = m_fn;
        fn();
    });
}
