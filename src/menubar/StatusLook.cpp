/*
 * Turns the app's state into the symbol and title of the status item.
 */
#include "menubar/StatusLook.h"

StatusLook statusLook(const StatusFacts &facts)
{
    StatusLook look;
    look.symbol = facts.restoring       ? QStringLiteral("arrow.triangle.2.circlepath")
                  : facts.updatePending ? QStringLiteral("arrow.down.circle")
                                        : QStringLiteral("rectangle.stack");
    // Without a current desktop the title is "Full Screen", or empty when names are not shown.
    if (facts.showNameInMenuBar)
        look.title = u' ' + (facts.currentDesktop ? facts.currentName : QStringLiteral("Full Screen"));
    else if (facts.currentDesktop)
        look.title = u' ' + QString::number(*facts.currentDesktop);
    return look;
}
