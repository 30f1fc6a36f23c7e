/*
 * Report lines compare and hash by text and problem flag together, so equal lines also hash alike.
 */
#pragma once

#include <QHashFunctions>
#include <QString>

// One line of a restore report.
struct ReportLine {
    QString text;
    bool isProblem = false;

    friend bool operator==(const ReportLine &, const ReportLine &) = default;
};

inline size_t qHash(const ReportLine &line, size_t seed = 0)
{
    return qHashMulti(seed, line.text, line.isProblem);
}
