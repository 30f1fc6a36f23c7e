/*
 * Runs GnomeDesktops against a FakeGnomeShell and checks both what it reports and which requests
 * reach the Shell. Desktop numbers and space ids count from 1 while the Shell's workspace indexes
 * count from 0, so a switch to desktop 2 is recorded as "activate 1". initTestCase() prepares the
 * desktop entries by which windows get their app's id and name. Coroutines are run with
 * QCoro::waitFor, which turns the event loop until they end; the fake's delayed effects depend on
 * that.
 */
#include "desktops/gnome/GnomeDesktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "FakeGnomeShell.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The desktops of GNOME Shell as Tovali sees them through its extension, against a fake Shell
// that records what it is asked.
class GnomeDesktopsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void workspacesAreDesktops();
    void scansTheShellsWindows();
    void switchesAndMovesReachWorkspacesPastTheLast();
    void refusedRequestsAreFailures();
    void namesGoToTheSetting_data();
    void namesGoToTheSetting();
    void eventsAreHeard();
    void theShellShowsTheNamePanel();
    void aLateChangeIsWaitedFor();
    void aShellThatDoesNotAnswerIsNoDesktop();

private:
    // Must last for the whole run, as PATH and XDG_DATA_HOME point into it.
    QTemporaryDir m_home;
};

namespace {

// A fake Shell and the desktops Tovali sees through it.
struct Desktops {
    // Owned by desktops, which takes it over in the constructor; the pointer is good for as long
    // as desktops lives.
    FakeGnomeShell *shell;
    LinuxPlatform platform;
    GnomeDesktops desktops;

    // Members are made in the order they are declared, so the shell exists before desktops takes
    // it over, and platform is destroyed after the desktops that were given it.
    explicit Desktops(int workspaceCount = 1)
        : shell(new FakeGnomeShell(workspaceCount))
        , desktops(platform, std::unique_ptr<GnomeShell>(shell))
    {
    }
};

const FakeGnomeShell::Window editor{"notes.txt — Edit", 4100, "Edit", "org.example.Edit", false};

} // namespace

void GnomeDesktopsTest::initTestCase()
{
    // The apps' desktop entries are the test's own.
    qputenv("XDG_DATA_DIRS", TOVALI_TEST_DATA "/xdg");
    // GLib reads the data directories once and keeps them, so both variables must be set before
    // the first lookup. Pointing this one into the temporary folder keeps the user's own entries
    // out of the results.
    qputenv("XDG_DATA_HOME", m_home.filePath("data").toUtf8());
    // GIO lists an entry only when its program is installed.
    const QString programs = m_home.filePath("bin");
    QDir().mkpath(programs);
    QFile edit(programs + "/edit");
    QVERIFY(edit.open(QIODevice::WriteOnly));
    edit.write("#!/bin/sh\n");
    // Without the execute bit the program would not count as installed, and its entry would not be
    // found.
    edit.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder goes in front of the old PATH, so programs found through that one still are.
    qputenv("PATH", programs.toUtf8() + ':' + qgetenv("PATH"));
}

void GnomeDesktopsTest::workspacesAreDesktops()
{
    Desktops gnome(3);
    DesktopSystem &desktops = gnome.desktops;
    gnome.shell->switchElsewhere(1);

    QCOMPARE(desktops.desktopCount(), 3);
    QCOMPARE(desktops.currentDesktopNumber(), 2);
    QCOMPARE(desktops.activeSpace(), 2u);
    // A space carries the number of its desktop, and a desktop past the last has no space.
    QCOMPARE(desktops.spaceForDesktop(3), 3u);
    QCOMPARE(desktops.spaceForDesktop(4), std::nullopt);
    const QList<DisplaySpaces> displays = desktops.allDisplaySpaces();
    QCOMPARE(displays.size(), 1);
    QCOMPARE(displays[0].currentID, 2u);
    QCOMPARE(regularDesktops(displays[0]), (QList<SpaceRef>{{1, {}, false}, {2, {}, false}, {3, {}, false}}));

    // The layout's desktops are made by asking for them; more than GNOME keeps are not asked for.
    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(5)), 5);
    // With 5 desktops there, asking for 2 answers 5 without a request, and 400 is cut to the
    // maximum of 36. That is why three calls leave two requests below.
    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(2)), 5);
    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(400)), GnomeDesktops::maxDesktopNumber);
    QCOMPARE(gnome.shell->requests(), (QStringList{"ensure 5", "ensure 36"}));
}

