/*
 * Exercises the tyre control by building it on a fresh StatusTestKit, feeding it a telemetry
 * record through update() and reading back the parts of each corner. A corner is a tinted wheel, a
 * solid overlay on top of it whose mask slides down with wear, and two texts. The table-driven
 * tests change one input at a time, so a failure points at the colour band, the mask or the
 * pressure text. Options, range and gap are set on the control after it is built, and those that
 * affect readings are set before the update under test. The last test draws the control and checks
 * pixels instead of properties.
 */
#include "StatusTestKit.h"
#include "controls/UIControl_Tires.h"

using carstatus::Corner;

namespace {
// The three band colours. The opacity argument is there because the control uses one hue at two
// strengths: solid on the overlay and the temperature text, half on the wheel.
QColor lightBlueC(double a = 1) { return rgbaOf(0.5, 0.8, 1, a); }
QColor greenC(double a = 1) { return rgbaOf(0, 1, 0, a); }
QColor redC(double a = 1) { return rgbaOf(1, 0, 0, a); }

// Gives the four corners the same readings, so a test can loop over them with one expected value.
// It cannot reveal swapped corners; eachCornerReadsItsOwnFields does that with different numbers.
void setAllCorners(TelemetryRecord& r, double temp, double wear, double kPa)
{
    r.flTemp = r.frTemp = r.rlTemp = r.rrTemp = temp;
    r.flWear = r.frWear = r.rlWear = r.rrWear = wear;
    r.flKPA = r.frKPA = r.rlKPA = r.rrKPA = kPa;
}
} // namespace

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once per row.
// Each call builds its own kit, so nothing carries over from one row to the next.
class TestUIControlTires : public QObject {
    Q_OBJECT
private slots:
    void missingParentThrows();
    void startsGreenUntintedAndDashed();
    void colourByTemperature_data();
    void colourByTemperature();
    void maskFollowsWear_data();
    void maskFollowsWear();
    void pressureInUsersUnit_data();
    void pressureInUsersUnit();
    void eachCornerReadsItsOwnFields();
    void hiddenTextsStayHiddenAndDashed();
    void pressureTextsFitUnderTheWheel();
    void setGapMovesCornersAndChassis();
    void renders();
};

// A null parent layer must be refused in the constructor with std::invalid_argument, before a
// half-built control can exist.
void TestUIControlTires::missingParentThrows()
{
    StatusTestKit kit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_Tires(kit.shell, nullptr));
}

// Pins the state between construction and the first update: dashes for readings, no wear, and the
// default gap of 70 in both directions.
void TestUIControlTires::startsGreenUntintedAndDashed()
{
    StatusTestKit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer);
    for (Corner c : carstatus::kCorners) {
        const auto& p = tires->corner(c);
        QCOMPARE(p.wheel->name(), QString("tyre.png"));
        QCOMPARE(p.wheel->frame(), 2);
        QCOMPARE(p.wheel->width(), 128.0);
        // White leaves the wheel picture untinted until a reading arrives, while the overlay
        // already starts in the solid in-range green.
        QCOMPARE(p.wheel->fillColor(), rgbaOf(1, 1, 1));
        QCOMPARE(p.overlay->fillColor(), greenC());
        QVERIFY(p.overlay->hasMask());
        QCOMPARE(p.overlay->maskY(), 0.0);
        QCOMPARE(p.temperature->text(), QString("--"));
        QCOMPARE(p.temperature->fontSize(), 40.0);
        QCOMPARE(p.temperature->fillColor(), rgbaOf(0.78, 0.78, 0.78));
        QCOMPARE(p.pressure->text(), QString("--"));
        QCOMPARE(p.pressure->fontSize(), 28.0);
        // Right-hand corners reuse the same picture flipped by a negative x scale. Wheel and
        // overlay must flip together, or the solid copy would not line up with the wheel beneath
        // it.
        const double mirror = carstatus::isRightHand(c) ? -1 : 1;
        QCOMPARE(p.wheel->xScale(), mirror);
        QCOMPARE(p.overlay->xScale(), mirror);
        // The signs place a corner in its quadrant, so rear right sits at (70, 70). The texts hang
        // off the wheel's centre, 84 above and 80 below, and so have to move whenever the wheel
        // does.
        QCOMPARE(p.wheel->pos(), QPointF(carstatus::xSign(c) * 70, carstatus::ySign(c) * 70));
        QCOMPARE(p.temperature->pos(), p.wheel->pos() + QPointF(0, -84));
        QCOMPARE(p.pressure->pos(), p.wheel->pos() + QPointF(0, 80));
    }
    // The spine joins the two axles, so its height is twice the y gap: 2 x 70 = 140.
    QCOMPARE(tires->spine()->height(), 140.0);
    QCOMPARE(tires->spine()->width(), 12.0);
    // An axle is 66 shorter than the distance between the wheel centres: 2 x 70 - 66 = 74. The
    // setGap test checks the same rule with a gap of 90.
    QCOMPARE(tires->axle(0)->width(), 74.0);
    QCOMPARE(tires->axle(0)->pos(), QPointF(0, -70));
    QCOMPARE(tires->axle(1)->pos(), QPointF(0, 70));
    QCOMPARE(tires->hub(1)->radius(), 16.0);
    QVERIFY(!tires->usesBar());
    QCOMPARE(tires->wearMultiplier(), 1.0);
}

