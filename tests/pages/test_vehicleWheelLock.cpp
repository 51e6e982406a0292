// Wheel lock readouts and rear-wheel spin on the vehicle page, on the test clock.
#include "VehiclePageKit.h"

#include <cmath>
#include <limits>

namespace {

// The text element is separate from lockFL: lockFL is hidden on release, while the text stays
// readable until its fade ends.
const QString kFL = QStringLiteral("lockFLText");

} // namespace

// Each test, and each data row, builds its own VehiclePageKit, so the clock, record and page state
// never carry over from one to the next.
class TestVehicleWheelLock : public QObject {
    Q_OBJECT
private slots:
    void lockedTimeAddsUp();
    void everyWheelLocks();
    void lockValues_data();
    void lockValues();
    void singleUpdateLockKeepsTheText();
    void fadeTimeline();
    void locksTwoSecondsApartAddUp();
    void locksFourSecondsApartStartAgain();
    void newLockCancelsTheFade();
    void hiddenPageStandsStill();
    void timeWhileHiddenCountsAsLocked();
    void destroyWithFadePending();
    void spin_data();
    void spin();
    void spinIsNeverOnTheFront();
};

// Locked updates for the front left at the given times from now, then one unlocked update.
static void lockFor(VehiclePageKit& kit, std::initializer_list<qint64> atMs, bool release = true)
{
    // Times in atMs are offsets from this moment, so a second call in the same test starts again
    // at 0.
    const qint64 start = kit.time.nowMs();
    kit.record().FLLock = 1;
    for (qint64 t : atMs) {
        // Advances by the difference only: {0, 300, 800} steps the clock by 0, 300 and 500. The
        // offsets must therefore be in ascending order.
        kit.time.advance(start + t - kit.time.nowMs());
        kit.update();
    }
    // The clock does not move before the unlocked update, so the release falls at the last locked
    // time. Fade times in the tests count from there. With release false the wheel is still locked
    // on return.
    if (release) {
        kit.record().FLLock = 0;
        kit.update();
    }
}

void TestVehicleWheelLock::lockedTimeAddsUp()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0}, false);
    QVERIFY(kit.element(QStringLiteral("lockFL"))->isVisible());
    QCOMPARE(kit.textOf(kFL), QString()); // the first locked update adds nothing
    QCOMPARE(*kit.page()->lockReadout(0)->lockTime(), 0.0);
    kit.time.advance(100);
    kit.update();
    kit.time.advance(200);
    kit.update();
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.300s"));
    // Each locked update adds the time since the previous one: 0.100 + 0.200 + 0.434 = 0.734.
    kit.time.advance(434);
    kit.update();
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.734s"));
    kit.record().FLLock = 0;
    kit.update();
    QVERIFY(!kit.element(QStringLiteral("lockFL"))->isVisible());
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.734s"));
}

void TestVehicleWheelLock::everyWheelLocks()
{
    VehiclePageKit kit;
    kit.show();
    TelemetryRecord& t = kit.record();
    t.FLLock = t.FRLock = t.RLLock = t.RRLock = 1;
    kit.update();
    kit.time.advance(250);
    kit.update();
    // The corner name builds both element names and also serves as the failure message, which
    // tells which wheel failed.
    for (const char* corner : {"FL", "FR", "RL", "RR"}) {
        QVERIFY2(kit.element(QStringLiteral("lock") + QLatin1String(corner))->isVisible(), corner);
        QCOMPARE(kit.textOf(QStringLiteral("lock%1Text").arg(QLatin1String(corner))), QStringLiteral("Locked 0.250s"));
    }
}

// Only exactly 1 counts as locked. The rows 2, 0.5 and -1 would catch a test for non-zero or
// positive values, and NaN compares equal to nothing.
void TestVehicleWheelLock::lockValues_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("locked");
    QTest::newRow("1") << 1.0 << true;
    QTest::newRow("0") << 0.0 << false;
    QTest::newRow("2") << 2.0 << false;
    QTest::newRow("0.5") << 0.5 << false;
    QTest::newRow("-1") << -1.0 << false;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestVehicleWheelLock::lockValues()
{
    QFETCH(double, value);
    QFETCH(bool, locked);
    VehiclePageKit kit;
    kit.show();
    kit.record().RRLock = value;
    kit.update();
    QCOMPARE(kit.element(QStringLiteral("lockRR"))->isVisible(), locked);
    // Readout 3 is the rear right and 0 the front left. A lock start must exist exactly when the
    // wheel counts as locked.
    QCOMPARE(kit.page()->lockReadout(3)->lockStart().has_value(), locked);
}

