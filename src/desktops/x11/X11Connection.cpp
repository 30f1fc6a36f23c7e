/*
 * Opens an xcb connection, loads the EWMH atoms, watches the root windows and turns incoming
 * events into Qt signals. Questions are only queued by askProperty(); propertyReply() and reply()
 * wait for the answers. Waiting can move events from the socket into xcb's queue, so both readers
 * schedule dispatchEvents(), which also runs on socket activity and before the loop blocks. A lost
 * connection is noticed there too and signalled once.
 */
#include "desktops/x11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

X11Connection::Opening X11Connection::open(const QString &displayName)
{
    const QString shown = displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName;
    if (shown.isEmpty())
        return {nullptr, QStringLiteral("no X display: DISPLAY is not set")};
    int screen = 0;
    xcb_connection_t *xcb = xcb_connect(shown.toLocal8Bit().constData(), &screen);
    // xcb_connect gives a connection object even on failure, and that object still has to be
    // released.
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        return {nullptr, QStringLiteral("cannot open the X display %1").arg(shown)};
    }
    // The object owns the xcb connection from here on, so the early return below disconnects
    // through the destructor.
    std::unique_ptr<X11Connection> connection(new X11Connection(xcb, screen, shown));
    xcb_intern_atom_cookie_t *cookies = xcb_ewmh_init_atoms(xcb, &connection->m_ewmh);
    if (!xcb_ewmh_init_atoms_replies(&connection->m_ewmh, cookies, nullptr)) {
        // With screens null again, the destructor skips the wipe and only disconnects.
        connection->m_ewmh = {};
        return {nullptr, QStringLiteral("cannot read the window manager atoms of the X display %1").arg(shown)};
    }
    // Has to follow the atom replies: screenCount() and root() read the screens these fill in.
    for (int index = 0; index < connection->screenCount(); ++index)
        connection->watch(connection->root(index), true);
    connection->flush();
    return {std::move(connection), {}};
}

X11Connection::X11Connection(xcb_connection_t *xcb, int defaultScreen, QString displayName)
    : m_xcb(xcb)
    , m_defaultScreen(defaultScreen)
    , m_displayName(std::move(displayName))
{
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(xcb), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::dispatchEvents);
    // Writing may read too, when the server talks back faster than it listens; whatever came
    // in then is handed out before the loop goes to sleep.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11Connection::dispatchEvents);
}

X11Connection::~X11Connection()
{
    if (m_ewmh.screens)
        xcb_ewmh_connection_wipe(&m_ewmh);
    xcb_disconnect(m_xcb);
}

std::optional<int> X11Connection::screenOfRoot(xcb_window_t window) const
{
    for (int index = 0; index < screenCount(); ++index) {
        if (root(index) == window)
            return index;
    }
    return std::nullopt;
}

bool X11Connection::isBroken() const
{
    return xcb_connection_has_error(m_xcb) != 0;
}

xcb_get_property_cookie_t X11Connection::askProperty(xcb_window_t window, xcb_atom_t property)
{
    // The length is counted in 32-bit units.
    return xcb_get_property(m_xcb, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxPropertyBytes / 4);
}

PropertyValue X11Connection::propertyReply(xcb_get_property_cookie_t cookie)
{
    xcb_generic_error_t *rawError = nullptr;
    const Malloced<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_xcb, cookie, &rawError));
    const Malloced<xcb_generic_error_t> error(rawError);
    // Needed after a failed read as well, since events may have come in with the error.
    handOutQueuedEventsLater();
    PropertyValue value;
    // Only a bad window error means the window is gone. Any other failure, a lost connection
    // included, leaves this true with empty data, so callers that must be sure need a second
    // question.
    value.windowExists = !error || error->error_code != XCB_WINDOW;
    if (reply) {
        value.type = reply->type;
        value.format = reply->format;
        value.data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                                xcb_get_property_value_length(reply.get()));
    }
    return value;
}

PropertyValue X11Connection::property(xcb_window_t window, xcb_atom_t property)
{
    return propertyReply(askProperty(window, property));
}

void X11Connection::watch(xcb_window_t window, bool watching)
{
    // The mask replaces whatever this connection had selected on the window, so 0 ends all its
    // events from there. The request stays queued until a flush or until a reply is awaited.
    const uint32_t mask = watching ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
    xcb_change_window_attributes(m_xcb, window, XCB_CW_EVENT_MASK, &mask);
}

void X11Connection::flush()
{
    xcb_flush(m_xcb);
}

void X11Connection::handOutQueuedEventsLater()
{
    // However many replies are read in a row, one queued call is enough.
    if (m_handOutPending)
        return;
    m_handOutPending = true;
    QMetaObject::invokeMethod(this, &X11Connection::dispatchEvents, Qt::QueuedConnection);
}

void X11Connection::dispatchEvents()
{
    // Cleared before the loop so that a slot which reads replies while events are handed out can
    // schedule the next pass.
    m_handOutPending = false;
    while (const Malloced<xcb_generic_event_t> event{xcb_poll_for_event(m_xcb)}) {
        // The top bit marks events another client sent with SendEvent; without the mask those
        // would miss their case.
        switch (event->response_type & ~0x80) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            emit propertyChanged(change->window, change->atom);
            break;
        }
        default:
            // Errors of requests without replies (a window that went away meanwhile) and
            // events Tovali did not ask about.
            break;
        }
    }
    // Checked after the queue is drained, so changes that arrived before the loss are still
    // reported. A closed socket stays readable, and the notifier would keep waking the loop if
    // left enabled.
    if (isBroken() && !m_brokenSignalled) {
        m_brokenSignalled = true;
        m_notifier->setEnabled(false);
        emit broken();
    }
}
