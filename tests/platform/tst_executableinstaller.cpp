// Replacing the program's executable on this machine: atomically, keeping the old version
// until the new one has started, and putting it back when the new one does not start.
#include "platform/ExecutableInstaller.h"
#include "support/FileContents.h"
#include "support/SimWorld.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool write(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
        file.setPermissions(permissions);
}

// The owner's, group's and others' bits (Qt adds the current user's).
QFile::Permissions modeBits(const QString &path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
    QFile::ReadGroup | QFile::ExeGroup;

} // namespace

class ExecutableInstallerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void installsBesideAndRenamesOver();
    void oldVersionComesBackWhenTheNewOneDoesNotStart();
    void unreadableUpdateChangesNothing();
    void programThatCannotBeReplaced();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_program;
    QString m_update;
};

void ExecutableInstallerTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_program = m_folder->filePath(u"Tovali"_qs);
    m_update = m_folder->filePath(u"Tovali-1.2"_qs);
    QVERIFY(write(m_program, "old version", executable));
    QVERIFY(write(m_update, "new version", QFile::ReadOwner | QFile::WriteOwner));
}

void ExecutableInstallerTest::installsBesideAndRenamesOver()
{
    auto mac = simulatedMac("{}");
    ExecutableInstaller installer(mac->processes(), m_program);
    const Installation installation = installer.install(m_update, u"1.2"_qs);
    QCOMPARE(installation.outcome, Installation::Outcome::installed);
    QCOMPARE(fileContents(m_program), QByteArray("new version"));
    // The program keeps its own permissions, not the download's.
    QCOMPARE(modeBits(m_program), executable);
    QCOMPARE(fileContents(installer.backupPath()), QByteArray("old version"));
    QCOMPARE(fileContents(m_update), QByteArray("new version"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files),
             (QStringList{u"Tovali"_qs, u"Tovali-1.2"_qs, u"Tovali.previous"_qs}));

    QVERIFY(installer.relaunch().started);
    QCOMPARE(mac->journal(), QStringList{u"command "_qs + m_program});
    QVERIFY(!QFile::exists(installer.backupPath()));
}

void ExecutableInstallerTest::oldVersionComesBackWhenTheNewOneDoesNotStart()
{
    auto mac = simulatedMac(R"({"shellMissing": true})");
    ExecutableInstaller installer(mac->processes(), m_program);
    QCOMPARE(installer.install(m_update, u"1.2"_qs).outcome, Installation::Outcome::installed);
    const ProcessStart start = installer.relaunch();
    QVERIFY(!start.started);
    QVERIFY(!start.error.isEmpty());
    QCOMPARE(fileContents(m_program), QByteArray("old version"));
    QCOMPARE(modeBits(m_program), executable);
    QVERIFY(!QFile::exists(installer.backupPath()));
}

void ExecutableInstallerTest::unreadableUpdateChangesNothing()
{
    auto mac = simulatedMac("{}");
    ExecutableInstaller installer(mac->processes(), m_program);
    const Installation installation = installer.install(m_folder->filePath(u"missing"_qs), u"1.2"_qs);
    QCOMPARE(installation.outcome, Installation::Outcome::failed);
    QVERIFY(!installation.error.isEmpty());
    QCOMPARE(fileContents(m_program), QByteArray("old version"));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), (QStringList{u"Tovali"_qs, u"Tovali-1.2"_qs}));
}

void ExecutableInstallerTest::programThatCannotBeReplaced()
{
    auto mac = simulatedMac("{}");
    ExecutableInstaller installer(mac->processes(), m_folder->filePath(u"gone/Tovali"_qs));
    QCOMPARE(installer.install(m_update, u"1.2"_qs).outcome, Installation::Outcome::notWritable);
    QCOMPARE(fileContents(m_update), QByteArray("new version"));
}

QTEST_GUILESS_MAIN(ExecutableInstallerTest)
#include "tst_executableinstaller.moc"
