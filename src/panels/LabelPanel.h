#pragma once

#include "panels/FloatingPanel.h"
#include "panels/LabelView.h"

// The window of one name label over Mission Control; sized to fit its view.
class LabelPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit LabelPanel(QWidget *parent = nullptr);

    const LabelView &view() const { return m_view; }
    void setView(const LabelView &view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitView();

    LabelView m_view;
};
