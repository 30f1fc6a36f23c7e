/*
 * Runs the commands against a real GNOME Shell and checks the outcome by asking the Shell, not
 * just by reading what the commands print. GnomeUser joins the session's environment to a private
 * home folder, so each case has its own layout while sharing the Shell. Windows and workspaces
 * appear some time after they are asked for, so cases wait for a state with waitFor() before
 * relying on it. Because the Shell is shared, init() has to clear the windows before each case.
 */
#include "support/CommandRun.h"
#include "support/GnomeSession.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The commands on GNOME, run as a user runs them: the executable on a headless GNOME Shell
// with Tovali's extension, installed by "tovali --install-extension" before the Shell started,
// with real xterm (XWayland) and foot (Wayland) windows. One Shell serves every case; each
// case starts with no windows, on workspace 1, without names.
class CommandsGnomeTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test knows initTestCase() and init() by name: the first runs once before the cases, the
    // second before each of them. Under another name they would run as ordinary cases.
    void initTestCase();
    void init();
    void theExtensionAnswersAndRefusesBadRequests();
    void goSwitchesWorkspaces();
    void restoreAfterTheWindowsClosedBringsThemBack();
    void restoreMovesAStrayWindow();
    void installingAgainChangesNothing();
    void withoutTheExtensionCommandsSaySoInOneLine();

private:
    // A pointer, so that the session starts in initTestCase(), where a failure can be reported,
    // and not when the test object is built.
    std::unique_ptr<GnomeSession> m_gnome;
};

namespace {

// One user's home on the GNOME session: the layout at its XDG place, and Tovali run there.
class GnomeUser {
public:
    explicit GnomeUser(const GnomeSession &session) : m_session(session) {}

    QString home() const { return m_run.home(); }
    // Must agree with the environment set in tovali(): without XDG_DATA_HOME, the data folder is
    // .local/share under the home folder.
    QString layoutPath() const { return home() + "/.local/share/Tovali/layout.json"; }
    void writeLayout(const QByteArray &json) const { CommandRun::writeFile(layoutPath(), json); }
    // Makes the folder if needed and returns its full path. Asking again for the same name gives
    // the same folder, since mkpath() accepts one that exists.
    QString folder(const QString &name) const
    {
        QDir().mkpath(home() + u'/' + name);
        return home() + u'/' + name;
    }
    CommandResult tovali(const QStringList &arguments, const QString &platform = "gnome") const
    {
        QList<std::pair<QString, QString>> environment = m_session.variables();
        // XDG_DATA_HOME is emptied so that the layout is looked for under this user's home, where
        // writeLayout() puts it. An empty platform leaves the program to recognize GNOME from the
        // session's variables.
        environment += {{"TOVALI_PLATFORM", platform}, {"XDG_DATA_HOME", ""}};
        return m_run.run(arguments, environment);
    }
    // Until terminals in these folders have their shells: the folders they show.
    bool waitForTerminalsIn(const QStringList &folders) const
    {
        // Runs the whole "--dump" command on each attempt, so it waits for what Tovali itself can
        // see and not merely for the windows to exist.
        return GnomeSession::waitFor([&] {
            const QString dump = tovali({"--dump"}).out;
            // The newline ends the folder name, so a terminal in "/ab" does not pass for one in
            // "/a".
            return std::all_of(folders.begin(), folders.end(),
                               [&](const QString &folder) { return dump.contains("doc=" + folder + '\n'); });
        });
    }

private:
    // Held by reference, so the session has to outlive the user made from it.
    const GnomeSession &m_session;
    CommandRun m_run;
};

// Opens a client on a workspace, where the user would have started it.
bool openOn(GnomeSession &session, int workspace, const QString &program, const QString &folder)
{
    // Counted before the start, so that a window of the same program already on this workspace is
    // not taken for the new one.
    const qsizetype before = session.workspacesOf(program).count(workspace);
    // The order matters: the workspace must exist before it can be activated, and must be active
    // before the client starts for the window to open there. callExtension() gives an empty text
    // on success, and && stops at the first failure. EnsureWorkspaces takes a number of workspaces
    // and ActivateWorkspace an index from 0: for workspace 3 the calls are given 3 and 2.
    return session.callExtension("EnsureWorkspaces", {workspace}).isEmpty()
           && session.callExtension("ActivateWorkspace", {workspace - 1}).isEmpty()
           && session.startClient(program, {}, folder)
           && GnomeSession::waitFor([&] { return session.workspacesOf(program).count(workspace) > before; });
}

} // namespace

void CommandsGnomeTest::initTestCase()
{
    m_gnome = std::make_unique<GnomeSession>();
    // If this fails, Qt Test skips the cases, and the session's own error is what the log shows.
    QVERIFY2(m_gnome->isReady(), qPrintable(m_gnome->error()));
}

