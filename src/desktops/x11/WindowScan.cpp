/*
 * Builds the window list in two batches: the process id of each client first, then the remaining
 * properties of the clients that pass the process filter. Cookies are stored in the same order as
 * their clients, and answers are matched to windows by index alone. The Ewmh decoders turn the
 * answers into values, several filters drop what isn't a listable app window, and the rest is
 * matched with an installed desktop entry.
 */
#include "desktops/x11/WindowScan.h"

#include "desktops/x11/EwmhValues.h"
#include "platform/linux/DesktopEntries.h"

namespace {

// Smaller windows are panels and helpers, not documents.
constexpr qreal minimumWidth = 80;
// Both minimums are compared with the framed size, not the client's own.
constexpr qreal minimumHeight = 60;

// The screen pointer refers into the list given to scan(), so a Client must not outlive that call.
struct Client {
    xcb_window_t window;
    const ScreenDesktops *screen;
    qint32 pid;
};

// The questions about one window, asked together.
struct Questions {
    // The order of these members matters: scan() fills the struct by position, and the property
    // cookies all have the same type, so a swap would compile and mix up the answers.
    xcb_get_property_cookie_t wmClass, netName, wmName, types, transientFor, desktop, extents;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
};

} // namespace

WindowScan::WindowScan(X11Connection &x, qint32 ownPid, ProcessTable processes)
    : m_x(x)
    , m_ownPid(ownPid)
    , m_processes(std::move(processes))
{
}

QList<WindowInfo> WindowScan::scan(const QList<ScreenDesktops> &screens,
                                   const std::optional<QSet<qint32>> &onlyProcesses)
{
    xcb_ewmh_connection_t &atoms = m_x.ewmh();

    // First the owners, so that a scan for a few processes asks little about the others.
    QList<Client> clients;
    // Runs parallel to clients: entry i asks for the process of client i.
    QList<xcb_get_property_cookie_t> pidQuestions;
    for (const ScreenDesktops &screen : screens) {
        for (const xcb_window_t window : EwmhState::clientList(m_x, screen.screen)) {
            clients.append({window, &screen, 0});
            pidQuestions.append(m_x.askProperty(window, atoms._NET_WM_PID));
        }
    }
    QList<Client> kept;
    // The answer is read for each client, kept or not, because xcb holds on to a reply nobody
    // collects.
    for (qsizetype i = 0; i < clients.size(); ++i) {
        Client client = clients[i];
        client.pid = qint32(Ewmh::cardinal(m_x.propertyReply(pidQuestions[i])).value_or(0));
        // No set lets all processes through, while an empty set lets none through. Windows without
        // a process id pass a filtered scan only if the set contains 0.
        if (client.pid != m_ownPid && (!onlyProcesses || onlyProcesses->contains(client.pid)))
            kept.append(client);
    }
    // Leaves before the installed desktop entries are read.
    if (kept.isEmpty())
        return {};

    QList<Questions> questions;
    for (const Client &client : std::as_const(kept)) {
        const xcb_window_t w = client.window;
        // Point (0, 0) of the client is translated to the root because the position in the
        // geometry reply is relative to the parent, which is often the window manager's frame.
        questions.append({m_x.askProperty(w, XCB_ATOM_WM_CLASS), m_x.askProperty(w, atoms._NET_WM_NAME),
                          m_x.askProperty(w, XCB_ATOM_WM_NAME), m_x.askProperty(w, atoms._NET_WM_WINDOW_TYPE),
                          m_x.askProperty(w, XCB_ATOM_WM_TRANSIENT_FOR), m_x.askProperty(w, atoms._NET_WM_DESKTOP),
                          m_x.askProperty(w, atoms._NET_FRAME_EXTENTS), xcb_get_geometry(m_x.xcb(), w),
                          xcb_translate_coordinates(m_x.xcb(), w, m_x.root(client.screen->screen), 0, 0)});
    }

    const QList<DesktopEntry> entries = DesktopEntries::installed();
    TerminalFolders terminals(m_processes);
    QList<WindowInfo> windows;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const Client &client = kept[i];
        const Questions &asked = questions[i];
        // Every answer is read, also for a window that is dropped on the way.
        const PropertyValue wmClass = m_x.propertyReply(asked.wmClass);
        const PropertyValue netName = m_x.propertyReply(asked.netName);
        const PropertyValue wmName = m_x.propertyReply(asked.wmName);
        const PropertyValue types = m_x.propertyReply(asked.types);
        const PropertyValue transientFor = m_x.propertyReply(asked.transientFor);
        const PropertyValue desktop = m_x.propertyReply(asked.desktop);
        const PropertyValue extents = m_x.propertyReply(asked.extents);
        const auto geometry = m_x.reply(xcb_get_geometry_reply, asked.geometry);
        const auto origin = m_x.reply(xcb_translate_coordinates_reply, asked.origin);

        // A window that closed meanwhile has no geometry.
        if (!geometry || !origin)
            continue;
        // Having the transient property is enough; which window it names makes no difference.
        if (!Ewmh::isAppWindow(Ewmh::items(types), Ewmh::cardinal(transientFor).has_value(), atoms))
            continue;
        const QRectF bounds = Ewmh::frameBounds(QPointF(origin->dst_x, origin->dst_y),
                                                QSizeF(geometry->width, geometry->height),
                                                Ewmh::items(extents));
        // A client of 75 by 40 with borders of 5 left and right and 25 on top measures 85 by 65
        // and stays.
        if (bounds.width() < minimumWidth || bounds.height() < minimumHeight)
            continue;
        // A window without a desktop property gets no spaces, like one whose index is beyond the
        // screen's count, and is dropped below.
        const auto desktopIndex = Ewmh::cardinal(desktop);
        const QList<quint64> spaces =
            desktopIndex ? Ewmh::windowSpaces(client.screen->screen, *desktopIndex, client.screen->count)
                         : QList<quint64>();
        const QString title = Ewmh::windowTitle(netName, wmName);
        // Apps mark helper windows they do not want listed this way.
        if (spaces.isEmpty() || title.startsWith(QStringLiteral("__")))
            continue;

        WindowInfo info;
        info.id = client.window;
        info.pid = client.pid;
        info.title = title;
        info.bounds = bounds;
        info.spaces = spaces;
        const Ewmh::WindowClass names = Ewmh::windowClass(wmClass);
        const WindowApp app = appOfWindow(entries, names.instance, names.className);
        info.bundleID = app.id;
        info.appName = app.name;
        // A terminal shows the folder its shell works in.
        if (app.isTerminal)
            info.document = terminals.shownBy(client.pid);
        windows.append(info);
    }
    return windows;
}
