// The checklist as a user sees it: its rows, badges and buttons, a button that fixes its
// step, and the refresh that runs while a checklist is on screen.
#include "app/SetupChecks.h"
#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "support/RecordingShell.h"
#include "support/SimWorld.h"
#include "windows/SetupChecklist.h"
#include "windows/SetupStepRow.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gathers the text of each label with this object name at whatever depth below the row, so a
// comparison with a list checks presence and number as well as wording: no such label gives an
// empty list, two give two entries.
QStringList texts(const QWidget &row, const QString &objectName)
{
    QStringList found;
    for (const QLabel *label : row.findChildren<QLabel *>(objectName))
        found.append(label->text());
    return found;
}

// Drawn: some pixels painted, some left clear (an empty square would be all of one kind).
bool isDrawn(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
    // A null pixmap has no pixels, so painted stays 0 and it counts as not drawn.
    return painted > 0 && painted < image.width() * image.height();
}

QStringList buttons(const QWidget &row)
{
    QStringList found;
    for (const QPushButton *button : row.findChildren<QPushButton *>())
        found.append(button->text());
    return found;
}

} // namespace

class SetupChecklistTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatedMac> mac;
    // The desktops, the store and the checks are built on the simulated Mac, and the checks on the
    // other two as well, which sets the order in init() and cleanup().
    std::unique_ptr<MacDesktops> desktops;
    QTemporaryDir folder;
    std::unique_ptr<Store> store;
    RecordingShell shell;
    std::unique_ptr<SetupChecks> checks;

    // Delivers pending deleteLater() calls first, since rows waiting for deletion would still be
    // found as children. The filter is isHidden() and not isVisible(): a checklist that was never
    // shown has no visible children, yet its rows are not hidden.
    QList<SetupStepRow *> rows(const SetupChecklist &checklist)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<SetupStepRow *> found;
        for (SetupStepRow *row : checklist.findChildren<SetupStepRow *>())
            if (!row->isHidden())
                found.append(row);
        return found;
    }

private slots:
    // Qt Test runs this before each test function. The world leaves the application in Downloads,
    // so the first step is still open, while mru-spaces is already false, so the third step is
    // done from the start.
    void init()
    {
        mac = simulatedMac(R"({"program": {"path": "/Users/me/Downloads/Tovali.app"},
                               "preferences": {"com.apple.dock": {"mru-spaces": false}}})");
        desktops = std::make_unique<MacDesktops>(*mac);
        store = std::make_unique<Store>(*mac, folder.filePath("layout.json"));
        checks = std::make_unique<SetupChecks>(*mac, *desktops, *store, shell);
    }
    // Takes everything down in the reverse order of init(), so nothing outlives what it was built
    // on.
    void cleanup()
    {
        checks.reset();
        store.reset();
        desktops.reset();
        mac.reset();
    }

    void rowsShowTheirStepsAsTheTableSays()
    {
        SetupChecklist checklist(*checks);
        const QList<SetupStepRow *> shown = rows(checklist);
        QCOMPARE(shown.size(), 5);
        QCOMPARE(texts(*shown[0], "title"), QStringList{"Move Tovali to Applications"});
        QCOMPARE(texts(*shown[0], "badge"), QStringList{"Required"});
        QCOMPARE(buttons(*shown[0]), QStringList{"Move to Applications"});
        // Done: a check mark, the done text, no badge and no button.
        QCOMPARE(texts(*shown[2], "detail"),
                 QStringList{"Desktops stay where you put them, so names stay on the right one."});
        // An empty list means there is no badge label at all; a label with blank text would give a
        // list with one empty string.
        QVERIFY(texts(*shown[2], "badge").isEmpty());
        QVERIFY(buttons(*shown[2]).isEmpty());
        QCOMPARE(texts(*shown[4], "badge"), QStringList{"Recommended"});
        QCOMPARE(buttons(*shown[4]), QStringList{"Turn On"});
        for (const SetupStepRow *row : shown) {
            const QLabel *symbol = row->findChild<QLabel *>("symbol");
            QVERIFY(symbol && isDrawn(symbol->pixmap()));
        }
    }

    void buttonFixesItsStepAndTheRowTurnsDone()
    {
        SetupChecklist checklist(*checks);
        QPushButton *turnOn = rows(checklist)[4]->findChild<QPushButton *>();
        QTest::mouseClick(turnOn, Qt::LeftButton);
        // Compares the whole journal, so a second action caused by the click would fail here too.
        QCOMPARE(mac->journal(), QStringList{"login on"});
        // Fetches the rows again because a checklist may replace them when a step changes, and
        // rows() would then delete the old ones.
        const QList<SetupStepRow *> shown = rows(checklist);
        QCOMPARE(shown.size(), 5);
        QVERIFY(shown[4]->step().done);
        QVERIFY(buttons(*shown[4]).isEmpty());
    }

    void checklistsOnScreenKeepTheRefreshGoing()
    {
        auto welcome = std::make_unique<SetupChecklist>(*checks);
        auto setupPane = std::make_unique<SetupChecklist>(*checks);
        QVERIFY(!checks->isRefreshing());
        welcome->show();
        setupPane->show();
        QCOMPARE(checks->watchers(), 2);
        // One of the two watchers goes, and the other must be enough to keep the refresh running.
        welcome->hide();
        QVERIFY(checks->isRefreshing());
        // Destroyed while still on screen, without a hide() first: this must give up its watch as
        // well, taking the count from 1 to 0.
        setupPane.reset();
        QCOMPARE(checks->watchers(), 0);
        QVERIFY(!checks->isRefreshing());
    }
};

QTEST_MAIN(SetupChecklistTest)
#include "tst_setupchecklist.moc"
