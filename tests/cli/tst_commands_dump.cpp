/*
 * Checks the report that "--dump" prints about displays, windows, the suggested capture and how
 * the saved layout matches the open windows. Each case writes a world through writeWorld(), which
 * fills in the home folder, writes a layout and runs the command once. Three cases compare the
 * whole report, after withoutScanTime() has evened out its one varying number, so a changed space
 * or line break fails them. The other two look for single lines that hold unusual characters.
 */
#include "support/CommandRun.h"

#include <QRegularExpression>
#include <QTest>

// "--dump" run as a user runs it: the executable, a layout file and a simulated Mac.
class DumpCommandTest : public QObject {
    Q_OBJECT

private slots:
    void showsEverySection();
    void withoutADisplay();
    void layoutWithoutItemsEndsAfterTheCaptureSuggestion();
    void aTargetHoldingANullCharacterNamesNoFile();
    void windowTitlesAreEscapedAndCut();
};

namespace {

// The scan takes real time; everything else is fixed.
QString withoutScanTime(QString out)
{
    // Turns "(scanned in 0.03s)" into "(scanned in #s)". The pattern asks for exactly two
    // decimals, so another number format would stay in the text and fail the comparison. Being
    // static, it is compiled once.
    static const QRegularExpression scanTime(QStringLiteral("\\(scanned in \\d+\\.\\d\\ds\\)"));
    return out.replace(scanTime, QStringLiteral("(scanned in #s)"));
}

// Raw strings cannot hold the run's home folder, so they say $HOME and it is replaced here. The
// path goes into the JSON as it is, so it must not contain quotes or backslashes.
void writeWorld(const CommandRun &run, QString world)
{
    run.writeWorld(world.replace(QStringLiteral("$HOME"), run.home()).toUtf8());
}

} // namespace

