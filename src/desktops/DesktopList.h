#pragma once

#include <QList>
#include <QString>

#include <optional>

class Platform;

// One space as the window server describes it.
struct SpaceRef {
    quint64 id = 0;
    QString uuid;
    bool isFullscreen = false;

    friend bool operator==(const SpaceRef &, const SpaceRef &) = default;
};
size_t qHash(const SpaceRef &space, size_t seed = 0);

// The spaces of one display, in Mission Control's left-to-right order.
struct DisplaySpaces {
    QString displayID;
    QList<SpaceRef> all;
    quint64 currentID = 0;

    friend bool operator==(const DisplaySpaces &, const DisplaySpaces &) = default;
};

// Desktops as the window server sees them, asked afresh on every call. Desktop N is the
// N-th regular (not full-screen) space of the current display, counted from 1.
class DesktopList {
public:
    explicit DesktopList(Platform &platform);

    quint64 activeSpace() const;
    QList<DisplaySpaces> allDisplaySpaces() const;
    // The display that shows the active space; the first display when none does.
    std::optional<DisplaySpaces> currentDisplay() const;
    static QList<SpaceRef> regularDesktops(const DisplaySpaces &display);
    static std::optional<qint64> desktopNumber(quint64 spaceID, const QList<SpaceRef> &all);
    std::optional<qint64> currentDesktopNumber() const;
    std::optional<quint64> spaceForDesktop(qint64 number) const;
    QList<quint64> spacesForWindow(quint32 windowID) const;
    // The number of desktops of the current display; 0 without a display.
    qsizetype desktopCount() const;

    // Whether the system rearranges desktops by recent use (its default).
    bool desktopsReorderByRecentUse() const;
    // Turns that off and restarts the Dock.
    void fixDesktopOrder() const;

private:
    Platform &m_platform;
};
