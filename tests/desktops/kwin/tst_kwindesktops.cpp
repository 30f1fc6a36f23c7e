/*
 * Runs KWinDesktops against a FakeKWinPeer that lives in the same process and is called directly.
 * Tests set up desktops and windows on the fake, call the desktops through DesktopSystem, and
 * compare the fake's log of requests, so work that should not be sent shows up as well as work
 * that should. Much of it turns on two ways to name a desktop: the number Tovali shows and the id
 * KWin keeps. DesktopOrder ties them together, and is tested both alone and through a file that
 * carries the order from one run to the next.
 */
#include "desktops/kwin/DesktopOrder.h"
#include "desktops/kwin/KWinDesktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/FakeKWinPeer.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <unistd.h>

// KWin's desktops and windows as Tovali sees them, against a fake KWin that records what it
// is asked and answers the script's requests as the script does.
class KWinDesktopsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void desktopsAreKWinsInItsOrder();
    void scansWindowsWithTheirApps();
    void switchesAndMoves();
    void namesAndNewDesktops();
    void numbersFollowRememberedDesktops_data();
    void numbersFollowRememberedDesktops();
    void aDesktopDraggedInThePagerKeepsItsName();
    void eventsAreHeard();
    void aScriptThatFailsIsAClearError_data();
    void aScriptThatFailsIsAClearError();

private:
    // Holds the fake program and, in one test, the remembered desktop order. It is deleted with
    // the test object, after the last test.
    QTemporaryDir m_home;
};

namespace {

// A fake KWin and the desktops Tovali sees through it; the fake is the desktops' own.
struct Desktops {
    LinuxPlatform platform;
    // Does not own the fake, which belongs to the desktops, so it must not be used once they are
    // gone.
    FakeKWinPeer *kwin;
    std::unique_ptr<KWinDesktops> desktops;

    explicit Desktops(const QStringList &names = {"Desktop 1"}, const QString &orderPath = {})
    {
        auto peer = std::make_unique<FakeKWinPeer>(names);
        // Taken before the move below, which leaves peer empty.
        kwin = peer.get();
        desktops = std::make_unique<KWinDesktops>(platform, std::move(peer), orderPath);
    }
};

// Builds a window on the given desktop numbers. The resource name is the class in lower case, as
// with XTerm and xterm, and tests that don't care about the process share the default 4242.
KWinWindow window(const QString &title, QList<qint64> desktops, const QString &desktopFile = {},
                  const QString &resourceClass = {}, qint32 pid = 4242)
{
    KWinWindow window;
    window.title = title;
    window.pid = pid;
    window.desktopFile = desktopFile;
    window.resourceClass = resourceClass;
    window.resourceName = resourceClass.toLower();
    window.desktops = std::move(desktops);
    return window;
}

// Runs a new scan on each call, so two calls compare the results of two scans. Callers that
// dereference the result rely on the window being there.
std::optional<WindowInfo> withTitle(DesktopSystem &desktops, const QString &title)
{
    for (const WindowInfo &window : desktops.scanWindows())
        if (window.title == title)
            return window;
    return std::nullopt;
}

} // namespace

// Runs once before the first test, because GLib reads the XDG directories once and keeps them.
void KWinDesktopsTest::initTestCase()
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
    // The old PATH stays behind the new directory, since a later test starts the system's sleep.
    qputenv("PATH", programs.toUtf8() + ':' + qgetenv("PATH"));
}

void KWinDesktopsTest::desktopsAreKWinsInItsOrder()
{
    Desktops kwin({"Mail", "Code", "Docs"});
    DesktopSystem &desktops = *kwin.desktops;
    // Changes the fake itself, as if the user had switched; the desktops have to learn of it
    // without having asked for it.
    kwin.kwin->switchTo(2);

    QCOMPARE(desktops.desktopCount(), 3);
    QCOMPARE(desktops.currentDesktopNumber(), 2);
    QCOMPARE(desktops.activeSpace(), 2u);
    QCOMPARE(desktops.spaceForDesktop(3), 3u);
    QCOMPARE(desktops.spaceForDesktop(4), std::nullopt);
    QCOMPARE(desktops.desktopNames(), (QStringList{"Mail", "Code", "Docs"}));
    const auto display = desktops.currentDisplay();
    QVERIFY(display);
    QCOMPARE(display->currentID, 2u);
    // A space pairs the desktop's number with KWin's own id, here 2 with "id-2".
    QCOMPARE(display->all,
             (QList<SpaceRef>{{1, "id-1", false}, {2, "id-2", false}, {3, "id-3", false}}));
}

