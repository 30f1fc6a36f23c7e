/*
 * Checks how WindowMover brings a window to another desktop on a simulated Mac. A move first tries
 * the drag in Mission Control; when that does not take, the window is grabbed by its title bar,
 * held, and carried one desktop at a time with the keyboard shortcuts. The tests compare where the
 * window ends up, the keys and button presses used, the printed step lines and, through
 * RecordingPlatform, exact event times. RolesByColumn changes the roles found under chosen points,
 * so that the choice of grab points can be tested. main() switches the step lines on before the
 * tests run.
 */
#include "SimDesktops.h"
#include "StdoutCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// One display of regular desktops 1..count (plus any extra spaces), Alpha's window 10 at
// [100, 100, 600, 400], and world-level settings merged in.
QByteArray world(int count, quint64 active, const QJsonObject &window, const QJsonObject &settings = {},
                 const QJsonArray &spaces = {})
{
    // A given list of spaces replaces the numbered ones, and count is then ignored; the
    // full-screen row passes 0 for it.
    QJsonArray allSpaces = spaces;
    if (allSpaces.isEmpty()) {
        for (int id = 1; id <= count; ++id)
            allSpaces.append(QJsonObject{{"id", id}});
    }
    QJsonObject tested{{"id", 10}, {"pid", 101}, {"title", "Report"}, {"bounds", QJsonArray{100, 100, 600, 400}}};
    // insert() replaces the value of a key that is already there, so a row can override the title
    // or bounds above as well as add keys such as "spaces" or "followsDrag".
    for (auto it = window.begin(); it != window.end(); ++it)
        tested.insert(it.key(), it.value());
    // The cast on the current space is needed because QJsonValue has no constructor for an
    // unsigned 64-bit number.
    QJsonObject world{
        {"displays", QJsonArray{QJsonObject{{"spaces", allSpaces}, {"current", qint64(active)}}}},
        {"apps", QJsonArray{QJsonObject{{"bundleID", "com.example.alpha"}, {"name", "Alpha"}}}},
        {"processes", QJsonArray{QJsonObject{{"pid", 101}, {"bundleID", "com.example.alpha"}}}},
        {"windows", QJsonArray{tested}}};
    // Settings replace whole top-level values. A "missionControl" object given here is taken as it
    // is, not combined key by key with another.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        world.insert(it.key(), it.value());
    return QJsonDocument(world).toJson();
}

// Makes the drag in Mission Control run without moving the window, which forces the mover on to
// the hops. The gesture still presses the button once, so the button counts below start with 1.
const QJsonObject dragDoesNotMove{{"missionControl", QJsonObject{{"dragMoves", false}}}};

QJsonObject rightShortcutOff()
{
    // Starts from the missed drag because a drag that worked would finish the move before the
    // shortcuts mattered.
    QJsonObject settings = dragDoesNotMove;
    settings.insert("preferences",
                    QJsonDocument::fromJson(R"({"com.apple.symbolichotkeys": {"AppleSymbolicHotKeys": {"81": {"enabled": false}}}})")
                        .object());
    return settings;
}

QJsonObject merged(QJsonObject a, const QJsonObject &b)
{
    // On a shared key b wins. a is taken by value, so the shared constants passed in stay
    // unchanged.
    for (auto it = b.begin(); it != b.end(); ++it)
        a.insert(it.key(), it.value());
    return a;
}

WindowInfo scanned(SimDesktops &desktops, quint32 id)
{
    for (const WindowInfo &window : desktops.scanner.scanWindows()) {
        if (window.id == id)
            return window;
    }
    // An id the scan does not find still gets a filled-in WindowInfo, as if the window had closed
    // after being scanned. The "window closed" row with id 99 depends on this.
    WindowInfo gone;
    gone.id = id;
    gone.pid = 101;
    gone.title = QStringLiteral("Report");
    return gone;
}

