// The settings window driven as a user would, on a simulated Mac: the panes and their
// sidebar, the General pane's controls writing the layout file, the updater's controls, and
// the About pane's links.
#include "AppFixture.h"

#include "app/Updater.h"
#include "support/TaskRunner.h"
#include "update/UpdateFixture.h"
#include "windows/LinkRow.h"
#include "windows/SettingsNavigation.h"
#include "windows/SettingsSidebar.h"
#include "windows/SettingsWindow.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>

namespace {

// The updater's settings: a feed that is never asked unless a test serves it, and the
// date of the last check, if any.
QString updateSettings(const QString &folder, const std::optional<QDateTime> &lastCheck)
{
    const QString file = folder + QStringLiteral("/updates.ini");
    // The settings object is destroyed when the function returns, which writes the file out before
    // the updater is given its path.
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("feedURL"), QStringLiteral("https://updates.example.test/feed.json"));
    // Without a date the key is left out, which is how the updater sees that no check has been
    // made.
    if (lastCheck)
        settings.setValue(QStringLiteral("lastCheckDate"), *lastCheck);
    return file;
}

// The settings window over a simulated Mac, with an updater of its own; "Edit Layout…" is
// counted.
struct SettingsFixture : AppFixture {
    // Starts from a world in JSON, empty by default. The base comes first because the updater's
    // settings file lies in its home folder, and the last-check date has to be in that file before
    // the updater reads it.
    explicit SettingsFixture(const QByteArray &world = "{}", const std::optional<QDateTime> &lastCheck = {})
        : AppFixture(world)
        , updater(*mac, updateSettings(home.path(), lastCheck))
        , window({*mac, store, checks, updater, navigation, [this] { ++editorRequests; }})
    {
    }

    void show()
    {
        window.show();
        // Delivers what showing the window has queued, such as layout requests, so that widgets
        // have their places before a test clicks them.
        QCoreApplication::sendPostedEvents();
    }

    template <typename T> T *find(const QString &name) const { return findIn<T>(window, name); }
    SettingsSidebar *sidebar() const { return find<SettingsSidebar>(QStringLiteral("settingsSidebar")); }
    QString title() const { return find<QLabel>(QStringLiteral("paneTitle"))->text(); }
    // A pane counts as showing if it would be visible within the window, whether or not the window
    // is on screen yet.
    bool showing(const QString &paneName) const { return find<QWidget>(paneName)->isVisibleTo(&window); }
    QString badge() const
    {
        return sidebar()->row(SettingsPane::setup)->data(SettingsSidebar::BadgeRole).toString();
    }
    // Clicks where the row is drawn, in the list's viewport. With Control held, a click on the
    // marked row takes the mark away.
    void clickRow(SettingsPane pane, Qt::KeyboardModifiers modifiers = {})
    {
        SettingsSidebar *list = sidebar();
        const QRect row = list->visualItemRect(list->row(pane));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, row.center());
    }

    // One setting as the layout file holds it now, by its key.
    QJsonValue savedSetting(const QString &key) const
    {
        // Goes to the file and not the store, so a change still waiting for its save is not seen.
        // A missing file or key gives an undefined value, which reads as false.
        return QJsonDocument::fromJson(fileContents(store.fileURL())).object()[u"settings"].toObject()[key];
    }

    // The window is declared last because it works with the members above it: they are built
    // before it and destroyed after it. The callback given to it also counts in editorRequests.
    Updater updater;
    SettingsNavigation navigation;
    int editorRequests = 0;
    SettingsWindow window;
};