// Five windows are added and four come back, since the one with this process's own id is left out.
void KWinDesktopsTest::scansWindowsWithTheirApps()
{
    Desktops kwin({"One", "Two", "Three"});
    DesktopSystem &desktops = *kwin.desktops;
    QTemporaryDir folder;
    // A live process is needed because the terminal window's document is expected to be its
    // working directory.
    QProcess terminal;
    terminal.setWorkingDirectory(folder.path());
    terminal.start("sleep", {"30"});
    QVERIFY(terminal.waitForStarted());
    // A failing check returns from the function at once, so the process is stopped by a guard and
    // not by code at the end.
    const auto stopTerminal = qScopeGuard([&] {
        terminal.kill();
        terminal.waitForFinished();
    });
    // An X11 terminal known by its class; a Wayland app by its desktop entry, also one KWin
    // names that is not installed; a window on every desktop; and Tovali's own.
    kwin.kwin->addWindow(window("xterm", {2}, {}, "XTerm", qint32(terminal.processId())));
    kwin.kwin->addWindow(window("notes.txt", {1}, "org.example.Edit", "org.example.Edit", 4243));
    kwin.kwin->addWindow(window("mystery", {3}, "org.example.Gone", "mystery", 4244));
    // On all desktops is a flag with an empty list of desktops. The scan has to spell it out as 1,
    // 2 and 3, or the window would seem to be nowhere.
    KWinWindow sticky = window("clock", {}, {}, "XClock", 4245);
    sticky.onAllDesktops = true;
    kwin.kwin->addWindow(sticky);
    const auto ownPid = qint32(QCoreApplication::applicationPid());
    kwin.kwin->addWindow(window("Tovali", {1}, "app.tovali.Tovali", "tovali", ownPid));

    const QList<WindowInfo> windows = desktops.scanWindows();

    QCOMPARE(windows.size(), 4);
    // The scan is also what starts the watching of windows.
    QVERIFY(kwin.kwin->isWatching());
    const WindowInfo xterm = *withTitle(desktops, "xterm");
    QCOMPARE(xterm.bundleID, "debian-xterm");
    QCOMPARE(xterm.appName, "XTerm");
    QCOMPARE(xterm.spaces, QList<quint64>{2});
    QCOMPARE(xterm.document, QUrl::fromLocalFile(folder.path()));
    QCOMPARE(xterm.bounds, QRectF(0, 0, 640, 480));
    const WindowInfo edit = *withTitle(desktops, "notes.txt");
    QCOMPARE(edit.bundleID, "org.example.Edit");
    QCOMPARE(edit.appName, "Edit");
    // Its desktop entry org.example.Gone is not installed, so the window goes by its class
    // instead.
    QCOMPARE(withTitle(desktops, "mystery")->bundleID, "mystery");
    QCOMPARE(withTitle(desktops, "clock")->spaces, (QList<quint64>{1, 2, 3}));
    // A window keeps its number for as long as Tovali runs.
    QCOMPARE(withTitle(desktops, "xterm")->id, xterm.id);
    QVERIFY(xterm.id != edit.id);

    QCOMPARE(desktops.scanWindows(QSet<qint32>{4243}), QList<WindowInfo>{edit});
    QCOMPARE(desktops.processIDsForBundle("debian-xterm"), QSet<qint32>{qint32(terminal.processId())});
    QCOMPARE(desktops.spacesForWindow(xterm.id), QList<quint64>{2});
    // A number that was never handed out is on no desktop: an empty list, not an error.
    QCOMPARE(desktops.spacesForWindow(9999), QList<quint64>());
}

void KWinDesktopsTest::switchesAndMoves()
{
    Desktops kwin({"One", "Two", "Three"});
    DesktopSystem &desktops = *kwin.desktops;
    const QString id = kwin.kwin->addWindow(window("notes.txt", {1}, "org.example.Edit"));
    const WindowInfo found = desktops.scanWindows().value(0);

    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(3)));
    QCOMPARE(desktops.currentDesktopNumber(), 3);
    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(3)));
    // Desktop 4 of 3 is refused: a switch does not create the missing desktop.
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(4)));
    QVERIFY(!QCoro::waitFor(desktops.switchToDesktop(0)));

    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(found, 2)), MoveResult());
    QCOMPARE(kwin.kwin->desktopsOf(id), QList<qint64>{2});
    QCOMPARE(desktops.spacesForWindow(found.id), QList<quint64>{2});
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(found, 4)), MoveFailure::cannotSwitch);
    // The first "run list" is the scan and the last is spacesForWindow. The repeated switch to 3
    // and the refused numbers 4 and 0 add nothing to the log.
    QCOMPARE(kwin.kwin->requests(), (QStringList{"run list", "current id-3", "run move", "run list"}));

    kwin.kwin->closeWindow(id);
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(found, 1)), MoveFailure::windowGone);
    // A window Tovali never saw is none it can move.
    WindowInfo unknown = found;
    unknown.id = 9999;
    QCOMPARE(QCoro::waitFor(desktops.moveWindowToDesktop(unknown, 1)), MoveFailure::windowGone);
}

