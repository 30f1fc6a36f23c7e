/*
 * Lists the panes as selectable rows and draws a badge over a row that has one. The constructor
 * adds the rows in the order of settingsPanes and turns a selection change into paneChosen.
 * setPane changes the same selection from outside, with m_showing raised so that it is not
 * reported as a pick. Badges are kept as item data, which the delegate reads when it paints.
 */
#include "windows/SettingsSidebar.h"

#include "panels/SymbolIcon.h"
#include "windows/Look.h"
#include "windows/Symbols.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// The pane's enum value, kept on its item; SettingsSidebar::BadgeRole is the next role up, so the
// two do not collide.
constexpr int PaneRole = Qt::UserRole;
constexpr int rowHeight = 30;
constexpr int badgeDiameter = 16;
constexpr int badgeMargin = 8;

Symbol paneSymbol(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return Symbol::gearshape;
    case SettingsPane::setup:
        return Symbol::checklist;
    case SettingsPane::updates:
        return Symbol::arrowDownCircle;
    case SettingsPane::about:
        break;
    }
    return Symbol::infoCircle;
}

// A row as the style draws it, with its badge, if any, in a small orange disc at the end.
class PaneRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The style goes first, so that the disc lies on top of the row's text and selection.
        QStyledItemDelegate::paint(painter, option, index);
        const QString badge = index.data(SettingsSidebar::BadgeRole).toString();
        if (badge.isEmpty())
            return;
        // Measured back from the row's end: with right() at 169, the disc starts at 169 - 8 - 16 =
        // 145.
        const QRect disc(option.rect.right() - badgeMargin - badgeDiameter,
                         option.rect.center().y() - badgeDiameter / 2 + 1, badgeDiameter, badgeDiameter);
        // The view uses one painter for its rows; without save and restore the font, pen and brush
        // would leak into the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(SymbolColors::orange());
        painter->drawEllipse(disc);
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(Look::captionFont(font));
        painter->setPen(Qt::white);
        painter->drawText(disc, Qt::AlignCenter, badge);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // At least rowHeight, but a larger font can still make the row taller.
        size.setHeight(std::max(size.height(), rowHeight));
        return size;
    }
};

} // namespace

SettingsSidebar::SettingsSidebar(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("settingsSidebar"));
    setFixedWidth(width);
    setFrameShape(QFrame::NoFrame);
    setIconSize(QSize(18, 18));
    // The view does not take ownership of a delegate, so the sidebar is made its parent.
    setItemDelegate(new PaneRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSpacing(1);
    // The window's colour, apart from the pane beside it, as a source list is.
    viewport()->setBackgroundRole(QPalette::Window);
    const QColor secondary = Look::secondaryColor(palette());
    const QColor selected = palette().color(QPalette::HighlightedText);
    // row() finds an item by its enum value, so the rows must be added in enum order, with nothing
    // else between them.
    for (SettingsPane pane : settingsPanes) {
        auto *item = new QListWidgetItem(symbolIcon(paneSymbol(pane), secondary, {}, selected), settingsPaneTitle(pane));
        item->setData(PaneRole, int(pane));
        addItem(item);
    }
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_showing)
            return;
        const QList<QListWidgetItem *> picked = selectedItems();
        emit paneChosen(picked.isEmpty() ? std::nullopt
                                         : std::optional(SettingsPane(picked.first()->data(PaneRole).toInt())));
    });
}

QListWidgetItem *SettingsSidebar::row(SettingsPane pane) const
{
    // The enum value doubles as the row number: general is 0, about is 3.
    return item(int(pane));
}

void SettingsSidebar::setPane(std::optional<SettingsPane> pane)
{
    // The selection signal arrives during the calls below, so the flag must be up before them and
    // down right after.
    m_showing = true;
    if (pane)
        setCurrentItem(row(*pane), QItemSelectionModel::ClearAndSelect);
    else
        clearSelection();
    m_showing = false;
}

void SettingsSidebar::setBadge(SettingsPane pane, const QString &badge)
{
    // An empty badge removes the disc, since paint() then stops after the plain row.
    row(pane)->setData(BadgeRole, badge);
}
