#pragma once

#include "app/SetupStep.h"

#include <QWidget>

// One step of the setup checklist: its symbol, title, badge, detail and, while the step is
// not done, the button that fixes it.
class SetupStepRow : public QWidget {
    Q_OBJECT
public:
    explicit SetupStepRow(const SetupStep &step, QWidget *parent = nullptr);

    const SetupStep &step() const { return m_step; }

signals:
    void actionTriggered(SetupAction action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SetupStep m_step;
};
