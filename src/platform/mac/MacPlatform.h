#pragma once

#include "platform/Platform.h"
#include "platform/mac/Accessibility.h"
#include "platform/mac/Preferences.h"
#include "platform/mac/WindowServer.h"

// A Mac: the services every system gives, and the calls only a Mac has, through which its
// desktops are read and driven.
class MacPlatform : public Platform {
public:
    virtual Accessibility &accessibility() = 0;
    virtual WindowServer &windowServer() = 0;
    virtual Preferences &preferences() = 0;
};
