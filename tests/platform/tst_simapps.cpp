// Opening things on the simulated Mac: default apps, launches and their windows on the
// virtual clock, command lines, and the small system services.
#include "support/SimWorld.h"

#include "platform/sim/SimulatedMac.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Edit (running, pid 600) opens ".md" and ".txt"; Files (not running) opens folders; Web
// (not running) opens "https:". Windows appear on the active space 2.
const QByteArray world = R"({
  "displays": [{"spaces": [{"id": 1}, {"id": 2}], "current": 2}],
  "apps": [
    {"bundleID": "com.example.Edit", "name": "Edit", "opens": [".md", ".txt"], "windowMs": 100,
     "documentTitle": "{name} - Edit"},
    {"bundleID": "com.example.Files", "name": "Files", "opens": ["folder"], "launchMs": 700,
     "windowMs": 300, "newWindowTitle": "Home"},
    {"bundleID": "com.example.Web", "name": "Web", "opens": ["https:"]},
    {"bundleID": "com.example.Quiet", "name": "Quiet", "opensWindows": false},
    {"bundleID": "com.example.Blind", "name": "Blind", "path": "/Opt/Blind.app", "showsDocument": false},
    {"bundleID": "com.example.Later", "name": "Later", "opens": [".md"]}],
  "processes": [{"pid": 600, "bundleID": "com.example.Edit"}],
  "commands": [{"contains": "npm run dev", "bundleID": "com.example.Files", "title": "dev server"}]
})";

// The document is optional so that a window without one can be told from a window whose document
// is an empty string.
struct Shown {
    quint32 id = 0;
    qint32 pid = 0;
    QString title;
    std::optional<QString> document;
    QList<quint64> spaces;
};

// The windows front to back, as accessibility and the window server tell them.
QList<Shown> windows(SimulatedMac &mac)
{
    // Joins two sources by window ID: the window server gives the order, owner and spaces,
    // accessibility the title and document. A window that no accessibility element matches stays
    // in the list with an empty title and no document.
    QList<Shown> shown;
    Accessibility &ax = mac.accessibility();
    for (const QVariant &entry : mac.windowServer().windowList(WindowListOption::excludeDesktopElements, 0).toList()) {
        Shown window;
        window.id = entry.toMap()[WindowKey::number].toUInt();
        window.pid = entry.toMap()[WindowKey::ownerPID].toInt();
        for (const QVariant &space : mac.windowServer().spacesForWindows(allSpacesMask, {window.id}).toList())
            window.spaces.append(space.toULongLong());
        for (AXElement element : ax.copyAttribute(ax.applicationElement(window.pid), AX::windows)
                                     .as<QList<AXElement>>()
                                     .value_or(QList<AXElement>{}))
            if (ax.windowID(element).id() == window.id) {
                // The title is dereferenced unchecked, so a window matched here must have a
                // readable one. The document is stored as it comes, since it may be missing.
                window.title = *ax.copyAttribute(element, AX::title).as<QString>();
                window.document = ax.copyAttribute(element, AX::document).as<QString>();
            }
        shown.append(window);
    }
    return shown;
}

// Gives the first running process with that bundle ID, and nothing until the app's launch has
// finished, which the timing test relies on.
std::optional<qint32> pidOf(SimulatedMac &mac, const QString &bundleID)
{
    for (const RunningApplication &app : mac.workspace().runningApplications())
        if (app.bundleID == bundleID)
            return app.pid;
    return std::nullopt;
}

} // namespace

