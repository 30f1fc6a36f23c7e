// The simulated Mac live on its world file, in real time: what it does reaches the file a
// moment later, and what another process writes there becomes its world.
#include "support/CommandRun.h"
#include "support/FileContents.h"
#include "support/SimWorld.h"

#include "platform/sim/SimulatedMac.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Real time on a busy machine.
constexpr int patience = 10000;

// Three desktops; Edit runs with window 40 on the first; Later launches when it is opened.
const QByteArray world = R"({
  "displays": [{"spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
  "apps": [{"bundleID": "com.example.Edit", "name": "Edit"},
           {"bundleID": "com.example.Later", "name": "Later", "launchMs": 2000, "windowMs": 100}],
  "processes": [{"pid": 600, "bundleID": "com.example.Edit"}],
  "windows": [{"id": 40, "pid": 600, "title": "One", "spaces": [1]}]})";

const QString missionControlApp = QStringLiteral("/System/Applications/Mission Control.app");

QJsonDocument parsed(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes);
}

// As an atomic writer does it: a new file renamed over the old one.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qFatal("cannot replace %s", qPrintable(path));
}

// How another process writes the file: replacing it, writing it in place, or as some editors
// save, moving the old file aside and writing a new one a moment later.
enum Writer { replacing, inPlace, movingAside };

void writeAs(int writer, const QString &path, const QByteArray &bytes)
{
    switch (writer) {
    case replacing:
        replaceFile(path, bytes);
        return;
    case movingAside:
        QFile::remove(path + u'~');
        QFile::rename(path, path + u'~');
        QTest::qWait(500);
        break;
    }
    CommandRun::writeFile(path, bytes);
}

ino_t inode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

void pressRight(SimulatedMac &mac)
{
    mac.windowServer().postKeyEvent(124, true, EventFlag::control);
    runUntilIdle(mac);
}

// Title: spaces, front to back.
QStringList windows(SimulatedMac &mac)
{
    QStringList windows;
    for (const QJsonValue &window : parsed(mac.worldJson())["windows"].toArray()) {
        QStringList spaces;
        for (const QJsonValue &space : window["spaces"].toArray())
            spaces.append(QString::number(space.toInteger()));
        windows.append(window["title"].toString() + u':' + spaces.join(u','));
    }
    return windows;
}

bool dockShowsMissionControl(SimulatedMac &mac)
{
    Accessibility &ax = mac.accessibility();
    for (const RunningApplication &app : mac.workspace().runningApplications()) {
        if (app.bundleID != QStringLiteral("com.apple.dock"))
            continue;
        const auto children = ax.copyAttribute(ax.applicationElement(app.pid), AX::children).as<QList<AXElement>>();
        for (AXElement child : children.value_or(QList<AXElement>{}))
            if (ax.copyAttribute(child, AX::identifier).as<QString>() == QStringLiteral("mc"))
                return true;
    }
    return false;
}

// A Mac live on a world file (of its own unless given one), and what it tells its watchers.
struct LiveMac {
    explicit LiveMac(const QByteArray &json, const QString &file = {})
        : path(file.isEmpty() ? dir.filePath("world.json") : file)
        , mac(opened(path, json))
        , spaceChanges(&mac->windowServer(), &WindowServer::activeSpaceDidChange)
        , windowChanges(&mac->windowServer(), &WindowServer::windowsDidChange)
    {
    }

    static std::unique_ptr<SimulatedMac> opened(const QString &path, const QByteArray &json)
    {
        CommandRun::writeFile(path, json);
        SimulatedMac::Opening opening = SimulatedMac::fromFile(path, SimClockMode::real);
        if (!opening.mac)
            qFatal("test world does not load: %s", qPrintable(opening.error));
        opening.mac->goLive();
        return std::move(opening.mac);
    }

    // Another process's Mac, read from the file as it is now, on a virtual clock of its own.
    std::unique_ptr<SimulatedMac> elsewhere() const { return simulatedMac(fileContents(path)); }

    QTemporaryDir dir;
    const QString path;
    std::unique_ptr<SimulatedMac> mac;
    QSignalSpy spaceChanges;
    QSignalSpy windowChanges;
};

} // namespace

