// Keyboard and mouse on the simulated Mac: the desktop-switch shortcuts, holding a window
// by its title bar across a switch, and what lies under a point.
#include "support/SimWorld.h"

#include "platform/sim/SimulatedMac.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr quint64 control = EventFlag::control;
constexpr quint64 arrowsFlags = 0xA40000; // control, numeric pad and fn, as the system posts them

// One display with the spaces 1, 2, a full-screen space 5, and 3.
QByteArray fourSpaces(quint64 current, const QByteArray &preferences = "{}",
                      const QByteArray &windows = "[]")
{
    // Both arguments go in as raw JSON, an object for the preferences and an array for the
    // windows. The order of the spaces, 1, 2, 5, 3, is the order the shortcuts walk, not the order
    // of their numbers.
    return QByteArray(R"({"displays": [{"spaces": [{"id": 1}, {"id": 2}, {"id": 5, "type": 4}, {"id": 3}],
                          "current": )") +
           QByteArray::number(current) + R"(}], "preferences": )" + preferences +
           R"(, "apps": [{"bundleID": "com.example.App", "name": "App"}],
               "processes": [{"pid": 600, "bundleID": "com.example.App"}], "windows": )" +
           windows + "}";
}

// Builds the preferences argument of fourSpaces(). Entry 81 is the shortcut that moves one space
// to the right, and the argument is its raw JSON.
QByteArray rightKey(const QByteArray &entry)
{
    return R"({"com.apple.symbolichotkeys": {"AppleSymbolicHotKeys": {"81": )" + entry + "}}}";
}

void press(SimulatedMac &mac, quint16 key, quint64 flags)
{
    mac.windowServer().postKeyEvent(key, true, flags);
    mac.windowServer().postKeyEvent(key, false, flags);
}

QList<quint64> spacesOf(SimulatedMac &mac, quint32 window)
{
    QList<quint64> spaces;
    for (const QVariant &id : mac.windowServer().spacesForWindows(allSpacesMask, {window}).toList())
        spaces.append(id.toULongLong());
    return spaces;
}

QRectF boundsOf(SimulatedMac &mac, quint32 window)
{
    // An unknown window gives an empty list, and value(0) then yields an invalid variant, so the
    // chain ends in an all-zero rectangle instead of a failed access.
    const QVariantMap bounds = mac.windowServer()
                                   .windowList(WindowListOption::includingWindow, window)
                                   .toList()
                                   .value(0)
                                   .toMap()
                                   .value(WindowKey::bounds)
                                   .toMap();
    return {bounds[WindowKey::x].toDouble(), bounds[WindowKey::y].toDouble(),
            bounds[WindowKey::width].toDouble(), bounds[WindowKey::height].toDouble()};
}

} // namespace

