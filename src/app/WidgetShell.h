#pragma once

#include "app/AppShell.h"

// Alerts as message boxes; quitting ends the application's event loop.
class WidgetShell : public AppShell {
public:
    void showAlert(const Alert &alert) override;
    void quit() override;
};
