/*
 * Runs a virtual KWin with XWayland on a private bus, and gives tests a direct view of it.
 * Desktops are read and changed through KWin's desktop manager on D-Bus, windows through X11 with
 * wmctrl. The constructor does the whole start and returns at the first failure with the reason in
 * m_error. The D-Bus connection is made near its end, so the calls that use it check for it and
 * give an empty value or false without it.
 */
#include "support/KWinSession.h"

#include "support/ChildProcess.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kwinService = QStringLiteral("org.kde.KWin");
const QString managerPath = QStringLiteral("/VirtualDesktopManager");
const QString managerInterface = QStringLiteral("org.kde.KWin.VirtualDesktopManager");
// KWin is told to create this socket and clients are told to use it, so both sides take the name
// from here. It lies in the session's own runtime folder.
const QString socketName = QStringLiteral("tovali-test-wayland");

} // namespace

KWinSession::KWinSession()
{
    const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    if (!m_folder.isValid() || kwin.isEmpty()) {
        m_error = QStringLiteral("kwin_wayland is missing (scripts/test-setup.sh installs kwin-wayland)");
        return;
    }
    if (m_bus.address().isEmpty()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return;
    }

    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    const QString copy = m_folder.filePath(QStringLiteral("kwin_wayland"));
    const QString tell = m_folder.filePath(QStringLiteral("tell-display"));
    // The appearance of this file is the signal that XWayland is up. The script writes to a ".new"
    // file and renames it, so the file is complete from the moment it exists.
    const QString display = m_folder.filePath(QStringLiteral("display"));
    QFile script(tell);
    if (!QDir().mkpath(runtime) || !QFile::copy(kwin, copy) || !script.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot prepare kwin_wayland's folder");
        return;
    }
    // KWin starts this once XWayland is up, with the display in its environment.
    script.write("#!/bin/sh\nprintenv DISPLAY > " + display.toLocal8Bit() + ".new && mv " + display.toLocal8Bit()
                 + ".new " + display.toLocal8Bit() + "\nexec sleep 100000\n");
    // Closed before KWin starts: the text must be on disk, and Linux refuses to run a file that is
    // still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Laid over the tester's environment. The blank display variables cover the tester's own
    // screen, and with blank XDG folders KWin falls back to those under HOME, which is the
    // temporary folder here.
    m_kwin.setProcessEnvironment(withVariables(QProcessEnvironment::systemEnvironment(),
                                               {{"DBUS_SESSION_BUS_ADDRESS", m_bus.address()},
                                                {"XDG_RUNTIME_DIR", runtime},
                                                {"HOME", m_folder.path()},
                                                {"DISPLAY", ""},
                                                {"WAYLAND_DISPLAY", ""},
                                                {"SWAYSOCK", ""},
                                                {"I3SOCK", ""},
                                                {"XDG_CONFIG_HOME", ""},
                                                {"XDG_DATA_HOME", ""}}));
    m_kwin.setStandardOutputFile(m_folder.filePath(QStringLiteral("kwin.log")));
    m_kwin.setStandardErrorFile(m_folder.filePath(QStringLiteral("kwin.log")), QIODevice::Append);
    // The last argument is the program KWin starts itself, the script written above.
    m_kwin.start(copy, {"--virtual", "--xwayland", "--socket", socketName, tell});

    // Ends early if KWin exits. The second look at the file decides, so a KWin that died without a
    // display is reported with the end of its log.
    if (!waitFor([&] { return QFile::exists(display) || m_kwin.state() == QProcess::NotRunning; }, 30000)
        || !QFile::exists(display)) {
        QFile log(m_folder.filePath(QStringLiteral("kwin.log")));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("kwin_wayland did not start: ") + QString::fromLocal8Bit(log.readAll().right(2000));
        return;
    }
    QFile shown(display);
    shown.open(QIODevice::ReadOnly);
    // printenv ends its line with a newline, which must not become part of the display's name.
    m_display = QString::fromLocal8Bit(shown.readAll()).trimmed();
    // The name is fixed, and Qt gives back the existing connection for a name in use, so two of
    // these sessions cannot live side by side in one process.
    m_connection = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("tovali-test-kwin")));
    // XWayland being up does not show that the desktop manager answers. KWin keeps at least one
    // desktop, so an empty list means no answer yet.
    if (!waitFor([&] { return !desktops().isEmpty(); }))
        m_error = QStringLiteral("kwin_wayland's desktop manager did not come up on its bus");
}

// Clients stop while their display still exists. The handle is dropped before the connection is
// closed by name, which does nothing if the constructor gave up before connecting.
KWinSession::~KWinSession()
{
    m_clients.stopAll();
    m_connection.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("tovali-test-kwin"));
    ChildProcess::stop(m_kwin);
}

// DISPLAY is known only after a successful start. HOME is not among these, so clients keep the
// tester's, unlike KWin.
SessionVariables KWinSession::variables() const
{
    return {{"DBUS_SESSION_BUS_ADDRESS", m_bus.address()},
            {"XDG_RUNTIME_DIR", m_folder.filePath(QStringLiteral("runtime"))},
            {"WAYLAND_DISPLAY", socketName},
            {"DISPLAY", m_display},
            {"SWAYSOCK", ""},
            {"I3SOCK", ""}};
}

