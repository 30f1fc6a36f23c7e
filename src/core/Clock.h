#pragma once

#include <QtGlobal>

#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>

// A delayed call that can be cancelled; cancelling twice, or after it ran, does nothing.
class PendingCall {
public:
    PendingCall() = default;
    void cancel();
    bool isPending() const;

private:
    friend class Clock;
    struct State {
        std::atomic<bool> cancelled = false;
        std::atomic<bool> done = false;
    };
    std::shared_ptr<State> m_state;
};

// Every wait of the product and of the simulated Mac goes through one Clock, so that
// under the virtual clock a whole run is instant and deterministic.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since the clock's epoch.
    virtual qint64 now() const = 0;

    // Runs fn on the main thread ms milliseconds from now (at once for ms <= 0, but never
    // from inside this call).
    PendingCall callAfter(qint64 ms, std::function<void()> fn);

    struct SleepAwaiter {
        Clock &clock;
        qint64 ms;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) const
        {
            clock.callAfter(ms, [handle] { handle.resume(); });
        }
        void await_resume() const noexcept {}
    };

    // co_await clock.sleep(ms) suspends the calling coroutine for ms milliseconds.
    SleepAwaiter sleep(qint64 ms) { return {*this, ms}; }

protected:
    // call is the handle of fn: a clock may drop fn once call is no longer pending.
    virtual void schedule(qint64 ms, const PendingCall &call, std::function<void()> fn) = 0;
};
