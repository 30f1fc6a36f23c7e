/*
 * Builds a complete private GNOME session in a temporary folder, then reads and steers it over
 * D-Bus. start() goes in a fixed order, because each step uses the folders or bus addresses of the
 * one before: folders, system bus, login manager, session bus, extension, settings, Shell. A step
 * that fails leaves its text in m_error, which is what isReady() looks at. The queries and calls
 * further down use m_bus without checking it, so they need a session that is ready. Windows and
 * workspaces are asked of the extension, while the overview and pictures are asked of the Shell
 * itself.
 */
#include "support/GnomeSession.h"

#include "support/ChildProcess.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <signal.h>
#include <unistd.h>

namespace {

// Serves as the bus name and as the interface name, so the calls below pass it twice.
const QString extensionBus = QStringLiteral("app.tovali.Tovali.Shell");
const QString extensionPath = QStringLiteral("/app/tovali/Tovali/Shell");

// Gives an empty string for a file that cannot be opened, so a lock file that vanishes between
// listing and reading matches no pid.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace

// The result of start() can be dropped: each way it returns false has set m_error first.
GnomeSession::GnomeSession(bool extension)
{
    if (!m_folder.isValid())
        m_error = QStringLiteral("cannot create a temporary folder");
    else
        start(extension);
}

// Clients go first, while their display still exists. The Shell goes before the connection is
// closed, since stopShell() asks the bus whether its name is free. The bus daemons and the folder
// are members, so they outlast this body.
GnomeSession::~GnomeSession()
{
    m_clients.stopAll();
    stopShell();
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_bus->name());
    ChildProcess::stop(m_loginManager);
}

// Starts from an empty environment, so nothing of the tester's own session gets in except PATH. A
// bus address is added only once that bus exists: the system bus starts with neither, the login
// manager with the system bus's, the Shell with both.
QProcessEnvironment GnomeSession::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH", QStringLiteral("/usr/bin:/bin")));
    environment.insert(QStringLiteral("HOME"), m_home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    if (m_systemBus)
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus->address());
    if (m_sessionBus)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus->address());
    return environment;
}

// Stops at the first step that fails, with the reason in m_error, and leaves what already runs to
// the destructor.
bool GnomeSession::start(bool extension)
{
    m_home = m_folder.filePath(QStringLiteral("home"));
    m_runtime = m_folder.filePath(QStringLiteral("runtime"));
    QDir().mkpath(m_home);
    QDir().mkpath(m_runtime);
    // The XDG rules want the runtime folder open to its owner alone, mode 0700.
    QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A private system bus where a simulated login manager answers, and the session's bus.
    m_systemBus = std::make_unique<PrivateBus>(QStringList{"--session"}, environment());
    if (m_systemBus->address().isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    // At this point the environment names the private system bus, so the simulated login manager
    // finds that one and not the machine's.
    m_loginManager.setProcessEnvironment(environment());
    m_loginManager.setStandardOutputFile(m_folder.filePath(QStringLiteral("logind.log")));
    m_loginManager.setStandardErrorFile(m_folder.filePath(QStringLiteral("logind.log")), QIODevice::Append);
    m_loginManager.start(QStringLiteral("python3"), {"-m", "dbusmock", "--template", "logind"});
    // Created after the system bus, so that the environment handed over already holds the system
    // bus's address.
    m_sessionBus = std::make_unique<PrivateBus>(QStringList{"--session"}, environment());
    if (!m_loginManager.waitForStarted() || m_sessionBus->address().isEmpty()) {
        m_error = QStringLiteral("the buses did not start (scripts/test-setup.sh installs python3-dbusmock)");
        return false;
    }
    // Qt keeps connections by name and gives back the existing one for a name in use. The object's
    // address in the name keeps two sessions in one process apart.
    m_bus = QDBusConnection::connectToBus(m_sessionBus->address(),
                                          QStringLiteral("gnome-session-%1").arg(quintptr(this)));
    if (!m_bus->isConnected()) {
        m_error = QStringLiteral("cannot connect to the session bus %1").arg(m_sessionBus->address());
        return false;
    }

    // Installed and enabled as a user does it, before the Shell starts.
    if (extension && !installExtension())
        return false;
    // Banners (a root session gets one) would cover the pictures. Animations, drawn without a
    // graphics card, would keep the Shell busy for a while after every switch.
    runTool({"gsettings", "set", "org.gnome.desktop.notifications", "show-banners", "false"});
    runTool({"gsettings", "set", "org.gnome.desktop.interface", "enable-animations", "false"});

    // Now and then, on a busy machine, the Shell's own start hangs: a child it forks stops
    // before it runs its program, and the Shell waits for it. Another start helps.
    QString errors;
    // Up to three attempts. If the first fails and the second works, m_error is cleared and the
    // session counts as ready; if all three fail, m_error holds the three texts, one after
    // another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startShell(extension)) {
            m_error.clear();
            return true;
        }
        errors += m_error + u'\n';
        qWarning().noquote() << "GNOME Shell starts once more:" << m_error.left(200);
        // The old Shell has to be gone before the next attempt: it holds the bus name, and m_shell
        // cannot start a process while it still runs one.
        stopShell();
    }
    m_error = errors;
    return false;
}

