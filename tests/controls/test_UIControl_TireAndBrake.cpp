/*
 * Checks a panel that draws one wheel corner from a TelemetryRecord: tyre temperature and
 * pressure, brake temperature, and bars for tyre wear, brake and suspension. The tests build a
 * StatusTestKit, create panels under its layer or a group, fill the kit's record, pass it to
 * update() and read the child items back. Position, text and colour checks compare exact values,
 * while renders() samples the drawn picture and the last test searches for texts that overlap. The
 * second argument of update() decides whether the tyre texts and the pressure layout follow that
 * record; the bars and the brake follow either way.
 */
#include "StatusTestKit.h"
#include "controls/RefreshTick.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_TireAndBrake.h"
#include "platform/Overlap.h"

using carstatus::Corner;

namespace {
// The expected colours are written out here as 0 to 1 components, so a change of a shade in the
// panel shows up as a failing comparison. The tyre text is checked against the strong green and
// red, the brake text and disc against the pale green and pink; light blue serves both.
QColor lightBlueC() { return rgbaOf(0.5, 0.8, 1); }
QColor greenC() { return rgbaOf(0, 1, 0); }
QColor redC() { return rgbaOf(1, 0, 0); }
QColor pinkC() { return rgbaOf(1, 0.65, 0.65); }
QColor paleGreenC() { return rgbaOf(0.65, 1, 0.65); }
QColor yellowC() { return rgbaOf(1, 0.94, 0.2); }

// Fills the front left fields only and leaves the other three corners as they were. A test that
// builds its panel for another corner has to write that corner's fields itself. Wear and damage
// are given as percent used up, whereas the bars show what is left.
void setCorner(TelemetryRecord& r, double tyreTemp, double brakeTemp, double kPa, double wear, double dmgBrake,
               double dmgSusp)
{
    r.flTemp = tyreTemp, r.flBrakeTemp = brakeTemp, r.flKPA = kPa, r.flWear = wear;
    r.dmgBrakeFL = dmgBrake, r.dmgSuspensionFL = dmgSusp;
}
} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one with the
// same name plus _data. Every test, and every row, builds its own kit, so no record, clock or
// panel state carries over.
class TestUIControlTireAndBrake : public QObject {
    Q_OBJECT
private slots:
    void missingParentOrCornerThrows();
    void layout_data();
    void layout();
    void tyreTemperatureColour_data();
    void tyreTemperatureColour();
    void brakeColourForTextAndDisc_data();
    void brakeColourForTextAndDisc();
    void pressureInUsersUnit_data();
    void pressureInUsersUnit();
    void pressureLayoutSwitchesOnceAndBack();
    void pressureLayoutSwitchesBackWhileLayerHidden();
    void updateTiresFalseLeavesTyreTexts();
    void halfWearDoublesTheWearBar();
    void eachCornerReadsItsOwnFields();
    void tyreTextsRedrawOnlyOnceASecond();
    void renders();
    void pressureKeepsClearOfTheWearLabel_data();
    void pressureKeepsClearOfTheWearLabel();
};

void TestUIControlTireAndBrake::missingParentOrCornerThrows()
{
    StatusTestKit kit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_TireAndBrake(kit.shell, nullptr, "FL"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_TireAndBrake(kit.shell, kit.layer, "XX"));
    // Both constructors threw, so nothing half built may remain among the layer's children.
    QCOMPARE(kit.layer->numChildren(), 0);
}