void TestVehicleWheelLock::singleUpdateLockKeepsTheText()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0, 100});
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.100s"));
    kit.time.advance(1000);
    lockFor(kit, {0}); // one locked update, then turning again
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.100s"));
    // The single locked update has no earlier one to measure from, so the total stays at 0.1 and
    // the 1000 ms of turning are not added.
    QCOMPARE(*kit.page()->lockReadout(0)->lockTime(), 0.1);
    // This is 6900 ms after the first release but 5900 ms after the second. The text is still
    // there only because the second lock restarted the fade.
    kit.time.advance(5900);
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.100s"));
    kit.time.advance(200);
    QCOMPARE(kit.textOf(kFL), QString());
    // Opacity returns to full once the text is empty, so the next readout does not start out
    // faded.
    QCOMPARE(kit.text(kFL)->alpha(), 1.0);
    QVERIFY(!kit.page()->lockReadout(0)->fadePending());
}

void TestVehicleWheelLock::fadeTimeline()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0, 400});
    plat::Text* readout = kit.text(kFL);
    // Stops 10 ms before the dim, where both the opacity and the total must still be untouched.
    kit.time.advance(2990);
    QCOMPARE(readout->alpha(), 1.0);
    QCOMPARE(*kit.page()->lockReadout(0)->lockTime(), 0.4);
    kit.time.advance(10); // 3000: the dim starts and the total is dropped
    QCOMPARE(*kit.page()->lockReadout(0)->lockTime(), 0.0);
    kit.time.advance(530); // 3530
    QCOMPARE(readout->alpha(), 0.75);
    kit.time.advance(1900); // 5430: held
    QCOMPARE(readout->alpha(), 0.75);
    QCOMPARE(readout->text(), QStringLiteral("Locked 0.400s"));
    // With 120 ms left, the check asks only for less than the held 0.75, without fixing the exact
    // curve.
    kit.time.advance(450); // 5880: fading out
    QVERIFY(readout->alpha() < 0.7);
    kit.time.advance(200); // past 6000
    QCOMPARE(readout->text(), QString());
    QCOMPARE(readout->alpha(), 1.0);
}

void TestVehicleWheelLock::locksTwoSecondsApartAddUp()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0, 500});
    // Still inside the 3000 ms during which the total is kept, so the next lock gives 0.5 + 0.3 =
    // 0.8. The gap itself is not counted.
    kit.time.advance(2000);
    lockFor(kit, {0, 300}, false);
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.800s"));
    QCOMPARE(kit.text(kFL)->alpha(), 1.0);
}

void TestVehicleWheelLock::locksFourSecondsApartStartAgain()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0, 500});
    kit.time.advance(4000); // dimmed by now
    QCOMPARE(kit.text(kFL)->alpha(), 0.75);
    lockFor(kit, {0}, false);
    // The old text at full opacity until the next locked update writes the new total.
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.500s"));
    QCOMPARE(kit.text(kFL)->alpha(), 1.0);
    // The total was dropped at 3000 ms, so this gives 0.3 and not 0.5 + 0.3 = 0.8.
    kit.time.advance(300);
    kit.update();
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.300s"));
}

void TestVehicleWheelLock::newLockCancelsTheFade()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0, 200});
    // 3200 ms lies after the start of the dim at 3000, so the total is already gone and the new
    // lock counts from zero.
    kit.time.advance(3200); // in the middle of the dim
    QVERIFY(kit.page()->lockReadout(0)->fadePending());
    lockFor(kit, {0, 300, 800}, false);
    QVERIFY(!kit.page()->lockReadout(0)->fadePending());
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.800s"));
    // Nothing of the cancelled sequence runs later.
    kit.time.advance(10000);
    // The text would have been cleared had the old sequence survived. It does not grow either,
    // because locked time is added in update() and none is called here.
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 0.800s"));
    QCOMPARE(kit.text(kFL)->alpha(), 1.0);
    QCOMPARE(*kit.page()->lockReadout(0)->lockTime(), 0.8);
}

void TestVehicleWheelLock::hiddenPageStandsStill()
{
    VehiclePageKit kit;
    // Loaded but never shown, so updates reach a page that is not visible.
    kit.load();
    kit.record().FLLock = 1;
    kit.update();
    kit.time.advance(100);
    kit.update();
    QVERIFY(!kit.element(QStringLiteral("lockFL"))->isVisible());
    QVERIFY(!kit.page()->lockReadout(0)->lockStart());
    // Speed and throttle are both above what the spin overlay needs, yet it must stay hidden.
    kit.record().speed = 50;
    kit.record().throttle = 90;
    kit.update();
    QVERIFY(!kit.element(QStringLiteral("spinRL"))->isVisible());
}