void KWinDesktopsTest::namesAndNewDesktops()
{
    Desktops kwin({"Desktop 1", "Mine"});
    DesktopSystem &desktops = *kwin.desktops;

    // Desktop 2 the layout leaves to the user; desktops 3 and 4 are missing.
    desktops.publishDesktopNames({"Mail", "", "Docs", "Chat"});
    desktops.publishDesktopNames({"Mail", "", "Docs", "Chat"});
    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(4)), 4);
    // Asking for fewer desktops than there are removes none, and the answer is the real count.
    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(2)), 4);

    // Written once each, and the new desktops get their names as they are made.
    QCOMPARE(kwin.kwin->requests(), (QStringList{"name id-1 Mail", "create 2 Docs", "create 3 Chat"}));
    QCOMPARE(desktops.desktopNames(), (QStringList{"Mail", "Mine", "Docs", "Chat"}));
}

// Each row gives KWin's order, the ids remembered from before, and the order in which the desktops
// are to be numbered.
void KWinDesktopsTest::numbersFollowRememberedDesktops_data()
{
    QTest::addColumn<QStringList>("kwinOrder");
    QTest::addColumn<QStringList>("remembered");
    QTest::addColumn<QStringList>("numbered");

    QTest::newRow("first run") << QStringList{"a", "b", "c"} << QStringList{} << QStringList{"a", "b", "c"};
    // KWin now has a last, but all three ids are known, so a keeps number 1.
    QTest::newRow("dragged") << QStringList{"b", "c", "a"} << QStringList{"a", "b", "c"}
                             << QStringList{"a", "b", "c"};
    QTest::newRow("a login with new ids") << QStringList{"x", "y"} << QStringList{"a", "b"}
                                          << QStringList{"x", "y"};
    // Just b is known, which leaves no remembered order to restore, so KWin's order stands and b
    // is not pulled to the front.
    QTest::newRow("one known") << QStringList{"x", "b", "y"} << QStringList{"a", "b"}
                               << QStringList{"x", "b", "y"};
    // The removed b leaves no gap: c moves up from number 3 to 2.
    QTest::newRow("one removed") << QStringList{"a", "c"} << QStringList{"a", "b", "c"} << QStringList{"a", "c"};
    // The known a and b come first in their remembered order; n goes behind them although KWin has
    // it in front.
    QTest::newRow("one added") << QStringList{"n", "b", "a"} << QStringList{"a", "b"}
                               << QStringList{"a", "b", "n"};
    // A repeated id must not number one desktop twice, nor push out b, which was not remembered.
    QTest::newRow("remembered twice") << QStringList{"a", "b"} << QStringList{"a", "a"} << QStringList{"a", "b"};
}

// Calls DesktopOrder::arrange directly, with no fake KWin. The names are just the ids in upper
// case; the result is compared by id.
void KWinDesktopsTest::numbersFollowRememberedDesktops()
{
    QFETCH(QStringList, kwinOrder);
    QFETCH(QStringList, remembered);
    QFETCH(QStringList, numbered);
    QList<KWinDesktop> desktops;
    for (const QString &id : kwinOrder)
        desktops.append({id, id.toUpper()});

    QStringList ids;
    for (const KWinDesktop &desktop : DesktopOrder::arrange(desktops, remembered))
        ids.append(desktop.id);

    QCOMPARE(ids, numbered);
}

void KWinDesktopsTest::aDesktopDraggedInThePagerKeepsItsName()
{
    // Nothing here creates state/tovali, so writing the order has to make the directories too.
    const QString orderPath = m_home.filePath("state/tovali/kwin-desktops.json");
    {
        // The inner scope ends the first run, so what the second one knows can come only from the
        // file.
        Desktops first({"Desktop 1", "Desktop 2", "Desktop 3"}, orderPath);
        first.desktops->publishDesktopNames({"Mail", "Code", "Docs"});
    }
    QCOMPARE(DesktopOrder::read(orderPath), (QStringList{"id-1", "id-2", "id-3"}));

    // The next run meets KWin after the user dragged Mail to the end.
    Desktops next({"Mail", "Code", "Docs"}, orderPath);
    // KWin's order becomes id-2, id-3, id-1, while the file still says id-1, id-2, id-3.
    next.kwin->moveDesktop(1, 3);
    next.desktops->publishDesktopNames({"Mail", "Code", "Docs"});

    // No renames: number 1 is still id-1, already called Mail. Had the numbers followed KWin's
    // order, all three desktops would have been renamed.
    QCOMPARE(next.kwin->requests(), QStringList());
    QCOMPARE(next.kwin->desktopNames(), (QStringList{"Code", "Docs", "Mail"}));
    QVERIFY(QCoro::waitFor(next.desktops->switchToDesktop(1)));
    QCOMPARE(next.kwin->currentDesktop(), "id-1");

    // A file in another form is forgotten, not trusted.
    QFile broken(orderPath);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // One entry that is not a string discards the whole list, including the valid "id-1".
    broken.write(R"({"desktops": ["id-1", 2]})");
    // Closing writes out the buffered text, which the read below opens anew by path.
    broken.close();
    QCOMPARE(DesktopOrder::read(orderPath), QStringList());
}

