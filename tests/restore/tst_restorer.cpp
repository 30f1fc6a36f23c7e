#include "core/VirtualClock.h"
#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "platform/sim/SimulatedMac.h"
#include "restore/Restorer.h"
#include "support/SimWorld.h"
#include "support/TaskRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The restore run in process, where a test can step in while it waits.
class RestorerTest : public QObject {
    Q_OBJECT

private slots:
    void cancellingMidWaitSkipsTheRestAndGoesBack();
    void aSecondRestoreWhileRunningChangesNothing();
    void everyReportLineGoesToTheSystemLog();
    void withoutPermissionNothingRuns();
    void aWaitNeverTakesAWindowOfAnotherItem();
    void aWaitLeavesAnOldWindowOnAnotherDesktop();
    void aWaitWakesWhenAWindowAppears();
};

namespace {

// Three desktops, the user on desktop 1. Mute never opens a window; Browser opens one.
QByteArray world(bool trusted = true)
{
    QJsonObject world = QJsonDocument::fromJson(R"({
      "displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
                    "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
      "apps": [
        {"bundleID": "com.example.Browser", "name": "Browser"},
        {"bundleID": "com.example.Mute", "name": "Mute", "opensWindows": false}
      ]
    })").object();
    world.insert("accessibilityTrusted", trusted);
    return QJsonDocument(world).toJson();
}

LaunchItem app(const QString &bundleID)
{
    LaunchItem item;
    item.kind = ItemKind::app;
    item.appBundleID = bundleID;
    return item;
}

// A store on a throw-away file, holding desktop 1 empty and desktop 2 with the items.
struct Fixture {
    explicit Fixture(const QList<LaunchItem> &itemsOnDesktop2, bool trusted = true)
        : mac(simulatedMac(world(trusted)))
        , desktops(*mac)
        , store(*mac, folder.filePath("layout.json"))
        , restorer(*mac, desktops, store)
    {
        store.setDesktops({DesktopConfig{QUuid::createUuid(), "One", {}},
                           DesktopConfig{QUuid::createUuid(), "Two", itemsOnDesktop2}});
        restorer.onProgress = [this](const std::optional<QString> &text) { progress.append(text); };
    }

    QTemporaryDir folder;
    std::unique_ptr<SimulatedMac> mac;
    MacDesktops desktops;
    Store store;
    Restorer restorer;
    QList<std::optional<QString>> progress;
};

QJsonObject worldNow(SimulatedMac &mac) { return QJsonDocument::fromJson(mac.worldJson()).object(); }

} // namespace

void RestorerTest::cancellingMidWaitSkipsTheRestAndGoesBack()
{
    Fixture fixture({app("com.example.Mute"), app("com.example.Browser")});
    VirtualClock &clock = *fixture.mac->virtualClock();
    const qint64 start = clock.now();
    // Well inside the 40 s wait for Mute's window.
    clock.callAfter(3000, [&] { fixture.restorer.cancelRequested = true; });

    runToEnd(clock, fixture.restorer.restore(std::nullopt));

    QCOMPARE(fixture.restorer.report(), (QList<ReportLine>{{"Cancelled.", false}}));
    QVERIFY(!fixture.restorer.isRunning());
    const QStringList journal = fixture.mac->journal();
    QVERIFY(!journal.filter("launch com.example.Mute").isEmpty());
    QVERIFY(journal.filter("com.example.Browser").isEmpty());
    // The wait noticed at its next turn, and the run went back to desktop 1.
    QVERIFY(clock.now() - start < 6000);
    QCOMPARE(worldNow(*fixture.mac).value("activeSpace").toInt(), 1);
    QVERIFY(!fixture.progress.contains(std::optional<QString>("Checking window placement…")));
    QCOMPARE(fixture.progress.last(), std::optional<QString>());
}

void RestorerTest::aSecondRestoreWhileRunningChangesNothing()
{
    Fixture fixture({app("com.example.Browser")});
    VirtualClock &clock = *fixture.mac->virtualClock();
    QCoro::Task<> first = fixture.restorer.restore(std::nullopt);
    QVERIFY(fixture.restorer.isRunning());
    const auto progressSoFar = fixture.progress;
    const auto reportSoFar = fixture.restorer.report();
    QSignalSpy reportChanges(&fixture.restorer, &Restorer::reportChanged);

    runToEnd(clock, fixture.restorer.restore(2));

    QCOMPARE(fixture.progress, progressSoFar);
    QCOMPARE(fixture.restorer.report(), reportSoFar);
    QCOMPARE(reportChanges.size(), 0);
    QVERIFY(fixture.restorer.isRunning());

    runToEnd(clock, std::move(first));
    QCOMPARE(fixture.restorer.report(), (QList<ReportLine>{{"Two: opened Browser.", false}}));
}

