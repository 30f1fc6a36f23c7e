#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

#include <optional>

// The processes of this machine as /proc shows them (another root for tests).
class ProcessTable {
public:
    explicit ProcessTable(QString root = QStringLiteral("/proc"));

    // For every process that has children, its youngest child: in a terminal, the shell the
    // user last started.
    QHash<qint32, qint32> youngestChildren() const;
    // The folder a process works in; none when it is gone or not ours to read.
    std::optional<QString> workingFolder(qint32 pid) const;
    // The folder a terminal shows: that of its youngest child, the shell the user last
    // started, or, before its shell has started, its own, which the shell inherits.
    std::optional<QString> terminalFolder(qint32 terminal, const QHash<qint32, qint32> &youngestChildren) const;
    // The file name of the program a process runs; none when it is gone or not ours to read.
    std::optional<QString> programName(qint32 pid) const;
    // Every process id, in ascending order.
    QList<qint32> processIDs() const;

private:
    QString m_root;
};

// The folders terminals show, for the windows of one scan: the table's children are read once,
// and only when a terminal asks.
class TerminalFolders {
public:
    explicit TerminalFolders(const ProcessTable &processes)
        : m_processes(processes)
    {
    }

    // The folder the terminal process shows, as a document; none when it is unknown.
    std::optional<QUrl> shownBy(qint32 terminal);

private:
    const ProcessTable &m_processes;
    std::optional<QHash<qint32, qint32>> m_youngestChildren;
};
