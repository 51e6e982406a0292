/*
 * Checks the suspension display, which has a shock absorber picture, a box with a bar, and a cross
 * for each of the four wheels. The tests put damage from 0 to 100 into a telemetry record, pass it
 * to update() and read the parts back through corner(). What is left, 100 minus the damage, sets
 * the bar's height, the colours and whether the cross shows. A change to the record has no effect
 * until update() is called with it. The last test draws the control and samples colours from the
 * picture.
 */
#include "StatusTestKit.h"
#include "controls/UIControl_Suspension.h"

using carstatus::Corner;

class TestUIControlSuspension : public QObject {
    Q_OBJECT
private slots:
    void missingParentThrows();
    void startsFullWithCrossesHidden();
    void boxByRemaining_data();
    void boxByRemaining();
    void eachCornerReadsItsOwnFields();
    void setGapKeepsPartsOnTheirCorners();
    void renders();
};

void TestUIControlSuspension::missingParentThrows()
{
    StatusTestKit kit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_Suspension(kit.shell, nullptr));
}

void TestUIControlSuspension::startsFullWithCrossesHidden()
{
    StatusTestKit kit;
    auto* susp = new UIControl_Suspension(kit.shell, kit.layer);
    for (Corner c : carstatus::kCorners) {
        const auto& p = susp->corner(c);
        // xSign and ySign turn one distance into four positions, so a corner is always the gap of
        // 70 times its signs, relative to the control itself.
        const QPointF at(carstatus::xSign(c) * 70, carstatus::ySign(c) * 70);
        QCOMPARE(p.shock->name(), QString("shockabsorber.png"));
        QCOMPARE(p.shock->pos(), at);
        QCOMPARE(p.cross->name(), QString("cross.png"));
        QCOMPARE(p.cross->pos(), at);
        QVERIFY(!p.cross->isVisible());
        // One picture serves both sides; a negative x scale mirrors it for the right-hand wheels.
        QCOMPARE(p.shock->xScale(), carstatus::isRightHand(c) ? -1.0 : 1.0);
        // The bar starts at 108. The full height of 110 appears only with the first update(), even
        // if that reports no damage.
        QCOMPARE(p.box->bar()->height(), 108.0);
        QCOMPARE(p.box->box()->fillColor(), rgbaOf(0, 0, 0));
    }
}

void TestUIControlSuspension::boxByRemaining_data()
{
    QTest::addColumn<double>("damage");
    QTest::addColumn<int>("left");
    QTest::addColumn<QColor>("colour"); // opaque bar colour; the box takes it at 0.3
    QTest::addColumn<bool>("cross");
    const QColor white = rgbaOf(1, 1, 1, 0.12), yellow = rgbaOf(1, 0.94, 0.2), orange = rgbaOf(1, 0.54, 0.2),
                 red = rgbaOf(1, 0, 0);
    QTest::newRow("0: 100 white") << 0.0 << 100 << white << false;
    QTest::newRow("1: 99 yellow") << 1.0 << 99 << yellow << false;
    QTest::newRow("29: 71 yellow") << 29.0 << 71 << yellow << false;
    // The limits belong to the better colour: 70 left is still yellow and 69 is orange, 40 is
    // still orange and 39 is red. The cross works the other way, as exactly 10 left already shows
    // it.
    QTest::newRow("30: 70 yellow") << 30.0 << 70 << yellow << false;
    QTest::newRow("31: 69 orange") << 31.0 << 69 << orange << false;
    QTest::newRow("59: 41 orange") << 59.0 << 41 << orange << false;
    QTest::newRow("60: 40 orange") << 60.0 << 40 << orange << false;
    QTest::newRow("61: 39 red") << 61.0 << 39 << red << false;
    QTest::newRow("89: 11 red, no cross") << 89.0 << 11 << red << false;
    QTest::newRow("90: 10 cross") << 90.0 << 10 << red << true;
    QTest::newRow("91: 9 cross") << 91.0 << 9 << red << true;
    // What is left is rounded down, so the slightest damage takes the bar out of white.
    QTest::newRow("0.5: floor(99.5) = 99") << 0.5 << 99 << yellow << false;
    // Damage beyond either end is held to the range: 150 leaves 0, not -50, and -3 in the next row
    // leaves 100, not 103.
    QTest::newRow("150: 0 cross") << 150.0 << 0 << red << true;
    QTest::newRow("-3: 100") << -3.0 << 100 << white << false;
}

void TestUIControlSuspension::boxByRemaining()
{
    QFETCH(double, damage);
    QFETCH(int, left);
    QFETCH(QColor, colour);
    QFETCH(bool, cross);
    StatusTestKit kit;
    auto* susp = new UIControl_Suspension(kit.shell, kit.layer);
    susp->setOptions(true, true, true); // ignored
    TelemetryRecord& r = kit.record;
    r.dmgSuspensionFL = r.dmgSuspensionFR = r.dmgSuspensionRL = r.dmgSuspensionRR = damage;
    susp->update(r);
    QColor box = colour;
    // An undamaged box is plain black. In the other cases it takes the bar's colour at 0.3
    // opacity, so the expected colour has to be built here.
    if (left == 100)
        box = rgbaOf(0, 0, 0);
    else
        box.setAlphaF(0.3f);
    for (Corner c : carstatus::kCorners) {
        const auto& p = susp->corner(c);
        // The bar is 110 high at 100 left, so 71 left gives 78.1.
        QCOMPARE(p.box->bar()->height(), left / 100.0 * 110);
        QCOMPARE(p.box->bar()->fillColor(), colour);
        QCOMPARE(p.box->box()->fillColor(), box);
        QCOMPARE(p.cross->isVisible(), cross);
    }
}

