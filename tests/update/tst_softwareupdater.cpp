// The updater against a feed on 127.0.0.1: what a check finds, what the window shows, how a
// download is verified and installed or refused, and the schedule of automatic checks.
#include "update/UpdateFixture.h"
#include "update/UpdateWindowDriver.h"
#include "windows/UpdateWindow.h"

#include "core/VirtualClock.h"
#include "platform/ExecutableInstaller.h"
#include "support/ProgramArchive.h"
#include "support/FileContents.h"
#include "support/SimWorld.h"
#include "support/TaskRunner.h"
#include "update/SoftwareUpdater.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace Window = UpdateWindowDriver;
using Step = UpdateState::Step;

namespace {

// Lets the updater's window show every update, and notes what it was told.
class NotingDelegate : public UpdateDelegate {
public:
    // What the delegate was told, in order, one entry a call. init() empties it before each test,
    // so tests can compare the whole list.
    QStringList calls;

    bool supportsGentleReminders() override { return false; }
    bool showsScheduledUpdateNow(bool) override { return true; }
    // A user's check that finds 1.2 is noted as "show 1.2", a scheduled one that finds 1.3 as
    // "show 1.3 scheduled". " gently" would follow the version if the updater left the showing to
    // the delegate.
    void willShowUpdate(const Release &release, bool shownByUpdater, CheckOrigin origin) override
    {
        calls.append(QStringLiteral("show %1%2%3")
                         .arg(release.version, shownByUpdater ? QString() : QStringLiteral(" gently"),
                              origin == CheckOrigin::user ? QString() : QStringLiteral(" scheduled")));
    }
    void didAttendToUpdate(const Release &release) override { calls.append(u"attend "_qs + release.version); }
    void willFinishUpdateCycle() override { calls.append(u"finish"_qs); }
};

// The simulated Mac, except that the program's files are real files on this machine.
class HostProgramPlatform : public RecordingPlatform {
public:
    // The two names are those the update archive gives its files, and each is mapped to the file
    // it replaces. Processes stay simulated, so a relaunch is written to the Mac's journal rather
    // than run.
    HostProgramPlatform(SimulatedMac &mac, const QString &command, const QString &app)
        : RecordingPlatform(mac)
        , installer(mac.processes(), {{u"tovali"_qs, command}, {u"tovali-app"_qs, app}})
    {
    }
    ProgramInstaller &programInstaller() override { return installer; }

    ExecutableInstaller installer;
};

} // namespace

// Most tests take the same path: publish releases on the local feed, start an updater, run a check
// to its end, then read and click the window. Time for scheduled checks comes from the simulated
// Mac's virtual clock, while the feed's answers arrive through the real event loop, so tests of
// the schedule first advance the clock and then process events.
class SoftwareUpdaterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void userCheckShowsWhatTheFeedOffers_data();
    void userCheckShowsWhatTheFeedOffers();
    void feedProblemsAreShown_data();
    void feedProblemsAreShown();
    void theWindowComesUpOverTheActiveWindowAndReturnPressesOK();
    void redirectsStayOnAllowedAddresses();
    void aDownloadAddressThatIsNoNetworkAddressIsRefused();
    void slowStalledAndHugeFeedsEndTheCheck_data();
    void slowStalledAndHugeFeedsEndTheCheck();
    void aRedirectLoopIsARedirectError();
    void theWindowOpensInTheMiddleOfTheScreen();
    void installOnTheSimulatedMacIsJournalled();
    void installReplacesACopiedExecutableAndRefusesATamperedOne();
    void downloadsThatDoNotMatchAreRefusedAndDeleted_data();
    void downloadsThatDoNotMatchAreRefusedAndDeleted();
    void cancelledDownloadLeavesNothing();
    void unwritableProgramKeepsTheVerifiedUpdate();
    void canCheckOnlyAfterStartAndBetweenChecks();
    void scheduledChecksAtStartThenDaily();
    void skippedVersionIsNotOfferedByScheduledChecks();
    void automaticDownloadPreparesTheInstall();

private:
    // An updater of the given version, reading the test's settings, started.
    SoftwareUpdater &startUpdater(const QString &runningVersion, Platform *platform = nullptr,
                                  UpdateLimits limits = {});
    void setFeedURL(const QString &url);
    // Runs a user-started check to its end.
    void checkNow();
    QStringList downloads() const;

    // Lives as long as the test object, since HOME names its path throughout; cleanup() empties it
    // between tests.
    QTemporaryDir m_home;
    std::unique_ptr<UpdateFeedFixture> m_feed;
    std::unique_ptr<SimulatedMac> m_mac;
    std::unique_ptr<QTemporaryDir> m_scratch;
    QString m_settings;
    NotingDelegate m_delegate;
    // Declared after the feed, the Mac and the delegate, and before the window, so that members
    // are destroyed in the opposite order of their use: window, updater, then what the updater was
    // given.
    std::unique_ptr<SoftwareUpdater> m_updater;
    std::unique_ptr<UpdateWindow> m_window;
};

