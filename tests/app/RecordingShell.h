#pragma once

#include "app/AppShell.h"

#include <QList>

// Notes alerts and quits instead of showing or doing them.
class RecordingShell : public AppShell {
public:
    QList<Alert> alerts;
    int quits = 0;

    void showAlert(const Alert &alert) override { alerts.append(alert); }
    void quit() override { ++quits; }
};

inline char *toString(const Alert &alert)
{
    return qstrdup(("{" + alert.message + " | " + alert.informativeText + "}").toUtf8().constData());
}