// Both limits belong to the range: 70 and 110 are green, 69 is cold and 111 is hot. The 110.5 row
// shows that the comparison uses the unrounded value and that the text keeps its fraction. The
// Fahrenheit rows use limits equal to 70 and 110 Celsius, with temperatures already in that unit,
// so no conversion is expected.
void TestUIControlTires::colourByTemperature_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("temp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("band"); // 0 cold, 1 in range, 2 hot

    QTest::newRow("C 69 cold") << 70.0 << 110.0 << 69.0 << "69" << 0;
    QTest::newRow("C 70 in range") << 70.0 << 110.0 << 70.0 << "70" << 1;
    QTest::newRow("C 71 in range") << 70.0 << 110.0 << 71.0 << "71" << 1;
    QTest::newRow("C 109 in range") << 70.0 << 110.0 << 109.0 << "109" << 1;
    QTest::newRow("C 110 in range") << 70.0 << 110.0 << 110.0 << "110" << 1;
    QTest::newRow("C 111 hot") << 70.0 << 110.0 << 111.0 << "111" << 2;
    QTest::newRow("C 110.5 hot") << 70.0 << 110.0 << 110.5 << "110.5" << 2;
    QTest::newRow("F 157 cold") << 158.0 << 230.0 << 157.0 << "157" << 0;
    QTest::newRow("F 158 in range") << 158.0 << 230.0 << 158.0 << "158" << 1;
    QTest::newRow("F 230 in range") << 158.0 << 230.0 << 230.0 << "230" << 1;
    QTest::newRow("F 231 hot") << 158.0 << 230.0 << 231.0 << "231" << 2;
}

void TestUIControlTires::colourByTemperature()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, temp);
    QFETCH(QString, text);
    QFETCH(int, band);
    StatusTestKit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer);
    // The unit passed here ends in a letter, yet the text checked below ends in the bare degree
    // sign.
    tires->setTireTempRange(low, high, kit.shell.degreeSymbol + "F");
    // Wear and pressure stay fixed, so a colour difference between rows can come from the
    // temperature alone.
    setAllCorners(kit.record, temp, 0, 180);
    tires->update(kit.record);

    const QColor opaque = band == 0 ? lightBlueC() : band == 1 ? greenC() : redC();
    const QColor half = band == 0 ? lightBlueC(0.5) : band == 1 ? greenC(0.5) : redC(0.5);
    for (Corner c : carstatus::kCorners) {
        const auto& p = tires->corner(c);
        QCOMPARE(p.wheel->fillColor(), half);
        QCOMPARE(p.overlay->fillColor(), opaque);
        QCOMPARE(p.temperature->fillColor(), opaque);
        QCOMPARE(p.temperature->text(), text + QString::fromUtf8("\u00B0")); // no unit letter
        QCOMPARE(p.pressure->fillColor(), rgbaOf(0.78, 0.78, 0.78));    // grey throughout
    }
}

