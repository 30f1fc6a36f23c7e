/*
 * Checks capture, restore, go and dump against a real window manager, including what happens when
 * a window or the window manager disappears during a restore. Each case starts its own X11Session
 * and puts a DesktopUser on it, which supplies the home, the layout file and the environment for
 * the executable. Results are read from two sides: the command's output, and the session's own
 * view of windows, desktops and names. The two sides count differently, as the commands number
 * desktops from 1 and the session from 0. The failure cases start the restore without waiting,
 * change the session meanwhile, and only then collect the result.
 */
#include "support/CommandRun.h"
#include "support/X11Session.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>

// The commands on a Linux desktop, run as a user runs them: the executable with
// TOVALI_PLATFORM=x11 on a virtual X server under openbox, with real xterms and xclocks.
class CommandsX11Test : public QObject {
    Q_OBJECT

private slots:
    void captureWritesWhatEachDesktopShows();
    void restoreOpensWhatIsMissingThenFindsEverythingInPlace();
    void goSwitchesAndNamesShowInThePager();
    void dumpTellsWhatItSees();
    void aWindowClosedWhileTheRestoreWaitsIsReported();
    void theWindowManagerGoneMidRunIsAClearErrorAndLosesNothing();
};

namespace {

// One user's home on the session's desktop: the layout at its XDG place.
class DesktopUser {
public:
    explicit DesktopUser(const X11Session &session) : m_session(session) {}

    QString home() const { return m_run.home(); }
    QString layoutPath() const { return home() + "/.local/share/Tovali/layout.json"; }
    // Gives an empty array when the file can't be opened. The cases compare these raw bytes before
    // and after a run, so even a rewrite with the same meaning but other spacing would show.
    QByteArray layoutBytes() const
    {
        QFile file(layoutPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads the file anew at each call. Text that isn't valid JSON gives an empty object.
    QJsonObject layout() const { return QJsonDocument::fromJson(layoutBytes()).object(); }
    void writeLayout(const QByteArray &json) const { CommandRun::writeFile(layoutPath(), json); }
    // Creates the folder with any missing parents and returns its full path. Asking again for an
    // existing one does no harm.
    QString folder(const QString &name) const
    {
        QDir().mkpath(home() + u'/' + name);
        return home() + u'/' + name;
    }

    CommandResult tovali(const QStringList &arguments) const { return m_run.run(arguments, environment()); }
    // Returns while the command is still running, so that a case can change the desktop under it.
    // The caller owns the process and collects its result with CommandRun::finish.
    std::unique_ptr<QProcess> start(const QStringList &arguments) const
    {
        return m_run.start(arguments, environment());
    }
    // Until the terminal in that folder has its shell, the folder it shows.
    bool waitForTerminalIn(const QString &folder) const
    {
        // Each try runs a whole --dump. The newline ends the match, so a folder ending in "/a"
        // isn't satisfied by one ending in "/ab".
        return X11Session::waitFor([&] { return tovali({"--dump"}).out.contains("doc=" + folder + '\n'); });
    }

private:
    // Empty XDG variables count as unset, which leads to the default places under the home;
    // layoutPath relies on that. DISPLAY points the command at this session's server instead of
    // the one the tests may be running on.
    QList<std::pair<QString, QString>> environment() const
    {
        return {{"TOVALI_PLATFORM", "x11"}, {"DISPLAY", m_session.display()}, {"XDG_DATA_HOME", ""},
                {"XDG_CONFIG_HOME", ""}};
    }

    // Only a reference, so the session must outlive the user. The cases declare the session first,
    // which destroys it last.
    const X11Session &m_session;
    CommandRun m_run;
};

// Has one entry for each window, numbered from 0 and with repeats kept: two xterms on the second
// desktop give {1, 1}.
QList<int> desktopsOf(const X11Session &session, const QString &wmClass)
{
    QList<int> desktops;
    for (const X11Session::Window &window : session.windowsOfClass(wmClass))
        desktops.append(window.desktop);
    return desktops;
}

// Writes a window id in the form handed to wmctrl, so 26 becomes "0x1a".
QString hex(quint32 id)
{
    return "0x" + QString::number(id, 16);
}

} // namespace

void CommandsX11Test::captureWritesWhatEachDesktopShows()
{
    // Without arguments the session has three desktops, named "one", "two" and "three".
    X11Session session;
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    DesktopUser user(session);
    const QString project = user.folder("proj");
    session.startClient("xterm", {}, project);
    session.startClient("xclock");
    // The window must exist before the next line takes the first element of the list.
    QVERIFY(X11Session::waitFor([&] { return session.windowsOfClass("xclock.XClock").size() == 1; }));
    // With -i, wmctrl takes the window by its id instead of its title. It counts desktops from 0,
    // so "1" is the second one.
    session.run("wmctrl", {"-i", "-r", hex(session.windowsOfClass("xclock.XClock")[0].id), "-t", "1"});
    QVERIFY(user.waitForTerminalIn(project));

    const CommandResult result = user.tovali({"--capture"});

    QCOMPARE(result.out, "Saved to " + user.layoutPath() + "\n");
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    // The xterm becomes an "open" item with its folder, the clock an "app" item without a target.
    // The third desktop is empty but still gets its own list.
    QCOMPARE(CommandRun::itemsByDesktop(user.layout()),
             (QList<QStringList>{{"open|debian-xterm|~/proj|"}, {"app|xclock||"}, {}}));
    // The captured desktops have no names of the user's: the window manager's stay.
    QCOMPARE(session.desktopNames(), (QStringList{"one", "two", "three"}));
}

void CommandsX11Test::restoreOpensWhatIsMissingThenFindsEverythingInPlace()
{
    // Two desktops against the three in the layout, so the restore has to create one.
    X11Session session({"one", "two"});
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    DesktopUser user(session);
    // The folders that the items name are made beforehand, so each terminal has somewhere to
    // start.
    user.folder("a");
    user.folder("b");
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": []},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/a"},
                                 {"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]},
      {"name": "Clock", "items": [{"kind": "app", "appBundleID": "xclock"}]}
    ]})");

    const CommandResult first = user.tovali({"--restore"});

    // Main has no items, so it is never switched to and gets no line. Progress lines come first,
    // then the results in the layout's order.
    QCOMPARE(first.out, "… Creating 1 desktop…\n"
                        "… Looking at open windows…\n"
                        "… Code: switching…\n"
                        "… Code: opening ~/a…\n"
                        "… Code: opening ~/b…\n"
                        "… Clock: switching…\n"
                        "… Clock: opening xclock…\n"
                        "… Checking window placement…\n"
                        "• Created 1 desktop.\n"
                        "• Code: opened ~/a.\n"
                        "• Code: opened ~/b.\n"
                        "• Clock: opened xclock.\n");
    QCOMPARE(first.err, QString());
    QCOMPARE(first.status, 0);
    // Counted from 0, Code is desktop 1 and Clock is the newly created desktop 2.
    QCOMPARE(desktopsOf(session, "xterm.XTerm"), (QList<int>{1, 1}));
    QCOMPARE(desktopsOf(session, "xclock.XClock"), QList<int>{2});
    QCOMPARE(session.currentDesktop(), 0);
    QCOMPARE(session.desktopNames(), (QStringList{"Main", "Code", "Clock"}));
    // Each terminal works in its own folder.
    const QString dump = user.tovali({"--dump"}).out;
    QVERIFY2(dump.contains("doc=" + user.home() + "/a\n") && dump.contains("doc=" + user.home() + "/b\n"),
             qPrintable(dump));

    const CommandResult second = user.tovali({"--restore"});

    QCOMPARE(second.out, "… Looking at open windows…\n"
                         "… Checking window placement…\n"
                         "• Everything was already in place.\n");
    QCOMPARE(second.status, 0);
    // Both terminals use the same app, so the second run had to match each to its own item to
    // avoid opening a third.
    QCOMPARE(desktopsOf(session, "xterm.XTerm").size(), 2);
}

