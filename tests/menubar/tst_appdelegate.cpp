// The app's delegate, driven in process as its menu and its windows drive it.
#include "menubar/AppDelegateFixture.h"
#include "support/MenuTitles.h"
#include "windows/EditorWindow.h"
#include "windows/SettingsWindow.h"
#include "windows/WelcomeWindow.h"

#include <QStandardPaths>
#include <QTest>

// Drives an AppDelegate through the fixture's App and checks what a user would notice: the layout
// in the store, visible windows, menu entries, the HUD, and the questions put to the shell. Nearly
// every test follows the same path: build an App, set up its store or scripted answers, call
// applicationDidFinishLaunching, act, then move the clock with runTo before comparing. Each test
// builds its own App, so the layout, clock and answers start afresh. Expectations about time
// depend on the order of the runTo calls, since a later check assumes the clock has reached the
// earlier one.
class AppDelegateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void launchGivesEveryDesktopAnEntry();
    void aFirstRunKeepsTheSystemsDesktopNames();
    void launchOpensWhatItIsAskedFor_data();
    void launchOpensWhatItIsAskedFor();
    void windowsCloseWithTheirKeys_data();
    void windowsCloseWithTheirKeys();
    void menuListsSystemAndLayoutDesktops();
    void switchesInQuickSuccessionShowOneHUD();
    void noHUDWhileRestoringOrWhenTurnedOff();
    void restoreOutcomes_data();
    void restoreOutcomes();
    void captureAddingTwiceAddsNothing();
    void captureWithoutPermissionAsksNothing();
    void renameKeepsTheTypedText();
    void quitWhenTheLayoutCannotBeSavedAsksFirst();
};

void AppDelegateTest::initTestCase()
{
    // Qt then resolves its standard writable locations to separate test directories, which keeps
    // the run away from the user's own settings. It has to happen before the first App is built,
    // and Qt Test calls initTestCase ahead of the test slots.
    QStandardPaths::setTestModeEnabled(true);
}

void AppDelegateTest::launchGivesEveryDesktopAnEntry()
{
    App x;
    x.delegate.applicationDidFinishLaunching({"tovali"});

    QCOMPARE(x.store.desktops().size(), 3);
    QCOMPARE(x.store.desktopName(3), "Desktop 3");
    QCOMPARE(x.delegate.statusItemLook(), (StatusLook{"rectangle.stack", " Home"}));
}

void AppDelegateTest::aFirstRunKeepsTheSystemsDesktopNames()
{
    // Both runs start from an empty layout and differ only in completedSetup, so the flag alone
    // decides whether the system's names are taken over.
    for (const bool completedSetup : {false, true}) {
        App x;
        x.store.setDesktops({});
        AppSettings settings;
        settings.completedSetup = completedSetup;
        x.store.setSettings(settings);
        // Four names for three desktops: the blank second one falls back to "Desktop 2", and
        // "Extra" is dropped because there is no fourth desktop.
        x.desktops.systemNames = {"Mail", " ", "Music", "Extra"};

        x.delegate.applicationDidFinishLaunching({"tovali"});

        const QStringList expected = completedSetup ? QStringList{"Desktop 1", "Desktop 2", "Desktop 3"}
                                                    : QStringList{"Mail", "Desktop 2", "Music"};
        QStringList names;
        // Desktop numbers start at 1. The loop is bounded by the store's own size, so a surplus
        // entry would lengthen the list and fail the comparison too.
        for (qint64 number = 1; number <= x.store.desktops().size(); ++number)
            names.append(x.store.desktopName(number));
        QCOMPARE(names, expected);
    }
    // A layout with names of its own keeps them.
    App named;
    named.desktops.systemNames = {"Mail"};
    AppSettings settings;
    named.store.setSettings(settings);
    named.delegate.applicationDidFinishLaunching({"tovali"});
    QCOMPARE(named.store.desktopName(1), "Home");
}

