/*
 * Checks how the desktop list turns the window server's loosely typed description of displays and
 * spaces into numbered desktops, and how it handles the Dock's reordering preference. Most tests
 * write a world as JSON, hand it to simulatedMac and query a DesktopList over it; where JSON
 * cannot express a number type, a FixedSpacesPlatform supplies ready QVariants. Two rules run
 * through the expectations: a space whose type is a non-zero whole number is no desktop and gets
 * no number, and malformed data is dropped or defaulted, not reported as an error.
 */
#include "desktops/mac/DesktopList.h"
#include "platform/mac/MacPlatform.h"
#include "platform/sim/SimulatedMac.h"
#include "support/SimWorld.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// A window server that hands out exactly the value it is given, so that number types the
// world file cannot express (int, unsigned, float) reach the desktop list.
class FixedWindowServer : public WindowServer {
public:
    // The tests fill in these two before they build the DesktopList; the other calls give empty
    // values or do nothing.
    QVariant displaySpaces;
    quint64 active = 0;

    quint64 activeSpace() override { return active; }
    QVariant managedDisplaySpaces() override { return displaySpaces; }
    QVariant spacesForWindows(int, const QList<quint32> &) override { return {}; }
    QVariant windowList(int, quint32) override { return {}; }
    int windowLevelForKey(int) override { return 0; }
    std::optional<QPointF> mouseLocation() override { return std::nullopt; }
    void postKeyEvent(quint16, bool, quint64) override {}
    void postMouseEvent(MouseEventType, QPointF) override {}
};

// A simulated Mac whose window server is replaced by a FixedWindowServer.
class FixedSpacesPlatform : public MacPlatform {
public:
    // An empty world is enough: everything but the window server is passed through to this Mac,
    // and the displays come from server alone.
    FixedSpacesPlatform() : m_mac(simulatedMac("{}")) {}

    FixedWindowServer server;

    Clock &clock() override { return m_mac->clock(); }
    Accessibility &accessibility() override { return m_mac->accessibility(); }
    WindowServer &windowServer() override { return server; }
    Preferences &preferences() override { return m_mac->preferences(); }
    Workspace &workspace() override { return m_mac->workspace(); }
    Processes &processes() override { return m_mac->processes(); }
    SystemLog &systemLog() override { return m_mac->systemLog(); }
    Folders &folders() override { return m_mac->folders(); }
    LoginItem &loginItem() override { return m_mac->loginItem(); }
    ProgramInstaller &programInstaller() override { return m_mac->programInstaller(); }
    ProgramFiles &programFiles() override { return m_mac->programFiles(); }

private:
    std::unique_ptr<SimulatedMac> m_mac;
};

// An argument left out is an invalid QVariant, and its key is then missing from the map. Any valid
// value goes in unchecked, so entries of the wrong kind can be built too.
QVariantMap space(const QVariant &id, const QVariant &type = {}, const QVariant &uuid = {})
{
    QVariantMap entry;
    if (id.isValid())
        entry.insert(DisplayKey::managedSpaceID, id);
    if (type.isValid())
        entry.insert(DisplayKey::type, type);
    if (uuid.isValid())
        entry.insert(DisplayKey::uuid, uuid);
    return entry;
}

QVariantMap display(const QVariant &identifier, const QVariant &spaces, const QVariant &current)
{
    QVariantMap entry{{DisplayKey::displayIdentifier, identifier}, {DisplayKey::spaces, spaces}};
    if (current.isValid())
        entry.insert(DisplayKey::currentSpace, current);
    return entry;
}

QVariantMap currentSpace(const QVariant &id) { return {{DisplayKey::managedSpaceID, id}}; }

// The value is spliced in as raw JSON, so the caller picks its type: false, 0 and "false" with its
// quotes are three different preferences.
QByteArray dockPreference(const QByteArray &value)
{
    return R"({"preferences": {"com.apple.dock": {"mru-spaces": )" + value + "}}}";
}

} // namespace

class TestDesktopList : public QObject {
    Q_OBJECT

private slots:
    void readsEveryShapeOfTheDescription_data();
    void readsEveryShapeOfTheDescription();
    void acceptsEveryNumberTypeAndNothingElse();
    void numbersDesktopsOfTheCurrentDisplay_data();
    void numbersDesktopsOfTheCurrentDisplay();
    void usesTheFirstDisplayWhenNoneShowsTheActiveSpace();
    void spacesForWindow();
    void reorderByRecentUse_data();
    void reorderByRecentUse();
    void fixDesktopOrderWritesThePreferenceAndRestartsTheDock();
};

