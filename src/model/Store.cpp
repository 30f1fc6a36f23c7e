/*
 * Holds the layout in memory and keeps it in step with its file. Setters update the value, plan a
 * delayed save and emit a signal. m_known holds the bytes last read or written, and comparing the
 * file with it tells this store's own writes from foreign ones. Once watchFile has run, a foreign
 * change is either loaded or, if unsaved edits exist, raised as a conflict that blocks saving
 * until reloadFile or keepOwnVersion settles it. m_loading is set while values come from the file,
 * so that loading does not plan a save.
 */
#include "model/Store.h"

#include "core/Paths.h"
#include "model/LayoutJson.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSaveFile>
#include <QSet>

namespace {

// Each further change restarts this wait, so a burst of edits ends in one write.
constexpr qint64 saveDelayMs = 400;
// Writers replace a file in steps (write, rename); one look after they are done is enough.
constexpr qint64 checkDelayMs = 100;

Store *sharedStore = nullptr;

// Spaces and tabs only: a line break typed into a name is part of it.
QString trimmedName(const QString &name)
{
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isBlank(name[begin]))
        ++begin;
    while (end > begin && isBlank(name[end - 1]))
        --end;
    return name.mid(begin, end - begin);
}

// layout.json and "broken" give layout.broken.json beside it; a name without extension gets
// .broken.json.
QString besidePath(const QString &path, const QString &kind)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // The last dot counts, so "my.layout.json" gives "my.layout" as base. A leading dot alone is
    // no extension: ".layout" is kept whole.
    const QString base = dot > 0 ? name.left(dot) : name;
    return info.dir().filePath(base + u'.' + kind + QStringLiteral(".json"));
}

QString backupPath(const QString &path)
{
    return besidePath(path, QStringLiteral("broken"));
}

// Keeps a copy of an unreadable layout before the next save replaces it. Failures are
// ignored: the copy is a courtesy, the layout itself is untouched.
void backUp(const QString &path)
{
    const QString backup = backupPath(path);
    // An older copy is replaced; a folder of that name is left alone rather than deleted.
    const QFileInfo existing(backup);
    // exists() follows links and is false for a dangling one, so links are asked for separately.
    // The old copy has to go first because QFile::copy does not overwrite.
    if (existing.exists() || existing.isSymLink()) {
        if (!existing.isDir() || existing.isSymLink())
            QFile::remove(backup);
    }
    QFile::copy(path, backup);
}

QString joinPath(const QString &folder, const QString &rest)
{
    return QDir::cleanPath(folder + u'/' + rest);
}

} // namespace

Store::Store(Platform &platform, QString fileURL)
    : m_platform(platform)
    , m_fileURL(std::move(fileURL))
{
}

Store::~Store() = default;

Store &Store::createShared(Platform &platform, QString fileURL, qsizetype desktopCount)
{
    if (sharedStore)
        qFatal("Store::createShared() was called twice: there is one store per process");
    // Never destroyed: it lives as long as the process.
    sharedStore = new Store(platform, std::move(fileURL));
    sharedStore->load(desktopCount);
    return *sharedStore;
}

std::optional<QString> Store::layoutArgument(const QStringList &arguments, const QString &home)
{
    const qsizetype option = arguments.indexOf(QStringLiteral("--layout"));
    // An option at the very end has no value and is treated as not given. Of several, the first
    // one counts.
    if (option < 0 || option + 1 >= arguments.size())
        return std::nullopt;
    return Paths::absoluteKeepingParents(Paths::expandTilde(arguments[option + 1], home));
}

QString Store::layoutFileURL(const QStringList &arguments, Platform &platform)
{
    if (const auto named = layoutArgument(arguments, platform.folders().home()))
        return *named;
    // The process id gives each test process a folder of its own: process 812 uses
    // TovaliTests-812/layout.json under the temporary folder.
    if (qEnvironmentVariableIsSet("XCTestConfigurationFilePath")) {
        const QString folder =
            QStringLiteral("TovaliTests-") + QString::number(platform.processes().currentProcessID());
        return joinPath(platform.folders().temporary(), folder + QStringLiteral("/layout.json"));
    }
    return joinPath(platform.folders().applicationSupport(), QStringLiteral("Tovali/layout.json"));
}

QString Store::backupURL() const
{
    return backupPath(m_fileURL);
}

QString Store::conflictBackupURL() const
{
    return besidePath(m_fileURL, QStringLiteral("backup"));
}

QString Store::readError(const QString &reason) const
{
    return QStringLiteral("Couldn't read ") + QFileInfo(m_fileURL).fileName() + QStringLiteral(": ") + reason;
}

