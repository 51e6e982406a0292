/*
 * Checks a wear bar by what it shows for a given input: fill height, label text and colours. The
 * bar turns wear into the whole percentage left, keeps it within 0 to 100, chooses the green,
 * warning or critical colour and applies the result to fill, frame and label. It remembers the
 * percentage last shown and ignores an update that would show the same one, so the order of
 * updates within a test matters. Modifiers, thresholds and flags take part in the update that
 * follows or carries them. The last test draws five bars and samples pixels from the picture.
 */
#include "StatusTestKit.h"
#include "controls/UIControl_Bar.h"

#include <cmath>
#include <limits>
#include <optional>

using Flag = std::optional<bool>;
// Lets the optional flag travel through QVariant, which addColumn and QFETCH rely on. The macro
// belongs at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Flag)

namespace {
QColor greenC() { return rgbaOf(0, 1, 0); }
QColor yellowC() { return rgbaOf(1, 0.94, 0.2); }
QColor redC() { return rgbaOf(1, 0, 0); }
} // namespace

// Bars are created with new and handed to a layer or group as parent; the tests do not delete
// them. The throwing test uses a local bar instead, as no object survives there.
class TestUIControlBar : public QObject {
    Q_OBJECT
private slots:
    void missingParentThrows();
    void startsFullAndGreyLabelled();
    void showsWhatIsLeft_data();
    void showsWhatIsLeft();
    void flagsOverrideThresholds_data();
    void flagsOverrideThresholds();
    void sameShownValueChangesNothingEvenWithOtherFlags();
    void inputThatIsNotANumberLeavesBarUnchanged();
    void infiniteWearFollowsTheRangeRules_data();
    void infiniteWearFollowsTheRangeRules();
    void setBarHeightKeepsTopEdge();
    void thresholdsAndColoursCanBeChanged();
    void hideTextHidesUnlessExactlyFalse();
    void renders();
};

void TestUIControlBar::missingParentThrows()
{
    StatusTestKit kit;
    try {
        UIControl_Bar bar(kit.shell, nullptr, 0, 0, 24, 102);
        QFAIL("no error");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString(e.what()), QString("You must specify a display group"));
    }
    // A failed constructor must leave nothing behind on the layer.
    QCOMPARE(kit.layer->numChildren(), 0);
}

void TestUIControlBar::startsFullAndGreyLabelled()
{
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 100, 200, 24, 102);
    // The y passed in is the middle of the bar: 200 plus half of 102 gives 251 for the bottom
    // edge. Growing the fill from there needs only a new height.
    QCOMPARE(bar->pos(), QPointF(100, 251)); // origin on the bottom edge
    QCOMPARE(bar->label()->text(), QString("100%"));
    QCOMPARE(bar->label()->fillColor(), rgbaOf(0.78, 0.78, 0.78));
    QCOMPARE(bar->label()->pos(), QPointF(0, 16));
    QCOMPARE(bar->fill()->height(), 102.0);
    QCOMPARE(bar->fill()->fillColor(), greenC());
    QCOMPARE(bar->frame()->fillColor(), rgbaOf(0, 0, 0));
    QCOMPARE(bar->frame()->strokeColor(), rgbaOf(1, 1, 1, 0.8));
    QCOMPARE(bar->frame()->strokeWidth(), 1.0);
    // Both rectangles stand on the origin.
    QCOMPARE(bar->frame()->pos(), QPointF(0, 0));
    QCOMPARE(bar->frame()->anchorY(), 1.0);
    QCOMPARE(bar->fill()->anchorY(), 1.0);
    // Nothing counts as shown before the first update, although the label already reads 100%. That
    // is why a first update(0) still repaints and turns the grey label green.
    QVERIFY(!bar->shownPercent());
}

