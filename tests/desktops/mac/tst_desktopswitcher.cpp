/*
 * Drives the desktop switcher over a simulated Mac and checks what it pressed, how long it took
 * and where it ended up. world() writes the Mac's description as JSON, SimDesktops runs the
 * switcher's task to its end, and the journal, the clock and the captured debug lines are compared
 * with the row. The switcher steps by the user's key shortcuts and turns to Mission Control when a
 * shortcut is off or a press brings no change. Times are exact because they are read from the
 * virtual clock. main() must switch debug output on, as tests compare the printed step lines.
 */
#include "SimDesktops.h"
#include "StdoutCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// Ids run from 1 and no type is given, so all are desktops and desktop N is space N; a test can
// compare a desktop number with the active space directly.
QJsonArray regularSpaces(int count)
{
    QJsonArray spaces;
    for (int id = 1; id <= count; ++id)
        spaces.append(QJsonObject{{"id", id}});
    return spaces;
}

// One display with these spaces. hotkeys: the symbolic hotkeys preference; empty: none.
QByteArray world(const QJsonArray &spaces, quint64 active, const QByteArray &hotkeys = {},
                 qint64 switchMs = 300, bool dockRunning = true)
{
    QJsonObject world{
        {"displays", QJsonArray{QJsonObject{{"spaces", spaces}, {"current", qint64(active)}}}},
        {"switchMs", switchMs},
        {"dockRunning", dockRunning}};
    if (!hotkeys.isEmpty()) {
        // The brackets let any JSON value be parsed as a document, such as the list in the row
        // "not a map"; first() then takes it out of the array again.
        world.insert("preferences",
                     QJsonObject{{"com.apple.symbolichotkeys",
                                  QJsonObject{{"AppleSymbolicHotKeys",
                                               QJsonDocument::fromJson("[" + hotkeys + "]").array().first()}}}});
    }
    return QJsonDocument(world).toJson();
}

// Entry 81 is the one read for a step to the right and 79 for one to the left, as the rows below
// show.
const QByteArray moveRightOff = R"({"81": {"enabled": false}})";

bool openedMissionControl(const SimDesktops &desktops)
{
    return !desktops.journal(QStringLiteral("open Mission Control")).isEmpty();
}

} // namespace

class TestDesktopSwitcher : public QObject {
    Q_OBJECT

private slots:
    void readSpaceHotkey_data();
    void readSpaceHotkey();
    void stepDesktop_data();
    void stepDesktop();
    void switchToDesktop_data();
    void switchToDesktop();
    void settlesOnlyAfterAnArrivalItWaitedFor_data();
    void settlesOnlyAfterAnArrivalItWaitedFor();
    void pausesOnlyBetweenPresses();
};

