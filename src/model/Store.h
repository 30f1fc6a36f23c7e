#pragma once

#include "core/Clock.h"
#include "model/Layout.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class Platform;
class QFileSystemWatcher;

// The one owner of the live layout: reads the layout file once, publishes the desktops and
// settings, and writes every change back 0.4 s after the last one.
class Store : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DesktopConfig> desktops READ desktops WRITE setDesktops NOTIFY desktopsChanged)
    Q_PROPERTY(AppSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)

public:
    Store(Platform &platform, QString fileURL);
    ~Store() override;

    // The process-wide store, made once, at start.
    static Store &createShared(Platform &platform, QString fileURL, qsizetype desktopCount);

    // The file "--layout <file>" names (the first one, "~" expanded, relative to the current
    // folder); none without the option.
    static std::optional<QString> layoutArgument(const QStringList &arguments, const QString &home);
    // layoutArgument, else the test host's per-process file, else Tovali/layout.json in the
    // application data folder.
    static QString layoutFileURL(const QStringList &arguments, Platform &platform);

    QList<DesktopConfig> desktops() const { return m_desktops; }
    void setDesktops(const QList<DesktopConfig> &desktops);
    AppSettings settings() const { return m_settings; }
    void setSettings(const AppSettings &settings);
    std::optional<QString> loadError() const { return m_loadError; }
    // Why the last save failed; none once a save succeeds. Changes not yet in the file are
    // kept in memory and go out with the next save.
    std::optional<QString> saveError() const { return m_saveError; }
    QString fileURL() const { return m_fileURL; }
    // Where an unreadable layout file is copied: layout.json gives layout.broken.json.
    QString backupURL() const;
    // Where the version the user set aside in a conflict is kept: layout.json gives
    // layout.backup.json.
    QString conflictBackupURL() const;
    bool isLoading() const { return m_loading; }
    bool hasPendingSave() const { return m_saveWork.isPending(); }

    // Reads the file; a missing one gives desktopCount default desktops (at least one).
    void load(qsizetype desktopCount);
    void scheduleSave();
    // Writes the file now, atomically. Returns why it failed, or nothing on success.
    std::optional<QString> save();

    // From now on, follows the file as other programs (commands run from a shell, editors,
    // sync tools) change it: a change is loaded while this store has no edit of its own
    // waiting to be saved; with one, neither is written over, and fileConflict tells so.
    void watchFile();
    // Looks at the file now, as a change notification does.
    void checkFile();
    bool fileConflict() const { return m_conflict; }
    // The two ways out of a conflict. Each keeps the version it drops beside the file.
    void reloadFile();
    void keepOwnVersion();

    // The stored name trimmed of spaces and tabs, else "Desktop N".
    QString desktopName(qint64 number) const;
    // "Desktop N": the name of a desktop nobody named.
    static QString defaultDesktopName(qint64 number);
    void ensureLayoutDesktops(qsizetype count);
    // One list per desktop, in order: replace each desktop's items, or add the new ones.
    void applyCapture(const QList<QList<LaunchItem>> &lists, bool replace);

signals:
    void desktopsChanged();
    void settingsChanged();
    void loadErrorChanged();
    void saveErrorChanged();
    void fileConflictChanged();

private:
    void setLoadError(const std::optional<QString> &error);
    void setSaveError(const std::optional<QString> &error);
    void setConflict(bool conflict);
    QString readError(const QString &reason) const;
    // The file's bytes, or none when it cannot be read.
    std::optional<QByteArray> readFile() const;
    void setAside(const QByteArray &bytes);

    Platform &m_platform;
    QString m_fileURL;
    QList<DesktopConfig> m_desktops;
    AppSettings m_settings;
    std::optional<QString> m_loadError;
    std::optional<QString> m_saveError;
    PendingCall m_saveWork;
    bool m_loading = false;
    // What the file held when this store last read or wrote it; none when it was missing.
    std::optional<QByteArray> m_known;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    PendingCall m_checkWork;
    bool m_conflict = false;
};
