#pragma once

#include "core/RepeatingCall.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Clock;
class LabelPanel;
class MissionControlThumbnails;

// While Mission Control is open, the user's name for each desktop as a label on or under
// its thumbnail. It polls the thumbnails a few times a second; one panel per label, created
// when first needed and reused from then on.
class MissionControlOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 pollMs = 120;

    // A desktop's name and its thumbnail's rectangle in global top-left coordinates.
    struct Label {
        QString name;
        QRectF rect;

        friend bool operator==(const Label &, const Label &) = default;
    };

    // nameFor gives the name of a desktop number; isEnabled whether names are wanted at all.
    MissionControlOverlay(Clock &clock, MissionControlThumbnails &thumbnails,
                          std::function<QString(qint64)> nameFor, std::function<bool()> isEnabled,
                          QObject *parent = nullptr);
    ~MissionControlOverlay() override;

    // (Re)starts the poll.
    void start();
    // One poll: reads Mission Control and shows or hides the labels.
    void tick();
    // One panel per label placed and shown; the others hidden.
    void show(const QList<Label> &labels);
    void hide();

    bool isShowing() const { return m_isShowing; }
    const std::vector<std::unique_ptr<LabelPanel>> &panels() const { return m_panels; }

private:
    // None when there is nothing to label: names off, or no thumbnails to read.
    std::optional<QList<Label>> readLabels();

    MissionControlThumbnails &m_thumbnails;
    std::function<QString(qint64)> m_nameFor;
    std::function<bool()> m_isEnabled;
    RepeatingCall m_timer;
    std::vector<std::unique_ptr<LabelPanel>> m_panels;
    bool m_isShowing = false;
};
