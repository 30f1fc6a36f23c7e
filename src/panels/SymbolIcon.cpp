#include "panels/SymbolIcon.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPalette>

namespace {

// Freedesktop names of the same pictures.
const QHash<QString, QString> themeNames{
    {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
    {QStringLiteral("keyboard"), QStringLiteral("input-keyboard-symbolic")},
    {QStringLiteral("power"), QStringLiteral("system-shutdown-symbolic")},
    {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok-symbolic")},
};

} // namespace

// Outside any namespace: the resource's registration function is a global one. A resource
// in a static library is registered only when asked for.
static void loadIcons()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(panelicons);
        return true;
    }();
    Q_UNUSED(loaded);
}

QIcon symbolIcon(const QString &symbol)
{
    loadIcons();
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(symbol));
    const QString themeName = themeNames.value(symbol);
    return themeName.isEmpty() ? own : QIcon::fromTheme(themeName, own);
}

QPixmap symbolPixmap(const QString &symbol, const QColor &color, int pixels, qreal devicePixelRatio)
{
    QPixmap pixmap = symbolIcon(symbol).pixmap(QSize(pixels, pixels), devicePixelRatio);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(), pixmap.deviceIndependentSize()), color);
    return pixmap;
}

namespace SymbolColors {

QColor orange()
{
    return QColor(255, 149, 0);
}

QColor green()
{
    return QColor(52, 199, 89);
}

QColor secondary()
{
    QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    text.setAlphaF(0.55f);
    return text;
}

} // namespace SymbolColors