// The mask offset is the worn share of 128: 25 percent gives 0.25 x 128 = 32. Wear is held between
// 0 and 100. Half wear doubles the reading before that limit applies, so 25 gives 64, and 60
// becomes 120, is cut to 100 and gives 128.
void TestUIControlTires::maskFollowsWear_data()
{
    QTest::addColumn<double>("wear");
    QTest::addColumn<bool>("halfWear");
    QTest::addColumn<double>("maskY");
    QTest::newRow("0") << 0.0 << false << 0.0;
    QTest::newRow("25") << 25.0 << false << 32.0;
    QTest::newRow("50") << 50.0 << false << 64.0;
    QTest::newRow("100: the whole wheel") << 100.0 << false << 128.0;
    QTest::newRow("-5 counts as 0") << -5.0 << false << 0.0;
    QTest::newRow("120 counts as 100") << 120.0 << false << 128.0;
    QTest::newRow("half wear 25 shows 50") << 25.0 << true << 64.0;
    QTest::newRow("half wear 50 is fully worn") << 50.0 << true << 128.0;
    QTest::newRow("half wear 60 is fully worn") << 60.0 << true << 128.0;
}

void TestUIControlTires::maskFollowsWear()
{
    QFETCH(double, wear);
    QFETCH(bool, halfWear);
    QFETCH(double, maskY);
    StatusTestKit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer);
    // The third option turns on half wear. It is set before update() because the offset is worked
    // out from the reading there.
    tires->setOptions(false, false, halfWear);
    setAllCorners(kit.record, 90, wear, 180);
    tires->update(kit.record);
    for (Corner c : carstatus::kCorners) {
        QCOMPARE(tires->corner(c).overlay->maskY(), maskY);
        // Wear moves the mask vertically; a sideways shift would cut into the side of the tyre.
        QCOMPARE(tires->corner(c).overlay->maskX(), 0.0);
    }
}

void TestUIControlTires::pressureInUsersUnit_data()
{
    QTest::addColumn<bool>("useBar");
    QTest::addColumn<double>("kPa");
    QTest::addColumn<QString>("text");
    QTest::newRow("180 bar") << true << 180.0 << "1.80 Bar";
    QTest::newRow("180 psi, truncated") << false << 180.0 << "26 Psi";
    QTest::newRow("0 bar") << true << 0.0 << "0.00 Bar";
    QTest::newRow("0 psi") << false << 0.0 << "0 Psi";
    QTest::newRow("206.84 psi just under 30") << false << 206.84 << "29 Psi";
    QTest::newRow("206.85 psi reaches 30") << false << 206.85 << "30 Psi";
    QTest::newRow("250 bar") << true << 250.0 << "2.50 Bar";
}

void TestUIControlTires::pressureInUsersUnit()
{
    QFETCH(bool, useBar);
    QFETCH(double, kPa);
    QFETCH(QString, text);
    StatusTestKit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer);
    tires->setOptions(true, useBar, false); // degrees F changes nothing shown
    setAllCorners(kit.record, 90, 0, kPa);
    tires->update(kit.record);
    for (Corner c : carstatus::kCorners)
        QCOMPARE(tires->corner(c).pressure->text(), text);
}

