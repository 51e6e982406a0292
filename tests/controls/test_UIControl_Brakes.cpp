/*
 * Drives a four-corner brake display with telemetry records and reads back what its parts show.
 * The tests of live values put the display on the layer of a fresh StatusTestKit, fill kit.record,
 * call update and then look at each corner's box, bar, disc and text through corner(). Damage sets
 * the bar's height and the colours of box and bar, while temperature sets the disc's tint and the
 * text. The last test renders the scene to an image and samples colours from it, so update has to
 * run before the picture is taken.
 */
#include "StatusTestKit.h"
#include "controls/UIControl_Brakes.h"

using carstatus::Corner;

namespace {
// Equal values on the four corners let one data row be checked in a loop. That can't reveal a
// corner reading another one's field, which eachCornerReadsItsOwnFields covers.
void setAllCorners(TelemetryRecord& r, double temp, double damage)
{
    r.flBrakeTemp = r.frBrakeTemp = r.rlBrakeTemp = r.rrBrakeTemp = temp;
    r.dmgBrakeFL = r.dmgBrakeFR = r.dmgBrakeRL = r.dmgBrakeRR = damage;
}
} // namespace

class TestUIControlBrakes : public QObject {
    Q_OBJECT
private slots:
    void missingParentThrows();
    void startsFullBlackAndBlue();
    void boxByBrakeRemaining_data();
    void boxByBrakeRemaining();
    void discByTemperature_data();
    void discByTemperature();
    void eachCornerReadsItsOwnFields();
    void setGapKeepsPartsOnTheirCorners();
    void renders();
};

void TestUIControlBrakes::missingParentThrows()
{
    StatusTestKit kit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_Brakes(kit.shell, nullptr));
}

void TestUIControlBrakes::startsFullBlackAndBlue()
{
    StatusTestKit kit;
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer);
    for (Corner c : carstatus::kCorners) {
        const auto& p = brakes->corner(c);
        // With no gap given, corners lie 70 from the centre on both axes. y grows downwards, so
        // the front corners have the negative sign.
        const QPointF at(carstatus::xSign(c) * 70, carstatus::ySign(c) * 70);
        QCOMPARE(p.box->box()->pos(), at);
        QCOMPARE(p.box->box()->width(), 120.0);
        QCOMPARE(p.box->box()->height(), 110.0);
        QCOMPARE(p.box->box()->fillColor(), rgbaOf(0, 0, 0));
        QCOMPARE(p.box->box()->strokeColor(), rgbaOf(0.2, 0.2, 0.2));
        // The bar is positioned 54 below the box centre, one unit short of the box's bottom edge
        // at 55. It starts 108 high, whereas after an update a full bar measures 110.
        QCOMPARE(p.box->bar()->pos(), at + QPointF(0, 54));
        QCOMPARE(p.box->bar()->width(), 118.0);
        QCOMPARE(p.box->bar()->height(), 108.0);
        QCOMPARE(p.box->bar()->fillColor(), rgbaOf(1, 1, 1, 0.12));
        QCOMPARE(p.disc->name(), QString("brakedisc.png"));
        QCOMPARE(p.disc->pos(), at + QPointF(0, 8));
        // The starting tint matches none of the three temperature bands, so a corner still waiting
        // for data can be told from an updated one.
        QCOMPARE(p.disc->fillColor(), rgbaOf(0.65, 0.65, 1));
        QCOMPARE(p.disc->xScale(), carstatus::isRightHand(c) ? -1.0 : 1.0);
        QCOMPARE(p.temperature->text(), QString("--"));
        QCOMPARE(p.temperature->pos(), at + QPointF(0, 8 - 44));
        QCOMPARE(p.temperature->boxWidth(), 100.0);
        QCOMPARE(p.temperature->fontSize(), 24.0);
        QCOMPARE(p.temperature->fillColor(), rgbaOf(1, 1, 1));
    }
}

// Remaining brake is 100 minus damage, rounded down and held within 0 to 100. From 65 up the
// corner is plain, from 25 to 64 yellow and below 25 red. Damage 35 leaves 65 and stays plain; 36
// leaves 64 and turns yellow.
void TestUIControlBrakes::boxByBrakeRemaining_data()
{
    QTest::addColumn<double>("damage");
    QTest::addColumn<int>("left");
    QTest::addColumn<QColor>("boxFill");
    QTest::addColumn<QColor>("barFill");
    const QColor black = rgbaOf(0, 0, 0), white = rgbaOf(1, 1, 1, 0.12);
    const QColor yBox = rgbaOf(1, 0.94, 0.2, 0.3), yBar = rgbaOf(1, 0.94, 0.2);
    const QColor rBox = rgbaOf(1, 0, 0, 0.3), rBar = rgbaOf(1, 0, 0);
    QTest::newRow("0: 100 white") << 0.0 << 100 << black << white;
    QTest::newRow("34: 66 white") << 34.0 << 66 << black << white;
    QTest::newRow("35: 65 white") << 35.0 << 65 << black << white;
    QTest::newRow("36: 64 yellow") << 36.0 << 64 << yBox << yBar;
    QTest::newRow("74: 26 yellow") << 74.0 << 26 << yBox << yBar;
    QTest::newRow("75: 25 yellow") << 75.0 << 25 << yBox << yBar;
    QTest::newRow("76: 24 red") << 76.0 << 24 << rBox << rBar;
    // Rounding to the nearest whole number would give 90 here.
    QTest::newRow("10.5: floor(89.5) = 89") << 10.5 << 89 << black << white;
    // Unclamped, damage of -5 would leave 105, and the 130 below would leave -30.
    QTest::newRow("-5: 100") << -5.0 << 100 << black << white;
    QTest::newRow("130: 0") << 130.0 << 0 << rBox << rBar;
}

