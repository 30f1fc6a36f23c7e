#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class DesktopSystem;
class Platform;
class Restorer;
class Store;

// The one-shot commands. Each returns the process's exit status; the entry has chosen the
// platform and created the store.

// Captures the open windows into the layout, replacing each captured desktop's items. Without
// the permission to see windows it changes nothing; openStore opens the layout only then.
int captureCommand(Platform &platform, DesktopSystem &desktops, const std::function<Store &()> &openStore);
// Restores the whole layout, or only desktop onlyDesktop, printing progress and the report.
QCoro::Task<int> restoreCommand(Restorer &restorer, std::optional<qint64> onlyDesktop);
// Switches to desktop number.
QCoro::Task<int> goCommand(Platform &platform, DesktopSystem &desktops, qint64 number);
// The message, an empty line and the usage, for "--go" without a number.
int goUsageError();
int dumpCommand(Platform &platform, DesktopSystem &desktops, Store &store);