// Clicks a switch on its box, where a user aims (the widget is as wide as its card).
void clickSwitch(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The address of a journal line "open <address>: …" or "open <address> with <app>".
QString openedAddress(const QString &line)
{
    // The shortest text up to a space is captured, with one colon before that space left out. The
    // colon after an address's scheme has no space behind it, so the capture runs on past it. A
    // line of another form gives an empty string.
    static const QRegularExpression open(QStringLiteral("^open (\\S+?):? "));
    return open.match(line).captured(1);
}

LinkRow *linkRow(const SettingsFixture &settings, const QString &title)
{
    for (LinkRow *row : settings.window.findChildren<LinkRow *>()) {
        if (row->text() == title)
            return row;
    }
    // Ends the program, so callers never get a null row and can use the result at once.
    qFatal("no link row %s", qPrintable(title));
}

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other tests, so a value inherited from the environment is gone before
    // any fixture builds its updater.
    void initTestCase() { qunsetenv("TOVALI_UPDATE_FEED"); }

    void panesFollowTheNavigation();
    void generalPaneFitsTheWindowsFirstSize();
    void setupBadgeFollowsAccessibility();
    void switchesWriteTheLayoutFile_data();
    void switchesWriteTheLayoutFile();
    void timeoutStepsWithinItsRange_data();
    void timeoutStepsWithinItsRange();
    void loginSwitchRegistersTheProgram_data();
    void loginSwitchRegistersTheProgram();
    void layoutFileCard();
    void checkNowWhileTheUpdaterCanCheck();
    void automaticDownloadsFollowAutomaticChecks();
    void lastCheckLine_data();
    void lastCheckLine();
    void waitingUpdateIsAnnounced();
    void packagedProgramLeavesUpdatesToThePackageManager();
    void aboutLinksOpenTheirAddresses_data();
    void aboutLinksOpenTheirAddresses();
};

void SettingsWindowTest::panesFollowTheNavigation()
{
    SettingsFixture settings;
    QCOMPARE(settings.window.windowTitle(), "Tovali Settings");
    settings.show();
    QCOMPARE(settings.title(), "General");
    QVERIFY(settings.showing("generalPane"));
    QCOMPARE(settings.sidebar()->currentItem()->text(), "General");

    // The application turns the window to a pane, as its About command does.
    settings.navigation.setPane(SettingsPane::about);
    QCOMPARE(settings.title(), "About");
    QVERIFY(settings.showing("aboutPane"));
    QVERIFY(!settings.showing("generalPane"));
    // Exactly one row may be marked: the row for General must have lost its mark.
    QCOMPARE(settings.sidebar()->selectedItems(), QList{settings.sidebar()->row(SettingsPane::about)});

    // The user picks Setup: the checklist shows and keeps the checks fresh.
    settings.clickRow(SettingsPane::setup);
    // Now the other way round: the click in the sidebar must reach the navigation object.
    QCOMPARE(settings.navigation.pane(), SettingsPane::setup);
    QCOMPARE(settings.title(), "Setup");
    QVERIFY(settings.showing("setupChecklist"));
    QVERIFY(settings.checks.isRefreshing());

    // Cleared: General under the title "Settings", no row marked, no refresh.
    settings.clickRow(SettingsPane::setup, Qt::ControlModifier);
    // No pane is a state of its own. It shows the same pane as General does but differs in the
    // title and in the sidebar.
    QCOMPARE(settings.navigation.pane(), std::nullopt);
    QCOMPARE(settings.title(), "Settings");
    QVERIFY(settings.showing("generalPane"));
    QVERIFY(settings.sidebar()->selectedItems().isEmpty());
    // Leaving the checklist has to stop the repeated checks, or they would go on with nobody
    // looking.
    QVERIFY(!settings.checks.isRefreshing());
}

void SettingsWindowTest::generalPaneFitsTheWindowsFirstSize()
{
    SettingsFixture settings;
    settings.show();
    // Scroll bars and sizes are final once the window is really on screen, so this test waits for
    // that and then handles the remaining events.
    QVERIFY(QTest::qWaitForWindowExposed(&settings.window));
    QCoreApplication::processEvents();
    QCOMPARE(settings.window.size(), SettingsWindow::contentSize);
    QVERIFY(settings.showing("generalPane"));
    const auto *area = settings.find<QScrollArea>(QStringLiteral("paneArea"));
    // A visible scroll bar means that the pane is taller than the space given to it. The message
    // then gives both heights.
    QVERIFY2(!area->verticalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("%1 of %2 pixels shown").arg(area->viewport()->height()).arg(area->widget()->sizeHint().height())));
}

