/*
 * Stands in for KWin within the test's own process: it keeps desktops and windows in memory, logs
 * each request in m_requests before acting on it, and signals changes. Windows remember the ids of
 * their desktops, while callers and script answers use positions counted from 1, which
 * positionOf() works out afresh each time. Reordering or inserting desktops thus changes the
 * positions reported for a window without touching the window.
 */
#include "support/FakeKWinPeer.h"

#include <QJsonArray>

namespace {

QJsonObject toJson(const KWinWindow &window)
{
    QJsonArray positions;
    for (const qint64 desktop : window.desktops)
        positions.append(desktop);
    const QRectF frame = window.frame;
    return {{"id", window.id},
            {"title", window.title},
            {"pid", window.pid},
            {"resourceClass", window.resourceClass},
            {"resourceName", window.resourceName},
            {"desktopFile", window.desktopFile},
            {"desktops", positions},
            {"onAllDesktops", window.onAllDesktops},
            {"frame", QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()}}};
}

} // namespace

FakeKWinPeer::FakeKWinPeer(const QStringList &names)
{
    // Desktops and windows draw on one counter: after two names, id-1 and id-2, the first window
    // is {window-3}.
    for (const QString &name : names)
        m_desktops.append({QStringLiteral("id-%1").arg(++m_lastID), name});
    m_current = m_desktops.value(0).id;
}

// Returns 0 for an unknown id, which the callers use as "not there"; a valid position needs 1
// taken off before it indexes m_desktops.
qsizetype FakeKWinPeer::positionOf(const QString &desktopID) const
{
    for (qsizetype i = 0; i < m_desktops.size(); ++i) {
        if (m_desktops[i].id == desktopID)
            return i + 1;
    }
    return 0;
}

QString FakeKWinPeer::addWindow(KWinWindow window)
{
    // Replaces whatever id the caller filled in; the returned one is the key for later calls.
    window.id = QStringLiteral("{window-%1}").arg(++m_lastID);
    if (window.frame.isEmpty())
        window.frame = QRectF(0, 0, 640, 480);
    QStringList desktopIDs;
    for (const qint64 position : std::as_const(window.desktops))
        desktopIDs.append(m_desktops.value(position - 1).id);
    m_windows[window.id] = {window, desktopIDs};
    // Silent until watchWindows() has been called while the script answers.
    if (m_watching)
        emit windowsChanged();
    return window.id;
}

void FakeKWinPeer::closeWindow(const QString &id)
{
    m_windows.erase(id);
    if (m_watching)
        emit windowsChanged();
}

void FakeKWinPeer::moveDesktop(qsizetype from, qsizetype to)
{
    m_desktops.move(from - 1, to - 1);
}

// A change made by the test, so unlike setCurrentDesktop() it is not logged as a request.
void FakeKWinPeer::switchTo(qsizetype position)
{
    m_current = m_desktops.value(position - 1).id;
    emit currentChanged();
}

QStringList FakeKWinPeer::desktopNames() const
{
    QStringList names;
    for (const KWinDesktop &desktop : m_desktops)
        names.append(desktop.name);
    return names;
}

QList<qint64> FakeKWinPeer::desktopsOf(const QString &window) const
{
    QList<qint64> positions;
    const auto found = m_windows.find(window);
    if (found != m_windows.end()) {
        for (const QString &id : found->second.desktopIDs)
            positions.append(positionOf(id));
    }
    return positions;
}

bool FakeKWinPeer::setCurrentDesktop(const QString &id)
{
    m_requests.append(QStringLiteral("current ") + id);
    if (positionOf(id) == 0)
        return true; // KWin ignores an id it does not know
    m_current = id;
    emit currentChanged();
    return true;
}

bool FakeKWinPeer::createDesktop(qsizetype position, const QString &name)
{
    m_requests.append(QStringLiteral("create %1 %2").arg(position).arg(name));
    // This position counts from 0, unlike the others, and is clamped to the list: with two
    // desktops, 0 inserts in front and 5 appends.
    m_desktops.insert(std::clamp<qsizetype>(position, 0, m_desktops.size()),
                      {QStringLiteral("id-%1").arg(++m_lastID), name});
    emit desktopsChanged();
    return true;
}

bool FakeKWinPeer::setDesktopName(const QString &id, const QString &name)
{
    m_requests.append(QStringLiteral("name %1 %2").arg(id, name));
    // An unknown id changes nothing and still returns true, though the request is logged.
    if (const qsizetype position = positionOf(id))
        m_desktops[position - 1].name = name;
    return true;
}

// The two failures return nothing and leave their reason in m_error; an unknown window is a normal
// answer with "found" false.
std::optional<QJsonObject> FakeKWinPeer::runScript(const QJsonObject &request)
{
    const QString kind = request.value(u"do").toString();
    m_requests.append(QStringLiteral("run ") + kind);
    if (m_script == Script::missing) {
        m_error = QStringLiteral("KWin's scripting service did not take Tovali's script");
        return std::nullopt;
    }
    if (m_script == Script::silent) {
        m_error = QStringLiteral("KWin ran Tovali's script, and it did not answer");
        return std::nullopt;
    }
    const auto described = [this](const Placed &placed) {
        KWinWindow window = placed.window;
        // The positions stored when the window was added may be out of date, so they are rebuilt
        // from the desktop ids.
        window.desktops.clear();
        for (const QString &id : placed.desktopIDs)
            window.desktops.append(positionOf(id));
        return toJson(window);
    };
    if (kind == u"list") {
        QJsonArray windows;
        for (const auto &[id, placed] : m_windows)
            windows.append(described(placed));
        return QJsonObject{{"windows", windows}};
    }
    const auto found = m_windows.find(request.value(u"window").toString());
    if (found == m_windows.end())
        return QJsonObject{{"found", false}};
    // The window ends up on that one desktop alone, whatever it was on before. With two desktops,
    // 2 moves it to the second and 3 leaves it where it was.
    if (const qint64 position = request.value(u"desktop").toInteger(); position <= m_desktops.size())
        found->second.desktopIDs = {m_desktops[position - 1].id};
    return QJsonObject{{"found", true}, {"window", described(found->second)}};
}

void FakeKWinPeer::watchWindows()
{
    // Decided at the time of the call: with a script that is missing or silent, no window change
    // is signalled.
    m_watching = m_script == Script::answers;
}
