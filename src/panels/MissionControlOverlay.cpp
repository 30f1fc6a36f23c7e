/*
 * Polls for the desktop thumbnails and keeps one name label on each. Every tick reads the names
 * and rectangles afresh, then either shows them all or, if there is nothing to read, hides what
 * was up. Panels are kept in a pool that grows to the largest number of labels seen and is reused
 * by index, so label i always goes to panel i.
 */
#include "panels/MissionControlOverlay.h"

#include "desktops/mac/MissionControlThumbnails.h"
#include "panels/LabelLayout.h"
#include "panels/LabelPanel.h"

MissionControlOverlay::MissionControlOverlay(Clock &clock, MissionControlThumbnails &thumbnails,
                                             std::function<QString(qint64)> nameFor,
                                             std::function<bool()> isEnabled, QObject *parent)
    : QObject(parent)
    , m_thumbnails(thumbnails)
    , m_nameFor(std::move(nameFor))
    , m_isEnabled(std::move(isEnabled))
    , m_timer(clock)
{
}

// Defined here, where LabelPanel is a complete type, as deleting the panels requires.
MissionControlOverlay::~MissionControlOverlay() = default;

void MissionControlOverlay::start()
{
    m_timer.start(pollMs, [this] { tick(); });
}

void MissionControlOverlay::tick()
{
    if (const std::optional<QList<Label>> labels = readLabels())
        show(*labels);
    else if (m_isShowing)
        hide();
}

std::optional<QList<MissionControlOverlay::Label>> MissionControlOverlay::readLabels()
{
    // Asked on every tick, so switching the labels off takes effect at the next one, and no
    // thumbnails are read while they are off.
    if (!m_isEnabled())
        return std::nullopt;
    const std::optional<QList<DesktopThumbnail>> thumbnails = m_thumbnails.read();
    if (!thumbnails)
        return std::nullopt;
    QList<Label> labels;
    for (const DesktopThumbnail &thumbnail : *thumbnails)
        labels.append({m_nameFor(thumbnail.number), thumbnail.rect});
    return labels;
}

void MissionControlOverlay::show(const QList<Label> &labels)
{
    m_isShowing = true;
    while (m_panels.size() < size_t(labels.size()))
        m_panels.push_back(std::make_unique<LabelPanel>());
    QList<QRectF> rects;
    for (const Label &label : labels)
        rects.append(label.rect);
    for (size_t i = 0; i < m_panels.size(); ++i) {
        LabelPanel &panel = *m_panels[i];
        // Fewer desktops than before leave panels over; they are hidden and kept for later.
        if (qsizetype(i) >= labels.size()) {
            panel.hide();
            continue;
        }
        const LabelLayout layout = labelLayout(qsizetype(i), rects);
        // Must come before the size is read: setView resizes the panel to its text, and the move
        // centres it by that size.
        panel.setView({labels[qsizetype(i)].name, layout.expanded, layout.minWidth, layout.maxWidth});
        const QSizeF size = panel.size();
        panel.move(QPointF(layout.centerX - size.width() / 2, layout.centerY - size.height() / 2).toPoint());
        // Polls repeat the show; a panel already up keeps its place in front.
        if (!panel.isVisible()) {
            panel.show();
            panel.raise();
        }
    }
}

void MissionControlOverlay::hide()
{
    m_isShowing = false;
    for (const auto &panel : m_panels)
        panel->hide();
}
