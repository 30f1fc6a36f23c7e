// The status menu's items and the status item's look, from the values they are built from.
#include "menubar/StatusLook.h"
#include "menubar/StatusMenu.h"
#include "support/MenuTitles.h"

#include <QTest>

// Checks the functions that turn plain values into menu entries, a trace line and the status
// item's look. The menu tests start from facts, change single fields, pass the result to
// statusMenuEntries and compare titles, positions and flags. No delegate or store takes part, so
// there is no launch or clock to respect and the tests share no state. Positions matter as much as
// titles, because the order of the groups is part of what is expected.
class StatusMenuTest : public QObject {
    Q_OBJECT

private slots:
    void desktopItems_data();
    void desktopItems();
    void restoreItemsFollowTheRun();
    void warningsAndErrorsComeFirstAndLast();
    void lastRestoreShowsTheLast40Lines();
    void traceIsOneLineOfJson();
    void statusLook_data();
    void statusLook();
};

namespace {

// A menu at rest: no run, no errors and updates available to check. An empty current stands for a
// full-screen space, where no desktop is current.
StatusMenuFacts facts(qsizetype existing, qsizetype layout, std::optional<qint64> current)
{
    StatusMenuFacts facts;
    facts.existingDesktops = existing;
    facts.layoutDesktops = layout;
    facts.currentDesktop = current;
    // Only desktop 2 has a name of its own, so a mix-up between a desktop's number and its name
    // shows in the titles.
    facts.desktopName = [](qint64 number) { return number == 2 ? QStringLiteral("Mail") : QStringLiteral("Desktop %1").arg(number); };
    facts.canCheckForUpdates = true;
    return facts;
}


// Returns the first entry with exactly this title, or null. The pointer leads into the caller's
// list, so the list must outlive it; on a temporary list the result is good only for a null check
// within the same expression.
const MenuEntry *find(const QList<MenuEntry> &entries, const QString &title)
{
    for (const MenuEntry &entry : entries) {
        if (entry.title == title)
            return &entry;
    }
    return nullptr;
}

} // namespace

void StatusMenuTest::desktopItems_data()
{
    QTest::addColumn<qsizetype>("existing");
    QTest::addColumn<qsizetype>("layout");
    QTest::addColumn<std::optional<qint64>>("current");
    // Title, enabled and checked of each desktop item.
    QTest::addColumn<QStringList>("items");
    // The longer of the two counts decides the number of items: 3 existing and 5 in the layout
    // give five, the last two disabled.
    QTest::newRow("3 desktops, layout of 5")
        << qsizetype(3) << qsizetype(5) << std::optional<qint64>(2)
        << QStringList{"1  Desktop 1|on|", "2  Mail|on|checked", "3  Desktop 3|on|",
                       "4  Desktop 4  (not created yet)|off|", "5  Desktop 5  (not created yet)|off|"};
    // The other way round, 5 existing and 2 in the layout also give five, all enabled because all
    // of them exist.
    QTest::newRow("5 desktops, layout of 2")
        << qsizetype(5) << qsizetype(2) << std::optional<qint64>(5)
        << QStringList{"1  Desktop 1|on|", "2  Mail|on|", "3  Desktop 3|on|", "4  Desktop 4|on|",
                       "5  Desktop 5|on|checked"};
    // Even with both counts at zero one disabled item remains, so the menu does not open on a bare
    // separator.
    QTest::newRow("full screen, nothing known") << qsizetype(0) << qsizetype(0) << std::optional<qint64>()
                                                << QStringList{"1  Desktop 1  (not created yet)|off|"};
}

void StatusMenuTest::desktopItems()
{
    QFETCH(qsizetype, existing);
    QFETCH(qsizetype, layout);
    QFETCH(std::optional<qint64>, current);
    QFETCH(QStringList, items);

    const QList<MenuEntry> entries = statusMenuEntries(facts(existing, layout, current));

    QStringList desktops;
    for (const MenuEntry &entry : entries) {
        // The desktop group comes first when nothing is pending or wrong, so the first separator
        // ends it.
        if (entry.separator)
            break;
        desktops.append(entry.title + (entry.enabled ? "|on|" : "|off|") + (entry.checked ? "checked" : ""));
        // The title was appended just above, so the list's size is now this desktop's number,
        // counted from 1. The tag has to carry that number to say where to go.
        QCOMPARE(entry.tag, desktops.size());
        // An item that cannot be chosen also carries no action, so being disabled is not its sole
        // guard.
        QCOMPARE(entry.action, entry.enabled ? MenuAction::goToDesktop : MenuAction::none);
    }
    QCOMPARE(desktops, items);
}

