/*
 * Paints a status look into a system tray icon and opens the given menu from it. setLook is the
 * way in for updates: it reads the current colours, stops if nothing differs from what was last
 * drawn, and otherwise has picture render the symbol at several sizes. The desktop number is
 * erased from the glyph before any backdrop goes behind it, so the backdrop or the panel shows
 * through the digits.
 */
#include "menubar/TrayIcon.h"

#include "panels/SymbolIcon.h"
#include "panels/X11WindowHints.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

namespace {

const QString stackSymbol = QStringLiteral("rectangle.stack");

} // namespace

// The menu is held by reference and not owned, so it must outlive this object.
TrayIcon::TrayIcon(QMenu &menu, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
{
    m_icon.setContextMenu(&menu);
    // A left click opens the menu too, as a menu-bar item does.
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            m_menu.popup(QCursor::pos());
    });
}

bool TrayIcon::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show()
{
    m_icon.show();
}

void TrayIcon::setLook(const StatusLook &look, std::optional<qint64> desktopNumber)
{
    const Colors colors = panelColors();
    // The colours are part of the comparison, so a change of palette redraws the icon even when
    // look and number stay the same.
    if (m_shown == std::tuple(look, desktopNumber, colors))
        return;
    m_shown = std::tuple(look, desktopNumber, colors);
    QIcon icon;
    for (const int pixels : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(picture(look.symbol, desktopNumber, pixels, colors));
    m_icon.setIcon(icon);
    m_icon.setToolTip(QStringLiteral("Tovali —") + (look.title.isEmpty() ? QStringLiteral(" Full Screen") : look.title));
}

TrayIcon::Colors TrayIcon::panelColors()
{
    if (const std::optional<QColor> foreground = x11::trayForeground())
        return {*foreground, std::nullopt};
    const QPalette palette = QGuiApplication::palette();
    return {palette.color(QPalette::WindowText), palette.color(QPalette::Window)};
}

QPixmap TrayIcon::picture(const QString &symbol, std::optional<qint64> desktopNumber, int pixels,
                          const Colors &colors)
{
    QPixmap glyph = symbolPixmap(symbol, colors.glyph, pixels, 1.0);
    // Only the stack symbol has a card to hold a number; other symbols, and numbers below 1, leave
    // the glyph whole.
    if (symbol == stackSymbol && desktopNumber && *desktopNumber >= 1)
        cutOutNumber(glyph, *desktopNumber);
    if (!colors.backdrop)
        return glyph;
    QPixmap pixmap(glyph.size());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*colors.backdrop);
    painter.drawRoundedRect(QRectF(pixmap.rect()), pixels * 0.2, pixels * 0.2);
    painter.drawPixmap(0, 0, glyph);
    return pixmap;
}

void TrayIcon::cutOutNumber(QPixmap &pixmap, qint64 desktopNumber)
{
    const int pixels = pixmap.width();
    // The number sits in the front card of the stack: its lower 11 of 24 units.
    const QRectF card(pixels * 3.0 / 24, pixels * 10.0 / 24, pixels * 18.0 / 24, pixels * 11.0 / 24);
    // From 100 on an ellipsis stands in for the digits.
    const QString text = desktopNumber < 100 ? QString::number(desktopNumber) : QStringLiteral("…");
    QFont font;
    font.setBold(true);
    // At 24 pixels the card is 11 high and the font int(10.12) = 10; at 16 it is int(6.74) = 6,
    // the least allowed.
    font.setPixelSize(qMax(6, int(card.height() * 0.92)));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // DestinationOut removes what the text covers, so the pen's opacity counts and its colour does
    // not.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(card, Qt::AlignCenter, text);
}
