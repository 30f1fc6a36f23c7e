// The program's updater: when a check may start, how a scheduled update reaches the user
// (the updater's window, or a pending version the menu shows), and its settings.
#include "update/UpdateFixture.h"
#include "update/UpdateWindowDriver.h"

#include "app/Updater.h"
#include "core/VirtualClock.h"
#include "support/SimWorld.h"
#include "support/TaskRunner.h"
#include "windows/UpdateWindow.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace Window = UpdateWindowDriver;

class UpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void canCheckForUpdatesFromStartOn();
    void scheduledUpdateReachesTheUser_data();
    void scheduledUpdateReachesTheUser();
    void userCheckLeavesPendingVersionAlone();
    void settingsAreTheUpdatersOwn();
    void packagedProgramIsThePackageManagersToUpdate();

private:
    Updater &makeUpdater();
    // Lets the first scheduled check come and finish.
    void runScheduledCheck();

    // Serves as home for the whole run, while the feed, Mac and settings folder below are made
    // anew for each test.
    QTemporaryDir m_home;
    std::unique_ptr<UpdateFeedFixture> m_feed;
    std::unique_ptr<SimulatedMac> m_mac;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<Updater> m_updater;
    // Declared last so that it is destroyed first: it is built on the updater's controller, and
    // the updater on the simulated Mac.
    std::unique_ptr<UpdateWindow> m_window;
};

void UpdaterTest::initTestCase()
{
    qputenv("HOME", m_home.path().toUtf8());
    // A feed address set in the environment of whoever runs the tests must not reach them.
    qunsetenv("TOVALI_UPDATE_FEED");
}

void UpdaterTest::init()
{
    m_feed = std::make_unique<UpdateFeedFixture>();
    m_mac = simulatedMac("{}");
    m_scratch = std::make_unique<QTemporaryDir>();
    // The settings have to be written before a test makes its updater, which is given this same
    // file.
    m_feed->writeSettings(m_scratch->filePath(u"updates.ini"_qs));
    m_feed->publish({m_feed->release(u"99.0"_qs, "program 99")});
}

void UpdaterTest::cleanup()
{
    // The window goes before the updater whose controller it uses.
    m_window.reset();
    m_updater.reset();
}

Updater &UpdaterTest::makeUpdater()
{
    // Assigning the new updater below destroys the old one, so the old window has to be gone by
    // then. A second call within a test uses the same settings file, which is how the tests look
    // at what was kept.
    m_window.reset();
    m_updater = std::make_unique<Updater>(*m_mac, m_scratch->filePath(u"updates.ini"_qs));
    m_window = std::make_unique<UpdateWindow>(m_updater->controller());
    return *m_updater;
}

void UpdaterTest::runScheduledCheck()
{
    // Two kinds of time are at work: the simulated clock is moved on to the moment of the check,
    // then real events are handled until the check is over and another may start.
    runFor(*m_mac, SoftwareUpdater::firstCheckDelayMs);
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
}

void UpdaterTest::canCheckForUpdatesFromStartOn()
{
    Updater &updater = makeUpdater();
    QSignalSpy told(&updater, &Updater::canCheckForUpdatesChanged);
    QVERIFY(!updater.canCheckForUpdates());
    updater.checkNow();
    // Before start() a check is not allowed, and asking for one does nothing: no window appears.
    QVERIFY(!Window::window());

    updater.start();
    updater.start();
    QVERIFY(updater.canCheckForUpdates());
    updater.checkNow();
    QVERIFY(!updater.canCheckForUpdates());
    processEventsUntil([&] { return updater.canCheckForUpdates(); });
    // Told once when started, once when the check began and once when it ended. The second start()
    // changed nothing and added no signal.
    QCOMPARE(told.size(), 3);
    QVERIFY(Window::click(u"Remind Me Later"_qs));

    // Started twice, the schedule holds one check.
    runScheduledCheck();
    // One request came from checkNow() and one from the schedule. A schedule for each start()
    // would have made it 3.
    QCOMPARE(m_feed->server.requestCount(u"/feed.json"_qs), 2);
}

void UpdaterTest::scheduledUpdateReachesTheUser_data()
{
    QTest::addColumn<bool>("inFocus");
    QTest::newRow("in immediate focus: the updater shows it") << true;
    QTest::newRow("elsewhere: a gentle reminder") << false;
}