void SettingsWindowTest::setupBadgeFollowsAccessibility()
{
    SettingsFixture settings(R"({"accessibilityTrusted": false})");
    settings.show();
    QCOMPARE(settings.badge(), "!");

    // Granted while no checklist is on screen: the badge keeps the last value read.
    settings.desktops.trusted = true;
    runFor(*settings.mac, 5000);
    QCOMPARE(settings.badge(), "!");
    // The Setup pane reads the checks when it shows, and every second after.
    settings.navigation.setPane(SettingsPane::setup);
    // No time has passed since the pane was set, so this value comes from the check made on
    // showing it and not from the timer.
    QCOMPARE(settings.badge(), "");
    settings.desktops.trusted = false;
    // One interval is enough for the change to show, in this direction and in the one below.
    runFor(*settings.mac, 1000);
    QCOMPARE(settings.badge(), "!");
    settings.desktops.trusted = true;
    runFor(*settings.mac, 1000);
    QCOMPARE(settings.badge(), "");
}

void SettingsWindowTest::switchesWriteTheLayoutFile_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("initially");
    // The one switch that starts off. The other four start on, so the test covers both directions
    // of a click.
    QTest::newRow("restore at start") << "restoreOnLaunch" << "Restore layout when Tovali starts" << false;
    QTest::newRow("HUD") << "showHUD" << "Show name when switching desktops" << true;
    QTest::newRow("menu bar") << "showNameInMenuBar" << "Show name in the menu bar" << true;
    QTest::newRow("Mission Control") << "showMissionControlNames" << "Show names in Mission Control" << true;
    QTest::newRow("misplaced windows") << "moveMisplacedWindows" << "Move windows that are on the wrong desktop"
                                       << true;
}

void SettingsWindowTest::switchesWriteTheLayoutFile()
{
    QFETCH(QString, setting);
    QFETCH(QString, label);
    QFETCH(bool, initially);
    SettingsFixture settings;
    settings.show();
    // The key in the settings file is also the object name of the switch, so one column serves for
    // both lookups.
    auto *box = settings.find<QCheckBox>(setting);
    QCOMPARE(box->text(), label);
    QCOMPARE(box->isChecked(), initially);

    // Written through to the store at once, and to the file 0.4 s later.
    clickSwitch(box);
    runFor(*settings.mac, 399);
    // For the switches that start on, this needs the key to be in the file already, since a
    // missing key would read as false.
    QCOMPARE(settings.savedSetting(setting).toBool(), initially);
    runFor(*settings.mac, 1);
    QCOMPARE(settings.savedSetting(setting).toBool(), !initially);

    // A change from elsewhere (the layout's other editors) shows here.
    settings.store.setSettings(AppSettings{});
    QCOMPARE(box->isChecked(), initially);
}