void TestUIControlTireAndBrake::layout_data()
{
    QTest::addColumn<QString>("corner");
    QTest::addColumn<double>("stageWidth");
    QTest::addColumn<double>("wheelX");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<double>("discX");
    QTest::addColumn<double>("mirror");
    QTest::addColumn<double>("tempX");
    QTest::addColumn<double>("wearX");
    QTest::addColumn<double>("brakeTextX");
    QTest::addColumn<double>("brakeBarX");
    QTest::addColumn<double>("suspBarX");

    // Left corners have the disc, brake text and inner bars at positive x and the wear bar at
    // negative x; right corners swap the sides. The text positions are not exact mirror images
    // (-18 against 32, 117 against -109), so they have to be listed per side.
    QTest::newRow("FL 960") << "FL" << 960.0 << 0.0 << 0.0 << 125.0 << 1.0 << -18.0 << -64.0 << 117.0 << 80.0 << 80.0;
    QTest::newRow("RL 960") << "RL" << 960.0 << 0.0 << 0.0 << 125.0 << 1.0 << -18.0 << -64.0 << 117.0 << 80.0 << 80.0;
    QTest::newRow("FR 960") << "FR" << 960.0 << 0.0 << 180.0 << -125.0 << -1.0 << 32.0 << 64.0 << -109.0 << -80.0
                            << -80.0;
    // A stage narrower than 960 does not pull the wheel inwards: at 800 the expected numbers equal
    // those of the 960 row.
    QTest::newRow("RR 800") << "RR" << 800.0 << 0.0 << 180.0 << -125.0 << -1.0 << 32.0 << 64.0 << -109.0 << -80.0
                            << -80.0;
    // With 1280 the wheel moves 80 outwards and takes its own texts and wear bar along: -18
    // becomes -98 and -64 becomes -144. The disc, the brake text and the brake and suspension bars
    // keep their 960 positions.
    QTest::newRow("FL 1280: wheel 80 outwards") << "FL" << 1280.0 << -80.0 << 0.0 << 125.0 << 1.0 << -98.0 << -144.0
                                                << 117.0 << 80.0 << 80.0;
    QTest::newRow("FR 1280: wheel 80 outwards") << "FR" << 1280.0 << 80.0 << 180.0 << -125.0 << -1.0 << 112.0
                                                << 144.0 << -109.0 << -80.0 << -80.0;
}

void TestUIControlTireAndBrake::layout()
{
    QFETCH(QString, corner);
    QFETCH(double, stageWidth);
    QFETCH(double, wheelX);
    QFETCH(double, rotation);
    QFETCH(double, discX);
    QFETCH(double, mirror);
    QFETCH(double, tempX);
    QFETCH(double, wearX);
    QFETCH(double, brakeTextX);
    QFETCH(double, brakeBarX);
    QFETCH(double, suspBarX);
    StatusTestKit kit;
    // The stage width has to be set before the panel is built, because the positions are checked
    // straight after construction with no update() between.
    kit.shell.STAGE_WIDTH = stageWidth;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, corner);

    QCOMPARE(panel->pos(), QPointF(0, 0));
    QCOMPARE(panel->wheel()->name(), QString("front_wheel.png"));
    QCOMPARE(panel->wheel()->width(), 60.0);
    QCOMPARE(panel->wheel()->height(), 124.0);
    QCOMPARE(panel->wheel()->pos(), QPointF(wheelX, 0));
    // The right wheels reuse the left picture turned by 180 degrees, while the disc and shock are
    // flipped through a negative x scale.
    QCOMPARE(panel->wheel()->rotation(), rotation);
    QCOMPARE(panel->tyreTemperature()->pos(), QPointF(tempX, -94));
    QCOMPARE(panel->tyreTemperature()->fontSize(), 40.0);
    // The pressure sits 24 to the outer side of the wheel and moves with it: -24 for FL at 960,
    // and 80 + 24 = 104 for FR at 1280.
    QCOMPARE(panel->tyrePressure()->pos(), QPointF(wheelX - mirror * 24, 64));
    // Hidden until an update brings a pressure above zero.
    QVERIFY(!panel->tyrePressure()->isVisible());
    // The wear bar, 24 x 102, centred beside the wheel: its origin is its bottom edge.
    QCOMPARE(panel->wearBar()->pos(), QPointF(wearX, 51));
    QCOMPARE(panel->wearBar()->frame()->width(), 24.0);
    QCOMPARE(panel->wearBar()->barHeight(), 102.0);
    QCOMPARE(panel->disc()->pos(), QPointF(discX, 30));
    QCOMPARE(panel->disc()->xScale(), mirror);
    QCOMPARE(panel->disc()->fillColor(), rgbaOf(0.65, 0.65, 1));
    QCOMPARE(panel->brakeTemperature()->pos(), QPointF(brakeTextX, -14));
    QCOMPARE(panel->brakeTemperature()->boxWidth(), 100.0);
    QCOMPARE(panel->brakeBar()->pos(), QPointF(brakeBarX, 50));
    QCOMPARE(panel->brakeBar()->frame()->width(), 12.0);
    QCOMPARE(panel->shock()->pos(), QPointF(discX, -85));
    QCOMPARE(panel->shock()->xScale(), mirror);
    QCOMPARE(panel->suspensionBar()->pos(), QPointF(suspBarX, -73));
    // Before the first update all three texts show the placeholder in neutral grey, so a panel
    // without data can't be taken for one in a temperature band.
    for (plat::Text* t : {panel->tyreTemperature(), panel->tyrePressure(), panel->brakeTemperature()}) {
        QCOMPARE(t->text(), QString("--"));
        QCOMPARE(t->fillColor(), rgbaOf(0.78, 0.78, 0.78));
    }
}

