/*
 * Hands out the Linux services from one Services object, made with the platform and owned by it.
 * The getters return references to its fields, so these are valid only while the platform lives.
 * The workspace alone is made later, through gioServices(), and the same one is returned from then
 * on.
 */
#include "platform/linux/LinuxPlatform.h"

#include "core/ProgramFile.h"
#include "core/RealClock.h"
#include "platform/ExecutableInstaller.h"
#include "platform/Workspace.h"
#include "platform/linux/GioServices.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemServices.h"

struct LinuxPlatform::Services {
    RealClock clock;
    // Declared before workspace and programInstaller, which are both handed a reference to it:
    // members are destroyed in reverse order, so it outlives them.
    LinuxProcesses processes;
    // Made on first use: a run that opens nothing loads no GIO.
    std::unique_ptr<Workspace> workspace;
    Syslog systemLog;
    XdgFolders folders;
    AutostartLoginItem loginItem{ProgramFile::path()};
    ExecutableInstaller programInstaller{
        processes,
        {{QStringLiteral("tovali"), ProgramFile::path()},
         {QStringLiteral("tovali-app"), ProgramFile::appPath(ProgramFile::path())},
         {QStringLiteral("tovali-session.so"), ProgramFile::modulePath(ProgramFile::path())}}};
    ExecutableFiles programFiles;
};

LinuxPlatform::LinuxPlatform()
    : m(std::make_unique<Services>())
{
}

// Defined here, where Services is complete, because unique_ptr needs the full type to delete it.
LinuxPlatform::~LinuxPlatform() = default;

Clock &LinuxPlatform::clock() { return m->clock; }
Workspace &LinuxPlatform::workspace()
{
    if (!m->workspace)
        m->workspace = gioServices().workspace(m->processes);
    return *m->workspace;
}

Processes &LinuxPlatform::processes() { return m->processes; }
SystemLog &LinuxPlatform::systemLog() { return m->systemLog; }
Folders &LinuxPlatform::folders() { return m->folders; }
LoginItem &LinuxPlatform::loginItem() { return m->loginItem; }
ProgramInstaller &LinuxPlatform::programInstaller() { return m->programInstaller; }
ProgramFiles &LinuxPlatform::programFiles() { return m->programFiles; }
