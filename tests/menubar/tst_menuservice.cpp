// The app's menu on a session bus of the test's own, called as the GNOME Shell extension calls
// it: what it lists is the tray menu, and what it does is what the tray menu's items do.
#include "menubar/AppDelegateFixture.h"
#include "menubar/MenuService.h"
#include "support/MenuTitles.h"
#include "windows/EditorWindow.h"
#include "windows/SettingsWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Starts a private dbus-daemon, serves an App's menu on one connection and calls it from another,
// then compares replies, errors and signals with the delegate's own state. initTestCase must
// succeed first, since it supplies the address every connection uses. A test then builds a
// ServedApp, which launches the delegate and registers the service; call sends a request and
// effects reports what came of it. The daemon and its address are shared by the tests, while the
// app and its connections are made anew.
class MenuServiceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void itListsTheTrayMenu();
    void anItemDoesWhatItDoesInTheTray_data();
    void anItemDoesWhatItDoesInTheTray();
    void whatTheMenuDoesNotOfferIsAnError_data();
    void whatTheMenuDoesNotOfferIsAnError();
    void theStatusFollowsTheDesktop();
    void oneAppOwnsTheName();

private:
    // Runs from initTestCase to cleanupTestCase, so one bus serves all the tests.
    QProcess m_daemon;
    QString m_address;
};

// Records the status changes the app reports.
class StatusListener : public QObject {
    Q_OBJECT
public:
    // One entry per signal in order of arrival, written as the symbol, a space and the title.
    QStringList changes;
public slots:
    // The parameter types have to match the signal's two strings, because the connection is made
    // by signature text at run time.
    void changed(const QString &symbol, const QString &title) { changes.append(symbol + u' ' + title); }
};

namespace {

// The app on one connection of the bus and its client on another, as on a session bus.
struct ServedApp {
    explicit ServedApp(const QString &address)
        : bus(QDBusConnection::connectToBus(address, "app"))
        , client(QDBusConnection::connectToBus(address, "client"))
        , service(x.delegate)
    {
        // Launching comes before registering, so that the first client call already finds a
        // delegate that has started.
        x.delegate.applicationDidFinishLaunching({"tovali"});
        registration = service.registerOn(bus);
    }
    ~ServedApp()
    {
        // Qt keeps connections by name for the whole process, and connecting under a name in use
        // returns the old connection. Removing both names lets the next test get fresh ones, and
        // also means that only one ServedApp can exist at a time.
        QDBusConnection::disconnectFromBus("app");
        QDBusConnection::disconnectFromBus("client");
    }

    // The call, answered while the test waits: the app answers on the event loop.
    QDBusMessage call(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(MenuService::busName, MenuService::objectPath,
                                                              MenuService::interfaceName, method);
        message.setArguments(arguments);
        // App and client share this thread, so a plain blocking call would keep the app from
        // answering. After five seconds without an answer the call returns an error message.
        return client.call(message, QDBus::BlockWithGui, 5000);
    }

    // What the app did, in the terms its tray menu's items are known by.
    QStringList effects()
    {
        // Delivers what is queued and then moves the clock on by a second, so that a desktop
        // switch has time to arrive. The list covers everything since the app was built, not just
        // the last call, and its order is fixed by the checks below.
        QCoreApplication::processEvents();
        x.runTo(x.mac->clock().now() + 1000);
        QStringList done;
        // Desktop 1 is where the app starts, so being there counts as no effect. With no current
        // desktop the text says 0.
        if (x.desktops.currentDesktopNumber() != 1)
            done.append(QStringLiteral("on desktop %1").arg(x.desktops.currentDesktopNumber().value_or(0)));
        if (restored)
            done.append("restored");
        for (const Question &question : x.shell.questions)
            done.append("asked " + question.message);
        for (const TextQuestion &question : x.shell.textQuestions)
            done.append("asked " + question.message);
        for (const QString &key : {EditorWindow::key, SettingsWindow::key}) {
            if (x.delegate.windows().window(key) && x.delegate.windows().window(key)->isVisible())
                done.append("showed " + key);
        }
        if (x.shell.quits)
            done.append("quit");
        return done;
    }

