/*
 * Checks the JSON form of a layout in both directions: what decodeLayout fills in, ignores or
 * refuses, and the exact text encodeLayout writes. A decoding result carries either a layout or an
 * error text. Tests that expect success go through decoded(), which ends the run on an error,
 * while the refusal tests look at the result themselves. Round trips feed the encoder's bytes back
 * to the decoder and compare whole layouts.
 */
#include "model/LayoutJson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class LayoutJsonTest : public QObject {
    Q_OBJECT

private slots:
    void emptyObjectGivesDefaults();
    void missingAndNullKeysDefault_data();
    void missingAndNullKeysDefault();
    void kindIsReadLeniently_data();
    void kindIsReadLeniently();
    void bundleIDPresenceSurvivesRoundTrip();
    void unknownKeysAreIgnored();
    void mismatchesMakeTheFileUnreadable_data();
    void mismatchesMakeTheFileUnreadable();
    void writingIsSortedPrettyAndUnescaped();
    void roundTripKeepsEverything();
};

namespace {

LayoutFile decoded(const QByteArray &json)
{
    const LayoutDecoding result = decodeLayout(json);
    // A failure here stops the whole test program, because a function that returns a value can't
    // use QVERIFY. The decoder's error is printed first.
    if (!result.layout)
        qFatal("expected a readable layout: %s", qPrintable(result.error));
    return *result.layout;
}

} // namespace

void LayoutJsonTest::emptyObjectGivesDefaults()
{
    const LayoutFile layout = decoded("{}");
    QVERIFY(layout.desktops.isEmpty());
    QCOMPARE(layout.settings, AppSettings());
}

void LayoutJsonTest::missingAndNullKeysDefault_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<AppSettings>("expected");

    // The expected settings are the defaults with one field changed, so a row also fails if any
    // other compared setting strays from its default.
    AppSettings hudOff;
    hudOff.showHUD = false;
    QTest::newRow("only showHUD") << QByteArray(R"({"settings": {"showHUD": false}})") << hudOff;
    QTest::newRow("null settings") << QByteArray(R"({"settings": null})") << AppSettings();
    AppSettings timeout;
    timeout.windowTimeout = 2.5;
    // A null flag falls back to its default without affecting the timeout beside it, which is
    // still read as 2.5.
    QTest::newRow("timeout, null flag")
        << QByteArray(R"({"settings": {"windowTimeout": 2.5, "showHUD": null}})") << timeout;
}

void LayoutJsonTest::missingAndNullKeysDefault()
{
    QFETCH(QByteArray, json);
    QFETCH(AppSettings, expected);
    QCOMPARE(decoded(json).settings, expected);
}

void LayoutJsonTest::kindIsReadLeniently_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<ItemKind>("kind");
    QTest::newRow("app") << QByteArray(R"({"kind": "app"})") << ItemKind::app;
    QTest::newRow("APP") << QByteArray(R"({"kind": "APP"})") << ItemKind::app;
    QTest::newRow("Command") << QByteArray(R"({"kind": "Command"})") << ItemKind::command;
    // A kind the decoder doesn't know becomes open instead of making the file unreadable. Known
    // kinds are matched without regard to case, as the rows above show.
    QTest::newRow("folder") << QByteArray(R"({"kind": "folder"})") << ItemKind::open;
    QTest::newRow("empty") << QByteArray(R"({"kind": ""})") << ItemKind::open;
    QTest::newRow("missing") << QByteArray(R"({})") << ItemKind::open;
}

void LayoutJsonTest::kindIsReadLeniently()
{
    QFETCH(QByteArray, item);
    QFETCH(ItemKind, kind);
    // The row's item is set into the smallest layout that can hold it: {"kind": "app"} becomes
    // {"desktops": [{"items": [{"kind": "app"}]}]}. The desktop has no id or name, so this also
    // relies on those being optional.
    const LayoutFile layout = decoded(R"({"desktops": [{"items": [)" + item + "]}]}");
    QCOMPARE(layout.desktops.at(0).items.at(0).kind, kind);
}

