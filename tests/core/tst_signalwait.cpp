/*
 * Runs waitUntil on a virtual clock against a condition that turns true at a set time, with or
 * without a signal. Each data row schedules that change and perhaps some extra signals. The test
 * then checks the result, the virtual time at which the wait ended, and how often the condition
 * was looked at.
 */
#include "core/SignalWait.h"
#include "core/VirtualClock.h"
#include "support/TaskRunner.h"

#include <QTest>

// Waiting for a condition that a signal announces, bounded on the clock.
class SignalWaitTest : public QObject {
    Q_OBJECT

signals:
    void poked();

private slots:
    void waitsForTheSignalThatMakesItTrue_data();
    void waitsForTheSignalThatMakesItTrue();
};

void SignalWaitTest::waitsForTheSignalThatMakesItTrue_data()
{
    QTest::addColumn<qint64>("trueAt");   // -1: never
    QTest::addColumn<bool>("announced");  // with a signal at that moment
    QTest::addColumn<QList<qint64>>("pokes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<qint64>("endsAt");

    QTest::newRow("already true") << qint64(0) << false << QList<qint64>{} << true << qint64(0);
    QTest::newRow("the signal brings it") << qint64(30) << true << QList<qint64>{} << true << qint64(30);
    QTest::newRow("signals before it are looked at and waited past")
        << qint64(60) << true << QList<qint64>{10, 20} << true << qint64(60);
    QTest::newRow("never: ends at the deadline") << qint64(-1) << false << QList<qint64>{10} << false << qint64(100);
    QTest::newRow("unannounced: seen at the deadline") << qint64(40) << false << QList<qint64>{} << true << qint64(100);
}

void SignalWaitTest::waitsForTheSignalThatMakesItTrue()
{
    QFETCH(qint64, trueAt);
    QFETCH(bool, announced);
    QFETCH(QList<qint64>, pokes);
    QFETCH(bool, result);
    QFETCH(qint64, endsAt);

    VirtualClock clock;
    bool state = trueAt == 0;
    int looks = 0;
    if (trueAt > 0) {
        // The state changes before the signal goes out, so a look set off by the signal finds the
        // condition true.
        clock.callAfter(trueAt, [&] {
            state = true;
            if (announced)
                emit poked();
        });
    }
    for (const qint64 at : pokes)
        clock.callAfter(at, [this] { emit poked(); });

    // The bound of 100 is the endsAt of the rows that run to the deadline, where a last look
    // decides: true in the unannounced row, false in the one that stays false.
    const bool done = runToEnd(clock, waitUntil(clock, 100, this, &SignalWaitTest::poked, [&] {
                                   ++looks;
                                   return state;
                               }));

    QCOMPARE(done, result);
    QCOMPARE(clock.now(), endsAt);
    // One look at the start, one per wake-up: nothing polls in between.
    QCOMPARE(looks, 1 + int(std::count_if(pokes.cbegin(), pokes.cend(), [&](qint64 at) { return at < endsAt; }))
                        + (endsAt > 0 ? 1 : 0));
}

QTEST_GUILESS_MAIN(SignalWaitTest)
#include "tst_signalwait.moc"
