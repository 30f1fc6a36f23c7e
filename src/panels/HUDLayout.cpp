/*
 * Turns the HUD's text into rectangles and fitted strings, and finds where on screen the panel
 * goes. The wider of title and subtitle sets the box width within fixed limits; the text is then
 * cut or wrapped to that width, and the resulting number of lines sets the height. Text rectangles
 * and box are in the panel's own coordinates, while hudFrame works in screen coordinates.
 */
#include "panels/HUDLayout.h"

#include "panels/PixelFont.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace {

qreal widestLine(const QString &text, const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The text wrapped to width, its line breaks kept; at most maxLines, the last one carrying
// the rest of the text cut short.
QStringList wrapped(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QString paragraphs = text;
    // QTextLayout breaks lines at LineSeparator, not at a newline. The swap is one character for
    // one, so textStart and textLength still index into paragraphs.
    paragraphs.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(paragraphs, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last allowed line takes everything that is left, with its breaks turned into spaces.
        // With maxLines 3, the third line holds the rest of the text, and elidedText shortens it
        // only if it is wider than width.
        if (lines.size() == maxLines - 1) {
            QString rest = paragraphs.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(paragraphs.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

QFont hudTitleFont()
{
    return pixelFont(HUDMetrics::titlePixels, QFont::DemiBold);
}

QFont hudSubtitleFont()
{
    return pixelFont(HUDMetrics::subtitlePixels, QFont::Normal);
}

HUDLayout layOutHUD(const QString &title, const std::optional<QString> &subtitle)
{
    using namespace HUDMetrics;
    const QFontMetricsF titleMetrics(hudTitleFont());
    const QFontMetricsF subtitleMetrics(hudSubtitleFont());
    const bool hasSubtitle = subtitle && !subtitle->isEmpty();

    qreal natural = titleMetrics.horizontalAdvance(title);
    if (hasSubtitle)
        natural = std::max(natural, widestLine(*subtitle, subtitleMetrics));
    // A natural width of 100 gives 100 + 56 = 156, raised to 220, which leaves 164 for text. A
    // width of 600 gives 656, lowered to 520, which leaves 464, so the title is elided and the
    // subtitle wraps.
    const qreal boxWidth = std::clamp(std::ceil(natural) + 2 * paddingX, minBoxWidth, maxBoxWidth);
    const qreal textWidth = boxWidth - 2 * paddingX;

    HUDLayout layout;
    layout.title = titleMetrics.elidedText(title, Qt::ElideRight, textWidth);
    layout.titleRect = QRectF(margin + paddingX, margin + paddingY, textWidth, std::ceil(titleMetrics.height()));
    qreal bottom = layout.titleRect.bottom();
    if (hasSubtitle) {
        layout.subtitleLines = wrapped(*subtitle, hudSubtitleFont(), textWidth, subtitleMaxLines);
        // Uses the line count after wrapping, so the height is known only once the text has been
        // fitted to textWidth.
        const qreal height = std::ceil(subtitleMetrics.lineSpacing() * qreal(layout.subtitleLines.size()));
        layout.subtitleRect = QRectF(layout.titleRect.left(), bottom + rowSpacing, textWidth, height);
        bottom = layout.subtitleRect.bottom();
    }
    // The box starts at margin, so margin is taken off the bottom edge to get a height.
    layout.box = QRectF(margin, margin, boxWidth, bottom + paddingY - margin);
    layout.size = QSize(int(std::ceil(boxWidth + 2 * margin)), int(std::ceil(layout.box.bottom() + margin)));
    return layout;
}

std::optional<QRect> hudFrame(const ScreenLayout &screens, QSize size)
{
    const std::optional<ScreenArea> screen = screenUnderPointer(screens);
    if (!screen)
        return std::nullopt;
    const QRect visible = screen->available;
    // On a 1920 by 1080 area at the origin, a panel 244 wide gets x = 838 and y = round(194.4) =
    // 194. The size includes the transparent margin, so the drawn box starts 12 pixels lower.
    const int x = visible.left() + (visible.width() - size.width()) / 2;
    const int y = visible.top() + int(std::round(HUDMetrics::topOffset * visible.height()));
    return QRect(QPoint(x, y), size);
}
