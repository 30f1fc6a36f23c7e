#pragma once

#include "app/AppShell.h"

// Alerts and questions as dialogs; quitting ends the application's event loop.
class WidgetShell : public AppShell {
public:
    void showAlert(const Alert &alert) override;
    int ask(const Question &question) override;
    std::optional<QString> askText(const TextQuestion &question) override;
    void quit() override;
};