QList<quint64> windowSpaces(SimDesktops &desktops, quint32 id)
{
    // Asks the window server itself rather than the mover or the scanner, so the result under test
    // is checked from outside. A window that is gone gives an empty list.
    QList<quint64> spaces;
    for (const QVariant &space : desktops.mac->windowServer().spacesForWindows(7, {id}).toList())
        spaces.append(space.toULongLong());
    return spaces;
}

// Lets one int column hold either a failure or its absence, since an empty MoveResult means the
// move worked.
constexpr int success = -1;

using Kind = PostedEvent::Kind;

// One grab attempt from `at`: pointer to P, press, and the small drag to the right. Returns
// when the window is looked at again.
qint64 appendGrab(QList<PostedEvent> &events, qint64 at, QPointF grab)
{
    // Starting at 400, the pointer arrives at 400, the button goes down at 520, the drags run from
    // 720 to 945 and the window is looked at again at 1070. The ten steps of 2 leave the pointer
    // 20 to the right of the grab point, which is where the button is later released.
    events.append({at, Kind::mouseMoved, grab});
    events.append({at + 120, Kind::mouseDown, grab});
    for (int step = 1; step <= 10; ++step)
        events.append({at + 320 + 25 * (step - 1), Kind::mouseDragged, {grab.x() + 2 * step, grab.y()}});
    return at + 320 + 25 * 10 + 100;
}

// The simulated Mac's accessibility, except that the element under a point of the given
// columns carries the role the table names; its "AXWindow" stays that of the real element.
class RolesByColumn : public Accessibility {
public:
    RolesByColumn(Accessibility &real, QHash<int, QString> roles)
        : m_real(real)
        , m_roles(std::move(roles))
    {
    }

    bool isProcessTrusted() override { return m_real.isProcessTrusted(); }
    void promptForTrust() override { m_real.promptForTrust(); }
    AXElement applicationElement(qint32 pid) override { return m_real.applicationElement(pid); }
    AXElement systemWideElement() override { return m_real.systemWideElement(); }
    void setMessagingTimeout(AXElement element, double seconds) override { m_real.setMessagingTimeout(element, seconds); }
    AXResult copyAttribute(AXElement element, const QString &attribute) override
    {
        const qsizetype stand = qsizetype(element.handle()) - standInBase;
        if (stand < 0 || stand >= m_standIns.size())
            return m_real.copyAttribute(element, attribute);
        if (attribute == AX::role)
            return {AXCode::success, m_standIns[stand].second};
        return m_real.copyAttribute(m_standIns[stand].first, attribute);
    }
    int setAttribute(AXElement element, const QString &attribute, const AXValue &value) override
    {
        return m_real.setAttribute(element, attribute, value);
    }
    int performAction(AXElement element, const QString &action) override { return m_real.performAction(element, action); }
    AXResult elementAtPosition(AXElement systemWide, float x, float y) override
    {
        const AXResult hit = m_real.elementAtPosition(systemWide, x, y);
        const auto element = hit.as<AXElement>();
        // The column is the whole part of x, and y plays no role: a role for 340 applies at (340,
        // 112) and at (340, 106) alike.
        if (!element || !m_roles.contains(int(x)))
            return hit;
        // Each hit adds a new entry, even at a point seen before. Entries are not removed, so
        // handles given out earlier keep their index and meaning.
        m_standIns.append({*element, m_roles.value(int(x))});
        return {AXCode::success, AXElement(quint64(standInBase + m_standIns.size() - 1))};
    }
    AXWindowIDResult windowID(AXElement element) override { return m_real.windowID(element); }
    AXElement elementFromRemoteToken(const QByteArray &token) override { return m_real.elementFromRemoteToken(token); }

private:
    static constexpr qsizetype standInBase = 1'000'000;
    Accessibility &m_real;
    QHash<int, QString> m_roles;
    // The real element behind each stand-in, and its role.
    QList<std::pair<AXElement, QString>> m_standIns;
};