class SimAppsTest : public QObject {
    Q_OBJECT

private slots:
    void openingWaitsForLaunchAndWindow_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<qint64>("launchMs"); // 0: already running
        QTest::addColumn<qint64>("windowMs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("document");

        const QString home = QDir::homePath();
        QTest::newRow("file, running app") << QUrl::fromLocalFile("/tmp/notes/plan.md") << "com.example.Edit"
                                           << qint64(0) << qint64(100) << "plan.md - Edit"
                                           << "file:///tmp/notes/plan.md";
        // The folder gives the title its last path part, and its document URL ends in a slash.
        // "Home", the app's title for new windows, isn't used when there is something to open.
        QTest::newRow("folder, app to launch")
            << QUrl::fromLocalFile(home) << "com.example.Files" << qint64(700) << qint64(300)
            << QFileInfo(home).fileName() << QUrl::fromLocalFile(home).toString() + "/";
        // Web sets no times in the world, so 500 and 200 are the defaults. The title is just the
        // host name, and the empty document also stands for none, as the test reads it with an
        // empty fallback.
        QTest::newRow("web address, default timing")
            << QUrl("https://example.org/a/b?c") << "com.example.Web" << qint64(500) << qint64(200)
            << "example.org" << "";
    }
    void openingWaitsForLaunchAndWindow()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, bundleID);
        QFETCH(qint64, launchMs);
        QFETCH(qint64, windowMs);
        QFETCH(QString, title);
        QFETCH(QString, document);
        auto mac = simulatedMac(world);
        mac->workspace().openURL(url, {});
        // The request is journalled at once, before the clock moves. Both arguments go into one
        // arg() call, so a percent sequence in the URL isn't filled in by the second.
        QCOMPARE(mac->journal().first(), QStringLiteral("open %1 with %2").arg(url.toString(), bundleID));
        if (launchMs > 0) {
            runFor(*mac, launchMs - 1);
            QVERIFY(!pidOf(*mac, bundleID));
            runFor(*mac, 1);
            QVERIFY(pidOf(*mac, bundleID));
            QVERIFY(mac->journal().last().startsWith("launch " + bundleID + " pid "));
        }
        // The window's delay starts when the launch ends. For Files the process appears at 700 ms
        // and the window at 1000, so 999 still shows none.
        runFor(*mac, windowMs - 1);
        QCOMPARE(windows(*mac).size(), 0);
        runFor(*mac, 1);
        const QList<Shown> shown = windows(*mac);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].pid, *pidOf(*mac, bundleID));
        QCOMPARE(shown[0].title, title);
        QCOMPARE(shown[0].document.value_or(QString()), document);
        QCOMPARE(shown[0].spaces, QList<quint64>{2});
        QCOMPARE(mac->journal().last(),
                 QStringLiteral("window %1 %2 \u201C%3\u201D on space 2").arg(shown[0].id).arg(bundleID, title));
    }

    void aDocumentAlreadyShownOpensNothing()
    {
        auto mac = simulatedMac(world);
        const QUrl url = QUrl::fromLocalFile("/tmp/plan.md");
        mac->workspace().openURL(url, {});
        // Running until idle puts the first window on screen; without it the repeat would meet a
        // pending window, not a shown one.
        runUntilIdle(*mac);
        mac->workspace().openURL(url, {});
        // plan.md is already shown and other.txt isn't, so of this pair one window is added: two
        // in all. Edit has no path in the world and is found at /Applications/Edit.app.
        mac->workspace().openURLs({QUrl::fromLocalFile("/tmp/plan.md"), QUrl::fromLocalFile("/tmp/other.txt")},
                                  "/Applications/Edit.app", {});
        runUntilIdle(*mac);
        QCOMPARE(windows(*mac).size(), 2);
    }

    void oneLaunchForRequestsDuringIt()
    {
        auto mac = simulatedMac(world);
        // Web isn't running, and the clock doesn't move between the two requests, so the second
        // arrives while the first launch is pending. It joins that launch and still gets its own
        // window.
        mac->workspace().openURL(QUrl("https://a.example"), {});
        mac->workspace().openURL(QUrl("https://b.example"), {});
        runUntilIdle(*mac);
        QCOMPARE(mac->journal().filter(QRegularExpression("^launch ")).size(), 1);
        QCOMPARE(windows(*mac).size(), 2);
    }

    void appsOpenTheirWay_data()
    {
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("launch opens a new window") << "/Applications/Files.app" << QStringList{"Home"};
        QTest::newRow("running app opens nothing") << "/Applications/Edit.app" << QStringList{};
        QTest::newRow("app without windows") << "/Applications/Quiet.app" << QStringList{};
        QTest::newRow("not installed") << "/Applications/Nope.app" << QStringList{};
    }
    void appsOpenTheirWay()
    {
        QFETCH(QString, appPath);
        QFETCH(QStringList, titles);
        auto mac = simulatedMac(world);
        mac->workspace().openApplication(appPath, {});
        runUntilIdle(*mac);
        QStringList shown;
        for (const Shown &window : windows(*mac))
            shown.append(window.title);
        QCOMPARE(shown, titles);
    }

    void documentGivenToAnAppThatDoesNotShowIt()
    {
        auto mac = simulatedMac(world);
        // The app named by path gets the file although Edit is the default for ".md".
        mac->workspace().openURLs({QUrl::fromLocalFile("/tmp/x.md")}, "/Opt/Blind.app", {});
        runUntilIdle(*mac);
        QCOMPARE(windows(*mac).size(), 1);
        // With showsDocument false the window still takes its title from the file name, but
        // accessibility reports no document for it. Blind has no documentTitle, so the name stands
        // alone.
        QCOMPARE(windows(*mac)[0].title, QStringLiteral("x.md"));
        QVERIFY(!windows(*mac)[0].document);
    }

    void nothingOpensWhatNoAppOpens()
    {
        auto mac = simulatedMac(world);
        mac->workspace().openURL(QUrl::fromLocalFile("/tmp/x.xyz"), {});
        runUntilIdle(*mac);
        QCOMPARE(windows(*mac).size(), 0);
        // A request is journalled even when no app takes it.
        QVERIFY(mac->journal().first().startsWith("open file:///tmp/x.xyz"));
    }

    // Suffixes match regardless of case, so A.MD counts as ".md", and Edit wins over Later because
    // it stands first in the world.
    void workspaceLookups()
    {
        auto mac = simulatedMac(world);
        Workspace &workspace = mac->workspace();
        // Blind states its path. An app without one is placed at /Applications/ plus its name and
        // ".app", as the next checks show.
        QCOMPARE(workspace.applicationPath("com.example.Blind"), std::optional<QString>("/Opt/Blind.app"));
        QCOMPARE(workspace.applicationPath("com.example.None"), std::nullopt);
        // The first app that opens a thing is its default.
        QCOMPARE(workspace.applicationToOpen(QUrl::fromLocalFile("/tmp/A.MD")),
                 std::optional<QString>("/Applications/Edit.app"));
        QCOMPARE(workspace.applicationToOpen(QUrl::fromLocalFile("/tmp")),
                 std::optional<QString>("/Applications/Files.app"));
        QCOMPARE(workspace.applicationToOpen(QUrl("https://x.example")),
                 std::optional<QString>("/Applications/Web.app"));
        QCOMPARE(workspace.applicationToOpen(QUrl("mailto:a@b.c")), std::nullopt);
        QCOMPARE(workspace.bundleIdentifier("/Applications/Web.app/"), std::optional<QString>("com.example.Web"));
        QCOMPARE(workspace.displayName("/Applications/Web.app"), QStringLiteral("Web"));
        // No such app is in the world, so the name comes from the path: ".app" is dropped, while
        // an ordinary file below keeps its extension.
        QCOMPARE(workspace.displayName("/tmp/Thing.app"), QStringLiteral("Thing"));
        QCOMPARE(workspace.displayName("/tmp/notes.md"), QStringLiteral("notes.md"));
        QCOMPARE(workspace.iconNames("/Applications/Web.app"), QStringList{"application-x-executable"});
        QCOMPARE(workspace.iconNames("/tmp"), QStringList{"folder"});

        const auto running = workspace.runningApplications();
        // The world lists one process; the second is the Dock, which the simulated Mac adds after
        // it and which isn't a regular app.
        QCOMPARE(running.size(), 2);
        QCOMPARE(running[1].bundleID, std::optional<QString>("com.apple.dock"));
        QVERIFY(running[1].policy != ActivationPolicy::regular);
        QCOMPARE(workspace.runningApplication(600)->localizedName, std::optional<QString>("Edit"));
        QCOMPARE(workspace.runningApplication(9999), std::nullopt);

        auto noDock = simulatedMac(R"({"dockRunning": false})");
        QVERIFY(noDock->workspace().runningApplications().isEmpty());
    }

    void commandsAreJournalledAndRulesApply()
    {
        auto mac = simulatedMac(world);
        const CommandShell shell = mac->processes().commandShell();
        QCOMPARE(shell.program, QStringLiteral("/bin/zsh"));
        QCOMPARE(shell.arguments, QStringList{"-lc"});
        // The command line is one argument after -lc, so the shell itself handles the cd and the
        // &&.
        const ProcessStart start =
            mac->processes().startDetached({shell.program, shell.arguments + QStringList{"cd ~/site && npm run dev"}, {}, true});
        QVERIFY(start.started);
        mac->processes().startDetached({"/usr/bin/killall", {"Dock"}, {}, true});
        runUntilIdle(*mac);
        // Only the first two lines are compared because the launch and window that the rule causes
        // add more. The argument with spaces and shell characters appears in single quotes, the
        // plain ones as they are.
        QCOMPARE(mac->journal().mid(0, 2),
                 (QStringList{"command /bin/zsh -lc 'cd ~/site && npm run dev'", "command /usr/bin/killall Dock"}));
        QCOMPARE(windows(*mac).size(), 1);
        // The rule starts Files, which wasn't running, and its title is used in place of "Home".
        QCOMPARE(windows(*mac)[0].title, QStringLiteral("dev server"));
    }

    void missingShellFailsToStart()
    {
        QByteArray broken = world;
        // "commands" occurs once in the world, so the flag goes in at one place. The rule stays,
        // and the command below would match it, so the missing window comes from the failed start.
        broken.replace(R"("commands")", R"("shellMissing": true, "commands")");
        auto mac = simulatedMac(broken);
        const ProcessStart start = mac->processes().startDetached({"/bin/zsh", {"-lc", "npm run dev"}, {}, true});
        QVERIFY(!start.started);
        QVERIFY(!start.error.isEmpty());
        runUntilIdle(*mac);
        QCOMPARE(windows(*mac).size(), 0);
    }

    void systemServices()
    {
        QTemporaryDir home;
        // The environment belongs to the whole process. Qt Test runs the slots in order, so
        // openingWaitsForLaunchAndWindow has read the host's home before this changes it.
        qputenv("HOME", home.path().toUtf8());
        qputenv("TMPDIR", "/var/tmp/x");
        auto mac = simulatedMac("{}");
        QCOMPARE(mac->folders().home(), home.path());
        QCOMPARE(mac->folders().temporary(), QStringLiteral("/var/tmp/x"));
        QCOMPARE(mac->folders().applicationSupport(), home.path() + "/Library/Application Support");
        qunsetenv("TMPDIR");
        // The same object gives a new answer, so TMPDIR is read at each call and "/tmp" is the
        // fallback.
        QCOMPARE(mac->folders().temporary(), QStringLiteral("/tmp"));
        mac->systemLog().write("[Tovali] hello");
        QCOMPARE(mac->systemLogLines(), QStringList{"[Tovali] hello"});

        mac->preferences().setValue("mru-spaces", false, "com.apple.dock");
        QVERIFY(mac->preferences().synchronize("com.apple.dock"));
        // A stored false is a valid value; a key that was never set gives an invalid QVariant.
        QCOMPARE(mac->preferences().value("mru-spaces", "com.apple.dock"), QVariant(false));
        QVERIFY(!mac->preferences().value("other", "com.apple.dock").isValid());
        // The text is matched exactly, including the space after the colon, so a change in how the
        // world is written out would fail here.
        QVERIFY(mac->worldJson().contains("\"mru-spaces\": false"));
    }

    // The program's bundle and login item live in the world; nothing touches the host.
    void programBundleAndLoginItem()
    {
        auto mac = simulatedMac(R"({"apps": [{"bundleID": "com.tovali", "name": "Tovali"}],
                                    "program": {"path": "/Users/me/Downloads/Tovali.app"}})");
        ProgramFiles &files = mac->programFiles();
        QCOMPARE(files.location(), "/Users/me/Downloads/Tovali.app");
        QVERIFY(files.exists("/Users/me/Downloads/Tovali.app"));
        QVERIFY(files.exists("/Applications/Tovali.app"));
        QVERIFY(!files.exists("/Applications/Other.app"));
        // These calls return the error text, so an empty string means success.
        QCOMPARE(files.moveToTrash("/Applications/Tovali.app"), QString());
        QVERIFY(!files.exists("/Applications/Tovali.app"));
        QCOMPARE(files.copy("/Users/me/Downloads/Tovali.app", "/Applications/Tovali.app"), QString());
        // The copy becomes the program's location: after copying, location() gives the target, and
        // so does the world's JSON at the end.
        QCOMPARE(files.location(), "/Applications/Tovali.app");

        QVERIFY(!mac->loginItem().isEnabled());
        QCOMPARE(mac->loginItem().setEnabled(true), QString());
        QVERIFY(mac->loginItem().isEnabled());
        QCOMPARE(mac->loginItem().setEnabled(false), QString());
        QCOMPARE(mac->journal(), (QStringList{"trash /Applications/Tovali.app",
                                              "copy /Users/me/Downloads/Tovali.app /Applications/Tovali.app",
                                              "login on", "login off"}));
        QVERIFY(mac->worldJson().contains(R"("path": "/Applications/Tovali.app")"));

        auto failing = simulatedMac(R"({"program": {"loginItem": true, "loginItemError": "Operation not permitted",
                                                    "copyError": "Disk full"}})");
        QCOMPARE(failing->loginItem().setEnabled(false), "Operation not permitted");
        QVERIFY(failing->loginItem().isEnabled());
        QCOMPARE(failing->programFiles().copy("/Applications/Tovali.app", "/tmp/Tovali.app"), "Disk full");
        // A failed call changes nothing and leaves no journal line: the login item is still on.
        QVERIFY(failing->journal().isEmpty());
    }

    // Moving an app to the Trash leaves the look-ups by location to the apps that are left.
    void trashedAppsLeaveTheLookUps()
    {
        // Neither app states a path, so both sit in /Applications under their names. The second is
        // there to show that only the trashed location is dropped.
        auto mac = simulatedMac(R"({"apps": [{"bundleID": "com.tovali.old", "name": "Tovali"},
                                             {"bundleID": "com.example.Edit", "name": "Edit"}]})");
        QCOMPARE(mac->programFiles().moveToTrash("/Applications/Tovali.app"), QString());
        QCOMPARE(mac->workspace().bundleIdentifier("/Applications/Tovali.app"), std::nullopt);
        QCOMPARE(mac->workspace().bundleIdentifier("/Applications/Edit.app"),
                 std::optional<QString>("com.example.Edit"));
    }

    void installedAppsByNameAndRevealedFiles()
    {
        auto mac = simulatedMac(world);
        QStringList names;
        for (const InstalledApplication &app : mac->workspace().installedApplications())
            names.append(app.name);
        // The list is sorted by name; the world gives Edit first and Blind fifth.
        QCOMPARE(names, (QStringList{"Blind", "Edit", "Files", "Later", "Quiet", "Web"}));
        QCOMPARE(mac->workspace().installedApplications().first(),
                 (InstalledApplication{"com.example.Blind", "Blind", "/Opt/Blind.app"}));

        mac->workspace().revealFile("/home/me/layout.json");
        QCOMPARE(mac->journal(), QStringList{"reveal /home/me/layout.json"});
    }
};

QTEST_GUILESS_MAIN(SimAppsTest)
#include "tst_simapps.moc"