void SettingsWindowTest::timeoutStepsWithinItsRange_data()
{
    QTest::addColumn<double>("stored");
    // "+" and "-" clicks on the stepper's buttons, in order.
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    // The buttons move in steps of ten.
    QTest::newRow("a step up") << 40.0 << "+" << 50.0 << "Wait up to 50 seconds for slow apps";
    // 30 goes to 20, then to 10, and the third click changes nothing.
    QTest::newRow("down to the floor and no further") << 30.0 << "---" << 10.0 << "Wait up to 10 seconds for slow apps";
    QTest::newRow("up to the ceiling and no further") << 160.0 << "+++" << 180.0
                                                      << "Wait up to 180 seconds for slow apps";
    // From a value between steps, a click goes to the next multiple of ten and does not add ten:
    // 45 becomes 50, not 55.
    QTest::newRow("off the steps, up") << 45.0 << "+" << 50.0 << "Wait up to 50 seconds for slow apps";
    QTest::newRow("off the steps, down") << 45.0 << "-" << 40.0 << "Wait up to 40 seconds for slow apps";
    // The file may hold any number: shown whole, as it is, until the user steps.
    QTest::newRow("a fraction") << 42.7 << "" << 42.7 << "Wait up to 42 seconds for slow apps";
    // 5 is already below the floor, so "-" must not lift it to 10. The next row shows that "+"
    // does bring it into the range.
    QTest::newRow("below the range") << 5.0 << "-" << 5.0 << "Wait up to 5 seconds for slow apps";
    QTest::newRow("below the range, up") << 5.0 << "+" << 10.0 << "Wait up to 10 seconds for slow apps";
    // One step down from far above lands on the ceiling, not on 590.
    QTest::newRow("above the range, down") << 600.0 << "-" << 180.0 << "Wait up to 180 seconds for slow apps";
}

void SettingsWindowTest::timeoutStepsWithinItsRange()
{
    QFETCH(double, stored);
    QFETCH(QString, clicks);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    SettingsFixture settings;
    // A copy with just the timeout changed, so the other settings keep their values. It is stored
    // before the window shows, as if it had come from the file.
    AppSettings changed = settings.store.settings();
    changed.windowTimeout = stored;
    settings.store.setSettings(changed);
    settings.show();

    auto *down = settings.find<QToolButton>("stepDown");
    auto *up = settings.find<QToolButton>("stepUp");
    // The same two buttons are used throughout. Clicks that reach a button switched off at the end
    // of the range have no effect, which the rows with three clicks depend on.
    for (QChar click : clicks)
        QTest::mouseClick(click == u'+' ? up : down, Qt::LeftButton);
    QCOMPARE(settings.store.settings().windowTimeout, seconds);
    QCOMPARE(settings.find<QLabel>("windowTimeoutText")->text(), text);
    // The same limits hold for values outside the range: at 5 only "+" is enabled.
    QCOMPARE(down->isEnabled(), seconds > 10);
    QCOMPARE(up->isEnabled(), seconds < 180);
}

void SettingsWindowTest::loginSwitchRegistersTheProgram_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("alerts");
    QTest::newRow("registered") << QByteArray("{}") << QStringList{"login on"} << true << QStringList();
    // The simulated system refuses with this text. Nothing is registered, so the journal stays
    // empty, and the text has to reach the user as an alert.
    QTest::newRow("refused") << QByteArray(R"({"program": {"loginItemError": "Operation not permitted."}})")
                             << QStringList() << false << QStringList{"Operation not permitted."};
}

void SettingsWindowTest::loginSwitchRegistersTheProgram()
{
    QFETCH(QByteArray, world);
    QFETCH(QStringList, journal);
    QFETCH(bool, on);
    QFETCH(QStringList, alerts);
    SettingsFixture settings(world);
    settings.show();
    auto *box = settings.find<QCheckBox>("openAtLogin");
    QCOMPARE(box->text(), "Open Tovali at login");
    clickSwitch(box);
    // The whole journal is compared, so a second registration from the one click would fail the
    // test.
    QCOMPARE(settings.mac->journal(), journal);
    // The switch shows what the system reports, not what was clicked.
    QCOMPARE(box->isChecked(), on);
    // The fixture's shell records alerts and shows none, so no dialog stops the test.
    QStringList shown;
    for (const Alert &alert : settings.shell.alerts)
        shown.append(alert.message);
    QCOMPARE(shown, alerts);
}

