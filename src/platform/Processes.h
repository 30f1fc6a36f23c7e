#pragma once

#include <QString>
#include <QStringList>

struct ProcessRequest {
    QString program;
    QStringList arguments;
    QString workingDirectory;
    // Standard output and error go to the null device; input and environment are inherited.
    bool discardOutput = true;
};

struct ProcessStart {
    bool started = false;
    // The platform's description of why starting failed.
    QString error;
};

// The shell that runs a user's command line, and its arguments before the line itself.
struct CommandShell {
    QString program;
    QStringList arguments;
};

// Starting processes that are not waited for.
class Processes {
public:
    virtual ~Processes() = default;

    virtual ProcessStart startDetached(const ProcessRequest &request) = 0;
    virtual CommandShell commandShell() = 0;
    virtual qint32 currentProcessID() = 0;
};
