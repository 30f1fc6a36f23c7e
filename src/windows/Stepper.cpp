/*
 * Pairs a minus and a plus button around a value that it holds but does not display. A click goes
 * through stepBy, which asks next() for the target, stores it and emits stepped. refresh() asks
 * the same function whether each button still has somewhere to go, so buttons and steps agree on
 * the limits.
 */
#include "windows/Stepper.h"

#include "windows/Symbols.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QToolButton *stepButton(Symbol symbol, const QString &objectName, const QString &accessibleName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setIcon(symbolIcon(symbol, button->palette().color(QPalette::ButtonText)));
    button->setIconSize(QSize(12, 12));
    button->setMinimumSize(26, 22);
    // Holding the button keeps stepping, until refresh() disables it at the limit.
    button->setAutoRepeat(true);
    return button;
}

} // namespace

Stepper::Stepper(int minimum, int maximum, int step, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_step(step)
    , m_value(minimum)
    , m_down(stepButton(Symbol::minus, QStringLiteral("stepDown"), QStringLiteral("Less")))
    , m_up(stepButton(Symbol::plus, QStringLiteral("stepUp"), QStringLiteral("More")))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_down);
    layout->addWidget(m_up);
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    refresh();
}

void Stepper::setValue(double value)
{
    // Kept as given, even outside the range, and no signal is sent; stepped reports only the
    // user's steps.
    m_value = value;
    refresh();
}

std::optional<double> Stepper::next(int direction) const
{
    if (direction > 0 ? m_value >= m_maximum : m_value <= m_minimum)
        return std::nullopt;
    // To the neighbouring multiple of the step, so that an odd value falls into line.
    const double steps = m_value / m_step;
    // With a step of 10, 45 goes up to 50 or down to 40, and 40 goes to 50 or 30. The step must
    // not be 0.
    const double landed = direction > 0 ? (std::floor(steps) + 1) * m_step : (std::ceil(steps) - 1) * m_step;
    // Brings a value from outside back to the range: with a maximum of 180, 250 steps down to 240
    // and is cut to 180.
    return std::clamp(landed, double(m_minimum), double(m_maximum));
}

void Stepper::stepBy(int direction)
{
    const std::optional<double> value = next(direction);
    if (!value)
        return;
    setValue(*value);
    emit stepped(*value);
}

void Stepper::refresh()
{
    m_down->setEnabled(next(-1).has_value());
    m_up->setEnabled(next(1).has_value());
}
