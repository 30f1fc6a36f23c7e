/*
 * Checks how project paths are read from the recent-project lists that IDEs keep, and how an Xcode
 * project is found by walking up from a document. The tests build on each other: pure string
 * helpers first, then parse on XML text, load on lists in a simulated home, and lookup, which puts
 * a cache in front of load. The list tests write files with recentList at listPath and compare the
 * paths that come back. The cache and its load counter outlive a single test, so loads are counted
 * as differences and the list tests make a SimulatedHome of their own.
 */
#include "SimulatedHome.h"

#include "matching/JetBrainsRecents.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

namespace {

// Both strings go into the XML unescaped, so a key or title with &, < or a quote has to be passed
// in already escaped. A key may start with $USER_HOME$, which parse replaces with the home folder.
struct Entry {
    QString key;
    QString frameTitle;
};

// A list as the IDEs write it.
QByteArray recentList(const QList<Entry> &entries)
{
    QByteArray xml = "<application>\n  <component name=\"RecentProjectsManager\">\n"
                     "    <option name=\"additionalInfo\">\n      <map>\n";
    for (const Entry &entry : entries) {
        xml += "        <entry key=\"" + entry.key.toUtf8() + "\">\n          <value>\n"
               "            <RecentProjectMetaInfo frameTitle=\"" + entry.frameTitle.toUtf8()
               + "\" opened=\"true\" projectWorkspaceId=\"2b7\">\n"
                 "              <option name=\"build\" value=\"XX-241.1\" />\n"
                 "            </RecentProjectMetaInfo>\n          </value>\n        </entry>\n";
    }
    return xml + "      </map>\n    </option>\n  </component>\n</application>\n";
}

QString listPath(const QString &productFolder)
{
    // The path is relative to the home folder, and the product folder carries vendor and version:
    // "JetBrains/GoLand2024.1" gives "Library/Application
    // Support/JetBrains/GoLand2024.1/options/recentProjects.xml".
    return u"Library/Application Support/"_qs + productFolder + u"/options/recentProjects.xml"_qs;
}

// A failing QVERIFY returns from this helper only: the test is marked as failed, but its remaining
// lines still run.
void setModified(const QString &path, const QDateTime &when)
{
    // setFileTime needs an open file. ReadWrite keeps the content, whereas WriteOnly alone would
    // truncate the list.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class TestJetBrainsRecents : public QObject {
    Q_OBJECT
private slots:
    void isIDE_data();
    void isIDE();
    void leadingTitleSegment_data();
    void leadingTitleSegment();
    void productFolder_data();
    void productFolder();
    void parseReadsTheListsAsWritten();
    void parseTakesOnlyCompleteEntries();
    void loadLetsTheNewestListWin();
    void loadKeepsOnlyTheProductsOfTheKey();
    void loadSkipsUnreadableLists();
    void lookupPrefersFrameTitleThenFolder();
    void lookupCachesForSixtySeconds();
    void lookupCachesEmptyResults();
    void lookupKeepsHomesApart();
    void findXcodeProject();
    void findXcodeProjectStaysInsideHome();
};

// The comparison is exact and case-sensitive: a prefix that includes its final dot, or one
// complete bundle ID, which is why an added ".preview" no longer counts.
void TestJetBrainsRecents::isIDE_data()
{
    QTest::addColumn<QString>("bundleID");
    QTest::addColumn<bool>("expected");
    QTest::newRow("jetbrains product") << "com.jetbrains.pycharm" << true;
    QTest::newRow("android studio") << "com.google.android.studio" << true;
    QTest::newRow("prefix needs the dot") << "com.jetbrainsx.tool" << false;
    QTest::newRow("case counts") << "COM.jetbrains.goland" << false;
    QTest::newRow("android studio exactly") << "com.google.android.studio.preview" << false;
    QTest::newRow("other app") << "com.apple.Terminal" << false;
}

void TestJetBrainsRecents::isIDE()
{
    QFETCH(QString, bundleID);
    QTEST(JetBrainsRecents::isIDE(bundleID), "expected");
}

// Separators are tried in a fixed order, and the first one that occurs anywhere cuts the title,
// even if another stands further left. In "a - b – c" the en dash is tried before the hyphen, so
// the result is "a - b". Trimming follows the cut and removes spaces and tabs, not newlines.
void TestJetBrainsRecents::leadingTitleSegment_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en dash") << u"shop – [~/code/shop] – models.py"_qs << "shop";
    QTest::newRow("em dash") << u"notes — Edited"_qs << "notes";
    QTest::newRow("earlier separator in the list wins") << u"a - b – c"_qs << "a - b";
    QTest::newRow("hyphen before bar") << "a | b - c" << "a | b";
    QTest::newRow("bar") << "api | main.go" << "api";
    QTest::newRow("only spaces and tabs trimmed") << " \tshop\t | x" << "shop";
    QTest::newRow("newline kept") << " shop\n" << "shop\n";
    QTest::newRow("no separator") << "  Budget  " << "Budget";
    QTest::newRow("hyphen without spaces") << "my-app" << "my-app";
    // A separator right at the start leaves an empty segment; there is no fallback to the whole
    // title.
    QTest::newRow("empty segment") << u" – models.py"_qs << "";
    QTest::newRow("empty title") << "" << "";
}

