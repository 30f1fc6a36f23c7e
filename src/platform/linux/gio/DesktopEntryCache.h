#pragma once

#include "platform/linux/DesktopEntries.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the installed entries are read from, as it is now: every desktop file under the
// applications folders (name, inode, size, time of change), the folders programs are found in
// (an entry whose TryExec program is missing is left out) and the variables that choose the
// folders, the desktop and the language.
struct DesktopEntrySources {
    QByteArray fingerprint;
    // The latest time of change among them, in nanoseconds since the epoch.
    qint64 newestChangeNs = 0;

    static DesktopEntrySources now();
};

// The installed entries as a run last read them, kept in the user's cache folder: parsing
// every desktop file costs a command more than all else it does. They count only while their
// sources are as they were, and only when they were written well after the newest change, so
// that a file rewritten within one tick of the file system's clock is not missed.
class DesktopEntryCache {
public:
    explicit DesktopEntryCache(QString file = defaultFile());

    std::optional<QList<DesktopEntry>> entries(const DesktopEntrySources &sources) const;
    // Never fails loudly: without the cache the next run reads the files again.
    void store(const DesktopEntrySources &sources, const QList<DesktopEntry> &entries) const;

    static QString defaultFile();

private:
    QString m_file;
};
