/*
 * Drives WindowScanner against simulated Macs and checks both what a scan returns and how many
 * elementFromRemoteToken calls it costs. A test describes a world as JSON text, turns it into a
 * simulated Mac, scans it, and compares titles, fields or call counts. Tests of one fixed world
 * use SimDesktops and its scanner; tests of a scanner's memory keep one scanner on a
 * SwappablePlatform and replace the simulated Mac under it. A scanner that remembers element ids
 * must report the same as one that has seen nothing, so those tests pair it with a fresh scanner
 * on the same bytes.
 */
#include "SimDesktops.h"

#include "desktops/mac/WindowScanner.h"
#include "platform/mac/MacPlatform.h"
#include "platform/sim/SimulatedMac.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

// Three desktops, desktop 1 current. Alpha lists only the current desktop's windows, as apps
// do; Silent has its list refused (-25204); Menu is an accessory app.
QJsonObject baseWorld()
{
    // The tests rely on these pids: 101 is Alpha, 102 Beta, 103 Menu and 104 Silent. There is no
    // "windows" entry here; each test adds its own.
    return QJsonDocument::fromJson(R"({
        "displays": [{"spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
        "apps": [
            {"bundleID": "com.example.alpha", "name": "Alpha"},
            {"bundleID": "com.example.beta", "name": "Beta"},
            {"bundleID": "com.example.menu", "name": "Menu", "policy": "accessory"},
            {"bundleID": "com.example.silent", "name": "Silent", "axWindows": -25204}
        ],
        "processes": [
            {"pid": 101, "bundleID": "com.example.alpha"},
            {"pid": 102, "bundleID": "com.example.beta"},
            {"pid": 103, "bundleID": "com.example.menu"},
            {"pid": 104, "bundleID": "com.example.silent"}
        ]
    })").object();
}

// Takes the windows as the text of a JSON array. Text that does not parse gives an empty array, so
// a typo in a literal shows up as a world without windows and not as a parse error.
QJsonObject worldObject(const char *windows)
{
    QJsonObject world = baseWorld();
    world.insert(QStringLiteral("windows"), QJsonDocument::fromJson(windows).array());
    return world;
}

QByteArray worldWithWindows(const char *windows)
{
    return QJsonDocument(worldObject(windows)).toJson();
}

// QJsonObject hands out copies, so the enlarged array has to be put back under its key. A process
// whose bundle ID is not among the apps is accepted; reportsEveryField uses that to get an
// application without a name.
void addProcess(QJsonObject &world, const char *process)
{
    QJsonArray processes = world.value(QStringLiteral("processes")).toArray();
    processes.append(QJsonDocument::fromJson(process).object());
    world.insert(QStringLiteral("processes"), processes);
}

// Sets key on the entries of a list (apps, processes) whose field `match` equals `value`.
void setWhere(QJsonObject &world, const QString &list, const QString &match, const QJsonValue &value,
              const QString &key, const QJsonValue &newValue)
{
    QJsonArray entries = world.value(list).toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // This is a copy of the entry, so a change to it reaches the world only through the
        // assignment back into the array and the insert after the loop. Entries without the match
        // field are left as they are, and several matching entries are all changed.
        QJsonObject entry = entries[i].toObject();
        if (entry.value(match) == value)
            entry.insert(key, newValue);
        entries[i] = entry;
    }
    world.insert(list, entries);
}

// The world with its display showing desktop `space`.
QJsonObject onDesktop(QJsonObject world, int space)
{
    // The world comes in by value, so the caller's object keeps its current desktop. Display,
    // array and world are each copies and are written back from the inside out; only the first
    // display is touched.
    QJsonArray displays = world.value(QStringLiteral("displays")).toArray();
    QJsonObject display = displays.first().toObject();
    display.insert(QStringLiteral("current"), space);
    displays[0] = display;
    world.insert(QStringLiteral("displays"), displays);
    return world;
}

QByteArray bytes(const QJsonObject &world)
{
    return QJsonDocument(world).toJson();
}

