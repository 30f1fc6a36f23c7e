#include "platform/linux/DesktopEntries.h"

#include "platform/linux/Gio.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

const QString desktopSuffix = QStringLiteral(".desktop");

// "%f", "%U" and the like stand for what is opened; "%%" is a percent sign.
QString withoutFieldCodes(const QString &argument)
{
    QString plain;
    for (qsizetype i = 0; i < argument.size(); ++i) {
        if (argument[i] != u'%') {
            plain.append(argument[i]);
            continue;
        }
        if (i + 1 < argument.size() && argument[i + 1] == u'%')
            plain.append(u'%');
        ++i;
    }
    return plain;
}

QString programName(const DesktopEntry &entry)
{
    const QStringList command = commandFromExec(entry.exec);
    return command.isEmpty() ? QString() : QFileInfo(command.first()).fileName();
}

bool sameName(const QString &a, const QString &b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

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

QList<DesktopEntry> readInstalled()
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

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The installed entries, read once per process: each read parses every desktop file, and a
// scan asks for them again and again. GIO's app-info monitor tells when they change. It
// reports to the GLib context of the thread that made it, so it is made on the main thread,
// whose context Qt's event loop runs; until then every read is afresh.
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

QStringList commandFromExec(const QString &exec)
{
    int count = 0;
    char **arguments = nullptr;
    if (!g_shell_parse_argv(exec.toUtf8().constData(), &count, &arguments, nullptr))
        return {};
    QStringList command;
    for (int i = 0; i < count; ++i) {
        const QString argument = QString::fromUtf8(arguments[i]);
        const QString plain = withoutFieldCodes(argument);
        // An argument that was nothing but field codes goes away whole.
        if (plain.isEmpty() && !argument.isEmpty())
            continue;
        command.append(plain);
    }
    g_strfreev(arguments);
    return command;
}

QString execValue(const QStringList &command)
{
    QStringList arguments;
    for (const QString &argument : command) {
        QString quoted = QStringLiteral("\"");
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted.append(u'\\');
            quoted.append(c);
            // A lone "%" would start a field code.
            if (c == u'%')
                quoted.append(u'%');
        }
        arguments.append(quoted + u'"');
    }
    // Values of a desktop file are read with their escapes undone before the quoting is.
    QString value;
    for (const QChar c : arguments.join(u' ')) {
        switch (c.unicode()) {
        case u'\\':
            value.append(QStringLiteral("\\\\"));
            break;
        case u'\n':
            value.append(QStringLiteral("\\n"));
            break;
        case u'\r':
            value.append(QStringLiteral("\\r"));
            break;
        case u'\t':
            value.append(QStringLiteral("\\t"));
            break;
        default:
            value.append(c);
        }
    }
    return value;
}

std::optional<DesktopEntry> entryForWindowClass(const QList<DesktopEntry> &entries,
                                                const QString &instance, const QString &className)
{
    const auto lastPart = [](const QString &id) { return id.section(u'.', -1); };
    const std::function<bool(const DesktopEntry &)> rules[] = {
        [&](const DesktopEntry &e) { return !e.startupWMClass.isEmpty() && e.startupWMClass == className; },
        [&](const DesktopEntry &e) { return !e.startupWMClass.isEmpty() && e.startupWMClass == instance; },
        [&](const DesktopEntry &e) { return sameName(e.id, instance) || sameName(e.id, className); },
        [&](const DesktopEntry &e) {
            return sameName(lastPart(e.id), instance) || sameName(lastPart(e.id), className);
        },
        [&](const DesktopEntry &e) { return sameName(programName(e), instance); },
    };
    for (const auto &rule : rules) {
        for (const bool shown : {true, false}) {
            const auto found = std::find_if(entries.cbegin(), entries.cend(), [&](const DesktopEntry &e) {
                return e.shown == shown && rule(e);
            });
            if (found != entries.cend())
                return *found;
        }
    }
    return std::nullopt;
}

WindowApp appOfWindow(const QList<DesktopEntry> &entries, const QString &instance, const QString &className)
{
    if (const auto entry = entryForWindowClass(entries, instance, className))
        return {entry->id, entry->name, entry->isTerminal};
    WindowApp app;
    if (!instance.isEmpty())
        app.id = instance;
    app.name = className.isEmpty() ? QStringLiteral("?") : className;
    return app;
}

namespace DesktopEntries {

QList<DesktopEntry> installed()
{
    // Never destroyed: the monitor may report while the process ends.
    static auto *entries = new InstalledEntries;
    return entries->get();
}

std::optional<DesktopEntry> withID(const QString &id)
{
    if (id.isEmpty() || id.contains(u'/'))
        return std::nullopt;
    const GOwned<GDesktopAppInfo> info(g_desktop_app_info_new((id + desktopSuffix).toUtf8().constData()));
    if (!info)
        return std::nullopt;
    return entryFrom(info.get());
}

std::optional<DesktopEntry> atPath(const QString &path)
{
    for (const DesktopEntry &entry : installed()) {
        if (entry.path == path)
            return entry;
    }
    return std::nullopt;
}

} // namespace DesktopEntries
