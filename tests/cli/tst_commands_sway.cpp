/*
 * Drives the real executable against a running sway and judges it twice: by its output and exit
 * status, and by what sway itself reports afterwards. initTestCase starts the one session, init
 * empties it, and each case then puts its own TilingUser on top of it. A case sets the scene with
 * openOn or a written layout, runs a command through that user, and reads workspaces, names and
 * windows back from m_sway. Because the session is shared, a case can count windows and workspaces
 * exactly only after init has succeeded.
 */
#include "support/TilingUser.h"

#include <QTest>

// The commands on sway, run as a user runs them: the executable with TOVALI_PLATFORM=sway on a
// headless sway, with real foot (Wayland) and xterm (XWayland) windows. One sway serves every
// case; each case starts from a fresh login's state: no windows, only workspace 1.
class CommandsSwayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void goSwitchesWorkspaces();
    void captureWritesWhatEachWorkspaceShows();
    void restoreAfterALoginBringsEverythingBack();
    void restoreMovesAStrayWindowAndNamesWorkspaces();
    void restoreCreatesNoWorkspaces();

private:
    // Filled by initTestCase and dereferenced unchecked elsewhere. That holds because Qt Test runs
    // no case once initTestCase has failed.
    std::unique_ptr<TilingSession> m_sway;
};

namespace {

// Opens a client on a workspace, where the user would have started it.
bool openOn(TilingSession &session, qint64 workspace, const QString &program, const QString &folder,
            const QString &app)
{
    // The count taken before the start is the baseline, so a window of the same app that is
    // already there isn't mistaken for the new one. With one foot on the workspace, the wait ends
    // when the count reaches 2.
    const qsizetype before = session.workspacesOf(app).count(workspace);
    // The switch comes first because sway puts a new window on the focused workspace, and makes a
    // numbered workspace when it is first visited. False means that the switch, the start or the
    // wait failed.
    return session.command(QString("workspace number %1").arg(workspace)) && session.startClient(program, {}, folder)
           && TilingSession::waitFor([&] { return session.workspacesOf(app).count(workspace) > before; });
}

} // namespace

void CommandsSwayTest::initTestCase()
{
    m_sway = std::make_unique<TilingSession>(TilingSession::Kind::sway);
    QVERIFY2(m_sway->isReady(), qPrintable(m_sway->error()));
}

void CommandsSwayTest::init()
{
    // A failure here skips the case's body, so windows left by an earlier case can't distort its
    // counts.
    QVERIFY(m_sway->closeEverything());
}

void CommandsSwayTest::goSwitchesWorkspaces()
{
    TilingUser user(*m_sway, "sway");

    const CommandResult go = user.tovali({"--go", "3"});

    // Only the two ends of the line are fixed; the text between them is left open.
    QVERIFY2(go.out.startsWith("go 3: true now 3 ") && go.out.endsWith("s\n"), qPrintable(go.out + go.err));
    QCOMPARE(go.err, QString());
    QCOMPARE(go.status, 0);
    QCOMPARE(m_sway->focusedWorkspace(), 3);
    // Sway drops an empty workspace when it loses focus, so this goes back to a workspace 1 that
    // has to be made anew.
    QVERIFY(user.tovali({"--go", "1"}).out.startsWith("go 1: true now 1 "));
    QCOMPARE(m_sway->focusedWorkspace(), 1);
}

void CommandsSwayTest::captureWritesWhatEachWorkspaceShows()
{
    TilingUser user(*m_sway, "sway");
    const QStringList folders{user.folder("a"), user.folder("b"), user.folder("c")};
    QVERIFY(openOn(*m_sway, 1, "foot", folders[0], "foot"));
    QVERIFY(openOn(*m_sway, 2, "xterm", folders[1], "xterm"));
    QVERIFY(openOn(*m_sway, 3, "foot", folders[2], "foot"));
    // A terminal's window can appear before its shell runs in the folder. Capturing too early
    // could miss the folder that the expected items name.
    QVERIFY(user.waitForTerminalsIn(folders));

    const CommandResult result = user.tovali({"--capture"});

    QCOMPARE(result.out, "Saved to " + user.layoutPath() + "\n");
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    // Each item reads kind, app, target and a last field that is empty here. The xterm windows
    // that sway lists as "xterm" are saved as "debian-xterm", and folders under the home are
    // shortened to "~".
    QCOMPARE(CommandRun::itemsByDesktop(user.layout()),
             (QList<QStringList>{{"open|foot|~/a|"}, {"open|debian-xterm|~/b|"}, {"open|foot|~/c|"}}));
    // A capture names no desktops: the workspaces keep their names.
    QCOMPARE(m_sway->workspaceNames(), (QStringList{"1", "2", "3"}));
}

