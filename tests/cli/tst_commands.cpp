/*
 * Starts the built program and compares what a user would meet: both output streams, the exit
 * status and the files left behind. Every case makes its own CommandRun, fills in a world file and
 * a layout file where it needs them, runs the command, then reads the files back. threeDesktops()
 * builds the world that several cases share, and field() reads one key across the desktops of a
 * saved layout. The expected statuses follow one scheme: 0 when the command did its work, 1 when
 * it ran but failed, 2 when it could not begin.
 */
#include "cli/Invocation.h"
#include "support/CommandRun.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

// "--capture", "--go", the platform and world choice and the menu-bar mode, run as a user runs
// them: the executable, a layout file and a simulated Mac.
class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared. A slot ending in _data is not a
    // test itself: it fills the table for the slot of the same name, which then runs once per row,
    // so the two names must stay in step.
    void captureReplacesTheCapturedDesktopsOnly();
    void captureReportsALayoutItCannotSave();
    void captureWithoutPermissionChangesNothing();
    void layoutPathIsResolvedAsTheSystemDoes();
    void aLayoutPathTheSystemCannotNameIsRefused();
    void goSwitchesWithAnUnreadableLayout();
    void withoutADesktopNothingIsTouched_data();
    void withoutADesktopNothingIsTouched();
    void theAppWithoutAGraphicalSessionSaysSo();
    void withoutAHomeFolderNothingIsTouched_data();
    void withoutAHomeFolderNothingIsTouched();
    void anUnreadableLayoutIsReportedAndKeptAside_data();
    void anUnreadableLayoutIsReportedAndKeptAside();
    void go_data();
    void go();
    void aWorldThatDoesNotLoadStopsTheCommand_data();
    void aWorldThatDoesNotLoadStopsTheCommand();
    void anUnknownPlatformStopsTheCommand();
    void gnomeOutOfReachIsOneLine_data();
    void gnomeOutOfReachIsOneLine();
};

namespace {

// Three desktops: Editor showing ~/notes.txt on 1, a Term window on 2, a Browser window on 3.
QByteArray threeDesktops(const CommandRun &run)
{
    // Two of the three windows are fixed text. The Editor window is added below, because its
    // document lies in the run's home folder, which is known only at run time.
    QJsonObject world = QJsonDocument::fromJson(R"({
      "displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
                    "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
      "apps": [
        {"bundleID": "com.example.Editor", "name": "Editor", "opens": [".txt"]},
        {"bundleID": "com.example.Term", "name": "Term"},
        {"bundleID": "com.example.Browser", "name": "Browser", "opens": ["https:"]}
      ],
      "processes": [{"pid": 200, "bundleID": "com.example.Editor"},
                    {"pid": 300, "bundleID": "com.example.Term"},
                    {"pid": 400, "bundleID": "com.example.Browser"}],
      "windows": [
        {"id": 20, "pid": 300, "title": "~ — zsh", "bounds": [200, 150, 800, 500], "spaces": [2]},
        {"id": 30, "pid": 400, "title": "example.org", "bounds": [0, 30, 900, 700], "spaces": [3]}
      ]
    })").object();
    QJsonArray windows = world.value("windows").toArray();
    windows.append(QJsonObject{{"id", 10},
                               {"pid", 200},
                               {"title", "notes.txt"},
                               {"document", QUrl::fromLocalFile(run.home() + "/notes.txt").toString()},
                               {"bounds", QJsonArray{100, 100, 800, 600}},
                               {"spaces", QJsonArray{1}}});
    // value() handed out a copy of the array, so the extended one has to be put back; insert()
    // replaces the list already under that key.
    world.insert("windows", windows);
    // Leaves one file in the home folder, so a case that uses this world and then lists the folder
    // must expect notes.txt there.
    CommandRun::writeFile(run.home() + "/notes.txt", "to do\n");
    return QJsonDocument(world).toJson();
}

// Gives one string per desktop, in the layout's order. A desktop without the key, or with a value
// that is not a string, gives an empty string, so positions still match desktop numbers.
QStringList field(const QJsonObject &layout, const QString &key)
{
    QStringList values;
    for (const QJsonValue &desktop : layout.value("desktops").toArray())
        values.append(desktop.toObject().value(key).toString());
    return values;
}

} // namespace