void TestUIControlBrakes::boxByBrakeRemaining()
{
    QFETCH(double, damage);
    QFETCH(int, left);
    QFETCH(QColor, boxFill);
    QFETCH(QColor, barFill);
    StatusTestKit kit;
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer);
    setAllCorners(kit.record, 450, damage);
    brakes->update(kit.record);
    for (Corner c : carstatus::kCorners) {
        const auto& p = brakes->corner(c);
        // The divisor is 100.0 because left is an int, and left / 100 would give 0 for anything
        // under 100. With 64 left the bar is 0.64 * 110 = 70.4 high.
        QCOMPARE(p.box->bar()->height(), left / 100.0 * 110);
        QCOMPARE(p.box->box()->fillColor(), boxFill);
        QCOMPARE(p.box->bar()->fillColor(), barFill);
    }
}

void TestUIControlBrakes::discByTemperature_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("temp");
    QTest::addColumn<QColor>("tint");
    const QColor blue = rgbaOf(0.5, 0.8, 1), green = rgbaOf(0, 1, 0), pink = rgbaOf(1, 0.65, 0.65);
    // Both limits belong to the green band: blue needs a value under low, pink one over high.
    QTest::newRow("C 299 light blue") << 300.0 << 600.0 << 299.0 << blue;
    QTest::newRow("C 300 green") << 300.0 << 600.0 << 300.0 << green;
    QTest::newRow("C 301 green") << 300.0 << 600.0 << 301.0 << green;
    QTest::newRow("C 599 green") << 300.0 << 600.0 << 599.0 << green;
    QTest::newRow("C 600 green") << 300.0 << 600.0 << 600.0 << green;
    QTest::newRow("C 601 pink") << 300.0 << 600.0 << 601.0 << pink;
    // The same limits in Fahrenheit: 300 * 9 / 5 + 32 = 572 and 600 * 9 / 5 + 32 = 1112.
    QTest::newRow("F 571 light blue") << 572.0 << 1112.0 << 571.0 << blue;
    QTest::newRow("F 572 green") << 572.0 << 1112.0 << 572.0 << green;
    QTest::newRow("F 1112 green") << 572.0 << 1112.0 << 1112.0 << green;
    QTest::newRow("F 1113 pink") << 572.0 << 1112.0 << 1113.0 << pink;
}

void TestUIControlBrakes::discByTemperature()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, temp);
    QFETCH(QColor, tint);
    StatusTestKit kit;
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer);
    brakes->setOptions(true, true, true); // changes nothing shown
    // The band follows from the numbers alone, so the Fahrenheit rows can pass the same unit
    // string. The text shown ends in the degree sign, with no letter after it.
    brakes->setBrakeTempRange(low, high, kit.shell.degreeSymbol + "C");
    setAllCorners(kit.record, temp, 0);
    brakes->update(kit.record);
    for (Corner c : carstatus::kCorners) {
        const auto& p = brakes->corner(c);
        QCOMPARE(p.disc->fillColor(), tint);
        QCOMPARE(p.temperature->text(), QString::number(temp) + kit.shell.degreeSymbol);
        QCOMPARE(p.temperature->fillColor(), rgbaOf(1, 1, 1)); // stays white
    }
}

void TestUIControlBrakes::eachCornerReadsItsOwnFields()
{
    StatusTestKit kit;
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer);
    TelemetryRecord& r = kit.record;
    // Different values per corner make a swapped field visible. The bar heights follow from the
    // damage: 50 leaves 50% of 110, which is 55; 80 leaves 20%, which is 22; 10 leaves 90%, which
    // is 99.
    r.flBrakeTemp = 250, r.frBrakeTemp = 400, r.rlBrakeTemp = 650, r.rrBrakeTemp = 500;
    r.dmgBrakeFL = 0, r.dmgBrakeFR = 50, r.dmgBrakeRL = 80, r.dmgBrakeRR = 10;
    brakes->update(r);
    QCOMPARE(brakes->corner(Corner::FL).temperature->text(), "250" + kit.shell.degreeSymbol);
    QCOMPARE(brakes->corner(Corner::FR).temperature->text(), "400" + kit.shell.degreeSymbol);
    QCOMPARE(brakes->corner(Corner::RL).disc->fillColor(), rgbaOf(1, 0.65, 0.65));
    QCOMPARE(brakes->corner(Corner::RR).temperature->text(), "500" + kit.shell.degreeSymbol);
    QCOMPARE(brakes->corner(Corner::FL).box->bar()->height(), 110.0);
    QCOMPARE(brakes->corner(Corner::FR).box->bar()->height(), 55.0);
    QCOMPARE(brakes->corner(Corner::RL).box->bar()->height(), 22.0);
    QCOMPARE(brakes->corner(Corner::RR).box->bar()->height(), 99.0);
}

