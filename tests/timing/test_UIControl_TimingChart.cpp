// The leaderboard board: rows driven by scripted races and read back from the display
// tree, headers per mode, the delayed redraw, scrolling and touch, and renders.
#include "tests/app/LogCapture.h"
#include "tests/timing/TimingChartKit.h"
#include "timing/LiveTimingCells.h"
#include "platform/Overlap.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <clocale>
#include <cmath>

using TC = UIControl_TimingChart;

namespace {

// Expected colours go through the same name lookup in the timing code, so a test names a colour
// and keeps passing if that colour's exact shade is adjusted there.
QColor named(const char* name) { return timing::timingColour(QString::fromLatin1(name)); }

// Whether some pixel in the rectangle (in 1920 x 1280 render pixels) is near the colour.
bool hasColourIn(const QImage& img, QRect r, QColor want, int tolerance = 40)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The distance is the sum of the three channel differences, and it must stay below the
            // tolerance. With 40, a pixel that is 13 off in each channel matches (39) and one that
            // is 14 off does not (42). This lets antialiased text pixels count without needing the
            // exact shade.
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue())
                < tolerance)
                return true;
        }
    return false;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data is not a test itself: it fills the table for the test of the same name,
// which then runs once per row. Each test builds its own TimingChartKit, so no board, race script
// or touch state carries over from one test to the next.
class TestTimingChart : public QObject {
    Q_OBJECT
private slots:
    void missingLayerIsAnError();
    void builtWithHeaderAndHiddenRows_data();
    void builtWithHeaderAndHiddenRows();
    void practiceRowsShowBestsInTheirColours();
    void invalidLapTurnsTheRowRed();
    void raceRowsShowLapsAndLappedCars();
    void fastestModeShowsBestSectorsNeverRed();
    void decidedRaceShowsRaceTimes();
    void lateJoinedCarsShowUnknownTimes();
    void headersFollowTheMode_data();
    void headersFollowTheMode();
    void delayedRedrawShowsTheNewModeWithoutTelemetry();
    void destroyWithAPendingRedrawTouchesNoFreedMemory();
    void rowsPastTheCarCountHideAndAResetClearsThem();
    void scrollRangeFollowsTheCarCount_data();
    void scrollRangeFollowsTheCarCount();
    void dragsScrollAndSwipesAreReported();
    void secondFingerOrCancelledTouchEndsTracking();
    void nameCutKeepsWholeUtf8Characters_data();
    void nameCutKeepsWholeUtf8Characters();
    void longNamesAreCutAndSqueezed();
    void worstCaseTextsStayApart_data();
    void worstCaseTextsStayApart();
    void exportsGoThroughTheControl();
    void rendersEachDisplayModeWithTwentyCars_data();
    void rendersEachDisplayModeWithTwentyCars();
};

void TestTimingChart::missingLayerIsAnError()
{
    TimingChartKit kit;
    // The constructor must throw before it hands back a half-built board. QFAIL is reached only if
    // nothing was thrown, and another exception type would escape the handler and also fail the
    // test.
    try {
        UIControl_TimingChart c(kit.shell, nullptr, 0, 0, 960, 576);
        QFAIL("made without a layer");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("You must specify a display group"));
    }
}

void TestTimingChart::builtWithHeaderAndHiddenRows_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("nameWidth");
    QTest::addColumn<double>("gapWidth");
    QTest::addColumn<int>("maxNameChars");
    // The expected widths fit a per-column share of floor((width - 960) / 6) added to the 960
    // layout. For 1136 that is 176 / 6 = 29.33, so 29, giving 260 + 29 = 289 and 112 + 29 = 141.
    // For 640 it is -53.33, so -54, giving 206 and 58. The position and lap columns stay at 50 for
    // every width.
    QTest::newRow("960") << 960.0 << 260.0 << 112.0 << 20;
    QTest::newRow("1136") << 1136.0 << 289.0 << 141.0 << 22;
    QTest::newRow("640") << 640.0 << 206.0 << 58.0 << 16;
}

void TestTimingChart::builtWithHeaderAndHiddenRows()
{
    QFETCH(double, width);
    TimingChartKit kit(3, SESSION_RACE, RACESTATE_RACING, width);
    TC& b = kit.board();
    QTEST(b.columnWidth(TC::COL_NAME), "nameWidth");
    QTEST(b.columnWidth(TC::COL_GAP), "gapWidth");
    QTEST(b.maxNameChars(), "maxNameChars");
    QCOMPARE(b.columnWidth(TC::COL_POS), 50.0);
    QCOMPARE(b.columnWidth(TC::COL_LAPS), 50.0);
    QStringList headers;
    for (int c = 0; c < TC::kColumns; ++c)
        headers << b.header(TC::Column(c))->text();
    QCOMPARE(headers, QStringList({"Pos", "Name", "Lap", "Best", "Gap", "Sector 1", "Sector 2", "Sector 3"}));
    // The board creates 64 rows up front, hidden and already numbered, before any telemetry has
    // arrived. Only odd rows own a band, so code that touches band must allow for null on even
    // rows.
    for (int p = 1; p <= 64; ++p) {
        QVERIFY(!b.row(p).line->isVisible());
        QCOMPARE(b.row(p).band != nullptr, p % 2 == 1);
        QCOMPARE(b.row(p).texts[TC::COL_POS]->text(), QString::number(p));
    }
    // The three layers, in this order, in the caller's layer.
    const auto children = kit.layer->childItems();
    // childItems() returns siblings in stacking order, lowest first, so this fixes the drawing
    // order too: the board at the bottom, the timing layer over it and the lines layer on top. The
    // casts give both sides of QCOMPARE the same pointer type.
    QCOMPARE(children.size(), 3);
    QCOMPARE(children[0], static_cast<QGraphicsItem*>(&b));
    QCOMPARE(children[1], static_cast<QGraphicsItem*>(b.timingLayer()));
    QCOMPARE(children[2], static_cast<QGraphicsItem*>(b.linesLayer()));
}