// The layout has five desktops and the world three, so capture has to replace the items of One to
// Three and leave Four and Five as they were. Names and settings are not part of what is captured
// and must survive.
void CommandsTest::captureReplacesTheCapturedDesktopsOnly()
{
    CommandRun run;
    run.writeWorld(threeDesktops(run));
    run.writeLayout(R"({"desktops": [
      {"name": "One", "items": [{"kind": "app", "appBundleID": "com.example.Old"}]},
      {"name": "Two", "items": []},
      {"name": "Three", "items": [{"kind": "command", "target": "echo three"}]},
      {"name": "Four", "items": [{"kind": "app", "appBundleID": "com.example.Four"}]},
      {"name": "Five", "items": [{"kind": "command", "target": "echo five"}]}
    ], "settings": {"windowTimeout": 12}})");

    const CommandResult result = run.run({"--capture"});

    QCOMPARE(result.out, "Saved to " + run.layoutPath() + "\n");
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    const QJsonObject layout = run.layout();
    // An item reads as kind, app, target and a last part that is empty here. Window 10 has a
    // document, so desktop 1 becomes an "open" item with the home folder shortened to ~; windows
    // 20 and 30 have none and become plain "app" items. "echo three" is gone, since desktop 3 was
    // captured, while "echo five" stays.
    QCOMPARE(CommandRun::itemsByDesktop(layout), (QList<QStringList>{
                                         {"open|com.example.Editor|~/notes.txt|"},
                                         {"app|com.example.Term||"},
                                         {"app|com.example.Browser||"},
                                         {"app|com.example.Four||"},
                                         {"command||echo five|"},
                                     }));
    QCOMPARE(field(layout, "name"), (QStringList{"One", "Two", "Three", "Four", "Five"}));
    QCOMPARE(layout.value("settings").toObject().value("windowTimeout").toDouble(), 12.0);
    // A second capture keeps the desktops' ids: they were written once and stay.
    const QStringList ids = field(layout, "id");
    QCOMPARE(run.run({"--capture"}).status, 0);
    QCOMPARE(field(run.layout(), "id"), ids);
}

void CommandsTest::captureReportsALayoutItCannotSave()
{
    CommandRun run;
    run.writeWorld(threeDesktops(run));
    // A file stands where the layout's folder should be.
    CommandRun::writeFile(run.home() + "/blocker", "not a folder");
    // The parent of this path is a plain file, so the folder cannot be made whoever runs the test;
    // a folder without write permission would not stop root.
    const QString layout = run.home() + "/blocker/layout.json";

    const CommandResult result = run.run({"--capture", "--layout", layout});

    QCOMPARE(result.out, QString());
    // Only the start of the message is fixed, since the reason after it is left open. The two
    // checks that follow, one newline in all and that one at the end, keep the message to a single
    // line.
    QVERIFY2(result.err.startsWith("tovali: cannot save the layout to " + layout + ": "),
             qPrintable(result.err));
    QCOMPARE(result.err.count(u'\n'), 1);
    QVERIFY(result.err.endsWith(u'\n'));
    QCOMPARE(result.status, 1);
}

// The refusal belongs to the command's ordinary output, so it is expected on standard output, with
// status 1 and nothing on standard error.
void CommandsTest::captureWithoutPermissionChangesNothing()
{
    CommandRun run;
    QJsonObject world = QJsonDocument::fromJson(threeDesktops(run)).object();
    world.insert("accessibilityTrusted", false);
    run.writeWorld(QJsonDocument(world).toJson());
    // The layout puts Term on desktop 1, where the world has Editor. A capture that went ahead
    // would therefore change the bytes, and the comparison at the end would show it.
    const QByteArray layout = R"({"desktops": [{"name": "One", "items": [{"kind": "app", "appBundleID": "com.example.Term"}]}]})";
    run.writeLayout(layout);

    const CommandResult result = run.run({"--capture"});

    QCOMPARE(result.out, QStringLiteral("✗ Tovali needs Accessibility access. Enable it in System Settings › "
                                        "Privacy & Security › Accessibility, then try again.\n"));
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 1);
    QCOMPARE(run.layoutBytes(), layout);
}

// "link/.." is the folder that holds what link points to, as the shell has it, not the folder
// that holds link.
void CommandsTest::layoutPathIsResolvedAsTheSystemDoes()
{
    CommandRun run;
    run.writeWorld(threeDesktops(run));
    // Makes real as well as real/inner, the folder that link points to.
    QVERIFY(QDir(run.home()).mkpath("real/inner"));
    QVERIFY(QFile::link(run.home() + "/real/inner", run.home() + "/link"));

    const CommandResult result = run.run({"--capture", "--layout", "link/../layout.json"});

    QCOMPARE(result.status, 0);
    // The relative argument is reported under the home folder with ".." still in it: the path is
    // not shortened as text.
    QCOMPARE(result.out, "Saved to " + run.home() + "/link/../layout.json\n");
    // link leads to real/inner, so link/.. is real and the file lands in real/layout.json.
    // Shortening "link/.." as text would have given layout.json directly in the home folder, which
    // the next check rules out.
    QVERIFY(QFile::exists(run.home() + "/real/layout.json"));
    QVERIFY(!QFile::exists(run.home() + "/layout.json"));
}