// Replaces accessibility() alone and leaves the rest to RecordingPlatform. The wrapper keeps a
// reference to the Mac's own accessibility, so the Mac has to outlive this object.
class PlatformWithRoles : public RecordingPlatform {
public:
    PlatformWithRoles(SimulatedMac &mac, QHash<int, QString> roles)
        : RecordingPlatform(mac)
        , m_roles(mac.accessibility(), std::move(roles))
    {
    }
    Accessibility &accessibility() override { return m_roles; }

private:
    RolesByColumn m_roles;
};

} // namespace

class TestWindowMover : public QObject {
    Q_OBJECT

private slots:
    void failureMessages_data();
    void failureMessages();
    void moveWindowToDesktop_data();
    void moveWindowToDesktop();
    void fromDesktopOneToThreeWhileTwoIsCurrent();
    void spreadsNinePointsToFive();
    void triesAtMostFourPointsReleasingEach();
    void printsHopLines();
    void hopEventsAndPauses_data();
    void hopEventsAndPauses();
    void grabPointsPreferSomeRolesAndSkipOthers();
};

void TestWindowMover::failureMessages_data()
{
    QTest::addColumn<MoveFailure>("failure");
    QTest::addColumn<QString>("message");

    QTest::newRow("shortcutsOff")
        << MoveFailure::shortcutsOff
        << QString::fromUtf8("\u201CMove left/right a space\u201D shortcuts are turned off in Keyboard Shortcuts "
                             "\u203A Mission Control");
    QTest::newRow("windowGone") << MoveFailure::windowGone << "window no longer exists";
    QTest::newRow("cannotSwitch") << MoveFailure::cannotSwitch << "couldn't switch to the window's desktop";
    QTest::newRow("noGrabSpot") << MoveFailure::noGrabSpot << "couldn't find a draggable spot on the title bar";
    QTest::newRow("didNotFollow") << MoveFailure::didNotFollow << "window didn't follow the drag";
}

void TestWindowMover::failureMessages()
{
    QFETCH(MoveFailure, failure);
    QFETCH(QString, message);
    QCOMPARE(moveFailureMessage(failure), message);
}

