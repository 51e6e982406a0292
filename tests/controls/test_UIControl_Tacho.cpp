// The rev counter: the scale drawn for a rev limit, the needle, when the scale is drawn
// again, LEDs, gear texts, layouts, face and number colours, and how it looks.
#include "DialTestKit.h"
#include "app/LogCapture.h"
#include "controls/UIControl_Tacho.h"
#include "platform/Overlap.h"

#include <QPointer>
#include <QtTest>

namespace {

// A tally of the drawn scale by kind of mark. bandAngles holds the middle angles of the yellow and
// red segments in the order they were drawn, so its front and back are the ends of the warning
// band.
struct ScaleCount {
    int ticks = 0, majors = 0, dots = 0, yellow = 0, red = 0, other = 0;
    QList<double> bandAngles;
};

// The dial does not label its marks, so they are told apart by type, then colour, then width. A
// change to a colour or to the width of 6 in the control must be repeated here, or the counts go
// wrong.
ScaleCount countMarks(const UIControl_Tacho& tacho)
{
    ScaleCount c;
    for (plat::DisplayObject* m : tacho.dial().marks()) {
        if (qobject_cast<plat::Circle*>(m)) {
            ++c.dots;
            continue;
        }
        auto* line = qobject_cast<plat::Line*>(m);
        if (!line) {
            ++c.other;
            continue;
        }
        const QColor col = line->strokeColor();
        // Colour is tested before width, so a white tick counts as a tick whatever its width. A
        // line that fits none of the four tests adds to no count.
        if (col == rgbaOf(1, 1, 1, 0.8))
            ++c.ticks;
        else if (line->strokeWidth() == 6)
            ++c.majors;
        else if (col == rgbaOf(1, 0.1, 0.1))
            ++c.red;
        else if (col == rgbaOf(1, 0.4, 0.1))
            ++c.yellow;
        if (col == rgbaOf(1, 0.1, 0.1) || col == rgbaOf(1, 0.4, 0.1)) {
            const QPolygonF pts = line->points();
            // The middle between a segment's two ends lies on the same ray from the centre as the
            // middle of its arc, so its angle can be compared with a half step.
            c.bandAngles << angleOf((pts.front() + pts.back()) / 2);
        }
    }
    return c;
}

// Joins the numbers in the order they were made, so a single comparison checks how many there are,
// what they say and their order.
QString numberTexts(const UIControl_Tacho& tacho)
{
    QStringList texts;
    for (plat::Text* t : tacho.dial().numbers())
        texts << t->text();
    return texts.join(QLatin1Char(','));
}

// First mark of the current scale: a redraw frees it.
QPointer<plat::DisplayObject> firstMark(const UIControl_Tacho& tacho) { return tacho.dial().marks().front(); }

} // namespace

class TestTacho : public QObject {
    Q_OBJECT
private slots:
    void scaleForRevLimit_data();
    void scaleForRevLimit();
    void needleAngles_data();
    void needleAngles();
    void scaleRedrawGating_data();
    void scaleRedrawGating();
    void resumeRedrawsForLastLimit();
    void hostileRevLimitBuildsNoMarks();
    void ledFrames_data();
    void ledFrames();
    void gearTexts_data();
    void gearTexts();
    void speedDigitsShowSpeed();
    void layouts();
    void faceColourToNumberColour_data();
    void faceColourToNumberColour();
    void destroyReleasesEverything();
    void missingParentThrows();
    void renderedAtTwoLimits();
    void numbersKeepClearOfTheGearBox_data();
    void numbersKeepClearOfTheGearBox();
    void numbersKeepClearOfTheGearBoxCorners_data();
    void numbersKeepClearOfTheGearBoxCorners();
    void zeroAndFirstNumberReadApart_data();
    void zeroAndFirstNumberReadApart();
};