// Bytes that are not UTF-8 cannot be carried in the program's text without naming another
// file, so such a path is refused rather than read or written somewhere else.
void CommandsTest::aLayoutPathTheSystemCannotNameIsRefused()
{
    CommandRun run;
    run.writeWorld(threeDesktops(run));

    // A QString argument could not carry the raw byte, so the shell makes it: printf turns \377
    // into the byte 0xFF, which never occurs in UTF-8.
    const CommandResult result =
        run.runScript(R"sh("$TOVALI" --capture --layout "$(printf 'odd\377.json')")sh");

    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QStringLiteral("tovali: cannot use the layout path: it is not valid in the "
                                        "file system's encoding\n"));
    QCOMPARE(result.status, 2);
    // notes.txt came with the world. A second name here would mean that the layout was saved under
    // some altered form of the path.
    QCOMPARE(QDir(run.home()).entryList(QDir::Files), QStringList{"notes.txt"});
}

// A layout that cannot be read costs a message on standard error but does not stop the switch, so
// the status is still 0.
void CommandsTest::goSwitchesWithAnUnreadableLayout()
{
    CommandRun run;
    run.writeWorld(threeDesktops(run));
    run.writeLayout("not json");

    const CommandResult result = run.run({"--go", "2"});

    // Going reads the layout for its names; one it cannot read stays as it is.
    QVERIFY2(result.err.startsWith("tovali: Couldn't read layout.json"), qPrintable(result.err));
    QCOMPARE(result.status, 0);
    QCOMPARE(run.layoutBytes(), "not json");
}

void CommandsTest::withoutADesktopNothingIsTouched_data()
{
    // The column name has to equal the variable name in QFETCH, which looks the value up by that
    // name and type.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("capture") << QStringList{"--capture"};
    QTest::newRow("restore") << QStringList{"--restore"};
    QTest::newRow("go") << QStringList{"--go", "2"};
    QTest::newRow("dump") << QStringList{"--dump"};
}

void CommandsTest::withoutADesktopNothingIsTouched()
{
    QFETCH(QStringList, arguments);
    CommandRun run;

    // No platform named and no desktop: no simulated Mac stands in for the user's.
    const CommandResult result =
        run.run(arguments, {{"TOVALI_PLATFORM", ""}, {"DISPLAY", ""}, {"SWAYSOCK", ""}, {"I3SOCK", ""},
                            {"XDG_CURRENT_DESKTOP", ""}});

    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, "tovali: found no desktop to act on (no X display: DISPLAY is not set). "
                         "Tovali knows “gnome” (GNOME Shell with Tovali's extension), “sway” and “i3” "
                         "(their IPC socket), “kwin” (KDE Plasma), “x11” (an EWMH window manager on "
                         "$DISPLAY) and “sim” (a simulated Mac, to try Tovali out); name one with "
                         "TOVALI_PLATFORM, as in TOVALI_PLATFORM=sim tovali --dump\n");
    QCOMPARE(result.status, 2);
    // Hidden entries are listed too, because data folders such as .local start with a dot. "." and
    // ".." are left out, as they would otherwise keep the list from being empty.
    QCOMPARE(QDir(run.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void CommandsTest::withoutAHomeFolderNothingIsTouched_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("capture") << QStringList{"--capture"};
    QTest::newRow("restore") << QStringList{"--restore"};
    QTest::newRow("go") << QStringList{"--go", "1"};
    QTest::newRow("dump") << QStringList{"--dump"};
    // Naming a layout file does not make up for the missing home folder: the same error is
    // expected.
    QTest::newRow("layout given") << QStringList{"--dump", "--layout", "/tmp/tovali-no-home.json"};
}

void CommandsTest::withoutAHomeFolderNothingIsTouched()
{
    QFETCH(QStringList, arguments);
    CommandRun run;

    // The string both labels the round and chooses it. An empty one runs with HOME taken out,
    // which is what an empty value in the variable list stands for; the other goes through the
    // shell, which sets HOME to an empty text and passes the arguments on unsplit with "$@". Both
    // must end in the same message.
    for (const QString &home : {QString(), QStringLiteral("set but empty")}) {
        const CommandResult result =
            home.isEmpty() ? run.run(arguments, {{"HOME", ""}})
                           : run.runScript(R"sh(HOME= exec "$TOVALI" "$@")sh", arguments);

        QCOMPARE(result.err, QStringLiteral("tovali: no home folder (HOME is not set)\n"));
        QCOMPARE(result.out, QString());
        QCOMPARE(result.status, 2);
        QCOMPARE(QDir(run.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }
}

void CommandsTest::anUnreadableLayoutIsReportedAndKeptAside_data()
{
    QTest::addColumn<QStringList>("arguments");
    // True for the command that saves a new layout in place of the broken one.
    QTest::addColumn<bool>("overwrites");
    QTest::newRow("restore") << QStringList{"--restore"} << false;
    QTest::newRow("dump") << QStringList{"--dump"} << false;
    QTest::newRow("capture") << QStringList{"--capture"} << true;
}

void CommandsTest::anUnreadableLayoutIsReportedAndKeptAside()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, overwrites);
    CommandRun run;
    run.writeWorld(threeDesktops(run));
    // This is valid JSON whose name is a number where text belongs, so reading fails on the
    // content and not on the syntax.
    const QByteArray broken = R"({"desktops": [{"name": 3}]})";
    run.writeLayout(broken);
    // The copy is expected beside the layout, in the same folder.
    const QString backup = QFileInfo(run.layoutPath()).dir().filePath("layout.broken.json");

    const CommandResult result = run.run(arguments);

    // The reason in the middle of the message is left open. Start, end and the single newline are
    // fixed, so the user gets one line that also tells where the copy is.
    QVERIFY2(result.err.startsWith("tovali: Couldn't read layout.json: "), qPrintable(result.err));
    QVERIFY2(result.err.endsWith(" A copy of the file is kept as " + backup + ".\n"),
             qPrintable(result.err));
    QCOMPARE(result.err.count(u'\n'), 1);
    QCOMPARE(result.status, 0);
    QFile copy(backup);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), broken);
    // Capture writes three desktops, as many as the world has, so afterwards the old bytes are
    // found in the copy. Restore and dump must leave the layout itself byte for byte as it was.
    if (overwrites)
        QCOMPARE(CommandRun::itemsByDesktop(run.layout()).size(), 3);
    else
        QCOMPARE(run.layoutBytes(), broken);
}

