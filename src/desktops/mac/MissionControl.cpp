/*
 * Works Mission Control from outside, by searching the Dock's accessibility tree for known
 * identifiers and posting presses, keys and mouse events. An operation opens Mission Control,
 * finds its parts afresh, acts, and waits for it to close, also when a part is missing. No
 * elements are kept between operations. They share one screen and one pointer, so one must finish
 * before the next begins.
 */
#include "desktops/mac/MissionControl.h"

#include "core/Clock.h"
#include "desktops/mac/DesktopList.h"
#include "platform/mac/MacPlatform.h"

namespace {

const QString dockBundleID = QStringLiteral("com.apple.dock");
const QString missionControlApp = QStringLiteral("/System/Applications/Mission Control.app");
const QString openID = QStringLiteral("mc");
const QString spacesListID = QStringLiteral("mc.spaces.list");
const QString addButtonID = QStringLiteral("mc.spaces.add");
const QString windowsID = QStringLiteral("mc.windows");

constexpr double searchTimeoutSeconds = 1.0;
constexpr int maximumSearchDepth = 6;
// With the interval below, a wait sleeps for at most 40 times 50 ms, or 2 seconds, plus the time
// the searches take.
constexpr int maximumLooks = 40;
constexpr qint64 lookIntervalMs = 50;
constexpr qint64 readyPauseMs = 250;
constexpr qint64 closedPauseMs = 300;
constexpr qint64 addPauseMs = 350;
constexpr quint16 escapeKey = 53;

// The drag: to a point below the target thumbnail first, then onto its fresh centre.
constexpr int firstLegSteps = 30;
constexpr int secondLegSteps = 15;
constexpr qreal firstLegDrop = 30;
// The first leg takes at least 30 times 16 ms, or 480 ms, and the second 240 ms.
constexpr qint64 dragStepMs = 16;
constexpr qint64 hoverPauseMs = 150;
constexpr qint64 pressPauseMs = 200;
constexpr qint64 firstLegPauseMs = 500;
constexpr qint64 secondLegPauseMs = 400;
constexpr qint64 releasePauseMs = 500;

QList<AXElement> childrenOf(Accessibility &accessibility, AXElement element)
{
    return accessibility.copyAttribute(element, AX::children).as<QList<AXElement>>().value_or(QList<AXElement>());
}

// A fresh look in the Dock's tree, as every search does.
AXElement findInDock(const MissionControl &missionControl, const QString &identifier)
{
    return missionControl.findElement(missionControl.dockElement(searchTimeoutSeconds), identifier);
}

// An exact title first, anywhere in the list; only then the first title that holds the wanted
// one or is held by it. An empty title names no window.
AXElement thumbnailTitled(Accessibility &accessibility, const QList<AXElement> &thumbnails,
                          const QString &title)
{
    if (title.isEmpty())
        return {};
    QList<QString> titles;
    for (const AXElement thumbnail : thumbnails) {
        const auto text = accessibility.copyAttribute(thumbnail, AX::title).as<QString>();
        // A thumbnail without a title still gets an entry, so that titles and thumbnails keep the
        // same indexes.
        titles.append(text.value_or(QString()));
    }
    for (qsizetype i = 0; i < thumbnails.size(); ++i) {
        if (titles[i] == title)
            return thumbnails[i];
    }
    for (qsizetype i = 0; i < thumbnails.size(); ++i) {
        // Empty titles are skipped because every string contains the empty one, so an untitled
        // thumbnail would match any window.
        if (!titles[i].isEmpty() && (titles[i].contains(title) || title.contains(titles[i])))
            return thumbnails[i];
    }
    return {};
}

QPointF between(QPointF from, QPointF to, int step, int steps)
{
    // Multiplies before dividing, which keeps the sum in floating point; step / steps alone would
    // be an integer 0 until the last step. Over 300 points in 30 steps, step 1 lies at 10 and step
    // 30 exactly at the end.
    return from + (to - from) * step / steps;
}

} // namespace

MissionControl::MissionControl(MacPlatform &platform)
    : m_platform(platform)
{
}

