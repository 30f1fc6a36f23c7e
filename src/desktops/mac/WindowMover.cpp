/*
 * Moves a window to another desktop by synthetic input and judges the outcome by asking again
 * which spaces hold the window. moveWindowToDesktop() turns a desktop number into a space id,
 * tries a Mission Control drag and, if the window has not arrived, falls back to
 * moveWindowToSpace(). That one repeats hopWindow(), which carries the window one desktop along by
 * its title bar. A default MoveResult means success; otherwise it holds a MoveFailure. The steps
 * depend on their order and pauses, since pointer, front application and active desktop are shared
 * with the whole session.
 */
#include "desktops/mac/WindowMover.h"

#include "core/Clock.h"
#include "core/Console.h"
#include "desktops/mac/DesktopList.h"
#include "desktops/mac/DesktopSwitcher.h"
#include "desktops/mac/MissionControl.h"
#include "desktops/mac/SpacePosition.h"
#include "desktops/mac/WindowScanner.h"
#include "platform/mac/MacPlatform.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qint64 stepTimeoutMs = 3500;
// Bounds the hop loop, so a window that keeps changing spaces without reaching the target cannot
// keep it running.
constexpr int maximumHops = 24;
constexpr int maximumGrabAttempts = 4;

constexpr qint64 raisePauseMs = 400;
constexpr qint64 hoverPauseMs = 120;
constexpr qint64 pressPauseMs = 200;
// The nudge goes 10 steps of 2 to the right, 20 in all, and its pauses add up to 250 ms.
constexpr int nudgeSteps = 10;
constexpr qreal nudgeStepX = 2;
constexpr qint64 nudgeStepMs = 25;
constexpr qint64 nudgeSettleMs = 100;
constexpr qint64 carriedPauseMs = 450;
constexpr qint64 releasedPauseMs = 250;
constexpr qint64 letGoPauseMs = 300;
constexpr qint64 reraisePauseMs = 300;

// Title-bar rows below the window's top edge, and the span of x that leaves out the
// traffic lights on the left and the controls that usually sit at the right end.
constexpr qreal grabRowOffsets[] = {12, 6};
constexpr qreal grabRightMargin = 60;
constexpr qreal grabLeftMargin = 80;
constexpr qreal grabStepX = 36;

// Points over these roles are tried first. A role in neither list still counts, but comes after
// them.
const QStringList preferredGrabRoles = {
    QStringLiteral("AXWindow"), QStringLiteral("AXToolbar"), QStringLiteral("AXGroup"),
    QStringLiteral("AXUnknown")};
// A press on one of these could work the control instead of taking hold of the window.
const QStringList skippedGrabRoles = {
    QStringLiteral("AXButton"),      QStringLiteral("AXTextField"),   QStringLiteral("AXPopUpButton"),
    QStringLiteral("AXMenuButton"),  QStringLiteral("AXRadioButton"), QStringLiteral("AXCheckBox"),
    QStringLiteral("AXComboBox"),    QStringLiteral("AXTabGroup"),    QStringLiteral("AXSlider"),
    QStringLiteral("AXIncrementor"), QStringLiteral("AXSearchField"), QStringLiteral("AXTextArea"),
    QStringLiteral("AXLink"),        QStringLiteral("AXStaticText"),  QStringLiteral("AXImage")};

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// A coordinate with at least one fractional digit: 1140.0, 1140.25.
QString coordinateText(qreal value)
{
    // Shortest form writes 1140 without a point, so ".0" is added below; the digit test keeps it
    // off "inf" and "nan".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && text.back().isDigit())
        text += QStringLiteral(".0");
    return text;
}

QString pointText(QPointF point)
{
    return u'(' + coordinateText(point.x()) + QStringLiteral(", ") + coordinateText(point.y()) + u')';
}

QString spacesText(const QList<quint64> &spaces)
{
    QStringList ids;
    for (const quint64 id : spaces)
        ids.append(QString::number(id));
    return u'[' + ids.join(QStringLiteral(", ")) + u']';
}

// Normalizing makes a negative width positive, so this is the smaller x either way.
qreal leftEdge(const QRectF &bounds) { return bounds.normalized().left(); }

