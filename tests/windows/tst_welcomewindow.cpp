// The welcome window driven as a user would, on a simulated Mac: every way of closing it
// records that setup was seen, its buttons close it before the application goes on, and
// Capture waits for Accessibility.
#include "AppFixture.h"

#include "windows/WelcomeWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QWindow>

namespace {

// The welcome window over a simulated Mac; each action notes whether the window was still
// open when it ran.
struct WelcomeFixture : AppFixture {
    explicit WelcomeFixture(const QByteArray &world = "{}")
        : AppFixture(world)
        , window({store, checks, note(QStringLiteral("capture")), note(QStringLiteral("edit layout")),
                  note(QStringLiteral("done"))})
    {
    }

    std::function<void()> note(const QString &action)
    {
        return [this, action] {
            actions.append(action);
            openDuringActions.append(window.isVisible());
            setupSeenDuringActions.append(store.settings().completedSetup);
        };
    }

    void show()
    {
        window.show();
        QCoreApplication::sendPostedEvents();
    }

    QPushButton *button(const QString &name) const { return findIn<QPushButton>(window, name); }

    QStringList actions;
    QList<bool> openDuringActions;
    QList<bool> setupSeenDuringActions;
    WelcomeWindow window;
};

} // namespace

class WelcomeWindowTest : public QObject {
    Q_OBJECT

private slots:
    void closeBoxRecordsThatSetupWasSeen()
    {
        WelcomeFixture welcome;
        AppSettings settings = welcome.store.settings();
        settings.windowTimeout = 90;
        welcome.store.setSettings(settings);
        welcome.store.save();
        welcome.show();
        QCOMPARE(welcome.window.windowTitle(), "Welcome to Tovali");
        QCOMPARE(welcome.window.size(), QSize(600, 680));

        // As the close box does: the window system asks the window to close.
        welcome.window.windowHandle()->close();
        QVERIFY(!welcome.window.isVisible());
        runFor(*welcome.mac, 400);
        QVERIFY(welcome.savedSettings().completedSetup);
        // Nothing else of the settings changes.
        settings.completedSetup = true;
        QCOMPARE(welcome.savedSettings(), settings);
        QVERIFY(welcome.actions.isEmpty());
    }

    void buttonsCloseTheWelcomeBeforeTheApplicationGoesOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        QTest::newRow("edit layout") << "editLayout" << "Edit Layout…" << "edit layout";
        QTest::newRow("capture") << "capture" << "Capture Open Windows…" << "capture";
        QTest::newRow("done") << "done" << "Done" << "done";
    }
    void buttonsCloseTheWelcomeBeforeTheApplicationGoesOn()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        QFETCH(QString, action);
        WelcomeFixture welcome;
        welcome.show();
        QCOMPARE(welcome.button(button)->text(), text);
        QTest::mouseClick(welcome.button(button), Qt::LeftButton);
        QCOMPARE(welcome.actions, QStringList{action});
        QCOMPARE(welcome.openDuringActions, QList{false});
        QCOMPARE(welcome.setupSeenDuringActions, QList{true});
    }

    void returnPressesDone()
    {
        WelcomeFixture welcome;
        welcome.show();
        QVERIFY(welcome.button("done")->isDefault());
        // Also from another button that has the focus.
        QPushButton *editLayout = welcome.button("editLayout");
        editLayout->setFocus();
        QTest::keyClick(editLayout, Qt::Key_Return);
        QCOMPARE(welcome.actions, QStringList{"done"});
        QVERIFY(!welcome.window.isVisible());
    }

    void captureWaitsForAccessibility()
    {
        WelcomeFixture welcome(R"({"accessibilityTrusted": false})");
        welcome.show();
        QPushButton *capture = welcome.button("capture");
        QVERIFY(!capture->isEnabled());
        // Granted in the system's settings: the checklist's refresh brings it within a second.
        welcome.desktops.trusted = true;
        runFor(*welcome.mac, 1000);
        QVERIFY(capture->isEnabled());
    }

    void everydayStepsShowTheirWordsInBold()
    {
        WelcomeFixture welcome;
        QStringList shown;
        QStringList bold;
        for (const QLabel *line : welcome.window.findChildren<QLabel *>("everydayStep")) {
            QTextDocument document;
            document.setHtml(line->text());
            shown.append(document.toPlainText());
            bold.append(line->text().section("<b>", 1, 1).section("</b>", 0, 0));
        }
        QCOMPARE(shown, (QStringList{"Arrange your windows on your desktops the way you like them.",
                                     "Choose Capture Open Windows to save them, then name each desktop.",
                                     "After a restart, Restore Layout puts everything back."}));
        QCOMPARE(bold, (QStringList{"", "Capture Open Windows", "Restore Layout"}));
    }
};

QTEST_MAIN(WelcomeWindowTest)
#include "tst_welcomewindow.moc"