void CommandsTest::go_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("status");
    // The active space afterwards; 0 when the world must not even have been read.
    QTest::addColumn<int>("activeSpace");

    // Built from the program's own usageText(), so the rows follow when the usage changes. go()
    // expects this text on standard output, with status 2.
    const QString usage = "--go needs a desktop number\n\n" + usageText() + "\n";
    QTest::newRow("no number") << QStringList{"--go"} << usage << 2 << 0;
    QTest::newRow("not a number") << QStringList{"--go", "abc"} << usage << 2 << 0;
    // "--layout" after "--go" is not taken as the number, nor is the number skipped: the command
    // line is refused.
    QTest::newRow("an option after it") << QStringList{"--go", "--layout", "other.json"} << usage
                                        << 2 << 0;
    QTest::newRow("the current desktop") << QStringList{"--go", "1"}
                                         << "go 1: true now 1 0.00s\n" << 0 << 1;
    // 99 and 0 are numbers, so they pass the command line and fail only when the switch is tried.
    // That gives a result line with "false" and status 1 in place of the usage and status 2.
    QTest::newRow("out of range") << QStringList{"--go", "99"} << "go 99: false now 1 0.00s\n" << 1
                                  << 1;
    QTest::newRow("below 1") << QStringList{"--go", "0"} << "go 0: false now 1 0.00s\n" << 1 << 1;
    // Two key presses, each switching 300 ms later, then the 250 ms settle and the checks.
    QTest::newRow("reachable") << QStringList{"--go", "3"} << "go 3: true now 3 0.94s\n" << 0 << 3;
}

void CommandsTest::go()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(int, status);
    QFETCH(int, activeSpace);
    CommandRun run;
    run.writeWorld(threeDesktops(run));
    const QByteArray worldBefore = run.worldBytes();

    const CommandResult result = run.run(arguments);

    // The seconds are part of the compared text. For "reachable" two switches take 600 ms and the
    // settle 250 ms, which leaves 90 ms of the 0.94 s for the checks; a changed wait shows up
    // here.
    QCOMPARE(result.out, expected);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, status);
    // QCOMPARE expands to a single statement, so it can stand in an if and else without braces.
    if (activeSpace == 0)
        QCOMPARE(run.worldBytes(), worldBefore);
    else
        // A run that switched nothing leaves the world file as it was, on the first desktop.
        QCOMPARE(run.world().value("activeSpace").toInt(1), activeSpace);
}

