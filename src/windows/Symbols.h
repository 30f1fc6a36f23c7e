#pragma once

#include <QColor>
#include <QIcon>

// The small pictures of the windows, by meaning.
enum class Symbol { plus, minus, trash, doc, app, terminal, rectangleStack, squareDashed };

// The icon theme's picture for the symbol when the theme has one, else the shipped line
// drawing in the given colour (faded when disabled). hover, when valid, colours the drawing
// while the pointer is over its button.
QIcon symbolIcon(Symbol symbol, const QColor &color, const QColor &hover = {});
