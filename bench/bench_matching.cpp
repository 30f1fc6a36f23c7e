// Matching a large layout against many windows, and capture's use of the IDE lists.
#include "core/VirtualClock.h"
#include "desktops/mac/MacDesktops.h"
#include "matching/Capture.h"
#include "matching/JetBrainsRecents.h"
#include "matching/Matching.h"
#include "platform/sim/SimulatedMac.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

namespace {

// Times two operations on a simulated Mac: assigning windows to the items of a large layout, and
// capturing items from the windows that are open. Both benchmarks build a Bench, fill its
// temporary home with the IDEs' project lists, and title their IDE windows exactly as those lists
// do, so that windows and projects can be tied together. All data is built before the timed loop.
// Work done inside the loop is measured as the difference between two readings of a running
// counter, and reported as a benchmark counter.
const QStringList ideBundleIDs{QStringLiteral("com.jetbrains.pycharm"), QStringLiteral("com.jetbrains.goland"),
                               QStringLiteral("com.jetbrains.WebStorm")};
// Runs parallel to ideBundleIDs: the same index must mean the same product in both, since the
// benchmarks take the bundle from one and the project names from the other.
const QStringList ideFolders{QStringLiteral("PyCharm2024.1"), QStringLiteral("GoLand2024.1"),
                             QStringLiteral("WebStorm2024.1")};

// A fresh home folder with a simulated Mac on it; $HOME is what the simulated Mac reads.
struct Bench {
    // Declared before mac, so the folder exists before the Mac is made and is removed only after
    // the Mac is gone.
    QTemporaryDir home;
    std::unique_ptr<SimulatedMac> mac;

    explicit Bench(const QJsonObject &world = {})
    {
        // This changes the whole process's environment and is not undone. The last Bench made
        // decides the home, so two must not be in use at once.
        qputenv("HOME", home.path().toUtf8());
        mac = SimulatedMac::fromJson(QJsonDocument(world).toJson()).mac;
    }

    void write(const QString &relativePath, const QByteArray &contents) const
    {
        const QString path = home.path() + u'/' + relativePath;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(contents);
    }

    // Each IDE lists `perIDE` projects "<ide>-project-<n>" under ~/code.
    void writeRecentLists(int perIDE) const
    {
        // Project numbers run from 0 to perIDE - 1; a window whose number lies outside that range
        // would have no entry. The dash in frameTitle is spelled as its UTF-8 bytes, and the
        // result equals the window titles used below, such as "GoLand2024.1-project-7 – main.x".
        for (qsizetype ide = 0; ide < ideFolders.size(); ++ide) {
            QByteArray xml = "<application><component name=\"RecentProjectsManager\">"
                             "<option name=\"additionalInfo\"><map>\n";
            for (int n = 0; n < perIDE; ++n) {
                const QByteArray name = ideFolders[ide].toUtf8() + "-project-" + QByteArray::number(n);
                xml += "<entry key=\"$USER_HOME$/code/" + name + "\"><value><RecentProjectMetaInfo frameTitle=\""
                       + name + " \xe2\x80\x93 main.x\" opened=\"true\"><option name=\"build\" value=\"X\" />"
                       "</RecentProjectMetaInfo></value></entry>\n";
            }
            write(u"Library/Application Support/JetBrains/"_qs + ideFolders[ide] + u"/options/recentProjects.xml"_qs,
                  xml + "</map></option></component></application>\n");
        }
    }

