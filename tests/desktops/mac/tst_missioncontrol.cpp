/*
 * Drives MissionControl on a simulated Mac and checks what it does to desktops, windows and the
 * pointer. world() writes the Mac as JSON, SimDesktops runs the returned task on a virtual clock,
 * and the tests then read the window server, the journal of what happened and the elapsed time.
 * The table-driven tests end by requiring Mission Control to be closed again, on success and on
 * failure alike. The last test records the posted events and compares a whole drag with its exact
 * times and points.
 */
#include "SimDesktops.h"

#include "desktops/mac/DesktopList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// One display of `desktops` regular desktops (ids 1, 2, ...), desktop 1 current, with Alpha's
// windows of these titles on desktop 1, front to back (ids 10, 11, ...).
QByteArray world(int desktops, const QStringList &titles = {}, const QJsonObject &missionControl = {},
                 bool dockRunning = true)
{
    QJsonArray spaces;
    for (int id = 1; id <= desktops; ++id)
        spaces.append(QJsonObject{{"id", id}});
    QJsonArray windows;
    // Ids follow the order of the titles, so titles[i] is window 10 + i; dragWindow() relies on
    // this to get from an id back to its title.
    for (int i = 0; i < titles.size(); ++i)
        windows.append(QJsonObject{{"id", 10 + i}, {"pid", 101}, {"title", titles[i]}});
    return QJsonDocument(QJsonObject{
                             {"displays", QJsonArray{QJsonObject{{"spaces", spaces}, {"current", 1}}}},
                             {"apps", QJsonArray{QJsonObject{{"bundleID", "com.example.alpha"}, {"name", "Alpha"}}}},
                             {"processes", QJsonArray{QJsonObject{{"pid", 101}, {"bundleID", "com.example.alpha"}}}},
                             {"windows", windows},
                             {"missionControl", missionControl},
                             {"dockRunning", dockRunning}})
        .toJson();
}

bool isOpen(const SimDesktops &desktops)
{
    // The element "mc" is found under the Dock only while Mission Control is open. Without a Dock
    // the null element finds nothing, so this returns false.
    const MissionControl &missionControl = desktops.missionControl;
    return !missionControl.findElement(missionControl.dockElement(1.0), QStringLiteral("mc")).isNull();
}

qsizetype desktopCount(SimDesktops &desktops)
{
    // Counts with a new DesktopList each time, so the number does not come from an object made
    // before the change.
    return DesktopList(*desktops.mac).desktopCount();
}

} // namespace

class TestMissionControl : public QObject {
    Q_OBJECT

private slots:
    void findsItsPartsInTheDock();
    void openWhenAlreadyOpen();
    void openWithoutDock();
    void closePostsNothingWhenClosed();
    void closeWithEscape();
    void ensureDesktops_data();
    void ensureDesktops();
    void pickDesktop_data();
    void pickDesktop();
    void dragWindow_data();
    void dragWindow();
    void dragGestureEventsAndPauses();
};

void TestMissionControl::findsItsPartsInTheDock()
{
    SimDesktops desktops(world(2));
    MissionControl &missionControl = desktops.missionControl;
    const AXElement dock = missionControl.dockElement(1.0);
    QVERIFY(dock);
    QVERIFY(!missionControl.findElement(dock, QStringLiteral("mc")));

    QVERIFY(desktops.run(missionControl.openMissionControl()));

    // The Dock element was obtained before Mission Control opened and must still lead to its parts
    // now.
    const AXElement list = missionControl.findElement(dock, QStringLiteral("mc.spaces.list"));
    QVERIFY(list);
    const auto frame = missionControl.elementFrame(list);
    QVERIFY(frame && !frame->isEmpty());
    QVERIFY(!missionControl.findElement(dock, QStringLiteral("mc.nothing")));
    // A null parent is allowed: the lookup gives a null element and the frame an empty optional,
    // which lets isOpen() chain the calls without a check in between.
    QVERIFY(!missionControl.findElement(AXElement(), QStringLiteral("mc")));
    QCOMPARE(missionControl.elementFrame(AXElement()), std::nullopt);

    SimDesktops withoutDock(world(2, {}, {}, false));
    QVERIFY(!withoutDock.missionControl.dockElement(1.0));
}

