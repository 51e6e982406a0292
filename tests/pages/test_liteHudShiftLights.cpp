// The lite HUD's shift rule, its background flash and its fuel block, as logic over a few
// display objects.
#include "pages/liteHudFuel.h"
#include "pages/liteHudShiftLights.h"
#include "platform/Assets.h"
#include "platform/Display.h"

#include <QTest>
#include <limits>
#include <memory>

using litehud::BackgroundFlash;
using litehud::ShiftPhase;

namespace {

// Joins the frame numbers into one string, LED 1 first. The frames used here are the single digits
// 1 to 6, so character i belongs to LED i + 1 and a failed comparison shows directly which LED is
// wrong.
QString framesText(const litehud::ShiftState& s)
{
    QString out;
    for (int f : s.frames)
        out += QString::number(f);
    return out;
}

// The flash over a background, its brightening and the three texts it darkens.
struct FlashFixture {
    // Members are destroyed from the bottom up: flash goes first, while the objects it was given
    // still exist, and assets goes last, after root. Keep that order when adding members.
    plat::Assets assets;
    plat::Group root;
    plat::Image* carbon = new plat::Image(assets, QStringLiteral("white.png"), 96, 64, &root);
    plat::Rect* brightening = new plat::Rect(96, 64, &root);
    std::vector<plat::Text*> texts;
    std::unique_ptr<BackgroundFlash> flash;

    FlashFixture()
    {
        for (const char* t : {"4", "+0.512", "A. Driver"}) {
            texts.push_back(new plat::Text(assets, QString::fromLatin1(t), QStringLiteral("systemFont"), 20, &root));
            // The texts start yellow because the expected strings begin with 'nY', read after a
            // step that shows no flash.
            texts.back()->setFillColor(BackgroundFlash::textYellow());
        }
        flash = std::make_unique<BackgroundFlash>(carbon, brightening, texts);
    }

    // 'n' no flash, 'y' yellow, 'r' red, then 'Y' when the texts are yellow, 'O' olive.
    QString state() const
    {
        // A letter is given only when the parts agree: 'n' needs the brightening hidden and the
        // carbon white, 'y' and 'r' need both to carry the same tint. A half-applied flash reads
        // as '?', which no expected string contains. Whether the brightening is visible during a
        // flash is not part of the letter; flashBrightnessIsTheFilterStrength checks that.
        QString s;
        const QColor tint = carbon->fillColor();
        if (!brightening->isVisible() && tint == Qt::white)
            s += QLatin1Char('n');
        else if (tint == BackgroundFlash::yellowTint() && brightening->fillColor() == tint)
            s += QLatin1Char('y');
        else if (tint == BackgroundFlash::redTint() && brightening->fillColor() == tint)
            s += QLatin1Char('r');
        else
            s += QLatin1Char('?');
        // The first text sets the colour and the others must match it, so a flash that recolours
        // just some of them ends in '?'.
        const QColor c = texts.front()->fillColor();
        for (plat::Text* t : texts)
            if (t->fillColor() != c)
                return s + QLatin1Char('?');
        return s + (c == BackgroundFlash::textYellow() ? QLatin1Char('Y') : c == BackgroundFlash::textOlive() ? QLatin1Char('O') : QLatin1Char('?'));
    }
};

} // namespace

class TestLiteHudShiftLights : public QObject {
    Q_OBJECT
private slots:
    void ledsAndPhase_data();
    void ledsAndPhase();
    void flashSequence_data();
    void flashSequence();
    void flashBrightnessIsTheFilterStrength();
    void flashIsAppliedOncePerPhase();
    void darkenedTextsGetTheirColourBackAfterBrightnessWasLowered_data();
    void darkenedTextsGetTheirColourBackAfterBrightnessWasLowered();

    void fuelBlock_data();
    void fuelBlock();
    void fuelBlockSurvivesGarbledNumbers_data();
    void fuelBlockSurvivesGarbledNumbers();
};

