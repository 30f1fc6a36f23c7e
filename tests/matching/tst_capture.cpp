#include "SimulatedHome.h"

#include "desktops/mac/MacDesktops.h"
#include "matching/Capture.h"

#include <QTest>
#include <QUrl>

// Declared ahead of the world text, which the meta-object compiler does not read well.
class TestCapture : public QObject {
    Q_OBJECT
private slots:
    void captureTurnsEachWindowIntoItsItem();
    void captureWithoutDisplayIsEmpty();
};

namespace {

// Two desktops and a full-screen space on the main display, one desktop on a second display.
const char *const world = R"({
  "displays": [
    {"id": "Main", "frame": [0, 0, 1440, 900], "current": 1,
     "spaces": [{"id": 1}, {"id": 2}, {"id": 3, "type": 4}]},
    {"id": "Side", "frame": [1440, 0, 1280, 800], "current": 5, "spaces": [{"id": 5}]}
  ],
  "activeSpace": 1,
  "apps": [
    {"bundleID": "com.example.calc", "name": "Calculator", "axWindows": "all"},
    {"bundleID": "com.example.edit", "name": "Edit", "axWindows": "all"},
    {"bundleID": "com.example.files", "name": "Files", "axWindows": "all"},
    {"bundleID": "com.example.jot", "name": "Jot", "axWindows": "all"},
    {"bundleID": "com.example.mail", "name": "Mail", "axWindows": "all"},
    {"bundleID": "com.jetbrains.pycharm", "name": "PyCharm", "axWindows": "all"},
    {"bundleID": "com.apple.Safari", "name": "Safari", "axWindows": "all"},
    {"bundleID": "com.example.sheets", "name": "Sheets", "axWindows": "all"},
    {"bundleID": "com.apple.Terminal", "name": "Terminal", "axWindows": "all"},
    {"bundleID": "com.apple.dt.Xcode", "name": "Xcode", "axWindows": "all"},
    {"bundleID": "org.gnome.Console", "name": "Console", "axWindows": "all"},
    {"bundleID": "firefox-esr", "name": "Firefox ESR", "axWindows": "all"}
  ],
  "processes": [
    {"pid": 101, "bundleID": "com.example.calc"},
    {"pid": 102, "bundleID": "com.example.edit"},
    {"pid": 103, "bundleID": "com.example.files"},
    {"pid": 104, "bundleID": "com.example.jot"},
    {"pid": 105, "bundleID": "com.example.mail"},
    {"pid": 106, "bundleID": "com.jetbrains.pycharm"},
    {"pid": 107, "bundleID": "com.apple.Safari"},
    {"pid": 108, "bundleID": "com.example.sheets"},
    {"pid": 109, "bundleID": "com.apple.Terminal"},
    {"pid": 110, "bundleID": "com.apple.dt.Xcode"},
    {"pid": 111, "name": "tool"},
    {"pid": 112, "bundleID": "org.gnome.Console"},
    {"pid": 113, "bundleID": "firefox-esr"}
  ],
  "windows": [
    {"id": 10, "pid": 101, "title": "Calculator", "spaces": [1]},
    {"id": 11, "pid": 101, "title": "Calculator – Scientific", "spaces": [1]},
    {"id": 21, "pid": 102, "title": "notes.txt", "document": "file://$HOME/notes.txt", "spaces": [1]},
    {"id": 20, "pid": 102, "title": "gone.txt", "document": "file://$HOME/gone.txt", "spaces": [1]},
    {"id": 30, "pid": 103, "title": "code", "document": "file://$HOME/code/", "spaces": [1]},
    {"id": 31, "pid": 103, "title": "code", "document": "file://$HOME/code/", "spaces": [1]},
    {"id": 32, "pid": 103, "title": "code", "document": "file://$HOME/code/", "spaces": [2]},
    {"id": 40, "pid": 104, "title": "Todo", "spaces": [1]},
    {"id": 41, "pid": 104, "title": "Notes — Edited", "spaces": [1]},
    {"id": 42, "pid": 104, "title": "Everywhere", "spaces": [1, 2]},
    {"id": 43, "pid": 104, "title": "Side note", "spaces": [5]},
    {"id": 110, "pid": 105, "title": "Drafts", "spaces": [1]},
    {"id": 111, "pid": 105, "title": "Inbox – 3 messages", "spaces": [2]},
    {"id": 51, "pid": 106, "title": "unknown – x.py", "spaces": [1]},
    {"id": 50, "pid": 106, "title": "shop – models.py", "document": "file://$HOME/notes.txt", "spaces": [1]},
    {"id": 60, "pid": 107, "title": "Anything — Apple", "document": "file://$HOME/notes.txt", "spaces": [1]},
    {"id": 61, "pid": 107, "title": "Video", "spaces": [3]},
    {"id": 100, "pid": 108, "title": "Budget – Numbers", "spaces": [2]},
    {"id": 70, "pid": 109, "title": "site — zsh", "document": "file://$HOME/code/site/", "spaces": [1]},
    {"id": 71, "pid": 109, "title": "README.md — vim", "document": "file://$HOME/code/site/README.md", "spaces": [1]},
    {"id": 80, "pid": 110, "title": "main.swift", "document": "file://$HOME/dev/App/Sources/main.swift", "spaces": [1]},
    {"id": 81, "pid": 110, "title": "x.swift", "document": "file://$HOME/scratch/x.swift", "spaces": [1]},
    {"id": 90, "pid": 111, "title": "notes", "document": "file://$HOME/notes.txt", "spaces": [1]},
    {"id": 120, "pid": 112, "title": "notes.txt — vi", "document": "file://$HOME/notes.txt", "spaces": [1]},
    {"id": 130, "pid": 113, "title": "Anything", "document": "file://$HOME/notes.txt", "spaces": [1]}
  ]
})";

