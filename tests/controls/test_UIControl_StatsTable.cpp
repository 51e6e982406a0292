// The statistics table: rows made on demand, values written by number, layout growth.
#include "TextTestKit.h"
#include "RenderShot.h"
#include "app/LogCapture.h"
#include "controls/UIControl_StatsTable.h"
#include "platform/Overlap.h"

#include <stdexcept>

namespace {

QString fieldText(const UIControl_StatsTable& t, int row, int col)
{
    const plat::Text* f = t.field(row, col);
    return f ? f->text() : QStringLiteral("<none>");
}

} // namespace

// Each slot builds its own kit and table, so no slot depends on another having run. A slot with a
// partner ending in _data runs once for each row that partner adds.
class TestStatsTable : public QObject {
    Q_OBJECT
private slots:
    void needsAParent();
    void rowsAreMadeUpToTheOneWritten();
    void valuesAsText_data();
    void valuesAsText();
    void shortValueListsLeaveTheRest();
    void sizesFollowTheBaseSize_data();
    void sizesFollowTheBaseSize();
    void layoutPlacesTitleHeadingsAndRows();
    void widerColumnsWidenOnlyRowsHeighten();
    void rowsKeepTheColumnsTheyWereMadeWith();
    void destroyRemovesWhatItDrew();
    void rendersAsOnEveryPlatformAndWinPhone();
    void longTextsRanIntoTheirNeighbours_data();
    void longTextsRanIntoTheirNeighbours();
};

void TestStatsTable::needsAParent()
{
    TextTestKit kit;
    try {
        UIControl_StatsTable t(kit.shell, nullptr, QStringLiteral("x"), 0, 0);
        // Reached only if the constructor returned without throwing. A different exception type
        // would pass the catch below and fail the test in another way.
        QFAIL("no error");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("You must specify a display group"));
    }
}

void TestStatsTable::rowsAreMadeUpToTheOneWritten()
{
    TextTestKit kit;
    auto* t = new UIControl_StatsTable(kit.shell, kit.layer, QStringLiteral("Stats"), 10, 20);
    QCOMPARE(t->parentItem(), kit.layer);
    QCOMPARE(t->pos(), QPointF(10, 20));
    t->addColumn(QStringLiteral("Name"), 100);
    t->addColumn(QStringLiteral("Value"), 60, QStringLiteral("right"));
    // The table has two columns and no rows here, so this one call must make rows 1, 2 and 3. The
    // list fills row 3 only; rows 1 and 2 keep the placeholder text "Field" in both columns.
    t->updateRow(3, {QStringLiteral("Speed"), 212});
    QCOMPARE(t->rowCount(), 3);
    QVERIFY(t->stripe(1));
    // Only odd rows carry a stripe. For an even row stripe() gives null, so callers must test the
    // pointer before using it.
    QVERIFY(!t->stripe(2));
    QVERIFY(t->stripe(3));
    for (int row : {1, 2})
        for (int col : {1, 2})
            QCOMPARE(fieldText(*t, row, col), QStringLiteral("Field"));
    QCOMPARE(fieldText(*t, 3, 1), QStringLiteral("Speed"));
    QCOMPARE(fieldText(*t, 3, 2), QStringLiteral("212"));
    // Writing a row that exists makes nothing new.
    t->updateRow(2, {QStringLiteral("Gear")});
    // Row 2 was made on the way to row 3, so this write finds it there and replaces its
    // placeholder; the count stays at 3.
    QCOMPARE(t->rowCount(), 3);
    QCOMPARE(fieldText(*t, 2, 1), QStringLiteral("Gear"));
    // Rows below 1 do not exist.
    t->updateRow(0, {QStringLiteral("x")});
    QCOMPARE(t->rowCount(), 3);
}

void TestStatsTable::valuesAsText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole number") << QVariant(32) << "32";
    // A double without a fraction shows no ".0", so the int 32 and the double 32.0 read the same
    // in a cell.
    QTest::newRow("whole double") << QVariant(32.0) << "32";
    QTest::newRow("fraction") << QVariant(89.5) << "89.5";
    QTest::newRow("negative") << QVariant(-4.25) << "-4.25";
    // The limit is fourteen significant digits, not decimals in general: 1/3 gives fourteen threes
    // after the leading zero, which does not count as significant.
    QTest::newRow("fourteen digits") << QVariant(1.0 / 3) << "0.33333333333333";
    QTest::newRow("text") << QVariant(QStringLiteral("12.3")) << "12.3";
    // A QVariant that holds an empty string is still a valid value and must blank the cell. That
    // differs from a QVariant with nothing in it, which leaves the cell's text alone.
    QTest::newRow("empty text") << QVariant(QString()) << "";
}

