#pragma once

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// One application window as the scanner saw it. Its identity is the window-server id.
struct WindowInfo {
    quint32 id = 0;
    qint32 pid = 0;
    std::optional<QString> bundleID;
    // The application's localized name; "?" when it has none.
    QString appName;
    QString title;
    std::optional<QUrl> document;
    QRectF bounds;
    // The spaces that show the window; never empty in a scan result.
    QList<quint64> spaces;

    friend bool operator==(const WindowInfo &a, const WindowInfo &b) { return a.id == b.id; }
};

inline size_t qHash(const WindowInfo &window, size_t seed = 0) { return qHash(window.id, seed); }

// The processes behind an app's windows among those scanned.
inline QSet<qint32> processIDsOf(const QList<WindowInfo> &windows, const QString &bundleID)
{
    QSet<qint32> pids;
    for (const WindowInfo &window : windows) {
        if (window.bundleID == bundleID)
            pids.insert(window.pid);
    }
    return pids;
}