void TestDesktopSwitcher::readSpaceHotkey_data()
{
    QTest::addColumn<QByteArray>("hotkeys");
    QTest::addColumn<bool>("right");
    QTest::addColumn<int>("keyCode"); // -1: switched off
    QTest::addColumn<qulonglong>("flags");

    const qulonglong defaults = 0xA40000;
    // Two outcomes must stay apart: an entry switched off gives no hotkey, while one that is
    // missing or cannot be read gives the defaults, key 124 to the right and 123 to the left.
    QTest::newRow("no preference, right") << QByteArray() << true << 124 << defaults;
    QTest::newRow("no preference, left") << QByteArray() << false << 123 << defaults;
    QTest::newRow("not a map") << QByteArray("[1, 2]") << true << 124 << defaults;
    QTest::newRow("no entry for the direction")
        << QByteArray(R"({"79": {"enabled": true, "value": {"parameters": [65535, 40, 262144]}}})") << true << 124
        << defaults;
    QTest::newRow("the other direction's entry")
        << QByteArray(R"({"79": {"enabled": true, "value": {"parameters": [65535, 40, 262144]}}})") << false << 40
        << 0x40000ull;
    QTest::newRow("entry not a map") << QByteArray(R"({"81": "on"})") << true << 124 << defaults;
    QTest::newRow("switched off") << moveRightOff << true << -1 << 0ull;
    QTest::newRow("other direction switched off") << QByteArray(R"({"79": {"enabled": false}})") << true << 124
                                                  << defaults;
    // Only the boolean false switches a shortcut off; 0 is not one, so the entry's own keys are
    // used.
    QTest::newRow("enabled as a number")
        << QByteArray(R"({"81": {"enabled": 0, "value": {"parameters": [65535, 49, 262144]}}})") << true << 49
        << 0x40000ull;
    QTest::newRow("enabled, no value") << QByteArray(R"({"81": {"enabled": true}})") << true << 124 << defaults;
    QTest::newRow("value not a map") << QByteArray(R"({"81": {"value": [65535, 49, 262144]}})") << true << 124
                                     << defaults;
    // The second parameter is the key code and the third the flags: 1179648 is 0x120000.
    QTest::newRow("user's keys")
        << QByteArray(R"({"81": {"enabled": true, "value": {"parameters": [65535, 49, 1179648]}}})") << true << 49
        << 0x120000ull;
    // A list that is too short or holds anything but whole numbers is discarded altogether, even
    // when the bad element is the unused first one; 49.0 counts as whole.
    QTest::newRow("two parameters") << QByteArray(R"({"81": {"value": {"parameters": [65535, 49]}}})") << true
                                    << 124 << defaults;
    QTest::newRow("text parameter") << QByteArray(R"({"81": {"value": {"parameters": [65535, "49", 262144]}}})")
                                    << true << 124 << defaults;
    QTest::newRow("text in the unused element")
        << QByteArray(R"({"81": {"value": {"parameters": ["x", 49, 262144]}}})") << true << 124 << defaults;
    QTest::newRow("fractional parameter")
        << QByteArray(R"({"81": {"value": {"parameters": [65535, 49.5, 262144]}}})") << true << 124 << defaults;
    QTest::newRow("whole floating parameter")
        << QByteArray(R"({"81": {"value": {"parameters": [65535, 49.0, 262144]}}})") << true << 49 << 0x40000ull;
    // Key codes must lie within 0 to 65535. Cut to 16 bits, 65536 would turn into key 0, so the
    // default is used instead.
    QTest::newRow("key code beyond 16 bits")
        << QByteArray(R"({"81": {"value": {"parameters": [65535, 65536, 262144]}}})") << true << 124 << defaults;
    QTest::newRow("largest key code")
        << QByteArray(R"({"81": {"value": {"parameters": [65535, 65535, 262144]}}})") << true << 65535
        << 0x40000ull;
    QTest::newRow("negative key code")
        << QByteArray(R"({"81": {"value": {"parameters": [65535, -1, 262144]}}})") << true << 124 << defaults;
    QTest::newRow("negative flags") << QByteArray(R"({"81": {"value": {"parameters": [65535, 49, -1]}}})") << true
                                    << 124 << defaults;
}

void TestDesktopSwitcher::readSpaceHotkey()
{
    QFETCH(QByteArray, hotkeys);
    QFETCH(bool, right);
    QFETCH(int, keyCode);
    QFETCH(qulonglong, flags);
    SimDesktops desktops(world(regularSpaces(2), 1, hotkeys));

    const auto hotkey = desktops.switcher.readSpaceHotkey(right);

    if (keyCode < 0) {
        QCOMPARE(hotkey, std::nullopt);
    } else {
        QVERIFY(hotkey);
        QCOMPARE(hotkey->keyCode, keyCode);
        QCOMPARE(hotkey->flags, flags);
    }
    // Both directions are needed: in the row "switched off" the left shortcut still exists, yet
    // the shortcuts count as unavailable.
    QCOMPARE(desktops.switcher.desktopShortcutsAvailable(),
             desktops.switcher.readSpaceHotkey(true) && desktops.switcher.readSpaceHotkey(false));
}