// The Shell passes three gates: its bus name, its X display, and an answer from that display. On
// failure it may still be running; start() stops it.
bool GnomeSession::startShell(bool extension)
{
    m_shell.setProcessEnvironment(environment());
    m_shell.setStandardOutputFile(m_folder.filePath(QStringLiteral("shell.log")));
    m_shell.setStandardErrorFile(m_folder.filePath(QStringLiteral("shell.log")), QIODevice::Append);
    // A process group of its own, which ends with it.
    m_shell.setChildProcessModifier([] { ::setsid(); });
    m_shell.start(QStringLiteral("gnome-shell"), {"--headless", "--wayland", "--virtual-monitor", "1280x800"});
    m_shell.waitForStarted();
    // The extension runs inside the Shell, so waiting for its name covers both the Shell's start
    // and the extension's loading.
    const QString awaited = extension ? extensionBus : QStringLiteral("org.gnome.Shell");
    // The wait also ends when the Shell exits, so a crash does not cost the full 20 seconds. The
    // second shellRuns() tells that end from a real start.
    if (!waitFor([&] { return m_bus->interface()->isServiceRegistered(awaited) || !shellRuns(); }, 20000)
        || !shellRuns()) {
        m_error = QStringLiteral("GNOME Shell did not start, or without the extension (scripts/test-setup.sh "
                                 "installs it): ")
                  + shellLog();
        return false;
    }
    // Has to come before xWaylandAnswers(), which reaches the display through the m_display and
    // m_xauthority set here.
    if (!findXWayland()) {
        m_error = QStringLiteral("GNOME Shell claimed no X display: ") + shellLog();
        return false;
    }
    // Now and then the headless Shell's XWayland never answers a client's connection.
    if (!xWaylandAnswers()) {
        m_error = QStringLiteral("GNOME Shell's XWayland does not answer: ") + shellLog();
        return false;
    }
    // GNOME Shell starts in the overview, once its start-up animation is over: the desktop is
    // what the tests look at.
    QTest::qWait(1000);
    showOverview(false);
    return true;
}

// The Shell and all it started: XWayland, and a child that hangs holds the Shell's bus
// connection and its X display.
void GnomeSession::stopShell()
{
    // Read before any signal, because processId() is 0 once the process has finished and the group
    // is needed twice. Thanks to setsid() the Shell's pid is also its group's number. With 0 there
    // is nothing to stop, and kill() on 0 would hit the test's own group.
    const qint64 group = m_shell.processId();
    if (group <= 0)
        return;
    ::kill(-pid_t(group), SIGTERM);
    // Waits for the Shell alone. The SIGKILL that follows goes to the whole group even if the
    // Shell has ended, for children that ignored the SIGTERM.
    m_shell.waitForFinished(5000);
    ::kill(-pid_t(group), SIGKILL);
    m_shell.waitForFinished(3000);
    // Another Shell would not take the name while the bus still gives it to this one.
    if (m_bus)
        waitFor([this] { return !m_bus->interface()->isServiceRegistered(QStringLiteral("org.gnome.Shell")); }, 5000);
}

// Runs the real install command in the session's environment, so that the extension and the
// setting that enables it belong to this session's home. Needs the session bus to be up.
bool GnomeSession::installExtension()
{
    QProcess tovali;
    QProcessEnvironment environment = this->environment();
    tovali.setProcessEnvironment(environment);
    tovali.start(QStringLiteral(TOVALI_BINARY), {"--install-extension"});
    // The exit code means something only after the process has finished, so the wait comes first.
    if (!tovali.waitForFinished(30000) || tovali.exitCode() != 0) {
        m_error = QStringLiteral("tovali --install-extension failed: ") + QString::fromUtf8(tovali.readAllStandardError());
        return false;
    }
    return true;
}