void CommandsTest::theAppWithoutAGraphicalSessionSaysSo()
{
    CommandRun run;

    // With no arguments the app itself is asked for, not a command. QT_QPA_PLATFORM is cleared
    // along with the display variables, because it could name a Qt platform that needs no display.
    const CommandResult result = run.run({}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});

    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, "tovali: the app needs a graphical session (neither DISPLAY nor WAYLAND_DISPLAY "
                         "is set); the commands --capture, --restore, --go and --dump work without one\n");
    QCOMPARE(result.status, 2);
}

void CommandsTest::aWorldThatDoesNotLoadStopsTheCommand_data()
{
    // The rows fail at successive points: the text does not parse, it parses but is not an object,
    // or it is an object in which one key has the wrong type.
    QTest::addColumn<QByteArray>("world");
    QTest::newRow("not JSON") << QByteArray("{ this is not json");
    QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
    QTest::newRow("a key of the wrong type") << QByteArray(R"({"displays": "Main"})");
}

void CommandsTest::aWorldThatDoesNotLoadStopsTheCommand()
{
    QFETCH(QByteArray, world);
    for (const QStringList &arguments :
         {QStringList{"--dump"}, QStringList{"--restore"}, QStringList{"--go", "2"},
          QStringList{"--capture"}}) {
        // A new run for each command, so that a layout left by one could not be mistaken for the
        // next one's.
        CommandRun run;
        run.writeWorld(world);

        const CommandResult result = run.run(arguments);

        QCOMPARE(result.out, QString());
        QVERIFY2(result.err.startsWith("tovali: cannot load world " + run.worldPath() + ": "),
                 qPrintable(result.err));
        QCOMPARE(result.err.count(u'\n'), 1);
        QCOMPARE(result.status, 2);
        // The broken world must come through unchanged, and capture in particular must not have
        // saved a layout from it.
        QCOMPARE(run.worldBytes(), world);
        QVERIFY(!QFile::exists(run.layoutPath()));
    }
}

// A platform named in TOVALI_PLATFORM is taken at its word: a wrong name is an error that lists
// the valid ones, and no other desktop is looked for in its place.
void CommandsTest::anUnknownPlatformStopsTheCommand()
{
    CommandRun run;

    const CommandResult result = run.run({"--dump"}, {{"TOVALI_PLATFORM", "wayland"}});

    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, "tovali: unknown platform “wayland” in TOVALI_PLATFORM; the platforms are "
                         "“gnome”, “kwin”, “x11”, “sway”, “i3” and “sim”\n");
    QCOMPARE(result.status, 2);
    // This case wrote no world, so one found here would have been made by the program.
    QVERIFY(!QFile::exists(run.worldPath()));
}

using Variables = QList<std::pair<QString, QString>>;

void CommandsTest::gnomeOutOfReachIsOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Variables>("environment");
    QTest::addColumn<QString>("error");

    // With this PATH no gnome-shell can be found, so its version cannot be asked for.
    QTest::newRow("nothing to install for") << QStringList{"--install-extension"}
                                            << Variables{{"PATH", "/nonexistent"}}
                                            << "tovali: GNOME Shell is not installed here: “gnome-shell --version” "
                                               "did not answer\n";
    // No platform is named, so GNOME has to be recognized from one entry of the colon-separated
    // desktop list. The bus address is taken out and the runtime folder does not exist, which also
    // closes the usual fallback, the bus socket in that folder.
    QTest::newRow("no session bus") << QStringList{"--go", "2"}
                                    << Variables{{"TOVALI_PLATFORM", ""},
                                                 {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"},
                                                 {"DBUS_SESSION_BUS_ADDRESS", ""},
                                                 {"XDG_RUNTIME_DIR", "/nonexistent"}}
                                    << "tovali: cannot reach GNOME Shell: no D-Bus session bus";
}

void CommandsTest::gnomeOutOfReachIsOneLine()
{
    QFETCH(QStringList, arguments);
    // The alias is needed here: QFETCH is a macro, and the comma inside the pair's type would
    // split its arguments.
    QFETCH(Variables, environment);
    QFETCH(QString, error);
    CommandRun run;

    const CommandResult result = run.run(arguments, environment);

    QCOMPARE(result.out, QString());
    // The expected text is compared as a beginning, because one row gives the whole line and the
    // other stops before the end of its message.
    QVERIFY2(result.err.startsWith(error) && result.err.count(u'\n') == 1, qPrintable(result.err));
    QCOMPARE(result.status, 2);
    QCOMPARE(QDir(run.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Runs the cases on a QCoreApplication, so the test process needs no display of its own. The moc
// include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(CommandsTest)
#include "tst_commands.moc"