AXElement MissionControl::dockElement(double timeoutSeconds) const
{
    for (const RunningApplication &app : m_platform.workspace().runningApplications()) {
        if (app.bundleID == dockBundleID) {
            Accessibility &accessibility = m_platform.accessibility();
            const AXElement dock = accessibility.applicationElement(app.pid);
            accessibility.setMessagingTimeout(dock, timeoutSeconds);
            return dock;
        }
    }
    return {};
}

AXElement MissionControl::findElement(AXElement root, const QString &identifier) const
{
    if (!root)
        return {};
    Accessibility &accessibility = m_platform.accessibility();
    QList<std::pair<AXElement, int>> queue{{root, 0}};
    // Walks by index because the list grows during the loop, which could invalidate iterators. The
    // pair below is copied for the same reason.
    for (qsizetype next = 0; next < queue.size(); ++next) {
        const auto [element, depth] = queue[next];
        if (accessibility.copyAttribute(element, AX::identifier).as<QString>() == identifier)
            return element;
        // Elements at depth 6 are still compared, but their children are not queued.
        if (depth < maximumSearchDepth) {
            for (const AXElement child : childrenOf(accessibility, element))
                queue.append({child, depth + 1});
        }
    }
    return {};
}

std::optional<QRectF> MissionControl::elementFrame(AXElement element) const
{
    Accessibility &accessibility = m_platform.accessibility();
    const auto position = accessibility.copyAttribute(element, AX::position).as<QPointF>();
    const auto size = accessibility.copyAttribute(element, AX::size).as<QSizeF>();
    // A frame needs both halves; an element that gives only one counts as having none.
    if (!position || !size)
        return std::nullopt;
    return QRectF(*position, *size);
}

QCoro::Task<bool> MissionControl::openMissionControl()
{
    if (findInDock(*this, openID))
        co_return true;
    m_platform.workspace().openApplication(missionControlApp, OpenConfiguration{.activates = false});
    for (int look = 0; look < maximumLooks; ++look) {
        co_await m_platform.clock().sleep(lookIntervalMs);
        // Waits for the add button rather than for openID, as callers go on to use the spaces bar.
        if (findInDock(*this, addButtonID)) {
            co_await m_platform.clock().sleep(readyPauseMs);
            co_return true;
        }
    }
    // Mission Control may still appear after this, so callers close it on failure too.
    co_return false;
}

QCoro::Task<> MissionControl::closeMissionControl()
{
    // Escape is sent only when Mission Control is showing; otherwise the key would go to whatever
    // application has the keyboard.
    if (!findInDock(*this, openID))
        co_return;
    WindowServer &windowServer = m_platform.windowServer();
    windowServer.postKeyEvent(escapeKey, true, 0);
    windowServer.postKeyEvent(escapeKey, false, 0);
    for (int look = 0; look < maximumLooks; ++look) {
        co_await m_platform.clock().sleep(lookIntervalMs);
        if (!findInDock(*this, openID))
            break;
    }
    co_await m_platform.clock().sleep(closedPauseMs);
}

QCoro::Task<qsizetype> MissionControl::ensureDesktops(qsizetype wanted)
{
    const DesktopList desktops(m_platform);
    const qsizetype count = desktops.desktopCount();
    if (count >= wanted)
        co_return count;
    const bool opened = co_await openMissionControl();
    const AXElement addButton = opened ? findInDock(*this, addButtonID) : AXElement();
    // Also reached when opening failed. Nothing was added, so the earlier count still stands.
    if (!addButton) {
        co_await closeMissionControl();
        co_return count;
    }
    // Starts at the present count: with 2 desktops and 4 wanted, it presses twice.
    for (qsizetype press = count; press < wanted; ++press) {
        m_platform.accessibility().performAction(addButton, AX::press);
        co_await m_platform.clock().sleep(addPauseMs);
    }
    co_await closeMissionControl();
    // Counted again rather than assumed, since a press need not have added a desktop.
    const auto display = desktops.currentDisplay();
    co_return display ? regularDesktops(*display).size() : count;
}