class SimLiveTest : public QObject {
    Q_OBJECT

private slots:
    void changesReachTheFileOnceAMomentLater()
    {
        LiveMac live(world);
        const QByteArray before = fileContents(live.path);
        const ino_t original = inode(live.path);
        live.mac->loginItem().setEnabled(true);
        live.mac->workspace().revealFile("/tmp/notes.md");
        QCOMPARE(fileContents(live.path), before);

        QTRY_VERIFY_WITH_TIMEOUT(fileContents(live.path) != before, patience);
        const QByteArray after = fileContents(live.path);
        QVERIFY(inode(live.path) != original);
        const QJsonDocument written = parsed(after);
        QVERIFY(written["program"]["loginItem"].toBool());
        QCOMPARE(written["journal"].toArray(), (QJsonArray{"login on", "reveal /tmp/notes.md"}));

        // Both went in one write; reading the world is no change, and its own write is not
        // another process's.
        live.mac->windowServer().windowList(WindowListOption::excludeDesktopElements, 0);
        QTest::qWait(1000);
        QCOMPARE(fileContents(live.path), after);
        QCOMPARE(live.spaceChanges.count(), 0);
        QCOMPARE(live.windowChanges.count(), 0);
    }

    void anotherProcessesWorldIsFollowed_data()
    {
        QTest::addColumn<int>("writer");
        QTest::newRow("replacing") << int(replacing);
        QTest::newRow("in place") << int(inPlace);
        QTest::newRow("moving aside") << int(movingAside);
    }
    void anotherProcessesWorldIsFollowed()
    {
        QFETCH(int, writer);
        const auto write = [&](const QString &path, const QByteArray &bytes) { writeAs(writer, path, bytes); };
        LiveMac live(world);

        auto other = live.elsewhere();
        other->workspace().openApplication("/Applications/Later.app", {});
        pressRight(*other);
        write(live.path, other->worldJson());
        QTRY_COMPARE_WITH_TIMEOUT(live.mac->windowServer().activeSpace(), 2u, patience);
        QCOMPARE(live.spaceChanges.count(), 1);
        QCOMPARE(live.windowChanges.count(), 1);
        QCOMPARE(windows(*live.mac), (QStringList{"Later:2", "One:1"}));

        // The file keeps being followed after it was replaced, and the Mac writes nothing back.
        auto later = live.elsewhere();
        pressRight(*later);
        const QByteArray last = later->worldJson();
        write(live.path, last);
        QTRY_COMPARE_WITH_TIMEOUT(live.mac->windowServer().activeSpace(), 3u, patience);
        QCOMPARE(live.spaceChanges.count(), 2);
        QCOMPARE(live.windowChanges.count(), 1);
        QTest::qWait(1000);
        QCOMPARE(fileContents(live.path), last);
    }

    void theSameWorldWrittenAgainIsNoChange()
    {
        LiveMac live(world);
        const QByteArray bytes = fileContents(live.path);
        CommandRun::writeFile(live.path, bytes);
        const QByteArray respelled = parsed(bytes).toJson(QJsonDocument::Compact);
        replaceFile(live.path, respelled);
        QTest::qWait(1000);
        QCOMPARE(live.spaceChanges.count(), 0);
        QCOMPARE(live.windowChanges.count(), 0);
        QCOMPARE(fileContents(live.path), respelled);
    }

    void anUnreadableFileIsIgnoredUntilItChanges_data()
    {
        QTest::addColumn<QByteArray>("broken");
        QTest::newRow("cut short") << QByteArray(world).left(world.size() / 2);
        QTest::newRow("wrong type") << QByteArray(R"({"now": true})");
        QTest::newRow("empty") << QByteArray();
    }
    void anUnreadableFileIsIgnoredUntilItChanges()
    {
        QFETCH(QByteArray, broken);
        LiveMac live(world);
        auto other = live.elsewhere();
        pressRight(*other);

        // Nor is a change of the Mac written over it.
        CommandRun::writeFile(live.path, broken);
        QTest::qWait(500);
        live.mac->loginItem().setEnabled(true);
        QTest::qWait(1000);
        QCOMPARE(live.mac->windowServer().activeSpace(), 1u);
        QCOMPARE(windows(*live.mac), QStringList{"One:1"});
        QCOMPARE(fileContents(live.path), broken);

        // The world the file holds next wins.
        CommandRun::writeFile(live.path, other->worldJson());
        QTRY_COMPARE_WITH_TIMEOUT(live.mac->windowServer().activeSpace(), 2u, patience);
        QCOMPARE(live.spaceChanges.count(), 1);
        QVERIFY(!live.mac->loginItem().isEnabled());
    }

    void aChangeWaitsForTheFileToHoldItsWorldAgain()
    {
        LiveMac live(world);
        const QByteArray before = fileContents(live.path);
        CommandRun::writeFile(live.path, before.left(before.size() / 2));
        QTest::qWait(500);
        live.mac->loginItem().setEnabled(true);
        QTest::qWait(500);
        CommandRun::writeFile(live.path, before);
        QTRY_VERIFY_WITH_TIMEOUT(parsed(fileContents(live.path))["program"]["loginItem"].toBool(), patience);
    }

