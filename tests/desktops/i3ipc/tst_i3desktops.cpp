/*
 * Runs I3Desktops against a FakeI3Peer on a socket, mostly as sway and in two places as i3. A test
 * builds a Desktops helper, changes the peer's workspaces or windows, calls the desktops, and then
 * checks both what they return and which commands the peer recorded. Coroutine calls are run to
 * their end with QCoro::waitFor, while signals set off by the peer's events are awaited with
 * QTRY_COMPARE. No peer is shared between tests; what they share is the environment that
 * initTestCase sets up. The last test needs no peer and feeds bytes straight to
 * IpcMessage::Reader.
 */
#include "desktops/i3ipc/I3Desktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/FakeI3Peer.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The desktops of an i3 or a sway as Tovali sees them over the IPC socket, against a fake
// window manager that records what it is sent.
class I3DesktopsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void workspacesAreDesktops();
    void scansWindowsOnWorkspacesOnly();
    void i3WindowsGoByTheirX11Window();
    void switchesAndMovesMakeWorkspaces();
    void namesBecomeWorkspaceNames_data();
    void namesBecomeWorkspaceNames();
    void eventsAreHeard();
    void aLateChangeIsWaitedFor();
    void anAnswerThatNeverComesIsAClearError();
    void anOversizedAnswerIsAnError();
    void framingSurvivesPiecesAndRefusesNonsense();

private:
    // XDG_DATA_HOME and PATH point into this directory, which is deleted with the test object, so
    // it has to be a member and not a local of initTestCase.
    QTemporaryDir m_home;
};

namespace {

// Kept short because one test waits it out in full; the same number is expected in that test's
// error text.
constexpr int replyTimeoutMs = 300;

// A fake window manager and the desktops Tovali sees over its socket.
struct Desktops {
    // Members are destroyed in reverse order, so the desktops go first, while the peer they are
    // connected to and the platform they were built with still exist.
    FakeI3Peer peer;
    LinuxPlatform platform;
    std::unique_ptr<I3Desktops> desktops;
    // Does not own the connection, which moves into the desktops' session. It stays null when the
    // socket could not be opened.
    I3Connection *connection = nullptr;

    explicit Desktops(FakeI3Peer::Kind kind = FakeI3Peer::Kind::sway, X11WindowPids x11Pids = {})
        : peer(kind)
    {
        I3Connection::Opening opening = I3Connection::open(peer.socketPath(), replyTimeoutMs);
        // A constructor cannot fail a test, so a failed opening leaves desktops null. That is why
        // tests check i3.desktops before they use it.
        if (!opening.connection)
            return;
        // Taken before the move below, which leaves opening.connection empty.
        connection = opening.connection.get();
        const auto dialect = kind == FakeI3Peer::Kind::sway ? I3Commands::Dialect::sway : I3Commands::Dialect::i3;
        desktops = std::make_unique<I3Desktops>(platform, I3Session{std::move(opening.connection), dialect, x11Pids});
    }
};

// Scans again on each call and returns the first window with that title as it is now. Callers that
// dereference the result directly rely on having added such a window.
std::optional<WindowInfo> windowWithTitle(DesktopSystem &desktops, const QString &title)
{
    for (const WindowInfo &window : desktops.scanWindows())
        if (window.title == title)
            return window;
    return std::nullopt;
}

// Keeps the peer's order, so comparing the result with a list checks the order as well as the
// names.
QStringList workspaceNames(const FakeI3Peer &peer)
{
    QStringList names;
    for (const FakeI3Peer::Workspace &workspace : peer.workspaces())
        names.append(workspace.name);
    return names;
}

// Templates for the two sorts of window: foot has an app id, as on Wayland, while xterm leaves
// that empty and has the two X11 class names instead. Both have process 0, so a test that needs a
// process fills in its own.
const FakeI3Peer::Window foot{"foot", {}, {}, "~ — foot", 0, false, false};
const FakeI3Peer::Window xterm{{}, "xterm", "XTerm", "xterm", 0, false, false};

} // namespace

