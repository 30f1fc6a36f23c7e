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

    // What the symbol is drawn in: the colour the tray asks for where it tells one; else the
    // palette's text colour on a rounded backdrop of its window colour, which reads on a
    // panel of any colour.
    struct Colors {
        QColor glyph;
        std::optional<QColor> backdrop;
        bool operator==(const Colors &) const = default;
    };
    static Colors panelColors();
    // The picture of a look: the symbol, with the desktop number cut out of it when there is
    // one to show; pixels square.
    static QPixmap picture(const QString &symbol, std::optional<qint64> desktopNumber, int pixels,
                           const Colors &colors);

private:
    // The number shows through the front card of the stack.
    static void cutOutNumber(QPixmap &pixmap, qint64 desktopNumber);

    QSystemTrayIcon m_icon;
    QMenu &m_menu;
    // What the icon shows now: the status is updated far more often than it changes.
    std::optional<std::tuple<StatusLook, std::optional<qint64>, Colors>> m_shown;
};