void TestDesktopList::readsEveryShapeOfTheDescription_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QList<DisplaySpaces>>("expected");

    QTest::newRow("not a list") << QByteArray(R"({"Display Identifier": "A"})")
                                << QList<DisplaySpaces>();
    // One bad entry makes the whole description unusable: display A is well formed, yet the result
    // is empty.
    QTest::newRow("an entry that is not a map")
        << QByteArray(R"([{"Display Identifier": "A", "Spaces": []}, 3])") << QList<DisplaySpaces>();
    // An expected display reads as identifier, spaces and current space id; a space as id, uuid
    // and whether it is full-screen. Type 4 makes space 7 full-screen, type 0 leaves space 4 a
    // desktop.
    QTest::newRow("well formed")
        << QByteArray(R"([{"Display Identifier": "A", "Current Space": {"ManagedSpaceID": 7},
                          "Spaces": [{"ManagedSpaceID": 4, "type": 0, "uuid": "U4"},
                                     {"ManagedSpaceID": 7, "type": 4, "uuid": "U7"}]}])")
        << QList<DisplaySpaces>{{"A", {{4, "U4", false}, {7, "U7", true}}, 7}};
    QTest::newRow("spaces not a list")
        << QByteArray(R"([{"Display Identifier": "A", "Spaces": {"ManagedSpaceID": 4},
                          "Current Space": {"ManagedSpaceID": 4}}])")
        << QList<DisplaySpaces>{{"A", {}, 4}};
    // A non-map among the spaces drops the whole list, even the good space 4, but keeps the
    // display. Without a current space its id is 0.
    QTest::newRow("spaces holding a non-map")
        << QByteArray(R"([{"Display Identifier": "A", "Spaces": [{"ManagedSpaceID": 4}, "x"]}])")
        << QList<DisplaySpaces>{{"A", {}, 0}};
    // Here only the bad entries go: missing, text, null, negative and fractional ids are left out,
    // and 6 stays.
    QTest::newRow("spaces without a usable id are left out")
        << QByteArray(R"([{"Display Identifier": "A", "Spaces": [
                            {"type": 0}, {"ManagedSpaceID": "5"}, {"ManagedSpaceID": null},
                            {"ManagedSpaceID": -1}, {"ManagedSpaceID": 2.5}, {"ManagedSpaceID": 6}]}])")
        << QList<DisplaySpaces>{{"A", {{6, "", false}}, 0}};
    // A type counts only as a whole number: the text, true and 0.5 are read as no type, so those
    // spaces are desktops, while 2.0 is 2 and marks space 4 as none.
    QTest::newRow("type and uuid of the wrong kind count as missing")
        << QByteArray(R"([{"Display Identifier": "A", "Spaces": [
                            {"ManagedSpaceID": 1, "type": "1", "uuid": 5},
                            {"ManagedSpaceID": 2, "type": true},
                            {"ManagedSpaceID": 3, "type": 0.5},
                            {"ManagedSpaceID": 4, "type": 2.0}]}])")
        << QList<DisplaySpaces>{{"A", {{1, "", false}, {2, "", false}, {3, "", false}, {4, "", true}}, 0}};
    // An unusable identifier becomes the empty string and an unusable current space 0; neither
    // costs the display its place in the list.
    QTest::newRow("display identifier and current space of the wrong kind")
        << QByteArray(R"([{"Display Identifier": 1, "Spaces": [], "Current Space": 4},
                         {"Spaces": [], "Current Space": {"ManagedSpaceID": "4"}},
                         {"Spaces": [], "Current Space": {}}])")
        << QList<DisplaySpaces>{{"", {}, 0}, {"", {}, 0}, {"", {}, 0}};
}

void TestDesktopList::readsEveryShapeOfTheDescription()
{
    QFETCH(QByteArray, raw);
    QFETCH(QList<DisplaySpaces>, expected);

    const auto mac = simulatedMac(R"({"rawDisplaySpaces": )" + raw + "}");
    const DesktopList list(*mac);
    QCOMPARE(list.allDisplaySpaces(), expected);
    if (expected.isEmpty()) {
        QCOMPARE(list.currentDisplay(), std::nullopt);
        QCOMPARE(list.desktopCount(), 0);
    }
}

