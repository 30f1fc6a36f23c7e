/*
 * Checks what a restore prints, its exit status and the state it leaves behind. A case builds a
 * world and a layout as JSON, writes them through a CommandRun, runs the executable, then reads
 * back the output and, where it matters, the journal of actions and the changed world. The helpers
 * give a small base world whose top level and Term window can be patched, so a data row states
 * just its difference. The files must be written before the run, and world() and window() are read
 * after it.
 */
#include "support/CommandRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

// "--restore" run as a user runs it: the executable, a layout file and a simulated Mac.
class RestoreCommandTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data before the slot of the same name without it, then runs
    // that one once per row. Renaming one of a pair without the other leaves QFETCH without its
    // columns.
    void restoresWholeLayout_data();
    void restoresWholeLayout();
    void restoresOneDesktopAndStaysThere();
    void aMovedWindowsTitleIsEscaped();
    void endsEarly_data();
    void endsEarly();
    void withoutPermissionReportsOnlyThat();
    void createsMissingDesktops_data();
    void createsMissingDesktops();
    void reportsItemOutcomes_data();
    void reportsItemOutcomes();
    void reportsEachMoveFailure_data();
    void reportsEachMoveFailure();
    void demoLayoutRestoresCleanlyOnTheSampleWorld();
};

namespace {

// The merge is shallow: a key in the patch replaces the whole value in the base. A patch with
// "displays" must therefore repeat the frame and the spaces it wants to keep. The base is taken by
// value, so the caller's object stays as it was.
QJsonObject merged(QJsonObject base, const QJsonObject &patch)
{
    for (auto it = patch.begin(); it != patch.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Text that does not parse, or whose top level is not an object, gives an empty object and no
// error. A typo in a raw string thus shows up later, as missing keys in the world or layout.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(json).object(); }

// Three desktops. On desktop 1: Editor showing ~/notes.txt (window 10) and a Term window
// (window 20). Installed but not running: Browser, and Mute, which never opens a window.
// termPatch changes window 20, worldPatch the top level.
QByteArray smallMac(const CommandRun &run, const QJsonObject &worldPatch = {},
                    const QJsonObject &termPatch = {})
{
    // The layouts below rely on these ids: desktops 1 to 3, with desktop 1 current. The entry
    // under "commands" is what lets "top -o cpu" end with a Term window, because that command
    // contains "top"; "echo hi" and "make watch" do not.
    QJsonObject world = object(R"({
      "displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
                    "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
      "apps": [
        {"bundleID": "com.example.Editor", "name": "Editor", "opens": [".txt"]},
        {"bundleID": "com.example.Browser", "name": "Browser", "opens": ["https:"]},
        {"bundleID": "com.example.Term", "name": "Term", "newWindowTitle": "~ — zsh"},
        {"bundleID": "com.example.Mute", "name": "Mute", "opensWindows": false}
      ],
      "processes": [{"pid": 200, "bundleID": "com.example.Editor"},
                    {"pid": 300, "bundleID": "com.example.Term"}],
      "commands": [{"contains": "top", "bundleID": "com.example.Term", "title": "top — zsh"}]
    })");
    // The document URL is built from run.home(), the folder prepare() puts notes.txt in, so the
    // layout's ~/notes.txt and this window name the same file.
    const QJsonObject editor{{"id", 10},
                             {"pid", 200},
                             {"title", "notes.txt"},
                             {"document", QUrl::fromLocalFile(run.home() + "/notes.txt").toString()},
                             {"bounds", QJsonArray{100, 100, 800, 600}},
                             {"spaces", QJsonArray{1}}};
    const QJsonObject term = merged(object(R"({"id": 20, "pid": 300, "title": "~ — zsh",
                                     "bounds": [200, 150, 800, 500], "spaces": [1]})"),
                                    termPatch);
    // The windows go in before worldPatch is applied. A worldPatch with its own "windows" key
    // would replace both of them, and termPatch would then have no effect.
    world.insert("windows", QJsonArray{editor, term});
    return QJsonDocument(merged(world, worldPatch)).toJson();
}

// Write: ~/notes.txt (open); Web: Browser (missing); Shell: Term (open, on desktop 1).
QByteArray threeDesktopLayout(const QJsonObject &settings = {})
{
    QJsonObject layout = object(R"({"desktops": [
      {"name": "Write", "items": [{"kind": "open", "target": "~/notes.txt",
                                   "appBundleID": "com.example.Editor"}]},
      {"name": "Web", "items": [{"kind": "app", "appBundleID": "com.example.Browser"}]},
      {"name": "Shell", "items": [{"kind": "app", "appBundleID": "com.example.Term"}]}
    ]})");
    // With no argument this writes an empty settings object, so the run uses the program's own
    // choices. reportsEachMoveFailure depends on that: it sets nothing and still expects a move to
    // be tried.
    layout.insert("settings", settings);
    return QJsonDocument(layout).toJson();
}

