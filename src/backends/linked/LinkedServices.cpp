// The GIO and D-Bus parts linked into the program: the app's and the tests'.
#include "backends/bus/KWinAndGnome.h"
#include "platform/linux/gio/GioLibrary.h"

GioServices &gioServices()
{
    static GioLibrary gio;
    return gio;
}

BusSystems &busSystems()
{
    static KWinAndGnome bus;
    return bus;
}