void TestStatsTable::valuesAsText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    TextTestKit kit;
    UIControl_StatsTable t(kit.shell, kit.layer, QStringLiteral("Stats"), 0, 0);
    t.addColumn(QStringLiteral("Value"), 60);
    // This call also makes the row, so the cell starts as "Field". A value that was skipped would
    // show that word and fail the comparison, even for the empty text.
    t.updateRow(1, {value});
    QCOMPARE(fieldText(t, 1, 1), shown);
}

void TestStatsTable::shortValueListsLeaveTheRest()
{
    TextTestKit kit;
    UIControl_StatsTable t(kit.shell, kit.layer, QStringLiteral("Stats"), 0, 0);
    for (const char* h : {"a", "b", "c"})
        t.addColumn(QString::fromLatin1(h), 50);
    // Gives each of the three cells a known text first, so the later calls can show which cells
    // they touched and which they left.
    t.updateRow(1, {1, 2, 3});
    t.updateRow(1, {QStringLiteral("x")});
    QCOMPARE(fieldText(t, 1, 1), QStringLiteral("x"));
    // The one-value list ended before this column. The cell must keep its 2 and not fall back to
    // the placeholder or to a blank.
    QCOMPARE(fieldText(t, 1, 2), QStringLiteral("2"));
    QCOMPARE(fieldText(t, 1, 3), QStringLiteral("3"));
    // A missing value in the middle, and no values at all.
    t.updateRow(1, {QVariant(), QStringLiteral("y")});
    // The first entry was a QVariant without a value. It still takes up its place in the list, so
    // "y" lands in column 2 while column 1 keeps the earlier "x".
    QCOMPARE(fieldText(t, 1, 1), QStringLiteral("x"));
    QCOMPARE(fieldText(t, 1, 2), QStringLiteral("y"));
    // An empty list for a row that exists changes no text. For a row that does not exist yet, the
    // same call is how other tests make rows without writing values.
    t.updateRow(1, {});
    QCOMPARE(fieldText(t, 1, 2), QStringLiteral("y"));
    // Values past the last column are ignored.
    t.updateRow(1, {1, 2, 3, 4, 5});
    QCOMPARE(fieldText(t, 1, 3), QStringLiteral("3"));
}

void TestStatsTable::sizesFollowTheBaseSize_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("titleSize");
    QTest::addColumn<int>("rowHeight");
    // The title is the base size plus 4 and a row is the base size plus 6: 14 gives 18 and 20, and
    // 20 gives 24 and 26.
    QTest::newRow("default 14") << 14 << 18 << 20;
    QTest::newRow("20") << 20 << 24 << 26;
}

void TestStatsTable::sizesFollowTheBaseSize()
{
    QFETCH(int, base);
    QFETCH(int, titleSize);
    QFETCH(int, rowHeight);
    TextTestKit kit;
    UIControl_StatsTable t(kit.shell, kit.layer, QStringLiteral("Stats"), 0, 0, base);
    t.addColumn(QStringLiteral("Value"), 60, QStringLiteral("left"), QStringLiteral("systemFont"));
    // Three rows give two gaps to measure, so the checks below catch a step that is right once but
    // does not repeat.
    t.updateRow(3, {});
    QCOMPARE(t.titleSize(), titleSize);
    QCOMPARE(t.rowHeight(), rowHeight);
    QCOMPARE(t.title()->fontSize(), double(titleSize));
    QCOMPARE(t.heading(1)->fontSize(), double(base));
    QCOMPARE(t.field(1, 1)->fontSize(), double(base));
    QCOMPARE(t.field(1, 1)->fontName(), QStringLiteral("systemFont"));
    QCOMPARE(t.field(2, 1)->y() - t.field(1, 1)->y(), double(rowHeight));
    QCOMPARE(t.field(3, 1)->y() - t.field(2, 1)->y(), double(rowHeight));
    // A stripe fills exactly one row step, so it ends where the unstriped row below begins.
    QCOMPARE(t.stripe(1)->height(), double(rowHeight));
}

