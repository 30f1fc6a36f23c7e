#pragma once

#include "platform/Processes.h"

#include <QString>

// What putting a new version of the program in place did.
struct Installation {
    enum class Outcome { installed, notWritable, failed };
    Outcome outcome = Outcome::failed;
    // Why it failed.
    QString error;
};

// The running program as an installed file: the system it runs on, replacing it with a
// newer version, and starting that version.
class ProgramInstaller {
public:
    virtual ~ProgramInstaller() = default;

    // The system's version, in the form releases state their minimum in ("14.2").
    virtual QString systemVersion() = 0;
    // Puts the executable in file, already verified, in place of the running program's;
    // file itself is left where it is.
    virtual Installation install(const QString &file, const QString &version) = 0;
    // Starts the installed program; the running one should quit once it has started.
    virtual ProcessStart relaunch() = 0;
};
