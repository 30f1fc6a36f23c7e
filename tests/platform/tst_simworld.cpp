// The world file: loading with defaults, errors, canonical writing, the sample world, and
// writing back to a file.
#include "support/SimWorld.h"

#include "core/Clock.h"
#include "platform/sim/SimulatedMac.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// A world that gives every key a value other than its default. (The document URL stands
// outside the raw strings: moc takes a "//" in a raw string that spans lines for a comment.)
const QByteArray everyKey = R"({
  "clock": "virtual", "now": 5000, "accessibilityTrusted": false, "dockRunning": false,
  "switchMs": 120,
  "displays": [
    {"id": "Left", "frame": [0, 0, 1728, 1117],
     "spaces": [{"id": 10, "uuid": "A"}, {"id": 11, "type": 4, "uuid": "B"}, {"id": 12}],
     "current": 12},
    {"id": "Right", "frame": [1728, 0, 1920, 1080], "spaces": [{"id": 20}], "current": 20}],
  "activeSpace": 12,
  "apps": [{"bundleID": "com.example.Edit", "name": "Edit", "path": "/Opt/Edit.app",
            "opens": [".md", "folder"], "launchMs": 900, "windowMs": 50, "policy": "accessory",
            "newWindowTitle": "Blank", "documentTitle": "{name} - Edit", "showsDocument": false,
            "axWindows": -25204, "opensWindows": false},
           {"bundleID": "com.example.All", "name": "All", "axWindows": "all"}],
  "processes": [{"pid": 700, "bundleID": "com.example.Edit", "name": "Editor", "policy": "prohibited"}],
  "windows": [{"id": 9, "pid": 700, "title": "a.md", "name": "a.md - Edit",
               )" "\"document\": \"file:///tmp/a.md\", " R"("bounds": [10, 20, 300, 200], "spaces": [10, 20],
               "layer": 3, "subrole": null, "ax": false, "axElement": 1999, "titleBar": "controls",
               "followsDrag": false, "own": true}],
  "preferences": {"com.apple.dock": {"mru-spaces": true, "tilesize": 48.5},
                  "com.apple.symbolichotkeys": {"AppleSymbolicHotKeys": {"79": {"enabled": true,
                      "value": {"parameters": [65535, 123, 8650752], "type": "standard"}}}}},
  "missionControl": {"openMs": 10, "closeMs": 20, "bar": "collapsed", "addButton": false,
                     "dragMoves": false},
  "commands": [{"contains": "serve", "bundleID": "com.example.Edit", "title": "server"}],
  "shellMissing": true,
  "program": {"path": "/Volumes/Tovali/Tovali.app", "loginItem": true, "loginItemError": "denied",
              "copyError": "full", "package": "tovali"},
  "rawDisplaySpaces": [{"Display Identifier": 5}],
  "journal": ["launch com.example.Edit pid 700"]
})";

// Every value of `given` is in `written` at the same place with the same value.
bool keepsValues(const QJsonValue &given, const QJsonValue &written, const QString &path,
                 QString &where)
{
    where = path;
    // An object passes when each given key is found again with an equal value; keys that only the
    // written side has, such as defaults filled in, are not looked at. A key missing from the
    // written side reads as undefined, which differs even from null, so a given "subrole": null
    // must be written as null.
    if (given.isObject()) {
        const QJsonObject object = given.toObject();
        // Each call stores its path in `where` first, and a false result ends all the loops above
        // it at once. After a failure `where` therefore names the value that differs, for example
        // world.windows[0].layer; after a success it merely holds the last place visited.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (!written.isObject() ||
                !keepsValues(it.value(), written.toObject().value(it.key()), path + u'.' + it.key(), where))
                return false;
        return true;
    }
    // Lists are compared by position and must have the same size: unlike an extra key in an
    // object, an extra entry counts as a difference.
    if (given.isArray()) {
        const QJsonArray items = given.toArray();
        if (!written.isArray() || written.toArray().size() != items.size())
            return false;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (!keepsValues(items[i], written.toArray()[i], path + QStringLiteral("[%1]").arg(i), where))
                return false;
        return true;
    }
    return given == written;
}