void TestJetBrainsRecents::leadingTitleSegment()
{
    QFETCH(QString, title);
    QTEST(JetBrainsRecents::leadingTitleSegment(title), "expected");
}

// The result is a folder prefix without a version, which load compares with versioned folder
// names. An unknown product gives no value, and lookup then reads the lists of every product.
void TestJetBrainsRecents::productFolder_data()
{
    QTest::addColumn<std::optional<QString>>("bundleID");
    QTest::addColumn<std::optional<QString>>("expected");
    const auto some = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
    QTest::newRow("none") << std::optional<QString>() << std::optional<QString>();
    QTest::newRow("webstorm") << some("com.jetbrains.WebStorm") << some("JetBrains/WebStorm");
    QTest::newRow("community edition") << some("com.jetbrains.pycharm.ce") << some("JetBrains/PyCharm");
    // Both "intellij" and "goland" occur in this ID. The order of the product list decides, not
    // the position in the ID, so the word further left loses.
    QTest::newRow("first word of the list wins")
        << some("com.jetbrains.intellij.goland") << some("JetBrains/GoLand");
    QTest::newRow("intellij") << some("com.jetbrains.intellij") << some("JetBrains/IntelliJIdea");
    QTest::newRow("android studio") << some("com.google.android.studio") << some("Google/AndroidStudio");
    // Case is ignored here, unlike in isIDE.
    QTest::newRow("android studio in capitals")
        << some("COM.GOOGLE.ANDROID.STUDIO") << some("Google/AndroidStudio");
    QTest::newRow("unknown product") << some("com.jetbrains.toolbox") << std::optional<QString>();
}

void TestJetBrainsRecents::productFolder()
{
    QFETCH(std::optional<QString>, bundleID);
    QTEST(JetBrainsRecents::productFolder(bundleID), "expected");
}