// Qt Test runs this once before the first test. That order matters: GLib reads the XDG directories
// once and keeps them, so they must be set before anything looks up an app.
void I3DesktopsTest::initTestCase()
{
    // The apps' desktop entries are the test's own.
    qputenv("XDG_DATA_DIRS", TOVALI_TEST_DATA "/xdg");
    qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
    // GIO lists an entry only when its program is installed.
    const QString programs = m_home.filePath("bin");
    QDir().mkpath(programs);
    QFile edit(programs + "/edit");
    QVERIFY(edit.open(QIODevice::WriteOnly));
    edit.write("#!/bin/sh\n");
    // A new file is not executable, and without that permission it does not count as a program on
    // PATH.
    edit.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Put in front of the old PATH instead of replacing it, because a later test still starts the
    // system's sleep.
    qputenv("PATH", programs.toUtf8() + ':' + qgetenv("PATH"));
}

// The count follows the highest workspace number, not how many workspaces there are: 1, 3 and
// "mail" give 3 desktops. Space ids are the desktop numbers themselves.
void I3DesktopsTest::workspacesAreDesktops()
{
    Desktops i3;
    QVERIFY(i3.desktops);
    DesktopSystem &desktops = *i3.desktops;
    i3.peer.addWindow(3, foot);
    i3.peer.addWorkspace("mail");

    // Desktop 2 has no workspace, and exists: a switch or a move makes it.
    QCOMPARE(desktops.desktopCount(), 3);
    QCOMPARE(desktops.currentDesktopNumber(), 1);
    QCOMPARE(desktops.activeSpace(), 1u);
    QCOMPARE(desktops.spaceForDesktop(2), 2u);
    QCOMPARE(desktops.spaceForDesktop(4), std::nullopt);
    const QList<DisplaySpaces> displays = desktops.allDisplaySpaces();
    QCOMPARE(displays.size(), 1);
    QCOMPARE(displays[0].displayID, "sway");
    QCOMPARE(displays[0].currentID, 1u);
    QCOMPARE(regularDesktops(displays[0]), (QList<SpaceRef>{{1, {}, false}, {2, {}, false}, {3, {}, false}}));
    // The named workspace is a space, not a desktop, and counts for nothing.
    QCOMPARE(displays[0].all.size(), 4);
    // This flag keeps a space out of regularDesktops, so the named workspace carries it although
    // nothing on it fills the screen. The result is four spaces, three of them desktops.
    QVERIFY(displays[0].all[3].isFullscreen);

    // The layout's desktops exist too, as many as it has.
    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(5)), 5);
    QCOMPARE(desktops.spaceForDesktop(5), 5u);
    // The peer still has just 1, 3 and "mail": ensureDesktops raised the count to 5 without making
    // workspaces.
    QCOMPARE(i3.peer.workspaces().size(), 3);
    // A workspace numbered far beyond any layout is a name, not thousands of desktops.
    i3.peer.addWorkspace("9999");
    QCOMPARE(desktops.desktopCount(), 5);
}

// Five windows are added and three come back: the one in the scratchpad and the one with this
// process's own id are left out.
void I3DesktopsTest::scansWindowsOnWorkspacesOnly()
{
    Desktops i3;
    QVERIFY(i3.desktops);
    DesktopSystem &desktops = *i3.desktops;
    QTemporaryDir folder;
    // A live process is needed because the window's document is expected to be the working
    // directory of its process.
    QProcess terminal;
    terminal.setWorkingDirectory(folder.path());
    terminal.start("sleep", {"30"});
    QVERIFY(terminal.waitForStarted());
    // QVERIFY and QCOMPARE return from the function when they fail, so the process is stopped by a
    // guard and not by code at the end. Declared after the QProcess, the guard runs before it is
    // destroyed.
    const auto stopTerminal = qScopeGuard([&] {
        terminal.kill();
        terminal.waitForFinished();
    });
    const qint32 terminalPid = qint32(terminal.processId());
    FakeI3Peer::Window inFolder = xterm;
    inFolder.pid = terminalPid;
    const quint64 tiled = i3.peer.addWindow(2, inFolder);
    const quint64 wayland = i3.peer.addWindow(1, {"foot", {}, {}, "foot", 4242, true, false});
    const quint64 full = i3.peer.addWindow(1, {"org.example.Edit", {}, {}, "notes.txt", 4243, false, true});
    i3.peer.addToScratchpad({"foot", {}, {}, "hidden", 4244, true, false});
    // Tovali's own windows are not the user's.
    i3.peer.addWindow(1, {"tovali", {}, {}, "Tovali", qint32(QCoreApplication::applicationPid()), true, false});

    const QList<WindowInfo> windows = desktops.scanWindows();

    QCOMPARE(windows.size(), 3);
    const WindowInfo terminalWindow = *windowWithTitle(desktops, "xterm");
    // On sway the window's id is the id the peer gave the container; on i3 it is the X11 window's.
    QCOMPARE(terminalWindow.id, tiled);
    QCOMPARE(terminalWindow.pid, terminalPid);
    QCOMPARE(terminalWindow.bundleID, "debian-xterm");
    QCOMPARE(terminalWindow.appName, "XTerm");
    QCOMPARE(terminalWindow.spaces, QList<quint64>{2});
    QCOMPARE(terminalWindow.document, QUrl::fromLocalFile(folder.path()));
    QCOMPARE(terminalWindow.bounds, QRectF(0, 0, 640, 480));
    // A Wayland app goes by its app id: its desktop entry's, or its own.
    const WindowInfo floating = *windowWithTitle(desktops, "foot");
    QCOMPARE(floating.id, wayland);
    QCOMPARE(floating.bundleID, "foot");
    QCOMPARE(floating.spaces, QList<quint64>{1});
    const WindowInfo fullScreen = *windowWithTitle(desktops, "notes.txt");
    QCOMPARE(fullScreen.id, full);
    QCOMPARE(fullScreen.bundleID, "org.example.Edit");
    QCOMPARE(fullScreen.appName, "Edit");

    QCOMPARE(desktops.processIDsForBundle("debian-xterm"), QSet<qint32>{terminalPid});
    // The filter goes by process: 4242 belongs to the floating foot window alone.
    QCOMPARE(desktops.scanWindows(QSet<qint32>{4242}), QList<WindowInfo>{floating});
    QCOMPARE(desktops.spacesForWindow(quint32(tiled)), QList<quint64>{2});
    // An unknown window is on no desktop, which is an empty list and not an error.
    QCOMPARE(desktops.spacesForWindow(12345), QList<quint64>());
}