void AppDelegateTest::launchOpensWhatItIsAskedFor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("completedSetup");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("restores");
    // An empty string in the window or pane column means that no window may show, or that the pane
    // is not compared.
    const QString none;
    QTest::newRow("nothing asked") << QStringList{"tovali"} << true << none << none << true;
    QTest::newRow("first run") << QStringList{"tovali"} << false << WelcomeWindow::key << none << false;
    QTest::newRow("welcome") << QStringList{"tovali", "--show", "welcome"} << true << WelcomeWindow::key << none
                             << false;
    // Setup is not completed here, yet the editor opens alone: an explicit request takes
    // precedence over the first-run welcome.
    QTest::newRow("layout") << QStringList{"tovali", "--show", "layout"} << false << EditorWindow::key << none
                            << false;
    QTest::newRow("a pane") << QStringList{"tovali", "--show", "updates"} << true << SettingsWindow::key
                            << "Updates" << false;
    QTest::newRow("a pane in capitals") << QStringList{"tovali", "--show", "SETUP"} << true << SettingsWindow::key
                                        << "Setup" << false;
    // An unknown word still counts as a request. It leads to the General pane and holds back the
    // restore, as the valid words do.
    QTest::newRow("nonsense") << QStringList{"tovali", "--show", "nonsense"} << true << SettingsWindow::key
                              << "General" << false;
    // Without a word after it, the option counts as no request at all, so the outcome equals that
    // of the first row.
    QTest::newRow("--show last") << QStringList{"tovali", "--show"} << true << none << none << true;
}

void AppDelegateTest::launchOpensWhatItIsAskedFor()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, completedSetup);
    QFETCH(QString, window);
    QFETCH(QString, pane);
    QFETCH(bool, restores);
    App x;
    AppSettings settings = x.store.settings();
    settings.completedSetup = completedSetup;
    // Turned on for every row, so when no restore happens the reason is the welcome or the
    // requested window and not the setting.
    settings.restoreOnLaunch = true;
    x.store.setSettings(settings);
    bool restored = false;
    // Connected ahead of the launch so that the start of a run cannot be missed. The flag stays
    // true once set, even if the run has ended by the time it is read.
    connect(&x.restorer, &Restorer::isRunningChanged, [&] { restored = true; });

    x.delegate.applicationDidFinishLaunching(arguments);
    // Goes a second past the launch delay. Stopping earlier would make the rows that expect no
    // restore pass without proving anything.
    x.runTo(AppDelegate::restoreOnLaunchDelayMs + 1000);

    QStringList shown;
    // All three windows are examined, not just the expected one, so an extra window fails the test
    // as well. A key may have no window yet, hence the null check before isVisible.
    for (const QString &key : {WelcomeWindow::key, EditorWindow::key, SettingsWindow::key})
        if (x.delegate.windows().window(key) && x.delegate.windows().window(key)->isVisible())
            shown.append(key);
    QCOMPARE(shown, window.isEmpty() ? QStringList() : QStringList{window});
    if (!pane.isEmpty())
        QCOMPARE(settingsPaneTitle(x.delegate.settingsNavigation().pane().value()), pane);
    QCOMPARE(restored, restores);

    // However the welcome goes away, it is not offered again.
    if (window == WelcomeWindow::key) {
        // In the first-run row this close turns completedSetup from false to true; in the
        // "welcome" row it was true from the start and has to stay so.
        x.delegate.windows().window(window)->close();
        QVERIFY(x.store.settings().completedSetup);
    }
}

void AppDelegateTest::windowsCloseWithTheirKeys_data()
{
    // "shown" is the word given to --show and handleRequest, while "window" is the key the window
    // is looked up by. They differ for settings, where the word "general" names a pane.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("maximizable");
    QTest::newRow("welcome") << "welcome" << WelcomeWindow::key << false;
    QTest::newRow("layout") << "layout" << EditorWindow::key << true;
    QTest::newRow("settings") << "general" << SettingsWindow::key << true;
}

