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
// Draws the widget's text in this colour, on any background.
void setTextColor(QWidget *widget, const QColor &color);
// Shows the widget's text in the secondary colour.
void makeSecondary(QWidget *widget);
// A hairline across a column, between its parts.
QWidget *makeDivider();

// Small text under or beside a main text.
QFont captionFont(const QFont &body);
// A large heading, such as a desktop's name.
QFont titleFont(const QFont &body);
// The title of an empty pane.
QFont headingFont(const QFont &body);
// A heading above a group of rows.
QFont sectionFont(const QFont &body);
// Command lines and other typed code.
QFont monospaceFont(const QFont &body);

} // namespace Look
