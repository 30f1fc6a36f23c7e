#pragma once

#include <QString>

// A message the user must acknowledge before going on.
struct Alert {
    QString message;
    QString informativeText;

    friend bool operator==(const Alert &, const Alert &) = default;
};

// What the app asks of the desktop beyond its own windows: alerts, and ending the program.
class AppShell {
public:
    virtual ~AppShell() = default;

    // Brings the program to the front and shows the alert until the user closes it.
    virtual void showAlert(const Alert &alert) = 0;
    virtual void quit() = 0;
};