void CommandsX11Test::goSwitchesAndNamesShowInThePager()
{
    // Four desktops for a layout of two, which leaves "c" and "d" without an entry.
    X11Session session({"a", "b", "c", "d"});
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    DesktopUser user(session);
    // A name made only of spaces counts as no name, so the second desktop stays "b".
    user.writeLayout(R"({"desktops": [{"name": "Mail", "items": []}, {"name": "  ", "items": []}]})");

    const CommandResult go = user.tovali({"--go", "2"});

    QVERIFY2(go.out.startsWith("go 2: true now 2 ") && go.out.endsWith("s\n"), qPrintable(go.out));
    QCOMPARE(go.status, 0);
    // Desktop 2 on the command line is index 1 here.
    QCOMPARE(session.currentDesktop(), 1);
    // Switching shows the layout's names, as every command that acts on desktops does: the
    // named desktop's, while an unnamed one and those beyond the layout keep theirs.
    QCOMPARE(session.desktopNames(), (QStringList{"Mail", "b", "c", "d"}));

    // Only four desktops exist, so the switch fails with status 1, and the line still tells which
    // desktop is current.
    const CommandResult tooFar = user.tovali({"--go", "7"});

    QVERIFY2(tooFar.out.startsWith("go 7: false now 2 "), qPrintable(tooFar.out));
    QCOMPARE(tooFar.status, 1);
    QCOMPARE(session.currentDesktop(), 1);
}

