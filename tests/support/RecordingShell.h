#pragma once

#include "app/AppShell.h"

#include <QList>

// Notes alerts, questions and quits instead of showing or doing them; questions get the
// answers queued for them (the last button, or no text, when none is queued).
class RecordingShell : public AppShell {
public:
    QList<Alert> alerts;
    QList<Question> questions;
    QList<TextQuestion> textQuestions;
    int quits = 0;

    QList<int> answers;
    QList<std::optional<QString>> textAnswers;

    void showAlert(const Alert &alert) override { alerts.append(alert); }
    int ask(const Question &question) override
    {
        questions.append(question);
        return answers.isEmpty() ? int(question.buttons.size()) - 1 : answers.takeFirst();
    }
    std::optional<QString> askText(const TextQuestion &question) override
    {
        textQuestions.append(question);
        return textAnswers.isEmpty() ? std::nullopt : textAnswers.takeFirst();
    }
    void quit() override { ++quits; }
};

inline char *toString(const Alert &alert)
{
    return qstrdup(("{" + alert.message + " | " + alert.informativeText + "}").toUtf8().constData());
}
