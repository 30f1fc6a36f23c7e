#pragma once

#include "core/VirtualClock.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTest>

#include <functional>
#include <optional>

namespace detail {
template <typename T>
QCoro::Task<> keepResult(QCoro::Task<T> task, std::optional<T> &result)
{
    result = co_await task;
}
inline QCoro::Task<> keepResult(QCoro::Task<> task, std::optional<bool> &result)
{
    co_await task;
    result = true;
}
} // namespace detail

// Runs a task to its end under the virtual clock: queued work first, then time jumps to the
// next wake-up. Time stops where the task ended, so later effects stay pending. A task that
// waits for nothing the clock knows fails the test instead of hanging it.
template <typename T>
T runToEnd(VirtualClock &clock, QCoro::Task<T> task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    const bool autoAdvanced = clock.autoAdvances();
    clock.setAutoAdvance(false);
    auto driver = detail::keepResult(std::move(task), result);
    while (!result) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!result && !clock.advance())
            qFatal("runToEnd: the task waits, but nothing is pending on the clock");
    }
    clock.setAutoAdvance(autoAdvanced);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Handles events until done() holds. For work that waits on real input and output (a
// server on this machine), which takes real time; it sets no deadline of its own, so a
// hung wait is ended by the test run's timeout rather than failing by the clock.
inline void processEventsUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