void TestTacho::scaleForRevLimit_data()
{
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("angleStep");
    QTest::addColumn<double>("needleRatio");
    QTest::addColumn<double>("baseRange");
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<int>("dots");
    QTest::addColumn<int>("yellow");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("firstBandPosition");

    // Eight steps lie between two thousands, but only four between 0 and 1, so 8000 takes 4 + 7 *
    // 8 = 60 steps. The angle step keeps two decimals, and the sweep is 60 * 4.38 = 262.8 degrees.
    // The band covers positions 53 to 59: 3 yellow and 4 red.
    QTest::newRow("8000, the starting limit") << 8000.0 << 60 << 4.38 << 0.03504 << 1000.0
                                              << "0,1,2,3,4,5,6,7,8" << 7 << 3 << 4 << 53;
    // The limit is rounded up to the next thousand, so the scale matches the one for 8000, while
    // the band follows the real limit and starts three steps earlier.
    QTest::newRow("7600 ends at 8000") << 7600.0 << 60 << 4.38 << 0.03504 << 1000.0 << "0,1,2,3,4,5,6,7,8" << 7
                                       << 3 << 7 << 50;
    // 4 + 11 * 8 = 92 steps. This is the highest limit that still gets a number for each thousand.
    QTest::newRow("12000 keeps single thousands")
        << 12000.0 << 92 << 2.85 << 0.0228 << 1000.0 << "0,1,2,3,4,5,6,7,8,9,10,11,12" << 11 << 3 << 4 << 85;
    // Eight steps now stand for 2000 revs. The 12 stands at step 4 + 5 * 8 = 44, and four more
    // steps reach 13000, which gives 48 steps and no number at the end.
    QTest::newRow("12001 counts in twos") << 12001.0 << 48 << 5.47 << 0.02188 << 2000.0 << "0,2,4,6,8,10,12" << 6
                                          << 2 << 5 << 41;
    // On so short a scale the band takes up nearly everything: 3 yellow and 8 red segments fill
    // positions 1 to 11 of 12.
    QTest::newRow("1500 ends at 2000") << 1500.0 << 12 << 21.91 << 0.17528 << 1000.0 << "0,1,2" << 1 << 3 << 8 << 1;
}

void TestTacho::scaleForRevLimit()
{
    QFETCH(double, limit);
    QFETCH(int, steps);
    QFETCH(double, angleStep);
    QFETCH(double, needleRatio);
    QFETCH(double, baseRange);
    QFETCH(QString, numbers);
    QFETCH(int, dots);
    QFETCH(int, yellow);
    QFETCH(int, red);
    QFETCH(int, firstBandPosition);

    DialTestKit kit;
    // The control draws a scale for 8000 when it is made. The 8000 row therefore checks the
    // constructor's own scale, and the other rows check one drawn again by update().
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    kit.record.maxRPM = limit;
    tacho->update(kit.record);

    QCOMPARE(tacho->lastMaxRPM(), limit);
    QCOMPARE(tacho->scale().steps, steps);
    QCOMPARE(tacho->scale().angleStep, angleStep);
    // The ratio is degrees per rev outside the first section: eight steps divided by the revs they
    // cover. For 8000 that is 8 * 4.38 / 1000 = 0.03504, and for 12001 it is 8 * 5.47 / 2000 =
    // 0.02188.
    QCOMPARE(tacho->needleRatio(), needleRatio);
    QCOMPARE(tacho->baseRange(), baseRange);
    // The first section is four steps wide, half of the others, so the first number stands at 4 *
    // 4.38 = 17.52 degrees on the starting scale.
    QCOMPARE(tacho->baseRotation1k(), 4 * angleStep);

    const ScaleCount c = countMarks(*tacho);
    QCOMPARE(c.other, 0);
    // Ticks stand at both ends of the scale, so there is one more tick than there are steps.
    QCOMPARE(c.ticks, steps + 1);
    // Each number has one heavy mark. The commas in the joined text are one fewer than the
    // numbers, hence the + 1.
    QCOMPARE(c.majors, numbers.count(QLatin1Char(',')) + 1);
    QCOMPARE(numberTexts(*tacho), numbers);
    QCOMPARE(c.dots, dots);
    QCOMPARE(c.yellow, yellow);
    QCOMPARE(c.red, red);
    // Segments lie halfway after their positions; yellow ones come first.
    QVERIFY(!c.bandAngles.isEmpty());
    // Angles count from three o'clock with y pointing down, so 90 is six o'clock, where the scale
    // starts. For 8000 the first yellow segment is centred on 90 + 53.5 * 4.38 = 324.33 degrees.
    QCOMPARE(c.bandAngles.front(), 90 + (firstBandPosition + 0.5) * angleStep);
    QVERIFY(std::abs(c.bandAngles.back() - (90 + (steps - 0.5) * angleStep)) < 1e-9);

    // The last number stands on the last thousand, the 0 smaller and further out (165 under
    // the centre; on a tight scale moved aside, clear of the first thousand).
    plat::Text* zero = tacho->dial().numbers().front();
    QCOMPARE(zero->fontSize(), 32.0);
    QCOMPARE(zero->y(), 165.0);
    const bool zeroAside = std::abs(zero->x()) > 1e-6;
    // Only crowded scales may move the 0 aside. Below 9000 it has to stand exactly under the
    // centre.
    QVERIFY(!zeroAside || limit >= 9000);
    plat::Text* last = tacho->dial().numbers().back();
    QCOMPARE(last->fontSize(), 50.0);
    QVERIFY(std::abs(std::hypot(last->x(), last->y()) - 158) < 1e-9);
    // Whole division drops a half section at the end: 48 steps give 44 / 8 = 5, so the last number
    // is at 5 * 8 + 4 = 44. With 60 steps the result is 60, the end itself.
    const int lastThousand = (steps - 4) / 8 * 8 + 4;
    QVERIFY(std::abs(angleOf(last->pos()) - (90 + lastThousand * angleStep)) < 1e-9);

    // The needle at each number's revs points at that number.
    for (plat::Text* number : tacho->dial().numbers()) {
        // A 0 that was moved aside no longer marks the start of the scale, so the needle cannot
        // point at it and the check leaves it out.
        if (number == zero && zeroAside)
            continue;
        kit.record.rpm = number->text().toDouble() * 1000;
        tacho->update(kit.record);
        // A rotation of 0 points the needle straight down, which is 90 in the angles used for the
        // numbers.
        const double pointsAt = 90 + tacho->dial().needle()->rotation();
        QVERIFY2(std::abs(pointsAt - angleOf(number->pos())) < 1e-9, qPrintable(number->text()));
    }
}