void TestStatsTable::layoutPlacesTitleHeadingsAndRows()
{
    TextTestKit kit;
    // Must exist before the table does its layout, because the test looks for a line logged during
    // the calls that follow.
    LogCapture logs;
    UIControl_StatsTable t(kit.shell, kit.layer, QStringLiteral("Tyres"), 0, 0);
    t.addColumn(QStringLiteral("L"), 100, QStringLiteral("left"));
    // The empty braces fill the font argument so that a colour can follow it. This is the only
    // column given its own colour; the other two show the default grey.
    t.addColumn(QStringLiteral("R"), 60, QStringLiteral("right"), {}, plat::rgba(0, 1, 0));
    t.addColumn(QStringLiteral("C"), 40, QStringLiteral("center"));
    t.updateRow(2, {});
    QVERIFY(logs.has(QStringLiteral("UICtrl_StatsTable - updateLayout for 3 columns, 2 rows")));

    // 200 of columns + 32 wide; 18 + 14 + 14 of header + 2 rows of 20 high.
    QCOMPARE(t.background()->width(), 232.0);
    QCOMPARE(t.background()->height(), 86.0);
    QCOMPARE(t.background()->pos(), QPointF(0, 0));
    // The background is centred on the table's own origin, so its edges are minus half its size:
    // 232 / 2 = 116 and 86 / 2 = 43. Positions below are worked out from this corner.
    const double left = -116, top = -43;
    QCOMPARE(t.title()->pos(), QPointF(left + 16, top + 16));
    QCOMPARE(t.title()->anchorX(), 0.0);
    QCOMPARE(t.title()->fillColor(), plat::grey(0.47));
    // The bar lies under the title and heading lines: -43 + 16 + 14 + 14 = 1.
    const double barY = top + 16 + 14 + 14;
    QCOMPARE(t.bar()->pos(), QPointF(0, barY));
    QCOMPARE(t.bar()->width(), 232.0 - 16);
    QCOMPARE(t.bar()->height(), 2.0);
    // Headings at each column's anchor: left edge, right edge, middle.
    QCOMPARE(t.heading(1)->pos(), QPointF(left + 16, barY - 7));
    // Column 2 starts after the 100 of column 1 and is 60 wide, so its right edge is at 160. With
    // the 16 margin that is x = -116 + 16 + 160 = 60.
    QCOMPARE(t.heading(2)->pos(), QPointF(left + 16 + 160, barY - 7));
    // Column 3 runs from 160 to 200, so a centred text is placed at 180 with anchor 0.5.
    QCOMPARE(t.heading(3)->pos(), QPointF(left + 16 + 180, barY - 7));
    QCOMPARE(t.heading(1)->anchorX(), 0.0);
    QCOMPARE(t.heading(2)->anchorX(), 1.0);
    QCOMPARE(t.heading(3)->anchorX(), 0.5);
    // Column 2 was given green, but its heading stays grey: a column's colour applies to the
    // values only.
    QCOMPARE(t.heading(2)->fillColor(), plat::grey(0.57));
    // Rows below the bar, fields at their columns, in the column's colour.
    QCOMPARE(t.field(1, 1)->pos(), QPointF(left + 16, barY + 10 + 4));
    // Row 2 lies one row height of 20 below row 1: 1 + 14 + 20 = 35. It uses the same x as the
    // column's heading, so values line up under it.
    QCOMPARE(t.field(2, 2)->pos(), QPointF(left + 16 + 160, barY + 10 + 4 + 20));
    QCOMPARE(t.field(2, 2)->fillColor(), plat::rgba(0, 1, 0));
    QCOMPARE(t.field(2, 1)->fillColor(), plat::grey(0.57));
    // The stripe has the same y as the fields of its row, and x = 0 centres it on the background.
    QCOMPARE(t.stripe(1)->pos(), QPointF(0, barY + 14));
    QCOMPARE(t.stripe(1)->fillColor(), plat::grey(0.2));
}

void TestStatsTable::widerColumnsWidenOnlyRowsHeighten()
{
    TextTestKit kit;
    UIControl_StatsTable t(kit.shell, kit.layer, QStringLiteral("Stats"), 0, 0);
    // The smallest size, held until the content needs more. The bar is inset by 28 at this stage.
    QCOMPARE(t.background()->width(), 64.0);
    QCOMPARE(t.background()->height(), 32.0);
    QCOMPARE(t.bar()->width(), 64.0 - 28);
    t.addColumn(QStringLiteral("narrow"), 20);
    // One column of 20 needs 20 + 32 = 52, less than the minimum of 64, so the width does not
    // change.
    QCOMPARE(t.background()->width(), 64.0);
    QCOMPARE(t.background()->height(), 46.0); // the header needs more than 32
    QCOMPARE(t.bar()->width(), 64.0 - 28);
    t.addColumn(QStringLiteral("wide"), 150);
    // 20 + 150 of columns + 32 = 202, now over the minimum. Once the width has grown the bar is
    // inset by 16 instead of 28.
    QCOMPARE(t.background()->width(), 202.0);
    QCOMPARE(t.bar()->width(), 202.0 - 16);
    t.updateRow(5, {});
    QCOMPARE(t.background()->width(), 202.0);
    // Rows add height only: 46 of header + 5 rows of 20 = 146, with the width still 202.
    QCOMPARE(t.background()->height(), 46.0 + 5 * 20);
    // A stripe is as wide as the background when its row was made.
    QCOMPARE(t.stripe(1)->width(), 202.0 - 4);
}