void TestMissionControl::openWhenAlreadyOpen()
{
    SimDesktops desktops(world(2));
    QVERIFY(desktops.run(desktops.missionControl.openMissionControl()));
    // Taken after the first open, so the last check measures the second call alone.
    const qint64 openedAt = desktops.clock().now();

    QVERIFY(desktops.run(desktops.missionControl.openMissionControl()));

    // One entry for two calls: the second sees Mission Control open and succeeds with no new
    // request and no wait.
    QCOMPARE(desktops.journal(QStringLiteral("open")), QStringList{"open Mission Control"});
    QCOMPARE(desktops.clock().now(), openedAt);
}

void TestMissionControl::openWithoutDock()
{
    SimDesktops desktops(world(2, {}, {}, false));

    QVERIFY(!desktops.run(desktops.missionControl.openMissionControl()));

    // Forty looks, 50 ms apart.
    QCOMPARE(desktops.clock().now(), 2000);
}

void TestMissionControl::closePostsNothingWhenClosed()
{
    SimDesktops desktops(world(2));

    desktops.run(desktops.missionControl.closeMissionControl());

    // The whole journal is empty, so no Escape went out. With Mission Control closed, the key
    // would go to whatever app is in front.
    QCOMPARE(desktops.mac->journal(), QStringList());
    QCOMPARE(desktops.clock().now(), 0);
}

void TestMissionControl::closeWithEscape()
{
    SimDesktops desktops(world(2));
    QVERIFY(desktops.run(desktops.missionControl.openMissionControl()));

    desktops.run(desktops.missionControl.closeMissionControl());

    // Key 53 is Escape, sent as one down and one up with no modifier flags.
    QCOMPARE(desktops.journal(QStringLiteral("key")),
             (QStringList{"key 53 down flags 0x0", "key 53 up flags 0x0"}));
    QVERIFY(!isOpen(desktops));
}

void TestMissionControl::ensureDesktops_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<qsizetype>("wanted");
    QTest::addColumn<qsizetype>("result");
    QTest::addColumn<bool>("opened");

    QTest::newRow("as many as wanted") << world(3) << qsizetype(3) << qsizetype(3) << false;
    // Desktops are added when missing but not removed when there are too many: 3 present and 2
    // wanted gives 3.
    QTest::newRow("more than wanted") << world(3) << qsizetype(2) << qsizetype(3) << false;
    QTest::newRow("three missing") << world(2) << qsizetype(5) << qsizetype(5) << true;
    // When nothing can be added, the result is the count that exists, 2, not the 5 wanted,
    // although Mission Control was opened to try.
    QTest::newRow("no add button") << world(2, {}, {{"addButton", false}}) << qsizetype(5) << qsizetype(2) << true;
    // The request to open is journalled even with no Dock to answer it, hence true in the last
    // column.
    QTest::newRow("no Dock") << world(2, {}, {}, false) << qsizetype(5) << qsizetype(2) << true;
}

void TestMissionControl::ensureDesktops()
{
    QFETCH(QByteArray, world);
    QFETCH(qsizetype, wanted);
    QFETCH(qsizetype, result);
    QFETCH(bool, opened);
    SimDesktops desktops(world);
    // Counted before the call so that the journal can be checked for result - before additions: 5
    // - 2 = 3 for "three missing", 0 where nothing changes.
    const qsizetype before = desktopCount(desktops);

    QCOMPARE(desktops.run(desktops.missionControl.ensureDesktops(wanted)), result);

    QCOMPARE(desktopCount(desktops), result);
    QCOMPARE(desktops.journal(QStringLiteral("space ")).size(), result - before);
    QCOMPARE(!desktops.journal(QStringLiteral("open Mission Control")).isEmpty(), opened);
    QVERIFY(!isOpen(desktops));
}