void TestTacho::needleAngles_data()
{
    QTest::addColumn<double>("limit");
    QTest::addColumn<double>("rpm");
    QTest::addColumn<double>("rotation");

    QTest::newRow("8000: idle") << 8000.0 << 0.0 << 0.0;
    // Up to the first number each rev turns the needle by half the usual ratio, because that
    // section is half as wide: 500 * 0.03504 / 2 = 8.76.
    QTest::newRow("8000: 500 in the half-width first section") << 8000.0 << 500.0 << 8.76;
    QTest::newRow("8000: 1000 on the 1 mark") << 8000.0 << 1000.0 << 17.52;
    // The first section gives 17.52 and the other 7000 revs give 7000 * 0.03504 = 245.28, together
    // 262.8, the full sweep.
    QTest::newRow("8000: 8000 on the last tick") << 8000.0 << 8000.0 << 262.8;
    // The needle is not stopped at the end of the scale: another 1000 revs add another 35.04
    // degrees.
    QTest::newRow("8000: 9000 turns on past the scale") << 8000.0 << 9000.0 << 297.84;
    // Counting in twos, the half-width section reaches up to 2000, so 1000 revs give 1000 *
    // 0.02188 / 2 = 10.94.
    QTest::newRow("12001: 1000 inside the first two thousand") << 12001.0 << 1000.0 << 10.94;
    QTest::newRow("12001: 2000 on the 2 mark") << 12001.0 << 2000.0 << 21.88;
    QTest::newRow("12001: 12000 on the 12 mark") << 12001.0 << 12000.0 << 240.68;
}

void TestTacho::needleAngles()
{
    QFETCH(double, limit);
    QFETCH(double, rpm);
    QFETCH(double, rotation);

    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    kit.record.maxRPM = limit;
    kit.record.rpm = rpm;
    tacho->update(kit.record);
    QVERIFY2(std::abs(tacho->dial().needle()->rotation() - rotation) < 1e-9,
             qPrintable(QString::number(tacho->dial().needle()->rotation(), 'g', 17)));
}

void TestTacho::scaleRedrawGating_data()
{
    QTest::addColumn<double>("maxRPM");
    QTest::addColumn<bool>("redrawn");
    QTest::addColumn<double>("limitAfter");

    // The control starts with 8000. A limit that is refused must leave that value in place, and
    // not only leave the drawing alone.
    QTest::newRow("absent (no number)") << qQNaN() << false << 8000.0;
    QTest::newRow("0") << 0.0 << false << 8000.0;
    // The lower bound is exclusive: 1000 itself is refused, and 1001 a few rows down is taken.
    QTest::newRow("1000") << 1000.0 << false << 8000.0;
    QTest::newRow("unchanged") << 8000.0 << false << 8000.0;
    QTest::newRow("changed") << 9000.0 << true << 9000.0;
    QTest::newRow("just above 1000") << 1001.0 << true << 1001.0;
    QTest::newRow("at the 16-bit ceiling") << 65535.0 << true << 65535.0;
}

