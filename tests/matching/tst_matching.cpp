/*
 * Checks how open windows are matched to launch items in three layers: whether a name stands in a
 * window title, how well one window fits one item on a scale from 0 to 3, and how assign hands
 * windows out to items across desktops. Small builders make the items and windows, and
 * threeDesktops stands in for the mapping from desktops to spaces. Most tests share one simulated
 * home, which initTestCase has to create before any data function asks for its path. Its
 * recent-project list is what the IDE rows of the score table depend on.
 */
#include "SimulatedHome.h"

#include "matching/Matching.h"

#include <QTest>

using Matching::DesktopItem;
using Matching::Placement;
using Matching::Slot;

namespace {

const QString terminal = u"com.apple.Terminal"_qs;
const QString mail = u"com.apple.mail"_qs;
const QString notes = u"com.apple.Notes"_qs;
const QString xcode = u"com.apple.dt.Xcode"_qs;
const QString pycharm = u"com.jetbrains.pycharm"_qs;

// The id stays as LaunchItem sets it. Assignments are keyed by desktop and item id, so the tests
// rely on items made here having different ids.
LaunchItem item(ItemKind kind, std::optional<QString> app, const QString &target = {},
                const QString &match = {})
{
    LaunchItem made;
    made.kind = kind;
    made.appBundleID = std::move(app);
    made.target = target;
    made.match = match;
    return made;
}

// Without an app, score is given none to compare, whereas assign can fall back on the default app
// of the target.
LaunchItem openItem(const QString &target, std::optional<QString> app = {}, const QString &match = {})
{
    return item(ItemKind::open, std::move(app), target, match);
}

LaunchItem appItem(std::optional<QString> app, const QString &match = {})
{
    return item(ItemKind::app, std::move(app), {}, match);
}

// A window sits on space 101, which is desktop 1, unless told otherwise. An empty list of spaces
// puts it on no desktop at all.
WindowInfo window(quint32 id, std::optional<QString> app, const QString &title,
                  const QString &documentPath = {}, QList<quint64> spaces = {101})
{
    WindowInfo made;
    made.id = id;
    made.bundleID = std::move(app);
    // Takes the last part of the bundle ID, so "com.apple.Terminal" gives "Terminal". It reads
    // made.bundleID because app has already been moved from.
    made.appName = made.bundleID.value_or(u"?"_qs).section(u'.', -1);
    made.title = title;
    // Without a path the document stays unset, so the window can be matched by app and title only.
    if (!documentPath.isEmpty())
        made.document = QUrl::fromLocalFile(documentPath);
    made.spaces = std::move(spaces);
    return made;
}

// Desktops 1 to 3 exist, on spaces 101 to 103.
std::optional<quint64> threeDesktops(qint64 desktop)
{
    // Desktop 3 maps to space 103, while desktop 5 has no space, like an item whose desktop has
    // not been created yet.
    if (desktop < 1 || desktop > 3)
        return std::nullopt;
    return 100 + desktop;
}

// Writes a list with a single entry and no line breaks. Key and title are inserted unescaped.
QByteArray recentList(const QString &key, const QString &frameTitle)
{
    return "<application><component name=\"RecentProjectsManager\"><option name=\"additionalInfo\">"
           "<map><entry key=\"" + key.toUtf8() + "\"><value><RecentProjectMetaInfo frameTitle=\""
           + frameTitle.toUtf8() + "\" opened=\"true\"></RecentProjectMetaInfo></value></entry></map>"
           "</option></component></application>";
}

} // namespace

class TestMatching : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void nameInTitle_data();
    void nameInTitle();
    void everySeparatorSplitsWords();
    void score_data();
    void score();

    void assignPrefersTheItemsOwnDesktop();
    void assignServesSpecificItemsFirst();
    void assignGivesEachWindowOnce();
    void assignLetsEarlierItemsWinContestedWindows();
    void assignComputesTheWindowAppOncePerId();
    void assignUsesTheDefaultAppOfTheTarget();

private:
    // Empty until initTestCase has run, and home() dereferences it without a check. The
    // constructor of this class must therefore not use home().
    std::unique_ptr<SimulatedHome> m_home;
    QString home() const { return m_home->home(); }
};