// Null and a missing key both mean no bundle ID, while an empty string is a value of its own.
// Writing has to keep the two apart, or an item would change its meaning on the next load.
void LayoutJsonTest::bundleIDPresenceSurvivesRoundTrip()
{
    const LayoutFile layout = decoded(R"({"desktops": [{"items": [
        {"appBundleID": null}, {}, {"appBundleID": ""}, {"appBundleID": "com.apple.Notes"}]}]})");
    const auto &items = layout.desktops.at(0).items;
    QCOMPARE(items[0].appBundleID, std::nullopt);
    QCOMPARE(items[1].appBundleID, std::nullopt);
    QCOMPARE(items[2].appBundleID, std::optional(QString()));
    QCOMPARE(items[3].appBundleID, std::optional(QStringLiteral("com.apple.Notes")));

    const QJsonObject written = QJsonDocument::fromJson(encodeLayout(layout)).object();
    const auto writtenItems = written["desktops"][0]["items"];
    // An absent ID is written by leaving the key out, not as null.
    QVERIFY(!writtenItems[0].toObject().contains("appBundleID"));
    QVERIFY(!writtenItems[1].toObject().contains("appBundleID"));
    // toString returns its argument when the value isn't a string, so "missing" would come back if
    // the key had been dropped; an empty result proves that the empty string was written.
    QCOMPARE(writtenItems[2]["appBundleID"].toString(QStringLiteral("missing")), QString());
    QCOMPARE(decoded(encodeLayout(layout)), layout);
}

void LayoutJsonTest::unknownKeysAreIgnored()
{
    // There is one unknown key at each level: version in the file, color in the desktop, future in
    // the item and theme in the settings. The known keys beside them must still be read.
    const LayoutFile layout = decoded(R"({"version": 9, "desktops": [
        {"name": "Work", "color": "red", "items": [{"kind": "app", "future": [1, 2]}]}],
        "settings": {"theme": "dark"}})");
    QCOMPARE(layout.desktops.at(0).name, QStringLiteral("Work"));
    QCOMPARE(layout.desktops.at(0).items.size(), 1);
}

void LayoutJsonTest::mismatchesMakeTheFileUnreadable_data()
{
    QTest::addColumn<QByteArray>("json");
    // Text the error must contain. For a wrong value it is the path to it, or a part of that path,
    // so a user can find the place in the file.
    QTest::addColumn<QString>("mentions");
    QTest::newRow("not JSON") << QByteArray("{desktops") << "JSON";
    QTest::newRow("top level array") << QByteArray("[]") << "object";
    QTest::newRow("name is a number") << QByteArray(R"({"desktops": [{"name": 3}]})")
                                      << "desktops[0].name";
    QTest::newRow("desktops is an object") << QByteArray(R"({"desktops": {}})") << "desktops";
    QTest::newRow("desktop is a string") << QByteArray(R"({"desktops": ["x"]})") << "desktops[0]";
    QTest::newRow("id is not a UUID")
        << QByteArray(R"({"desktops": [{"id": "desk-1"}]})") << "desktops[0].id";
    // QUuid itself accepts braces around an ID, so the decoder has to be stricter than QUuid to
    // refuse this one.
    QTest::newRow("item id with braces")
        << QByteArray(R"({"desktops": [{"items": [{"id": "{8D8AC610-566D-4EF0-9C22-186B2A5ED793}"}]}]})")
        << "items[0].id";
    // Values aren't converted: the string "no" is no flag and "40" below is no number. Only null
    // or a missing key gives the default.
    QTest::newRow("flag is a string") << QByteArray(R"({"settings": {"showHUD": "no"}})")
                                      << "settings.showHUD";
    QTest::newRow("timeout is a string") << QByteArray(R"({"settings": {"windowTimeout": "40"}})")
                                         << "settings.windowTimeout";
    QTest::newRow("target is a list")
        << QByteArray(R"({"desktops": [{"items": [{"target": []}]}]})") << "target";
}

void LayoutJsonTest::mismatchesMakeTheFileUnreadable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mentions);
    const LayoutDecoding result = decodeLayout(json);
    QVERIFY(!result.layout);
    QVERIFY2(result.error.contains(mentions), qPrintable(result.error));
}