void TestTacho::scaleRedrawGating()
{
    QFETCH(double, maxRPM);
    QFETCH(bool, redrawn);
    QFETCH(double, limitAfter);

    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    // A QPointer becomes null when its object is deleted. A scale is redrawn by freeing the old
    // marks, so a null pointer later on means that a redraw took place.
    const QPointer<plat::DisplayObject> before = firstMark(*tacho);
    // Opened after the control is made, so that only what update() logs can count.
    LogCapture log;
    kit.record.maxRPM = maxRPM;
    tacho->update(kit.record);
    QCOMPARE(before.isNull(), redrawn);
    QCOMPARE(tacho->lastMaxRPM(), limitAfter);
    QCOMPARE(log.has(QStringLiteral("TACHO - new max RPM = ") + QString::number(maxRPM)), redrawn);

    // A second packet with the same limit draws nothing again.
    const QPointer<plat::DisplayObject> now = firstMark(*tacho);
    tacho->update(kit.record);
    // A limit that was taken must be remembered, or each telemetry packet would free the whole
    // scale and build it again.
    QVERIFY(!now.isNull());
}

void TestTacho::resumeRedrawsForLastLimit()
{
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    kit.record.maxRPM = 12001;
    tacho->update(kit.record);
    const QPointer<plat::DisplayObject> before = firstMark(*tacho);
    // Resuming has to redraw even though the limit is unchanged, which update() would skip. It
    // must use the stored 12001, giving 48 steps, and not go back to the 60 of the starting scale.
    kit.resume();
    QVERIFY(before.isNull());
    QCOMPARE(tacho->lastMaxRPM(), 12001.0);
    QCOMPARE(tacho->scale().steps, 48);
    QCOMPARE(countMarks(*tacho).ticks, 49);
}

void TestTacho::hostileRevLimitBuildsNoMarks()
{
    // Shared Memory messages may carry any number; none of these may build a scale.
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    const QPointer<plat::DisplayObject> before = firstMark(*tacho);
    const size_t marks = tacho->dial().marks().size();
    // 65536 is the first value past the accepted range. The larger ones would ask for a huge
    // number of marks, and negative or infinite limits have no scale at all.
    for (const double limit : {qInf(), -qInf(), 65536.0, 2e9, 1e308, -5000.0}) {
        kit.record.maxRPM = limit;
        tacho->update(kit.record);
    }
    // The first mark still lives after the whole series, so not one of these limits caused a
    // redraw, not even one that a later redraw could have covered up.
    QVERIFY(!before.isNull());
    QCOMPARE(tacho->dial().marks().size(), marks);
    QCOMPARE(tacho->lastMaxRPM(), 8000.0);
    // Absurd engine speeds leave a usable needle.
    kit.record.rpm = qInf();
    tacho->update(kit.record);
    // An infinite rotation would spoil the needle's transform, so the angle must come out finite
    // whatever engine speed arrives.
    QVERIFY(std::isfinite(tacho->dial().needle()->rotation()));
}

void TestTacho::ledFrames_data()
{
    QTest::addColumn<bool>("bYellow");
    QTest::addColumn<bool>("bRed");
    QTest::addColumn<int>("yellowFrame");
    QTest::addColumn<int>("redFrame");

    QTest::newRow("neither: both dark") << false << false << 7 << 8;
    QTest::newRow("yellow: yellow lit") << true << false << 3 << 8;
    // Red means yellow as well: the red flag alone must light both lamps, exactly as if both flags
    // were set.
    QTest::newRow("red alone lights both") << false << true << 3 << 4;
    QTest::newRow("both lit") << true << true << 3 << 4;
}

void TestTacho::ledFrames()
{
    QFETCH(bool, bYellow);
    QFETCH(bool, bRed);
    QFETCH(int, yellowFrame);
    QFETCH(int, redFrame);

    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    QCOMPARE(tacho->yellowLed()->frame(), 7);
    QCOMPARE(tacho->redLed()->frame(), 8);
    // Lights both lamps first. The controls start dark, so without this step the row with both
    // flags off would pass even if update() never switched a lamp off.
    tacho->update(kit.record, true, true);
    tacho->update(kit.record, bYellow, bRed);
    QCOMPARE(tacho->yellowLed()->frame(), yellowFrame);
    QCOMPARE(tacho->redLed()->frame(), redFrame);
}