// Mutter claims the X display itself (its lock file names the Shell's pid, the public display
// before its private one) and writes the authority file before XWayland runs, which may be
// only when the first client connects.
bool GnomeSession::findXWayland()
{
    // Taken once: the Shell's pid stays the same while the lock files are polled.
    const QString pid = QString::number(m_shell.processId());
    return waitFor([&] {
        // -1 means no display found yet; each poll begins anew.
        int lowest = -1;
        const QDir temporary(QStringLiteral("/tmp"));
        for (const QString &lock : temporary.entryList({QStringLiteral(".X*-lock")}, QDir::Files | QDir::Hidden)) {
            bool isNumber = false;
            // Cuts off ".X" in front and "-lock" behind, 7 characters together: ".X12-lock" has 9,
            // so 2 remain and give 12.
            const int display = lock.mid(2, lock.size() - 7).toInt(&isNumber);
            // Lock files pad the pid with blanks, hence trimmed(). If the Shell's pid is in
            // .X1-lock and .X2-lock, 1 wins and the display is ":1"; locks of other X servers are
            // passed over.
            if (isNumber && readFile(temporary.filePath(lock)).trimmed() == pid && (lowest < 0 || display < lowest))
                lowest = display;
        }
        const QStringList authorities = QDir(m_runtime).entryList({QStringLiteral(".mutter-Xwaylandauth.*")},
                                                                  QDir::Files | QDir::Hidden);
        // Both are needed to connect, so with only one of them there the wait goes on.
        if (lowest < 0 || authorities.isEmpty())
            return false;
        m_display = QStringLiteral(":%1").arg(lowest);
        m_xauthority = QDir(m_runtime).filePath(authorities.first());
        return true;
    });
}

QString GnomeSession::shellLog() const
{
    return readFile(m_folder.filePath(QStringLiteral("shell.log"))).right(3000);
}

bool GnomeSession::xWaylandAnswers() const
{
    // xset has to open the display to answer "q", and fails if it cannot. As the first client it
    // may also be what makes XWayland start.
    return ChildProcess::runTool(QStringLiteral("xset"), {QStringLiteral("q")},
                                 withVariables(QProcessEnvironment::systemEnvironment(), variables()))
        .succeeded;
}

// Made to be laid over the tester's environment, unlike environment(), which stands alone. The
// blank SWAYSOCK and I3SOCK therefore cover those of a sway or i3 the tests may be run from.
SessionVariables GnomeSession::variables() const
{
    return {{"DBUS_SESSION_BUS_ADDRESS", m_sessionBus ? m_sessionBus->address() : QString()},
            {"XDG_RUNTIME_DIR", m_runtime},
            {"XDG_CURRENT_DESKTOP", "GNOME"},
            // GNOME's settings are read where the Shell's session keeps them.
            {"XDG_CONFIG_HOME", m_home + "/.config"},
            {"WAYLAND_DISPLAY", "wayland-0"},
            {"DISPLAY", m_display},
            {"XAUTHORITY", m_xauthority},
            {"SWAYSOCK", ""},
            {"I3SOCK", ""}};
}

qint64 GnomeSession::startClient(const QString &program, const QStringList &arguments, const QString &folder)
{
    return m_clients.start(withVariables(QProcessEnvironment::systemEnvironment(), variables()), program, arguments,
                           folder);
}

// An empty list means no windows, but also a call that failed or took more than 5 seconds.
QList<GnomeSession::Window> GnomeSession::windows() const
{
    const QDBusMessage reply = m_bus->call(
        QDBusMessage::createMethodCall(extensionBus, extensionPath, extensionBus, QStringLiteral("GetWindows")),
        QDBus::Block, 5000);
    QList<Window> windows;
    // The type string is the order of the reads below: id, title, pid, three strings, workspace,
    // two flags. An error reply has another signature and ends here, before anything is unpacked.
    if (reply.signature() != u"a(usisssibb)")
        return windows;
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        Window window;
        // These are read only to get past them: a D-Bus structure is unpacked field by field, in
        // order.
        QString wmClass, instance, appID;
        bool onAll = false, fullscreen = false;
        argument.beginStructure();
        argument >> window.id >> window.title >> window.pid >> wmClass >> instance >> appID >> window.workspace
            >> onAll >> fullscreen;
        argument.endStructure();
        window.app = wmClass.toLower();
        windows.append(window);
    }
    argument.endArray();
    return windows;
}

