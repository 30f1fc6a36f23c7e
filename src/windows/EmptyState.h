#pragma once

#include "windows/Symbols.h"

#include <QWidget>

// What a pane shows when it has nothing to show: a symbol, a title, a line of text and,
// optionally, the action that fills it.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(Symbol symbol, const QString &title, const QString &text, QWidget *action = nullptr,
               QWidget *parent = nullptr);
};
