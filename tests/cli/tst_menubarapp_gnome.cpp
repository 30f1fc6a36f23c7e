#include "support/CommandRun.h"
#include "support/GnomeSession.h"
#include "support/RunningApp.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QTest>

// The menu-bar app on a headless GNOME Shell, as a user starts it: GNOME shows no tray, so
// the Shell extension of ours shows the app's status item in the top bar; and without the
// extension the app still starts, to offer it. Screenshots are for looking at.
class MenuBarAppGnomeTest : public QObject {
    Q_OBJECT

private slots:
    void theTopBarShowsTheDesktopsNameAndTheMenu();
    void withoutTheExtensionTheAppStartsToOfferIt();
};

namespace {

const QByteArray namedDesktops = R"({"desktops": [{"name": "Mail", "items": []}, {"name": "Code", "items": []}],
                                     "settings": {"completedSetup": true}})";

// The app on the session's desktop, its layout where Linux keeps it.
std::unique_ptr<RunningApp> startOn(const GnomeSession &session, const CommandRun &run)
{
    CommandRun::writeFile(run.home() + "/.local/share/Tovali/layout.json", namedDesktops);
    return std::make_unique<RunningApp>(
        run, session.variables() + QList<std::pair<QString, QString>>{{"QT_QPA_PLATFORM", "xcb"},
                                                                       {"TOVALI_PLATFORM", ""},
                                                                       {"XDG_DATA_HOME", ""}});
}

// An app's first line takes longest on a busy machine: its X display (GNOME Shell's XWayland)
// and its session bus may still be starting services.
constexpr int startMs = 60000;

// A call to the app's menu, as the extension makes it.
QDBusMessage callMenu(QDBusConnection &bus, const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall("app.tovali.Tovali", "/app/tovali/Tovali",
                                                          "app.tovali.Tovali.Menu", method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 5000);
}

QString screenshotPath(const QString &name)
{
    return QFileInfo(TOVALI_BINARY).dir().filePath("screenshots/" + name);
}

} // namespace

void MenuBarAppGnomeTest::theTopBarShowsTheDesktopsNameAndTheMenu()
{
    GnomeSession gnome;
    QVERIFY2(gnome.isReady(), qPrintable(gnome.error()));
    CommandRun run;
    const std::unique_ptr<RunningApp> app = startOn(gnome, run);
    QVERIFY2(app->printed("status: rectangle.stack \" Mail\"", startMs), qPrintable(app->output()));
    QDBusConnection bus = QDBusConnection::connectToBus(gnome.busAddress(), "user");

    // What the extension reads and does, as it does it.
    QCOMPARE(callMenu(bus, "GetStatus").arguments(), (QVariantList{"rectangle.stack", "Mail"}));
    QCOMPARE(callMenu(bus, "GetItems").signature(), "aa{sv}");
    QCOMPARE(callMenu(bus, "Activate", {"go-to-desktop", qint64(2)}).type(), QDBusMessage::ReplyMessage);
    QVERIFY(GnomeSession::waitFor([&] { return gnome.activeWorkspace() == 2; }));
    QVERIFY2(app->printed("status: rectangle.stack \" Code\""), qPrintable(app->output()));
    QCOMPARE(callMenu(bus, "Activate", {"go-to-desktop", qint64(9)}).errorName(),
             "app.tovali.Tovali.Error.NoSuchDesktop");

    QVERIFY(gnome.screenshot(screenshotPath("gnome-topbar.png"), false));
    QDBusConnection::disconnectFromBus("user");
    QCOMPARE(app->terminate(), 0);
}

void MenuBarAppGnomeTest::withoutTheExtensionTheAppStartsToOfferIt()
{
    GnomeSession gnome(false);
    QVERIFY2(gnome.isReady(), qPrintable(gnome.error()));
    CommandRun run;
    const std::unique_ptr<RunningApp> app = startOn(gnome, run);

    // Nothing to see without the extension: the welcome offers it in its checklist.
    QVERIFY2(app->printed("window: welcome", startMs), qPrintable(app->output()));
    QVERIFY2(app->printed("tovali: GNOME Shell runs without Tovali's extension"), qPrintable(app->output()));
    QTest::qWait(1000);
    QVERIFY(gnome.screenshot(screenshotPath("gnome-setup-extension.png"), false));

    // A restore asked for all the same says what is missing.
    QDBusConnection bus = QDBusConnection::connectToBus(gnome.busAddress(), "user");
    QCOMPARE(callMenu(bus, "Activate", {"restore-layout", qint64(0)}).type(), QDBusMessage::ReplyMessage);
    QVERIFY2(app->printed("hud: show \"Restored with 1 issue\" \"Tovali needs its GNOME Shell extension. Install it "
                          "with “tovali --install-extension”, then log out and back in.\""),
             qPrintable(app->output()));
    QDBusConnection::disconnectFromBus("user");
    QCOMPARE(app->terminate(), 0);
}

QTEST_GUILESS_MAIN(MenuBarAppGnomeTest)
#include "tst_menubarapp_gnome.moc"