void GnomeDesktopsTest::scansTheShellsWindows()
{
    Desktops gnome(3);
    DesktopSystem &desktops = gnome.desktops;
    const quint32 edit = gnome.shell->addWindow(1, editor);
    // The Shell ties xterm to no entry: its class names it, as on any X server.
    gnome.shell->addWindow(0, {"xterm", 4200, "XTerm", {}, false});
    gnome.shell->addWindow(2, {"Clock", 4300, "Clock", "org.example.Missing", true});
    // A window of this very process is left out of the scan, so four windows give three results.
    gnome.shell->addWindow(0, {"Tovali", qint32(QCoreApplication::applicationPid()), "tovali", {}, false});

    const QList<WindowInfo> windows = desktops.scanWindows(std::nullopt);
    QCOMPARE(windows.size(), 3);
    QCOMPARE(windows[0].id, edit);
    QCOMPARE(windows[0].bundleID, "org.example.Edit");
    QCOMPARE(windows[0].appName, "Edit");
    QCOMPARE(windows[0].title, "notes.txt — Edit");
    QCOMPARE(windows[0].pid, 4100);
    QCOMPARE(windows[0].spaces, QList<quint64>{2});
    QCOMPARE(windows[1].bundleID, "debian-xterm");
    QCOMPARE(windows[1].spaces, QList<quint64>{1});
    // An app id no entry has is the class's; a window on all workspaces is on every desktop.
    QCOMPARE(windows[2].bundleID, "clock");
    // The Shell reports workspace -1 for this window, which has to become the full list of the 3
    // desktops.
    QCOMPARE(windows[2].spaces, (QList<quint64>{1, 2, 3}));

    QCOMPARE(desktops.scanWindows(QSet<qint32>{4200}).size(), 1);
    QCOMPARE(desktops.processIDsForBundle("org.example.Edit"), QSet<qint32>{4100});
    QCOMPARE(desktops.spacesForWindow(edit), QList<quint64>{2});
    // An id the Shell does not list gives an empty list, the same as a window that is on no
    // desktop.
    QCOMPARE(desktops.spacesForWindow(999), QList<quint64>());
}

void GnomeDesktopsTest::switchesAndMovesReachWorkspacesPastTheLast()
{
    // Dynamic workspaces: one with a window and the empty one at the end.
    Desktops gnome(2);
    DesktopSystem &desktops = gnome.desktops;
    const quint32 edit = gnome.shell->addWindow(0, editor);
    const WindowInfo window = desktops.scanWindows(std::nullopt).value(0);

    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(2)));
    // Desktop 2 is already active, so this succeeds without a request: the list below starts with
    // a single "activate 1".
    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(2)));
    // Desktop 4 is index 3, but there are 2 workspaces. The first move is refused, "ensure 4" adds
    // two more, and the second move goes through. A default MoveResult stands for success.
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 4)), MoveResult());
    QCOMPARE(gnome.shell->workspaceOf(edit), 3);
    // A switch takes the same path: index 4 is one past the last of the 4 workspaces now there, so
    // it is refused, "ensure 5" follows and the activation is repeated.
    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(5)));
    QCOMPARE(gnome.shell->activeIndex(), 4);
    // A request to a workspace that is missing makes the workspaces up to it, and is made again.
    QCOMPARE(gnome.shell->requests(), (QStringList{"activate 1", "move 1 to 3", "ensure 4", "move 1 to 3",
                                                   "activate 4", "ensure 5", "activate 4"}));
}