void TestWindowMover::moveWindowToDesktop_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<quint32>("window");
    QTest::addColumn<qint64>("desktop");
    QTest::addColumn<int>("result"); // a MoveFailure, or success
    QTest::addColumn<QList<quint64>>("spacesAfter");
    QTest::addColumn<QList<int>>("presses");
    // A title-bar grab counts even when the window is not held, so the sums below read as drags in
    // Mission Control plus grab attempts.
    QTest::addColumn<int>("buttonPresses"); // Mission Control's drag and each grab of the title bar

    const auto failure = [](MoveFailure f) { return int(f); };
    const QJsonObject onOne{{"spaces", QJsonArray{1}}};
    const QList<int> none;

    // The window is on space 2 while space 1 is current. Being on the target is enough; the
    // current desktop is not switched.
    QTest::newRow("already there") << world(3, 1, {{"spaces", QJsonArray{2}}}) << 10u << qint64(2) << success
                                   << QList<quint64>{2} << none << 0;
    // Desktop numbers start at 1, so 0 and, in the next row, 4 of 3 are refused before a key or
    // button is pressed.
    QTest::newRow("desktop 0") << world(3, 1, onOne) << 10u << qint64(0) << failure(MoveFailure::cannotSwitch)
                               << QList<quint64>{1} << none << 0;
    QTest::newRow("beyond the last desktop") << world(3, 1, onOne) << 10u << qint64(4)
                                             << failure(MoveFailure::cannotSwitch) << QList<quint64>{1} << none << 0;
    // The target, desktop 2, exists, but the window is on space 9, which is not a regular desktop.
    // There is no desktop to start from, so the move stops before it touches anything.
    QTest::newRow("on a full-screen space")
        << world(0, 1, {{"spaces", QJsonArray{9}}}, {},
                 QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 9}, {"type", 1}}, QJsonObject{{"id", 2}}})
        << 10u << qint64(2) << failure(MoveFailure::cannotSwitch) << QList<quint64>{9} << none << 0;
    QTest::newRow("window closed") << world(3, 1, onOne) << 99u << qint64(2) << failure(MoveFailure::windowGone)
                                   << QList<quint64>{} << none << 0;
    // The window's own desktop, 1, has to be current before it can be grabbed, hence the one press
    // to the left. The switch takes 5000 ms, and without a Dock Mission Control cannot help
    // either.
    QTest::newRow("its desktop cannot be reached")
        << world(3, 2, onOne, {{"switchMs", 5000}, {"dockRunning", false}}) << 10u << qint64(3)
        << failure(MoveFailure::cannotSwitch) << QList<quint64>{1} << QList<int>{123} << 0;
    QTest::newRow("moved by Mission Control") << world(3, 1, onOne) << 10u << qint64(3) << success
                                              << QList<quint64>{3} << none << 1;
    // The drag is tried first, as it needs no shortcuts. They matter only at the hop, which then
    // fails without pressing a key.
    QTest::newRow("drag missed, shortcuts off") << world(3, 1, onOne, rightShortcutOff()) << 10u << qint64(3)
                                                << failure(MoveFailure::shortcutsOff) << QList<quint64>{1} << none
                                                << 1;
    QTest::newRow("hopped two desktops") << world(3, 1, onOne, dragDoesNotMove) << 10u << qint64(3) << success
                                         << QList<quint64>{3} << QList<int>{124, 124} << 1 + 2;
    // Going from 3 to 2 uses key 123 in place of 124; each hop takes a single step in the
    // direction of the target.
    QTest::newRow("hopped left") << world(3, 3, {{"spaces", QJsonArray{3}}}, dragDoesNotMove) << 10u << qint64(2)
                                 << success << QList<quint64>{2} << QList<int>{123} << 1 + 1;
    // Mission Control finds a window by its title, so with none there is nothing to search for.
    // The single button press is the grab on the title bar.
    QTest::newRow("empty title: no drag, straight to the hop")
        << world(3, 1, {{"spaces", QJsonArray{1}}, {"title", ""}, {"name", ""}}) << 10u << qint64(2) << success
        << QList<quint64>{2} << QList<int>{124} << 1;
    // At 140 wide the title bar offers no candidate, so the one press comes from the drag in
    // Mission Control. In the next row there is room, but controls fill it.
    QTest::newRow("title bar too narrow")
        << world(3, 1, {{"spaces", QJsonArray{1}}, {"bounds", QJsonArray{100, 100, 140, 300}}}, dragDoesNotMove)
        << 10u << qint64(2) << failure(MoveFailure::noGrabSpot) << QList<quint64>{1} << none << 1;
    QTest::newRow("only controls on the title bar")
        << world(3, 1, {{"spaces", QJsonArray{1}}, {"titleBar", "controls"}}, dragDoesNotMove) << 10u << qint64(2)
        << failure(MoveFailure::noGrabSpot) << QList<quint64>{1} << none << 1;
    // Four points are tried and each is let go again. No arrow key is pressed, because switching
    // without holding the window would leave it behind.
    QTest::newRow("window does not follow")
        << world(3, 1, {{"spaces", QJsonArray{1}}, {"followsDrag", false}}, dragDoesNotMove) << 10u << qint64(2)
        << failure(MoveFailure::didNotFollow) << QList<quint64>{1} << none << 1 + 4;
    // The window was held when the key went out, but the switch does not come in time. The button
    // must still be released, and the window stays on space 1.
    QTest::newRow("switch fails while holding")
        << world(3, 1, onOne, merged(dragDoesNotMove, {{"switchMs", 5000}})) << 10u << qint64(2)
        << failure(MoveFailure::cannotSwitch) << QList<quint64>{1} << QList<int>{124} << 1 + 1;
    // Desktop 1 to 26 takes 25 hops. The mover stops after 24, one short, and leaves the window on
    // desktop 25.
    QTest::newRow("24 hops are the limit") << world(26, 1, onOne, dragDoesNotMove) << 10u << qint64(26)
                                           << failure(MoveFailure::cannotSwitch) << QList<quint64>{25}
                                           << QList<int>(24, 124) << 1 + 24;
}