void TestStatsTable::rowsKeepTheColumnsTheyWereMadeWith()
{
    TextTestKit kit;
    UIControl_StatsTable t(kit.shell, kit.layer, QStringLiteral("Stats"), 0, 0);
    t.addColumn(QStringLiteral("a"), 40);
    t.updateRow(1, {1});
    // With one column the table is 40 + 32 = 72 wide, so this x is -36 + 16 = -20. It is copied
    // now because the next column changes the width.
    const QPointF before = t.field(1, 1)->pos();
    t.addColumn(QStringLiteral("b"), 200);
    t.updateRow(2, {1, 2});
    // Row 1 was made before column "b" existed and gets no cell for it later, so field(1, 2) is
    // null.
    QVERIFY(!t.field(1, 2));
    QCOMPARE(fieldText(t, 2, 2), QStringLiteral("2"));
    // The table widened about its centre; row 1 kept its x, row 2 took the new one.
    QCOMPARE(t.field(1, 1)->x(), before.x());
    // The width is now 40 + 200 + 32 = 272, so row 2 starts at -136 + 16 = -120 while row 1
    // remains at -20.
    QCOMPARE(t.field(2, 1)->x(), -t.background()->width() / 2 + 16);
    // The 6 has no cell in row 1 and must be dropped without harm, while the 5 still reaches the
    // first cell.
    t.updateRow(1, {5, 6});
    QCOMPARE(fieldText(t, 1, 1), QStringLiteral("5"));
}

void TestStatsTable::destroyRemovesWhatItDrew()
{
    TextTestKit kit;
    auto* t = new UIControl_StatsTable(kit.shell, kit.layer, QStringLiteral("Stats"), 0, 0);
    t->addColumn(QStringLiteral("a"), 40);
    t->updateRow(3, {1});
    // Without this check a table that had drawn nothing would pass the comparison with 0 after
    // destroy().
    QVERIFY(t->numChildren() > 0);
    t->destroy();
    QCOMPARE(t->numChildren(), 0);
    // destroy() empties the table but leaves the item itself in its parent.
    QCOMPARE(t->parentItem(), kit.layer);
    // Updates and a second destroy() may still arrive after the first one. They must neither touch
    // the freed parts nor draw new ones, so the child count stays 0.
    t->updateRow(4, {1});
    t->addColumn(QStringLiteral("b"), 40);
    t->destroy();
    QCOMPARE(t->numChildren(), 0);
}

void TestStatsTable::rendersAsOnEveryPlatformAndWinPhone()
{
    // Draws the same table twice, the second time with the kit's bitmap fonts, so the same colour
    // checks hold for both faces.
    for (const bool bitmap : {false, true}) {
        TextTestKit kit;
        if (bitmap)
            kit.bitmapFonts();
        auto* t = new UIControl_StatsTable(kit.shell, kit.layer, QStringLiteral("Tyre Temperatures"), 0, 0);
        t->addColumn(QStringLiteral("Location"), 92, QStringLiteral("left"), {}, plat::grey(0.8));
        t->addColumn(QStringLiteral("Current"), 64, QStringLiteral("right"), {}, plat::rgba(0, 1, 0));
        t->addColumn(QStringLiteral("Min"), 64, QStringLiteral("right"), {}, plat::rgba(0.5, 0.7, 0.8));
        t->addColumn(QStringLiteral("Max"), 64, QStringLiteral("right"), {}, plat::rgba(1, 0, 0));
        t->updateRow(1, {QStringLiteral("Front Left"), 84, 71, 96});
        t->updateRow(2, {QStringLiteral("Front Right"), 86.5, 72, 98});
        t->updateRow(3, {QStringLiteral("Rear Left"), 79, 68, 91});
        t->updateRow(4, {QStringLiteral("Rear Right"), 80, 69, 92});
        kit.writePng(t, bitmap ? QStringLiteral("statstable_winphone") : QStringLiteral("statstable"));
        // Each column's values in the column's colour, the headings and the title drawn, the
        // placeholders replaced.
        const RenderShot shot = shotOf(t, 2, QColor(16, 16, 18));
        // Letters cover only a small part of their rectangle, so a share above 0.04 in a colour
        // close to c is enough to count as drawn.
        const auto drawn = [&](plat::Text* cellText, const QColor& c) {
            return shot.share(cellText->sceneBoundingRect(), c, 50) > 0.04;
        };
        for (int row = 1; row <= 4; ++row) {
            QVERIFY2(drawn(t->field(row, 2), QColor(0, 255, 0)), qPrintable(QString::number(row)));
            QVERIFY2(drawn(t->field(row, 4), QColor(255, 0, 0)), qPrintable(QString::number(row)));
            QVERIFY2(drawn(t->field(row, 3), plat::rgba(0.5, 0.7, 0.8)), qPrintable(QString::number(row)));
            // The opposite check: the green column must not count as red. It shows that the
            // tolerance of 50 still tells the columns apart.
            QVERIFY2(!drawn(t->field(row, 2), QColor(255, 0, 0)), qPrintable(QString::number(row)));
        }
        QVERIFY(shot.spread(t->title()->sceneBoundingRect()) > 50);
        QVERIFY(shot.spread(t->heading(1)->sceneBoundingRect()) > 50);
    }
}

