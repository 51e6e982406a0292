/*
 * Drives a lap time scroller with sequences of telemetry updates and checks which finished laps
 * stand on which line, with what text and colour. A Drive call fills the shared kit.record and
 * passes it to update(); row(), lineY() and lapList() then show what the scroller made of it. The
 * order of the calls matters, because a lap's row comes from its own first counted update while
 * its final time arrives with an update of a later lap. Fades run on kit.time, so a test has to
 * advance that clock before it can look at a faded row.
 */
#include "StatusTestKit.h"
#include "platform/Overlap.h"
#include "controls/UIControl_LapTimeScroller.h"

using Row = UIControl_LapTimeScroller::Row;

namespace {
QColor yellowC() { return rgbaOf(0.98, 0.94, 0.2); }
QColor whiteC() { return rgbaOf(1, 1, 1); }
QColor redC() { return rgbaOf(1, 0, 0); }
QColor lightRedC() { return rgbaOf(1, 0.2, 0.2); }

// Both are away from zero, so a position that forgot to add the base would fail the layout checks.
constexpr double kBaseX = 300, kBaseY = 100;
} // namespace

class TestUIControlLapTimeScroller : public QObject {
    Q_OBJECT
private slots:
    void missingParentThrows();
    void maxLinesFromBaseHeight_data();
    void maxLinesFromBaseHeight();
    void topLineLayout();
    void firstLapShowsOnTheTopLineOnly();
    void newLapMovesPreviousLapUnderTheRunningLap();
    void lateLastLapCorrectsWhenItArrives();
    void olderLapsScrollDownAndTheOldestFades();
    void invalidLapTurnsRedAndBack();
    void invalidPreviousLapKeepsItsRed();
    void notRacingOrNoTimeOnlyCorrects();
    void finishedRaceKeepsTheOfficialFinalLap();
    void lapMetAgainReusesItsRow();
    void resetDuringFadeRemovesEverything();
    void setBaseHeightAppliesFromTheNextLap();
    void neverEndingLapNumbersStayBounded();
    void renders();
    void timesKeepClearOfTheirLapNumbers_data();
    void timesKeepClearOfTheirLapNumbers();

private:
    // One call is one telemetry update. All five fields are written each time, so nothing carries
    // over from the call before; the defaults describe a valid racing lap for which no last lap
    // time has arrived. It holds a reference to the kit and must not outlive it.
    struct Drive {
        StatusTestKit& kit;
        UIControl_LapTimeScroller* s;
        void operator()(double lap, double curTime, double lastLap = 0, bool invalid = false,
                        double raceState = RACESTATE_RACING)
        {
            kit.record.lap = lap;
            kit.record.curTime = curTime;
            kit.record.lastLap = lastLap;
            kit.record.invalid = invalid;
            kit.record.raceState = raceState;
            s->update(kit.record);
        }
    };
    // True only for a settled row: it exists, is visible, is fully opaque and stands exactly on
    // the given line. A row in the middle of a fade fails on its alpha, and a lap without a row
    // gives false instead of a null access.
    static bool shownOnLine(const UIControl_LapTimeScroller* s, double lap, int line)
    {
        const Row* r = s->row(lap);
        return r && r->line->isVisible() && r->line->alpha() == 1 && r->line->y() == s->lineY(line);
    }
};

void TestUIControlLapTimeScroller::missingParentThrows()
{
    StatusTestKit kit;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_LapTimeScroller(kit.shell, nullptr, 0, 0, 200, 220));
}

void TestUIControlLapTimeScroller::maxLinesFromBaseHeight_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("lines");
    QTest::newRow("220 gives 6") << 220.0 << 6;
    QTest::newRow("100 gives 2") << 100.0 << 2;
    // The exact boundary: 84 / 28 is 3, which leaves 2 lines, while 83 falls just short and leaves
    // 1.
    QTest::newRow("84 gives 2") << 84.0 << 2;
    QTest::newRow("83 gives 1") << 83.0 << 1;
    // Zero and negative heights still leave one line for the previous lap.
    QTest::newRow("0 gives 1") << 0.0 << 1;
    QTest::newRow("-50 gives 1") << -50.0 << 1;
    QTest::newRow("a STAGE_TOP of -40: 260 gives 8") << 260.0 << 8;
}