// Goes through the written text, so the checks see what a file would hold. The result owns its
// data, which lets a caller pass a Mac that lives for just one expression.
QJsonObject written(SimulatedMac &mac)
{
    return QJsonDocument::fromJson(mac.worldJson()).object();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. Each test builds its own world, so nothing but the process environment is
// shared between them.
class SimWorldTest : public QObject {
    Q_OBJECT

private slots:
    void writingIsCanonical_data()
    {
        QTest::addColumn<QByteArray>("world");
        QTest::newRow("empty") << QByteArray("{}");
        QTest::newRow("every key") << everyKey;
        QTest::newRow("sample") << SimulatedMac::sampleWorld();
        // The first window has no id while a later one is given id 1, and the same goes for
        // element ids. The numbers chosen on the first load must be written out and come back
        // unchanged on the second.
        QTest::newRow("defaults to fill") << QByteArray(
            R"({"apps": [{"bundleID": "b", "name": "B"}], "processes": [{"pid": 3, "bundleID": "b"}],
                "windows": [{"pid": 3}, {"pid": 3, "id": 1}, {"pid": 3, "axElement": 1}]})");
    }
    void writingIsCanonical()
    {
        QFETCH(QByteArray, world);
        // The first output is not compared with the input, which may lack defaults or be spaced
        // differently. What must hold is that loading the output and writing it again changes no
        // byte.
        const QByteArray first = simulatedMac(world)->worldJson();
        const QByteArray second = simulatedMac(first)->worldJson();
        QCOMPARE(second, first);
    }

    void everyGivenKeyKeepsItsValue()
    {
        // The given side is parsed directly from the text, without the loader, so a key the loader
        // drops or replaces by its default shows up as a difference.
        const QJsonObject given = QJsonDocument::fromJson(everyKey).object();
        QString where;
        QVERIFY2(keepsValues(given, written(*simulatedMac(everyKey)), QStringLiteral("world"), where),
                 qPrintable(where));
    }

    void defaultsFillTheWorld()
    {
        // The first and third windows leave out the id and none gives an element id, so the loader
        // has to choose them around the given id 1.
        auto mac = simulatedMac(R"({"apps": [{"bundleID": "b", "name": "B"}],
                                    "processes": [{"pid": 3, "bundleID": "b"}],
                                    "windows": [{"pid": 3}, {"pid": 3, "id": 1}, {"pid": 3}]})");
        const QJsonObject world = written(*mac);
        QCOMPARE(world["activeSpace"].toInteger(), 1);
        QCOMPARE(world["displays"].toArray().size(), 1);
        const QJsonObject display = world["displays"][0].toObject();
        QCOMPARE(display["id"].toString(), QStringLiteral("Main"));
        QCOMPARE(display["frame"].toArray(), (QJsonArray{0, 0, 1440, 900}));
        QCOMPARE(display["current"].toInteger(), 1);
        const QJsonObject app = world["apps"][0].toObject();
        // The path and the new window title are both derived from the app's name: "B" gives
        // /Applications/B.app and the title "B".
        QCOMPARE(app["path"].toString(), QStringLiteral("/Applications/B.app"));
        QCOMPARE(app["newWindowTitle"].toString(), QStringLiteral("B"));
        // The process gives no name of its own; it gets the one of the app that shares its
        // bundleID "b".
        QCOMPARE(world["processes"][0]["name"].toString(), QStringLiteral("B"));
        QCOMPARE(world["switchMs"].toInteger(), 300);
        QCOMPARE(world["missionControl"]["openMs"].toInteger(), 400);

        // Window ids and element ids do not collide with given ones; bounds cascade.
        const QJsonArray windows = world["windows"].toArray();
        // Sets drop duplicates, so three entries in each at the end prove that no two of the three
        // windows share an id or an element id.
        QSet<qint64> ids, elements;
        for (const QJsonValue &window : windows) {
            ids.insert(window["id"].toInteger());
            elements.insert(window["axElement"].toInteger());
            // A window that names no spaces is put on space 1, the active one in this world.
            QCOMPARE(window["spaces"].toArray(), QJsonArray{1});
            QCOMPARE(window["subrole"].toString(), QStringLiteral("AXStandardWindow"));
            QVERIFY(window["axElement"].toInteger() < 2000);
        }
        QCOMPARE(ids.size(), 3);
        QCOMPARE(elements.size(), 3);
        QVERIFY(windows[0]["bounds"] != windows[2]["bounds"]);
        // A window's name has no default: the key stays out of the written world unless it was
        // given.
        QVERIFY(!windows[0].toObject().contains("name"));
    }

    void badWorldsAreRefused_data()
    {
        // Each reason is matched as the start of the error, so a row can give the whole message or
        // just the path of the bad value. A path uses dots for keys and an index in brackets for
        // list entries.
        QTest::addColumn<QByteArray>("world");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not json") << QByteArray("{\"apps\": [") << "not a JSON object";
        QTest::newRow("a list") << QByteArray("[]") << "not a JSON object";
        QTest::newRow("empty file") << QByteArray("") << "not a JSON object";
        QTest::newRow("text for a number") << QByteArray(R"({"switchMs": "fast"})")
                                           << "switchMs: expected an integer, found text";
        // The first window is valid, so the error has to carry the index of the second,
        // windows[1].
        QTest::newRow("window title a number")
            << QByteArray(R"({"windows": [{"id": 1}, {"id": 2, "title": 5}]})")
            << "windows[1].title: expected text, found a number";
        QTest::newRow("bounds of three")
            << QByteArray(R"({"windows": [{"bounds": [1, 2, 3]}]})") << "windows[0].bounds";
        QTest::newRow("unknown title bar")
            << QByteArray(R"({"windows": [{"titleBar": "fancy"}]})") << "windows[0].titleBar";
        QTest::newRow("apps not a list") << QByteArray(R"({"apps": {}})")
                                         << "apps: expected a list, found an object";
        QTest::newRow("display entry not an object") << QByteArray(R"({"displays": [3]})")
                                                     << "displays[0]: expected an object";
        QTest::newRow("negative pid") << QByteArray(R"({"processes": [{"pid": -4}]})")
                                      << "processes[0].pid";
        // 1.5 is a valid JSON number but not an integer, so an id must be checked for more than
        // its JSON type.
        QTest::newRow("fractional space id")
            << QByteArray(R"({"displays": [{"spaces": [{"id": 1.5}]}]})") << "displays[0].spaces[0].id";
        QTest::newRow("axWindows word") << QByteArray(R"({"apps": [{"axWindows": "some"}]})")
                                        << "apps[0].axWindows";
        QTest::newRow("preference domain not an object")
            << QByteArray(R"({"preferences": {"com.apple.dock": 1}})") << "preferences.com.apple.dock";
        QTest::newRow("clock word") << QByteArray(R"({"clock": "fast"})") << "clock";
        QTest::newRow("login item a word") << QByteArray(R"({"program": {"loginItem": "yes"}})")
                                           << "program.loginItem";
        QTest::newRow("journal of numbers") << QByteArray(R"({"journal": [1]})") << "journal";
        // Times and delays that a run could add up past 64 bits.
        QTest::newRow("time too far") << QByteArray(R"({"now": 9.0e18})")
                                      << "now: expected an integer from -1000000000000000 to "
                                         "1000000000000000, found a number";
        // 9.0e18 still fits a signed 64-bit integer, whose largest value is about 9.22e18, but the
        // sum of two such values would not. The limit of 10^15 leaves room for adding.
        QTest::newRow("delay too long") << QByteArray(R"({"apps": [{"launchMs": 9.0e18}]})")
                                        << "apps[0].launchMs: expected an integer from";
        QTest::newRow("start too far")
            << QByteArray(R"({"processes": [{"pid": 5, "started": -9.0e18}]})") << "processes[0].started";
    }
    void badWorldsAreRefused()
    {
        QFETCH(QByteArray, world);
        QFETCH(QString, reason);
        const SimulatedMac::Opening opening = SimulatedMac::fromJson(world);
        // A refused world yields no Mac at all, not one that is partly loaded, and the error says
        // why.
        QVERIFY(!opening.mac);
        QVERIFY2(opening.error.startsWith(reason), qPrintable(opening.error));
    }

    void sampleWorldShowsWhatTheProgramDoes()
    {
        auto mac = simulatedMac(SimulatedMac::sampleWorld());
        const QVariantList displays = mac->windowServer().managedDisplaySpaces().toList();
        QCOMPARE(displays.size(), 1);
        int regular = 0, fullscreen = 0;
        // Type 0 counts as a regular space and any other type as a fullscreen one.
        for (const QVariant &space : displays[0].toMap()["Spaces"].toList())
            (space.toMap()["type"].toInt() == 0 ? regular : fullscreen)++;
        QVERIFY(regular >= 3);
        QCOMPARE(fullscreen, 1);

        // Its documents exist on this machine, and everyday things have default apps.
        const QJsonArray windows = written(*mac)["windows"].toArray();
        QVERIFY(windows.size() >= 6);
        for (const QJsonValue &window : windows)
            if (window.toObject().contains("document")) {
                // The document is stored as a file URL, while QFile needs a plain path.
                const QString path = QUrl(window["document"].toString()).toLocalFile();
                QVERIFY2(QFile::exists(path), qPrintable(path));
            }
        Workspace &workspace = mac->workspace();
        // One address of each everyday sort: a folder, two types of text file and a web page. The
        // test creates neither file in /tmp.
        for (const QUrl &url : {QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile("/tmp/x.md"),
                                QUrl::fromLocalFile("/tmp/x.txt"), QUrl("https://example.org")})
            QVERIFY2(workspace.applicationToOpen(url), qPrintable(url.toString()));
        const auto running = workspace.runningApplications();
        QVERIFY(running.size() >= 5);
        QVERIFY(workspace.applicationPath("com.apple.iCal"));
    }

    void fileIsCreatedFromTheSampleAndWrittenBack()
    {
        QTemporaryDir dir;
        // Neither state nor tovali exists in the new folder, so opening has to create the parent
        // folders as well as the file.
        const QString path = dir.filePath("state/tovali/sim-world.json");
        auto opening = SimulatedMac::fromFile(path);
        QVERIFY2(opening.mac, qPrintable(opening.error));
        // The sample is on disk as soon as the world is opened, before any run is finished.
        QCOMPARE(QFile(path).exists(), true);
        // The Mac stays owned by `opening`, which must outlive this reference.
        SimulatedMac &mac = *opening.mac;
        mac.workspace().openURL(QUrl("https://example.org/page"), {});
        // Opening a page takes simulated time. Without running the clock until nothing is pending,
        // finishRun would save a world in which the work is still under way.
        runUntilIdle(mac);
        // finishRun returns an error text, so an empty string means that the world was saved.
        QCOMPARE(mac.finishRun(), QString());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QCOMPARE(saved, mac.worldJson());
        const QJsonObject world = QJsonDocument::fromJson(saved).object();
        QVERIFY(world["journal"].toArray().contains(QJsonValue("open https://example.org/page with com.apple.Safari")));
        QVERIFY(world["now"].toInteger() > 0);
        // The expected title is the host of the address alone, without /page.
        QCOMPARE(world["windows"][0]["title"].toString(), QStringLiteral("example.org"));
    }

    void unchangedWorldIsNotWrittenBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("world.json");
        // The text is not in canonical form: it lacks the defaults that writing fills in. Any
        // write would therefore change the bytes and be noticed below.
        const QByteArray given = R"({"now": 5, "apps": [{"bundleID": "com.example.Edit", "name": "Edit"}]})";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(given);
        // Closing flushes the text to disk before fromFile reads it, and lets the same QFile
        // object be opened again later.
        file.close();
        auto opening = SimulatedMac::fromFile(path);
        QVERIFY2(opening.mac, qPrintable(opening.error));
        SimulatedMac &mac = *opening.mac;
        // Asking for the window list only reads the world, so it must not make finishRun write the
        // file.
        mac.windowServer().windowList(16, 0);
        QCOMPARE(mac.finishRun(), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), given);
        file.close();

        // Launching an app does change the world. The same Mac can finish a second time, and now
        // the file has to be replaced by the canonical text.
        mac.workspace().openApplication("/Applications/Edit.app", {});
        runUntilIdle(mac);
        QCOMPARE(mac.finishRun(), QString());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), mac.worldJson());
    }

    void timePastTheLimitIsWrittenAtTheLimit()
    {
        // The launch delay carries the clock over the limit: 999999999999000 + 5000 =
        // 1000000000004000, which is 4000 ms past 10^15.
        auto mac = simulatedMac(R"({"now": 999999999999000, "apps": [{"bundleID": "com.example.Edit",
                                    "name": "Edit", "launchMs": 5000}]})");
        mac->workspace().openApplication("/Applications/Edit.app", {});
        runUntilIdle(*mac);
        QVERIFY(mac->clock().now() > 1000000000000000);
        // The loader refuses a "now" above 10^15, so writing the clock's true value would leave a
        // world that can't be opened again. Written at the limit, it loads, and the 4000 ms beyond
        // it are lost.
        const SimulatedMac::Opening again = SimulatedMac::fromJson(mac->worldJson());
        QVERIFY2(again.mac, qPrintable(again.error));
        QCOMPARE(again.mac->clock().now(), 1000000000000000);
    }

    void badFileIsLeftUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("world.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A boolean is not taken as 0 or 1 where an integer is expected, so this world is refused.
        file.write(R"({"now": true})");
        file.close();
        const auto opening = SimulatedMac::fromFile(path);
        QVERIFY(!opening.mac);
        QCOMPARE(opening.error, QStringLiteral("now: expected an integer, found a boolean"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bytes must be the same as before: a file that fails to load is neither replaced by
        // the sample nor rewritten.
        QCOMPARE(file.readAll(), QByteArray(R"({"now": true})"));
    }

    void defaultWorldPathFollowsTheEnvironment()
    {
        // TOVALI_SIM_WORLD is taken as the complete file path, whereas XDG_STATE_HOME is a base
        // folder to which tovali/sim-world.json is added. With both unset, the base is
        // .local/state in the home folder. Each variable is removed before the next check so that
        // it can't affect the result, and both stay unset for the rest of the process.
        qputenv("TOVALI_SIM_WORLD", "/somewhere/world.json");
        QCOMPARE(SimulatedMac::defaultWorldPath(), QStringLiteral("/somewhere/world.json"));
        qunsetenv("TOVALI_SIM_WORLD");
        qputenv("XDG_STATE_HOME", "/state");
        QCOMPARE(SimulatedMac::defaultWorldPath(), QStringLiteral("/state/tovali/sim-world.json"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(SimulatedMac::defaultWorldPath(),
                 QDir::homePath() + QStringLiteral("/.local/state/tovali/sim-world.json"));
    }

    void clockFollowsTheWorld()
    {
        auto virtualMac = simulatedMac(R"({"now": 1234})");
        // virtualClock() gives null when the world runs on real time, so it also tells which kind
        // of clock is in use.
        QVERIFY(virtualMac->virtualClock());
        QCOMPARE(virtualMac->clock().now(), 1234);
        auto realMac = simulatedMac(R"({"clock": "real", "now": 1234})");
        QVERIFY(!realMac->virtualClock());
        // Real time goes on between loading and this check, so only a lower bound can be tested.
        QVERIFY(realMac->clock().now() >= 1234);
        // The mode passed in wins over the world's own setting, here the default "virtual", but
        // only for this run: it is not written into the world.
        auto forced = SimulatedMac::fromJson("{}", SimClockMode::real);
        QVERIFY(!forced.mac->virtualClock());
        // The world keeps saying what it said.
        QCOMPARE(QJsonDocument::fromJson(forced.mac->worldJson())["clock"].toString(),
                 QStringLiteral("virtual"));
    }
};

// Starts the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(SimWorldTest)
#include "tst_simworld.moc"
