#include "support/KWinSession.h"
#include "support/PrivateBus.h"
#include "support/TilingUser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTest>

// The commands on KDE Plasma's KWin, run as a user runs them: the executable on a
// kwin_wayland with XWayland, left to find KWin itself, with real xterms. One KWin serves
// every case; each starts from a fresh login's state: one desktop, no windows.
class CommandsKWinTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void goSwitchesDesktops();
    void restoreMakesNamedDesktopsAndBringsEverythingBack();
    void restoreMovesAStrayWindow();
    void aDesktopReorderedKeepsItsNameAfterARestore();
    void aScriptThatFailsIsAClearError_data();
    void aScriptThatFailsIsAClearError();

private:
    std::unique_ptr<KWinSession> m_kwin;
};

namespace {

// Opens an xterm in a folder on the current desktop, as the user would.
bool openXterm(KWinSession &session, const QString &folder)
{
    const qsizetype before = session.x11DesktopsOf("XTerm").size();
    return session.startClient("xterm", {}, folder)
           && KWinSession::waitFor([&] { return session.x11DesktopsOf("XTerm").size() > before; });
}

// A KWin that has its desktop manager and nothing else: no scripting service.
struct FakeDesktop {
    uint position = 0;
    QString id;
    QString name;
};

} // namespace

Q_DECLARE_METATYPE(FakeDesktop)

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const FakeDesktop &desktop)
{
    argument.beginStructure();
    argument << desktop.position << desktop.id << desktop.name;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, FakeDesktop &desktop)
{
    argument.beginStructure();
    argument >> desktop.position >> desktop.id >> desktop.name;
    argument.endStructure();
    return argument;
}

class DesktopManagerOnly : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const QString property = message.arguments().value(1).toString();
        QVariant value;
        if (property == "count")
            value = QVariant::fromValue(uint(2));
        else if (property == "current")
            value = QString("d1");
        else if (property == "desktops")
            value = QVariant::fromValue(QList<FakeDesktop>{{0, "d1", "One"}, {1, "d2", "Two"}});
        if (message.member() != "Get" || !value.isValid())
            return false;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
};

// KWin's scripting service, which takes every script and runs none of them.
class ScriptingThatRunsNothing : public QDBusVirtualObject {
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() == "loadScript")
            connection.send(message.createReply(0));
        else if (message.member() == "unloadScript")
            connection.send(message.createReply(true));
        else
            connection.send(message.createReply());
        return true;
    }
};

} // namespace

void CommandsKWinTest::initTestCase()
{
    m_kwin = std::make_unique<KWinSession>();
    QVERIFY2(m_kwin->isReady(), qPrintable(m_kwin->error()));
}

void CommandsKWinTest::init()
{
    QVERIFY(m_kwin->closeEverything());
}

void CommandsKWinTest::goSwitchesDesktops()
{
    TilingUser user(m_kwin->variables(), {});
    QVERIFY(m_kwin->createDesktop(1, "Two") && m_kwin->createDesktop(2, "Three"));
    // What the session is found by: KWin is the X display's window manager too.
    QCOMPARE(m_kwin->wmctrl({"-m"}).value(0), "Name: KWin");

    const CommandResult go = user.tovali({"--go", "3"});

    QVERIFY2(go.out.startsWith("go 3: true now 3 "), qPrintable(go.out + go.err));
    QCOMPARE(go.err, QString());
    QCOMPARE(go.status, 0);
    QCOMPARE(m_kwin->currentDesktop(), m_kwin->desktops()[2].id);
}

void CommandsKWinTest::restoreMakesNamedDesktopsAndBringsEverythingBack()
{
    TilingUser user(m_kwin->variables(), "kwin");
    const QStringList folders{user.folder("a"), user.folder("b")};
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/a"}]},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]},
      {"name": "Docs", "items": []}
    ]})");

    const CommandResult first = user.tovali({"--restore"});

    QVERIFY2(first.out.endsWith("• Main: opened ~/a.\n"
                                "• Code: opened ~/b.\n"),
             qPrintable(first.out + first.err));
    QCOMPARE(first.err, QString());
    QCOMPARE(first.status, 0);
    // Made with their names, which Plasma's pager shows.
    QCOMPARE(m_kwin->desktopNames(), (QStringList{"Main", "Code", "Docs"}));
    QVERIFY(KWinSession::waitFor([&] { return m_kwin->x11DesktopsOf("XTerm") == QList<qint64>{1, 2}
                                              || m_kwin->x11DesktopsOf("XTerm") == QList<qint64>{2, 1}; }));
    QVERIFY(user.waitForTerminalsIn(folders));

    // Captured back as they were laid out.
    const CommandResult capture = user.tovali({"--capture"});
    QCOMPARE(capture.status, 0);
    QCOMPARE(CommandRun::itemsByDesktop(user.layout()),
             (QList<QStringList>{{"open|debian-xterm|~/a|"}, {"open|debian-xterm|~/b|"}, {}}));

    // After the windows closed, a restore brings them back on their desktops.
    QVERIFY(m_kwin->closeEverything());
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/a"}]},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]},
      {"name": "Docs", "items": []}
    ]})");
    const CommandResult again = user.tovali({"--restore"});
    QCOMPARE(again.status, 0);
    QVERIFY(KWinSession::waitFor([&] { return m_kwin->x11DesktopsOf("XTerm").size() == 2; }));
    QCOMPARE(m_kwin->desktopNames(), (QStringList{"Main", "Code", "Docs"}));
    QVERIFY(user.waitForTerminalsIn(folders));

    const CommandResult settled = user.tovali({"--restore"});
    QVERIFY2(settled.out.endsWith("• Everything was already in place.\n"), qPrintable(settled.out));
}