void TestTacho::gearTexts_data()
{
    QTest::addColumn<double>("gear");
    QTest::addColumn<QString>("text");
    // Gears arrive as numbers: -1 becomes "R", 0 becomes "N", and forward gears show their digit
    // without decimals.
    QTest::newRow("reverse") << -1.0 << "R";
    QTest::newRow("neutral") << 0.0 << "N";
    QTest::newRow("fifth") << 5.0 << "5";
    QTest::newRow("seventh") << 7.0 << "7";
}

void TestTacho::gearTexts()
{
    QFETCH(double, gear);
    QFETCH(QString, text);
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    // "N" stands there before any telemetry has come, so it does not yet tell anything about the
    // car.
    QCOMPARE(tacho->gearDigits()->text(), QStringLiteral("N"));
    kit.record.gear = gear;
    tacho->update(kit.record);
    QCOMPARE(tacho->gearDigits()->text(), text);
}

void TestTacho::speedDigitsShowSpeed()
{
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    // 300 is a placeholder from construction and is replaced by the first update().
    QCOMPARE(tacho->dial().speedDigits()->text(), QStringLiteral("300"));
    kit.record.speed = 187;
    tacho->update(kit.record);
    QCOMPARE(tacho->dial().speedDigits()->text(), QStringLiteral("187"));
}

void TestTacho::layouts()
{
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 10, 20);
    QCOMPARE(tacho->pos(), QPointF(10, 20));
    QCOMPARE(tacho->gearDigits()->pos(), QPointF(0, -84));
    QCOMPARE(tacho->gearBox()->pos(), QPointF(0, -85));

    tacho->setLayout(QStringLiteral("GearOnly"));
    QVERIFY(!tacho->dial().speedDigits()->isVisible());
    QVERIFY(!tacho->gearBox()->isVisible());
    // Without its box the gear text leaves the place above the centre and moves to the lower right
    // of the dial.
    QCOMPARE(tacho->gearDigits()->pos(), QPointF(84, 120));

    tacho->setLayout(QStringLiteral("SpeedOnly"));
    QVERIFY(!tacho->gearBox()->isVisible());
    QCOMPARE(tacho->gearDigits()->pos(), QPointF(84, 120));

    // Going back from a reduced layout must undo all of it: both hidden parts show again and the
    // gear text returns to its place in the box.
    tacho->setLayout(QStringLiteral("GearAndSpeedo"));
    QVERIFY(tacho->dial().speedDigits()->isVisible());
    QVERIFY(tacho->gearBox()->isVisible());
    QCOMPARE(tacho->gearDigits()->pos(), QPointF(0, -84));
}

void TestTacho::faceColourToNumberColour_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("numbers");

    const QColor dark = rgbaOf(0.1, 0.1, 0.1), light = rgbaOf(0.9, 0.9, 0.9);
    QTest::newRow("absent: white") << QJsonValue() << rgbaOf(1, 1, 1) << dark;
    QTest::newRow("black") << QJsonValue(QJsonArray{0.1, 0.1, 0.1, 1}) << rgbaOf(0.1, 0.1, 0.1) << light;
    // Alpha plays no part in the choice: a half transparent black face still gets light numbers.
    QTest::newRow("black at half alpha") << QJsonValue(QJsonArray{0.1, 0.1, 0.1, 0.5}) << rgbaOf(0.1, 0.1, 0.1, 0.5)
                                         << light;
    // Only the exact black of 0.1, 0.1, 0.1 brings light numbers. Blue at 0.11 looks the same to
    // the eye but already gets dark ones.
    QTest::newRow("almost black") << QJsonValue(QJsonArray{0.1, 0.1, 0.11, 1}) << rgbaOf(0.1, 0.1, 0.11) << dark;
    QTest::newRow("yellow") << QJsonValue(QJsonArray{1, 0.78, 0, 1}) << rgbaOf(1, 0.78, 0) << dark;
    // A stored colour counts only if it is an array of four numbers. A missing alpha is not filled
    // in; the whole value is dropped in favour of white.
    QTest::newRow("three numbers: white") << QJsonValue(QJsonArray{0.1, 0.1, 0.1}) << rgbaOf(1, 1, 1) << dark;
    QTest::newRow("a text: white") << QJsonValue(QStringLiteral("black")) << rgbaOf(1, 1, 1) << dark;
    // Numbers written as texts are not converted, so this array is dropped as well.
    QTest::newRow("texts inside: white") << QJsonValue(QJsonArray{"0.1", "0.1", "0.1", "1"}) << rgbaOf(1, 1, 1)
                                         << dark;
}