void I3DesktopsTest::i3WindowsGoByTheirX11Window()
{
    // i3's tree names no processes: the X display tells them.
    QHash<quint32, qint32> pids;
    QList<quint32> asked;
    Desktops i3(FakeI3Peer::Kind::i3, [&](const QList<quint32> &windows) {
        asked = windows;
        return pids;
    });
    QVERIFY(i3.desktops);
    const quint64 con = i3.peer.addWindow(2, xterm);
    const quint64 floatingCon = i3.peer.addWindow(2, {{}, "xclock", "XClock", "clock", 0, true, false});
    const quint32 window = i3.peer.x11Window(con);
    // The clock gets no entry, and the scan must still return it: a window without a known process
    // is not dropped.
    pids.insert(window, 777);

    const QList<WindowInfo> windows = i3.desktops->scanWindows(std::nullopt);

    // Not the bar in its dock: only windows on workspaces.
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows[0].id, window);
    QCOMPARE(windows[0].pid, 777);
    QCOMPARE(windows[0].spaces, QList<quint64>{2});
    QCOMPARE(windows[1].id, i3.peer.x11Window(floatingCon));
    QCOMPARE(windows[1].bundleID, "xclock");
    // The lookup overwrites this on each call, so finding both windows here shows that they were
    // asked for together.
    QCOMPARE(asked, (QList<quint32>{window, i3.peer.x11Window(floatingCon)}));
    QCOMPARE(i3.desktops->allDisplaySpaces().value(0).displayID, "i3");

    // Moves name the container, by its own id.
    QCOMPARE(QCoro::waitFor(i3.desktops->moveWindowToDesktop(windows[0], 3)), MoveResult());
    QCOMPARE(i3.peer.workspaceOf(con), 3);
    QCOMPARE(i3.peer.commands().last(), QString("[con_id=%1] move container to workspace number 3").arg(con));
}

void I3DesktopsTest::switchesAndMovesMakeWorkspaces()
{
    Desktops i3;
    QVERIFY(i3.desktops);
    DesktopSystem &desktops = *i3.desktops;
    const quint64 con = i3.peer.addWindow(1, foot);
    // A snapshot from before the moves: its spaces keep saying 1 while the window itself travels.
    const WindowInfo window = desktops.scanWindows().value(0);

    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(3)));
    QCOMPARE(i3.peer.focusedWorkspace(), 3);
    QCOMPARE(desktops.currentDesktopNumber(), 3);
    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(3)));
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(0)));
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(I3Desktops::maxDesktopNumber + 1)));

    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 2)), MoveResult());
    QCOMPARE(i3.peer.workspaceOf(con), 2);
    QCOMPARE(desktops.spacesForWindow(window.id), QList<quint64>{2});
    // Succeeds with nothing sent, although the snapshot still says desktop 1: what counts is where
    // the window is now.
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 2)), MoveResult());
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 0)), MoveFailure::cannotSwitch);
    // Seven requests lead to two commands. Repeating the switch to 3 or the move to 2 finds the
    // work done, and desktop 0 or one above the maximum is refused before anything is sent.
    QCOMPARE(i3.peer.commands(),
             (QStringList{"workspace number 3", QString("[con_id=%1] move container to workspace number 2").arg(con)}));

    i3.peer.closeWindow(con);
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 1)), MoveFailure::windowGone);
}

