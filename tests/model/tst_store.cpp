/*
 * Exercises Store, which loads a layout file, holds its desktops and settings, saves changes after
 * a delay and deals with broken files, failed writes and changes made by others. init() gives
 * every test a new home folder and simulated Mac, and makeStore() puts a Store on a file there
 * without loading it, so a test can prepare the file first. Time is virtual: a delayed save runs
 * when the test moves the clock through runFor(), runUntilIdle() or timeOfFirstWrite(). What was
 * written is then read back from disk with decodeLayout().
 */
#include "core/VirtualClock.h"
#include "model/LayoutJson.h"
#include "model/Store.h"
#include "platform/sim/SimulatedMac.h"
#include "support/SimWorld.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened gives the same empty result as an empty file. Tests that need to
// know whether the file is there ask QFile::exists instead.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Folders on the way are created, so a name such as v1.2/layout works in a fresh home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opening for writing empties a file that is already there. The bytes are flushed when the
    // QFile closes at the end of the function, before a store reads them.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Every call makes a new ID, so two desktops of the same name are not equal. A test that compares
// whole desktops must keep the value it wrote; others compare names.
DesktopConfig desktop(const QString &name, const QList<LaunchItem> &items = {})
{
    return {QUuid::createUuid(), name, items};
}

LaunchItem appItem(const QString &bundleID)
{
    LaunchItem item;
    item.kind = ItemKind::app;
    item.appBundleID = bundleID;
    return item;
}

// The kind is left at LaunchItem's default.
LaunchItem openItem(const QString &target)
{
    LaunchItem item;
    item.target = target;
    return item;
}

QStringList names(const QList<DesktopConfig> &desktops)
{
    QStringList result;
    for (const DesktopConfig &d : desktops)
        result.append(d.name);
    return result;
}

QList<QUuid> ids(const QList<DesktopConfig> &desktops)
{
    QList<QUuid> result;
    for (const DesktopConfig &d : desktops)
        result.append(d.id);
    return result;
}

} // namespace

// Holds the world of one test. The slots run in the order they are declared here, each table test
// once per row, with init() before and cleanup() after each run.
class TestStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFileGivesDefaultDesktopsAndWritesNothing_data();
    void missingFileGivesDefaultDesktopsAndWritesNothing();
    void readsAWrittenLayoutBack();
    void brokenFileIsBackedUpAndLeftAloneUntilTheFirstChange_data();
    void brokenFileIsBackedUpAndLeftAloneUntilTheFirstChange();
    void aBurstOfChangesGivesOneWriteAfterTheLast();
    void aStoreGoneBeforeItsSaveWritesNothing();
    void saveIntoAMissingFolderCreatesIt();
    void saveIntoAnUnwritablePlaceReportsAndKeepsTheLayout();
    void aChangeMadeElsewhereIsLoaded();
    void aChangeMadeElsewhereDuringAnEditLosesNeither_data();
    void aChangeMadeElsewhereDuringAnEditLosesNeither();
    void aStoreThatDoesNotWatchWritesAsBefore();
    void desktopName_data();
    void desktopName();
    void ensureLayoutDesktops();
    void applyCaptureAdds();
    void applyCaptureReplaces();
    void layoutFileURL_data();
    void layoutFileURL();
    void sharedStoreIsLoaded();

private:
    // The reference is good until the next makeStore() or cleanup(), since m_store owns the store.
    Store &makeStore(const QString &fileName = QStringLiteral("layout.json"));
    // Runs the clock until the layout file exists; the virtual time then, or -1.
    qint64 timeOfFirstWrite();

    // Declared in order of dependence: the Mac takes its folders from the home, and the store is
    // built on the Mac. Members are destroyed in reverse, so the store goes first.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<SimulatedMac> m_mac;
    std::unique_ptr<Store> m_store;
};

void TestStore::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // The simulated Mac takes its folders from these.
    qputenv("HOME", m_home->path().toLocal8Bit());
    // The temporary folder lies inside the home, so it is removed along with it. It has a path of
    // its own, which lets layoutFileURL() tell the two apart.
    QDir().mkpath(m_home->filePath(QStringLiteral("tmp")));
    qputenv("TMPDIR", m_home->filePath(QStringLiteral("tmp")).toLocal8Bit());
    m_mac = simulatedMac("{}");
    // timeOfFirstWrite() and others use the clock without checking it, so a Mac without one fails
    // here, before the test starts.
    QVERIFY(m_mac->virtualClock());
}