// Replaces whole top-level values and does not look inside them: an override of "bounds" supplies
// all four numbers. Keys that only the base has stay, so {"pid": 102} changes the owner and keeps
// the title.
QJsonObject merged(QJsonObject base, const QJsonObject &overrides)
{
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// Keeps the order of the scan, so a comparison with a literal list also checks the order of the
// windows.
QStringList titles(const QList<WindowInfo> &windows)
{
    QStringList result;
    for (const WindowInfo &window : windows)
        result.append(window.title);
    return result;
}

// The result points into the list that was passed in, so that list must outlive it; callers keep
// the scan in a local variable for this reason. An id that is not in the list gives nullptr.
const WindowInfo *findWindow(const QList<WindowInfo> &windows, quint32 id)
{
    for (const WindowInfo &window : windows) {
        if (window.id == id)
            return &window;
    }
    return nullptr;
}

// Forwards to a simulated Mac that can be replaced, so one long-lived scanner meets a world
// that changed under it; the window list can be handed out verbatim instead.
class SwappablePlatform : public MacPlatform, public WindowServer {
public:
    // Replacing this destroys the previous simulated Mac, and references the accessors returned
    // from it go with it. The accessors read the pointer on each call, so the next call already
    // meets the new world.
    std::unique_ptr<SimulatedMac> mac;
    // While unset, the simulated window list is used. Once set, the stored value is returned as it
    // is, even when it is not a list at all.
    std::optional<QVariant> windowListOverride;

    explicit SwappablePlatform(const QByteArray &world) : mac(simulatedMac(world)) {}

    Clock &clock() override { return mac->clock(); }
    Accessibility &accessibility() override { return mac->accessibility(); }
    // Returns this object and not the simulated server, since otherwise windowList below would be
    // bypassed and the override would have no effect. It also keeps the reference valid when mac
    // is replaced.
    WindowServer &windowServer() override { return *this; }
    Preferences &preferences() override { return mac->preferences(); }
    Workspace &workspace() override { return mac->workspace(); }
    Processes &processes() override { return mac->processes(); }
    SystemLog &systemLog() override { return mac->systemLog(); }
    Folders &folders() override { return mac->folders(); }
    LoginItem &loginItem() override { return mac->loginItem(); }
    ProgramInstaller &programInstaller() override { return mac->programInstaller(); }
    ProgramFiles &programFiles() override { return mac->programFiles(); }

    quint64 activeSpace() override { return server().activeSpace(); }
    QVariant managedDisplaySpaces() override { return server().managedDisplaySpaces(); }
    QVariant spacesForWindows(int mask, const QList<quint32> &ids) override
    {
        return server().spacesForWindows(mask, ids);
    }
    QVariant windowList(int option, quint32 id) override
    {
        // Only the request for the full list is overridden. Requests with another option, such as
        // those for a single window, still get the simulated world's answer.
        if (windowListOverride && option == WindowListOption::excludeDesktopElements)
            return *windowListOverride;
        return server().windowList(option, id);
    }
    int windowLevelForKey(int key) override { return server().windowLevelForKey(key); }
    std::optional<QPointF> mouseLocation() override { return server().mouseLocation(); }
    void postKeyEvent(quint16 key, bool down, quint64 flags) override { server().postKeyEvent(key, down, flags); }
    void postMouseEvent(MouseEventType type, QPointF point) override { server().postMouseEvent(type, point); }

private:
    // Fetched anew for each forwarded call, so that a swap of mac takes effect at once.
    WindowServer &server() { return mac->windowServer(); }
};

// The facts a scan reports, in a form that compares whole.
QStringList described(const QList<WindowInfo> &windows)
{
    // One line per window, for example "11 pid 101 Alpha Two [2] " for a window without a
    // document. Bounds and bundle ID are not part of the line.
    QStringList lines;
    for (const WindowInfo &w : windows) {
        QStringList spaces;
        for (quint64 space : w.spaces)
            spaces.append(QString::number(space));
        // The last four values go into a single arg call, which fills their places in one pass, so
        // a title that contains "%5" is not taken for a placeholder.
        lines.append(QStringLiteral("%1 pid %2 %3 %4 [%5] %6").arg(w.id).arg(w.pid).arg(w.appName, w.title,
                                                                                       spaces.join(u','),
                                                                                       w.document.value_or(QUrl()).toString()));
    }
    // Sorting makes the comparison independent of the order in which a scan finds the windows. The
    // spaces within a line keep their reported order.
    lines.sort();
    return lines;
}

} // namespace

// Qt Test runs the private slots as test functions; a slot ending in _data supplies the rows for
// the one of the same name, which then runs once per row.
class TestWindowScanner : public QObject {
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void reportsEveryField();
    void valuesOfTheWrongTypeCountAsMissing_data();
    void valuesOfTheWrongTypeCountAsMissing();
    void applicationThatCannotAnswer();
    void onlyProcesses();
    void probesOnlyWhenTheListIsShort();
    void scanTeachesTheLookUpOfOneWindow();
    void panelsInTheOwnListDoNotHideWindowsElsewhere();
    void aFirstScanFollowsTheStepBetweenElementIDs();
    void repeatScansAskRememberedIDsOnly();
    void changedWorldScansLikeAFreshScanner_data();
    void changedWorldScansLikeAFreshScanner();
    void rememberedScansMatchFreshOnesOnRandomWorlds();
    void memoFileServesOnlyTheSameProcesses_data();
    void memoFileServesOnlyTheSameProcesses();
    void windowLookups();
};