void GnomeDesktopsTest::refusedRequestsAreFailures()
{
    Desktops gnome(2);
    DesktopSystem &desktops = gnome.desktops;
    const quint32 edit = gnome.shell->addWindow(0, editor);
    const WindowInfo window = desktops.scanWindows(std::nullopt).value(0);

    // Numbers GNOME has no workspace for are never asked for.
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(0)));
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(37)));
    // A number out of range is reported as cannotSwitch with no move tried, although the window is
    // still there.
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 999)), MoveFailure::cannotSwitch);
    QCOMPARE(gnome.shell->requests(), QStringList());

    gnome.shell->closeWindow(edit);
    // Desktop 2 exists, so what fails here is the window, which is known from the earlier scan but
    // closed since.
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 2)), MoveFailure::windowGone);
}

void GnomeDesktopsTest::namesGoToTheSetting_data()
{
    // The columns are the setting as the user left it, the layout's names, the setting after
    // publishing, and how many writes that may take.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("writes");

    QTest::newRow("none yet") << QStringList() << QStringList{"Mail", "Code"} << QStringList{"Mail", "Code"} << 1;
    // Names are merged by position: the blank second name leaves Music in place, while the first
    // and third are replaced.
    QTest::newRow("unnamed keeps the user's") << QStringList{"Home", "Music", "Games"} << QStringList{"Mail", "", "Code"}
                                              << QStringList{"Mail", "Music", "Code"} << 1;
    // Home stays because the layout's first name is blank. The second position has no name to
    // keep, but it must remain as a blank so that Chat is still third.
    QTest::newRow("past the user's") << QStringList{"Home"} << QStringList{"", "", "Chat"}
                                     << QStringList{"Home", "", "Chat"} << 1;
    QTest::newRow("no trailing blanks") << QStringList() << QStringList{"Mail", "", ""} << QStringList{"Mail"} << 1;
    // A layout shorter than the setting leaves the rest of the setting alone. The merge then
    // equals what is there, so nothing is written.
    QTest::newRow("already there") << QStringList{"Mail", "Code"} << QStringList{"Mail"}
                                   << QStringList{"Mail", "Code"} << 0;
}

void GnomeDesktopsTest::namesGoToTheSetting()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, layout);
    QFETCH(QStringList, after);
    QFETCH(int, writes);
    Desktops gnome(3);
    gnome.shell->names = before;

    gnome.desktops.publishDesktopNames(layout);
    // The second call finds the merged names in place and must not write again; otherwise a row
    // that expects one write would show two.
    gnome.desktops.publishDesktopNames(layout);

    QCOMPARE(gnome.shell->names, after);
    // Counting all requests is enough, as the fake records neither the reading of names nor the
    // setting of overview names.
    QCOMPARE(gnome.shell->requests().size(), writes);
    // The overview gets the layout's names unmerged, trailing blanks included.
    QCOMPARE(gnome.shell->overviewNames, layout);
    // The names read back are one per desktop.
    QCOMPARE(gnome.desktops.desktopNames().size(), 3);
    QCOMPARE(gnome.desktops.desktopNames().first(), after.value(0));
}