void TestDesktopSwitcher::stepDesktop_data()
{
    QTest::addColumn<QByteArray>("hotkeys");
    QTest::addColumn<qint64>("switchMs");
    QTest::addColumn<qint64>("timeoutMs");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QStringList>("output");

    const QStringList stepLine{"step right=true key=124 flags=a40000 from space 1"};
    // The space changes 300 ms after the press and the step ends at that moment, long before its
    // limit of 3500.
    QTest::newRow("confirmed when the space changes") << QByteArray() << qint64(300) << qint64(3500) << true
                                                      << qint64(300) << stepLine;
    QTest::newRow("no change within the time-out") << QByteArray() << qint64(5000) << qint64(3500) << false
                                                   << qint64(3500) << stepLine;
    // Here false means not confirmed, not that nothing was pressed: the step line is still
    // printed, and the task ends at time 0.
    QTest::newRow("no time-out: pressed, not watched") << QByteArray() << qint64(300) << qint64(0) << false
                                                       << qint64(0) << stepLine;
    QTest::newRow("user's keys") << QByteArray(R"({"81": {"value": {"parameters": [65535, 49, 1179648]}}})")
                                 << qint64(300) << qint64(3500) << true << qint64(300)
                                 << QStringList{"step right=true key=49 flags=120000 from space 1"};
    // With the shortcut off there is no key to send, so there is no press, no line and no wait.
    QTest::newRow("switched off") << moveRightOff << qint64(300) << qint64(3500) << false << qint64(0)
                                  << QStringList();
}

void TestDesktopSwitcher::stepDesktop()
{
    QFETCH(QByteArray, hotkeys);
    QFETCH(qint64, switchMs);
    QFETCH(qint64, timeoutMs);
    QFETCH(bool, changed);
    QFETCH(qint64, elapsed);
    QFETCH(QStringList, output);
    SimDesktops desktops(world(regularSpaces(3), 1, hotkeys, switchMs));

    StdoutCapture capture;
    const bool result = desktops.run(desktops.switcher.stepDesktop(true, timeoutMs));
    // The capture ends before the comparisons, or Qt Test's own failure messages would go into the
    // temporary file.
    const QStringList lines = capture.lines();

    QCOMPARE(result, changed);
    QCOMPARE(desktops.clock().now(), elapsed);
    QCOMPARE(lines, output);
    // Down and up with exactly the shortcut's flags, or nothing at all.
    QCOMPARE(desktops.journal(QStringLiteral("key ")).size(), output.isEmpty() ? 0 : 2);
}

void TestDesktopSwitcher::switchToDesktop_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<qint64>("desktop");
    QTest::addColumn<bool>("arrived");
    QTest::addColumn<quint64>("activeAfter");
    QTest::addColumn<QList<int>>("presses");
    QTest::addColumn<bool>("missionControl");

    const QByteArray three = world(regularSpaces(3), 1);
    const QList<int> none;
    // Nothing is pressed for a target that is current already, below 1 or past the last desktop;
    // of these only the first counts as arrived.
    QTest::newRow("already current") << three << qint64(1) << true << quint64(1) << none << false;
    QTest::newRow("desktop 0") << three << qint64(0) << false << quint64(1) << none << false;
    QTest::newRow("negative desktop") << three << qint64(-2) << false << quint64(1) << none << false;
    QTest::newRow("beyond the last desktop") << three << qint64(4) << false << quint64(1) << none << false;
    QTest::newRow("no display") << QByteArray(R"({"rawDisplaySpaces": []})") << qint64(1) << false << quint64(1)
                                << none << false;
    QTest::newRow("two to the left") << world(regularSpaces(3), 3) << qint64(1) << true << quint64(1)
                                     << QList<int>{123, 123} << false;

    // The order becomes 1, 10, 2, 3, so desktop 3 is three presses away although it is only two
    // desktops on.
    QJsonArray withFullScreen = regularSpaces(3);
    withFullScreen.insert(1, QJsonObject{{"id", 10}, {"type", 1}});
    QTest::newRow("across a full-screen space") << world(withFullScreen, 1) << qint64(3) << true << quint64(3)
                                                << QList<int>{124, 124, 124} << false;

    // Only the shortcut to the right is off, yet the way left goes by Mission Control too: one
    // missing shortcut rules out both.
    QTest::newRow("shortcut off, going left") << world(regularSpaces(3), 3, moveRightOff) << qint64(1) << true
                                              << quint64(1) << none << true;
    QTest::newRow("shortcut off, going right") << world(regularSpaces(3), 1, moveRightOff) << qint64(3) << true
                                               << quint64(3) << none << true;
    // The switch takes 10000 ms, longer than a press is waited for. The press is not repeated;
    // Mission Control takes over and reaches desktop 3.
    QTest::newRow("press without effect") << world(regularSpaces(3), 1, QByteArray(), 10000) << qint64(3) << true
                                          << quint64(3) << QList<int>{124} << true;
    // Without the Dock, Mission Control is tried in vain: the result is false and space 1 stays
    // active.
    QTest::newRow("press without effect, no Dock") << world(regularSpaces(3), 1, QByteArray(), 10000, false) << qint64(3)
                                                   << false << quint64(1) << QList<int>{124} << true;

    // Desktop 24 is 23 steps from desktop 1, the longest way that is still confirmed; one step
    // more uses up the presses allowed.
    QTest::newRow("23 presses") << world(regularSpaces(30), 1) << qint64(24) << true << quint64(24)
                                << QList<int>(23, 124) << false;
    // The 24th press arrives, but the switch gives up without looking again.
    QTest::newRow("24 presses") << world(regularSpaces(30), 1) << qint64(25) << false << quint64(25)
                                << QList<int>(24, 124) << false;
}

