/*
 * Runs MacDesktops on a simulated Mac built from JSON, checking the results and signals a caller
 * gets when it switches desktop or moves a window. Each test builds a fresh Mac, drives the
 * returned task to its end on the virtual clock, then reads the desktop and window state back. The
 * move goes through a DesktopSystem reference, so that test relies on the interface alone.
 */
#include "desktops/mac/MacDesktops.h"
#include "support/SimWorld.h"
#include "support/TaskRunner.h"

#include <QSignalSpy>
#include <QTest>

// The Mac behind the desktop seam: what the product above sees of a simulated Mac.
class TestMacDesktops : public QObject {
    Q_OBJECT

private slots:
    void switchingTellsWatchersAndSettles();
    void movesAWindowToAnotherDesktop();
};

namespace {

const QByteArray threeDesktops = R"({
  "displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
                "spaces": [{"id": 1}, {"id": 2}, {"id": 5, "type": 4}, {"id": 3}], "current": 1}],
  "apps": [{"bundleID": "com.example.Edit", "name": "Edit"}],
  "processes": [{"pid": 40, "bundleID": "com.example.Edit"}],
  "windows": [{"id": 7, "pid": 40, "title": "notes", "bounds": [100, 100, 600, 400], "spaces": [1]}]
})";

} // namespace

void TestMacDesktops::switchingTellsWatchersAndSettles()
{
    auto mac = simulatedMac(threeDesktops);
    MacDesktops desktops(*mac);
    QSignalSpy changed(&desktops, &DesktopSystem::activeDesktopChanged);
    const qint64 start = mac->clock().now();

    // Desktop 3 sits behind a full-screen space: three steps right.
    QVERIFY(runToEnd(*mac->virtualClock(), desktops.switchToDesktop(3)));

    QCOMPARE(desktops.currentDesktopNumber(), 3);
    QCOMPARE(desktops.spaceForDesktop(3), 3u);
    // Four spaces but three desktops: space 5 is not counted, which is why desktop 3 is space 3.
    QCOMPARE(desktops.desktopCount(), 3);
    // One signal for each step, the passed full-screen space included: 1 to 2, 2 to 5, 5 to 3.
    QCOMPARE(changed.size(), 3);
    // The last arrival is followed by the settle time every caller waits for.
    QVERIFY(mac->clock().now() - start >= desktopSettleMs + 3 * 300);
}

void TestMacDesktops::movesAWindowToAnotherDesktop()
{
    auto mac = simulatedMac(threeDesktops);
    MacDesktops mine(*mac);
    DesktopSystem &desktops = mine;
    const QList<WindowInfo> windows = desktops.scanWindows();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(desktops.processIDsForBundle("com.example.Edit"), QSet<qint32>{40});

    const MoveResult result = runToEnd(*mac->virtualClock(), desktops.moveWindowToDesktop(windows.first(), 2));

    QCOMPARE(result, MoveResult());
    QCOMPARE(desktops.spacesForWindow(7), QList<quint64>{2});
}

QTEST_GUILESS_MAIN(TestMacDesktops)
#include "tst_macdesktops.moc"
