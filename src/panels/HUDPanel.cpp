/*
 * Paints the HUD from a layout that is computed once per text change and kept, so size hint,
 * window shape and painting all agree. The model's change signals lead to relayout, which replaces
 * the stored layout, and paintEvent only reads it.
 */
#include "panels/HUDPanel.h"

#include "app/HUDModel.h"

#include <QPainter>

namespace {

QPainterPath boxPath(const QRectF &box)
{
    QPainterPath path;
    path.addRoundedRect(box, HUDMetrics::cornerRadius, HUDMetrics::cornerRadius);
    return path;
}

} // namespace

// The first layout is made here, so sizeHint is valid before the panel is ever shown.
HUDPanel::HUDPanel(HUDModel &model)
    : m_model(model)
{
    setObjectName(QStringLiteral("hud"));
    connect(&model, &HUDModel::titleChanged, this, &HUDPanel::relayout);
    connect(&model, &HUDModel::subtitleChanged, this, &HUDPanel::relayout);
    relayout();
}

// Does not resize the window itself: HUD::show applies the new size hint.
void HUDPanel::relayout()
{
    m_layout = layOutHUD(m_model.title(), m_model.subtitle());
    setShape(boxPath(m_layout.box));
    updateGeometry();
    update();
}

void HUDPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark material that reads on light and dark desktops alike.
    painter.fillPath(boxPath(m_layout.box), QColor(28, 28, 30, 220));
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    // Half a pixel inward, the one-pixel pen, centred on its path, stays within the box's edge.
    painter.drawPath(boxPath(m_layout.box.adjusted(0.5, 0.5, -0.5, -0.5)));

    painter.setPen(Qt::white);
    painter.setFont(hudTitleFont());
    painter.drawText(m_layout.titleRect, Qt::AlignHCenter | Qt::AlignVCenter, m_layout.title);
    if (m_layout.subtitleLines.isEmpty())
        return;
    painter.setPen(QColor(255, 255, 255, 150));
    painter.setFont(hudSubtitleFont());
    // The lines are already wrapped for this same font, so they are drawn with their breaks as
    // they are, without wrapping again.
    painter.drawText(m_layout.subtitleRect, Qt::AlignHCenter | Qt::AlignTop, m_layout.subtitleLines.join(u'\n'));
}
