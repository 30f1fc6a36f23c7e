#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Named symbols ("folder", "hand.raised", "checkmark.circle.fill", ...): the icon theme's
// monochrome icon where one fits, else the app's own drawing.
QIcon symbolIcon(const QString &symbol);

// The symbol in one colour, pixels high.
QPixmap symbolPixmap(const QString &symbol, const QColor &color, int pixels, qreal devicePixelRatio);

// Colours the app draws symbols and badges in.
namespace SymbolColors {
QColor orange();
QColor green();
// For what is less important: the palette's text colour, paler.
QColor secondary();
} // namespace SymbolColors
