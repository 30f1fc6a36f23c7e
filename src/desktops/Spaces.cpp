/*
 * Works out displays and desktop numbers purely from the values passed in, without asking the
 * system or keeping state. Numbering in both directions skips full-screen spaces, so a number
 * found for a space leads back to it on the same display.
 */
#include "desktops/Spaces.h"

#include <QHashFunctions>

size_t qHash(const SpaceRef &space, size_t seed)
{
    // Hashes the same three members that operator== compares, so equal spaces hash alike.
    return qHashMulti(seed, space.id, space.uuid, space.isFullscreen);
}

std::optional<DisplaySpaces> displayShowing(quint64 activeSpace, const QList<DisplaySpaces> &displays)
{
    for (const DisplaySpaces &display : displays) {
        if (display.currentID == activeSpace)
            return display;
    }
    if (displays.isEmpty())
        return std::nullopt;
    return displays.first();
}

QList<SpaceRef> regularDesktops(const DisplaySpaces &display)
{
    QList<SpaceRef> regular;
    for (const SpaceRef &space : display.all) {
        if (!space.isFullscreen)
            regular.append(space);
    }
    return regular;
}

std::optional<qint64> desktopNumber(quint64 spaceID, const QList<SpaceRef> &all)
{
    qint64 number = 0;
    for (const SpaceRef &space : all) {
        // With spaces 11, 12 (full-screen) and 13, space 13 is number 2 and space 12 has none.
        if (space.isFullscreen)
            continue;
        ++number;
        if (space.id == spaceID)
            return number;
    }
    return std::nullopt;
}

std::optional<quint64> desktopSpace(const DisplaySpaces &display, qint64 number)
{
    const QList<SpaceRef> desktops = regularDesktops(display);
    if (number < 1 || number > desktops.size())
        return std::nullopt;
    return desktops[number - 1].id;
}
