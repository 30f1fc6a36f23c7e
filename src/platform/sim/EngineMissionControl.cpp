// Mission Control as the Dock draws it: the desktop bar with its thumbnails and add
// button along the top of each display, and the current desktop's windows below.
#include "platform/sim/Engine.h"

#include "platform/sim/WorldRules.h"

#include <cmath>

namespace sim {

namespace {

// Kept free at both sides of the thumbnail row and around the windows area; the add button sits
// half this far from the right edge.
constexpr qreal barMargin = 60;
constexpr qreal thumbnailGap = 16;

// top is the space both above and below the thumbnails, height is a thumbnail's height, and width
// is the most a thumbnail may take before a crowded row shrinks it.
struct BarMetrics {
    qreal top;
    qreal height;
    qreal width;
};

BarMetrics barMetrics(bool collapsed)
{
    // Collapsed, the bar shows the desktops' names only.
    return collapsed ? BarMetrics{8, 28, 120} : BarMetrics{24, 96, 160};
}

} // namespace

// Ignored unless fully closed, so a request during the closing delay is lost. The world's flag
// goes up at once, while the missionControlShown() method stays false until the delay has passed.
void Engine::openMissionControl()
{
    if (!world.dockRunning || m_missionControl != MissionControlState::closed)
        return;
    m_missionControl = MissionControlState::opening;
    world.missionControlShown = true;
    after(world.missionControl.openMs, [this] {
        // Closing during the delay has already left the opening state, and the Dock may have
        // stopped; in either case the late call must not open anything.
        if (m_missionControl == MissionControlState::opening && world.dockRunning)
            m_missionControl = MissionControlState::open;
    });
}

// Decides whether keys and mouse go to Mission Control. It differs from world.missionControlShown
// during both transitions: while opening the flag is true and this is false, while closing it is
// the other way round.
bool Engine::missionControlShown() const
{
    return world.dockRunning && (m_missionControl == MissionControlState::open ||
                                 m_missionControl == MissionControlState::closing);
}

void Engine::closeMissionControl()
{
    // Nothing is on screen yet, so it closes without a delay; the pending opening call then finds
    // another state.
    if (m_missionControl == MissionControlState::opening) {
        m_missionControl = MissionControlState::closed;
        world.missionControlShown = false;
        return;
    }
    if (m_missionControl != MissionControlState::open)
        return;
    m_missionControl = MissionControlState::closing;
    world.missionControlShown = false;
    // A window thumbnail held at this moment is let go, because mouse events still arrive here
    // during the closing delay and a release could otherwise move it.
    m_thumbnailDrag.reset();
    after(world.missionControl.closeMs, [this] {
        if (m_missionControl == MissionControlState::closing)
            m_missionControl = MissionControlState::closed;
    });
}

// The full bar is 24 * 2 + 96 = 144 high, the collapsed one 8 * 2 + 28 = 44.
QRectF Engine::spacesBarFrame(int displayIndex) const
{
    const QRectF frame = world.displays[displayIndex].frame;
    const BarMetrics bar = barMetrics(world.missionControl.collapsedBar);
    return {frame.left(), frame.top(), frame.width(), bar.top * 2 + bar.height};
}

// Computed afresh from the world at each call. On a display 1440 wide with the full bar, room is
// 1440 - 120 - 96 - 16 = 1208. Four spaces keep the full width of 160, and the row of 688 starts
// at x 376; eight shrink to (1208 - 112) / 8 = 137.
QList<Engine::Thumbnail> Engine::spaceThumbnails(int displayIndex) const
{
    const Display &display = world.displays[displayIndex];
    const BarMetrics bar = barMetrics(world.missionControl.collapsedBar);
    const qsizetype count = display.spaces.size();
    // The row is centred and shrinks to leave room for the add button at the right.
    const qreal room = display.frame.width() - 2 * barMargin - bar.height - thumbnailGap;
    // Without spaces there is nothing to divide by, so the plain width stands in.
    const qreal width =
        count == 0 ? bar.width
                   : std::min(bar.width, (room - thumbnailGap * qreal(count - 1)) / qreal(count));
    const qreal rowWidth = width * qreal(count) + thumbnailGap * qreal(std::max<qsizetype>(count - 1, 0));
    qreal x = display.frame.left() + (display.frame.width() - rowWidth) / 2;
    QList<Thumbnail> thumbnails;
    for (const Space &space : display.spaces) {
        QString title;
        // A full-screen space is named after the first window on it whose process is found and has
        // a name; the general title stays when there is none.
        if (space.isFullscreen()) {
            title = QStringLiteral("Full Screen");
            for (const Window &window : world.windows)
                if (window.spaces.contains(space.id))
                    if (const Process *owner = findProcess(world, windowPid(window)); owner && owner->name) {
                        title = *owner->name;
                        break;
                    }
        } else {
            title = QStringLiteral("Desktop %1").arg(desktopNumber(display, space.id));
        }
        // The key carries the display index and the space id, which pressInMissionControl reads
        // back as a and b.
        thumbnails.append({{ElementKind::mcSpaceThumb, displayIndex, space.id},
                           QRectF(x, display.frame.top() + bar.top, width, bar.height),
                           title});
        x += width + thumbnailGap;
    }
    return thumbnails;
}

// On a display 1440 wide the button is 44 square at x 1440 - 30 - 44 = 1366; in the collapsed bar
// it shrinks to 28. The thumbnail row leaves room for it even when there is none.
std::optional<QRectF> Engine::addButtonFrame(int displayIndex) const
{
    if (!world.missionControl.addButton)
        return std::nullopt;
    const QRectF frame = world.displays[displayIndex].frame;
    const BarMetrics bar = barMetrics(world.missionControl.collapsedBar);
    const qreal side = std::min<qreal>(bar.height, 44);
    return QRectF(frame.right() - barMargin / 2 - side, frame.top() + bar.top, side, side);
}

// For 1440 by 900 with the full bar, top is 144 + 40 = 184, leaving 1320 by 656. The height never
// falls below 40, however low the display.
QRectF Engine::windowsAreaFrame(int displayIndex) const
{
    const QRectF frame = world.displays[displayIndex].frame;
    const qreal top = spacesBarFrame(displayIndex).bottom() + 40;
    return QRectF(frame.left() + barMargin, top, frame.width() - 2 * barMargin,
                  std::max<qreal>(frame.bottom() - barMargin - top, 40));
}

QList<Engine::Thumbnail> Engine::windowThumbnails(int displayIndex) const
{
    // The display's own current space counts here, not world.activeSpace, so displays can show
    // different desktops.
    const quint64 current = world.displays[displayIndex].current;
    QList<const Window *> shown;
    for (const Window &window : world.windows)
        if (window.layer == 0 && window.spaces.contains(current))
            shown.append(&window);
    QList<Thumbnail> thumbnails;
    if (shown.isEmpty())
        return thumbnails;
    // A grid of equal cells, front to back, row by row.
    const QRectF area = windowsAreaFrame(displayIndex);
    // Five windows give ceil(2.24) = 3 columns and (5 + 2) / 3 = 2 rows, the last one partly
    // filled. The early return above keeps both divisors from being zero.
    const qsizetype columns = qsizetype(std::ceil(std::sqrt(double(shown.size()))));
    const qsizetype rows = (shown.size() + columns - 1) / columns;
    const qreal cellWidth = area.width() / qreal(columns);
    const qreal cellHeight = area.height() / qreal(rows);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QRectF cell(area.left() + cellWidth * qreal(i % columns),
                          area.top() + cellHeight * qreal(i / columns), cellWidth, cellHeight);
        // Shrinking each cell by 12 on all sides leaves 24 between neighbours, where a click hits
        // no thumbnail.
        thumbnails.append({{ElementKind::mcWindowThumb, displayIndex, shown[i]->id},
                           cell.adjusted(12, 12, -12, -12),
                           shown[i]->title});
    }
    return thumbnails;
}