void SoftwareUpdaterTest::initTestCase()
{
    // Downloads go to the application data folder under the home folder.
    qputenv("HOME", m_home.path().toUtf8());
    // A feed address inherited from the surrounding shell must not reach the updater under test.
    qunsetenv("TOVALI_UPDATE_FEED");
}

// The feed comes before the settings, which take its address and its public key. The old feed and
// Mac can be replaced here because cleanup() has already destroyed the updater that used them.
void SoftwareUpdaterTest::init()
{
    m_feed = std::make_unique<UpdateFeedFixture>();
    m_mac = simulatedMac("{}");
    m_scratch = std::make_unique<QTemporaryDir>();
    m_settings = m_scratch->filePath(u"updates.ini"_qs);
    m_feed->writeSettings(m_settings);
    m_delegate.calls.clear();
}

// The window goes before the updater it was built on. The home folder is then deleted with its
// downloads and made again under the same path, which HOME still names, so no test sees the files
// of an earlier one.
void SoftwareUpdaterTest::cleanup()
{
    m_window.reset();
    m_updater.reset();
    QDir(m_home.path()).removeRecursively();
    QDir().mkpath(m_home.path());
}

// A null platform means the simulated Mac. The old window and updater are destroyed first, because
// make_unique would otherwise build the new updater while the old one still lived on the same
// settings, and the old window would outlast its updater. The reference returned holds until the
// next call or cleanup().
SoftwareUpdater &SoftwareUpdaterTest::startUpdater(const QString &runningVersion, Platform *platform,
                                                  UpdateLimits limits)
{
    m_window.reset();
    m_updater.reset();
    m_updater = std::make_unique<SoftwareUpdater>(platform ? *platform : *m_mac, m_settings, m_delegate,
                                                  runningVersion, limits);
    m_window = std::make_unique<UpdateWindow>(*m_updater);
    // The window exists before the start, so it is there for the first change of state.
    m_updater->start();
    return *m_updater;
}

// The temporary QSettings writes its file when it is destroyed, at the end of the statement. Call
// this before startUpdater(), so that the new updater finds the address.
void SoftwareUpdaterTest::setFeedURL(const QString &url)
{
    QSettings(m_settings, QSettings::IniFormat).setValue(u"feedURL"_qs, url);
}

// Needs a started updater, since before that canCheckForUpdates() stays false and the wait could
// not be met. A check turns it false at once, and it turns true again when the outcome is known,
// even while the window still waits for an answer.
void SoftwareUpdaterTest::checkNow()
{
    m_updater->checkForUpdates();
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
}

// The file names in the updates folder under the test's home. A folder that was not made gives the
// same empty list as an empty one.
QStringList SoftwareUpdaterTest::downloads() const
{
    return QDir(m_home.filePath(QStringLiteral("Library/Application Support/Tovali/Updates")))
        .entryList(QDir::Files);
}

// Each row gives the running version, the versions in the feed, and the window expected. The two
// rows with 1.9 and 1.10 tell numeric order from text order, in which "1.10" would come before
// "1.9". In the row with several releases the newest stands in the middle, so taking the first or
// the last would fail.
void SoftwareUpdaterTest::userCheckShowsWhatTheFeedOffers_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QStringList>("versions");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("buttons");
    const QStringList offer{u"Skip This Version"_qs, u"Remind Me Later"_qs, u"Install Update"_qs};
    const QString upToDate = u"Tovali is up to date\nVersion %1 is the newest version available."_qs;
    QTest::newRow("newer") << "1.1" << QStringList{u"1.2"_qs}
                           << "A new version of Tovali is available\nTovali 1.2 (build 7) is available; you have 1.1."
                           << offer;
    QTest::newRow("1.10 after 1.9") << "1.9" << QStringList{u"1.10"_qs}
                                    << "A new version of Tovali is available\nTovali 1.10 (build 7) is available; you have 1.9."
                                    << offer;
    QTest::newRow("the newest of several") << "1.1" << QStringList{u"1.2"_qs, u"1.3"_qs, u"1.0"_qs}
                                           << "A new version of Tovali is available\nTovali 1.3 (build 7) is available; you have 1.1."
                                           << offer;
    QTest::newRow("same") << "1.2" << QStringList{u"1.2"_qs} << upToDate.arg(u"1.2") << QStringList{u"OK"_qs};
    QTest::newRow("older") << "1.2" << QStringList{u"1.1"_qs} << upToDate.arg(u"1.2") << QStringList{u"OK"_qs};
    QTest::newRow("1.9 before 1.10") << "1.10" << QStringList{u"1.9"_qs} << upToDate.arg(u"1.10")
                                     << QStringList{u"OK"_qs};
    QTest::newRow("empty feed") << "1.2" << QStringList{} << upToDate.arg(u"1.2") << QStringList{u"OK"_qs};
}

