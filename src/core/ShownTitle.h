#pragma once

#include <QString>

// Window titles, and the parts of them a capture keeps, come from other programs and may hold
// anything. Where one reaches a line of text (a terminal, a report, the system log) it is shown
// with its control characters and bidirectional controls escaped ("\x1B", "\u202E"), so that it
// can neither drive the terminal nor reorder the line around it, and cut with "…" once it is
// this long.
constexpr qsizetype maxShownTitleLength = 200;

QString shownTitle(const QString &title);