// Each row overrides fields of one ordinary Alpha window, 400 by 300 and titled Report, and gives
// the title the scan should report for it. The size rows sit on either side of the limits: 80 wide
// and 60 high are still listed, 79 and 59 are not.
void TestWindowScanner::filters_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::addColumn<QString>("title"); // empty: not listed

    QTest::newRow("plain") << QByteArray("{}") << "Report";
    QTest::newRow("layer not 0") << QByteArray(R"({"layer": 25})") << "";
    QTest::newRow("own window") << QByteArray(R"({"own": true})") << "";
    QTest::newRow("79 wide") << QByteArray(R"({"bounds": [100, 100, 79, 300]})") << "";
    QTest::newRow("80 wide") << QByteArray(R"({"bounds": [100, 100, 80, 300]})") << "Report";
    QTest::newRow("59 high") << QByteArray(R"({"bounds": [100, 100, 400, 59]})") << "";
    QTest::newRow("60 high") << QByteArray(R"({"bounds": [100, 100, 400, 60]})") << "Report";
    QTest::newRow("dialog subrole") << QByteArray(R"({"subrole": "AXDialog"})") << "";
    // A subrole that cannot be read does not count against a window; only one that was read and
    // names something else, as in the row before, drops it.
    QTest::newRow("unreadable subrole") << QByteArray(R"({"subrole": null})") << "Report";
    QTest::newRow("title starting with __") << QByteArray(R"({"title": "__panel"})") << "";
    QTest::newRow("__ inside the title") << QByteArray(R"({"title": "a__b"})") << "a__b";
    QTest::newRow("empty title: server name") << QByteArray(R"({"title": "", "name": "Served"})") << "Served";
    QTest::newRow("title beats server name") << QByteArray(R"({"name": "Served"})") << "Report";
    QTest::newRow("on no space") << QByteArray(R"({"spaces": []})") << "";
    QTest::newRow("accessory app") << QByteArray(R"({"pid": 103})") << "";
    QTest::newRow("no running app") << QByteArray(R"({"pid": 999})") << "";
    // Alpha's other window does have an element, so a window without one is left out here. The
    // next two rows move the window to Beta, which then has no element at all, and there the
    // window server's name decides.
    QTest::newRow("no element, app has others") << QByteArray(R"({"ax": false})") << "";
    QTest::newRow("no element at all, named") << QByteArray(R"({"pid": 102, "ax": false, "name": "Served"})")
                                              << "Served";
    // With neither an element nor a server name there is no title to show, so the window is not
    // listed.
    QTest::newRow("no element at all, unnamed") << QByteArray(R"({"pid": 102, "ax": false})") << "";
}

void TestWindowScanner::filters()
{
    QFETCH(QByteArray, window);
    QFETCH(QString, title);
    // The row's fields are laid over the ordinary window, so an empty object tests it unchanged.
    const QJsonObject tested = merged(
        QJsonDocument::fromJson(R"({"id": 10, "pid": 101, "title": "Report", "bounds": [100, 100, 400, 300]})").object(),
        QJsonDocument::fromJson(window).object());
    // Alpha always has another window, so its element list is never empty.
    const QJsonObject other = QJsonDocument::fromJson(
        R"({"id": 11, "pid": 101, "title": "Other", "bounds": [500, 100, 400, 300]})").object();
    QJsonObject world = baseWorld();
    world.insert(QStringLiteral("windows"), QJsonArray{tested, other});
    SimDesktops desktops(bytes(world));

    const QList<WindowInfo> windows = desktops.scanner.scanWindows();

    const WindowInfo *found = findWindow(windows, 10);
    // A window that was not listed is compared as an empty string, which equals the empty title of
    // the rows that expect it to be missing.
    QCOMPARE(found ? found->title : QString(), title);
    // The second window has to appear in every row, which shows that the row's filter dropped one
    // window and did not end the scan or lose the application.
    QVERIFY(findWindow(windows, 11));
}

void TestWindowScanner::reportsEveryField()
{
    // Window 10 is on desktops 2 and 3 while desktop 1 is showing, so Alpha's own list lacks it
    // and its title and document have to come from an element found by probing. Its server name
    // differs from its title, which shows that the two are not mixed up.
    QJsonObject world = worldObject(R"([
        {"id": 10, "pid": 101, "title": "Report", "name": "ignored", "bounds": [100, 120, 400, 300],
         "spaces": [2, 3], "document": "file:///Users/me/Report.md", "axElement": 7},
        {"id": 20, "pid": 105, "title": "Ghost", "bounds": [0, 0, 200, 200]},
        {"id": 30, "pid": 101, "title": "Odd document", "document": "not a url %%"}
    ])");
    // Its app is not installed, so it has no name.
    addProcess(world, R"({"pid": 105, "bundleID": "com.example.ghost"})");
    SimDesktops desktops(bytes(world));

    const QList<WindowInfo> windows = desktops.scanner.scanWindows();

    const WindowInfo *report = findWindow(windows, 10);
    QVERIFY(report);
    QCOMPARE(report->pid, 101);
    QCOMPARE(report->bundleID, QStringLiteral("com.example.alpha"));
    QCOMPARE(report->appName, QStringLiteral("Alpha"));
    QCOMPARE(report->title, QStringLiteral("Report"));
    QCOMPARE(report->document, QUrl(QStringLiteral("file:///Users/me/Report.md")));
    QCOMPARE(report->bounds, QRectF(100, 120, 400, 300));
    QCOMPARE(report->spaces, (QList<quint64>{2, 3}));

    const WindowInfo *ghost = findWindow(windows, 20);
    QVERIFY(ghost);
    // A process whose application has no name is still listed, with a question mark in its place;
    // the bundle ID is reported regardless.
    QCOMPARE(ghost->appName, QStringLiteral("?"));
    QCOMPARE(ghost->bundleID, QStringLiteral("com.example.ghost"));

    const WindowInfo *odd = findWindow(windows, 30);
    QVERIFY(odd);
    // Document text that gives no usable URL leaves the document unset, and the window is listed
    // all the same.
    QCOMPARE(odd->document, std::nullopt);
}