    void advance(qint64 ms)
    {
        VirtualClock &clock = *mac->virtualClock();
        const qint64 until = clock.now() + ms;
        // The empty callback gives the clock something due at `until`, so the loop can reach that
        // time even when nothing else is scheduled. The loop also ends when the clock reports that
        // it cannot advance.
        clock.callAfter(ms, [] {});
        while (clock.now() < until && clock.advance()) {
        }
    }
};

WindowInfo windowOf(quint32 id, const QString &app, const QString &title, quint64 space,
                    const QString &document = {})
{
    WindowInfo window;
    window.id = id;
    // Process ids run from 0 to 49, so the 1,000 windows of the large layout share 50 of them.
    window.pid = qint32(id % 50);
    window.bundleID = app;
    // The last part of the bundle ID: "com.apple.Terminal" gives "Terminal".
    window.appName = app.section(u'.', -1);
    window.title = title;
    if (!document.isEmpty())
        window.document = QUrl::fromLocalFile(document);
    window.spaces = {space};
    return window;
}

// 100 items per desktop, of every kind; 1,000 windows: most on their item's desktop, some
// on another, some belonging to no item.
void assignLargeLayout(benchmark::State &state)
{
    Bench bench;
    bench.writeRecentLists(40);
    const QString home = bench.home.path();
    const QStringList folderApps{QStringLiteral("com.apple.Terminal"), QStringLiteral("com.example.files"),
                                 QStringLiteral("com.apple.dt.Xcode")};
    QList<Matching::DesktopItem> items;
    QList<WindowInfo> windows;
    quint32 nextWindow = 1;
    const auto place = [&](int desktop, int n) -> quint64 {
        // One window in ten is misplaced, and only folder windows are, as n % 10 is 0. Desktop 3
        // gives 4, and desktop 10 wraps round to 1.
        if (n % 10 == 0)
            return quint64(desktop % 10 + 1); // on the next desktop
        return quint64(desktop);
    };
    for (int desktop = 1; desktop <= 10; ++desktop) {
        // Each pass adds exactly one item and one window, so both lists end with 1,000 entries.
        for (int n = 0; n < 100; ++n) {
            LaunchItem item;
            const QString tag = QStringLiteral("d%1-n%2").arg(desktop).arg(n);
            const quint64 space = place(desktop, n);
            switch (n % 10) {
            case 0: case 1: case 2: case 3: { // folders and project files
                const QString app = folderApps[n % folderApps.size()];
                item.appBundleID = app;
                item.target = u"~/code/"_qs + tag;
                windows.append(windowOf(nextWindow++, app, tag + u" — zsh"_qs, space, home + u"/code/"_qs + tag));
                break;
            }
            case 4: case 5: { // documents
                item.appBundleID = QStringLiteral("com.example.edit");
                item.target = u"~/docs/"_qs + tag + u".txt"_qs;
                // No document is passed, so only the title, such as "d3-n14.txt", links this
                // window to its target.
                windows.append(windowOf(nextWindow++, *item.appBundleID, tag + u".txt"_qs, space));
                break;
            }
            case 6: { // IDE projects, recognised through the lists
                const int ide = n / 10 % 3;
                // The modulus must equal the count given to writeRecentLists. Desktop 2 with n =
                // 26 gives product 26 / 10 % 3 = 2 and project (14 + 26) % 40 = 0, hence
                // "WebStorm2024.1-project-0". No product gets the same project twice.
                const QString project = ideFolders[ide] + u"-project-"_qs + QString::number((desktop * 7 + n) % 40);
                item.appBundleID = ideBundleIDs[ide];
                item.target = u"~/code/"_qs + project;
                windows.append(windowOf(nextWindow++, ideBundleIDs[ide], project + u" – main.x"_qs, space));
                break;
            }
            case 7: // app with match text
                item.kind = ItemKind::app;
                item.appBundleID = QStringLiteral("com.example.mail");
                // Tags can begin alike: "d1-n7" is also the start of "d1-n77", which another mail
                // window carries.
                item.match = tag;
                windows.append(windowOf(nextWindow++, *item.appBundleID, u"Inbox "_qs + tag, space));
                break;
            // These items have neither target nor match text, so the ten on a desktop are
            // identical while their windows differ in title.
            case 8: // generic app
                item.kind = ItemKind::app;
                item.appBundleID = QStringLiteral("com.example.chat");
                windows.append(windowOf(nextWindow++, *item.appBundleID, tag, space));
                break;
            default: // a command without a window, and a web page that is not open
                item = LaunchItem{};
                // Of the ten such items on a desktop, n = 9, 29, 49, 69 and 89 are commands, the
                // other five web pages.
                if (n % 20 == 9) {
                    item.kind = ItemKind::command;
                    item.appBundleID = QStringLiteral("com.apple.Terminal");
                    item.target = QStringLiteral("make");
                } else {
                    item.appBundleID = QStringLiteral("com.apple.Safari");
                    item.target = u"https://example.com/"_qs + tag;
                }
                windows.append(windowOf(nextWindow++, QStringLiteral("com.example.other"), tag, space));
                break;
            }
            items.append({desktop, item});
        }
    }
    // Space ids equal desktop numbers here, as place() assumes; a desktop outside 1 to 10 has no
    // space.
    const auto desktopToSpace = [](qint64 desktop) -> std::optional<quint64> {
        return desktop >= 1 && desktop <= 10 ? std::optional<quint64>(quint64(desktop)) : std::nullopt;
    };

    qsizetype assigned = 0;
    // The count keeps running between calls of this function, so only the growth since here,
    // divided by the iterations, gives the calls of one assignment.
    const qint64 scoresBefore = Matching::scoreCount();
    for (auto _ : state) {
        const auto assignment = Matching::assign(items, windows, desktopToSpace, *bench.mac);
        assigned = assignment.size();
        benchmark::DoNotOptimize(assigned);
    }
    state.counters["scoreCalls"] =
        double(Matching::scoreCount() - scoresBefore) / double(state.iterations());
    state.counters["items"] = double(items.size());
    state.counters["windows"] = double(windows.size());
    state.counters["assigned"] = double(assigned);
}
BENCHMARK(assignLargeLayout)->Unit(benchmark::kMillisecond);

// 300 windows on 3 desktops, a third of them IDE windows of three products. Every capture
// starts with a cold cache; the lists are read once per product, not once per window.
void captureReadsEachListOnce(benchmark::State &state)
{
    QJsonArray apps;
    QJsonArray processes;
    QStringList bundles = ideBundleIDs;
    // The IDEs must stay first: below, app < 3 marks an IDE window and indexes ideFolders.
    bundles << QStringLiteral("com.apple.Terminal") << QStringLiteral("com.example.edit")
            << QStringLiteral("com.example.mail");
    for (qsizetype i = 0; i < bundles.size(); ++i) {
        apps.append(QJsonObject{{QStringLiteral("bundleID"), bundles[i]},
                                {QStringLiteral("name"), bundles[i].section(u'.', -1)},
                                {QStringLiteral("axWindows"), QStringLiteral("all")}});
        // Process 100 + i belongs to bundle i; the windows below find their app through the same
        // sum.
        processes.append(QJsonObject{{QStringLiteral("pid"), int(100 + i)}, {QStringLiteral("bundleID"), bundles[i]}});
    }
    QJsonArray windows;
    int ideWindows = 0;
    for (int n = 0; n < 300; ++n) {
        // With six bundles each app gets 50 windows, so 150 are IDE windows. As the desktop is 1 +
        // n % 3, all windows of one app share a desktop: n = 4 and n = 10 are both app 4 on
        // desktop 2.
        const int app = n % bundles.size();
        const QString title = app < 3 ? ideFolders[app] + u"-project-"_qs + QString::number(n % 40) + u" – main.x"_qs
                                      : u"window "_qs + QString::number(n) + u" — x"_qs;
        ideWindows += app < 3 ? 1 : 0;
        windows.append(QJsonObject{{QStringLiteral("id"), 1000 + n},
                                   {QStringLiteral("pid"), 100 + app},
                                   {QStringLiteral("title"), title},
                                   {QStringLiteral("spaces"), QJsonArray{1 + n % 3}}});
    }
    const QJsonObject world{
        {QStringLiteral("displays"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("Main")},
                                {QStringLiteral("frame"), QJsonArray{0, 0, 1440, 900}},
                                {QStringLiteral("current"), 1},
                                {QStringLiteral("spaces"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}},
                                                                      QJsonObject{{QStringLiteral("id"), 2}},
                                                                      QJsonObject{{QStringLiteral("id"), 3}}}}}}},
        {QStringLiteral("apps"), apps},
        {QStringLiteral("processes"), processes},
        {QStringLiteral("windows"), windows}};

    Bench bench(world);
    bench.writeRecentLists(40);
    MacDesktops system(*bench.mac);

    qint64 loads = 0;
    qsizetype captured = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Done with the timing paused, and before the count is read, so that the capture alone is
        // timed and counted.
        bench.advance(61'000); // past the cache's lifetime
        const qint64 before = JetBrainsRecents::loadCount();
        state.ResumeTiming();
        const auto desktops = captureWindows(*bench.mac, system);
        state.PauseTiming();
        // Overwritten in each iteration, like captured: the counters show the last capture, not an
        // average.
        loads = JetBrainsRecents::loadCount() - before;
        captured = 0;
        for (const auto &items : desktops)
            captured += items.size();
        state.ResumeTiming();
    }
    state.counters["windows"] = 300;
    state.counters["ideWindows"] = ideWindows;
    state.counters["items"] = double(captured);
    state.counters["listLoadsPerCapture"] = double(loads);
}
BENCHMARK(captureReadsEachListOnce)->Unit(benchmark::kMillisecond);

} // namespace