QJsonObject emptyDesktop() { return QJsonObject{{"name", ""}, {"items", QJsonArray()}}; }

QByteArray layoutOf(const QJsonArray &desktops, const QJsonObject &settings = {})
{
    return QJsonDocument(QJsonObject{{"desktops", desktops}, {"settings", settings}}).toJson();
}

// Must come before run.run(), since the executable reads these files when it starts. smallMac()
// needs the same run, or the Editor window would show a file in another home.
void prepare(const CommandRun &run, const QByteArray &world, const QByteArray &layout)
{
    CommandRun::writeFile(run.home() + "/notes.txt", "to do\n");
    run.writeWorld(world);
    run.writeLayout(layout);
}

// The report: every printed line that is not a progress line.
QString reportOf(const QString &out)
{
    // Skipping empty parts also drops the last newline: "… A\n• B\n" becomes "• B". Texts compared
    // with this report therefore end without a newline, unlike those compared with the raw output.
    QStringList lines;
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u"… "))
            lines.append(line);
    }
    return lines.join(u'\n');
}

// Returned as an array so that a comparison covers the whole list: a window on desktops 1 and 3
// would not equal [3]. A window with no "spaces" gives an empty array.
QJsonArray spacesOf(const CommandRun &run, int windowID)
{
    return run.window(windowID).value("spaces").toArray();
}

// Counts the spaces of the first display whose type is 0. A space without a type reads as 0 and is
// counted, so {"id": 1} and {"id": 9, "type": 4} together give 1.
int regularSpaceCount(const CommandRun &run)
{
    int count = 0;
    // The world must list at least one display, because first() may not be called on an empty
    // array.
    const QJsonArray displays = run.world().value("displays").toArray();
    for (const QJsonValue &space : displays.first().toObject().value("spaces").toArray())
        count += space.toObject().value("type").toInt() == 0 ? 1 : 0;
    return count;
}

} // namespace

// Both rows start from the same world and differ in one setting. Web is the one desktop switched
// to for opening, since the windows for Write and Shell already exist somewhere.
void RestoreCommandTest::restoresWholeLayout_data()
{
    QTest::addColumn<bool>("moving");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("termSpace");

    QTest::newRow("moving on") << true
                               << "… Looking at open windows…\n"
                                  "… Web: switching…\n"
                                  "… Web: opening Browser…\n"
                                  "… Checking window placement…\n"
                                  "… Moving Term to Shell…\n"
                                  "• Web: opened Browser.\n"
                                  "• Shell: moved “~ — zsh” here.\n"
                               << 3;
    // With moving off, the misplaced Term is still reported, but as a "•" line and not a failure:
    // the shared test expects status 0 for both rows, and window 20 stays on space 1.
    QTest::newRow("moving off") << false
                                << "… Looking at open windows…\n"
                                   "… Web: switching…\n"
                                   "… Web: opening Browser…\n"
                                   "… Checking window placement…\n"
                                   "• Web: opened Browser.\n"
                                   "• Shell: Term is on another desktop (moving disabled).\n"
                                << 1;
}

void RestoreCommandTest::restoresWholeLayout()
{
    QFETCH(bool, moving);
    QFETCH(QString, expected);
    QFETCH(int, termSpace);
    CommandRun run;
    prepare(run, smallMac(run), threeDesktopLayout({{"moveMisplacedWindows", moving}}));
    // Taken after prepare() and compared byte for byte at the end, so even a rewrite with the same
    // meaning but other spacing would fail the test.
    const QByteArray layoutBefore = run.layoutBytes();

    const CommandResult result = run.run({"--restore"});

    QCOMPARE(result.out, expected);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    const QStringList journal = run.journal();
    QVERIFY(journal.contains("launch com.example.Browser pid 501"));
    // Editor and Term are running from the start, so Browser's launch must be the single one. A
    // second entry would mean an app was started again although its window was there.
    QCOMPARE(journal.filter("launch ").size(), 1);
    // The window id and title are left open in the pattern; what counts is one Browser window,
    // made on space 2. That shows the switch to Web came before the launch.
    QCOMPARE(journal.filter(QRegularExpression("^window \\d+ com.example.Browser .* on space 2$")).size(),
             1);
    QCOMPARE(spacesOf(run, 20), QJsonArray{termSpace});
    QCOMPARE(spacesOf(run, 10), QJsonArray{1});
    // Back on the desktop it started from; the layout is only read.
    QCOMPARE(run.world().value("activeSpace").toInt(), 1);
    QCOMPARE(run.layoutBytes(), layoutBefore);
}