void LayoutJsonTest::writingIsSortedPrettyAndUnescaped()
{
    LayoutFile layout;
    DesktopConfig desktop;
    // Both IDs are given in lower case here and expected in upper case below. QUuid writes lower
    // case, so the encoder must convert them.
    desktop.id = QUuid::fromString(QStringLiteral("8d8ac610-566d-4ef0-9c22-186b2a5ed793"));
    desktop.name = QStringLiteral("Web");
    LaunchItem item;
    item.id = QUuid::fromString(QStringLiteral("0a1b2c3d-0000-4000-8000-00000000abcd"));
    item.target = QStringLiteral("https://example.com/a/b");
    desktop.items.append(item);
    layout.desktops.append(desktop);

    const QString text = QString::fromUtf8(encodeLayout(layout));
    QVERIFY(text.contains(u"\"https://example.com/a/b\""));
    // JSON allows a slash to be written with a backslash before it; this makes sure the URL stays
    // readable in the file.
    QVERIFY(!text.contains(u"\\/"));
    QVERIFY(text.contains(u"\"8D8AC610-566D-4EF0-9C22-186B2A5ED793\""));
    QVERIFY(text.contains(u"\"0A1B2C3D-0000-4000-8000-00000000ABCD\""));
    QVERIFY(text.contains(u'\n'));

    // Keys are sorted within each object, and a nested object's keys come where the object stands.
    // So the first "id" is the desktop's, the second is its item's, and the desktop's "name"
    // follows only after the whole item. The item has no bundle ID, so that key is not in the
    // list.
    const QStringList keyOrder{u"\"desktops\""_qs, u"\"id\""_qs, u"\"items\""_qs, u"\"id\""_qs,
                               u"\"kind\""_qs, u"\"match\""_qs, u"\"target\""_qs, u"\"name\""_qs,
                               u"\"settings\""_qs, u"\"completedSetup\""_qs,
                               u"\"moveMisplacedWindows\""_qs, u"\"restoreOnLaunch\""_qs,
                               u"\"showHUD\""_qs, u"\"showMissionControlNames\""_qs,
                               u"\"showNameInMenuBar\""_qs, u"\"windowTimeout\""_qs};
    qsizetype from = 0;
    for (const QString &key : keyOrder) {
        // The colon makes sure that a key is found and not a value with the same text.
        const qsizetype at = text.indexOf(key + u':', from);
        QVERIFY2(at >= 0, qPrintable(key + QStringLiteral(" out of order in\n") + text));
        // The next search starts just past this match, so the second "id" can't find the first one
        // again.
        from = at + 1;
    }
}

void LayoutJsonTest::roundTripKeepsEverything()
{
    LayoutFile layout;
    layout.settings.completedSetup = true;
    layout.settings.showNameInMenuBar = false;
    layout.settings.windowTimeout = 12.5;
    for (int d = 0; d < 2; ++d) {
        DesktopConfig desktop;
        // The spaces at both ends must come back too, so neither reading nor writing may trim a
        // name.
        desktop.name = QStringLiteral("  Desk “%1” ").arg(d);
        for (ItemKind kind : {ItemKind::open, ItemKind::app, ItemKind::command}) {
            LaunchItem item;
            item.kind = kind;
            // The tilde must stay unexpanded, and the quotes need escaping in JSON. The accented
            // letter checks the text encoding.
            item.target = QStringLiteral("~/code/é\"quoted\"/%1").arg(d);
            item.match = QStringLiteral("Notes — Edited");
            // Open items go without a bundle ID, so the round trip covers both an absent and a
            // present one.
            if (kind != ItemKind::open)
                item.appBundleID = QStringLiteral("com.example.app");
            desktop.items.append(item);
        }
        layout.desktops.append(desktop);
    }
    QCOMPARE(decoded(encodeLayout(layout)), layout);
}

QTEST_GUILESS_MAIN(LayoutJsonTest)
#include "tst_layoutjson.moc"
