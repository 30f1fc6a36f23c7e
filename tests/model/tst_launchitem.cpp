/*
 * Checks the functions that classify, resolve, key and name a LaunchItem: isWebURL, targetURL,
 * itemKey, label and windowApp. Each table test pairs a _data slot with the slot of the same name,
 * which Qt Test runs once per row, and items are built through item(). The tests of label and
 * windowApp also need to know which apps are installed, so they build a new simulated Mac through
 * smallMac(); the others work on values alone. The home folder is fixed, so expected paths can be
 * written out as literals.
 */
#include "model/LaunchItem.h"
#include "platform/sim/SimulatedMac.h"

#include <QDir>
#include <QTest>

Q_DECLARE_METATYPE(ItemKind)

class LaunchItemTest : public QObject {
    Q_OBJECT

private slots:
    void webURLs_data();
    void webURLs();
    void targetURLs_data();
    void targetURLs();
    void keysIgnoreTheID();
    void labels_data();
    void labels();
    void windowAppAsksForTheDefaultApp();
};

namespace {
// Without a third argument appBundleID stays absent. That is not the same as passing QString(),
// which makes it present but empty; the label and windowApp tests check both.
LaunchItem item(ItemKind kind, const QString &target, std::optional<QString> bundleID = {})
{
    LaunchItem made;
    made.kind = kind;
    made.target = target;
    made.appBundleID = std::move(bundleID);
    return made;
}

const QString home = QStringLiteral("/home/ada");

// A small Mac whose home folder is /home/ada, with one installed app that opens https: URLs.
std::unique_ptr<SimulatedMac> smallMac()
{
    // HOME is set before the Mac is built, so label() can shorten /home/ada/code to ~/code.
    qputenv("HOME", home.toUtf8());
    auto opening = SimulatedMac::fromJson(R"({
        "apps": [{"bundleID": "org.example.Browser", "name": "Browser", "opens": ["https:"]},
                 {"bundleID": "org.example.Notes", "name": "Notes"}]})");
    // QVERIFY returns without a value, so it can't be used in a function that returns one; qFatal
    // ends the whole run instead.
    if (!opening.mac)
        qFatal("world: %s", qPrintable(opening.error));
    return std::move(opening.mac);
}
} // namespace

void LaunchItemTest::webURLs_data()
{
    QTest::addColumn<ItemKind>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("web");
    QTest::newRow("https") << ItemKind::open << "https://example.com/a" << true;
    QTest::newRow("mailto") << ItemKind::open << "mailto:ada@example.com" << true;
    // After its first letter a scheme may hold digits, plus, minus and dot; this one has all four.
    QTest::newRow("custom scheme") << ItemKind::open << "x-notes+v1.2://open" << true;
    QTest::newRow("file URL") << ItemKind::open << "file:///tmp/a" << false;
    QTest::newRow("tilde path") << ItemKind::open << "~/code" << false;
    // The colon alone doesn't make a URL: what stands before it here is /tmp/a, and a slash can't
    // be part of a scheme.
    QTest::newRow("absolute path") << ItemKind::open << "/tmp/a:b" << false;
    // One letter is too short to count as a scheme, although general URL syntax would allow it.
    QTest::newRow("one-letter scheme") << ItemKind::open << "x:y" << false;
    QTest::newRow("scheme starts with a digit") << ItemKind::open << "1x:y" << false;
    QTest::newRow("empty") << ItemKind::open << "" << false;
    // The kind decides first: the same kind of target that is a web URL for an open item is none
    // for an app or a command.
    QTest::newRow("app item") << ItemKind::app << "https://example.com" << false;
    QTest::newRow("command item") << ItemKind::command << "https://example.com" << false;
}

void LaunchItemTest::webURLs()
{
    QFETCH(ItemKind, kind);
    QFETCH(QString, target);
    QFETCH(bool, web);
    QCOMPARE(isWebURL(item(kind, target)), web);
}

void LaunchItemTest::targetURLs_data()
{
    QTest::addColumn<LaunchItem>("launchItem");
    QTest::addColumn<std::optional<QUrl>>("url");
    // A typed empty optional, because a row's value must have exactly the type of its column;
    // std::nullopt has a type of its own.
    const std::optional<QUrl> none;
    QTest::newRow("web") << item(ItemKind::open, u"https://example.com/x"_qs)
                         << std::optional(QUrl(u"https://example.com/x"_qs));
    QTest::newRow("tilde") << item(ItemKind::open, u"~/code/site"_qs)
                           << std::optional(QUrl::fromLocalFile(u"/home/ada/code/site"_qs));
    QTest::newRow("home itself") << item(ItemKind::open, u"~"_qs)
                                 << std::optional(QUrl::fromLocalFile(home));
    // A relative path is turned into a file URL as it stands, without being joined to the home or
    // the current folder.
    QTest::newRow("relative") << item(ItemKind::open, u"notes/a.md"_qs)
                              << std::optional(QUrl::fromLocalFile(u"notes/a.md"_qs));
    QTest::newRow("empty") << item(ItemKind::open, QString()) << none;
    QTest::newRow("command") << item(ItemKind::command, u"/bin/ls"_qs) << none;
}