void RestoreCommandTest::restoresOneDesktopAndStaysThere()
{
    // The argument is "+2" to show that a number with a plus sign is accepted and means desktop 2.
    // Unlike a restore of the whole layout, which ends on desktop 1 again, this run ends on the
    // desktop it was given.
    CommandRun run;
    prepare(run, smallMac(run), threeDesktopLayout());

    const CommandResult result = run.run({"--restore", "+2"});

    QCOMPARE(result.out, QString("… Looking at open windows…\n"
                                 "… Web: switching…\n"
                                 "… Web: opening Browser…\n"
                                 "… Checking window placement…\n"
                                 "• Web: opened Browser.\n"));
    QCOMPARE(result.status, 0);
    QCOMPARE(run.world().value("activeSpace").toInt(), 2);
    // Desktop 3's misplaced window is not this run's business.
    QCOMPARE(spacesOf(run, 20), QJsonArray{1});
}

// The report goes to the terminal and to the system log: a title does not drive either.
void RestoreCommandTest::aMovedWindowsTitleIsEscaped()
{
    CommandRun run;
    prepare(run, smallMac(run, {}, {{"title", QStringLiteral("\x1b[2J\u202e~ \u2014 zsh")}}),
            threeDesktopLayout());

    const CommandResult result = run.run({"--restore"});

    QVERIFY2(reportOf(result.out).contains(QStringLiteral("• Shell: moved “\\x1B[2J\\u202E~ — zsh” here.")),
             qPrintable(result.out));
    QCOMPARE(result.status, 0);
}

// A layout with no desktops prints nothing, while one whose desktops hold no items prints a hint.
// Desktops 0 and -2 match nothing in the layout and get the same hint, even though the layout has
// items.
void RestoreCommandTest::endsEarly_data()
{
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Both items belong to desktop 1, where windows 10 and 20 already are. This row gets as far as
    // looking at windows and checking placement, and must still leave the journal empty.
    const QJsonObject inPlace = object(R"({"name": "Write", "items": [
        {"kind": "open", "target": "~/notes.txt", "appBundleID": "com.example.Editor"},
        {"kind": "app", "appBundleID": "com.example.Term"}]})");
    QTest::newRow("no desktops") << layoutOf({}) << QStringList{"--restore"} << QString();
    QTest::newRow("desktops without items")
        << layoutOf({emptyDesktop(), emptyDesktop()}) << QStringList{"--restore"}
        << "• Nothing to restore — add items in Edit Layout.\n";
    QTest::newRow("desktop 0") << threeDesktopLayout() << QStringList{"--restore", "0"}
                               << "• Nothing to restore — add items in Edit Layout.\n";
    QTest::newRow("a negative desktop") << threeDesktopLayout() << QStringList{"--restore", "-2"}
                                        << "• Nothing to restore — add items in Edit Layout.\n";
    QTest::newRow("everything in place") << layoutOf({inPlace}) << QStringList{"--restore"}
                                         << "… Looking at open windows…\n"
                                            "… Checking window placement…\n"
                                            "• Everything was already in place.\n";
}

void RestoreCommandTest::endsEarly()
{
    QFETCH(QByteArray, layout);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    CommandRun run;
    prepare(run, smallMac(run), layout);

    const CommandResult result = run.run(arguments);

    // Compared in full, not through reportOf(), so a stray progress line such as "Looking at open
    // windows" in the first four rows would fail too.
    QCOMPARE(result.out, expected);
    QCOMPARE(result.status, 0);
    // Nothing was opened, pressed or switched.
    QCOMPARE(run.journal(), QStringList());
}