void TestStatsTable::longTextsRanIntoTheirNeighbours_data()
{
    // A label of a 160 column before a value of a 100 column, base size 20; which of the two
    // the system font squeezes.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("labelSqueezed");
    QTest::addColumn<bool>("valueSqueezed");
    QTest::newRow("both fit") << "RPM" << "7420" << false << false;
    // The label may be wider than its column as long as the value, pushed to the right, leaves
    // room. Then neither text is squeezed.
    QTest::newRow("label runs on over a short value") << "Fuel Consumption" << "0" << false << false;
    // The value fits its own column but takes more room at the right than "0" does, so the long
    // label has to give way.
    QTest::newRow("label before a three-digit value") << "Lap % at Full Throttle" << "100" << true << false;
    // The value is too wide for its column, so it is squeezed as well as the label in front of it.
    QTest::newRow("value wider than its column") << "Odometer (kms)" << "123456.7" << true << true;
    // The same label as two rows up, at full size this time: an empty value takes no room, so
    // nothing limits the label.
    QTest::newRow("empty value") << "Lap % at Full Throttle" << "" << false << false;
}

void TestStatsTable::longTextsRanIntoTheirNeighbours()
{
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(bool, labelSqueezed);
    QFETCH(bool, valueSqueezed);
    for (const bool bitmap : {false, true}) {
        TextTestKit kit;
        if (bitmap)
            kit.bitmapFonts();
        auto* t = new UIControl_StatsTable(kit.shell, kit.layer, QStringLiteral("Statistics"), 0, 0, 20);
        t->addColumn(QStringLiteral("Statistic"), 160, QStringLiteral("left"));
        t->addColumn(QStringLiteral("Value"), 100, QStringLiteral("right"));
        t->updateRow(1, {label, value});
        // The squeeze follows the texts: a short value again gives the label its room back.
        t->updateRow(2, {label, QStringLiteral("123456.7")});
        // Row 2 held the wide value for one call. It must now match row 1, which never did, or the
        // squeeze would depend on what was shown before.
        t->updateRow(2, {label, value});
        for (const int row : {1, 2}) {
            const QString at = QStringLiteral("row %1%2").arg(row).arg(bitmap ? " (bitmap)" : "");
            // The bitmap face is narrower: it may need no squeeze where the system font does.
            const auto squeezed = [&](int col, bool expected) {
                const bool is = t->field(row, col)->xScale() < 1;
                // With bitmap fonts a squeeze is allowed where the table expects one but not
                // demanded; where none is expected it still fails. With the system font both must
                // agree exactly.
                return bitmap ? !is || expected : is == expected;
            };
            QVERIFY2(squeezed(1, labelSqueezed), qPrintable(at));
            QVERIFY2(squeezed(2, valueSqueezed), qPrintable(at));
            // Just enough: still most of the text's width.
            QVERIFY2(t->field(row, 1)->xScale() > 0.6 && t->field(row, 2)->xScale() > 0.6, qPrintable(at));
        }
        // Still at the column's anchor.
        QCOMPARE(t->field(1, 1)->x(), -t->background()->width() / 2 + 16);
        plat::OverlapOptions options;
        // The table is centred on the origin, so half of it lies at negative coordinates. No stage
        // rectangle is set, and the background's rectangle below serves as the border that texts
        // must stay inside.
        options.stage = {};
        options.borders << t->background()->sceneBoundingRect();
        options.borderGap = 1;
        const QStringList problems = plat::findTextOverlaps(t, options);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(TestStatsTable)
#include "test_UIControl_StatsTable.moc"
