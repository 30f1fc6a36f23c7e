#pragma once

#include "platform/Accessibility.h"
#include "platform/Preferences.h"
#include "platform/Processes.h"
#include "platform/ProgramInstaller.h"
#include "platform/SystemServices.h"
#include "platform/WindowServer.h"
#include "platform/Workspace.h"

class Clock;

// Everything the operating system gives the product. One Platform is chosen at start and
// handed to the code that needs it; tests build their own.
class Platform {
public:
    virtual ~Platform() = default;

    virtual Clock &clock() = 0;
    virtual Accessibility &accessibility() = 0;
    virtual WindowServer &windowServer() = 0;
    virtual Preferences &preferences() = 0;
    virtual Workspace &workspace() = 0;
    virtual Processes &processes() = 0;
    virtual SystemLog &systemLog() = 0;
    virtual Folders &folders() = 0;
    virtual LoginItem &loginItem() = 0;
    virtual Screens &screens() = 0;
    virtual ProgramInstaller &programInstaller() = 0;

    // Called once when a command-line run ends; a simulated system writes its state back.
    // Returns an error description when that failed.
    virtual QString finishRun() { return {}; }
};
