#pragma once

#include <QFont>
#include <QSize>
#include <QString>

class QPainter;

// One desktop's name as a grey pill over Mission Control.
struct LabelView {
    QString name;
    // Under a large thumbnail (true) or on a bar collapsed to names.
    bool expanded = false;
    qreal minWidth = 0;
    qreal maxWidth = 200;

    static QFont font();
    // As wide as the name plus its padding, within minWidth and maxWidth.
    QSize fittingSize() const;
    void paint(QPainter &painter, QSize size) const;

    friend bool operator==(const LabelView &, const LabelView &) = default;
};
