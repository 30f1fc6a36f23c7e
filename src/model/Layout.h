#pragma once

#include "model/LaunchItem.h"

#include <QList>

// One desktop of the layout. The name is kept as typed; the shown name is the store's
// desktopName.
struct DesktopConfig {
    QUuid id = QUuid::createUuid();
    QString name;
    QList<LaunchItem> items;

    friend bool operator==(const DesktopConfig &, const DesktopConfig &) = default;
};

// The application settings, kept in the layout file.
struct AppSettings {
    bool completedSetup = false;
    bool restoreOnLaunch = false;
    bool showHUD = true;
    bool showNameInMenuBar = true;
    bool showMissionControlNames = true;
    bool moveMisplacedWindows = true;
    // Seconds to wait for an opened item's window.
    double windowTimeout = 40;

    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};

// The whole layout file: desktop N is desktops[N - 1].
struct LayoutFile {
    QList<DesktopConfig> desktops;
    AppSettings settings;

    friend bool operator==(const LayoutFile &, const LayoutFile &) = default;
};
