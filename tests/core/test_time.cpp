/*
 * Checks that ManualTime fires timers only as advance() moves it, in time order, with cancelling
 * and arming allowed inside callbacks; each test owns its clock, so none waits on real time.
 */
#include "platform/core/Time.h"

#include <QTest>

using plat::ManualTime;

class TestTime : public QObject {
    Q_OBJECT
private slots:
    void oneShotFiresOnceAtItsMillisecond()
    {
        ManualTime t;
        int fired = 0;
        t.after(1, [&] { ++fired; });
        t.advance(0);
        QCOMPARE(fired, 0);
        t.advance(1);
        QCOMPARE(fired, 1);
        QCOMPARE(t.nowMs(), 1);
        t.advance(100);
        QCOMPARE(fired, 1);
        QCOMPARE(t.pendingCount(), 0);
    }

    void repeatingTimerRunsItsIterationsInOrder()
    {
        ManualTime t;
        QList<qint64> at;
        t.start(20, 3, [&] { at << t.nowMs(); });
        // Negated times tell this timer's entries from the other's in the shared list.
        const auto endless = t.every(50, [&] { at << -t.nowMs(); });
        t.advance(100);
        QCOMPARE(at, (QList<qint64>{20, 40, -50, 60, -100}));
        t.cancel(endless);
        t.advance(1000);
        QCOMPARE(at.size(), 5);
    }

    void cancelInsideCallbackAndRearm()
    {
        ManualTime t;
        int ticks = 0, rearmed = 0;
        plat::TimerId id = 0;
        // The lambda takes id by reference because it is assigned only after every() returns; a
        // copy would stay 0.
        id = t.every(10, [&] {
            if (++ticks == 2)
                t.cancel(id);
        });
        t.after(15, [&] { t.after(1, [&] { ++rearmed; }); });
        t.advance(100);
        QCOMPARE(ticks, 2);
        QCOMPARE(rearmed, 1);
    }
};

QTEST_GUILESS_MAIN(TestTime)
#include "test_time.moc"
