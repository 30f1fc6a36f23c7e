#pragma once

#include "panels/ScreenLayout.h"

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <optional>

// Sizes of the HUD, in logical pixels.
namespace HUDMetrics {
constexpr int titlePixels = 26;
constexpr int subtitlePixels = 13;
constexpr int subtitleMaxLines = 3;
constexpr qreal rowSpacing = 4;
constexpr qreal paddingX = 28;
constexpr qreal paddingY = 16;
constexpr qreal minBoxWidth = 220;
constexpr qreal maxBoxWidth = 520;
constexpr qreal cornerRadius = 18;
constexpr qreal margin = 12;
// Share of the visible screen height between its top and the panel.
constexpr qreal topOffset = 0.18;
} // namespace HUDMetrics

QFont hudTitleFont();
QFont hudSubtitleFont();

// The HUD's text fitted into its box, and the panel that holds it.
struct HUDLayout {
    // The whole panel, its transparent margin included.
    QSize size;
    // The rounded box inside the margin.
    QRectF box;
    // On one line, cut short when it does not fit.
    QString title;
    QRectF titleRect;
    // Wrapped, at most three lines; the last one cut short when more text follows.
    QStringList subtitleLines;
    QRectF subtitleRect;
};

// An absent or empty subtitle takes no room.
HUDLayout layOutHUD(const QString &title, const std::optional<QString> &subtitle);

// Horizontally centred on the screen under the pointer, its top 18 % of the visible height
// below the top of the visible area; none without a screen.
std::optional<QRect> hudFrame(const ScreenLayout &screens, QSize size);
