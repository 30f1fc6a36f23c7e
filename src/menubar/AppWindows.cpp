/*
 * Makes top-level windows on demand, keeps them by key and remembers their frames in the settings.
 * show() looks a key up and calls make() when no living widget is found, then brings the result to
 * the front. make() also installs this object as the window's event filter, through which a hide
 * or close writes the geometry under the same settings key that make() reads when the window is
 * next made.
 */
#include "menubar/AppWindows.h"

#include "core/Console.h"
#include "panels/X11WindowHints.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QWidget>

AppWindows::AppWindows(Placement placement, QObject *parent)
    : QObject(parent)
    , m_placement(placement)
{
}

// The QPointers turn null when a window is deleted elsewhere, so such an entry deletes nothing
// here.
AppWindows::~AppWindows()
{
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
}

QWidget *AppWindows::show(const Spec &spec)
{
    QWidget *window = m_windows.value(spec.key);
    if (!window)
        window = make(spec);
    x11::moveToCurrentDesktop(*window);
    // Clears just the minimized bit, so a maximized window stays maximized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    Console::trace(QStringLiteral("window: %1 \"%2\" %3x%4")
                       .arg(spec.key, window->windowTitle())
                       .arg(window->width())
                       .arg(window->height()));
    return window;
}

QWidget *AppWindows::make(const Spec &spec)
{
    QWidget *window = spec.make();
    window->setWindowTitle(spec.title);
    // A closed window must live on, since show() hands out the same widget again.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    const Qt::WindowFlags type = m_placement == Placement::floatingOverTiles ? Qt::Dialog : Qt::Window;
    if (spec.resizable) {
        window->setWindowFlags(type);
        window->resize(spec.size);
    } else {
        window->setFixedSize(spec.size);
        // A window of one size has nothing to maximise to.
        window->setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    }
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, window), &QShortcut::activated, window, &QWidget::close);
    const QByteArray frame = QSettings().value(frameKey(spec.key)).toByteArray();
    // With no saved frame, or one Qt cannot restore, the window is centred on the screen under the
    // pointer, or else on the primary one.
    if (frame.isEmpty() || !window->restoreGeometry(frame)) {
        const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                    screen->availableGeometry()));
    }
    // The filter finds a window's settings key by searching m_windows for the widget, so the
    // filter and the entry belong together.
    window->installEventFilter(this);
    m_windows.insert(spec.key, window);
    return window;
}

bool AppWindows::eventFilter(QObject *watched, QEvent *event)
{
    // The frame is kept whenever the window leaves the screen, so the next start finds it.
    if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
        if (auto *window = qobject_cast<QWidget *>(watched))
            keepFrame(m_windows.key(window), window);
    }
    return QObject::eventFilter(watched, event);
}

void AppWindows::keepFrame(const QString &key, QWidget *window)
{
    QSettings().setValue(frameKey(key), window->saveGeometry());
}
