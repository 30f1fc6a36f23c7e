#pragma once

#include <QColor>
#include <QFont>

class QPalette;
class QWidget;

// The few fonts and colours the windows share, derived from the application's own style,
// palette and font so that they follow the desktop the user runs.
namespace Look {

// Text of lesser weight: captions, counts, hints.
QColor secondaryColor(const QPalette &palette);
// Red for actions that delete.
QColor destructiveColor();
// The user's highlight colour, for news worth a glance (an update that is waiting).
QColor accentColor(const QPalette &palette);
// Draws the widget's text in this colour, on any background.
void setTextColor(QWidget *widget, const QColor &color);
// Shows the widget's text in the secondary colour.
void makeSecondary(QWidget *widget);
// A hairline across a column, between its parts; vertical between columns.
QWidget *makeDivider(Qt::Orientation orientation = Qt::Horizontal);

// Small text under or beside a main text.
QFont captionFont(const QFont &body);
// Notes and details a little smaller than the body.
QFont calloutFont(const QFont &body);
// The body's size, heavier: the title of a row or a box.
QFont headlineFont(const QFont &body);
// A heading between the parts of a page.
QFont subtitleFont(const QFont &body);
// The largest heading: a window's own name at its top.
QFont largeTitleFont(const QFont &body);
// A large heading, such as a desktop's name.
QFont titleFont(const QFont &body);
// The title of an empty pane.
QFont headingFont(const QFont &body);
// A heading above a group of rows.
QFont sectionFont(const QFont &body);
// Command lines and other typed code.
QFont monospaceFont(const QFont &body);

} // namespace Look
