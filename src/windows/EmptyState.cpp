/*
 * Builds a centred column of symbol, title and wrapped text, with an optional action below;
 * everything is set up once in the constructor.
 */
#include "windows/EmptyState.h"

#include "windows/Look.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyState::EmptyState(Symbol symbol, const QString &title, const QString &text, QWidget *action,
                       QWidget *parent)
    : QWidget(parent)
{
    auto *picture = new QLabel;
    picture->setPixmap(symbolIcon(symbol, Look::secondaryColor(palette())).pixmap(40, 40));
    picture->setAlignment(Qt::AlignCenter);

    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setFont(Look::headingFont(font()));
    heading->setAlignment(Qt::AlignCenter);

    auto *body = new QLabel(text);
    body->setObjectName(QStringLiteral("emptyText"));
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    // A fixed width lets the lines wrap to a height the layout can know.
    body->setFixedWidth(360);
    Look::makeSecondary(body);

    auto *layout = new QVBoxLayout(this);
    // Equal stretches here and at the end keep the column in the vertical middle of whatever
    // height the pane has.
    layout->addStretch();
    layout->addWidget(picture);
    layout->addSpacing(4);
    layout->addWidget(heading);
    layout->addWidget(body, 0, Qt::AlignHCenter);
    // Without an action its spacing is left out too, so the text stays centred. Adding the widget
    // to the layout makes this pane its parent, and so its owner.
    if (action) {
        layout->addSpacing(8);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
}
