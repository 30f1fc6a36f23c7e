/*
 * Builds a row for one setup step from a copy of it and paints a pale rounded box behind it. What
 * the row contains is settled in the constructor by whether the step is done and required, so a
 * changed step needs a new row. The button does not perform the action; it emits actionTriggered
 * and leaves the work to the receiver. The small Badge class draws the capsule beside the title.
 */
#include "windows/SetupStepRow.h"

#include "panels/PixelFont.h"
#include "panels/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int symbolPixels = 20;
// Wider than the 20-pixel symbol and the same in each row, so the titles line up whatever the
// symbol's shape.
constexpr int symbolColumn = 26;
constexpr qreal cornerRadius = 10;

// "Required" or "Recommended" on a pale capsule of its own colour.
class Badge : public QLabel {
public:
    Badge(const QString &text, const QColor &color)
        : QLabel(text)
        , m_color(color)
    {
        setObjectName(QStringLiteral("badge"));
        setFont(pixelFont(10, QFont::DemiBold));
        setContentsMargins(6, 1, 6, 1);
        QPalette colours = palette();
        // QLabel draws its text with this role; the capsule behind it uses m_color.
        colours.setColor(QPalette::WindowText, color);
        setPalette(colours);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_color;
        fill.setAlphaF(0.18f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Half the height makes the ends full half circles: a badge 16 pixels high gets a radius
        // of 8.
        const qreal radius = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        // Only one painter may be active on a widget, and QLabel opens its own to draw the text
        // over the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_color;
};

QColor symbolColor(const SetupStep &step)
{
    // Done is tested first, so a finished step is green whether it was required or not.
    if (step.done)
        return SymbolColors::green();
    return step.required ? SymbolColors::orange() : SymbolColors::secondary();
}

} // namespace

SetupStepRow::SetupStepRow(const SetupStep &step, QWidget *parent)
    : QWidget(parent)
    , m_step(step)
{
    setObjectName(QStringLiteral("setupStep"));
    auto *symbol = new QLabel;
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setFixedWidth(symbolColumn);
    symbol->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A finished step trades its own symbol for a check mark. The device pixel ratio goes along
    // with the size because a pixmap has a fixed resolution.
    symbol->setPixmap(symbolPixmap(step.done ? QStringLiteral("checkmark.circle.fill") : step.symbol,
                                   symbolColor(step), symbolPixels, devicePixelRatioF()));

    auto *title = new QLabel(step.title);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(pixelFont(13, QFont::DemiBold));
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    titleLine->addWidget(title);
    if (!step.done)
        titleLine->addWidget(step.required ? new Badge(QStringLiteral("Required"), SymbolColors::orange())
                                           : new Badge(QStringLiteral("Recommended"), SymbolColors::secondary()));
    // Takes up the spare width, so the badge stays next to the title.
    titleLine->addStretch();

    auto *detail = new QLabel(step.detail);
    detail->setObjectName(QStringLiteral("detail"));
    detail->setFont(pixelFont(12));
    // Long details grow downwards instead of forcing the row, and the column around it, to be
    // wider.
    detail->setWordWrap(true);
    QPalette secondary = detail->palette();
    secondary.setColor(QPalette::WindowText, SymbolColors::secondary());
    detail->setPalette(secondary);

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    text->addLayout(titleLine);
    text->addWidget(detail);
    // A finished step gets no button, so its row never emits actionTriggered.
    if (!step.done) {
        auto *button = new QPushButton(step.actionTitle);
        // Reads the action from m_step, the row's own copy; the step parameter is a reference that
        // may be gone by the time of the click.
        connect(button, &QPushButton::clicked, this, [this] { emit actionTriggered(m_step.action); });
        text->addSpacing(4);
        text->addWidget(button, 0, Qt::AlignLeft);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);
    row->addWidget(symbol, 0, Qt::AlignTop);
    row->addLayout(text, 1);
}

void SetupStepRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    // At 4% of the text colour, the box stands out slightly on light and dark backgrounds alike.
    // The labels and button are child widgets and paint themselves over it.
    fill.setAlphaF(0.04f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
}
