// Mission Control on the simulated Mac: reached through the Dock's accessibility tree,
// opened through the workspace, driven with presses, drags and Escape.
#include "support/SimWorld.h"

#include "platform/sim/SimulatedMac.h"

#include <QJsonDocument>
#include <QQueue>
#include <QTest>

namespace {

// Runs Mission Control on a simulated Mac built from an inline JSON world, and checks the result
// through the Dock's accessibility tree, the window server, the journal and the world JSON. A test
// builds a Mac, wraps it in a Dock helper to find elements by identifier, then posts presses, keys
// or mouse events. The Mac's clock is virtual, so time passes when a test calls runFor or
// runUntilIdle, which makes millisecond-exact checks possible. Tests that start with Mission
// Control already on screen get their Mac from openedMac.
const QString missionControlApp = QStringLiteral("/System/Applications/Mission Control.app");

// Spaces 1, 2, a full-screen space 5 of Music, and 3; windows 40 and 41 on space 1.
QByteArray world(const QByteArray &missionControl = "{}", bool dockRunning = true)
{
    // Both arguments are spliced in as raw JSON, so missionControl must be a complete object such
    // as {"closeMs": 250}. The order of the spaces matters: the tests pick thumbnails by position,
    // and with 1, 2, 5, 3 the thumbnail at index 3 belongs to space 3.
    return R"({"dockRunning": )" + QByteArray(dockRunning ? "true" : "false") +
           R"(, "missionControl": )" + missionControl + R"(,
      "displays": [{"frame": [0, 0, 1440, 900],
                    "spaces": [{"id": 1}, {"id": 2}, {"id": 5, "type": 4}, {"id": 3}], "current": 1}],
      "apps": [{"bundleID": "com.example.Edit", "name": "Edit"}, {"bundleID": "com.example.Music", "name": "Music"}],
      "processes": [{"pid": 600, "bundleID": "com.example.Edit"}, {"pid": 601, "bundleID": "com.example.Music"}],
      "windows": [{"id": 40, "pid": 600, "title": "One", "spaces": [1]},
                  {"id": 41, "pid": 600, "title": "Two", "spaces": [1]},
                  {"id": 42, "pid": 601, "title": "Music", "spaces": [5]},
                  {"id": 43, "pid": 600, "title": "Three", "spaces": [3]}]})";
}

// Reads the Dock's accessibility tree afresh on every call and caches nothing, so one Dock can be
// used before, during and after Mission Control is shown. It holds references, so the Mac must
// outlive it.
class Dock {
public:
    explicit Dock(SimulatedMac &mac) : m_mac(mac), ax(mac.accessibility()) {}

    AXElement element() const
    {
        for (const RunningApplication &app : m_mac.workspace().runningApplications())
            if (app.bundleID == QStringLiteral("com.apple.dock"))
                return ax.applicationElement(app.pid);
        // A null element means that no Dock process is running.
        return {};
    }

    QList<AXElement> children(AXElement element) const
    {
        // An element whose children can't be read counts as having none, which lets a search end
        // normally there.
        return ax.copyAttribute(element, AX::children).as<QList<AXElement>>().value_or(QList<AXElement>{});
    }

    // Breadth first, as a driver searches.
    AXElement find(const QString &identifier) const
    {
        // The queue visits elements level by level from the Dock's application element, so the
        // match nearest the root wins. A null result is how the tests see that something is not on
        // screen.
        QQueue<AXElement> queue;
        queue.enqueue(element());
        while (!queue.isEmpty()) {
            const AXElement next = queue.dequeue();
            if (ax.copyAttribute(next, AX::identifier).as<QString>() == identifier)
                return next;
            for (AXElement child : children(next))
                queue.enqueue(child);
        }
        return {};
    }

    QRectF frame(AXElement element) const
    {
        // Both attributes are dereferenced unchecked, so the element must exist and have a
        // position and a size.
        return {*ax.copyAttribute(element, AX::position).as<QPointF>(),
                *ax.copyAttribute(element, AX::size).as<QSizeF>()};
    }

    QStringList titles(const QString &container) const
    {
        QStringList titles;
        for (AXElement child : children(find(container)))
            titles.append(ax.copyAttribute(child, AX::title).as<QString>().value_or("?"));
        return titles;
    }

