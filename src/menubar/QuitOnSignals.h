#pragma once

#include <QObject>
#include <QSocketNotifier>

// Ends the event loop, which saves on the way out, when the session asks the process to end
// (SIGTERM at logout, SIGINT, SIGHUP) instead of letting the signal kill it mid-work.
class QuitOnSignals : public QObject {
    Q_OBJECT
public:
    QuitOnSignals();
    ~QuitOnSignals() override;

private:
    QSocketNotifier *m_notifier = nullptr;
};