void AppDelegateTest::windowsCloseWithTheirKeys()
{
    QFETCH(QString, shown);
    QFETCH(QString, window);
    QFETCH(bool, maximizable);
    App x;
    x.delegate.applicationDidFinishLaunching({"tovali", "--show", shown});
    QWidget *opened = x.delegate.windows().window(window);
    QVERIFY(opened);
    // Only a window that can change size offers to fill the screen.
    QCOMPARE(opened->windowFlags().testFlag(Qt::WindowMaximizeButtonHint), maximizable);

    // The pointer is fetched once and used for both key combinations, so closing must hide the
    // window and keep the object. The second pass relies on handleRequest bringing that same
    // window back after Escape hid it.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), Qt::CTRL | Qt::Key_W}) {
        x.delegate.handleRequest(shown);
        // A shortcut reaches its window only while that window is active, so the key press has to
        // wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(opened));
        QTest::keyClick(opened, keys.key(), keys.keyboardModifiers());
        QVERIFY2(!opened->isVisible(), qPrintable(QKeySequence(keys).toString()));
    }
}

void AppDelegateTest::menuListsSystemAndLayoutDesktops()
{
    App x;
    QList<DesktopConfig> five;
    // Five layout entries against the three desktops that exist, which leaves numbers 4 and 5 as
    // "not created yet".
    for (int i = 1; i <= 5; ++i)
        five.append({QUuid::createUuid(), QStringLiteral("D%1").arg(i), {}});
    five[1].name = "R&D";
    x.store.setDesktops(five);
    x.delegate.applicationDidFinishLaunching({"tovali"});

    const QStringList menu = menuTitles(x.delegate.menuEntries());

    QCOMPARE(menu.mid(0, 6), (QStringList{"1  D1", "2  R&D", "3  D3", "4  D4  (not created yet)",
                                         "5  D5  (not created yet)", "-"}));
    // The menu as it opens: rebuilt from these values.
    x.delegate.menuNeedsUpdate();
    // Equal counts show that separators become actions as well, so an index into the entries is
    // also valid for the menu's actions.
    QCOMPARE(x.delegate.menu().actions().size(), x.delegate.menuEntries().size());
    // Desktop 1 is current after launch and carries the check mark. Index 3 is desktop 4, which is
    // disabled because there is nothing to switch to.
    QVERIFY(x.delegate.menu().actions().first()->isChecked());
    QVERIFY(!x.delegate.menu().actions()[3]->isEnabled());
    // A name's "&" is shown as it is, not taken for a keyboard accelerator.
    QCOMPARE(x.delegate.menu().actions()[1]->text(), "2  R&&D");
}

void AppDelegateTest::switchesInQuickSuccessionShowOneHUD()
{
    App x;
    x.delegate.applicationDidFinishLaunching({"tovali"});
    QList<DesktopConfig> desktops = x.store.desktops();
    // Renamed after launch, so the HUD and the status item must read the name at the time of the
    // switch and not keep one from startup.
    desktops[1].name = "Mail";
    x.store.setDesktops(desktops);
    HUDPanel *panel = nullptr;

    // Right, right, left: desktops 2, 3 and 2, arriving at 100, 250 and 400 ms.
    for (const auto &[at, right] : {std::pair{0, true}, {150, true}, {300, false}}) {
        // Each press takes 100 ms to arrive. The first goes out at 0 and is checked at 100, the
        // next at 150 and 250, the last at 300 and 400.
        x.runTo(at);
        x.press(right);
        x.runTo(at + 100);
        QVERIFY(x.hudShown());
        // The first pass has no earlier panel to compare with. From then on the pointer must stay
        // the same, which means the HUD is updated in place and not stacked.
        QVERIFY(!panel || x.delegate.hud().panel() == panel);
        panel = x.delegate.hud().panel();
    }
    QCOMPARE(x.delegate.hud().model().title(), "Mail");
    QCOMPARE(x.delegate.hud().model().subtitle(), "Desktop 2");
    QCOMPARE(x.delegate.statusItemLook().title, " Mail");

    // The display time counts from the last arrival at 400 ms. If the timer of the first switch
    // still ran, the panel would begin to fade 300 ms sooner and the opacity would no longer be 1.
    x.runTo(400 + AppDelegate::spaceChangeHUDMs - 1);
    QCOMPARE(panel->windowOpacity(), 1.0);
    x.runTo(400 + AppDelegate::spaceChangeHUDMs + HUD::fadeMs + 1);
    QVERIFY(!x.hudShown());
}

