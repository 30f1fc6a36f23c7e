/*
 * Checks that the build string of the running program is a positive number, asking
 * AppVersion::running() only after git has counted the commits of the folder that holds the test
 * data.
 */
#include "app/AppVersion.h"

#include <QDir>
#include <QProcess>
#include <QTest>

class AppVersionTest : public QObject {
    Q_OBJECT

private slots:
    // A build from a git checkout that was given no build number counts the commits.
    void aCheckoutNumbersItsBuildByItsCommits()
    {
        QProcess git;
        git.setWorkingDirectory(QStringLiteral(TOVALI_TEST_DATA));
        git.start(QStringLiteral("git"), {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")});
        // A git that cannot be started makes waitForFinished() return false, and one run outside a
        // checkout exits with an error; either way the test is skipped.
        if (!git.waitForFinished() || git.exitCode() != 0)
            QSKIP("not built from a git checkout");
        const QString build = AppVersion::running().build;
        bool isNumber = false;
        build.toInt(&isNumber);
        QVERIFY2(isNumber && build.toInt() > 0, qPrintable(build));
    }
};

QTEST_GUILESS_MAIN(AppVersionTest)
#include "tst_appversion.moc"