void RestoreCommandTest::withoutPermissionReportsOnlyThat()
{
    CommandRun run;
    prepare(run, smallMac(run, {{"accessibilityTrusted", false}}), threeDesktopLayout());

    const CommandResult result = run.run({"--restore"});

    // The failure is part of the report on standard output, and standard error stays empty; a
    // script has to go by the status, 1. No progress line may come before it.
    QCOMPARE(result.out, QString("✗ Tovali needs Accessibility access. Enable it in System Settings "
                                 "› Privacy & Security › Accessibility, then try again.\n"));
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 1);
    QCOMPARE(run.journal(), QStringList());
}

// The world has 3 desktops, and the target is the larger of the layout's count and the desktop
// asked for: 5 in the layout gives 5 - 3 = 2 to create, and "--restore 7" with 3 in the layout
// gives 7 - 3 = 4. The last row gives 1000000000000 - 3 = 999999999997, which does not fit in 32
// bits, so the count must be kept in a wider type.
void RestoreCommandTest::createsMissingDesktops_data()
{
    QTest::addColumn<int>("layoutDesktops");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("addButton");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("desktopsAfter");

    // The layouts here hold only empty desktops, so this line follows in every row, also after a
    // failed creation. A failure changes the status to 1 but does not end the run.
    const QString nothing = "• Nothing to restore — add items in Edit Layout.\n";
    QTest::newRow("one") << 4 << QStringList{"--restore"} << true
                         << "… Creating 1 desktop…\n• Created 1 desktop.\n" + nothing << 0 << 4;
    QTest::newRow("two") << 5 << QStringList{"--restore"} << true
                         << "… Creating 2 desktops…\n• Created 2 desktops.\n" + nothing << 0 << 5;
    QTest::newRow("up to a desktop beyond the layout")
        << 3 << QStringList{"--restore", "7"} << true
        << "… Creating 4 desktops…\n• Created 4 desktops.\n" + nothing << 0 << 7;
    // Without the button no desktop can be added, so the count stays at 3 and the message gives
    // what exists against what was wanted, not how many were added.
    QTest::newRow("no add button") << 5 << QStringList{"--restore"} << false
                                   << "… Creating 2 desktops…\n✗ Could only create 3 of 5 desktops.\n"
                                          + nothing
                                   << 1 << 3;
    // The system keeps at most 16 desktops; a wild number must not press the button forever.
    QTest::newRow("beyond the system's limit")
        << 3 << QStringList{"--restore", "1000000000000"} << true
        << "… Creating 999999999997 desktops…\n✗ Could only create 16 of 1000000000000 desktops.\n"
               + nothing
        << 1 << 16;
}

void RestoreCommandTest::createsMissingDesktops()
{
    QFETCH(int, layoutDesktops);
    QFETCH(QStringList, arguments);
    QFETCH(bool, addButton);
    QFETCH(QString, expected);
    QFETCH(int, status);
    QFETCH(int, desktopsAfter);
    CommandRun run;
    QJsonArray desktops;
    for (int i = 0; i < layoutDesktops; ++i)
        desktops.append(emptyDesktop());
    prepare(run, smallMac(run, {{"missionControl", QJsonObject{{"addButton", addButton}}}}),
            layoutOf(desktops));

    const CommandResult result = run.run(arguments);

    QCOMPARE(result.out, expected);
    QCOMPARE(result.status, status);
    // Counted in the world itself, so a message that claims more desktops than were made does not
    // pass.
    QCOMPARE(regularSpaceCount(run), desktopsAfter);
}

