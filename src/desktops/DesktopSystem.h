#pragma once

#include "desktops/MoveFailure.h"
#include "desktops/RequestedChanges.h"
#include "desktops/Spaces.h"
#include "desktops/SystemNamePanel.h"
#include "desktops/SystemWords.h"
#include "desktops/WindowInfo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

// The user's desktops and the windows on them, and the means to act on them: everything the
// product above this layer needs of the desktop system. A Mac answers with key presses,
// title-bar drags and Mission Control; other systems with direct requests. Desktop numbers
// count from 1 among the regular desktops of the current display.
class DesktopSystem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the user lets Tovali read and drive other applications' windows.
    virtual bool isTrusted() = 0;
    // Shows the system's prompt for that permission.
    virtual void requestTrust() = 0;

    virtual quint64 activeSpace() = 0;
    // Every display with its spaces in order; asked afresh on every call.
    virtual QList<DisplaySpaces> allDisplaySpaces() = 0;
    // The display that shows the active space; the first display when none does.
    virtual std::optional<DisplaySpaces> currentDisplay() = 0;
    // None on a full-screen space or without a display.
    virtual std::optional<qint64> currentDesktopNumber() = 0;
    virtual std::optional<quint64> spaceForDesktop(qint64 number) = 0;
    // The number of desktops of the current display; 0 without a display.
    virtual qsizetype desktopCount() = 0;
    // The spaces that show a window; empty when unknown.
    virtual QList<quint64> spacesForWindow(quint32 windowID) = 0;

    // The user's application windows on every desktop, or only those of the given processes.
    virtual QList<WindowInfo> scanWindows(const std::optional<QSet<qint32>> &onlyProcesses = std::nullopt) = 0;
    // The running processes of an app, as scanned windows name it.
    virtual QSet<qint32> processIDsForBundle(const QString &bundleID) = 0;

    // True when desktop number is current at the end, after it had time to settle.
    virtual QCoro::Task<bool> switchToDesktop(qint64 number) = 0;
    virtual QCoro::Task<MoveResult> moveWindowToDesktop(WindowInfo window, qint64 number) = 0;
    // Adds desktops until there are wanted ones; returns the number there is afterwards.
    virtual QCoro::Task<qsizetype> ensureDesktops(qsizetype wanted) = 0;
    // Whether a desktop comes into being when something goes there, so that none is ever
    // missing and ensuring them creates nothing the user would count.
    virtual bool makesDesktopsOnDemand() = 0;
    // How long windows that just opened may take to show on the desktop they end up on.
    virtual qint64 windowSettleMs() = 0;

    // Whether the user has anything to settle before Tovali drives desktops: the access, the
    // desktop order and the switching shortcuts below. Where desktops answer plain requests,
    // there is nothing, and setup does not ask about them.
    virtual bool hasDesktopConditions() = 0;
    // Whether the system rearranges desktops by recent use, which scrambles their numbers.
    virtual bool desktopsReorderByRecentUse() = 0;
    // Turns that off.
    virtual void fixDesktopOrder() = 0;
    // Whether Tovali can step between desktops (on a Mac: the user's switching shortcuts).
    virtual bool desktopShortcutsAvailable() = 0;

    // Whether the window manager tiles windows: the app's own windows then ask to float, as
    // dialogs do, rather than take a tile from the user's layout.
    virtual bool tilesWindows() = 0;

    // The names the system itself shows for its desktops, in order; none where it keeps none.
    virtual QStringList desktopNames() = 0;
    // The texts that name this system's places and parts.
    virtual const SystemWords &words() const = 0;

    // Shows the layout's desktop names where the system lists desktops (pagers, panels),
    // for desktops 1 to names.size(). A Mac has no such place: the app labels Mission
    // Control itself.
    virtual void publishDesktopNames(const QStringList &names) = 0;
    // The name panel the system shows itself; none where the app's own window serves.
    virtual SystemNamePanel *namePanel() { return nullptr; }

signals:
    // Also for changes Tovali asked for, which some systems report only after the request
    // returned.
    void activeDesktopChanged(DesktopChange change);
    // A window appeared or went away; waits for a window may look again at once.
    void windowsChanged();
    // Desktops were added or removed; some systems forget or reset names when that happens.
    void desktopCountChanged();
};