void TestUIControlTireAndBrake::tyreTemperatureColour_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("temp");
    QTest::addColumn<QColor>("colour");
    // Both limits belong to the green band: 70 and 110 are green, and the colour changes only at
    // 69 and 111. The second set holds the same limits in Fahrenheit, 70 * 1.8 + 32 = 158 and 110
    // * 1.8 + 32 = 230.
    QTest::newRow("69 light blue") << 70.0 << 110.0 << 69.0 << lightBlueC();
    QTest::newRow("70 green") << 70.0 << 110.0 << 70.0 << greenC();
    QTest::newRow("110 green") << 70.0 << 110.0 << 110.0 << greenC();
    QTest::newRow("111 red") << 70.0 << 110.0 << 111.0 << redC();
    QTest::newRow("F 157 light blue") << 158.0 << 230.0 << 157.0 << lightBlueC();
    QTest::newRow("F 158 green") << 158.0 << 230.0 << 158.0 << greenC();
    QTest::newRow("F 230 green") << 158.0 << 230.0 << 230.0 << greenC();
    QTest::newRow("F 231 red") << 158.0 << 230.0 << 231.0 << redC();
}

void TestUIControlTireAndBrake::tyreTemperatureColour()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, temp);
    QFETCH(QColor, colour);
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "FL");
    // The record's temperature is compared with the limits as it stands, so limits and record must
    // be in the same unit. The unit letter is the same for the Celsius-sized rows and does not
    // appear in the expected text.
    panel->setTireTempRange(low, high, "F");
    setCorner(kit.record, temp, 450, 180, 0, 0, 0);
    panel->update(kit.record);
    QCOMPARE(panel->tyreTemperature()->text(), QString::number(temp) + kit.shell.degreeSymbol);
    QCOMPARE(panel->tyreTemperature()->fillColor(), colour);
}

void TestUIControlTireAndBrake::brakeColourForTextAndDisc_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("temp");
    QTest::addColumn<QColor>("colour");
    // The limits are inclusive here too. The Fahrenheit rows use 300 * 1.8 + 32 = 572 and 600 *
    // 1.8 + 32 = 1112.
    QTest::newRow("299 light blue") << 300.0 << 600.0 << 299.0 << lightBlueC();
    QTest::newRow("300 pale green") << 300.0 << 600.0 << 300.0 << paleGreenC();
    QTest::newRow("600 pale green") << 300.0 << 600.0 << 600.0 << paleGreenC();
    QTest::newRow("601 pink") << 300.0 << 600.0 << 601.0 << pinkC();
    QTest::newRow("F 571 light blue") << 572.0 << 1112.0 << 571.0 << lightBlueC();
    QTest::newRow("F 1112 pale green") << 572.0 << 1112.0 << 1112.0 << paleGreenC();
    QTest::newRow("F 1113 pink") << 572.0 << 1112.0 << 1113.0 << pinkC();
}

