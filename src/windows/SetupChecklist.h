#pragma once

#include "app/SetupStep.h"

#include <QWidget>

class QVBoxLayout;
class SetupChecks;

// The setup steps, one row each, rebuilt whenever a condition changes. While it is on
// screen the checks refresh every second.
class SetupChecklist : public QWidget {
    Q_OBJECT
public:
    explicit SetupChecklist(SetupChecks &checks, QWidget *parent = nullptr);
    ~SetupChecklist() override;

    QList<SetupStep> steps() const { return m_steps; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void setWatching(bool on);

    SetupChecks &m_checks;
    QVBoxLayout *m_rows;
    QList<SetupStep> m_steps;
    bool m_watching = false;
};
