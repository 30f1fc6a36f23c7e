/*
 * Derives shared fonts and colours from a body font or palette that the caller passes in. Most of
 * the fonts go through scaled() and then get a weight, so they grow and shrink with the body. The
 * text colour helpers write a fixed colour into the widget's palette, while the divider reads its
 * palette anew at each paint.
 */
#include "windows/Look.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace Look {

QColor secondaryColor(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    // The alpha is replaced, not multiplied, so calling makeSecondary twice on a widget does not
    // fade its text further.
    color.setAlphaF(0.6);
    return color;
}

QColor destructiveColor()
{
    return QColor(0xd7, 0x3a, 0x31);
}

QColor accentColor(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Which of the two roles a widget draws with follows the background it sits on.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

void makeSecondary(QWidget *widget)
{
    setTextColor(widget, secondaryColor(widget->palette()));
}

namespace {

// One pixel thick across its orientation and free to stretch along it; the layout gives it its
// length.
class Hairline : public QWidget {
public:
    explicit Hairline(Qt::Orientation orientation)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor color = palette().color(QPalette::WindowText);
        color.setAlphaF(0.15);
        QPainter(this).fillRect(rect(), color);
    }
};

// Sizes keep the proportions of a 13-point body text.
QFont scaled(const QFont &body, qreal factor)
{
    // A QFont has its size either in points or in pixels, and pointSizeF() is -1 for the latter,
    // so the size is scaled in the unit that is set. At 0.85, 13 points become 11.05, while 13
    // pixels round to 11.
    QFont font = body;
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(body.pixelSize() * factor));
    return font;
}

} // namespace

QWidget *makeDivider(Qt::Orientation orientation)
{
    return new Hairline(orientation);
}

QFont captionFont(const QFont &body)
{
    return scaled(body, 0.85);
}

QFont calloutFont(const QFont &body)
{
    return scaled(body, 12.0 / 13.0);
}

QFont headlineFont(const QFont &body)
{
    QFont font = body;
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont subtitleFont(const QFont &body)
{
    QFont font = scaled(body, 15.0 / 13.0);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont largeTitleFont(const QFont &body)
{
    QFont font = scaled(body, 24.0 / 13.0);
    font.setWeight(QFont::Bold);
    return font;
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
    // Family and style come from the system's fixed font. A body sized in pixels has no point size
    // to copy, so the fixed font then keeps its own size.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (body.pointSizeF() > 0)
        font.setPointSizeF(body.pointSizeF());
    return font;
}

} // namespace Look