void TestDesktopSwitcher::switchToDesktop()
{
    QFETCH(QByteArray, world);
    QFETCH(qint64, desktop);
    QFETCH(bool, arrived);
    QFETCH(quint64, activeAfter);
    QFETCH(QList<int>, presses);
    QFETCH(bool, missionControl);
    SimDesktops desktops(world);

    StdoutCapture capture;
    const bool result = desktops.run(desktops.switcher.switchToDesktop(desktop, 250));
    const QStringList lines = capture.lines();

    QCOMPARE(result, arrived);
    QCOMPARE(desktops.mac->windowServer().activeSpace(), activeAfter);
    QCOMPARE(desktops.pressedKeys(), presses);
    QCOMPARE(openedMissionControl(desktops), missionControl);
    QCOMPARE(lines.size(), presses.size());
    // With no press and no Mission Control, the Mac must be left alone: the journal is empty and
    // no time has passed, not even the settle pause of 250 ms.
    if (presses.isEmpty() && !missionControl) {
        QCOMPARE(desktops.mac->journal(), QStringList());
        QCOMPARE(desktops.clock().now(), 0);
    }
}

void TestDesktopSwitcher::settlesOnlyAfterAnArrivalItWaitedFor_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<qint64>("settled");

    QTest::newRow("already current") << world(regularSpaces(3), 2) << qint64(0);
    QTest::newRow("by key presses") << world(regularSpaces(3), 1) << qint64(250);
    QTest::newRow("by Mission Control, shortcut off") << world(regularSpaces(3), 1, moveRightOff) << qint64(250);
    // The switch arrives here too, but after a press without effect it makes no settle pause,
    // unlike in the row above.
    QTest::newRow("by Mission Control after a press without effect") << world(regularSpaces(3), 1, QByteArray(), 10000)
                                                                     << qint64(0);
}

// The same switch with and without a settle time: the difference is the pause it made.
void TestDesktopSwitcher::settlesOnlyAfterAnArrivalItWaitedFor()
{
    QFETCH(QByteArray, world);
    QFETCH(qint64, settled);
    // Two separate Macs from the same world, each with its own clock, so the end times can be
    // subtracted.
    SimDesktops quick(world);
    SimDesktops settling(world);

    StdoutCapture capture;
    QVERIFY(quick.run(quick.switcher.switchToDesktop(2, 0)));
    QVERIFY(settling.run(settling.switcher.switchToDesktop(2, 250)));
    capture.lines();

    QCOMPARE(settling.clock().now() - quick.clock().now(), settled);
}

// From desktop 1 to 3: two presses with the pause between them, then the settle pause; the
// press that arrived is not followed by the pause between presses.
void TestDesktopSwitcher::pausesOnlyBetweenPresses()
{
    SimDesktops desktops(world(regularSpaces(3), 1, QByteArray(), 300));

    StdoutCapture capture;
    QVERIFY(desktops.run(desktops.switcher.switchToDesktop(3, 250)));
    QCOMPARE(capture.lines().size(), 2);

    // That makes 940 ms; a pause of 90 after the second press as well would give 1030.
    QCOMPARE(desktops.clock().now(), 300 + 90 + 300 + 250);
}

// Written out in place of QTEST_GUILESS_MAIN, which leaves no room for setting the variable before
// the tests start.
int main(int argc, char **argv)
{
    // Step lines are part of the behaviour under test.
    qputenv("TOVALI_DEBUG", "1");
    QCoreApplication app(argc, argv);
    TestDesktopSwitcher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopswitcher.moc"