// The first hit wins: displays in order, and on each one spaces, then windows, then the add
// button. The add button's key has 0 for an id, as it stands for no existing space.
std::optional<Engine::Thumbnail> Engine::thumbnailAt(QPointF point) const
{
    for (int i = 0; i < world.displays.size(); ++i) {
        for (const Thumbnail &thumbnail : spaceThumbnails(i) + windowThumbnails(i))
            if (thumbnail.frame.contains(point))
                return thumbnail;
        if (auto add = addButtonFrame(i); add && add->contains(point))
            return Thumbnail{{ElementKind::mcSpacesAdd, i, 0}, *add, {}};
    }
    return std::nullopt;
}

// Adding a space leaves Mission Control open, while choosing a space or a window closes it. A
// window that has gone meanwhile still closes it and reports success.
int Engine::pressInMissionControl(const ElementKey &key)
{
    const int displayIndex = int(key.a);
    switch (key.kind) {
    case ElementKind::mcSpacesAdd:
        addSpace(displayIndex);
        return AXCode::success;
    case ElementKind::mcSpaceThumb:
        setCurrentSpace(displayIndex, key.b);
        closeMissionControl();
        return AXCode::success;
    case ElementKind::mcWindowThumb:
        if (const Window *window = windowWithID(quint32(key.b))) {
            makeFrontmost(windowPid(*window));
            bringToFront(window->id);
        }
        closeMissionControl();
        return AXCode::success;
    default:
        return AXCode::actionUnsupported;
    }
}

// A press only remembers a window thumbnail, and the work is done on release. A plain click
// therefore switches nothing here; only a window dropped on a space thumbnail has an effect.
void Engine::missionControlMouse(MouseEventType type, QPointF point)
{
    if (type == MouseEventType::leftDown) {
        const auto thumbnail = thumbnailAt(point);
        m_thumbnailDrag.reset();
        if (thumbnail && thumbnail->key.kind == ElementKind::mcWindowThumb)
            m_thumbnailDrag = quint32(thumbnail->key.b);
        return;
    }
    if (type != MouseEventType::leftUp)
        return;
    // Taken and cleared in one step before the checks, so the drag ends with this release even
    // when the drop is refused.
    const auto dragged = std::exchange(m_thumbnailDrag, std::nullopt);
    const auto target = thumbnailAt(point);
    if (!dragged || !target || target->key.kind != ElementKind::mcSpaceThumb ||
        !world.missionControl.dragMoves)
        return;
    // The window may have closed during the drag. Only the space id is passed on, so the target
    // may be on another display.
    if (Window *window = windowWithID(*dragged))
        moveWindowToSpace(*window, target->key.b);
}

} // namespace sim
