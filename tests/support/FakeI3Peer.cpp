/*
 * Plays the window manager's end of the i3 IPC for tests. One thread runs serve(), which polls the
 * sockets, cuts the bytes into messages and hands each to answer(); commands go on to
 * runCommand(), which changes the workspaces and windows and sends the matching events to
 * subscribers. The test's own calls change or read that same state from another thread, so both
 * sides take m_mutex. The private helpers expect it to be held already and must not call the
 * public methods that lock, because the mutex is not recursive.
 */
#include "support/FakeI3Peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <cstring>

namespace {

constexpr quint32 runCommandMessage = 0, getWorkspaces = 1, subscribe = 2, getTree = 4, getVersion = 7;
// Events have the highest bit of the type set, so a client can tell them from replies on the same
// socket.
constexpr quint32 workspaceEvent = 0x80000000u, windowEvent = 0x80000003u;
constexpr qsizetype headerSize = 14;

// The length is a parameter of its own, not taken from the payload, so that answer() can announce
// more bytes than it sends. The header is 6 bytes of magic, 4 of length and 4 of type, which makes
// the 14 of headerSize; both numbers go out in the machine's own byte order.
QByteArray frame(quint32 type, const QByteArray &payload, quint32 length)
{
    QByteArray bytes("i3-ipc");
    bytes.append(reinterpret_cast<const char *>(&length), 4);
    bytes.append(reinterpret_cast<const char *>(&type), 4);
    return bytes + payload;
}

// One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error, where a SIGPIPE would end the whole test process.
void sendAll(int fd, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QJsonObject result(bool success, const QString &error = {})
{
    QJsonObject answer{{"success", success}};
    if (!success)
        answer.insert("error", error);
    return answer;
}

QJsonObject rect(int x, int y, int width, int height)
{
    return {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
}

// The commands of one RUN_COMMAND, split at semicolons outside quotes.
QStringList splitCommands(const QString &text)
{
    QStringList commands;
    QString current;
    // Null outside quotes, else the character that opened them: only the same one closes them, so
    // an apostrophe inside double quotes is plain text.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            commands.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // The last command has no semicolon after it, so it is added here. Empty text therefore gives
    // one empty command, and runCommand() answers that with an error.
    commands.append(current.trimmed());
    return commands;
}

} // namespace

FakeI3Peer::FakeI3Peer(Kind kind)
    : m_kind(kind)
{
    m_workspaces.append({1, QStringLiteral("1")});
    ::pipe(m_wake);
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath().toLocal8Bit();
    // The address starts zeroed and the copy stops one byte short, so the path stays
    // null-terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listener, 8);
    // Started last: serve() uses the pipe, the listening socket and the first workspace from its
    // first pass on.
    m_thread = std::thread([this] { serve(); });
}

FakeI3Peer::~FakeI3Peer()
{
    ::write(m_wake[1], "x", 1);
    // The byte written to the pipe ends the poll, and serve() returns on it. The descriptors may
    // be closed only after the join, as the thread polls them until then.
    m_thread.join();
    for (const Client &client : m_clients)
        ::close(client.fd);
    ::close(m_listener);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void FakeI3Peer::serve()
{
    for (;;) {
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        // Waits without limit unless an effect is pending; then the wait ends when the earliest
        // one is due.
        int timeout = -1;
        {
            std::lock_guard lock(m_mutex);
            for (const Client &client : m_clients)
                fds.push_back({client.fd, POLLIN, 0});
            if (!m_pending.empty()) {
                const auto due = std::min_element(m_pending.begin(), m_pending.end())->first;
                // An effect already overdue gives 0, since a negative timeout would make poll wait
                // forever. The cast drops fractions of a millisecond, so poll can wake just before
                // the time; nothing is due yet then, and the loop goes round again.
                timeout = int(std::max<qint64>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count()));
            }
        }
        ::poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents)
            return;
        // The lock is let go during poll, so the test's calls can get in while the thread waits,
        // and is then held for the rest of the pass.
        std::lock_guard lock(m_mutex);
        // Runs before any message is read, so a query that arrives in the same pass already sees
        // the effects that are due.
        applyDueEffects();
        if (fds[1].revents)
            accept();
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            // Looked up by descriptor, not by index: erasing a client shifts the ones after it,
            // and fds was filled before that. New connections are accepted ahead of this loop, so
            // a descriptor closed here cannot be given to a new client within the same pass.
            auto client = std::find_if(m_clients.begin(), m_clients.end(),
                                       [&](const Client &c) { return c.fd == fds[i].fd; });
            if (client != m_clients.end() && !readFrom(*client)) {
                ::close(client->fd);
                m_clients.erase(client);
            }
        }
    }
}

