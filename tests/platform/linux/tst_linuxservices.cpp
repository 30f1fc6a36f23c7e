/*
 * Runs the Linux services for real, with processes that are started and files that are written,
 * but with home, data and config folders moved to temporary ones through the environment. Where a
 * variable matters, the test changes it before it asks, and the change stays in force for the
 * tests that follow. The autostart entry is checked by reading it back with GLib's key file reader
 * and the program's own command parser.
 */
#include "platform/linux/DesktopEntries.h"
#include "platform/linux/gio/Gio.h"
#include "platform/linux/LinuxProcesses.h"
#include "platform/linux/LinuxSystemServices.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The services of a Linux desktop that live in files and processes.
class LinuxServicesTest : public QObject {
    Q_OBJECT

private slots:
    void commandsRunThroughTheUsersShell_data();
    void commandsRunThroughTheUsersShell();
    void aStartedProcessWorksInItsFolder();
    void aProgramThatCannotStartSaysWhy();
    void theLayoutLivesInTheDataHome();
    void loginItemIsAnAutostartEntry();
    void theAutostartEntryStartsAnyPath_data();
    void theAutostartEntryStartsAnyPath();
};

void LinuxServicesTest::commandsRunThroughTheUsersShell_data()
{
    QTest::addColumn<QString>("shell");
    QTest::addColumn<QString>("program");
    QTest::newRow("the user's shell") << "/bin/bash" << "/bin/bash";
    QTest::newRow("unset") << "" << "/bin/sh";
    QTest::newRow("nothing there") << "/no/such/shell" << "/bin/sh";
    // A bare name is not searched for in PATH, even where bash is installed.
    QTest::newRow("not a path") << "bash" << "/bin/sh";
}

void LinuxServicesTest::commandsRunThroughTheUsersShell()
{
    QFETCH(QString, shell);
    QFETCH(QString, program);
    qputenv("SHELL", shell.toUtf8());
    const CommandShell command = LinuxProcesses().commandShell();
    QCOMPARE(command.program, program);
    // -l makes it a login shell, which reads the user's profile, and -c runs the text that
    // follows.
    QCOMPARE(command.arguments, QStringList{"-lc"});
}

void LinuxServicesTest::aStartedProcessWorksInItsFolder()
{
    QTemporaryDir folder;
    const ProcessStart start =
        LinuxProcesses().startDetached({"/bin/sh", {"-c", "pwd > here.txt"}, folder.path(), true});
    QVERIFY(start.started);
    // The start returns without waiting for the shell, and the shell creates here.txt empty before
    // pwd writes to it, so the wait is for a size above zero.
    QVERIFY(QTest::qWaitFor([&] { return QFile(folder.filePath("here.txt")).size() > 0; }, 10000));
    QFile here(folder.filePath("here.txt"));
    QVERIFY(here.open(QIODevice::ReadOnly));
    QCOMPARE(here.readAll().trimmed(), folder.path().toUtf8());
}

void LinuxServicesTest::aProgramThatCannotStartSaysWhy()
{
    const ProcessStart start = LinuxProcesses().startDetached({"/no/such/program", {}, "/", true});
    QVERIFY(!start.started);
    QVERIFY(!start.error.isEmpty());
}

void LinuxServicesTest::theLayoutLivesInTheDataHome()
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    QCOMPARE(XdgFolders().applicationSupport(), home.filePath("data"));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", home.path().toUtf8());
    QCOMPARE(XdgFolders().applicationSupport(), home.filePath(".local/share"));
}

void LinuxServicesTest::loginItemIsAnAutostartEntry()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    AutostartLoginItem item(QCoreApplication::applicationFilePath());
    const QString entry = config.filePath("autostart/app.tovali.Tovali.desktop");
    QCOMPARE(AutostartLoginItem::entryPath(), entry);
    QVERIFY(!item.isEnabled());

    QCOMPARE(item.setEnabled(true), QString());
    QVERIFY(item.isEnabled());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line feeds on both sides tie the match to the whole line, and the path has to be in
    // double quotes.
    QVERIFY2(text.contains("\nExec=\"" + QCoreApplication::applicationFilePath() + "\"\n"), qPrintable(text));
    file.close();

    // Switched off in the desktop's session settings, the entry stays but starts nothing.
    QVERIFY(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    QVERIFY(!item.isEnabled());

    QCOMPARE(item.setEnabled(false), QString());
    QVERIFY(!QFile::exists(entry));
    // Switching off what is already off succeeds too, though there is no entry left to delete.
    QCOMPARE(item.setEnabled(false), QString());
}

void LinuxServicesTest::theAutostartEntryStartsAnyPath_data()
{
    QTest::addColumn<QString>("executable");
    QTest::newRow("percent signs") << "/opt/50% off/%f/tovali";
    // The path itself holds a space, a dollar sign, backquotes, double quotes and one backslash;
    // the other backslashes belong to the C++ literal.
    QTest::newRow("shell characters") << "/home/a b/$HOME/`id`/\"q\"/back\\slash/tovali";
    QTest::newRow("line feed and tab") << "/tmp/new\nline/tab\there/tovali";
}

// Read back the way a session starts the entry: the desktop file's value, then its command.
void LinuxServicesTest::theAutostartEntryStartsAnyPath()
{
    QFETCH(QString, executable);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCOMPARE(AutostartLoginItem(executable).setEnabled(true), QString());

    GKeyFile *entry = g_key_file_new();
    QVERIFY(g_key_file_load_from_file(entry, AutostartLoginItem::entryPath().toUtf8().constData(),
                                      G_KEY_FILE_NONE, nullptr));
    // First layer: the key file reader resolves escapes such as those for line feed and tab. The
    // caller owns the returned text, which is freed once it has been copied.
    char *exec = g_key_file_get_string(entry, "Desktop Entry", "Exec", nullptr);
    const QString value = QString::fromUtf8(exec);
    g_free(exec);
    g_key_file_free(entry);
    // Second layer: taking the command apart removes the quotes and turns %% into %, so 50% off
    // has to be stored as 50%% off to come back as part of one argument.
    QCOMPARE(commandFromExec(value), QStringList{executable});
}

QTEST_GUILESS_MAIN(LinuxServicesTest)
#include "tst_linuxservices.moc"
