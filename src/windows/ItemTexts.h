#pragma once

#include "model/LaunchItem.h"
#include "windows/Symbols.h"

class Platform;
class Workspace;

// The texts an item row and its form show, by the item and its kind.

// "Open in <app>", "Open", "App" or "Command", then "title contains “<match>”" when there is
// a match, joined by " · ".
QString itemSubtitle(const LaunchItem &item, Platform &platform);

// The chosen app's name, else what choosing means for the kind.
QString appFieldText(const LaunchItem &item, Workspace &workspace);
// Whether the app field holds a choice (drawn in the primary colour): any bundle id, even
// an empty one.
bool appFieldIsChosen(const LaunchItem &item);
// "Clear" forgets the app of an open or command item; an app item cannot do without one.
bool offersClear(const LaunchItem &item);

// The Type picker's text for a kind.
QString kindTitle(ItemKind kind);
// The app row's label: "Open with" for an open item, "App" otherwise.
QString appRowTitle(ItemKind kind);
QString matchPlaceholder(ItemKind kind);
// What stands in for a missing app icon.
Symbol kindSymbol(ItemKind kind);

inline const QString matchToolTip = QStringLiteral(
    "Optional. Text from the window title that identifies this window, so Tovali doesn't open "
    "it twice and can move it if it's on the wrong desktop.");
