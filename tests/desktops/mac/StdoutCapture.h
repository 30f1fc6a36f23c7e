/*
 * Points the descriptor of stdout at a temporary file until lines() or the destructor points it
 * back and reads the file.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

// Catches what is written to standard output (the debug lines) while it lives.
class StdoutCapture {
public:
    StdoutCapture()
        : m_file(std::tmpfile())
    {
        // Text buffered earlier must leave for the old target first, or it would land in the
        // capture.
        std::fflush(stdout);
        m_saved = dup(fileno(stdout));
        dup2(fileno(m_file), fileno(stdout));
    }
    ~StdoutCapture() { lines(); }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Ends the capture; the lines written meanwhile.
    QStringList lines()
    {
        if (m_saved < 0)
            return m_lines;
        std::fflush(stdout);
        dup2(m_saved, fileno(stdout));
        close(m_saved);
        // -1 marks the capture as ended, so a later call, such as the destructor's, returns the
        // stored lines.
        m_saved = -1;
        std::rewind(m_file);
        QByteArray text;
        char buffer[4096];
        while (const size_t read = std::fread(buffer, 1, sizeof buffer, m_file))
            text.append(buffer, qsizetype(read));
        std::fclose(m_file);
        m_lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
        return m_lines;
    }

private:
    std::FILE *m_file;
    int m_saved = -1;
    QStringList m_lines;
};