void SettingsWindowTest::layoutFileCard()
{
    SettingsFixture settings;
    settings.show();
    QCOMPARE(settings.find<QLineEdit>("layoutPath")->text(), "~/Library/Application Support/Tovali/layout.json");

    // A change still waiting for its save is written before the file is shown.
    clickSwitch(settings.find<QCheckBox>("restoreOnLaunch"));
    // No simulated time has passed since the click, so the change is not in the file yet.
    QCOMPARE(settings.savedSetting("restoreOnLaunch").toBool(), false);
    QTest::mouseClick(settings.find<QPushButton>("showInFinder"), Qt::LeftButton);
    // Still no time has passed: the button itself must have caused the save. Otherwise Finder
    // could show a file without the latest change.
    QCOMPARE(settings.savedSetting("restoreOnLaunch").toBool(), true);
    QCOMPARE(settings.mac->journal(), QStringList{"reveal " + settings.store.fileURL()});

    QTest::mouseClick(settings.find<QPushButton>("editLayout"), Qt::LeftButton);
    QCOMPARE(settings.editorRequests, 1);
}

void SettingsWindowTest::checkNowWhileTheUpdaterCanCheck()
{
    SettingsFixture settings;
    settings.navigation.setPane(SettingsPane::updates);
    settings.show();
    auto *checkNow = settings.find<QPushButton>("checkNow");
    // An updater that has not been started can't check, and the button says so.
    QVERIFY(!checkNow->isEnabled());
    // The window is already open here, so the button has to follow the updater's change of state.
    settings.updater.start();
    QVERIFY(checkNow->isEnabled());
}

void SettingsWindowTest::automaticDownloadsFollowAutomaticChecks()
{
    SettingsFixture settings;
    settings.navigation.setPane(SettingsPane::updates);
    settings.show();
    auto *checks = settings.find<QCheckBox>("automaticChecks");
    auto *downloads = settings.find<QCheckBox>("automaticDownloads");
    // The settings file says nothing about automatic checks, so this is the default. Downloads
    // start off, and the click below turns them on.
    QVERIFY(checks->isChecked());
    clickSwitch(downloads);
    QVERIFY(settings.updater.automaticallyDownloadsUpdates());

    // Checks off: downloads can't be changed, and keep their value.
    clickSwitch(checks);
    QVERIFY(!settings.updater.automaticallyChecksForUpdates());
    QVERIFY(!downloads->isEnabled());
    // The switch is disabled but keeps its mark, so turning checks back on brings back the user's
    // earlier choice.
    QVERIFY(downloads->isChecked());
    QVERIFY(settings.updater.automaticallyDownloadsUpdates());

    clickSwitch(checks);
    QVERIFY(downloads->isEnabled());
}

void SettingsWindowTest::lastCheckLine_data()
{
    QTest::addColumn<std::optional<QDateTime>>("lastCheck");
    QTest::addColumn<QString>("line");
    QTest::newRow("never") << std::optional<QDateTime>() << "Not checked yet";
    // Measured from the real clock. The five extra seconds keep the span above three hours, and
    // nearly an hour may pass before the words would change.
    QTest::newRow("this morning") << std::optional(QDateTime::currentDateTime().addSecs(-3 * 60 * 60 - 5))
                                  << "Last checked 3 hours ago";
}

void SettingsWindowTest::lastCheckLine()
{
    QFETCH(std::optional<QDateTime>, lastCheck);
    QFETCH(QString, line);
    // The world is the default one, written out just to reach the second argument.
    SettingsFixture settings("{}", lastCheck);
    settings.navigation.setPane(SettingsPane::updates);
    settings.show();
    QCOMPARE(settings.find<QLabel>("lastCheck")->text(), line);
    // The host in this text comes from the feed address written by updateSettings().
    QCOMPARE(settings.find<QLabel>("updateNote")->text(),
             "Updates come from updates.example.test and are verified with Tovali's signing key before "
             "they're installed.");
}

