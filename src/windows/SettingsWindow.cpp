/*
 * Joins the sidebar, a title and the panes into one window. All panes are built at once and live
 * in a single scrolling column, where showPane leaves one visible. A pick in the sidebar goes to
 * the navigation, whose paneChanged then leads to showPane, so a pick and a change from outside
 * take the same path. The warning badge follows the accessibility check separately.
 */
#include "windows/SettingsWindow.h"

#include "app/SetupChecks.h"
#include "windows/AboutPane.h"
#include "windows/GeneralPane.h"
#include "windows/Look.h"
#include "windows/SettingsNavigation.h"
#include "windows/SettingsSidebar.h"
#include "windows/SetupChecklist.h"
#include "windows/UpdatesPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 560;
constexpr int margin = 24;

} // namespace

SettingsWindow::SettingsWindow(SettingsContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_sidebar(new SettingsSidebar)
    , m_title(new QLabel)
{
    setObjectName(key);
    setWindowTitle(title);
    setMinimumSize(minimumContentSize);
    resize(contentSize);

    // The context parameter has been moved from by now, so the panes are built from m_context. It
    // holds references, so the platform, store, checks, updater and navigation must outlive the
    // window.
    m_panes = {
        {SettingsPane::general, new GeneralPane(m_context.platform, m_context.store, m_context.checks, m_context.words,
                                                m_context.openEditor)},
        {SettingsPane::setup, new SetupChecklist(m_context.checks)},
        {SettingsPane::updates, new UpdatesPane(m_context.updater)},
        {SettingsPane::about, new AboutPane(m_context.platform, m_context.links, m_context.words)},
    };

    m_title->setObjectName(QStringLiteral("paneTitle"));
    m_title->setFont(Look::headingFont(font()));

    // One column, at most so wide, centred at the top of whatever room the window gives.
    auto *column = new QWidget;
    column->setMaximumWidth(columnWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(margin, margin, margin, margin);
    columnLayout->setSpacing(14);
    columnLayout->addWidget(m_title);
    for (const auto &[pane, widget] : m_panes) {
        // Hidden explicitly, or every pane would appear together with the window; a hidden widget
        // also takes no room in the column.
        widget->hide();
        columnLayout->addWidget(widget);
    }
    columnLayout->addStretch();
    auto *page = new QWidget;
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addStretch(1);
    // With stretch 560 against 1 and 1, the column takes nearly all the width until it reaches its
    // maximum, and the sides share the rest. At the default width of 760, the sidebar and divider
    // leave 589, so about 14 remain on each side.
    pageLayout->addWidget(column, columnWidth);
    pageLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("paneArea"));
    scroll->setWidget(page);
    // Lets the page follow the viewport's width, which the centring above needs.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setBackgroundRole(QPalette::Base);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addWidget(Look::makeDivider(Qt::Vertical));
    layout->addWidget(scroll, 1);

    // The sidebar does not call showPane directly; the navigation holds the chosen pane and has to
    // change first.
    connect(m_sidebar, &SettingsSidebar::paneChosen, &m_context.navigation, &SettingsNavigation::setPane);
    connect(&m_context.navigation, &SettingsNavigation::paneChanged, this, &SettingsWindow::showPane);
    connect(&m_context.checks, &SetupChecks::accessibilityChanged, this, &SettingsWindow::showBadge);
    // The signals tell only of later changes, so the present state is shown once by hand.
    showPane();
    showBadge();
}

SettingsPane SettingsWindow::shownPane() const
{
    return m_context.navigation.pane().value_or(SettingsPane::general);
}

void SettingsWindow::showPane()
{
    const std::optional<SettingsPane> chosen = m_context.navigation.pane();
    // The sidebar gets the choice as it is, possibly none, while the panes below go by
    // shownPane(). With nothing chosen, no row is selected and the General pane stands under the
    // title "Settings".
    m_sidebar->setPane(chosen);
    m_title->setText(chosen ? settingsPaneTitle(*chosen) : QStringLiteral("Settings"));
    // Hidden panes stay out of the way; a hidden checklist also stops its refresh.
    for (const auto &[pane, widget] : m_panes)
        widget->setVisible(pane == shownPane());
}

void SettingsWindow::showBadge()
{
    // Marks the Setup row while accessibility is not granted; the empty string takes the mark
    // away.
    m_sidebar->setBadge(SettingsPane::setup, m_context.checks.accessibility() ? QString() : QStringLiteral("!"));
}