void AppDelegateTest::noHUDWhileRestoringOrWhenTurnedOff()
{
    App x;
    x.delegate.applicationDidFinishLaunching({"tovali"});
    AppSettings settings = x.store.settings();
    // Both settings change after launch, so the running delegate has to follow the store without a
    // restart.
    settings.showHUD = false;
    settings.showNameInMenuBar = false;
    x.store.setSettings(settings);

    x.press(true);
    x.runTo(100);

    QVERIFY(!x.hudShown());
    // Pending events are delivered before the look is read, in case the update is waiting in the
    // event loop. With names turned off, the title is the desktop's number.
    QCoreApplication::processEvents();
    QCOMPARE(x.delegate.statusItemLook().title, " 2");
}

void AppDelegateTest::restoreOutcomes_data()
{
    QTest::addColumn<QList<LaunchItem>>("items");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<qint64>("shownFor");
    QTest::addColumn<qint64>("reportDelayMs");
    QTest::newRow("clean") << QList<LaunchItem>{app("com.example.Notes")} << "Layout restored" << "Home"
                           << AppDelegate::cleanRestoreHUDMs << qint64(0);
    LaunchItem missing;
    missing.target = "/no/such/file";
    // A file that is not there: it cannot be opened, and no window is found for it. The run
    // goes to desktop 2 for it and comes back.
    QTest::newRow("two problems") << QList<LaunchItem>{missing} << "Restored with 2 issues"
                                  << "/no/such/file doesn't exist." << AppDelegate::problemRestoreHUDMs
                                  << qint64(0);
    // The run's own switch back is reported after it ended: the outcome stays.
    QTest::newRow("changes reported late")
        << QList<LaunchItem>{missing} << "Restored with 2 issues" << "/no/such/file doesn't exist."
        << AppDelegate::problemRestoreHUDMs << qint64(80);
}

void AppDelegateTest::restoreOutcomes()
{
    QFETCH(QList<LaunchItem>, items);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(qint64, shownFor);
    QFETCH(qint64, reportDelayMs);
    App x(world, reportDelayMs);
    x.delegate.applicationDidFinishLaunching({"tovali"});
    QList<DesktopConfig> desktops = x.store.desktops();
    // The items go to index 1, desktop 2, while the app stands on desktop 1. The run therefore has
    // to switch desktops, and those switches must not replace the outcome in the HUD.
    desktops[1].items = items;
    x.store.setDesktops(desktops);
    QStringList progress;
    // Titles are collected as they change, because "Restoring layout" has already been replaced by
    // the outcome when the run returns.
    connect(&x.delegate.hud().model(), &HUDModel::titleChanged, [&] { progress.append(x.delegate.hud().model().title()); });

    runToEnd(x.clock(), x.delegate.runRestore(std::nullopt));
    // The outcome's display time is measured from the end of the run, whose length depends on the
    // items.
    const qint64 end = x.mac->clock().now();

    QVERIFY(progress.contains("Restoring layout"));
    QCOMPARE(x.delegate.hud().model().title(), title);
    QCOMPARE(x.delegate.hud().model().subtitle(), subtitle);
    QVERIFY(x.hudShown());
    x.runTo(end + shownFor - 1);
    QCOMPARE(x.delegate.hud().panel()->windowOpacity(), 1.0);
    // Compared again just before the HUD fades: in the late row the report of a switch arrives 80
    // ms after the fact and would by now have overwritten the title.
    QCOMPARE(x.delegate.hud().model().title(), title);
    x.runTo(end + shownFor + HUD::fadeMs + 1);
    QVERIFY(!x.hudShown());
    QCOMPARE(x.delegate.statusItemLook().symbol, "rectangle.stack");
}

