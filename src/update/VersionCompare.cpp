/*
 * Compares two versions number by number, from left to right, as strings of digits rather than
 * integers. Text between the numbers only separates them, so "1.2-beta" equals "1.2".
 */
#include "update/VersionCompare.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The runs of digits, without leading zeros, so that any length compares.
QStringList numericParts(const QString &version)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList parts;
    for (const QRegularExpressionMatch &match : digits.globalMatch(version)) {
        QString part = match.captured();
        while (part.size() > 1 && part.startsWith(u'0'))
            part.remove(0, 1);
        parts.append(part);
    }
    return parts;
}

int compareParts(const QString &a, const QString &b)
{
    // Without leading zeros the longer run is the larger number: "10" beats "9" although '1' sorts
    // before '9'.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = numericParts(a);
    const QStringList right = numericParts(b);
    const qsizetype count = std::max(left.size(), right.size());
    const QString zero = QStringLiteral("0");
    // The shorter version is filled up with zeros, so "1" against "1.0.2" is decided by 0 against
    // 2.
    for (qsizetype i = 0; i < count; ++i) {
        const int order = compareParts(i < left.size() ? left[i] : zero, i < right.size() ? right[i] : zero);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}