void TestUIControlLapTimeScroller::maxLinesFromBaseHeight()
{
    QFETCH(double, height);
    QFETCH(int, lines);
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, 0, 0, 200, height);
    QCOMPARE(s->maxLines(), lines);
    // Setting the height later has to give the same count as passing it to the constructor, in
    // both directions.
    s->setBaseHeight(220);
    QCOMPARE(s->maxLines(), 6);
    s->setBaseHeight(height);
    QCOMPARE(s->maxLines(), lines);
}

void TestUIControlLapTimeScroller::topLineLayout()
{
    StatusTestKit kit;
    kit.shell.FONT_LAPTIMES = "fonts/DejaVuSansMono-Bold.ttf";
    // The width of 999 must have no influence: the boxes checked below stay 64 and 170 wide.
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 999, 220);
    // The control itself stays at the origin; the base position goes into the children's
    // coordinates, which is why the positions below contain kBaseX and kBaseY.
    QCOMPARE(s->pos(), QPointF(0, 0));
    QCOMPARE(s->curLapStr()->text(), QString());
    QCOMPARE(s->curTimeStr()->text(), QString());
    QCOMPARE(s->curLapStr()->fontName(), kit.shell.FONT_NUMERIC);
    QCOMPARE(s->curTimeStr()->fontName(), kit.shell.FONT_LAPTIMES);
    QCOMPARE(s->curLapStr()->fontSize(), 24.0);
    // Right-aligned boxes whose right edges are fixed.
    QCOMPARE(s->curLapStr()->boxWidth(), 64.0);
    QCOMPARE(s->curLapStr()->align(), plat::Align::Right);
    QCOMPARE(s->curLapStr()->anchorX(), 1.0);
    // With the anchor at the right edge, x is where the number ends: 300 - 46 = 254. The time ends
    // at 300 + 74 = 374, so 120 lie between the two right edges for the time to use.
    QCOMPARE(s->curLapStr()->pos(), QPointF(kBaseX - 46, kBaseY - 4));
    QCOMPARE(s->curTimeStr()->boxWidth(), 170.0);
    QCOMPARE(s->curTimeStr()->pos(), QPointF(kBaseX + 74, kBaseY - 4));
    QCOMPARE(s->curLapStr()->fillColor(), yellowC());
    QCOMPARE(s->curTimeStr()->fillColor(), yellowC());
}

void TestUIControlLapTimeScroller::firstLapShowsOnTheTopLineOnly()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    // The first counted update of a lap creates its row at once, but hidden, because the running
    // lap is shown on the top line.
    drive(1, 0.5);
    QCOMPARE(s->curLapStr()->text(), QString("1"));
    QCOMPARE(s->curTimeStr()->text(), QString("0.500"));
    QVERIFY(s->row(1));
    QVERIFY(!s->row(1)->line->isVisible());
    drive(1, 12.25);
    QCOMPARE(s->curTimeStr()->text(), QString("12.250"));
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("12.250")); // the hidden row keeps up
    QCOMPARE(s->row(1)->lapNumStr->fontSize(), 22.0);
    QCOMPARE(s->lapList(), std::vector<double>{1});
}

void TestUIControlLapTimeScroller::newLapMovesPreviousLapUnderTheRunningLap()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    drive(1, 83.40);
    drive(2, 0.016, 83.456);
    QVERIFY(shownOnLine(s, 1, 1));
    QCOMPARE(s->row(1)->lapNumStr->text(), QString("1"));
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("1:23.456"));
    QCOMPARE(s->row(1)->lapTimeStr->fillColor(), whiteC());
    QCOMPARE(s->row(1)->lapNumStr->fillColor(), whiteC());
    QCOMPARE(s->curLapStr()->text(), QString("2"));
    QCOMPARE(s->curTimeStr()->text(), QString("0.016"));
    QVERIFY(!s->row(2)->line->isVisible());
    // The row's texts line up under the top line's.
    QCOMPARE(s->row(1)->lapNumStr->x(), s->curLapStr()->x());
    QCOMPARE(s->row(1)->lapTimeStr->x(), s->curTimeStr()->x());
    QCOMPARE(s->lineY(1), kBaseY + 28);
}

