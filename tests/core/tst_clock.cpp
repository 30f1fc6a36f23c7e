/*
 * Checks the clocks that the rest of the code waits on, mostly with virtual time, so that a wait
 * of 40 seconds costs none. A test schedules calls or starts a task, then drives the clock with
 * advance() until it returns false, or through a helper that runs the task to its end. The last
 * test uses real time and needs the event loop.
 */
#include "core/MainTask.h"
#include "core/RealClock.h"
#include "core/RepeatingCall.h"
#include "core/VirtualClock.h"
#include "support/TaskRunner.h"

#include <QTest>

class ClockTest : public QObject {
    Q_OBJECT

private slots:
    void virtualTimeJumpsToEachWakeUpInOrder();
    void cancelledCallsNeitherRunNorMoveTime();
    void sleepsSuspendTasksOnTheClock();
    void repeatingCallsRunUntilStopped();
    void mainTaskEndsTheLoopWithItsStatus();
    void realClockWaitsOnTheEventLoop();
};

void ClockTest::virtualTimeJumpsToEachWakeUpInOrder()
{
    VirtualClock clock(1000);
    QList<std::pair<QString, qint64>> ran;
    const auto note = [&](const char *name) {
        return [&ran, &clock, name] { ran.append({QString::fromLatin1(name), clock.now()}); };
    };
    // The returned handles are dropped and the calls still run, so letting go of one does not
    // cancel.
    clock.callAfter(300, note("late"));
    clock.callAfter(100, note("early"));
    clock.callAfter(100, note("early, second"));
    // A negative delay runs at the current time, 1000, and does not move the clock back.
    clock.callAfter(-5, note("now"));
    while (clock.advance()) {
    }
    const QList<std::pair<QString, qint64>> expected{
        {u"now"_qs, 1000}, {u"early"_qs, 1100}, {u"early, second"_qs, 1100}, {u"late"_qs, 1300}};
    QCOMPARE(ran, expected);
}

void ClockTest::repeatingCallsRunUntilStopped()
{
    VirtualClock clock;
    QList<qint64> ran;
    auto repeating = std::make_unique<RepeatingCall>(clock);
    // Stopping from inside the third call, at 360, leaves nothing pending, which ends the loop
    // below.
    repeating->start(120, [&] {
        ran.append(clock.now());
        if (ran.size() == 3)
            repeating->stop();
    });
    while (clock.advance()) {
    }
    QCOMPARE(ran, (QList<qint64>{120, 240, 360}));
    QVERIFY(!repeating->isActive());

    // Restarting replaces the interval; the end of the owner ends the calls.
    repeating->start(1000, [&] { ran.append(clock.now()); });
    repeating->start(50, [&] { ran.append(clock.now()); });
    // The clock stands at 360, so the new interval of 50 gives 410; the replaced one would have
    // given 1360.
    QVERIFY(clock.advance());
    QCOMPARE(ran.last(), 410);
    repeating.reset();
    while (clock.advance()) {
    }
    QCOMPARE(ran.size(), 4);
}

void ClockTest::cancelledCallsNeitherRunNorMoveTime()
{
    VirtualClock clock;
    bool ran = false;
    PendingCall call = clock.callAfter(400, [&] { ran = true; });
    QVERIFY(call.isPending());
    call.cancel();
    // Cancelling twice must be harmless.
    call.cancel();
    QVERIFY(!call.isPending());
    clock.callAfter(100, [] {});
    while (clock.advance()) {
    }
    QVERIFY(!ran);
    QCOMPARE(clock.now(), 100);
}

namespace {
// Takes references, so the clock and the list must outlive the task.
QCoro::Task<int> sleepTwice(Clock &clock, QList<qint64> &seen)
{
    co_await clock.sleep(250);
    seen.append(clock.now());
    co_await clock.sleep(40000);
    seen.append(clock.now());
    co_return 7;
}
} // namespace

void ClockTest::sleepsSuspendTasksOnTheClock()
{
    VirtualClock clock;
    QList<qint64> seen;
    QCOMPARE(runToEnd(clock, sleepTwice(clock, seen)), 7);
    QCOMPARE(seen, (QList<qint64>{250, 40250}));
}

void ClockTest::mainTaskEndsTheLoopWithItsStatus()
{
    VirtualClock clock;
    QList<qint64> seen;
    // The loop runs while the task waits; the virtual clock moves time by itself.
    QCOMPARE(execUntilDone(sleepTwice(clock, seen)), 7);
    QCOMPARE(clock.now(), 40250);
}

void ClockTest::realClockWaitsOnTheEventLoop()
{
    RealClock clock(500);
    bool ran = false;
    clock.callAfter(1, [&] { ran = true; });
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
    // Only a lower bound, since real timers may fire late.
    QVERIFY(clock.now() >= 501);
}

QTEST_GUILESS_MAIN(ClockTest)
#include "tst_clock.moc"
