// The setup checks against simulated Macs: the five conditions, the step list, the shared
// refresh timer and the actions that fix each condition; and on GNOME, its Shell extension.
#include "support/RecordingShell.h"
#include "app/SetupChecks.h"
#include "core/ProgramFile.h"
#include "desktops/gnome/FakeGnomeShell.h"
#include "desktops/gnome/GnomeDesktops.h"
#include "desktops/gnome/StringListSetting.h"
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
    // Members are built in the order they are declared below, not in the order of this list. The
    // folder and the shell are not listed but still exist in time: the folder before the store
    // that puts its file there, the shell before the checks that report to it. Moving a
    // declaration could hand a constructor something not yet built.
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

// Follows the system's own reason in the alert for a failed move. The test compares the whole
// text, line breaks included, so a change of wording in the program has to be made here too.
const QString hint = QStringLiteral("\n\nYou can drag Tovali into your Applications folder in Finder instead, then "
                                    "open it from there.");

} // namespace

class SetupChecksTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first test. GIO chooses its settings backend when settings are first
    // used, so the variable must be set before any test makes a settings object; set later it
    // would be ignored, and the tests would write to the user's own GNOME settings.
    void initTestCase()
    {
        // GNOME's settings in this process's memory, and the extension the build made.
        qputenv("GSETTINGS_BACKEND", "memory");
        qputenv(ProgramFile::commandVariable, TOVALI_BINARY);
        ProgramFile::adoptCommand();
    }

    void conditionsAreReadFromTheSystem_data()
    {
        QTest::addColumn<QByteArray>("world");
        // The values of a SetupState are given by position: access granted, fixed desktop order,
        // switching shortcuts on, open at login, inside an Applications folder. They are all
        // bools, so two swapped values would still compile and only change what a row means.
        QTest::addColumn<SetupState>("state");
        // A missing "mru-spaces" means the Dock reorders desktops.
        QTest::newRow("defaults") << QByteArray("{}") << SetupState{true, false, true, false, true};
        // Two entries turn the defaults into a full set: the false "mru-spaces" sets the second
        // value and the login item the fourth. The other three are already true in an empty world.
        QTest::newRow("all granted")
            << QByteArray(R"({"preferences": {"com.apple.dock": {"mru-spaces": false}},
                              "program": {"loginItem": true}})")
            << SetupState{true, true, true, true, true};
        QTest::newRow("reordering on") << QByteArray(R"({"preferences": {"com.apple.dock": {"mru-spaces": true}}})")
                                       << SetupState{true, false, true, false, true};
        // Only a real boolean false counts as a fixed order. The text "false" is read like a
        // missing entry, so the state equals that of the defaults row.
        QTest::newRow("reordering a text")
            << QByteArray(R"({"preferences": {"com.apple.dock": {"mru-spaces": "false"}}})")
            << SetupState{true, false, true, false, true};
        // Three of the conditions are broken here by trust, path and shortcut; order and login
        // item are false by default. One disabled shortcut is enough to make the third value
        // false.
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
        // No refresh() comes before this, so the state has to be right as soon as the checks
        // exist.
        QCOMPARE(setup.checks.state(), state);
    }

    void stepListShowsTheMoveOnlyOutsideApplications()
    {
        // The fifth value is true, so the program is in place and the list has four rows, without
        // the move. Rows that are done stay in the list with another detail text, as the first one
        // shows.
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

        // With the fifth value false the move comes first and pushes the other rows down by one:
        // the login row, at index 3 above, is at index 4 here.
        const QList<SetupStep> downloaded = setupSteps({true, true, true, true, false});
        QCOMPARE(downloaded.size(), 5);
        QCOMPARE(downloaded[0].title, "Move Tovali to Applications");
        QCOMPARE(downloaded[0].symbol, "folder");
        QVERIFY(!downloaded[0].done && downloaded[0].required);
        QCOMPARE(downloaded[0].action, SetupAction::moveToApplications);
        QCOMPARE(downloaded[4].detail, "Tovali starts when you log in.");

        // Desktops that answer plain requests: nothing to grant, order or turn on.
        QCOMPARE(setupSteps({true, true, true, false, true, false}).size(), 1);
        // A false sixth value drops the access, order and shortcut rows, which leaves the login
        // row alone. Here the fifth is false as well, so the move joins it and the size is 2.
        QCOMPARE(setupSteps({true, true, true, false, false, false}).size(), 2);
    }

    void theShellExtensionRowIsGnomes_data()
    {
        QTest::addColumn<SetupState>("state");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("extensionRunning");
        // The last two values say whether the desktop has the three Mac conditions and whether it
        // needs the Shell extension. On GNOME the first value, access, stands for the extension
        // running.
        SetupState gnome{false, true, true, false, true, false, true};
        QTest::newRow("GNOME without the extension") << gnome << QStringList{"GNOME Shell extension", "Open at login"}
                                                     << false;
        // Each row copies the state when it is added, so changing the variable afterwards leaves
        // earlier rows alone. The changes add up: the download row has access true and
        // inApplications false.
        gnome.accessibility = true;
        QTest::newRow("GNOME with it") << gnome << QStringList{"GNOME Shell extension", "Open at login"} << true;
        gnome.inApplications = false;
        QTest::newRow("GNOME, from a download")
            << gnome << QStringList{"Move Tovali to Applications", "GNOME Shell extension", "Open at login"} << true;
        QTest::newRow("another Linux desktop")
            << SetupState{true, true, true, false, true, false, false} << QStringList{"Open at login"} << false;
        // Access is missing here as in the first GNOME row, but the seventh value is false, so the
        // same condition appears as the Accessibility row. The last column is not looked at for a
        // list without an extension row.
        QTest::newRow("a Mac") << SetupState{false, true, true, false, true, true, false}
                               << QStringList{"Allow Accessibility access", "Keep desktops in a fixed order",
                                              "Desktop switching shortcuts", "Open at login"}
                               << false;
    }
    void theShellExtensionRowIsGnomes()
    {
        QFETCH(SetupState, state);
        QFETCH(QStringList, titles);
        QFETCH(bool, extensionRunning);

        const QList<SetupStep> steps = setupSteps(state);

        QStringList shown;
        for (const SetupStep &step : steps)
            shown.append(step.title);
        QCOMPARE(shown, titles);
        // The row is found by its title because its place varies: index 0 on GNOME, index 1 when
        // the move comes before it.
        const auto row = std::find_if(steps.begin(), steps.end(),
                                      [](const SetupStep &step) { return step.title == "GNOME Shell extension"; });
        // A GNOME list that lost its extension row does not pass unnoticed here, as the comparison
        // of titles above has already failed by then.
        if (row == steps.end())
            return;
        QCOMPARE(row->done, extensionRunning);
        QVERIFY(row->required);
        QCOMPARE(row->actionTitle, "Install Extension");
        QCOMPARE(row->action, SetupAction::installShellExtension);
        QVERIFY(row->detail.contains(extensionRunning ? "Running." : "at your next login"));
    }

    void onGnomeAccessIsTheExtension()
    {
        const auto mac = simulatedMac("{}");
        auto shell = std::make_unique<FakeGnomeShell>(2);
        // Taken before the pointer is moved into the desktops below, which own the fake from then
        // on. The reference is good only as long as they live.
        FakeGnomeShell &fake = *shell;
        GnomeDesktops desktops(*mac, std::move(shell));
        QTemporaryDir folder;
        Store store(*mac, folder.filePath("layout.json"));
        RecordingShell recording;
        SetupChecks checks(*mac, desktops, store, recording);
        QCOMPARE(checks.state().needsShellExtension, true);
        QCOMPARE(checks.accessibility(), true);

        fake.stopAnswering();
        checks.refresh();

        QCOMPARE(checks.accessibility(), false);
        // A silent extension counts as missing access, but does not bring back the Mac conditions,
        // so the step list still leaves out their three rows.
        QCOMPARE(checks.state().desktopConditions, false);
    }

    void installingTheShellExtension_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("message");
        QTest::newRow("into the home") << true << "Tovali's GNOME Shell extension is installed";
        QTest::newRow("a home it cannot write") << false << "Couldn't install the GNOME Shell extension";
    }
    void installingTheShellExtension()
    {
        QFETCH(bool, writable);
        QFETCH(QString, message);
        QTemporaryDir home;
        // In the failing case an ordinary file stands where the data folder should be. No folder
        // can be made beneath a file, even by root, so the row does not depend on permissions.
        const QString data = home.filePath(writable ? "data" : "file");
        if (!writable) {
            QFile blocker(data);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        qputenv("XDG_DATA_HOME", data.toUtf8());
        const StringListSetting enabled("org.gnome.shell", "enabled-extensions");
        // The settings in memory last as long as the process. Without this, the extension enabled
        // by the first row would still be listed in the second, which expects it to be absent.
        QVERIFY(enabled.write({}));
        Setup setup("{}");

        setup.checks.perform(SetupAction::installShellExtension);
        // Unset before the comparisons, because a failed one returns from the test at once and
        // would leave the variable naming a folder that is deleted with this test.
        qunsetenv("XDG_DATA_HOME");

        QCOMPARE(setup.shell.alerts.size(), 1);
        QCOMPARE(setup.shell.alerts.first().message, message);
        // GNOME Shell looks for a user's extensions in this folder of the data home, each in a
        // folder named by its identifier. The same identifier has to be in the enabled list, or
        // the Shell does not load it.
        const QString installed = data + "/gnome-shell/extensions/tovali@tovali.app";
        QCOMPARE(QFile::exists(installed + "/extension.js"), writable);
        // A failed installation must not enable the extension either, or the Shell's list would
        // name one that has no files.
        QCOMPARE(enabled.read().value().contains("tovali@tovali.app"), writable);
        if (writable) {
            QVERIFY2(setup.shell.alerts.first().informativeText.contains("On Wayland, GNOME Shell loads it at your "
                                                                         "next login"),
                     qPrintable(setup.shell.alerts.first().informativeText));
        }
    }

    void applicationsFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::newRow("system folder") << "/Applications/Tovali.app" << true;
        QTest::newRow("home folder") << "/Users/me/Applications/Tovali.app" << true;
        // A bare comparison of beginnings would accept this path, since it starts with
        // "/Applications". The match has to end at a folder boundary.
        QTest::newRow("neighbour of the system folder") << "/Applications2/Tovali.app" << false;
        QTest::newRow("neighbour of the home folder") << "/Users/me/Applications2/Tovali.app" << false;
        // The folder is not inside itself: something has to follow its name.
        QTest::newRow("the folder itself") << "/Applications" << false;
        QTest::newRow("downloads") << "/Users/me/Downloads/Tovali.app" << false;
        // Only the home folder passed to the function counts, here /Users/me, not the Applications
        // folder of another user.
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
        // The signal comes with each refresh, even if access stays the same, which lets the spy
        // count refreshes.
        QSignalSpy refreshes(&setup.checks, &SetupChecks::accessibilityChanged);
        setup.checks.startWatching();
        setup.checks.startWatching();
        QCOMPARE(setup.checks.watchers(), 2);
        QCOMPARE(refreshes.size(), 2);
        runFor(*setup.mac, 1000);
        // Each start refreshed once at once, which made 2, and the shared timer adds one after a
        // second. A timer for each watcher would have made it 4.
        QCOMPARE(refreshes.size(), 3);

        setup.checks.stopWatching();
        runFor(*setup.mac, 2500);
        // One watcher is left, so the timer goes on: by 3500 ms in all it has also fired at 2000
        // and 3000 ms, which takes the count from 3 to 5. The second stop then ends it.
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
        // The count stops at zero. If it fell to -1, the next start would only bring it back to 0
        // and the checklist would not be refreshed.
        QCOMPARE(setup.checks.watchers(), 0);
        setup.checks.startWatching();
        QCOMPARE(setup.checks.watchers(), 1);
        QVERIFY(setup.checks.isRefreshing());
    }

    void movingToApplications_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("journal");
        // The shell receives the path as "$0" instead of as part of the script, so its characters
        // need no quoting. The pause lets the running program quit before the new copy is opened.
        const QString relaunch = R"(command /bin/sh -c 'sleep 1; /usr/bin/open "$0"' /Applications/Tovali.app)";
        // An ordinary download is moved in the full sense: once the copy is made, the source goes
        // to the Trash, and only then is the relaunch ordered.
        QTest::newRow("download") << "/Users/me/Downloads/Tovali.app"
                                  << QStringList{"trash /Applications/Tovali.app",
                                                 "copy /Users/me/Downloads/Tovali.app /Applications/Tovali.app",
                                                 "trash /Users/me/Downloads/Tovali.app", relaunch};
        // A program run from a disk image is copied, but its source is left where it is.
        QTest::newRow("disk image") << "/Volumes/Tovali/Tovali.app"
                                    << QStringList{"trash /Applications/Tovali.app",
                                                   "copy /Volumes/Tovali/Tovali.app /Applications/Tovali.app",
                                                   relaunch};
        // macOS runs a translocated program from a temporary read-only place, so this source is
        // not put in the Trash either. The path ends in a slash that the copy command must not
        // contain.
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
        // The layout is written before the program quits, even though nothing in it was changed;
        // the failed move below writes no file.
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
        // The journal ends before the copy: after a failure the download is not put in the Trash
        // and no relaunch is ordered, so the user still has the program that is running.
        QCOMPARE(setup.mac->journal(), QStringList{"trash /Applications/Tovali.app"});
        QCOMPARE(setup.shell.quits, 0);
        QVERIFY(!QFileInfo::exists(setup.store.fileURL()));
    }

    void programAlreadyInPlaceIsNotTrashed()
    {
        Setup setup("{}");
        setup.checks.moveToApplications();
        // The program of an empty world is already in Applications. Going on would begin by
        // putting that very copy in the Trash, so the call has to return before its first step.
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
        // The system's reason is the alert's message itself, with no further text. The value read
        // afterwards is still false: it tells what the system has, not what was asked for.
        QCOMPARE(failing.shell.alerts, (QList<Alert>{{"Operation not permitted.", {}}}));
        QVERIFY(!failing.checks.openAtLogin());
    }

    void reorderingIsReadAgainASecondAfterTurningItOff()
    {
        Setup setup("{}");
        setup.checks.turnOffReordering();
        QVERIFY(!setup.checks.fixedDesktopOrder());
        QCOMPARE(setup.mac->journal(), QStringList{"command /usr/bin/killall Dock"});
        // This is simulated time, so the wait can be tested to the millisecond: 999 ms are too
        // few, and one more makes the full second at which the order is read again.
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
        // Only the Accessibility pane asks the system to prompt for trust. The prompt is counted
        // but not journaled, so the journal holds just the two opened addresses.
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
