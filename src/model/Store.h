#pragma once

#include "core/Clock.h"
#include "model/Layout.h"

#include <QObject>
#include <QStringList>

#include <optional>

class Platform;

// The one owner of the live layout: reads the layout file once, publishes the desktops and
// settings, and writes every change back 0.4 s after the last one.
class Store : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<DesktopConfig> desktops READ desktops WRITE setDesktops NOTIFY desktopsChanged)
    Q_PROPERTY(AppSettings settings READ settings WRITE setSettings NOTIFY settingsChanged)

public:
    Store(Platform &platform, QString fileURL);

    // The process-wide store; createShared() makes it once, at start.
    static Store &shared();
    static Store &createShared(Platform &platform, QString fileURL, qsizetype desktopCount);

    // "--layout <file>" (the first one, "~" expanded, relative to the current folder), else the
    // test host's per-process file, else Tovali/layout.json in the application data folder.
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
    bool isLoading() const { return m_loading; }
    bool hasPendingSave() const { return m_saveWork.isPending(); }

    // Reads the file; a missing one gives desktopCount default desktops (at least one).
    void load(qsizetype desktopCount);
    void scheduleSave();
    // Writes the file now, atomically. Returns why it failed, or nothing on success.
    std::optional<QString> save();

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

private:
    void setLoadError(const std::optional<QString> &error);
    void setSaveError(const std::optional<QString> &error);

    Platform &m_platform;
    QString m_fileURL;
    QList<DesktopConfig> m_desktops;
    AppSettings m_settings;
    std::optional<QString> m_loadError;
    std::optional<QString> m_saveError;
    PendingCall m_saveWork;
    bool m_loading = false;
};
