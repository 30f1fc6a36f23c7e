/*
 * Checks how parents, working folders and program names are read from process folders that
 * FakeProc lays out in a temporary folder. A process has to be written with process() before
 * link() can add to its folder. youngestChildren() gives the map from parent to newest child, and
 * terminalFolder() takes that map to go from a terminal to its shell.
 */
#include "platform/linux/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Reading processes from a /proc of our own making.
class ProcessTableTest : public QObject {
    Q_OBJECT

private slots:
    void theYoungestChildIsTheShellLastStarted();
    void foldersAndProgramsOfProcesses();
    void aTerminalShowsItsShellsFolderOrItsOwnBeforeIt();
};

namespace {

// A /proc folder: stat files, and cwd and exe links where given.
class FakeProc {
public:
    FakeProc() { QVERIFY(m_root.isValid()); }
    QString root() const { return m_root.path(); }

    void process(qint32 pid, const QString &name, qint32 parent, quint64 startTime)
    {
        const QString folder = m_root.filePath(QString::number(pid));
        QDir().mkpath(folder);
        QFile stat(folder + "/stat");
        QVERIFY(stat.open(QIODevice::WriteOnly));
        // The fourth value is the parent and the twenty-second the start time; the pid fills the
        // group and session places too. A name must hold no marker such as %3, as the later arg
        // calls would fill it in.
        stat.write(QStringLiteral("%1 (%2) S %3 %1 %1 0 -1 4194304 0 0 0 0 0 0 0 0 20 0 1 0 %4 1000 200\n")
                       .arg(pid)
                       .arg(name)
                       .arg(parent)
                       .arg(startTime)
                       .toUtf8());
    }
    void link(qint32 pid, const QString &name, const QString &target)
    {
        QVERIFY(QFile::link(target, m_root.filePath(QString::number(pid) + u'/' + name)));
    }
    void file(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(m_root.filePath(path)).absolutePath());
        QFile file(m_root.filePath(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private:
    QTemporaryDir m_root;
};

} // namespace

void ProcessTableTest::theYoungestChildIsTheShellLastStarted()
{
    FakeProc proc;
    proc.process(100, "xterm", 1, 500);
    proc.process(210, "bash", 100, 600);
    // The name holds spaces and parentheses, so the fields after it can only be found from the
    // last closing one. Start time 700 beats the 600 of pid 210, though the pid is lower.
    proc.process(205, "a (very) odd name", 100, 700);
    proc.process(300, "xterm", 1, 800);
    proc.process(301, "zsh", 300, 900);
    // Started in the same tick: the higher pid came later.
    proc.process(302, "fish", 300, 900);
    proc.file("self/stat", "not a process folder");
    // Names 100 as its parent but ends before the start time, so it is passed over.
    proc.file("400/stat", "400 (cut short) S 100");

    const QHash<qint32, qint32> children = ProcessTable(proc.root()).youngestChildren();

    QCOMPARE(children.value(100), 205);
    QCOMPARE(children.value(300), 302);
    // Pids 100 and 300 are both children of 1, started at 500 and 800, so 300 wins.
    QCOMPARE(children.value(1), 300);
    QCOMPARE(children.size(), 3);
}

void ProcessTableTest::foldersAndProgramsOfProcesses()
{
    FakeProc proc;
    proc.process(210, "bash", 100, 600);
    proc.link(210, "cwd", "/home/me/code/site");
    proc.link(210, "exe", "/usr/bin/bash");
    const ProcessTable table(proc.root());

    QCOMPARE(table.workingFolder(210), "/home/me/code/site");
    QCOMPARE(table.programName(210), "bash");
    QCOMPARE(table.workingFolder(999), std::nullopt);
    QCOMPARE(table.programName(999), std::nullopt);
    QCOMPARE(table.processIDs(), QList<qint32>{210});
}

void ProcessTableTest::aTerminalShowsItsShellsFolderOrItsOwnBeforeIt()
{
    FakeProc proc;
    proc.process(100, "xterm", 1, 500);
    proc.link(100, "cwd", "/home/me/started-in");
    const ProcessTable table(proc.root());

    QCOMPARE(table.terminalFolder(100, table.youngestChildren()), "/home/me/started-in");

    // The table made before this has to see the new process, so the folder is read at each
    // question and not once.
    proc.process(210, "bash", 100, 600);
    proc.link(210, "cwd", "/home/me/moved-to");
    QCOMPARE(table.terminalFolder(100, table.youngestChildren()), "/home/me/moved-to");
}

QTEST_GUILESS_MAIN(ProcessTableTest)
#include "tst_processtable.moc"