// Numbers reach the seam as whatever integer or floating type the system used.
void TestDesktopList::acceptsEveryNumberTypeAndNothingElse()
{
    FixedSpacesPlatform platform;
    platform.server.active = 3;
    // The first five ids are kept whatever their number type. The ids true, "6" and the list are
    // dropped, although QVariant itself could convert the first two to a number.
    const QVariantList spaces{
        space(int(1), int(0)),
        space(qulonglong(2), qulonglong(1)),
        space(double(3), double(0)),
        space(uint(4), float(3)),
        space(qlonglong(5), qlonglong(0), QStringLiteral("U5")),
        space(true),
        space(QStringLiteral("6")),
        space(QVariant::fromValue(QList<int>{7})),
        space(QVariant::fromValue(Q_UINT64_C(0xFFFFFFFFFFFFFFF0))),
    };
    platform.server.displaySpaces = QVariantList{display(
        QStringLiteral("Main"), spaces, currentSpace(QVariant::fromValue(qulonglong(3))))};

    const DesktopList list(platform);
    // The last id lies above the signed 64-bit range: read as signed it would be -16, and negative
    // ids are dropped. A detour through double would round it to another value.
    const DisplaySpaces expected{
        "Main",
        {{1, "", false}, {2, "", true}, {3, "", false}, {4, "", true}, {5, "U5", false},
         {Q_UINT64_C(0xFFFFFFFFFFFFFFF0), "", false}},
        3};
    QCOMPARE(list.allDisplaySpaces(), QList<DisplaySpaces>{expected});
    // The desktops are 1, 3, 5 and the large id, since 2 and 4 have non-zero types; the active
    // space 3 is the second of them.
    QCOMPARE(list.currentDesktopNumber(), 2);
}

void TestDesktopList::numbersDesktopsOfTheCurrentDisplay_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<QString>("currentDisplay"); // empty: none
    QTest::addColumn<std::optional<qint64>>("currentNumber");
    // spaceForDesktop(N) for N = 0, 1, 2, 3; 0 stands for none.
    QTest::addColumn<QList<quint64>>("spaceForDesktop");

    // %1 stands for the current space. With 5 full-screen between 1 and 2, space 2 is desktop 2,
    // not 3.
    const QByteArray fullScreenBetween = R"({"displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
        "spaces": [{"id": 1}, {"id": 5, "type": 4}, {"id": 2}], "current": %1}]})";
    QTest::newRow("full-screen space between desktops")
        << QByteArray(fullScreenBetween).replace("%1", "2") << "Main" << std::optional<qint64>(2)
        << QList<quint64>{0, 1, 2, 0};
    // The full-screen space itself has no number, but the desktops around it keep theirs.
    QTest::newRow("active full-screen space")
        << QByteArray(fullScreenBetween).replace("%1", "5") << "Main" << std::optional<qint64>()
        << QList<quint64>{0, 1, 2, 0};
    // Counting covers the current display alone: on Right, space 8 has type 1 and is skipped, so 3
    // is desktop 1 and 4 is desktop 2.
    QTest::newRow("second display current")
        << QByteArray(R"({"displays": [
               {"id": "Left", "frame": [0, 0, 1440, 900], "spaces": [{"id": 1}, {"id": 2}], "current": 1},
               {"id": "Right", "frame": [1440, 0, 1920, 1080],
                "spaces": [{"id": 8, "type": 1}, {"id": 3}, {"id": 4}], "current": 3}],
               "activeSpace": 3})")
        << "Right" << std::optional<qint64>(1) << QList<quint64>{0, 3, 4, 0};
    QTest::newRow("no display") << QByteArray(R"({"rawDisplaySpaces": []})") << QString()
                                << std::optional<qint64>() << QList<quint64>{0, 0, 0, 0};
    // The entry without an id is dropped, type 2 makes space 1 no desktop, and a missing type
    // counts as a desktop, so 9 is desktop 1.
    QTest::newRow("missing type and missing id")
        << QByteArray(R"({"rawDisplaySpaces": [{"Display Identifier": "Main",
               "Current Space": {"ManagedSpaceID": 9},
               "Spaces": [{"uuid": "no id"}, {"ManagedSpaceID": 1, "type": 2}, {"ManagedSpaceID": 9}]}],
               "activeSpace": 9})")
        << "Main" << std::optional<qint64>(1) << QList<quint64>{0, 9, 0, 0};
}

