/*
 * Talks to the extension inside GNOME Shell over the D-Bus session bus. Requests go through
 * call(), which blocks for the reply, checks its form and keeps the text of the latest failure in
 * m_error; queries then unpack the reply, and act() turns it into a ShellAnswer. In the other
 * direction, the extension's D-Bus signals reach private slots that emit them again as
 * GnomeShell's own. Objects are made by find(), as the constructor is private.
 */
#include "desktops/gnome/ShellExtension.h"

#include "desktops/gnome/GnomeSession.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

namespace {

// act() compares whole error names, such as this prefix followed by NoSuchWindow.
const QString errorPrefix = QString::fromLatin1(ShellExtension::interfaceName) + QStringLiteral(".Error.");
const QString missing = QStringLiteral("GNOME Shell runs without Tovali's extension (not installed, or not enabled): "
                                       "run “tovali --install-extension”, then log out and back in");

} // namespace

// Outside GNOME there is no shell and isGnome is false; in GNOME without a bus there is no shell
// but isGnome is true; otherwise there is a shell, with an error text while the extension is not
// on the bus. Callers must test shell itself, not just error.
ShellExtension::Finding ShellExtension::find()
{
    if (!isGnomeSession())
        return {nullptr, QStringLiteral("the session is not GNOME's (XDG_CURRENT_DESKTOP)"), false};
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {nullptr,
                QStringLiteral("cannot reach GNOME Shell: no D-Bus session bus (%1)").arg(bus.lastError().message()),
                true};
    // std::make_unique cannot reach the private constructor, hence the plain new.
    std::unique_ptr<ShellExtension> shell(new ShellExtension(bus));
    const QString error = shell->isReachable() ? QString() : missing;
    return {std::move(shell), error, true};
}

// Subscribing by service name works before the extension is on the bus: its signals arrive once it
// owns the name. SLOT() finds the slots by text at run time, so their names and parameter types
// must match the header.
ShellExtension::ShellExtension(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    const QString service = QString::fromLatin1(busName);
    const QString path = QString::fromLatin1(objectPath);
    const QString interface = QString::fromLatin1(interfaceName);
    m_bus.connect(service, path, interface, QStringLiteral("ActiveWorkspaceChanged"), this,
                  SLOT(onActiveWorkspaceChanged(int)));
    m_bus.connect(service, path, interface, QStringLiteral("WorkspacesChanged"), this, SLOT(onWorkspacesChanged(int)));
    m_bus.connect(service, path, interface, QStringLiteral("WindowsChanged"), this, SLOT(onWindowsChanged()));
}

// The two kinds of failure come back differently. An error reply is returned as it is, so that
// act() can read its name, while a reply of the wrong form gives none. Callers that want data must
// test for both. A success does not clear m_error.
std::optional<QDBusMessage> ShellExtension::call(const QString &method, const QVariantList &arguments,
                                                 const QString &signature)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(busName), QString::fromLatin1(objectPath),
                                                          QString::fromLatin1(interfaceName), method);
    message.setArguments(arguments);
    // Holds up the calling thread until the reply or the timeout; a timeout comes back as an error
    // message as well.
    QDBusMessage reply = m_bus.call(message, QDBus::Block, replyTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // ServiceUnknown means nobody owns the bus name, so the user is told how to install the
        // extension rather than shown the bus's own words.
        m_error = reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown"
                      ? missing
                      : QStringLiteral("GNOME Shell's extension did not answer %1: %2").arg(method, reply.errorMessage());
        return reply;
    }
    // The queries read the first argument without looking whether there is one; this check is what
    // lets them.
    if (reply.signature() != signature) {
        m_error = QStringLiteral("GNOME Shell's extension answered %1 in a form Tovali cannot read (%2): "
                                 "is it the version that came with this Tovali?")
                      .arg(method, reply.signature());
        return std::nullopt;
    }
    return reply;
}

std::optional<QList<ShellWorkspace>> ShellExtension::workspaces()
{
    // An array of structures of int, string and bool. The reads below must follow the same order.
    const auto reply = call(QStringLiteral("GetWorkspaces"), {}, QStringLiteral("a(isb)"));
    if (!reply || reply->type() == QDBusMessage::ErrorMessage)
        return std::nullopt;
    QList<ShellWorkspace> list;
    const QDBusArgument argument = reply->arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        ShellWorkspace workspace;
        argument.beginStructure();
        argument >> workspace.index >> workspace.name >> workspace.active;
        argument.endStructure();
        list.append(workspace);
    }
    argument.endArray();
    return list;
}

