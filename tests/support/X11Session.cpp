/*
 * Runs Openbox or awesome on a virtual X server and lets tests drive and inspect the result. The
 * constructor writes a configuration into a temporary folder, starts the window manager and waits
 * until it obeys desktop switches; a failure on the way ends up in m_error. State is then read in
 * two ways: by parsing what wmctrl and xdotool print, and over short-lived xcb connections opened
 * by askDisplay, for stacking, tray icons and raw properties. Queries ask the display anew each
 * time, so tests wait for a change by repeating them in waitFor.
 */
#include "support/X11Session.h"

#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Openbox with the desktops wanted and nothing that shows up on switches.
QByteArray openboxConfig(const QStringList &desktopNames)
{
    // Names are escaped because they become XML text: "a&b" is written as "a&amp;b". The desktop
    // count comes from the same list, so two names give a number of 2 and two name elements.
    QByteArray names;
    for (const QString &name : desktopNames)
        names += "<name>" + name.toHtmlEscaped().toUtf8() + "</name>";
    return "<?xml version=\"1.0\"?>\n"
           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
           "  <desktops><number>"
           + QByteArray::number(desktopNames.size()) + "</number><firstdesk>1</firstdesk><names>" + names
           + "</names><popupTime>0</popupTime></desktops>\n"
             "</openbox_config>\n";
}

// Awesome as its own configuration sets it up, with the desktops (its tags) wanted.
QByteArray awesomeConfig(const QStringList &desktopNames)
{
    QFile file(QStringLiteral("/etc/xdg/awesome/rc.lua"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray config = file.readAll();
    QByteArrayList names;
    // Names become Lua string literals. Backslashes are doubled before quotes are escaped; the
    // other way round, the backslashes added for the quotes would be doubled too and the string
    // would end early.
    for (const QString &name : desktopNames)
        names.append('"' + name.toUtf8().replace('\\', "\\\\").replace('"', "\\\"") + '"');
    const QByteArray tags = R"({ "1", "2", "3", "4", "5", "6", "7", "8", "9" })";
    // The replacement needs this exact text in the installed rc.lua. Without it the result is
    // empty, which windowManagerCommand takes as a failure, rather than awesome starting with nine
    // desktops of its own.
    if (!config.contains(tags))
        return {};
    return config.replace(tags, "{ " + names.join(", ") + " }");
}

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    // The 0 asks the server to create the atom if it does not exist yet. XCB_ATOM_NONE comes back
    // only when the request gets no reply.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, quint16(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

QByteArray property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name)
{
    // The length counts 32-bit units, so at most 1024 bytes are read and a longer value is cut. A
    // missing property and a failed request both give an empty array.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    free(reply);
    return value;
}

QList<xcb_window_t> children(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    QList<xcb_window_t> list;
    if (tree) {
        const xcb_window_t *first = xcb_query_tree_children(tree);
        list = QList<xcb_window_t>(first, first + xcb_query_tree_children_length(tree));
    }
    free(tree);
    return list;
}

// The child of the root that holds the window: the window itself, or its frame.
xcb_window_t topLevel(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window)
{
    // Climbs one parent at a time until the next one up is the root. A window that is gone gives
    // no reply, and the root itself has no parent; both end the loop with XCB_WINDOW_NONE.
    while (window != XCB_WINDOW_NONE) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        const xcb_window_t parent = tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
        free(tree);
        if (parent == root)
            return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

// A window of the instance, shown, that speaks XEmbed: a tray icon that a tray took in.
bool holdsTrayIcon(xcb_connection_t *connection, xcb_window_t window, const QByteArray &instance,
                   xcb_atom_t xembedInfo)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    free(attributes);
    // Nothing below an unmapped window is viewable, so the whole branch can be skipped.
    if (!viewable)
        return false;
    // WM_CLASS holds the instance, a zero byte, the class and another zero byte. Comparing with
    // the zero byte included keeps "app" from matching an instance called "apple".
    if (property(connection, window, XCB_ATOM_WM_CLASS).startsWith(instance + '\0')
        && !property(connection, window, xembedInfo).isEmpty())
        return true;
    // A tray embeds icons in windows of its own, so the search goes down through the whole tree.
    const QList<xcb_window_t> inside = children(connection, window);
    return std::any_of(inside.begin(), inside.end(), [&](xcb_window_t child) {
        return holdsTrayIcon(connection, child, instance, xembedInfo);
    });
}

// Whether a system tray on the display owns its selection, as tray icons look for it.
// What ask tells over a connection of its own to the display; false when none opens.
bool askDisplay(const QString &display, const std::function<bool(xcb_connection_t *)> &ask)
{
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // connection is disconnected in either case. ask runs only on a working connection.
    const bool answer = !xcb_connection_has_error(connection) && ask(connection);
    xcb_disconnect(connection);
    return answer;
}

// Whether a system tray on the display owns its selection, as tray icons look for it.
bool hasSystemTray(xcb_connection_t *connection)
{
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom(connection, "_NET_SYSTEM_TRAY_S0")), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    return owned;
}

} // namespace