    SimulatedMac &m_mac;
    Accessibility &ax;
};

std::unique_ptr<SimulatedMac> openedMac(const QByteArray &worldJson)
{
    // Running until idle lets the opening delay pass, so the elements are already in the tree when
    // the caller gets the Mac.
    auto mac = simulatedMac(worldJson);
    mac->workspace().openApplication(missionControlApp, {});
    runUntilIdle(*mac);
    return mac;
}

QList<quint64> spacesOf(SimulatedMac &mac, quint32 window)
{
    // The window server answers with a list of variants; converting them to plain ids lets a test
    // compare against a QList<quint64>.
    QList<quint64> spaces;
    for (const QVariant &id : mac.windowServer().spacesForWindows(allSpacesMask, {window}).toList())
        spaces.append(id.toULongLong());
    return spaces;
}

} // namespace

class SimMissionControlTest : public QObject {
    Q_OBJECT

private slots:
    void opensAfterItsDelayWithTheDesktopsAndWindows()
    {
        auto mac = simulatedMac(world());
        Dock dock(*mac);
        QVERIFY(!dock.element().isNull());
        QVERIFY(dock.find("mc").isNull());
        mac->workspace().openApplication(missionControlApp, {});
        // Together with the 1 ms step below, this pins the default opening delay at exactly 400
        // ms: nothing at 399, everything at 400.
        runFor(*mac, 399);
        QVERIFY(dock.find("mc").isNull());
        runFor(*mac, 1);
        const AXElement mc = dock.find("mc");
        QVERIFY(!mc.isNull());

        // mc > mc.display > mc.spaces > (mc.spaces.list, mc.spaces.add), mc.windows
        const auto displays = dock.children(mc);
        QCOMPARE(displays.size(), 1);
        QCOMPARE(dock.ax.copyAttribute(displays[0], AX::identifier).as<QString>(), QStringLiteral("mc.display"));
        QStringList below;
        for (AXElement child : dock.children(displays[0]))
            below.append(*dock.ax.copyAttribute(child, AX::identifier).as<QString>());
        QCOMPARE(below, (QStringList{"mc.spaces", "mc.windows"}));
        QStringList bar;
        for (AXElement child : dock.children(dock.find("mc.spaces")))
            bar.append(*dock.ax.copyAttribute(child, AX::identifier).as<QString>());
        QCOMPARE(bar, (QStringList{"mc.spaces.list", "mc.spaces.add"}));

        // The full-screen space takes its app's name and uses up no desktop number, so space 3,
        // fourth in the row, is "Desktop 3". The windows listed below are those of the current
        // space 1 only.
        QCOMPARE(dock.titles("mc.spaces.list"), (QStringList{"Desktop 1", "Desktop 2", "Music", "Desktop 3"}));
        QCOMPARE(dock.titles("mc.windows"), (QStringList{"One", "Two"}));
    }

