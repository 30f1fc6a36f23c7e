#include "support/TilingUser.h"
#include "support/X11Session.h"

#include <QTest>

// The menu-bar app on a headless sway with a bar, as a user starts it: its status item in the
// bar's tray, the name panel through XWayland, its windows floating over the tiles. One sway
// serves every case; each starts from a fresh login's state.
class MenuBarAppSwayTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void theTrayShowsTheItemAndASwitchShowsTheNameOverAFullScreenWindow();
    void theAppsWindowsFloatCentredOverTheTiles();

private:
    std::unique_ptr<TilingSession> m_sway;
};

namespace {

const QByteArray threeNamedDesktops = R"({"desktops": [
  {"name": "Mail", "items": []}, {"name": "Code", "items": []}, {"name": "Docs", "items": []}
], "settings": {"completedSetup": true}})";

std::optional<TilingSession::Window> focusedWindow(const TilingSession &session)
{
    for (const TilingSession::Window &window : session.windows()) {
        if (window.focused)
            return window;
    }
    return std::nullopt;
}

std::optional<TilingSession::Window> windowTitled(const TilingSession &session, const QString &title)
{
    std::optional<TilingSession::Window> found;
    TilingSession::waitFor([&] {
        for (const TilingSession::Window &window : session.windows()) {
            if (window.title == title)
                found = window;
        }
        return found.has_value();
    });
    return found;
}

} // namespace

void MenuBarAppSwayTest::initTestCase()
{
    m_sway = std::make_unique<TilingSession>(TilingSession::Kind::sway);
    QVERIFY2(m_sway->isReady(), qPrintable(m_sway->error()));
}

void MenuBarAppSwayTest::init()
{
    QVERIFY(m_sway->closeEverything());
}

void MenuBarAppSwayTest::theTrayShowsTheItemAndASwitchShowsTheNameOverAFullScreenWindow()
{
    TilingUser user(*m_sway, "sway");
    user.writeLayout(threeNamedDesktops);
    QVERIFY(m_sway->command("workspace number 3"));
    QVERIFY(m_sway->startClient("foot"));
    QVERIFY(TilingSession::waitFor([&] { return m_sway->workspacesOf("foot") == QList<qint64>{3}; }));
    QVERIFY(m_sway->command("fullscreen enable"));
    QVERIFY(m_sway->command("workspace number 1"));

    const std::unique_ptr<RunningApp> app = user.startApp();

    QVERIFY2(app->printed("status: rectangle.stack \" Mail\""), qPrintable(app->output()));
    QVERIFY2(TilingSession::waitFor([&] { return m_sway->trayItems().size() == 1; }),
             qPrintable(m_sway->trayItems().join(u',')));
    QVERIFY(TilingSession::waitFor([&] { return m_sway->workspaceNames().contains("1: Mail"); }));

    // Switched by the user, not by Tovali.
    QVERIFY(m_sway->command("workspace number 3"));

    QVERIFY2(app->printed("hud: show \"Docs\" \"Desktop 3\""), qPrintable(app->output()));
    // Outside sway's tree: nothing tiles, frames or focuses it, and it shows above the full
    // screen, where sway draws its unmanaged XWayland windows.
    QVERIFY(TilingSession::waitFor(
        [&] { return X11Session::unmanagedWindowsOn(m_sway->display(), "tovali").size() == 1; }));
    QCOMPARE(m_sway->windows().size(), 1);
    const std::optional<TilingSession::Window> focused = focusedWindow(*m_sway);
    QVERIFY(focused);
    QCOMPARE(focused->app, "foot");
    QVERIFY(app->printed("hud: hide"));
    QVERIFY2(app->terminate() == 0, qPrintable(app->output()));
    QCOMPARE(m_sway->trayItems(), QStringList());
}

void MenuBarAppSwayTest::theAppsWindowsFloatCentredOverTheTiles()
{
    TilingUser user(*m_sway, "sway");
    user.writeLayout(threeNamedDesktops);
    QVERIFY(m_sway->startClient("foot"));
    QVERIFY(TilingSession::waitFor([&] { return m_sway->workspacesOf("foot") == QList<qint64>{1}; }));
    const std::unique_ptr<RunningApp> app = user.startApp();
    QVERIFY2(app->printed("status: rectangle.stack \" Mail\""), qPrintable(app->output()));

    QCOMPARE(user.startApp({"--show", "layout"})->finished(), 0);

    const std::optional<TilingSession::Window> editor = windowTitled(*m_sway, "Tovali Layout");
    QVERIFY(editor);
    QVERIFY(editor->floating);
    QCOMPARE(editor->workspace, 1);
    const QRect output = m_sway->outputs().value(0);
    QVERIFY2(qAbs(editor->frame.center().x() - output.center().x()) <= 2, qPrintable(app->output()));
    // The terminal keeps its whole tile.
    QCOMPARE(m_sway->windows().size(), 2);
    QVERIFY2(app->terminate() == 0, qPrintable(app->output()));
}

QTEST_GUILESS_MAIN(MenuBarAppSwayTest)

#include "tst_menubarapp_sway.moc"
