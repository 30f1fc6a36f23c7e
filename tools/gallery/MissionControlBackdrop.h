#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class MacPlatform;

// A stand-in for the screen Mission Control draws: its desktop bar and window thumbnails
// where the simulated Dock says they are, so that the name labels have something to sit on.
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
