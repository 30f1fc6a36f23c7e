#include "platform/linux/LinuxPlatform.h"

#include "core/ProgramFile.h"
#include "core/RealClock.h"
#include "platform/ExecutableInstaller.h"
#include "platform/linux/GioWorkspace.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemServices.h"

struct LinuxPlatform::Services {
    RealClock clock;
    LinuxProcesses processes;
    GioWorkspace workspace{processes};
    Syslog systemLog;
    XdgFolders folders;
    AutostartLoginItem loginItem{ProgramFile::path()};
    ExecutableInstaller programInstaller{processes,
                                         {{QStringLiteral("tovali"), ProgramFile::path()},
                                          {QStringLiteral("tovali-app"), ProgramFile::appPath(ProgramFile::path())}}};
    ExecutableFiles programFiles;
};

LinuxPlatform::LinuxPlatform()
    : m(std::make_unique<Services>())
{
}

LinuxPlatform::~LinuxPlatform() = default;

Clock &LinuxPlatform::clock() { return m->clock; }
Workspace &LinuxPlatform::workspace() { return m->workspace; }
Processes &LinuxPlatform::processes() { return m->processes; }
SystemLog &LinuxPlatform::systemLog() { return m->systemLog; }
Folders &LinuxPlatform::folders() { return m->folders; }
LoginItem &LinuxPlatform::loginItem() { return m->loginItem; }
ProgramInstaller &LinuxPlatform::programInstaller() { return m->programInstaller; }
ProgramFiles &LinuxPlatform::programFiles() { return m->programFiles; }
