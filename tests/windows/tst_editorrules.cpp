/*
 * Table-driven checks of the editor's plain functions, run without a window. A _data method fills
 * rows that the test method of the same name then fetches one at a time, so column names and types
 * have to agree between the two. Layouts are built with fresh random ids, so expectations are
 * looked up in the very list handed to the function under test. Where installed apps matter, a
 * small simulated Mac supplies them.
 */
#include "EditorFixture.h"

#include "windows/EditorRules.h"
#include "windows/ItemTexts.h"

#include <QTest>

// The editor's decisions and texts, without its widgets.
class EditorRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initialSelection_data();
    void initialSelection();
    void removingADesktop_data();
    void removingADesktop();
    void newDesktopIsNamedAfterItsNumber();
    void goNeedsTheDesktopOnTheSystem();
    void newItems_data();
    void newItems();
    void subtitles_data();
    void subtitles();
    void appField_data();
    void appField();
};

namespace {

// newItems passes this as the home folder, so a chosen path below it comes back with "~" in its
// place, and a path outside it stays whole.
const QString home = QStringLiteral("/home/ada");

// Names run D1, D2, … while the ids differ on each call. Keep one list per test: ids from two
// calls never match, even for the same count.
QList<DesktopConfig> layoutOf(int count)
{
    QList<DesktopConfig> desktops;
    for (int i = 1; i <= count; ++i)
        desktops.append({QUuid::createUuid(), QStringLiteral("D%1").arg(i), {}});
    return desktops;
}

// Terminal is installed; Finder opens folders.
std::unique_ptr<SimulatedMac> mac()
{
    // The tables lean on what is absent here too: com.example.Gone is not installed, and no app
    // declares that it opens web pages.
    return simulatedMac(R"({"apps": [
        {"bundleID": "com.apple.Terminal", "name": "Terminal"},
        {"bundleID": "com.apple.finder", "name": "Finder", "opens": ["folder"]}]})");
}

// A typed empty value. Streaming std::nullopt into a row would not match a column declared as
// std::optional<QString>.
const std::optional<QString> none;

} // namespace

void EditorRulesTest::initialSelection_data()
{
    QTest::addColumn<int>("desktops");
    QTest::addColumn<bool>("alreadySelected");
    QTest::addColumn<std::optional<qint64>>("current");
    // Index of the desktop selected afterwards; -1: none.
    QTest::addColumn<int>("selected");

    // Desktop numbers count from 1 and the expected selection is a list index, so current desktop
    // 3 gives index 2.
    QTest::newRow("on desktop 3") << 4 << false << std::optional<qint64>(3) << 2;
    // With no current number, the first desktop is selected.
    QTest::newRow("full-screen space") << 4 << false << std::optional<qint64>() << 0;
    // Desktop 3 has no counterpart in a layout of two, so the choice falls back to index 0 and not
    // to the nearest desktop.
    QTest::newRow("beyond the layout") << 2 << false << std::optional<qint64>(3) << 0;
    QTest::newRow("empty layout") << 0 << false << std::optional<qint64>(1) << -1;
    // The earlier selection is layout[1], and it wins over current desktop 3, which would have
    // given index 2.
    QTest::newRow("selection kept") << 4 << true << std::optional<qint64>(3) << 1;
}

void EditorRulesTest::initialSelection()
{
    QFETCH(int, desktops);
    QFETCH(bool, alreadySelected);
    QFETCH(std::optional<qint64>, current);
    QFETCH(int, selected);

    const QList<DesktopConfig> layout = layoutOf(desktops);
    const std::optional<QUuid> before = alreadySelected ? std::optional(layout[1].id) : std::nullopt;
    // The index becomes an id from the same list. -1 has to be caught first, since the empty
    // layout has nothing to index.
    const std::optional<QUuid> expected = selected >= 0 ? std::optional(layout[selected].id) : std::nullopt;
    // The leading :: is needed: inside this method the plain name finds the test slot, which hides
    // the free function.
    QCOMPARE(::initialSelection(before, layout, current), expected);
}