// LED n lights at 1400 - 100 * n rpm below the limit: LED 1 at 1300, LED 6 at 800, LED 10 at 400,
// LED 13 at 100. Unlit LEDs keep their own colour, 1-5 green, 6-9 yellow, 10-13 red, while the lit
// ones share one frame: 4 at first, 5 from 800, 6 from 400. The rows one rpm short pin these edges
// as inclusive.
void TestLiteHudShiftLights::ledsAndPhase_data()
{
    QTest::addColumn<double>("maxRPM");
    QTest::addColumn<double>("belowLimit");
    QTest::addColumn<QString>("frames"); // LED 1 first: 1-3 unlit green/yellow/red, 4-6 lit
    QTest::addColumn<int>("phase");
    // Two limits show that the distances are plain rpm and not a share of the maximum: yellow
    // starts at 7200 of 8000 and at 5550 of 6350.
    for (double m : {8000.0, 6350.0}) {
        const QByteArray at = QByteArray::number(m);
        QTest::newRow(at + " one rpm short of LED 1") << m << 1301.0 << "1111122223333" << int(ShiftPhase::None);
        QTest::newRow(at + " LED 1 green") << m << 1300.0 << "4111122223333" << int(ShiftPhase::None);
        QTest::newRow(at + " one short of yellow") << m << 801.0 << "4444422223333" << int(ShiftPhase::None);
        QTest::newRow(at + " yellow from LED 6") << m << 800.0 << "5555552223333" << int(ShiftPhase::Yellow);
        QTest::newRow(at + " falling back to 700") << m << 700.0 << "5555555223333" << int(ShiftPhase::Yellow);
        QTest::newRow(at + " one short of red") << m << 401.0 << "5555555553333" << int(ShiftPhase::Yellow);
        QTest::newRow(at + " red from LED 10") << m << 400.0 << "6666666666333" << int(ShiftPhase::Red);
        QTest::newRow(at + " all 13 at 100 below") << m << 100.0 << "6666666666666" << int(ShiftPhase::Red);
        QTest::newRow(at + " above the limit") << m << -500.0 << "6666666666666" << int(ShiftPhase::Red);
    }
}

void TestLiteHudShiftLights::ledsAndPhase()
{
    QFETCH(double, maxRPM);
    QFETCH(double, belowLimit);
    QFETCH(QString, frames);
    QFETCH(int, phase);
    // The rows give the distance below the limit, so -500 becomes 8500 rpm for a limit of 8000.
    const litehud::ShiftState s = litehud::shiftState(maxRPM - belowLimit, maxRPM);
    QCOMPARE(framesText(s), frames);
    QCOMPARE(int(s.phase), phase);
    QCOMPARE(s.yellow(), phase == int(ShiftPhase::Yellow));
    QCOMPARE(s.red(), phase == int(ShiftPhase::Red));
}

// The texts darken during yellow alone, and the brightness at which that begins lies between 0.55,
// which leaves them, and 0.6, which turns them olive. Red has yellow texts at 60 and 100 % too, so
// the step from yellow to red must restore them and the fall back to yellow must darken them
// again.
void TestLiteHudShiftLights::flashSequence_data()
{
    QTest::addColumn<double>("brightness");
    QTest::addColumn<QString>("states"); // after each step of: none, yellow, red, yellow, none
    QTest::newRow("40 %") << 0.4 << "nY yY rY yY nY";
    QTest::newRow("60 %: texts darkened while yellow") << 0.6 << "nY yO rY yO nY";
    QTest::newRow("55 %: texts never change") << 0.55 << "nY yY rY yY nY";
    QTest::newRow("0 %: no flash") << 0.0 << "nY nY nY nY nY";
    QTest::newRow("100 %") << 1.0 << "nY yO rY yO nY";
}

void TestLiteHudShiftLights::flashSequence()
{
    QFETCH(double, brightness);
    QFETCH(QString, states);
    FlashFixture f;
    f.flash->setBrightness(brightness);
    QStringList seen;
    // For 8000 the steps are 6699, 7200, 7600, 7300 and 7100 rpm. One flash object goes through
    // them in a row, since what a step must undo depends on what the step before left behind.
    const double m = 8000;
    // Rising, then falling back to 700 below the limit and past 800 below.
    for (double rpm : {m - 1301, m - 800, m - 400, m - 700, m - 900}) {
        f.flash->apply(litehud::shiftPhase(rpm, m));
        seen << f.state();
    }
    QCOMPARE(seen.join(QLatin1Char(' ')), states);
    QCOMPARE(f.flash->isRed() || f.flash->isYellow(), false);
}

// The brightness ends up as the alpha of the brightening whatever the phase: 0.35 in red and still
// 0.35 in yellow. end() must undo both halves, hiding the brightening and turning the carbon white
// again, the pair that state() reads as 'n'.
void TestLiteHudShiftLights::flashBrightnessIsTheFilterStrength()
{
    FlashFixture f;
    f.flash->setBrightness(0.35);
    f.flash->apply(ShiftPhase::Red);
    QVERIFY(f.flash->isRed() && !f.flash->isYellow());
    QCOMPARE(f.brightening->alpha(), 0.35);
    QVERIFY(f.brightening->isVisible());
    f.flash->apply(ShiftPhase::Yellow);
    QVERIFY(f.flash->isYellow() && !f.flash->isRed());
    QCOMPARE(f.brightening->alpha(), 0.35);
    f.flash->end();
    QVERIFY(!f.brightening->isVisible());
    QCOMPARE(f.carbon->fillColor(), QColor(Qt::white));
}

