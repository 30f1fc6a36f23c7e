/*
 * Puts a title and subtitle on screen through one of two routes: the system's panel if one is set
 * and accepts the text, else the app's own HUDPanel, made on first need. The route taken is
 * remembered so that a later hide reaches the same panel. Hiding the app's own panel starts a
 * chain of clock calls that lower its opacity.
 */
#include "panels/HUD.h"

#include "core/Console.h"
#include "desktops/SystemNamePanel.h"
#include "panels/HUDPanel.h"

namespace {

constexpr int fadeSteps = 10;

} // namespace

HUD::HUD(Clock &clock, ScreenLayoutSource screens, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_screens(std::move(screens))
{
}

HUD::~HUD()
{
    // Both pending calls run code that uses this object, so neither may outlive it.
    m_hideWork.cancel();
    m_fade.cancel();
}

void HUD::show(const QString &title, const std::optional<QString> &subtitle)
{
    Console::trace(QStringLiteral("hud: show \"%1\" \"%2\"")
                       .arg(title, subtitle.value_or(QString()).replace(u'\n', QStringLiteral("\\n"))));
    // Set before the panel is measured: an existing panel lays itself out again on the model's
    // change signals, so sizeHint below fits the new text.
    m_model.setTitle(title);
    m_model.setSubtitle(subtitle);
    m_shownBySystem = m_systemPanel && m_systemPanel->show(title, subtitle);
    if (m_shownBySystem) {
        if (m_panel)
            m_panel->hide();
        return;
    }
    if (!m_panel)
        m_panel = std::make_unique<HUDPanel>(m_model);
    const QSize size = m_panel->sizeHint();
    if (const std::optional<QRect> frame = hudFrame(m_screens(), size))
        m_panel->setGeometry(*frame);
    else
        m_panel->resize(size);
    // A fade still running belongs to the text before this one: it stops here, so the new
    // text stays up for as long as its caller wants.
    m_fade.cancel();
    m_panel->setWindowOpacity(1);
    m_panel->show();
    m_panel->raise();
}

void HUD::scheduleHide(qint64 delayMs)
{
    m_hideWork.cancel();
    m_hideWork = m_clock.callAfter(delayMs, [this] { hide(); });
}

void HUD::hide()
{
    m_hideWork.cancel();
    if (m_shownBySystem) {
        Console::trace(QStringLiteral("hud: hide"));
        m_shownBySystem = false;
        m_systemPanel->hide();
        return;
    }
    // A second hide during a fade returns here, so the fade goes on instead of starting over.
    if (!m_panel || !m_panel->isVisible() || m_fade.isPending())
        return;
    Console::trace(QStringLiteral("hud: hide"));
    fadeStep(1);
}

// Each step waits 200 / 10 = 20 ms, then books the next. Step 1 sets opacity 0.9, step 9 sets 0.1,
// and step 10 hides the window, which stays at 0.1 until show restores it to 1.
void HUD::fadeStep(int step)
{
    m_fade = m_clock.callAfter(fadeMs / fadeSteps, [this, step] {
        if (step == fadeSteps) {
            m_panel->hide();
            return;
        }
        m_panel->setWindowOpacity(1.0 - qreal(step) / fadeSteps);
        fadeStep(step + 1);
    });
}
