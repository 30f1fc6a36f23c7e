#pragma once

#include <QWidget>

#include <optional>

class QToolButton;

// Two small buttons that step a number down and up, in fixed steps within a range. The
// number itself is shown by a label beside it, in words.
class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(int minimum, int maximum, int step, QWidget *parent = nullptr);

    double value() const { return m_value; }
    // Shown as it is, even off the steps or out of the range; the next step lands on them.
    void setValue(double value);

signals:
    // The user stepped to value.
    void stepped(double value);

private:
    // The value one step down (-1) or up (+1), or none at that end of the range.
    std::optional<double> next(int direction) const;
    void stepBy(int direction);
    void refresh();

    int m_minimum;
    int m_maximum;
    int m_step;
    double m_value;
    QToolButton *m_down;
    QToolButton *m_up;
};