void TestUIControlLapTimeScroller::lateLastLapCorrectsWhenItArrives()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    drive(1, 83.40);
    // Neither -1 nor the 0 further down counts as a last lap time, so the row keeps 83.40 and the
    // scroller goes on waiting for a real one.
    drive(2, 0.02, -1);
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("1:23.400")); // the last running time
    drive(2, 0.05, 0);
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("1:23.400"));
    QCOMPARE(s->curTimeStr()->text(), QString("0.050"));
    drive(2, 0.07, 83.456);
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("1:23.456"));
    // Once corrected, later updates of the lap leave the row alone.
    drive(2, 0.09, 99.0);
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("1:23.456"));
    QCOMPARE(s->curTimeStr()->text(), QString("0.090"));
}

void TestUIControlLapTimeScroller::olderLapsScrollDownAndTheOldestFades()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 100);
    QCOMPARE(s->maxLines(), 2);
    Drive drive{kit, s};
    // Each lap gets two updates, one to start it and one near its end, and the start of a lap
    // carries the time of the one before: lap 4 brings 94, so lap 3 reads 1:34.000. The 1000 ms
    // afterwards let any fade finish before the next lap starts.
    for (int lap = 1; lap <= 4; ++lap) {
        drive(lap, 0.1, lap > 1 ? 90 + lap : 0);
        drive(lap, 60 + lap);
        kit.time.advance(1000);
    }
    // Start of lap 5: laps 4 and 3 on lines 1 and 2, lap 2 fading, lap 1 transparent.
    drive(5, 0.1, 94.5);
    QCOMPARE(s->lapList(), (std::vector<double>{1, 2, 3, 4, 5}));
    QVERIFY(shownOnLine(s, 4, 1));
    QVERIFY(shownOnLine(s, 3, 2));
    QCOMPARE(s->row(4)->lapTimeStr->text(), QString("1:34.500"));
    QCOMPARE(s->row(3)->lapTimeStr->text(), QString("1:34.000"));
    // A faded row stays in the list with alpha 0; it is not deleted when its fade ends. That is
    // also why the pointer to lap 2 below can be used after the clock has moved on.
    QCOMPARE(s->row(1)->line->alpha(), 0.0);
    const Row* two = s->row(2);
    QCOMPARE(two->line->y(), s->lineY(2)); // fades where it stands
    QCOMPARE(two->line->alpha(), 1.0);
    // 50 ms falls inside the fade, and the 70 ms after it bring the total to 120 ms, by which time
    // it must be complete.
    kit.time.advance(50);
    QVERIFY(two->line->alpha() > 0 && two->line->alpha() < 1);
    kit.time.advance(70); // the engine steps every 16 ms
    QCOMPARE(two->line->alpha(), 0.0);
    QVERIFY(!s->row(5)->line->isVisible());
    QCOMPARE(s->curLapStr()->text(), QString("5"));
}

void TestUIControlLapTimeScroller::invalidLapTurnsRedAndBack()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    // The update that creates the row ignores the invalid flag, so it takes a second update of the
    // same lap to turn it red.
    drive(1, 0.1, 0, true); // the first counted update does not look at the flag
    QCOMPARE(s->curTimeStr()->fillColor(), yellowC());
    QVERIFY(!s->row(1)->invalid);
    drive(1, 5.0, 0, true);
    QVERIFY(s->row(1)->invalid);
    QCOMPARE(s->row(1)->lapTimeStr->fillColor(), redC());
    QCOMPARE(s->row(1)->lapNumStr->fillColor(), redC());
    // The top line uses a lighter red than the row, so the two colours are checked separately.
    QCOMPARE(s->curLapStr()->fillColor(), lightRedC());
    QCOMPARE(s->curTimeStr()->fillColor(), lightRedC());
    drive(1, 6.0, 0, false);
    QVERIFY(!s->row(1)->invalid);
    QCOMPARE(s->row(1)->lapTimeStr->fillColor(), whiteC());
    QCOMPARE(s->curTimeStr()->fillColor(), yellowC());
}

