#include "desktops/x11/X11Desktops.h"
#include "platform/linux/LinuxPlatform.h"
#include "support/X11Session.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The desktops of a real X server under openbox, with real clients, as the product sees them.
class X11DesktopsTest : public QObject {
    Q_OBJECT

private slots:
    void listsNumbersAndSwitchesDesktops();
    void scansAndMovesWindows();
    void aClosedWindowIsGone();
    void addsDesktops();
    void namesNeverShortenTheList();
    void withoutAWindowManagerThereAreNoDesktops();
};

namespace {

// A session and the desktops Tovali sees in it; null desktops when the session did not start.
struct Desktops {
    X11Session session;
    LinuxPlatform platform;
    std::unique_ptr<X11Desktops> desktops;

    explicit Desktops(const QStringList &names = {"one", "two", "three"})
        : session(names)
    {
        if (!session.isReady())
            return;
        X11Connection::Opening opening = X11Connection::open(session.display());
        if (opening.connection)
            desktops = std::make_unique<X11Desktops>(platform, std::move(opening.connection));
    }
};

std::optional<WindowInfo> windowOf(DesktopSystem &desktops, const QString &app)
{
    for (const WindowInfo &window : desktops.scanWindows())
        if (window.bundleID == app)
            return window;
    return std::nullopt;
}

} // namespace

void X11DesktopsTest::listsNumbersAndSwitchesDesktops()
{
    Desktops x;
    QVERIFY2(x.desktops, qPrintable(x.session.error()));
    DesktopSystem *desktops = x.desktops.get();
    X11Session &session = x.session;
    const QList<DisplaySpaces> displays = desktops->allDisplaySpaces();
    QCOMPARE(displays.size(), 1);
    QCOMPARE(displays[0].displayID, session.display() + ".0");
    QCOMPARE(displays[0].all.size(), 3);
    QCOMPARE(displays[0].currentID, 1u);
    QCOMPARE(desktops->currentDisplay(), displays[0]);
    QCOMPARE(desktops->currentDesktopNumber(), 1);
    QCOMPARE(desktops->desktopCount(), 3);
    QCOMPARE(desktops->spaceForDesktop(2), 2u);
    QCOMPARE(desktops->spaceForDesktop(4), std::nullopt);
    QSignalSpy changed(desktops, &DesktopSystem::activeDesktopChanged);

    QVERIFY(QCoro::waitFor(desktops->switchToDesktop(3)));
    QCOMPARE(session.currentDesktop(), 2);
    QCOMPARE(desktops->currentDesktopNumber(), 3);
    QCOMPARE(desktops->activeSpace(), 3u);
    // Watchers hear of it from the window manager's property change, maybe after the switch
    // saw it done, and know it for the one Tovali asked for.
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<DesktopChange>(), DesktopChange::requested);

    QVERIFY(QCoro::waitFor(desktops->switchToDesktop(3)));
    QVERIFY(!QCoro::waitFor(desktops->switchToDesktop(0)));
    QVERIFY(!QCoro::waitFor(desktops->switchToDesktop(4)));
    QCOMPARE(changed.size(), 1);

    // Another program's switch is heard too: watchers learn of every change.
    session.run("wmctrl", {"-s", "0"});
    QTRY_COMPARE(changed.size(), 2);
    QCOMPARE(changed.last().first().value<DesktopChange>(), DesktopChange::elsewhere);
    QCOMPARE(desktops->currentDesktopNumber(), 1);
}

void X11DesktopsTest::scansAndMovesWindows()
{
    Desktops x;
    QVERIFY2(x.desktops, qPrintable(x.session.error()));
    DesktopSystem *desktops = x.desktops.get();
    X11Session &session = x.session;
    QTemporaryDir folder;
    QSignalSpy windowsChanged(desktops, &DesktopSystem::windowsChanged);
    const qint64 terminal = session.startClient("xterm", {}, folder.path());
    session.startClient("xclock");
    // The terminal's shell starts after its window.
    QVERIFY(X11Session::waitFor([&] {
        const auto xterm = windowOf(*desktops, "debian-xterm");
        return windowOf(*desktops, "xclock") && xterm && xterm->document;
    }));
    // Heard through the event loop, maybe only after the scan that saw the windows.
    QTRY_VERIFY(!windowsChanged.isEmpty());

    const WindowInfo xterm = *windowOf(*desktops, "debian-xterm");
    QCOMPARE(xterm.appName, "XTerm");
    QCOMPARE(xterm.pid, terminal);
    QCOMPARE(xterm.document, QUrl::fromLocalFile(folder.path()));
    QCOMPARE(xterm.spaces, QList<quint64>{1});
    QVERIFY(xterm.bounds.width() >= 80 && xterm.bounds.height() >= 60);
    // A program without a desktop entry is known by its own name.
    const WindowInfo xclock = *windowOf(*desktops, "xclock");
    QCOMPARE(xclock.appName, "XClock");
    QCOMPARE(xclock.document, std::nullopt);
    QCOMPARE(desktops->processIDsForBundle("debian-xterm"), QSet<qint32>{qint32(terminal)});
    QCOMPARE(desktops->scanWindows(QSet<qint32>{qint32(terminal)}), QList<WindowInfo>{xterm});
    QCOMPARE(desktops->scanWindows(QSet<qint32>{}), QList<WindowInfo>{});

    QCOMPARE(QCoro::waitFor(desktops->moveWindowToDesktop(xterm, 2)), MoveResult());
    QCOMPARE(session.windowsOfClass("xterm.XTerm").value(0).desktop, 1);
    QCOMPARE(desktops->spacesForWindow(xterm.id), QList<quint64>{2});
    QCOMPARE(QCoro::waitFor(desktops->moveWindowToDesktop(xterm, 4)), MoveFailure::cannotSwitch);

    // A window on every desktop is on the one it is moved to already.
    session.run("xdotool", {"set_desktop_for_window", QString::number(xclock.id), "-1"});
    QTRY_COMPARE(desktops->spacesForWindow(xclock.id), (QList<quint64>{1, 2, 3}));
    QCOMPARE(QCoro::waitFor(desktops->moveWindowToDesktop(xclock, 2)), MoveResult());
    QCOMPARE(session.windowsOfClass("xclock.XClock").value(0).desktop, -1);
}