// One world and one layout that together bring out each section of the report, including a window
// on two desktops, windows outside the main display's desktops, and layout items that are in
// place, misplaced and missing.
void DumpCommandTest::showsEverySection()
{
    CommandRun run;
    CommandRun::writeFile(run.home() + "/notes.txt", "notes\n");
    CommandRun::writeFile(run.home() + "/plan.txt", "plan\n");
    // Two displays; the main one has a full-screen space between desktops 2 and 3, the other an
    // id that looks like format placeholders. The "move left a space" shortcut is off and
    // desktops are rearranged by recent use (no preference). Unlisted is running but not
    // installed.
    writeWorld(run, R"({
      "displays": [
        {"id": "Main", "frame": [0, 0, 1440, 900], "current": 1,
         "spaces": [{"id": 1}, {"id": 2}, {"id": 7, "type": 4}, {"id": 3}]},
        {"id": "Side %2%3", "frame": [1440, 0, 1280, 800], "spaces": [{"id": 5}], "current": 5}],
      "preferences": {"com.apple.symbolichotkeys": {
        "AppleSymbolicHotKeys": {"79": {"enabled": false}}}},
      "apps": [
        {"bundleID": "com.example.Editor", "name": "Editor", "opens": [".txt"]},
        {"bundleID": "com.example.Term", "name": "Term"},
        {"bundleID": "com.example.Player", "name": "Player"}],
      "processes": [
        {"pid": 200, "bundleID": "com.example.Editor"},
        {"pid": 300, "bundleID": "com.example.Term"},
        {"pid": 400, "bundleID": "com.example.Player"},
        {"pid": 500, "bundleID": "com.example.Unlisted", "name": "Unlisted"}],
      "windows": [
        {"id": 10, "pid": 300, "title": "build — zsh", "bounds": [0, 30, 800, 500], "spaces": [1]},
        {"id": 11, "pid": 200, "title": "notes.txt", "document": "file://$HOME/notes.txt",
         "bounds": [100, 100, 800, 600], "spaces": [1, 3]},
        {"id": 12, "pid": 300, "title": "logs — zsh", "bounds": [50, 60, 800, 500], "spaces": [1]},
        {"id": 13, "pid": 400, "title": "Player", "bounds": [0, 0, 1440, 900], "spaces": [7]},
        {"id": 14, "pid": 500, "title": "Unlisted", "bounds": [1500, 50, 600, 400], "spaces": [5]},
        {"id": 15, "pid": 200, "title": "plan.txt", "document": "file://$HOME/plan.txt",
         "bounds": [300, 100, 800, 600], "spaces": [2]},
        {"id": 16, "pid": 500, "title": "Unlisted", "bounds": [100, 50, 600, 400], "spaces": [3]}]
    })");
    // Desktop 2's two notes items want the same window: only the first gets it.
    run.writeLayout(R"({"desktops": [
      {"name": " Work ", "items": [
        {"kind": "command", "target": "make logs", "appBundleID": "com.example.Term", "match": "logs"},
        {"kind": "open", "target": "~/plan.txt", "appBundleID": "com.example.Editor"}]},
      {"name": "  ", "items": [
        {"kind": "open", "target": "~/notes.txt"},
        {"kind": "open", "target": "~/notes.txt", "appBundleID": "com.example.Editor"},
        {"kind": "app", "appBundleID": "com.example.Calc"}]},
      {"name": "Empty", "items": []}]})");
    const QByteArray layoutBefore = run.layoutBytes();

    // How the layout meets the windows: "make logs" finds window 12 on desktop 1, where it
    // belongs. plan.txt is wanted on 1 but open on 2, so it would move. notes.txt is on 1 and 3
    // but wanted on 2, so it would move too, and the second item for it is left without a window.
    // Calc has no window and is not among the apps, so its bundle id is shown. " Work " is
    // trimmed, and the blank name becomes "Desktop 2".
    const CommandResult result = run.run({"--dump"});

    // The full-screen space is not counted, so space 3 is desktop 3. Windows on that space or on
    // the side display get empty brackets. The suggestion adds a match word where two Term windows
    // share desktop 1, leaves out notes.txt, which is on two desktops, and shows "-" for Unlisted,
    // which is not an installed app. "Side %2%3" must come out as written: with chained
    // QString::arg() calls, placeholders inside inserted text would be filled in by the next call.
    QCOMPARE(withoutScanTime(result.out), QString(R"(Accessibility trusted: true
Auto-rearrange spaces: true  hotkeys available: false
Display Main: 3 desktops, 1 full-screen, current space 1
Display Side %2%3: 1 desktops, 0 full-screen, current space 5
Active desktop: 1

7 windows (scanned in #s)
  [1,3] Editor — notes.txt  doc=$HOME/notes.txt
  [1] Term — build — zsh
  [1] Term — logs — zsh
  [2] Editor — plan.txt  doc=$HOME/plan.txt
  [3] Unlisted — Unlisted
  [] Unlisted — Unlisted
  [] Player — Player

Capture suggestion:
  Desktop 1:
    app  Term    match=build
    app  Term    match=logs
  Desktop 2:
    open  Editor  ~/plan.txt
  Desktop 3:
    app  -  

Saved layout vs. open windows:
  1 Work: make logs — ✓ in place (logs — zsh)
  1 Work: ~/plan.txt — ↪ on another desktop → would move (plan.txt)
  2 Desktop 2: ~/notes.txt — ↪ on another desktop → would move (notes.txt)
  2 Desktop 2: ~/notes.txt — ✗ missing → would open
  2 Desktop 2: com.example.Calc — ✗ missing → would open
)").replace("$HOME", run.home()));
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    // It only looks.
    QCOMPARE(run.layoutBytes(), layoutBefore);
    QCOMPARE(run.journal(), QStringList());
}

// With an empty list of displays there is no desktop to number. The report then has no Display
// line, calls the active desktop "full screen" and suggests nothing, yet it still succeeds.
void DumpCommandTest::withoutADisplay()
{
    CommandRun run;
    writeWorld(run, R"({
      "rawDisplaySpaces": [],
      "apps": [{"bundleID": "com.example.Term", "name": "Term"}],
      "processes": [{"pid": 300, "bundleID": "com.example.Term"}],
      "windows": [{"id": 10, "pid": 300, "title": "build — zsh", "bounds": [0, 30, 800, 500]}]
    })");
    run.writeLayout(R"({"desktops": [{"name": "Work", "items": [
      {"kind": "app", "appBundleID": "com.example.Term"}]}]})");

    const CommandResult result = run.run({"--dump"});

    // The Term window is on no known desktop, so it is listed with empty brackets, but it still
    // counts as open: the layout item would move it and not open a second one.
    QCOMPARE(withoutScanTime(result.out), QString(R"(Accessibility trusted: true
Auto-rearrange spaces: true  hotkeys available: true
Active desktop: full screen

1 windows (scanned in #s)
  [] Term — build — zsh

Capture suggestion:

Saved layout vs. open windows:
  1 Work: Term — ↪ on another desktop → would move (build — zsh)
)"));
    QCOMPARE(result.status, 0);
}

// The world sets a single key, so the rest shows the defaults: one display, Main, with one desktop
// and no windows. Missing Accessibility access is reported in the first line and does not fail the
// command, whereas a capture ends with status 1.
void DumpCommandTest::layoutWithoutItemsEndsAfterTheCaptureSuggestion()
{
    CommandRun run;
    writeWorld(run, R"({"accessibilityTrusted": false})");
    run.writeLayout(R"({"desktops": [{"name": "Work", "items": []}]})");

    const CommandResult result = run.run({"--dump"});

    // The report ends with the empty "Desktop 1:" entry. The heading for the saved layout is left
    // out, as there are no items to list under it.
    QCOMPARE(withoutScanTime(result.out), QString(R"(Accessibility trusted: false
Auto-rearrange spaces: true  hotkeys available: true
Display Main: 1 desktops, 0 full-screen, current space 1
Active desktop: 1

0 windows (scanned in #s)

Capture suggestion:
  Desktop 1:
)"));
    QCOMPARE(result.status, 0);
}

// No file name holds U+0000; the commands write nothing on standard error themselves.
void DumpCommandTest::aTargetHoldingANullCharacterNamesNoFile()
{
    CommandRun run;
    writeWorld(run, R"({"apps": [{"bundleID": "com.example.Files", "name": "Files", "opens": ["folder", ".txt"]}]})");
    run.writeLayout(R"({"desktops": [{"name": "Work", "items": [
      {"kind": "open", "target": "/tmp/a\u0000b"},
      {"kind": "open", "target": "/tmp/c\u0000d.txt", "appBundleID": "com.example.Files"}]}]})");

    const CommandResult result = run.run({"--dump"});

    // Qt prints a warning when a file function is given a name with a null character, so empty
    // standard error also shows that the targets were not passed on to one.
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    // QStringLiteral takes its length from the literal and does not stop at the null, so the "b"
    // after it is compared too.
    QVERIFY2(result.out.contains(QStringLiteral("  1 Work: /tmp/a\u0000b — ✗ missing → would open")),
             qPrintable(result.out));
}

