/*
 * Keeps the parsed desktop entries in a file and decides whether they still hold.
 * DesktopEntrySources::now() condenses the state of the source files, folders and variables into a
 * hash and notes the newest change. store() saves that hash with the entries, and entries()
 * returns them only if the hash matches, the file is young enough and its content reads back
 * whole. Any doubt gives nullopt, which sends the caller back to parsing. The sources must be
 * taken before the parsing whose result is stored with them.
 */
#include "platform/linux/gio/DesktopEntryCache.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <glib.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr quint32 cacheMagic = 0x54564445; // "TVDE"
// entries() rejects a file with another number, so a change to the fields or their order needs a
// new one here.
constexpr quint32 cacheFormat = 1;
// Coarser than any file system's clock tick that matters (FAT's is two seconds).
constexpr qint64 settledNs = 2'000'000'000;
// Applications folders nest ids ("kde4/konsole.desktop" is "kde4-konsole"), never this deep.
constexpr int deepestFolder = 8;

// The modification time as one number: 3 s and 5 ns give 3000000005.
qint64 changeNs(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
}

class SourceHash {
public:
    // The closing zero byte keeps neighbouring texts apart: "ab" then "c" would otherwise hash
    // like "a" then "bc".
    void add(const QByteArray &text)
    {
        m_hash.addData(text);
        m_hash.addData(QByteArrayView("\0", 1));
    }
    void add(const QByteArray &name, const struct stat &status)
    {
        add(name + ' ' + QByteArray::number(quint64(status.st_ino)) + ' ' + QByteArray::number(qint64(status.st_size))
            + ' ' + QByteArray::number(changeNs(status)));
        newestChangeNs = std::max(newestChangeNs, changeNs(status));
    }
    // The folder's desktop files and subfolders, in name order, followed through links as GIO
    // follows them.
    void addFolder(int parent, const QByteArray &path, const QByteArray &prefix, int depth)
    {
        // Opened relative to the parent's descriptor, so a nested call needs just the subfolder's
        // name. A folder that is missing or unreadable adds nothing.
        const int folder = ::openat(parent, path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0)
            return;
        // On success the listing owns the descriptor, and closedir() closes it; on failure it must
        // be closed here.
        DIR *listing = ::fdopendir(folder);
        if (!listing) {
            ::close(folder);
            return;
        }
        QList<QByteArray> names;
        while (const dirent *entry = ::readdir(listing)) {
            if (entry->d_name[0] != '.')
                names.append(QByteArray(entry->d_name));
        }
        // readdir() promises no order, and the hash depends on order, so unsorted names could
        // change it with no file changed.
        std::sort(names.begin(), names.end());
        for (const QByteArray &name : std::as_const(names)) {
            struct stat status {};
            // Without AT_SYMLINK_NOFOLLOW this describes a link's target, so an edit to the target
            // shows; a dangling link is skipped.
            if (::fstatat(folder, name.constData(), &status, 0) != 0)
                continue;
            if (S_ISDIR(status.st_mode)) {
                // The limit also ends the descent when a linked folder leads back to one above it.
                if (depth < deepestFolder)
                    addFolder(folder, name, prefix + name + '/', depth + 1);
            } else if (name.endsWith(".desktop")) {
                add(prefix + name, status);
            }
        }
        ::closedir(listing);
    }
    QByteArray result() const { return m_hash.result(); }

    qint64 newestChangeNs = 0;

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// Field order and types must match read(), as the stream holds no field names.
void write(QDataStream &stream, const DesktopEntry &entry)
{
    stream << entry.id << entry.name << entry.path << entry.startupWMClass << entry.exec << entry.icon
           << entry.isTerminal << entry.shown;
}

void read(QDataStream &stream, DesktopEntry &entry)
{
    stream >> entry.id >> entry.name >> entry.path >> entry.startupWMClass >> entry.exec >> entry.icon
        >> entry.isTerminal >> entry.shown;
}

// Six strings of at least their length and two flags: a count no file of this size holds is
// damage, not a reason to ask for that much memory.
constexpr qint64 smallestEntryBytes = 6 * 4 + 2;

} // namespace

DesktopEntrySources DesktopEntrySources::now()
{
    SourceHash hash;
    for (const char *variable : {"XDG_CURRENT_DESKTOP", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "PATH"})
        hash.add(variable + QByteArray("=") + qgetenv(variable));

    // The folders in GIO's own order: an id found in an earlier one hides the later ones.
    QList<QByteArray> dataFolders{QByteArray(g_get_user_data_dir())};
    for (const char *const *folder = g_get_system_data_dirs(); *folder; ++folder)
        dataFolders.append(QByteArray(*folder));
    for (const QByteArray &folder : std::as_const(dataFolders)) {
        // The folder's name is hashed even if it has no applications folder, so adding, dropping
        // or reordering data folders changes the result.
        hash.add("applications " + folder);
        hash.addFolder(AT_FDCWD, folder + "/applications", {}, 0);
    }
    const QByteArray path = qgetenv("PATH");
    // An empty element of PATH stands for the current folder, hence the "." below.
    for (const QByteArray &folder : (path.isEmpty() ? QByteArray("/bin:/usr/bin:.") : path).split(':')) {
        struct stat status {};
        // Adding or removing a program changes its folder's modification time, which is enough to
        // notice a TryExec program that comes or goes.
        if (::stat(folder.isEmpty() ? "." : folder.constData(), &status) == 0)
            hash.add("programs " + folder, status);
    }
    return {hash.result(), hash.newestChangeNs};
}

DesktopEntryCache::DesktopEntryCache(QString file)
    : m_file(std::move(file))
{
}

QString DesktopEntryCache::defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/tovali/desktop-entries");
}

std::optional<QList<DesktopEntry>> DesktopEntryCache::entries(const DesktopEntrySources &sources) const
{
    struct stat status {};
    // With the newest change at 10 s, the cache file must date from 12 s or later. One written at
    // 11 s is refused, even if its hash matches.
    if (::stat(QFile::encodeName(m_file).constData(), &status) != 0
        || changeNs(status) < sources.newestChangeNs + settledNs)
        return std::nullopt;
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream stream(&file);
    // Must be the version store() sets, or the same bytes could be read differently.
    stream.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, format = 0;
    QByteArray fingerprint;
    QList<DesktopEntry> entries;
    stream >> magic >> format;
    if (magic != cacheMagic || format != cacheFormat)
        return std::nullopt;
    stream >> fingerprint;
    if (fingerprint != sources.fingerprint)
        return std::nullopt;
    quint32 count = 0;
    stream >> count;
    // Checked before the resize below: an entry takes at least 26 bytes, so a count of 1000 in a
    // file under 26000 bytes is refused.
    if (stream.status() != QDataStream::Ok || qint64(count) * smallestEntryBytes > file.size())
        return std::nullopt;
    entries.resize(count);
    for (DesktopEntry &entry : entries)
        read(stream, entry);
    // Bytes left over mean that the count and the content disagree, so the whole file is dropped.
    if (stream.status() != QDataStream::Ok || !stream.atEnd())
        return std::nullopt;
    return entries;
}

void DesktopEntryCache::store(const DesktopEntrySources &sources, const QList<DesktopEntry> &entries) const
{
    QDir().mkpath(QFileInfo(m_file).path());
    QSaveFile file(m_file);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << cacheMagic << cacheFormat << sources.fingerprint << quint32(entries.size());
    for (const DesktopEntry &entry : entries)
        write(stream, entry);
    // Without commit() QSaveFile discards what was written, and an earlier cache file stays in
    // place.
    if (stream.status() == QDataStream::Ok)
        file.commit();
}
