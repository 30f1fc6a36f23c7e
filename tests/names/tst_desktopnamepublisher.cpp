#include "desktops/mac/MacDesktops.h"
#include "model/Store.h"
#include "names/DesktopNamePublisher.h"
#include "support/SimWorld.h"

#include <QTemporaryDir>
#include <QTest>

// The layout's names, shown where the system lists desktops.
class DesktopNamesTest : public QObject {
    Q_OBJECT

private slots:
    void namesGoOutAtOnceAndOnEveryChange();
    void nothingGoesOutWhileTheSettingIsOff();
};

namespace {

const QByteArray twoDesktops = R"({"displays": [{"id": "Main", "spaces": [{"id": 1}, {"id": 2}], "current": 1}]})";

// A Mac's desktops that note the names they are given.
class NotedNames : public MacDesktops {
public:
    using MacDesktops::MacDesktops;
    QList<QStringList> published;
    void publishDesktopNames(const QStringList &names) override { published.append(names); }
};

struct Fixture {
    QTemporaryDir folder;
    std::unique_ptr<SimulatedMac> mac = simulatedMac(twoDesktops);
    NotedNames desktops{*mac};
    Store store{*mac, folder.filePath("layout.json")};

    Fixture() { store.load(2); }
};

} // namespace

void DesktopNamesTest::namesGoOutAtOnceAndOnEveryChange()
{
    Fixture x;
    QList<DesktopConfig> desktops = x.store.desktops();
    desktops[0].name = "Mail";
    desktops[1].name = " \t";
    x.store.setDesktops(desktops);

    DesktopNamePublisher publisher(x.store, x.desktops);
    // An unnamed desktop leaves the system's own name alone.
    QCOMPARE(x.desktops.published, (QList<QStringList>{{"Mail", ""}}));

    x.store.ensureLayoutDesktops(3);
    QCOMPARE(x.desktops.published.last(), (QStringList{"Mail", "", ""}));
    QCOMPARE(x.desktops.published.size(), 2);

    // Desktops added or removed on the system may have lost their names: they go out again.
    emit x.desktops.desktopCountChanged();
    QCOMPARE(x.desktops.published.size(), 3);
    QCOMPARE(x.desktops.published.last(), (QStringList{"Mail", "", ""}));
}

void DesktopNamesTest::nothingGoesOutWhileTheSettingIsOff()
{
    Fixture x;
    AppSettings settings = x.store.settings();
    settings.showMissionControlNames = false;
    x.store.setSettings(settings);

    DesktopNamePublisher publisher(x.store, x.desktops);
    x.store.ensureLayoutDesktops(3);
    QCOMPARE(x.desktops.published, QList<QStringList>{});

    // Turned on, the names go out at once.
    settings.showMissionControlNames = true;
    x.store.setSettings(settings);
    QCOMPARE(x.desktops.published, (QList<QStringList>{{"", "", ""}}));
}

QTEST_GUILESS_MAIN(DesktopNamesTest)
#include "tst_desktopnamepublisher.moc"