// The extension counts workspaces from 0, the result from 1, in rising order. Windows on
// workspaces 2, 0 and 0 give 1, 1, 3: one entry for each window, so a workspace can appear twice.
QList<qint64> GnomeSession::workspacesOf(const QString &app) const
{
    QList<qint64> numbers;
    for (const Window &window : windows()) {
        if (window.app == app)
            numbers.append(window.workspace + 1);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The place in the list is the order of the reply; the index sent along is not used. With the
// second of three active this gives false, true, false, and activeWorkspace() 2. A failed call
// gives an empty list, and activeWorkspace() 0.
QList<bool> GnomeSession::workspaces() const
{
    const QDBusMessage reply = m_bus->call(
        QDBusMessage::createMethodCall(extensionBus, extensionPath, extensionBus, QStringLiteral("GetWorkspaces")),
        QDBus::Block, 5000);
    QList<bool> workspaces;
    if (reply.signature() != u"a(isb)")
        return workspaces;
    const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int index = 0;
        QString name;
        bool active = false;
        argument.beginStructure();
        argument >> index >> name >> active;
        argument.endStructure();
        workspaces.append(active);
    }
    argument.endArray();
    return workspaces;
}

QStringList GnomeSession::workspaceNames() const
{
    const QString setting = ChildProcess::runTool(QStringLiteral("gsettings"),
                                                  {"get", "org.gnome.desktop.wm.preferences", "workspace-names"},
                                                  environment())
                                .output;
    // gsettings prints the list as text: ['Web', 'Mail'] gives Web and Mail, and an empty list,
    // @as [], gives no names.
    QStringList names;
    const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    for (const auto &match : quoted.globalMatch(setting))
        names.append(match.captured(1));
    return names;
}

QString GnomeSession::callExtension(const QString &method, const QVariantList &arguments) const
{
    QDBusMessage call = QDBusMessage::createMethodCall(extensionBus, extensionPath, extensionBus, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, 5000);
    // Qt reports a missing answer as an error message too, so an empty result means that the
    // extension did reply.
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

// The first entry is the program, the rest its arguments; the list must not be empty.
bool GnomeSession::runTool(const QStringList &command) const
{
    return ChildProcess::runTool(command.first(), command.mid(1), environment()).succeeded;
}

void GnomeSession::showOverview(bool shown)
{
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant. Without the QDBusVariant the flag would go out as a
    // plain boolean and the signature would not fit.
    set.setArguments({QStringLiteral("org.gnome.Shell"), QStringLiteral("OverviewActive"),
                      QVariant::fromValue(QDBusVariant(shown))});
    m_bus->call(set, QDBus::Block, 5000);
}

bool GnomeSession::screenshot(const QString &path, bool overview)
{
    QDir().mkpath(QFileInfo(path).path());
    showOverview(overview);
    // Until the overview's animation has ended.
    QTest::qWait(1000);
    // The Shell takes pictures for the screenshot tool only: the test goes by its name.
    m_bus->registerService(QStringLiteral("org.gnome.Screenshot"));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell.Screenshot"),
                                                       QStringLiteral("/org/gnome/Shell/Screenshot"),
                                                       QStringLiteral("org.gnome.Shell.Screenshot"),
                                                       QStringLiteral("Screenshot"));
    // No pointer, no flash, and the file to write.
    call.setArguments({false, false, path});
    const QDBusMessage reply = m_bus->call(call, QDBus::Block, 10000);
    m_bus->unregisterService(QStringLiteral("org.gnome.Screenshot"));
    showOverview(false);
    // The type is checked first because an error reply also has a first argument, a text, which
    // could convert to true.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool GnomeSession::closeEverything()
{
    m_clients.stopAll();
    // Apps Tovali started are the session's, not the test's.
    for (const Window &window : windows()) {
        // kill() with 0 would signal the test's own process group, and with -1 nearly every
        // process of the user.
        if (window.pid > 0)
            ::kill(window.pid, SIGTERM);
    }
    // The steps are chained: if windows remain after the wait, the workspace and the names are
    // left as they are. The extension counts from 0, so 0 is workspace 1.
    return waitFor([this] { return windows().isEmpty(); })
           && callExtension(QStringLiteral("ActivateWorkspace"), {0}).isEmpty()
           && runTool({"gsettings", "reset", "org.gnome.desktop.wm.preferences", "workspace-names"});
}

bool GnomeSession::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // Handles events between its checks, which is how m_shell learns that the Shell has exited
    // while a wait is running.
    return QTest::qWaitFor(done, timeoutMs);
}