void StatusMenuTest::restoreItemsFollowTheRun()
{
    StatusMenuFacts idle = facts(3, 3, 2);
    const QList<MenuEntry> entries = statusMenuEntries(idle);
    // Three desktops and a separator fill indexes 0 to 3, so the restore group begins at 4.
    QCOMPARE(menuTitles(entries).mid(4, 5), (QStringList{"Restore Layout", "Restore “Mail” Only", "Rename This Desktop…",
                                                    "Edit Layout…", "Capture Open Windows…"}));
    QCOMPARE(find(entries, "Restore Layout")->key, "r");
    QCOMPARE(find(entries, "Edit Layout…")->key, "e");

    StatusMenuFacts fullScreen = facts(3, 3, std::nullopt);
    // Without a current desktop there is nothing to restore on its own, so the item for a single
    // desktop is left out and not merely disabled.
    QVERIFY(!menuTitles(statusMenuEntries(fullScreen)).join('|').contains("Only"));

    StatusMenuFacts running = facts(3, 3, 2);
    running.restoring = true;
    const QList<MenuEntry> whileRunning = statusMenuEntries(running);
    // During a run a single Cancel item replaces both restore items, which moves Rename up from
    // index 6 to 5.
    QCOMPARE(menuTitles(whileRunning).mid(4, 2), (QStringList{"Cancel Restore", "Rename This Desktop…"}));
    QCOMPARE(find(whileRunning, "Cancel Restore")->action, MenuAction::cancelRestore);
    // Cancelling has no shortcut, so pressing the key for Restore Layout again cannot stop the run
    // it started.
    QCOMPARE(find(whileRunning, "Cancel Restore")->key, QString());
}

void StatusMenuTest::warningsAndErrorsComeFirstAndLast()
{
    // Every warning is raised at once over a single desktop, so the full list fixes the order of
    // all the groups and their separators.
    StatusMenuFacts all = facts(1, 1, 1);
    all.pendingVersion = "1.4";
    all.loadError = "Couldn't read layout.json: bad";
    all.saveError = "Couldn't save layout.json: full";
    all.inApplications = false;
    all.trusted = false;
    all.reordersDesktops = true;
    all.shortcutsAvailable = false;
    all.canCheckForUpdates = false;

    const QList<MenuEntry> entries = statusMenuEntries(all);

    QCOMPARE(menuTitles(entries),
             (QStringList{"Update to Tovali 1.4…", "-", "⚠︎ Couldn't read layout.json: bad", "-",
                          "⚠︎ Couldn't save layout.json: full", "-", "1  Desktop 1", "-", "Restore Layout",
                          "Restore “Desktop 1” Only", "Rename This Desktop…", "Edit Layout…",
                          "Capture Open Windows…", "-", "⚠︎ Move Tovali to Applications…",
                          "⚠︎ Allow Accessibility Access…", "⚠︎ macOS reorders desktops by recent use — Fix…",
                          "⚠︎ Desktop switching shortcuts are off…", "-", "Settings…", "Check for Updates…",
                          "About Tovali", "Quit Tovali"}));
    QCOMPARE(entries[0].action, MenuAction::checkForUpdates);
    // Indexes 2 and 4 are the load and save errors, which are there to be read and not chosen.
    QVERIFY(!entries[2].enabled && !entries[4].enabled);
    // Index 15 is the access warning: 0 to 13 hold the update, the errors, the desktop, the layout
    // items and their separators, and 14 asks to move the app.
    QCOMPARE(entries[15].action, MenuAction::openSetup);
    QVERIFY(!find(entries, "Check for Updates…")->enabled);
    QCOMPARE(find(entries, "Settings…")->key, ",");
    QCOMPARE(find(entries, "Quit Tovali")->key, "q");
    // On GNOME, access is our Shell extension.
    all.needsShellExtension = true;
    // Only the wording of the entry at index 15 depends on this flag; it keeps its place in the
    // group.
    QCOMPARE(menuTitles(statusMenuEntries(all))[15], "⚠︎ Install the GNOME Shell Extension…");

    // Nothing to warn about: no warning group, and updates may be checked.
    const QList<MenuEntry> calm = statusMenuEntries(facts(1, 1, 1));
    // One desktop, a separator and five layout items fill 0 to 6. A single separator then leads
    // straight to Settings, so the empty warning group leaves no second one behind.
    QCOMPARE(menuTitles(calm).mid(7), (QStringList{"-", "Settings…", "Check for Updates…", "About Tovali", "Quit Tovali"}));
    QVERIFY(find(calm, "Check for Updates…")->enabled);
}

