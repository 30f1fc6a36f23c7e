#pragma once

#include <QtGlobal>

#include <optional>

class Clock;

// Who changed the active desktop: Tovali, by a request of its own, or someone else (the user,
// a pager, a key binding).
enum class DesktopChange { requested, elsewhere };

// Tells the desktop changes Tovali asked for from those made elsewhere. Some systems report a
// change after the request that caused it has returned, so the change a request aimed at
// still counts as asked for when it is reported a moment later.
class RequestedChanges {
public:
    static constexpr qint64 lateReportMs = 1000;

    explicit RequestedChanges(Clock &clock) : m_clock(clock) {}

    // Marks a request that may change the active desktop, for as long as it lives.
    class Scope {
    public:
        ~Scope() { m_changes.end(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        friend class RequestedChanges;
        explicit Scope(RequestedChanges &changes) : m_changes(changes) {}
        RequestedChanges &m_changes;
    };

    // A request begins that aims at desktop target, when it has one.
    [[nodiscard]] Scope begin(std::optional<qint64> target);
    // What a change to the current desktop was, as it is reported.
    DesktopChange classify(std::optional<qint64> current);

private:
    void end();

    Clock &m_clock;
    int m_running = 0;
    std::optional<qint64> m_target;
    qint64 m_endedAt = 0;
};
