/*
 * Turns a symbol's meaning into a QIcon, preferring the desktop's icon theme and falling back to a
 * shipped SVG tinted in the caller's colour. symbolIcon looks up both names for the symbol, asks
 * the theme first, and otherwise hands the file to an icon engine that renders the drawing
 * whenever Qt asks for a size and mode. Both public functions register the embedded resource
 * before they build a path into it.
 */
#include "windows/Symbols.h"

#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

namespace {

struct SymbolNames {
    // Freedesktop icon name; empty where the naming scheme has none for the meaning.
    const char *theme;
    // Base name of the shipped drawing, which symbolIcon puts into the resource path: "trash"
    // becomes :/windows/icons/trash.svg.
    const char *file;
};

SymbolNames names(Symbol symbol)
{
    // Without a default case, a compiler can warn of a symbol that was not given names. Such a
    // symbol would leave the switch and show the dashed square.
    switch (symbol) {
    case Symbol::plus:
        return {"list-add", "plus"};
    case Symbol::minus:
        return {"list-remove", "minus"};
    case Symbol::trash:
        return {"edit-delete", "trash"};
    case Symbol::doc:
        return {"text-x-generic", "doc"};
    case Symbol::app:
        return {"application-x-executable", "app"};
    case Symbol::terminal:
        return {"utilities-terminal", "terminal"};
    case Symbol::rectangleStack:
        return {"", "rectangle-stack"};
    case Symbol::gearshape:
        return {"preferences-system", "gearshape"};
    case Symbol::checklist:
        return {"", "checklist"};
    case Symbol::arrowDownCircle:
        return {"", "arrow-down-circle"};
    case Symbol::arrowDownCircleFill:
        return {"", "arrow-down-circle-fill"};
    case Symbol::infoCircle:
        return {"help-about", "info-circle"};
    case Symbol::arrowUpRight:
        return {"", "arrow-up-right"};
    case Symbol::oneCircle:
        return {"", "1-circle"};
    case Symbol::twoCircle:
        return {"", "2-circle"};
    case Symbol::threeCircle:
        return {"", "3-circle"};
    case Symbol::squareDashed:
        break;
    }
    return {"", "square-dashed"};
}

// Draws a one-colour drawing in any colour at any size, so it stays sharp and matches the
// text beside it.
class TintedDrawing : public QIconEngine {
public:
    TintedDrawing(QString file, QColor color, QColor hover, QColor selected)
        : m_file(std::move(file))
        , m_color(std::move(color))
        , m_hover(std::move(hover))
        , m_selected(std::move(selected))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The device's own pixel ratio keeps the lines sharp on a dense screen; the pixmap is then
        // drawn into rect in logical pixels.
        const qreal scale = painter->device()->devicePixelRatioF();
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // size is in logical pixels here: 16 by 16 at scale 2 renders 32 by 32 pixels, and the
        // ratio set below makes the result cover 16 by 16 again.
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QSvgRenderer(m_file).render(&painter);
        // SourceIn keeps the alpha of what is already painted and replaces its colour, so only the
        // drawing's shape counts, not the colours in the SVG.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colorFor(mode));
        painter.end();
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QIconEngine *clone() const override { return new TintedDrawing(m_file, m_color, m_hover, m_selected); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // An invalid hover or selected colour falls through to the base colour. Disabled keeps the
        // base colour at 35 % of its alpha, so an opaque one ends at 0.35.
        if (mode == QIcon::Active && m_hover.isValid())
            return m_hover;
        if (mode == QIcon::Selected && m_selected.isValid())
            return m_selected;
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.35);
        return color;
    }

    QString m_file;
    QColor m_color;
    QColor m_hover;
    QColor m_selected;
};

} // namespace

// The drawings live in this static library's resource, which the linker keeps only when
// something refers to it. (Outside the anonymous namespace: the macro declares a global.)
static void loadDrawings()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(windows_icons);
        return true;
    }();
    Q_UNUSED(loaded);
}

QIcon symbolIcon(Symbol symbol, const QColor &color, const QColor &hover, const QColor &selected)
{
    loadDrawings();
    const SymbolNames name = names(symbol);
    // A theme picture is used as it is: the three colours reach only the shipped drawing.
    const QString theme = QString::fromLatin1(name.theme);
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    // The QIcon takes ownership of the engine.
    return QIcon(new TintedDrawing(QStringLiteral(":/windows/icons/%1.svg").arg(QLatin1String(name.file)),
                                   color, hover, selected));
}

QIcon programIcon()
{
    loadDrawings();
    return QIcon::fromTheme(QStringLiteral("app.tovali.Tovali"), QIcon(QStringLiteral(":/windows/icons/tovali.svg")));
}
