/*
 * Measures and draws one name label. The size comes from the name's font metrics and the limits in
 * the view; painting then takes whatever size it is given and elides the name to fit, so a label
 * narrowed by its neighbours still draws properly.
 */
#include "panels/LabelView.h"

#include "panels/PixelFont.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int fontPixels = 13;
constexpr qreal paddingX = 10;
// The name's width is rounded up and given its padding and the outline on both sides.
constexpr qreal extraWidth = 22;
constexpr qreal expandedPaddingY = 3;
constexpr qreal collapsedPaddingY = 4;
constexpr qreal expandedMinHeight = 20;
constexpr qreal collapsedMinHeight = 26;

} // namespace

QFont LabelView::font()
{
    return pixelFont(fontPixels, QFont::DemiBold);
}

// A name 50.3 wide gives 51 + 22 = 73. With minWidth 106 and maxWidth 102 it becomes 106, then
// 102; std::clamp would not allow such crossed limits. A font height of 16 gives 22 when expanded,
// and 24 raised to 26 when collapsed.
QSize LabelView::fittingSize() const
{
    const QFontMetricsF metrics(font());
    const qreal natural = std::ceil(metrics.horizontalAdvance(name)) + extraWidth;
    // The largest width wins over the smallest when neighbours leave less room.
    const qreal width = std::min(std::max(natural, minWidth), maxWidth);
    const qreal paddingY = expanded ? expandedPaddingY : collapsedPaddingY;
    const qreal height = std::max(std::ceil(metrics.height()) + 2 * paddingY,
                                  expanded ? expandedMinHeight : collapsedMinHeight);
    return QSize(int(std::ceil(width)), int(height));
}

void LabelView::paint(QPainter &painter, QSize size) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(), size);
    // Half the height makes the ends full half circles, matching the shape LabelPanel sets for its
    // window.
    const qreal radius = bounds.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.19f, 0.19f, 0.19f));
    painter.drawRoundedRect(bounds, radius, radius);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.setBrush(Qt::NoBrush);
    const QRectF outline = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(outline, outline.height() / 2, outline.height() / 2);

    // The padding takes 20 of the 22 extra pixels, so a name at its natural width is not elided.
    const QRectF text = bounds.adjusted(paddingX, 0, -paddingX, 0);
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(text, Qt::AlignCenter, QFontMetricsF(font()).elidedText(name, Qt::ElideRight, text.width()));
}