// QtTest calls this before the first data function, and score_data already needs the home path for
// its rows.
void TestMatching::initTestCase()
{
    m_home = std::make_unique<SimulatedHome>();
    // The folder name "shop-backend" is nowhere in the window title; only the IDE's list
    // ties the two together.
    m_home->writeFile(u"Library/Application Support/JetBrains/PyCharm2024.1/options/recentProjects.xml"_qs,
                      recentList(u"$USER_HOME$/code/shop-backend"_qs, u"Shop – [~/code/shop-backend]"_qs));
}

// A name without a space has to equal a whole word of the title, where words end at separators
// only. "Project: notes (main)" splits into Project, notes and main, but "notes.txt" stays one
// word because a dot does not separate. A name that contains a space could never equal one word,
// so it is searched for as plain text instead. Case is ignored in both ways.
void TestMatching::nameInTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("word before a dash") << u"notes — Edited"_qs << "notes" << true;
    QTest::newRow("word between separators") << "Project: notes (main)" << "notes" << true;
    QTest::newRow("other case") << "NOTES" << "notes" << true;
    QTest::newRow("other case, beyond ASCII") << u"ÉTÉ – draft"_qs << u"été"_qs << true;
    QTest::newRow("part of a file name") << "notes.txt" << "notes" << false;
    QTest::newRow("part of a word") << "mynotes" << "notes" << false;
    QTest::newRow("hyphen does not split") << "my-notes" << "notes" << false;
    QTest::newRow("name with a space is found anywhere") << "Open My Notes.txt" << "my notes" << true;
    // Runs of spaces are not collapsed, so two spaces in the title do not match one in the name.
    QTest::newRow("name with a space, absent") << "my  notes" << "my notes" << false;
    QTest::newRow("one character") << "x — y" << "x" << false;
    // Length is counted in visible characters. This name has two code units but shows as one
    // character, so it is too short, just like "x".
    QTest::newRow("one character built of two code points") << u"e\u0301 — y"_qs << u"e\u0301"_qs << false;
    QTest::newRow("two characters") << "ab — y" << "ab" << true;
    QTest::newRow("empty name") << "" << "" << false;
}

void TestMatching::nameInTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QTEST(Matching::nameInTitle(title, name), "expected");
}

void TestMatching::everySeparatorSplitsWords()
{
    const QString separators = u" /–—|:()[]\"'·•\t"_qs;
    // Guards the literal itself: a separator lost or decoded wrongly would change the count, and
    // the loop would silently test something else.
    QCOMPARE(separators.size(), 15);
    for (const QChar separator : separators) {
        // The separator stands on both sides, so it has to both start and end a word, as in
        // "a/notes/b".
        const QString title = u"a"_qs + separator + u"notes"_qs + separator + u"b"_qs;
        QVERIFY2(Matching::nameInTitle(title, u"notes"_qs), qPrintable(title));
    }
    // These characters keep words together: "a.notes" is one word and does not contain "notes" as
    // a word of its own.
    for (const QChar other : u".,_-+;"_qs)
        QVERIFY(!Matching::nameInTitle(u"a"_qs + other + u"notes"_qs, u"notes"_qs));
}

