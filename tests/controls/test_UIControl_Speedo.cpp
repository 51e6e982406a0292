// The speedometer: its km/h and mph scales over a chosen sweep, the needle, the unit switch,
// face and number colours, resume, and how it looks.
#include "DialTestKit.h"
#include "controls/UIControl_Speedo.h"
#include "platform/Overlap.h"

#include <QPointer>
#include <QtTest>

namespace {

int countTicks(const UIControl_Speedo& speedo, int* dots = nullptr, int* majors = nullptr)
{
    int ticks = 0;
    for (plat::DisplayObject* m : speedo.dial().marks()) {
        if (qobject_cast<plat::Circle*>(m)) {
            if (dots)
                ++*dots;
        } else if (auto* line = qobject_cast<plat::Line*>(m)) {
            if (line->strokeColor() == rgbaOf(1, 1, 1, 0.8))
                ++ticks;
            else if (majors && line->strokeWidth() == 6)
                ++*majors;
        }
    }
    return ticks;
}

// Finds a scale number by its exact text and returns null when the dial has none, so check the
// result before using it where the number may be absent.
plat::Text* numberNamed(const UIControl_Speedo& speedo, const QString& text)
{
    for (plat::Text* t : speedo.dial().numbers())
        if (t->text() == text)
            return t;
    return nullptr;
}

// A QPointer turns null once its object is deleted. Holding the first mark therefore tells a
// redraw, which replaces the marks, from a call that left them alone.
QPointer<plat::DisplayObject> firstMark(const UIControl_Speedo& s) { return s.dial().marks().front(); }

} // namespace

// Each test builds its own DialTestKit, so toggles, face colours and listeners set in one test do
// not reach another.
class TestSpeedo : public QObject {
    Q_OBJECT
private slots:
    void scales_data();
    void scales();
    void needleAgainstMarks_data();
    void needleAgainstMarks();
    void numberSizes();
    void unitSwitchRedrawsOnlyOnChange();
    void flagsAreIgnored();
    void faceAndNumberColours();
    void resumeRedraws();
    void destroyReleasesEverything();
    void missingParentThrows();
    void rendered();
    void scaleNumbersKeepApart_data();
    void scaleNumbersKeepApart();
};

void TestSpeedo::scales_data()
{
    // Optional because the constructor can be called without a sweep, which has to behave as 270.
    QTest::addColumn<std::optional<double>>("sweep");
    QTest::addColumn<bool>("mph");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("angleStep");
    QTest::addColumn<double>("span");
    QTest::addColumn<QString>("lastNumber");

    // The angle step is the sweep divided by the steps, cut to two decimals: 270 / 128 = 2.109
    // becomes 2.10. The marks therefore span 128 * 2.1 = 268.8 and stop a little short of the
    // sweep. One step is 2.5 units of speed, 320 / 128.
    QTest::newRow("absent sweep: 270 km/h") << std::optional<double>() << false << 128 << 2.1 << 268.8 << "320";
    QTest::newRow("270 mph") << std::optional<double>(270) << true << 80 << 3.37 << 269.6 << "200";
    QTest::newRow("228 km/h") << std::optional<double>(228) << false << 128 << 1.78 << 227.84 << "320";
    // 228 / 80 is exactly 2.85, so nothing is cut off and the marks fill the whole sweep.
    QTest::newRow("228 mph") << std::optional<double>(228) << true << 80 << 2.85 << 228.0 << "200";
}

void TestSpeedo::scales()
{
    QFETCH(std::optional<double>, sweep);
    QFETCH(bool, mph);
    QFETCH(int, steps);
    QFETCH(double, angleStep);
    QFETCH(double, span);
    QFETCH(QString, lastNumber);

    DialTestKit kit;
    // The toggle has to be set before the speedometer is built, because later changes are taken up
    // only by updateOptions.
    kit.config.setToggle(QStringLiteral("useMph"), mph);
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0, sweep);
    QCOMPARE(speedo->scale().steps, steps);
    QCOMPARE(speedo->scale().angleStep, angleStep);
    QCOMPARE(speedo->scale().sweep, sweep.value_or(270));
    QCOMPARE(speedo->dial().caption()->text(), mph ? QStringLiteral("mph") : QStringLiteral("km/h"));
    QCOMPARE(speedo->dial().caption()->fontSize(), 16.0);

    int dots = 0, majors = 0;
    // Both ends have a tick, hence one more than the steps. Majors and numbers come every 8 steps,
    // again with both ends: 17 for 128 steps. Dots lie one to each gap between majors: 16.
    QCOMPARE(countTicks(*speedo, &dots, &majors), steps + 1);
    QCOMPARE(majors, steps / 8 + 1);
    QCOMPARE(dots, steps / 8);
    QCOMPARE(int(speedo->dial().numbers().size()), steps / 8 + 1);
    plat::Text* last = speedo->dial().numbers().back();
    QCOMPARE(last->text(), lastNumber);
    // The scale starts at 90 degrees, straight down, and runs clockwise. The largest end here is
    // 90 + 269.6 = 359.6, still under a full turn, so the angles can be compared without wrapping.
    QVERIFY(std::abs(angleOf(last->pos()) - (90 + span)) < 1e-9);
    QVERIFY(std::abs(std::hypot(last->x(), last->y()) - 158) < 1e-9);
}

