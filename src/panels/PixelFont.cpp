/*
 * Sizes the application's default font in pixels rather than points.
 */
#include "panels/PixelFont.h"

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}