    void missionControlOpensAndClosesAsTheFileSays()
    {
        LiveMac live(world);
        auto opener = live.elsewhere();
        opener->workspace().openApplication(missionControlApp, {});
        runUntilIdle(*opener);
        replaceFile(live.path, opener->worldJson());
        QTRY_VERIFY_WITH_TIMEOUT(dockShowsMissionControl(*live.mac), patience);

        auto closer = live.elsewhere();
        closer->windowServer().postKeyEvent(53, true, 0);
        runUntilIdle(*closer);
        QVERIFY(!parsed(closer->worldJson())["missionControl"]["shown"].toBool());
        replaceFile(live.path, closer->worldJson());
        QTRY_VERIFY_WITH_TIMEOUT(!dockShowsMissionControl(*live.mac), patience);
    }

    // What was under way goes on in the world taken from the file, and look-ups find that
    // world's windows and apps, not the ones they last saw.
    void effectsUnderWayActOnTheFollowedWorld()
    {
        LiveMac live(world);
        WindowServer &server = live.mac->windowServer();
        QCOMPARE(server.windowList(WindowListOption::includingWindow, 40).toList().size(), 1);
        live.mac->workspace().openApplication("/Applications/Later.app", {});

        replaceFile(live.path, R"({
          "displays": [{"spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 2}],
          "apps": [{"bundleID": "com.example.Later", "name": "Later", "launchMs": 2000, "windowMs": 100},
                   {"bundleID": "com.example.Edit", "name": "Edit"}],
          "processes": [{"pid": 600, "bundleID": "com.example.Edit"}],
          "windows": [{"id": 41, "pid": 600, "title": "Two", "spaces": [2]}]})");
        QTRY_COMPARE_WITH_TIMEOUT(server.activeSpace(), 2u, patience);
        QCOMPARE(server.windowList(WindowListOption::includingWindow, 41).toList().size(), 1);
        QVERIFY(server.windowList(WindowListOption::includingWindow, 40).toList().isEmpty());
        QCOMPARE(live.mac->workspace().bundleIdentifier("/Applications/Edit.app"),
                 std::optional<QString>("com.example.Edit"));

        QTRY_COMPARE_WITH_TIMEOUT(windows(*live.mac), (QStringList{"Later:2", "Two:2"}), patience);
    }

    // A command that read the world before the app's latest changes (a "--go" while the app
    // restores) writes its own changes on top of them, not a world from before them.
    void aCommandsWriteBackKeepsWhatTheAppWroteMeanwhile()
    {
        LiveMac live(R"({
          "displays": [{"spaces": [{"id": 1}, {"id": 2}], "current": 1}],
          "apps": [{"bundleID": "com.example.Quick", "name": "Quick", "launchMs": 10, "windowMs": 10}]})");
        SimulatedMac::Opening command = SimulatedMac::fromFile(live.path);
        QVERIFY2(command.mac, qPrintable(command.error));

        live.mac->workspace().openApplication("/Applications/Quick.app", {});
        QTRY_COMPARE_WITH_TIMEOUT(parsed(fileContents(live.path))["windows"].toArray().size(), 1, patience);
        pressRight(*command.mac);
        QCOMPARE(command.mac->finishRun(), QString());

        const QJsonDocument written = parsed(fileContents(live.path));
        QCOMPARE(written["activeSpace"].toInteger(), 2);
        QCOMPARE(written["processes"].toArray().size(), 1);
        QCOMPARE(written["windows"].toArray().size(), 1);
        // The app's lines, then the command's.
        QStringList journal;
        for (const QJsonValue &line : written["journal"].toArray())
            journal.append(line.toString());
        const qsizetype launch = journal.indexOf(QRegularExpression("launch com\\.example\\.Quick .*"));
        QVERIFY2(launch >= 0 && journal.indexOf(QRegularExpression("key .*"), launch) > launch,
                 qPrintable(journal.join(u'\n')));
        QTRY_COMPARE_WITH_TIMEOUT(live.mac->windowServer().activeSpace(), 2u, patience);
        QCOMPARE(windows(*live.mac), QStringList{"Quick:1"});
        QVERIFY(!QFile::exists(live.path + ".lock"));
    }

    void aCommandLineRunIsFollowed()
    {
        CommandRun run;
        LiveMac live(world, run.worldPath());
        const CommandResult result = run.run({"--go", "2"});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QTRY_COMPARE_WITH_TIMEOUT(live.mac->windowServer().activeSpace(), 2u, patience);
        QCOMPARE(live.spaceChanges.count(), 1);
    }
};

QTEST_GUILESS_MAIN(SimLiveTest)
#include "tst_simlive.moc"
