#include "panels/LabelPanel.h"

#include <QPainter>

LabelPanel::LabelPanel(QWidget *parent)
    : FloatingPanel(parent)
{
    setObjectName(QStringLiteral("desktopLabel"));
    fitView();
}

void LabelPanel::setView(const LabelView &view)
{
    // Every tick sets the view again; only a change costs a new layout and paint.
    if (view == m_view)
        return;
    m_view = view;
    fitView();
}

void LabelPanel::fitView()
{
    const QSize size = m_view.fittingSize();
    resize(size);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(QPointF(), size), size.height() / 2.0, size.height() / 2.0);
    setShape(capsule);
    update();
}

void LabelPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_view.paint(painter, size());
}
