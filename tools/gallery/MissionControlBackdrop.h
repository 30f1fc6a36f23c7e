#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class MacPlatform;

// A desktop's wallpaper over the whole primary screen, so that panels show against
// something; once it has read the Dock, also Mission Control's desktop bar and window
// thumbnails where the simulated Dock says they are, for the name labels to sit on.
class MissionControlBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit MissionControlBackdrop(MacPlatform &mac);

    // Reads the thumbnails from the Dock's tree (Mission Control must be open).
    void readDock();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Thumbnail {
        QRectF rect;
        QString title;
    };

    MacPlatform &m_mac;
    QList<Thumbnail> m_desktops;
    QList<Thumbnail> m_windows;
};