// The signal goes out at once, while the file follows after the save delay.
void Store::setDesktops(const QList<DesktopConfig> &desktops)
{
    m_desktops = desktops;
    scheduleSave();
    emit desktopsChanged();
}

void Store::setSettings(const AppSettings &settings)
{
    m_settings = settings;
    scheduleSave();
    emit settingsChanged();
}

void Store::setLoadError(const std::optional<QString> &error)
{
    m_loadError = error;
    emit loadErrorChanged();
}

void Store::setSaveError(const std::optional<QString> &error)
{
    if (error == m_saveError)
        return;
    m_saveError = error;
    emit saveErrorChanged();
}

void Store::setConflict(bool conflict)
{
    if (conflict == m_conflict)
        return;
    m_conflict = conflict;
    emit fileConflictChanged();
}

std::optional<QByteArray> Store::readFile() const
{
    QFile file(m_fileURL);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // A failed read counts as no file, which is different from an empty byte array for an empty
    // file.
    return file.error() == QFileDevice::NoError ? std::optional(bytes) : std::nullopt;
}

void Store::watchFile()
{
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // Writers that replace the file put a new one in its place: the folder tells of that.
    m_watcher->addPath(QFileInfo(m_fileURL).absolutePath());
    if (QFileInfo::exists(m_fileURL))
        m_watcher->addPath(m_fileURL);
    const auto changed = [this] {
        // Restarting the timer folds a series of notifications into one check. The QPointer covers
        // a callback that fires after the store is gone.
        m_checkWork.cancel();
        m_checkWork = m_platform.clock().callAfter(checkDelayMs, [store = QPointer<Store>(this)] {
            if (store)
                store->checkFile();
        });
    };
    connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, changed);
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, changed);
}

void Store::checkFile()
{
    // The watcher drops a file that is removed or replaced, so the new one at the same path has to
    // be added again.
    if (m_watcher && QFileInfo::exists(m_fileURL) && !m_watcher->files().contains(m_fileURL))
        m_watcher->addPath(m_fileURL);
    const std::optional<QByteArray> bytes = readFile();
    // This store's own save also triggers the watcher; its bytes equal m_known and end the check
    // here. An open conflict waits for the user's decision.
    if (bytes == m_known || m_conflict)
        return;
    // Edits of this store's own wait to be saved: the user decides which version stays.
    if (hasPendingSave() || m_saveError) {
        // The planned save is dropped because the user now has to choose between the versions.
        m_saveWork.cancel();
        setConflict(true);
        return;
    }
    // Gone: the next save writes it again.
    if (!bytes) {
        // With m_known empty, save finds a missing file equal to what it expects and writes
        // without raising a conflict.
        m_known.reset();
        return;
    }
    // When decoding fails, m_known keeps the older bytes. A save made meanwhile therefore sees a
    // difference and raises a conflict instead of replacing the other program's text.
    const LayoutDecoding decoded = decodeLayout(*bytes);
    if (!decoded.layout) {
        // Maybe half-way through someone's edit; this store's version stays until it reads.
        setLoadError(readError(decoded.error));
        return;
    }
    // Keeps the setters below from planning a save of what was just read.
    m_loading = true;
    setDesktops(decoded.layout->desktops);
    setSettings(decoded.layout->settings);
    setLoadError(std::nullopt);
    m_loading = false;
    m_known = bytes;
}

// QSaveFile replaces the earlier copy only on commit, so a failed open or short write leaves that
// copy as it was.
void Store::setAside(const QByteArray &bytes)
{
    QSaveFile backup(conflictBackupURL());
    if (backup.open(QIODevice::WriteOnly) && backup.write(bytes) == bytes.size())
        backup.commit();
}

void Store::reloadFile()
{
    // The version in memory is written out first, because load is about to replace it.
    setAside(encodeLayout({m_desktops, m_settings}));
    m_saveWork.cancel();
    setSaveError(std::nullopt);
    setConflict(false);
    load(m_desktops.size());
}

void Store::keepOwnVersion()
{
    if (const std::optional<QByteArray> theirs = readFile()) {
        setAside(*theirs);
        // Taking the other version's bytes as known, and clearing the conflict below, is what lets
        // save pass its check. A further change in between would still be caught there.
        m_known = theirs;
    } else {
        m_known.reset();
    }
    setConflict(false);
    save();
}

