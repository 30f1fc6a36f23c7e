#pragma once

#include "update/UpdateState.h"

class SoftwareUpdater;

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The updater's window: a check's outcome, the update found, the download's progress and the
// offer to relaunch. It shows the updater's state whenever that is not idle; every button is
// one request to the updater.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWindow(SoftwareUpdater &updater);
    // Each time it opens, it opens whole, over the window it was asked from.
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow();
    // The updater's window has no parent: it comes up over whichever of the app's windows
    // is active, else in the middle of the screen.
    void render(const UpdateState &state, const QString &runningVersion);
    QPushButton *addButton(const QString &text, const QString &name);

    SoftwareUpdater &m_updater;
    QLabel *m_heading;
    QLabel *m_message;
    QPlainTextEdit *m_notes;
    QProgressBar *m_progress;
    QLabel *m_progressText;
    QPushButton *m_skip;
    QPushButton *m_remindLater;
    QPushButton *m_install;
    QPushButton *m_cancel;
    QPushButton *m_later;
    QPushButton *m_relaunch;
    QPushButton *m_ok;
};