void TestJetBrainsRecents::parseReadsTheListsAsWritten()
{
    QFile fixture(QStringLiteral(TOVALI_TEST_DATA "/recents/recentProjects.xml"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The home folder is only text to parse, so a fixed one keeps the expected paths the same on
    // every machine.
    const auto projects = JetBrainsRecents::parse(QString::fromUtf8(fixture.readAll()), u"/Users/kim"_qs);

    // The entry without a frame title is not found at all; entities are decoded once.
    const QList<JetBrainsRecents::RecentProject> expected{
        {u"/Users/kim/code/shop"_qs, u"shop"_qs},
        {u"/Users/kim/code/R&D &lt;tools&gt;"_qs, u"\"R&D\""_qs},
        {u"/opt/shared/tools"_qs, u""_qs},
    };
    // The comparison covers order as well as content. An entry whose frame title is empty stays in
    // the result with an empty title, unlike one that has no title.
    QCOMPARE(projects, expected);
}

void TestJetBrainsRecents::parseTakesOnlyCompleteEntries()
{
    // These entries have no common root element, so parse has to cope with fragments. The empty
    // key and the entry without RecentProjectMetaInfo are dropped, while an attribute on the next
    // line is still found. &apos; is decoded but the numeric &#8211; stays as it is. Each
    // $USER_HOME$ is replaced without tidying slashes: "$USER_HOME$/$USER_HOME$" with home "/h"
    // becomes "/h//h".
    const QString text = uR"(
        <entry key=""><value><RecentProjectMetaInfo frameTitle="empty key" /></value></entry>
        <entry key="$USER_HOME$/a"><value><RecentProjectMetaInfo frameTitle="a &#8211; x &apos;y&apos;" /></value></entry>
        <entry key="$USER_HOME$/$USER_HOME$"><value><RecentProjectMetaInfo
            frameTitle="twice" /></value></entry>
        <entry key="/b"><value><SomethingElse frameTitle="b" /></value></entry>
    )"_qs;
    const QList<JetBrainsRecents::RecentProject> expected{
        {u"/h/a"_qs, u"a &#8211; x 'y'"_qs},
        {u"/h//h"_qs, u"twice"_qs},
    };
    QCOMPARE(JetBrainsRecents::parse(text, u"/h"_qs), expected);
}

void TestJetBrainsRecents::loadLetsTheNewestListWin()
{
    SimulatedHome home;
    // The version numbers contradict the file times on purpose: the 2024.1 list will be older than
    // the 2023.3 one, so ranking by folder name would give the wrong path.
    const QString older = home.writeFile(listPath(u"JetBrains/PyCharm2024.1"_qs),
                                         recentList({{u"$USER_HOME$/v1/shop"_qs, u"Shop – x"_qs},
                                                     {u"$USER_HOME$/v1/Shop"_qs, u"Shop"_qs}}));
    const QString newer = home.writeFile(listPath(u"JetBrains/PyCharm2023.3"_qs),
                                         recentList({{u"$USER_HOME$/v2/shop"_qs, u"shop"_qs}}));
    // "PyCharmCE2024.1" also starts with the key "JetBrains/PyCharm", so this list takes part in
    // the same load.
    const QString undated = home.writeFile(listPath(u"JetBrains/PyCharmCE2024.1"_qs),
                                           recentList({{u"$USER_HOME$/v3/shop"_qs, u"SHOP"_qs},
                                                       {u"$USER_HOME$/v3/cart"_qs, u"cart"_qs}}));
    const QDateTime base = QDateTime::currentDateTimeUtc();
    // The times are set after all lists are written, because writing a file renews its
    // modification time. Time zero ranks as the oldest.
    setModified(undated, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    setModified(older, base.addDays(-30));
    setModified(newer, base.addDays(-1));

    const auto maps = JetBrainsRecents::load(u"JetBrains/PyCharm"_qs, *home.mac);
    QCOMPARE(maps.byFolder.value(u"shop"_qs), home.home() + u"/v2/shop"_qs);
    QCOMPARE(maps.byFrameTitle.value(u"shop"_qs), home.home() + u"/v2/shop"_qs);
    // The oldest list still adds what the newer ones lack: "cart" comes from v3, while "shop"
    // stays with v2.
    QCOMPARE(maps.byFolder.value(u"cart"_qs), home.home() + u"/v3/cart"_qs);
    // Keys are folded to lower case, so the folders "shop" and "Shop" share one key and only
    // "shop" and "cart" remain.
    QCOMPARE(maps.byFolder.size(), 2);
}

void TestJetBrainsRecents::loadKeepsOnlyTheProductsOfTheKey()
{
    SimulatedHome home;
    home.writeFile(listPath(u"JetBrains/WebStorm2024.1"_qs), recentList({{u"/w/site"_qs, u"site"_qs}}));
    home.writeFile(listPath(u"JetBrains/GoLand2024.1"_qs), recentList({{u"/g/api"_qs, u"api"_qs}}));
    home.writeFile(listPath(u"Google/AndroidStudio2024.1"_qs), recentList({{u"/a/app"_qs, u"app"_qs}}));
    // A product folder with options but no list adds nothing and does not disturb the load.
    home.makeFolder(u"Library/Application Support/JetBrains/WebStorm2023.1/options"_qs);

    const auto webStorm = JetBrainsRecents::load(u"JetBrains/WebStorm"_qs, *home.mac);
    QCOMPARE(webStorm.byFolder.keys(), QList<QString>{u"site"_qs});
    const auto android = JetBrainsRecents::load(u"Google/AndroidStudio"_qs, *home.mac);
    QCOMPARE(android.byFolder.keys(), QList<QString>{u"app"_qs});
    // An empty key filters nothing, so the lists of both vendors are merged.
    const auto everything = JetBrainsRecents::load(QString(), *home.mac);
    QCOMPARE(everything.byFolder.size(), 3);
    QVERIFY(JetBrainsRecents::load(u"JetBrains/RustRover"_qs, *home.mac).byFolder.isEmpty());
}

void TestJetBrainsRecents::loadSkipsUnreadableLists()
{
    SimulatedHome home;
    home.writeFile(listPath(u"JetBrains/CLion2024.1"_qs), recentList({{u"/c/engine"_qs, u"engine"_qs}}));
    // The replacement hits both the key and the frame title and puts bytes there that are not
    // valid UTF-8. The whole list is dropped; decoding it with replacement characters would add a
    // second folder key.
    home.writeFile(listPath(u"JetBrains/CLion2024.2"_qs),
                   recentList({{u"/c/bad"_qs, u"bad"_qs}}).replace("bad\"", "b\xff\xfe\""));
    home.makeFolder(listPath(u"JetBrains/CLion2024.3"_qs)); // a folder where the file should be

    const auto maps = JetBrainsRecents::load(u"JetBrains/CLion"_qs, *home.mac);
    QCOMPARE(maps.byFolder.keys(), QList<QString>{u"engine"_qs});
}

void TestJetBrainsRecents::lookupPrefersFrameTitleThenFolder()
{
    SimulatedHome home;
    home.writeFile(listPath(u"JetBrains/PyCharm2024.1"_qs),
                   recentList({{u"$USER_HOME$/code/shop-backend"_qs, u"Shop – [~/code/shop-backend]"_qs},
                               {u"$USER_HOME$/code/shop"_qs, u"Storefront"_qs}}));
    const std::optional<QString> pycharm = u"com.jetbrains.pycharm"_qs;

    // "shop" is the leading title segment of the first project and the folder name of the second.
    // The frame title is consulted first, so the result is shop-backend.
    QCOMPARE(JetBrainsRecents::lookup(u"SHOP"_qs, pycharm, *home.mac), home.home() + u"/code/shop-backend"_qs);
    QCOMPARE(JetBrainsRecents::lookup(u"storefront"_qs, pycharm, *home.mac), home.home() + u"/code/shop"_qs);
    QCOMPARE(JetBrainsRecents::lookup(u"Shop-Backend"_qs, pycharm, *home.mac),
             home.home() + u"/code/shop-backend"_qs);
    QCOMPARE(JetBrainsRecents::lookup(u"cart"_qs, pycharm, *home.mac), std::nullopt);
    // Another product, or an unknown one that reads every product.
    QCOMPARE(JetBrainsRecents::lookup(u"Storefront"_qs, u"com.jetbrains.goland"_qs, *home.mac), std::nullopt);
    QCOMPARE(JetBrainsRecents::lookup(u"Storefront"_qs, u"com.jetbrains.gateway"_qs, *home.mac),
             home.home() + u"/code/shop"_qs);
}

void TestJetBrainsRecents::lookupCachesForSixtySeconds()
{
    SimulatedHome home;
    const QString list = listPath(u"JetBrains/GoLand2024.1"_qs);
    home.writeFile(list, recentList({{u"/old/api"_qs, u"api"_qs}}));
    const std::optional<QString> goland = u"com.jetbrains.goland"_qs;

    // The counter is shared by all tests in the process, so only the difference from here on means
    // anything.
    const qint64 loadsBefore = JetBrainsRecents::loadCount();
    QCOMPARE(JetBrainsRecents::lookup(u"api"_qs, goland, *home.mac), u"/old/api"_qs);
    home.writeFile(list, recentList({{u"/new/api"_qs, u"api"_qs}}));

    // At an age of exactly 60,000 ms the cached maps still count, so the rewritten list goes
    // unnoticed. One second later they have expired and the next lookup loads again.
    runFor(*home.mac, 60'000);
    QCOMPARE(JetBrainsRecents::lookup(u"api"_qs, goland, *home.mac), u"/old/api"_qs);
    QCOMPARE(JetBrainsRecents::loadCount() - loadsBefore, 1);

    runFor(*home.mac, 1'000);
    QCOMPARE(JetBrainsRecents::lookup(u"api"_qs, goland, *home.mac), u"/new/api"_qs);
    QCOMPARE(JetBrainsRecents::loadCount() - loadsBefore, 2);
}

void TestJetBrainsRecents::lookupCachesEmptyResults()
{
    SimulatedHome home;
    const qint64 loadsBefore = JetBrainsRecents::loadCount();
    // No list exists in this home. The empty result has to be cached too, or each of the three
    // lookups would read the disk again.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(JetBrainsRecents::lookup(u"api"_qs, u"com.jetbrains.rider"_qs, *home.mac), std::nullopt);
    QCOMPARE(JetBrainsRecents::loadCount() - loadsBefore, 1);
}

void TestJetBrainsRecents::lookupKeepsHomesApart()
{
    const std::optional<QString> rider = u"com.jetbrains.rider"_qs;
    SimulatedHome first;
    first.writeFile(listPath(u"JetBrains/Rider2024.1"_qs), recentList({{u"/first/game"_qs, u"game"_qs}}));
    QCOMPARE(JetBrainsRecents::lookup(u"game"_qs, rider, *first.mac), u"/first/game"_qs);

    // The first home still exists here, so the two paths differ. Product and time are the same, so
    // a cache keyed by product alone would answer "/first/game".
    SimulatedHome second;
    second.writeFile(listPath(u"JetBrains/Rider2024.1"_qs), recentList({{u"/second/game"_qs, u"game"_qs}}));
    QCOMPARE(JetBrainsRecents::lookup(u"game"_qs, rider, *second.mac), u"/second/game"_qs);
}

// The slot has the same name as the free function and hides it inside the class, hence the leading
// :: in the calls.
void TestJetBrainsRecents::findXcodeProject()
{
    SimulatedHome home;
    const QString document = home.writeFile(u"dev/App/Sources/Views/notes.md"_qs);
    QCOMPARE(::findXcodeProject(document, home.home()), std::nullopt);

    // For a package the answer is the folder that holds Package.swift, not the file itself.
    home.writeFile(u"dev/App/Package.swift"_qs);
    QCOMPARE(::findXcodeProject(document, home.home()), home.home() + u"/dev/App"_qs);

    // B is created before A, so the expected A shows that names are sorted rather than taken in
    // creation order. Either project also beats the package beside it.
    home.makeFolder(u"dev/App/B.xcodeproj"_qs);
    home.makeFolder(u"dev/App/A.xcodeproj"_qs);
    QCOMPARE(::findXcodeProject(document, home.home()), home.home() + u"/dev/App/A.xcodeproj"_qs);

    // A workspace beats a project in the same folder, although "App" sorts after "A".
    home.makeFolder(u"dev/App/App.xcworkspace"_qs);
    QCOMPARE(::findXcodeProject(document, home.home()), home.home() + u"/dev/App/App.xcworkspace"_qs);

    // A nearer folder wins over anything further up.
    home.writeFile(u"dev/App/Sources/Package.swift"_qs);
    QCOMPARE(::findXcodeProject(document, home.home()), home.home() + u"/dev/App/Sources"_qs);
}

void TestJetBrainsRecents::findXcodeProjectStaysInsideHome()
{
    // Each project here is a decoy. The home folder itself is not searched, even for a document
    // directly in it. "kim2" begins with the same characters as "kim", so comparing paths without
    // a separator would treat it as part of the home.
    QTemporaryDir root;
    const QString home = root.path() + u"/kim"_qs;
    QDir().mkpath(home + u"/Home.xcodeproj"_qs);
    QDir().mkpath(home + u"2/tools/Tools.xcodeproj"_qs);
    QDir().mkpath(root.path() + u"/Outside.xcodeproj"_qs);

    QCOMPARE(::findXcodeProject(home + u"/notes.md"_qs, home), std::nullopt);
    QCOMPARE(::findXcodeProject(home + u"2/tools/main.swift"_qs, home), std::nullopt);
    QCOMPARE(::findXcodeProject(root.path() + u"/main.swift"_qs, home), std::nullopt);
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestJetBrainsRecents)
#include "tst_jetbrainsrecents.moc"
