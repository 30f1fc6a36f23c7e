#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class Updater;

// The running version, when updates were last looked for, an update that waits, and the
// updater's own switches. Everything is the updater's; nothing here goes to the layout file.
class UpdatesPane : public QWidget {
    Q_OBJECT
public:
    explicit UpdatesPane(Updater &updater, QWidget *parent = nullptr);

protected:
    // "Last checked 5 minutes ago" grows older while the pane is away.
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    Updater &m_updater;
    QLabel *m_lastCheck;
    QPushButton *m_checkNow;
    QWidget *m_pending;
    QLabel *m_pendingText;
    QCheckBox *m_automaticChecks;
    QCheckBox *m_automaticDownloads;
};
