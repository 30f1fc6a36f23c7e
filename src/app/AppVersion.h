#pragma once

#include <QString>

// The running program's version, as its windows show it.
struct AppVersion {
    // "1.2"; "?" when the build did not say.
    QString shortVersion;
    // The release's build number; "?" when the build did not say.
    QString build;
    // Empty when the build names no copyright holder.
    QString copyright;

    static AppVersion running();
};