// The answer clicked at the end is buttons[1 % size]: of three buttons, 1 % 3 = 1 gives Remind Me
// Later; of one, 1 % 1 = 0 gives OK.
void SoftwareUpdaterTest::userCheckShowsWhatTheFeedOffers()
{
    QFETCH(QString, running);
    QFETCH(QStringList, versions);
    QFETCH(QString, shown);
    QFETCH(QStringList, buttons);
    QList<Release> releases;
    for (const QString &version : versions)
        releases.append(m_feed->release(version, "program " + version.toUtf8()));
    m_feed->publish(releases);
    startUpdater(running);

    checkNow();
    QCOMPARE(Window::text(), shown);
    QCOMPARE(Window::buttons(), buttons);
    // A check that read the feed counts as done even when it found nothing newer; failed checks
    // leave no date.
    QVERIFY(m_updater->lastCheckDate().has_value());
    // Whatever the window shows, the user's answer closes it and ends the cycle.
    QVERIFY(Window::click(buttons[1 % buttons.size()]));
    QVERIFY(!Window::window());
    QCOMPARE(m_delegate.calls.last(), u"finish"_qs);
    QCOMPARE(m_updater->state().step, Step::idle);
}

// An empty feed column keeps the fixture's own address, and empty served bytes mean that nothing
// is put there, so "missing" asks the local server for a path it does not have. Messages are
// compared by their beginning, as some go on with a reason given by the system or the server.
void SoftwareUpdaterTest::feedProblemsAreShown_data()
{
    QTest::addColumn<QString>("feed");
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<QString>("message");
    // The list is there by name, but it is an object and not an array.
    QTest::newRow("malformed") << "" << QByteArray(R"({"releases": {}})")
                               << "The update feed could not be read: it has no “releases” list.";
    QTest::newRow("missing") << "" << QByteArray() << "The update feed could not be reached: ";
    QTest::newRow("unreachable") << LocalHttpServer::unreachableURL().toString() << QByteArray()
                                 << "The update feed could not be reached: Connection refused.";
    // A file address may name a feed, so this fails in the reading and not as an address that is
    // not allowed.
    QTest::newRow("missing file") << "file:///nonexistent/feed.json" << QByteArray()
                                  << "The update feed could not be reached: ";
    QTest::newRow("not allowed") << "ftp://127.0.0.1/feed.json" << QByteArray()
                                 << "The update feed address ftp://127.0.0.1/feed.json is not allowed";
}

void SoftwareUpdaterTest::feedProblemsAreShown()
{
    QFETCH(QString, feed);
    QFETCH(QByteArray, served);
    QFETCH(QString, message);
    if (!served.isEmpty())
        m_feed->server.serve(QStringLiteral("/feed.json"), served);
    if (!feed.isEmpty())
        setFeedURL(feed);
    startUpdater(u"1.1"_qs);

    checkNow();
    QCOMPARE(m_updater->state().step, Step::checkFailed);
    QVERIFY2(Window::text().startsWith(u"Couldn't check for updates\n"_qs + message), qPrintable(Window::text()));
    QCOMPARE(Window::buttons(), QStringList{u"OK"_qs});
    // With no date kept, a failed check does not pass for a finished one.
    QVERIFY(!m_updater->lastCheckDate());
}

// An unreachable feed is used because its error window has OK as its only button, so Return has
// one thing to press.
void SoftwareUpdaterTest::theWindowComesUpOverTheActiveWindowAndReturnPressesOK()
{
    QWidget asking;
    asking.setGeometry(200, 150, 700, 500);
    asking.show();
    asking.activateWindow();
    // The other window must be active before the check, because the update window takes its place
    // from the active one.
    QVERIFY(QTest::qWaitForWindowActive(&asking));
    setFeedURL(LocalHttpServer::unreachableURL().toString());
    startUpdater(u"1.1"_qs);

    checkNow();
    QWidget *shown = Window::window();
    QVERIFY(shown);
    // Placed before the window manager frames it, so within a frame's width.
    QVERIFY((shown->frameGeometry().center() - asking.frameGeometry().center()).manhattanLength() <= 4);
    QVERIFY(shown->findChild<QPushButton *>("ok")->isDefault());
    shown->activateWindow();
    // The key is sent only once the update window is active, as it would be for a user typing.
    QVERIFY(QTest::qWaitForWindowActive(shown));
    QTest::keyClick(shown, Qt::Key_Return);
    QVERIFY(!Window::window());
    QCOMPARE(m_updater->state().step, Step::idle);
}