void TestSpeedo::needleAgainstMarks_data()
{
    QTest::addColumn<double>("sweep");
    QTest::addColumn<bool>("mph");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<double>("markRotation");

    // The needle uses the uncut ratio, 200 * 228 / 320 = 142.5, while the number 200 sits 80 steps
    // along at 80 * 1.78 = 142.4. The two columns differ by this rounding, which grows with speed.
    QTest::newRow("228 km/h: 200") << 228.0 << false << 200.0 << 142.5 << "200" << 142.4;
    QTest::newRow("270 km/h: 320 full scale") << 270.0 << false << 320.0 << 270.0 << "320" << 268.8;
    // The speed is taken in the dial's own unit: 100 turns the needle 100 * 270 / 200 = 135
    // degrees, with no conversion from km/h.
    QTest::newRow("270 mph: 100") << 270.0 << true << 100.0 << 135.0 << "100" << 134.8;
    QTest::newRow("228 mph: 200 full scale") << 228.0 << true << 200.0 << 228.0 << "200" << 228.0;
    // The needle is not held at full scale: 400 * 270 / 320 = 337.5. No number exists for 400, so
    // the row checks the scale's zero instead.
    QTest::newRow("270 km/h: 400 past the scale") << 270.0 << false << 400.0 << 337.5 << "0" << 0.0;
}

void TestSpeedo::needleAgainstMarks()
{
    QFETCH(double, sweep);
    QFETCH(bool, mph);
    QFETCH(double, speed);
    QFETCH(double, rotation);
    QFETCH(QString, mark);
    QFETCH(double, markRotation);

    DialTestKit kit;
    kit.config.setToggle(QStringLiteral("useMph"), mph);
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0, sweep);
    kit.record.speed = speed;
    speedo->update(kit.record);
    QVERIFY(std::abs(speedo->dial().needle()->rotation() - rotation) < 1e-9);
    QCOMPARE(speedo->dial().speedDigits()->text(), QString::number(speed));
    plat::Text* t = numberNamed(*speedo, mark);
    QVERIFY(t);
    // The needle's zero points down, at 90 degrees from pointing right.
    QVERIFY(std::abs(std::fmod(angleOf(t->pos()) - 90 + 360, 360) - markRotation) < 1e-9);
}

void TestSpeedo::numberSizes()
{
    DialTestKit kit;
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0);
    QStringList texts;
    for (plat::Text* t : speedo->dial().numbers()) {
        texts << t->text();
        QCOMPARE(t->fontSize(), t->text().toInt() >= 100 ? 22.0 : 24.0);
    }
    QCOMPARE(texts.join(QLatin1Char(',')), QStringLiteral("0,20,40,60,80,100,120,140,160,180,200,220,240,260,280,300,320"));
    // These two pin the border between the sizes by name: two digits get 24, three digits get 22.
    QCOMPARE(numberNamed(*speedo, QStringLiteral("80"))->fontSize(), 24.0);
    QCOMPARE(numberNamed(*speedo, QStringLiteral("100"))->fontSize(), 22.0);
}

