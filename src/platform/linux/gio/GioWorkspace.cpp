/*
 * Answers questions about desktop apps and opens things in them, treating a path that ends in
 * .desktop as an entry and other paths as plain programs or files. Lookups go through
 * DesktopEntries, while GIO chooses default apps and launches entries; plain programs start
 * through m_processes. openURL finds an app and hands over to openURLs, and revealFile falls back
 * on openURL with the enclosing folder. Running apps come from the process table, matched by
 * program name against the installed entries.
 */
#include "platform/linux/gio/GioWorkspace.h"

#include "platform/linux/DesktopEntries.h"
#include "platform/linux/gio/Gio.h"
#include "platform/linux/SessionBus.h"
#include "platform/Processes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool isDesktopFile(const QString &path)
{
    return path.endsWith(QStringLiteral(".desktop"));
}

// The app the system opens url with; null when it has none.
GOwned<GAppInfo> defaultApp(const QUrl &url)
{
    // Anything but a local file is matched by scheme alone, so an https address gets the app
    // registered for "https" whatever it points to.
    if (!url.isLocalFile())
        return GOwned<GAppInfo>(g_app_info_get_default_for_uri_scheme(url.scheme().toUtf8().constData()));
    const QByteArray path = url.toLocalFile().toUtf8();
    const GOwned<GFile> file(g_file_new_for_path(path.constData()));
    const GOwned<GFileInfo> info(g_file_query_info(file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                                   G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // The type belongs to info while a guessed one is newly allocated, so the known one is
    // duplicated and g_free fits both cases. The guess sees only the file name, no contents, so a
    // file that is missing or can't be queried still gets a type.
    const char *known = info ? g_file_info_get_content_type(info.get()) : nullptr;
    char *type = known ? g_strdup(known) : g_content_type_guess(path.constData(), nullptr, 0, nullptr);
    GOwned<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
    g_free(type);
    return app;
}

// Launched apps write to the null device, not into Tovali's output.
void launch(GDesktopAppInfo *app, const QList<QUrl> &urls)
{
    // The list owns its duplicated strings until the end of the function, where g_list_free_full
    // releases both nodes and strings.
    GList *uris = nullptr;
    for (const QUrl &url : urls)
        uris = g_list_append(uris, g_strdup(url.toEncoded().constData()));
    const GOwned<GAppLaunchContext> context(g_app_launch_context_new());
    // The variable is removed from the launched app's environment only; this process keeps its
    // own.
    if (SessionBus::autolaunchPrevented())
        g_app_launch_context_unsetenv(context.get(), "DBUS_SESSION_BUS_ADDRESS");
    // One descriptor serves as the child's input, output and error, and is closed here after the
    // launch. If the open fails, -1 is passed on, which GIO takes as no descriptor given, and the
    // launch goes ahead.
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    g_desktop_app_info_launch_uris_as_manager_with_fds(app, uris, context.get(), G_SPAWN_SEARCH_PATH, nullptr,
                                                       nullptr, nullptr, nullptr, null, null, null, nullptr);
    if (null >= 0)
        close(null);
    g_list_free_full(uris, g_free);
}

// The program name stands in for both window-class arguments, as a process list offers no class.
// Without a matching entry there is no result, and the caller decides whether a bare program
// counts.
std::optional<RunningApplication> runningFrom(qint32 pid, const QString &program,
                                              const QList<DesktopEntry> &entries)
{
    const auto entry = entryForWindowClass(entries, program, program);
    if (!entry)
        return std::nullopt;
    return RunningApplication{pid, entry->id, entry->name, ActivationPolicy::regular, std::nullopt};
}

} // namespace

GioWorkspace::GioWorkspace(Processes &processes)
    : m_processes(processes)
{
}

std::optional<QString> GioWorkspace::applicationPath(const QString &bundleID)
{
    if (const auto entry = DesktopEntries::withID(bundleID))
        return entry->path;
    // Past the entry lookup, an id has to be a bare program name. findExecutable would accept an
    // absolute path as it stands, so a slash is refused here.
    if (bundleID.isEmpty() || bundleID.contains(u'/'))
        return std::nullopt;
    const QString program = QStandardPaths::findExecutable(bundleID);
    if (program.isEmpty())
        return std::nullopt;
    return program;
}

std::optional<QString> GioWorkspace::applicationToOpen(const QUrl &url)
{
    const GOwned<GAppInfo> app = defaultApp(url);
    if (!app || !G_IS_DESKTOP_APP_INFO(app.get()))
        return std::nullopt;
    return fromUtf8(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app.get())));
}

std::optional<QString> GioWorkspace::bundleIdentifier(const QString &appPath)
{
    if (isDesktopFile(appPath)) {
        if (const auto entry = DesktopEntries::atPath(appPath))
            return entry->id;
        return std::nullopt;
    }
    // Counterpart of the program branch in applicationPath: /usr/bin/htop gives the id "htop",
    // which leads back to that file when PATH finds it first. Directories usually carry the
    // execute bit, so isFile is needed to rule them out.
    const QFileInfo program(appPath);
    if (!program.isFile() || !program.isExecutable())
        return std::nullopt;
    return program.fileName();
}