void TestWindowMover::moveWindowToDesktop()
{
    QFETCH(QByteArray, world);
    QFETCH(quint32, window);
    QFETCH(qint64, desktop);
    QFETCH(int, result);
    QFETCH(QList<quint64>, spacesAfter);
    QFETCH(QList<int>, presses);
    QFETCH(int, buttonPresses);
    SimDesktops desktops(world);
    // Scanned before the move, as a caller would do it, so the mover gets a description that may
    // be out of date.
    const WindowInfo moving = scanned(desktops, window);
    const auto pointer = desktops.mac->windowServer().mouseLocation();

    StdoutCapture capture;
    const MoveResult moved = desktops.run(desktops.mover.moveWindowToDesktop(moving, desktop));
    capture.lines();

    // Compares failures as numbers, so that a row that expects success and one that expects a
    // failure share the same check.
    QCOMPARE(moved ? int(*moved) : success, result);
    QCOMPARE(windowSpaces(desktops, window), spacesAfter);
    QCOMPARE(desktops.pressedKeys(), presses);
    // Every press of the button is released.
    QCOMPARE(desktops.journal(QStringLiteral("mouse down")).size(), buttonPresses);
    QCOMPARE(desktops.journal(QStringLiteral("mouse up")).size(), buttonPresses);
    QCOMPARE(desktops.mac->windowServer().mouseLocation(), pointer);
    // The other checks would also pass if the mover looked busy without effect; here nothing may
    // be posted and no time may go by.
    if (QTest::currentDataTag() == QByteArrayLiteral("already there")) {
        QCOMPARE(desktops.mac->journal(), QStringList());
        QCOMPARE(desktops.clock().now(), 0);
    }
}

void TestWindowMover::fromDesktopOneToThreeWhileTwoIsCurrent()
{
    SimDesktops desktops(world(3, 2, {{"spaces", QJsonArray{1}}}, dragDoesNotMove));
    const WindowInfo moving = scanned(desktops, 10);

    StdoutCapture capture;
    QCOMPARE(desktops.run(desktops.mover.moveWindowToDesktop(moving, 3)), MoveResult());
    capture.lines();

    QCOMPARE(windowSpaces(desktops, 10), QList<quint64>{3});
    // Desktop 1 first, then the Mission Control drag that does not take, then two hops.
    QCOMPARE(desktops.pressedKeys(), (QList<int>{123, 124, 124}));
    const QStringList journal = desktops.mac->journal();
    // The first entry with the prefix, or -1. The last return needs the cast because a lambda's
    // returns must agree on one type, and i is a qsizetype.
    const auto indexOf = [&](const QString &prefix) {
        for (qsizetype i = 0; i < journal.size(); ++i) {
            if (journal[i].startsWith(prefix))
                return i;
        }
        return qsizetype(-1);
    };
    // If Mission Control had not been opened, its -1 would fail this line. The two keys are
    // already known to have been pressed from the comparison above.
    QVERIFY(indexOf("key 123 down") < indexOf("open Mission Control"));
    QVERIFY(indexOf("open Mission Control") < indexOf("key 124 down"));
    // One move for each hop, 1 to 2 and 2 to 3. A drag that had worked would show as a single move
    // from 1 to 3.
    QCOMPARE(desktops.journal(QStringLiteral("move ")),
             (QStringList{"move 10 com.example.alpha “Report” from space 1 to space 2",
                          "move 10 com.example.alpha “Report” from space 2 to space 3"}));
}

