// The setup checks against simulated Macs: the five conditions, the step list, the shared
// refresh timer and the actions that fix each condition.
#include "support/RecordingShell.h"
#include "app/SetupChecks.h"
#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "support/SimWorld.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A Mac with the checks over it, recording what they would have shown or quit.
struct Setup {
    explicit Setup(const QByteArray &world)
        : mac(simulatedMac(world))
        , desktops(*mac)
        , store(*mac, folder.filePath("layout.json"))
        , checks(*mac, desktops, store, shell)
    {
    }

    std::unique_ptr<SimulatedMac> mac;
    MacDesktops desktops;
    QTemporaryDir folder;
    Store store;
    RecordingShell shell;
    SetupChecks checks;
};

const QString hint = QStringLiteral("\n\nYou can drag Tovali into your Applications folder in Finder instead, then "
                                    "open it from there.");

} // namespace

class SetupChecksTest : public QObject {
    Q_OBJECT

private slots:
    void conditionsAreReadFromTheSystem_data()
    {
        QTest::addColumn<QByteArray>("world");
        QTest::addColumn<SetupState>("state");
        // A missing "mru-spaces" means the Dock reorders desktops.
        QTest::newRow("defaults") << QByteArray("{}") << SetupState{true, false, true, false, true};
        QTest::newRow("all granted")
            << QByteArray(R"({"preferences": {"com.apple.dock": {"mru-spaces": false}},
                              "program": {"loginItem": true}})")
            << SetupState{true, true, true, true, true};
        QTest::newRow("reordering on") << QByteArray(R"({"preferences": {"com.apple.dock": {"mru-spaces": true}}})")
                                       << SetupState{true, false, true, false, true};
        QTest::newRow("reordering a text")
            << QByteArray(R"({"preferences": {"com.apple.dock": {"mru-spaces": "false"}}})")
            << SetupState{true, false, true, false, true};
        QTest::newRow("untrusted, downloaded, a shortcut off")
            << QByteArray(R"({"accessibilityTrusted": false, "program": {"path": "/Users/me/Downloads/Tovali.app"},
                              "preferences": {"com.apple.symbolichotkeys": {"AppleSymbolicHotKeys":
                                  {"79": {"enabled": false}}}}})")
            << SetupState{false, false, false, false, false};
    }
    void conditionsAreReadFromTheSystem()
    {
        QFETCH(QByteArray, world);
        QFETCH(SetupState, state);
        Setup setup(world);
        QCOMPARE(setup.checks.state(), state);
    }

    void stepListShowsTheMoveOnlyOutsideApplications()
    {
        const QList<SetupStep> installed = setupSteps({true, false, true, false, true});
        QStringList titles;
        for (const SetupStep &step : installed)
            titles.append(step.title);
        QCOMPARE(titles, (QStringList{"Allow Accessibility access", "Keep desktops in a fixed order",
                                      "Desktop switching shortcuts", "Open at login"}));
        QCOMPARE(installed[0].detail, "Granted. Tovali can see your windows and switch desktops.");
        QVERIFY(installed[0].done && installed[0].required);
        QVERIFY(!installed[1].done && !installed[1].required);
        QCOMPARE(installed[1].actionTitle, "Turn Off Reordering");

        const QList<SetupStep> downloaded = setupSteps({true, true, true, true, false});
        QCOMPARE(downloaded.size(), 5);
        QCOMPARE(downloaded[0].title, "Move Tovali to Applications");
        QCOMPARE(downloaded[0].symbol, "folder");
        QVERIFY(!downloaded[0].done && downloaded[0].required);
        QCOMPARE(downloaded[0].action, SetupAction::moveToApplications);
        QCOMPARE(downloaded[4].detail, "Tovali starts when you log in.");

        // Desktops that answer plain requests: nothing to grant, order or turn on.
        QCOMPARE(setupSteps({true, true, true, false, true, false}).size(), 1);
        QCOMPARE(setupSteps({true, true, true, false, false, false}).size(), 2);
    }

    void applicationsFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("system folder") << "/Applications/Tovali.app" << true;
        QTest::newRow("home folder") << "/Users/me/Applications/Tovali.app" << true;
        QTest::newRow("neighbour of the system folder") << "/Applications2/Tovali.app" << false;
        QTest::newRow("neighbour of the home folder") << "/Users/me/Applications2/Tovali.app" << false;
        QTest::newRow("the folder itself") << "/Applications" << false;
        QTest::newRow("downloads") << "/Users/me/Downloads/Tovali.app" << false;
        QTest::newRow("another home") << "/Users/you/Applications/Tovali.app" << false;
    }
    void applicationsFolders()
    {
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QCOMPARE(SetupChecks::isInApplications(path, "/Users/me"), inside);
    }

    void checklistsShareOneRefreshTimer()
    {
        Setup setup("{}");
        QSignalSpy refreshes(&setup.checks, &SetupChecks::accessibilityChanged);
        setup.checks.startWatching();
        setup.checks.startWatching();
        QCOMPARE(setup.checks.watchers(), 2);
        QCOMPARE(refreshes.size(), 2);
        runFor(*setup.mac, 1000);
        QCOMPARE(refreshes.size(), 3);

        setup.checks.stopWatching();
        runFor(*setup.mac, 2500);
        QCOMPARE(refreshes.size(), 5);
        setup.checks.stopWatching();
        QVERIFY(!setup.checks.isRefreshing());
        runFor(*setup.mac, 5000);
        QCOMPARE(refreshes.size(), 5);
    }

    void stopWithoutStartLeavesNoWatchers()
    {
        Setup setup("{}");
        setup.checks.stopWatching();
        QCOMPARE(setup.checks.watchers(), 0);
        setup.checks.startWatching();
        QCOMPARE(setup.checks.watchers(), 1);
        QVERIFY(setup.checks.isRefreshing());
    }

    void movingToApplications_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("journal");
        const QString relaunch = R"(command /bin/sh -c 'sleep 1; /usr/bin/open "$0"' /Applications/Tovali.app)";
        QTest::newRow("download") << "/Users/me/Downloads/Tovali.app"
                                  << QStringList{"trash /Applications/Tovali.app",
                                                 "copy /Users/me/Downloads/Tovali.app /Applications/Tovali.app",
                                                 "trash /Users/me/Downloads/Tovali.app", relaunch};
        QTest::newRow("disk image") << "/Volumes/Tovali/Tovali.app"
                                    << QStringList{"trash /Applications/Tovali.app",
                                                   "copy /Volumes/Tovali/Tovali.app /Applications/Tovali.app",
                                                   relaunch};
        QTest::newRow("translocated") << "/private/var/folders/x/AppTranslocation/1F/d/Tovali.app/"
                                      << QStringList{"trash /Applications/Tovali.app",
                                                     "copy /private/var/folders/x/AppTranslocation/1F/d/Tovali.app "
                                                     "/Applications/Tovali.app",
                                                     relaunch};
    }
    void movingToApplications()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, journal);
        // An older copy is installed; it goes to the Trash before the new copy is made.
        Setup setup(QStringLiteral(R"({"apps": [{"bundleID": "com.tovali", "name": "Tovali"}],
                                       "program": {"path": "%1"}})")
                        .arg(source)
                        .toUtf8());
        setup.checks.moveToApplications();
        QCOMPARE(setup.mac->journal(), journal);
        QCOMPARE(setup.mac->programFiles().location(), "/Applications/Tovali.app");
        QVERIFY(QFileInfo::exists(setup.store.fileURL()));
        QCOMPARE(setup.shell.quits, 1);
        QVERIFY(setup.shell.alerts.isEmpty());
    }

    void failedCopyShowsWhyAndKeepsRunning()
    {
        Setup setup(R"({"apps": [{"bundleID": "com.tovali", "name": "Tovali"}],
                        "program": {"path": "/Users/me/Downloads/Tovali.app", "copyError": "The volume is full."}})");
        setup.checks.moveToApplications();
        QCOMPARE(setup.shell.alerts,
                 (QList<Alert>{{"Couldn't move Tovali to Applications", "The volume is full." + hint}}));
        QCOMPARE(setup.mac->journal(), QStringList{"trash /Applications/Tovali.app"});
        QCOMPARE(setup.shell.quits, 0);
        QVERIFY(!QFileInfo::exists(setup.store.fileURL()));
    }

    void programAlreadyInPlaceIsNotTrashed()
    {
        Setup setup("{}");
        setup.checks.moveToApplications();
        QVERIFY(setup.mac->journal().isEmpty());
        QCOMPARE(setup.shell.quits, 0);
    }

    void loginItem()
    {
        Setup setup("{}");
        QSignalSpy changed(&setup.checks, &SetupChecks::openAtLoginChanged);
        setup.checks.perform(SetupAction::turnOnOpenAtLogin);
        QVERIFY(setup.checks.openAtLogin());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(setup.mac->journal(), QStringList{"login on"});

        Setup failing(R"({"program": {"loginItemError": "Operation not permitted."}})");
        failing.checks.setOpenAtLogin(true);
        QCOMPARE(failing.shell.alerts, (QList<Alert>{{"Operation not permitted.", {}}}));
        QVERIFY(!failing.checks.openAtLogin());
    }

    void reorderingIsReadAgainASecondAfterTurningItOff()
    {
        Setup setup("{}");
        setup.checks.turnOffReordering();
        QVERIFY(!setup.checks.fixedDesktopOrder());
        QCOMPARE(setup.mac->journal(), QStringList{"command /usr/bin/killall Dock"});
        runFor(*setup.mac, 999);
        QVERIFY(!setup.checks.fixedDesktopOrder());
        runFor(*setup.mac, 1);
        QVERIFY(setup.checks.fixedDesktopOrder());
    }

    void settingsPanesOpenTheirAddresses()
    {
        Setup setup("{}");
        setup.checks.openAccessibilitySettings();
        setup.checks.openKeyboardSettings();
        QCOMPARE(setup.mac->callCounts().value("promptForTrust"), 1);
        const QStringList journal = setup.mac->journal();
        QCOMPARE(journal.size(), 2);
        QVERIFY(journal[0].startsWith(
            "open x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
        QVERIFY(journal[1].startsWith("open x-apple.systempreferences:com.apple.Keyboard-Settings.extension"));
    }
};

QTEST_MAIN(SetupChecksTest)
#include "tst_setupchecks.moc"
