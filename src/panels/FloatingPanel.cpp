#include "panels/FloatingPanel.h"

#include "panels/X11WindowHints.h"

#include <QRegion>

FloatingPanel::FloatingPanel(QWidget *parent)
    // On X11 the window manager is bypassed altogether, as on-screen displays do: managers
    // differ in how far they honour hints (some frame, focus or list a utility window, and a
    // full-screen window covers it), but none touches a window it does not manage.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void FloatingPanel::setShape(const QPainterPath &shape)
{
    m_shape = shape;
    if (isVisible())
        applyShape();
}

void FloatingPanel::showEvent(QShowEvent *event)
{
    applyShape();
    QWidget::showEvent(event);
}

void FloatingPanel::applyShape()
{
    if (x11::windowsCanBlend())
        clearMask();
    else
        setMask(QRegion(m_shape.toFillPolygon().toPolygon()));
}