void AppDelegateTest::captureAddingTwiceAddsNothing()
{
    App x;
    x.delegate.applicationDidFinishLaunching({"tovali"});
    // Answers are indexes into the question's buttons: 0 replaces, 1 adds, 2 cancels. Both
    // captures here choose "Add to Existing".
    x.shell.answers = {1, 1};

    x.delegate.captureAll();
    const QList<DesktopConfig> once = x.store.desktops();
    x.delegate.captureAll();

    QCOMPARE(x.shell.questions.size(), 2);
    QCOMPARE(x.shell.questions.first().message, "Capture open windows?");
    QCOMPARE(x.shell.questions.first().buttons, (QStringList{"Replace Items", "Add to Existing", "Cancel"}));
    QCOMPARE(once[1].items.size(), 1);
    QCOMPARE(x.store.desktops(), once);
    QVERIFY(x.delegate.windows().window("editor")->isVisible());

    // Replacing leaves each captured desktop with exactly what was captured.
    QList<DesktopConfig> edited = x.store.desktops();
    // The extra app is not among the captured windows. Desktop 2 thus holds two items before the
    // capture, and replacing brings it back to one.
    edited[1].items.append(app("com.example.Mute"));
    x.store.setDesktops(edited);
    x.shell.answers = {0};
    x.delegate.captureAll();
    QCOMPARE(x.store.desktops()[1].items.size(), 1);
}

void AppDelegateTest::captureWithoutPermissionAsksNothing()
{
    QByteArray untrusted = world;
    // The replacement does nothing if the searched text is absent, so it must match the fixture's
    // world exactly, spacing included; otherwise the app would keep its permission.
    untrusted.replace("\"switchMs\": 100,", "\"switchMs\": 100, \"accessibilityTrusted\": false,");
    App x(untrusted);
    x.delegate.applicationDidFinishLaunching({"tovali"});
    const QList<DesktopConfig> before = x.store.desktops();

    x.delegate.captureAll();

    QVERIFY(x.shell.questions.isEmpty());
    QCOMPARE(x.store.desktops(), before);
}

void AppDelegateTest::renameKeepsTheTypedText()
{
    App x;
    x.delegate.applicationDidFinishLaunching({"tovali"});
    // Moves to desktop 2, arriving at 100 ms, so the rename concerns a desktop other than the one
    // shown at launch.
    x.press(true);
    x.runTo(100);
    x.shell.textAnswers = {QString("  Mail  ")};

    x.delegate.renameCurrent();

    QCOMPARE(x.shell.textQuestions, (QList<TextQuestion>{{"Name Desktop 2", "Desktop 2", "Save", "Cancel"}}));
    // The store keeps the spaces as typed, while desktopName returns the trimmed form used for
    // display.
    QCOMPARE(x.store.desktops()[1].name, "  Mail  ");
    QCOMPARE(x.store.desktopName(2), "Mail");

    // Cancelled: nothing changes.
    x.delegate.renameCurrent();
    QCOMPARE(x.store.desktops()[1].name, "  Mail  ");
    // The field is filled with the stored text, spaces included, and not with the trimmed display
    // name.
    QCOMPARE(x.shell.textQuestions.last().text, "  Mail  ");
}

void AppDelegateTest::quitWhenTheLayoutCannotBeSavedAsksFirst()
{
    App x;
    // A file where the layout's folder should be: no save can succeed.
    QFile blocker(x.folder.filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a regular file as though it were a folder. This store needs a delegate
    // of its own, which is declared after it and therefore destroyed before it.
    Store store(*x.mac, x.folder.filePath("blocked/layout.json"));
    store.load(3);
    App &y = x;
    AppDelegate delegate({*y.mac, y.desktops, y.mac.get(), store, y.restorer, y.updater, y.shell});
    delegate.applicationDidFinishLaunching({"tovali"});
    store.setDesktops(store.desktops());
    // The error is looked for after a second on the clock, since saving need not happen inside
    // setDesktops.
    x.runTo(1000);

    // The failed save stays in sight in the menu.
    QVERIFY(menuTitles(delegate.menuEntries()).first().startsWith("⚠︎ Couldn't save layout.json: "));

    // No answer is scripted, so this first attempt must ask and leave the app running. The default
    // button is index 1, Cancel, and only the explicit answer 0 further down quits.
    delegate.quit();
    QCOMPARE(x.shell.questions.size(), 1);
    QCOMPARE(x.shell.questions.first().buttons, (QStringList{"Quit Anyway", "Cancel"}));
    QCOMPARE(x.shell.questions.first().defaultButton, 1);
    QCOMPARE(x.shell.quits, 0);

    x.shell.answers = {0};
    delegate.quit();
    QCOMPARE(x.shell.quits, 1);
}

// Showing windows and sending keys needs a GUI application object, which this macro creates. The
// .moc include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"
