#include "windows/Look.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace Look {

QColor secondaryColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.6);
    return color;
}

QColor destructiveColor()
{
    return QColor(0xd7, 0x3a, 0x31);
}

void makeSecondary(QWidget *widget)
{
    QPalette palette = widget->palette();
    const QColor color = secondaryColor(palette);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

namespace {

// Sizes keep the proportions of a 13-point body text.
QFont scaled(const QFont &body, qreal factor)
{
    QFont font = body;
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(body.pixelSize() * factor));
    return font;
}

} // namespace

QFont captionFont(const QFont &body)
{
    return scaled(body, 0.85);
}

QFont titleFont(const QFont &body)
{
    QFont font = scaled(body, 22.0 / 13.0);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont headingFont(const QFont &body)
{
    QFont font = scaled(body, 1.25);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont sectionFont(const QFont &body)
{
    QFont font = captionFont(body);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont monospaceFont(const QFont &body)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF());
    return font;
}

} // namespace Look
