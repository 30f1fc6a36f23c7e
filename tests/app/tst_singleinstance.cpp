// One app per user: a later start hands its request to the running app, and a socket left
// by a crashed app does not keep a new one from starting.
#include "app/SingleInstance.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void aLaterStartHandsItsRequestOver_data();
    void aLaterStartHandsItsRequestOver();
    void nobodyListeningMeansNoHandOver();
    void aCrashedAppsSocketIsTakenOver();
    void theSocketIsTheUsersOnly();

private:
    // A later start, on a worker thread while this thread's app answers.
    static bool handOverFromAnotherThread(const QString &path, const std::optional<QString> &window)
    {
        QFuture<bool> handedOver =
            QtConcurrent::run([path, window] { return SingleInstance(path).handOver(window); });
        while (!handedOver.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return handedOver.result();
    }
};


void SingleInstanceTest::aLaterStartHandsItsRequestOver_data()
{
    QTest::addColumn<std::optional<QString>>("window");
    QTest::newRow("just started again") << std::optional<QString>();
    QTest::newRow("a window") << std::optional<QString>("updates");
    QTest::newRow("text that needs quoting") << std::optional<QString>("a \"b\"\n c");
}

void SingleInstanceTest::aLaterStartHandsItsRequestOver()
{
    QFETCH(std::optional<QString>, window);
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    SingleInstance app(path);
    QVERIFY(app.listen());
    QSignalSpy requested(&app, &SingleInstance::requested);

    QVERIFY(handOverFromAnotherThread(path, window));

    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().value<std::optional<QString>>(), window);
}

void SingleInstanceTest::nobodyListeningMeansNoHandOver()
{
    QTemporaryDir runtime;
    QVERIFY(!SingleInstance(runtime.filePath("app")).handOver(QString("layout")));
}

void SingleInstanceTest::aCrashedAppsSocketIsTakenOver()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    // A bound socket file with nobody listening, as a crashed app leaves it.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    QCOMPARE(::bind(stale, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(stale);
    QVERIFY(QFileInfo::exists(path));

    QVERIFY(!SingleInstance(path).handOver(std::nullopt));
    SingleInstance next(path);
    QVERIFY2(next.listen(), qPrintable(next.errorString()));
    QVERIFY(handOverFromAnotherThread(path, std::nullopt));
}

void SingleInstanceTest::theSocketIsTheUsersOnly()
{
    QTemporaryDir runtime;
    const QString path = runtime.filePath("app");
    SingleInstance app(path);
    QVERIFY(app.listen());
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
                                              | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
