/*
 * Puts a placeholder in the bus address variable when the session has no bus, and takes it out
 * again for child processes. The prevented flag links the two steps.
 */
#include "platform/linux/SessionBus.h"

#include <QFileInfo>

namespace {

const char *const addressVariable = "DBUS_SESSION_BUS_ADDRESS";
bool prevented = false;

// The libraries look for the user's bus here when no address is given.
bool userBusExists()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo(runtime + QStringLiteral("/bus")).exists();
}

} // namespace

namespace SessionBus {

void preventAutolaunch()
{
    // An address already set is left alone, so a set flag means that the variable was absent
    // before.
    if (prevented || qEnvironmentVariableIsSet(addressVariable) || userBusExists())
        return;
    qputenv(addressVariable, disabledAddress);
    prevented = true;
}

bool autolaunchPrevented()
{
    return prevented;
}

QProcessEnvironment environmentForChildren()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the variable restores what Tovali was given; without this, children would inherit
    // the disabled address.
    if (prevented)
        environment.remove(QString::fromLatin1(addressVariable));
    return environment;
}

} // namespace SessionBus