// Car 1 (the player) sets the session best lap and sectors 1 and 3, car 2 sector 2; car 3
// has no lap.
void TestTimingChart::practiceRowsShowBestsInTheirColours()
{
    TimingChartKit kit(3, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    kit.settle();
    QVERIFY(kit.board().row(1).line->isVisible());
    QCOMPARE(kit.text(1, TC::COL_NAME), QStringLiteral("Driver 1"));
    // Car 1 totals 30 + 31 + 29 = 90 s and car 2 totals 30.5 + 30.8 + 29.5 = 90.8 s, which is
    // where the 1:30.000, the 1:30.800 and the +0.800 gap in the table come from.
    kit.lap(1, 30, 31, 29);
    kit.lap(2, 30.5, 30.8, 29.5);

    struct Want {
        int p;
        TC::Column c;
        const char* text;
        const char* colour;
    };
    // Purple marks a session best. A sector that is only the car's own best is green, while a lap
    // time that is not the session best is yellow. Car 3 pins the cells of a car without a lap:
    // empty lap count and times, but a gap of +0.000 instead of an empty one.
    const Want want[] = {
        {1, TC::COL_LAPS, "1", "yellow"},      {1, TC::COL_LAPTIME, "1:30.000", "purple"},
        {1, TC::COL_GAP, "", "gray"},          {1, TC::COL_S1, "30.000", "purple"},
        {1, TC::COL_S2, "31.000", "green"},    {1, TC::COL_S3, "29.000", "purple"},
        {1, TC::COL_NAME, "Driver 1", "green"}, // the player's name stays green
        {2, TC::COL_LAPTIME, "1:30.800", "yellow"}, {2, TC::COL_GAP, "+0.800", "gray"},
        {2, TC::COL_S1, "30.500", "green"},    {2, TC::COL_S2, "30.800", "purple"},
        {2, TC::COL_NAME, "Driver 2", "white"}, {3, TC::COL_LAPS, "", "yellow"},
        {3, TC::COL_LAPTIME, "", "yellow"},    {3, TC::COL_GAP, "+0.000", "gray"},
        {3, TC::COL_S1, "", "white"},
    };
    for (const Want& w : want) {
        // The cell's position and column go into the message, because a failure inside the loop
        // would otherwise report the same source line for every entry.
        const QString where = QStringLiteral("P%1 column %2").arg(w.p).arg(int(w.c));
        QVERIFY2(kit.text(w.p, w.c) == QLatin1String(w.text), qPrintable(where + " text " + kit.text(w.p, w.c)));
        QVERIFY2(kit.colour(w.p, w.c) == named(w.colour), qPrintable(where + " colour"));
    }
    // Car 2 now the faster: the purple marks of car 1's row move.
    kit.lap(2, 29.9, 30.0, 29.0);
    // Car 2 now totals 29.9 + 30.0 + 29.0 = 88.9 s, so car 1 trails the best by 90 - 88.9 = 1.1 s
    // and shows a gap although it stays in the first row. The holder of the best lap also gets a
    // purple name, unless it is the player, whose name stayed green while car 1 held the best.
    QCOMPARE(kit.colour(1, TC::COL_LAPTIME), named("yellow"));
    QCOMPARE(kit.colour(2, TC::COL_LAPTIME), named("purple"));
    QCOMPARE(kit.colour(2, TC::COL_NAME), named("purple"));
    QCOMPARE(kit.text(1, TC::COL_GAP), QStringLiteral("+1.100")); // P1 by the game's order, behind the best
}

void TestTimingChart::invalidLapTurnsTheRowRed()
{
    TimingChartKit kit(2, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    kit.settle();
    // A valid lap first gives car 2 a best lap of 90 s, so the lap time cell has something to show
    // once the following lap is marked invalid.
    kit.lap(2, 30, 30, 30);
    kit.race.car(2).invalid = true;
    kit.race.enter(2, 2, 28);
    kit.step();
    kit.race.roll(2);
    kit.step();
    // 28.000 is faster than the earlier 30.000 and would rank as a best, but red for an invalid
    // lap takes precedence over purple and green in the sector cell.
    QCOMPARE(kit.text(2, TC::COL_S1), QStringLiteral("28.000"));
    QCOMPARE(kit.colour(2, TC::COL_S1), named("red"));
    QCOMPARE(kit.colour(2, TC::COL_LAPTIME), named("purple")); // best-lap view: never red
    // The same lap time cell turns red once the mode is a live race view. The colour depends on
    // the display mode as well as on the car's invalid flag, so a change to one mode's colours
    // needs checking in the others.
    kit.board().setDisplayMode(DISPLAY_RACE_GAPAHEAD);
    kit.step();
    QCOMPARE(kit.colour(2, TC::COL_LAPTIME), named("red"));
}

void TestTimingChart::raceRowsShowLapsAndLappedCars()
{
    TimingChartKit kit(4);
    kit.settle();
    QCOMPARE(kit.model().displayMode(), DISPLAY_RACE_GAPAHEAD);
    QCOMPARE(kit.board().header(TC::COL_GAP)->text(), QStringLiteral("Live Gap"));
    RaceScript& r = kit.race;
    // The gap counts whole laps to the car directly ahead. Car 3 has two laps fewer than car 2 but
    // is 100 further round, so only one full lap separates them. Car 4 is three laps and another
    // 100 behind car 3, hence +3 laps.
    r.place(1, 5, 900);
    r.place(2, 5, 500);
    r.place(3, 3, 600);
    r.place(4, 0, 500);
    // Trace times exist only at metre 100, while car 2 stands at 500. The time gap is looked up at
    // the following car's own position, so it finds nothing and stays at +0.000.
    for (int i = 1; i <= 4; ++i)
        r.passed(i, 100, 1000 * i);
    kit.step(1001);
    QCOMPARE(kit.text(1, TC::COL_GAP), QString());
    QCOMPARE(kit.text(2, TC::COL_GAP), QStringLiteral("+0.000")); // no trace time at its metre
    QCOMPARE(kit.text(3, TC::COL_GAP), QStringLiteral("+1 lap"));
    QCOMPARE(kit.text(4, TC::COL_GAP), QStringLiteral("+3 laps"));
    QCOMPARE(kit.text(4, TC::COL_LAPS), QStringLiteral("0"));
    QCOMPARE(kit.text(1, TC::COL_LAPS), QStringLiteral("5"));

    // The same counts outside races show nothing.
    RaceScript q(2, SESSION_QUALIFY, RACESTATE_NOT_STARTED);
    CarStats lapped;
    lapped.deltaAhead = -1;
    lapped.lastRacePos = 2;
    LiveTimingModel m(q.time);
    q.settle(m);
    QCOMPARE(timing::gapCell(m, lapped).text, QStringLiteral("+0.000")); // the best-lap gap: none yet
    // Only the mode changes here. In the best-lap view the cell gives a best-lap gap. In the
    // gap-ahead view it would show laps down in a race, but outside one it is empty.
    m.setDisplayMode(DISPLAY_RACE_GAPAHEAD);
    QCOMPARE(timing::gapCell(m, lapped).text, QString());
}

void TestTimingChart::fastestModeShowsBestSectorsNeverRed()
{
    TimingChartKit kit(2);
    kit.settle();
    kit.lap(1, 30, 31, 29);
    kit.lap(2, 30.5, 30.5, 29.5);
    // Car 2 is now on an invalid lap with a slow first sector of 35 s. Neither may show in the
    // fastest view, which has to keep the 30.500 from the earlier lap and its normal colours.
    kit.race.car(2).invalid = true;
    kit.race.enter(2, 2, 35);
    kit.step();
    kit.board().setDisplayMode(DISPLAY_RACE_FASTEST);
    kit.step();
    QCOMPARE(kit.board().header(TC::COL_LAPTIME)->text(), QStringLiteral("Fastest Lap"));
    QCOMPARE(kit.text(2, TC::COL_S1), QStringLiteral("30.500"));
    QCOMPARE(kit.colour(2, TC::COL_S1), named("green"));
    QCOMPARE(kit.text(2, TC::COL_S2), QStringLiteral("30.500"));
    // Car 2's 30.5 beats car 1's 31 in sector 2, so it is purple, while its 30.5 in sector 1 loses
    // to 30 and is only green. The lap totals of 90.5 and 90 s give the +0.500 gap.
    QCOMPARE(kit.colour(2, TC::COL_S2), named("purple"));
    QCOMPARE(kit.text(2, TC::COL_LAPTIME), QStringLiteral("1:30.500"));
    QCOMPARE(kit.colour(2, TC::COL_LAPTIME), named("yellow"));
    QCOMPARE(kit.text(2, TC::COL_GAP), QStringLiteral("+0.500"));
    QCOMPARE(kit.text(1, TC::COL_GAP), QString());
}

void TestTimingChart::decidedRaceShowsRaceTimes()
{
    TimingChartKit kit(2);
    // With one lap to run, car 1's first completed lap decides the race, while car 2 is still on
    // its way.
    kit.race.t.numLaps = 1;
    kit.settle();
    kit.board().setDisplayMode(DISPLAY_RACE_GAPLEADER);
    QCOMPARE(kit.board().header(TC::COL_GAP)->text(), QStringLiteral("Leader"));
    QCOMPARE(kit.board().header(TC::COL_LAPTIME)->text(), QStringLiteral("Last"));
    kit.lap(1, 30, 30, 30);
    // Until the race counts as decided, the lap column shows the lap the car is on, so finishing
    // lap 1 reads 2. Once it is decided, the column shows completed laps, and the same car reads 1
    // further down.
    QCOMPARE(kit.text(1, TC::COL_LAPS), QStringLiteral("2"));
    kit.step(1001);
    QVERIFY(kit.board().isRaceFinished());
    QCOMPARE(kit.board().header(TC::COL_LAPS)->text(), QStringLiteral("Laps"));
    QCOMPARE(kit.board().header(TC::COL_LAPTIME)->text(), QStringLiteral("Race Time"));
    QCOMPARE(kit.board().header(TC::COL_GAP)->text(), QStringLiteral("Leader"));
    QCOMPARE(kit.text(1, TC::COL_LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.text(1, TC::COL_LAPS), QStringLiteral("1"));
    // A car that has not finished has no race time yet, so its cell is empty instead of showing
    // its last lap or a running time.
    QCOMPARE(kit.text(2, TC::COL_LAPTIME), QString());
    // 31 + 32 + 32 = 95 s, so the race time is 1:35.000 and the gap to the winner's 90 s is
    // +5.000.
    kit.lap(2, 31, 32, 32);
    QCOMPARE(kit.text(2, TC::COL_LAPTIME), QStringLiteral("1:35.000"));
    QCOMPARE(kit.text(2, TC::COL_GAP), QStringLiteral("+5.000"));
}

void TestTimingChart::lateJoinedCarsShowUnknownTimes()
{
    TimingChartKit kit(2, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    // Set before the first update, so the model meets a car that already has three laps it never
    // timed. Such a car gets question marks, which differs from a car without any lap, whose cell
    // is empty or dashed.
    kit.race.car(1).lapsCompleted = 3;
    kit.settle();
    kit.lap(2, 30, 30, 30);
    QCOMPARE(kit.text(1, TC::COL_LAPTIME), QStringLiteral("?:??.???"));
    QCOMPARE(kit.colour(1, TC::COL_LAPTIME), named("gray"));
    QCOMPARE(kit.colour(1, TC::COL_NAME), named("green")); // still the player's row
    QCOMPARE(kit.text(1, TC::COL_GAP), QString());
    // Gaps in this view are measured from the best lap of the car in first place. As that lap is
    // unknown, car 2 gets an empty gap even though its own lap time is known.
    QCOMPARE(kit.text(2, TC::COL_GAP), QString()); // the pole car is unknown: no gaps at all
    QCOMPARE(kit.text(2, TC::COL_LAPTIME), QStringLiteral("1:30.000"));
}

void TestTimingChart::headersFollowTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("log");
    QTest::newRow("best lap") << DISPLAY_PRACQUAL << QStringList{"Laps", "Best", "Gap"} << "DISPLAY_PRACQUAL";
    QTest::newRow("gap ahead") << DISPLAY_RACE_GAPAHEAD << QStringList{"Lap", "Last", "Live Gap"}
                               << "DISPLAY_RACE_GAPAHEAD";
    QTest::newRow("gap leader") << DISPLAY_RACE_GAPLEADER << QStringList{"Lap", "Last", "Leader"}
                                << "DISPLAY_RACE_GAPLEADER";
    QTest::newRow("fastest") << DISPLAY_RACE_FASTEST << QStringList{"Laps", "Fastest Lap", "Gap"}
                             << "DISPLAY_RACE_FASTEST";
}

void TestTimingChart::headersFollowTheMode()
{
    QFETCH(int, mode);
    QFETCH(QString, log);
    // The narrow 640 board is chosen to force squeezing: its gap column is only 58 wide, so a
    // header there has 50 to fit into, and one over the 50 wide lap column has 42.
    TimingChartKit kit(3, SESSION_RACE, RACESTATE_RACING, 640);
    QList<int> told;
    kit.board().setDisplayModeChangedCallback([&](int m) { told << m; });
    // The capture has to exist before setDisplayMode, since the mode change writes its log line
    // during that call. The callback is registered earlier for the same reason.
    LogCapture logs;
    kit.board().setDisplayMode(mode);
    QStringList headers{kit.board().header(TC::COL_LAPS)->text(), kit.board().header(TC::COL_LAPTIME)->text(),
                        kit.board().header(TC::COL_GAP)->text()};
    QTEST(headers, "headers");
    QVERIFY(logs.has("New Live Timing Display Mode = " + log));
    QCOMPARE(told, QList<int>{mode});
    // Squeezed into a narrow column, never cut.
    for (TC::Column c : {TC::COL_LAPS, TC::COL_LAPTIME, TC::COL_GAP}) {
        const plat::Text* h = kit.board().header(c);
        // textWidth() is the width before scaling, so it is multiplied by the horizontal scale to
        // get what is drawn. The 0.01 absorbs rounding in that product.
        QVERIFY(h->textWidth() * h->xScale() <= kit.board().columnWidth(c) - 8 + 0.01);
    }
    // An empty callback must be accepted and simply not called. The count staying at 1 proves that
    // the later mode change did not reach the old lambda, which refers to a local list.
    kit.board().setDisplayModeChangedCallback({});
    kit.board().setDisplayMode(DISPLAY_PRACQUAL);
    QCOMPARE(told.size(), 1);
}

void TestTimingChart::delayedRedrawShowsTheNewModeWithoutTelemetry()
{
    TimingChartKit kit(2);
    kit.settle();
    kit.lap(1, 30, 30, 30);
    kit.lap(2, 31, 31, 31);
    QCOMPARE(kit.text(1, TC::COL_LAPTIME), QStringLiteral("1:30.000"));
    // Changing the mode updates the headers at once but leaves the cells for a timer. No further
    // telemetry step follows here, so the redraw below can come only from that timer.
    kit.board().setDisplayMode(DISPLAY_RACE_FASTEST);
    QVERIFY(kit.board().delayedRedrawPending());
    QCOMPARE(kit.text(2, TC::COL_GAP), QStringLiteral("+0.000")); // not yet redrawn
    // The scripted clock moves only when told to, which lets the test hit the 250 ms delay
    // exactly: nothing at 249, redrawn at 250. The new gap is 93 - 90 = 3 s.
    kit.race.time.advance(249);
    QCOMPARE(kit.text(2, TC::COL_GAP), QStringLiteral("+0.000"));
    kit.race.time.advance(1);
    QCOMPARE(kit.text(2, TC::COL_GAP), QStringLiteral("+3.000"));
    QVERIFY(!kit.board().delayedRedrawPending());

    // An update cancels a pending one and redraws itself.
    kit.board().setDisplayMode(DISPLAY_RACE_GAPAHEAD);
    kit.board().update(&kit.race.t);
    QVERIFY(!kit.board().delayedRedrawPending());
    QCOMPARE(kit.board().header(TC::COL_GAP)->text(), QStringLiteral("Live Gap"));
}

// A font reload destroys the page while a redraw waits.
void TestTimingChart::destroyWithAPendingRedrawTouchesNoFreedMemory()
{
    TimingChartKit kit(2);
    kit.settle();
    kit.board().setDisplayMode(DISPLAY_RACE_GAPLEADER);
    QCOMPARE(kit.race.time.pendingCount(), 1);
    // Destroying the board must cancel its timer and take its three layers out of the caller's
    // layer. Advancing by 1000 ms, well past the 250 ms delay, would run a callback left behind,
    // and the touches that follow would reach a listener left behind.
    kit.chart.reset();
    QCOMPARE(kit.race.time.pendingCount(), 0);
    kit.race.time.advance(1000);
    QCOMPARE(kit.layer->childItems().size(), 0);
    // Its touch listener went with it.
    kit.touch("began", {0, 0});
    kit.touch("moved", {0, 80});
    kit.touch("ended", {0, 80});
}

void TestTimingChart::rowsPastTheCarCountHideAndAResetClearsThem()
{
    TimingChartKit kit(4);
    kit.settle();
    for (int p = 1; p <= 4; ++p)
        QVERIFY(kit.board().row(p).line->isVisible());
    kit.race.t.numPlayers = 2;
    // Shrinking the field only hides the surplus lines. The texts remain in the hidden rows and
    // the band stays visible, so the striped background does not change with the number of cars.
    kit.step();
    QVERIFY(kit.board().row(2).line->isVisible());
    QVERIFY(!kit.board().row(3).line->isVisible());
    QCOMPARE(kit.text(3, TC::COL_NAME), QStringLiteral("Driver 3")); // texts kept
    QVERIFY(kit.board().row(3).band->isVisible());

    // reset() hides even the rows in use and empties their cells. The position number is kept
    // because it belongs to the row, not to the car shown in it, and was written when the row was
    // built.
    kit.board().reset();
    QVERIFY(!kit.board().row(1).line->isVisible());
    QCOMPARE(kit.text(1, TC::COL_NAME), QString());
    QCOMPARE(kit.text(1, TC::COL_POS), QStringLiteral("1"));
}

void TestTimingChart::scrollRangeFollowsTheCarCount_data()
{
    QTest::addColumn<int>("cars");
    QTest::addColumn<double>("yScrollMin");
    // The offsets are zero or negative because scrolling moves the timing layer up. Fifteen cars
    // fit on the board, so their range is empty and the list cannot move at all.
    QTest::newRow("20 cars") << 20 << -128.0;
    QTest::newRow("15 cars") << 15 << 0.0;
    QTest::newRow("64 cars") << 64 << -1216.0; // row 64 ends at the board's bottom edge
}

void TestTimingChart::scrollRangeFollowsTheCarCount()
{
    QFETCH(int, cars);
    TimingChartKit kit(cars);
    kit.settle();
    QTEST(kit.board().yScrollMin(), "yScrollMin");
    // Dragged far up, the list stops at the range's end.
    kit.touch("began", {0, 200});
    // A drag of 2200 upwards exceeds even the longest range of 1216, so for every data row the
    // offset has to be limited instead of following the finger.
    kit.touch("moved", {0, -2000});
    kit.touch("ended", {0, -2000});
    QTEST(kit.board().timingLayer()->y(), "yScrollMin");
    // A smaller field pulls the offset back into the new range.
    kit.race.t.numPlayers = 15;
    kit.step();
    QCOMPARE(kit.board().timingLayer()->y(), 0.0);
}

void TestTimingChart::dragsScrollAndSwipesAreReported()
{
    TimingChartKit kit(20);
    kit.settle();
    TC& b = kit.board();
    QCOMPARE(b.touchState(), TC::STATE_IDLE);
    // A diagonal decides nothing; then the vertical wins and the whole way so far scrolls.
    QVERIFY(b.runtimeTouchHandler({"began", 100, 300, 100, 300, 1}));
    // The finger has moved 15 sideways and 15 up, so neither direction wins and the touch stays
    // undecided. At the next event it is 10 sideways and 40 up, which makes it a scroll.
    QVERIFY(b.runtimeTouchHandler({"moved", 115, 285, 100, 300, 1}));
    QCOMPARE(b.touchState(), TC::STATE_CLICKBEGIN);
    QVERIFY(b.runtimeTouchHandler({"moved", 110, 260, 100, 300, 1}));
    QVERIFY(b.isScrolling());
    QCOMPARE(b.timingLayer()->y(), -40.0);
    // The offset follows the total distance from the start of the touch, 250 - 300 = -50. Adding
    // each event's distance to the current offset would give -90 here.
    QVERIFY(b.runtimeTouchHandler({"moved", 110, 250, 100, 300, 1}));
    QCOMPARE(b.timingLayer()->y(), -50.0);
    // The finger is now 300 below its start, but the list cannot go below its top position, so the
    // offset stops at 0.
    QVERIFY(b.runtimeTouchHandler({"moved", 110, 600, 100, 300, 1}));
    QCOMPARE(b.timingLayer()->y(), 0.0);
    QVERIFY(b.runtimeTouchHandler({"ended", 110, 600, 100, 300, 1}));
    QVERIFY(b.isScrolling()); // until the next touch begins

    // A tap is left to the page.
    QVERIFY(b.runtimeTouchHandler({"began", 100, 300, 100, 300, 1}));
    // Moving 5 sideways and 10 down is too little to count as a drag, although the vertical
    // clearly dominates. The touch therefore remains a tap, and its end returns false.
    QVERIFY(b.runtimeTouchHandler({"moved", 105, 310, 100, 300, 1}));
    QVERIFY(!b.runtimeTouchHandler({"ended", 105, 310, 100, 300, 1}));
    QCOMPARE(b.isSwiping(), 0);

    // Through the app's input, as an observer: a swipe to the left, then to the right.
    kit.touch("began", {0, 0});
    kit.touch("moved", {-30, 5});
    // isSwiping() is 1 for a swipe to the left and -1 for one to the right. Like isScrolling(), it
    // keeps its value after the touch ends, so the page can still read the result then.
    QCOMPARE(b.isSwiping(), 1);
    kit.touch("ended", {-30, 5});
    QCOMPARE(b.isSwiping(), 1);
    kit.touch("began", {0, 0});
    kit.touch("moved", {25, 0});
    QCOMPARE(b.isSwiping(), -1);
    QVERIFY(!b.isScrolling());
}

void TestTimingChart::secondFingerOrCancelledTouchEndsTracking()
{
    TimingChartKit kit(20);
    kit.settle();
    TC& b = kit.board();
    QVERIFY(b.runtimeTouchHandler({"began", 100, 300, 100, 300, 1}));
    QVERIFY(b.runtimeTouchHandler({"moved", 100, 270, 100, 300, 1}));
    QCOMPARE(b.timingLayer()->y(), -30.0);
    // A begin with another id while a touch is tracked drops the first finger. Later moves of
    // touch 1 are refused and the list stays at -30, so two fingers cannot pull it in different
    // directions.
    QVERIFY(b.runtimeTouchHandler({"began", 300, 300, 300, 300, 2})); // ends tracking, used
    QVERIFY(!b.runtimeTouchHandler({"moved", 100, 200, 100, 300, 1}));
    QCOMPARE(b.timingLayer()->y(), -30.0);
    QVERIFY(b.isScrolling());

    // A cancelled touch stays tracked: the next touch's start only ends that.
    QVERIFY(b.runtimeTouchHandler({"began", 100, 300, 100, 300, 3}));
    QVERIFY(b.runtimeTouchHandler({"cancelled", 100, 300, 100, 300, 3}));
    QVERIFY(b.runtimeTouchHandler({"began", 100, 300, 100, 300, 4}));
    QVERIFY(!b.runtimeTouchHandler({"moved", 100, 200, 100, 300, 4}));
    QVERIFY(!b.runtimeTouchHandler({"ended", 100, 200, 100, 300, 4}));
}

void TestTimingChart::nameCutKeepsWholeUtf8Characters_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QByteArray>("cut");
    // The limit counts bytes, not characters: 22 ASCII letters are cut to exactly 20. Where the
    // limit falls inside a multi-byte character, the whole character goes, so the result may be
    // shorter than the limit.
    QTest::newRow("ascii") << QByteArray("Alexander Wolfgangsson") << 20 << QByteArray("Alexander Wolfgangss");
    QTest::newRow("short") << QByteArray("Bo") << 20 << QByteArray("Bo");
    // The 20th byte is the first of the "\u00fc".
    QTest::newRow("two-byte at the end") << QStringLiteral("\u00cdtalo Gon\u00e7alves M\u00fc\u00f1oz").toUtf8() << 20
                                         << QStringLiteral("\u00cdtalo Gon\u00e7alves M").toUtf8();
    // Each character here takes three bytes, so a limit of 7 reaches only the first byte of the
    // third one, and 6 bytes remain. In the four-byte row a limit of 5 covers three of the four
    // bytes, leaving just the two letters.
    QTest::newRow("three-byte") << QByteArray("\xE5\xB1\xB1\xE7\x94\xB0\xE5\xA4\xAA") << 7
                                << QByteArray("\xE5\xB1\xB1\xE7\x94\xB0");
    QTest::newRow("four-byte") << QByteArray("ab\xF0\x9F\x8F\x81") << 5 << QByteArray("ab");
    // When even the first character does not fit, the result is empty and not a lone lead byte.
    QTest::newRow("nothing fits") << QByteArray("\xC3\xBC") << 1 << QByteArray();
}

// Cutting by bytes used to split a character and show a replacement mark.
void TestTimingChart::nameCutKeepsWholeUtf8Characters()
{
    QFETCH(QByteArray, name);
    QFETCH(int, maxBytes);
    const QByteArray cut = UIControl_TimingChart::cutName(name, maxBytes);
    QTEST(cut, "cut");
    // fromUtf8() turns an incomplete sequence into the replacement character, so its absence shows
    // that no character was split.
    QVERIFY(!QString::fromUtf8(cut).contains(QChar::ReplacementCharacter));

    TimingChartKit kit(1, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    kit.race.car(1).name = QStringLiteral("\u00cdtalo Gon\u00e7alves M\u00fc\u00f1oz").toUtf8();
    // The static function is checked alone above. This part sends the same kind of name through
    // telemetry and the board, whose limit is 20 bytes at the default width.
    kit.settle();
    QCOMPARE(kit.text(1, TC::COL_NAME), QStringLiteral("\u00cdtalo Gon\u00e7alves M"));
}

void TestTimingChart::longNamesAreCutAndSqueezed()
{
    TimingChartKit kit(1, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    kit.race.car(1).name = "WWWWWWWWWWWWWWWWWWWWWWW"; // 23 bytes
    kit.settle();
    const plat::Text* name = kit.cell(1, TC::COL_NAME);
    QCOMPARE(name->text(), QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
    QVERIFY(name->xScale() < 1);
    // The name column is 260 wide, and 260 - 2 * 8 leaves 244. Twenty bytes of the widest letter
    // still exceed that, so cutting alone is not enough and the text has to be squeezed as well.
    QVERIFY(name->textWidth() * name->xScale() <= 244.01); // the column less 8 on each side
    // Shorter again: normal width.
    kit.race.car(1).name = "Wu";
    kit.race.roll(1);
    kit.step();
    QCOMPARE(name->text(), QStringLiteral("Wu"));
    // The scale has to be worked out afresh for each new text. If it were only ever reduced, a
    // short name would stay narrow after a long one had used the row.
    QCOMPARE(name->xScale(), 1.0);
}

void TestTimingChart::worstCaseTextsStayApart_data()
{
    QTest::addColumn<double>("width");
    QTest::newRow("960") << 960.0;
    QTest::newRow("1136") << 1136.0;
}

// The widest texts each column can get: names of wide letters, lap counts of three digits,
// times over ten minutes, gaps of many laps.
void TestTimingChart::worstCaseTextsStayApart()
{
    QFETCH(double, width);
    TimingChartKit kit(20, SESSION_RACE, RACESTATE_RACING, width);
    RaceScript& r = kit.race;
    for (int i = 1; i <= 20; ++i) {
        r.car(i).name = QByteArray(40, 'W');
        r.car(i).lap = 127;
        r.car(i).lapsCompleted = 127;
    }
    kit.settle();
    for (int i = 1; i <= 20; ++i)
        kit.lap(i, 599.999 - i, 599.999 - i, 599.999 - i);
    for (int i = 1; i <= 20; ++i) {
        // Neighbours are two laps apart at the same position, so the last car is 2 laps behind the
        // one ahead and 38 behind the leader, while all lap numbers from 198 to 160 keep three
        // digits.
        r.place(i, 200 - 2 * i, 100);
        r.passed(i, 100, 1000);
    }
    kit.step(1001);
    for (int mode : {DISPLAY_RACE_GAPAHEAD, DISPLAY_RACE_GAPLEADER, DISPLAY_RACE_FASTEST, DISPLAY_PRACQUAL}) {
        kit.board().setDisplayMode(mode);
        // The mode change alone leaves the old cells in place. Advancing 250 ms fires the delayed
        // redraw, without which the overlap search would measure the previous mode's texts under
        // the new headers.
        kit.race.time.advance(250);
        QVERIFY(kit.text(20, TC::COL_GAP).endsWith(QStringLiteral("laps")) || mode >= DISPLAY_RACE_FASTEST
                || mode == DISPLAY_PRACQUAL);
        // The rows below the board's edge are reached by scrolling: only the sides count here.
        plat::OverlapOptions o;
        o.stage = QRectF(kit.stage.centre().x() - width / 2, -2000, width, 5000);
        const QStringList problems = plat::findTextOverlaps(kit.layer, o);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
    // Scrolled to the end, the last row is on the screen.
    kit.touch("began", {0, 200});
    kit.touch("moved", {0, -400});
    kit.touch("ended", {0, -400});
    const QRectF last = kit.cell(20, TC::COL_NAME)->sceneBoundingRect();
    // The scene is 640 units high, as 1280 render pixels at 2 pixels a unit. The drag of 600
    // exceeds the range of 128 for twenty cars, so the list rests at its end here.
    QVERIFY2(last.bottom() <= 640, qPrintable(QString::number(last.bottom())));
}

void TestTimingChart::exportsGoThroughTheControl()
{
    // The exported date contains weekday and month names that depend on the C locale. Fixing it,
    // together with the wall clock below, keeps the expected strings the same on every machine.
    std::setlocale(LC_TIME, "C");
    TimingChartKit kit(2, SESSION_QUALIFY, RACESTATE_NOT_STARTED);
    kit.board().setWallClock([] { return QDateTime(QDate(2015, 6, 1), QTime(18, 30, 5)); });
    // The name holds a two-byte character, quotes and a backslash. The CSV export writes them
    // unchanged, and the JSON export has to escape them so that parsing gives back the same key.
    kit.race.car(2).name = "Zo\xC3\xAB \"Q\" \\Back";
    kit.settle();
    kit.lap(1, 30, 30, 30);

    kit.board().saveStatsToClipboard(QStringLiteral("csv"));
    QVERIFY(kit.clipboard.text.startsWith(QStringLiteral("Session, Qualifying\r\nTrack, Hollow Ridge, GP\r\n")));
    QVERIFY(kit.clipboard.text.contains(QStringLiteral("\r\nDate, Mon Jun  1 18:30:05 2015\r\n")));
    QVERIFY(kit.clipboard.text.endsWith(QStringLiteral("2, , Zo\u00EB \"Q\" \\Back, 0, -:--.---, , , , , , , , \r\n")));
    QCOMPARE(kit.board().getSessionInfoForEmail(),
             QStringLiteral("Session:  Qualifying\r\nTrack:    Hollow Ridge, GP\r\nClass:    GT3, Kestrel GT3\r\n"
                            "Date:     Mon Jun  1 18:30:05 2015\r\n\r\n"));

    // With this platform the text export goes to a file in the caches folder and an alert names
    // its path. The alert count of exactly 1 also shows that the earlier CSV export to the
    // clipboard raised none.
    kit.shell.platform = QStringLiteral("Win");
    kit.board().saveStatsToClipboard(QStringLiteral("text"));
    QCOMPARE(kit.alerts.shown.size(), size_t(1));
    QCOMPARE(kit.alerts.shown[0].text,
             QStringLiteral("Exported Lap Timings to ") + kit.paths.cachesFile(QStringLiteral("timing_2015-06-01_18-30-05.txt")));

    kit.board().saveStatsToJSON();
    QFile f(kit.paths.documentsFile(QStringLiteral("timingstats.json")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject dump = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(dump.value(QStringLiteral("Driver 1")).toObject().value(QStringLiteral("bestLapTime")).toDouble(), 90.0);
    QVERIFY(dump.contains(QStringLiteral("Zo\u00EB \"Q\" \\Back")));
    f.close();
    QVERIFY(f.remove());
    // The file has to be removed first, because mkpath() cannot create a folder where a file
    // exists. With a folder of that name in place, opening the file for writing fails and the
    // export must log the error.
    QVERIFY(QDir().mkpath(f.fileName())); // a folder where the file should be
    LogCapture logs;
    kit.board().saveStatsToJSON();
    QVERIFY(logs.has("Could not open Timing Stats export file for update"));
}

void TestTimingChart::rendersEachDisplayModeWithTwentyCars_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("best lap") << DISPLAY_PRACQUAL;
    QTest::newRow("gap ahead") << DISPLAY_RACE_GAPAHEAD;
    QTest::newRow("gap leader") << DISPLAY_RACE_GAPLEADER;
    QTest::newRow("fastest") << DISPLAY_RACE_FASTEST;
}

// Twenty cars two laps into a race, gaps from traces; the player third.
void TestTimingChart::rendersEachDisplayModeWithTwentyCars()
{
    QFETCH(int, mode);
    TimingChartKit kit(20);
    RaceScript& r = kit.race;
    const char* names[] = {"Ana Costa", "Ben Okafor", "Chloe Marchetti", "Dmitri Volkov", "Emi Tanaka",
                           "Felix Brandt", "Grace O'Neill", "Hugo Lef\xC3\xA8vre", "Ines Duarte", "Jonas Berg",
                           "Kofi Mensah", "Lena Hoffmann", "Mateo Rossi", "Nadia Haddad", "Oskar Lind",
                           "Priya Raman", "Quentin Roux", "Rosa Jim\xC3\xA9nez", "Sven Aalto", "Tariq Aziz-Montgomery"};
    for (int i = 1; i <= 20; ++i)
        r.car(i).name = QByteArray(names[i - 1]);
    r.t.carID = 3;
    r.car(7).sameClass = true;
    kit.settle();
    for (int lap = 0; lap < 2; ++lap)
        for (int i = 1; i <= 20; ++i)
            kit.lap(i, 30 + 0.137 * ((i * 7 + lap) % 11), 31 + 0.091 * ((i * 3 + lap) % 13),
                    29 + 0.113 * ((i * 5 + lap) % 7));
    r.car(20).lap -= 1; // one lap down
    for (int i = 1; i <= 20; ++i) {
        // Cars stand 37 apart, and each one passes its own position at 500000 ms. The car ahead
        // passed that same point 420 * i ms earlier, so car i is 0.42 * i seconds behind it: 0.840
        // for car 2 and 1.260 for car 3.
        r.place(i, r.car(i).lap, 2000 - 37 * i);
        r.passed(i, int(2000 - 37 * i), 500000);
        if (i > 1)
            r.passed(i - 1, int(2000 - 37 * i), 500000 - 420 * i);
    }
    r.car(12).invalid = true;
    // Car 12 is put on an invalid lap so that the rendered image also contains a row with red
    // cells in the live race views.
    r.enter(12, 2, 30.2);
    kit.step(1001);
    kit.board().setDisplayMode(mode);
    kit.race.time.advance(250);

    QCOMPARE(kit.text(3, TC::COL_NAME), QStringLiteral("Chloe Marchetti"));
    QCOMPARE(kit.colour(3, TC::COL_NAME), named("green"));
    if (mode == DISPLAY_RACE_GAPAHEAD)
        QCOMPARE(kit.text(2, TC::COL_GAP), QStringLiteral("+0.840"));
    // The leader has no trace time at car 3's position, so the gap to it is the sum of the gaps
    // between neighbours: 0.840 + 1.260 = 2.100.
    if (mode == DISPLAY_RACE_GAPLEADER)
        QCOMPARE(kit.text(3, TC::COL_GAP), QStringLiteral("+2.100"));
    if (mode != DISPLAY_RACE_FASTEST && mode != DISPLAY_PRACQUAL)
        QCOMPARE(kit.text(20, TC::COL_GAP), QStringLiteral("+1 lap"));

    const QImage img = kit.render(QStringLiteral("timingChart_mode%1").arg(mode));
    // 2 pixels a unit; the board's left edge at 0, its top at 62 units.
    auto rowBox = [](int p, double left, double width) {
        // A row is 28 units, or 56 pixels, high. The box starts 8 pixels below its top and is 40
        // high, leaving 8 pixels free at the bottom as well, so colours from neighbouring rows
        // cannot slip in.
        const double top = (62 + 28.0 * p) * 2;
        return QRect(int(left * 2), int(top + 8), int(width * 2), 40);
    };
    const TC& b = kit.board();
    // Position numbers in aqua, the player's name in green.
    QVERIFY(hasColourIn(img, rowBox(5, 0, 50), named("aqua")));
    QVERIFY(hasColourIn(img, rowBox(3, 50, 260), named("green")));
    // The row below the player's is the counter-check: without it, the green test would also pass
    // if every name were drawn green.
    QVERIFY(!hasColourIn(img, rowBox(4, 50, 260), named("green")));
    // The gap column is gray text.
    QVERIFY(hasColourIn(img, rowBox(2, b.columnLeft(TC::COL_GAP) + 480, b.columnWidth(TC::COL_GAP)),
                            named("gray"), 30));
    // Rows past the twentieth are empty.
    QVERIFY(!hasColourIn(img, rowBox(21, 0, 50), named("aqua")));
}

// QTEST_MAIN supplies main() with the application object that the graphics items and fonts need.
// The moc output has to be included after the class because a Q_OBJECT class defined in a source
// file has no header for moc to process.
QTEST_MAIN(TestTimingChart)
#include "test_UIControl_TimingChart.moc"