// The rows feed the scanner raw window lists, with the ids it should list from each. A value of
// the wrong type has to count as missing, even where QVariant could convert it.
void TestWindowScanner::valuesOfTheWrongTypeCountAsMissing_data()
{
    QTest::addColumn<QVariant>("windowList");
    QTest::addColumn<QList<quint32>>("listed");

    // The bounds mix integers and a floating value on purpose: either number type is accepted for
    // a coordinate.
    const auto bounds = [](QVariant width) {
        return QVariantMap{{WindowKey::x, 0}, {WindowKey::y, 0.0}, {WindowKey::width, width},
                           {WindowKey::height, 300}};
    };
    // An empty {} passed for an argument becomes an invalid QVariant, which is how the "layer
    // missing" row is made.
    const auto entry = [&](QVariant layer, QVariant pid, QVariant number, QVariant rect) {
        return QVariantMap{{WindowKey::layer, layer}, {WindowKey::ownerPID, pid},
                           {WindowKey::number, number}, {WindowKey::bounds, rect}};
    };
    // The window number is unsigned here and a plain int in the other rows; both kinds are read.
    const QVariantMap good = entry(0, 101, 10u, bounds(400));

    QTest::newRow("well formed") << QVariant(QVariantList{good}) << QList<quint32>{10};
    QTest::newRow("layer as text") << QVariant(QVariantList{entry("0", 101, 10, bounds(400))}) << QList<quint32>{};
    QTest::newRow("layer missing") << QVariant(QVariantList{entry({}, 101, 10, bounds(400))}) << QList<quint32>{};
    // A floating number counts as an integer when it is whole: 0.0 is layer 0, while the 0.5 of
    // the next row is not rounded down to it.
    QTest::newRow("whole floating layer") << QVariant(QVariantList{entry(0.0, 101, 10, bounds(400))})
                                          << QList<quint32>{10};
    QTest::newRow("fractional layer") << QVariant(QVariantList{entry(0.5, 101, 10, bounds(400))}) << QList<quint32>{};
    // 0x100000065 is 4294967296 + 101. Cut to 32 bits it would become 101, Alpha's pid, and the
    // window would be listed by mistake, so the range has to be checked before narrowing.
    QTest::newRow("pid beyond 32 bits") << QVariant(QVariantList{entry(0, Q_INT64_C(0x100000065), 10, bounds(400))})
                                        << QList<quint32>{};
    // QVariant converts true to 1 without complaint, so the type itself has to be checked and not
    // only whether a conversion succeeds.
    QTest::newRow("pid as boolean") << QVariant(QVariantList{entry(0, true, 10, bounds(400))}) << QList<quint32>{};
    QTest::newRow("number as text") << QVariant(QVariantList{entry(0, 101, "10", bounds(400))}) << QList<quint32>{};
    QTest::newRow("width as text") << QVariant(QVariantList{entry(0, 101, 10, bounds("400"))}) << QList<quint32>{};
    QTest::newRow("bounds not a map") << QVariant(QVariantList{entry(0, 101, 10, QVariantList{0, 0, 400, 300})})
                                      << QList<quint32>{};
    // One entry that is not a map discards the whole list: the well-formed window beside it is not
    // listed either.
    QTest::newRow("an entry that is not a map") << QVariant(QVariantList{good, 5}) << QList<quint32>{};
    // The value is a single well-formed entry without a list around it, which is not taken for a
    // list of one.
    QTest::newRow("not a list") << QVariant(good) << QList<quint32>{};
}

void TestWindowScanner::valuesOfTheWrongTypeCountAsMissing()
{
    QFETCH(QVariant, windowList);
    QFETCH(QList<quint32>, listed);
    // The simulated world holds the same window 10, so its title and desktop can be looked up as
    // usual and the overridden list alone decides whether it is reported.
    SwappablePlatform platform(worldWithWindows(R"([{"id": 10, "pid": 101, "title": "Report"}])"));
    platform.windowListOverride = windowList;
    WindowScanner scanner(platform);

    QList<quint32> ids;
    for (const WindowInfo &window : scanner.scanWindows())
        ids.append(window.id);

    QCOMPARE(ids, listed);
}

// Silent refuses its element list, so the scan falls back on the server's names. Window 40 appears
// as "Named" and not by its inner title, window 41 has no server name and is dropped, and window
// 42 is listed although it is on another desktop.
void TestWindowScanner::applicationThatCannotAnswer()
{
    SimDesktops desktops(worldWithWindows(R"([
        {"id": 40, "pid": 104, "title": "Inner title", "name": "Named", "document": "file:///tmp/a.txt"},
        {"id": 41, "pid": 104, "title": "Unnamed"},
        {"id": 42, "pid": 104, "title": "Elsewhere", "name": "Far", "spaces": [3]}
    ])"));

    const QList<WindowInfo> windows = desktops.scanner.scanWindows();

    QCOMPARE(titles(windows), (QStringList{"Named", "Far"}));
    // The document is known only through the element, so it stays unset although the world has
    // one.
    QCOMPARE(windows.first().document, std::nullopt);
    // An application that refuses its list is not probed: asking for elements one by one would
    // cost many calls to a process that does not answer.
    QCOMPARE(desktops.mac->callCounts().value("elementFromRemoteToken"), 0);
}

void TestWindowScanner::onlyProcesses()
{
    SimDesktops desktops(worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Alpha window"},
        {"id": 20, "pid": 102, "title": "Beta window"}
    ])"));

    QCOMPARE(titles(desktops.scanner.scanWindows(QSet<qint32>{102})), QStringList{"Beta window"});
    // An empty set means no process at all, whereas leaving the argument out means every process.
    // The last check also shows that the restricted scans do not narrow later ones.
    QCOMPARE(desktops.scanner.scanWindows(QSet<qint32>{}).size(), 0);
    QCOMPARE(desktops.scanner.scanWindows().size(), 2);
}

