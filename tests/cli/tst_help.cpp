/*
 * Checks what the executable does before any real desktop is involved: its help text, the
 * libraries it loads, and its error when the session module is missing. Each case starts
 * TOVALI_BINARY, or a copy of it, as a separate process with an adjusted copy of the current
 * environment, then reads its streams. The two _data functions supply the rows that Qt Test feeds
 * to the functions of the same name, one run for each row.
 */
#include "cli/Invocation.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The built executable, run as a user runs it.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void helpPrintsUsage_data();
    void helpPrintsUsage();
    void commandsLoadOnlyWhatTheyUse_data();
    void commandsLoadOnlyWhatTheyUse();
    void aCommandWithoutItsSessionModuleSaysSo();
};

void HelpTest::helpPrintsUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{u"--help"_qs};
    QTest::newRow("-h") << QStringList{u"-h"_qs};
    // Help wins even when a complete command stands before it.
    QTest::newRow("-h after a command") << QStringList{u"--go"_qs, u"3"_qs, u"-h"_qs};
}

void HelpTest::helpPrintsUsage()
{
    QFETCH(QStringList, arguments);
    QProcess tovali;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"XCTestConfigurationFilePath"_qs);
    // Help must never touch a world or a layout: point both somewhere that does not exist.
    environment.insert(u"TOVALI_SIM_WORLD"_qs, u"/nonexistent/world.json"_qs);
    tovali.setProcessEnvironment(environment);
    tovali.start(QStringLiteral(TOVALI_BINARY), arguments);
    QVERIFY(tovali.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(tovali.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tovali.exitCode(), 0);
    // The expected text comes from the same usageText function, so a new wording needs no change
    // here. The program adds one newline.
    QCOMPARE(QString::fromUtf8(tovali.readAllStandardOutput()), usageText() + u'\n');
    QCOMPARE(tovali.readAllStandardError(), QByteArray());
}

void HelpTest::commandsLoadOnlyWhatTheyUse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QStringList>("unused");
    // Parts of library names, looked for anywhere in the loader's output, so version suffixes
    // don't matter.
    const QStringList gui{u"libQt6Gui"_qs, u"libQt6Widgets"_qs, u"libQt6Svg"_qs, u"libQt6OpenGL"_qs,
                          u"libGL"_qs,     u"libEGL"_qs,        u"libQt6Network"_qs};
    // Help needs neither the session module nor D-Bus and GIO, so they join the unwanted list. The
    // switch on KWin must load the module, so its row leaves them out.
    QTest::newRow("help") << QStringList{u"--help"_qs} << QString() << u"libQt6Core"_qs
                          << gui + QStringList{u"tovali-session"_qs, u"libQt6DBus"_qs, u"libgio-2.0"_qs};
    QTest::newRow("a switch on KWin") << QStringList{u"--go"_qs, u"1"_qs} << u"kwin"_qs << u"tovali-session"_qs
                                      << gui;
}

// Every command, and every desktop switch bound to a key, pays for what the process loads: the
// GUI's libraries wait for the app, D-Bus and GIO for the runs that use them.
void HelpTest::commandsLoadOnlyWhatTheyUse()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, loaded);
    QFETCH(QStringList, unused);
    QProcess tovali;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Makes glibc's dynamic loader write the files it loads to standard error, which is where the
    // list is read from below.
    environment.insert(u"LD_DEBUG"_qs, u"files"_qs);
    environment.insert(u"TOVALI_PLATFORM"_qs, platform);
    // No session bus can be reached at this address, so the switch can't act on the desktop of
    // whoever runs the tests. The exit code is therefore not compared.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"disabled:"_qs);
    tovali.setProcessEnvironment(environment);
    tovali.start(QStringLiteral(TOVALI_BINARY), arguments);
    QVERIFY(tovali.waitForFinished(30000));
    const QString libraries = QString::fromLocal8Bit(tovali.readAllStandardError());
    // Proves that the listing works at all. Without it, an empty output would pass the checks for
    // unwanted libraries.
    QVERIFY2(libraries.contains(u"libQt6Core"_qs), "LD_DEBUG lists no libraries here");
    QVERIFY2(libraries.contains(loaded), qPrintable(loaded + u" is not loaded"_qs));
    for (const QString &library : unused)
        QVERIFY2(!libraries.contains(library), qPrintable(library + u" is loaded"_qs));
}

void HelpTest::aCommandWithoutItsSessionModuleSaysSo()
{
    QTemporaryDir folder;
    const QString command = folder.filePath(u"tovali"_qs);
    // The copy keeps its permission to run but has no tovali-session.so beside it. The expected
    // error names exactly that path, in the copy's own folder.
    QVERIFY(QFile::copy(QStringLiteral(TOVALI_BINARY), command));
    QProcess tovali;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"TOVALI_PLATFORM"_qs, u"kwin"_qs);
    tovali.setProcessEnvironment(environment);
    tovali.start(command, {u"--go"_qs, u"1"_qs});
    QVERIFY(tovali.waitForFinished(30000));
    QCOMPARE(tovali.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(tovali.readAllStandardError());
    QVERIFY2(error.startsWith(u"tovali: cannot load "_qs + folder.filePath(u"tovali-session.so"_qs)), qPrintable(error));
}

QTEST_GUILESS_MAIN(HelpTest)
#include "tst_help.moc"