void TestTacho::faceColourToNumberColour()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QColor, face);
    QFETCH(QColor, numbers);

    DialTestKit kit;
    // Has to be stored before the control is made, because the constructor already reads it to
    // tint the face.
    kit.config.setValue(QStringLiteral("AnalogGaugeColor"), stored);
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    // The face is tinted at once; the numbers stay dark until the first updateOptions.
    QCOMPARE(tacho->dial().face()->fillColor(), face);
    QCOMPARE(tacho->numColor(), rgbaOf(0.1, 0.1, 0.1));
    QCOMPARE(tacho->dial().numbers().front()->fillColor(), rgbaOf(0.1, 0.1, 0.1));

    const QPointer<plat::DisplayObject> mark = firstMark(*tacho);
    tacho->updateOptions();
    QCOMPARE(tacho->dial().face()->fillColor(), face);
    QCOMPARE(tacho->numColor(), numbers);
    for (plat::Text* t : tacho->dial().numbers())
        QCOMPARE(t->fillColor(), numbers);
    // The gear digits keep their own red and do not follow the numbers' colour.
    QCOMPARE(tacho->gearDigits()->fillColor(), rgbaOf(0.96, 0.18, 0.16));
    // Recolouring draws no new scale.
    QVERIFY(!mark.isNull());
}

void TestTacho::destroyReleasesEverything()
{
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    // The constructor registers exactly one listener for resuming. If one were left behind, a
    // later resume would call into a control that is gone.
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 1);
    const QPointer<plat::DisplayObject> mark = firstMark(*tacho);
    // The needle is watched together with a mark, so that the parts which stay through a redraw
    // are also seen to be freed.
    const QPointer<plat::Image> needle = tacho->dial().needle();
    tacho->destroy();
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 0);
    QVERIFY(mark.isNull());
    QVERIFY(needle.isNull());
    QCOMPARE(tacho->numChildren(), 0);
    QCOMPARE(tacho->parentItem(), kit.layer);
    // Nothing after destroy reaches freed parts.
    kit.record.maxRPM = 9000;
    // The limit of 9000 is new, so on a live control this call would redraw the scale. After
    // destroy() it and the calls below must do nothing.
    tacho->update(kit.record, true, true);
    tacho->updateOptions();
    tacho->setLayout(QStringLiteral("GearOnly"));
    kit.resume();

    // A dial freed with its layer, without destroy, leaves no listener behind.
    auto* other = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 1);
    // The destructor must remove the listener too, since a control can be deleted along with its
    // layer without anyone calling destroy().
    delete other;
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 0);
}

void TestTacho::missingParentThrows()
{
    DialTestKit kit;
    try {
        new UIControl_Tacho(kit.shell, nullptr, 0, 0);
        QFAIL("no error");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("You must specify a display group"));
    }
    // The check for a parent must come before the listener is registered. An object whose
    // constructor throws is never destroyed, so nothing would remove the listener again.
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 0);
}

