/*
 * Lays out two labels and an arrow inside a button and paints a faint shade behind them while the
 * row is hovered, focused or pressed. The row opens nothing itself: it keeps the address and hands
 * it back through url().
 */
#include "windows/LinkRow.h"

#include "windows/Look.h"
#include "windows/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int arrowPixels = 14;

} // namespace

LinkRow::LinkRow(const QString &title, const QString &subtitle, const QUrl &url, QWidget *parent)
    : QAbstractButton(parent)
    , m_url(url)
{
    setObjectName(QStringLiteral("linkRow"));
    // paintEvent never draws this text; it gives the button its accessible name, which the
    // separate labels would not.
    setText(title);
    setToolTip(url.toString());
    setCursor(Qt::PointingHandCursor);
    // Asks for a repaint when the pointer enters or leaves, which the underMouse() test in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
    // Reached with Tab and shown as under the pointer; a click leaves no mark behind.
    setFocusPolicy(Qt::TabFocus);

    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("linkTitle"));
    QFont titleFont = font();
    titleFont.setWeight(QFont::Medium);
    titleLabel->setFont(titleFont);
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("linkSubtitle"));
    subtitleLabel->setFont(Look::calloutFont(font()));
    Look::makeSecondary(subtitleLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);

    auto *arrow = new QLabel;
    arrow->setPixmap(symbolIcon(Symbol::arrowUpRight, Look::secondaryColor(palette())).pixmap(arrowPixels, arrowPixels));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 11, 16, 11);
    layout->addLayout(texts, 1);
    layout->addWidget(arrow, 0, Qt::AlignVCenter);
}

void LinkRow::paintEvent(QPaintEvent *)
{
    // The labels draw the row; the row itself only answers the pointer.
    if (!underMouse() && !isDown() && !hasFocus())
        return;
    QColor shade = palette().color(QPalette::WindowText);
    // Taken from the text colour, the shade darkens a light theme and lightens a dark one; a press
    // doubles it from 5% to 10%.
    shade.setAlphaF(isDown() ? 0.1f : 0.05f);
    QPainter(this).fillRect(rect(), shade);
}
