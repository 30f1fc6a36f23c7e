#pragma once

#include "platform/mac/AXTypes.h"

// The accessibility interface: reading and acting on other applications' elements.
// Implementations are thread-safe: the window scanner reads from worker threads.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // True once the user has granted the permission.
    virtual bool isProcessTrusted() = 0;
    // Shows the system's permission prompt.
    virtual void promptForTrust() = 0;

    virtual AXElement applicationElement(qint32 pid) = 0;
    // The element for hit-testing the screen.
    virtual AXElement systemWideElement() = 0;
    virtual void setMessagingTimeout(AXElement element, double seconds) = 0;

    virtual AXResult copyAttribute(AXElement element, const QString &attribute) = 0;
    virtual int setAttribute(AXElement element, const QString &attribute, const AXValue &value) = 0;
    virtual int performAction(AXElement element, const QString &action) = 0;
    // The element under a point in global top-left coordinates; the value is an AXElement.
    virtual AXResult elementAtPosition(AXElement systemWide, float x, float y) = 0;
    // The window-server id of a window element.
    virtual AXWindowIDResult windowID(AXElement windowElement) = 0;
    // The element behind a remote token, also for windows on other desktops; null when none.
    virtual AXElement elementFromRemoteToken(const QByteArray &token) = 0;
};
