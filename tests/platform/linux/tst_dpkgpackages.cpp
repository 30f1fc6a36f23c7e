/*
 * Checks the lookup from an installed path to its package: each row writes a small set of list
 * files into a fresh folder and asks for one path. Only a whole line may match, which the rows
 * with a shorter beginning or ending of a listed path hold it to.
 */
#include "platform/linux/DpkgPackages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Which package installed a file, read from dpkg's lists of installed files.
class DpkgPackagesTest : public QObject {
    Q_OBJECT

private slots:
    void findsTheListThatNamesThePath_data();
    void findsTheListThatNamesThePath();
    void withoutTheDatabaseNoPackageOwnsIt();
};

namespace {

void writeList(const QTemporaryDir &info, const QString &name, const QByteArray &lines)
{
    QFile file(info.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines);
}

} // namespace

void DpkgPackagesTest::findsTheListThatNamesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<QString>>("package");
    QTest::newRow("the first line") << "/usr/bin/tovali" << std::optional<QString>("tovali");
    QTest::newRow("a line within") << "/usr/share/man/man1/tovali.1.gz" << std::optional<QString>("tovali");
    // This list ends without a line feed, so the last line has to be compared at the end of the
    // data too.
    QTest::newRow("the last line, no line feed") << "/usr/lib/x86_64-linux-gnu/libz.so.1"
                                                 << std::optional<QString>("zlib1g");
    QTest::newRow("a line only begins with it") << "/usr/bin/tov" << std::optional<QString>();
    QTest::newRow("a line only ends with it") << "/bin/tovali" << std::optional<QString>();
    QTest::newRow("built, not installed") << "/home/me/tovali/build/tovali" << std::optional<QString>();
}

void DpkgPackagesTest::findsTheListThatNamesThePath()
{
    QFETCH(QString, path);
    QFETCH(std::optional<QString>, package);
    QTemporaryDir info;
    writeList(info, "tovali.list", "/usr/bin/tovali\n/usr/share/man/man1/tovali.1.gz\n/usr/share/doc\n");
    // A package of several architectures names its list after both.
    writeList(info, "zlib1g:amd64.list", "/.\n/usr/lib/x86_64-linux-gnu/libz.so.1");
    // Names usr/bin/tov, close to what one row asks for, in a file that is not a list and must not
    // count as one.
    writeList(info, "tovali.md5sums", "0123 usr/bin/tov\n");
    // The part of the list's name from the colon on is dropped: zlib1g:amd64.list answers zlib1g.
    QCOMPARE(dpkgPackageOwning(path, info.path()), package);
}

void DpkgPackagesTest::withoutTheDatabaseNoPackageOwnsIt()
{
    QCOMPARE(dpkgPackageOwning("/usr/bin/tovali", "/no/such/folder"), std::nullopt);
}

QTEST_GUILESS_MAIN(DpkgPackagesTest)
#include "tst_dpkgpackages.moc"
