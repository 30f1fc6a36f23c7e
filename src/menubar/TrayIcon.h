#pragma once

#include "menubar/StatusLook.h"

#include <QObject>
#include <QSystemTrayIcon>

#include <QColor>

#include <optional>
#include <tuple>

class QMenu;

// The status item as the desktop's system tray shows it. A tray shows only an icon, so the
// icon carries the desktop number and the title goes into the tooltip.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QMenu &menu, QObject *parent = nullptr);

    // Whether the desktop offers a tray to sit in.
    static bool isAvailable();
    void show();
    void setLook(const StatusLook &look, std::optional<qint64> desktopNumber);

    // The colour of the panel's text, which the symbol is drawn in: the tray's own where it
    // tells it, else the palette's.
    static QColor glyphColor();
    // The picture of a look: the symbol in the colour, with the desktop number cut out of it
    // when there is one to show; pixels square.
    static QPixmap picture(const QString &symbol, std::optional<qint64> desktopNumber, int pixels,
                           const QColor &color);

private:
    QSystemTrayIcon m_icon;
    QMenu &m_menu;
    // What the icon shows now: the status is updated far more often than it changes.
    std::optional<std::tuple<StatusLook, std::optional<qint64>, QColor>> m_shown;
};