void TestUIControlBar::showsWhatIsLeft_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("multiplier");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("0 used: full, green") << 0.0 << 1.0 << 100 << greenC();
    QTest::newRow("30 used: 70 green") << 30.0 << 1.0 << 70 << greenC();
    QTest::newRow("34 used: 66 green") << 34.0 << 1.0 << 66 << greenC();
    // The thresholds are 65 for warning and 25 for critical, and a value equal to one of them does
    // not trigger it: 65 stays green and 25 stays yellow.
    QTest::newRow("35 used: 65 green (warning is strict)") << 35.0 << 1.0 << 65 << greenC();
    QTest::newRow("36 used: 64 yellow") << 36.0 << 1.0 << 64 << yellowC();
    QTest::newRow("74 used: 26 yellow") << 74.0 << 1.0 << 26 << yellowC();
    QTest::newRow("75 used: 25 yellow (critical is strict)") << 75.0 << 1.0 << 25 << yellowC();
    QTest::newRow("76 used: 24 red") << 76.0 << 1.0 << 24 << redC();
    // The percentage left is rounded down, not to the nearest: 100 - 10.5 = 89.5 gives 89.
    QTest::newRow("10.5 used: floor(89.5) = 89") << 10.5 << 1.0 << 89 << greenC();
    QTest::newRow("above 100 shows 0") << 120.0 << 1.0 << 0 << redC();
    QTest::newRow("negative shows 100") << -5.0 << 1.0 << 100 << greenC();
    QTest::newRow("x2: 50 shows 0") << 50.0 << 2.0 << 0 << redC();
    // The modifier multiplies the wear before it is taken from 100: 20 * 2 = 40 used leaves 60,
    // which is below the warning limit of 65.
    QTest::newRow("x2: 20 shows 60 yellow") << 20.0 << 2.0 << 60 << yellowC();
    QTest::newRow("x2: 60 (120) shows 0") << 60.0 << 2.0 << 0 << redC();
}

void TestUIControlBar::showsWhatIsLeft()
{
    QFETCH(double, input);
    QFETCH(double, multiplier);
    QFETCH(int, shown);
    QFETCH(QColor, colour);
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 32, 90);
    bar->setModifier(multiplier);
    bar->update(input);

    QCOMPARE(bar->shownPercent(), std::optional<int>(shown));
    QCOMPARE(bar->label()->text(), QString::number(shown) + "%");
    // The height follows the whole number shown and not the exact input: 10.5 used gives 0.89 * 90
    // = 80.1, not 80.55.
    QCOMPARE(bar->fill()->height(), shown / 100.0 * 90);
    QCOMPARE(bar->fill()->fillColor(), colour);
    QCOMPARE(bar->label()->fillColor(), colour);
    QColor back = colour;
    // The frame is filled with the same colour, only fainter: alpha 0.2 behind green and 0.3
    // behind the two alert colours.
    back.setAlphaF(colour == greenC() ? 0.2f : 0.3f);
    QCOMPARE(bar->frame()->fillColor(), back);
}

void TestUIControlBar::flagsOverrideThresholds_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<Flag>("warning");
    QTest::addColumn<Flag>("critical");
    QTest::addColumn<QColor>("colour");

    // An empty flag leaves the decision to the threshold, true forces the state and false rules it
    // out. Here 60 is left, which would be yellow by the threshold of 65.
    QTest::newRow("both false: 60 stays green") << 40.0 << Flag(false) << Flag(false) << greenC();
    QTest::newRow("warning forced at 90") << 10.0 << Flag(true) << Flag() << yellowC();
    // With 10 left both limits are passed. Ruling out critical alone lets the warning test decide,
    // hence yellow and not green.
    QTest::newRow("critical false keeps the warning test") << 90.0 << Flag() << Flag(false) << yellowC();
    QTest::newRow("critical forced at 90") << 10.0 << Flag() << Flag(true) << redC();
    QTest::newRow("critical wins over warning") << 10.0 << Flag(true) << Flag(true) << redC();
    QTest::newRow("warning false at 50 stays green") << 50.0 << Flag(false) << Flag() << greenC();
    // The two states are judged separately and critical comes first, so 10 left is red even with
    // the warning ruled out.
    QTest::newRow("warning false does not stop critical") << 90.0 << Flag(false) << Flag() << redC();
}