std::optional<QList<ShellWindow>> ShellExtension::windows()
{
    // The letters u, i, s and b are quint32, int, QString and bool. A field added to the structure
    // must be added at the same place here and in the reads below.
    const auto reply = call(QStringLiteral("GetWindows"), {}, QStringLiteral("a(usisssibb)"));
    if (!reply || reply->type() == QDBusMessage::ErrorMessage)
        return std::nullopt;
    QList<ShellWindow> list;
    const QDBusArgument argument = reply->arguments().first().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        ShellWindow window;
        argument.beginStructure();
        argument >> window.id >> window.title >> window.pid >> window.wmClass >> window.wmClassInstance
            >> window.appID >> window.workspace >> window.onAllWorkspaces >> window.fullscreen;
        argument.endStructure();
        // Makes “org.gnome.Terminal.desktop” into “org.gnome.Terminal”; an id without the ending
        // stays as it is.
        if (window.appID.endsWith(QStringLiteral(".desktop")))
            window.appID.chop(int(qstrlen(".desktop")));
        list.append(window);
    }
    argument.endArray();
    return list;
}

ShellAnswer ShellExtension::act(const QString &method, const QVariantList &arguments)
{
    // The empty signature expects a reply without values. One that carries any counts as noAnswer,
    // even if the extension did act.
    const auto reply = call(method, arguments, QString());
    if (!reply)
        return ShellAnswer::noAnswer;
    if (reply->type() != QDBusMessage::ErrorMessage)
        return ShellAnswer::done;
    if (reply->errorName() == errorPrefix + QStringLiteral("NoSuchWindow"))
        return ShellAnswer::noSuchWindow;
    if (reply->errorName() == errorPrefix + QStringLiteral("NoSuchWorkspace"))
        return ShellAnswer::noSuchWorkspace;
    // Other errors, a timeout among them, say nothing about the window or the workspace.
    return ShellAnswer::noAnswer;
}

ShellAnswer ShellExtension::activateWorkspace(int index)
{
    return act(QStringLiteral("ActivateWorkspace"), {index});
}

ShellAnswer ShellExtension::moveWindow(quint32 window, int index)
{
    return act(QStringLiteral("MoveWindow"), {window, index});
}

std::optional<int> ShellExtension::ensureWorkspaces(int count)
{
    const auto reply = call(QStringLiteral("EnsureWorkspaces"), {count}, QStringLiteral("i"));
    if (!reply || reply->type() == QDBusMessage::ErrorMessage)
        return std::nullopt;
    return reply->arguments().first().toInt();
}

std::optional<QStringList> ShellExtension::workspaceNames()
{
    const auto reply = call(QStringLiteral("GetWorkspaceNames"), {}, QStringLiteral("as"));
    if (!reply || reply->type() == QDBusMessage::ErrorMessage)
        return std::nullopt;
    return reply->arguments().first().toStringList();
}

void ShellExtension::setWorkspaceNames(const QStringList &names)
{
    // The list travels as one argument, an array of strings. The answer is dropped, so a failure
    // shows only in error().
    act(QStringLiteral("SetWorkspaceNames"), {names});
}

void ShellExtension::setOverviewNames(const QStringList &names)
{
    act(QStringLiteral("SetOverviewNames"), {names});
}

ShellAnswer ShellExtension::showPanel(const QString &title, const QString &subtitle)
{
    return act(QStringLiteral("ShowPanel"), {title, subtitle});
}

void ShellExtension::hidePanel()
{
    act(QStringLiteral("HidePanel"), {});
}

bool ShellExtension::isReachable()
{
    // Asks the bus whether the name is owned, not the extension itself: one that is there but slow
    // to answer still counts as reachable, and m_error stays untouched.
    return m_bus.interface()->isServiceRegistered(QString::fromLatin1(busName));
}

// This slot and the two below pass the signals on, so that users of GnomeShell need to know
// nothing of D-Bus.
void ShellExtension::onActiveWorkspaceChanged(int index)
{
    emit activeWorkspaceChanged(index);
}

void ShellExtension::onWorkspacesChanged(int count)
{
    emit workspacesChanged(count);
}

void ShellExtension::onWindowsChanged()
{
    emit windowsChanged();
}