// Runs after a failed test as well. The store is let go before the Mac it was built on, and the
// home folder last.
void TestStore::cleanup()
{
    m_store.reset();
    m_mac.reset();
    m_home.reset();
}

Store &TestStore::makeStore(const QString &fileName)
{
    m_store = std::make_unique<Store>(*m_mac, m_home->filePath(fileName));
    return *m_store;
}

// Moves the clock one step at a time and looks for the file after each, so the time returned is
// that of the step that wrote it. The loop ends with -1 once advance() has nothing more to run.
// The file must not exist beforehand, or the first step would be taken for the write.
qint64 TestStore::timeOfFirstWrite()
{
    VirtualClock &clock = *m_mac->virtualClock();
    while (clock.advance()) {
        if (QFile::exists(m_store->fileURL()))
            return clock.now();
    }
    return -1;
}

void TestStore::missingFileGivesDefaultDesktopsAndWritesNothing_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::addColumn<qsizetype>("desktopCount");
    QTest::addColumn<QStringList>("expected");

    const QStringList three{"Desktop 1", "Desktop 2", "Desktop 3"};
    QTest::newRow("three desktops") << false << qsizetype(3) << three;
    // A count of 0 still gives one desktop, so the layout is never empty when there is no file.
    QTest::newRow("desktops unknown") << false << qsizetype(0) << QStringList{"Desktop 1"};
    // A folder where the file should be is treated like a missing file, not like a broken one: no
    // error and the default desktops.
    QTest::newRow("a folder in its place") << true << qsizetype(3) << three;
}

void TestStore::missingFileGivesDefaultDesktopsAndWritesNothing()
{
    QFETCH(bool, folderInItsPlace);
    QFETCH(qsizetype, desktopCount);
    QFETCH(QStringList, expected);

    Store &store = makeStore();
    if (folderInItsPlace)
        QVERIFY(QDir().mkpath(store.fileURL()));
    store.load(desktopCount);

    QCOMPARE(names(store.desktops()), expected);
    for (const DesktopConfig &d : store.desktops())
        QVERIFY(d.items.isEmpty());
    const QList<QUuid> fresh = ids(store.desktops());
    // A set drops duplicates, so its size matches the number of desktops only if all the IDs
    // differ.
    QCOMPARE(QSet<QUuid>(fresh.begin(), fresh.end()).size(), expected.size());
    QCOMPARE(store.settings(), AppSettings());
    QCOMPARE(store.loadError(), std::nullopt);
    QVERIFY(!store.hasPendingSave());
    QVERIFY(!store.isLoading());
    // In the row with a folder the path exists from the start, so -1 there means that the clock
    // had nothing to run at all.
    QCOMPARE(timeOfFirstWrite(), -1);
    QCOMPARE(QFileInfo(store.fileURL()).isDir(), folderInItsPlace);
}

void TestStore::readsAWrittenLayoutBack()
{
    LayoutFile layout{{desktop("Mail", {appItem("com.example.mail")}), desktop("Code")}, {}};
    layout.settings.windowTimeout = 12;
    layout.settings.showHUD = false;
    writeFile(m_home->filePath("layout.json"), encodeLayout(layout));

    Store &store = makeStore();
    QSignalSpy desktopsChanged(&store, &Store::desktopsChanged);
    QSignalSpy settingsChanged(&store, &Store::settingsChanged);
    // The count matters only when there is no file: with 5 given, the two desktops read from the
    // file stay two.
    store.load(5);

    QCOMPARE(store.desktops(), layout.desktops);
    QCOMPARE(store.settings(), layout.settings);
    QCOMPARE(store.loadError(), std::nullopt);
    // Loading announces each part once, and what was just read is not a change that needs saving.
    QCOMPARE(desktopsChanged.size(), 1);
    QCOMPARE(settingsChanged.size(), 1);
    QVERIFY(!store.hasPendingSave());
}