void TestWindowScanner::probesOnlyWhenTheListIsShort()
{
    // All three of Beta's windows are in its list; Alpha lists only the current desktop's.
    QJsonObject world = worldObject(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 3},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500}
    ])");
    SimDesktops desktops(bytes(world));

    // Windows 11 and 12 are missing from Alpha's list, so ids are tried upwards from 0. Reaching
    // 1500 takes 1501 tokens, and the one guess makes 1502.
    QCOMPARE(desktops.scanner.scanWindows().size(), 3);
    // Probing stops at the element that completes the count, after one guess at the step
    // between the ids found (3 and 900).
    QCOMPARE(desktops.mac->callCounts().value("elementFromRemoteToken"), 1502);

    // With "all", Alpha lists its windows on every desktop, so nothing is missing and no token is
    // needed. The first simulated Mac was built from bytes and does not see this change, hence the
    // second one below.
    setWhere(world, QStringLiteral("apps"), QStringLiteral("bundleID"), QStringLiteral("com.example.alpha"),
             QStringLiteral("axWindows"), QStringLiteral("all"));
    SimDesktops everything(bytes(world));
    QCOMPARE(everything.scanner.scanWindows().size(), 3);
    QCOMPARE(everything.mac->callCounts().value("elementFromRemoteToken"), 0);
}

void TestWindowScanner::scanTeachesTheLookUpOfOneWindow()
{
    const char *windows = R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 3},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500}
    ])";
    SwappablePlatform platform(worldWithWindows(windows));
    WindowScanner scanner(platform);
    // This scan has to come first: it is what fills the memory the look-ups below draw on.
    QCOMPARE(scanner.scanWindows().size(), 3);
    // Id and pid are enough for the look-up. The title stays empty, so a fallback to it could not
    // pass for "Two".
    WindowInfo two;
    two.id = 11;
    two.pid = 101;

    // Clears the cost of the scan, so that the next count covers the look-up alone.
    platform.mac->resetCallCounts();
    QCOMPARE(scanner.liveTitle(two), QStringLiteral("Two"));
    // The single token is for the remembered id 900.
    QCOMPARE(platform.mac->callCounts().value("elementFromRemoteToken"), 1);

    // The remembered id now answers for another window: the probe finds the right one, where
    // windows answered before.
    platform.mac = simulatedMac(worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 3},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 1500},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 900}
    ])"));
    // Element 900 now belongs to window 12, so the look-up must check which window an element
    // stands for before using it. One token goes to the stale id and three to the probe, which
    // reaches 1500 without counting up from 0.
    QCOMPARE(scanner.liveTitle(two), QStringLiteral("Two"));
    QCOMPARE(platform.mac->callCounts().value("elementFromRemoteToken"), 1 + 3);
}

void TestWindowScanner::panelsInTheOwnListDoNotHideWindowsElsewhere()
{
    // Alpha's own list holds its window here and two panels the scan leaves out (a floating
    // layer, a small palette); its window on desktop 2 is still found.
    SimDesktops desktops(worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 3},
        {"id": 13, "pid": 101, "title": "Inspector", "layer": 3, "axElement": 4},
        {"id": 14, "pid": 101, "title": "Palette", "bounds": [0, 0, 60, 40], "axElement": 5},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900}
    ])"));
    // Alpha's list has three entries while the scan wants only two windows. If the two counts were
    // simply compared, the list would seem complete and element 900 would not be looked for.
    QCOMPARE(titles(desktops.scanner.scanWindows()), (QStringList{"Here", "Two"}));
}

void TestWindowScanner::aFirstScanFollowsTheStepBetweenElementIDs()
{
    // Each app lists only the current desktop's window; the others lie 211 ids apart.
    SimDesktops desktops(worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "A", "axElement": 1900},
        {"id": 11, "pid": 101, "title": "A2", "spaces": [2], "axElement": 211},
        {"id": 12, "pid": 101, "title": "A3", "spaces": [2], "axElement": 422},
        {"id": 13, "pid": 101, "title": "A4", "spaces": [3], "axElement": 633},
        {"id": 14, "pid": 101, "title": "A5", "spaces": [3], "axElement": 844},
        {"id": 15, "pid": 101, "title": "A6", "spaces": [3], "axElement": 1055},
        {"id": 20, "pid": 102, "title": "B2", "spaces": [2], "axElement": 211},
        {"id": 21, "pid": 102, "title": "B3", "spaces": [3], "axElement": 422}
    ])"));

    // Alpha is scanned by itself, so that Beta is still unknown for the second half. Element 1900
    // is in Alpha's own list and needs no token. Ids 0 to 422 take 423 tokens, and the three steps
    // of 211 bring the total to 426.
    QCOMPARE(titles(desktops.scanner.scanWindows(QSet<qint32>{101})),
             (QStringList{"A", "A2", "A3", "A4", "A5", "A6"}));
    // 0 to 422 in order, then the step: 633, 844 and 1055 (in order, 1056 ids in all).
    QCOMPARE(desktops.mac->callCounts().value("elementFromRemoteToken"), 426);

    desktops.mac->resetCallCounts();
    // Neither of Beta's windows is on the current desktop, so both have to be probed for. Ids 211
    // and 422, learned from Alpha, are tried first and both answer.
    QCOMPARE(titles(desktops.scanner.scanWindows(QSet<qint32>{102})), (QStringList{"B2", "B3"}));
    // Where Alpha's windows answered, Beta's do too.
    QCOMPARE(desktops.mac->callCounts().value("elementFromRemoteToken"), 2);
}