void TestUIControlTireAndBrake::brakeColourForTextAndDisc()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, temp);
    QFETCH(QColor, colour);
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "RR");
    panel->setBrakeTempRange(low, high, "F");
    setCorner(kit.record, 0, 0, 0, 0, 0, 0);
    // setCorner() does not reach the rear right, so the field this panel reads is set directly.
    kit.record.rrBrakeTemp = temp;
    panel->update(kit.record, false); // the brake follows every update
    QCOMPARE(panel->brakeTemperature()->text(), QString::number(temp) + kit.shell.degreeSymbol);
    QCOMPARE(panel->brakeTemperature()->fillColor(), colour);
    QCOMPARE(panel->disc()->fillColor(), colour);
}

void TestUIControlTireAndBrake::pressureInUsersUnit_data()
{
    QTest::addColumn<bool>("useBar");
    QTest::addColumn<double>("kPa");
    QTest::addColumn<QString>("text");
    // Psi is cut to a whole number and bar is rounded to two decimals. 180 kPa is 26.1 psi and
    // gives 26; 0.5 kPa is 0.07 psi and gives 0, but 0.005 bar gives 0.01.
    QTest::newRow("180 psi") << false << 180.0 << "26 Psi";
    QTest::newRow("180 bar") << true << 180.0 << "1.80 Bar";
    QTest::newRow("0.5 psi") << false << 0.5 << "0 Psi";
    QTest::newRow("0.5 bar") << true << 0.5 << "0.01 Bar";
    QTest::newRow("206.85 psi") << false << 206.85 << "30 Psi";
}

void TestUIControlTireAndBrake::pressureInUsersUnit()
{
    QFETCH(bool, useBar);
    QFETCH(double, kPa);
    QFETCH(QString, text);
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "FL");
    // The second option selects bar instead of psi; the third, off here, doubles the shown tyre
    // wear.
    panel->setOptions(true, useBar, false);
    setCorner(kit.record, 90, 450, kPa, 0, 0, 0);
    panel->update(kit.record);
    QCOMPARE(panel->tyrePressure()->text(), text);
    // Even a pressure that reads "0 Psi" is shown: visibility depends on the kPa value being above
    // zero, not on the formatted number.
    QVERIFY(panel->tyrePressure()->isVisible());
}

void TestUIControlTireAndBrake::pressureLayoutSwitchesOnceAndBack()
{
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "FL");
    // Pressure 0 keeps the normal layout. Wear 40 leaves 60 percent, which the fill heights below
    // are worked out from.
    setCorner(kit.record, 90, 450, 0, 40, 0, 0);
    panel->update(kit.record);
    QVERIFY(!panel->pressureLayout());

    kit.record.flKPA = 180;
    panel->update(kit.record);
    QVERIFY(panel->pressureLayout());
    QVERIFY(panel->tyrePressure()->isVisible());
    QCOMPARE(panel->tyrePressure()->text(), QString("26 Psi"));
    // Room for the pressure is made by raising the wheel by 16 and the temperature by 6, and by
    // shortening the wear bar from 102 to 90. The bar's origin goes up with the wheel: 50 - 16 =
    // 34.
    QCOMPARE(panel->wheel()->y(), -16.0);
    QCOMPARE(panel->tyreTemperature()->y(), -100.0);
    QCOMPARE(panel->wearBar()->barHeight(), 90.0);
    QCOMPARE(panel->wearBar()->y(), 34.0); // origin 50 below the wheel centre
    // The fill has to be rescaled with the bar although the wear did not change: 60 percent of 90
    // is 54.
    QCOMPARE(panel->wearBar()->fill()->height(), 54.0);

    // More positive pressures only change the text.
    kit.record.flKPA = 200;
    // A second positive pressure must not apply the shift again; a repeated step would put the
    // wheel at -32.
    panel->update(kit.record);
    QCOMPARE(panel->tyrePressure()->text(), QString("29 Psi"));
    QCOMPARE(panel->wheel()->y(), -16.0);
    QCOMPARE(panel->wearBar()->barHeight(), 90.0);
    QCOMPARE(panel->wearBar()->y(), 34.0);

    kit.record.flKPA = 0;
    panel->update(kit.record);
    QVERIFY(!panel->pressureLayout());
    QVERIFY(!panel->tyrePressure()->isVisible());
    QCOMPARE(panel->wheel()->y(), 0.0);
    QCOMPARE(panel->tyreTemperature()->y(), -94.0);
    QCOMPARE(panel->wearBar()->barHeight(), 102.0);
    // The way back puts the origin at 50, while a newly built panel has it at 51 as checked in
    // layout(), so the two expectations are not interchangeable.
    QCOMPARE(panel->wearBar()->y(), 50.0);
    // Rescaled again for the tall bar: 60 percent of 102 is 61.2.
    QCOMPARE(panel->wearBar()->fill()->height(), 61.2);
}