void TestDesktopList::numbersDesktopsOfTheCurrentDisplay()
{
    QFETCH(QByteArray, world);
    QFETCH(QString, currentDisplay);
    QFETCH(std::optional<qint64>, currentNumber);
    QFETCH(QList<quint64>, spaceForDesktop);

    const auto mac = simulatedMac(world);
    const DesktopList list(*mac);
    const auto display = list.currentDisplay();
    QCOMPARE(display ? display->displayID : QString(), currentDisplay);
    QCOMPARE(list.currentDesktopNumber(), currentNumber);
    qsizetype count = 0;
    // The index is the desktop number, so 0 checks that counting starts at 1, and 3 that a number
    // past the last gives nothing. Going back from the space must give n again, and the spaces
    // found must add up to desktopCount().
    for (qint64 n = 0; n < spaceForDesktop.size(); ++n) {
        const quint64 expected = spaceForDesktop[n];
        QCOMPARE(list.spaceForDesktop(n),
                 expected ? std::optional<quint64>(expected) : std::optional<quint64>());
        if (expected) {
            QCOMPARE(desktopNumber(expected, display->all), n);
            ++count;
        }
    }
    QCOMPARE(list.desktopCount(), count);
}

void TestDesktopList::usesTheFirstDisplayWhenNoneShowsTheActiveSpace()
{
    FixedSpacesPlatform platform;
    // No display holds space 99, so the first one, Left, is used. Its own current space 2 does not
    // count as the active one: there is no current desktop number, though desktops can still be
    // looked up.
    platform.server.active = 99;
    platform.server.displaySpaces = QVariantList{
        display("Left", QVariantList{space(1), space(2)}, currentSpace(2)),
        display("Right", QVariantList{space(3)}, currentSpace(3)),
    };
    const DesktopList list(platform);
    QCOMPARE(list.currentDisplay()->displayID, "Left");
    QCOMPARE(list.currentDesktopNumber(), std::nullopt);
    QCOMPARE(list.spaceForDesktop(2), 2u);
    QCOMPARE(list.desktopCount(), 2);
}

void TestDesktopList::spacesForWindow()
{
    const auto mac = simulatedMac(R"({"displays": [{"id": "Main", "frame": [0, 0, 1440, 900],
        "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
        "processes": [{"pid": 40}],
        "windows": [{"id": 11, "pid": 40, "spaces": [1, 3]}]})");
    const DesktopList list(*mac);
    QCOMPARE(list.spacesForWindow(11), (QList<quint64>{1, 3}));
    QCOMPARE(list.spacesForWindow(12), QList<quint64>());
}

void TestDesktopList::reorderByRecentUse_data()
{
    QTest::addColumn<QByteArray>("world");
    QTest::addColumn<bool>("reorders");

    // Only the boolean false switches reordering off. A missing key or domain counts as on, and so
    // do 0 and the text, which are not booleans.
    QTest::newRow("false") << dockPreference("false") << false;
    QTest::newRow("true") << dockPreference("true") << true;
    QTest::newRow("missing") << QByteArray(R"({"preferences": {"com.apple.dock": {}}})") << true;
    QTest::newRow("no domain") << QByteArray("{}") << true;
    QTest::newRow("number 0") << dockPreference("0") << true;
    QTest::newRow("text false") << dockPreference(R"("false")") << true;
}

void TestDesktopList::reorderByRecentUse()
{
    QFETCH(QByteArray, world);
    QFETCH(bool, reorders);
    const auto mac = simulatedMac(world);
    QCOMPARE(DesktopList(*mac).desktopsReorderByRecentUse(), reorders);
}

void TestDesktopList::fixDesktopOrderWritesThePreferenceAndRestartsTheDock()
{
    const auto mac = simulatedMac(dockPreference("true"));
    const DesktopList list(*mac);
    list.fixDesktopOrder();

    const QVariant value =
        mac->preferences().value(QStringLiteral("mru-spaces"), QStringLiteral("com.apple.dock"));
    // The type matters as much as the value: a stored number 0 would still read as reordering, as
    // the row "number 0" shows.
    QCOMPARE(value.typeId(), QMetaType::Bool);
    QCOMPARE(value.toBool(), false);
    QCOMPARE(list.desktopsReorderByRecentUse(), false);

    // A running Dock does not take up the written preference by itself, so exactly one restart
    // command must be in the journal.
    const QStringList commands = mac->journal().filter(QStringLiteral("killall"));
    QCOMPARE(commands.size(), 1);
    QVERIFY2(commands.first().startsWith(u"command") && commands.first().contains(u"Dock"),
             qPrintable(commands.first()));
}

QTEST_GUILESS_MAIN(TestDesktopList)
#include "tst_desktoplist.moc"
