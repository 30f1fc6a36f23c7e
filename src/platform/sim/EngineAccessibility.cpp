// The accessibility tree: applications, their windows and title-bar parts, the Dock's
// Mission Control elements, hit-testing and remote tokens.
#include "platform/sim/Engine.h"

#include "platform/sim/WorldRules.h"

namespace sim {

namespace {

// The hit test in partAt and the frames from partFrame both use these two sizes, so changing one
// keeps a point and the frame reported for it in agreement.
constexpr qreal titleBarHeight = 28;
constexpr qreal controlsWidth = 70;

AXResult value(AXValue v)
{
    return {AXCode::success, std::move(v)};
}

AXResult code(int c)
{
    return {c, {}};
}

AXResult frameAttribute(const QRectF &frame, const QString &name)
{
    if (name == AX::position)
        return value(frame.topLeft());
    if (name == AX::size)
        return value(frame.size());
    return code(AXCode::attributeUnsupported);
}

// An empty string means the kind has no identifier, and attribute turns it into noValue.
QString identifierOf(ElementKind kind)
{
    switch (kind) {
    case ElementKind::missionControl:
        return QStringLiteral("mc");
    case ElementKind::mcDisplay:
        return QStringLiteral("mc.display");
    case ElementKind::mcSpaces:
        return QStringLiteral("mc.spaces");
    case ElementKind::mcSpacesList:
        return QStringLiteral("mc.spaces.list");
    case ElementKind::mcSpacesAdd:
        return QStringLiteral("mc.spaces.add");
    case ElementKind::mcWindows:
        return QStringLiteral("mc.windows");
    default:
        return {};
    }
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a new kind that still needs a role here.
QString roleOf(ElementKind kind)
{
    switch (kind) {
    case ElementKind::systemWide:
        return QStringLiteral("AXSystemWide");
    case ElementKind::application:
        return QStringLiteral("AXApplication");
    case ElementKind::window:
        return AX::windowRole;
    case ElementKind::windowButton:
    case ElementKind::mcSpacesAdd:
    case ElementKind::mcSpaceThumb:
    case ElementKind::mcWindowThumb:
        return QStringLiteral("AXButton");
    case ElementKind::windowToolbar:
        return QStringLiteral("AXToolbar");
    case ElementKind::mcSpacesList:
        return QStringLiteral("AXList");
    case ElementKind::windowContent:
    case ElementKind::missionControl:
    case ElementKind::mcDisplay:
    case ElementKind::mcSpaces:
    case ElementKind::mcWindows:
        return QStringLiteral("AXGroup");
    }
    return {};
}

// The part of a window's title bar under a point, or its content below it.
ElementKind partAt(const Window &window, QPointF point)
{
    // The content test comes first, so the leftmost strip counts as buttons only within the bar's
    // height. For a window at left 50, top 100, the point (60, 110) is on the buttons, (130, 110)
    // is on the toolbar if there is one and on the window itself otherwise, and (60, 128) is
    // already content.
    if (point.y() >= window.bounds.top() + titleBarHeight)
        return ElementKind::windowContent;
    if (window.titleBar == TitleBar::controls || point.x() < window.bounds.left() + controlsWidth)
        return ElementKind::windowButton;
    if (window.titleBar == TitleBar::toolbar)
        return ElementKind::windowToolbar;
    return ElementKind::window;
}

QRectF partFrame(const Window &window, ElementKind part)
{
    // A window lower than the title bar gives the bar its whole height. At height 20 the bar is 20
    // high and the content frame below it has height 0 instead of a negative one.
    const QRectF bar(window.bounds.left(), window.bounds.top(), window.bounds.width(),
                     std::min(titleBarHeight, window.bounds.height()));
    switch (part) {
    case ElementKind::windowButton:
        return window.titleBar == TitleBar::controls
                   ? bar
                   : QRectF(bar.left(), bar.top(), std::min(controlsWidth, bar.width()), bar.height());
    case ElementKind::windowToolbar:
        // The toolbar takes what the buttons leave. The same minimum as in the button frame keeps
        // its width from going below 0 in a window narrower than the controls.
        return bar.adjusted(std::min(controlsWidth, bar.width()), 0, 0, 0);
    case ElementKind::windowContent:
        return window.bounds.adjusted(0, bar.height(), 0, 0);
    default:
        return window.bounds;
    }
}

} // namespace

// The pid is not checked here. An element for a process that has ended can still be made, and
// attribute then answers cannotComplete for its title or windows.
AXElement Engine::applicationElement(qint32 pid)
{
    return elements.intern({ElementKind::application, pid, 0});
}

AXElement Engine::windowElement(const Window &window)
{
    return elements.intern({ElementKind::window, window.id, 0});
}

// An element is only a key, so each call checks that key against the world as it is now. Callers
// may therefore keep an element after its window, thumbnail or process has gone and get an error
// code back. The kinds are settled in order: system-wide and application, then windows and their
// parts, then Mission Control, whose code below the switch can rely on no other kind reaching it.
AXResult Engine::attribute(AXElement element, const QString &name)
{
    const auto key = elements.key(element);
    if (!key)
        return code(AXCode::invalidElement);
    // The roles of these two kinds are answered before the process look-up, so an application
    // element has its role even when its process has ended.
    if (name == AX::role)
        if (key->kind == ElementKind::systemWide || key->kind == ElementKind::application)
            return value(roleOf(key->kind));

    switch (key->kind) {
    case ElementKind::systemWide:
        return code(AXCode::attributeUnsupported);

    case ElementKind::application: {
        const qint32 pid = qint32(key->a);
        const bool isDock = world.dockRunning && pid == dockPid();
        // The Dock may be missing from the process list, so process can be null past the next
        // check when isDock holds. The code below has to test isDock before it reads process.
        const Process *process = findProcess(world, pid);
        if (!process && !isDock)
            return code(AXCode::cannotComplete);
        if (name == AX::title)
            return value(isDock ? QStringLiteral("Dock") : process->name.value_or(QString()));
        // When no process is frontmost the optional is empty, which compares unequal to any pid,
        // so the answer is false.
        if (name == AX::frontmost)
            return value(frontmostPid() == pid);
        if (name != AX::windows && name != AX::children)
            return code(AXCode::attributeUnsupported);
        QList<AXElement> list;
        if (isDock) {
            // The Dock has no windows; Mission Control hangs below it while it is shown.
            if (name == AX::children && missionControlShown())
                list.append(elements.intern({ElementKind::missionControl, 0, 0}));
            return value(list);
        }
        // A process without a bundle id, or whose app is not installed, gets the default mode.
        const App *app = process->bundleID ? findApp(world, *process->bundleID) : nullptr;
        const AXWindowsMode mode = app ? app->axWindows : AXWindowsMode{};
        if (mode.kind == AXWindowsMode::Kind::error)
            return code(mode.errorCode);
        // Unless the mode is all, only windows on the active space are listed. Windows without ax
        // are left out in either mode, and the result keeps the order of world.windows.
        for (const Window &window : world.windows)
            if (windowPid(window) == pid && window.ax &&
                (mode.kind == AXWindowsMode::Kind::all || isOnActiveSpace(window)))
                list.append(windowElement(window));
        return value(list);
    }

    case ElementKind::window:
    case ElementKind::windowButton:
    case ElementKind::windowToolbar:
    case ElementKind::windowContent: {
        // A window and its parts carry the same window id in their keys and differ only in kind,
        // so one look-up and one validity check serve all four.
        const Window *window = windowWithID(quint32(key->a));
        // The owner has to be running too: a window still in the list after its process ended
        // counts as gone.
        if (!window || !window->ax || !findProcess(world, windowPid(*window)))
            return code(AXCode::invalidElement);
        if (name == AX::role)
            return value(roleOf(key->kind));
        if (name == AX::window)
            return value(windowElement(*window));
        if (name == AX::position || name == AX::size)
            return frameAttribute(partFrame(*window, key->kind), name);
        // Parts answer role, window, position and size above and have nothing more to give. Asked
        // for a title or subrole, a toolbar says noValue; asked for its document, it says
        // attributeUnsupported.
        if (key->kind != ElementKind::window)
            return code(name == AX::title || name == AX::subrole ? AXCode::noValue
                                                                 : AXCode::attributeUnsupported);
        if (name == AX::subrole)
            return window->subrole ? value(*window->subrole) : code(AXCode::noValue);
        if (name == AX::title)
            return value(window->title);
        if (name == AX::document)
            return window->document ? value(*window->document) : code(AXCode::noValue);
        // The title-bar parts are not listed as children. They are reached through
        // elementAtPosition, and AX::window leads from a part back to its window.
        if (name == AX::children)
            return value(QList<AXElement>());
        return code(AXCode::attributeUnsupported);
    }

    default:
        break;
    }

    // Mission Control's elements exist only while it is shown.
    if (!missionControlShown())
        return code(AXCode::invalidElement);
    // For the kinds below the root, this part of the key is the display's index, not an id, so an
    // element follows the position in world.displays.
    const int display = int(key->a);
    // The root is exempt because its key holds 0, which would be out of range in a world without
    // displays. The other kinds index the display list further down and depend on this check.
    if (key->kind != ElementKind::missionControl && display >= world.displays.size())
        return code(AXCode::invalidElement);
    std::optional<Thumbnail> thumbnail;
    if (key->kind == ElementKind::mcSpaceThumb || key->kind == ElementKind::mcWindowThumb) {
        const auto all = key->kind == ElementKind::mcSpaceThumb ? spaceThumbnails(display)
                                                                : windowThumbnails(display);
        // The thumbnails are computed afresh and compared by whole key, so one whose space or
        // window has gone is refused. The match also supplies the title and frame used below.
        for (const Thumbnail &candidate : all)
            if (candidate.key == *key)
                thumbnail = candidate;
        if (!thumbnail)
            return code(AXCode::invalidElement);
    }
    // The frame look-up below dereferences addButtonFrame without testing it, which this check
    // makes possible.
    if (key->kind == ElementKind::mcSpacesAdd && !addButtonFrame(display))
        return code(AXCode::invalidElement);

    if (name == AX::role)
        return value(roleOf(key->kind));
    if (name == AX::identifier) {
        const QString identifier = identifierOf(key->kind);
        return identifier.isEmpty() ? code(AXCode::noValue) : value(identifier);
    }
    if (name == AX::title)
        return thumbnail ? value(thumbnail->title) : code(AXCode::noValue);
    if (name == AX::children) {
        QList<AXElement> children;
        const auto add = [&](ElementKind kind) { children.append(elements.intern({kind, display, 0})); };
        // The tree runs from the root to one group per display, then to its spaces and windows
        // groups, and from there to the list, the add button and the thumbnails. Thumbnails and
        // the add button are leaves and answer with an empty list, not an error.
        switch (key->kind) {
        case ElementKind::missionControl:
            for (int i = 0; i < world.displays.size(); ++i)
                children.append(elements.intern({ElementKind::mcDisplay, i, 0}));
            break;
        case ElementKind::mcDisplay:
            add(ElementKind::mcSpaces);
            add(ElementKind::mcWindows);
            break;
        case ElementKind::mcSpaces:
            add(ElementKind::mcSpacesList);
            if (addButtonFrame(display))
                add(ElementKind::mcSpacesAdd);
            break;
        case ElementKind::mcSpacesList:
            for (const Thumbnail &space : spaceThumbnails(display))
                children.append(elements.intern(space.key));
            break;
        case ElementKind::mcWindows:
            for (const Thumbnail &window : windowThumbnails(display))
                children.append(elements.intern(window.key));
            break;
        default:
            break;
        }
        return value(children);
    }
    if (name == AX::position || name == AX::size) {
        QRectF frame;
        switch (key->kind) {
        case ElementKind::missionControl:
            frame = world.displays.isEmpty() ? QRectF() : world.displays.first().frame;
            break;
        case ElementKind::mcDisplay:
            frame = world.displays[display].frame;
            break;
        case ElementKind::mcSpaces:
        case ElementKind::mcSpacesList:
            frame = spacesBarFrame(display);
            break;
        case ElementKind::mcSpacesAdd:
            frame = *addButtonFrame(display);
            break;
        case ElementKind::mcWindows:
            frame = windowsAreaFrame(display);
            break;
        // Only the two thumbnail kinds get here, and for them thumbnail was found above, so it is
        // set.
        default:
            frame = thumbnail->frame;
            break;
        }
        return frameAttribute(frame, name);
    }
    return code(AXCode::attributeUnsupported);
}

// The one thing that can be set is frontmost on an application. The checks go from the element to
// the attribute, the process and the value's type, and the first that fails decides the code.
int Engine::setAttribute(AXElement element, const QString &name, const AXValue &newValue)
{
    const auto key = elements.key(element);
    if (!key)
        return AXCode::invalidElement;
    if (key->kind != ElementKind::application || name != AX::frontmost)
        return AXCode::attributeUnsupported;
    const qint32 pid = qint32(key->a);
    if (!findProcess(world, pid))
        return AXCode::cannotComplete;
    const bool *front = std::get_if<bool>(&newValue);
    if (!front)
        return AXCode::illegalArgument;
    // Setting false succeeds but changes nothing, since no other process is named to take over.
    if (*front)
        makeFrontmost(pid);
    return AXCode::success;
}

// Windows can only be raised, and Mission Control's add button and thumbnails can only be pressed.
// Any other pairing is actionUnsupported.
int Engine::performAction(AXElement element, const QString &action)
{
    const auto key = elements.key(element);
    if (!key)
        return AXCode::invalidElement;
    if (key->kind == ElementKind::window) {
        const Window *window = windowWithID(quint32(key->a));
        if (!window || !window->ax)
            return AXCode::invalidElement;
        if (action != AX::raise)
            return AXCode::actionUnsupported;
        bringToFront(window->id);
        return AXCode::success;
    }
    const bool pressable = key->kind == ElementKind::mcSpacesAdd ||
                           key->kind == ElementKind::mcSpaceThumb ||
                           key->kind == ElementKind::mcWindowThumb;
    if (!pressable || action != AX::press)
        return AXCode::actionUnsupported;
    // Only what is on screen can be pressed.
    const AXResult role = attribute(element, AX::role);
    // Asking for the role runs attribute's checks without changing the world. It fails when
    // Mission Control is closed, the display index is out of range, the thumbnail is gone or there
    // is no add button.
    if (!role.ok())
        return role.code;
    return pressInMissionControl(*key);
}

// While Mission Control is shown it hides the windows from this test: a point gives a thumbnail,
// else the display around it, else noValue.
AXResult Engine::elementAtPosition(QPointF point)
{
    if (missionControlShown()) {
        if (auto thumbnail = thumbnailAt(point))
            return value(elements.intern(thumbnail->key));
        for (int i = 0; i < world.displays.size(); ++i)
            if (world.displays[i].frame.contains(point))
                return value(elements.intern({ElementKind::mcDisplay, i, 0}));
        return code(AXCode::noValue);
    }
    const Window *window = windowAt(point);
    if (!window)
        return code(AXCode::noValue);
    // A window without ax still covers what lies beneath it, so the point is an error and the
    // search does not go on to the next window.
    if (!window->ax)
        return code(AXCode::cannotComplete);
    const ElementKind part = partAt(*window, point);
    return value(elements.intern({part, window->id, 0}));
}

AXWindowIDResult Engine::windowID(AXElement element)
{
    const auto key = elements.key(element);
    if (!key)
        return {AXCode::invalidElement, 0};
    // Title-bar parts and content are refused although their keys hold the window's id. A caller
    // with a hit-test result has to ask for AX::window first.
    if (key->kind != ElementKind::window)
        return {AXCode::illegalArgument, 0};
    const Window *window = windowWithID(quint32(key->a));
    if (!window || !window->ax)
        return {AXCode::invalidElement, 0};
    return {AXCode::success, window->id};
}

// A token that does not parse and one that matches no window both give a default element.
AXElement Engine::elementFromRemoteToken(const QByteArray &token)
{
    const auto remote = parseRemoteElementToken(token);
    if (!remote)
        return {};
    const Window *window = windowWithElement(remote->pid, remote->elementID);
    return window ? windowElement(*window) : AXElement();
}

} // namespace sim