// A page hides its layer with the panels in it; the layout must not be read from visibility.
void TestUIControlTireAndBrake::pressureLayoutSwitchesBackWhileLayerHidden()
{
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "FR");
    setCorner(kit.record, 90, 450, 0, 0, 0, 0);
    kit.record.frKPA = 180;
    panel->update(kit.record);
    QVERIFY(panel->pressureLayout());
    // In Qt's graphics scene a child of a hidden item reports itself as not visible. A panel that
    // asked the pressure text whether it was shown would take the normal layout as already in
    // place and skip the switch back.
    kit.layer->setVisible(false);
    kit.record.frKPA = 0;
    panel->update(kit.record);
    // The layer has to be visible again before the checks, or the pressure text would count as
    // hidden whatever the panel had done.
    kit.layer->setVisible(true);
    QVERIFY(!panel->pressureLayout());
    QVERIFY(!panel->tyrePressure()->isVisible());
    QCOMPARE(panel->wheel()->y(), 0.0);
    QCOMPARE(panel->wearBar()->barHeight(), 102.0);
}

void TestUIControlTireAndBrake::updateTiresFalseLeavesTyreTexts()
{
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "FL");
    setCorner(kit.record, 90, 450, 0, 10, 5, 5);
    panel->update(kit.record, true);
    // Every value changes, and each would be noticed if it got through: 120 would turn the tyre
    // text red and 180 kPa would switch the layout.
    setCorner(kit.record, 120, 650, 180, 20, 40, 80);
    panel->update(kit.record, false);
    QCOMPARE(panel->tyreTemperature()->text(), "90" + kit.shell.degreeSymbol);
    QCOMPARE(panel->tyreTemperature()->fillColor(), greenC());
    QVERIFY(!panel->pressureLayout());
    // Bars and brake still follow.
    QCOMPARE(panel->wearBar()->shownPercent(), std::optional<int>(80));
    // The bars show 100 minus the damage, so 40 gives 60 for the brake and 80 gives 20 for the
    // suspension, low enough for red.
    QCOMPARE(panel->brakeBar()->shownPercent(), std::optional<int>(60));
    QCOMPARE(panel->suspensionBar()->shownPercent(), std::optional<int>(20));
    QCOMPARE(panel->suspensionBar()->fill()->fillColor(), redC());
    QCOMPARE(panel->brakeTemperature()->text(), "650" + kit.shell.degreeSymbol);
    QCOMPARE(panel->disc()->fillColor(), pinkC());
}

void TestUIControlTireAndBrake::halfWearDoublesTheWearBar()
{
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "RL");
    panel->setOptions(false, false, true);
    kit.record.rlWear = 30;
    kit.record.dmgBrakeRL = 30; // brake and suspension bars are not doubled
    panel->update(kit.record);
    // Doubled wear is 2 * 30 = 60, which leaves 40 and turns the bar yellow.
    QCOMPARE(panel->wearBar()->shownPercent(), std::optional<int>(40));
    QCOMPARE(panel->wearBar()->fill()->fillColor(), yellowC());
    QCOMPARE(panel->brakeBar()->shownPercent(), std::optional<int>(70));
    panel->setOptions(false, false, false);
    // The options are changed on a live panel, and the following update with the same record shows
    // the undoubled 100 - 30 = 70.
    panel->update(kit.record);
    QCOMPARE(panel->wearBar()->shownPercent(), std::optional<int>(70));
}

