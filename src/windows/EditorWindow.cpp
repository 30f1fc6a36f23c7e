/*
 * Joins the sidebar, the store and the page of the selected desktop. Picks, additions and removals
 * all end in select, which records the id, marks it in the sidebar and has showSelection put up
 * the matching page. The store's desktopsChanged leads to showSelection as well, so the page also
 * goes when its desktop leaves the layout by another route. At most one DesktopDetail is current,
 * and m_detail is null whenever the placeholder is shown.
 */
#include "windows/EditorWindow.h"

#include "desktops/DesktopSystem.h"
#include "model/Store.h"
#include "windows/Choosers.h"
#include "windows/DesktopAccess.h"
#include "windows/DesktopDetail.h"
#include "windows/DesktopSidebar.h"
#include "windows/EditorRules.h"
#include "windows/EmptyState.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>

// m_ownChoosers is declared before m_context, so it reads context before the next initialiser
// moves from it. Keep the members in that order.
EditorWindow::EditorWindow(EditorContext context, QWidget *parent)
    : QWidget(parent)
    , m_ownChoosers(context.choosers ? nullptr : std::make_unique<DialogChoosers>(context.platform))
    , m_context(std::move(context))
    , m_sidebar(new DesktopSidebar(m_context.store, m_context.desktops.words()))
    , m_content(new QStackedWidget)
    , m_pickDesktop(new EmptyState(Symbol::rectangleStack, QStringLiteral("Pick a desktop"),
                                   QStringLiteral("Name each desktop and list what should open on it.")))
{
    // From here on m_context.choosers is set either way: by the caller, or to the dialogs this
    // window owns.
    if (m_ownChoosers)
        m_context.choosers = m_ownChoosers.get();
    setObjectName(key);
    setWindowTitle(title);
    setMinimumSize(minimumContentSize);
    resize(contentSize);

    m_sidebar->setMinimumWidth(200);
    m_content->addWidget(m_pickDesktop);
    m_content->setAutoFillBackground(true);
    m_content->setBackgroundRole(QPalette::Base);

    auto *split = new QSplitter;
    split->setChildrenCollapsible(false);
    split->setHandleWidth(1);
    split->addWidget(m_sidebar);
    split->addWidget(m_content);
    split->setStretchFactor(1, 1);
    // The two widths add up to the 860 of contentSize. On resizing, the stretch factor gives the
    // extra width to the content, not the sidebar.
    split->setSizes({220, 640});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    connect(m_sidebar, &DesktopSidebar::desktopChosen, this, &EditorWindow::select);
    connect(m_sidebar, &DesktopSidebar::addRequested, this, &EditorWindow::addDesktop);
    connect(m_sidebar, &DesktopSidebar::removeRequested, this, &EditorWindow::removeSelectedDesktop);
    connect(&m_context.store, &Store::desktopsChanged, this, &EditorWindow::showSelection);
    showSelection();
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::selectInitialDesktop()
{
    select(initialSelection(m_selection, m_context.store.desktops(), m_context.desktops.currentDesktopNumber()));
}

void EditorWindow::addDesktop()
{
    QList<DesktopConfig> desktops = m_context.store.desktops();
    const DesktopConfig desktop = newDesktop(desktops);
    desktops.append(desktop);
    m_context.store.setDesktops(desktops);
    // Selecting must follow the write: showSelection looks the id up in the store and would show
    // the placeholder for one not there yet.
    select(desktop.id);
}

void EditorWindow::removeSelectedDesktop()
{
    const auto removal = removeDesktop(m_context.store.desktops(), m_selection);
    if (!removal)
        return;
    // m_selection still names the removed desktop during this write, so a showSelection run by
    // desktopsChanged finds no number and drops the page; the neighbour is selected afterwards.
    m_context.store.setDesktops(removal->desktops);
    select(removal->selection);
}

void EditorWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs each time the window is shown, but an existing selection comes back unchanged, so
    // select keeps its page.
    selectInitialDesktop();
}

namespace {

bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
           || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

void EditorWindow::keyPressEvent(QKeyEvent *event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return in a text field ends the edit there; it is no request to restore.
    if (returnKey && isTextField(focusWidget())) {
        event->accept();
        return;
    }
    // With no page, or with Restore disabled, the key goes on to QWidget's own handling.
    if (returnKey && m_detail && m_detail->restoreButton()->isEnabled()) {
        m_detail->restoreButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorWindow::select(const std::optional<QUuid> &id)
{
    // Each desktop gets a fresh page: no row of the last one stays open.
    if (id != m_selection)
        dropDetail();
    m_selection = id;
    m_sidebar->setSelection(id);
    showSelection();
}

void EditorWindow::showSelection()
{
    // The id may outlive its desktop, so having a selection is not enough: it must still have a
    // number in the store.
    if (!m_selection || !DesktopAccess(m_context.store, *m_selection).number()) {
        dropDetail();
        m_content->setCurrentWidget(m_pickDesktop);
        return;
    }
    // Edits to the store lead here too; reusing the page keeps its open rows, which a new one
    // would lose.
    if (!m_detail) {
        m_detail = new DesktopDetail(m_context, *m_selection);
        m_content->addWidget(m_detail);
    }
    m_content->setCurrentWidget(m_detail);
}

void EditorWindow::dropDetail()
{
    if (!m_detail)
        return;
    // This takes the page out of the stack without deleting it; the stack stays its parent until
    // setParent below.
    m_content->removeWidget(m_detail);
    // Out of the window at once; deleted once the event that removed it is handled.
    m_detail->hide();
    m_detail->setParent(nullptr);
    m_detail->deleteLater();
    m_detail = nullptr;
}