// At most five points, spread along the bar: every (count / 4)-th from the first.
QList<QPointF> spreadOut(const QList<QPointF> &points)
{
    if (points.size() < 5)
        return points;
    // There are at least five points here, so the stride is at least 1 and the loop moves on. 16
    // points give a stride of 4 and keep positions 0, 4, 8 and 12.
    const qsizetype stride = points.size() / 4;
    QList<QPointF> spread;
    for (qsizetype position = 0; position < points.size(); position += stride)
        spread.append(points[position]);
    return spread;
}

} // namespace

WindowMover::WindowMover(MacPlatform &platform, WindowScanner &scanner, DesktopSwitcher &switcher,
                         MissionControl &missionControl)
    : m_platform(platform)
    , m_scanner(scanner)
    , m_switcher(switcher)
    , m_missionControl(missionControl)
{
}

// The window is taken by value because a coroutine keeps its parameters across suspensions, where
// a reference could outlive its object.
QCoro::Task<MoveResult> WindowMover::moveWindowToDesktop(WindowInfo window, qint64 number)
{
    // Desktops are numbered from 1; a smaller number names no desktop to go to.
    if (number < 1)
        co_return MoveFailure::cannotSwitch;
    const DesktopList desktops(m_platform);
    const auto display = desktops.currentDisplay();
    if (!display)
        co_return MoveFailure::cannotSwitch;
    const QList<SpaceRef> regular = regularDesktops(*display);
    if (number > regular.size())
        co_return MoveFailure::cannotSwitch;
    // The number was checked against 1 and the list's size above, so the index is in range:
    // desktop 3 is entry 2.
    const quint64 target = regular[number - 1].id;

    const QList<quint64> spaces = desktops.spacesForWindow(window.id);
    if (spaces.isEmpty())
        co_return MoveFailure::windowGone;
    // A window on several spaces is judged by the first one listed.
    if (spaces.first() == target)
        co_return MoveResult();
    // A space without a desktop number on the current display cannot be switched to, so the move
    // ends before any input is sent.
    const auto windowDesktop = desktopNumber(spaces.first(), display->all);
    if (!windowDesktop)
        co_return MoveFailure::cannotSwitch;
    // The window's own desktop has to be showing before Mission Control opens, so that the window
    // is there to be dragged.
    const bool switched = co_await m_switcher.switchToDesktop(*windowDesktop, desktopSettleMs);
    if (!switched)
        co_return MoveFailure::cannotSwitch;

    // The drag finds the window by its title, so the title is read now instead of taken from the
    // earlier scan; without one the drag is skipped.
    const QString title = m_scanner.liveTitle(window);
    if (const auto position = positionOfSpace(target, display->all); position && !title.isEmpty())
        co_await m_missionControl.dragWindowInMissionControl(title, *position);
    // The drag's own result is not looked at; where the window is now decides. Any failure of the
    // drag therefore leads on to the hops.
    if (desktops.spacesForWindow(window.id).contains(target))
        co_return MoveResult();
    // The hops step desktops with the keyboard shortcuts. This is tested here and not in
    // moveWindowToSpace(), so a direct caller of that method has to test it.
    if (!m_switcher.desktopShortcutsAvailable())
        co_return MoveFailure::shortcutsOff;
    const MoveResult hopped = co_await moveWindowToSpace(window, target);
    co_return hopped;
}

QCoro::Task<MoveResult> WindowMover::moveWindowToSpace(WindowInfo window, quint64 target)
{
    WindowServer &windowServer = m_platform.windowServer();
    // Read before the hops, which move the pointer to the title bar. hopUntilOnSpace() has many
    // ways out, and wrapping it puts the pointer back after failures too.
    const QPointF saved = windowServer.mouseLocation().value_or(QPointF(0, 0));
    const MoveResult result = co_await hopUntilOnSpace(window, target);
    windowServer.postMouseEvent(MouseEventType::moved, saved);
    co_return result;
}