class SimInputTest : public QObject {
    Q_OBJECT

private slots:
    void shortcutsMoveOneSpace_data()
    {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<quint64>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<quint64>("flags");
        QTest::addColumn<quint64>("after");

        // The flags hold more than control, namely numeric pad and fn, and the shortcut still
        // fires; the next row shows that control alone is enough.
        QTest::newRow("default right") << QByteArray("{}") << quint64(1) << 124 << arrowsFlags << quint64(2);
        QTest::newRow("default left") << QByteArray("{}") << quint64(2) << 123 << control << quint64(1);
        QTest::newRow("full-screen space is a position")
            << QByteArray("{}") << quint64(2) << 124 << control << quint64(5);
        QTest::newRow("nothing left of the first") << QByteArray("{}") << quint64(1) << 123 << control
                                                   << quint64(1);
        // 3 is the last position although 5 is the higher number, and the switch doesn't wrap
        // round.
        QTest::newRow("nothing right of the last") << QByteArray("{}") << quint64(3) << 124 << control
                                                   << quint64(3);
        QTest::newRow("modifier missing") << QByteArray("{}") << quint64(1) << 124 << quint64(0) << quint64(1);
        QTest::newRow("modifier extra") << QByteArray("{}") << quint64(1) << 124
                                        << (control | EventFlag::shift) << quint64(1);
        QTest::newRow("other key") << QByteArray("{}") << quint64(1) << 125 << control << quint64(1);
        // The second parameter is the key code and the third the modifier mask: 17, and 1048576,
        // which is 0x100000, the command flag.
        QTest::newRow("custom key")
            << rightKey(R"({"enabled": true, "value": {"parameters": [65535, 17, 1048576]}})")
            << quint64(1) << 17 << quint64(EventFlag::command) << quint64(2);
        QTest::newRow("custom key replaces the default")
            << rightKey(R"({"enabled": true, "value": {"parameters": [65535, 17, 1048576]}})")
            << quint64(1) << 124 << control << quint64(1);
        // 124 and 262144, which is 0x40000 or control, are the default keys, so only "enabled" can
        // be what stops the switch.
        QTest::newRow("disabled") << rightKey(R"({"enabled": false, "value": {"parameters": [65535, 124, 262144]}})")
                                  << quint64(1) << 124 << control << quint64(1);
        // An entry that can't be read in full falls back to the default, control with key 124. The
        // next row has two parameters where three are needed.
        QTest::newRow("entry without value") << rightKey(R"({"enabled": true})") << quint64(1) << 124
                                             << control << quint64(2);
        QTest::newRow("short parameters") << rightKey(R"({"enabled": true, "value": {"parameters": [1, 17]}})")
                                          << quint64(1) << 124 << control << quint64(2);
    }
    void shortcutsMoveOneSpace()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(quint64, start);
        QFETCH(int, key);
        QFETCH(quint64, flags);
        QFETCH(quint64, after);
        auto mac = simulatedMac(fourSpaces(start, preferences));
        press(*mac, quint16(key), flags);
        // The active space changes only when 300 ms have passed, so at 299 it is still the old
        // one. In the rows without a switch both checks expect the same space.
        runFor(*mac, 299);
        QCOMPARE(mac->windowServer().activeSpace(), start);
        runFor(*mac, 1);
        QCOMPARE(mac->windowServer().activeSpace(), after);
        const QVariantMap display = mac->windowServer().managedDisplaySpaces().toList()[0].toMap();
        QCOMPARE(display[DisplayKey::currentSpace].toMap()[DisplayKey::managedSpaceID].toULongLong(), after);
    }

    void switchIsAnnouncedAndJournalled()
    {
        auto mac = simulatedMac(fourSpaces(1));
        QSignalSpy changed(&mac->windowServer(), &WindowServer::activeSpaceDidChange);
        // Both presses come before the clock moves. Neither is lost: the space goes from 1 over 2
        // to 5, with one signal for each step.
        press(*mac, 124, control);
        press(*mac, 124, control);
        runUntilIdle(*mac);
        QCOMPARE(changed.size(), 2);
        QCOMPARE(mac->windowServer().activeSpace(), quint64(5));
        QCOMPARE(mac->journal().first(), QStringLiteral("key 124 down flags 0x40000"));
        // Two presses of two events make four lines, so the switches themselves aren't journalled.
        QCOMPARE(mac->journal().size(), 4);
    }

    void heldWindowGoesAlong_data()
    {
        QTest::addColumn<QString>("titleBar");
        QTest::addColumn<bool>("followsDrag");
        QTest::addColumn<QPointF>("grab");
        QTest::addColumn<bool>("follows");

        // The window spans x 100 to 700 and y 100 to 500. The usual grab is 12 below its top edge;
        // x 160 is 60 from the left, on the controls, y 140 is below the bar and y 90 above the
        // window.
        QTest::newRow("title bar") << "normal" << true << QPointF(500, 112) << true;
        QTest::newRow("toolbar") << "toolbar" << true << QPointF(500, 112) << true;
        QTest::newRow("on the controls") << "normal" << true << QPointF(160, 112) << false;
        QTest::newRow("all controls") << "controls" << true << QPointF(500, 112) << false;
        QTest::newRow("below the title bar") << "normal" << true << QPointF(500, 140) << false;
        QTest::newRow("does not follow drags") << "normal" << false << QPointF(500, 112) << false;
        QTest::newRow("outside the window") << "normal" << true << QPointF(500, 90) << false;
    }
    void heldWindowGoesAlong()
    {
        QFETCH(QString, titleBar);
        QFETCH(bool, followsDrag);
        QFETCH(QPointF, grab);
        QFETCH(bool, follows);
        const QByteArray window = QStringLiteral(
            R"([{"id": 40, "pid": 600, "title": "Held", "bounds": [100, 100, 600, 400],
                 "spaces": [1], "titleBar": "%1", "followsDrag": %2}])")
                                      .arg(titleBar, followsDrag ? "true" : "false")
                                      .toUtf8();
        auto mac = simulatedMac(fourSpaces(1, "{}", window));
        WindowServer &server = mac->windowServer();
        server.postMouseEvent(MouseEventType::moved, grab);
        server.postMouseEvent(MouseEventType::leftDown, grab);
        // Ten steps of 2 make 20, so a window that follows moves from x 100 to 120.
        for (int step = 1; step <= 10; ++step)
            server.postMouseEvent(MouseEventType::leftDragged, grab + QPointF(2 * step, 0));
        QCOMPARE(boundsOf(*mac, 40).x(), follows ? 120.0 : 100.0);
        // The button is still down here. A window carried by the mouse goes to the new space with
        // the switch, so the release must come only after the clock has run.
        press(*mac, 124, control);
        runUntilIdle(*mac);
        server.postMouseEvent(MouseEventType::leftUp, grab + QPointF(20, 0));
        QCOMPARE(server.activeSpace(), quint64(2));
        QCOMPARE(spacesOf(*mac, 40), QList<quint64>{follows ? 2u : 1u});
        // The "move" line appears only when the window was carried, and once, not for each drag
        // step.
        QCOMPARE(mac->journal().filter(QRegularExpression("^move ")).size(), follows ? 1 : 0);

        // Released, it stays where it was put.
        press(*mac, 123, control);
        runUntilIdle(*mac);
        QCOMPARE(spacesOf(*mac, 40), QList<quint64>{follows ? 2u : 1u});
    }

    void grabbedWithoutDragStaysBehind()
    {
        auto mac = simulatedMac(fourSpaces(1, "{}", R"([{"id": 40, "pid": 600, "bounds": [100, 100, 600, 400]}])"));
        // The grab point is on the title bar, as in the test above, but no drag event follows, and
        // holding alone doesn't take the window along.
        mac->windowServer().postMouseEvent(MouseEventType::leftDown, {500, 110});
        press(*mac, 124, control);
        runUntilIdle(*mac);
        QCOMPARE(spacesOf(*mac, 40), QList<quint64>{1});
    }

    void elementAtPosition_data()
    {
        QTest::addColumn<QString>("titleBar");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QString>("role");

        QTest::newRow("title bar") << "normal" << QPointF(400, 110) << "AXWindow";
        // The controls start at the left edge, x 100, and end between 69 and 71 units further on:
        // 169 is a button, 171 the window.
        QTest::newRow("controls") << "normal" << QPointF(169, 110) << "AXButton";
        QTest::newRow("just past the controls") << "normal" << QPointF(171, 110) << "AXWindow";
        QTest::newRow("toolbar") << "toolbar" << QPointF(400, 110) << "AXToolbar";
        QTest::newRow("toolbar's controls") << "toolbar" << QPointF(120, 110) << "AXButton";
        // y 127 is 27 below the top and still in the title bar, while 129 in the next row is
        // content.
        QTest::newRow("controls everywhere") << "controls" << QPointF(600, 127) << "AXButton";
        QTest::newRow("content") << "normal" << QPointF(400, 129) << "AXGroup";
        QTest::newRow("nothing there") << "normal" << QPointF(50, 50) << "";
        // Window 42 covers this point, with x 900 to 1200 and y 500 to 800, but it is on space 2
        // and space 1 is current.
        QTest::newRow("the other desktop's window") << "normal" << QPointF(1000, 600) << "";
    }
    void elementAtPosition()
    {
        QFETCH(QString, titleBar);
        QFETCH(QPointF, point);
        QFETCH(QString, role);
        // Windows 40 and 41 have the same bounds, so the hit is decided by order alone, and 40 is
        // in front.
        const QByteArray windows = QStringLiteral(
            R"([{"id": 40, "pid": 600, "bounds": [100, 100, 600, 400], "spaces": [1], "titleBar": "%1"},
                {"id": 41, "pid": 600, "bounds": [100, 100, 600, 400], "spaces": [1]},
                {"id": 42, "pid": 600, "bounds": [900, 500, 300, 300], "spaces": [2]}])")
                                       .arg(titleBar)
                                       .toUtf8();
        auto mac = simulatedMac(fourSpaces(1, "{}", windows));
        Accessibility &ax = mac->accessibility();
        const AXResult hit = ax.elementAtPosition(ax.systemWideElement(), float(point.x()), float(point.y()));
        if (role.isEmpty()) {
            QVERIFY(!hit.ok());
            return;
        }
        const auto element = hit.as<AXElement>();
        QVERIFY(element);
        QCOMPARE(ax.copyAttribute(*element, AX::role).as<QString>(), role);
        // Every part knows its window, which is the front one.
        const auto window = role == "AXWindow" ? element : ax.copyAttribute(*element, AX::window).as<AXElement>();
        // A hit on the window itself is used as it is; a button, toolbar or group leads to its
        // window through AX::window.
        QVERIFY(window);
        QCOMPARE(ax.windowID(*window).id(), std::optional<quint32>(40));
    }

    void mouseDownRaisesTheWindow()
    {
        auto mac = simulatedMac(fourSpaces(1, "{}",
                                           R"([{"id": 40, "pid": 600, "bounds": [0, 0, 300, 300]},
                                               {"id": 41, "pid": 600, "bounds": [200, 200, 300, 300]}])"));
        // The point is in 41, which spans 200 to 500 both ways, and outside 40, which ends at 300.
        // 41 starts behind and comes to the front.
        mac->windowServer().postMouseEvent(MouseEventType::leftDown, {400, 400});
        mac->windowServer().postMouseEvent(MouseEventType::leftUp, {400, 400});
        const QVariantList windows = mac->windowServer().windowList(WindowListOption::excludeDesktopElements, 0).toList();
        QCOMPARE(windows[0].toMap()[WindowKey::number].toUInt(), 41u);
        // The raise itself leaves no journal line.
        QCOMPARE(mac->journal(), (QStringList{"mouse down at (400, 400)", "mouse up at (400, 400)"}));
    }
};

QTEST_GUILESS_MAIN(SimInputTest)
#include "tst_siminput.moc"
