// The accessibility tree and the window server's lists on the simulated Mac.
#include "support/SimWorld.h"

#include "platform/sim/SimulatedMac.h"

#include <QTest>

namespace {

// (A "//" inside a raw string that spans lines reads as a comment to moc, hence the split.)
// App 600 has windows 40 (space 1), 41 (space 2), 42 (space 1, no accessibility) and
// 43 (space 1, subrole unreadable); app 601 has window 50 on space 2.
QByteArray world(const QByteArray &axWindows)
{
    // The argument is spliced in without quotes, so it must already be JSON: "all" needs its own
    // quotation marks, while an error number such as -25204 goes in bare. The windows are listed
    // front to back, and tests below find them by that index.
    return R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}], "current": 1}],
               "apps": [{"bundleID": "com.example.App", "name": "App", "axWindows": )" +
           axWindows + R"(},
                        {"bundleID": "com.example.Other", "name": "Other"}],
               "processes": [{"pid": 600, "bundleID": "com.example.App"},
                             {"pid": 601, "bundleID": "com.example.Other"},
                             {"pid": 602, "name": "helper", "policy": "accessory"}],
               "windows": [
                 {"id": 40, "pid": 600, "title": "Front", "name": "Front", "bounds": [10, 20, 300, 200],
                  "spaces": [1], "axElement": 700, )" "\"document\": \"file:///tmp/front.txt\"" R"(},
                 {"id": 41, "pid": 600, "title": "Away", "spaces": [2], "axElement": 1500},
                 {"id": 42, "pid": 600, "title": "Mute", "spaces": [1], "ax": false, "axElement": 9},
                 {"id": 43, "pid": 600, "title": "Odd", "spaces": [1], "subrole": null},
                 {"id": 50, "pid": 601, "title": "Else", "spaces": [2, 1], "layer": 8},
                 {"id": 51, "title": "Mine", "own": true}]})";
}

// An element whose window ID can't be read counts as 0, so the result keeps one entry per element
// and a failed look-up shows up in the comparison instead of shortening the list.
QList<quint32> windowIDs(Accessibility &ax, const QList<AXElement> &elements)
{
    QList<quint32> ids;
    for (AXElement element : elements)
        ids.append(ax.windowID(element).id().value_or(0));
    return ids;
}

} // namespace

class SimAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void windowListFollowsAxWindows_data()
    {
        QTest::addColumn<QByteArray>("axWindows");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<quint32>>("ids");
        // Window 41 is only on space 2 and 42 has no accessibility, which leaves 40 and 43. An
        // unreadable subrole doesn't keep 43 out.
        QTest::newRow("current space") << QByteArray(R"("currentSpace")") << 0 << QList<quint32>{40, 43};
        QTest::newRow("all") << QByteArray(R"("all")") << 0 << QList<quint32>{40, 41, 43};
        QTest::newRow("cannot complete") << QByteArray("-25204") << -25204 << QList<quint32>{};
    }
    void windowListFollowsAxWindows()
    {
        QFETCH(QByteArray, axWindows);
        QFETCH(int, code);
        QFETCH(QList<quint32>, ids);
        auto mac = simulatedMac(world(axWindows));
        Accessibility &ax = mac->accessibility();
        const AXResult windows = ax.copyAttribute(ax.applicationElement(600), AX::windows);
        QCOMPARE(windows.code, code);
        // The failing row has no list to read, so an empty one stands in; taking the value
        // directly would dereference an empty optional.
        QCOMPARE(windowIDs(ax, windows.as<QList<AXElement>>().value_or(QList<AXElement>{})), ids);
    }

    void windowAttributes()
    {
        auto mac = simulatedMac(world(R"("all")"));
        Accessibility &ax = mac->accessibility();
        // With "all" the list is 40, 41, 43, so the indices 0, 1 and 2 below mean those windows.
        const auto windows = *ax.copyAttribute(ax.applicationElement(600), AX::windows).as<QList<AXElement>>();
        const AXElement front = windows[0];
        QCOMPARE(ax.copyAttribute(front, AX::role).as<QString>(), QStringLiteral("AXWindow"));
        QCOMPARE(ax.copyAttribute(front, AX::subrole).as<QString>(), QStringLiteral("AXStandardWindow"));
        QCOMPARE(ax.copyAttribute(front, AX::title).as<QString>(), QStringLiteral("Front"));
        QCOMPARE(ax.copyAttribute(front, AX::document).as<QString>(), QStringLiteral("file:///tmp/front.txt"));
        QCOMPARE(ax.copyAttribute(front, AX::position).as<QPointF>(), QPointF(10, 20));
        QCOMPARE(ax.copyAttribute(front, AX::size).as<QSizeF>(), QSizeF(300, 200));
        // An attribute the window lacks is a failed result, not an empty value. Window 41 has no
        // document in the world.
        QVERIFY(!ax.copyAttribute(windows[1], AX::document).ok());
        QVERIFY(!ax.copyAttribute(windows[2], AX::subrole).ok()); // window 43
        QVERIFY(!ax.copyAttribute(front, AX::identifier).ok());
        // The same element always comes back as the same handle.
        QCOMPARE(ax.copyAttribute(ax.applicationElement(600), AX::windows).as<QList<AXElement>>()->first(), front);
        QCOMPARE(ax.applicationElement(600), ax.applicationElement(600));
    }

    void remoteTokens_data()
    {
        QTest::addColumn<qint32>("pid");
        QTest::addColumn<quint64>("elementID");
        QTest::addColumn<quint32>("window");
        // The world lists windows of the current space only, so 41 is missing from AX::windows,
        // yet its token still reaches it.
        QTest::newRow("window on another desktop") << 600 << quint64(1500) << quint32(41);
        QTest::newRow("window here") << 600 << quint64(700) << quint32(40);
        QTest::newRow("unused id") << 600 << quint64(701) << quint32(0);
        // 700 belongs to window 40 of process 600. An element id counts only together with its
        // process, so the same number under 601 finds nothing.
        QTest::newRow("another process's id") << 601 << quint64(700) << quint32(0);
        QTest::newRow("window without accessibility") << 600 << quint64(9) << quint32(0);
    }
    void remoteTokens()
    {
        QFETCH(qint32, pid);
        QFETCH(quint64, elementID);
        QFETCH(quint32, window);
        auto mac = simulatedMac(world(R"("currentSpace")"));
        Accessibility &ax = mac->accessibility();
        const AXElement element = ax.elementFromRemoteToken(remoteElementToken(pid, elementID));
        QCOMPARE(element.isNull(), window == 0);
        if (window)
            QCOMPARE(ax.windowID(element).id(), std::optional(window));
    }

    void malformedTokenGivesNothing()
    {
        auto mac = simulatedMac(world(R"("all")"));
        // The token is for the window that the "window here" row finds. Only its first 19 bytes
        // are passed on, and the cut must give a null element, not a partial match.
        QVERIFY(mac->accessibility().elementFromRemoteToken(remoteElementToken(600, 700).left(19)).isNull());
    }

    void raiseAndFrontmost()
    {
        auto mac = simulatedMac(world(R"("all")"));
        Accessibility &ax = mac->accessibility();
        WindowServer &server = mac->windowServer();
        const auto order = [&] {
            QList<quint32> ids;
            for (const QVariant &entry : server.windowList(WindowListOption::excludeDesktopElements, 0).toList())
                ids.append(entry.toMap()[WindowKey::number].toUInt());
            return ids;
        };
        QCOMPARE(mac->workspace().frontmostApplication()->pid, 600);

        // Element 1500 is window 41. Raising it puts it before 40, though it is on space 2 while
        // space 1 is current.
        const AXElement away = ax.elementFromRemoteToken(remoteElementToken(600, 1500));
        QCOMPARE(ax.performAction(away, AX::raise), AXCode::success);
        QCOMPARE(order().first(), 41u);

        // Making an app frontmost is done through its application element, not a window, and
        // brings its window 50 ahead of the raised 41.
        QCOMPARE(ax.setAttribute(ax.applicationElement(601), AX::frontmost, true), AXCode::success);
        QCOMPARE(mac->workspace().frontmostApplication()->pid, 601);
        QCOMPARE(order().first(), 50u);
        QCOMPARE(ax.copyAttribute(ax.applicationElement(601), AX::frontmost).as<bool>(), true);
    }

    void untrustedProgramReachesNothing()
    {
        QByteArray untrusted = world(R"("all")");
        // The new key is put in by matching the opening text of world(). If that text changes, the
        // replacement does nothing and the isProcessTrusted() check below fails first.
        untrusted.replace(R"({"displays")", R"({"accessibilityTrusted": false, "displays")");
        auto mac = simulatedMac(untrusted);
        Accessibility &ax = mac->accessibility();
        QVERIFY(!ax.isProcessTrusted());
        QCOMPARE(ax.copyAttribute(ax.applicationElement(600), AX::windows).code, AXCode::apiDisabled);
        QVERIFY(ax.elementFromRemoteToken(remoteElementToken(600, 700)).isNull());
        // Its synthetic events do not reach the system either.
        mac->windowServer().postKeyEvent(124, true, EventFlag::control);
        // The point lies inside window 40, which spans x 10 to 310 and y 20 to 220, so the event
        // has a target.
        mac->windowServer().postMouseEvent(MouseEventType::leftDown, {100, 30});
        // With access granted, posted keys and clicks leave journal lines, so an empty journal
        // shows that both were dropped.
        QVERIFY(mac->journal().isEmpty());
    }

    void windowServerLists()
    {
        auto mac = simulatedMac(world(R"("all")"));
        WindowServer &server = mac->windowServer();
        const QVariantList all = server.windowList(WindowListOption::excludeDesktopElements, 0).toList();
        // The window server counts every window of the world: 42 without accessibility, 41 on the
        // other space and the program's own 51 too.
        QCOMPARE(all.size(), 6);
        const QVariantMap front = all[0].toMap();
        QCOMPARE(front[WindowKey::number].toUInt(), 40u);
        QCOMPARE(front[WindowKey::ownerPID].toInt(), 600);
        QCOMPARE(front[WindowKey::layer].toInt(), 0);
        QCOMPARE(front[WindowKey::name].toString(), QStringLiteral("Front"));
        QCOMPARE(front[WindowKey::ownerName].toString(), QStringLiteral("App"));
        QCOMPARE(front[WindowKey::bounds].toMap(),
                 (QVariantMap{{"X", 10.0}, {"Y", 20.0}, {"Width", 300.0}, {"Height", 200.0}}));
        // Window 41 has a title but no "name" in the world. The key is left out then, so a missing
        // name can be told from an empty one.
        QVERIFY(!all[1].toMap().contains(WindowKey::name));
        QCOMPARE(all[4].toMap()[WindowKey::layer].toInt(), 8);
        // The program's own windows carry its own process id.
        QCOMPARE(all[5].toMap()[WindowKey::ownerPID].toInt(), mac->processes().currentProcessID());

        const QVariantList one = server.windowList(WindowListOption::includingWindow, 41).toList();
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].toMap()[WindowKey::number].toUInt(), 41u);
        QVERIFY(server.windowList(WindowListOption::includingWindow, 99).toList().isEmpty());

        // The spaces come back in the world's order, 2 before 1, not sorted. An unknown window
        // gives an empty list.
        QCOMPARE(server.spacesForWindows(allSpacesMask, {50}).toList(), (QVariantList{qint64(2), qint64(1)}));
        QVERIFY(server.spacesForWindows(allSpacesMask, {99}).toList().isEmpty());
    }

    void displaySpacesAsTheWindowServerGivesThem()
    {
        auto mac = simulatedMac(R"({"displays": [
            {"id": "A", "spaces": [{"id": 1, "uuid": "u1"}, {"id": 4, "type": 4}], "current": 4},
            {"id": "B", "spaces": [{"id": 2}], "current": 2}], "activeSpace": 4})");
        const QVariantList displays = mac->windowServer().managedDisplaySpaces().toList();
        QCOMPARE(displays.size(), 2);
        const QVariantMap a = displays[0].toMap();
        QCOMPARE(a["Display Identifier"].toString(), QStringLiteral("A"));
        QCOMPARE(a["Current Space"].toMap()["ManagedSpaceID"].toULongLong(), 4u);
        const QVariantList spaces = a["Spaces"].toList();
        // Space 1 gives no type, so it is reported as 0. Comparing the whole map also rules out
        // extra keys.
        QCOMPARE(spaces[0].toMap(), (QVariantMap{{"ManagedSpaceID", qint64(1)}, {"type", qint64(0)}, {"uuid", "u1"}}));
        QCOMPARE(spaces[1].toMap()["type"].toInt(), 4);
        QCOMPARE(mac->windowServer().activeSpace(), 4u);

        // rawDisplaySpaces is handed out unchanged, even when a display is a bare number or its
        // spaces are a string, so a world can give callers malformed answers. A null becomes an
        // invalid QVariant.
        auto raw = simulatedMac(R"({"rawDisplaySpaces": [{"Spaces": "none"}, 3]})");
        QCOMPARE(raw->windowServer().managedDisplaySpaces(),
                 QVariant(QVariantList{QVariantMap{{"Spaces", "none"}}, qint64(3)}));
        auto none = simulatedMac(R"({"rawDisplaySpaces": null})");
        QVERIFY(!none->windowServer().managedDisplaySpaces().isValid());
    }

    void callsAreCounted()
    {
        auto mac = simulatedMac(world(R"("all")"));
        Accessibility &ax = mac->accessibility();
        mac->resetCallCounts();
        // The ids 0 to 4 belong to no axElement of the world. A call counts whether or not it
        // finds an element.
        for (int id = 0; id < 5; ++id)
            ax.elementFromRemoteToken(remoteElementToken(600, id));
        ax.copyAttribute(ax.applicationElement(600), AX::windows);
        mac->windowServer().windowList(WindowListOption::excludeDesktopElements, 0);
        const auto counts = mac->callCounts();
        QCOMPARE(counts["elementFromRemoteToken"], 5);
        QCOMPARE(counts["copyAttribute"], 1);
        QCOMPARE(counts["windowList"], 1);
        mac->resetCallCounts();
        QVERIFY(mac->callCounts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(SimAccessibilityTest)
#include "tst_simaccessibility.moc"
