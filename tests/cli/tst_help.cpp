#include "cli/Invocation.h"

#include <QProcess>
#include <QTest>

// The built executable, run as a user runs it.
class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void helpPrintsUsage_data();
    void helpPrintsUsage();
    void commandsLoadNothingOfTheGUI();
};

void HelpTest::helpPrintsUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--help") << QStringList{u"--help"_qs};
    QTest::newRow("-h") << QStringList{u"-h"_qs};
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
    QCOMPARE(tovali.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tovali.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(tovali.readAllStandardOutput()), usageText() + u'\n');
    QCOMPARE(tovali.readAllStandardError(), QByteArray());
}

// Every command, and every desktop switch bound to a key, pays for what the process loads:
// the GUI's libraries wait for the app.
void HelpTest::commandsLoadNothingOfTheGUI()
{
    QProcess tovali;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"LD_DEBUG"_qs, u"files"_qs);
    tovali.setProcessEnvironment(environment);
    tovali.start(QStringLiteral(TOVALI_BINARY), {u"--help"_qs});
    QVERIFY(tovali.waitForFinished(30000));
    const QString loaded = QString::fromLocal8Bit(tovali.readAllStandardError());
    QVERIFY2(loaded.contains(u"libQt6Core"_qs), "LD_DEBUG lists no libraries here");
    for (const QString &library : {u"libQt6Gui"_qs, u"libQt6Widgets"_qs, u"libQt6Svg"_qs, u"libQt6OpenGL"_qs,
                                   u"libGL"_qs, u"libEGL"_qs, u"libQt6Network"_qs})
        QVERIFY2(!loaded.contains(library), qPrintable(library + u" is loaded"_qs));
}

QTEST_GUILESS_MAIN(HelpTest)
#include "tst_help.moc"