void TestUIControlBar::flagsOverrideThresholds()
{
    QFETCH(double, input);
    QFETCH(Flag, warning);
    QFETCH(Flag, critical);
    QFETCH(QColor, colour);
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 12, 32);
    bar->update(input, warning, critical);
    QCOMPARE(bar->fill()->fillColor(), colour);
}

void TestUIControlBar::sameShownValueChangesNothingEvenWithOtherFlags()
{
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 12, 32);
    bar->update(30);
    // The flags are ignored here because the shown value is compared before colours are chosen; a
    // caller that changes only a flag sees no effect until the percentage moves.
    bar->update(29.6, true, true); // floor(70.4): still shows 70
    QCOMPARE(bar->fill()->fillColor(), greenC());
    // 69 is above the warning limit of 65, so the yellow can only come from the flag.
    bar->update(31, true); // 69: repaints, with the flag
    QCOMPARE(bar->fill()->fillColor(), yellowC());
}

void TestUIControlBar::inputThatIsNotANumberLeavesBarUnchanged()
{
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 12, 32);
    bar->update(20);
    // NaN has no whole percentage, and converting it to int is undefined in C++, so the update
    // must be dropped before that step.
    bar->update(std::numeric_limits<double>::quiet_NaN());
    QCOMPARE(bar->shownPercent(), std::optional<int>(80));
    QCOMPARE(bar->label()->text(), QString("80%"));
}

void TestUIControlBar::infiniteWearFollowsTheRangeRules_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("wear");
    QTest::addColumn<double>("modifier");
    QTest::addColumn<std::optional<int>>("shown"); // 80: unchanged from the first update
    QTest::addColumn<double>("fillHeight");
    QTest::newRow("worn beyond 100") << inf << 1.0 << std::optional<int>(0) << 0.0;
    QTest::newRow("below 0") << -inf << 1.0 << std::optional<int>(100) << 32.0;
    QTest::newRow("half-wear mode") << inf << 2.0 << std::optional<int>(0) << 0.0;
    // Infinity times 0 is NaN, so this row takes the path of invalid input and keeps the earlier
    // 80: 0.8 * 32 = 25.6 high.
    QTest::newRow("times a zero modifier is not a number") << inf << 0.0 << std::optional<int>(80) << 25.6;
    // 100 - 1e308 does not fit in an int, so the limit to 0 to 100 has to be applied before the
    // conversion.
    QTest::newRow("absurd but finite") << 1e308 << 1.0 << std::optional<int>(0) << 0.0;
}

void TestUIControlBar::infiniteWearFollowsTheRangeRules()
{
    QFETCH(double, wear);
    QFETCH(double, modifier);
    QFETCH(std::optional<int>, shown);
    QFETCH(double, fillHeight);
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 12, 32);
    bar->update(20);
    bar->setModifier(modifier);
    bar->update(wear);
    QCOMPARE(bar->shownPercent(), shown);
    // The dereference needs a value, and each row supplies one.
    QCOMPARE(bar->label()->text(), QString::number(*shown) + QLatin1Char('%'));
    QCOMPARE(bar->fill()->height(), fillHeight);
}

void TestUIControlBar::setBarHeightKeepsTopEdge()
{
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 24, 102);
    bar->update(60); // shows 40
    // y is the bottom edge: 51 for this bar, so the top is at -51. After the change to 90 the
    // bottom must move up to 39 to keep that top.
    const double top = bar->y() - 102;
    bar->setBarHeight(90);
    QCOMPARE(bar->y() - 90, top);
    QCOMPARE(bar->frame()->height(), 90.0);
    // The fill is recomputed from the remembered percentage without an update: 0.4 * 90 = 36.
    QCOMPARE(bar->fill()->height(), 36.0);
    QCOMPARE(bar->label()->y(), 16.0); // still 16 below the (new) bottom edge
    bar->update(10);                   // later updates use the new height
    QCOMPARE(bar->fill()->height(), 81.0);

    auto* fresh = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 24, 102);
    fresh->setBarHeight(90);
    QCOMPARE(fresh->fill()->height(), 90.0); // full before the first update
}