void TestUIControlLapTimeScroller::invalidPreviousLapKeepsItsRed()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    drive(1, 0.1);
    drive(1, 30, 0, true);
    // The flag now belongs to lap 2, and lap 1's row must not be repainted: the correction to
    // 83.456 changes its text but not its red.
    drive(2, 0.1, 83.456, true); // the new lap starts yellow whatever the flag
    QVERIFY(shownOnLine(s, 1, 1));
    QCOMPARE(s->row(1)->lapTimeStr->fillColor(), redC());
    QCOMPARE(s->curTimeStr()->fillColor(), yellowC());
}

void TestUIControlLapTimeScroller::notRacingOrNoTimeOnlyCorrects()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    // None of these five updates may create a row: lap 0, a negative lap, a negative time, and the
    // invalid and retired race states.
    drive(0, 5.0);
    drive(-1, 5.0);
    drive(1, -1);
    drive(1, 5.0, 0, false, RACESTATE_INVALID);
    drive(1, 5.0, 0, false, RACESTATE_RETIRED);
    QVERIFY(s->lapList().empty());
    QCOMPARE(s->curTimeStr()->text(), QString());

    drive(1, 40, 0, false, RACESTATE_NOT_STARTED); // counts, like racing
    QCOMPARE(s->curTimeStr()->text(), QString("40.000"));
    // The negative time keeps lap 2 from getting a row, but the last lap time that comes with it
    // is still used. Lap 1 is still on the top line, so both its row and the top line change to
    // 61.5, shown as 1:01.500.
    drive(2, -1, 61.5);
    QVERIFY(!s->row(2));
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("1:01.500"));
    QCOMPARE(s->curTimeStr()->text(), QString("1:01.500"));
    QCOMPARE(s->curLapStr()->text(), QString("1"));
}

void TestUIControlLapTimeScroller::finishedRaceKeepsTheOfficialFinalLap()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    drive(3, 0.1, 90);
    drive(3, 91.2);
    // Once the race is finished, lap 4 is not started. Its update only delivers lap 3's official
    // time, and the top line stays on lap 3 with 1:31.234 in place of the running 91.2.
    drive(4, 0.2, 91.234, false, RACESTATE_FINISHED);
    QCOMPARE(s->row(3)->lapTimeStr->text(), QString("1:31.234"));
    QCOMPARE(s->curTimeStr()->text(), QString("1:31.234"));
    QCOMPARE(s->curLapStr()->text(), QString("3"));
    QVERIFY(!s->row(4));
    // The clock of lap 4 has moved on to 5.0, which must not reach the top line.
    drive(4, 5.0, 91.234, false, RACESTATE_FINISHED);
    QCOMPARE(s->curTimeStr()->text(), QString("1:31.234"));
}

void TestUIControlLapTimeScroller::lapMetAgainReusesItsRow()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    drive(1, 0.1);
    drive(2, 0.1, 80);
    // Going back to lap 1 finds the existing row, so the list gets no duplicate and the new time
    // goes into that row.
    drive(1, 3.5); // restarted without reset
    QCOMPARE(s->lapList(), (std::vector<double>{1, 2}));
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("3.500"));
    QCOMPARE(s->curTimeStr()->text(), QString("3.500"));
    QCOMPARE(s->curLapStr()->text(), QString("2")); // not changed by a lap met again
}

