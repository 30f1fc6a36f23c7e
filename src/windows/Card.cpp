/*
 * Puts a heading above a Box and sends the widgets and layouts added later into that box.
 */
#include "windows/Card.h"

#include "windows/Box.h"
#include "windows/Look.h"

#include <QLabel>
#include <QVBoxLayout>

Card::Card(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("card"));
    // Only the label is in capitals; m_title keeps the title as it was given, and title() returns
    // that.
    auto *heading = new QLabel(title.toUpper());
    heading->setObjectName(QStringLiteral("cardTitle"));
    heading->setFont(Look::sectionFont(font()));
    heading->setContentsMargins(4, 0, 0, 0);
    Look::makeSecondary(heading);

    auto *box = new Box;
    // This layout belongs to the box, not to the card, so added controls land inside the tinted
    // panel.
    m_content = new QVBoxLayout(box);
    m_content->setContentsMargins(16, 12, 16, 12);
    m_content->setSpacing(8);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(heading);
    layout->addWidget(box);
}

void Card::addWidget(QWidget *widget)
{
    m_content->addWidget(widget);
}

void Card::addLayout(QLayout *layout)
{
    m_content->addLayout(layout);
}