// Most failures give two lines: the cause, then the item left without a window. The first three
// rows fix how the timeout is read: 0 is allowed, 1.9 is cut to 1 and not rounded to 2, and 1e300,
// far beyond any integer type, is held to 3600.
void RestoreCommandTest::reportsItemOutcomes_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QJsonObject>("worldPatch");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("timeout");
    // What the simulated Mac was asked to do, when it matters.
    QTest::addColumn<QString>("journalLine");

    QTest::newRow("window never comes")
        << object(R"({"kind": "app", "appBundleID": "com.example.Mute"})") << QJsonObject()
        << "✗ Desktop 1: gave up waiting for Mute after 0s.\n"
           "✗ Desktop 1: no window found for Mute."
        << 1 << 0.0 << QString();
    QTest::newRow("window never comes, a fraction of a second")
        << object(R"({"kind": "app", "appBundleID": "com.example.Mute"})") << QJsonObject()
        << "✗ Desktop 1: gave up waiting for Mute after 1s.\n"
           "✗ Desktop 1: no window found for Mute."
        << 1 << 1.9 << QString();
    QTest::newRow("window never comes, a timeout beyond an hour")
        << object(R"({"kind": "app", "appBundleID": "com.example.Mute"})") << QJsonObject()
        << "✗ Desktop 1: gave up waiting for Mute after 3600s.\n"
           "✗ Desktop 1: no window found for Mute."
        << 1 << 1e300 << QString();
    QTest::newRow("app not installed")
        << object(R"({"kind": "app", "appBundleID": "com.example.Gone"})") << QJsonObject()
        << "✗ App com.example.Gone isn't installed.\n"
           "✗ Desktop 1: no window found for com.example.Gone."
        << 1 << 10.0 << QString();
    // The two lines fall back differently when the id is missing: "?" where the id is printed,
    // "App" where the item is named.
    QTest::newRow("app without id") << object(R"({"kind": "app"})") << QJsonObject()
                                    << "✗ App ? isn't installed.\n"
                                       "✗ Desktop 1: no window found for App."
                                    << 1 << 10.0 << QString();
    QTest::newRow("missing file")
        << object(R"({"kind": "open", "target": "~/missing.txt", "appBundleID": "com.example.Editor"})")
        << QJsonObject()
        << "✗ ~/missing.txt doesn't exist.\n"
           "✗ Desktop 1: no window found for ~/missing.txt."
        << 1 << 10.0 << QString();
    QTest::newRow("nothing to open") << object(R"({"kind": "open"})") << QJsonObject()
                                     << "✗ Item has no path or URL.\n"
                                        "✗ Desktop 1: no window found for (nothing)."
                                     << 1 << 10.0 << QString();
    // With neither an app nor a title text there is no window to expect, so the command counts as
    // done once it has started: "ran" and status 0. The journal line shows that it really went to
    // the shell.
    QTest::newRow("command without window") << object(R"({"kind": "command", "target": "echo hi"})")
                                            << QJsonObject() << "• Desktop 1: ran echo hi." << 0 << 10.0
                                            << "command /bin/zsh -lc 'echo hi'";
    QTest::newRow("empty command") << object(R"({"kind": "command", "target": ""})")
                                   << QJsonObject() << "• Desktop 1: ran (empty command)." << 0
                                   << 10.0 << QString();
    // "top -o cpu" matches the world's "top" command, whose window "top — zsh" fits both the app
    // and the match text. The item now has a window, so the report says "opened" and not "ran".
    QTest::newRow("command with its app's window")
        << object(R"({"kind": "command", "target": "top -o cpu", "appBundleID": "com.example.Term",
                      "match": "top"})")
        << QJsonObject() << "• Desktop 1: opened top -o cpu." << 0 << 10.0
        << "command /bin/zsh -lc 'top -o cpu'";
    // A match text alone is enough to make the item expect a window. The command does run, as the
    // journal shows, but no such window comes, so the result is a failure.
    QTest::newRow("command with title text but no app")
        << object(R"({"kind": "command", "target": "make watch", "match": "Build log"})")
        << QJsonObject() << "✗ Desktop 1: no window found for make watch." << 1 << 10.0
        << "command /bin/zsh -lc 'make watch'";
    QTest::newRow("command that cannot start")
        << object(R"({"kind": "command", "target": "echo hi"})")
        << QJsonObject{{"shellMissing", true}}
        << "✗ Command failed to start: The file “zsh” doesn’t exist." << 1 << 10.0 << QString();
}

void RestoreCommandTest::reportsItemOutcomes()
{
    QFETCH(QJsonObject, item);
    QFETCH(QJsonObject, worldPatch);
    QFETCH(QString, expected);
    QFETCH(int, status);
    QFETCH(double, timeout);
    QFETCH(QString, journalLine);
    CommandRun run;
    // The desktop's name is two spaces, which must count as no name: the expected lines say
    // "Desktop 1".
    prepare(run, smallMac(run, worldPatch),
            layoutOf({QJsonObject{{"name", "  "}, {"items", QJsonArray{item}}}},
                     {{"windowTimeout", timeout}}));

    const CommandResult result = run.run({"--restore"});

    QCOMPARE(reportOf(result.out), expected);
    QCOMPARE(result.status, status);
    // An empty journalLine means the row says nothing about the journal. Otherwise one entry must
    // equal the line exactly, since contains() on a string list compares whole entries.
    if (!journalLine.isEmpty())
        QVERIFY2(run.journal().contains(journalLine), qPrintable(run.journal().join(u'\n')));
}