void TestUIControlTireAndBrake::eachCornerReadsItsOwnFields()
{
    StatusTestKit kit;
    TelemetryRecord& r = kit.record;
    // No two corners share a value within a group of fields, so a panel that reads a neighbour's
    // field fails on that very item.
    r.flTemp = 71, r.frTemp = 72, r.rlTemp = 73, r.rrTemp = 74;
    r.flBrakeTemp = 301, r.frBrakeTemp = 302, r.rlBrakeTemp = 303, r.rrBrakeTemp = 304;
    r.flWear = 1, r.frWear = 2, r.rlWear = 3, r.rrWear = 4;
    r.dmgBrakeFL = 11, r.dmgBrakeFR = 12, r.dmgBrakeRL = 13, r.dmgBrakeRR = 14;
    r.dmgSuspensionFL = 21, r.dmgSuspensionFR = 22, r.dmgSuspensionRL = 23, r.dmgSuspensionRR = 24;
    r.flKPA = 150, r.frKPA = 160, r.rlKPA = 170, r.rrKPA = 190;
    const char* names[] = {"FL", "FR", "RL", "RR"};
    // The psi texts are cut, not rounded: 150 kPa is 21.8 psi and reads 21, 170 kPa is 24.7 and
    // reads 24.
    const char* psi[] = {"21 Psi", "23 Psi", "24 Psi", "27 Psi"};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, names[i]);
        panel->update(r);
        QCOMPARE(panel->tyreTemperature()->text(), QString::number(71 + i) + kit.shell.degreeSymbol);
        QCOMPARE(panel->brakeTemperature()->text(), QString::number(301 + i) + kit.shell.degreeSymbol);
        // Wear is 1 + i and the damages are 11 + i and 21 + i, so the bars show 99 - i, 89 - i and
        // 79 - i.
        QCOMPARE(panel->wearBar()->shownPercent(), std::optional<int>(99 - i));
        QCOMPARE(panel->brakeBar()->shownPercent(), std::optional<int>(89 - i));
        QCOMPARE(panel->suspensionBar()->shownPercent(), std::optional<int>(79 - i));
        QCOMPARE(panel->tyrePressure()->text(), QString(psi[i]));
    }
}

// The pages' tick on the app clock: the tyre texts change at most once per 1000 ms while bars
// and brakes follow every update.
void TestUIControlTireAndBrake::tyreTextsRedrawOnlyOnceASecond()
{
    StatusTestKit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, "FL");
    RefreshTick tick(kit.time);
    // Each feed asks the tick exactly once, as a page does per update, and passes the answer on as
    // the flag for the tyre texts. The clock has to be set before the call.
    auto feed = [&](double tyreTemp, double brakeTemp) {
        setCorner(kit.record, tyreTemp, brakeTemp, 180, 0, 0, 0);
        panel->update(kit.record, tick.tick());
    };
    const QString deg = kit.shell.degreeSymbol;

    kit.time.setNow(1000); // not more than 1000 ms since the start
    feed(80, 400);
    QCOMPARE(panel->tyreTemperature()->text(), QString("--"));
    QCOMPARE(panel->brakeTemperature()->text(), "400" + deg);

    kit.time.setNow(1001);
    feed(81, 401);
    QCOMPARE(panel->tyreTemperature()->text(), "81" + deg);
    // The pressure was already 180 in the feed at 1000, but the layout switches only with the
    // first update that lets the tyre texts through.
    QVERIFY(panel->pressureLayout());

    for (qint64 t : {1017, 1500, 2001}) { // inside the next 1000 ms (2001 - 1001 is not more)
        kit.time.setNow(t);
        // The time doubles as the tyre temperature, so a text that slipped through would name the
        // moment it happened.
        feed(double(t), 402);
        QCOMPARE(panel->tyreTemperature()->text(), "81" + deg);
    }
    QCOMPARE(panel->brakeTemperature()->text(), "402" + deg);

    kit.time.setNow(2002);
    feed(95, 403);
    QCOMPARE(panel->tyreTemperature()->text(), "95" + deg);
    // The mark moves to the time of the redraw: 2002 - 1001 = 1001 is more than 1000, and the next
    // wait counts from 2002.
    QCOMPARE(tick.lastMs(), 2002);

    kit.time.setNow(2500);
    feed(96, 404);
    QCOMPARE(panel->tyreTemperature()->text(), "95" + deg);
    QCOMPARE(panel->brakeTemperature()->text(), "404" + deg);
}

