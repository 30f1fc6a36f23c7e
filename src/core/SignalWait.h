#pragma once

#include "core/Clock.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <coroutine>
#include <functional>
#include <memory>

namespace detail {

// Resumes a suspended coroutine once: at the first emission of a signal or at a deadline,
// whichever comes first; the other is then dropped.
template <typename Sender, typename Signal>
struct SignalOrDeadline {
    Clock &clock;
    qint64 ms;
    const Sender *sender;
    Signal signal;

    struct Wake {
        std::coroutine_handle<> handle;
        QMetaObject::Connection connection;
        PendingCall deadline;
        bool fired = false;

        void fire()
        {
            if (fired)
                return;
            fired = true;
            QObject::disconnect(connection);
            deadline.cancel();
            handle.resume();
        }
    };

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        auto wake = std::make_shared<Wake>();
        wake->handle = handle;
        wake->connection = QObject::connect(sender, signal, [wake] { wake->fire(); });
        wake->deadline = clock.callAfter(ms, [wake] { wake->fire(); });
    }
    void await_resume() const noexcept {}
};

} // namespace detail

// Waits until done() holds, looking again whenever sender emits signal, for at most timeoutMs
// on the clock. For conditions that a signal announces: nothing is polled, and the bound is
// the platform's time. Returns whether done() held at the end.
template <typename Sender, typename Signal>
QCoro::Task<bool> waitUntil(Clock &clock, qint64 timeoutMs, const Sender *sender, Signal signal,
                            std::function<bool()> done)
{
    const qint64 deadline = clock.now() + timeoutMs;
    while (!done()) {
        const qint64 left = deadline - clock.now();
        if (left <= 0)
            co_return false;
        co_await detail::SignalOrDeadline<Sender, Signal>{clock, left, sender, signal};
    }
    co_return true;
}
