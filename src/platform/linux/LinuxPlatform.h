#pragma once

#include "platform/Platform.h"

#include <memory>

// The services of a Linux desktop: real time, apps and documents through GIO, the user's
// shell, syslog, the XDG folders and an autostart entry.
class LinuxPlatform : public Platform {
public:
    LinuxPlatform();
    ~LinuxPlatform() override;

    Clock &clock() override;
    Workspace &workspace() override;
    Processes &processes() override;
    SystemLog &systemLog() override;
    Folders &folders() override;
    LoginItem &loginItem() override;
    ProgramInstaller &programInstaller() override;
    ProgramFiles &programFiles() override;

private:
    struct Services;
    std::unique_ptr<Services> m;
};