// The first redirect stays on the loopback server and is followed to the release. The second leads
// to a plain http address where nothing listens: had it been followed, the message would speak of
// a refused connection and not of an address that is not allowed.
void SoftwareUpdaterTest::redirectsStayOnAllowedAddresses()
{
    m_feed->publish({m_feed->release(u"1.2"_qs, "program")});
    m_feed->server.redirect(u"/moved.json"_qs, m_feed->feedURL());
    // Plain http to an address that is not loopback (0.0.0.0 reaches this machine all the same).
    QUrl elsewhere = LocalHttpServer::unreachableURL();
    elsewhere.setHost(u"0.0.0.0"_qs);
    m_feed->server.redirect(u"/elsewhere.json"_qs, elsewhere);

    setFeedURL(m_feed->server.url(u"/moved.json"_qs).toString());
    startUpdater(u"1.1"_qs);
    checkNow();
    QCOMPARE(m_updater->state().step, Step::available);

    setFeedURL(m_feed->server.url(u"/elsewhere.json"_qs).toString());
    // The address was changed in the settings file, so a new updater is started to read it.
    startUpdater(u"1.1"_qs);
    checkNow();
    QCOMPARE(m_updater->state().message,
             u"The update feed could not be reached: it was sent on to %1, which is not an allowed update "
             "address."_qs.arg(elsewhere.toString()));
}

// A file named by a feed could be a pipe whose opening never returns.
void SoftwareUpdaterTest::aDownloadAddressThatIsNoNetworkAddressIsRefused()
{
    const QString fifo = m_scratch->filePath(u"fifo"_qs);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The release is signed and complete in every other way; its address alone makes the feed
    // unreadable.
    Release release = m_feed->release(u"1.2"_qs, "program 1.2");
    release.url = QUrl::fromLocalFile(fifo);
    m_feed->publish({release});
    // With automatic downloads on, the scheduled check further down would fetch the file without a
    // click.
    startUpdater(u"1.1"_qs).setAutomaticallyDownloads(true);

    checkNow();
    QCOMPARE(Window::text(), u"Couldn't check for updates\nThe update feed could not be read: release 1: its download "
                             "address is not an https or local http address."_qs);
    QVERIFY(Window::click(u"OK"_qs));
    runFor(*m_mac, SoftwareUpdater::firstCheckDelayMs);
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    // One request from the user's check and one from the scheduled check. The second shows that
    // the scheduled check did run, so the empty folder below means something.
    QCOMPARE(m_feed->server.requestCount(u"/feed.json"_qs), 2);
    QCOMPARE(downloads(), QStringList());
}

// The reasons carry the limits in words: 0.5 seconds is the 500 ms deadline set by the test, and 4
// MB is the default size limit, which the huge feed meets.
void SoftwareUpdaterTest::slowStalledAndHugeFeedsEndTheCheck_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("stalled") << "stalled" << "the server stopped answering";
    QTest::newRow("trickling") << "trickling" << "it did not arrive whole within 0.5 seconds";
    QTest::newRow("larger than a feed may be") << "huge" << "it is larger than 4 MB";
}

void SoftwareUpdaterTest::slowStalledAndHugeFeedsEndTheCheck()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    // Built but not published, since each fault serves these bytes in its own way.
    const QByteArray feed = UpdateFeedFixture::feedOf({m_feed->release(u"1.2"_qs, "program 1.2")});
    // Each byte comes before the stall timeout, so only the deadline ends the trickle.
    UpdateLimits limits{.stallMs = 300, .feedDeadlineMs = 500};
    if (fault == u"stalled") {
        // Ten bytes come and the connection then stays open in silence, so the 300 ms stall limit
        // ends the check before the 500 ms deadline.
        m_feed->server.servePart(u"/feed.json"_qs, feed, 10, LocalHttpServer::Ending::hold);
    } else if (fault == u"trickling") {
        // At 100 ms a byte only about five bytes have come when the 500 ms deadline passes.
        m_feed->server.serveSlowly(u"/feed.json"_qs, feed, 100);
    } else {
        // Spaces after the JSON leave it valid, so size is the only fault: the whole is larger
        // than the limit by the length of the feed itself.
        m_feed->server.serve(u"/feed.json"_qs, feed + QByteArray(UpdateLimits().feedBytes, ' '));
        // Back to the default limits, so that a short deadline cannot end the large transfer first
        // with another reason.
        limits = {};
    }
    startUpdater(u"1.1"_qs, nullptr, limits);

    checkNow();
    QCOMPARE(Window::text(), u"Couldn't check for updates\nThe update feed could not be reached: %1."_qs.arg(reason));
    QVERIFY(m_updater->canCheckForUpdates());
}