void TestSpeedo::unitSwitchRedrawsOnlyOnChange()
{
    DialTestKit kit;
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0, 228.0);
    QVERIFY(!speedo->useMph());
    QCOMPARE(countTicks(*speedo), 129);

    // Only updateOptions changes the unit.
    kit.config.setToggle(QStringLiteral("useMph"), true);
    kit.resume();
    // The resume redraws the dial but keeps the old unit, so there are still 128 + 1 ticks and not
    // the 81 of mph.
    QCOMPARE(countTicks(*speedo), 129);

    speedo->updateOptions();
    QVERIFY(speedo->useMph());
    QCOMPARE(speedo->dial().caption()->text(), QStringLiteral("mph"));
    QCOMPARE(speedo->scale().fullScale, 200.0);
    QCOMPARE(speedo->scale().steps, 80);
    QCOMPARE(countTicks(*speedo), 81);
    // The ratio is degrees per unit of speed, and it must follow the new full scale: 228 / 200 =
    // 1.14.
    QCOMPARE(speedo->needleRatio(), 228.0 / 200);

    // Taken after the switch to mph, since that redraw has already replaced the earlier marks. The
    // next updateOptions finds the same unit and must leave this mark alive; the one after it
    // changes the unit and must delete it.
    const QPointer<plat::DisplayObject> mark = firstMark(*speedo);
    speedo->updateOptions();
    QVERIFY(!mark.isNull());

    kit.config.setToggle(QStringLiteral("useMph"), false);
    speedo->updateOptions();
    QVERIFY(mark.isNull());
    QCOMPARE(speedo->dial().caption()->text(), QStringLiteral("km/h"));
    QCOMPARE(countTicks(*speedo), 129);
}

void TestSpeedo::flagsAreIgnored()
{
    DialTestKit kit;
    auto* a = new UIControl_Speedo(kit.shell, kit.layer, 0, 0, 228.0);
    auto* b = new UIControl_Speedo(kit.shell, kit.layer, 0, 0, 228.0);
    kit.record.speed = 123;
    a->update(kit.record);
    // The two extra flags must have no effect on what is shown, so both dials are compared with
    // the same record.
    b->update(kit.record, true, true);
    QCOMPARE(a->dial().needle()->rotation(), b->dial().needle()->rotation());
    QCOMPARE(a->dial().speedDigits()->text(), b->dial().speedDigits()->text());
    QCOMPARE(b->dial().speedDigits()->text(), QStringLiteral("123"));
}

void TestSpeedo::faceAndNumberColours()
{
    DialTestKit kit;
    kit.setFace(0.1, 0.1, 0.1, 1);
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0);
    QCOMPARE(speedo->dial().face()->fillColor(), rgbaOf(0.1, 0.1, 0.1));
    // Construction already colours the face but leaves the numbers at 0.1. The choice between dark
    // and light numbers is made in updateOptions, which turns them to 0.9 on this dark face.
    QCOMPARE(speedo->numColor(), rgbaOf(0.1, 0.1, 0.1));
    speedo->updateOptions();
    QCOMPARE(speedo->numColor(), rgbaOf(0.9, 0.9, 0.9));
    for (plat::Text* t : speedo->dial().numbers())
        QCOMPARE(t->fillColor(), rgbaOf(0.9, 0.9, 0.9));

    kit.setFace(0, 0.78, 1, 1);
    speedo->updateOptions();
    QCOMPARE(speedo->dial().face()->fillColor(), rgbaOf(0, 0.78, 1));
    // On the bright blue face the numbers must go back to dark, so the choice works in both
    // directions.
    QCOMPARE(speedo->numColor(), rgbaOf(0.1, 0.1, 0.1));
}

void TestSpeedo::resumeRedraws()
{
    DialTestKit kit;
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0);
    const QPointer<plat::DisplayObject> mark = firstMark(*speedo);
    kit.resume();
    QVERIFY(mark.isNull());
    // 129 and not 258: the old marks have to leave the dial's list when the new ones are drawn.
    QCOMPARE(countTicks(*speedo), 129);
}

void TestSpeedo::destroyReleasesEverything()
{
    DialTestKit kit;
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0);
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 1);
    speedo->destroy();
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 0);
    QCOMPARE(speedo->numChildren(), 0);
    // After destroy the object still exists and its owner may go on calling it, so these calls
    // must get by without the dial's parts.
    speedo->update(kit.record);
    speedo->updateOptions();
    kit.resume();

    auto* other = new UIControl_Speedo(kit.shell, kit.layer, 0, 0);
    // Deleting without calling destroy first must remove the resume listener too, or a later
    // resume would reach a dead object.
    delete other;
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 0);
}

void TestSpeedo::missingParentThrows()
{
    DialTestKit kit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, new UIControl_Speedo(kit.shell, nullptr, 0, 0));
    // A failed construction may not leave a listener behind, since it would refer to an object
    // that was never finished.
    QCOMPARE(kit.events.count(QStringLiteral("applicationResume")), 0);
}

