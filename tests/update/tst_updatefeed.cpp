// Reading the update feed: version order, which releases count, what is refused, and which
// addresses updates may come from.
#include "update/UpdateFixture.h"

#include "update/UpdateAddress.h"
#include "update/VersionCompare.h"

#include <QTest>

// Qt Test runs the private slots in declared order. A slot ending in _data fills a table first,
// and the slot of the same name without that ending then runs once for each row. The pairing is by
// name alone, so both must be renamed together.
class UpdateFeedTest : public QObject {
    Q_OBJECT

private slots:
    void versionsCompareByNumericParts_data();
    void versionsCompareByNumericParts();
    void entriesReadBackAsWritten();
    void malformedFeedsAreRefused_data();
    void malformedFeedsAreRefused();
    void newestUpdateForThisSystem();
    void allowedAddresses_data();
    void allowedAddresses();
};

// The order column is the result expected for a against b: 1 when a is newer, -1 when it is older,
// 0 when they are equal.
void UpdateFeedTest::versionsCompareByNumericParts_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("two-digit part") << "1.10" << "1.9" << 1;
    QTest::newRow("older") << "1.2" << "1.3" << -1;
    // The shorter version is padded with zeros, so 1 reads as 1.0 and the two are equal, while
    // 1.0.1 against 1 in the next row still differs in its third part.
    QTest::newRow("missing parts are zero") << "1.0" << "1" << 0;
    QTest::newRow("longer is newer") << "1.0.1" << "1" << 1;
    QTest::newRow("leading zeros") << "1.05" << "1.5" << 0;
    // The second parts have twenty digits, above the largest unsigned 64-bit value of about 1.8 ×
    // 10^19, and differ only in the last digit. A comparison that converts parts to built-in
    // integers could not tell them apart.
    QTest::newRow("past 64 bits") << "1.99999999999999999999" << "1.99999999999999999998" << 1;
    // The letter ends one number and starts the next, so the parts are 2, 0, 3 against 2, 0, 2.
    QTest::newRow("letters separate parts") << "2.0b3" << "2.0b2" << 1;
    QTest::newRow("empty is oldest") << "" << "0.1" << -1;
}

void UpdateFeedTest::versionsCompareByNumericParts()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(compareVersions(a, b), order);
    // Swapping the arguments must flip the sign, so each row covers both directions. QCOMPARE is
    // exact, so the result has to be -1, 0 or 1 and not just any number of the right sign.
    QCOMPARE(compareVersions(b, a), -order);
}

// Writes two releases to a feed and reads them back. The first must return unchanged; the second
// has a relative address, which must come back resolved against the feed's own address.
void UpdateFeedTest::entriesReadBackAsWritten()
{
    UpdateFeedFixture fixture;
    Release release = fixture.release(QStringLiteral("1.2"), "new program");
    release.minimumSystemVersion = QStringLiteral("14.1");
    Release relative = fixture.release(QStringLiteral("1.3-rc.1"), "newer program");
    relative.url = QUrl(QStringLiteral("downloads/Tovali-1.3"));
    relative.notes.clear();

    const FeedReading reading =
        readFeed(UpdateFeedFixture::feedOf({release, relative}), QUrl(QStringLiteral("https://example.org/tovali/feed.json")));
    QCOMPARE(reading.error, QString());
    // A failed QCOMPARE leaves the function, so this check also guards the indexing below.
    QCOMPARE(reading.releases.size(), 2);
    QCOMPARE(reading.releases[0], release);
    // Resolving replaces the last segment of the feed's address: feed.json gives way to
    // downloads/Tovali-1.3, and the folder tovali stays.
    relative.url = QUrl(QStringLiteral("https://example.org/tovali/downloads/Tovali-1.3"));
    QCOMPARE(reading.releases[1], relative);
}

