#pragma once

#include "platform/Platform.h"

#include <memory>

// The platform named by TOVALI_PLATFORM ("sim", the default and so far the only one).
struct PlatformChoice {
    std::unique_ptr<Platform> platform;
    // Why there is none: one line for standard error.
    QString error;
};

PlatformChoice choosePlatform();