void TestUIControlTireAndBrake::renders()
{
    StatusTestKit kit;
    auto* group = new plat::Group(kit.layer);
    TelemetryRecord& r = kit.record;
    r.flTemp = 88, r.frTemp = 93, r.rlTemp = 67, r.rrTemp = 114;
    r.flBrakeTemp = 420, r.frBrakeTemp = 465, r.rlBrakeTemp = 280, r.rrBrakeTemp = 640;
    r.flKPA = 182, r.frKPA = 0, r.rlKPA = 171, r.rrKPA = 176;
    r.flWear = 14, r.frWear = 22, r.rlWear = 41, r.rrWear = 80;
    r.dmgBrakeFL = 0, r.dmgBrakeFR = 5, r.dmgBrakeRL = 40, r.dmgBrakeRR = 80;
    r.dmgSuspensionFL = 0, r.dmgSuspensionFR = 12, r.dmgSuspensionRL = 50, r.dmgSuspensionRR = 70;
    const char* names[] = {"FL", "FR", "RL", "RR"};
    UIControl_TireAndBrake* panels[4];
    for (int i = 0; i < 4; ++i) {
        auto* panel = new UIControl_TireAndBrake(kit.shell, group, names[i]);
        // Odd indices go to the right and the first two to the top, which matches the order of the
        // names: FL, FR, RL, RR.
        panel->setPosition(i % 2 ? 200 : -200, i < 2 ? -150 : 150);
        panel->update(r);
        panels[i] = panel;
    }
    const RenderShot shot = kit.writePng(group, "UIControl_TireAndBrake");
    QVERIFY(!shot.image.isNull());
    // Cuts the given share off each side, so 0.3 keeps the central 40 percent in both directions
    // and leaves the item's edges and surroundings out of the mean.
    const auto middle = [](const QGraphicsItem* o, double k = 0.3) {
        const QRectF b = o->sceneBoundingRect();
        return b.adjusted(b.width() * k, b.height() * k, -b.width() * k, -b.height() * k);
    };
    // Temperatures in their band colours: the hot rear right tyre text red, its disc pink; the
    // cold rear left disc light blue.
    QVERIFY(shot.share(panels[3]->tyreTemperature()->sceneBoundingRect(), QColor(255, 0, 0), 40) > 0.05);
    QVERIFY(shot.share(panels[0]->tyreTemperature()->sceneBoundingRect(), QColor(255, 0, 0), 40) < 0.01);
    const QColor hot = shot.mean(middle(panels[3]->disc())), cold = shot.mean(middle(panels[2]->disc()));
    QVERIFY2(hot.red() > hot.blue() + 20, qPrintable(hot.name()));
    QVERIFY2(cold.blue() > cold.red() + 30, qPrintable(cold.name()));
    // Pressure shown where one arrives (light grey text), none where the front right reads 0.
    const QColor grey = carstatus::lightGrey();
    QVERIFY(shot.share(panels[0]->tyrePressure()->sceneBoundingRect(), grey, 30) > 0.05);
    // The hidden text still has a bounding box, which must hold almost no grey.
    QVERIFY(shot.share(panels[1]->tyrePressure()->sceneBoundingRect(), grey, 30) < 0.01);
    // The rear right's tyre wear bar (20 % left) red at its foot, dim above.
    const QRectF wear = panels[3]->wearBar()->frame()->sceneBoundingRect();
    // The strip lies 10 percent of the height above the bottom, inside the 20 percent fill; the
    // next one lies 60 percent up, well above it. Leaving out 3 units at each side keeps the
    // frame's edges out of the mean.
    const QColor foot = shot.mean(QRectF(wear.left() + 3, wear.bottom() - wear.height() * 0.1, wear.width() - 6, 2));
    const QColor above = shot.mean(QRectF(wear.left() + 3, wear.top() + wear.height() * 0.4, wear.width() - 6, 2));
    QVERIFY2(foot.red() > 200 && foot.green() < 80, qPrintable(foot.name()));
    QVERIFY2(above.red() < 150, qPrintable(above.name()));
}

