/*
 * Checks that stored desktop entries are handed back only under the sources they were stored for,
 * and that those sources notice each kind of change the rows below name. initTestCase points the
 * data folders and PATH into one temporary folder, which must happen before the first
 * DesktopEntrySources::now(). The cache tests work with made-up sources from settled(), while the
 * last test takes the real sources before and after a change and then undoes it, since its rows
 * share the folder and the environment.
 */
#include "platform/linux/gio/DesktopEntryCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

// The installed entries kept between runs: they come back as stored, and only while what
// they were read from is as it was.
class DesktopEntryCacheTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void entriesComeBackAsStored();
    void aCacheCountsOnlyForItsOwnSettledSources_data();
    void aCacheCountsOnlyForItsOwnSettledSources();
    void theSourcesChangeWithWhatTheEntriesAreReadFrom_data();
    void theSourcesChangeWithWhatTheEntriesAreReadFrom();

private:
    QString applications(const QString &name = {}) const { return m_folder.filePath("data/applications/" + name); }
    QString cacheFile() const { return m_folder.filePath("cache/desktop-entries"); }

    QTemporaryDir m_folder;
};

namespace {

// Between them the two entries hold non-ASCII text, empty strings and both values of each flag, so
// a field lost or swapped in storage shows up in the comparison.
const QList<DesktopEntry> someEntries{
    {"org.example.Édit", "Édit ✎", "/usr/share/applications/org.example.Édit.desktop", "Edit", "edit %F",
     "accessories-text-editor", false, true},
    {"kde4-konsole", "Konsole", "/usr/share/applications/kde4/konsole.desktop", {}, "konsole", {}, true, false},
};

// Sources whose newest change lies an hour back.
DesktopEntrySources settled(const QByteArray &fingerprint = "sources")
{
    // The clock is read anew on each call: milliseconds less 3,600,000, times 1,000,000 for
    // nanoseconds. Two calls can therefore differ in time while the fingerprint stays the same,
    // and a stored list must still come back.
    return {fingerprint, (QDateTime::currentMSecsSinceEpoch() - 3'600'000) * 1'000'000};
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A file's or folder's time of change set back, as an installed one's is.
void setBack(const QString &path, int seconds)
{
    // The first element is the access time, left as it is; the second is the modification time in
    // whole seconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

void DesktopEntryCacheTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // GLib reads these once per process.
    qputenv("XDG_DATA_HOME", m_folder.filePath("data").toUtf8());
    // Names a folder the tests don't create, which keeps the machine's own entries out.
    qputenv("XDG_DATA_DIRS", m_folder.filePath("system").toUtf8());
    qputenv("PATH", m_folder.filePath("bin").toUtf8());
    QVERIFY(QDir().mkpath(m_folder.filePath("bin")));
    writeFile(applications("editor.desktop"), "[Desktop Entry]\nName=Editor\n");
    writeFile(applications("kde4/konsole.desktop"), "[Desktop Entry]\nName=Konsole\n");
}

void DesktopEntryCacheTest::entriesComeBackAsStored()
{
    const DesktopEntryCache cache(cacheFile());
    cache.store(settled(), someEntries);
    QCOMPARE(cache.entries(settled()), std::optional(someEntries));
    cache.store(settled(), {});
    // An empty list that was stored differs from having nothing stored, so it has to come back as
    // a list and not as nullopt.
    QCOMPARE(cache.entries(settled()), std::optional(QList<DesktopEntry>()));
}

void DesktopEntryCacheTest::aCacheCountsOnlyForItsOwnSettledSources_data()
{
    QTest::addColumn<DesktopEntrySources>("asked");
    QTest::addColumn<QByteArray>("damage");
    QTest::newRow("other sources") << settled("other sources") << QByteArray();
    // The newest change may have a twin within the file system's clock tick, unseen.
    QTest::newRow("written just after the newest change")
        << DesktopEntrySources{"sources", QDateTime::currentMSecsSinceEpoch() * 1'000'000} << QByteArray();
    // The words cut, count and missing select a kind of damage in the test; other text replaces
    // the whole file.
    QTest::newRow("cut short") << settled() << QByteArray("cut");
    QTest::newRow("a count no file of its size holds") << settled() << QByteArray("count");
    QTest::newRow("not a cache") << settled() << QByteArray("[Desktop Entry]\n");
    QTest::newRow("missing") << settled() << QByteArray("missing");
}

void DesktopEntryCacheTest::aCacheCountsOnlyForItsOwnSettledSources()
{
    QFETCH(DesktopEntrySources, asked);
    QFETCH(QByteArray, damage);
    const DesktopEntryCache cache(cacheFile());
    cache.store(settled(), someEntries);
    QFile file(cacheFile());
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    if (damage == "cut") {
        bytes.chop(7);
    } else if (damage == "count") {
        // The count follows the magic, the format and the fingerprint (its length and bytes).
        const qsizetype at = 4 + 4 + 4 + settled().fingerprint.size();
        // With the 7 bytes of "sources" the count starts at 4 + 4 + 4 + 7 = 19, and bytes 19 to 22
        // become 2147483647 in big-endian order. Reading has to give up on it.
        bytes.replace(at, 4, QByteArray("\x7f\xff\xff\xff", 4));
    } else if (!damage.isEmpty()) {
        bytes = damage;
    }
    file.resize(0);
    file.write(bytes);
    file.close();
    if (damage == "missing")
        QVERIFY(file.remove());

    // For the row written just after the newest change the file is whole and the fingerprint fits.
    // Its time was taken while the rows were built, a moment before the file was stored, so being
    // younger than the sources is not enough by itself.
    QVERIFY(!cache.entries(asked));
}

void DesktopEntryCacheTest::theSourcesChangeWithWhatTheEntriesAreReadFrom_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changes");
    QTest::newRow("an entry installed") << "install" << true;
    QTest::newRow("an entry edited in place") << "edit" << true;
    QTest::newRow("an entry in a subfolder edited") << "edit subfolder" << true;
    QTest::newRow("an entry removed") << "remove" << true;
    QTest::newRow("a program installed") << "program" << true;
    QTest::newRow("another desktop") << "desktop" << true;
    QTest::newRow("another language") << "language" << true;
    QTest::newRow("another kind of file") << "other file" << false;
    QTest::newRow("nothing") << "" << false;
}

void DesktopEntryCacheTest::theSourcesChangeWithWhatTheEntriesAreReadFrom()
{
    QFETCH(QString, change);
    QFETCH(bool, changes);
    // Installed an hour ago: the sources settled.
    for (const QString &name : {"editor.desktop", "kde4/konsole.desktop"})
        setBack(applications(name), 3600);
    // Creating bin/viewer later sets the folder's own time to now, which only counts as newer if
    // it lay back before.
    setBack(m_folder.filePath("bin"), 3600);
    const QByteArray language = qgetenv("LANG");
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const DesktopEntrySources before = DesktopEntrySources::now();

    if (change == "install") {
        writeFile(applications("viewer.desktop"), "[Desktop Entry]\nName=Viewer\n");
    } else if (change == "edit") {
        // The same size: only the time of change tells.
        writeFile(applications("editor.desktop"), "[Desktop Entry]\nName=Edited\n");
    } else if (change == "edit subfolder") {
        setBack(applications("kde4/konsole.desktop"), 60);
    } else if (change == "remove") {
        QVERIFY(QFile::remove(applications("editor.desktop")));
    } else if (change == "program") {
        writeFile(m_folder.filePath("bin/viewer"), "#!/bin/sh\n");
    } else if (change == "desktop") {
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
    } else if (change == "language") {
        qputenv("LANG", "de_DE.UTF-8");
    } else if (change == "other file") {
        writeFile(applications("mimeinfo.cache"), "[MIME Cache]\n");
    }
    const DesktopEntrySources after = DesktopEntrySources::now();
    // Everything is put back before the comparisons, because a failing one returns at once and
    // would leave the change to the next row.
    qputenv("LANG", language);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    QFile::remove(applications("viewer.desktop"));
    QFile::remove(applications("mimeinfo.cache"));
    QFile::remove(m_folder.filePath("bin/viewer"));
    writeFile(applications("editor.desktop"), "[Desktop Entry]\nName=Editor\n");

    QCOMPARE(after.fingerprint != before.fingerprint, changes);
    // A removal leaves no newer file behind, and desktop and language are environment variables,
    // so for these three only the fingerprint is sure to tell.
    if (changes && change != "remove" && change != "desktop" && change != "language")
        QVERIFY(after.newestChangeNs > before.newestChangeNs);
}

QTEST_GUILESS_MAIN(DesktopEntryCacheTest)
#include "tst_desktopentrycache.moc"