QCoro::Task<MoveResult> WindowMover::hopUntilOnSpace(WindowInfo window, quint64 target)
{
    const DesktopList desktops(m_platform);
    QList<quint64> spaces = desktops.spacesForWindow(window.id);
    if (spaces.isEmpty())
        co_return MoveFailure::windowGone;
    quint64 current = spaces.first();
    if (current == target)
        co_return MoveResult();
    // Display, positions and spaces are read anew in each round, because every hop changes the
    // active desktop and where the window is.
    for (int hops = 0;; ++hops) {
        const auto display = desktops.currentDisplay();
        if (!display)
            co_return MoveFailure::cannotSwitch;
        // Just the order of the two positions matters. With spaces 10, 20, 30, a window on 10 and
        // target 30, positions 0 and 2 mean a hop to the right; from 20 it is 1 and 2, right
        // again.
        const auto from = positionOfSpace(current, display->all);
        const auto to = positionOfSpace(target, display->all);
        const auto currentDesktop = desktopNumber(current, display->all);
        if (!from || !to || !currentDesktop)
            co_return MoveFailure::cannotSwitch;
        // hopWindow() grabs the window on screen, so its space must be the active one. After a hop
        // that carried the window along, this is normally so already.
        if (current != desktops.activeSpace()) {
            const bool switched = co_await m_switcher.switchToDesktop(*currentDesktop, desktopSettleMs);
            if (!switched)
                co_return MoveFailure::cannotSwitch;
        }
        const MoveResult hop = co_await hopWindow(window, *from < *to);
        // A hop result tests true when it holds a failure, which ends the move.
        if (hop)
            co_return hop;
        spaces = desktops.spacesForWindow(window.id);
        // The desktop was stepped but the window stayed behind; another round would most likely do
        // the same. An empty list passes this test and is reported as a lost window below.
        if (!spaces.isEmpty() && spaces.first() == current)
            co_return MoveFailure::didNotFollow;
        if (hops + 1 == maximumHops)
            co_return MoveFailure::cannotSwitch;
        spaces = desktops.spacesForWindow(window.id);
        if (spaces.isEmpty())
            co_return MoveFailure::windowGone;
        current = spaces.first();
        if (current == target)
            co_return MoveResult();
    }
}

