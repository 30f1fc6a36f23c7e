/*
 * Checks the three-way merge of simulated worlds: what a run started from, what it ended with, and
 * what another process wrote in between. All three are loaded from JSON by the normal reader, and
 * the merged world is turned back into JSON so that single values and id lists can be compared.
 * The changes are chosen so that each side alters something the other leaves alone, and both alter
 * the time and the journal.
 */
#include "platform/sim/WorldJson.h"
#include "platform/sim/WorldMerge.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// A run's changes put on top of the world another process wrote meanwhile.
class WorldMergeTest : public QObject {
    Q_OBJECT

private slots:
    void eachSideKeepsWhatItChanged();
};

namespace {

// A typing error in a test world ends the program with the reader's message, before the missing
// result could be dereferenced.
sim::World world(const QByteArray &json)
{
    sim::WorldReading reading = sim::readWorld(json);
    if (!reading.world)
        qFatal("test world does not load: %s", qPrintable(reading.error));
    return *reading.world;
}

QJsonObject asJson(const sim::World &world)
{
    return QJsonDocument::fromJson(sim::writeWorld(world)).object();
}

// Collects one number from each entry in list order, so a comparison checks the order as well as
// the members. An entry without the number shows up as 0.
QList<int> ids(const QJsonObject &world, const char *key, const char *id)
{
    QList<int> ids;
    for (const QJsonValue &item : world[QLatin1String(key)].toArray())
        ids.append(item[QLatin1String(id)].toInt());
    return ids;
}

} // namespace

void WorldMergeTest::eachSideKeepsWhatItChanged()
{
    const sim::World base = world(R"({"now": 100, "switchMs": 300,
      "displays": [{"id": "Main", "spaces": [{"id": 1}, {"id": 2}], "current": 1}],
      "processes": [{"pid": 1}, {"pid": 2}],
      "windows": [{"id": 10, "pid": 1, "title": "a"}, {"id": 11, "pid": 2, "title": "b"}],
      "journal": ["start"]})");
    // The run switched desktops, closed window 10 and retitled 11.
    const sim::World mine = world(R"({"now": 400, "switchMs": 300, "activeSpace": 2,
      "displays": [{"id": "Main", "spaces": [{"id": 1}, {"id": 2}], "current": 2}],
      "processes": [{"pid": 1}, {"pid": 2}],
      "windows": [{"id": 11, "pid": 2, "title": "b2"}],
      "journal": ["start", "key down 124"]})");
    // Meanwhile another process launched one, added a desktop and changed a setting.
    const sim::World theirs = world(R"({"now": 900, "switchMs": 50,
      "displays": [{"id": "Main", "spaces": [{"id": 1}, {"id": 2}, {"id": 3}], "current": 1}],
      "processes": [{"pid": 1}, {"pid": 2}, {"pid": 3}],
      "windows": [{"id": 10, "pid": 1, "title": "a"}, {"id": 11, "pid": 2, "title": "b"},
                  {"id": 12, "pid": 3, "title": "c"}],
      "journal": ["start", "launch 3"]})");

    const QJsonObject merged = asJson(sim::mergedWorld(base, mine, theirs));

    // Both sides moved the time on from 100, to 400 and to 900; the later one stands.
    QCOMPARE(merged["now"].toInteger(), 900);
    QCOMPARE(merged["switchMs"].toInteger(), 50);
    QCOMPARE(merged["activeSpace"].toInteger(), 2);
    const QJsonObject display = merged["displays"][0].toObject();
    // One display entry takes changes from both sides: the current space 2 from the run and the
    // added space 3 from the other process.
    QCOMPARE(display["current"].toInteger(), 2);
    QCOMPARE(ids(display, "spaces", "id"), (QList<int>{1, 2, 3}));
    QCOMPARE(ids(merged, "processes", "pid"), (QList<int>{1, 2, 3}));
    // Window 10 stays closed although the other world still lists it unchanged, and the new window
    // 12 is kept.
    QCOMPARE(ids(merged, "windows", "id"), (QList<int>{11, 12}));
    QCOMPARE(merged["windows"][0]["title"].toString(), "b2");
    // The shared beginning appears once, followed by the other process's new lines and then the
    // run's.
    QCOMPARE(merged["journal"].toArray(), (QJsonArray{"start", "launch 3", "key down 124"}));
    // With nothing changed elsewhere, the run's world is written as it is.
    QCOMPARE(sim::mergedWorld(base, mine, base), mine);
}

QTEST_GUILESS_MAIN(WorldMergeTest)
#include "tst_worldmerge.moc"
