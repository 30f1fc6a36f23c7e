#pragma once

#include <QString>

// Standard output and error, one line at a time, flushed at once so that lines from
// a task and the process's end never interleave out of order.
namespace Console {

void print(const QString &line);
// Writes text as it is, without adding a line feed.
void write(const QString &text);
void printError(const QString &line);

// True when TOVALI_DEBUG is present in the environment, whatever its value.
bool debugEnabled();
// Prints line only when debugEnabled().
void debug(const QString &line);
// The menu-bar app's account of what it shows: to standard error, only when debugEnabled().
void trace(const QString &line);

} // namespace Console