void Store::load(qsizetype desktopCount)
{
    m_loading = true;
    QFile file(m_fileURL);
    QByteArray bytes;
    bool readable = file.open(QIODevice::ReadOnly);
    if (readable) {
        bytes = file.readAll();
        readable = file.error() == QFileDevice::NoError;
    }

    // Readable bytes are recorded even if they turn out not to be a layout, so the next save may
    // replace them; backUp has copied the file by then.
    m_known = readable ? std::optional(bytes) : std::nullopt;
    if (!readable) {
        QList<DesktopConfig> desktops;
        // At least one desktop is made: a count of 0 still gives "Desktop 1". As m_loading is set,
        // these defaults reach the file only with a later save.
        for (qint64 number = 1; number <= std::max<qsizetype>(desktopCount, 1); ++number)
            desktops.append({QUuid::createUuid(), defaultDesktopName(number), {}});
        setDesktops(desktops);
    } else if (const LayoutDecoding decoded = decodeLayout(bytes); !decoded.layout) {
        // The desktops and settings in memory stay as they were; only the error is set.
        setLoadError(readError(decoded.error));
        backUp(m_fileURL);
    } else {
        setDesktops(decoded.layout->desktops);
        setSettings(decoded.layout->settings);
        setLoadError(std::nullopt);
    }
    m_loading = false;
}

void Store::scheduleSave()
{
    if (m_loading)
        return;
    m_saveWork.cancel();
    m_saveWork = m_platform.clock().callAfter(saveDelayMs, [store = QPointer<Store>(this)] {
        if (store)
            store->save();
    });
}

std::optional<QString> Store::save()
{
    // Saving directly makes a planned save redundant.
    m_saveWork.cancel();
    // A change made elsewhere since this store last read or wrote the file is not written over.
    if (m_watcher && (m_conflict || readFile() != m_known)) {
        // The comparison is made only once the file is being watched. Nothing is written, and the
        // edits stay in memory.
        setConflict(true);
        return QStringLiteral("the file was changed by another program");
    }
    const QByteArray bytes = encodeLayout({m_desktops, m_settings});
    // A failure here shows up as the write's failure below.
    QDir().mkpath(QFileInfo(m_fileURL).absolutePath());
    QSaveFile file(m_fileURL);
    // The checks run in order, and commit comes only after a full write. Until then the old file
    // stays in place, so a failure leaves it intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        setSaveError(QStringLiteral("Couldn't save ") + QFileInfo(m_fileURL).fileName() + QStringLiteral(": ")
                     + file.errorString());
        return file.errorString();
    }
    // Recorded after the commit, so the watcher's notice of this write is recognised as the
    // store's own.
    m_known = bytes;
    setSaveError(std::nullopt);
    return std::nullopt;
}

QString Store::defaultDesktopName(qint64 number)
{
    return QStringLiteral("Desktop ") + QString::number(number);
}

QString Store::desktopName(qint64 number) const
{
    // Numbers count from 1, so desktop 3 is at index 2. A number outside the layout, or a name of
    // blanks only, gets the default name.
    if (number >= 1 && number <= m_desktops.size()) {
        const QString name = trimmedName(m_desktops[number - 1].name);
        if (!name.isEmpty())
            return name;
    }
    return defaultDesktopName(number);
}

// Only ever grows the layout. With two desktops and a count of 4 it adds "Desktop 3" and "Desktop
// 4" in a single change.
void Store::ensureLayoutDesktops(qsizetype count)
{
    if (m_desktops.size() >= count)
        return;
    QList<DesktopConfig> desktops = m_desktops;
    while (desktops.size() < count)
        desktops.append({QUuid::createUuid(), defaultDesktopName(desktops.size() + 1), {}});
    setDesktops(desktops);
}

void Store::applyCapture(const QList<QList<LaunchItem>> &lists, bool replace)
{
    // Makes sure that desktops[i] exists for every captured list. Desktops beyond the lists are
    // left alone.
    ensureLayoutDesktops(lists.size());
    QList<DesktopConfig> desktops = m_desktops;
    for (qsizetype i = 0; i < lists.size(); ++i) {
        QList<LaunchItem> &items = desktops[i].items;
        if (replace) {
            // An empty captured list clears the desktop in this mode; when adding, it changes
            // nothing.
            items = lists[i];
            continue;
        }
        // Keys from before the additions: two equal captured items are both added.
        QSet<QString> present;
        for (const LaunchItem &item : items)
            present.insert(itemKey(item));
        for (const LaunchItem &item : lists[i]) {
            // With A present and A, B, B captured, the desktop ends up with A, B, B.
            if (!present.contains(itemKey(item)))
                items.append(item);
        }
    }
    setDesktops(desktops);
}