void EditorRulesTest::removingADesktop_data()
{
    QTest::addColumn<int>("desktops");
    QTest::addColumn<int>("removed");
    // Names left, and the one selected then (empty: none).
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("selected");

    // Removing the first desktop has no predecessor to select, so the new first one is taken.
    QTest::newRow("first of three") << 3 << 0 << QStringList{"D2", "D3"} << "D2";
    // Otherwise the desktop before the removed one is selected: removing D2 selects D1, and
    // removing D3 selects D2.
    QTest::newRow("middle") << 3 << 1 << QStringList{"D1", "D3"} << "D1";
    QTest::newRow("last") << 3 << 2 << QStringList{"D1", "D2"} << "D2";
    QTest::newRow("the only one") << 1 << 0 << QStringList{} << "";
}

void EditorRulesTest::removingADesktop()
{
    QFETCH(int, desktops);
    QFETCH(int, removed);
    QFETCH(QStringList, left);
    QFETCH(QString, selected);

    const QList<DesktopConfig> layout = layoutOf(desktops);
    const auto removal = removeDesktop(layout, layout[removed].id);
    // A missing result ends the test here, before the loop reads through it.
    QVERIFY(removal);
    QStringList names;
    // Stays empty when no remaining name equals the expected one. That covers the only-desktop
    // row, where the list is empty and no selection is expected.
    std::optional<QUuid> expected;
    for (const DesktopConfig &desktop : removal->desktops) {
        names.append(desktop.name);
        if (desktop.name == selected)
            expected = desktop.id;
    }
    QCOMPARE(names, left);
    QCOMPARE(removal->selection, expected);
}

void EditorRulesTest::newDesktopIsNamedAfterItsNumber()
{
    const QList<DesktopConfig> four = layoutOf(4);
    const DesktopConfig added = newDesktop(four);
    // The number is the count plus one: four desktops give 5.
    QCOMPARE(added.name, "Desktop 5");
    QVERIFY(added.items.isEmpty());
    QVERIFY(!added.id.isNull());
    // Two calls with the same list give the same name but different ids, so a desktop can't be
    // identified by its name.
    QVERIFY(added.id != newDesktop(four).id);
    // Nothing or a desktop no longer there: nothing to remove.
    QCOMPARE(removeDesktop(four, std::nullopt).has_value(), false);
    QCOMPARE(removeDesktop(four, QUuid::createUuid()).has_value(), false);
}

void EditorRulesTest::goNeedsTheDesktopOnTheSystem()
{
    // The first number is the desktop wanted, the second how many the system has. The last desktop
    // still counts: 4 of 4 is allowed, 5 of 4 is not.
    QVERIFY(canGoToDesktop(4, 4));
    QVERIFY(!canGoToDesktop(5, 4));
    // No display: no desktops at all.
    QVERIFY(!canGoToDesktop(1, 0));
}

void EditorRulesTest::newItems_data()
{
    QTest::addColumn<NewItem>("entry");
    QTest::addColumn<std::optional<QString>>("choice");
    QTest::addColumn<std::optional<LaunchItem>>("expected");

    // Wraps the item in an optional so that its type matches the "expected" column. The id it
    // carries is irrelevant, because newItems() overwrites the other side's id before comparing.
    const auto made = [](ItemKind kind, std::optional<QString> bundleID, const QString &target) {
        return std::optional(launchItem(kind, std::move(bundleID), target));
    };
    const std::optional<LaunchItem> nothing;
    QTest::newRow("folder in the home folder")
        << NewItem::fileOrFolder << std::optional(home + "/code/api") << made(ItemKind::open, none, "~/code/api");
    QTest::newRow("file elsewhere")
        << NewItem::fileOrFolder << std::optional<QString>("/etc/hosts") << made(ItemKind::open, none, "/etc/hosts");
    // No choice means the chooser was cancelled, and then no item is made.
    QTest::newRow("file chooser cancelled") << NewItem::fileOrFolder << none << nothing;
    QTest::newRow("app") << NewItem::app << std::optional<QString>("com.apple.Terminal")
                         << made(ItemKind::app, "com.apple.Terminal", "");
    QTest::newRow("app chooser cancelled") << NewItem::app << none << nothing;
    // An empty bundle id is present but useless, so it is treated like a cancelled chooser and
    // does not produce an app item without an app.
    QTest::newRow("app without bundle id") << NewItem::app << std::optional<QString>("") << nothing;
    // These two kinds need no chooser, so an absent choice still makes an item. A URL starts with
    // its scheme already filled in, a command starts empty.
    QTest::newRow("URL") << NewItem::url << none << made(ItemKind::open, none, "https://");
    QTest::newRow("shell command") << NewItem::shellCommand << none << made(ItemKind::command, none, "");
}

