#pragma once

#include <QHash>
#include <QString>

#include <optional>

// What a probe learned of one running process: which element id answered for which of its
// windows. A process is known by its pid, bundle identifier and start time together, so a pid
// that a later process took over never inherits another's ids.
struct ProcessMemo {
    std::optional<QString> bundleID;
    std::optional<qint64> startTime;
    // Window id -> the element id that answered for it.
    QHash<quint32, quint64> elementIDs;

    friend bool operator==(const ProcessMemo &, const ProcessMemo &) = default;
};

using ElementMemo = QHash<qint32, ProcessMemo>;

// The memo kept between runs in a small file. Every id read back is still checked at use, so
// a stale file costs only a probe; one that does not parse is ignored whole.
namespace ElementMemoFile {

// Empty when the file is missing, unreadable or not in the expected form.
ElementMemo read(const QString &path);
// Writes atomically; returns why it failed, or nothing.
std::optional<QString> write(const QString &path, const ElementMemo &memo);

} // namespace ElementMemoFile
