#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// Keys of a window-list entry and of its bounds dictionary.
namespace WindowKey {
inline const QString layer = QStringLiteral("kCGWindowLayer");
inline const QString ownerPID = QStringLiteral("kCGWindowOwnerPID");
inline const QString number = QStringLiteral("kCGWindowNumber");
inline const QString bounds = QStringLiteral("kCGWindowBounds");
inline const QString name = QStringLiteral("kCGWindowName");
inline const QString ownerName = QStringLiteral("kCGWindowOwnerName");
inline const QString x = QStringLiteral("X");
inline const QString y = QStringLiteral("Y");
inline const QString width = QStringLiteral("Width");
inline const QString height = QStringLiteral("Height");
} // namespace WindowKey

namespace WindowListOption {
constexpr int includingWindow = 8;         // only the given window
constexpr int excludeDesktopElements = 16; // every window of every desktop
} // namespace WindowListOption

// Keys of the display-spaces description.
namespace DisplayKey {
inline const QString displayIdentifier = QStringLiteral("Display Identifier");
inline const QString spaces = QStringLiteral("Spaces");
inline const QString currentSpace = QStringLiteral("Current Space");
inline const QString managedSpaceID = QStringLiteral("ManagedSpaceID");
inline const QString type = QStringLiteral("type");
inline const QString uuid = QStringLiteral("uuid");
} // namespace DisplayKey

enum class MouseEventType { leftDown = 1, leftUp = 2, moved = 5, leftDragged = 6 };

// Event modifier flags.
namespace EventFlag {
constexpr quint64 shift = 0x20000;
constexpr quint64 control = 0x40000;
constexpr quint64 option = 0x80000;
constexpr quint64 command = 0x100000;
constexpr quint64 numericPad = 0x200000;
constexpr quint64 secondaryFn = 0x800000;
} // namespace EventFlag

constexpr int allSpacesMask = 7;
constexpr int assistiveTechHighLevelKey = 20;

// The window server and the input-event system. Values travel the way the window server
// hands them out (maps, lists, numbers, texts in QVariant), so a reader can tell a value
// of the wrong type from a missing one. Implementations are thread-safe.
class WindowServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual quint64 activeSpace() = 0;
    // One map per display, or an invalid value.
    virtual QVariant managedDisplaySpaces() = 0;
    // The ids of the spaces that show these windows; empty or invalid when unknown.
    virtual QVariant spacesForWindows(int mask, const QList<quint32> &windowIDs) = 0;
    // One map per window, front to back.
    virtual QVariant windowList(int option, quint32 windowID) = 0;
    virtual int windowLevelForKey(int key) = 0;

    // Global top-left coordinates; none when it cannot be read.
    virtual std::optional<QPointF> mouseLocation() = 0;
    // Posting to the HID tap, as if the user had done it.
    virtual void postKeyEvent(quint16 keyCode, bool keyDown, quint64 flags) = 0;
    virtual void postMouseEvent(MouseEventType type, QPointF point) = 0;

signals:
    // The active space changed (the workspace's notification).
    void activeSpaceDidChange();
    // A window was created or went away (the accessibility window notifications).
    void windowsDidChange();
};