void TestMissionControl::pickDesktop_data()
{
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<quint64>("activeAfter");

    // Positions count from 0 and space ids from 1, so position 1 makes space 2 active. With three
    // desktops, 3 is the first position past the end; a failed pick leaves space 1 active.
    QTest::newRow("second thumbnail") << qsizetype(1) << true << quint64(2);
    QTest::newRow("beyond the list") << qsizetype(3) << false << quint64(1);
    QTest::newRow("negative") << qsizetype(-1) << false << quint64(1);
}

void TestMissionControl::pickDesktop()
{
    QFETCH(qsizetype, position);
    QFETCH(bool, picked);
    QFETCH(quint64, activeAfter);
    SimDesktops desktops(world(3));

    QCOMPARE(desktops.run(desktops.missionControl.pickDesktopInMissionControl(position)), picked);

    QCOMPARE(desktops.mac->windowServer().activeSpace(), activeAfter);
    QVERIFY(!isOpen(desktops));
    // A press on a thumbnail closes Mission Control by itself; only a failed pick posts Escape.
    QCOMPARE(desktops.journal(QStringLiteral("key 53 down")).size(), picked ? 0 : 1);
}

void TestMissionControl::dragWindow_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<int>("moved"); // window id; 0: none, and no gesture

    // An exact title wins over list order: "Report draft" (10) comes first and contains the wanted
    // text, yet "Report" (11) is moved.
    QTest::newRow("exact match later beats a partial one")
        << QStringList{"Report draft", "Report"} << "Report" << qsizetype(2) << 11;
    // Containment counts in both directions: here the wanted title contains the thumbnail's, in
    // the next row the thumbnail's contains the wanted one.
    QTest::newRow("thumbnail title within the wanted one")
        << QStringList{"Other", "Notes"} << "Notes — Project" << qsizetype(2) << 11;
    QTest::newRow("wanted title within the thumbnail's")
        << QStringList{"Other", "My Notes file"} << "Notes" << qsizetype(1) << 11;
    QTest::newRow("first partial match in order") << QStringList{"Notes A", "Notes B"} << "Notes" << qsizetype(2)
                                                  << 10;
    // An empty string is contained in every title, so window 10 would win here if empty thumbnail
    // titles could match.
    QTest::newRow("empty thumbnail title never matches") << QStringList{"", "Notes x"} << "Notes" << qsizetype(2)
                                                         << 11;
    QTest::newRow("case matters") << QStringList{"notes"} << "Notes" << qsizetype(2) << 0;
    // For the same reason an empty wanted title has to be refused, or the first window would be
    // dragged.
    QTest::newRow("empty wanted title") << QStringList{"Notes"} << "" << qsizetype(2) << 0;
    // The title matches, but three desktops have positions 0 to 2. The target must be known before
    // the button goes down.
    QTest::newRow("no desktop at that position") << QStringList{"Notes"} << "Notes" << qsizetype(3) << 0;
}

void TestMissionControl::dragWindow()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, wanted);
    QFETCH(qsizetype, position);
    QFETCH(int, moved);
    SimDesktops desktops(world(3, titles));
    // Kept to check that the pointer is put back where it was, also when nothing is dragged.
    const auto pointer = desktops.mac->windowServer().mouseLocation();

    const bool dragged = desktops.run(desktops.missionControl.dragWindowInMissionControl(wanted, position));

    QCOMPARE(dragged, moved != 0);
    QStringList moves;
    // The first row, for example, expects window 11, titles[1], to go from space 1 to space 2 + 1
    // = 3.
    if (moved)
        moves.append(QStringLiteral("move %1 com.example.alpha “%2” from space 1 to space %3")
                         .arg(moved)
                         .arg(titles[moved - 10])
                         .arg(position + 1));
    QCOMPARE(desktops.journal(QStringLiteral("move ")), moves);
    // Down and up are counted apart, so a button left pressed shows as a mismatch.
    QCOMPARE(desktops.journal(QStringLiteral("mouse down")).size(), moved ? 1 : 0);
    QCOMPARE(desktops.journal(QStringLiteral("mouse up")).size(), moved ? 1 : 0);
    QCOMPARE(desktops.mac->windowServer().mouseLocation(), pointer);
    QVERIFY(!isOpen(desktops));
}

