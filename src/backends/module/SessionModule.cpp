// The module a command loads the GIO and D-Bus parts from, on first use.
#include "backends/bus/KWinAndGnome.h"
#include "backends/loaded/SessionModule.h"
#include "platform/linux/gio/GioLibrary.h"

extern "C" Q_DECL_EXPORT GioServices *tovaliGioServices()
{
    static GioLibrary gio;
    return &gio;
}

extern "C" Q_DECL_EXPORT BusSystems *tovaliBusSystems()
{
    static KWinAndGnome bus;
    return &bus;
}
