// Opening files, folders, web addresses and applications, launches and the windows they
// bring, and command lines.
#include "platform/sim/Engine.h"

#include "core/Clock.h"
#include "core/Paths.h"
#include "platform/sim/WorldRules.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace sim {

namespace {

// Paths are compared with this after QDir::cleanPath, so a trailing slash makes no difference. The
// engine opens Mission Control itself instead of launching a process for it.
const QString missionControlPath = QStringLiteral("/System/Applications/Mission Control.app");

// A trailing slash is enough, so a folder that is not on disk can still be named as one. Without
// it, Paths::isFolder decides.
bool isFolder(const QUrl &url)
{
    return url.path().endsWith(u'/') || Paths::isFolder(url.toLocalFile());
}

// The pattern "{name} - Notes" with the name "a.txt" gives "a.txt - Notes". An empty argument
// removes its placeholder.
QString fillTitle(const QString &pattern, const QString &name, const QString &host)
{
    QString title = pattern;
    title.replace(QStringLiteral("{name}"), name);
    title.replace(QStringLiteral("{host}"), host);
    return title;
}

bool sameDocument(const QString &a, const QString &b)
{
    const auto normal = [](const QString &text) {
        return QUrl(text).adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    };
    return normal(a) == normal(b);
}

// A command line as a shell would read it back.
QString shellQuoted(const QString &argument)
{
    // The pattern needs at least one character, so an empty argument is quoted as '' and stays
    // visible in the line.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./~-]+$"));
    if (plain.match(argument).hasMatch())
        return argument;
    QString quoted = argument;
    // A single quote cannot stand inside single quotes, so each one closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace

const App *Engine::defaultApp(const QUrl &url) const
{
    QString kind;
    // The kind is matched against each app's opens list: "folder", a lower-case last suffix such
    // as ".gz" for a.tar.gz, or a scheme such as "https:". The first app in the world's order that
    // lists it wins.
    if (url.isLocalFile())
        kind = isFolder(url) ? QStringLiteral("folder")
                             : u'.' + QFileInfo(url.toLocalFile()).suffix().toLower();
    else
        kind = url.scheme().toLower() + u':';
    for (const App &app : world.apps)
        for (const QString &opens : app.opens)
            if (opens.compare(kind, Qt::CaseInsensitive) == 0)
                return &app;
    return nullptr;
}

void Engine::openURLs(const QList<QUrl> &urls, const std::optional<QString> &appPath)
{
    for (const QUrl &url : urls) {
        const QString path = url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
        // With no app chosen, the location of an installed app is launched, not opened as a
        // document. When the caller names an app, the same location goes to that app like any
        // other file.
        if (!appPath && url.isLocalFile() && (path == missionControlPath || appAtPath(path))) {
            openApplication(path);
            continue;
        }
        const App *app = appPath ? appAtPath(*appPath) : defaultApp(url);
        const QString shown = url.toString();
        if (!app) {
            journal(QStringLiteral("open %1: no application to open it").arg(shown));
            // One address that nothing opens does not stop the ones after it.
            continue;
        }
        journal(QStringLiteral("open %1 with %2").arg(shown, app->bundleID));
        openDocument(*app, url);
    }
}

void Engine::openDocument(const App &app, const QUrl &url)
{
    QString title;
    std::optional<QString> document;
    if (url.isLocalFile()) {
        const bool folder = isFolder(url);
        const QString path = QDir::cleanPath(url.toLocalFile());
        // cleanPath has dropped any trailing slash, so fileName gives a folder's own name. The
        // root would give an empty name and is therefore kept as "/".
        const QString name = path == QStringLiteral("/") ? path : QFileInfo(path).fileName();
        title = fillTitle(app.documentTitle.value_or(QStringLiteral("{name}")), name, {});
        QString documentURL = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        if (folder && !documentURL.endsWith(u'/'))
            documentURL += u'/';
        // Without a document, openWindow cannot recognise a repeated opening, so such an app gets
        // a new window each time.
        if (app.showsDocument)
            document = documentURL;
    } else {
        title = fillTitle(app.documentTitle.value_or(QStringLiteral("{host}")), {}, url.host());
    }
    // The callback runs later, when the installed apps may have changed, so it holds copies and
    // not the app reference.
    const QString bundleID = app.bundleID;
    whenRunning(bundleID, app.windowMs, [this, bundleID, title, document](qint32 pid) {
        openWindow(pid, bundleID, title, document);
    });
}

void Engine::openApplication(const QString &appPath)
{
    if (QDir::cleanPath(appPath) == missionControlPath) {
        journal(QStringLiteral("open Mission Control"));
        openMissionControl();
        return;
    }
    const App *app = appAtPath(appPath);
    if (!app) {
        journal(QStringLiteral("open %1: no such application").arg(appPath));
        return;
    }
    journal(QStringLiteral("open app %1").arg(app->bundleID));
    const bool running = std::any_of(world.processes.begin(), world.processes.end(),
                                     [&](const Process &process) {
                                         return process.bundleID == app->bundleID;
                                     });
    // A running app gets no further window. The m_launching test covers the time before the
    // process is listed, so opening an app twice in a row brings one window, not two.
    if (running || m_launching.contains(app->bundleID))
        return;
    const QString bundleID = app->bundleID;
    const QString title = app->newWindowTitle;
    whenRunning(bundleID, app->windowMs, [this, bundleID, title](qint32 pid) {
        openWindow(pid, bundleID, title, std::nullopt);
    });
}

// In each case fn runs through after, windowDelay ms after the app is known to run. With launchMs
// 300 and a delay of 200 it runs at 500 ms; with the app already running, at 200. A request made
// during a launch joins the waiting list, so the app starts only once.
void Engine::whenRunning(const QString &bundleID, qint64 windowDelay, std::function<void(qint32)> fn)
{
    for (const Process &process : world.processes)
        if (process.bundleID == bundleID) {
            after(windowDelay, [fn, pid = process.pid] { fn(pid); });
            return;
        }
    auto delayed = [this, windowDelay, fn](qint32 pid) {
        after(windowDelay, [fn, pid] { fn(pid); });
    };
    // This has to be read before the append, because operator[] creates the entry and the launch
    // would then look already under way.
    const bool launching = m_launching.contains(bundleID);
    m_launching[bundleID].append(delayed);
    if (launching)
        return;
    const App *app = findApp(world, bundleID);
    after(app ? app->launchMs : 0, [this, bundleID] {
        // The app is looked up again because the list may have changed during the delay. If it is
        // missing, the process still starts, with its bundle id but without the app's name or
        // policy.
        const App *launched = findApp(world, bundleID);
        // The new pid is one above the highest in use, and at least 501. With processes 501 and
        // 640 it is 641, or 642 if the Dock holds 641.
        qint32 pid = 501;
        for (const Process &process : world.processes)
            pid = std::max(pid, process.pid + 1);
        while (pid == m_ownPid || pid == m_dockPid)
            ++pid;
        Process process;
        process.pid = pid;
        process.bundleID = bundleID;
        process.started = m_clock->now();
        if (launched) {
            process.name = launched->name;
            process.policy = launched->policy;
        }
        world.processes.append(process);
        journal(QStringLiteral("launch %1 pid %2").arg(bundleID).arg(pid));
        // The process is already listed at this point, so openWindow will find it. Taking the list
        // out also ends the launching state.
        for (const auto &then : m_launching.take(bundleID))
            then(pid);
    });
}

void Engine::openWindow(qint32 pid, const QString &bundleID, const QString &title,
                        const std::optional<QString> &document)
{
    const App *app = findApp(world, bundleID);
    // The process may have ended during the delay, and then no window appears. An app that is not
    // installed does not prevent one.
    if (!findProcess(world, pid) || (app && !app->opensWindows))
        return;
    // An app that already shows the document brings nothing new.
    if (document && std::any_of(world.windows.begin(), world.windows.end(), [&](const Window &w) {
            const Process *owner = findProcess(world, windowPid(w));
            // Owners are compared by bundle id, so a window of another process of the same app
            // counts, while the same document in a different app does not.
            return w.document && sameDocument(*w.document, *document) && owner &&
                   owner->bundleID == bundleID;
        }))
        return;
    const Display *display = activeDisplay();
    const QRectF frame = display ? display->frame : QRectF(0, 0, 1440, 900);
    // The count is taken before the new window joins the list, and cascadedBounds places the
    // window by it.
    const auto here = std::count_if(world.windows.begin(), world.windows.end(),
                                    [&](const Window &w) { return isOnActiveSpace(w); });
    Window window;
    window.id = nextWindowID(world.windows);
    window.pid = pid;
    window.title = title;
    window.document = document;
    window.bounds = cascadedBounds(frame, here);
    // The window lands on the space that is active when it appears, which may differ from the one
    // active when it was asked for.
    window.spaces = {world.activeSpace};
    window.axElement = FreeAXElements(world.windows).take(pid);
    world.windows.prepend(window);
    // Only the flag is set here, because watchers are told once the lock has been let go.
    m_windowsChanged = true;
    journal(QStringLiteral("window %1 on space %2").arg(describe(window)).arg(world.activeSpace));
}

// No real process is started: the command is journaled, and the world's rules decide which windows
// it brings.
ProcessStart Engine::startProcess(const ProcessRequest &request)
{
    QStringList words{shellQuoted(request.program)};
    for (const QString &argument : request.arguments)
        words.append(shellQuoted(argument));
    const QString line = words.join(u' ');
    if (world.shellMissing) {
        const QString error = QStringLiteral("The file \u201C%1\u201D doesn\u2019t exist.")
                                  .arg(QFileInfo(request.program).fileName());
        journal(QStringLiteral("command failed to start: %1 (%2)").arg(line, error));
        return {false, error};
    }
    journal(QStringLiteral("command %1").arg(line));
    // Rules are matched against the unquoted line. The program code with the argument "my dir" is
    // journaled as code 'my dir', yet a rule containing "code my dir" matches it.
    const QString plainLine = (QStringList{request.program} + request.arguments).join(u' ');
    for (const CommandRule &rule : world.commands) {
        const App *app = findApp(world, rule.bundleID);
        // Every string contains the empty one, so a rule with empty text would fire on each
        // command if it were not skipped.
        if (!app || rule.contains.isEmpty() || !plainLine.contains(rule.contains))
            continue;
        const QString bundleID = rule.bundleID;
        const QString title = rule.title;
        // The loop goes on after a match, so a command that fits two rules asks for two windows.
        whenRunning(bundleID, app->windowMs, [this, bundleID, title](qint32 pid) {
            openWindow(pid, bundleID, title, std::nullopt);
        });
    }
    return {true, {}};
}

} // namespace sim
