// The release tool a maintainer publishes updates with: a key pair whose secret half stays in
// its file, and feed entries the updater accepts.
#include "update/Ed25519.h"
#include "update/UpdateFeed.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One finished run of the tool. The status is the exit code only after a normal exit; a crash
// leaves -1, which matches neither the 0 nor the 1 the tests compare with.
struct ToolRun {
    QString out;
    QString err;
    int status = -1;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(TOVALI_RELEASE_TOOL), arguments);
    // -1 waits without a time limit, so both streams are read whole, after the tool has ended.
    process.waitForFinished(-1);
    return {QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

} // namespace

class ReleaseToolTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void signedEntryVerifiesWithTheNewKey();
    void keyFileIsNeverOverwritten();
    void entriesTheUpdaterWouldRefuseAreNotPrinted_data();
    void entriesTheUpdaterWouldRefuseAreNotPrinted();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_key;
    QString m_release;
};

// Runs before every test function and every data row, so each starts with a fresh folder in which
// no key file exists yet. The release holds 18 bytes, the length the signed entry must give.
void ReleaseToolTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_key = m_folder->filePath(u"release.key"_qs);
    m_release = m_folder->filePath(u"Tovali"_qs);
    QFile release(m_release);
    QVERIFY(release.open(QIODevice::WriteOnly));
    release.write("the new executable");
}

void ReleaseToolTest::signedEntryVerifiesWithTheNewKey()
{
    const ToolRun keygen = runTool({u"keygen"_qs, m_key});
    QCOMPARE(keygen.status, 0);
    // On Unix Qt reports the current user's rights beside the owner's. With those masked out, the
    // file must be readable and writable by its owner and carry no right for group or others.
    QCOMPARE(QFile::permissions(m_key) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    // Everything after the first ": " of the output, less the line's end, is the public key.
    const QString publicKey = keygen.out.section(u": "_qs, 1).trimmed();
    QVERIFY(Ed25519::publicKeyFromBase64(publicKey));
    QFile keyFile(m_key);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    const QString secretKey = QString::fromLatin1(keyFile.readAll().trimmed());
    QVERIFY(!keygen.out.contains(secretKey) && !keygen.err.contains(secretKey));

    QFile notes(m_folder->filePath(u"notes.txt"_qs));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("Names on \"every\" desktop.\n");
    notes.close();
    const ToolRun sign = runTool({u"sign"_qs, m_key, m_release, u"--version"_qs, u"1.10"_qs, u"--build"_qs,
                                  u"45"_qs, u"--url"_qs, u"Tovali-1.10"_qs, u"--minimum-system"_qs, u"14.0"_qs,
                                  u"--notes-file"_qs, notes.fileName()});
    // Compared before the status, so that a failing run shows the tool's own message.
    QCOMPARE(sign.err, QString());
    QCOMPARE(sign.status, 0);
    QVERIFY(!sign.out.contains(secretKey));

    // The tool prints a bare entry. Wrapped in a releases list, it goes through readFeed, the
    // updater's own reader.
    const QByteArray feed = R"({"releases": [)" + sign.out.toUtf8() + "]}";
    // The feed's address is the base for the entry's relative one: Tovali-1.10 becomes a file
    // beside feed.json.
    const FeedReading reading = readFeed(feed, QUrl(u"https://updates.tovali.app/feed.json"_qs));
    QCOMPARE(reading.error, QString());
    // value(0) gives a default Release for an empty list, so the comparisons below fail rather
    // than read out of range.
    const Release release = reading.releases.value(0);
    QCOMPARE(release.version, u"1.10"_qs);
    QCOMPARE(release.build, 45);
    // The quotes survive the JSON, and the line end that closes the notes file is gone.
    QCOMPARE(release.notes, u"Names on \"every\" desktop."_qs);
    QCOMPARE(release.minimumSystemVersion, u"14.0"_qs);
    QCOMPARE(release.url, QUrl(u"https://updates.tovali.app/Tovali-1.10"_qs));
    QCOMPARE(release.length, 18);
    QVERIFY(Ed25519::verify("the new executable", release.signature, *Ed25519::publicKeyFromBase64(publicKey)));
    // One changed letter must be enough to break the signature.
    QVERIFY(!Ed25519::verify("the new executablE", release.signature, *Ed25519::publicKeyFromBase64(publicKey)));
}

void ReleaseToolTest::keyFileIsNeverOverwritten()
{
    QCOMPARE(runTool({u"keygen"_qs, m_key}).status, 0);
    QFile keyFile(m_key);
    QVERIFY(keyFile.open(QIODevice::ReadOnly));
    const QByteArray key = keyFile.readAll();
    const ToolRun again = runTool({u"keygen"_qs, m_key});
    QCOMPARE(again.status, 1);
    QVERIFY(again.err.contains(u"exists already"_qs));
    // The first readAll left the position at the end; without going back, the second would give
    // nothing.
    QVERIFY(keyFile.seek(0));
    QCOMPARE(keyFile.readAll(), key);
}

// Each error is the beginning of the message after the tool's name. The first two rows are refused
// by the feed's rules, the last two by the tool's reading of its options.
void ReleaseToolTest::entriesTheUpdaterWouldRefuseAreNotPrinted_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");
    QTest::newRow("version with a path") << QStringList{u"--version"_qs, u"../1.2"_qs, u"--url"_qs, u"T"_qs}
                                         << "the entry would not be read: release 1: “version” must start";
    QTest::newRow("plain http") << QStringList{u"--version"_qs, u"1.2"_qs, u"--url"_qs, u"http://example.org/T"_qs}
                                << "the entry would not be read: release 1: its download address";
    QTest::newRow("no address") << QStringList{u"--version"_qs, u"1.2"_qs} << "a release needs --version and --url";
    QTest::newRow("build not a number") << QStringList{u"--version"_qs, u"1.2"_qs, u"--url"_qs, u"T"_qs,
                                                       u"--build"_qs, u"forty"_qs}
                                        << "--build must be a whole number";
}

void ReleaseToolTest::entriesTheUpdaterWouldRefuseAreNotPrinted()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);
    // With a valid key in place, the options alone can make the signing fail.
    QCOMPARE(runTool({u"keygen"_qs, m_key}).status, 0);
    const ToolRun sign = runTool(QStringList{u"sign"_qs, m_key, m_release} + options);
    QCOMPARE(sign.status, 1);
    // A refused entry leaves standard output empty, so nothing can be pasted into a feed by
    // mistake.
    QCOMPARE(sign.out, QString());
    QVERIFY2(sign.err.startsWith(u"tovali-release: "_qs + error), qPrintable(sign.err));
}

// No display is needed: the test only runs processes and reads files.
QTEST_GUILESS_MAIN(ReleaseToolTest)
#include "tst_releasetool.moc"