void TestUIControlLapTimeScroller::resetDuringFadeRemovesEverything()
{
    StatusTestKit kit;
    // 60 / 28 gives 2, less 1 leaves a single line, so lap 3 is enough to push lap 1 into its
    // fade.
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 60); // 1 line
    Drive drive{kit, s};
    drive(1, 0.1);
    drive(2, 0.1, 80);
    drive(3, 0.1, 81); // lap 1 starts fading
    // The QPointer becomes null when the group is deleted, which shows that reset() destroys the
    // row and does not just hide it.
    QPointer<plat::Group> fading = s->row(1)->line;
    kit.time.advance(30);
    s->reset();
    QVERIFY(fading.isNull());
    QVERIFY(s->lapList().empty());
    QVERIFY(!s->row(2));
    QCOMPARE(s->curLapStr()->text(), QString());
    QCOMPARE(s->curTimeStr()->text(), QString());
    QCOMPARE(s->numChildren(), 2); // the top line only
    kit.time.advance(200); // no fade left to run
    // A fade still scheduled after reset() would be working on a deleted row.
    QCOMPARE(kit.time.pendingCount(), 0);

    // The correction starts over too: lap 2 of a new session corrects lap 1 again.
    drive(1, 0.1);
    drive(2, 0.1, 81);
    QCOMPARE(s->row(1)->lapTimeStr->text(), QString("1:21.000"));
}

void TestUIControlLapTimeScroller::setBaseHeightAppliesFromTheNextLap()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    for (int lap = 1; lap <= 5; ++lap)
        drive(lap, 0.1, lap > 1 ? 80 + lap : 0);
    QVERIFY(shownOnLine(s, 1, 4));
    s->setBaseHeight(100); // a race: 2 lines
    QVERIFY(shownOnLine(s, 1, 4)); // nothing moves yet
    drive(6, 0.1, 86);
    kit.time.advance(200);
    QVERIFY(shownOnLine(s, 5, 1));
    QVERIFY(shownOnLine(s, 4, 2));
    QCOMPARE(s->row(3)->line->alpha(), 0.0); // the line at the cut faded
    // Rows before the cut are not touched: lap 1 stays where it was.
    QVERIFY(shownOnLine(s, 1, 4));

    // Growing again brings faded rows back, fully opaque.
    s->setBaseHeight(220);
    drive(7, 0.1, 87);
    for (int lap = 1; lap <= 6; ++lap)
        QVERIFY2(shownOnLine(s, lap, 7 - lap), qPrintable(QString::number(lap)));
}

void TestUIControlLapTimeScroller::neverEndingLapNumbersStayBounded()
{
    StatusTestKit kit;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, kBaseX, kBaseY, 200, 220);
    Drive drive{kit, s};
    // Fifty laps more than the limit, so the fifty oldest rows must be dropped and the list has to
    // start at lap 51.
    const int laps = UIControl_LapTimeScroller::kMaxRows + 50;
    for (int lap = 1; lap <= laps; ++lap)
        drive(lap, 0.1, 80);
    QCOMPARE(int(s->lapList().size()), UIControl_LapTimeScroller::kMaxRows);
    QCOMPARE(s->lapList().front(), double(laps - UIControl_LapTimeScroller::kMaxRows + 1));
    QVERIFY(!s->row(1));
    // Dropping old rows must not disturb the newest ones: the six laps before the running one
    // still stand in order.
    for (int line = 1; line <= 6; ++line)
        QVERIFY(shownOnLine(s, laps - line, line));
}

