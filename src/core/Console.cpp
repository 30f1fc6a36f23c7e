/*
 * Encodes text as UTF-8 and sends it to standard output or error through one helper that flushes
 * every time.
 */
#include "core/Console.h"

#include <cstdio>

namespace Console {

namespace {
void put(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Written by size, so a U+0000 inside the text does not cut it short.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
} // namespace

void print(const QString &line) { put(stdout, line + u'\n'); }
void write(const QString &text) { put(stdout, text); }
void printError(const QString &line) { put(stderr, line + u'\n'); }

bool debugEnabled()
{
    // Read once, at the first call; later changes to the environment have no effect.
    static const bool enabled = qEnvironmentVariableIsSet("TOVALI_DEBUG");
    return enabled;
}

void debug(const QString &line)
{
    if (debugEnabled())
        print(line);
}

void trace(const QString &line)
{
    if (debugEnabled())
        printError(line);
}

} // namespace Console
