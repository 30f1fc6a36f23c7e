#pragma once

#include "platform/Processes.h"
#include "platform/ProgramFiles.h"
#include "platform/ProgramInstaller.h"
#include "platform/SystemServices.h"
#include "platform/Workspace.h"

class Clock;

// The services every desktop system gives the product. One Platform is chosen at start and
// handed to the code that needs it; tests build their own. How desktops and windows are
// read and driven is the DesktopSystem's (desktops/).
class Platform {
public:
    virtual ~Platform() = default;

    virtual Clock &clock() = 0;
    virtual Workspace &workspace() = 0;
    virtual Processes &processes() = 0;
    virtual SystemLog &systemLog() = 0;
    virtual Folders &folders() = 0;
    virtual LoginItem &loginItem() = 0;
    virtual ProgramInstaller &programInstaller() = 0;
    virtual ProgramFiles &programFiles() = 0;

    // Called once when a command-line run ends; a simulated system writes its state back.
    // Returns an error description when that failed.
    virtual QString finishRun() { return {}; }
};
