/*
 * Maps each reason a window move can fail to one fixed text.
 */
#include "desktops/MoveFailure.h"

QString moveFailureMessage(MoveFailure failure)
{
    switch (failure) {
    case MoveFailure::shortcutsOff:
        return QStringLiteral("“Move left/right a space” shortcuts are turned off in Keyboard "
                              "Shortcuts › Mission Control");
    case MoveFailure::windowGone:
        return QStringLiteral("window no longer exists");
    case MoveFailure::cannotSwitch:
        return QStringLiteral("couldn't switch to the window's desktop");
    case MoveFailure::noGrabSpot:
        return QStringLiteral("couldn't find a draggable spot on the title bar");
    case MoveFailure::didNotFollow:
        return QStringLiteral("window didn't follow the drag");
    }
    // Reached only by a value outside the enumeration. With no default above, compilers can warn
    // when a new reason lacks its case.
    return {};
}