// The feed itself is sound, so the check succeeds and the loop is met only when the download
// starts: /loop leads to /loop2, which leads back.
void SoftwareUpdaterTest::aRedirectLoopIsARedirectError()
{
    Release release = m_feed->release(u"1.2"_qs, "program 1.2");
    release.url = m_feed->server.url(u"/loop"_qs);
    m_feed->server.redirect(u"/loop"_qs, m_feed->server.url(u"/loop2"_qs));
    m_feed->server.redirect(u"/loop2"_qs, release.url);
    m_feed->publish({release});
    startUpdater(u"1.1"_qs);

    checkNow();
    QVERIFY(Window::click(u"Install Update"_qs));
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    QCOMPARE(Window::text(), u"Update failed\nThe update could not be downloaded: it was sent on too many "
                             "times (a redirect loop)."_qs);
    // A download that failed before its first byte leaves no empty file either.
    QCOMPARE(downloads(), QStringList());
}

// No other window of the test is active here, so the update window takes the middle of the
// screen's free area, with its whole frame inside. The 2 pixels of tolerance leave room for
// centres rounded to whole pixels.
void SoftwareUpdaterTest::theWindowOpensInTheMiddleOfTheScreen()
{
    m_feed->publish({m_feed->release(u"1.2"_qs, "program 1.2")});
    startUpdater(u"1.1"_qs);

    checkNow();
    const QWidget *window = Window::window();
    QVERIFY(window);
    const QRect area = window->screen()->availableGeometry();
    QVERIFY2(area.contains(window->frameGeometry()), qPrintable(QDebug::toString(window->frameGeometry())));
    QVERIFY2((window->geometry().center() - area.center()).manhattanLength() <= 2,
             qPrintable(QDebug::toString(window->geometry())));
}

void SoftwareUpdaterTest::installOnTheSimulatedMacIsJournalled()
{
    m_feed->publish({m_feed->release(u"1.2"_qs, "program 1.2")});
    startUpdater(u"1.1"_qs);
    checkNow();

    QStringList progress;
    // Connected after the check, so only the changes made by the install are noted, and of those
    // only the ones with the progress text on show.
    connect(m_updater.get(), &SoftwareUpdater::stateChanged, this, [&progress] {
        if (QWidget *window = Window::window(); window && window->findChild<QLabel *>(u"progressText"_qs)->isVisible())
            progress.append(Window::text() + u'\n' + window->findChild<QLabel *>(u"progressText"_qs)->text());
    });
    QVERIFY(Window::click(u"Install Update"_qs));
    // No new check can start from the click until the install has ended.
    QVERIFY(!m_updater->canCheckForUpdates());
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    // "program 1.2" is 11 bytes long; the window shows the count once at the start and once at the
    // end.
    QCOMPARE(progress, (QStringList{u"Downloading Tovali 1.2…\n0 bytes of 11 bytes"_qs,
                                    u"Downloading Tovali 1.2…\n11 bytes of 11 bytes"_qs}));
    QCOMPARE(Window::text(), u"Tovali 1.2 is installed\nRelaunch Tovali to start using it."_qs);
    QCOMPARE(Window::buttons(), (QStringList{u"Later"_qs, u"Relaunch"_qs}));
    const QString saved =
        m_home.filePath(u"Library/Application Support/Tovali/Updates/Tovali-1.2"_qs);
    // The simulated Mac does not replace a file but notes the version and the path it was given.
    // The saved download is gone afterwards.
    QCOMPARE(m_mac->journal(), QStringList{u"install 1.2 from "_qs + saved});
    QCOMPARE(downloads(), QStringList());
    // There is no "finish" yet: the cycle stays open until the user answers the window that offers
    // the relaunch.
    QCOMPARE(m_delegate.calls, (QStringList{u"show 1.2"_qs, u"attend 1.2"_qs}));

    QVERIFY(Window::click(u"Relaunch"_qs));
    // The simulated platform relaunches the running program, which here is the test itself.
    QCOMPARE(m_mac->journal().last(), u"command "_qs + QCoreApplication::applicationFilePath());
    QVERIFY(!Window::window());
    QCOMPARE(m_delegate.calls.last(), u"finish"_qs);
}