void TestUIControlBar::thresholdsAndColoursCanBeChanged()
{
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 12, 32);
    bar->setWarning(80);
    // setWarning is given a limit only, so the yellow from the start stays in use.
    bar->update(25); // 75 < 80: warning, colour unchanged
    QCOMPARE(bar->fill()->fillColor(), yellowC());
    bar->setCritical(50, 0.5, 0, 1);
    // 45 is below both limits, 80 and 50, and critical wins with its new colour.
    bar->update(55); // 45 < 50
    QCOMPARE(bar->fill()->fillColor(), rgbaOf(0.5, 0, 1));
}

void TestUIControlBar::hideTextHidesUnlessExactlyFalse()
{
    StatusTestKit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 32, 90);
    // The default argument hides the label, the same as passing true.
    bar->hideText();
    QVERIFY(!bar->label()->isVisible());
    bar->hideText(false);
    QVERIFY(bar->label()->isVisible());
    bar->hideText(true);
    QVERIFY(!bar->label()->isVisible());
}

void TestUIControlBar::renders()
{
    StatusTestKit kit;
    auto* group = new plat::Group(kit.layer);
    const double used[] = {0, 30, 45, 72, 88};
    for (int i = 0; i < 5; ++i) {
        auto* bar = new UIControl_Bar(kit.shell, group, i * 50, 0, 24, 102);
        // Bar 0 gets no update, so the picture also covers the state straight after construction.
        if (i > 0)
            bar->update(used[i]);
    }
    const RenderShot shot = kit.writePng(group, "UIControl_Bar");
    QVERIFY(!shot.image.isNull());
    // Bar i stands on y = 51, 102 high, centred on x = 50 i: its fill rises to what is left.
    const auto at = [&](int i, double fromTop) { return shot.mean(QRectF(i * 50 - 8, -51 + 102 * fromTop - 2, 16, 4)); };
    // Bar 1 has 70 % left, so its fill begins 30 % down from the top: 0.5 lies inside it and 0.15
    // above it.
    const QColor full = at(0, 0.1), greenMid = at(1, 0.5), greenTop = at(1, 0.15);
    QVERIFY2(full.green() > 200 && full.red() < 80, qPrintable(full.name()));        // 100 %, green
    QVERIFY2(greenMid.green() > 200 && greenMid.red() < 80, qPrintable(greenMid.name())); // 70 % left
    QVERIFY2(greenTop.green() < 120, qPrintable(greenTop.name()));                  // above the fill
    // Bar 3 has 28 % left and is filled from 0.72 down, bar 4 has 12 % and is filled from 0.88
    // down. So 0.85 and 0.95 hit the fills, while 0.5 hits only the frame of bar 4.
    const QColor yellow = at(3, 0.85), red = at(4, 0.95), redAbove = at(4, 0.5);
    QVERIFY2(yellow.red() > 200 && yellow.green() > 180 && yellow.blue() < 120, qPrintable(yellow.name()));
    QVERIFY2(red.red() > 200 && red.green() < 80, qPrintable(red.name()));          // 12 % left, critical
    // Above the fill the faint frame colour shows: dimmer than the fill, yet still visibly more
    // red than green.
    QVERIFY2(redAbove.red() < 140 && redAbove.red() > redAbove.green() + 20, qPrintable(redAbove.name()));
}

QTEST_MAIN(TestUIControlBar)
#include "test_UIControl_Bar.moc"