void StatusMenuTest::lastRestoreShowsTheLast40Lines()
{
    StatusMenuFacts after = facts(1, 1, 1);
    for (int i = 1; i <= 50; ++i)
        after.report.append({QStringLiteral("line %1").arg(i), i == 50});

    const QList<MenuEntry> entries = statusMenuEntries(after);
    const MenuEntry *last = find(entries, "Last Restore");

    QVERIFY(last);
    QVERIFY(last->enabled);
    QCOMPARE(last->submenu.size(), 40);
    // The newest 40 of 50 lines are kept, so the first one shown is 50 - 40 + 1 = 11, and the
    // order stays oldest first.
    QCOMPARE(last->submenu.first().title, "line 11");
    QCOMPARE(last->submenu.last().title, "⚠︎ line 50");
    // The lines themselves are disabled, while their parent stays enabled so that the submenu can
    // be opened.
    QVERIFY(!last->submenu.first().enabled);
    // Without a report the item is missing altogether.
    QVERIFY(!find(statusMenuEntries(facts(1, 1, 1)), "Last Restore"));
}

void StatusMenuTest::traceIsOneLineOfJson()
{
    // The values are given by position: separator, title, enabled, checked, key, action, tag,
    // submenu. Reordering the fields of MenuEntry would change what these lines mean.
    MenuEntry desktop{false, "1  \"Mail\"", true, true, {}, MenuAction::goToDesktop, 1, {}};
    MenuEntry report{false, "Last Restore", true, false, {}, MenuAction::none, 0, {{false, "⚠︎ x", false, false, {}, MenuAction::none, 0, {}}}};
    MenuEntry quit{false, "Quit Tovali", true, false, "q", MenuAction::quit, 0, {}};
    MenuEntry separator;
    separator.separator = true;

    // Keys come in alphabetical order, which keeps the text stable enough to compare. A separator
    // shrinks to "-", "items" appears only where there is a submenu, and the action and tag are
    // left out.
    QCOMPARE(menuTrace({desktop, separator, report, quit}),
             "[{\"checked\":true,\"enabled\":true,\"key\":\"\",\"title\":\"1  \\\"Mail\\\"\"},\"-\","
             "{\"checked\":false,\"enabled\":true,\"items\":[{\"checked\":false,\"enabled\":false,\"key\":\"\","
             "\"title\":\"⚠︎ x\"}],\"key\":\"\",\"title\":\"Last Restore\"},"
             "{\"checked\":false,\"enabled\":true,\"key\":\"q\",\"title\":\"Quit Tovali\"}]");
}

void StatusMenuTest::statusLook_data()
{
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<bool>("updatePending");
    QTest::addColumn<bool>("showName");
    QTest::addColumn<std::optional<qint64>>("current");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("title");
    QTest::newRow("name") << false << false << true << std::optional<qint64>(2) << "rectangle.stack" << " Mail";
    // A full-screen space gets a text of its own where names are shown, but an empty title in the
    // row that shows numbers.
    QTest::newRow("name, full screen") << false << false << true << std::optional<qint64>() << "rectangle.stack"
                                       << " Full Screen";
    QTest::newRow("number") << false << false << false << std::optional<qint64>(2) << "rectangle.stack" << " 2";
    QTest::newRow("number, full screen") << false << false << false << std::optional<qint64>() << "rectangle.stack"
                                         << "";
    QTest::newRow("update waiting") << false << true << true << std::optional<qint64>(2) << "arrow.down.circle"
                                    << " Mail";
    // Restoring and a waiting update are both true; the symbol follows the restore, and the title
    // is the same in either state.
    QTest::newRow("restoring wins") << true << true << true << std::optional<qint64>(2)
                                    << "arrow.triangle.2.circlepath" << " Mail";
}

void StatusMenuTest::statusLook()
{
    QFETCH(bool, restoring);
    QFETCH(bool, updatePending);
    QFETCH(bool, showName);
    QFETCH(std::optional<qint64>, current);
    QFETCH(QString, symbol);
    QFETCH(QString, title);
    // The leading :: is needed because the test's own member of the same name hides the free
    // function. "Mail" is passed in every row, so the full-screen rows also show that the name is
    // ignored without a current desktop.
    const StatusLook look = ::statusLook({restoring, updatePending, showName, current, "Mail"});
    QCOMPARE(look.symbol, symbol);
    QCOMPARE(look.title, title);
}

// Only values are compared, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(StatusMenuTest)
#include "tst_statusmenu.moc"
