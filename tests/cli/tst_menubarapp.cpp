#include "support/CommandRun.h"
#include "support/RunningApp.h"
#include "support/X11Session.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

// The menu-bar app as a user starts it: the executable with no command, on a virtual X server
// under openbox with a tray panel. It tells what it shows with TOVALI_DEBUG; these tests read
// that, look at its windows with wmctrl, and end it as a session does, with SIGTERM.
class MenuBarAppTest : public QObject {
    Q_OBJECT

private slots:
    void followsDesktopChangesMadeElsewhere();
    void aSecondStartOpensItsWindowInTheFirst();
    void closingTheWelcomeRecordsThatSetupWasSeen();
    void onLinuxDesktopsTheNamesReachThePagerAndEverySwitchShowsOne();
    void theNamePanelTakesNoFocusAndShowsOverAFullScreenWindow_data();
    void theNamePanelTakesNoFocusAndShowsOverAFullScreenWindow();
    void aWindowAskedForAgainComesToTheCurrentDesktop();
};

namespace {

const QByteArray threeDesktops = R"({
  "displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
                "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}]
})";

QByteArray layout(bool completedSetup)
{
    return QByteArray(R"({"desktops": [{"name": "Mail", "items": []}, {"name": "Code", "items": []}],
                          "settings": {"completedSetup": )")
           + (completedSetup ? "true" : "false") + "}}";
}

// The app on the X server of the session, with what the test adds.
QList<std::pair<QString, QString>> onX11(const X11Session &session, QList<std::pair<QString, QString>> extra = {})
{
    return QList<std::pair<QString, QString>>{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", session.display()}} + extra;
}

// The app on the session's own desktops, its layout where Linux keeps it.
std::unique_ptr<RunningApp> startOnLinux(const CommandRun &run, const X11Session &session,
                                         const QStringList &arguments = {})
{
    CommandRun::writeFile(run.home() + "/.local/share/Tovali/layout.json", layout(true));
    return std::make_unique<RunningApp>(
        run, onX11(session, {{"TOVALI_PLATFORM", "x11"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}}), arguments);
}

bool hasWindowTitled(const X11Session &session, const QString &title)
{
    return X11Session::waitFor([&] {
        const QList<X11Session::Window> windows = session.windows();
        return std::any_of(windows.begin(), windows.end(),
                           [&](const X11Session::Window &window) { return window.title == title; });
    });
}

} // namespace

void MenuBarAppTest::followsDesktopChangesMadeElsewhere()
{
    X11Session session;
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    QVERIFY(session.startTrayPanel());
    CommandRun run;
    run.writeWorld(threeDesktops);
    run.writeLayout(layout(true));
    RunningApp app(run, onX11(session));
    QVERIFY2(app.printed("status: rectangle.stack \" Mail\""), qPrintable(app.output()));
    QVERIFY(X11Session::waitFor([&] { return session.showsTrayIcon("tovali"); }));

    // Another process switches the simulated Mac: the app sees the world change.
    QCOMPARE(run.run({"--go", "2"}).status, 0);

    QVERIFY2(app.printed("status: rectangle.stack \" Code\""), qPrintable(app.output()));
    QVERIFY(app.printed("hud: show \"Code\" \"Desktop 2\""));
    QVERIFY(app.printed("hud: hide"));
    QCOMPARE(app.terminate(), 0);
    // The third desktop got its entry at launch, and the quit saved it.
    QCOMPARE(run.layout().value("desktops").toArray().size(), 3);
}

void MenuBarAppTest::aSecondStartOpensItsWindowInTheFirst()
{
    X11Session session;
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    CommandRun run;
    run.writeWorld(threeDesktops);
    run.writeLayout(layout(true));
    RunningApp app(run, onX11(session));
    QVERIFY2(app.printed("status: "), qPrintable(app.output()));

    RunningApp second(run, onX11(session), {"--show", "about"});
    QCOMPARE(second.finished(), 0);

    QVERIFY2(app.printed("window: settings \"Tovali Settings\""), qPrintable(app.output()));
    QVERIFY(hasWindowTitled(session, "Tovali Settings"));
    QCOMPARE(session.windows().size(), 1);
    QCOMPARE(app.terminate(), 0);
}

void MenuBarAppTest::closingTheWelcomeRecordsThatSetupWasSeen()
{
    X11Session session;
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    CommandRun run;
    run.writeWorld(threeDesktops);
    run.writeLayout(layout(false));
    RunningApp app(run, onX11(session));
    QVERIFY(hasWindowTitled(session, "Welcome to Tovali"));

    session.run("wmctrl", {"-c", "Welcome to Tovali"});

    // Written by the delayed save, without waiting for the quit.
    QVERIFY(X11Session::waitFor(
        [&] { return run.layout().value("settings").toObject().value("completedSetup").toBool(); }));
    QCOMPARE(app.terminate(), 0);
}

void MenuBarAppTest::onLinuxDesktopsTheNamesReachThePagerAndEverySwitchShowsOne()
{
    X11Session session({"one", "two", "three"});
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    CommandRun run;
    const QString layoutPath = run.home() + "/.local/share/Tovali/layout.json";
    CommandRun::writeFile(layoutPath, layout(true));
    RunningApp app(run, onX11(session, {{"TOVALI_PLATFORM", "x11"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}}));
    QVERIFY2(app.printed("status: rectangle.stack \" Mail\""), qPrintable(app.output()));
    // Named desktops carry their names; the unnamed third keeps the one it had.
    QVERIFY(X11Session::waitFor([&] { return session.desktopNames() == QStringList{"Mail", "Code", "three"}; }));

    session.run("wmctrl", {"-s", "1"});

    QVERIFY2(app.printed("hud: show \"Code\" \"Desktop 2\""), qPrintable(app.output()));
    QVERIFY(app.output().contains("status: rectangle.stack \" Code\""));
    // No Mission Control here, so no labels over it.
    QVERIFY(!app.output().contains("overlay"));
    QCOMPARE(app.terminate(), 0);
}

void MenuBarAppTest::theNamePanelTakesNoFocusAndShowsOverAFullScreenWindow_data()
{
    QTest::addColumn<X11Session::WindowManager>("windowManager");
    QTest::newRow("openbox") << X11Session::WindowManager::Openbox;
    QTest::newRow("awesome") << X11Session::WindowManager::Awesome;
}

void MenuBarAppTest::theNamePanelTakesNoFocusAndShowsOverAFullScreenWindow()
{
    QFETCH(X11Session::WindowManager, windowManager);
    X11Session session({"one", "two", "three"}, windowManager);
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    // A full-screen terminal on the second desktop, which takes the focus when the user
    // arrives there.
    QVERIFY(session.startClient("xterm", {"-class", "FullScreen"}));
    QVERIFY(X11Session::waitFor([&] { return session.windowsOfClass("xterm.FullScreen").size() == 1; }));
    const quint32 terminal = session.windowsOfClass("xterm.FullScreen").first().id;
    const QString terminalId = QString::number(terminal);
    session.run("wmctrl", {"-i", "-r", terminalId, "-t", "1"});
    session.run("wmctrl", {"-i", "-r", terminalId, "-b", "add,fullscreen"});
    QVERIFY(X11Session::waitFor([&] { return session.windowsOfClass("xterm.FullScreen").first().desktop == 1; }));
    CommandRun run;
    const std::unique_ptr<RunningApp> app = startOnLinux(run, session);
    QVERIFY2(app->printed("status: rectangle.stack \" Mail\""), qPrintable(app->output()));

    session.run("wmctrl", {"-s", "1"});

    QVERIFY2(app->printed("hud: show \"Code\" \"Desktop 2\""), qPrintable(app->output()));
    QVERIFY(X11Session::waitFor([&] { return session.unmanagedWindows("tovali").size() == 1; }));
    // While the panel shows, the keys go to the window the user arrived at.
    QVERIFY(X11Session::waitFor([&] { return session.focusedWindow() == terminal; }));
    QCOMPARE(session.unmanagedWindows("tovali").size(), 1);
    QVERIFY(session.stacksAbove(session.unmanagedWindows("tovali").first(), terminal));
    // No window manager lists it among its windows.
    QCOMPARE(session.windows().size(), 1);
    const QString picture = QDir::current().filePath(
        QStringLiteral("screenshots/panel-over-full-screen-%1.png").arg(QTest::currentDataTag()));
    QDir().mkpath(QFileInfo(picture).path());
    QVERIFY(session.photograph(picture));
    QCOMPARE(app->terminate(), 0);
}

void MenuBarAppTest::aWindowAskedForAgainComesToTheCurrentDesktop()
{
    X11Session session({"one", "two", "three"});
    QVERIFY2(session.isReady(), qPrintable(session.error()));
    CommandRun run;
    const std::unique_ptr<RunningApp> app = startOnLinux(run, session, {"--show", "layout"});
    QVERIFY(hasWindowTitled(session, "Tovali Layout"));
    QCOMPARE(session.windows().first().desktop, 0);

    session.run("wmctrl", {"-s", "1"});
    QVERIFY(X11Session::waitFor([&] { return session.currentDesktop() == 1; }));
    RunningApp second(run, onX11(session, {{"TOVALI_PLATFORM", "x11"}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}}),
                      {"--show", "layout"});
    QCOMPARE(second.finished(), 0);

    QVERIFY2(X11Session::waitFor([&] {
        const QList<X11Session::Window> windows = session.windows();
        return windows.size() == 1 && windows.first().desktop == 1 && !session.isIconic(windows.first().id);
    }), qPrintable(session.run("wmctrl", {"-l", "-x"})));
    QCOMPARE(session.currentDesktop(), 1);
    QCOMPARE(app->terminate(), 0);
}

QTEST_GUILESS_MAIN(MenuBarAppTest)
#include "tst_menubarapp.moc"