    // Members are initialised in this order, so the delegate exists before the service is given
    // it, and the service is destroyed before the delegate.
    App x;
    QDBusConnection bus;
    QDBusConnection client;
    MenuService service;
    // The text returned by registerOn: empty on success, otherwise the reason it failed.
    QString registration;
    // Set by a test that connects to the restorer; in the others it stays false and effects cannot
    // report a restore.
    bool restored = false;
};

} // namespace

void MenuServiceTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Without forking, the daemon remains this process's direct child, so killing it later really
    // ends it. The address goes to standard output, file descriptor 1.
    m_daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    // The tests cannot connect without the address line. If the daemon cannot be started, the run
    // stops here after ten seconds.
    QVERIFY(QTest::qWaitFor([&] { return m_daemon.canReadLine(); }, 10000));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

void MenuServiceTest::cleanupTestCase()
{
    m_daemon.kill();
    // Waits for the process to end, because destroying a QProcess that is still running makes Qt
    // complain and kill it.
    m_daemon.waitForFinished();
}

void MenuServiceTest::itListsTheTrayMenu()
{
    ServedApp app(m_address);
    QCOMPARE(app.registration, QString());

    const QDBusMessage reply = app.call("GetItems");

    QCOMPARE(reply.signature(), "aa{sv}");
    QList<QVariantMap> items;
    // A nested D-Bus type arrives still marshalled, so it has to be streamed out into the list of
    // maps before it can be read.
    reply.arguments().first().value<QDBusArgument>() >> items;
    QStringList titles;
    for (const QVariantMap &item : items)
        titles.append(item.value("separator").toBool() ? "-" : item.value("title").toString());
    QCOMPARE(titles, menuTitles(app.x.delegate.menuEntries()));
    // Whole maps are compared, so an extra key would fail. Only the desktop item carries
    // "desktop"; the quit item below must come without it.
    QCOMPARE(items[1], (QVariantMap{{"title", "2  Desktop 2"}, {"enabled", true}, {"checked", false},
                                    {"action", "go-to-desktop"}, {"desktop", qint64(2)}}));
    QCOMPARE(items[0].value("checked"), true);
    QCOMPARE(items.last(), (QVariantMap{{"title", "Quit Tovali"}, {"enabled", true}, {"checked", false},
                                        {"action", "quit"}}));
}

void MenuServiceTest::anItemDoesWhatItDoesInTheTray_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("desktop");
    QTest::addColumn<QStringList>("effects");
    // Activate takes two arguments, so actions that need no desktop pass 0.
    QTest::newRow("a desktop") << "go-to-desktop" << qint64(2) << QStringList{"on desktop 2"};
    QTest::newRow("restore") << "restore-layout" << qint64(0) << QStringList{"restored"};
    QTest::newRow("restore this desktop") << "restore-this-desktop" << qint64(0) << QStringList{"restored"};
    QTest::newRow("rename") << "rename-this-desktop" << qint64(0) << QStringList{"asked Name Desktop 1"};
    QTest::newRow("edit") << "edit-layout" << qint64(0) << QStringList{"showed editor"};
    // No answer is scripted, so the capture ends at its question: the list would otherwise also
    // hold "showed editor".
    QTest::newRow("capture") << "capture-windows" << qint64(0) << QStringList{"asked Capture open windows?"};
    QTest::newRow("settings") << "open-settings" << qint64(0) << QStringList{"showed settings"};
    QTest::newRow("quit") << "quit" << qint64(0) << QStringList{"quit"};
}

void MenuServiceTest::anItemDoesWhatItDoesInTheTray()
{
    QFETCH(QString, action);
    QFETCH(qint64, desktop);
    QFETCH(QStringList, effects);
    ServedApp app(m_address);
    connect(&app.x.restorer, &Restorer::isRunningChanged, [&] { app.restored = true; });

    const QDBusMessage reply = app.call("Activate", {action, desktop});

    // An ordinary reply only says that the request was accepted; effects then lets the action run
    // its course.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(app.effects(), effects);
}