// The scale runs from 3 for the exact document or a match text, through 2 for something inside the
// folder or a project known from the IDE's list, to 1 for a name in the title or merely the right
// app. 0 means that the window must not be used.
void TestMatching::score_data()
{
    QTest::addColumn<LaunchItem>("item");
    QTest::addColumn<WindowInfo>("window");
    QTest::addColumn<int>("expected");

    const LaunchItem inbox = appItem(mail, u"Inbox"_qs);
    QTest::newRow("match text in the title") << inbox << window(1, mail, u"Inbox – 3 messages"_qs) << 3;
    QTest::newRow("match text, other app") << inbox << window(1, notes, u"Inbox – 3 messages"_qs) << 0;
    QTest::newRow("match text not in the title") << inbox << window(1, mail, u"Drafts"_qs) << 0;
    QTest::newRow("match text in other case") << appItem(mail, u"über"_qs) << window(1, mail, u"ÜBER uns"_qs) << 3;
    QTest::newRow("match text without app, any app") << appItem({}, u"Inbox"_qs) << window(1, notes, u"Inbox"_qs) << 3;
    // By its document alone this window would score 3. A match text replaces every other test, and
    // "prod" is not in the title, so the result is 0.
    QTest::newRow("match text decides over the document")
        << openItem(u"~/code/site"_qs, terminal, u"prod"_qs)
        << window(1, terminal, u"site — zsh"_qs, home() + u"/code/site"_qs) << 0;

    QTest::newRow("app item") << appItem(mail) << window(1, mail, u"Anything"_qs) << 1;
    QTest::newRow("app item without app") << appItem({}) << window(1, mail, u"Anything"_qs) << 0;
    QTest::newRow("window without bundle id") << appItem(mail) << window(1, {}, u"Anything"_qs) << 0;
    // A command is recognised by match text only. Its target is not looked for in the title, even
    // where the two are equal.
    QTest::newRow("command without match text")
        << item(ItemKind::command, terminal, u"make run"_qs) << window(1, terminal, u"make run"_qs) << 0;
    // For a web page the app alone counts, so any window of that app gives a weak 1. Without an
    // app nothing is left to compare, even if the title names the host.
    QTest::newRow("web page") << openItem(u"https://example.com/a"_qs, u"com.apple.Safari"_qs)
                              << window(1, u"com.apple.Safari"_qs, u"Example"_qs) << 1;
    QTest::newRow("web page without app") << openItem(u"https://example.com/a"_qs)
                                          << window(1, u"com.apple.Safari"_qs, u"example.com"_qs) << 0;

    const LaunchItem site = openItem(u"~/code/site"_qs, terminal);
    QTest::newRow("folder shown") << site << window(1, terminal, u"zsh"_qs, home() + u"/code/site/"_qs) << 3;
    // Paths are cleaned before they are compared: "/code/x/..//site/." becomes "/code/site" and
    // counts as the exact folder.
    QTest::newRow("folder spelled differently")
        << site << window(1, terminal, u"zsh"_qs, home() + u"/code/x/..//site/."_qs) << 3;
    QTest::newRow("subfolder shown") << site << window(1, terminal, u"zsh"_qs, home() + u"/code/site/docs"_qs) << 2;
    // The comparison has to stop at a path separator, or "site2" would count as lying inside
    // "site". The title does not help either, since "site2" is a different word.
    QTest::newRow("sibling with a longer name")
        << site << window(1, terminal, u"site2 — zsh"_qs, home() + u"/code/site2"_qs) << 0;
    QTest::newRow("folder name in the title") << site << window(1, terminal, u"site — zsh"_qs) << 1;
    WindowInfo showsWebPage = window(1, terminal, u"zsh"_qs);
    // The URL has the same path as the folder but is not a local file. Comparing only the path
    // part would wrongly give 3.
    showsWebPage.document = QUrl(u"https://x"_qs + home() + u"/code/site"_qs);
    QTest::newRow("web document is not a file") << site << showsWebPage << 0;

    // An Xcode project stands for the folder around it, so a file next to App.xcodeproj scores 2.
    // An ordinary file such as App.swift does not lend its folder to its neighbours.
    const LaunchItem project = openItem(u"~/code/App/App.xcodeproj"_qs, xcode);
    QTest::newRow("project file shown") << project << window(1, xcode, u"App"_qs, home() + u"/code/App/App.xcodeproj"_qs) << 3;
    QTest::newRow("file beside the project")
        << project << window(1, xcode, u"notes.md"_qs, home() + u"/code/App/notes.md"_qs) << 2;
    QTest::newRow("project name in the title") << project << window(1, xcode, u"App — notes.md"_qs) << 1;
    QTest::newRow("container extension in capitals")
        << openItem(u"~/code/App/App.XcodeProj"_qs, xcode) << window(1, xcode, u"x"_qs, home() + u"/code/App/a.swift"_qs) << 2;
    QTest::newRow("other extension keeps its folder to itself")
        << openItem(u"~/code/App/App.swift"_qs, xcode) << window(1, xcode, u"x"_qs, home() + u"/code/App/a.swift"_qs) << 0;

    // The title equals the folder name, but names of one character are too short for a title
    // match.
    QTest::newRow("one-character folder name") << openItem(u"~/x"_qs, terminal) << window(1, terminal, u"x"_qs) << 0;

    // "shop-backend" is not in the title. The leading segment "Shop" is looked up in the recent
    // list, which leads to ~/code/shop-backend and a score of 2. For shop-frontend the same lookup
    // gives a different folder, hence 0.
    const LaunchItem backend = openItem(u"~/code/shop-backend"_qs, pycharm);
    QTest::newRow("IDE project from its list")
        << backend << window(1, pycharm, u"Shop – models.py"_qs) << 2;
    QTest::newRow("IDE project of another folder")
        << openItem(u"~/code/shop-frontend"_qs, pycharm) << window(1, pycharm, u"Shop – models.py"_qs) << 0;
    QTest::newRow("same title outside an IDE")
        << openItem(u"~/code/shop-backend"_qs) << window(1, u"com.apple.TextEdit"_qs, u"Shop – models.py"_qs) << 0;
}