void SoftwareUpdaterTest::installReplacesACopiedExecutableAndRefusesATamperedOne()
{
    // The running program is a copy of true; its update is false.
    const QString program = m_scratch->filePath(u"tovali"_qs);
    const QString app = m_scratch->filePath(u"tovali-app"_qs);
    QVERIFY(QFile::copy(u"/bin/true"_qs, program));
    QVERIFY(QFile::copy(u"/bin/true"_qs, app));
    const QByteArray newVersion = fileContents(u"/bin/false"_qs);
    QVERIFY(!newVersion.isEmpty());
    // The archive's names must match the keys given to HostProgramPlatform, which turn them into
    // the two files to replace.
    const QByteArray update = programArchive({{u"tovali"_qs, newVersion}, {u"tovali-app"_qs, newVersion}});
    QVERIFY(!update.isEmpty());
    HostProgramPlatform platform(*m_mac, program, app);
    m_feed->publish({m_feed->release(u"1.2"_qs, update)});
    startUpdater(u"1.1"_qs, &platform);

    checkNow();
    QVERIFY(Window::click(u"Install Update"_qs));
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    QCOMPARE(m_updater->state().step, Step::installed);
    QCOMPARE(fileContents(program), newVersion);
    QCOMPARE(fileContents(app), newVersion);
    // true exits with 0 and false with 1, so a 1 shows that the file was replaced and can still be
    // run.
    QCOMPARE(QProcess::execute(program, {}), 1);
    // The old program is kept as a backup after the install; the relaunch below removes it.
    QVERIFY(QFile::exists(ExecutableInstaller::backupPath(program)));
    QVERIFY(Window::click(u"Relaunch"_qs));
    // The relaunch is the only entry: the real installer replaced the files, so the simulated Mac
    // noted no install.
    QCOMPARE(m_mac->journal(), QStringList{u"command "_qs + program});
    QVERIFY(!QFile::exists(ExecutableInstaller::backupPath(program)));

    // A download that is not what the key signed is never installed.
    Release tampered = m_feed->release(u"1.3"_qs, "#!/bin/sh\necho tampered\n");
    tampered.signature = m_feed->sign(fileContents(u"/bin/true"_qs));
    m_feed->publish({tampered});
    startUpdater(u"1.2"_qs, &platform);
    checkNow();
    QVERIFY(Window::click(u"Install Update"_qs));
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    QCOMPARE(Window::text(), u"Update failed\nThe update was refused and deleted: its signature does not match."_qs);
    QCOMPARE(fileContents(program), newVersion);
    QCOMPARE(fileContents(app), newVersion);
    QCOMPARE(downloads(), QStringList());
}

// The figures follow from "program 1.2", which is 11 bytes long: the feed announces 11 except in
// the "shorter" row, where it says 20, and the truncated answer stops after 4.
void SoftwareUpdaterTest::downloadsThatDoNotMatchAreRefusedAndDeleted_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("longer than announced") << "longer" << "it is longer than the 11 bytes the feed gives";
    QTest::newRow("shorter than announced") << "shorter" << "it is 11 bytes long, not the 20 bytes the feed gives";
    QTest::newRow("truncated") << "truncated" << "it is 4 bytes long, not the 11 bytes the feed gives";
    QTest::newRow("wrong signature") << "signature" << "its signature does not match";
    QTest::newRow("signed by another key") << "key" << "its signature does not match";
}

// The release is made first, with the right length and signature, and one thing is then spoiled:
// either what the server sends or what the entry says. "longer" sends 100011 bytes against the 11
// announced. "signature" signs another text of the same length, so the length check cannot catch
// it, and "key" signs the right text with the key pair of a second fixture.
void SoftwareUpdaterTest::downloadsThatDoNotMatchAreRefusedAndDeleted()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QByteArray program = "program 1.2";
    Release release = m_feed->release(u"1.2"_qs, program);
    if (fault == u"longer")
        m_feed->server.serve(u"/Tovali-1.2"_qs, program + QByteArray(100000, 'x'));
    else if (fault == u"shorter")
        release.length = 20;
    else if (fault == u"truncated")
        m_feed->server.servePart(u"/Tovali-1.2"_qs, program, 4, LocalHttpServer::Ending::close);
    else if (fault == u"signature")
        release.signature = m_feed->sign("program 1.3");
    else
        release.signature = UpdateFeedFixture().sign(program);
    // Published only now, because the feed is a copy of the release as it stands at this call.
    m_feed->publish({release});
    startUpdater(u"1.1"_qs);

    checkNow();
    QVERIFY(Window::click(u"Install Update"_qs));
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    QCOMPARE(Window::text(), u"Update failed\nThe update was refused and deleted: %1."_qs.arg(reason));
    QCOMPARE(downloads(), QStringList());
    // An empty journal shows that the installer was not reached.
    QCOMPARE(m_mac->journal(), QStringList());
}