void FakeI3Peer::accept()
{
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        m_clients.push_back({fd, {}, false});
}

// Returns false when the peer has closed or the read failed, and serve() then drops the client. It
// reads once per wake-up, so it does not block on a socket with nothing more to give.
bool FakeI3Peer::readFrom(Client &client)
{
    char bytes[65536];
    const ssize_t n = ::recv(client.fd, bytes, sizeof bytes, 0);
    if (n <= 0)
        return false;
    client.buffer.append(bytes, n);
    // A stream keeps no message borders: one read can bring several messages or a part of one. A
    // message with 20 bytes of payload needs 34 in the buffer; with fewer, the bytes stay there
    // until the next read.
    while (client.buffer.size() >= headerSize) {
        quint32 length = 0;
        quint32 type = 0;
        std::memcpy(&length, client.buffer.constData() + 6, 4);
        std::memcpy(&type, client.buffer.constData() + 10, 4);
        if (client.buffer.size() < headerSize + qsizetype(length))
            break;
        const QByteArray payload = client.buffer.mid(headerSize, length);
        client.buffer.remove(0, headerSize + length);
        // Counted and recorded before answer(), so a message that is never answered still shows in
        // messageCount() and commands().
        ++m_counts[type];
        if (type == runCommandMessage)
            m_commands.append(QString::fromUtf8(payload));
        answer(client, type, payload);
    }
    return true;
}

void FakeI3Peer::answer(Client &client, quint32 type, const QByteArray &payload)
{
    // Silence goes first: a type set both silent and oversized gets no answer.
    if (m_silent.contains(type))
        return;
    if (m_oversized.contains(type)) {
        // Only the header is sent: it announces 0xfffffff0 bytes, and none follow.
        sendAll(client.fd, frame(type, {}, 0xfffffff0u));
        return;
    }
    QByteArray reply;
    switch (type) {
    case runCommandMessage:
        // Without a delay the commands run before the reply is sent, so a subscribed client reads
        // their events ahead of the reply. With a delay the reply comes first.
        reply = runCommands(QString::fromUtf8(payload), m_effectDelay.count() == 0);
        break;
    case getWorkspaces:
        reply = workspacesJson();
        break;
    case subscribe: {
        const QJsonArray events = QJsonDocument::fromJson(payload).array();
        // Both events must be asked for; a subscription to just one is refused with success false.
        client.subscribed = events.contains(QStringLiteral("workspace")) && events.contains(QStringLiteral("window"));
        reply = json(result(client.subscribed));
        break;
    }
    case getTree:
        reply = treeJson();
        break;
    case getVersion:
        reply = m_kind == Kind::sway
                    ? json({{"human_readable", "1.7"}, {"variant", "sway"}, {"major", 1}, {"minor", 7}})
                    : json({{"human_readable", "4.22 (2023-01-02)"}, {"major", 4}, {"minor", 22}});
        break;
    default:
        reply = json(result(false, QStringLiteral("unknown message")));
    }
    sendAll(client.fd, frame(type, reply, quint32(reply.size())));
}