void KWinDesktopsTest::eventsAreHeard()
{
    Desktops kwin({"One", "Two", "Three"});
    DesktopSystem &desktops = *kwin.desktops;
    QSignalSpy active(&desktops, &DesktopSystem::activeDesktopChanged);
    QSignalSpy windows(&desktops, &DesktopSystem::windowsChanged);
    QSignalSpy count(&desktops, &DesktopSystem::desktopCountChanged);

    QVERIFY(QCoro::waitFor(desktops.switchToDesktop(2)));
    kwin.kwin->switchTo(3);
    // Compared without waiting, because the fake's signals arrive during the calls themselves. The
    // first change came from switchToDesktop and the second from the fake, and the argument tells
    // them apart.
    QCOMPARE(active.size(), 2);
    QCOMPARE(active[0][0].value<DesktopChange>(), DesktopChange::requested);
    QCOMPARE(active[1][0].value<DesktopChange>(), DesktopChange::elsewhere);

    // Windows are watched from the first scan on.
    kwin.kwin->addWindow(window("before", {1}));
    QCOMPARE(windows.size(), 0);
    desktops.scanWindows();
    const QString id = kwin.kwin->addWindow(window("after", {1}));
    kwin.kwin->closeWindow(id);
    // One signal for the window that opened and one for its closing.
    QCOMPARE(windows.size(), 2);

    QCOMPARE(QCoro::waitFor(desktops.ensureDesktops(4)), 4);
    // Going from three desktops to four is one change of the count.
    QCOMPARE(count.size(), 1);
}

// The expected text is all that may reach stderr, with its newline, so a message printed twice
// fails as well.
void KWinDesktopsTest::aScriptThatFailsIsAClearError_data()
{
    QTest::addColumn<FakeKWinPeer::Script>("script");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing") << FakeKWinPeer::Script::missing
                             << "tovali: KWin's scripting service did not take Tovali's script\n";
    QTest::newRow("silent") << FakeKWinPeer::Script::silent
                            << "tovali: KWin ran Tovali's script, and it did not answer\n";
}

void KWinDesktopsTest::aScriptThatFailsIsAClearError()
{
    QFETCH(FakeKWinPeer::Script, script);
    QFETCH(QString, error);
    Desktops kwin({"One", "Two"});
    kwin.kwin->addWindow(window("notes.txt", {1}, "org.example.Edit"));
    // Scanned while the script still works, so the move below starts from a window the desktops
    // know.
    const WindowInfo found = kwin.desktops->scanWindows(std::nullopt).value(0);
    kwin.kwin->setScript(script);
    QTemporaryFile errors;
    QVERIFY(errors.open());
    // Text buffered earlier has to leave before the redirection, or it would end up in the file.
    std::fflush(stderr);
    // Redirects the descriptor itself, keeping a copy to restore. No check may stand before it is
    // restored: a failing one would return and leave stderr pointing at the file.
    const int savedStderr = dup(fileno(stderr));
    dup2(errors.handle(), fileno(stderr));
    const QList<WindowInfo> scanned = kwin.desktops->scanWindows(std::nullopt);
    const MoveResult moved = QCoro::waitFor(kwin.desktops->moveWindowToDesktop(found, 2));
    // Flushed while stderr still leads to the file, so that the messages are caught there.
    std::fflush(stderr);
    dup2(savedStderr, fileno(stderr));
    close(savedStderr);

    QCOMPARE(scanned, QList<WindowInfo>());
    // The window still exists, so a move that got no answer is not reported as windowGone.
    QCOMPARE(moved, MoveFailure::didNotFollow);
    // Said once, and the desktops still answer.
    errors.seek(0);
    QCOMPARE(QString::fromUtf8(errors.readAll()), error);
    // Switching is a request of its own and does not run the script, so it works while the script
    // fails.
    QVERIFY(QCoro::waitFor(kwin.desktops->switchToDesktop(2)));
}

// Needs no display, but does create the QCoreApplication that the event loop and applicationPid
// rely on.
QTEST_GUILESS_MAIN(KWinDesktopsTest)

#include "tst_kwindesktops.moc"