void CommandsX11Test::dumpTellsWhatItSees()
{
    X11Session session;
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    DesktopUser user(session);
    user.writeLayout(R"({"desktops": [{"name": "Clock", "items": [{"kind": "app", "appBundleID": "xclock"}]}]})");
    // This selects the second desktop, and it must come before the clock starts, as a new window
    // opens on the current desktop. The layout wants the clock on the first, which is the mismatch
    // the dump reports.
    session.run("wmctrl", {"-s", "1"});
    session.startClient("xclock");
    QVERIFY(X11Session::waitFor([&] { return session.windowsOfClass("xclock.XClock").size() == 1; }));

    const CommandResult dump = user.tovali({"--dump"});

    // Nothing about access or desktop order, which only a Mac has to settle.
    const QString expectedStart = "Display " + session.display() + ".0: 3 desktops, 0 full-screen, current space 2\n"
                                  "Active desktop: 2\n"
                                  "\n1 windows (scanned in ";
    // The comparison stops just before the scan time, which differs from run to run.
    QVERIFY2(dump.out.startsWith(expectedStart), qPrintable(dump.out));
    QVERIFY2(dump.out.endsWith("  [2] XClock — xclock\n"
                               "\nCapture suggestion:\n"
                               "  Desktop 1:\n"
                               "  Desktop 2:\n"
                               "    app  xclock  \n"
                               "  Desktop 3:\n"
                               "\nSaved layout vs. open windows:\n"
                               "  1 Clock: xclock — ↪ on another desktop → would move (xclock)\n"),
             qPrintable(dump.out));
    QCOMPARE(dump.status, 0);
    // The dump only looks: the pager keeps its names.
    QCOMPARE(session.desktopNames(), (QStringList{"one", "two", "three"}));
}

void CommandsX11Test::aWindowClosedWhileTheRestoreWaitsIsReported()
{
    X11Session session;
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    DesktopUser user(session);
    // The returned number is kept because stopClient needs it to close this terminal later.
    const qint64 terminal = session.startClient("xterm", {}, user.folder("a"));
    QVERIFY(user.waitForTerminalIn(user.home() + "/a"));
    // The clock is opened, but no window of it ever fits the item.
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/a"}]},
      {"name": "Clock", "items": [{"kind": "app", "appBundleID": "xclock", "match": "never shown"}]}
    ], "settings": {"windowTimeout": 3}})");
    const QByteArray layout = user.layoutBytes();

    const auto restore = user.start({"--restore"});
    // The clock's window shows that the restore has already dealt with Main, whose terminal was in
    // place, and is now on Clock. Closing the terminal earlier could make the restore open a new
    // one.
    QVERIFY(X11Session::waitFor([&] { return !session.windowsOfClass("xclock.XClock").isEmpty(); }));
    session.stopClient(terminal);
    const CommandResult result = CommandRun::finish(*restore);

    // The first line comes from the wait, which ends after the layout's windowTimeout of 3
    // seconds. The other two list the items still without a window, Main's included, although it
    // was in place when the restore began.
    QVERIFY2(result.out.endsWith("✗ Clock: gave up waiting for xclock after 3s.\n"
                                 "✗ Main: no window found for ~/a.\n"
                                 "✗ Clock: no window found for xclock.\n"),
             qPrintable(result.out));
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 1);
    QCOMPARE(user.layoutBytes(), layout);
}

void CommandsX11Test::theWindowManagerGoneMidRunIsAClearErrorAndLosesNothing()
{
    X11Session session;
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    DesktopUser user(session);
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": []},
      {"name": "Clock", "items": [{"kind": "app", "appBundleID": "xclock", "match": "never shown"}]}
    ], "settings": {"windowTimeout": 3}})");
    const QByteArray layout = user.layoutBytes();

    const auto restore = user.start({"--restore"});
    // Once the clock shows, the restore is inside its wait of up to 3 seconds, so the window
    // manager disappears in the middle of the run and not before it.
    QVERIFY(X11Session::waitFor([&] { return !session.windowsOfClass("xclock.XClock").isEmpty(); }));
    session.stopWindowManager();
    const CommandResult result = CommandRun::finish(*restore);

    // The lost window manager is reported on the error stream, while the report on standard output
    // still tells what happened to the items.
    QCOMPARE(result.err, "tovali: no window manager runs on the X display " + session.display()
                             + " any more: its desktops can't be read or changed\n");
    QVERIFY2(result.out.contains("✗ Clock: gave up waiting for xclock after 3s.\n"), qPrintable(result.out));
    QCOMPARE(result.status, 1);
    QCOMPARE(user.layoutBytes(), layout);

    // Now the window manager is missing from the start. The message differs and the status is 2,
    // against 1 for the run that was cut short, and the saved layout must not be replaced by an
    // empty capture.
    const CommandResult capture = user.tovali({"--capture"});

    QCOMPARE(capture.err, "tovali: no EWMH window manager runs on the X display " + session.display() + "\n");
    QCOMPARE(capture.status, 2);
    QCOMPARE(user.layoutBytes(), layout);
}

// Runs each case under a QCoreApplication, so the test process opens no display of its own.
QTEST_GUILESS_MAIN(CommandsX11Test)
#include "tst_commands_x11.moc"
