#include "panels/FloatingPanel.h"

#include "panels/X11WindowHints.h"

#include <QRegion>

FloatingPanel::FloatingPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                          Qt::NoDropShadowWindowHint)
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
    // Sent before the window is mapped, while the window manager still reads its states.
    x11::keepAboveOnEveryDesktop(*this);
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
