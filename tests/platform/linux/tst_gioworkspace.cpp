/*
 * Runs the lookup, listing and starting of apps against a small installed world: programs are bare
 * scripts in a temporary folder that is the whole PATH, and entries come from the fixture folder.
 * initTestCase must set the environment before the first test asks for entries, since GLib keeps
 * the data folders for the life of the process. The tests that open something pass a recorder to
 * GioWorkspace and compare the requests it collected, so no program is run.
 */
#include "platform/linux/DesktopEntries.h"
#include "platform/Processes.h"
#include "platform/linux/gio/GioWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Apps on a Linux desktop through their desktop entries: the fixture entries of
// tests/data/xdg are the only ones installed, and the programs they start are stand-ins.
class GioWorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsAreClaimedByTheirEntries_data();
    void windowsAreClaimedByTheirEntries();
    void execLinesLoseTheirFieldCodes_data();
    void execLinesLoseTheirFieldCodes();
    void appsAreFoundByIDAndLocation_data();
    void appsAreFoundByIDAndLocation();
    void onlyShownAppsAreOffered();
    void anAppInstalledLaterIsSeenOnceGIOReportsIt();
    void aTerminalOpensAFolderByWorkingInIt();
    void aProgramIsStartedWithTheFilesItOpens();

private:
    QTemporaryDir m_folder;
    QString m_programs;
    QString m_applications = QStringLiteral(TOVALI_TEST_DATA "/xdg/applications");
};

namespace {

// Records what would be started.
class RecordingProcesses : public Processes {
public:
    QList<ProcessRequest> started;

    ProcessStart startDetached(const ProcessRequest &request) override
    {
        started.append(request);
        // Reports success for every request, so what is tested is the request and not how a failed
        // start is handled.
        return {true, {}};
    }
    CommandShell commandShell() override { return {"/bin/sh", {"-lc"}}; }
    qint32 currentProcessID() override { return 1; }
};

} // namespace

void GioWorkspaceTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // GIO lists an entry only when the program it starts exists.
    m_programs = m_folder.filePath("bin");
    QVERIFY(QDir().mkpath(m_programs));
    for (const char *name : {"xterm", "konsole", "gnome-terminal", "firefox-esr", "edit", "mytool-bin", "fixture-tool"}) {
        QFile program(m_programs + u'/' + QLatin1String(name));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        // Without the owner's execute bit a search of PATH would pass the file over, and GIO would
        // drop the entries that start it.
        program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", m_programs.toUtf8());
    qputenv("XDG_DATA_DIRS", TOVALI_TEST_DATA "/xdg");
    qputenv("XDG_DATA_HOME", m_folder.filePath("data").toUtf8());
    // There from the start, so that GIO watches it.
    QVERIFY(QDir().mkpath(m_folder.filePath("data/applications")));
}

void GioWorkspaceTest::windowsAreClaimedByTheirEntries_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("id");
    QTest::newRow("by StartupWMClass") << "xterm" << "XTerm" << "debian-xterm";
    // The class name alone decides: the instance Navigator is neither the id nor part of it.
    QTest::newRow("by StartupWMClass, whatever the instance") << "Navigator" << "Firefox-esr" << "firefox-esr";
    QTest::newRow("by the id's last part") << "konsole" << "konsole" << "org.kde.konsole";
    QTest::newRow("a shown entry before a hidden one") << "edit" << "Edit" << "org.example.Edit";
    QTest::newRow("by the program the entry starts") << "mytool-bin" << "Mytool-bin" << "mytool";
    QTest::newRow("no entry") << "xclock" << "XClock" << "";
    // An empty name must not count as equal to an entry that gives no StartupWMClass.
    QTest::newRow("no class") << "" << "" << "";
}

void GioWorkspaceTest::windowsAreClaimedByTheirEntries()
{
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(QString, id);
    const auto entry = entryForWindowClass(DesktopEntries::installed(), instance, className);
    QCOMPARE(entry ? entry->id : QString(), id);
}

void GioWorkspaceTest::execLinesLoseTheirFieldCodes_data()
{
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("plain") << "xterm" << QStringList{"xterm"};
    QTest::newRow("a field code alone") << "edit %F" << QStringList{"edit"};
    // %c is cut out of its argument, which stays as "My " with its space, while %f is an argument
    // of its own and goes altogether.
    QTest::newRow("quoted, a code inside an argument")
        << R"("my tool" --title "My %c" %f)" << QStringList{"my tool", "--title", "My "};
    QTest::newRow("a percent sign") << "printf 100%%" << QStringList{"printf", "100%"};
    // Empty from the start, unlike an argument emptied by taking out its field code, so it is
    // kept.
    QTest::newRow("an empty argument stays") << R"(run "")" << QStringList{"run", ""};
    QTest::newRow("unbalanced quotes") << R"(run "open)" << QStringList{};
}