void TestWindowScanner::repeatScansAskRememberedIDsOnly()
{
    SimDesktops desktops(worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 3},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500}
    ])"));
    // The first scan of this world pays for the whole probe; its titles then serve as the expected
    // result of the second.
    const QStringList first = titles(desktops.scanner.scanWindows());
    desktops.mac->resetCallCounts();
    // The saving must not change the result: same titles, in the same order.
    QCOMPARE(titles(desktops.scanner.scanWindows()), first);
    // One token for each window that is not in Alpha's own list.
    QCOMPARE(desktops.mac->callCounts().value("elementFromRemoteToken"), 2);
}

// Each row is a series of worlds that one scanner meets in turn, and each change is one that could
// mislead a scanner relying on what it remembers.
void TestWindowScanner::changedWorldScansLikeAFreshScanner_data()
{
    QTest::addColumn<QByteArrayList>("worlds");

    // Window 13 has no element, so no id ever answers for it and the probe cannot complete the
    // count. What the scanner concludes from that must not hide later changes.
    const QByteArray start = worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 1},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500},
        {"id": 13, "pid": 101, "title": "Lost", "spaces": [3], "ax": false}
    ])");
    // Element 900 is gone along with window 11, so a remembered id may stop answering altogether.
    QTest::newRow("window on another desktop closed") << QByteArrayList{start, worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 1},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500},
        {"id": 13, "pid": 101, "title": "Lost", "spaces": [3], "ax": false}
    ])")};
    // Element 5 lies below the remembered 900 and 1500, so a search that went on from the highest
    // known id would miss it.
    QTest::newRow("new window below the remembered ids") << QByteArrayList{start, worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 1},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500},
        {"id": 13, "pid": 101, "title": "Lost", "spaces": [3], "ax": false},
        {"id": 14, "pid": 101, "title": "New", "spaces": [2], "axElement": 5}
    ])")};
    // Both remembered ids still answer, but each for the other window; used unchecked, they would
    // exchange the two titles.
    QTest::newRow("element ids handed to other windows") << QByteArrayList{start, worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 1},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 1500},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 900},
        {"id": 13, "pid": 101, "title": "Lost", "spaces": [3], "ax": false}
    ])")};
    // The number of windows stays at four, so a comparison of counts alone would not reveal that
    // window 14 is new and has an element.
    QTest::newRow("window without element replaced elsewhere") << QByteArrayList{start, worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 1},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500},
        {"id": 14, "pid": 101, "title": "New", "spaces": [2], "axElement": 5}
    ])")};
    // The windows are the same as before and only the element is new, so having failed to find one
    // earlier must not settle the matter for good.
    QTest::newRow("window without element gained one") << QByteArrayList{start, worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 1},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500},
        {"id": 13, "pid": 101, "title": "Lost", "spaces": [3], "axElement": 1700}
    ])")};
    // Window 11 is now in Alpha's own list and is also remembered from the probe; it must be
    // reported once, with its new desktop.
    QTest::newRow("window came to the current desktop") << QByteArrayList{start, worldWithWindows(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 1},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [1], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500},
        {"id": 13, "pid": 101, "title": "Lost", "spaces": [3], "ax": false}
    ])")};
    QJsonObject otherApplication = worldObject(R"([
        {"id": 20, "pid": 101, "title": "Beta here", "axElement": 1},
        {"id": 21, "pid": 101, "title": "Beta far", "spaces": [2], "axElement": 700}
    ])");
    // The pid stays 101 and only the bundle ID changes, so what was remembered under the pid alone
    // would belong to the wrong application.
    setWhere(otherApplication, QStringLiteral("processes"), QStringLiteral("pid"), 101, QStringLiteral("bundleID"),
             QStringLiteral("com.example.beta"));
    QTest::newRow("pid now another application") << QByteArrayList{start, bytes(otherApplication)};

    // A small window the probe counts; a window opened here gets the lowest free element id,
    // and leaving the desktop takes it out of the application's list.
    const char *beforeOpening = R"([
        {"id": 10, "pid": 101, "title": "Here", "spaces": [1], "axElement": 17},
        {"id": 11, "pid": 101, "title": "Palette", "spaces": [2], "bounds": [0, 0, 50, 50], "axElement": 20},
        {"id": 12, "pid": 101, "title": "Far", "spaces": [2], "axElement": 25}
    ])";
    const char *afterOpening = R"([
        {"id": 10, "pid": 101, "title": "Here", "spaces": [1], "axElement": 17},
        {"id": 11, "pid": 101, "title": "Palette", "spaces": [2], "bounds": [0, 0, 50, 50], "axElement": 20},
        {"id": 12, "pid": 101, "title": "Far", "spaces": [2], "axElement": 25},
        {"id": 13, "pid": 101, "title": "Opened", "spaces": [1], "axElement": 1}
    ])";
    // In the second world window 13 is in Alpha's own list. In the third, desktop 2 is showing, so
    // windows 10 and 13 leave the list and must be found by their elements, 13 at id 1, below the
    // other remembered ids.
    QTest::newRow("window opened, then another desktop")
        << QByteArrayList{worldWithWindows(beforeOpening), worldWithWindows(afterOpening),
                          bytes(onDesktop(worldObject(afterOpening), 2))};
}