void TestTacho::renderedAtTwoLimits()
{
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 256, 256);
    kit.record.rpm = 7300;
    kit.record.speed = 214;
    kit.record.gear = 5;
    tacho->update(kit.record, true, false);
    QImage img = kit.writePng(tacho, QStringLiteral("tacho_8000"), 256);
    QCOMPARE(img.size(), QSize(512, 512));

    // The band is red at the top end: the segment after 7 7/8 thousand, halfway between ticks.
    const auto pixelAt = [&](double radius, double angle) {
        // Angles run clockwise because y points down in the picture, and 256 is the centre. The
        // picture is captured by reference, so after img is replaced further down the same helper
        // reads the new one.
        const double t = angle * M_PI / 180;
        return QColor(img.pixel(int(256 + radius * std::cos(t)), int(256 + radius * std::sin(t))));
    };
    // A copy of the scale for 8000. It does not change with the next limit, which is why the
    // second drawing takes its own copy.
    const TachoScale s = tacho->scale();
    const QColor red = pixelAt(196.5, 90 + (s.steps - 0.5) * s.angleStep);
    QVERIFY2(red.red() > 180 && red.green() < 90 && red.blue() < 90, qPrintable(red.name()));
    // Position 53 is the first yellow segment on the scale for 8000; the half step aims between
    // two ticks, whose white would spoil the sample.
    const QColor yellow = pixelAt(196.5, 90 + (53 + 0.5) * s.angleStep);
    QVERIFY2(yellow.red() > 180 && yellow.green() > 60 && yellow.green() < 150, qPrintable(yellow.name()));
    // Below the band the track between ticks is dark.
    const QColor track = pixelAt(196.5, 90 + 30.5 * s.angleStep);
    QVERIFY2(track.lightness() < 80, qPrintable(track.name()));

    // The needle picture points at the 8 mark at 8000 rpm.
    kit.record.rpm = 8000;
    tacho->update(kit.record);
    const QImage at8 = kit.writePng(tacho, QStringLiteral("tacho_8000_needle_at_8"), 256);
    // 8000 is the last of 60 steps: 90 + 60 * 4.38 = 352.8 degrees, a little above three o'clock.
    const double t8 = (90 + 60 * s.angleStep) * M_PI / 180;
    // Samples near the outer end of the needle. This checks that the picture itself is drawn at
    // the right angle, which its rotation value alone would not show.
    const QColor tip(at8.pixel(int(256 + 176 * std::cos(t8)), int(256 + 176 * std::sin(t8))));
    QVERIFY2(tip.red() > 180 && tip.green() > 40 && tip.green() < 150 && tip.blue() < 80, qPrintable(tip.name()));

    kit.record.maxRPM = 12001;
    kit.record.rpm = 11000;
    kit.record.gear = -1;
    tacho->update(kit.record, true, true);
    img = kit.writePng(tacho, QStringLiteral("tacho_12001"), 256);
    const TachoScale s2 = tacho->scale();
    const QColor red2 = pixelAt(196.5, 90 + (s2.steps - 0.5) * s2.angleStep);
    QVERIFY2(red2.red() > 180 && red2.green() < 90, qPrintable(red2.name()));

    kit.setFace(0.1, 0.1, 0.1, 1);
    // A new face colour reaches a control that already exists only through updateOptions().
    tacho->updateOptions();
    tacho->setLayout(QStringLiteral("GearOnly"));
    kit.writePng(tacho, QStringLiteral("tacho_12001_black_gearonly"), 256);
    kit.writePng(tacho, QStringLiteral("tacho_12001_black_gearonly_x2"), 256, 2);
}

void TestTacho::numbersKeepClearOfTheGearBox_data()
{
    QTest::addColumn<double>("limit");
    for (double limit : {4000.0, 6000.0, 7500.0, 8000.0, 9000.0, 10000.0, 12000.0, 15000.0, 18000.0, 20000.0, 30000.0})
        QTest::addRow("%g rpm", limit) << limit;
}

// Whatever the rev limit, the number nearest twelve o'clock stays off the gear box.
void TestTacho::numbersKeepClearOfTheGearBox()
{
    QFETCH(double, limit);
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    kit.record.maxRPM = limit;
    tacho->update(kit.record);
    // The frame as drawn: 112 of the picture's 128 units, corners rounded by 16.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(tacho->gearBox()->scenePos() - QPointF(56, 56), QSizeF(112, 112)), 16, 16);
    // The number nearest twelve o'clock: the one whose ink centre is highest.
    plat::TextBox top;
    // y grows downwards, so the smallest centre is the highest number. An empty text in top means
    // that nothing has been chosen yet.
    for (const plat::TextBox& t : plat::visibleTexts(tacho->dial().canvas()))
        if (top.text.isEmpty() || t.box.center().y() < top.box.center().y())
            top = t;
    // With no text found, the empty box could not touch the frame and the test would pass without
    // having checked anything.
    QVERIFY(!top.text.isEmpty());
    QStringList problems;
    // The box is grown by 2 on each side, so a number that only just misses the frame is reported
    // as well.
    if (frame.intersects(top.box.adjusted(-2, -2, 2, 2)))
        problems << QStringLiteral("\"%1\" at %2,%3 touches the gear box").arg(top.text).arg(top.box.x()).arg(top.box.y());
    if (limit == 12000 || limit == 8000)
        kit.writePng(tacho, QStringLiteral("tacho_%1_gearBox").arg(limit), 256);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    tacho->destroy();
}