QString GioWorkspace::displayName(const QString &path)
{
    // An entry that can't be loaded falls through and is named like an ordinary file, so the
    // result is its file name with the suffix.
    if (isDesktopFile(path)) {
        if (const auto entry = DesktopEntries::atPath(path))
            return entry->name;
    }
    return QFileInfo(path).fileName();
}

QStringList GioWorkspace::iconNames(const QString &path)
{
    if (isDesktopFile(path)) {
        if (const auto entry = DesktopEntries::atPath(path)) {
            // An absolute icon is an image file and stands alone. A theme name may be missing from
            // the current theme, so a generic name follows it as second choice.
            if (QFileInfo(entry->icon).isAbsolute())
                return {entry->icon};
            return {entry->icon, QStringLiteral("application-x-executable")};
        }
    }
    const QFileInfo file(path);
    // Folders are tested before the execute bit, which they usually have too; in the other order
    // they would get the program icon.
    if (file.isDir())
        return {QStringLiteral("folder")};
    return {file.isExecutable() ? QStringLiteral("application-x-executable") : QStringLiteral("text-x-generic")};
}

QList<InstalledApplication> GioWorkspace::installedApplications()
{
    QList<InstalledApplication> apps;
    for (const DesktopEntry &entry : DesktopEntries::installed()) {
        if (entry.shown)
            apps.append({entry.id, entry.name, entry.path});
    }
    // Apps with equal names keep the order in which DesktopEntries lists them.
    std::stable_sort(apps.begin(), apps.end(), [](const auto &a, const auto &b) {
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return apps;
}

void GioWorkspace::openURLs(const QList<QUrl> &urls, const QString &appPath, const OpenConfiguration &)
{
    // Programs get local files as plain paths and other addresses as URL text, and start in the
    // home directory.
    if (!isDesktopFile(appPath)) {
        QStringList arguments;
        for (const QUrl &url : urls)
            arguments.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
        m_processes.startDetached({appPath, arguments, QDir::homePath(), true});
        return;
    }
    // A terminal opens a folder by working in it; handed the folder as a file, most would
    // run it as a command or refuse it.
    const bool oneFolder = urls.size() == 1 && urls.first().isLocalFile()
                           && QFileInfo(urls.first().toLocalFile()).isDir();
    // The entry is loaded only for a single local folder. A terminal then starts without arguments
    // for the folder, which becomes its working directory instead; other apps go on to the GIO
    // launch below. An Exec line that yields no command starts nothing.
    if (const auto entry = oneFolder ? DesktopEntries::atPath(appPath) : std::nullopt; entry && entry->isTerminal) {
        const QStringList command = commandFromExec(entry->exec);
        if (!command.isEmpty())
            m_processes.startDetached({command.first(), command.mid(1), urls.first().toLocalFile(), true});
        return;
    }
    const GOwned<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(appPath.toUtf8().constData()));
    if (app)
        launch(app.get(), urls);
}

void GioWorkspace::openURL(const QUrl &url, const OpenConfiguration &configuration)
{
    // Without a default app that has a desktop entry, nothing is opened.
    if (const auto app = applicationToOpen(url))
        openURLs({url}, *app, configuration);
}

void GioWorkspace::openApplication(const QString &appPath, const OpenConfiguration &)
{
    if (!isDesktopFile(appPath)) {
        m_processes.startDetached({appPath, {}, QDir::homePath(), true});
        return;
    }
    // Same launch as in openURLs, with an empty list of addresses. A desktop file that GIO can't
    // load gives null, and nothing starts.
    const GOwned<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(appPath.toUtf8().constData()));
    if (app)
        launch(app.get(), {});
}

void GioWorkspace::revealFile(const QString &path)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openURL(folder, {});
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // The call doesn't block: revealFile returns before the file manager answers, and an error
    // reply opens the folder later. The watcher has no parent, so it has to delete itself once the
    // answer is in.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, folder](QDBusPendingCallWatcher *answer) {
                         if (answer->isError())
                             openURL(folder, {});
                         answer->deleteLater();
                     });
}

QList<RunningApplication> GioWorkspace::runningApplications()
{
    // The entries are fetched once for the whole scan rather than for each process. A process
    // whose program name can't be read is left out.
    const QList<DesktopEntry> entries = DesktopEntries::installed();
    QList<RunningApplication> running;
    for (const qint32 pid : m_processTable.processIDs()) {
        if (const auto program = m_processTable.programName(pid)) {
            if (const auto app = runningFrom(pid, *program, entries))
                running.append(*app);
        }
    }
    return running;
}

std::optional<RunningApplication> GioWorkspace::runningApplication(qint32 pid)
{
    const auto program = m_processTable.programName(pid);
    if (!program)
        return std::nullopt;
    if (const auto app = runningFrom(pid, *program, DesktopEntries::installed()))
        return app;
    // Unlike the list above, a single lookup also reports a program without an entry, with no id
    // and the program's name as its name.
    return RunningApplication{pid, std::nullopt, *program, ActivationPolicy::regular, std::nullopt};
}

std::optional<RunningApplication> GioWorkspace::frontmostApplication()
{
    return std::nullopt;
}