void SettingsWindowTest::waitingUpdateIsAnnounced()
{
    SettingsFixture settings;
    UpdateFeedFixture feed;
    // Replaces the feed in the same file. This has to come before the second updater is built,
    // since the fixture's own was made with a feed that nobody serves.
    feed.writeSettings(settings.home.path() + "/updates.ini");
    // The number is set high so that the release counts as newer than the running program.
    feed.publish({feed.release("99.0", "program 99")});
    Updater updater(*settings.mac, settings.home.path() + "/updates.ini");
    // A second window bound to the new updater. The rest is shared with the fixture, including the
    // navigation that picks the pane.
    SettingsWindow window({*settings.mac, settings.store, settings.checks, updater, settings.navigation});
    settings.navigation.setPane(SettingsPane::updates);
    window.show();
    // Looked up in the new window. The fixture's find() would search its own window, which has the
    // other updater.
    auto *pending = findIn<QWidget>(window, "pendingUpdate");
    QVERIFY(!pending->isVisibleTo(&window));

    // A scheduled check finds it while the user is elsewhere: the pane tells of it.
    updater.controller().inImmediateFocus = [] { return false; };
    updater.start();
    // Takes the simulated clock to the first scheduled check.
    runFor(*settings.mac, SoftwareUpdater::firstCheckDelayMs);
    // Fetching the feed needs real events and not simulated time. The updater being able to check
    // again is taken as the sign that this check is over.
    processEventsUntil([&] { return updater.canCheckForUpdates(); });
    QVERIFY(pending->isVisibleTo(&window));
    QCOMPARE(findIn<QLabel>(window, "pendingText")->text(), "Tovali 99.0 is available.");
}

void SettingsWindowTest::packagedProgramLeavesUpdatesToThePackageManager()
{
    // The simulated program says that a package manager installed it, and the name of the package
    // is repeated in the note below.
    SettingsFixture settings(R"({"program": {"package": "tovali"}})");
    settings.navigation.setPane(SettingsPane::updates);
    settings.show();
    // Started on purpose: even then, the updater's controls must not come back for a packaged
    // program.
    settings.updater.start();
    QCOMPARE(settings.find<QLabel>("updateNote")->text(),
             "Updates come from your package manager, which installed Tovali as the package “tovali”.");
    QVERIFY(!settings.find<QPushButton>("checkNow")->isVisible());
    QVERIFY(!settings.find<QLabel>("lastCheck")->isVisible());
    for (const char *name : {"automaticChecks", "automaticDownloads"}) {
        auto *box = settings.find<QCheckBox>(name);
        // The switches stay in view, unlike the button and the last-check line, but show off and
        // can't be changed. The message names the one that failed.
        QVERIFY2(!box->isChecked() && !box->isEnabled(), name);
    }
}

void SettingsWindowTest::aboutLinksOpenTheirAddresses_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("address");
    QTest::newRow("website") << "Website" << "tovali.app" << "https://tovali.app";
    QTest::newRow("help") << "Help" << "tovali.app/support" << "https://tovali.app/support";
    // The one row whose address is for mail. Its subtitle leaves out the scheme, as in the rows
    // for web pages.
    QTest::newRow("support") << "Support" << "support@tovali.app" << "mailto:support@tovali.app";
    QTest::newRow("privacy") << "Privacy" << "tovali.app/privacy" << "https://tovali.app/privacy";
}

void SettingsWindowTest::aboutLinksOpenTheirAddresses()
{
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(QString, address);
    SettingsFixture settings;
    settings.navigation.setPane(SettingsPane::about);
    settings.show();
    LinkRow *row = linkRow(settings, title);
    // Searched inside the row, because the other rows have a subtitle label of the same name.
    QCOMPARE(findIn<QLabel>(*row, "linkSubtitle")->text(), subtitle);
    QCOMPARE(row->toolTip(), address);
    QTest::mouseClick(row, Qt::LeftButton);
    // value(0) gives an empty string if nothing was opened, so a dead link fails the comparison
    // and does not read past the end of the journal.
    QCOMPARE(openedAddress(settings.mac->journal().value(0)), address);
}

// The window and its panes are widgets, so a full application object is needed.
QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