// Every corner gets different numbers, so a field read for the wrong corner changes a result. The
// masks are the wear share of 128, 10 percent giving 12.8, and the pressures are cut to whole psi,
// 190 kPa being about 27.56 and showing 27.
void TestUIControlTires::eachCornerReadsItsOwnFields()
{
    StatusTestKit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer);
    TelemetryRecord& r = kit.record;
    r.flTemp = 60, r.frTemp = 80, r.rlTemp = 100, r.rrTemp = 120;
    r.flWear = 10, r.frWear = 20, r.rlWear = 30, r.rrWear = 40;
    r.flKPA = 150, r.frKPA = 160, r.rlKPA = 170, r.rrKPA = 190;
    tires->update(r);
    const QString deg = kit.shell.degreeSymbol;
    QCOMPARE(tires->corner(Corner::FL).temperature->text(), "60" + deg);
    QCOMPARE(tires->corner(Corner::FR).temperature->text(), "80" + deg);
    QCOMPARE(tires->corner(Corner::RL).temperature->text(), "100" + deg);
    QCOMPARE(tires->corner(Corner::RR).temperature->text(), "120" + deg);
    QCOMPARE(tires->corner(Corner::FL).overlay->maskY(), 12.8);
    QCOMPARE(tires->corner(Corner::FR).overlay->maskY(), 25.6);
    QCOMPARE(tires->corner(Corner::RL).overlay->maskY(), 38.4);
    QCOMPARE(tires->corner(Corner::RR).overlay->maskY(), 51.2);
    QCOMPARE(tires->corner(Corner::FL).pressure->text(), QString("21 Psi"));
    QCOMPARE(tires->corner(Corner::FR).pressure->text(), QString("23 Psi"));
    QCOMPARE(tires->corner(Corner::RL).pressure->text(), QString("24 Psi"));
    QCOMPARE(tires->corner(Corner::RR).pressure->text(), QString("27 Psi"));
    // No range was set here, so these two lines also pin the default limits loosely: 60 must fall
    // below the lower one and 120 above the upper one.
    QCOMPARE(tires->corner(Corner::FL).overlay->fillColor(), lightBlueC());
    QCOMPARE(tires->corner(Corner::RR).overlay->fillColor(), redC());
}

void TestUIControlTires::hiddenTextsStayHiddenAndDashed()
{
    StatusTestKit kit;
    // The fourth argument hides the texts. They still exist and can be read through corner(), but
    // update() must leave their dashes and grey alone, even with a hot reading.
    auto* tires = new UIControl_Tires(kit.shell, kit.layer, true);
    setAllCorners(kit.record, 120, 40, 180);
    tires->update(kit.record);
    for (Corner c : carstatus::kCorners) {
        const auto& p = tires->corner(c);
        QVERIFY(!p.temperature->isVisible());
        QVERIFY(!p.pressure->isVisible());
        QCOMPARE(p.temperature->text(), QString("--"));
        QCOMPARE(p.pressure->text(), QString("--"));
        QCOMPARE(p.temperature->fillColor(), rgbaOf(0.78, 0.78, 0.78));
        // Wheels and overlays still change.
        QCOMPARE(p.overlay->fillColor(), redC());
        QCOMPARE(p.wheel->fillColor(), redC(0.5));
        QCOMPARE(p.overlay->maskY(), 51.2);
    }
}

// The pressure text is squeezed to fit 100 units by the width of the widest reading, not of the
// text it holds. The scale is therefore right while the text is still dashes, and does not jump as
// readings change. A reading 125 wide would give 100 / 125 = 0.8.
void TestUIControlTires::pressureTextsFitUnderTheWheel()
{
    StatusTestKit kit;
    kit.shell.FONT_NUMERIC = "fonts/DejaVuSans-Bold.ttf";
    auto* tires = new UIControl_Tires(kit.shell, kit.layer);
    // The probe must use the same font and the size 28 of the pressure text, or its width would
    // say nothing about the control's scale.
    auto* probe = new plat::Text(kit.assets, "9.99 Bar", kit.shell.FONT_NUMERIC, 28, kit.layer);
    const double wide = probe->textWidth();
    const double expected = wide > 100 ? 100 / wide : 1;
    for (Corner c : carstatus::kCorners) {
        QCOMPARE(tires->corner(c).pressure->xScale(), expected);
        QCOMPARE(tires->corner(c).pressure->text(), QString("--"));
    }
    QVERIFY(wide * expected <= 100.0001);
}