void TestStore::brokenFileIsBackedUpAndLeftAloneUntilTheFirstChange_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("backupName");

    QTest::newRow("layout.json") << "layout.json" << "layout.broken.json";
    QTest::newRow("no extension") << "layout" << "layout.broken.json";
    // Only the last extension gives way to .broken.json, so my.layout.json becomes
    // my.layout.broken.json. A name without an extension just has it added.
    QTest::newRow("last extension only") << "my.layout.json" << "my.layout.broken.json";
    // The dot in the folder's name must not be taken for the start of an extension, which would
    // put the backup in the wrong place.
    QTest::newRow("dotted folder") << "v1.2/layout" << "v1.2/layout.broken.json";
}

void TestStore::brokenFileIsBackedUpAndLeftAloneUntilTheFirstChange()
{
    QFETCH(QString, fileName);
    QFETCH(QString, backupName);

    const QByteArray broken = "{\"desktops\": [ not json";
    writeFile(m_home->filePath(fileName), broken);
    // An older backup is already there; the copy of the file that is broken now must replace it.
    writeFile(m_home->filePath(backupName), "an older backup");

    Store &store = makeStore(fileName);
    QSignalSpy errorChanged(&store, &Store::loadErrorChanged);
    store.load(3);

    // The error names the file as it is called.
    const QString start = "Couldn't read " + QFileInfo(fileName).fileName() + ": ";
    QVERIFY(store.loadError());
    QVERIFY2(store.loadError()->startsWith(start), qPrintable(*store.loadError()));
    QVERIFY(store.loadError()->size() > start.size());
    QCOMPARE(errorChanged.size(), 1);
    QCOMPARE(readFile(m_home->filePath(backupName)), broken);
    // Unlike a missing file, a broken one gives no default desktops, although a count of 3 was
    // passed.
    QVERIFY(store.desktops().isEmpty());
    QCOMPARE(store.settings(), AppSettings());
    QVERIFY(!store.hasPendingSave());
    // Until the user changes something, the broken file stays as it was, so it can still be mended
    // by hand.
    QCOMPARE(readFile(store.fileURL()), broken);

    AppSettings settings = store.settings();
    settings.completedSetup = true;
    // The first change queues a save, which replaces the broken file with a readable one. The
    // backup must still hold the old bytes afterwards.
    store.setSettings(settings);
    runUntilIdle(*m_mac);
    const LayoutDecoding written = decodeLayout(readFile(store.fileURL()));
    QVERIFY2(written.layout, qPrintable(written.error));
    QCOMPARE(written.layout->settings, settings);
    QCOMPARE(readFile(m_home->filePath(backupName)), broken);
    QVERIFY(store.loadError()); // stays for the life of the process
}

void TestStore::aBurstOfChangesGivesOneWriteAfterTheLast()
{
    Store &store = makeStore();
    store.load(1);
    VirtualClock &clock = *m_mac->virtualClock();
    const qint64 start = clock.now();

    const QList<DesktopConfig> first{desktop("First")};
    const QList<DesktopConfig> second{desktop("Second"), desktop("Third")};
    store.setDesktops(first);
    QVERIFY(store.hasPendingSave());
    // Shorter than the 400 ms delay of a save, so the first change is still waiting when the
    // second one comes.
    runFor(*m_mac, 100);
    store.setDesktops(second);

    // The second change starts the delay again: with changes at 0 and 100 ms the write comes at
    // 500, not at 400. Only the later desktops reach the file.
    QCOMPARE(timeOfFirstWrite(), start + 100 + 400);
    QVERIFY(!store.hasPendingSave());
    const LayoutDecoding written = decodeLayout(readFile(store.fileURL()));
    QVERIFY2(written.layout, qPrintable(written.error));
    QCOMPARE(written.layout->desktops, second);
}

void TestStore::aStoreGoneBeforeItsSaveWritesNothing()
{
    Store &store = makeStore();
    store.load(1);
    // Copied while the store still exists, as the reference can't be used once m_store is reset.
    const QString file = store.fileURL();
    store.setDesktops({desktop("Gone")});
    // The save is still queued on the Mac's clock, which lives on. Running that clock must neither
    // write the file nor reach into the destroyed store.
    m_store.reset();
    runUntilIdle(*m_mac);
    QVERIFY(!QFile::exists(file));
}

