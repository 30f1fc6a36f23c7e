/*
 * Reads process facts from a /proc-like folder: ids from the folder names, parent and start time
 * from stat, working folder and program from the cwd and exe links. To find the folder a terminal
 * shows, youngestChildren() maps parents to their last started child, and terminalFolder() looks
 * up that child's working folder. TerminalFolders keeps one such map for its lifetime. A process
 * may end between two reads, so a failed read means "unknown" and not an error.
 */
#include "platform/linux/ProcessTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

struct Stat {
    qint32 parent = 0;
    quint64 startTime = 0;
};

// "pid (name) state ppid … starttime …": the name may hold spaces and parentheses, so the
// fields are counted from the last ")". The parent is field 4, the start time field 22.
std::optional<Stat> readStat(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    // For "7 (a) b) S 1 …" the text after the last parenthesis splits into "S", "1" and so on.
    // Field n is thus at index n - 3: the parent at 1, the start time at 19.
    const QList<QByteArray> fields = text.mid(nameEnd + 1).simplified().split(' ');
    // fields[0] is field 3 (the state).
    if (fields.size() < 20)
        return std::nullopt;
    bool parentOK = false;
    bool startOK = false;
    const Stat stat{fields[1].toInt(&parentOK), fields[19].toULongLong(&startOK)};
    if (!parentOK || !startOK)
        return std::nullopt;
    return stat;
}

std::optional<QString> linkTarget(const QString &path)
{
    const QString target = QFileInfo(path).symLinkTarget();
    if (target.isEmpty())
        return std::nullopt;
    return target;
}

} // namespace

ProcessTable::ProcessTable(QString root)
    : m_root(std::move(root))
{
}

QList<qint32> ProcessTable::processIDs() const
{
    QList<qint32> pids;
    for (const QString &name : QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const qint32 pid = name.toInt(&isNumber);
        if (isNumber && pid > 0)
            pids.append(pid);
    }
    // The folder listing is ordered by name, which puts "10" before "9". youngestChildren() relies
    // on numeric order to settle ties.
    std::sort(pids.begin(), pids.end());
    return pids;
}

QHash<qint32, qint32> ProcessTable::youngestChildren() const
{
    struct Child {
        qint32 pid;
        quint64 startTime;
    };
    QHash<qint32, Child> youngest;
    for (const qint32 pid : processIDs()) {
        const auto stat = readStat(m_root + u'/' + QString::number(pid) + QStringLiteral("/stat"));
        // Skips processes that ended since the listing, and those without a parent, whose parent
        // id is 0.
        if (!stat || stat->parent <= 0)
            continue;
        // With children 50 and 60 both started at tick 900, 60 is visited second and replaces 50;
        // a later pid 70 started at tick 800 would not.
        const auto known = youngest.constFind(stat->parent);
        // Started in the same clock tick: the higher pid came later.
        if (known == youngest.cend() || stat->startTime >= known->startTime)
            youngest.insert(stat->parent, {pid, stat->startTime});
    }
    QHash<qint32, qint32> children;
    for (auto it = youngest.cbegin(); it != youngest.cend(); ++it)
        children.insert(it.key(), it->pid);
    return children;
}

std::optional<QString> ProcessTable::terminalFolder(qint32 terminal,
                                                   const QHash<qint32, qint32> &youngestChildren) const
{
    // A terminal without children isn't in the map, so its own pid is the fallback.
    return workingFolder(youngestChildren.value(terminal, terminal));
}

std::optional<QString> ProcessTable::workingFolder(qint32 pid) const
{
    return linkTarget(m_root + u'/' + QString::number(pid) + QStringLiteral("/cwd"));
}

std::optional<QString> ProcessTable::programName(qint32 pid) const
{
    const auto program = linkTarget(m_root + u'/' + QString::number(pid) + QStringLiteral("/exe"));
    if (!program)
        return std::nullopt;
    return QFileInfo(*program).fileName();
}

std::optional<QUrl> TerminalFolders::shownBy(qint32 terminal)
{
    if (terminal <= 0)
        return std::nullopt;
    // An empty map counts as read too, so the process table is walked once even if it yields no
    // children.
    if (!m_youngestChildren)
        m_youngestChildren = m_processes.youngestChildren();
    const auto folder = m_processes.terminalFolder(terminal, *m_youngestChildren);
    return folder ? std::optional(QUrl::fromLocalFile(*folder)) : std::nullopt;
}
