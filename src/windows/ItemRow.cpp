/*
 * Shows one item as a header with a form below it and turns mouse input on the header into a
 * toggle or a drag request. The row does not change the item itself: the form's edits, the trash
 * button and dragging are passed on as signals, and new content comes back through setItem.
 * Whether the form is hidden is the only record of the open state. Mouse handling lives in
 * eventFilter, with m_pressed marking a press that has not yet become a click or a drag.
 */
#include "windows/ItemRow.h"

#include "windows/ElidedLabel.h"
#include "windows/ItemForm.h"
#include "windows/ItemTexts.h"
#include "windows/Look.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

ItemRow::ItemRow(Platform &platform, Choosers &choosers, QWidget *parent)
    : QWidget(parent)
    , m_header(new QWidget)
    , m_disclosure(new QToolButton)
    , m_icon(new QLabel)
    , m_label(new ElidedLabel(Qt::ElideMiddle))
    , m_subtitle(new ElidedLabel(Qt::ElideRight))
    , m_form(new ItemForm(platform, choosers))
{
    setObjectName(QStringLiteral("itemRow"));
    m_header->setObjectName(QStringLiteral("itemHeader"));
    // The header is a plain widget, so its mouse events are caught here. Presses on the two
    // buttons are handled by the buttons and do not start a toggle or drag of the header.
    m_header->installEventFilter(this);

    m_disclosure->setObjectName(QStringLiteral("disclosure"));
    m_disclosure->setArrowType(Qt::RightArrow);
    m_disclosure->setAutoRaise(true);
    m_disclosure->setFocusPolicy(Qt::TabFocus);
    m_disclosure->setFixedSize(16, 16);

    m_icon->setFixedSize(20, 20);
    m_label->setObjectName(QStringLiteral("itemLabel"));
    m_subtitle->setObjectName(QStringLiteral("itemSubtitle"));
    m_subtitle->setFont(Look::captionFont(font()));
    Look::makeSecondary(m_subtitle);

    auto *trash = new QToolButton;
    trash->setObjectName(QStringLiteral("removeItem"));
    trash->setToolTip(QStringLiteral("Remove item"));
    trash->setIcon(symbolIcon(Symbol::trash, Look::secondaryColor(palette()), Look::destructiveColor()));
    trash->setAutoRaise(true);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(m_label);
    texts->addWidget(m_subtitle);

    auto *headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 4, 0, 4);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(m_disclosure);
    headerLayout->addWidget(m_icon);
    headerLayout->addLayout(texts, 1);
    headerLayout->addWidget(trash);

    // The form starts hidden to agree with the right arrow set above.
    m_form->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 2, 10, 2);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_form);

    connect(m_disclosure, &QToolButton::clicked, this, &ItemRow::toggle);
    connect(trash, &QToolButton::clicked, this, [this] { emit deleteRequested(m_item.id); });
    connect(m_form, &ItemForm::edited, this, &ItemRow::edited);
}

void ItemRow::setItem(const LaunchItem &item, const QString &label, const QString &subtitle, const QIcon &icon)
{
    m_item = item;
    // An item without an app icon gets the symbol of its kind, so the icon column is not left
    // blank.
    const QIcon shown = icon.isNull() ? symbolIcon(kindSymbol(item.kind), Look::secondaryColor(palette())) : icon;
    m_icon->setPixmap(shown.pixmap(20, 20));
    m_label->setText(label);
    m_subtitle->setText(subtitle);
    m_form->setItem(item);
}

bool ItemRow::isExpanded() const
{
    // isVisibleTo asks whether the form would show if this row did. Plain isVisible would report a
    // closed form whenever the row or its window is not on screen.
    return m_form->isVisibleTo(this);
}

// Only a toggle by the user is announced; setExpanded stays silent so the list can set the state
// without hearing it back.
void ItemRow::toggle()
{
    setExpanded(!isExpanded());
    emit expandedChanged(m_item.id, isExpanded());
}

void ItemRow::setExpanded(bool expanded)
{
    m_disclosure->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_form->setVisible(expanded);
}

bool ItemRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_header)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = mouse->button() == Qt::LeftButton;
        m_pressedAt = mouse->position().toPoint();
        // Taking the left press makes the header receive the moves and the release that follow.
        // Other buttons go on to normal handling.
        return m_pressed;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The distance is the sum of both axes. With a drag distance of 10, a press at (20, 10)
        // becomes a drag at (26, 14), as 6 + 4 = 10.
        if (m_pressed && (mouse->position().toPoint() - m_pressedAt).manhattanLength()
                             >= QApplication::startDragDistance()) {
            // Cleared before the signal, because the list runs the whole drag inside it. A later
            // release then finds no press and does not toggle the row.
            m_pressed = false;
            emit dragRequested(this);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressed) {
            m_pressed = false;
            toggle();
        }
        return true;
    default:
        return false;
    }
}