void TestStore::saveIntoAMissingFolderCreatesIt()
{
    const QString path = m_home->filePath(QStringLiteral("new/deeper/layout.json"));
    const QString fileURL = Store::layoutFileURL({"tovali", "--layout", path}, *m_mac);
    QCOMPARE(fileURL, path);
    // Built directly instead of through makeStore(), so the path that layoutFileURL() returned is
    // the one used.
    m_store = std::make_unique<Store>(*m_mac, fileURL);
    m_store->load(2);
    // Loading alone creates nothing; the folders appear only with the first save.
    QVERIFY(!QFileInfo::exists(m_home->filePath(QStringLiteral("new"))));

    m_store->setDesktops({desktop("Here")});
    QVERIFY(timeOfFirstWrite() >= 0);
    const LayoutDecoding written = decodeLayout(readFile(path));
    QVERIFY2(written.layout, qPrintable(written.error));
    QCOMPARE(written.layout->desktops, m_store->desktops());
}

void TestStore::saveIntoAnUnwritablePlaceReportsAndKeepsTheLayout()
{
    // A file where the folder should be: no folder can be made, even with every permission.
    writeFile(m_home->filePath(QStringLiteral("blocked")), "a file");
    // The error names the file actually used.
    Store &store = makeStore(QStringLiteral("blocked/work.json"));
    store.load(2);
    const QList<DesktopConfig> before = store.desktops();

    QSignalSpy saveErrorChanged(&store, &Store::saveErrorChanged);
    // Saves at once, without the clock. The result is the reason for a failure, or nullopt when
    // the file was written.
    const std::optional<QString> error = store.save();
    QVERIFY(error);
    QVERIFY(!error->isEmpty());
    QCOMPARE(store.desktops(), before);
    // A failed save isn't queued again by itself; it takes another change or another call to
    // save().
    QVERIFY(!store.hasPendingSave());
    QCOMPARE(readFile(m_home->filePath(QStringLiteral("blocked"))), QByteArray("a file"));
    // The failure stays visible, so the user's unsaved changes are not lost silently.
    QCOMPARE(store.saveError(), "Couldn't save work.json: " + *error);
    QCOMPARE(saveErrorChanged.size(), 1);

    // The next change tries again, and fails the same way.
    store.setDesktops({desktop("Again")});
    runUntilIdle(*m_mac);
    QCOMPARE(names(store.desktops()), QStringList{"Again"});
    QVERIFY(store.saveError());
    // Still one signal: the second failure leaves the same text in place, and only a change of the
    // error is announced. Clearing it below makes the second one.
    QCOMPARE(saveErrorChanged.size(), 1);

    // Once the place is writable, a save succeeds and the failure is gone.
    QVERIFY(QFile::remove(m_home->filePath(QStringLiteral("blocked"))));
    QCOMPARE(store.save(), std::nullopt);
    QCOMPARE(store.saveError(), std::nullopt);
    QCOMPARE(saveErrorChanged.size(), 2);
}

void TestStore::aChangeMadeElsewhereIsLoaded()
{
    Store &store = makeStore();
    writeFile(store.fileURL(), encodeLayout({{desktop("Mail")}, {}}));
    store.load(1);
    store.watchFile();
    // Set up after load(), so the signal from loading isn't counted.
    QSignalSpy changed(&store, &Store::desktopsChanged);

    // A command run from a shell captures into the file; the app shows what it wrote.
    writeFile(store.fileURL(), encodeLayout({{desktop("Mail", {appItem("com.example.Notes")}), desktop("Code")}, {}}));
    // Called directly, so the test doesn't have to wait for a notification from the file system.
    store.checkFile();

    QCOMPARE(names(store.desktops()), (QStringList{"Mail", "Code"}));
    QCOMPARE(store.desktops().first().items.size(), 1);
    QCOMPARE(changed.size(), 1);
    // Taking over what is in the file is not an edit, so there is nothing to write back.
    QVERIFY(!store.hasPendingSave());
    // Its own next edit goes on from there.
    QList<DesktopConfig> desktops = store.desktops();
    desktops.append(desktop("Music"));
    store.setDesktops(desktops);
    runUntilIdle(*m_mac);
    QCOMPARE(names(decodeLayout(readFile(store.fileURL())).layout->desktops), (QStringList{"Mail", "Code", "Music"}));
    // Its own save is no change made elsewhere.
    store.checkFile();
    QVERIFY(!store.fileConflict());
}

