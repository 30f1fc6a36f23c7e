#pragma once

#include <QColor>
#include <QIcon>

// The small pictures of the windows, by meaning.
enum class Symbol {
    plus,
    minus,
    trash,
    doc,
    app,
    terminal,
    rectangleStack,
    squareDashed,
    gearshape,
    checklist,
    arrowDownCircle,
    arrowDownCircleFill,
    infoCircle,
    arrowUpRight,
    oneCircle,
    twoCircle,
    threeCircle,
};

// The icon theme's picture for the symbol when the theme has one, else the shipped line
// drawing in the given colour (faded when disabled). hover, when valid, colours the drawing
// while the pointer is over its button; selected, when valid, on a selected row.
QIcon symbolIcon(Symbol symbol, const QColor &color, const QColor &hover = {}, const QColor &selected = {});

// Tovali's own icon: the icon theme's "app.tovali.Tovali" when installed, else the shipped one.
QIcon programIcon();