void RestorerTest::everyReportLineGoesToTheSystemLog()
{
    Fixture fixture({app("com.example.Browser"), app("com.example.Gone")});

    runToEnd(*fixture.mac->virtualClock(), fixture.restorer.restore(std::nullopt));

    const QList<ReportLine> expected{{"Two: opened Browser.", false},
                                     {"App com.example.Gone isn't installed.", true},
                                     {"Two: no window found for com.example.Gone.", true}};
    QCOMPARE(fixture.restorer.report(), expected);
    QCOMPARE(fixture.restorer.problems(), expected.mid(1));
    QStringList logged;
    for (const ReportLine &line : expected)
        logged.append("[Tovali] " + line.text);
    QCOMPARE(fixture.mac->systemLogLines(), logged);
}

void RestorerTest::withoutPermissionNothingRuns()
{
    Fixture fixture({app("com.example.Browser")}, false);
    QSignalSpy running(&fixture.restorer, &Restorer::isRunningChanged);

    runToEnd(*fixture.mac->virtualClock(), fixture.restorer.restore(std::nullopt));

    QCOMPARE(fixture.restorer.report().size(), 1);
    QVERIFY(fixture.restorer.report().first().isProblem);
    QCOMPARE(running.size(), 0);
    QVERIFY(fixture.progress.isEmpty());
    QVERIFY(fixture.mac->systemLogLines().isEmpty());
    QVERIFY(fixture.mac->journal().isEmpty());
}

// Desktop 2 wants Browser twice. Launching the running Browser again opens nothing, so the
// second wait may only see the window the first item already has.
void RestorerTest::aWaitNeverTakesAWindowOfAnotherItem()
{
    Fixture fixture({app("com.example.Browser"), app("com.example.Browser")});
    AppSettings settings;
    settings.windowTimeout = 2;
    fixture.store.setSettings(settings);

    runToEnd(*fixture.mac->virtualClock(), fixture.restorer.restore(std::nullopt));

    QCOMPARE(fixture.restorer.report(),
             (QList<ReportLine>{{"Two: opened Browser.", false},
                                {"Two: gave up waiting for Browser after 2s.", true},
                                {"Two: no window found for Browser.", true}}));
}

// Starting Term for desktop 2's item, which waits for a window titled "htop", brings Term's
// first window along. On desktop 3 that old window is only a weak fit for the Term item and
// sits elsewhere: the wait must hold out for a new window rather than take it.
void RestorerTest::aWaitLeavesAnOldWindowOnAnotherDesktop()
{
    const auto mac = simulatedMac(R"({
      "displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
                    "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
      "apps": [{"bundleID": "com.example.Term", "name": "Term", "newWindowTitle": "~ — zsh"}]
    })");
    QTemporaryDir folder;
    Store store(*mac, folder.filePath("layout.json"));
    LaunchItem htop = app("com.example.Term");
    htop.match = "htop";
    store.setDesktops({DesktopConfig{QUuid::createUuid(), "One", {}},
                       DesktopConfig{QUuid::createUuid(), "Two", {htop}},
                       DesktopConfig{QUuid::createUuid(), "Three", {app("com.example.Term")}}});
    AppSettings settings;
    settings.windowTimeout = 3;
    settings.moveMisplacedWindows = false;
    store.setSettings(settings);
    MacDesktops desktops(*mac);
    Restorer restorer(*mac, desktops, store);

    runToEnd(*mac->virtualClock(), restorer.restore(std::nullopt));

    QCOMPARE(restorer.report(),
             (QList<ReportLine>{{"Two: gave up waiting for Term after 3s.", true},
                                {"Three: gave up waiting for Term after 3s.", true},
                                {"Two: no window found for Term.", true},
                                {"Three: Term is on another desktop (moving disabled).", false}}));
}

// The wait looks again as soon as a window appears, not at its next 0.6 s turn; what it finds
// and reports is what the turns find.
void RestorerTest::aWaitWakesWhenAWindowAppears()
{
    const QList<LaunchItem> items{app("com.example.Browser"), app("com.example.Mute")};
    Fixture polled(items);
    polled.desktops.blockSignals(true);
    Fixture woken(items);

    const auto run = [](Fixture &fixture) {
        VirtualClock &clock = *fixture.mac->virtualClock();
        const qint64 start = clock.now();
        runToEnd(clock, fixture.restorer.restore(std::nullopt));
        return clock.now() - start;
    };
    const qint64 polledMs = run(polled);
    const qint64 wokenMs = run(woken);

    QCOMPARE(woken.restorer.report(), polled.restorer.report());
    QCOMPARE(woken.progress, polled.progress);
    QCOMPARE(woken.mac->journal(), polled.mac->journal());
    // Browser's window comes 0.7 s after the launch: seen then, not at the 1.2 s turn.
    QCOMPARE(polledMs - wokenMs, 500);
}

QTEST_GUILESS_MAIN(RestorerTest)
#include "tst_restorer.moc"