// One carry to the neighbouring desktop: raise, press on the title bar, nudge to see whether the
// window follows, step the desktop with the button down, let go. Success means that the desktop
// was stepped; whether the window came along is for the caller to check. The pointer is left at
// the release point.
QCoro::Task<MoveResult> WindowMover::hopWindow(WindowInfo window, bool right)
{
    Accessibility &accessibility = m_platform.accessibility();
    WindowServer &windowServer = m_platform.windowServer();
    Clock &clock = m_platform.clock();

    const AXElement element = m_scanner.windowElement(window);
    if (!element)
        co_return MoveFailure::windowGone;
    // The window must be in front, or the hit tests in titleBarGrabPoints() find whatever covers
    // its title bar and drop those points.
    accessibility.setAttribute(accessibility.applicationElement(window.pid), AX::frontmost, AXValue(true));
    accessibility.performAction(element, AX::raise);
    co_await clock.sleep(raisePauseMs);

    // Read after the pause, since the grab points are worked out from where the window is now.
    const auto bounds = m_scanner.windowBounds(window.id);
    if (!bounds)
        co_return MoveFailure::windowGone;
    const QList<QPointF> points = titleBarGrabPoints(window.id, *bounds);
    if (points.isEmpty())
        co_return MoveFailure::noGrabSpot;
    const qsizetype attempts = std::min<qsizetype>(maximumGrabAttempts, points.size());

    for (qsizetype attempt = 0; attempt < attempts; ++attempt) {
        const QPointF grab = points[attempt];
        // A fresh baseline for each attempt, so a shift from an earlier attempt does not pass for
        // a hold in this one.
        const auto before = m_scanner.windowBounds(window.id);
        if (!before)
            co_return MoveFailure::windowGone;
        windowServer.postMouseEvent(MouseEventType::moved, grab);
        co_await clock.sleep(hoverPauseMs);
        // From this press on, no path may return before a leftUp is posted, or the session is left
        // with the button down. Both branches below keep to that.
        windowServer.postMouseEvent(MouseEventType::leftDown, grab);
        co_await clock.sleep(pressPauseMs);
        // A small drag tells whether the press took hold of the window.
        for (int step = 1; step <= nudgeSteps; ++step) {
            windowServer.postMouseEvent(MouseEventType::leftDragged,
                                        QPointF(grab.x() + nudgeStepX * step, grab.y()));
            co_await clock.sleep(nudgeStepMs);
        }
        co_await clock.sleep(nudgeSettleMs);
        // The same point as the last drag step, so letting go adds no movement.
        const QPointF release(grab.x() + nudgeStepX * nudgeSteps, grab.y());
        // Unreadable bounds count as unmoved. The button is then released below, and the next
        // attempt, if there is one, reports the window as gone.
        const QRectF now = m_scanner.windowBounds(window.id).value_or(*before);
        // The nudge is purely horizontal, so the left edge alone shows whether the window
        // followed.
        const bool held = leftEdge(now) != leftEdge(*before);
        if (Console::debugEnabled()) {
            const auto front = m_platform.workspace().frontmostApplication();
            const QString frontName =
                front && front->localizedName ? *front->localizedName : QStringLiteral("?");
            Console::debug(QStringLiteral("hop attempt %1 grab=%2 held=%3 front=%4")
                               .arg(attempt)
                               .arg(pointText(grab), boolText(held), frontName));
        }
        if (held) {
            // The grabbed window goes along with the desktop switch.
            const bool switched = co_await m_switcher.stepDesktop(right, stepTimeoutMs);
            co_await clock.sleep(carriedPauseMs);
            // The button comes up only after the step and its pause, since releasing earlier would
            // drop the window on the old desktop. It comes up after a failed step too.
            windowServer.postMouseEvent(MouseEventType::leftUp, release);
            co_await clock.sleep(releasedPauseMs);
            if (Console::debugEnabled()) {
                const DesktopList desktops(m_platform);
                Console::debug(QStringLiteral("after hop switched=%1 winSpaces=%2")
                                   .arg(boolText(switched), spacesText(desktops.spacesForWindow(window.id))));
            }
            co_return switched ? MoveResult() : MoveResult(MoveFailure::cannotSwitch);
        }
        windowServer.postMouseEvent(MouseEventType::leftUp, release);
        co_await clock.sleep(letGoPauseMs);
        // The press may have landed on something that took the front, so the window is raised
        // again before the next point is tried.
        accessibility.performAction(element, AX::raise);
        co_await clock.sleep(reraisePauseMs);
    }
    co_return MoveFailure::didNotFollow;
}

QList<QPointF> WindowMover::titleBarGrabPoints(quint32 windowID, const QRectF &bounds)
{
    Accessibility &accessibility = m_platform.accessibility();
    const AXElement systemWide = accessibility.systemWideElement();
    // Normalized, so that top, left and right are the true edges in the sums below.
    const QRectF frame = bounds.normalized();
    QList<QPointF> preferred;
    QList<QPointF> others;
    for (const qreal rowOffset : grabRowOffsets) {
        const qreal y = frame.top() + rowOffset;
        // Goes from right to left and ends before the left margin. A window 400 wide from x = 0 is
        // probed at 340, 304 and so on down to 88, eight points in a row; one 140 wide or less
        // gives none.
        for (qreal x = frame.right() - grabRightMargin; x > frame.left() + grabLeftMargin; x -= grabStepX) {
            const auto hit = accessibility.elementAtPosition(systemWide, float(x), float(y)).as<AXElement>();
            if (!hit || hit->isNull())
                continue;
            // An element without a role reads as empty text; it is not skipped, but lands among
            // the second choices.
            const QString role = accessibility.copyAttribute(*hit, AX::role).as<QString>().value_or(QString());
            if (skippedGrabRoles.contains(role))
                continue;
            // A window element is its own owner; other elements name theirs through the window
            // attribute.
            const AXElement owner = role == AX::windowRole
                ? *hit
                : accessibility.copyAttribute(*hit, AX::window).as<AXElement>().value_or(AXElement());
            // Drops points where another window lies over the title bar, since a press there would
            // grab that one.
            if (!owner || accessibility.windowID(owner).id() != windowID)
                continue;
            (preferredGrabRoles.contains(role) ? preferred : others).append(QPointF(x, y));
        }
    }
    // Preferred points lead the joined list. Spreading keeps the order, so hopWindow(), which
    // takes from the front, gets to them first.
    return spreadOut(preferred + others);
}