void TestStore::aChangeMadeElsewhereDuringAnEditLosesNeither_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("reload the file") << true;
    QTest::newRow("keep the app's version") << false;
}

void TestStore::aChangeMadeElsewhereDuringAnEditLosesNeither()
{
    QFETCH(bool, reload);
    Store &store = makeStore();
    writeFile(store.fileURL(), encodeLayout({{desktop("Mail")}, {}}));
    store.load(1);
    store.watchFile();
    QList<DesktopConfig> edited = store.desktops();
    edited.append(desktop("Mine"));
    // This queues a save, so when the file changes below, the store holds an edit that isn't on
    // disk yet.
    store.setDesktops(edited);
    // This "Mail" has another ID than the one loaded, so the versions are compared by name from
    // here on.
    const QByteArray theirs = encodeLayout({{desktop("Mail"), desktop("Theirs")}, {}});

    // Written before the app's save is due, whether the app hears of it first or not.
    writeFile(store.fileURL(), theirs);
    runUntilIdle(*m_mac);

    // When the save fell due, the store found the file changed and held back. Both versions are
    // kept until one is chosen: theirs on disk, the app's in memory.
    QVERIFY(store.fileConflict());
    QCOMPARE(readFile(store.fileURL()), theirs);
    QCOMPARE(names(store.desktops()), (QStringList{"Mail", "Mine"}));
    // Looking again while the conflict is open must not settle it or write anything.
    store.checkFile();
    QCOMPARE(readFile(store.fileURL()), theirs);

    if (reload)
        store.reloadFile();
    else
        store.keepOwnVersion();
    runUntilIdle(*m_mac);

    QVERIFY(!store.fileConflict());
    const QStringList kept = reload ? QStringList{"Mail", "Theirs"} : QStringList{"Mail", "Mine"};
    // The version not chosen goes to the backup. After a reload the store and the file have Mail
    // and Theirs, and the backup has Mail and Mine; keeping the app's version swaps the two.
    const QStringList setAside = reload ? QStringList{"Mail", "Mine"} : QStringList{"Mail", "Theirs"};
    QCOMPARE(names(store.desktops()), kept);
    QCOMPARE(names(decodeLayout(readFile(store.fileURL())).layout->desktops), kept);
    QCOMPARE(names(decodeLayout(readFile(store.conflictBackupURL())).layout->desktops), setAside);
    QCOMPARE(QFileInfo(store.conflictBackupURL()).fileName(), "layout.backup.json");
}

void TestStore::aStoreThatDoesNotWatchWritesAsBefore()
{
    // Commands read, change and write the file as they always did, whatever changed it since.
    Store &store = makeStore();
    writeFile(store.fileURL(), encodeLayout({{desktop("Mail")}, {}}));
    // There is no watchFile() after this, and so no check for a conflict: the save further down
    // replaces "Theirs" with the loaded "Mail" and the added "Desktop 2".
    store.load(1);
    writeFile(store.fileURL(), encodeLayout({{desktop("Theirs")}, {}}));

    store.ensureLayoutDesktops(2);
    // save() returns an error or nothing, so an empty result means it succeeded.
    QVERIFY(!store.save());

    QCOMPARE(names(decodeLayout(readFile(store.fileURL())).layout->desktops), (QStringList{"Mail", "Desktop 2"}));
    QVERIFY(!store.fileConflict());
}