void CommandsGnomeTest::init()
{
    QVERIFY(m_gnome->closeEverything());
}

void CommandsGnomeTest::theExtensionAnswersAndRefusesBadRequests()
{
    QVERIFY(m_gnome->startClient("xterm"));
    QVERIFY(GnomeSession::waitFor([&] { return m_gnome->windows().size() == 1; }));
    const GnomeSession::Window xterm = m_gnome->windows().first();
    QCOMPARE(xterm.app, "xterm");
    // windows() counts workspaces from 0, unlike activeWorkspace() and workspacesOf(), which count
    // from 1.
    QCOMPARE(xterm.workspace, 0);
    QVERIFY(xterm.pid > 0);

    const QString error = "app.tovali.Tovali.Shell.Error.";
    // This is the only window, so an id 1000 higher names none. The cast fixes the argument's
    // D-Bus type: one of the wrong type would be turned away earlier, with another error.
    QCOMPARE(m_gnome->callExtension("MoveWindow", {quint32(xterm.id + 1000), 0}), error + "NoSuchWindow");
    QCOMPARE(m_gnome->callExtension("MoveWindow", {xterm.id, 999}), error + "NoSuchWorkspace");
    QCOMPARE(m_gnome->callExtension("ActivateWorkspace", {999}), error + "NoSuchWorkspace");
    QCOMPARE(m_gnome->callExtension("ActivateWorkspace", {-1}), error + "NoSuchWorkspace");
    // The argument is a number of workspaces, and both 0 and 1000 are out of range. The error is
    // the extension's own, unlike the D-Bus one below, although both end in InvalidArgs.
    QCOMPARE(m_gnome->callExtension("EnsureWorkspaces", {0}), error + "InvalidArgs");
    QCOMPARE(m_gnome->callExtension("EnsureWorkspaces", {1000}), error + "InvalidArgs");
    // Arguments of the wrong type never reach the extension.
    QCOMPARE(m_gnome->callExtension("ActivateWorkspace", {QString("two")}), "org.freedesktop.DBus.Error.InvalidArgs");

    // The Shell keeps running, and the extension keeps answering.
    QVERIFY(m_gnome->shellRuns());
    QCOMPARE(m_gnome->windows().size(), 1);
    // Moving a window to the workspace it is already on counts as success, shown by the empty
    // text.
    QCOMPARE(m_gnome->callExtension("MoveWindow", {xterm.id, 0}), QString());

    // The name panel over a full-screen window, for looking at.
    QVERIFY(m_gnome->startClient("xterm", {"-fullscreen"}));
    QVERIFY(GnomeSession::waitFor([&] { return m_gnome->windows().size() == 2; }));
    QCOMPARE(m_gnome->callExtension("ShowPanel", {QString("Code"), QString("Desktop 2")}), QString());
    m_gnome->screenshot(QFileInfo(TOVALI_BINARY).dir().filePath("screenshots/gnome-panel.png"), false);
    // The Shell goes on to serve the next cases, so the panel must not be left on screen.
    QCOMPARE(m_gnome->callExtension("HidePanel", {}), QString());
}

void CommandsGnomeTest::goSwitchesWorkspaces()
{
    GnomeUser user(*m_gnome);

    const CommandResult go = user.tovali({"--go", "3"});

    // The time is real here and differs from run to run, so only the text around it is compared.
    // The space after the second 3 keeps "now 30" from passing.
    QVERIFY2(go.out.startsWith("go 3: true now 3 ") && go.out.endsWith("s\n"), qPrintable(go.out + go.err));
    QCOMPARE(go.err, QString());
    QCOMPARE(go.status, 0);
    QCOMPARE(m_gnome->activeWorkspace(), 3);
    // Found by the session too, without naming the platform.
    QVERIFY(user.tovali({"--go", "1"}, "").out.startsWith("go 1: true now 1 "));
    QCOMPARE(m_gnome->activeWorkspace(), 1);
}