void CommandsKWinTest::restoreMovesAStrayWindow()
{
    TilingUser user(m_kwin->variables(), {});
    const QString folder = user.folder("b");
    QVERIFY(openXterm(*m_kwin, folder));
    QVERIFY(user.waitForTerminalsIn({folder}));
    // Desktop 1 has no name of the user's: it keeps KWin's.
    user.writeLayout(R"({"desktops": [
      {"name": "", "items": []},
      {"name": "Code", "items": [{"kind": "open", "appBundleID": "debian-xterm", "target": "~/b"}]}
    ]})");

    const CommandResult restore = user.tovali({"--restore"});

    QVERIFY2(restore.out.contains("\n• Code: moved “") && restore.out.endsWith("” here.\n"),
             qPrintable(restore.out + restore.err));
    QCOMPARE(restore.status, 0);
    QCOMPARE(m_kwin->x11DesktopsOf("XTerm"), QList<qint64>{2});
    QCOMPARE(m_kwin->desktopNames(), (QStringList{"Desktop 1", "Code"}));
}

void CommandsKWinTest::aDesktopReorderedKeepsItsNameAfterARestore()
{
    TilingUser user(m_kwin->variables(), {});
    user.writeLayout(R"({"desktops": [
      {"name": "Main", "items": []}, {"name": "Code", "items": []}, {"name": "Docs", "items": []}
    ]})");
    QCOMPARE(user.tovali({"--restore"}).status, 0);
    QCOMPARE(m_kwin->desktopNames(), (QStringList{"Main", "Code", "Docs"}));

    // Main goes away and a new desktop comes last: Code and Docs moved up, with their ids.
    QVERIFY(m_kwin->removeDesktop(m_kwin->desktops()[0].id));
    QVERIFY(m_kwin->createDesktop(2, "New"));
    QCOMPARE(user.tovali({"--restore"}).status, 0);

    // Each name stays on its desktop; the new one takes the name left over.
    QCOMPARE(m_kwin->desktopNames(), (QStringList{"Code", "Docs", "Main"}));
}

void CommandsKWinTest::aScriptThatFailsIsAClearError_data()
{
    QTest::addColumn<bool>("scripting");
    QTest::addColumn<QString>("error");

    QTest::newRow("no scripting service") << false
                                          << "tovali: KWin's scripting service did not take Tovali's script, so "
                                             "windows can't be listed or moved: ";
    QTest::newRow("a script that never answers") << true
                                                 << "tovali: KWin ran Tovali's script, and it did not answer "
                                                    "within 2 s\n";
}

void CommandsKWinTest::aScriptThatFailsIsAClearError()
{
    QFETCH(bool, scripting);
    QFETCH(QString, error);
    // A KWin of the test's own, on a bus of its own: its desktop manager answers.
    const PrivateBus bus;
    const QString address = bus.address();
    QVERIFY(!address.isEmpty());
    qDBusRegisterMetaType<FakeDesktop>();
    qDBusRegisterMetaType<QList<FakeDesktop>>();
    QDBusConnection connection = QDBusConnection::connectToBus(address, "fake-kwin");
    const auto disconnect = qScopeGuard([] { QDBusConnection::disconnectFromBus("fake-kwin"); });
    DesktopManagerOnly manager;
    ScriptingThatRunsNothing scriptingService;
    QVERIFY(connection.registerVirtualObject("/VirtualDesktopManager", &manager));
    if (scripting) {
        QVERIFY(connection.registerVirtualObject("/Scripting", &scriptingService, QDBusConnection::SubPath));
    }
    QVERIFY(connection.registerService("org.kde.KWin"));
    TilingUser user({{"DBUS_SESSION_BUS_ADDRESS", address}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                     {"SWAYSOCK", ""}, {"I3SOCK", ""}},
                    {});

    // The fake answers only while the event loop runs.
    const std::unique_ptr<QProcess> dump = user.start({"--dump"});
    QVERIFY(KWinSession::waitFor([&] { return dump->state() == QProcess::NotRunning; }));
    const QString out = QString::fromUtf8(dump->readAllStandardOutput());
    const QString err = QString::fromUtf8(dump->readAllStandardError());

    // The desktops are there; the windows are not, said once.
    QVERIFY2(out.contains("Display kwin: 2 desktops"), qPrintable(out + err));
    QVERIFY2(err.startsWith(error), qPrintable(err));
    QCOMPARE(err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(CommandsKWinTest)

#include "tst_commands_kwin.moc"