void TestUIControlLapTimeScroller::renders()
{
    StatusTestKit kit;
    kit.shell.FONT_LAPTIMES = "fonts/DejaVuSansMono-Bold.ttf";
    // The backdrop and the scroller share this group, and the group is what gets written, so the
    // picture has a dark ground behind its texts.
    auto* group = new plat::Group(kit.layer);
    auto* backdrop = new plat::Rect(300, 230, group);
    backdrop->setAnchor(0, 0);
    backdrop->setPosition(0, 0);
    backdrop->setFillColor(plat::grey(0.06));
    auto* s = new UIControl_LapTimeScroller(kit.shell, group, 210, 30, 200, 220);
    Drive drive{kit, s};
    // Entry n is the final time of lap n. Entry 0 is zero because lap 1 has no lap before it.
    const double laps[] = {0, 92.871, 89.412, 88.905, 90.317, 88.644, 89.020, 88.731};
    for (int lap = 1; lap <= 7; ++lap) {
        drive(lap, 0.05, laps[lap - 1]);
        // The running time stops 0.3 short of the final one, so a missing correction would be
        // visible in the picture: lap 1 runs to 92.571 and is corrected to 92.871 when lap 2
        // starts.
        drive(lap, laps[lap] - 0.3, 0, lap == 4);
        kit.time.advance(1000);
    }
    drive(8, 0.1, laps[7]);
    drive(8, 41.387);
    kit.time.advance(200);
    const RenderShot shot = kit.writePng(group, "UIControl_LapTimeScroller");
    QVERIFY(!shot.image.isNull());
    // The running lap's top line in yellow; finished laps below it in white, the invalid
    // lap 4 in red.
    const auto line = [&](const plat::Text* t) { return t->sceneBoundingRect(); };
    QVERIFY(shot.share(line(s->curTimeStr()), QColor(250, 240, 51), 40) > 0.05);
    QVERIFY(shot.share(line(s->row(7)->lapTimeStr), QColor(255, 255, 255), 30) > 0.05);
    QVERIFY(shot.share(line(s->row(4)->lapTimeStr), QColor(255, 0, 0), 40) > 0.05);
    // The red check alone would pass with some white left over; this one rules out a mix of the
    // two.
    QVERIFY(shot.share(line(s->row(4)->lapTimeStr), QColor(255, 255, 255), 30) < 0.01);

}

void TestUIControlLapTimeScroller::timesKeepClearOfTheirLapNumbers_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<double>("lap");
    QTest::addColumn<double>("time");
    QTest::addColumn<QString>("shown");
    // The four cases run once per font, since the room a time needs depends on the width of the
    // font's digits.
    for (const char* font : {"systemFontBold", "fonts/DejaVuSansMono-Bold.ttf"}) {
        QTest::addRow("%s, lap 7 in a minute", font) << font << 7.0 << 62.123 << "1:02.123";
        QTest::addRow("%s, lap 12 in ten minutes", font) << font << 12.0 << 602.123 << "10:02.123";
        // 5999.999 seconds are 99 minutes and 59.999 seconds, the widest text tried here, next to
        // a three-digit lap number.
        QTest::addRow("%s, lap 888 at the longest", font) << font << 888.0 << 5999.999 << "99:59.999";
        QTest::addRow("%s, lap 1 in seconds", font) << font << 1.0 << 9.5 << "9.500";
    }
}

// The top line and a finished lap's row with ordinary times: number and time stay apart.
void TestUIControlLapTimeScroller::timesKeepClearOfTheirLapNumbers()
{
    QFETCH(QString, font);
    QFETCH(double, lap);
    QFETCH(double, time);
    QFETCH(QString, shown);
    StatusTestKit kit;
    // Set before the scroller is built, so that its texts are created with the font under test.
    kit.shell.FONT_NUMERIC = kit.shell.FONT_LAPTIMES = font;
    auto* s = new UIControl_LapTimeScroller(kit.shell, kit.layer, 210, 30, 200, 220);
    Drive drive{kit, s};
    drive(lap, time);
    drive(lap + 1, 0.1, time);
    drive(lap + 1, time);
    QCOMPARE(s->curTimeStr()->text(), shown);
    QVERIFY(shownOnLine(s, lap, 1));
    QCOMPARE(s->row(lap)->lapTimeStr->text(), shown);
    plat::OverlapOptions o;
    o.stage = {};
    const QStringList problems = plat::findTextOverlaps(s, o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // Squeezed no more than needed: a time that fits keeps its width.
    if (shown == "9.500")
        QCOMPARE(s->curTimeStr()->xScale(), 1.0);
    // Only one data row writes a picture, so the rows do not overwrite each other's file.
    if (QByteArray(QTest::currentDataTag()).startsWith("systemFontBold, lap 12"))
        kit.writePng(s, "UIControl_LapTimeScroller_tenMinutes");
}

QTEST_MAIN(TestUIControlLapTimeScroller)
#include "test_UIControl_LapTimeScroller.moc"
