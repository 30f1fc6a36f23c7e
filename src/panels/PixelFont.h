#pragma once

#include <QFont>

// The system font at a size in logical pixels, which the panels' measures are given in.
QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal);