void EditorRulesTest::newItems()
{
    QFETCH(NewItem, entry);
    QFETCH(std::optional<QString>, choice);
    QFETCH(std::optional<LaunchItem>, expected);

    std::optional<LaunchItem> made = newItem(entry, choice, home);
    // Presence is compared first. Past this line both sides hold a value or neither does, so
    // expected can be read whenever made is set.
    QCOMPARE(made.has_value(), expected.has_value());
    if (made) {
        // A fresh id each time; everything else as the entry says.
        QVERIFY(!made->id.isNull());
        // The ids can't agree, so the expected one is copied over. The comparison below then
        // covers the remaining fields, including any added to LaunchItem's equality later.
        made->id = expected->id;
        QCOMPARE(*made, *expected);
    }
}

void EditorRulesTest::subtitles_data()
{
    QTest::addColumn<LaunchItem>("item");
    QTest::addColumn<QString>("subtitle");

    QTest::newRow("open with an app and a match")
        << launchItem(ItemKind::open, "com.apple.Terminal", "~/code/api", "api") << "Open in Terminal · title contains “api”";
    // No app is set, so the name comes from the app that opens folders, which is Finder in mac().
    QTest::newRow("open with the default app of a folder") << launchItem(ItemKind::open, none, "/tmp") << "Open in Finder";
    // An app that is set but missing is not replaced by the folder's default: the target is a
    // folder, yet Finder is not named.
    QTest::newRow("open with an app that is not installed")
        << launchItem(ItemKind::open, "com.example.Gone", "/tmp") << "Open";
    QTest::newRow("web page without a default app") << launchItem(ItemKind::open, none, "https://example.com") << "Open";
    QTest::newRow("app with a match") << launchItem(ItemKind::app, "com.apple.Terminal", "", "zsh")
                                      << "App · title contains “zsh”";
    QTest::newRow("command without match") << launchItem(ItemKind::command, none, "make run") << "Command";
}

void EditorRulesTest::subtitles()
{
    QFETCH(LaunchItem, item);
    QFETCH(QString, subtitle);
    // The simulated Mac is a temporary that lives until the end of this statement, long enough for
    // the subtitle to be worked out.
    QCOMPARE(itemSubtitle(item, *mac()), subtitle);
}

void EditorRulesTest::appField_data()
{
    QTest::addColumn<LaunchItem>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("clear");

    QTest::newRow("open with Terminal") << launchItem(ItemKind::open, "com.apple.Terminal") << "Terminal" << true << true;
    QTest::newRow("open, default app") << launchItem(ItemKind::open, none) << "Default app" << false << false;
    // Text and state differ on purpose in this row. The missing app can't be named, but its bundle
    // id is still stored, so the field counts as chosen and can be cleared.
    QTest::newRow("open, app not installed") << launchItem(ItemKind::open, "com.example.Gone") << "Default app" << true
                                             << true;
    // An app item never offers Clear in this table, since it would be left with nothing to open.
    QTest::newRow("app item with its app") << launchItem(ItemKind::app, "com.apple.Terminal") << "Terminal" << true << false;
    // An empty bundle id counts as chosen because a value is present, although the text still asks
    // for an app. The next row has no value at all and is not chosen.
    QTest::newRow("app item, empty bundle id") << launchItem(ItemKind::app, "") << "Choose an app" << true << false;
    QTest::newRow("app item without app") << launchItem(ItemKind::app, none) << "Choose an app" << false << false;
    // A command may do without an app, so the text says so. Once an app is set, as in the next
    // row, it can be cleared again.
    QTest::newRow("command without app") << launchItem(ItemKind::command, none) << "None (optional)" << false << false;
    QTest::newRow("command with its app") << launchItem(ItemKind::command, "com.apple.Terminal") << "Terminal" << true
                                          << true;
}

void EditorRulesTest::appField()
{
    QFETCH(LaunchItem, item);
    QFETCH(QString, text);
    QFETCH(bool, chosen);
    QFETCH(bool, clear);
    // Held in a variable because the workspace used below belongs to it.
    const auto platform = mac();
    QCOMPARE(appFieldText(item, platform->workspace()), text);
    QCOMPARE(appFieldIsChosen(item), chosen);
    QCOMPARE(offersClear(item), clear);
}

// Nothing here creates a widget, so the tests run with a core application and need no display.
QTEST_GUILESS_MAIN(EditorRulesTest)
#include "tst_editorrules.moc"