void RestoreCommandTest::reportsEachMoveFailure_data()
{
    QTest::addColumn<QJsonObject>("worldPatch");
    QTest::addColumn<QJsonObject>("termPatch");
    QTest::addColumn<QString>("reason");

    // Each fault also stops the drag in Mission Control, so the mover falls back to carrying the
    // window by its title bar, where the fault shows.
    const QJsonObject noDrag{{"missionControl", QJsonObject{{"dragMoves", false}}}};
    // The two patches have different top-level keys, so the merge keeps both the disabled drag and
    // the disabled shortcuts.
    QTest::newRow("shortcutsOff")
        << merged(noDrag, object(R"({"preferences": {"com.apple.symbolichotkeys": {
                  "AppleSymbolicHotKeys": {"79": {"enabled": false}, "81": {"enabled": false}}}}})"))
        << QJsonObject()
        << "“Move left/right a space” shortcuts are turned off in Keyboard Shortcuts › Mission Control";
    QTest::newRow("windowGone") << noDrag << object(R"({"ax": false, "name": "~ — zsh"})")
                                << "window no longer exists";
    // This patch replaces the whole display list, so it repeats the three usual spaces and adds
    // space 9 with another type. Term is placed there, and the move fails at its first step,
    // reaching the window; noDrag is not needed.
    QTest::newRow("cannotSwitch")
        << object(R"({"displays": [{"id": "Main", "frame": [0, 0, 1440, 900], "current": 1,
                  "spaces": [{"id": 1}, {"id": 2}, {"id": 3}, {"id": 9, "type": 4}]}]})")
        << object(R"({"spaces": [9]})") << "couldn't switch to the window's desktop";
    QTest::newRow("noGrabSpot") << noDrag << object(R"({"titleBar": "controls"})")
                                << "couldn't find a draggable spot on the title bar";
    QTest::newRow("didNotFollow") << noDrag << object(R"({"followsDrag": false})")
                                  << "window didn't follow the drag";
}

void RestoreCommandTest::reportsEachMoveFailure()
{
    QFETCH(QJsonObject, worldPatch);
    QFETCH(QJsonObject, termPatch);
    QFETCH(QString, reason);
    CommandRun run;
    prepare(run, smallMac(run, worldPatch, termPatch), threeDesktopLayout());
    // A failed move must leave the window where it began: on space 9 for the row that places it
    // there, and on smallMac's space 1 for the rows whose patch has no "spaces".
    const QJsonArray termSpaces = termPatch.value("spaces").toArray(QJsonArray{1});

    const CommandResult result = run.run({"--restore"});

    // Browser's line is expected in every row: a window that cannot be moved does not stop the
    // other desktops from being restored. The reasons in the rows carry no full stop, as it is
    // added here.
    QCOMPARE(reportOf(result.out),
             "• Web: opened Browser.\n✗ Shell: couldn't move “~ — zsh” — " + reason + ".");
    QCOMPARE(result.status, 1);
    QCOMPARE(spacesOf(run, 20), termSpaces);
}

// scripts/demo.sh shows a new user this run; the sample world must keep fitting its layout.
void RestoreCommandTest::demoLayoutRestoresCleanlyOnTheSampleWorld()
{
    // prepare() is not used and no world is written, so the run gets the sample world. Only the
    // layout comes from the demo.
    CommandRun run;
    QFile demoLayout(QStringLiteral(TOVALI_TEST_DATA "/../../scripts/demo-layout.json"));
    QVERIFY(demoLayout.open(QIODevice::ReadOnly));
    run.writeLayout(demoLayout.readAll());

    const CommandResult result = run.run({"--restore"});

    QCOMPARE(result.status, 0);
    const QString report = reportOf(result.out);
    QVERIFY2(report.startsWith("• Created 1 desktop.\n"), qPrintable(report));
    QVERIFY2(report.contains(QRegularExpression("moved “.*” here")), qPrintable(report));
    // The report has no final newline, so three lines hold two newlines and should hold three "•
    // ". A line starting with "✗" would add a newline without a bullet and break the equality.
    QCOMPARE(report.count("• "), report.count(u'\n') + 1);
    // Taken after the restore, so that the listing is checked for leftover problem marks as well
    // as the report.
    const CommandResult dump = run.run({"--dump"});
    QVERIFY2(!dump.out.contains("✗") && !dump.out.contains("↪"), qPrintable(dump.out));
}

// Uses a QCoreApplication, so the tests themselves need no display. The moc include after it is
// needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(RestoreCommandTest)
#include "tst_commands_restore.moc"
