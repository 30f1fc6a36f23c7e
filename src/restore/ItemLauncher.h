#pragma once

#include "model/LaunchItem.h"

#include <functional>

class Platform;

// Takes one problem line.
using ProblemSink = std::function<void(const QString &line)>;

// Hands one item to the system and returns at once. False after a failure, which went to
// report, or for a command with an empty command line.
bool launch(const LaunchItem &item, Platform &platform, const ProblemSink &report);