    void thumbnailsSitInARowAlongTheTop_data()
    {
        // Each row runs the test once: "bar" is the missionControl object handed to world(),
        // "tall" whether its thumbnails must be over 40 high.
        QTest::addColumn<QByteArray>("bar");
        QTest::addColumn<bool>("tall");
        QTest::newRow("expanded") << QByteArray(R"({"bar": "expanded"})") << true;
        QTest::newRow("collapsed") << QByteArray(R"({"bar": "collapsed"})") << false;
    }
    void thumbnailsSitInARowAlongTheTop()
    {
        QFETCH(QByteArray, bar);
        QFETCH(bool, tall);
        auto mac = openedMac(world(bar));
        Dock dock(*mac);
        QList<QRectF> frames;
        for (AXElement thumbnail : dock.children(dock.find("mc.spaces.list")))
            frames.append(dock.frame(thumbnail));
        QCOMPARE(frames.size(), 4);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            QCOMPARE(frames[i].top(), frames[0].top());
            QVERIFY(frames[i].top() < 100);
            // Compares two booleans, so a collapsed bar with tall thumbnails fails just as an
            // expanded bar with low ones does.
            QCOMPARE(frames[i].height() > 40, tall);
            // Touching edges are allowed, overlap is not; the first thumbnail has no left
            // neighbour to compare with.
            if (i > 0)
                QVERIFY(frames[i].left() >= frames[i - 1].right());
            QVERIFY(QRectF(0, 0, 1440, 900).contains(frames[i]));
        }
        const auto windows = dock.children(dock.find("mc.windows"));
        QVERIFY(!dock.frame(windows[0]).intersects(dock.frame(windows[1])));
        QVERIFY(dock.frame(windows[0]).top() > frames[0].bottom());
    }

    void addButtonAppendsADesktop()
    {
        auto mac = openedMac(world());
        Dock dock(*mac);
        QCOMPARE(dock.ax.performAction(dock.find("mc.spaces.add"), AX::press), AXCode::success);
        QCOMPARE(dock.titles("mc.spaces.list"),
                 (QStringList{"Desktop 1", "Desktop 2", "Music", "Desktop 3", "Desktop 4"}));
        const QVariantList spaces = mac->windowServer().managedDisplaySpaces().toList()[0].toMap()["Spaces"].toList();
        // The highest id in the world is 5, so the new space gets 6. Its type is 0, an ordinary
        // desktop, unlike the 4 of the full-screen space.
        QCOMPARE(spaces.last().toMap()["ManagedSpaceID"].toULongLong(), 6u);
        QCOMPARE(spaces.last().toMap()["type"].toInt(), 0);
        QVERIFY(mac->journal().last().startsWith("space 6 "));
        // Adding a desktop must not switch to it.
        QCOMPARE(mac->windowServer().activeSpace(), 1u);
    }

    void withoutAddButtonThereIsNone()
    {
        auto mac = openedMac(world(R"({"addButton": false})"));
        Dock dock(*mac);
        QVERIFY(!dock.find("mc.spaces.list").isNull());
        QVERIFY(dock.find("mc.spaces.add").isNull());
    }

    void pressingADesktopGoesThereAndCloses()
    {
        auto mac = openedMac(world(R"({"closeMs": 250})"));
        Dock dock(*mac);
        const AXElement third = dock.children(dock.find("mc.spaces.list"))[3];
        QCOMPARE(dock.ax.performAction(third, AX::press), AXCode::success);
        // The switch happens with the press itself, before any time has run; only the closing
        // waits for closeMs, here 250 ms.
        QCOMPARE(mac->windowServer().activeSpace(), 3u);
        runFor(*mac, 249);
        QVERIFY(!dock.find("mc").isNull());
        runFor(*mac, 1);
        QVERIFY(dock.find("mc").isNull());
        // Its elements are gone with it.
        QCOMPARE(dock.ax.performAction(third, AX::press), AXCode::invalidElement);
    }

    void escapeCloses()
    {
        auto mac = openedMac(world());
        Dock dock(*mac);
        mac->windowServer().postKeyEvent(53, true, 0);
        mac->windowServer().postKeyEvent(53, false, 0);
        // No closeMs is set here, so this pins the default closing delay at 300 ms.
        runFor(*mac, 299);
        QVERIFY(!dock.find("mc").isNull());
        runFor(*mac, 1);
        QVERIFY(dock.find("mc").isNull());
        QCOMPARE(mac->windowServer().activeSpace(), 1u);
    }

    void draggingAThumbnailMovesTheWindow_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // Target is an index into the row of thumbnails, not a space id; -1 stands for a drop
        // outside the bar. Space is where window 41 must be afterwards, 1 meaning that it stayed.
        QTest::addColumn<int>("target");
        QTest::addColumn<quint64>("space");
        QTest::newRow("onto desktop 3") << QByteArray("{}") << 3 << quint64(3);
        QTest::newRow("onto its own desktop") << QByteArray("{}") << 0 << quint64(1);
        QTest::newRow("drags do not move") << QByteArray(R"({"dragMoves": false})") << 3 << quint64(1);
        QTest::newRow("dropped beside the bar") << QByteArray("{}") << -1 << quint64(1);
    }
    void draggingAThumbnailMovesTheWindow()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, target);
        QFETCH(quint64, space);
        auto mac = openedMac(world(settings));
        Dock dock(*mac);
        const AXElement thumbnail = dock.children(dock.find("mc.windows"))[1];
        QCOMPARE(dock.ax.copyAttribute(thumbnail, AX::title).as<QString>(), QStringLiteral("Two"));
        const QPointF from = dock.frame(thumbnail).center();
        // The point (5, 895) lies in the bottom left corner of the 1440 by 900 display, far from
        // the bar along the top.
        const QPointF to = target < 0 ? QPointF(5, 895)
                                      : dock.frame(dock.children(dock.find("mc.spaces.list"))[target]).center();
        WindowServer &server = mac->windowServer();
        server.postMouseEvent(MouseEventType::moved, from);
        server.postMouseEvent(MouseEventType::leftDown, from);
        // Drags in 30 even steps, as a real pointer would move: k = 15 is halfway and k = 30
        // reaches the target. The loop starts at 1 because the button already went down at the
        // starting point.
        for (int k = 1; k <= 30; ++k)
            server.postMouseEvent(MouseEventType::leftDragged, from + (to - from) * k / 30);
        server.postMouseEvent(MouseEventType::leftUp, to);
        QCOMPARE(spacesOf(*mac, 41), QList<quint64>{space});
        // A move is journaled exactly when the window changes space, so dropping it on its own
        // desktop must leave no such line.
        QCOMPARE(mac->journal().last().startsWith("move 41 "), space != 1);
        // Space 1 stays current, so a window moved to another space disappears from the
        // thumbnails.
        const QStringList shown = space == 1 ? QStringList{"One", "Two"} : QStringList{"One"};
        QCOMPARE(dock.titles("mc.windows"), shown);
    }

    void mouseActsOnMissionControlNotOnWindows()
    {
        auto mac = openedMac(world());
        const AXResult hit = mac->accessibility().elementAtPosition(mac->accessibility().systemWideElement(), 700, 880);
        // Must hold before the result is dereferenced below.
        QVERIFY(hit.ok());
        QCOMPARE(mac->accessibility().copyAttribute(*hit.as<AXElement>(), AX::identifier).as<QString>(),
                 QStringLiteral("mc.display"));
    }

    // The world file says Mission Control is shown from the moment it is told to open until it
    // is told to close; the Dock's tree follows by openMs and closeMs.
    void shownIsWrittenBackAndRead()
    {
        auto mac = simulatedMac(world());
        Dock dock(*mac);
        // Serializes the world anew at each call, so it sees the state of that moment. A missing
        // key reads as false.
        const auto shown = [&] {
            return QJsonDocument::fromJson(mac->worldJson())["missionControl"]["shown"].toBool();
        };
        QVERIFY(!shown());
        mac->workspace().openApplication(missionControlApp, {});
        // No time has run yet, so the world already says shown while the tree still has no "mc";
        // after the key press further down it is the other way round.
        QVERIFY(shown());
        QVERIFY(dock.find("mc").isNull());
        runUntilIdle(*mac);
        QVERIFY(shown());
        mac->windowServer().postKeyEvent(53, true, 0);
        QVERIFY(!shown());
        QVERIFY(!dock.find("mc").isNull());
        runUntilIdle(*mac);
        QVERIFY(dock.find("mc").isNull());

        // A Mac loaded with shown set has the elements at once, without running its clock.
        auto open = simulatedMac(world(R"({"shown": true})"));
        QVERIFY(!Dock(*open).find("mc").isNull());
    }

    void withoutTheDockThereIsNoMissionControl()
    {
        // The first argument only repeats the default, to reach dockRunning.
        auto mac = simulatedMac(world("{}", false));
        Dock dock(*mac);
        QVERIFY(dock.element().isNull());
        mac->workspace().openApplication(missionControlApp, {});
        runUntilIdle(*mac);
        QVERIFY(mac->windowServer().activeSpace() == 1u);
        // The request is still journaled, although there is no Dock to show anything.
        QVERIFY(mac->journal().contains("open Mission Control"));
    }
};

// Needs no GUI application object. The moc file is included below because the class with Q_OBJECT
// is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(SimMissionControlTest)
#include "tst_simmissioncontrol.moc"