void TestVehicleWheelLock::timeWhileHiddenCountsAsLocked()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0, 100}, false);
    kit.nav->processSignalFunc(2);
    kit.time.advance(5000);
    kit.update(); // hidden: no lock rules
    // The lock start survives hiding, so this update adds the whole 5000 ms to the earlier 100:
    // 0.1 + 5.0 = 5.1.
    kit.show();   // the update at show finds the wheel still locked
    QCOMPARE(kit.textOf(kFL), QStringLiteral("Locked 5.100s"));
}

void TestVehicleWheelLock::destroyWithFadePending()
{
    VehiclePageKit kit;
    kit.show();
    lockFor(kit, {0, 100});
    kit.time.advance(3100); // a tween runs
    QVERIFY(kit.page()->lockReadout(0)->fadePending());
    // Removing the scene destroys the page while its tween is running, so page() must return null
    // afterwards and no transition may be left.
    kit.scenes.remove(QStringLiteral("vehiclePage"));
    QVERIFY(!kit.page());
    kit.time.advance(10000); // nothing of the page may run now
    QCOMPARE(kit.transitions.runningCount(), 0);
}

// The overlay needs speed above 0, throttle above 40 and grip of at most 10. Its opacity is (10 -
// grip) / 10, so grip 5 gives 0.5. At grip 10 it is visible with opacity 0. The alpha column is
// not checked in rows that are not shown.
void TestVehicleWheelLock::spin_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("throttle");
    QTest::addColumn<double>("grip");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<double>("alpha");
    QTest::newRow("10 % grip, just on the throttle") << 1.0 << 41.0 << 10.0 << true << 0.0;
    QTest::newRow("throttle 40") << 1.0 << 40.0 << 0.0 << false << 0.0;
    QTest::newRow("standing") << 0.0 << 100.0 << 0.0 << false << 0.0;
    QTest::newRow("5 % grip") << 10.0 << 100.0 << 5.0 << true << 0.5;
    QTest::newRow("no grip") << 10.0 << 100.0 << 0.0 << true << 1.0;
    QTest::newRow("11 % grip") << 10.0 << 100.0 << 11.0 << false << 0.0;
}

void TestVehicleWheelLock::spin()
{
    QFETCH(double, speed);
    QFETCH(double, throttle);
    QFETCH(double, grip);
    QFETCH(bool, shown);
    QFETCH(double, alpha);
    VehiclePageKit kit;
    kit.show();
    kit.record().speed = speed;
    kit.record().throttle = throttle;
    kit.record().rlGrip = grip;
    kit.record().rrGrip = grip;
    kit.update();
    for (const char* name : {"spinRL", "spinRR"}) {
        plat::Image* overlay = kit.image(QString::fromLatin1(name));
        QCOMPARE(overlay->isVisible(), shown);
        if (shown) {
            QCOMPARE(overlay->fillColor(), rgbaOf(0, 0, 1));
            // An absolute tolerance, because a relative one leaves no room around the expected 0.0
            // of the first row.
            QVERIFY(std::abs(overlay->alpha() - alpha) < 1e-9);
        }
    }
    // The next update without wheel spin hides them again.
    kit.record().throttle = 0;
    kit.update();
    QVERIFY(!kit.element(QStringLiteral("spinRL"))->isVisible());
}

void TestVehicleWheelLock::spinIsNeverOnTheFront()
{
    VehiclePageKit kit;
    kit.show();
    kit.record().speed = 80;
    kit.record().throttle = 100;
    // Front wheels without grip and rear wheels well above the limit of 10: an overlay shown here
    // would have taken its grip from the wrong axle.
    kit.record().flGrip = kit.record().frGrip = 0;
    kit.record().rlGrip = kit.record().rrGrip = 50;
    kit.update();
    // The front spin elements must not exist at all, which is stricter than being hidden.
    QVERIFY(!kit.element(QStringLiteral("spinFL")) && !kit.element(QStringLiteral("spinFR")));
    for (const char* name : {"spinRL", "spinRR", "lockFL", "lockFR"})
        QVERIFY2(!kit.element(QString::fromLatin1(name))->isVisible(), name);
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in
// this source file and not in a header.
QTEST_MAIN(TestVehicleWheelLock)
#include "test_vehicleWheelLock.moc"