namespace {
// Shared by the two tests below so that both cover the same limits. They lie on both sides of
// 12000, where the numbers change from single thousands to twos.
void revLimitRows()
{
    QTest::addColumn<double>("limit");
    for (double limit : {4000.0, 6000.0, 7500.0, 8000.0, 9000.0, 10000.0, 11000.0, 12000.0, 13000.0, 15000.0, 18000.0,
                         20000.0, 24000.0, 30000.0})
        QTest::addRow("%g rpm", limit) << limit;
}
} // namespace

void TestTacho::numbersKeepClearOfTheGearBoxCorners_data() { revLimitRows(); }

// Beside the box's upper corners a number's box missed the rounded corner while its ink came
// within 2 units of it, or lay on it: every number's outline keeps a few units off the frame.
void TestTacho::numbersKeepClearOfTheGearBoxCorners()
{
    QFETCH(double, limit);
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    kit.record.maxRPM = limit;
    tacho->update(kit.record);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(tacho->gearBox()->scenePos() - QPointF(56, 56), QSizeF(112, 112)), 16, 16);
    QStringList problems;
    for (plat::Text* num : tacho->dial().numbers()) {
        const double kx = num->xScale(), ky = num->yScale();
        // Numbers may be shrunk to make room, but only down to 0.6 of their width and 0.7 of their
        // height, so that they stay readable.
        QVERIFY2(kx >= 0.6 && ky >= 0.7, qPrintable(num->text()));
        // The ink is taken as thin strips, not as one rectangle. Strips follow the shape of the
        // digits, which matters beside a rounded corner.
        for (const QRectF& row : plat::inkRows(num, 4)) {
            // The strips are measured without the number's scale, so it is applied here before
            // they are moved to the number's place.
            const QRectF ink(row.left() * kx, row.top() * ky, row.width() * kx, row.height() * ky);
            // The frame is in scene coordinates and the ink is placed by the number's position
            // within the dial. The two can be compared because the control was made at 0, 0.
            if (frame.intersects(ink.translated(num->pos()).adjusted(-3, -3, 3, 3))) {
                problems << QStringLiteral("\"%1\" comes within 3 units of the gear box").arg(num->text());
                // One strip too close is enough; going on would report the same number several
                // times.
                break;
            }
        }
    }
    if (limit == 15000 || limit == 20000)
        kit.writePng(tacho, QStringLiteral("tacho_%1_corners").arg(limit), 256, 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    tacho->destroy();
}

void TestTacho::zeroAndFirstNumberReadApart_data() { revLimitRows(); }

// On tight scales the first thousand stood just left of the "0" at six o'clock: "1 0" read
// "10". The two keep a word space apart, as the overlap check asks of texts side by side.
void TestTacho::zeroAndFirstNumberReadApart()
{
    QFETCH(double, limit);
    DialTestKit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 0, 0);
    kit.record.maxRPM = limit;
    tacho->update(kit.record);
    const QList<plat::TextBox> texts = plat::visibleTexts(tacho->dial().canvas());
    const plat::TextBox zero = plat::findText(texts, QStringLiteral("0"));
    // The first number is read from the dial because it depends on the limit: "1" up to 12000 and
    // "2" just above.
    const plat::TextBox first = plat::findText(texts, tacho->dial().numbers().at(1)->text());
    // A text that was not found has a null box, which could not overlap anything and would let the
    // test pass for no reason.
    QVERIFY(!zero.box.isNull() && !first.box.isNull());
    plat::OverlapOptions o;
    // The dial is centred on the origin and half of it has negative coordinates, so no stage
    // bounds are set and only the two texts are compared.
    o.stage = QRectF();
    const QStringList problems = plat::findTextOverlaps({zero, first}, o);
    if (limit == 12000 || limit == 30000)
        kit.writePng(tacho, QStringLiteral("tacho_%1_zero").arg(limit), 256, 2);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // Moved aside only: still under the centre, at its height, on the free side.
    QCOMPARE(tacho->dial().numbers().front()->y(), 165.0);
    // The scale leaves six o'clock towards the left, where the first number stands, so the 0 may
    // move only to the right.
    QVERIFY(tacho->dial().numbers().front()->x() >= 0);
    tacho->destroy();
}

QTEST_MAIN(TestTacho)
#include "test_UIControl_Tacho.moc"