// A brightness change shows at the next phase change, never in the middle of a flash.
void TestLiteHudShiftLights::flashIsAppliedOncePerPhase()
{
    FlashFixture f;
    f.flash->setBrightness(0.4);
    f.flash->apply(ShiftPhase::Yellow);
    f.carbon->setFillColor(Qt::green); // would be overwritten by a second application
    f.flash->setBrightness(0.8);
    for (int i = 0; i < 5; ++i)
        f.flash->apply(ShiftPhase::Yellow);
    QCOMPARE(f.carbon->fillColor(), QColor(Qt::green));
    QCOMPARE(f.brightening->alpha(), 0.4);
    // The green carbon makes the first letter '?', so just the text letter is looked at here.
    QCOMPARE(f.state().back(), QLatin1Char('Y'));
    f.flash->apply(ShiftPhase::Red);
    QCOMPARE(f.state(), QStringLiteral("rY"));
    QCOMPARE(f.brightening->alpha(), 0.8);
}

void TestLiteHudShiftLights::darkenedTextsGetTheirColourBackAfterBrightnessWasLowered_data()
{
    QTest::addColumn<double>("lowered");
    QTest::addColumn<int>("next");
    QTest::newRow("to 30 %, flash ends") << 0.3 << int(ShiftPhase::None);
    QTest::newRow("to 30 %, turns red") << 0.3 << int(ShiftPhase::Red);
    QTest::newRow("to 0, flash ends") << 0.0 << int(ShiftPhase::None);
    QTest::newRow("to 0, turns red") << 0.0 << int(ShiftPhase::Red);
}

// The brightness can be lowered in the options while a bright yellow flash shows.
void TestLiteHudShiftLights::darkenedTextsGetTheirColourBackAfterBrightnessWasLowered()
{
    QFETCH(double, lowered);
    QFETCH(int, next);
    FlashFixture f;
    f.flash->setBrightness(0.7);
    f.flash->apply(ShiftPhase::Yellow);
    QCOMPARE(f.state(), QStringLiteral("yO"));
    // Both lowered values lie under the level that darkens texts, and 0 shows no flash at all.
    // Restoring must follow from the texts having been darkened, not from the brightness in force
    // at the phase change, or they would stay olive.
    f.flash->setBrightness(lowered);
    f.flash->apply(ShiftPhase(next));
    QVERIFY(!f.flash->textsDarkened());
    for (plat::Text* t : f.texts)
        QCOMPARE(t->fillColor(), BackgroundFlash::textYellow());
}

