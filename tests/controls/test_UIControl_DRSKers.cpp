/*
 * Checks a horizontal bar that shows boostAmount as a filled share, a percentage and a colour
 * band, with an icon lit by boostActive. The tests fill the kit's record and pass it to update,
 * which leaves the label alone when the amount hasn't changed. They therefore also cover the first
 * update and a change to the flag alone. The rendering test draws three bars in one group and
 * samples the image.
 */
#include "StatusTestKit.h"
#include "controls/UIControl_DRSKers.h"

class TestUIControlDRSKers : public QObject {
    Q_OBJECT
private slots:
    void missingParentThrows();
    void startsEmptyAndGrey();
    void showsAmountByBand_data();
    void showsAmountByBand();
    void activeFlagAloneChangesOnlyTheIcon();
    void unchangedValuesAreNotRepainted();
    void renders();
};

void TestUIControlDRSKers::missingParentThrows()
{
    StatusTestKit kit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_DRSKers(kit.shell, nullptr, 0, 0, 200, 32));
}

void TestUIControlDRSKers::startsEmptyAndGrey()
{
    StatusTestKit kit;
    auto* bar = new UIControl_DRSKers(kit.shell, kit.layer, 10, 20, 200, 32);
    // The origin is the middle of the bar's left edge, so y = 20 becomes 20 + 32 / 2 = 36. The
    // parts are placed from there: the label at half of 200, the icon 20 past the right end.
    QCOMPARE(bar->pos(), QPointF(10, 36)); // (x, y) is the top-left corner
    QCOMPARE(bar->frame()->pos(), QPointF(0, 0));
    QCOMPARE(bar->frame()->anchorX(), 0.0);
    QCOMPARE(bar->frame()->strokeWidth(), 2.0);
    QCOMPARE(bar->frame()->fillColor(), rgbaOf(0, 0, 0, 0.1));
    QVERIFY(!bar->fill()->isVisible());
    QCOMPARE(bar->fill()->height(), 30.0);
    QCOMPARE(bar->label()->text(), QString("0%"));
    QCOMPARE(bar->label()->fillColor(), rgbaOf(0.48, 0.48, 0.48));
    QCOMPARE(bar->label()->pos(), QPointF(100, 0));
    QCOMPARE(bar->icon()->name(), QString("kers.png"));
    QCOMPARE(bar->icon()->pos(), QPointF(220, 0));
    QCOMPARE(bar->icon()->alpha(), 1.0);
}

// The amount is clamped to 0 to 100 and the fill takes that share of 200, so 24 gives 48. Red runs
// below 25, yellow from 25 to 64 and green from 65.
void TestUIControlDRSKers::showsAmountByBand_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("label");
    QTest::addColumn<double>("fillWidth");
    QTest::addColumn<QColor>("colour");
    const QColor red = rgbaOf(1, 0, 0), yellow = rgbaOf(1, 0.94, 0.2), green = rgbaOf(0, 1, 0);
    QTest::newRow("0: empty, red") << 0.0 << "0%" << 0.0 << red;
    QTest::newRow("24 red") << 24.0 << "24%" << 48.0 << red;
    QTest::newRow("25 yellow") << 25.0 << "25%" << 50.0 << yellow;
    QTest::newRow("64 yellow") << 64.0 << "64%" << 128.0 << yellow;
    QTest::newRow("65 green") << 65.0 << "65%" << 130.0 << green;
    QTest::newRow("200 clamps to 100, green") << 200.0 << "100%" << 200.0 << green;
    QTest::newRow("-10 clamps to 0") << -10.0 << "0%" << 0.0 << red;
}

void TestUIControlDRSKers::showsAmountByBand()
{
    QFETCH(double, amount);
    QFETCH(QString, label);
    QFETCH(double, fillWidth);
    QFETCH(QColor, colour);
    StatusTestKit kit;
    auto* bar = new UIControl_DRSKers(kit.shell, kit.layer, 0, 0, 200, 32);
    kit.record.boostAmount = amount;
    bar->update(kit.record);
    QCOMPARE(bar->label()->text(), label);
    QCOMPARE(bar->fill()->width(), fillWidth);
    // The fill is hidden before the first update and visible after it, even at zero width. An
    // amount of 0 matches the starting label, yet it must still be painted, since the grey has to
    // turn red.
    QVERIFY(bar->fill()->isVisible());
    QColor half = colour, back = colour;
    half.setAlphaF(0.5f);
    back.setAlphaF(colour == rgbaOf(0, 1, 0) ? 0.2f : 0.3f);
    QCOMPARE(bar->fill()->fillColor(), half);
    QCOMPARE(bar->label()->fillColor(), colour);
    QCOMPARE(bar->frame()->fillColor(), back);
}

