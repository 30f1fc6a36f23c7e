/*
 * Works out where a desktop's label is centred and how narrow or wide it may be, from the
 * thumbnail rectangles alone.
 */
#include "panels/LabelLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr qreal sameRow = 20;
constexpr qreal gapBetweenLabels = 6;
constexpr qreal belowThumbnail = 12;
// Collapsed, a label covers its name with a little to spare.
constexpr qreal collapsedExtra = 6;
constexpr qreal widthWithoutNeighbours = 394;

} // namespace

// The index i must be valid in rects. With centres 200 apart and a thumbnail 160 wide, maxWidth is
// max(160, 200 - 6) = 194.
LabelLayout labelLayout(qsizetype i, const QList<QRectF> &rects)
{
    const QRectF r = rects[i];
    qreal smallestGap = std::numeric_limits<qreal>::infinity();
    for (qsizetype j = 0; j < rects.size(); ++j) {
        // Rectangles whose vertical centres differ by less than 20 count as one row; others don't
        // limit the width.
        if (j != i && std::abs(rects[j].center().y() - r.center().y()) < sameRow)
            smallestGap = std::min(smallestGap, std::abs(rects[j].center().x() - r.center().x()));
    }

    LabelLayout layout;
    layout.centerX = r.center().x();
    layout.expanded = r.height() > collapsedThumbnailHeight;
    if (layout.expanded) {
        layout.centerY = r.bottom() + belowThumbnail;
        layout.minWidth = 0;
    } else {
        layout.centerY = r.center().y();
        layout.minWidth = r.width() + collapsedExtra;
    }
    const bool hasNeighbours = std::isfinite(smallestGap);
    // Never below the thumbnail's own width, even if centres nearly coincide. It can still be less
    // than minWidth, which LabelView::fittingSize settles.
    layout.maxWidth = std::max(r.width(), hasNeighbours ? smallestGap - gapBetweenLabels : widthWithoutNeighbours);
    return layout;
}