void TestSpeedo::rendered()
{
    DialTestKit kit;
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 256, 256, 228.0);
    kit.record.speed = 187;
    speedo->update(kit.record);
    const QImage kmh = kit.writePng(speedo, QStringLiteral("speedo_228_kmh"), 256);
    QVERIFY(!kmh.isNull());
    // Reads the pixel at a polar position around the picture's centre, 256, 256. Image y grows
    // downwards, so angles run clockwise from pointing right, as on the dial.
    const auto pixelAt = [](const QImage& img, double radius, double angle) {
        const double t = angle * M_PI / 180;
        return QColor(img.pixel(int(256 + radius * std::cos(t)), int(256 + radius * std::sin(t))));
    };
    // The needle points at 187 km/h on the 228 degree sweep (320 at full scale), orange at its
    // tip; a quarter turn away the face shows white.
    const double at187 = 90 + 187 * 228.0 / 320;
    // 90 + 187 * 0.7125 is about 223 degrees. The colour limits are wide, so smoothing at the
    // needle's edge does not fail the test.
    const QColor tip = pixelAt(kmh, 150, at187);
    QVERIFY2(tip.red() > 180 && tip.green() > 40 && tip.green() < 160 && tip.blue() < 90, qPrintable(tip.name()));
    const QColor face = pixelAt(kmh, 100, at187 + 90);
    QVERIFY2(face.lightness() > 200, qPrintable(face.name()));

    kit.config.setToggle(QStringLiteral("useMph"), true);
    kit.setFace(1, 0.78, 0, 1);
    // The unit must change before the next update, so that 116 is placed on the 200 scale and not
    // on the 320 one.
    speedo->updateOptions();
    kit.record.speed = 116;
    speedo->update(kit.record);
    const QImage yellow = kit.writePng(speedo, QStringLiteral("speedo_228_mph_yellow"), 256);
    // The face takes its colour; the needle follows 116 mph (200 at full scale).
    const QColor tinted = pixelAt(yellow, 100, 0);
    QVERIFY2(tinted.red() > 200 && tinted.green() > 150 && tinted.blue() < 80, qPrintable(tinted.name()));
    const QColor tip116 = pixelAt(yellow, 150, 90 + 116 * 228.0 / 200);
    QVERIFY2(tip116.red() > 180 && tip116.blue() < 90 && tip116.green() < 160, qPrintable(tip116.name()));

    auto* full = new UIControl_Speedo(kit.shell, kit.layer, 256, 256);
    // Both dials stand at the same place, so the first is hidden to keep it out of the new
    // picture. The second still reads mph from the toggle set above, and 200 puts its needle at
    // the end of the 270 sweep.
    speedo->setVisible(false);
    kit.record.speed = 200;
    full->update(kit.record);
    kit.writePng(full, QStringLiteral("speedo_270_mph"), 256);
}

void TestSpeedo::scaleNumbersKeepApart_data()
{
    QTest::addColumn<double>("sweep");
    QTest::addColumn<bool>("mph");
    QTest::addColumn<bool>("narrowed");
    // Numbers are 8 steps apart at radius 158. Here that is 14.24 degrees, an arc of about 39
    // units, while the mph row has 22.8 degrees and about 63, enough room for full width.
    QTest::newRow("228 km/h") << 228.0 << false << true;
    QTest::newRow("228 mph") << 228.0 << true << false;
    QTest::newRow("270 km/h") << 270.0 << false << true; // "180" and "200" only just
}

// Neighbouring scale numbers keep apart (on the lite HUD's 228 degrees "240" touched "260");
// numbers are narrowed only where the sweep is tight.
void TestSpeedo::scaleNumbersKeepApart()
{
    QFETCH(double, sweep);
    QFETCH(bool, mph);
    QFETCH(bool, narrowed);
    DialTestKit kit;
    kit.config.setToggle(QStringLiteral("useMph"), mph);
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 0, 0, sweep);
    plat::OverlapOptions o;
    o.stage = {};
    o.sideGapPerHeight = 0.2; // dial numbers are read one at a time, at their ticks
    const QStringList problems = plat::findTextOverlaps(plat::visibleTexts(speedo->dial().canvas()), o);
    // The picture is written before the check, because a failing QVERIFY leaves the function at
    // once and the image would then be missing.
    if (sweep == 228 && !mph)
        kit.writePng(speedo, QStringLiteral("speedo_228_kmh_numbers"), 256);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    bool anyNarrowed = false;
    // An x scale below 1 means a narrowed number. One is enough, so this tells whether narrowing
    // happened at all, not which numbers it touched.
    for (const plat::Text* t : speedo->dial().numbers())
        anyNarrowed = anyNarrowed || t->xScale() < 1;
    QCOMPARE(anyNarrowed, narrowed);
    speedo->destroy();
}

QTEST_MAIN(TestSpeedo)
#include "test_UIControl_Speedo.moc"
