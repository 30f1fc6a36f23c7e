/*
 * Ties each delayed call to a state shared with its handle, so cancelling any copy of the handle
 * reaches the queued function.
 */
#include "core/Clock.h"

void PendingCall::cancel()
{
    if (m_state)
        m_state->cancelled = true;
}

bool PendingCall::isPending() const
{
    return m_state && !m_state->cancelled && !m_state->done;
}

PendingCall Clock::callAfter(qint64 ms, std::function<void()> fn)
{
    PendingCall call;
    call.m_state = std::make_shared<PendingCall::State>();
    schedule(ms, call, [state = call.m_state, fn = std::move(fn)] {
        if (state->cancelled)
            return;
        // Set before fn runs, so inside fn the call no longer counts as pending.
        state->done = true;
        fn();
    });
    return call;
}
