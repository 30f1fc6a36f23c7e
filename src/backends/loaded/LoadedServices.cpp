// The GIO and D-Bus parts loaded from the session module: the command's.
#include "backends/BusSystems.h"
#include "backends/loaded/SessionModule.h"
#include "core/ProgramFile.h"
#include "platform/linux/GioServices.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The module's entry point of that name, which returns the service it names.
template <typename Service>
Service &entry(const char *symbol)
{
    const QString path = ProgramFile::modulePath(ProgramFile::path());
    // Never unloaded: its objects live as long as the process.
    static void *const module = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    void *found = module ? dlsym(module, symbol) : nullptr;
    if (!found) {
        const char *why = dlerror();
        std::fprintf(stderr, "tovali: cannot load %s: %s\n", path.toLocal8Bit().constData(),
                     why ? why : "no such module");
        std::exit(2);
    }
    return *reinterpret_cast<Service *(*)()>(found)();
}

} // namespace

GioServices &gioServices()
{
    static GioServices &gio = entry<GioServices>(SessionModule::gioServicesSymbol);
    return gio;
}

BusSystems &busSystems()
{
    static BusSystems &bus = entry<BusSystems>(SessionModule::busSystemsSymbol);
    return bus;
}
