#pragma once

#include "core/Clock.h"

#include <functional>

// A call that repeats on a Clock every interval until stopped. It belongs to its owner:
// once stopped or destroyed, no further call runs.
class RepeatingCall {
public:
    explicit RepeatingCall(Clock &clock) : m_clock(clock) {}
    ~RepeatingCall() { stop(); }
    RepeatingCall(const RepeatingCall &) = delete;
    RepeatingCall &operator=(const RepeatingCall &) = delete;

    // Replaces what ran before; the first call comes one interval from now.
    void start(qint64 intervalMs, std::function<void()> fn);
    void stop();
    bool isActive() const { return m_next.isPending(); }

private:
    void arm();

    Clock &m_clock;
    qint64 m_intervalMs = 0;
    std::function<void()> m_fn;
    PendingCall m_next;
};