void TestUIControlBrakes::setGapKeepsPartsOnTheirCorners()
{
    StatusTestKit kit;
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer, 210, 110);
    QCOMPARE(brakes->corner(Corner::RR).box->box()->pos(), QPointF(210, 110));
    // setGap takes distances from the centre, not a change to the current ones: after 210 and 110,
    // the corners land at exactly 60 and 55.
    brakes->setGap(60, 55);
    for (Corner c : carstatus::kCorners) {
        const auto& p = brakes->corner(c);
        const QPointF at(carstatus::xSign(c) * 60, carstatus::ySign(c) * 55);
        // The parts keep the offsets they had at construction. A part that setGap forgot would
        // stay behind at the old gap.
        QCOMPARE(p.box->box()->pos(), at);
        QCOMPARE(p.box->bar()->pos(), at + QPointF(0, 54));
        QCOMPARE(p.disc->pos(), at + QPointF(0, 8));
        QCOMPARE(p.temperature->pos(), at + QPointF(0, -36));
    }
    // The front and rear boxes, 110 high, touch at y = 0.
    const auto& front = brakes->corner(Corner::FL).box->box();
    const auto& rear = brakes->corner(Corner::RL).box->box();
    QCOMPARE(front->y() + front->height() / 2, 0.0);
    QCOMPARE(rear->y() - rear->height() / 2, 0.0);
}

void TestUIControlBrakes::renders()
{
    StatusTestKit kit;
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer);
    TelemetryRecord& r = kit.record;
    // These values spread the corners over the bands: 268 is cold and 633 hot, while damage 4, 48
    // and 81 leaves 96, 52 and 19, for plain, yellow and red.
    r.flBrakeTemp = 412, r.frBrakeTemp = 455, r.rlBrakeTemp = 268, r.rrBrakeTemp = 633;
    r.dmgBrakeFL = 4, r.dmgBrakeFR = 12, r.dmgBrakeRL = 48, r.dmgBrakeRR = 81;
    brakes->update(r);
    const RenderShot shot = kit.writePng(brakes, "UIControl_Brakes");
    QVERIFY(!shot.image.isNull());
    // Each disc in its band's tint: in range pale green, cold light blue, hot pink.
    const auto disc = [&](Corner c) {
        // Cutting 30% from each side keeps the middle 40% of the disc, so the box around it
        // doesn't dilute the mean.
        const QRectF d = brakes->corner(c).disc->sceneBoundingRect();
        return shot.mean(d.adjusted(d.width() * 0.3, d.height() * 0.3, -d.width() * 0.3, -d.height() * 0.3));
    };
    const QColor fl = disc(Corner::FL), rl = disc(Corner::RL), rr = disc(Corner::RR);
    // The tint is blended with the disc picture, so channels are compared by a margin instead of
    // expecting an exact colour.
    QVERIFY2(fl.green() > fl.red() + 20 && fl.green() > fl.blue() + 20, qPrintable(fl.name()));
    QVERIFY2(rl.blue() > rl.red() + 30, qPrintable(rl.name()));
    QVERIFY2(rr.red() > rr.green() + 20 && rr.red() > rr.blue() + 20, qPrintable(rr.name()));
    // The damage boxes: the badly damaged rear right in red, the rear left in yellow, the
    // front left plain.
    const auto box = [&](Corner c) { return shot.mean(brakes->corner(c).box->box()->sceneBoundingRect()); };
    const QColor boxRR = box(Corner::RR), boxRL = box(Corner::RL), boxFL = box(Corner::FL);
    QVERIFY2(boxRR.red() > boxRR.green() + 25, qPrintable(boxRR.name()));
    QVERIFY2(boxRL.red() > boxRL.blue() + 25 && boxRL.green() > boxRL.blue() + 25, qPrintable(boxRL.name()));
    QVERIFY2(std::abs(boxFL.red() - boxFL.blue()) < 15, qPrintable(boxFL.name()));
    QVERIFY(shot.spread(brakes->corner(Corner::RR).temperature->sceneBoundingRect()) > 100);
}

// The class is declared in a .cpp file, so its moc output has to be included after it for Q_OBJECT
// to link. QTEST_MAIN supplies main().
QTEST_MAIN(TestUIControlBrakes)
#include "test_UIControl_Brakes.moc"