void TestUIControlTireAndBrake::pressureKeepsClearOfTheWearLabel_data()
{
    QTest::addColumn<bool>("useBar");
    QTest::addColumn<double>("kPa");
    QTest::addColumn<double>("wear");
    QTest::addColumn<QString>("pressure");
    // The rows vary the width of both texts: wear 4 labels the bar 96%, wear 0 gives the widest
    // label, 100%, and wear 100 the shortest, 0%. The kPa values are chosen for the psi text after
    // cutting: 6888 is just over 999 psi.
    QTest::newRow("26 Psi") << false << 180.0 << 4.0 << "26 Psi";
    QTest::newRow("1.75 Bar") << true << 175.0 << 4.0 << "1.75 Bar";
    QTest::newRow("999 Psi, full tread") << false << 6888.0 << 0.0 << "999 Psi";
    QTest::newRow("9999 Psi") << false << 68944.0 << 0.0 << "9999 Psi";
    QTest::newRow("99.99 Bar") << true << 9999.0 << 0.0 << "99.99 Bar";
    QTest::newRow("1 Psi, worn out") << false << 8.0 << 100.0 << "1 Psi";
}

// In the pressure layout the wear bar's label, 16 under the raised bar, stood on the top of
// the pressure text ("96%" over "25 Psi").
void TestUIControlTireAndBrake::pressureKeepsClearOfTheWearLabel()
{
    QFETCH(bool, useBar);
    QFETCH(double, kPa);
    QFETCH(double, wear);
    QFETCH(QString, pressure);
    StatusTestKit kit;
    auto* group = new plat::Group(kit.layer);
    TelemetryRecord& r = kit.record;
    // All four corners get the same values because the wear bar and pressure lie on opposite sides
    // for left and right wheels, and each arrangement has to stay clear.
    r.flTemp = r.frTemp = r.rlTemp = r.rrTemp = 88;
    r.flBrakeTemp = r.frBrakeTemp = r.rlBrakeTemp = r.rrBrakeTemp = 420;
    r.flKPA = r.frKPA = r.rlKPA = r.rrKPA = kPa;
    r.flWear = r.frWear = r.rlWear = r.rrWear = wear;
    const char* names[] = {"FL", "FR", "RL", "RR"};
    QList<UIControl_TireAndBrake*> panels;
    for (int i = 0; i < 4; ++i) {
        auto* panel = new UIControl_TireAndBrake(kit.shell, group, names[i]);
        // As the race page places them.
        panel->setPosition(i % 2 ? 182 : -160, i < 2 ? -87 : 132);
        panel->setOptions(false, useBar, false);
        panel->update(r);
        panels << panel;
    }
    // replace() changes the string it is called on, so it works on a copy; the original with its
    // space is still compared below.
    kit.writePng(group, QStringLiteral("UIControl_TireAndBrake_pressure_") + QString(pressure).replace(u' ', u'_'));
    for (UIControl_TireAndBrake* panel : std::as_const(panels)) {
        QCOMPARE(panel->tyrePressure()->text(), pressure);
        // Moved down only: the least, a few units.
        QVERIFY(panel->tyrePressure()->y() > 64 && panel->tyrePressure()->y() < 72);
    }
    plat::OverlapOptions o;
    o.stage = QRectF();
    const QStringList problems = plat::findTextOverlaps(group, o);
    // Joining the findings puts each overlapping pair in the failure message instead of a bare
    // count.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// Supplies main() for the test program. The class with Q_OBJECT is declared in a .cpp, so its
// generated moc code has to be included here, after the declaration.
QTEST_MAIN(TestUIControlTireAndBrake)
#include "test_UIControl_TireAndBrake.moc"
