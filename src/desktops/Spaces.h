#pragma once

#include <QList>
#include <QString>

#include <optional>

// One space as the system describes it: a desktop, or an app's full-screen space.
struct SpaceRef {
    quint64 id = 0;
    QString uuid;
    bool isFullscreen = false;

    friend bool operator==(const SpaceRef &, const SpaceRef &) = default;
};
size_t qHash(const SpaceRef &space, size_t seed = 0);

// The spaces of one display, in their left-to-right order.
struct DisplaySpaces {
    QString displayID;
    QList<SpaceRef> all;
    quint64 currentID = 0;

    friend bool operator==(const DisplaySpaces &, const DisplaySpaces &) = default;
};

// Desktop N is the N-th regular (not full-screen) space of the current display, counted
// from 1. These read it off the values.

// The display whose current space is the active one; the first display when none is.
std::optional<DisplaySpaces> displayShowing(quint64 activeSpace, const QList<DisplaySpaces> &displays);
QList<SpaceRef> regularDesktops(const DisplaySpaces &display);
std::optional<qint64> desktopNumber(quint64 spaceID, const QList<SpaceRef> &all);
// The space of desktop number on the display; none beyond its desktops.
std::optional<quint64> desktopSpace(const DisplaySpaces &display, qint64 number);