void GnomeDesktopsTest::eventsAreHeard()
{
    Desktops gnome(3);
    DesktopSystem &desktops = gnome.desktops;
    QSignalSpy active(&desktops, &DesktopSystem::activeDesktopChanged);
    QSignalSpy windows(&desktops, &DesktopSystem::windowsChanged);
    QSignalSpy count(&desktops, &DesktopSystem::desktopCountChanged);

    gnome.shell->addWindow(2, editor);
    QCOMPARE(windows.size(), 1);
    gnome.shell->switchElsewhere(2);
    QCOMPARE(active.size(), 1);
    // No switch had been requested through desktops, so this one counts as made elsewhere.
    QCOMPARE(active[0][0].value<DesktopChange>(), DesktopChange::elsewhere);
    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(1)));
    QCOMPARE(active.size(), 2);
    // The fake sends the same signal for both switches, and with no delay it sends this one before
    // the request has returned. The switch must therefore be known as requested before the Shell
    // has answered.
    QCOMPARE(active[1][0].value<DesktopChange>(), DesktopChange::requested);
    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(4)), 4);
    QCOMPARE(count.size(), 1);
}

void GnomeDesktopsTest::theShellShowsTheNamePanel()
{
    Desktops gnome;
    SystemNamePanel *panel = gnome.desktops.namePanel();
    QVERIFY(panel);

    QVERIFY(panel->show("Mail", QString("Desktop 1")));
    // A missing subtitle reaches the Shell as an empty one, hence the bar with nothing after it in
    // the recorded request.
    QVERIFY(panel->show("Restoring layout", std::nullopt));
    panel->hide();

    QCOMPARE(gnome.shell->requests(), (QStringList{"panel Mail|Desktop 1", "panel Restoring layout|", "hide panel"}));
}

void GnomeDesktopsTest::aLateChangeIsWaitedFor()
{
    Desktops gnome(3);
    DesktopSystem &desktops = gnome.desktops;
    const quint32 edit = gnome.shell->addWindow(0, editor);
    const WindowInfo window = desktops.scanWindows(std::nullopt).value(0);
    QSignalSpy active(&desktops, &DesktopSystem::activeDesktopChanged);
    // The Shell answers at once and acts later.
    gnome.shell->setEffectDelay(150);

    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(2)));
    // The switch reports success after the change has come, not at the Shell's answer, so the fake
    // is already on index 1 here.
    QCOMPARE(gnome.shell->activeIndex(), 1);
    QCOMPARE(active.size(), 1);
    QCOMPARE(active[0][0].value<DesktopChange>(), DesktopChange::requested);
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 3)), MoveResult());
    QCOMPARE(gnome.shell->workspaceOf(edit), 2);

    // A change that comes after the wait's bound is a failure, never an endless wait.
    gnome.shell->setEffectDelay(GnomeDesktops::requestTimeoutMs + 1000);
    // The active desktop is 2 and the window is on 3, so this call and the next both need a
    // change, and each change is set to come 1000 ms after the bound.
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(1)));
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 1)), MoveFailure::didNotFollow);
}

void GnomeDesktopsTest::aShellThatDoesNotAnswerIsNoDesktop()
{
    Desktops gnome(2);
    DesktopSystem &desktops = gnome.desktops;
    gnome.shell->addWindow(1, editor);
    const WindowInfo window = desktops.scanWindows(std::nullopt).value(0);
    // Silenced after the scan, so that there is still a window to try to move.
    gnome.shell->stopAnswering();

    QCOMPARE(desktops.desktopCount(), 0);
    QCOMPARE(desktops.currentDesktopNumber(), std::nullopt);
    QCOMPARE(desktops.allDisplaySpaces(), QList<DisplaySpaces>());
    QCOMPARE(desktops.scanWindows(std::nullopt), QList<WindowInfo>());
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(2)));
    // Silence does not say that the window is gone, so the failure is didNotFollow and not
    // windowGone.
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(window, 1)), MoveFailure::didNotFollow);
    desktops.publishDesktopNames({"Mail"});
    // The fake records a write of names even when it is silent, so the empty list shows that none
    // was tried.
    QCOMPARE(gnome.shell->requests().filter("names"), QStringList());
    // The app shows its own name panel instead.
    QVERIFY(!desktops.namePanel()->show("Mail", std::nullopt));
}

QTEST_GUILESS_MAIN(GnomeDesktopsTest)
#include "tst_gnomedesktops.moc"