X11Session::X11Session(const QStringList &desktopNames, WindowManager windowManager)
{
    // Each step needs the one before: the configuration needs the folder, and the window manager
    // needs the display. Only the first failure is reported.
    if (!m_folder.isValid())
        m_error = QStringLiteral("cannot create a temporary folder");
    else if (m_display.isEmpty())
        m_error = m_server.error();
    else
        startWindowManager(desktopNames, windowManager);
}

X11Session::~X11Session()
{
    // Clients stop while the window manager is still running.
    m_clients.stopAll();
    ChildProcess::stop(m_windowManager);
}

QStringList X11Session::windowManagerCommand(const QStringList &desktopNames, WindowManager windowManager)
{
    const bool openbox = windowManager == WindowManager::Openbox;
    const QByteArray content = openbox ? openboxConfig(desktopNames) : awesomeConfig(desktopNames);
    const QString config = m_folder.filePath(openbox ? QStringLiteral("rc.xml") : QStringLiteral("rc.lua"));
    QFile file(config);
    // Empty content can come only from awesomeConfig. The file closes when this function returns,
    // so the configuration is complete before the caller starts the command.
    if (content.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(content) < 0)
        return {};
    if (openbox)
        return {QStringLiteral("openbox"), "--sm-disable", "--config-file", config};
    return {QStringLiteral("awesome"), "--config", config};
}

bool X11Session::startWindowManager(const QStringList &desktopNames, WindowManager windowManager)
{
    const QStringList command = windowManagerCommand(desktopNames, windowManager);
    if (command.isEmpty()) {
        m_error = QStringLiteral("cannot write the window manager's configuration");
        return false;
    }
    // HOME and the XDG folders point into the temporary folder for the window manager alone;
    // clients get environment() without these changes.
    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.filePath(QStringLiteral("cache")));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(command.first(), command.mid(1));
    // Window managers list their desktops before they take requests, and forget those that
    // come in between: one is ready once it has switched desktops on request.
    const auto switched = [&](int desktop) {
        run(QStringLiteral("wmctrl"), {"-s", QString::number(desktop)});
        return waitFor([&] { return currentDesktop() == desktop; }, 500);
    };
    // Desktop 1 is asked for before desktop 0 because a session that starts on 0 would pass a
    // request for 0 without having handled it. With two names, each switch gets 500 ms, and a miss
    // repeats the whole check until 10 seconds are over. The session ends up on desktop 0. A
    // single desktop can only be checked with switched(0).
    const bool managing = waitFor([&] {
        return m_windowManager.state() != QProcess::NotRunning && desktops().size() == desktopNames.size()
               && (desktopNames.size() < 2 || switched(1)) && switched(0);
    }, 10000);
    if (!managing)
        m_error = QStringLiteral("%1 did not start managing %2 (scripts/setup.sh installs openbox, "
                                 "scripts/test.sh awesome)")
                      .arg(command.first(), m_display);
    return managing;
}

QProcessEnvironment X11Session::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    return environment;
}

qint64 X11Session::startClient(const QString &program, const QStringList &arguments, const QString &folder)
{
    return m_clients.start(environment(), program, arguments, folder);
}

bool X11Session::startTrayPanel()
{
    // A started tint2 is not enough: icons can dock only once it owns the tray selection, so that
    // is what is waited for. A pid of 0 counts as not started.
    return startClient(QStringLiteral("tint2")) != 0 && waitFor([this] { return askDisplay(m_display, hasSystemTray); });
}

bool X11Session::showsTrayIcon(const QString &instance) const
{
    return askDisplay(m_display, [&](xcb_connection_t *connection) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        return holdsTrayIcon(connection, root, instance.toLocal8Bit(), atom(connection, "_XEMBED_INFO"));
    });
}

QString X11Session::run(const QString &program, const QStringList &arguments) const
{
    return ChildProcess::runTool(program, arguments, environment()).output;
}

void X11Session::setRootCardinal(const QByteArray &property, quint32 value) const
{
    askDisplay(m_display, [&](xcb_connection_t *connection) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // The parameter hides the helper function property() here. Format 32 with a count of 1
        // writes the one value, replacing what the root had.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom(connection, property),
                            XCB_ATOM_CARDINAL, 32, 1, &value);
        // The round trip makes sure the server has it before the connection goes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        return true;
    });
}

void X11Session::stopClient(qint64 pid)
{
    m_clients.stop(pid);
}

void X11Session::stopWindowManager()
{
    // Kills the process outright, giving it no chance to tidy up, and waits up to 3 seconds for
    // its end. The clients are left running.
    m_windowManager.kill();
    m_windowManager.waitForFinished(3000);
}

