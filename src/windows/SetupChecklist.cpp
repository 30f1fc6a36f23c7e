/*
 * Shows the setup steps as rows and keeps them in line with the checks. Five change signals lead
 * to rebuild, which computes the steps afresh and replaces all rows if any step differs. Showing
 * and hiding the widget starts and stops the checks' watching through setWatching.
 */
#include "windows/SetupChecklist.h"

#include "app/SetupChecks.h"
#include "windows/SetupStepRow.h"

#include <QVBoxLayout>

SetupChecklist::SetupChecklist(SetupChecks &checks, QWidget *parent)
    : QWidget(parent)
    , m_checks(checks)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("setupChecklist"));
    m_rows->setSpacing(10);
    m_rows->setContentsMargins(0, 0, 0, 0);
    for (auto changed : {&SetupChecks::accessibilityChanged, &SetupChecks::fixedDesktopOrderChanged,
                         &SetupChecks::desktopShortcutsChanged, &SetupChecks::openAtLoginChanged,
                         &SetupChecks::inApplicationsChanged})
        connect(&checks, changed, this, &SetupChecklist::rebuild);
    rebuild();
}

SetupChecklist::~SetupChecklist()
{
    // The base destructor can still hide the widget, but hideEvent no longer reaches this class by
    // then, so watching ends here.
    setWatching(false);
}

void SetupChecklist::rebuild()
{
    const QList<SetupStep> steps = setupSteps(m_checks.state());
    // The checks refresh every second; rows are rebuilt only when they would look different.
    if (steps == m_steps)
        return;
    m_steps = steps;
    // Later: the row whose button led here may still be sending its click.
    while (m_rows->count() > 0) {
        QLayoutItem *item = m_rows->takeAt(0);
        // Hidden at once, because the old row lives on until the event loop deletes it and would
        // overlap the new ones.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt hands over the layout item, which does not own its widget, so the two are deleted
        // separately.
        delete item;
    }
    for (const SetupStep &step : steps) {
        auto *row = new SetupStepRow(step);
        connect(row, &SetupStepRow::actionTriggered, &m_checks, &SetupChecks::perform);
        m_rows->addWidget(row);
    }
}

void SetupChecklist::showEvent(QShowEvent *event)
{
    setWatching(true);
    QWidget::showEvent(event);
}

void SetupChecklist::hideEvent(QHideEvent *event)
{
    setWatching(false);
    QWidget::hideEvent(event);
}

void SetupChecklist::setWatching(bool on)
{
    // Keeps starts and stops paired: after a hide event, the destructor's call does nothing.
    if (on == m_watching)
        return;
    m_watching = on;
    if (on)
        m_checks.startWatching();
    else
        m_checks.stopWatching();
}
