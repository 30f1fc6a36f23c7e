#pragma once

#include "platform/Processes.h"

// Processes of the host; a user's command line runs through the user's own shell.
class LinuxProcesses : public Processes {
public:
    ProcessStart startDetached(const ProcessRequest &request) override;
    // $SHELL as a login shell, or /bin/sh when $SHELL names nothing runnable.
    CommandShell commandShell() override;
    qint32 currentProcessID() override;
};
