#pragma once

#include "desktops/mac/MissionControlThumbnails.h"

#include <QList>
#include <QRectF>

// Where one desktop's name goes over Mission Control, in global top-left coordinates.
struct LabelLayout {
    qreal centerX = 0;
    qreal centerY = 0;
    // Large thumbnails (the label sits under one) or a bar collapsed to names (it sits on one).
    bool expanded = false;
    qreal minWidth = 0;
    qreal maxWidth = 0;

    friend bool operator==(const LabelLayout &, const LabelLayout &) = default;
};

// The layout of label i among the thumbnails' rectangles: as wide as its neighbours in the
// same row leave room for.
LabelLayout labelLayout(qsizetype i, const QList<QRectF> &rects);