// Moves the whole layout after construction. Anything left at the old gap, such as an overlay or a
// hub, would come apart from its wheel.
void TestUIControlTires::setGapMovesCornersAndChassis()
{
    StatusTestKit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer);
    tires->setGap(90, 110);
    for (Corner c : carstatus::kCorners) {
        const auto& p = tires->corner(c);
        const QPointF at(carstatus::xSign(c) * 90, carstatus::ySign(c) * 110);
        QCOMPARE(p.wheel->pos(), at);
        QCOMPARE(p.overlay->pos(), at);
        QCOMPARE(p.temperature->pos(), at + QPointF(0, -84));
        QCOMPARE(p.pressure->pos(), at + QPointF(0, 80));
    }
    QCOMPARE(tires->axle(0)->width(), 114.0);
    QCOMPARE(tires->axle(1)->width(), 114.0);
    QCOMPARE(tires->axle(0)->pos(), QPointF(0, -110));
    QCOMPARE(tires->axle(1)->pos(), QPointF(0, 110));
    QCOMPARE(tires->hub(0)->pos(), QPointF(0, -110));
    QCOMPARE(tires->spine()->height(), 220.0);

    // The x gap given to the constructor must not disturb the y gap, which keeps its own default
    // when left out.
    auto* custom = new UIControl_Tires(kit.shell, kit.layer, false, 50);
    QCOMPARE(custom->corner(Corner::RR).wheel->pos(), QPointF(50, 70)); // absent y gap stays 70
}

void TestUIControlTires::renders()
{
    StatusTestKit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer, false, 90, 110);
    TelemetryRecord& r = kit.record;
    // With the default range, front left falls in the green band, rear left is cold and rear right
    // is hot. Their wear of 12, 60 and 88 puts the solid edge at clearly different heights.
    r.flTemp = 86, r.frTemp = 94, r.rlTemp = 64, r.rrTemp = 117;
    r.flWear = 12, r.frWear = 35, r.rlWear = 60, r.rrWear = 88;
    r.flKPA = 182, r.frKPA = 179, r.rlKPA = 171, r.rrKPA = 176;
    tires->update(r);
    const RenderShot shot = kit.writePng(tires, "UIControl_Tires");
    QVERIFY(!shot.image.isNull());
    // Wear shows as the solid copy slid down its tyre: at half height the lightly worn front
    // left is the full green of its band, the worn-out rear right only its faded red.
    const auto band = [&](Corner c, double from, double to) {
        // Cuts a strip from the middle 40 percent of the wheel's width, which keeps the tyre's
        // edges out of the count. The two fractions run from the top of the wheel, so 0.45 to 0.55
        // is a thin strip across its middle.
        const QRectF w = tires->corner(c).wheel->sceneBoundingRect();
        return QRectF(w.left() + w.width() * 0.3, w.top() + w.height() * from, w.width() * 0.4, w.height() * (to - from));
    };
    QVERIFY2(shot.share(band(Corner::FL, 0.45, 0.55), QColor(0, 255, 0), 60) > 0.5, "front left: green, unworn");
    QVERIFY2(shot.share(band(Corner::RR, 0.45, 0.55), QColor(255, 0, 0), 60) < 0.1, "rear right: worn there");
    // At 88 percent wear the solid copy starts 0.88 of the way down, so this strip lies within the
    // small part still solid. The strip at half height above lies in the faded part.
    QVERIFY2(shot.share(band(Corner::RR, 0.945, 0.955), QColor(255, 0, 0), 60) > 0.3, "rear right: red at its foot");
    // At 60 percent wear the solid edge is at 0.6: the strip from 0.8 to 0.9 must be solid blue,
    // and the one at half height must not be.
    QVERIFY2(shot.share(band(Corner::RL, 0.8, 0.9), plat::rgba(0.5, 0.8, 1), 60) > 0.5, "rear left: cold blue below");
    QVERIFY2(shot.share(band(Corner::RL, 0.45, 0.55), plat::rgba(0.5, 0.8, 1), 60) < 0.1, "rear left: worn above");
    // The temperature and pressure texts are drawn where they stand.
    QVERIFY(shot.spread(tires->corner(Corner::FR).temperature->sceneBoundingRect()) > 100);
    QVERIFY(shot.spread(tires->corner(Corner::FR).pressure->sceneBoundingRect()) > 100);

    // Draws the variant without texts at half scale, to be looked at in the written picture. No
    // pixels are checked here.
    auto* small = new UIControl_Tires(kit.shell, kit.layer, true);
    small->setScale(0.5);
    small->update(r);
    kit.writePng(small, "UIControl_Tires_halfsize_notext");
}

// Supplies main(). The class is declared in a .cpp file, so its generated meta-object code has to
// be included below it, or the test slots would not link.
QTEST_MAIN(TestUIControlTires)
#include "test_UIControl_Tires.moc"