// A title can hold anything its program put there: the terminal is not driven by it.
void DumpCommandTest::windowTitlesAreEscapedAndCut()
{
    CommandRun run;
    // Put in place of %1 below, far longer than the report shows.
    const QString longTitle(5000, u'x');
    writeWorld(run, QStringLiteral(R"({
      "apps": [{"bundleID": "com.example.Term", "name": "Term"}],
      "processes": [{"pid": 300, "bundleID": "com.example.Term"}],
      "windows": [{"id": 10, "pid": 300, "title": "\u001b]0;owned\u0007\u0000 \u202egnp.exe",
                   "bounds": [0, 30, 800, 500]},
                  {"id": 11, "pid": 300, "title": "%1", "bounds": [0, 30, 800, 500]}]
    })").arg(longTitle));
    // Both windows belong to Term; the match word picks window 10, whose title contains "owned".
    run.writeLayout(R"({"desktops": [{"name": "Work", "items": [
      {"kind": "app", "appBundleID": "com.example.Term", "match": "owned"}]}]})");

    const CommandResult result = run.run({"--dump"});

    QCOMPARE(result.status, 0);
    // The title begins with ESC ]0; and ends that part with BEL, the sequence by which a program
    // sets a terminal's title. U+202E reverses the direction of the text after it, so "gnp.exe"
    // would read as "exe.png". Each of these has to be shown as a visible escape.
    const QString shown = QStringLiteral("\\x1B]0;owned\\x07\\x00 \\u202Egnp.exe");
    QVERIFY2(result.out.contains(QStringLiteral("  [1] Term — ") + shown + u'\n'), qPrintable(result.out));
    // The section on the saved layout prints titles as well and must escape them in the same way.
    QVERIFY2(result.out.contains(QStringLiteral("  1 Work: Term — ✓ in place (") + shown + u')'),
             qPrintable(result.out));
    // 5000 characters are cut to 200 and an ellipsis. The newline in the expected text makes sure
    // that nothing follows.
    QVERIFY2(result.out.contains(QStringLiteral("  [1] Term — ") + longTitle.left(200) + QStringLiteral("…\n")),
             qPrintable(result.out));
    // Searches the whole report, so a raw character in a line not compared above is found too.
    for (const char16_t raw : {u'\x1b', u'\x07', u'\0', u'\u202e'})
        QVERIFY2(!result.out.contains(QChar(raw)), qPrintable(result.out));
}

QTEST_GUILESS_MAIN(DumpCommandTest)
#include "tst_commands_dump.moc"
