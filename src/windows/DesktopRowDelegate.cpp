/*
 * Paints a row in layers: the style's background first, then the number at the left, the item
 * count at the right and the name in the space between. One rectangle, rest, shrinks as each piece
 * is placed, so the name has to come last. The values come from the roles of DesktopListModel.
 */
#include "windows/DesktopRowDelegate.h"

#include "windows/DesktopListModel.h"
#include "windows/Look.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int margin = 8;
constexpr int gap = 8;
constexpr int numberWidth = 16;

} // namespace

void DesktopRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Without its text the style draws the row's background and selection but no name, which would
    // otherwise show beneath the one painted below.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = text;
    // Number and count take the name's colour and differ from it in opacity alone, so they follow
    // the highlight too.
    secondary.setAlphaF(selected ? 0.8 : Look::secondaryColor(option.palette).alphaF());

    painter->save();
    QRect rest = option.rect.adjusted(margin, 0, -margin, 0);

    QFont numberFont = Look::captionFont(option.font);
    numberFont.setWeight(QFont::DemiBold);
    painter->setFont(numberFont);
    painter->setPen(secondary);
    painter->drawText(QRect(rest.left(), rest.top(), numberWidth, rest.height()),
                      Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(index.data(DesktopListModel::NumberRole).toLongLong()));
    rest.setLeft(rest.left() + numberWidth + gap);

    const int count = index.data(DesktopListModel::ItemCountRole).toInt();
    if (count > 0) {
        const QFont countFont = Look::captionFont(option.font);
        const QString countText = QString::number(count);
        const int countWidth = QFontMetrics(countFont).horizontalAdvance(countText);
        painter->setFont(countFont);
        painter->drawText(QRect(rest.right() - countWidth, rest.top(), countWidth, rest.height()),
                          Qt::AlignRight | Qt::AlignVCenter, countText);
        // In a row 200 wide starting at 0, rest runs from 32 to 191 here; a count 7 wide leaves
        // the name 32 to 176.
        rest.setRight(rest.right() - countWidth - gap);
    }

    painter->setFont(option.font);
    painter->setPen(text);
    const QString name = index.data(Qt::DisplayRole).toString();
    painter->drawText(rest, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      QFontMetrics(option.font).elidedText(name, Qt::ElideRight, rest.width()));
    painter->restore();
}

QSize DesktopRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A font 16 high gives 28, one 20 high gives 32.
    return {200, std::max(28, QFontMetrics(option.font).height() + 12)};
}
