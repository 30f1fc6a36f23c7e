/*
 * Shows the layout's desktops and reports what the user asks for; adding and removing are left to
 * whoever handles the signals. A pick goes out as desktopChosen, and setSelection comes back with
 * the id to mark. The selection is kept as an id, not a row, so the mark can be found again after
 * the model resets or moves rows. m_showing tells marks set by code from picks made by the user.
 */
#include "windows/DesktopSidebar.h"

#include "desktops/SystemWords.h"
#include "windows/DesktopListModel.h"
#include "windows/DesktopRowDelegate.h"
#include "windows/Look.h"
#include "windows/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *barButton(Symbol symbol, const QString &objectName, const QString &toolTip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setIcon(symbolIcon(symbol, button->palette().color(QPalette::ButtonText)));
    button->setAutoRaise(true);
    return button;
}

} // namespace

DesktopSidebar::DesktopSidebar(Store &store, const SystemWords &words, QWidget *parent)
    : QWidget(parent)
    , m_model(new DesktopListModel(store, this))
    , m_list(new QListView)
    , m_remove(barButton(Symbol::minus, QStringLiteral("removeDesktop"),
                         QStringLiteral("Remove from the layout (doesn't close the %1)").arg(words.systemDesktop)))
{
    setObjectName(QStringLiteral("sidebar"));

    auto *section = new QLabel(QStringLiteral("Desktops"));
    section->setObjectName(QStringLiteral("sectionTitle"));
    section->setFont(Look::sectionFont(font()));
    section->setContentsMargins(10, 12, 10, 4);
    Look::makeSecondary(section);

    m_list->setObjectName(QStringLiteral("desktopList"));
    m_list->setModel(m_model);
    // A view does not own its delegate, so the list is made its parent and deletes it.
    m_list->setItemDelegate(new DesktopRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // A drop goes between rows instead of overwriting the row it lands on.
    m_list->setDragDropOverwriteMode(false);
    m_list->setDropIndicatorShown(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sidebar shows through, as a source list does.
    m_list->viewport()->setAutoFillBackground(false);

    auto *add = barButton(Symbol::plus, QStringLiteral("addDesktop"),
                          QStringLiteral("Add a desktop to the layout (created on next restore)"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(4);
    bar->addWidget(add);
    bar->addWidget(m_remove);
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(section);
    layout->addWidget(m_list, 1);
    layout->addLayout(bar);

    connect(add, &QToolButton::clicked, this, &DesktopSidebar::addRequested);
    connect(m_remove, &QToolButton::clicked, this, &DesktopSidebar::removeRequested);
    // setModel created this selection model, so the connection must come after it; another
    // setModel call would bring a new selection model and leave this connection behind.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_showing)
            return;
        const QModelIndexList picked = m_list->selectionModel()->selectedIndexes();
        emit desktopChosen(picked.isEmpty() ? std::nullopt
                                            : std::optional(picked.first().data(DesktopListModel::IdRole).toUuid()));
    });
    // A reset forgets the selection; a move keeps it but the list is asked again anyway.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DesktopSidebar::showSelection);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, &DesktopSidebar::showSelection);
    // Starts with nothing selected, which also disables the remove button.
    setSelection(std::nullopt);
}

void DesktopSidebar::setSelection(const std::optional<QUuid> &id)
{
    m_selection = id;
    m_remove->setEnabled(id.has_value());
    showSelection();
}

void DesktopSidebar::showSelection()
{
    // Marking a row fires selectionChanged at once. The flag keeps that from going out as
    // desktopChosen, as if the user had picked the row.
    m_showing = true;
    const int row = m_selection ? m_model->rowOf(*m_selection) : -1;
    if (row >= 0) {
        const QModelIndex index = m_model->index(row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    } else {
        // An id the list doesn't hold ends up here too. m_selection stays set, so the row is
        // marked again if a later reset brings that desktop back.
        m_list->selectionModel()->clearSelection();
    }
    m_showing = false;
}