void SoftwareUpdaterTest::cancelledDownloadLeavesNothing()
{
    const QByteArray program = "program 1.2";
    m_feed->publish({m_feed->release(u"1.2"_qs, program)});
    // Takes the place of the full answer set up by release(). The server sends 4 of the 11 bytes
    // and holds the connection, so the download cannot end before Cancel is clicked.
    m_feed->server.servePart(u"/Tovali-1.2"_qs, program, 4, LocalHttpServer::Ending::hold);
    startUpdater(u"1.1"_qs);
    checkNow();
    QVERIFY(Window::click(u"Install Update"_qs));
    // Waits until the partial data has arrived, so that the cancel has something to clean up.
    processEventsUntil([this] { return m_updater->state().received == 4; });

    QVERIFY(Window::click(u"Cancel"_qs));
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    QCOMPARE(m_updater->state().step, Step::idle);
    QVERIFY(!Window::window());
    QCOMPARE(downloads(), QStringList());
    // The click on Install Update counts as attending to the update; the cancel ends the cycle.
    QCOMPARE(m_delegate.calls, (QStringList{u"show 1.2"_qs, u"attend 1.2"_qs, u"finish"_qs}));
}

void SoftwareUpdaterTest::unwritableProgramKeepsTheVerifiedUpdate()
{
    // A program file in a folder that does not exist cannot be replaced, even by root.
    HostProgramPlatform platform(*m_mac, m_scratch->filePath(u"missing/tovali"_qs),
                                 m_scratch->filePath(u"missing/tovali-app"_qs));
    m_feed->publish({m_feed->release(u"1.2"_qs, "program 1.2")});
    startUpdater(u"1.1"_qs, &platform);
    checkNow();
    QVERIFY(Window::click(u"Install Update"_qs));
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });

    const QString saved = m_home.filePath(u"Library/Application Support/Tovali/Updates/Tovali-1.2"_qs);
    QCOMPARE(Window::text(), u"Tovali 1.2 was downloaded but not installed\nTovali cannot replace its own "
                             "program file here. The verified update was saved to %1."_qs.arg(saved));
    // The saved file is the whole download, and it is made executable so that the user can put it
    // in place by hand.
    QCOMPARE(fileContents(saved), QByteArray("program 1.2"));
    QVERIFY(QFileInfo(saved).isExecutable());
    QVERIFY(Window::click(u"OK"_qs));
    // Closing the window must not delete the file, since the message has just told the user where
    // it is.
    QVERIFY(QFile::exists(saved));
}

// Builds the updater and the window itself, as startUpdater() would already have called start()
// and hidden the state before it.
void SoftwareUpdaterTest::canCheckOnlyAfterStartAndBetweenChecks()
{
    m_feed->publish({});
    m_updater = std::make_unique<SoftwareUpdater>(*m_mac, m_settings, m_delegate, u"1.1"_qs);
    m_window = std::make_unique<UpdateWindow>(*m_updater);
    QList<bool> told;
    connect(m_updater.get(), &SoftwareUpdater::canCheckForUpdatesChanged, this,
            [&told](bool can) { told.append(can); });

    QVERIFY(!m_updater->canCheckForUpdates());
    // Ignored before the start: the state stays idle and no request is sent.
    m_updater->checkForUpdates();
    QCOMPARE(m_updater->state().step, Step::idle);

    m_updater->start();
    QVERIFY(m_updater->canCheckForUpdates());
    m_updater->checkForUpdates();
    QVERIFY(!m_updater->canCheckForUpdates());
    // A second request while one runs changes nothing.
    m_updater->checkForUpdates();
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    // checkForUpdates() was called three times, but only the first call after the start reached
    // the feed.
    QCOMPARE(m_feed->server.requestCount(u"/feed.json"_qs), 1);
    // True at the start, false when the check begins, true when it ends; the ignored calls send no
    // signal.
    QCOMPARE(told, (QList<bool>{true, false, true}));
}