void TestStore::desktopName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");

    const QStringList five{"One", "  Work  ", "   ", "\tTabs\t", "Line\n"};
    // Numbers count from 1, so 2 is the second name in the list.
    QTest::newRow("spaces trimmed") << five << qint64(2) << "Work";
    QTest::newRow("blank name") << five << qint64(3) << "Desktop 3";
    QTest::newRow("tabs trimmed") << five << qint64(4) << "Tabs";
    // Spaces and tabs are trimmed but a line break is not, so this is narrower than
    // QString::trimmed().
    QTest::newRow("line break kept") << five << qint64(5) << "Line\n";
    QTest::newRow("beyond the layout") << five << qint64(7) << "Desktop 7";
    // Numbers below 1 get the made-up name like those past the end, and must not be used as an
    // index into the list.
    QTest::newRow("zero") << five << qint64(0) << "Desktop 0";
    QTest::newRow("negative") << five << qint64(-1) << "Desktop -1";
}

void TestStore::desktopName()
{
    QFETCH(QStringList, names);
    QFETCH(qint64, number);
    QFETCH(QString, expected);

    Store &store = makeStore();
    QList<DesktopConfig> desktops;
    for (const QString &name : names)
        desktops.append(desktop(name));
    // Set without load(): the store takes desktops before any file was read.
    store.setDesktops(desktops);
    QCOMPARE(store.desktopName(number), expected);
}

void TestStore::ensureLayoutDesktops()
{
    const QList<DesktopConfig> three{desktop("A"), desktop("B"), desktop("C")};
    writeFile(m_home->filePath("layout.json"), encodeLayout({three, {}}));
    Store &store = makeStore();
    store.load(1);
    QSignalSpy changed(&store, &Store::desktopsChanged);

    // The layout only grows. It has three desktops, so asking for 2 or 3 changes nothing, sends no
    // signal and queues no save.
    store.ensureLayoutDesktops(2);
    store.ensureLayoutDesktops(3);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!store.hasPendingSave());

    store.ensureLayoutDesktops(5);
    QCOMPARE(changed.size(), 1);
    QVERIFY(store.hasPendingSave());
    // New desktops are named after their position, so the fourth and fifth become Desktop 4 and
    // Desktop 5. Both come with a single signal.
    QCOMPARE(names(store.desktops()), (QStringList{"A", "B", "C", "Desktop 4", "Desktop 5"}));
    QCOMPARE(store.desktops().mid(0, 3), three);
    QVERIFY(store.desktops()[3].id != store.desktops()[4].id);
    QVERIFY(store.desktops()[4].items.isEmpty());
}

void TestStore::applyCaptureAdds()
{
    const LaunchItem mail = appItem("com.example.mail");
    const QList<DesktopConfig> layout{desktop("Mail", {mail})};
    Store &store = makeStore();
    store.setDesktops(layout);

    LaunchItem sameMail = mail;
    // A different ID on the same app: the item must be recognised as already there by its content,
    // or Mail would be listed twice.
    sameMail.id = QUuid::createUuid();
    const LaunchItem notes = openItem("~/Notes");
    const LaunchItem web = openItem("https://example.com");
    // Each inner list belongs to the desktop at the same position. The layout has one desktop, so
    // the second list needs a new one. The last argument says whether to replace the items or add
    // to them.
    store.applyCapture({{sameMail, notes, notes}, {web}}, false);

    const QList<DesktopConfig> after = store.desktops();
    QCOMPARE(after.size(), 2);
    QCOMPARE(after[0].id, layout[0].id);
    QCOMPARE(after[0].name, "Mail");
    // Keys from before the additions: the same captured item twice is added twice.
    QCOMPARE(after[0].items, (QList<LaunchItem>{mail, notes, notes}));
    QCOMPARE(after[1].name, "Desktop 2");
    QCOMPARE(after[1].items, QList<LaunchItem>{web});
}

void TestStore::applyCaptureReplaces()
{
    const QList<DesktopConfig> layout{desktop("One", {appItem("a"), openItem("~/x")}),
                                      desktop("Two", {appItem("b")}),
                                      desktop("Three", {appItem("c")})};
    Store &store = makeStore();
    store.setDesktops(layout);

    const QList<LaunchItem> captured{openItem("~/x"), appItem("d")};
    // An empty list still counts when replacing: it clears the second desktop. The third has no
    // list at all and is left alone.
    store.applyCapture({captured, {}}, true);

    const QList<DesktopConfig> after = store.desktops();
    // Only the items are exchanged; the desktops keep their IDs and names.
    QCOMPARE(ids(after), ids(layout));
    QCOMPARE(names(after), names(layout));
    QCOMPARE(after[0].items, captured);
    QVERIFY(after[1].items.isEmpty());
    QCOMPARE(after[2].items, layout[2].items); // beyond the capture: kept
}