qint64 KWinSession::startClient(const QString &program, const QStringList &arguments, const QString &folder)
{
    return m_clients.start(withVariables(QProcessEnvironment::systemEnvironment(), variables()), program, arguments,
                           folder);
}

QVariant KWinSession::property(const QString &name) const
{
    if (!m_connection)
        return {};
    QDBusMessage get = QDBusMessage::createMethodCall(kwinService, managerPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << managerInterface << name;
    const QDBusMessage reply = m_connection->call(get);
    // An error reply carries a plain text, not a D-Bus variant, so it too ends as an invalid
    // QVariant.
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().first().value<QDBusVariant>().variant();
}

// True means that KWin replied without an error; what the reply holds is not looked at.
bool KWinSession::callManager(const QString &method, const QVariantList &arguments) const
{
    if (!m_connection)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kwinService, managerPath, managerInterface, method);
    call.setArguments(arguments);
    return m_connection->call(call).type() == QDBusMessage::ReplyMessage;
}

QList<KWinDesktop> KWinSession::desktops() const
{
    const QVariant value = property(QStringLiteral("desktops"));
    // A failed read gives an invalid value, which stops here and makes the list empty.
    if (!value.canConvert<QDBusArgument>())
        return {};
    const QDBusArgument list = value.value<QDBusArgument>();
    QList<std::pair<uint, KWinDesktop>> positioned;
    list.beginArray();
    while (!list.atEnd()) {
        uint position = 0;
        KWinDesktop desktop;
        list.beginStructure();
        list >> position >> desktop.id >> desktop.name;
        list.endStructure();
        positioned.append({position, desktop});
    }
    list.endArray();
    // The order comes from the positions KWin sends, not from the order of the reply: entries with
    // positions 1 and 0 are swapped.
    std::sort(positioned.begin(), positioned.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<KWinDesktop> desktops;
    for (const auto &[position, desktop] : positioned)
        desktops.append(desktop);
    return desktops;
}

QStringList KWinSession::desktopNames() const
{
    QStringList names;
    for (const KWinDesktop &desktop : desktops())
        names.append(desktop.name);
    return names;
}

QString KWinSession::currentDesktop() const
{
    return property(QStringLiteral("current")).toString();
}

bool KWinSession::setCurrentDesktop(const QString &id) const
{
    if (!m_connection)
        return false;
    QDBusMessage set = QDBusMessage::createMethodCall(kwinService, managerPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    // Set expects a variant, so the id is wrapped; a bare string would not fit its signature.
    set << managerInterface << QStringLiteral("current") << QVariant::fromValue(QDBusVariant(id));
    return m_connection->call(set).type() == QDBusMessage::ReplyMessage;
}

// The position stays a uint all the way, so that it goes out as the unsigned D-Bus type the method
// takes.
bool KWinSession::createDesktop(uint position, const QString &name) const
{
    return callManager(QStringLiteral("createDesktop"), {position, name});
}

bool KWinSession::removeDesktop(const QString &id) const
{
    return callManager(QStringLiteral("removeDesktop"), {id});
}

// One entry for each line printed. A wmctrl that fails without printing gives an empty list, the
// same as no windows.
QStringList KWinSession::wmctrl(const QStringList &arguments) const
{
    return ChildProcess::runTool(QStringLiteral("wmctrl"), arguments,
                                 withVariables(QProcessEnvironment::systemEnvironment(), {{"DISPLAY", m_display}}))
        .output.split(u'\n', Qt::SkipEmptyParts);
}

QList<qint64> KWinSession::x11DesktopsOf(const QString &className) const
{
    // wmctrl -lx: id, desktop (-1 on all), class "instance.Class", host, title.
    QList<qint64> found;
    for (const QString &line : wmctrl({"-lx"})) {
        // wmctrl pads its columns with blanks; simplified() reduces them to one, so the field
        // numbers hold.
        const QStringList fields = line.simplified().split(u' ');
        // "0x01200003 1 xterm.XTerm host title" with the class XTerm gives desktop 2, since wmctrl
        // counts from 0. A window on all desktops, -1, gives 0. The dot makes the whole class
        // match, and case counts.
        if (fields.size() >= 3 && fields[2].endsWith(u'.' + className))
            found.append(fields[1].toLongLong() + 1);
    }
    return found;
}

bool KWinSession::closeEverything()
{
    m_clients.stopAll();
    // Also the windows Tovali opened.
    for (const QString &line : wmctrl({"-l"}))
        wmctrl({"-ic", line.section(u' ', 0, 0)});
    // Read once before anything is removed, so the loop works through a fixed list of ids.
    const QList<KWinDesktop> all = desktops();
    if (all.isEmpty())
        return false;
    // Moves to the desktop that stays, so that none of those removed below is the current one.
    setCurrentDesktop(all.first().id);
    for (qsizetype i = 1; i < all.size(); ++i)
        removeDesktop(all[i].id);
    callManager(QStringLiteral("setDesktopName"), {all.first().id, QStringLiteral("Desktop 1")});
    // wmctrl only asks a window to close, and the results of the calls above are not checked. This
    // wait decides whether the session is back to one desktop with its first name and no windows.
    return waitFor([this] { return desktopNames() == QStringList{"Desktop 1"} && wmctrl({"-l"}).isEmpty(); });
}

bool KWinSession::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // Events are handled between the checks, so m_kwin's state is kept up to date during a wait.
    return QTest::qWaitFor(done, timeoutMs);
}