void TestMissionControl::dragGestureEventsAndPauses()
{
    // Closing takes 280 ms, which falls between two looks, so the last event depends on when the
    // closing is noticed, not on when it happens.
    auto mac = simulatedMac(world(3, {"Notes"}, {{"closeMs", 280}}));
    VirtualClock &clock = *mac->virtualClock();
    // Sits between MissionControl and the Mac and keeps the posted events with their times. They
    // still take effect, as the journal check at the end shows.
    RecordingPlatform platform(*mac);
    MissionControl missionControl(platform);
    // Already open: the gesture starts at once.
    QVERIFY(runToEnd(clock, missionControl.openMissionControl()));
    Accessibility &accessibility = mac->accessibility();
    const AXElement dock = missionControl.dockElement(1.0);
    // An attribute that is not a list of elements gives an empty list, from which value() returns
    // a null element.
    const auto childrenOf = [&](const QString &identifier) {
        return accessibility.copyAttribute(missionControl.findElement(dock, identifier), AX::children)
            .as<QList<AXElement>>()
            .value_or(QList<AXElement>());
    };
    // Both centres have to be read before the drag, which closes Mission Control and takes these
    // elements away.
    const QPointF from = missionControl.elementFrame(childrenOf("mc.windows").value(0))->center();
    const QPointF to = missionControl.elementFrame(childrenOf("mc.spaces.list").value(2))->center();
    const QPointF saved = *mac->windowServer().mouseLocation();
    const qint64 start = clock.now();

    QVERIFY(runToEnd(clock, missionControl.dragWindowInMissionControl(QStringLiteral("Notes"), 2)));

    using Kind = PostedEvent::Kind;
    QList<PostedEvent> expected{{0, Kind::mouseMoved, from}, {150, Kind::mouseDown, from}};
    // The button stays down for 200 ms before the first movement: 150 + 200 = 350.
    qint64 at = 350;
    // Thirty steps to a point 30 below the target, a rest, fifteen steps onto it, a rest.
    const QPointF below(to.x(), to.y() + 30);
    // Counting from 1 makes the first event a thirtieth of the way, not a repeat of the start. The
    // loop ends at 350 + 30 × 16 = 830, and the rest takes the time to 1330.
    for (int k = 1; k <= 30; ++k, at += 16)
        expected.append({at, Kind::mouseDragged, from + (below - from) * k / 30});
    at += 500;
    // 15 × 16 = 240 brings the time to 1570 and the rest to 1970, when the button is released on
    // the target.
    for (int m = 1; m <= 15; ++m, at += 16)
        expected.append({at, Kind::mouseDragged, below + (to - below) * m / 15});
    at += 400;
    expected.append({at, Kind::mouseUp, to});
    at += 500;
    // Escape comes at 2470. Closing ends at 2750 and is noticed at 2770, so the pointer goes back
    // at 3070.
    expected.append({at, Kind::keyDown, {}, 53});
    expected.append({at, Kind::keyUp, {}, 53});
    // Closed 280 later, seen at the next look, then a rest of 300 before the pointer goes back.
    expected.append({at + 300 + 300, Kind::mouseMoved, saved});
    QList<PostedEvent> events = platform.events();
    // Recorded times are absolute; taking off the start lets the expected list begin at 0 however
    // long opening took.
    for (PostedEvent &event : events)
        event.at -= start;
    QCOMPARE(events, expected);
    QCOMPARE(mac->journal().filter(QStringLiteral("move ")),
             QStringList{"move 10 com.example.alpha “Notes” from space 1 to space 3"});
}

QTEST_GUILESS_MAIN(TestMissionControl)
#include "tst_missioncontrol.moc"