void X11DesktopsTest::aClosedWindowIsGone()
{
    Desktops x;
    QVERIFY2(x.desktops, qPrintable(x.session.error()));
    DesktopSystem *desktops = x.desktops.get();
    X11Session &session = x.session;
    const qint64 clock = session.startClient("xclock");
    QVERIFY(X11Session::waitFor([&] { return windowOf(*desktops, "xclock").has_value(); }));
    const WindowInfo window = *windowOf(*desktops, "xclock");

    session.stopClient(clock);
    QVERIFY(X11Session::waitFor([&] { return session.windows().isEmpty(); }));

    QCOMPARE(desktops->scanWindows(), QList<WindowInfo>{});
    QCOMPARE(desktops->spacesForWindow(window.id), QList<quint64>{});
    QCOMPARE(QCoro::waitFor(desktops->moveWindowToDesktop(window, 2)), MoveFailure::windowGone);
}

void X11DesktopsTest::addsDesktops()
{
    Desktops x;
    QVERIFY2(x.desktops, qPrintable(x.session.error()));
    DesktopSystem *desktops = x.desktops.get();
    X11Session &session = x.session;
    QSignalSpy counted(desktops, &DesktopSystem::desktopCountChanged);
    QCOMPARE(QCoro::waitFor(desktops->ensureDesktops(5)), 5);
    QCOMPARE(session.desktops().size(), 5);
    // Names go out again when desktops are added: watchers hear of it.
    QTRY_VERIFY(!counted.isEmpty());
    QCOMPARE(QCoro::waitFor(desktops->ensureDesktops(2)), 5);
    QCOMPARE(session.desktops().size(), 5);
}

void X11DesktopsTest::namesNeverShortenTheList()
{
    Desktops x({"a", "b", "c", "d"});
    QVERIFY2(x.desktops, qPrintable(x.session.error()));
    DesktopSystem *desktops = x.desktops.get();
    X11Session &session = x.session;
    desktops->publishDesktopNames({"Mail", "Code"});
    QTRY_COMPARE(session.desktopNames(), (QStringList{"Mail", "Code", "c", "d"}));
    desktops->publishDesktopNames({"Mail", "Code", "Web"});
    QTRY_COMPARE(session.desktopNames(), (QStringList{"Mail", "Code", "Web", "d"}));
}

void X11DesktopsTest::withoutAWindowManagerThereAreNoDesktops()
{
    Desktops x;
    QVERIFY2(x.desktops, qPrintable(x.session.error()));
    DesktopSystem *desktops = x.desktops.get();
    X11Session &session = x.session;
    session.startClient("xclock");
    QVERIFY(X11Session::waitFor([&] { return windowOf(*desktops, "xclock").has_value(); }));
    const WindowInfo window = *windowOf(*desktops, "xclock");

    // What it left on the root window no longer counts, once the X server has noticed that it
    // is gone and destroyed its windows.
    session.stopWindowManager();

    QTRY_COMPARE(desktops->currentDisplay(), std::nullopt);
    QCOMPARE(desktops->currentDesktopNumber(), std::nullopt);
    QCOMPARE(desktops->desktopCount(), 0);
    QCOMPARE(desktops->scanWindows(), QList<WindowInfo>{});
    QVERIFY(!QCoro::waitFor(desktops->switchToDesktop(2)));
    QCOMPARE(QCoro::waitFor(desktops->ensureDesktops(4)), 0);
    QCOMPARE(QCoro::waitFor(desktops->moveWindowToDesktop(window, 1)), MoveFailure::cannotSwitch);
}

QTEST_GUILESS_MAIN(X11DesktopsTest)
#include "tst_x11desktops.moc"
