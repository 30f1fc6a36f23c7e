#pragma once

#include "update/UpdateState.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The updater's own window: a check's outcome, the update found, the download's progress and
// the offer to relaunch. It only shows a state; every button is one request.
class UpdateWindow : public QWidget {
    Q_OBJECT
public:
    UpdateWindow();

    void render(const UpdateState &state, const QString &runningVersion);
    // Each time it opens, it opens in the middle of the screen's free area, whole.
    void setVisible(bool visible) override;

signals:
    void installRequested();
    void remindLaterRequested();
    void skipRequested();
    void cancelRequested();
    void relaunchRequested();
    // Closed by the user, or OK / Later.
    void dismissed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *addButton(const QString &text, const QString &name);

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
