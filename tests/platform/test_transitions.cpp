/*
 * Drives plat::Transitions by a hand-moved clock and reads the animated object's properties
 * between the steps. Each test hands a Tween to to(), advances ManualTime, and checks the values,
 * the callback and the number of tweens still running. Values are compared exactly only where a
 * tween has ended or was stopped; in between, the checks allow a tolerance or a range. The clock
 * and the Transitions are declared before the objects they move.
 */
#include "platform/Display.h"
#include "platform/DisplayObject.h"
#include "platform/Transitions.h"
#include "platform/core/Time.h"

#include <QGraphicsScene>
#include <QPointer>
#include <QTest>

using plat::Tween;

namespace {

// Sets a target for x alone, so the tween leaves the other properties to whatever else runs on the
// object.
Tween move(double x, int ms, QEasingCurve e = QEasingCurve::Linear)
{
    Tween t;
    t.to.x = x;
    t.timeMs = ms;
    t.easing = e;
    return t;
}

} // namespace

class TestTransitions : public QObject {
    Q_OBJECT
private slots:
    // The expected values are the curves at t = 0.25, times 100: OutQuad gives 1 - 0.75^2 =
    // 0.4375, InOutQuad gives 2 * 0.25^2 = 0.125, and OutExpo gives about 1 - 2^-2.5, with Qt's
    // small correction 0.824.
    void easingShapesTheWay_data()
    {
        QTest::addColumn<int>("easing");
        QTest::addColumn<double>("atQuarter"); // x after 25 % of the time, going 0 -> 100
        QTest::newRow("linear") << int(QEasingCurve::Linear) << 25.0;
        QTest::newRow("outQuad") << int(QEasingCurve::OutQuad) << 43.75;
        QTest::newRow("inQuad") << int(QEasingCurve::InQuad) << 6.25;
        QTest::newRow("inOutQuad") << int(QEasingCurve::InOutQuad) << 12.5;
        QTest::newRow("outExpo") << int(QEasingCurve::OutExpo) << 82.4;
    }
    void easingShapesTheWay()
    {
        QFETCH(int, easing);
        QFETCH(double, atQuarter);
        plat::ManualTime time;
        plat::Transitions tr(time, time, 10);
        plat::Rect r(10, 10, nullptr);
        tr.to(&r, move(100, 400, QEasingCurve::Type(easing)));
        time.advance(100);
        QVERIFY2(qAbs(r.x() - atQuarter) < 0.1, qPrintable(QString::number(r.x())));
        time.advance(300);
        QCOMPARE(r.x(), 100.0);
        QCOMPARE(tr.runningCount(), 0);
    }

    void everyValueReachesItsTargetThenTheCallbackRuns()
    {
        plat::ManualTime time;
        plat::Transitions tr(time, time);
        plat::Rect r(10, 20, nullptr);
        Tween t;
        t.to = {.x = 5, .y = 6, .rotation = 90, .xScale = 2, .yScale = -1, .alpha = 0.25, .width = 30, .height = 40};
        t.timeMs = 100;
        QStringList seen;
        // Reads the object inside the callback, which proves that the final values are set before
        // onComplete runs.
        t.onComplete = [&] {
            seen << QString("%1 %2 %3 %4 %5 %6 %7 %8")
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.rotation())
                        .arg(r.xScale())
                        .arg(r.yScale())
                        .arg(r.alpha())
                        .arg(r.width())
                        .arg(r.height());
        };
        tr.to(&r, t);
        time.advance(99);
        QVERIFY(seen.isEmpty());
        time.advance(50);
        // The list holds one entry, so the callback ran once although time went on past the end.
        QCOMPARE(seen, QStringList{"5 6 90 2 -1 0.25 30 40"});
    }

    void delayHoldsTheStartAndStartsFromTheValueThen()
    {
        plat::ManualTime time;
        plat::Transitions tr(time, time);
        plat::Rect r(10, 10, nullptr);
        Tween t = move(100, 100);
        t.delayMs = 200;
        tr.to(&r, t);
        time.advance(150);
        QCOMPARE(r.x(), 0.0);
        r.setX(50); // moved by someone else during the delay
        time.advance(100);
        // At 250 ms the tween has run for about 50 of its 100 ms, from 50 towards 100, so x is
        // near 75. Had the start been taken when to() was called, x would be near 50 or below.
        QVERIFY(r.x() > 50 && r.x() < 100);
        time.advance(100);
        QCOMPARE(r.x(), 100.0);
    }

    void cancelByHandleAndForAnObject()
    {
        plat::ManualTime time;
        plat::Transitions tr(time, time);
        plat::Rect a(10, 10, nullptr), b(10, 10, nullptr);
        int done = 0;
        Tween t = move(100, 100);
        t.onComplete = [&] { ++done; };
        const auto id = tr.to(&a, t);
        Tween fade;
        fade.to.alpha = 0;
        fade.timeMs = 100;
        fade.onComplete = [&] { ++done; };
        // Two tweens run on the same object, so cancelling by handle must stop the move and leave
        // the fade alone.
        tr.to(&a, fade);
        tr.to(&b, t);
        time.advance(50);
        tr.cancel(id);
        const double stopped = a.x();
        tr.cancelAll(&b);
        QCOMPARE(tr.countFor(&a), 1);
        QCOMPARE(tr.countFor(&b), 0);
        time.advance(200);
        QCOMPARE(a.x(), stopped); // a cancelled tween stays where it stood
        QCOMPARE(a.opacity(), 0.0);
        // Only the fade completes; neither way of cancelling calls onComplete.
        QCOMPARE(done, 1);
    }

    void destroyingTheObjectEndsItsTweens()
    {
        plat::ManualTime time;
        plat::Transitions tr(time, time);
        auto* parent = new plat::Group;
        auto* child = new plat::Rect(10, 10, parent);
        bool completed = false;
        Tween t = move(100, 100);
        t.onComplete = [&] { completed = true; };
        const auto id = tr.to(child, t);
        time.advance(30);
        delete parent; // the child goes with its group
        // The handle may still be asked about after its object is gone.
        QVERIFY(!tr.isRunning(id));
        QCOMPARE(tr.runningCount(), 0);
        time.advance(500);
        QVERIFY(!completed);
        QCOMPARE(time.pendingCount(), 0); // the step timer stops when nothing runs
    }

    void callbackMayChainTheNextTween()
    {
        plat::ManualTime time;
        plat::Transitions tr(time, time);
        plat::Rect r(10, 10, nullptr);
        Tween first = move(100, 100);
        // to() is called here while the first tween is being completed, so the set of running
        // tweens must bear an addition at that moment.
        first.onComplete = [&] { tr.to(&r, move(0, 100)); };
        tr.to(&r, first);
        time.advance(120);
        // At 120 ms the way back has run for 20 of its 100 ms at most, so x has not fallen below
        // 80.
        QVERIFY(r.x() > 80);
        time.advance(200);
        QCOMPARE(r.x(), 0.0);
        QCOMPARE(tr.runningCount(), 0);
    }

    void finishJumpsToTheEnd()
    {
        plat::ManualTime time;
        plat::Transitions tr(time, time);
        plat::Rect r(10, 10, nullptr);
        bool completed = false;
        Tween t = move(100, 1000);
        t.onComplete = [&] { completed = true; };
        // No time is advanced: finish() sets the end value and runs the callback before it
        // returns.
        tr.finish(tr.to(&r, t));
        QCOMPARE(r.x(), 100.0);
        QVERIFY(completed);
    }
};

QTEST_MAIN(TestTransitions)
#include "test_transitions.moc"