QStringList keys(const QList<LaunchItem> &items)
{
    QStringList keys;
    for (const LaunchItem &item : items)
        keys.append(itemKey(item));
    return keys;
}

} // namespace

void TestCapture::captureTurnsEachWindowIntoItsItem()
{
    SimulatedHome mac(world);
    for (const QString &file : {u"notes.txt"_qs, u"code/site/README.md"_qs, u"dev/App/Sources/main.swift"_qs,
                                u"scratch/x.swift"_qs})
        mac.writeFile(file);
    mac.makeFolder(u"dev/App/App.xcodeproj"_qs);
    mac.writeFile(u"Library/Application Support/JetBrains/PyCharm2024.1/options/recentProjects.xml"_qs,
                  R"(<application><component name="RecentProjectsManager"><option name="additionalInfo"><map>
                     <entry key="$USER_HOME$/code/shop"><value>
                       <RecentProjectMetaInfo frameTitle="shop – [~/code/shop]" opened="true" />
                     </value></entry></map></option></component></application>)");
    MacDesktops system(*mac.mac);

    const auto desktops = captureWindows(*mac.mac, system);

    QCOMPARE(desktops.size(), 2);
    const QStringList firstDesktop{
        // Both windows give the same item: the segment is the app's name.
        u"app|com.example.calc||"_qs,
        // Linux terminals and browsers are known by their desktop-entry ids: the file this
        // terminal shows is ignored (and the only window of its app needs no match text).
        u"app|org.gnome.Console||"_qs,
        // A document that is gone falls back to the title.
        u"app|com.example.edit||gone.txt"_qs,
        u"open|com.example.edit|~/notes.txt|"_qs,
        // Two windows on one folder are one item.
        u"open|com.example.files|~/code|"_qs,
        u"app|firefox-esr||"_qs,
        u"app|com.example.jot||Notes"_qs,
        u"app|com.example.jot||Todo"_qs,
        // The app's other window is on another desktop, so the title still tells them apart.
        u"app|com.example.mail||Drafts"_qs,
        // An IDE's project comes from its list, not from the document it shows.
        u"open|com.jetbrains.pycharm|~/code/shop|"_qs,
        u"app|com.jetbrains.pycharm||unknown"_qs,
        // A browser window is only its app, whatever it shows.
        u"app|com.apple.Safari||"_qs,
        // A terminal's file is ignored; its folder is kept.
        u"app|com.apple.Terminal||README.md"_qs,
        u"open|com.apple.Terminal|~/code/site|"_qs,
        u"open|com.apple.dt.Xcode|~/dev/App/App.xcodeproj|"_qs,
        u"open|com.apple.dt.Xcode|~/scratch/x.swift|"_qs,
        // No bundle id: the document with no app.
        u"open||~/notes.txt|"_qs,
    };
    QCOMPARE(keys(desktops[0]), firstDesktop);
    const QStringList secondDesktop{
        u"open|com.example.files|~/code|"_qs,
        u"app|com.example.mail||Inbox"_qs,
        // The only window of its app needs no match text.
        u"app|com.example.sheets||"_qs,
    };
    QCOMPARE(keys(desktops[1]), secondDesktop);

    QSet<QUuid> ids;
    for (const auto &items : desktops) {
        for (const LaunchItem &item : items)
            ids.insert(item.id);
    }
    QCOMPARE(ids.size(), firstDesktop.size() + secondDesktop.size());
}

void TestCapture::captureWithoutDisplayIsEmpty()
{
    SimulatedHome mac(R"({"displays": [], "processes": [{"pid": 1, "bundleID": "com.example.x"}],
                          "windows": [{"id": 1, "pid": 1, "title": "x"}]})");
    MacDesktops system(*mac.mac);
    QVERIFY(captureWindows(*mac.mac, system).isEmpty());
}

QTEST_GUILESS_MAIN(TestCapture)
#include "tst_capture.moc"