void UpdateFeedTest::malformedFeedsAreRefused_data()
{
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("error");
    // Sixty-four bytes before encoding, the length the signature rows below ask for, so that rows
    // about other fields do not fail on the signature.
    const QByteArray signature = QByteArray(64, 's').toBase64();
    // Builds a feed of one complete entry and appends the given fields at its end. A field already
    // present then occurs twice, and the row depends on the later one winning: "length": 5
    // followed by "length": 0 must be read as 0.
    const auto entry = [&](const QByteArray &fields) {
        return R"({"releases": [{"version": "1.2", "build": 3, "url": "T", "length": 5, "signature": ")" +
            signature + "\", " + fields + "}]}";
    };
    QTest::newRow("not JSON") << QByteArray("<html>") << "it is not JSON";
    QTest::newRow("no list") << QByteArray(R"({"items": []})") << "it has no “releases” list";
    // This is valid JSON, but its top level is an array, which can hold no named list, so it gets
    // the same message as an object without one.
    QTest::newRow("a list, not an object") << QByteArray("[]") << "it has no “releases” list";
    QTest::newRow("entry not an object") << QByteArray(R"({"releases": [3]})") << "release 1: it is not an object";
    QTest::newRow("version a number") << entry(R"("version": 2)") << "release 1: “version” must be a text";
    QTest::newRow("version with a path") << entry(R"("version": "../../x")") << "release 1: “version” must start";
    QTest::newRow("fractional build") << entry(R"("build": 1.5)") << "release 1: “build” must be a whole number";
    // A null value counts as a missing length and gives the same message as zero in the next row.
    QTest::newRow("no length") << entry(R"("length": null)") << "release 1: “length” must be a positive";
    QTest::newRow("empty download") << entry(R"("length": 0)") << "release 1: “length” must be a positive";
    QTest::newRow("notes not text") << entry(R"("notes": [])") << "release 1: “notes” must be a text";
    // Valid base64, but its four characters decode to only three bytes. The next row fails with
    // the same message because its text is not base64 at all.
    QTest::newRow("short signature") << entry(R"("signature": "c2ln")") << "release 1: “signature” must be 64 bytes";
    QTest::newRow("signature not base64") << entry(R"("signature": "***")") << "release 1: “signature” must be 64 bytes";
    QTest::newRow("plain http elsewhere") << entry(R"("url": "http://example.org/T")") << "release 1: its download address";
    QTest::newRow("a file") << entry(R"("url": "file:///tmp/fifo")") << "release 1: its download address";
}

void UpdateFeedTest::malformedFeedsAreRefused()
{
    QFETCH(QByteArray, feed);
    QFETCH(QString, error);
    const FeedReading reading = readFeed(feed, QUrl(QStringLiteral("https://example.org/feed.json")));
    // The rows give only the start of each message, so its wording may go on after that. On a
    // mismatch the full message is printed.
    QVERIFY2(reading.error.startsWith(error), qPrintable(reading.error));
    // One bad entry refuses the whole feed; no partial list may come back with the error.
    QVERIFY(reading.releases.isEmpty());
}

void UpdateFeedTest::newestUpdateForThisSystem()
{
    UpdateFeedFixture fixture;
    Release older = fixture.release(QStringLiteral("1.9"), "a");
    Release newest = fixture.release(QStringLiteral("1.10"), "b");
    Release needsNewerSystem = fixture.release(QStringLiteral("1.11"), "c");
    needsNewerSystem.minimumSystemVersion = QStringLiteral("15.0");
    newest.minimumSystemVersion = QStringLiteral("14.0");
    // The list is not sorted by version, so the choice cannot rest on position. By number the
    // order is 1.9, 1.10, 1.11, whereas a plain text comparison would put 1.9 last.
    const QList<Release> releases{older, needsNewerSystem, newest};

    // System 14.2 rules out 1.11, which needs 15.0, and leaves 1.10 as the highest above 1.8.
    QCOMPARE(newestUpdate(releases, QStringLiteral("1.8"), QStringLiteral("14.2")), newest);
    // System 15 meets the minimum of 15.0, because missing parts count as zero here too.
    QCOMPARE(newestUpdate(releases, QStringLiteral("1.8"), QStringLiteral("15")), needsNewerSystem);
    // With 1.10 installed, 1.9 is older, 1.10 is the same and 1.11 needs a newer system, so there
    // is no update.
    QCOMPARE(newestUpdate(releases, QStringLiteral("1.10"), QStringLiteral("14.2")), std::nullopt);
    QCOMPARE(newestUpdate(releases, QStringLiteral("2.0"), QStringLiteral("15")), std::nullopt);
}

// The two flags say whether an address may serve the feed and whether it may serve a download.
// They differ only for file addresses, which are good for a feed but not for a download.
void UpdateFeedTest::allowedAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("feed");
    QTest::addColumn<bool>("download");
    QTest::newRow("https") << "https://updates.tovali.app/feed.json" << true << true;
    QTest::newRow("file") << "file:///srv/feed.json" << true << false;
    QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080/feed.json" << true << true;
    // The whole 127.x.x.x range is loopback, so plain http is accepted beyond 127.0.0.1.
    QTest::newRow("http on 127.0.0.2") << "http://127.0.0.2/feed.json" << true << true;
    QTest::newRow("http on localhost") << "http://LOCALHOST/feed.json" << true << true;
    QTest::newRow("http on ::1") << "http://[::1]:9000/feed.json" << true << true;
    QTest::newRow("http elsewhere") << "http://updates.tovali.app/feed.json" << false << false;
    QTest::newRow("http on a private address") << "http://192.168.1.2/feed.json" << false << false;
    // The host merely begins with a loopback address; a check of the text's prefix would wrongly
    // let it through.
    QTest::newRow("http on a look-alike host") << "http://127.0.0.1.example.org/feed.json" << false << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/feed.json" << false << false;
    QTest::newRow("data") << "data:,hello" << false << false;
    // Without a scheme there is nothing to allow. Relative download addresses in a feed are
    // resolved before they count.
    QTest::newRow("relative") << "feed.json" << false << false;
}

void UpdateFeedTest::allowedAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, feed);
    QFETCH(bool, download);
    QCOMPARE(isAllowedFeedAddress(QUrl(address)), feed);
    QCOMPARE(isAllowedDownloadAddress(QUrl(address)), download);
}

// These tests need no windows, so the program runs on a QCoreApplication and works without a
// display.
QTEST_GUILESS_MAIN(UpdateFeedTest)
#include "tst_updatefeed.moc"
