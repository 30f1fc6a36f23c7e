#pragma once

#include "windows/WelcomeContext.h"

#include <QSize>
#include <QWidget>

class QPushButton;

// The first thing a new user sees: what Tovali is for, the setup checklist, the three steps
// of everyday use, and the ways on: capture, edit the layout, or done. However it closes,
// the layout file learns that setup was seen, so the application does not offer it again.
class WelcomeWindow : public QWidget {
    Q_OBJECT
public:
    // The application keeps the window, and its frame, under this key.
    static inline const QString key = QStringLiteral("welcome");
    static inline const QString title = QStringLiteral("Welcome to Tovali");
    static constexpr QSize contentSize{600, 680};

    explicit WelcomeWindow(WelcomeContext context, QWidget *parent = nullptr);

protected:
    // Return and Enter that no control took press Done, the default button.
    void keyPressEvent(QKeyEvent *event) override;
    // Closed by a button, by the close box or by the application: setup was seen. (Being
    // minimised is not leaving.)
    void hideEvent(QHideEvent *event) override;

private:
    void recordCompletedSetup();
    // Closes the welcome, then runs the application's action (a copy: the action may
    // replace the context).
    void finishWith(std::function<void()> action);
    void followChecks();

    WelcomeContext m_context;
    QPushButton *m_capture;
    QPushButton *m_done;
};