QList<X11Session::Desktop> X11Session::desktops() const
{
    // A line such as "1  * DG: 1280x800  VP: 0,0  WA: 0,0 1280x800  two words" gives index 1,
    // current, and the name "two words". The last group takes the rest of the line because names
    // may contain spaces.
    static const QRegularExpression line(
        QStringLiteral(R"(^(\d+)\s+([*-])\s+DG: \S+\s+VP: \S+\s+WA: (?:N/A|\S+ \S+)\s+(.*)$)"));
    QList<Desktop> list;
    for (const QString &text : run(QStringLiteral("wmctrl"), {"-d"}).split(u'\n', Qt::SkipEmptyParts)) {
        const auto match = line.match(text);
        if (match.hasMatch())
            list.append({match.captured(1).toInt(), match.captured(2) == u"*", match.captured(3)});
    }
    return list;
}

QStringList X11Session::desktopNames() const
{
    QStringList names;
    for (const Desktop &desktop : desktops())
        names.append(desktop.name);
    return names;
}

int X11Session::currentDesktop() const
{
    for (const Desktop &desktop : desktops()) {
        if (desktop.current)
            return desktop.index;
    }
    // No real desktop has this index, so a wait for a certain desktop simply goes on when wmctrl
    // prints nothing usable.
    return -1;
}

quint32 X11Session::focusedWindow() const
{
    // Output that is no decimal number, including none at all, gives 0.
    return run(QStringLiteral("xdotool"), {"getwindowfocus"}).trimmed().toUInt();
}

QList<quint32> X11Session::unmanagedWindowsOn(const QString &display, const QString &instance)
{
    QList<quint32> found;
    askDisplay(display, [&](xcb_connection_t *connection) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Only direct children of the root are looked at. Override-redirect windows are not
        // reparented into frames by the window manager, so they stay there.
        for (const xcb_window_t window : children(connection, root)) {
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr);
            const bool shownUnmanaged = attributes && attributes->override_redirect
                                        && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (shownUnmanaged
                && property(connection, window, XCB_ATOM_WM_CLASS).startsWith(instance.toLocal8Bit() + '\0'))
                found.append(window);
        }
        return true;
    });
    return found;
}

bool X11Session::stacksAbove(quint32 upper, quint32 lower) const
{
    return askDisplay(m_display, [&](xcb_connection_t *connection) {
        // The root's children come bottom first; a managed window sits in its frame, one of them.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const QList<xcb_window_t> stack = children(connection, root);
        const qsizetype upperAt = stack.indexOf(topLevel(connection, root, upper));
        const qsizetype lowerAt = stack.indexOf(topLevel(connection, root, lower));
        // With the stack a, b, c, c is above a because 2 > 0. A window that no longer exists has
        // index -1 and makes the answer false, as do two windows within the same frame.
        return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
    });
}

bool X11Session::isIconic(quint32 window) const
{
    return askDisplay(m_display, [&](xcb_connection_t *connection) {
        const QByteArray state = property(connection, window, atom(connection, "WM_STATE"));
        constexpr quint32 iconicState = 3;
        // The state is the first 32-bit value of WM_STATE. The size check comes first because a
        // window without the property gives an empty array, which must not be read.
        return state.size() >= 4 && *reinterpret_cast<const quint32 *>(state.constData()) == iconicState;
    });
}

bool X11Session::photograph(const QString &path) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("import"), {"-window", "root", path});
    // False as well when the tool cannot be started or takes longer than 10 seconds.
    return tool.waitForFinished(10000) && tool.exitCode() == 0;
}

QList<X11Session::Window> X11Session::windows() const
{
    // id, desktop, pid, class, host, title
    static const QRegularExpression line(QStringLiteral(R"(^(0x[0-9a-f]+)\s+(-?\d+)\s+(\d+)\s+(\S+)\s+\S+\s?(.*)$)"));
    QList<Window> list;
    for (const QString &text : run(QStringLiteral("wmctrl"), {"-l", "-p", "-x"}).split(u'\n', Qt::SkipEmptyParts)) {
        const auto match = line.match(text);
        // For example, "0x01a00003  0 4242 xterm.XTerm host My shell" gives id 27262979, desktop
        // 0, pid 4242, class "xterm.XTerm" and title "My shell". The desktop may be -1, which
        // marks a window shown on all desktops, and the title may be empty.
        if (match.hasMatch())
            list.append({match.captured(1).toUInt(nullptr, 16), match.captured(2).toInt(),
                         match.captured(3).toLongLong(), match.captured(4), match.captured(5)});
    }
    return list;
}

QList<X11Session::Window> X11Session::windowsOfClass(const QString &wmClass) const
{
    QList<Window> found;
    for (const Window &window : windows()) {
        // wmctrl joins instance and class with a dot, so wmClass has to be the full pair, such as
        // "xterm.XTerm", in the same case.
        if (window.wmClass == wmClass)
            found.append(window);
    }
    return found;
}

bool X11Session::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // qWaitFor handles events between checks, which lets the state of QProcess objects and other
    // event-driven values change while a test waits.
    return QTest::qWaitFor(done, timeoutMs);
}
