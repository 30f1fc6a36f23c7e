#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The wait for slow apps, as the General pane steps and shows it.
namespace WindowTimeout {
inline constexpr int minimum = 10;
inline constexpr int maximum = 180;
inline constexpr int step = 10;
} // namespace WindowTimeout

// "Wait up to 40 seconds for slow apps": the stored seconds as a whole number, whatever the
// file holds.
QString windowTimeoutText(double seconds);

// date relative to now in words, as a person says it: "just now", "5 minutes ago",
// "yesterday", "3 days ago", "last week", "in 2 hours". Days and longer count calendar days
// where now is.
QString relativeDate(const QDateTime &date, const QDateTime &now);
// "Not checked yet", or "Last checked " and when.
QString lastCheckText(const std::optional<QDateTime> &date, const QDateTime &now);