// The number stays in front, as in "1: Mail", because i3 and sway read a workspace's number from
// the start of its name; without it the desktop would lose its number.
void I3DesktopsTest::namesBecomeWorkspaceNames_data()
{
    QTest::addColumn<bool>("sway");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("workspace");

    QTest::newRow("plain") << true << "Mail" << R"(rename workspace number 1 to "1: Mail")" << "1: Mail";
    // Outside quotes a semicolon would end the command and start another.
    QTest::newRow("semicolon") << true << "a; b" << R"(rename workspace number 1 to "1: a; b")" << "1: a; b";
    QTest::newRow("sway double quote") << true << R"(say "hi")" << R"(rename workspace number 1 to '1: say "hi"')"
                                       << R"(1: say "hi")";
    // With both quotes in the name neither can enclose it unchanged, so the inner double quotes
    // become single ones: it's "x" turns into it's 'x'.
    QTest::newRow("sway both quotes") << true << R"(it's "x")" << R"(rename workspace number 1 to "1: it's 'x'")"
                                      << "1: it's 'x'";
    QTest::newRow("sway backslash") << true << R"(a\b)" << R"(rename workspace number 1 to "1: a\b")" << R"(1: a\b)";
    // For i3 quotes and backslashes are escaped with a backslash, so the name survives whole, and
    // the old workspace is given by its name "1" instead of by number.
    QTest::newRow("i3 quotes") << false << R"(it's "x" \)" << R"(rename workspace "1" to "1: it's \"x\" \\")"
                               << R"(1: it's "x" \)";
    QTest::newRow("line break") << true << "two\nlines" << R"(rename workspace number 1 to "1: two lines")"
                                << "1: two lines";
}

void I3DesktopsTest::namesBecomeWorkspaceNames()
{
    QFETCH(bool, sway);
    QFETCH(QString, name);
    QFETCH(QString, command);
    QFETCH(QString, workspace);
    Desktops i3(sway ? FakeI3Peer::Kind::sway : FakeI3Peer::Kind::i3);
    QVERIFY(i3.desktops);

    i3.desktops->publishDesktopNames({name});
    i3.desktops->publishDesktopNames({name});

    // Written once: a workspace that has its name already is left as it is.
    QCOMPARE(i3.peer.commands(), QStringList{command});
    // The name as the peer holds it after undoing the quoting, so a command that looks right but
    // reads wrongly would fail here.
    QCOMPARE(workspaceNames(i3.peer), QStringList{workspace});
}

// Follows events from the peer to the desktops' signals and to the renaming of new workspaces. The
// spies are made first so that they miss nothing.
void I3DesktopsTest::eventsAreHeard()
{
    Desktops i3;
    QVERIFY(i3.desktops);
    DesktopSystem &desktops = *i3.desktops;
    QSignalSpy active(&desktops, &DesktopSystem::activeDesktopChanged);
    QSignalSpy windows(&desktops, &DesktopSystem::windowsChanged);
    // The layout names desktops 1 and 4; desktop 2 it leaves to the user.
    desktops.publishDesktopNames({"Home", "", "", "Chat"});
    QCOMPARE(workspaceNames(i3.peer), QStringList{"1: Home"});

    // A workspace made by someone else gets its name from the layout.
    const quint64 con = i3.peer.addWindow(4, foot);
    QTRY_COMPARE(windows.size(), 1);
    // The peer makes workspace "4" for the window; the rename follows from the event, so it needs
    // the event loop and cannot be checked at once.
    QTRY_COMPARE(workspaceNames(i3.peer), (QStringList{"1: Home", "4: Chat"}));
    i3.peer.closeWindow(con);
    QTRY_COMPARE(windows.size(), 2);
    QCOMPARE(active.size(), 0);

    // One the layout leaves unnamed keeps its own.
    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(2)));
    QTRY_COMPARE(active.size(), 1);
    // Workspace 4 went with its window, and the empty workspace 1 went when the focus left it.
    QCOMPARE(workspaceNames(i3.peer), QStringList{"2"});
    QCOMPARE(desktops.currentDesktopNumber(), 2);
}

