// The HUD on the virtual clock: shows, scheduled hides, the fade, and where it appears.
#include "desktops/SystemNamePanel.h"
#include "panels/HUD.h"
#include "panels/HUDPanel.h"
#include "support/SimWorld.h"

#include <QTest>

// The desktop system's own name panel, recording what it is asked.
struct RecordingSystemPanel : SystemNamePanel {
    // What show() answers; false makes the HUD fall back to its own panel.
    bool shows = true;
    QStringList calls;

    bool show(const QString &title, const std::optional<QString> &subtitle) override
    {
        // A missing subtitle is noted as an empty one, so show("Code", nullopt) becomes "show
        // Code|". The call is noted even when the answer is false.
        calls.append("show " + title + "|" + subtitle.value_or(QString()));
        return shows;
    }
    void hide() override { calls.append("hide"); }
};

class HUDTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatedMac> mac;
    // Two screens side by side; the first one's visible area starts 25 below its top. The HUD gets
    // this through the callback set in init(), so a test moves the pointer by changing the field.
    ScreenLayout screens{{{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)},
                          {QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080)}},
                         QPoint(200, 200)};
    // Declared after mac so that it is destroyed first, since it works on mac's clock.
    std::unique_ptr<HUD> hud;

    // Runs the clock to ms after the start of the test.
    void runTo(qint64 ms) { runFor(*mac, ms - mac->clock().now()); }
    // The HUD has no panel of its own until it first needs one, hence the null check.
    bool shown() const { return hud->panel() && hud->panel()->isVisible(); }

private slots:
    // A new Mac before each test gives it a new clock, on which runTo()'s times from the start of
    // the test rely.
    void init()
    {
        mac = simulatedMac("{}");
        hud = std::make_unique<HUD>(mac->clock(), [this] { return screens; });
    }
    void cleanup()
    {
        hud.reset();
        mac.reset();
    }

    void switchesInQuickSuccessionShowOnePanelUntilAfterTheLast()
    {
        HUDPanel *panel = nullptr;
        for (int n = 1; n <= 3; ++n) {
            // The shows come at 0, 300 and 600 ms, and each asks for a hide 900 ms later.
            runTo(300 * (n - 1));
            hud->show(QStringLiteral("Desktop %1").arg(n), QStringLiteral("Desktop %1").arg(n));
            hud->scheduleHide(900);
            QVERIFY(!panel || hud->panel() == panel);
            panel = hud->panel();
            QVERIFY(shown());
        }
        QCOMPARE(hud->model().title(), "Desktop 3");
        // At 1499 ms the hides asked for by the first two shows, due at 900 and 1200, would have
        // come if a later one did not replace them.
        runTo(600 + 899);
        QVERIFY(shown());
        QCOMPARE(panel->windowOpacity(), 1.0);
        // The fade starts 0.9 s after the third switch and ends 0.2 s later.
        runTo(600 + 900 + 100);
        QVERIFY(shown());
        QVERIFY(panel->windowOpacity() < 1.0);
        runTo(600 + 900 + HUD::fadeMs + 1);
        QVERIFY(!shown());
        // The faded panel is hidden but kept for the next show.
        QCOMPARE(hud->panel(), panel);
    }

    void showDuringAFadeKeepsItsTextUpForItsTime()
    {
        hud->show("Restoring layout", "Opening Mail\nHands off the mouse for a moment");
        hud->hide();
        // Halfway through the 200 ms fade.
        runTo(100);
        hud->show("Layout restored", "Project Atlas");
        hud->scheduleHide(1200);
        // The new hide is due at 100 + 1200 = 1300. A first fade left running would have ended at
        // 200 and failed the checks below.
        runTo(1299);
        QVERIFY(shown());
        QCOMPARE(hud->panel()->windowOpacity(), 1.0);
        QCOMPARE(hud->model().title(), "Layout restored");
        runTo(1300 + HUD::fadeMs + 1);
        QVERIFY(!shown());
    }

    void progressCancelsAScheduledHide()
    {
        hud->show("Desktop 1", "Desktop 1");
        hud->scheduleHide(900);
        runTo(500);
        hud->cancelHide();
        hud->show("Restoring layout", "Opening Mail");
        // Far beyond 900, when the cancelled hide was due.
        runTo(5000);
        QVERIFY(shown());
    }

    void panelIsCentredOnTheScreenUnderThePointerAtEveryShow()
    {
        hud->show("Mail", "Desktop 1");
        const QRect first = hud->panel()->geometry();
        // Half a pixel is allowed because a whole-numbered frame of odd width cannot be centred
        // exactly. Going through QRectF avoids the integer rounding of QRect::center().
        QVERIFY(std::abs(first.toRectF().center().x() - 720) <= 0.5);
        // 18 % of the visible height, 875, is 157.5, rounded to 158.
        QCOMPARE(first.top(), 25 + 158);

        screens.pointer = QPoint(2000, 500);
        hud->show("A much longer desktop name", "Desktop 2");
        const QRect second = hud->panel()->geometry();
        QVERIFY(std::abs(second.toRectF().center().x() - (1440 + 960)) <= 0.5);
        // 18 % of 1080 is 194.4, rounded to 194.
        QCOMPARE(second.top(), 194);
        QVERIFY(second.width() > first.width());
        QCOMPARE(second.size(), hud->panel()->sizeHint());
    }

    void theSystemsOwnPanelStandsInWhereItShows()
    {
        RecordingSystemPanel system;
        hud->setSystemPanel(&system);
        hud->show("Mail", "Desktop 1");
        hud->scheduleHide(900);
        runTo(899);
        QCOMPARE(system.calls, QStringList{"show Mail|Desktop 1"});
        runTo(900);
        QCOMPARE(system.calls, (QStringList{"show Mail|Desktop 1", "hide"}));
        // While the system's panel does the showing, the HUD does not even create its own.
        QVERIFY(!hud->panel());
        // Where the system cannot show it, the app's own panel does, and fades as ever.
        system.shows = false;
        hud->show("Code", std::nullopt);
        QVERIFY(shown());
        hud->hide();
        runTo(900 + HUD::fadeMs + 1);
        QVERIFY(!shown());
        // The third call is the refused show; hiding the app's own panel sends no "hide" to the
        // system's.
        QCOMPARE(system.calls.size(), 3);
    }
};

QTEST_MAIN(HUDTest)
#include "tst_hud.moc"