QCoro::Task<bool> MissionControl::pickDesktopInMissionControl(qsizetype position)
{
    const bool opened = co_await openMissionControl();
    const AXElement list = opened ? findInDock(*this, spacesListID) : AXElement();
    const QList<AXElement> thumbnails = list ? childrenOf(m_platform.accessibility(), list) : QList<AXElement>();
    // Covers a failed opening or a missing list as well, because the thumbnails are then empty and
    // every position is out of range.
    if (position < 0 || position >= thumbnails.size()) {
        co_await closeMissionControl();
        co_return false;
    }
    // Mission Control closes itself and shows the picked desktop.
    m_platform.accessibility().performAction(thumbnails[position], AX::press);
    // Only waits, without sending Escape, because the press itself closes Mission Control.
    for (int look = 0; look < maximumLooks; ++look) {
        co_await m_platform.clock().sleep(lookIntervalMs);
        if (!findInDock(*this, openID))
            break;
    }
    co_await m_platform.clock().sleep(closedPauseMs);
    // Tells that the thumbnail was pressed; the active space is not checked here.
    co_return true;
}

// The title is taken by value, so that it outlives the waits in this coroutine.
QCoro::Task<bool> MissionControl::dragWindowInMissionControl(QString title, qsizetype position)
{
    Accessibility &accessibility = m_platform.accessibility();
    const bool opened = co_await openMissionControl();
    // Each lookup depends on the one before, so any missing part leaves a frame empty and ends in
    // the single exit below, before the mouse is touched.
    const AXElement windows = opened ? findInDock(*this, windowsID) : AXElement();
    const AXElement list = windows ? findInDock(*this, spacesListID) : AXElement();
    const AXElement thumbnail =
        list ? thumbnailTitled(accessibility, childrenOf(accessibility, windows), title) : AXElement();
    const QList<AXElement> spaces = thumbnail ? childrenOf(accessibility, list) : QList<AXElement>();
    const auto fromFrame = thumbnail ? elementFrame(thumbnail) : std::nullopt;
    const bool inList = position >= 0 && position < spaces.size();
    const auto targetFrame = inList ? elementFrame(spaces[position]) : std::nullopt;
    if (!fromFrame || !targetFrame) {
        co_await closeMissionControl();
        co_return false;
    }

    WindowServer &windowServer = m_platform.windowServer();
    Clock &clock = m_platform.clock();
    const QPointF from = fromFrame->center();
    const QPointF to0 = targetFrame->center();
    // Where the pointer goes back to at the end, or the origin when its place is unknown.
    const QPointF saved = windowServer.mouseLocation().value_or(QPointF(0, 0));
    windowServer.postMouseEvent(MouseEventType::moved, from);
    co_await clock.sleep(hoverPauseMs);
    windowServer.postMouseEvent(MouseEventType::leftDown, from);
    co_await clock.sleep(pressPauseMs);

    const QPointF belowTarget(to0.x(), to0.y() + firstLegDrop);
    // Starts at step 1, as the button already went down at step 0's point. The small moves make a
    // continuous drag instead of one jump.
    for (int step = 1; step <= firstLegSteps; ++step) {
        windowServer.postMouseEvent(MouseEventType::leftDragged, between(from, belowTarget, step, firstLegSteps));
        co_await clock.sleep(dragStepMs);
    }
    co_await clock.sleep(firstLegPauseMs);

    // The bar may have grown under the dragged window; aim at where the thumbnail is now.
    QPointF to1 = to0;
    // Asks the same list for its children again, and checks the position against the new count. If
    // the thumbnail or its frame is gone, the first centre is kept.
    if (const QList<AXElement> freshSpaces = childrenOf(accessibility, list); position < freshSpaces.size()) {
        if (const auto frame = elementFrame(freshSpaces[position]))
            to1 = frame->center();
    }
    for (int step = 1; step <= secondLegSteps; ++step) {
        // Begins where the first leg ended, so the pointer does not jump between the legs.
        windowServer.postMouseEvent(MouseEventType::leftDragged, between(belowTarget, to1, step, secondLegSteps));
        co_await clock.sleep(dragStepMs);
    }
    co_await clock.sleep(secondLegPauseMs);
    // Released at the point of the last drag event, so the drop lands on the thumbnail's fresh
    // centre.
    windowServer.postMouseEvent(MouseEventType::leftUp, to1);
    co_await clock.sleep(releasePauseMs);

    co_await closeMissionControl();
    windowServer.postMouseEvent(MouseEventType::moved, saved);
    co_return true;
}