void LaunchItemTest::targetURLs()
{
    QFETCH(LaunchItem, launchItem);
    QFETCH(std::optional<QUrl>, url);
    QCOMPARE(targetURL(launchItem, home), url);
}

// The key is kind, bundle ID, target and match joined by bars, and an absent part leaves its place
// empty: a command "make run" matching "server" gives "command||make run|server". Equality, unlike
// the key, does take the ID into account.
void LaunchItemTest::keysIgnoreTheID()
{
    LaunchItem a = item(ItemKind::app, QString(), u"com.example.B"_qs);
    LaunchItem b = a;
    b.id = QUuid::createUuid();
    QCOMPARE(itemKey(a), u"app|com.example.B||"_qs);
    QCOMPARE(itemKey(a), itemKey(b));
    QVERIFY(a != b);

    LaunchItem matched = item(ItemKind::command, u"make run"_qs);
    matched.match = u"server"_qs;
    QCOMPARE(itemKey(matched), u"command||make run|server"_qs);
}

void LaunchItemTest::labels_data()
{
    QTest::addColumn<LaunchItem>("launchItem");
    QTest::addColumn<QString>("label");
    QTest::newRow("web") << item(ItemKind::open, u"https://example.com"_qs) << "https://example.com";
    QTest::newRow("path in home") << item(ItemKind::open, u"/home/ada/code"_qs) << "~/code";
    QTest::newRow("tilde kept") << item(ItemKind::open, u"~/code"_qs) << "~/code";
    QTest::newRow("outside home") << item(ItemKind::open, u"/etc/hosts"_qs) << "/etc/hosts";
    QTest::newRow("nothing") << item(ItemKind::open, QString()) << "(nothing)";
    QTest::newRow("app without id") << item(ItemKind::app, QString()) << "App";
    QTest::newRow("installed app")
        << item(ItemKind::app, QString(), u"org.example.Notes"_qs) << "Notes";
    QTest::newRow("missing app")
        << item(ItemKind::app, QString(), u"org.example.Gone"_qs) << "org.example.Gone";
    // Only an absent ID gives "App". An empty one is used as the label itself, just as the ID of
    // an app that isn't installed is.
    QTest::newRow("empty app id") << item(ItemKind::app, QString(), QString()) << "";
    QTest::newRow("command") << item(ItemKind::command, u"make run"_qs) << "make run";
    QTest::newRow("empty command") << item(ItemKind::command, QString()) << "(empty command)";
}

void LaunchItemTest::labels()
{
    QFETCH(LaunchItem, launchItem);
    QFETCH(QString, label);
    auto mac = smallMac();
    // The fetched variable label hides the function of that name, so the call needs the leading
    // colons.
    QCOMPARE(::label(launchItem, *mac), label);
}

void LaunchItemTest::windowAppAsksForTheDefaultApp()
{
    auto mac = smallMac();
    QCOMPARE(windowApp(item(ItemKind::open, u"https://example.com"_qs), *mac),
             std::optional(u"org.example.Browser"_qs));
    // The item's own bundle ID wins over the default app: Notes is returned although Browser is
    // the one that opens https: URLs.
    QCOMPARE(windowApp(item(ItemKind::open, u"https://example.com"_qs, u"org.example.Notes"_qs), *mac),
             std::optional(u"org.example.Notes"_qs));
    QCOMPARE(windowApp(item(ItemKind::open, u"~/nothing-opens-this.xyz"_qs), *mac), std::nullopt);
    QCOMPARE(windowApp(item(ItemKind::open, QString()), *mac), std::nullopt);
    QCOMPARE(windowApp(item(ItemKind::app, QString()), *mac), std::nullopt);
    // An empty bundle ID counts as none here, though the optional holds a value.
    QCOMPARE(windowApp(item(ItemKind::command, u"ls"_qs, QString()), *mac), std::nullopt);
}

QTEST_GUILESS_MAIN(LaunchItemTest)
#include "tst_launchitem.moc"