void TestWindowScanner::changedWorldScansLikeAFreshScanner()
{
    QFETCH(QByteArrayList, worlds);
    // The loop replaces this Mac before the first scan with one built from the same bytes, so the
    // first world is still scanned only once.
    SwappablePlatform platform(worlds.first());
    // Created outside the loop, because its memory has to carry over from world to world.
    WindowScanner remembering(platform);

    for (const QByteArray &world : worlds) {
        platform.mac = simulatedMac(world);
        const QStringList remembered = described(remembering.scanWindows());
        // Has its own simulated Mac made from the same bytes, so the two scanners share neither
        // memory nor call counts.
        SimDesktops fresh(world);
        QCOMPARE(remembered, described(fresh.scanner.scanWindows()));
    }
}

// A row gives either an earlier world, from which a real memo file is made, or the text of the
// file; the other stays empty. Each row then says how many tokens the later scan may ask for.
void TestWindowScanner::memoFileServesOnlyTheSameProcesses_data()
{
    QTest::addColumn<QByteArray>("earlierWorld"); // scanned by an earlier run that kept its memo
    QTest::addColumn<QByteArray>("memoText");     // or the memo file as it stands
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<int>("tokens"); // -1: as many as a fresh scanner's

    const char *windows = R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 3},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 900},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 1500}
    ])";
    const QByteArray world = worldWithWindows(windows);
    // Alpha quit and started again under the same pid: its windows' elements are others now.
    QJsonObject restarted = worldObject(R"([
        {"id": 10, "pid": 101, "title": "Here", "axElement": 3},
        {"id": 11, "pid": 101, "title": "Two", "spaces": [2], "axElement": 1500},
        {"id": 12, "pid": 101, "title": "Three", "spaces": [3], "axElement": 900}
    ])");
    // Only the start time tells this process from the earlier one: pid and bundle ID are the same,
    // while elements 900 and 1500 have changed places.
    setWhere(restarted, QStringLiteral("processes"), QStringLiteral("pid"), 101, QStringLiteral("started"), 9000);

    // Two tokens, for windows 11 and 12: ids kept in the file serve a new scanner as well as ones
    // it learned itself.
    QTest::newRow("kept by an earlier run") << world << QByteArray() << world << 2;
    // Its ids serve only as the first ones a probe asks.
    QTest::newRow("process started again since") << world << QByteArray() << bytes(restarted) << 3;
    // The text breaks off inside the array and cannot be parsed. The scan must then cost as much
    // as one without a memo.
    QTest::newRow("not JSON") << QByteArray() << QByteArray("{\"processes\": [") << world << -1;
    // The process matches, but the element id is text. It is not converted, and 900 does not even
    // serve as a first guess, since the token count has to equal a fresh scanner's.
    QTest::newRow("wrong types") << QByteArray()
                                 << QByteArray(R"({"processes": [{"pid": 101, "bundleID": "com.example.alpha",
                                                   "started": 0, "elements": [[11, "900"]]}]})")
                                 << world << -1;
}