void GioWorkspaceTest::execLinesLoseTheirFieldCodes()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, command);
    QCOMPARE(commandFromExec(exec), command);
}

void GioWorkspaceTest::appsAreFoundByIDAndLocation_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name");
    QTest::newRow("a desktop entry") << "org.kde.konsole" << m_applications + "/org.kde.konsole.desktop" << "Konsole";
    // A program without an entry counts as an app.
    QTest::newRow("a program") << "fixture-tool" << m_programs + "/fixture-tool" << "fixture-tool";
    QTest::newRow("not installed") << "com.apple.Safari" << "" << "";
    // Joined to the program folder this would reach the real file, bin/../bin/fixture-tool, so an
    // id with slashes has to be refused.
    QTest::newRow("not a name") << "../bin/fixture-tool" << "" << "";
}

void GioWorkspaceTest::appsAreFoundByIDAndLocation()
{
    QFETCH(QString, id);
    QFETCH(QString, location);
    QFETCH(QString, name);
    RecordingProcesses processes;
    GioWorkspace workspace(processes);

    QCOMPARE(workspace.applicationPath(id).value_or(QString()), location);
    // Rows with no location end here, as there is nothing to look up in reverse.
    if (location.isEmpty())
        return;
    QCOMPARE(workspace.bundleIdentifier(location), id);
    QCOMPARE(workspace.displayName(location), name);
}

void GioWorkspaceTest::onlyShownAppsAreOffered()
{
    RecordingProcesses processes;
    GioWorkspace workspace(processes);
    QStringList names;
    for (const InstalledApplication &app : workspace.installedApplications())
        names.append(app.name);
    // The comparison includes the order, which is by name. fixture-tool is absent because a
    // program without an entry is found by id but not offered. The extra parentheses keep the
    // macro from splitting the list at its commas.
    QCOMPARE(names, (QStringList{"Edit", "Firefox ESR", "Konsole", "My Tool", "Terminal", "XTerm"}));
}

// The entries are read once and kept: a change reaches them through GIO's monitor, which
// reports through the event loop.
void GioWorkspaceTest::anAppInstalledLaterIsSeenOnceGIOReportsIt()
{
    // Asks for the entries anew on each call, which the waiting checks below rely on as they
    // repeat it.
    const auto ids = [] {
        QStringList ids;
        for (const DesktopEntry &entry : DesktopEntries::installed())
            ids.append(entry.id);
        return ids;
    };
    // Also makes sure the entries have been read before the file appears, so that the later answer
    // can only come from a refresh.
    QVERIFY(!ids().contains("later-tool"));

    QFile entry(m_folder.filePath("data/applications/later-tool.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // Exec names a program that exists, or GIO would leave the entry out and the wait would run
    // into its time limit.
    entry.write("[Desktop Entry]\nType=Application\nName=Later Tool\nExec=fixture-tool\n");
    entry.close();
    QTRY_VERIFY(ids().contains("later-tool"));

    QVERIFY(entry.remove());
    QTRY_VERIFY(!ids().contains("later-tool"));
}

void GioWorkspaceTest::aTerminalOpensAFolderByWorkingInIt()
{
    RecordingProcesses processes;
    GioWorkspace workspace(processes);
    const QString folder = m_folder.filePath("project");
    QVERIFY(QDir().mkpath(folder));

    workspace.openURLs({QUrl::fromLocalFile(folder)}, m_applications + "/debian-xterm.desktop", {});

    QCOMPARE(processes.started.size(), 1);
    QCOMPARE(processes.started[0].program, "xterm");
    QCOMPARE(processes.started[0].arguments, QStringList());
    QCOMPARE(processes.started[0].workingDirectory, folder);
    QVERIFY(processes.started[0].discardOutput);
}

void GioWorkspaceTest::aProgramIsStartedWithTheFilesItOpens()
{
    RecordingProcesses processes;
    GioWorkspace workspace(processes);
    const QString program = m_programs + "/fixture-tool";

    workspace.openURLs({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl("https://example.org/x")}, program, {});
    workspace.openApplication(program, {});

    QCOMPARE(processes.started.size(), 2);
    QCOMPARE(processes.started[0].program, program);
    // A local file is passed as a plain path, its space kept in one argument, and another address
    // stays a URL.
    QCOMPARE(processes.started[0].arguments, (QStringList{"/tmp/a b.txt", "https://example.org/x"}));
    QCOMPARE(processes.started[1].arguments, QStringList());
    // Started without files or a folder, a program works in the home folder.
    QCOMPARE(processes.started[1].workingDirectory, QDir::homePath());
}

QTEST_GUILESS_MAIN(GioWorkspaceTest)
#include "tst_gioworkspace.moc"