// The clock is virtual, so a whole day passes at once and the due times can be tested to the
// millisecond, just before and at each one.
void SoftwareUpdaterTest::scheduledChecksAtStartThenDaily()
{
    m_feed->publish({});
    VirtualClock &clock = *m_mac->virtualClock();
    const qint64 start = clock.now();
    startUpdater(u"1.1"_qs);
    // The time is counted from the start and not from the last call, so the clock moves only by
    // what is still missing. A check that falls due then ends in the event loop before the
    // requests are counted.
    const auto checksAfter = [&](qint64 ms) {
        runFor(*m_mac, ms - (clock.now() - start));
        processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
        return m_feed->server.requestCount(u"/feed.json"_qs);
    };

    QCOMPARE(checksAfter(SoftwareUpdater::firstCheckDelayMs - 1), 0);
    QCOMPARE(checksAfter(SoftwareUpdater::firstCheckDelayMs), 1);
    QCOMPARE(checksAfter(SoftwareUpdater::firstCheckDelayMs + SoftwareUpdater::checkIntervalMs - 1), 1);
    QCOMPARE(checksAfter(SoftwareUpdater::firstCheckDelayMs + SoftwareUpdater::checkIntervalMs), 2);
    // Finding nothing, a scheduled check shows nothing.
    QVERIFY(!Window::window());
    // Each of the two checks closes its own cycle, although nothing was shown.
    QCOMPARE(m_delegate.calls, (QStringList{u"finish"_qs, u"finish"_qs}));

    m_updater->setAutomaticallyChecks(false);
    // Turning the checks off also removes the one already waiting on the clock.
    QVERIFY(!clock.hasPending());
    m_updater->setAutomaticallyChecks(true);
    // The time passed so far plus the first delay means one first delay from now: turning the
    // checks on again starts the schedule afresh and does not wait a whole day.
    QCOMPARE(checksAfter(clock.now() - start + SoftwareUpdater::firstCheckDelayMs), 3);
}

// Skipping holds for scheduled checks and for that version alone. The test goes through four
// checks: the user's, a scheduled one that stays silent, the user's again, and a scheduled one
// that finds a newer release.
void SoftwareUpdaterTest::skippedVersionIsNotOfferedByScheduledChecks()
{
    m_feed->publish({m_feed->release(u"1.2"_qs, "program 1.2")});
    startUpdater(u"1.1"_qs);
    checkNow();
    QVERIFY(Window::click(u"Skip This Version"_qs));
    QVERIFY(!Window::window());

    runFor(*m_mac, SoftwareUpdater::firstCheckDelayMs);
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    // The second request shows that the scheduled check ran and kept silent because of the skip,
    // not because it had not come due.
    QCOMPARE(m_feed->server.requestCount(u"/feed.json"_qs), 2);
    QVERIFY(!Window::window());

    // The user may still ask for it, and a newer version is offered again.
    checkNow();
    QCOMPARE(m_updater->state().release->version, u"1.2"_qs);
    QVERIFY(Window::click(u"Remind Me Later"_qs));
    // Replaces the feed, which now lists 1.3 alone.
    m_feed->publish({m_feed->release(u"1.3"_qs, "program 1.3")});
    runFor(*m_mac, SoftwareUpdater::checkIntervalMs);
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    QCOMPARE(m_updater->state().release->version, u"1.3"_qs);
    // The lone "finish" after the first three entries is the silent scheduled check. The last
    // cycle has no "finish", as its window is still open.
    QCOMPARE(m_delegate.calls, (QStringList{u"show 1.2"_qs, u"attend 1.2"_qs, u"finish"_qs, u"finish"_qs,
                                            u"show 1.2"_qs, u"attend 1.2"_qs, u"finish"_qs,
                                            u"show 1.3 scheduled"_qs}));
}

void SoftwareUpdaterTest::automaticDownloadPreparesTheInstall()
{
    m_feed->publish({m_feed->release(u"1.2"_qs, "program 1.2")});
    startUpdater(u"1.1"_qs).setAutomaticallyDownloads(true);
    runFor(*m_mac, SoftwareUpdater::firstCheckDelayMs);
    // The updater can check again once the download is stored and waits for the user.
    processEventsUntil([this] { return m_updater->canCheckForUpdates(); });
    QCOMPARE(m_feed->server.requestCount(u"/Tovali-1.2"_qs), 1);
    QCOMPARE(downloads(), QStringList{u"Tovali-1.2"_qs});

    QVERIFY(Window::click(u"Install Update"_qs));
    // Compared straight after the click, with no wait: the file is already there, so the install
    // happens within the click.
    QCOMPARE(m_updater->state().step, Step::installed);
    // Still one request, so the install used the stored file, which is deleted afterwards.
    QCOMPARE(m_feed->server.requestCount(u"/Tovali-1.2"_qs), 1);
    QCOMPARE(downloads(), QStringList());
}

// The tests show real widgets, so they need an application with a display.
QTEST_MAIN(SoftwareUpdaterTest)
#include "tst_softwareupdater.moc"