void TestMatching::score()
{
    QFETCH(LaunchItem, item);
    QFETCH(WindowInfo, window);
    // The app is passed separately from the item. Here it is the item's own, so no default app of
    // the target comes into play.
    QTEST(Matching::score(item, item.appBundleID, window, *m_home->mac), "expected");
}

void TestMatching::assignPrefersTheItemsOwnDesktop()
{
    const LaunchItem site = openItem(u"~/code/site"_qs, terminal);
    const LaunchItem inbox = appItem(mail);
    const LaunchItem notesFile = openItem(u"~/notes.md"_qs, u"com.apple.TextEdit"_qs);
    const LaunchItem build = item(ItemKind::command, terminal, u"make"_qs);
    const QList<DesktopItem> items{{2, site}, {5, inbox}, {1, notesFile}, {3, build}};
    // Window 1 shows the exact folder but is on desktop 3, while window 2 only has the name in its
    // title and is on desktop 2, where the item belongs. Window 4 is on no space at all.
    const QList<WindowInfo> windows{
        window(1, terminal, u"zsh"_qs, home() + u"/code/site"_qs, {103}),
        window(2, terminal, u"site — zsh"_qs, {}, {102}),
        window(3, mail, u"Inbox"_qs, {}, {101}),
        window(4, u"com.apple.TextEdit"_qs, u"notes.md"_qs, home() + u"/notes.md"_qs, {}),
    };

    const auto assignment = Matching::assign(items, windows, threeDesktops, *m_home->mac);

    // A weak fit on the item's own desktop beats an exact fit elsewhere.
    QCOMPARE(assignment.value({2, site.id}).id, 2u);
    QCOMPARE(Matching::placement({2, site.id}, assignment, threeDesktops), Placement::inPlace);
    // A desktop that does not exist yet still finds its window elsewhere.
    QCOMPARE(assignment.value({5, inbox.id}).id, 3u);
    QCOMPARE(Matching::placement({5, inbox.id}, assignment, threeDesktops), Placement::elsewhere);
    QCOMPARE(assignment.value({1, notesFile.id}).id, 4u);
    // A window without a space cannot be in place, although it shows exactly the right file.
    QCOMPARE(Matching::placement({1, notesFile.id}, assignment, threeDesktops), Placement::elsewhere);
    // Window 1 is still free, on the command's own desktop and of the right app. A command without
    // match text scores 0 for it, so the item stays missing.
    QVERIFY(!assignment.contains({3, build.id}));
    QCOMPARE(Matching::placement({3, build.id}, assignment, threeDesktops), Placement::missing);
    QCOMPARE(assignment.size(), 3);
}

void TestMatching::assignServesSpecificItemsFirst()
{
    // The app item comes first in the layout, yet the folder item picks first.
    const LaunchItem anyTerminal = appItem(terminal);
    // A web page is as generic as the app item, because both accept any window of the app with a
    // score of 1.
    const LaunchItem web = openItem(u"https://example.com"_qs, terminal);
    const LaunchItem site = openItem(u"~/code/site"_qs, terminal);
    const QList<DesktopItem> items{{1, anyTerminal}, {1, web}, {1, site}};
    const QList<WindowInfo> windows{
        window(1, terminal, u"zsh"_qs, home() + u"/code/site"_qs),
        window(2, terminal, u"zsh"_qs),
    };

    const auto assignment = Matching::assign(items, windows, threeDesktops, *m_home->mac);
    QCOMPARE(assignment.value({1, site.id}).id, 1u);
    // Once the folder item has taken window 1, both generic items fit window 2. The one listed
    // earlier gets it and the web page is left without a window.
    QCOMPARE(assignment.value({1, anyTerminal.id}).id, 2u);
    QVERIFY(!assignment.contains({1, web.id}));
}

