#include "windows/Box.h"

#include <QPainter>

namespace {

constexpr qreal cornerRadius = 12;
// The text colour, barely there: a tint that works on light and dark backgrounds alike.
constexpr float tint = 0.05f;

} // namespace

Box::Box(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("box"));
}

void Box::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(tint);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}