void UpdaterTest::scheduledUpdateReachesTheUser()
{
    QFETCH(bool, inFocus);
    Updater &updater = makeUpdater();
    // Set before start(), so that the scheduled check finds the answer the row asks for.
    updater.controller().inImmediateFocus = [inFocus] { return inFocus; };
    QSignalSpy told(&updater, &Updater::pendingVersionChanged);
    updater.start();
    QCOMPARE(updater.pendingVersion(), std::nullopt);

    runScheduledCheck();
    QCOMPARE(bool(Window::window()), inFocus);
    // The update is announced in one way or the other: with the window open there is no pending
    // version, and with a pending version there is no window.
    QCOMPARE(updater.pendingVersion(), inFocus ? std::nullopt : std::optional(u"99.0"_qs));

    // The user turns to it: the menu's item runs a check of their own, which shows it.
    updater.checkNow();
    processEventsUntil([&] { return updater.canCheckForUpdates(); });
    QCOMPARE(updater.pendingVersion(), std::nullopt);
    QVERIFY(Window::click(u"Remind Me Later"_qs));
    QCOMPARE(updater.pendingVersion(), std::nullopt);
    // Every assignment is told, also of the same value.
    QCOMPARE(told.size(), inFocus ? 3 : 4);
}

void UpdaterTest::userCheckLeavesPendingVersionAlone()
{
    Updater &updater = makeUpdater();
    updater.controller().inImmediateFocus = [] { return false; };
    QSignalSpy told(&updater, &Updater::pendingVersionChanged);
    updater.start();
    updater.checkNow();
    processEventsUntil([&] { return updater.canCheckForUpdates(); });
    // The program is not in immediate focus, yet the window opens, because the user asked for this
    // check. Focus only decides how a scheduled update is announced.
    QVERIFY(Window::window());
    QCOMPARE(updater.pendingVersion(), std::nullopt);
    QVERIFY(Window::click(u"Install Update"_qs));
    processEventsUntil([&] { return updater.canCheckForUpdates(); });
    // Only the first two words of the entry are compared, the action and the version; whatever
    // follows them is left out.
    QCOMPARE(m_mac->journal().first().section(u' ', 0, 1), u"install 99.0"_qs);
    QCOMPARE(updater.pendingVersion(), std::nullopt);
    // One assignment in the whole course of check and installation, and the version is still empty
    // after it.
    QCOMPARE(told.size(), 1);
}

void UpdaterTest::settingsAreTheUpdatersOwn()
{
    Updater &updater = makeUpdater();
    QVERIFY(updater.automaticallyChecksForUpdates());
    QVERIFY(!updater.automaticallyDownloadsUpdates());
    QCOMPARE(updater.lastUpdateCheckDate(), std::nullopt);
    QSignalSpy checksTold(&updater, &Updater::automaticallyChecksForUpdatesChanged);
    QSignalSpy downloadsTold(&updater, &Updater::automaticallyDownloadsUpdatesChanged);
    updater.setAutomaticallyChecksForUpdates(false);
    updater.setAutomaticallyDownloadsUpdates(true);
    QCOMPARE(checksTold.size(), 1);
    QCOMPARE(downloadsTold.size(), 1);

    // Kept in the updater's settings file: a new updater reads them, and schedules nothing.
    Updater &again = makeUpdater();
    // The first updater was destroyed when this one was made, so its reference and spies are of no
    // use from here on.
    QVERIFY(!again.automaticallyChecksForUpdates());
    QVERIFY(again.automaticallyDownloadsUpdates());
    again.start();
    // With automatic checks off, start() puts nothing on the clock. The user's own check below
    // still works.
    QVERIFY(!m_mac->virtualClock()->hasPending());

    const QDateTime before = QDateTime::currentDateTimeUtc();
    QSignalSpy againDateTold(&again, &Updater::lastUpdateCheckDateChanged);
    again.checkNow();
    processEventsUntil([&] { return again.canCheckForUpdates(); });
    QCOMPARE(againDateTold.size(), 1);
    // A second of tolerance allows for a date kept without its fraction. A date that was not set
    // would fail too, since an empty optional is less than any value.
    QVERIFY(again.lastUpdateCheckDate() >= before.addSecs(-1));
}

void UpdaterTest::packagedProgramIsThePackageManagersToUpdate()
{
    // Replaces the Mac from init() before the updater is made, because the updater is given its
    // Mac on construction.
    m_mac = simulatedMac(R"({"program": {"package": "tovali"}})");
    Updater &updater = makeUpdater();
    QCOMPARE(updater.installingPackage(), u"tovali"_qs);
    updater.setAutomaticallyDownloadsUpdates(true);
    QVERIFY(!updater.automaticallyChecksForUpdates());
    // The setter was called with true just above, but for a packaged program the value still reads
    // false.
    QVERIFY(!updater.automaticallyDownloadsUpdates());

    // Neither a schedule nor the user's check reaches the feed, so nothing is ever installed.
    updater.start();
    QVERIFY(!updater.canCheckForUpdates());
    QVERIFY(!m_mac->virtualClock()->hasPending());
    updater.checkNow();
    // Gives a check that was wrongly begun the chance to show itself before the window and the
    // requests are looked at.
    QCoreApplication::processEvents();
    QVERIFY(!Window::window());
    QCOMPARE(m_feed->server.requestCount(u"/feed.json"_qs), 0);
}

QTEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
