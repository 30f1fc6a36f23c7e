/*
 * Runs sway or i3 for tests and talks to it through its IPC tool. The constructor starts the
 * window manager with its display, and for sway a session bus as well; a failure is left in
 * m_error. From then on, methods send commands or queries over m_socket and read the JSON replies,
 * while clients get their environment from variables(). Since m_socket, m_display, m_runtime and
 * m_bus feed both, the start methods must fill them in before the first query or client that needs
 * them.
 */
#include "support/TilingSession.h"

#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString userName(uid_t uid)
{
    // getpwuid() returns null for an id without an entry, which gives an empty name.
    const passwd *user = getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// Views: sway marks them with their shell, i3 with their X11 window.
QRect rectOf(const QJsonObject &node)
{
    const QJsonObject rect = node.value("rect").toObject();
    return QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                 rect.value("height").toInt());
}

// Walks the layout tree depth first and appends each window it meets. The workspace number and the
// floating flag go down by value, so a branch inherits them from its ancestors without changing
// its siblings: below a workspace with num 2, a window in floating_nodes is listed as 2 and
// floating.
void collectWindows(const QJsonObject &node, qint64 workspace, bool floating, QList<TilingSession::Window> &windows)
{
    const QString type = node.value("type").toString();
    // The "__i3" output is internal and holds the scratchpad, and dock areas hold bars, so windows
    // in either are not listed.
    if ((type == "output" && node.value("name").toString() == "__i3") || type == "dockarea")
        return;
    if (type == "workspace")
        workspace = node.value("num").toInteger();
    // Containers in i3 carry "window" too, but as null, so the test is for a number rather than
    // for the key.
    if (node.contains("shell") || node.value("window").isDouble()) {
        // Wayland windows have an app_id; X11 windows are known by their instance name instead.
        const QString appID = node.value("app_id").toString();
        const QString instance = node.value("window_properties").toObject().value("instance").toString();
        windows.append({quint64(node.value("id").toInteger()), workspace, appID.isEmpty() ? instance : appID,
                        node.value("name").toString(), node.value("focused").toBool(), floating, rectOf(node)});
        return;
    }
    for (const QJsonValue &child : node.value("nodes").toArray())
        collectWindows(child.toObject(), workspace, floating, windows);
    // Everything below a floating container counts as floating, even its tiled children.
    for (const QJsonValue &child : node.value("floating_nodes").toArray())
        collectWindows(child.toObject(), workspace, true, windows);
}

} // namespace

TilingSession::TilingSession(Kind kind)
    : m_kind(kind)
{
    if (!m_folder.isValid())
        m_error = QStringLiteral("cannot create a temporary folder");
    else if (kind == Kind::sway)
        startSway();
    else
        startI3();
}

TilingSession::~TilingSession()
{
    // Clients go first, while the display and bus they use still run. The window manager is then
    // asked to exit by itself and is stopped only if it has not done so within 5 seconds.
    m_clients.stopAll();
    if (m_windowManager.state() != QProcess::NotRunning) {
        command(QStringLiteral("exit"));
        if (!m_windowManager.waitForFinished(5000))
            ChildProcess::stop(m_windowManager);
    }
}

// A session bus of the test's own, for the bar's tray: root runs it, and the user sway runs as
// may connect too.
bool TilingSession::startBus()
{
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    // The listen address names just a folder, in which the daemon creates its own socket, so the
    // real address is known only from what it prints.
    if (!writeFile(config, "<busconfig><type>session</type><listen>unix:tmpdir=" + m_folder.path().toLocal8Bit()
                               + "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/>"
                                 "</policy></busconfig>")) {
        m_error = QStringLiteral("cannot write the session bus's configuration");
        return false;
    }
    m_bus = std::make_unique<PrivateBus>(QStringList{"--config-file=" + config});
    if (m_bus->address().isEmpty())
        m_error = QStringLiteral("dbus-daemon did not start (scripts/test-setup.sh installs it)");
    return !m_bus->address().isEmpty();
}

