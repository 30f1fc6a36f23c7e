#pragma once

#include "core/Clock.h"

#include <QObject>

#include <coroutine>
#include <memory>
#include <utility>

// co_await wakeUp(clock, ms, sender, &Sender::signal) suspends until the signal comes or ms
// pass, whichever is first. Both ways resume through the clock, never from inside the signal,
// so under the virtual clock the order of events stays deterministic.
template <typename Sender, typename Signal>
class WakeUp {
public:
    WakeUp(Clock &clock, qint64 ms, const Sender *sender, Signal signal)
        : m_clock(clock)
        , m_ms(ms)
        , m_sender(sender)
        , m_signal(signal)
    {
    }

    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = std::make_shared<State>();
        state->handle = handle;
        state->timer = m_clock.callAfter(m_ms, [state] { state->wake(); });
        Clock &clock = m_clock;
        state->connection = QObject::connect(m_sender, m_signal, m_sender, [state, &clock] {
            state->timer.cancel();
            QObject::disconnect(state->connection);
            state->timer = clock.callAfter(0, [state] { state->wake(); });
        });
    }

private:
    struct State {
        std::coroutine_handle<> handle;
        PendingCall timer;
        QMetaObject::Connection connection;
        bool woken = false;

        void wake()
        {
            if (std::exchange(woken, true))
                return;
            QObject::disconnect(connection);
            handle.resume();
        }
    };

    Clock &m_clock;
    qint64 m_ms;
    const Sender *m_sender;
    Signal m_signal;
};

template <typename Sender, typename Signal>
WakeUp<Sender, Signal> wakeUp(Clock &clock, qint64 ms, const Sender *sender, Signal signal)
{
    return {clock, ms, sender, signal};
}