void TestWindowScanner::memoFileServesOnlyTheSameProcesses()
{
    QFETCH(QByteArray, earlierWorld);
    QFETCH(QByteArray, memoText);
    QFETCH(QByteArray, world);
    QFETCH(int, tokens);
    QTemporaryDir folder;
    // The subfolder does not exist yet. In the first branch below the scanner has to create it,
    // while the second creates it by hand to place its own text there.
    const QString memoFile = folder.filePath("tovali/element-ids.json");
    if (!earlierWorld.isEmpty()) {
        SimDesktops earlier(earlierWorld);
        // The temporary scanner is gone by the end of this statement, so the later one can learn
        // its ids only from the file.
        WindowScanner(*earlier.mac, memoFile).scanWindows();
        QVERIFY(QFile::exists(memoFile));
    } else {
        QVERIFY(QDir().mkpath(folder.filePath("tovali")));
        // The file is closed when this block ends, which puts the text on disk before the scanner
        // below reads it.
        QFile file(memoFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(memoText);
    }

    SimDesktops now(world);
    const QStringList scanned = described(WindowScanner(*now.mac, memoFile).scanWindows());
    SimDesktops fresh(world);
    // Whatever the memo held, the report must equal that of a scanner without one; the token count
    // is checked separately.
    QCOMPARE(scanned, described(fresh.scanner.scanWindows()));
    QCOMPARE(now.mac->callCounts().value("elementFromRemoteToken"),
             tokens < 0 ? fresh.mac->callCounts().value("elementFromRemoteToken") : tokens);
}

// Random worlds scanned one after the other by one scanner, each compared with a scanner that
// has never seen anything.
void TestWindowScanner::rememberedScansMatchFreshOnesOnRandomWorlds()
{
    // A fixed seed gives the same worlds on each run, so a failure can be repeated. Adding,
    // removing or moving a draw changes all the worlds after it.
    QRandomGenerator random(20261216);
    // With so few ids to choose from, the same one often turns up for another window in the next
    // world, which is the case a memory has to withstand. Two windows of one world can share an id
    // as well.
    const QList<int> elementIDs{1, 2, 3, 5, 8, 40, 900};
    const auto randomWorld = [&] {
        QJsonArray windows;
        // From 0 to 5 windows, so worlds without any window occur too.
        const int count = random.bounded(6);
        for (int w = 0; w < count; ++w) {
            const int space = 1 + random.bounded(3);
            // The window ids always count up from 10, so a later world reuses them with other
            // owners, desktops and elements. About one window in four belongs to Beta.
            QJsonObject window{{"id", 10 + w},
                               {"pid", random.bounded(4) == 0 ? 102 : 101},
                               {"title", QStringLiteral("W%1").arg(w)},
                               {"spaces", QJsonArray{space}},
                               {"axElement", elementIDs[random.bounded(elementIDs.size())]}};
            // 50 by 50 is below the least size a scan lists, so about a third of the windows have
            // to be left out.
            if (random.bounded(3) == 0)
                window.insert("bounds", QJsonArray{0, 0, 50, 50});
            if (random.bounded(6) == 0)
                window.insert("ax", false);
            if (random.bounded(3) == 0)
                window.insert("name", QStringLiteral("N%1").arg(w));
            windows.append(window);
        }
        QJsonObject world = baseWorld();
        world.insert(QStringLiteral("windows"), windows);
        // The desktop on show is drawn as well, which varies the windows that an application's own
        // list contains.
        return bytes(onDesktop(world, 1 + random.bounded(3)));
    };

    for (int run = 0; run < 60; ++run) {
        // This world is replaced before the first scan; it still uses up draws, so it affects the
        // ones that follow.
        SwappablePlatform platform(randomWorld());
        WindowScanner remembering(platform);
        // Three worlds per scanner let mistakes in its memory build up; the next run starts with a
        // new scanner.
        for (int step = 0; step < 3; ++step) {
            const QByteArray world = randomWorld();
            platform.mac = simulatedMac(world);
            SimDesktops fresh(world);
            // About one scan in three is limited to Alpha, which leaves what is remembered of Beta
            // a world or more behind.
            const std::optional<QSet<qint32>> only =
                random.bounded(3) == 0 ? std::optional(QSet<qint32>{101}) : std::nullopt;
            QCOMPARE(described(remembering.scanWindows(only)), described(fresh.scanner.scanWindows(only)));
            // Window ids go up to 14 at most, so 15 never exists, and others may be missing or
            // belong to Beta although Alpha's pid is given. Both scanners must agree on those too.
            for (quint32 id = 10; id < 16; ++id) {
                WindowInfo window;
                window.id = id;
                window.pid = 101;
                // The look-ups also teach the remembering scanner, so they affect its scan of the
                // next world.
                QCOMPARE(remembering.liveTitle(window), fresh.scanner.liveTitle(window));
            }
        }
    }
}

void TestWindowScanner::windowLookups()
{
    QJsonObject world = worldObject(R"([
        {"id": 10, "pid": 101, "title": "Here", "bounds": [10, 20, 300, 200]},
        {"id": 11, "pid": 101, "title": "Far", "spaces": [3], "axElement": 1200},
        {"id": 12, "pid": 101, "title": "", "name": "Served", "spaces": [2]},
        {"id": 30, "pid": 106, "title": "Second Alpha"}
    ])");
    addProcess(world, R"({"pid": 106, "bundleID": "com.example.alpha"})");
    SimDesktops desktops(bytes(world));
    WindowScanner &scanner = desktops.scanner;

    // No scan has run in this test: bounds and processes are looked up directly. An unknown window
    // gives no bounds, not an empty rectangle.
    QCOMPARE(scanner.windowBounds(10), QRectF(10, 20, 300, 200));
    QCOMPARE(scanner.windowBounds(99), std::nullopt);
    // Two processes run the same application and both pids are returned; an unknown bundle ID
    // gives an empty set.
    QCOMPARE(scanner.processIDsForBundle(QStringLiteral("com.example.alpha")), (QSet<qint32>{101, 106}));
    QCOMPARE(scanner.processIDsForBundle(QStringLiteral("com.example.none")), QSet<qint32>());

    // The title differs from the window's real one, so the checks can tell a title that was read
    // from one that was merely handed back.
    WindowInfo far;
    far.id = 11;
    far.pid = 101;
    far.title = QStringLiteral("scanned");
    // Window 11 is on desktop 3 and nothing is remembered yet, so its element at id 1200 has to be
    // probed for.
    QVERIFY(scanner.windowElement(far));
    QCOMPARE(scanner.liveTitle(far), QStringLiteral("Far"));
    WindowInfo served = far;
    served.id = 12;
    served.title = QStringLiteral("Served");
    // Window 12 has an element with an empty title, and that empty text must not be returned as
    // the live title.
    QCOMPARE(scanner.liveTitle(served), QStringLiteral("Served"));
    WindowInfo gone = far;
    gone.id = 99;
    QVERIFY(!scanner.windowElement(gone));
    // Without an element or a window there is nothing newer to read, so the title passed in is
    // returned unchanged.
    QCOMPARE(scanner.liveTitle(gone), QStringLiteral("scanned"));

    // Once found, a window's element is asked for by its remembered id alone.
    desktops.mac->resetCallCounts();
    // The failed look-up of window 99 in between must not have discarded what was learned about
    // window 11.
    QVERIFY(scanner.windowElement(far));
    QCOMPARE(desktops.mac->callCounts().value("elementFromRemoteToken"), 1);
}

// Runs the tests without a GUI application, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestWindowScanner)
#include "tst_windowscanner.moc"