void CommandsSwayTest::restoreAfterALoginBringsEverythingBack()
{
    TilingUser user(*m_sway, "sway");
    const QStringList folders{user.folder("a"), user.folder("b"), user.folder("c")};
    // A desktop's position in the list decides its workspace: Main goes to 1, Code to 2 and Docs
    // to 3.
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": [{"kind": "open", "appBundleID": "foot", "target": "~/a"}]},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]},
      {"name": "Docs", "items": [{"kind": "open", "appBundleID": "foot", "target": "~/c"}]}
    ]})");

    const CommandResult first = user.tovali({"--restore"});

    // Workspaces 2 and 3 are made by going there: nothing to create, nothing missing.
    QCOMPARE(first.out, "… Looking at open windows…\n"
                        "… Main: switching…\n"
                        "… Main: opening ~/a…\n"
                        "… Code: switching…\n"
                        "… Code: opening ~/b…\n"
                        "… Docs: switching…\n"
                        "… Docs: opening ~/c…\n"
                        "… Checking window placement…\n"
                        "• Main: opened ~/a.\n"
                        "• Code: opened ~/b.\n"
                        "• Docs: opened ~/c.\n");
    QCOMPARE(first.err, QString());
    QCOMPARE(first.status, 0);
    QCOMPARE(m_sway->workspacesOf("foot"), (QList<qint64>{1, 3}));
    QCOMPARE(m_sway->workspacesOf("xterm"), QList<qint64>{2});
    // The restore went on to workspaces 2 and 3 to open windows, yet it ends on workspace 1, where
    // it began.
    QCOMPARE(m_sway->focusedWorkspace(), 1);
    // The number stays in front of the name, so sway still finds "2: Code" as workspace number 2.
    QCOMPARE(m_sway->workspaceNames(), (QStringList{"1: Main", "2: Code", "3: Docs"}));
    // The second restore has to recognise the terminals by their folders, so their shells must be
    // up before it looks.
    QVERIFY(user.waitForTerminalsIn(folders));

    const CommandResult second = user.tovali({"--restore"});

    QCOMPARE(second.out, "… Looking at open windows…\n"
                         "… Checking window placement…\n"
                         "• Everything was already in place.\n");
    QCOMPARE(second.status, 0);
    // Still three windows: the second run opened no duplicates.
    QCOMPARE(m_sway->windows().size(), 3);
}

void CommandsSwayTest::restoreMovesAStrayWindowAndNamesWorkspaces()
{
    TilingUser user(*m_sway, "sway");
    const QString folder = user.folder("b");
    QVERIFY(openOn(*m_sway, 1, "xterm", folder, "xterm"));
    QVERIFY(user.waitForTerminalsIn({folder}));
    // Desktop 1 has no name of the user's: its workspace keeps its own.
    user.writeLayout(R"({"desktops": [
      {"name": "", "items": []},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]}
    ]})");

    const CommandResult restore = user.tovali({"--restore"});

    // The text between the quotes is the window's own title, so only the words around it are
    // compared.
    QVERIFY2(restore.out.contains("\n• Code: moved “") && restore.out.endsWith("” here.\n"),
             qPrintable(restore.out));
    QCOMPARE(restore.status, 0);
    // The xterm was opened on workspace 1, but its item belongs to the second desktop.
    QCOMPARE(m_sway->workspacesOf("xterm"), QList<qint64>{2});
    QCOMPARE(m_sway->workspaceNames(), (QStringList{"1", "2: Code"}));
}

void CommandsSwayTest::restoreCreatesNoWorkspaces()
{
    TilingUser user(*m_sway, "sway");
    // Without names to write, the layout's desktops are still there without being created.
    user.writeLayout(R"({"desktops": [{"name": "Mail", "items": []}, {"name": "Code", "items": []},
                                      {"name": "Docs", "items": []}],
                         "settings": {"showMissionControlNames": false}})");

    const CommandResult restore = user.tovali({"--restore"});

    // None of the three desktops has an item, so the run ends with this one line and still counts
    // as a success.
    QCOMPARE(restore.out, "• Nothing to restore — add items in Edit Layout.\n");
    QCOMPARE(restore.status, 0);
    QCOMPARE(m_sway->workspaceNames(), QStringList{"1"});
}

// The test itself needs no display connection, only a QCoreApplication, since the windows belong
// to other processes.
QTEST_GUILESS_MAIN(CommandsSwayTest)

#include "tst_commands_sway.moc"
