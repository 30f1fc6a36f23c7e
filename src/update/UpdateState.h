#pragma once

#include "update/Release.h"

#include <optional>

// What the update window shows.
struct UpdateState {
    enum class Step {
        // Nothing to show.
        idle,
        checking,
        upToDate,
        // The feed could not be reached or read.
        checkFailed,
        failed,
        available,
        downloading,
        // Installed; the new version runs after a relaunch.
        installed,
        // Verified, but the program's file cannot be replaced: the update was kept elsewhere.
        savedElsewhere,
    };
    Step step = Step::idle;
    // The update, from available on.
    std::optional<Release> release = {};
    // checkFailed, failed: what went wrong; savedElsewhere: where the verified file is.
    QString message = {};
    // downloading: bytes so far, of total, at this rate (0 while unknown).
    qint64 received = 0;
    qint64 total = 0;
    double bytesPerSecond = 0;
};