void CommandsGnomeTest::restoreAfterTheWindowsClosedBringsThemBack()
{
    GnomeUser user(*m_gnome);
    const QStringList folders{user.folder("a"), user.folder("b"), user.folder("c")};
    // The layout names the app "debian-xterm", while the session lists the same windows as
    // "xterm", which is why the checks below use the other name.
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/a"}]},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]},
      {"name": "Docs", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/c"}]}
    ]})");

    const CommandResult first = user.tovali({"--restore"});

    // Progress lines come first, so only the end of the output is compared: one line per desktop,
    // in the layout's order.
    QVERIFY2(first.out.endsWith("• Main: opened ~/a.\n"
                                "• Code: opened ~/b.\n"
                                "• Docs: opened ~/c.\n"),
             qPrintable(first.out + first.err));
    QCOMPARE(first.err, QString());
    QCOMPARE(first.status, 0);
    // One terminal on each workspace. Opening them there may have switched workspaces, but the
    // restore has to finish on the first.
    QCOMPARE(m_gnome->workspacesOf("xterm"), (QList<qint64>{1, 2, 3}));
    QCOMPARE(m_gnome->activeWorkspace(), 1);
    QCOMPARE(m_gnome->workspaceNames(), (QStringList{"Main", "Code", "Docs"}));
    // The second restore recognizes a terminal by the folder its shell is in. Without this wait it
    // could run before the shells are up, take the terminals for missing and open more.
    QVERIFY(user.waitForTerminalsIn(folders));
    // For looking at, not for asserting: the names over the overview's workspaces.
    m_gnome->screenshot(QFileInfo(TOVALI_BINARY).dir().filePath("screenshots/gnome-overview.png"), true);

    const CommandResult second = user.tovali({"--restore"});

    QCOMPARE(second.out, "… Looking at open windows…\n"
                         "… Checking window placement…\n"
                         "• Everything was already in place.\n");
    QCOMPARE(second.status, 0);
    // Still three: the second restore opened no duplicates.
    QCOMPARE(m_gnome->windows().size(), 3);
}

// The terminal for ~/b is opened on workspace 1, but the layout wants it on 2, so restore should
// move that window and not open another.
void CommandsGnomeTest::restoreMovesAStrayWindow()
{
    GnomeUser user(*m_gnome);
    const QString folder = user.folder("b");
    QVERIFY(openOn(*m_gnome, 1, "xterm", folder));
    QVERIFY(user.waitForTerminalsIn({folder}));
    // The user named desktop 1; the layout leaves it unnamed.
    user.writeLayout(R"({"desktops": [
      {"name": "", "items": []},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]}
    ]})");
    // Makes sure no names are left over, so the names checked at the end come from this restore.
    QVERIFY(GnomeSession::waitFor([&] { return m_gnome->workspaceNames().isEmpty(); }));

    const CommandResult restore = user.tovali({"--restore"});

    // The window's title stands between the quotation marks. It is the terminal's to choose, so it
    // is not compared.
    QVERIFY2(restore.out.contains("\n• Code: moved “") && restore.out.endsWith("” here.\n"),
             qPrintable(restore.out + restore.err));
    QCOMPARE(restore.status, 0);
    // Exactly one entry: the window is on workspace 2, and neither the old place nor a second
    // terminal remains.
    QCOMPARE(m_gnome->workspacesOf("xterm"), QList<qint64>{2});
    QCOMPARE(m_gnome->workspaceNames(), (QStringList{"", "Code"}));
}

void CommandsGnomeTest::installingAgainChangesNothing()
{
    GnomeUser user(*m_gnome);
    // GNOME Shell expects an extension's folder to be named after its identifier, so this last
    // part is fixed.
    const QString installed = user.home() + "/.local/share/gnome-shell/extensions/tovali@tovali.app";

    const CommandResult first = user.tovali({"--install-extension"});
    // Same user and home as the first run, so this one finds the files in place and the extension
    // enabled. It must say so and still end with status 0.
    const CommandResult again = user.tovali({"--install-extension"});

    QVERIFY2(first.out.startsWith("Installed Tovali's GNOME Shell extension in " + installed + " and enabled it."),
             qPrintable(first.out + first.err));
    QCOMPARE(first.status, 0);
    QVERIFY(QFile::exists(installed + "/metadata.json"));
    QVERIFY(QFile::exists(installed + "/extension.js"));
    QCOMPARE(again.out, "Tovali's GNOME Shell extension is installed in " + installed
                            + " and enabled already; if Tovali still cannot find it, log out and back in.\n");
    QCOMPARE(again.status, 0);
}

void CommandsGnomeTest::withoutTheExtensionCommandsSaySoInOneLine()
{
    // Starts a Shell without the extension for this case alone, beside the shared one, which has
    // it.
    GnomeSession plain(false);
    QVERIFY2(plain.isReady(), qPrintable(plain.error()));
    GnomeUser user(plain);

    // First with GNOME recognized from the session, then with it named. Both ways have to end in
    // the same advice, with no attempt at another platform.
    for (const QString &platform : {QString(), QString("gnome")}) {
        const CommandResult go = user.tovali({"--go", "2"}, platform);

        QCOMPARE(go.out, QString());
        QCOMPARE(go.err, "tovali: GNOME Shell runs without Tovali's extension (not installed, or not enabled): run "
                         "“tovali --install-extension”, then log out and back in\n");
        QCOMPARE(go.status, 2);
    }
}

QTEST_GUILESS_MAIN(CommandsGnomeTest)

#include "tst_commands_gnome.moc"