bool TilingSession::startSway()
{
    // The runtime folder belongs to whoever runs sway; root reaches it anyway.
    const bool root = geteuid() == 0;
    // The result points to storage that a later getpwuid() may overwrite, so its last use has to
    // come before the call to userName() below.
    const passwd *user = root ? getpwnam(testUser) : getpwuid(geteuid());
    if (!user) {
        m_error = QStringLiteral("there is no user %1 to run sway as (scripts/test-setup.sh makes it)").arg(testUser);
        return false;
    }
    m_runtime = m_folder.filePath(QStringLiteral("runtime"));
    const QString config = m_folder.filePath(QStringLiteral("config"));
    // When not run as root, this sets the owner to the current user, which changes nothing.
    if (!QDir().mkpath(m_runtime) || ::chown(m_runtime.toLocal8Bit().constData(), user->pw_uid, user->pw_gid) != 0
        || !writeFile(config, "xwayland enable\nbar {\n    position top\n    tray_output *\n}\n")) {
        m_error = QStringLiteral("cannot prepare sway's runtime folder");
        return false;
    }
    // A temporary folder is open to its owner only. Others get the right to pass through, not to
    // list it, so that sway's user can reach the configuration and the runtime folder inside.
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                               | QFile::ExeOther);
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // A runtime folder has to be accessible to its owner alone.
    QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (!startBus())
        return false;
    // env -i clears everything else, so nothing of the surrounding desktop reaches sway. The
    // headless backend and the pixman renderer let it run without a screen, input devices or a
    // GPU.
    const QStringList environment{"PATH=/usr/bin:/bin", "HOME=" + m_runtime, "XDG_RUNTIME_DIR=" + m_runtime,
                                  "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                                  "DBUS_SESSION_BUS_ADDRESS=" + m_bus->address()};
    QStringList command = QStringList{"env", "-i"} + environment + QStringList{"sway", "-c", config};
    // As root the whole line becomes "runuser -u <user> -- env -i ... sway -c <config>".
    if (root)
        command = QStringList{"-u", QString::fromLocal8Bit(user->pw_name), "--"} + command;
    m_windowManager.setStandardOutputFile(m_folder.filePath(QStringLiteral("sway.log")));
    m_windowManager.setStandardErrorFile(m_folder.filePath(QStringLiteral("sway.log")), QIODevice::Append);
    // start() takes the list by reference, so without root it sees the arguments after takeFirst()
    // has removed "env" from them.
    m_windowManager.start(root ? QStringLiteral("runuser") : command.takeFirst(), command);

    const QDir runtime(m_runtime);
    const bool listening = waitFor([&] {
        // The socket's name is not known beforehand, hence the pattern; QDir lists sockets only
        // under the System filter.
        const QStringList sockets = runtime.entryList({"sway-ipc.*.sock"}, QDir::System);
        if (!sockets.isEmpty())
            m_socket = runtime.filePath(sockets.first());
        // A socket file can exist before sway answers on it, so a reply that lists workspaces is
        // needed as well. The end of the process also ends the wait, which saves the full timeout
        // when sway fails at once.
        return (!m_socket.isEmpty() && !workspaces().isEmpty()) || m_windowManager.state() == QProcess::NotRunning;
    });
    if (!listening || m_socket.isEmpty()) {
        QFile log(m_folder.filePath(QStringLiteral("sway.log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("sway did not start (scripts/test-setup.sh installs it): ")
                  + QString::fromLocal8Bit(log.readAll().right(2000));
        return false;
    }
    // XWayland starts with its first client; this one lets Tovali's clients in, as those of
    // the same machine's root, and tells the display.
    const QString display = m_runtime + QStringLiteral("/display");
    // The command returns before its shell has finished, so the file signals the end; writing to a
    // second name and then moving it makes sure that the file is complete once it exists. The
    // local list hides the method of the same name, hence this->.
    this->command(QStringLiteral("exec xhost +si:localuser:%1 && printenv DISPLAY > %2.new && mv %2.new %2")
                      .arg(userName(geteuid()), display));
    if (!waitFor([&] { return QFile::exists(display); })) {
        m_error = QStringLiteral("sway's XWayland did not start (scripts/test-setup.sh installs xwayland and xhost)");
        return false;
    }
    QFile file(display);
    file.open(QIODevice::ReadOnly);
    m_display = QString::fromLocal8Bit(file.readAll()).trimmed();
    return true;
}

bool TilingSession::startI3()
{
    // The X server comes first, since its display goes into variables() and from there into i3's
    // environment.
    m_server = std::make_unique<VirtualXServer>();
    m_display = m_server->display();
    if (m_display.isEmpty()) {
        m_error = m_server->error();
        return false;
    }
    // The configuration sets the socket's path, so unlike sway's it need not be searched for.
    m_socket = m_folder.filePath(QStringLiteral("i3.sock"));
    const QString config = m_folder.filePath(QStringLiteral("config"));
    if (!writeFile(config, "font pango:monospace 8\nipc-socket " + m_socket.toLocal8Bit() + "\n")) {
        m_error = QStringLiteral("cannot write i3's configuration");
        return false;
    }
    m_windowManager.setProcessEnvironment(withVariables(QProcessEnvironment::systemEnvironment(), variables()));
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(QStringLiteral("i3"), {"-c", config});
    // The wait also ends when i3 exits, so the workspaces are asked for once more to tell a start
    // from a failure.
    if (!waitFor([&] { return !workspaces().isEmpty() || m_windowManager.state() == QProcess::NotRunning; })
        || workspaces().isEmpty()) {
        m_error = QStringLiteral("i3 did not start on %1 (scripts/test-setup.sh installs it)").arg(m_display);
        return false;
    }
    return true;
}

SessionVariables TilingSession::variables() const
{
    // Empty values remove what the surrounding desktop may have set, so that clients use this X
    // display and no other session's sockets. Variables not named here, such as the session bus
    // address, stay those of this process.
    if (m_kind == Kind::i3)
        return {{"DISPLAY", m_display}, {"SWAYSOCK", ""}, {"I3SOCK", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    // The runtime folder is new and sway numbers its sockets from 1, so the Wayland display is
    // wayland-1.
    return {{"SWAYSOCK", m_socket},
            {"I3SOCK", ""},
            {"QT_QPA_PLATFORM", ""},
            {"XDG_RUNTIME_DIR", m_runtime},
            {"WAYLAND_DISPLAY", m_runtime + QStringLiteral("/wayland-1")},
            {"DISPLAY", m_display},
            {"DBUS_SESSION_BUS_ADDRESS", m_bus ? m_bus->address() : QString()}};
}

qint64 TilingSession::startClient(const QString &program, const QStringList &arguments, const QString &folder)
{
    return m_clients.start(withVariables(QProcessEnvironment::systemEnvironment(), variables()), program, arguments,
                           folder);
}

// Returns only the output, so a failed run shows as text that does not parse; the queries built on
// it then return empty lists.
QString TilingSession::runTool(const QStringList &arguments) const
{
    return ChildProcess::runTool(m_kind == Kind::sway ? QStringLiteral("swaymsg") : QStringLiteral("i3-msg"),
                                 QStringList{"-s", m_socket} + arguments)
        .output;
}

bool TilingSession::command(const QString &commands) const
{
    // The reply holds one result for each command, so "a; b" succeeds only if both do. No reply at
    // all counts as failure, which the test for empty is for, as all_of() is true for an empty
    // list.
    const QJsonArray results = QJsonDocument::fromJson(runTool({"--", commands}).toUtf8()).array();
    return !results.isEmpty() && std::all_of(results.begin(), results.end(), [](const QJsonValue &result) {
        return result.toObject().value("success").toBool();
    });
}

QJsonDocument TilingSession::ask(const QString &type) const
{
    return QJsonDocument::fromJson(runTool({"-t", type}).toUtf8());
}

QList<TilingSession::Workspace> TilingSession::workspaces() const
{
    QList<Workspace> list;
    for (const QJsonValue &value : ask(QStringLiteral("get_workspaces")).array()) {
        const QJsonObject workspace = value.toObject();
        list.append({workspace.value("num").toInteger(), workspace.value("name").toString(),
                     workspace.value("focused").toBool()});
    }
    return list;
}

QStringList TilingSession::workspaceNames() const
{
    QStringList names;
    for (const Workspace &workspace : workspaces())
        names.append(workspace.name);
    return names;
}

// Returns -1 when no workspace has the focus or the query fails; a focused workspace whose name
// has no number also reports -1.
qint64 TilingSession::focusedWorkspace() const
{
    for (const Workspace &workspace : workspaces()) {
        if (workspace.focused)
            return workspace.num;
    }
    return -1;
}

QList<TilingSession::Window> TilingSession::windows() const
{
    QList<Window> list;
    // The walk starts with -1, which a window keeps if no workspace lies above it.
    collectWindows(ask(QStringLiteral("get_tree")).object(), -1, false, list);
    return list;
}

QList<QRect> TilingSession::outputs() const
{
    QList<QRect> frames;
    for (const QJsonValue &output : ask(QStringLiteral("get_outputs")).array()) {
        if (output.toObject().value("active").toBool())
            frames.append(rectOf(output.toObject()));
    }
    return frames;
}

// Gives one entry per window in tree order, so two windows of the app on workspace 3 give 3 twice.
QList<qint64> TilingSession::workspacesOf(const QString &app) const
{
    QList<qint64> found;
    for (const Window &window : windows()) {
        if (window.app == app)
            found.append(window.workspace);
    }
    return found;
}

QStringList TilingSession::trayItems() const
{
    // Only sway sessions start a bus, so under i3 the list is empty.
    if (!m_bus)
        return {};
    const QString reply = ChildProcess::runTool(QStringLiteral("dbus-send"),
                                                {"--bus=" + m_bus->address(), "--print-reply",
                                                 "--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                                 "org.freedesktop.DBus.Properties.Get",
                                                 "string:org.kde.StatusNotifierWatcher",
                                                 "string:RegisteredStatusNotifierItems"})
                              .output;
    QStringList items;
    for (const QString &line : reply.split(u'\n')) {
        // dbus-send prints each array element on a line such as string ":1.5/StatusNotifierItem".
        // The 8 characters up to and including the first quote and the closing quote are cut off,
        // which leaves :1.5/StatusNotifierItem.
        if (const QString item = line.trimmed(); item.startsWith(QStringLiteral("string \"")))
            items.append(item.mid(8).chopped(1));
    }
    return items;
}

bool TilingSession::closeEverything()
{
    // kill asks a window to close, and it may go later, hence the wait at the end.
    for (const Window &window : windows())
        command(QStringLiteral("[con_id=%1] kill").arg(window.conID));
    m_clients.stopAll();
    // This goes to the workspace numbered 1 whatever its full name, such as "1: web", and the
    // rename then reduces the name to "1". The results are ignored, as the wait below decides.
    command(QStringLiteral("workspace number 1"));
    command(QStringLiteral("rename workspace to 1"));
    // Checking the names matters for more than the workspaces: a failed query also gives an empty
    // window list, but never the name "1".
    return waitFor([this] { return windows().isEmpty() && workspaceNames() == QStringList{"1"}; });
}

bool TilingSession::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // Events are handled between checks, so process states and timers move on during the wait.
    // Returns false when the time runs out.
    return QTest::qWaitFor(done, timeoutMs);
}
