#include "platform/linux/gio/GioLibrary.h"

#include "platform/linux/gio/DesktopEntryCache.h"
#include "platform/linux/gio/Gio.h"
#include "platform/linux/gio/GioWorkspace.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

DesktopEntry entryFrom(GDesktopAppInfo *info)
{
    GAppInfo *app = G_APP_INFO(info);
    DesktopEntry entry;
    entry.id = fromUtf8(g_app_info_get_id(app));
    if (entry.id.endsWith(desktopSuffix))
        entry.id.chop(desktopSuffix.size());
    entry.name = fromUtf8(g_app_info_get_name(app));
    entry.path = fromUtf8(g_desktop_app_info_get_filename(info));
    entry.startupWMClass = fromUtf8(g_desktop_app_info_get_startup_wm_class(info));
    entry.exec = fromUtf8(g_app_info_get_commandline(app));
    char *icon = g_desktop_app_info_get_string(info, "Icon");
    entry.icon = fromUtf8(icon);
    g_free(icon);
    entry.isTerminal = fromUtf8(g_desktop_app_info_get_categories(info))
                           .split(u';')
                           .contains(QStringLiteral("TerminalEmulator"));
    entry.shown = g_app_info_should_show(app);
    return entry;
}

QList<DesktopEntry> parseInstalled()
{
    QList<DesktopEntry> entries;
    GList *all = g_app_info_get_all();
    for (GList *link = all; link; link = link->next) {
        const GOwned<GAppInfo> info(G_APP_INFO(link->data));
        if (G_IS_DESKTOP_APP_INFO(info.get()))
            entries.append(entryFrom(G_DESKTOP_APP_INFO(info.get())));
    }
    g_list_free(all);
    std::sort(entries.begin(), entries.end(),
              [](const DesktopEntry &a, const DesktopEntry &b) { return a.id < b.id; });
    return entries;
}

// The sources are looked at before the files are parsed: a change meanwhile makes the cache
// stale, never wrong.
QList<DesktopEntry> readInstalled()
{
    const DesktopEntryCache cache;
    const DesktopEntrySources sources = DesktopEntrySources::now();
    if (auto kept = cache.entries(sources))
        return *std::move(kept);
    const QList<DesktopEntry> entries = parseInstalled();
    cache.store(sources, entries);
    return entries;
}

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The installed entries, read once per process: even from the cache, a read looks at every
// desktop file, and a scan asks for them again and again. GIO's app-info monitor tells when
// they change. It reports to the GLib context of the thread that made it, so it is made on the
// main thread, whose context Qt's event loop runs; until then every read is afresh.
class InstalledEntries {
public:
    QList<DesktopEntry> get()
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_monitor && onMainThread()) {
            m_monitor.reset(g_app_info_monitor_get());
            g_signal_connect(m_monitor.get(), "changed", G_CALLBACK(+[](GAppInfoMonitor *, gpointer self) {
                                 static_cast<InstalledEntries *>(self)->m_stale = true;
                             }),
                             this);
            m_stale = true;
        }
        if (!m_monitor)
            return readInstalled();
        if (m_stale.exchange(false))
            m_entries = readInstalled();
        return m_entries;
    }

private:
    QMutex m_mutex;
    GOwned<GAppInfoMonitor> m_monitor;
    std::atomic<bool> m_stale = false;
    QList<DesktopEntry> m_entries;
};

} // namespace

struct GioLibrary::Apps {
    InstalledEntries entries;
};

GioLibrary::GioLibrary()
    : m_apps(new Apps)
{
}

std::unique_ptr<Workspace> GioLibrary::workspace(Processes &processes)
{
    return std::make_unique<GioWorkspace>(processes);
}

QList<DesktopEntry> GioLibrary::installedApps()
{
    return m_apps->entries.get();
}

std::optional<DesktopEntry> GioLibrary::appWithID(const QString &id)
{
    if (id.isEmpty() || id.contains(u'/'))
        return std::nullopt;
    const GOwned<GDesktopAppInfo> info(g_desktop_app_info_new((id + desktopSuffix).toUtf8().constData()));
    if (!info)
        return std::nullopt;
    return entryFrom(info.get());
}