void TestWindowMover::spreadsNinePointsToFive()
{
    // The window in front covers the right end of the upper row only: 4 + 5 candidates.
    QJsonObject front{{"id", 11}, {"pid", 101}, {"title", "Front"}, {"bounds", QJsonArray{320, 110, 200, 200}}};
    QJsonObject back{{"id", 10}, {"pid", 101}, {"title", "Back"}, {"bounds", QJsonArray{100, 100, 300, 200}}};
    // Windows are listed front to back, so front has to come first to cover anything.
    SimDesktops desktops(QJsonDocument(QJsonObject{
                                           {"apps", QJsonArray{QJsonObject{{"bundleID", "com.example.alpha"}, {"name", "Alpha"}}}},
                                           {"processes", QJsonArray{QJsonObject{{"pid", 101}, {"bundleID", "com.example.alpha"}}}},
                                           {"windows", QJsonArray{front, back}}})
                             .toJson());

    // The front window starts at x 320 and y 110, so of the two points at x 340 it hides the one
    // at y 112 and leaves the one at y 106.
    const QList<QPointF> points = desktops.mover.titleBarGrabPoints(10, QRectF(100, 100, 300, 200));

    // Candidates run from right to left, first at y 112 and then at y 106. Keeping indexes 0, 2,
    // 4, 6 and 8 of the nine reaches both rows and both ends instead of taking the first five.
    QCOMPARE(points, (QList<QPointF>{{304, 112}, {232, 112}, {340, 106}, {268, 106}, {196, 106}}));
}

void TestWindowMover::triesAtMostFourPointsReleasingEach()
{
    SimDesktops desktops(world(2, 1, {{"bounds", QJsonArray{100, 100, 300, 200}}, {"followsDrag", false}}));

    StdoutCapture capture;
    const MoveResult hopped = desktops.run(desktops.mover.hopWindow(scanned(desktops, 10), true));
    // One line for each attempt and no others: step lines follow only once the window is held.
    QCOMPARE(capture.lines().size(), 4);

    // Index 8, the point (232, 106), is kept by the spreading but not reached. Each release is 20
    // to the right of its press, where the small drag ended.
    QCOMPARE(hopped, MoveResult(MoveFailure::didNotFollow));
    // Ten candidates spread to 0, 2, 4, 6, 8; the first four are tried.
    QCOMPARE(desktops.journal(QStringLiteral("mouse")),
             (QStringList{"mouse down at (340, 112)", "mouse up at (360, 112)", "mouse down at (268, 112)",
                          "mouse up at (288, 112)", "mouse down at (196, 112)", "mouse up at (216, 112)",
                          "mouse down at (304, 106)", "mouse up at (324, 106)"}));
}

void TestWindowMover::printsHopLines()
{
    // A fractional left edge shows that the grab point is not rounded: the right edge is 700.5,
    // the first point 60 inside it at 640.5, printed with one decimal.
    SimDesktops desktops(world(2, 1, {{"bounds", QJsonArray{100.5, 100, 600, 400}}}));

    StdoutCapture capture;
    const MoveResult hopped = desktops.run(desktops.mover.hopWindow(scanned(desktops, 10), true));
    const QStringList lines = capture.lines();

    QCOMPARE(hopped, MoveResult());
    QCOMPARE(lines, (QStringList{"hop attempt 0 grab=(640.5, 112.0) held=true front=Alpha",
                                 "step right=true key=124 flags=a40000 from space 1",
                                 "after hop switched=true winSpaces=[2]"}));
}

