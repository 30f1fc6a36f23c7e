// One app per user and display: a later start hands its request to the running app, one for
// another layout is told so, a busy app is neither taken over nor doubled, and a socket left
// by a crashed app does not keep a new one from starting.
#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Identity = SingleInstance::Identity;
using Role = SingleInstance::Role;

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void aLaterStartHandsItsRequestOver_data();
    void aLaterStartHandsItsRequestOver();
    void aStartForAnotherLayoutOrPlatformIsRefused_data();
    void aStartForAnotherLayoutOrPlatformIsRefused();
    void aBusyAppKeepsItsPlace();
    void aCrashedAppsSocketIsTakenOver();
    void anEndlessRequestIsDropped();
    void theSocketIsTheUsersOnly();

private:
    // A later start, on a worker thread while this thread's app answers (or, when busy, not).
    static SingleInstance::Start startFromAnotherThread(const QString &path, const Identity &identity,
                                                        const std::optional<QString> &window, bool answering = true)
    {
        // start() waits for the running app, whose answer comes from this thread's event loop.
        // Called here directly, it would block the very loop it waits for. The arguments are
        // captured by copy, so the worker shares no variables with the test.
        QFuture<SingleInstance::Start> started = QtConcurrent::run([path, identity, window] {
            return SingleInstance(identity, path).start(window);
        });
        while (!started.isFinished()) {
            // Handling events lets the app accept and answer the connection. Sleeping instead
            // leaves the connection waiting in the system, as it would with an app that is stopped
            // or busy.
            if (answering)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            else
                QThread::msleep(10);
        }
        return started.result();
    }
};

namespace {

// Used on both sides where the identity is not what is tested. In a refusal it is described as the
// default layout.
const Identity usual{"", ""};

} // namespace

void SingleInstanceTest::aLaterStartHandsItsRequestOver_data()
{
    QTest::addColumn<std::optional<QString>>("window");
    // No window and a named window are different requests, so the optional itself has to survive
    // the trip, not just its text.
    QTest::newRow("just started again") << std::optional<QString>();
    QTest::newRow("a window") << std::optional<QString>("updates");
    // Quotes and a line break could be mistaken for the end of the text or of the request if they
    // were sent as they are.
    QTest::newRow("text that needs quoting") << std::optional<QString>("a \"b\"\n c");
}

void SingleInstanceTest::aLaterStartHandsItsRequestOver()
{
    QFETCH(std::optional<QString>, window);
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    SingleInstance app(usual, path);
    QCOMPARE(app.start(std::nullopt).role, Role::first);
    // Being first and being able to listen are separate results: an app may hold the place and
    // still be out of reach, so both are checked.
    QCOMPARE(app.listenError(), QString());
    QSignalSpy requested(&app, &SingleInstance::requested);

    QCOMPARE(startFromAnotherThread(path, usual, window).role, Role::handedOver);

    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().value<std::optional<QString>>(), window);
}

void SingleInstanceTest::aStartForAnotherLayoutOrPlatformIsRefused_data()
{
    QTest::addColumn<Identity>("running");
    QTest::addColumn<Identity>("later");
    QTest::addColumn<QString>("detail");
    // The detail names the layout of the app already running, a.json, not the b.json that was
    // asked for, so the refused start can tell the user what is in the way.
    QTest::newRow("another layout") << Identity{"/home/u/a.json", ""} << Identity{"/home/u/b.json", ""}
                                    << "/home/u/a.json";
    QTest::newRow("the default layout") << usual << Identity{"/home/u/b.json", ""} << "the default layout";
    // The layout is the same on both sides; a different platform is enough for a refusal, and is
    // then added to the text.
    QTest::newRow("another platform") << Identity{"", "sim"} << usual << "the default layout on platform sim";
}

void SingleInstanceTest::aStartForAnotherLayoutOrPlatformIsRefused()
{
    QFETCH(Identity, running);
    QFETCH(Identity, later);
    QFETCH(QString, detail);
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    SingleInstance app(running, path);
    QCOMPARE(app.start(std::nullopt).role, Role::first);
    QSignalSpy requested(&app, &SingleInstance::requested);

    // The refused start does name a window, so the absence of a signal below shows that its
    // request was dropped, not that there was nothing to pass on.
    const SingleInstance::Start start = startFromAnotherThread(path, later, QString("layout"));

    QCOMPARE(start.role, Role::refused);
    QCOMPARE(start.detail, detail);
    QCOMPARE(requested.size(), 0);
}

void SingleInstanceTest::aBusyAppKeepsItsPlace()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    SingleInstance app(usual, path);
    QCOMPARE(app.start(std::nullopt).role, Role::first);

    // The app answers nothing for a while (stopped, or busy): the later start gives up, and
    // neither removes the app's socket nor runs as a second app.
    QCOMPARE(startFromAnotherThread(path, usual, std::nullopt, false).role, Role::unanswered);
    QVERIFY(QFileInfo::exists(path));

    // The same app answers as soon as its events are handled again, which shows that the start
    // that gave up left its socket usable.
    QCOMPARE(startFromAnotherThread(path, usual, std::nullopt).role, Role::handedOver);
}

void SingleInstanceTest::aCrashedAppsSocketIsTakenOver()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    // A bound socket file with nobody listening and nobody holding the lock, as a crashed app
    // leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The field has a small fixed size, and qstrncpy() cuts a longer path and still ends it with a
    // zero. A path cut short would create the file under another name, which the check for its
    // existence below would notice.
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    // Binding creates the file, and closing the descriptor does not remove it. The name stays
    // taken: a new bind to it fails until someone deletes the file.
    QCOMPARE(::bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(stale);
    QVERIFY(QFileInfo::exists(path));

    SingleInstance next(usual, path);
    QCOMPARE(next.start(std::nullopt).role, Role::first);
    // Without the stale file removed, the new app could hold the lock and yet fail to listen, so
    // the role alone would not be enough.
    QCOMPARE(next.listenError(), QString());
    QCOMPARE(startFromAnotherThread(path, usual, std::nullopt).role, Role::handedOver);
}

void SingleInstanceTest::anEndlessRequestIsDropped()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    SingleInstance app(usual, path);
    QCOMPARE(app.start(std::nullopt).role, Role::first);
    QLocalSocket peer;
    peer.connectToServer(path);
    // The system completes the connection as soon as the app listens, so this succeeds before the
    // app has handled any event.
    QVERIFY(peer.waitForConnected(1000));

    // Twice the limit, with nothing that ends the request: the app has to hang up on size alone
    // instead of collecting bytes for ever.
    peer.write(QByteArray(SingleInstance::maxRequestBytes * 2, 'x'));

    // App and peer share this thread, so the wait has to run the event loop for the bytes to be
    // sent, read and refused.
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
}

void SingleInstanceTest::theSocketIsTheUsersOnly()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    SingleInstance app(usual, path);
    QCOMPARE(app.start(std::nullopt).role, Role::first);
    // The temporary folder already keeps other users out, so the file's own permissions are what
    // is looked at: no reading or writing for group or others.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                                              | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
