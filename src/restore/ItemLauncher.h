#pragma once

#include "model/LaunchItem.h"

#include <functional>

class Platform;

// Takes one problem line.
using ProblemSink = std::function<void(const QString &line)>;

enum class LaunchResult {
    handedOver,
    // The failure went to the report.
    failed,
    // A command with an empty command line: nothing to start, and nothing went wrong.
    nothingToStart,
};

// Hands one item to the system and returns at once.
LaunchResult launch(const LaunchItem &item, Platform &platform, const ProblemSink &report);