// Laps are level / perLap rounded down: 16.0 / 3 is 5.33, so 5, which meets the warning of 5,
// while 18.2 / 3 gives 6 and stays grey in litres. The bar gets the used percentage, also rounded
// down: 18.2 of 60 leaves 69.67 used, so 69, and 70 of 60 gives -16.67, so -17.
void TestLiteHudShiftLights::fuelBlock_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("capacity");
    QTest::addColumn<double>("perLap");
    QTest::addColumn<double>("warn");
    QTest::addColumn<double>("crit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state"); // "", "low", "critical"
    QTest::addColumn<double>("barInput"); // -1: the bar is left alone

    QTest::newRow("plenty: litres, grey") << 18.2 << 60.0 << 3.0 << 5.0 << 2.0 << "18.2 L" << "" << 69.0;
    QTest::newRow("5 laps: low") << 16.0 << 60.0 << 3.0 << 5.0 << 2.0 << "~5 Laps" << "low" << 73.0;
    QTest::newRow("2 laps: critical") << 7.6 << 60.0 << 3.0 << 5.0 << 2.0 << "~2 Laps" << "critical" << 87.0;
    QTest::newRow("1 lap") << 3.5 << 60.0 << 3.0 << 5.0 << 2.0 << "~1 Lap" << "critical" << 94.0;
    QTest::newRow("under a lap") << 2.9 << 60.0 << 3.0 << 5.0 << 2.0 << "< 1 Lap" << "critical" << 95.0;
    QTest::newRow("empty") << 0.4 << 60.0 << 3.0 << 5.0 << 2.0 << "Empty!" << "critical" << 99.0;
    QTest::newRow("exactly half a litre is empty") << 0.5 << 60.0 << 3.0 << 5.0 << 2.0 << "Empty!" << "critical" << 99.0;
    // Without a known use per lap there are no laps to count, so 0.4 L stays a plain figure and
    // does not become "Empty!". Litres lose their decimal from 100 up.
    QTest::newRow("no use known yet") << 0.4 << 60.0 << 0.0 << 5.0 << 2.0 << "0.4 L" << "" << 99.0;
    QTest::newRow("no use known, 123.4 L") << 123.4 << 130.0 << 0.0 << 5.0 << 2.0 << "123 L" << "" << 5.0;
    QTest::newRow("100 L without decimals") << 100.0 << 100.0 << 0.0 << 5.0 << 2.0 << "100 L" << "" << 0.0;
    // Critical wins over the warning and does not need it: with critical 8 and warning 5, 7 laps
    // are critical though above the warning, 5 laps are critical and not low, and 9 laps are
    // neither.
    QTest::newRow("critical above warning: 7 laps") << 21.5 << 60.0 << 3.0 << 5.0 << 8.0 << "~7 Laps" << "critical" << 64.0;
    QTest::newRow("critical above warning: 5 laps") << 15.5 << 60.0 << 3.0 << 5.0 << 8.0 << "~5 Laps" << "critical" << 74.0;
    QTest::newRow("critical above warning: 9 laps") << 27.5 << 60.0 << 3.0 << 5.0 << 8.0 << "27.5 L" << "" << 54.0;
    QTest::newRow("capacity 0 leaves the bar") << 0.0 << 0.0 << 3.0 << 5.0 << 2.0 << "Empty!" << "critical" << -1.0;
    QTest::newRow("capacity 0, no use") << 12.0 << 0.0 << 0.0 << 5.0 << 2.0 << "12.0 L" << "" << -1.0;
    QTest::newRow("level above capacity") << 70.0 << 60.0 << 0.0 << 5.0 << 2.0 << "70.0 L" << "" << -17.0;
}

void TestLiteHudShiftLights::fuelBlock()
{
    QFETCH(double, level);
    QFETCH(double, capacity);
    QFETCH(double, perLap);
    QFETCH(double, warn);
    QFETCH(double, crit);
    QFETCH(QString, text);
    QFETCH(QString, state);
    QFETCH(double, barInput);
    const litehud::FuelState s = litehud::fuelState(level, capacity, perLap, warn, crit);
    QCOMPARE(s.text, text);
    QCOMPARE(s.low, state == QLatin1String("low"));
    QCOMPARE(s.critical, state == QLatin1String("critical"));
    QCOMPARE(s.iconTint, state == QLatin1String("critical") ? litehud::fuelCriticalTint()
                         : state == QLatin1String("low")    ? litehud::fuelLowTint()
                                                            : litehud::fuelNormalTint());
    // -1 marks a row where no bar value may come back. Other negatives stay usable as real
    // results, such as -17. A missing value turns into -1000, which no row expects, and so fails.
    if (barInput < -1 || barInput >= 0)
        QCOMPARE(s.barUsedPercent.value_or(-1000), barInput);
    else
        QVERIFY(!s.barUsedPercent);
}

// These inputs upset a plain calculation in different ways: NaN compares false with any limit,
// 1e308 printed in full has 309 digits, 50 / 1e-300 is far beyond an int, and infinity over
// infinity is NaN.
void TestLiteHudShiftLights::fuelBlockSurvivesGarbledNumbers_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("capacity");
    QTest::addColumn<double>("perLap");
    QTest::newRow("NaN level") << nan << 60.0 << 3.0;
    QTest::newRow("huge level") << 1e308 << 60.0 << 3.0;
    QTest::newRow("tiny use") << 50.0 << 60.0 << 1e-300;
    QTest::newRow("infinite use") << 50.0 << 60.0 << inf;
    QTest::newRow("NaN capacity") << 50.0 << nan << 3.0;
    QTest::newRow("infinite level") << inf << inf << 3.0;
}

void TestLiteHudShiftLights::fuelBlockSurvivesGarbledNumbers()
{
    QFETCH(double, level);
    QFETCH(double, capacity);
    QFETCH(double, perLap);
    const litehud::FuelState s = litehud::fuelState(level, capacity, perLap, 5, 2);
    QVERIFY(!s.text.isEmpty());
    // Catches a number written out in full. The wording is left open, as long as there is a short
    // text.
    QVERIFY(s.text.size() < 16);
    // Leaving the bar alone is as good as a finite value; infinity and NaN must not come back.
    if (s.barUsedPercent)
        QVERIFY(std::isfinite(*s.barUsedPercent));
}

// The moc include below is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestLiteHudShiftLights)
#include "test_liteHudShiftLights.moc"
