#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A message the user must acknowledge before going on.
struct Alert {
    QString message;
    QString informativeText;

    friend bool operator==(const Alert &, const Alert &) = default;
};

// A question the user answers with one of its buttons.
struct Question {
    QString message;
    QString informativeText;
    QStringList buttons;
    // The button Return presses.
    int defaultButton = 0;

    friend bool operator==(const Question &, const Question &) = default;
};

// A line of text to type, with the button that takes it and the one that cancels.
struct TextQuestion {
    QString message;
    QString text;
    QString acceptButton;
    QString cancelButton;

    friend bool operator==(const TextQuestion &, const TextQuestion &) = default;
};

// What the app asks of the desktop beyond its own windows: alerts and questions, which bring
// the program to the front and wait for the user, and ending the program.
class AppShell {
public:
    virtual ~AppShell() = default;

    virtual void showAlert(const Alert &alert) = 0;
    // The index of the chosen button; the last one when the user closes the question.
    virtual int ask(const Question &question) = 0;
    // The text as typed; none when cancelled.
    virtual std::optional<QString> askText(const TextQuestion &question) = 0;
    virtual void quit() = 0;
};
