/*
 * Turns seconds and dates into the phrases the settings show. relativeDate picks the unit by the
 * distance between the two dates: elapsed seconds below a day, calendar days from there on. The
 * helpers add the plural and the direction.
 */
#include "windows/SettingsRules.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// "5 minutes ago", "in 1 hour".
QString inUnits(qint64 count, const char *unit, bool past)
{
    // The two-argument arg() fills %2 and %3 together: 5 and "minute" give "5 minutes", 1 gives "1
    // minute".
    const QString amount = QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(unit),
                                                                   count == 1 ? QString() : QStringLiteral("s"));
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

// One of the named spans ("last week", "next week"), or the count of them.
QString inNamedUnits(qint64 count, const char *unit, bool past)
{
    if (count == 1)
        return (past ? QStringLiteral("last ") : QStringLiteral("next ")) + QLatin1String(unit);
    return inUnits(count, unit, past);
}

} // namespace

QString windowTimeoutText(double seconds)
{
    // Whole seconds, towards zero, and never "-0"; 'f' with no decimals prints any size of
    // number without an overflow.
    const double whole = std::trunc(seconds);
    return QStringLiteral("Wait up to %1 seconds for slow apps").arg(whole == 0 ? 0.0 : whole, 0, 'f', 0);
}

QString relativeDate(const QDateTime &date, const QDateTime &now)
{
    // Positive when date lies before now; under a minute the direction does not matter.
    const qint64 seconds = date.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = std::abs(seconds);
    if (span < 60)
        return QStringLiteral("just now");
    if (span < 60 * 60)
        return inUnits(span / 60, "minute", past);
    if (span < 24 * 60 * 60)
        return inUnits(span / (60 * 60), "hour", past);

    // Both dates are read in now's time zone. Monday 23:00 to Wednesday 01:00 is 26 hours but two
    // days. The floor of 1 covers a 25-hour day, when clocks go back and 24 hours can end on the
    // same date.
    const qint64 days = std::max<qint64>(1, std::abs(date.toTimeZone(now.timeZone()).date().daysTo(now.date())));
    if (days == 1)
        return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    if (days < 7)
        return inUnits(days, "day", past);
    // The divisions round down: 13 days are "last week", 14 are "2 weeks ago", and 364 are "12
    // months ago".
    if (days < 30)
        return inNamedUnits(days / 7, "week", past);
    if (days < 365)
        return inNamedUnits(days / 30, "month", past);
    return inNamedUnits(days / 365, "year", past);
}

QString lastCheckText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return QStringLiteral("Not checked yet");
    return QStringLiteral("Last checked ") + relativeDate(*date, now);
}
