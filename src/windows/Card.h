#pragma once

#include <QWidget>

class QLayout;
class QVBoxLayout;

// A titled group of settings: the title in small capitals above a box that holds the
// controls, one under another.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void addWidget(QWidget *widget);
    void addLayout(QLayout *layout);

private:
    QString m_title;
    QVBoxLayout *m_content;
};
