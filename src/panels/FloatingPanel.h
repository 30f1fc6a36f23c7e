#pragma once

#include <QPainterPath>
#include <QWidget>

// A borderless window that floats above everything on every desktop, never takes the focus
// and lets clicks through to what is below: the HUD and the names over Mission Control.
// Outside its shape it is see-through; where windows cannot blend, the shape is cut out so
// that no black corners show.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPanel(QWidget *parent = nullptr);

protected:
    // The painted part, in the panel's own coordinates.
    void setShape(const QPainterPath &shape);
    void showEvent(QShowEvent *event) override;

private:
    void applyShape();

    QPainterPath m_shape;
};
