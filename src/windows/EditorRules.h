#pragma once

#include "model/Layout.h"

#include <optional>

// The editor's decisions, apart from its widgets.

// The desktop to show when the editor opens. A selection already made stays; otherwise the
// current desktop's entry (desktop 1 on a full-screen space or without a display), else the
// first desktop; none for an empty layout.
std::optional<QUuid> initialSelection(const std::optional<QUuid> &selection,
                                      const QList<DesktopConfig> &desktops,
                                      std::optional<qint64> currentDesktop);

// The desktop the "+" button appends: named after its number, with nothing on it.
DesktopConfig newDesktop(const QList<DesktopConfig> &desktops);

// What removing the selected desktop leaves: the layout without it, and the desktop to show
// next (the one before it, or the new first). None when nothing or a gone desktop is selected.
struct DesktopRemoval {
    QList<DesktopConfig> desktops;
    std::optional<QUuid> selection;
};
std::optional<DesktopRemoval> removeDesktop(const QList<DesktopConfig> &desktops,
                                            const std::optional<QUuid> &selection);

// Go needs the desktop to exist on the system (no display: no desktops at all).
bool canGoToDesktop(qint64 number, qsizetype systemDesktops);

// The entries of the Add Item menu, in menu order.
enum class NewItem { fileOrFolder, app, url, shellCommand };
QString newItemTitle(NewItem entry);

// The item an Add Item entry makes. The file entry takes the chosen path (written with "~"
// for the home folder), the app entry the chosen bundle id; without a choice (a cancelled
// chooser, an app without bundle id) there is nothing to add.
std::optional<LaunchItem> newItem(NewItem entry, const std::optional<QString> &choice,
                                  const QString &home);
