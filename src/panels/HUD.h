#pragma once

#include "app/HUDModel.h"
#include "core/Clock.h"
#include "panels/ScreenLayout.h"

#include <QObject>
#include <QPointer>

#include <memory>

class HUDPanel;
class SystemNamePanel;

// The small panel near the top of the screen that shows a title and a subtitle for a
// moment: the desktop's name after a switch, a restore's progress and its outcome. The
// owner decides what it shows and for how long; every delay and the fade run on the clock.
class HUD : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 fadeMs = 200;

    explicit HUD(Clock &clock, ScreenLayoutSource screens = currentScreenLayout, QObject *parent = nullptr);
    ~HUD() override;

    HUDModel &model() { return m_model; }
    // Null before the first show.
    HUDPanel *panel() const { return m_panel.get(); }
    // Where the desktop system shows the panel itself, it does, and the app's own stays hidden.
    void setSystemPanel(SystemNamePanel *panel) { m_systemPanel = panel; }

    // Sets the text and brings the panel up, re-centred for it. A pending hide stays.
    void show(const QString &title, const std::optional<QString> &subtitle);
    // Replaces any pending hide by one delayMs from now.
    void scheduleHide(qint64 delayMs);
    // Keeps the panel up: for progress that lasts until its end.
    void cancelHide() { m_hideWork.cancel(); }
    // Cancels any pending hide and fades the panel out now.
    void hide();

private:
    void fadeStep(int step);

    Clock &m_clock;
    ScreenLayoutSource m_screens;
    HUDModel m_model;
    std::unique_ptr<HUDPanel> m_panel;
    SystemNamePanel *m_systemPanel = nullptr;
    bool m_shownBySystem = false;
    PendingCall m_hideWork;
    PendingCall m_fade;
};