void I3DesktopsTest::aLateChangeIsWaitedFor()
{
    Desktops i3;
    QVERIFY(i3.desktops);
    DesktopSystem &desktops = *i3.desktops;
    const quint64 con = i3.peer.addWindow(1, foot);
    const WindowInfo window = desktops.scanWindows().value(0);
    QSignalSpy active(&desktops, &DesktopSystem::activeDesktopChanged);
    // The window manager answers at once and acts later.
    i3.peer.setEffectDelay(150ms);

    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(2)));
    // Checked without a retry on purpose: the switch may report success only once the workspace
    // has really changed. The move below is held to the same rule.
    QCOMPARE(i3.peer.focusedWorkspace(), 2);
    QTRY_COMPARE(active.size(), 1);
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 3)), MoveResult());
    QCOMPARE(i3.peer.workspaceOf(con), 3);

    // A change that comes after the wait's bound is a failure, never an endless wait.
    i3.peer.setEffectDelay(std::chrono::milliseconds(I3Desktops::requestTimeoutMs + 1000));
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(1)));
}

void I3DesktopsTest::anAnswerThatNeverComesIsAClearError()
{
    Desktops i3;
    QVERIFY(i3.desktops);
    i3.peer.addWindow(2, foot);
    i3.peer.neverAnswer(4 /* GET_TREE */);

    // Takes the full reply timeout, then reports no windows instead of blocking.
    QCOMPARE(i3.desktops->scanWindows(std::nullopt), QList<WindowInfo>());

    QCOMPARE(i3.connection->error(),
             QString("the window manager did not answer within %1 ms on %2")
                 .arg(replyTimeoutMs)
                 .arg(i3.peer.socketPath()));
    // Other questions still get their answers, on a connection of their own.
    QCOMPARE(i3.desktops->desktopCount(), 2);
    // The tree was asked for once: the timeout led to no second try, and counting desktops does
    // not need the tree.
    QCOMPARE(i3.peer.messageCount(4), 1);
}

void I3DesktopsTest::anOversizedAnswerIsAnError()
{
    Desktops i3;
    QVERIFY(i3.desktops);
    i3.peer.answerOversized(1 /* GET_WORKSPACES */);

    // A refused answer reads as no desktops and no display, not as stale or partial ones.
    QCOMPARE(i3.desktops->desktopCount(), 0);
    QCOMPARE(i3.desktops->currentDisplay(), std::nullopt);

    // The length is 16 below 2^32 and would be -16 as a signed number, so the text also shows that
    // it is read as unsigned. The limit is 16 MiB.
    QVERIFY2(i3.connection->error().contains("a message of 4294967280 bytes, more than the 16777216"),
             qPrintable(i3.connection->error()));
}

void I3DesktopsTest::framingSurvivesPiecesAndRefusesNonsense()
{
    // An event is marked by the highest bit of the type: 0x80000003 is that bit plus event number
    // 3.
    const QByteArray two = IpcMessage::encode(4, "{}") + IpcMessage::encode(0x80000003u, R"({"change":"new"})");
    IpcMessage::Reader reader;
    // One byte at a time splits the header and the payload at every possible place; the reader has
    // to keep the pieces until a message is whole.
    for (const char byte : two)
        reader.append(QByteArray(1, byte));
    const auto first = reader.next();
    const auto second = reader.next();
    QVERIFY(first && second);
    QCOMPARE(first->type, 4u);
    QCOMPARE(first->payload, "{}");
    QVERIFY(second->isEvent());
    QCOMPARE(second->event(), quint32(IpcMessage::windowEvent));
    QVERIFY(!reader.next());

    IpcMessage::Reader nonsense;
    nonsense.append("HTTP/1.1 200 OK\r\n\r\n");
    QVERIFY(!nonsense.next());
    QCOMPARE(nonsense.error(), "a message without the \"i3-ipc\" header");
    // A good message after the bad bytes is not read either: once the framing is lost, the reader
    // stays failed.
    nonsense.append(IpcMessage::encode(4, "{}"));
    QVERIFY(!nonsense.next());
}

// Needs no display, but does create the QCoreApplication whose event loop the waits run on.
QTEST_GUILESS_MAIN(I3DesktopsTest)

#include "tst_i3desktops.moc"