void TestUIControlDRSKers::activeFlagAloneChangesOnlyTheIcon()
{
    StatusTestKit kit;
    auto* bar = new UIControl_DRSKers(kit.shell, kit.layer, 0, 0, 200, 32);
    kit.record.boostAmount = 80;
    kit.record.boostActive = false;
    bar->update(kit.record);
    QCOMPARE(bar->icon()->alpha(), 0.35);
    // Only the flag changes here. If the amount alone decided whether to repaint, the icon would
    // stay at 0.35.
    kit.record.boostActive = true;
    bar->update(kit.record);
    QCOMPARE(bar->icon()->alpha(), 1.0);
    QCOMPARE(bar->label()->text(), QString("80%"));
    QCOMPARE(bar->fill()->width(), 160.0);
}

void TestUIControlDRSKers::unchangedValuesAreNotRepainted()
{
    StatusTestKit kit;
    auto* bar = new UIControl_DRSKers(kit.shell, kit.layer, 0, 0, 200, 32);
    kit.record.boostAmount = 50;
    bar->update(kit.record);
    // Text set from outside survives only if update doesn't write the label. The step to 51 then
    // proves that a real change still gets through.
    bar->label()->setText("marker"); // an untouched label keeps it
    bar->update(kit.record);
    QCOMPARE(bar->label()->text(), QString("marker"));
    kit.record.boostAmount = 51;
    bar->update(kit.record);
    QCOMPARE(bar->label()->text(), QString("51%"));
}

void TestUIControlDRSKers::renders()
{
    StatusTestKit kit;
    auto* group = new plat::Group(kit.layer);
    const double amounts[] = {82, 47, 12};
    QList<UIControl_DRSKers*> bars;
    for (int i = 0; i < 3; ++i) {
        auto* bar = new UIControl_DRSKers(kit.shell, group, 0, i * 48, 200, 32);
        // One record serves the three bars in turn. Each is updated before the next values are
        // written, so it shows its own amount.
        kit.record.boostAmount = amounts[i];
        kit.record.boostActive = i == 0;
        bar->update(kit.record);
        bars << bar;
    }
    const RenderShot shot = kit.writePng(group, "UIControl_DRSKers");
    QVERIFY(!shot.image.isNull());
    // Bar i runs from x 0 to 200 at y 48 i + 16: its half-opaque fill reaches its share.
    const auto at = [&](int i, double along) { return shot.mean(QRectF(200 * along - 2, i * 48 + 2, 4, 4)); };
    // The fills end at x = 164, 94 and 24. Samples at 140, 80 and 12 fall on them and those at
    // 180, 120 and 60 past them, so each pair brackets the end of its fill.
    const QColor g = at(0, 0.7), gPast = at(0, 0.9), y = at(1, 0.4), yPast = at(1, 0.6), r = at(2, 0.06), rPast = at(2, 0.3);
    QVERIFY2(g.green() > 100 && g.red() < 60, qPrintable(g.name()));
    QVERIFY2(gPast.green() < g.green() - 40, qPrintable(gPast.name()));
    QVERIFY2(y.red() > 100 && y.green() > 90 && y.blue() < 60, qPrintable(y.name()));
    QVERIFY2(yPast.red() < y.red() - 40, qPrintable(yPast.name()));
    QVERIFY2(r.red() > 100 && r.green() < 50, qPrintable(r.name()));
    QVERIFY2(rPast.red() < r.red() - 40, qPrintable(rPast.name()));
    // The icon lit on the active bar only.
    QCOMPARE(bars[0]->icon()->alpha(), 1.0);
    const QColor lit = shot.mean(bars[0]->icon()->sceneBoundingRect()), dim = shot.mean(bars[1]->icon()->sceneBoundingRect());
    QVERIFY2(qGray(lit.rgb()) > qGray(dim.rgb()) + 15, qPrintable(lit.name() + " " + dim.name()));
}

QTEST_MAIN(TestUIControlDRSKers)
#include "test_UIControl_DRSKers.moc"
