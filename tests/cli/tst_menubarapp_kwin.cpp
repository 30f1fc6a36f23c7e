#include "support/KWinSession.h"
#include "support/RunningApp.h"
#include "support/TilingUser.h"
#include "support/TrayWatcher.h"

#include <QTest>

// The menu-bar app on a headless KWin, as a user of a Plasma desktop starts it: its status
// item registered with the panel's tray, the layout's names on KWin's desktops, and the name
// panel on a switch the user makes.
class MenuBarAppKWinTest : public QObject {
    Q_OBJECT

private slots:
    void theTrayShowsTheItemAndASwitchShowsTheName();
};

namespace {

const QByteArray threeNamedDesktops = R"({"desktops": [
  {"name": "Mail", "items": []}, {"name": "Code", "items": []}, {"name": "Docs", "items": []}
], "settings": {"completedSetup": true}})";

} // namespace

void MenuBarAppKWinTest::theTrayShowsTheItemAndASwitchShowsTheName()
{
    KWinSession kwin;
    QVERIFY2(kwin.isReady(), qPrintable(kwin.error()));
    QVERIFY(kwin.createDesktop(1, "Desktop 2") && kwin.createDesktop(2, "Desktop 3"));
    QVERIFY(KWinSession::waitFor([&] { return kwin.desktops().size() == 3; }));
    const TrayWatcher tray(kwin.busAddress());
    QVERIFY(tray.isReady());
    // As the session starts it: the platform chosen by the app itself.
    TilingUser user(kwin.variables() + SessionVariables{{"QT_QPA_PLATFORM", ""}}, {});
    user.writeLayout(threeNamedDesktops);

    const std::unique_ptr<RunningApp> app = user.startApp();

    QVERIFY2(app->printed("status: rectangle.stack \" Mail\""), qPrintable(app->output()));
    QVERIFY2(KWinSession::waitFor([&] { return tray.items().size() == 1; }), qPrintable(app->output()));
    QCOMPARE(tray.itemProperty(tray.items().first(), "Status").toString(), "Active");
    QVERIFY(KWinSession::waitFor([&] { return kwin.desktopNames() == QStringList{"Mail", "Code", "Docs"}; }));

    // Switched by the user, not by Tovali.
    QVERIFY(kwin.setCurrentDesktop(kwin.desktops().value(1).id));

    QVERIFY2(app->printed("hud: show \"Code\" \"Desktop 2\""), qPrintable(app->output()));
    QVERIFY2(app->printed("status: rectangle.stack \" Code\""), qPrintable(app->output()));
    QVERIFY(app->printed("hud: hide"));
    QVERIFY2(app->terminate() == 0, qPrintable(app->output()));
    QVERIFY(KWinSession::waitFor([&] { return tray.items().isEmpty(); }));
}

QTEST_GUILESS_MAIN(MenuBarAppKWinTest)

#include "tst_menubarapp_kwin.moc"
