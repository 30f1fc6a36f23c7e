#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cstdlib>
#include <memory>
#include <optional>

class QSocketNotifier;

struct FreeWithC {
    void operator()(void *pointer) const { std::free(pointer); }
};
// A reply or event, which xcb hands over to be freed by its reader.
template <typename T>
using Malloced = std::unique_ptr<T, FreeWithC>;

// A window property as the server holds it; type 0 when the window has no such property.
struct PropertyValue {
    xcb_atom_t type = XCB_ATOM_NONE;
    quint8 format = 0;
    QByteArray data;
    // False when the window itself is gone.
    bool windowExists = true;
};

// Tovali's own connection to an X server, with the EWMH atoms. Events come in through the
// event loop of the thread that opened it (a notifier on the connection's socket, and a look
// at what came in with replies), so waits and signals work without polling and without a
// GUI.
class X11Connection : public QObject {
    Q_OBJECT
public:
    struct Opening {
        std::unique_ptr<X11Connection> connection;
        QString error;
    };
    // An empty name means $DISPLAY.
    static Opening open(const QString &displayName = {});
    ~X11Connection() override;

    xcb_connection_t *xcb() const { return m_xcb; }
    xcb_ewmh_connection_t &ewmh() { return m_ewmh; }
    // ":1" and the like.
    QString displayName() const { return m_displayName; }
    int screenCount() const { return m_ewmh.nb_screens; }
    // The screen $DISPLAY names (":1.0" is screen 0).
    int defaultScreen() const { return m_defaultScreen; }
    xcb_window_t root(int screen) const { return m_ewmh.screens[screen]->root; }
    // The screen whose root this is; none for another window.
    std::optional<int> screenOfRoot(xcb_window_t window) const;
    // True once the server is out of reach; everything then reads as empty.
    bool isBroken() const;

    // Asks for a property and reads it later, so that many questions share one round trip. Only
    // its first maxPropertyBytes are read: no EWMH value is longer, and a client may write one
    // as long as the server takes.
    static constexpr quint32 maxPropertyBytes = 1 << 20;
    xcb_get_property_cookie_t askProperty(xcb_window_t window, xcb_atom_t property);
    PropertyValue propertyReply(xcb_get_property_cookie_t cookie);
    PropertyValue property(xcb_window_t window, xcb_atom_t property);
    // The reply to any other question, as xcb's reader for it gives it (null on an error).
    template <typename Reply, typename Cookie>
    Malloced<Reply> reply(Reply *(*read)(xcb_connection_t *, Cookie, xcb_generic_error_t **), Cookie cookie)
    {
        Malloced<Reply> answer(read(m_xcb, cookie, nullptr));
        handOutQueuedEventsLater();
        return answer;
    }

    // Property changes of a window arrive as propertyChanged from now on, or no longer.
    void watch(xcb_window_t window, bool watching);
    // Sends what was asked so far.
    void flush();

signals:
    void propertyChanged(xcb_window_t window, xcb_atom_t property);
    // The server is gone: nothing more comes.
    void broken();

private:
    X11Connection(xcb_connection_t *xcb, int defaultScreen, QString displayName);
    void dispatchEvents();
    // Reading a reply may take events off the socket with it, where the notifier no longer
    // sees them: they are handed out from the event loop soon after.
    void handOutQueuedEventsLater();

    xcb_connection_t *m_xcb;
    xcb_ewmh_connection_t m_ewmh{};
    int m_defaultScreen;
    QString m_displayName;
    QSocketNotifier *m_notifier = nullptr;
    bool m_brokenSignalled = false;
    bool m_handOutPending = false;
};
