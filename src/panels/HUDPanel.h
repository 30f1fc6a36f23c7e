#pragma once

#include "panels/FloatingPanel.h"
#include "panels/HUDLayout.h"

class HUDModel;

// The HUD's window: the model's title and subtitle on a dark translucent rounded box,
// redrawn whenever the text changes. Its size hint is the size that fits the text.
class HUDPanel : public FloatingPanel {
    Q_OBJECT
public:
    explicit HUDPanel(HUDModel &model);

    QSize sizeHint() const override { return m_layout.size; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    HUDModel &m_model;
    HUDLayout m_layout;
};
