// Replacing the program's files on this machine: the command and the app's program together,
// each atomically, keeping the old version until the new one has started, and putting it back
// when the new one does not start.
#include "platform/ExecutableInstaller.h"
#include "support/FileContents.h"
#include "support/ProgramArchive.h"
#include "support/SimWorld.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// True only when all three steps worked: the file opened, the bytes were all taken and the
// permissions were set. An existing file is emptied first, as WriteOnly truncates.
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

// Mode 0750. It differs from the 0600 the download gets, so a test can tell whose permissions an
// installed program has.
constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
    QFile::ReadGroup | QFile::ExeGroup;

} // namespace

class ExecutableInstallerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void installsBothBesideAndRenamesOver();
    void oldVersionComesBackWhenTheNewOneDoesNotStart();
    void anUpdateThatIsNotBothProgramsChangesNothing_data();
    void anUpdateThatIsNotBothProgramsChangesNothing();
    void programThatCannotBeReplaced();

private:
    QList<ExecutableInstaller::InstalledFile> programs() const
    {
        // Pairs the member name looked for in the archive with the place where that program is
        // installed.
        return {{u"tovali"_qs, m_command}, {u"tovali-app"_qs, m_app}};
    }
    // Everything in the program's folder, but what the update was downloaded to.
    QStringList folderFiles() const
    {
        // Hidden files and folders are listed as well, so a leftover temporary one would show. The
        // expression drops the name update alone; update.part would stay.
        return QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)
               .filter(QRegularExpression(u"^(?!update$)"_qs));
    }

    // Held by pointer so that init() can put a new folder in its place, which deletes the old one
    // with its contents.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_command;
    QString m_app;
    QString m_update;
};

// Runs before each test function and each data row, so each starts from two old programs and one
// valid archive.
void ExecutableInstallerTest::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_command = m_folder->filePath(u"tovali"_qs);
    m_app = m_folder->filePath(u"tovali-app"_qs);
    m_update = m_folder->filePath(u"update"_qs);
    QVERIFY(write(m_command, "old command", executable));
    QVERIFY(write(m_app, "old app", executable));
    QVERIFY(write(m_update, programArchive({{u"tovali"_qs, "new command"}, {u"tovali-app"_qs, "new app"}}),
                  QFile::ReadOwner | QFile::WriteOwner));
}

void ExecutableInstallerTest::installsBothBesideAndRenamesOver()
{
    auto mac = simulatedMac("{}");
    ExecutableInstaller installer(mac->processes(), programs());
    const Installation installation = installer.install(m_update, u"1.2"_qs);
    QCOMPARE(installation.outcome, Installation::Outcome::installed);
    QCOMPARE(fileContents(m_command), QByteArray("new command"));
    QCOMPARE(fileContents(m_app), QByteArray("new app"));
    // The programs keep their own permissions, not the download's.
    QCOMPARE(modeBits(m_command), executable);
    QCOMPARE(modeBits(m_app), executable);
    QCOMPARE(fileContents(ExecutableInstaller::backupPath(m_command)), QByteArray("old command"));
    QCOMPARE(fileContents(ExecutableInstaller::backupPath(m_app)), QByteArray("old app"));
    // No temporary files may be left. A hyphen sorts before a full stop, which puts
    // tovali-app.previous ahead of tovali.previous.
    QCOMPARE(folderFiles(), (QStringList{u"tovali"_qs, u"tovali-app"_qs, u"tovali-app.previous"_qs,
                                         u"tovali.previous"_qs}));

    // The old versions are kept up to here: only a start that worked deletes them.
    QVERIFY(installer.relaunch().started);
    QCOMPARE(mac->journal(), QStringList{u"command "_qs + m_command});
    QCOMPARE(folderFiles(), (QStringList{u"tovali"_qs, u"tovali-app"_qs}));
}

void ExecutableInstallerTest::oldVersionComesBackWhenTheNewOneDoesNotStart()
{
    // Without a shell the start fails, while the installing before it still succeeds.
    auto mac = simulatedMac(R"({"shellMissing": true})");
    ExecutableInstaller installer(mac->processes(), programs());
    QCOMPARE(installer.install(m_update, u"1.2"_qs).outcome, Installation::Outcome::installed);
    const ProcessStart start = installer.relaunch();
    QVERIFY(!start.started);
    QVERIFY(!start.error.isEmpty());
    // relaunch() itself has put both programs back by now and used up the backups in doing so, as
    // the folder's contents show.
    QCOMPARE(fileContents(m_command), QByteArray("old command"));
    QCOMPARE(fileContents(m_app), QByteArray("old app"));
    QCOMPARE(modeBits(m_command), executable);
    QCOMPARE(folderFiles(), (QStringList{u"tovali"_qs, u"tovali-app"_qs}));
}

void ExecutableInstallerTest::anUpdateThatIsNotBothProgramsChangesNothing_data()
{
    QTest::addColumn<QByteArray>("update");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the escape.
    QTest::newRow("a lone executable") << QByteArray("\x7f" "ELF new command") << true;
    QTest::newRow("an archive without the app") << programArchive({{u"tovali"_qs, "new command"}}) << true;
    // Members elsewhere than the programs' names are never unpacked.
    QTest::newRow("an archive of other files")
        << programArchive({{u"tovali.previous"_qs, "planted"}, {u"other"_qs, "planted"}}) << true;
}

void ExecutableInstallerTest::anUpdateThatIsNotBothProgramsChangesNothing()
{
    QFETCH(QByteArray, update);
    QFETCH(bool, exists);
    // Removes the valid archive from init(); the row for a missing update leaves it at that.
    QFile::remove(m_update);
    if (exists)
        QVERIFY(write(m_update, update, QFile::ReadOwner | QFile::WriteOwner));
    auto mac = simulatedMac("{}");
    ExecutableInstaller installer(mac->processes(), programs());

    const Installation installation = installer.install(m_update, u"1.2"_qs);

    QCOMPARE(installation.outcome, Installation::Outcome::failed);
    QVERIFY(!installation.error.isEmpty());
    QCOMPARE(fileContents(m_command), QByteArray("old command"));
    QCOMPARE(fileContents(m_app), QByteArray("old app"));
    // Not even a backup or a half-written file may remain after a refusal.
    QCOMPARE(folderFiles(), (QStringList{u"tovali"_qs, u"tovali-app"_qs}));
}

void ExecutableInstallerTest::programThatCannotBeReplaced()
{
    auto mac = simulatedMac("{}");
    ExecutableInstaller installer(mac->processes(), {{u"tovali"_qs, m_command},
                                                     {u"tovali-app"_qs, m_folder->filePath(u"gone/tovali-app"_qs)}});
    // The second path lies in a folder that does not exist. The command comes first in the list
    // and could be replaced, but has to stay old, so the two succeed or fail together.
    QCOMPARE(installer.install(m_update, u"1.2"_qs).outcome, Installation::Outcome::notWritable);
    QCOMPARE(fileContents(m_command), QByteArray("old command"));
}

QTEST_GUILESS_MAIN(ExecutableInstallerTest)
#include "tst_executableinstaller.moc"
