/*
 * Talks to KWin through blocking D-Bus calls with a short timeout, and reaches the windows by
 * running a script inside KWin. For a run, a copy of the script is written, loaded and started;
 * its answer comes back to the receiver under the run's token, and then the script is unloaded and
 * the copy deleted. The run that watches windows stays loaded until the destructor. KWin's own
 * signals are passed on as the peer's signals. A failure's text stays in m_error until the next
 * failure replaces it.
 */
#include "desktops/kwin/KWinDBus.h"

#include "core/Console.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>

namespace {

const QString managerPath = QStringLiteral("/VirtualDesktopManager");
const QString managerInterface = QStringLiteral("org.kde.KWin.VirtualDesktopManager");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString scriptingPath = QStringLiteral("/Scripting");
const QString scriptingInterface = QStringLiteral("org.kde.kwin.Scripting");
// Short: KWin answers at once, and a command must not hang on a stuck one.
constexpr int callTimeoutMs = 2000;

QString errorText(const QDBusMessage &reply)
{
    // Some errors carry only a name, so that stands in for a missing message.
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace

KWinDBus::Finding KWinDBus::find(const QString &scriptPath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return {nullptr, QStringLiteral("no D-Bus session bus to reach KWin on")};
    QDBusMessage ask = QDBusMessage::createMethodCall(QString::fromLatin1(service), managerPath, propertiesInterface,
                                                      QStringLiteral("Get"));
    // Reading one small property shows that both the service and its desktop manager answer before
    // an object is built on them. The value itself is not used.
    ask << managerInterface << QStringLiteral("count");
    const QDBusMessage reply = bus.call(ask, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {nullptr, QStringLiteral("KWin's desktop manager is not on the session bus: ") + errorText(reply)};
    return {std::unique_ptr<KWinDBus>(new KWinDBus(bus, scriptPath)), {}};
}

KWinDBus::KWinDBus(QDBusConnection bus, QString scriptPath)
    : m_bus(std::move(bus))
    , m_scriptPath(std::move(scriptPath))
{
    // The receiver must be on the bus before a script starts, since the script answers by calling
    // this path.
    m_bus.registerObject(QString::fromLatin1(ScriptReceiver::path), &m_receiver, QDBusConnection::ExportAllSlots);
    connect(&m_receiver, &ScriptReceiver::windowsCameOrWent, this, &KWinPeer::windowsChanged);
    const QString kwin = QString::fromLatin1(service);
    // The slots take no arguments, so whatever KWin sends along is dropped and listeners ask for
    // the present state instead.
    m_bus.connect(kwin, managerPath, managerInterface, QStringLiteral("currentChanged"), this,
                  SIGNAL(currentChanged()));
    for (const QString &signal : {QStringLiteral("desktopCreated"), QStringLiteral("desktopRemoved")})
        m_bus.connect(kwin, managerPath, managerInterface, signal, this, SIGNAL(desktopsChanged()));
}

KWinDBus::~KWinDBus()
{
    // The watching script is unloaded while the receiver is still registered, so it is not left
    // calling a path that has gone.
    if (!m_watch.isEmpty())
        unloadScript(m_watch);
    m_bus.unregisterObject(QString::fromLatin1(ScriptReceiver::path));
}

bool KWinDBus::fail(const QString &problem)
{
    m_error = problem;
    return false;
}

std::optional<QDBusMessage> KWinDBus::callManager(const QString &interface, const QString &method,
                                                  const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(service), managerPath, interface, method);
    call.setArguments(arguments);
    // Blocks the calling thread until KWin answers or the timeout passes. Either an error reply or
    // a timeout comes back as something other than a ReplyMessage.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        fail(QStringLiteral("KWin's desktop manager did not answer: ") + errorText(reply));
        return std::nullopt;
    }
    return reply;
}

std::optional<QList<KWinDesktop>> KWinDBus::desktops()
{
    const auto reply = callManager(propertiesInterface, QStringLiteral("Get"), {managerInterface, "desktops"});
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    // Get wraps the property in a variant, and a list of structures has no ready Qt type here, so
    // it arrives as a raw argument to be read by hand.
    const QDBusArgument list = reply->arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>();
    // Its introspection says "a(iss)"; what it sends is "a(uss)".
    const bool unsignedPositions = list.currentSignature() == u"a(uss)";
    // The signature is checked before reading, because the extraction below must use exactly the
    // types that were sent.
    if (!unsignedPositions && list.currentSignature() != u"a(iss)") {
        fail(QStringLiteral("KWin listed its desktops in a form Tovali cannot read"));
        return std::nullopt;
    }
    // The positions decide the order, not the sequence in which the entries arrive. A 64-bit
    // position holds both the signed and the unsigned form.
    QList<std::pair<qint64, KWinDesktop>> positioned;
    list.beginArray();
    while (!list.atEnd()) {
        qint64 position = 0;
        KWinDesktop desktop;
        list.beginStructure();
        if (unsignedPositions) {
            uint value = 0;
            list >> value;
            position = value;
        } else {
            int value = 0;
            list >> value;
            position = value;
        }
        list >> desktop.id >> desktop.name;
        list.endStructure();
        positioned.append({position, desktop});
    }
    list.endArray();
    // Stable, so entries that share a position keep the order they were sent in.
    std::stable_sort(positioned.begin(), positioned.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<KWinDesktop> desktops;
    for (const auto &[position, desktop] : std::as_const(positioned))
        desktops.append(desktop);
    return desktops;
}

QString KWinDBus::currentDesktop()
{
    const auto reply = callManager(propertiesInterface, QStringLiteral("Get"), {managerInterface, "current"});
    // An empty id stands for no answer, which the callers check instead of an optional.
    if (!reply || reply->arguments().isEmpty())
        return {};
    return reply->arguments().first().value<QDBusVariant>().variant().toString();
}

bool KWinDBus::setCurrentDesktop(const QString &id)
{
    // Set expects its value inside a variant; a bare string would go out with another signature.
    // Success means that KWin took the call, so a caller that needs the switch finished must still
    // watch the current desktop.
    return callManager(propertiesInterface, QStringLiteral("Set"),
                       {managerInterface, "current", QVariant::fromValue(QDBusVariant(id))})
        .has_value();
}

bool KWinDBus::createDesktop(qsizetype position, const QString &name)
{
    // The position counts from 0 and must be sent unsigned, as D-Bus matches methods by exact
    // argument types.
    return callManager(managerInterface, QStringLiteral("createDesktop"), {uint(position), name}).has_value();
}

bool KWinDBus::setDesktopName(const QString &id, const QString &name)
{
    return callManager(managerInterface, QStringLiteral("setDesktopName"), {id, name}).has_value();
}

std::optional<QString> KWinDBus::startScript(const QString &token, const QJsonObject &request)
{
    // Read anew for each run, so the file has to stay in place for as long as this object is used.
    QFile script(m_scriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read Tovali's KWin script %1: %2").arg(m_scriptPath, script.errorString()));
        return std::nullopt;
    }
    // The connection's unique name leads the answer back to this very process, without a
    // well-known name having to be claimed.
    const QJsonObject told{{"service", m_bus.baseService()},
                           {"path", QString::fromLatin1(ScriptReceiver::path)},
                           {"token", token},
                           {"request", request}};
    const QString runPath = m_runs.filePath(token + QStringLiteral(".js"));
    QFile run(runPath);
    // Compact JSON is also a valid JavaScript literal, so the request becomes a variable the
    // script can read. Run 3 begins with var tovali = {...,"token":"3"}; followed by the script's
    // own text.
    if (!m_runs.isValid() || !run.open(QIODevice::WriteOnly)
        || run.write("var tovali = " + QJsonDocument(told).toJson(QJsonDocument::Compact) + ";\n" + script.readAll())
               < 0) {
        fail(QStringLiteral("cannot write a run of Tovali's KWin script in %1").arg(m_runs.path()));
        return std::nullopt;
    }
    // Closing flushes the file. KWin opens it by path, and would otherwise find it empty or cut
    // short.
    run.close();

    // KWin refuses a name that is already loaded, so the process id and the token keep runs apart:
    // run 3 of process 4711 ends in -4711-3.
    const QString plugin = QStringLiteral("app.tovali.Tovali-%1-%2").arg(QCoreApplication::applicationPid()).arg(token);
    QDBusMessage load = QDBusMessage::createMethodCall(QString::fromLatin1(service), scriptingPath,
                                                       scriptingInterface, QStringLiteral("loadScript"));
    load << runPath << plugin;
    const QDBusMessage loaded = m_bus.call(load, QDBus::Block, callTimeoutMs);
    // loadScript reports a refusal as a negative id in an ordinary reply, so the reply's type
    // alone is not enough.
    if (loaded.type() != QDBusMessage::ReplyMessage || loaded.arguments().isEmpty()
        || loaded.arguments().first().toInt() < 0) {
        fail(QStringLiteral("KWin's scripting service did not take Tovali's script, so windows can't be "
                            "listed or moved: ")
             + (loaded.type() == QDBusMessage::ErrorMessage ? errorText(loaded) : QStringLiteral("it refused it")));
        return std::nullopt;
    }
    // Plasma 6 puts a loaded script under /Scripting, Plasma 5 at the root.
    const int id = loaded.arguments().first().toInt();
    QDBusMessage reply;
    // For id 0 this tries /Scripting/Script0 and then /0. An error on the first path just leads to
    // the second, and only the last error is reported.
    for (const QString &path : {QStringLiteral("/Scripting/Script%1").arg(id), QStringLiteral("/%1").arg(id)}) {
        reply = m_bus.call(QDBusMessage::createMethodCall(QString::fromLatin1(service), path,
                                                          QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
                           QDBus::Block, callTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return plugin;
    }
    // The script is loaded by now though not running, and would stay in KWin under its name if
    // left there.
    unloadScript(plugin);
    fail(QStringLiteral("KWin did not start Tovali's script: ") + errorText(reply));
    return std::nullopt;
}

void KWinDBus::unloadScript(const QString &plugin)
{
    QDBusMessage unload = QDBusMessage::createMethodCall(QString::fromLatin1(service), scriptingPath,
                                                         scriptingInterface, QStringLiteral("unloadScript"));
    unload << plugin;
    // The reply is ignored: nothing here depends on it, and the callers' own error text stays
    // intact.
    m_bus.call(unload, QDBus::Block, callTimeoutMs);
}

std::optional<QJsonObject> KWinDBus::runScript(const QJsonObject &request)
{
    // Listing, moving and watching draw from one counter, so no two runs of this object share a
    // token.
    const QString token = QString::number(++m_lastRun);
    const auto plugin = startScript(token, request);
    if (!plugin)
        return std::nullopt;
    Console::debug(QStringLiteral("KWin script run %1: %2")
                       .arg(token, QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact))));
    // The answer comes as a call to the receiver, which only the event loop delivers.
    QEventLoop loop;
    // The loop is the connection's context, so the connection ends with it and the references to
    // locals stay valid. Answers to other runs must not end this wait, hence the comparison.
    connect(&m_receiver, &ScriptReceiver::answered, &loop, [&loop, &token](const QString &run) {
        if (run == token)
            loop.quit();
    });
    // Also bound to the loop: if the answer comes first, the timer dies with the loop.
    QTimer::singleShot(scriptTimeoutMs, &loop, &QEventLoop::quit);
    // An answer that is already in would bring no further signal, and the loop would then sit out
    // the whole timeout.
    auto answer = m_receiver.take(token);
    if (!answer) {
        // User input is held back, but other events still run in here. Slots may therefore be
        // entered, and may even start another run, before this call returns.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        answer = m_receiver.take(token);
    }
    // Done after a timeout as well, so neither a silent script nor its copy is left behind.
    unloadScript(*plugin);
    QFile::remove(m_runs.filePath(token + QStringLiteral(".js")));
    if (!answer)
        fail(QStringLiteral("KWin ran Tovali's script, and it did not answer within %1 s")
                 .arg(scriptTimeoutMs / 1000.0));
    return answer;
}

void KWinDBus::watchWindows()
{
    if (m_watchTried)
        return;
    // Set before the attempt, so a failed start is not tried again, with its blocking calls, at
    // every listing of windows.
    m_watchTried = true;
    const QString token = QString::number(++m_lastRun);
    // On success the plugin name is kept for the destructor. No answer is awaited; the script
    // reports through the receiver's windowsCameOrWent signal.
    if (const auto plugin = startScript(token, {{"do", "watch"}}))
        m_watch = *plugin;
}
