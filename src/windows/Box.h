#pragma once

#include <QFrame>

// A rounded, faintly tinted panel that groups what it holds: the settings' cards, the About
// pane's parts.
class Box : public QFrame {
    Q_OBJECT
public:
    explicit Box(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