QByteArray FakeI3Peer::runCommands(const QString &commands, bool now)
{
    QJsonArray results;
    for (const QString &command : splitCommands(commands)) {
        if (now) {
            const auto error = runCommand(command);
            results.append(result(!error, QString::fromUtf8(error.value_or(QByteArray()))));
        } else {
            // A delayed command is reported as a success without being looked at. If it turns out
            // to fail later, applyDueEffects() drops the error.
            m_pending.emplace_back(Clock::now() + m_effectDelay, command);
            results.append(result(true));
        }
    }
    return QJsonDocument(results).toJson(QJsonDocument::Compact);
}

void FakeI3Peer::applyDueEffects()
{
    const auto now = Clock::now();
    // Due effects are copied out and removed from m_pending first, then run, so the list is not
    // being changed while commands execute.
    std::vector<std::pair<Clock::time_point, QString>> due;
    std::erase_if(m_pending, [&](const auto &effect) {
        if (effect.first > now)
            return false;
        due.push_back(effect);
        return true;
    });
    for (const auto &effect : due)
        runCommand(effect.second);
}

// None when the command worked, else the error the window manager gives.
std::optional<QByteArray> FakeI3Peer::runCommand(const QString &command)
{
    static const QRegularExpression switchTo(QStringLiteral(R"(^workspace number (\d+)$)"));
    static const QRegularExpression moveTo(
        QStringLiteral(R"(^\[con_id=(\d+)\] move container to workspace number (\d+)$)"));
    // The back-reference wants the closing quote to be the one that opened, and the greedy middle
    // keeps quotes inside the name: "a"b" gives a"b.
    static const QRegularExpression renameNumber(
        QStringLiteral(R"(^rename workspace number (\d+) to (["'])(.*)\2$)"));
    // Inside the quotes a backslash takes the next character with it, so an escaped quote does not
    // end the name. The raw string has its own delimiter because the pattern itself contains a
    // parenthesis followed by a quote.
    static const QRegularExpression renameName(
        QStringLiteral(R"re(^rename workspace "((?:[^"\\]|\\.)*)" to "((?:[^"\\]|\\.)*)"$)re"));
    if (const auto match = switchTo.match(command); match.hasMatch()) {
        focus(match.captured(1).toLongLong());
        return std::nullopt;
    }
    if (const auto match = moveTo.match(command); match.hasMatch()) {
        const auto con = m_cons.find(match.captured(1).toULongLong());
        if (con == m_cons.end())
            return "No matching node.";
        const qint64 from = con->second.workspace;
        const qint64 to = match.captured(2).toLongLong();
        // Made before the window moves, so subscribers hear of the new workspace ahead of the
        // move.
        makeWorkspace(to, QString::number(to));
        con->second.workspace = to;
        con->second.scratchpad = false;
        sendEvent(windowEvent, QJsonObject({{"change", "move"}, {"container", conObject(con->second)}}));
        // Has to come after the window has its new workspace, else it would still count as being
        // on the old one. A window from the scratchpad has -1 here, and nothing is dropped.
        dropIfEmpty(from);
        return std::nullopt;
    }
    // Sway renames a workspace found by its number, i3 one found by its name (unescaping
    // quotes and backslashes, which sway leaves as they are).
    const auto unescaped = [](QString text) {
        return text.replace(QRegularExpression(QStringLiteral(R"(\\(["\\]))")), QStringLiteral("\\1"));
    };
    const auto renamed = [&](const std::function<bool(const Workspace &)> &which,
                             const QString &name) -> std::optional<QByteArray> {
        for (Workspace &workspace : m_workspaces) {
            if (which(workspace)) {
                // Set before the event is built, because workspaceObject() reads the name from the
                // list.
                workspace.name = name;
                sendEvent(workspaceEvent, QJsonObject({{"change", "rename"},
                                                {"current", workspaceObject(workspace)}}));
                return std::nullopt;
            }
        }
        return "There is no workspace with that name";
    };
    // Each form works for one kind only; sent to the other kind it falls through to the error at
    // the end.
    if (const auto match = renameNumber.match(command); match.hasMatch() && m_kind == Kind::sway) {
        const qint64 num = match.captured(1).toLongLong();
        return renamed([&](const Workspace &workspace) { return workspace.num == num; }, match.captured(3));
    }
    if (const auto match = renameName.match(command); match.hasMatch() && m_kind == Kind::i3) {
        const QString old = unescaped(match.captured(1));
        return renamed([&](const Workspace &workspace) { return workspace.name == old; }, unescaped(match.captured(2)));
    }
    return "Unknown/invalid command";
}

void FakeI3Peer::makeWorkspace(qint64 num, const QString &name)
{
    for (const Workspace &workspace : std::as_const(m_workspaces)) {
        // A number alone identifies a numbered workspace: asking for 3 finds one named "3: mail",
        // and the name passed in is ignored. Workspaces without a number share -1, so there the
        // name decides.
        if (workspace.num == num && (num >= 0 || workspace.name == name))
            return;
    }
    m_workspaces.append({num, name});
    // Those without a number sort as the largest value and so go last, in the order they were
    // added: 1, -1, 3 becomes 1, 3, -1.
    std::stable_sort(m_workspaces.begin(), m_workspaces.end(), [](const Workspace &a, const Workspace &b) {
        return (a.num < 0 ? LLONG_MAX : a.num) < (b.num < 0 ? LLONG_MAX : b.num);
    });
    sendEvent(workspaceEvent, QJsonObject({{"change", "init"}, {"current", workspaceObject({num, name})}}));
}

// Going from an empty workspace 1 to a missing 2 sends init for 2, then focus for 2, then empty
// for 1. Switching to the workspace already in focus sends nothing.
void FakeI3Peer::focus(qint64 num)
{
    if (num == m_focused)
        return;
    makeWorkspace(num, QString::number(num));
    const qint64 old = m_focused;
    m_focused = num;
    sendEvent(workspaceEvent, QJsonObject({{"change", "focus"}, {"current", workspaceObject({num, {}})}}));
    // Only after m_focused has changed, since the focused workspace counts as used and would be
    // kept.
    dropIfEmpty(old);
}

// A workspace goes when it is neither focused nor holds a window; windows in the scratchpad do not
// count. One without a number is kept even when empty.
void FakeI3Peer::dropIfEmpty(qint64 num)
{
    const bool used = num == m_focused || std::any_of(m_cons.begin(), m_cons.end(), [&](const auto &con) {
        return !con.second.scratchpad && con.second.workspace == num;
    });
    if (used || num < 0)
        return;
    m_workspaces.removeIf([&](const Workspace &workspace) { return workspace.num == num; });
    sendEvent(workspaceEvent, QJsonObject({{"change", "empty"}}));
}

void FakeI3Peer::sendEvent(quint32 event, const QJsonObject &body)
{
    const QByteArray payload = json(body);
    for (const Client &client : m_clients) {
        if (client.subscribed)
            sendAll(client.fd, frame(event, payload, quint32(payload.size())));
    }
}

quint64 FakeI3Peer::nextID()
{
    // i3's container ids are addresses; sway counts.
    ++m_lastID;
    // The steps of 0x100 leave room for the id + 1 that treeJson() gives a floating window's
    // wrapper. The sway ids start at 11, clear of the fixed ids 1 to 8 in the tree.
    return m_kind == Kind::i3 ? 0x55d0'0000'0000ull + m_lastID * 0x100 : m_lastID + 10;
}

QJsonObject FakeI3Peer::workspaceObject(const Workspace &workspace) const
{
    // Workspace ids are the number's, apart from the windows' ids.
    const quint64 id =
        m_kind == Kind::i3 ? 0x55e0'0000'0000ull + quint64(workspace.num + 1) : quint64(workspace.num + 1000);
    // focus() passes a number with no name; the name the list holds for that number replaces what
    // was passed.
    QString name = workspace.name;
    for (const Workspace &known : m_workspaces) {
        if (known.num == workspace.num)
            name = known.name;
    }
    return QJsonObject{{"id", qint64(id)},
                 {"type", "workspace"},
                 {"num", workspace.num},
                 {"name", name},
                 {"focused", workspace.num == m_focused},
                 {"visible", workspace.num == m_focused},
                 {"output", "FAKE-1"},
                 {"rect", rect(0, 0, 1280, 720)}};
}

QByteArray FakeI3Peer::workspacesJson() const
{
    QJsonArray list;
    for (const Workspace &workspace : m_workspaces)
        list.append(workspaceObject(workspace));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QJsonObject FakeI3Peer::conObject(const Con &con) const
{
    const Window &window = con.window;
    QJsonObject node{{"id", qint64(con.id)},
                     {"type", "con"},
                     {"name", window.title},
                     {"rect", rect(0, 0, 640, 480)},
                     {"nodes", QJsonArray()},
                     {"floating_nodes", QJsonArray()},
                     {"fullscreen_mode", window.fullscreen ? 1 : 0},
                     {"sticky", false},
                     {"window", con.x11Window ? QJsonValue(qint64(con.x11Window)) : QJsonValue()}};
    // What tells the two sorts of window apart: an X11 window has a window id and these
    // properties, a Wayland one has a null "window" and, in sway, its app_id.
    if (con.x11Window)
        node.insert("window_properties",
                    QJsonObject{{"class", window.className}, {"instance", window.instance}, {"title", window.title}});
    if (m_kind == Kind::sway) {
        node.insert("pid", window.pid);
        node.insert("app_id", con.x11Window ? QJsonValue() : QJsonValue(window.appID));
        node.insert("shell", con.x11Window ? "xwayland" : "xdg_shell");
    }
    return node;
}

QByteArray FakeI3Peer::treeJson() const
{
    const auto node = [](qint64 id, const QString &type, const QString &name, const QJsonArray &nodes = {},
                         const QJsonArray &floating = {}) {
        return QJsonObject{{"id", id},          {"type", type},          {"name", name}, {"window", QJsonValue()},
                           {"nodes", nodes},    {"floating_nodes", floating}, {"rect", rect(0, 0, 1280, 720)}};
    };
    // Picks the windows of one workspace or, with scratchpad set, those of the scratchpad, where
    // num is ignored. Tiled and floating windows are asked for separately because the tree lists
    // them under different keys.
    const auto windowsOn = [&](qint64 num, bool scratchpad, bool floating) {
        QJsonArray list;
        for (const auto &[id, con] : m_cons) {
            const bool here = scratchpad ? con.scratchpad : !con.scratchpad && con.workspace == num;
            if (!here || con.window.floating != floating)
                continue;
            QJsonObject view = conObject(con);
            // i3 wraps a floating window in a container of its own.
            if (floating && m_kind == Kind::i3)
                view = node(qint64(id + 1), "floating_con", {}, {view});
            else if (floating)
                view.insert("type", "floating_con");
            list.append(view);
        }
        return list;
    };

    QJsonArray workspaces;
    for (const Workspace &workspace : m_workspaces) {
        QJsonObject ws = workspaceObject(workspace);
        ws.insert("nodes", windowsOn(workspace.num, false, false));
        ws.insert("floating_nodes", windowsOn(workspace.num, false, true));
        workspaces.append(ws);
    }
    QJsonObject scratch = node(2, "workspace", "__i3_scratch", {}, windowsOn(-1, true, true));
    QJsonObject output;
    QJsonObject internal;
    if (m_kind == Kind::i3) {
        // i3 holds workspaces in a content container, beside the docks of bars.
        const QJsonObject bar = conObject({3, 0, 0x200001, {{}, "i3bar", "i3bar", "bar"}, false});
        // The bar looks like any X11 window and differs only by its place under the dockarea, so a
        // reader of the tree has to go by the parent to leave it out.
        output = node(4, "output", "FAKE-1",
                      {node(5, "dockarea", "topdock", {bar}), node(6, "con", "content", workspaces)});
        internal = node(7, "output", "__i3", {node(8, "con", "content", {scratch})});
    } else {
        output = node(4, "output", "FAKE-1", workspaces);
        internal = node(7, "output", "__i3", {scratch});
    }
    return json(node(1, "root", "root", {internal, output}));
}

void FakeI3Peer::addWorkspace(const QString &name)
{
    std::lock_guard lock(m_mutex);
    bool ok = false;
    // The number is what stands before the first colon: "3: mail" gives 3, while "mail" does not
    // parse and is stored with -1.
    const qint64 num = name.section(u':', 0, 0).toLongLong(&ok);
    makeWorkspace(ok ? num : -1, name);
}

quint64 FakeI3Peer::addWindow(qint64 workspace, const Window &window)
{
    std::lock_guard lock(m_mutex);
    makeWorkspace(workspace, QString::number(workspace));
    // A window without an appID is an X11 one and takes the next window id, the first being
    // 0x400001; with an appID it gets 0.
    Con con{nextID(), workspace, window.appID.isEmpty() ? ++m_lastX11Window : 0, window, false};
    m_cons[con.id] = con;
    sendEvent(windowEvent, QJsonObject({{"change", "new"}, {"container", conObject(con)}}));
    return con.id;
}

quint64 FakeI3Peer::addToScratchpad(const Window &window)
{
    std::lock_guard lock(m_mutex);
    Con con{nextID(), -1, window.appID.isEmpty() ? ++m_lastX11Window : 0, window, true};
    // Forced, because treeJson() asks for floating windows only when it fills the scratchpad.
    con.window.floating = true;
    m_cons[con.id] = con;
    return con.id;
}

void FakeI3Peer::closeWindow(quint64 conID)
{
    std::lock_guard lock(m_mutex);
    const auto con = m_cons.find(conID);
    if (con == m_cons.end())
        return;
    // Copied before the erase, as the close event still has to describe the window. The erase in
    // turn comes before dropIfEmpty(), which would otherwise find the window and keep the
    // workspace.
    const Con closed = con->second;
    m_cons.erase(con);
    sendEvent(windowEvent, QJsonObject({{"change", "close"}, {"container", conObject(closed)}}));
    dropIfEmpty(closed.workspace);
}

// An id that is not known gives 0 too, the same as a Wayland window.
quint32 FakeI3Peer::x11Window(quint64 conID) const
{
    std::lock_guard lock(m_mutex);
    const auto con = m_cons.find(conID);
    return con == m_cons.end() ? 0 : con->second.x11Window;
}

QList<FakeI3Peer::Workspace> FakeI3Peer::workspaces() const
{
    std::lock_guard lock(m_mutex);
    return m_workspaces;
}

qint64 FakeI3Peer::focusedWorkspace() const
{
    std::lock_guard lock(m_mutex);
    return m_focused;
}

// A window in the scratchpad gives -1, which differs from the empty result for a window that is
// gone.
std::optional<qint64> FakeI3Peer::workspaceOf(quint64 conID) const
{
    std::lock_guard lock(m_mutex);
    const auto con = m_cons.find(conID);
    if (con == m_cons.end())
        return std::nullopt;
    return con->second.workspace;
}

// Applies to commands that arrive from now on; those already waiting keep the time they were
// given.
void FakeI3Peer::setEffectDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_mutex);
    m_effectDelay = delay;
}

void FakeI3Peer::neverAnswer(quint32 type)
{
    std::lock_guard lock(m_mutex);
    m_silent.insert(type);
}

void FakeI3Peer::answerOversized(quint32 type)
{
    std::lock_guard lock(m_mutex);
    m_oversized.insert(type);
}

QStringList FakeI3Peer::commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

int FakeI3Peer::messageCount(quint32 type) const
{
    std::lock_guard lock(m_mutex);
    const auto count = m_counts.find(type);
    return count == m_counts.end() ? 0 : count->second;
}