void MenuServiceTest::whatTheMenuDoesNotOfferIsAnError_data()
{
    // The arguments are kept as a plain list so that rows can send a wrong type or leave one out.
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("error");
    const QString prefix = "app.tovali.Tovali.Error.";
    QTest::newRow("a desktop past the last") << QVariantList{"go-to-desktop", qint64(4)} << prefix + "NoSuchDesktop";
    QTest::newRow("desktop 0") << QVariantList{"go-to-desktop", qint64(0)} << prefix + "NoSuchDesktop";
    QTest::newRow("a desktop below 0") << QVariantList{"go-to-desktop", qint64(-1)} << prefix + "NoSuchDesktop";
    // A known action that the menu lacks at the moment gives NotOffered, unlike an unknown word,
    // which gives NoSuchAction.
    QTest::newRow("no restore to cancel") << QVariantList{"cancel-restore", qint64(0)} << prefix + "NotOffered";
    QTest::newRow("an unknown action") << QVariantList{"format-disk", qint64(0)} << prefix + "NoSuchAction";
    QTest::newRow("an empty action") << QVariantList{"", qint64(0)} << prefix + "NoSuchAction";
    // In this row and the next the signature fits no method, so Qt's D-Bus layer refuses the call
    // before the service sees it.
    QTest::newRow("a number for a text") << QVariantList{2, qint64(2)} << "org.freedesktop.DBus.Error.UnknownMethod";
    QTest::newRow("no desktop") << QVariantList{"quit"} << "org.freedesktop.DBus.Error.UnknownMethod";
}

void MenuServiceTest::whatTheMenuDoesNotOfferIsAnError()
{
    QFETCH(QVariantList, arguments);
    QFETCH(QString, error);
    ServedApp app(m_address);
    // The layout knows a fourth desktop the system does not have yet: the menu shows it, but
    // offers no way there.
    app.x.store.ensureLayoutDesktops(4);

    const QDBusMessage reply = app.call("Activate", arguments);

    QCOMPARE(reply.errorName(), error);
    // A refused call must also leave no trace: no switch, question, window or quit.
    QCOMPARE(app.effects(), QStringList());
}

void MenuServiceTest::theStatusFollowsTheDesktop()
{
    ServedApp app(m_address);
    StatusListener listener;
    // Subscribed before the switch, since a signal sent earlier would be lost to this client.
    QVERIFY(app.client.connect(MenuService::busName, MenuService::objectPath, MenuService::interfaceName,
                               "StatusChanged", &listener, SLOT(changed(QString, QString))));

    const QDBusMessage before = app.call("GetStatus");
    app.call("Activate", {"go-to-desktop", qint64(2)});
    // Called for its side effect alone: it moves the clock on so that the switch completes.
    app.effects();

    QCOMPARE(before.arguments(), (QVariantList{"rectangle.stack", "Home"}));
    // The signal travels over the bus and is delivered by the event loop, so it may come after the
    // reply. Exactly one change is expected for one switch.
    QVERIFY(QTest::qWaitFor([&] { return !listener.changes.isEmpty(); }, 5000));
    QCOMPARE(listener.changes, QStringList{"rectangle.stack Desktop 2"});
    QCOMPARE(app.call("GetStatus").arguments(), (QVariantList{"rectangle.stack", "Desktop 2"}));
}

void MenuServiceTest::oneAppOwnsTheName()
{
    ServedApp first(m_address);
    App second;
    MenuService service(second.delegate);

    // Bus names belong to connections, so the second app needs one of its own to be a rival for
    // the name.
    QCOMPARE(service.registerOn(QDBusConnection::connectToBus(m_address, "second")),
             "another program owns the name app.tovali.Tovali");
    // ServedApp removes only its own two connections, so this one is removed by hand.
    QDBusConnection::disconnectFromBus("second");
}

QTEST_MAIN(MenuServiceTest)
#include "tst_menuservice.moc"
