#pragma once

#include <QString>

#include <optional>

// Why moving a window to another desktop failed.
enum class MoveFailure { shortcutsOff, windowGone, cannotSwitch, noGrabSpot, didNotFollow };

// The text callers show for a failure.
QString moveFailureMessage(MoveFailure failure);

// Success (no value), or the one reason the move failed.
using MoveResult = std::optional<MoveFailure>;