void TestWindowMover::hopEventsAndPauses_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<QList<PostedEvent>>("expected");
    QTest::addColumn<MoveResult>("result");

    // Held at the first point; the switch lands 310 after the key, seen at the next 25 ms look.
    QList<PostedEvent> held;
    const QPointF grab(640, 112);
    // With the grab starting at 400 this is 1070. The key goes out at that same moment, as the
    // window is already seen to follow.
    const qint64 looked = appendGrab(held, 400, grab);
    held.append({looked, Kind::keyDown, {}, 124});
    held.append({looked, Kind::keyUp, {}, 124});
    // The switch lands at 1380 and is noticed at 1395. Another 450 pass before the release at
    // 1845, so the button stays down until after the switch is seen.
    held.append({looked + 325 + 450, Kind::mouseUp, {grab.x() + 20, grab.y()}});
    QTest::newRow("held and carried") << world(2, 1, {}, {{"switchMs", 310}}) << held << MoveResult();

    // Never held: each attempt lets go, raises the window again and rests 600 in all.
    QList<PostedEvent> slipped;
    qint64 at = 400;
    for (const QPointF point : {QPointF(340, 112), QPointF(268, 112), QPointF(196, 112), QPointF(304, 106)}) {
        const qint64 released = appendGrab(slipped, at, point);
        slipped.append({released, Kind::mouseUp, {point.x() + 20, point.y()}});
        // Each attempt takes 670 up to the release and 600 after it, so the four start at 400,
        // 1670, 2940 and 4210.
        at = released + 600;
    }
    QTest::newRow("never held")
        << world(2, 1, {{"bounds", QJsonArray{100, 100, 300, 200}}, {"followsDrag", false}}) << slipped
        << MoveResult(MoveFailure::didNotFollow);
}

void TestWindowMover::hopEventsAndPauses()
{
    QFETCH(QByteArray, world);
    QFETCH(QList<PostedEvent>, expected);
    QFETCH(MoveResult, result);
    auto mac = simulatedMac(world);
    // The parts are built by hand here because they must all share the recording platform; an
    // event posted past it would be absent from the list.
    RecordingPlatform platform(*mac);
    WindowScanner scanner(platform);
    MissionControl missionControl(platform);
    DesktopSwitcher switcher(platform, missionControl);
    WindowMover mover(platform, scanner, switcher, missionControl);
    const WindowInfo window = scanner.scanWindows().value(0);

    StdoutCapture capture;
    QCOMPARE(runToEnd(*mac->virtualClock(), mover.hopWindow(window, true)), result);
    capture.lines();

    // Times are compared as recorded, without taking off a start, so the first pointer move is due
    // at 400 on the clock itself.
    QCOMPARE(platform.events(), expected);
}

void TestWindowMover::grabPointsPreferSomeRolesAndSkipOthers()
{
    auto mac = simulatedMac(world(1, 1, {{"bounds", QJsonArray{100, 100, 300, 200}}}));
    // Columns from the right end: 340 skipped, 304 and 232 neither preferred nor skipped,
    // 268 and 196 preferred.
    PlatformWithRoles platform(*mac, {{340, QStringLiteral("AXStaticText")},
                                      {304, QStringLiteral("AXSplitGroup")},
                                      {268, QStringLiteral("AXToolbar")},
                                      {232, QStringLiteral("AXScrollArea")},
                                      {196, QStringLiteral("AXGroup")}});
    WindowScanner scanner(platform);
    MissionControl missionControl(platform);
    DesktopSwitcher switcher(platform, missionControl);
    WindowMover mover(platform, scanner, switcher, missionControl);

    // The role outranks the position: the preferred columns come first in both rows, although 304
    // lies further right than 268. A skipped role removes its column altogether, which leaves four
    // candidates in each row.
    const QList<QPointF> points = mover.titleBarGrabPoints(10, QRectF(100, 100, 300, 200));

    // Preferred (268, 112), (196, 112), (268, 106), (196, 106), then the others (304, 112),
    // (232, 112), (304, 106), (232, 106): eight, of which every second is kept.
    QCOMPARE(points, (QList<QPointF>{{268, 112}, {268, 106}, {304, 112}, {304, 106}}));
}

// Written out in place of QTEST_GUILESS_MAIN so that the variable is set before the application
// and the mover exist.
int main(int argc, char **argv)
{
    // Step lines are part of the behaviour under test.
    qputenv("TOVALI_DEBUG", "1");
    QCoreApplication app(argc, argv);
    TestWindowMover test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowmover.moc"