void TestStore::layoutFileURL_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("testHost");
    // The folder the path starts in: "home", "current", "temporary", "support" or "" (none).
    QTest::addColumn<QString>("base");
    // The rest; "%1" stands for the process id.
    QTest::addColumn<QString>("rest");

    // The expected path is base and rest put together, so this row stands for /l/a.json below the
    // home folder.
    QTest::newRow("tilde") << QStringList{"tovali", "--layout", "~/l/a.json"} << false << "home"
                           << "/l/a.json";
    // ".." stays for the system to resolve: x may be a symbolic link.
    QTest::newRow("relative") << QStringList{"tovali", "--capture", "--layout", "./x/../l.json"}
                              << false << "current" << "/x/../l.json";
    QTest::newRow("first one wins")
        << QStringList{"tovali", "--layout", "/a.json", "--layout", "/b.json"} << false << ""
        << "/a.json";
    // The search starts at the very first argument, so it doesn't rely on a program name being in
    // front.
    QTest::newRow("argument 0 counts") << QStringList{"--layout", "/a.json"} << false << ""
                                       << "/a.json";
    // With no value after it, --layout is ignored and the path falls back to the application
    // support folder.
    QTest::newRow("last argument ignored") << QStringList{"tovali", "--layout"} << false
                                           << "support" << "/Tovali/layout.json";
    QTest::newRow("nothing given") << QStringList{"tovali"} << false << "support"
                                   << "/Tovali/layout.json";
    QTest::newRow("test host") << QStringList{"tovali"} << true << "temporary"
                               << "/TovaliTests-%1/layout.json";
    // The order of precedence is --layout, then the test host's temporary folder, then application
    // support.
    QTest::newRow("--layout beats the test host")
        << QStringList{"tovali", "--layout", "/a.json"} << true << "" << "/a.json";
}

void TestStore::layoutFileURL()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, testHost);
    QFETCH(QString, base);
    QFETCH(QString, rest);

    Folders &folders = m_mac->folders();
    // The rest starts with a slash, so the temporary folder is cleaned of a slash at its end
    // before the two are joined.
    const QMap<QString, QString> bases{{"home", folders.home()},
                                       {"current", QDir::currentPath()},
                                       {"temporary", QDir::cleanPath(folders.temporary())},
                                       {"support", folders.applicationSupport()}};
    // arg() warns when the text has no %1 to fill, so it is called only for rows that have one.
    if (rest.contains(u"%1"))
        rest = rest.arg(m_mac->processes().currentProcessID());
    // An empty base isn't in the map and gives an empty string, so the rest is then the whole
    // path.
    const QString expected = bases.value(base) + rest;

    const char *variable = "XCTestConfigurationFilePath";
    const QByteArray saved = qgetenv(variable);
    // An unset variable and an empty one read the same through qgetenv, so whether it was set is
    // kept apart.
    const bool wasSet = qEnvironmentVariableIsSet(variable);
    if (testHost)
        qputenv(variable, "/tmp/config.xctestconfiguration");
    else
        qunsetenv(variable);
    const QString url = Store::layoutFileURL(arguments, *m_mac);
    // The environment belongs to the whole process, so it is put back before the comparison: a
    // failing QCOMPARE returns at once and would leave the changed value for later tests.
    if (wasSet)
        qputenv(variable, saved);
    else
        qunsetenv(variable);

    QCOMPARE(url, expected);
}

void TestStore::sharedStoreIsLoaded()
{
    // The shared store outlives this test, so its Mac must too.
    SimulatedMac *mac = m_mac.release();
    const QString path = m_home->filePath(QStringLiteral("shared/layout.json"));
    // No load() follows: createShared() has to load the store itself, which the two default
    // desktops below prove.
    Store &store = Store::createShared(*mac, path, 2);
    QCOMPARE(store.fileURL(), path);
    QCOMPARE(names(store.desktops()), (QStringList{"Desktop 1", "Desktop 2"}));
}

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