void TestUIControlSuspension::eachCornerReadsItsOwnFields()
{
    StatusTestKit kit;
    auto* susp = new UIControl_Suspension(kit.shell, kit.layer);
    TelemetryRecord& r = kit.record;
    // Four different values, so a corner that reads another corner's field gives a wrong height:
    // 20 damage leaves 80, which is 88 high, and 95 leaves 5, which is 5.5 high.
    r.dmgSuspensionFL = 0, r.dmgSuspensionFR = 20, r.dmgSuspensionRL = 50, r.dmgSuspensionRR = 95;
    susp->update(r);
    QCOMPARE(susp->corner(Corner::FL).box->bar()->height(), 110.0);
    QCOMPARE(susp->corner(Corner::FR).box->bar()->height(), 88.0);
    QCOMPARE(susp->corner(Corner::RL).box->bar()->height(), 55.0);
    QCOMPARE(susp->corner(Corner::RR).box->bar()->height(), 5.5);
    QVERIFY(susp->corner(Corner::RR).cross->isVisible());
    QVERIFY(!susp->corner(Corner::RL).cross->isVisible());
    // Repaired: the cross goes again.
    r.dmgSuspensionRR = 0;
    // The record alone changes nothing on screen; this call has to hide the cross that the
    // previous one showed.
    susp->update(r);
    QVERIFY(!susp->corner(Corner::RR).cross->isVisible());
}

void TestUIControlSuspension::setGapKeepsPartsOnTheirCorners()
{
    StatusTestKit kit;
    // The control's own position must not enter the parts' positions, which is why the expected
    // points below leave out 210 and 110.
    auto* susp = new UIControl_Suspension(kit.shell, kit.layer, 210, 110);
    susp->setGap(60, 55);
    for (Corner c : carstatus::kCorners) {
        const auto& p = susp->corner(c);
        const QPointF at(carstatus::xSign(c) * 60, carstatus::ySign(c) * 55);
        QCOMPARE(p.box->box()->pos(), at);
        // The bar's reference point is 54 below the middle of its box and has to move along with
        // it when the gap changes.
        QCOMPARE(p.box->bar()->pos(), at + QPointF(0, 54));
        QCOMPARE(p.shock->pos(), at);
        QCOMPARE(p.cross->pos(), at);
    }
}

void TestUIControlSuspension::renders()
{
    StatusTestKit kit;
    auto* susp = new UIControl_Suspension(kit.shell, kit.layer);
    TelemetryRecord& r = kit.record;
    r.dmgSuspensionFL = 0, r.dmgSuspensionFR = 18, r.dmgSuspensionRL = 45, r.dmgSuspensionRR = 93;
    susp->update(r);
    const RenderShot shot = kit.writePng(susp, "UIControl_Suspension");
    QVERIFY(!shot.image.isNull());
    // A box's bar stands as high as what is left: the sound front left full to its top in the
    // plain bar colour; the wrecked rear right red, its bar a sliver at the foot.
    const auto part = [&](Corner c, double from, double to) {
        const QRectF b = susp->corner(c).box->box()->sceneBoundingRect();
        // from and to are fractions of the box's height, counted from the top. Four units are left
        // off at each side so that the box's edges do not enter the mean.
        return QRectF(b.left() + 4, b.top() + b.height() * from, b.width() - 8, b.height() * (to - from));
    };
    const QColor flTop = shot.mean(part(Corner::FL, 0.05, 0.2));
    // The sound corner is white at low opacity on black, so red and blue must be nearly equal and
    // not quite dark.
    QVERIFY2(flTop.red() > 20 && std::abs(flTop.red() - flTop.blue()) < 12, qPrintable(flTop.name()));
    // With 7 of 100 left the bar fills about the lowest 7 percent, so the strip from 0.955 to
    // 0.985 lies within it and the strip near the top shows only the tinted box.
    const QColor rrTop = shot.mean(part(Corner::RR, 0.05, 0.2)), rrFoot = shot.mean(part(Corner::RR, 0.955, 0.985));
    QVERIFY2(rrTop.red() > rrTop.green() + 25 && rrTop.red() < 150, qPrintable(rrTop.name()));
    QVERIFY2(rrFoot.red() > 200 && rrFoot.green() < 80, qPrintable(rrFoot.name()));
    // The rear left, about half left, in a warning colour above its bar and the bar's colour below.
    const QColor rlFoot = shot.mean(part(Corner::RL, 0.8, 0.95));
    QVERIFY2(rlFoot.red() > 200 && rlFoot.blue() < 100, qPrintable(rlFoot.name()));
    const QColor rlTop = shot.mean(part(Corner::RL, 0.05, 0.2));
    // Above the bar there is only the 0.3 tint, so this strip must be clearly darker than the
    // foot, where red is over 200.
    QVERIFY2(rlTop.red() < 160, qPrintable(rlTop.name()));
}

QTEST_MAIN(TestUIControlSuspension)
#include "test_UIControl_Suspension.moc"