void TestMatching::assignGivesEachWindowOnce()
{
    // The three items differ in their id only and fit both windows equally well. Ties follow list
    // order on both sides, so the first item gets window 7, the second window 8 and the third
    // nothing.
    const LaunchItem first = appItem(terminal);
    const LaunchItem second = appItem(terminal);
    const LaunchItem third = appItem(terminal);
    const QList<WindowInfo> windows{window(7, terminal, u"a"_qs), window(8, terminal, u"b"_qs)};

    const auto assignment =
        Matching::assign({{1, first}, {1, second}, {1, third}}, windows, threeDesktops, *m_home->mac);
    QCOMPARE(assignment.value({1, first.id}).id, 7u);
    QCOMPARE(assignment.value({1, second.id}).id, 8u);
    QVERIFY(!assignment.contains({1, third.id}));
}

void TestMatching::assignLetsEarlierItemsWinContestedWindows()
{
    const LaunchItem onFirst = openItem(u"~/code/site"_qs, terminal);
    const LaunchItem onSecond = openItem(u"~/code/site"_qs, terminal);
    // The window is on desktop 3, so neither item has the advantage of its own desktop and only
    // their order decides.
    const QList<WindowInfo> windows{window(1, terminal, u"zsh"_qs, home() + u"/code/site"_qs, {103})};
    auto assignment =
        Matching::assign({{1, onFirst}, {2, onSecond}}, windows, threeDesktops, *m_home->mac);
    QCOMPARE(assignment.value({1, onFirst.id}).id, 1u);
    QVERIFY(!assignment.contains({2, onSecond.id}));

    // Across desktops a specific item still comes before a generic one listed earlier.
    const LaunchItem anyTerminal = appItem(terminal);
    assignment = Matching::assign({{1, anyTerminal}, {2, onSecond}}, windows, threeDesktops, *m_home->mac);
    QCOMPARE(assignment.value({2, onSecond.id}).id, 1u);
    QVERIFY(!assignment.contains({1, anyTerminal.id}));
}

void TestMatching::assignComputesTheWindowAppOncePerId()
{
    const LaunchItem inMail = appItem(mail);
    LaunchItem sameIdInNotes = appItem(notes);
    // Two items share an id but name different apps. The app is worked out once per id, so the
    // second item is also treated as a mail item. The only mail window is already taken, and the
    // item gets nothing although a notes window is on its own desktop. The desktop in the key
    // still keeps the two entries apart.
    sameIdInNotes.id = inMail.id;
    const QList<WindowInfo> windows{window(1, notes, u"n"_qs, {}, {102}), window(2, mail, u"m"_qs, {}, {103})};

    const auto assignment =
        Matching::assign({{1, inMail}, {2, sameIdInNotes}}, windows, threeDesktops, *m_home->mac);
    QCOMPARE(assignment.value({1, inMail.id}).id, 2u);
    QVERIFY(!assignment.contains({2, inMail.id}));
}

void TestMatching::assignUsesTheDefaultAppOfTheTarget()
{
    // This test needs an app registered for folders, so it uses a simulated Mac of its own, and
    // "~" in the target refers to that home.
    SimulatedHome other(R"({"apps": [{"bundleID": "com.example.files", "name": "Files", "opens": ["folder"]}]})");
    const QString folder = other.makeFolder(u"proj"_qs);
    const LaunchItem project = openItem(u"~/proj"_qs);
    // Both windows show the same folder under the same title, and the terminal is listed first.
    // Only the default app for folders can make window 2 the right choice.
    const QList<WindowInfo> windows{window(1, terminal, u"proj"_qs, folder),
                                    window(2, u"com.example.files"_qs, u"proj"_qs, folder)};

    const auto assignment = Matching::assign({{1, project}}, windows, threeDesktops, *other.mac);
    QCOMPARE(assignment.value({1, project.id}).id, 2u);
}

QTEST_GUILESS_MAIN(TestMatching)
#include "tst_matching.moc"
