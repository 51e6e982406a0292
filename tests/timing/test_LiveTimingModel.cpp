// The live timing model on scripted races: no display, a test clock.
#include "tests/app/LogCapture.h"
#include "tests/timing/RaceScript.h"

#include <QTest>
#include <cmath>
#include <limits>

// Each test builds its own scripted race and a model that reads the script's clock, changes the
// telemetry record or its cars, steps the model and reads its records back. Settling has to come
// first, because the model holds no cars until then. The slots ending in _data fill a table, and
// Qt Test runs the slot of the same name once per row. Where a board is passed in, it notes the
// model's drawing calls in order, so a test can also check when something is redrawn.
class TestLiveTimingModel : public QObject {
    Q_OBJECT
private slots:
    void settlePeriodHoldsEveryCarAndCapturesTheHeader();
    void exportHeaderTakesLapsAndTime_data();
    void exportHeaderTakesLapsAndTime();
    void sectorsMakeLapsRaceTimeAndBests();
    void invalidLapWithholdsBests_data();
    void invalidLapWithholdsBests();
    void standingStillAfterAJumpInvalidatesTheLap();
    void gapToTheCarAhead_data();
    void gapToTheCarAhead();
    void gapToTheLeaderSumsTimeGapsOnly();
    void gapsRefreshOncePerSecondInARunningRace();
    void lapLimitedRaceIsDecidedAndCarsFinish();
    void timedRaceIsNeverDecided();
    void finishedRaceTimeIgnoresLapsAfterTheFlag();
    void unnamedCarKeepsItsTimesWhenNamed();
    void carsSharingANameShareARecord();
    void practiceJoinedLateMarksRunningCars();
    void raceJoinedLateMarksNoCar();
    void newSessionResetsAndModesFollowTheSession();
    void invalidStatesStopTheUpdate();
    void hostileRecordsNeverReadOutOfBounds();
    void recordsStayBoundedUnderEverNewNames();
};

void TestLiveTimingModel::settlePeriodHoldsEveryCarAndCapturesTheHeader()
{
    RaceScript r(3, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    NotingBoard board;
    LiveTimingModel m(r.time, &board);
    LogCapture logs;
    // Called directly and not through the script's step, so the settle period starts at the
    // clock's first reading. The log capture has to exist before this call to catch the reset
    // message.
    m.update(&r.t);
    QVERIFY(logs.has("[TIMING PAGE] LiveTimingChart, resetting page data for new session"));
    QVERIFY(m.sessionChangeInProgress());
    QVERIFY(board.calls.contains("clear"));
    r.step(m, 1000); // exactly 1000 ms: still settling
    QVERIFY(m.carStats().empty());
    QVERIFY(!m.rowStats(1));
    QCOMPARE(m.exportHeader().trackName, QString());

    // One more millisecond makes 1001. The limit is passed, not just reached, which is why other
    // tests step by 1001 to end a settle period.
    r.step(m, 1);
    QVERIFY(!m.sessionChangeInProgress());
    QVERIFY(logs.has("TimingChart - session change completed, updating stats again (expTrackName = Hollow Ridge)"));
    QCOMPARE(m.carStats().size(), size_t(3));
    QCOMPARE(m.rpName(2), QByteArray("Driver 2"));
    const timing::ExportHeader& h = m.exportHeader();
    QCOMPARE(h.sessionState, SESSION_PRACTICE);
    QCOMPARE(h.trackName, QStringLiteral("Hollow Ridge"));
    QCOMPARE(h.trackVar, QStringLiteral("GP"));
    QCOMPARE(h.carName, QStringLiteral("Kestrel GT3"));
    QCOMPARE(h.carClass, QStringLiteral("GT3"));
    QCOMPARE(board.calls.last(), QStringLiteral("redraw"));
}

void TestLiveTimingModel::exportHeaderTakesLapsAndTime_data()
{
    QTest::addColumn<double>("timeLeft");
    QTest::addColumn<double>("numLaps");
    QTest::addColumn<double>("eventTime");
    QTest::addColumn<double>("laps");
    // 1797.5 s is captured as 1800, while exactly 1800 stays 1800: a header taken a few seconds
    // into a half-hour session still gives the full half hour.
    QTest::newRow("29:57.5 left") << 1797.5 << 0.0 << 1800.0 << 0.0;
    QTest::newRow("exactly 30:00") << 1800.0 << 0.0 << 1800.0 << 0.0;
    QTest::newRow("ten laps") << -1.0 << 10.0 << 0.0 << 10.0;
    QTest::newRow("neither") << -1.0 << 0.0 << 0.0 << 0.0;
    // NaN compares false with everything, so it must end up as no time limit and give 0, like the
    // -1 of the rows above.
    QTest::newRow("NaN left") << std::nan("") << 0.0 << 0.0 << 0.0;
}

void TestLiveTimingModel::exportHeaderTakesLapsAndTime()
{
    QFETCH(double, timeLeft);
    QFETCH(double, numLaps);
    RaceScript r(2, SESSION_RACE, RACESTATE_NOT_STARTED);
    r.t.timeLeft = timeLeft;
    r.t.numLaps = numLaps;
    LiveTimingModel m(r.time);
    r.settle(m);
    r.t.timeLeft = timeLeft - 5; // later updates change nothing
    r.step(m);
    QTEST(m.exportHeader().eventTime, "eventTime");
    QTEST(m.exportHeader().laps, "laps");
}

void TestLiveTimingModel::sectorsMakeLapsRaceTimeAndBests()
{
    RaceScript r(2, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    LiveTimingModel m(r.time);
    r.settle(m);
    // Drives one whole lap of car 1 through its three sectors: 30.1 + 31.2 + 29.0 = 90.3 s.
    r.lap(m, 1, 30.1, 31.2, 29.0);
    const CarStats* c = m.stats("Driver 1");
    QVERIFY(c);
    QCOMPARE(c->lastLapTime, 30.1 + 31.2 + 29.0);
    // Race time is the sum of the laps seen, so after one lap it equals the last lap time.
    QCOMPARE(c->raceTime, 30.1 + 31.2 + 29.0);
    QCOMPARE(c->bestLapTime, c->lastLapTime);
    QCOMPARE(c->bestS1Time, 30.1);
    QCOMPARE(c->bestS2Time, 31.2);
    QCOMPARE(c->bestS3Time, 29.0);
    QCOMPARE(m.sbLapTime(), c->lastLapTime);
    QCOMPARE(c->lastLapsCompleted, 1.0);

    // An equal lap replaces nothing, a slower sector is no best; a new S1 clears S2 and S3.
    r.enter(2, 2, 30.1);
    r.step(m);
    // The arguments are the car, the sector it moves into and the time of the sector it has just
    // left. Moving into sector 2 with 30.5 therefore records S1, and 30.5 is no improvement on
    // 30.1.
    r.enter(1, 2, 30.5);
    r.step(m);
    // Looked up again after the updates, so the check does not depend on a record staying at the
    // same address.
    c = m.stats("Driver 1");
    QCOMPARE(c->lastS1Time, 30.5);
    QCOMPARE(c->lastS2Time, 0.0);
    QCOMPARE(c->lastS3Time, 0.0);
    QCOMPARE(c->bestS1Time, 30.1);
    QCOMPARE(m.sbS1Time(), 30.1);

    // A lap with a sector the board missed (no time at its line) is not added.
    r.car(1).sector = 3;
    r.car(1).lastSectorTime = 0;
    r.step(m);
    // The lap now has S1 30.5 and S3 29.0 but no S2. Their sum, 59.5 s, would look like a lap far
    // quicker than 90.3, so the last lap time and the race time must both keep their 90.3.
    r.enter(1, 1, 29.0);
    r.step(m);
    c = m.stats("Driver 1");
    QCOMPARE(c->lastLapTime, 30.1 + 31.2 + 29.0);
    QCOMPARE(c->raceTime, 30.1 + 31.2 + 29.0);
}

void TestLiveTimingModel::invalidLapWithholdsBests_data()
{
    QTest::addColumn<int>("raisedInSector");
    QTest::addColumn<double>("bestS1");
    QTest::addColumn<double>("bestS2");
    // With the flag up in sector 1, lap 2's S1 of 29.5 is withheld and lap 1's 30.0 stays best. In
    // the other two rows 29.5 was set before the flag and counts. The best S2 is 30.0 in each row,
    // because lap 3's 30.0 beats both lap 1's 31 and lap 2's 30.5.
    QTest::newRow("raised in sector 1") << 1 << 30.0 << 30.0;
    QTest::newRow("raised in sector 2") << 2 << 29.5 << 30.0;
    QTest::newRow("raised in sector 3") << 3 << 29.5 << 30.0;
}

// Lap 1 clean (30, 31, 29); lap 2 faster (29.5, 30.5, 28.5) but flagged invalid from the
// middle of a sector on; lap 3 faster still (29, 30). The flag withholds every best from
// there to the next lap's sector 1, but all times are recorded.
void TestLiveTimingModel::invalidLapWithholdsBests()
{
    QFETCH(int, raisedInSector);
    RaceScript r(1, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    LiveTimingModel m(r.time);
    r.settle(m);
    r.lap(m, 1, 30, 31, 29);

    const double times[] = {29.5, 30.5, 28.5};
    for (int s = 1; s <= 3; ++s) {
        // The flag gets an update of its own between two sector lines, so the model sees it while
        // the car is still inside the sector and before that sector's time arrives.
        if (s == raisedInSector) {
            r.car(1).invalid = true;
            r.roll(1);
            r.step(m);
        }
        r.enter(1, s == 3 ? 1 : s + 1, times[s - 1]);
        // The flag is already down in the very update that brings lap 2's S3 of 28.5. The model
        // has to remember that the lap was invalid, or 28.5 and the 88.5 s lap would become bests.
        if (s == 3)
            r.car(1).invalid = false; // the game clears its flag with the new lap
        r.step(m);
    }
    // This is the quickest S1 of the run but still no best, since withholding lasts through the
    // sector 1 that follows an invalid lap. The S2 of 30.0 after it counts again.
    r.enter(1, 2, 29.0);
    r.step(m);
    r.enter(1, 3, 30.0);
    r.step(m);

    const CarStats* c = m.stats("Driver 1");
    QTEST(c->bestS1Time, "bestS1");
    QTEST(c->bestS2Time, "bestS2");
    QCOMPARE(c->bestS3Time, 29.0);
    QCOMPARE(c->bestLapTime, 90.0);
    QCOMPARE(m.sbLapTime(), 90.0);
    // An invalid lap still takes race time: 90 for lap 1 plus 29.5 + 30.5 + 28.5 = 88.5 for lap 2,
    // 178.5 in all.
    QCOMPARE(c->raceTime, 90.0 + 88.5);
    QCOMPARE(c->lastS1Time, 29.0);
    QVERIFY(!c->invalid);
}

void TestLiveTimingModel::standingStillAfterAJumpInvalidatesTheLap()
{
    RaceScript r(1, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    LiveTimingModel m(r.time);
    r.settle(m);
    r.place(1, 1, 200);
    r.step(m);
    r.place(1, 1, 350); // 150 m in one update
    r.step(m);
    // The jump alone leaves the lap valid. It takes the next update, with the car still at 350 m,
    // to invalidate it.
    QVERIFY(!m.stats("Driver 1")->invalid);
    // Created only after the jump, so the message found below must come from the update in which
    // the car stands still.
    LogCapture logs;
    r.step(m); // and then not moving
    QVERIFY(m.stats("Driver 1")->invalid);
    QVERIFY(logs.hasPrefix("TimingChart - lap invalidated for Driver 1"));
}

void TestLiveTimingModel::gapToTheCarAhead_data()
{
    QTest::addColumn<double>("aheadLap");
    QTest::addColumn<double>("aheadMetre");
    QTest::addColumn<qint64>("aheadAt800"); // the car ahead's trace time at 800 m, 0: none
    // Positive gaps are seconds and negative ones whole laps.
    QTest::addColumn<double>("gap");
    // This car: lap 5 at 800 m, reached at 50000 ms.
    QTest::newRow("two laps ahead, behind on the lap") << 7.0 << 500.0 << qint64(48766) << -1.0;
    // 7 - 5 = 2 laps, and at 900 m the car ahead is also past this car's 800 m, so both laps are
    // complete. At 500 m, in the row above, only one is.
    QTest::newRow("two laps ahead, further on") << 7.0 << 900.0 << qint64(48766) << -2.0;
    QTest::newRow("one lap ahead, further on") << 6.0 << 900.0 << qint64(48766) << -1.0;
    // One lap number apart, but 300 m is short of 800 m, so less than a full lap separates the
    // cars and the gap is a time: 50000 - 48766 = 1234 ms, or 1.234 s.
    QTest::newRow("one lap ahead, behind on the lap") << 6.0 << 300.0 << qint64(48766) << 1.234;
    QTest::newRow("same lap, ahead") << 5.0 << 900.0 << qint64(49500) << 0.5;
    // 50000 - 50100 is negative. It is held at 0, because a value below zero would read as laps.
    QTest::newRow("ahead reached the metre later") << 5.0 << 900.0 << qint64(50100) << 0.0;
    // The 2.0 is the gap from the test's first refresh, left in place when there is nothing to
    // compare with.
    QTest::newRow("no trace time at the metre keeps the gap") << 5.0 << 900.0 << qint64(0) << 2.0;
}

void TestLiveTimingModel::gapToTheCarAhead()
{
    QFETCH(double, aheadLap);
    QFETCH(double, aheadMetre);
    QFETCH(qint64, aheadAt800);
    RaceScript r(2);
    LiveTimingModel m(r.time);
    r.settle(m);
    r.place(1, 5, 1000);
    r.place(2, 5, 800);
    // At 800 m, where the second car now is, the leader passed at 48000 ms and the second car at
    // 50000 ms. That gives the starting gap of 2.0 s.
    r.passed(1, 800, 48000);
    r.passed(2, 800, 50000);
    r.passed(1, 1000, 49000);
    r.step(m, 1001);
    QCOMPARE(m.stats("Driver 2")->deltaAhead, 2.0);
    QCOMPARE(m.stats("Driver 1")->deltaAhead, 0.0); // the leader

    // Takes the leader's trace time at 800 m away again, so a row with 0 really has none there.
    // The other rows put their own time in.
    r.t.splits.find("Driver 1")->split.remove(800, 800);
    if (aheadAt800)
        r.passed(1, 800, aheadAt800);
    r.place(1, aheadLap, aheadMetre);
    r.step(m, 1001);
    QTEST(m.stats("Driver 2")->deltaAhead, "gap");
}

// P2 one second behind the leader, P3 lapped by P2, P4 half a second behind P3's trace:
// P4's gap to the leader is 1.5, P3 adds nothing.
void TestLiveTimingModel::gapToTheLeaderSumsTimeGapsOnly()
{
    RaceScript r(4);
    LiveTimingModel m(r.time);
    r.settle(m);
    r.place(1, 5, 500);
    r.place(2, 5, 400);
    r.place(3, 3, 450);
    r.place(4, 4, 600);
    // At P2's 400 m the traces are 11000 - 10000 = 1000 ms apart, so P2 is 1.0 s behind the
    // leader.
    r.passed(1, 400, 10000);
    r.passed(2, 400, 11000);
    r.passed(3, 600, 20000);
    r.passed(4, 600, 20500);
    r.passed(3, 450, 20300);
    r.step(m, 1001);
    QCOMPARE(m.stats("Driver 2")->deltaAhead, 1.0);
    QCOMPARE(m.stats("Driver 2")->deltaLeader, 1.0);
    // P3 is on lap 3 at 450 m. P2 is two lap numbers ahead but only at 400 m, which makes one full
    // lap. The leader, at 500 m, is past 450 and so two full laps ahead.
    QCOMPARE(m.stats("Driver 3")->deltaAhead, -1.0);
    QCOMPARE(m.stats("Driver 3")->deltaLeader, -2.0);
    QCOMPARE(m.stats("Driver 4")->deltaAhead, 0.5);
    // P4 is 20500 - 20000 = 500 ms behind P3 at 600 m. Added to P2's 1.0 that makes 1.5; the -1.0
    // of P3 is a lap count and must not enter a sum of seconds.
    QCOMPARE(m.stats("Driver 4")->deltaLeader, 1.5);
}

void TestLiveTimingModel::gapsRefreshOncePerSecondInARunningRace()
{
    RaceScript r(2);
    NotingBoard board;
    LiveTimingModel m(r.time, &board);
    r.settle(m);
    r.place(1, 2, 100);
    r.place(2, 2, 90);
    r.passed(1, 90, 1000);
    r.passed(2, 90, 1800);
    r.step(m, 1001);
    QCOMPARE(board.calls.last(), QStringLiteral("redraw gaps"));
    QCOMPARE(m.stats("Driver 2")->deltaAhead, 0.8);
    // P2's trace now gives 2500 - 1000 = 1.5 s, but only 500 ms have passed since the last
    // refresh, so the update redraws without the gaps and 0.8 stays.
    r.passed(2, 90, 2500);
    r.step(m, 500);
    QCOMPARE(board.calls.last(), QStringLiteral("redraw"));
    QCOMPARE(m.stats("Driver 2")->deltaAhead, 0.8);
    // 500 + 501 = 1001 ms since the last refresh, so the new gap is taken over now.
    r.step(m, 501);
    QCOMPARE(board.calls.last(), QStringLiteral("redraw gaps"));
    QCOMPARE(m.stats("Driver 2")->deltaAhead, 1.5);

    // Not before the start: the player's race state must be racing or later.
    RaceScript g(2, SESSION_RACE, RACESTATE_NOT_STARTED);
    NotingBoard gridBoard;
    LiveTimingModel grid(g.time, &gridBoard);
    g.settle(grid);
    // 2000 ms would be enough for a refresh, so only the race state can be holding it back. The
    // whole list of calls is searched, not just the last one.
    g.step(grid, 2000);
    QVERIFY(!gridBoard.calls.contains("redraw gaps"));
}

// A 10-lap race seen from its last laps: the leader completes lap 10 and decides the race
// at the next gap refresh; P2, on 9 laps then, finishes at its crossing with its race time
// and differences; P3, on 8, finishes one lap down.
void TestLiveTimingModel::lapLimitedRaceIsDecidedAndCarsFinish()
{
    RaceScript r(3);
    r.t.numLaps = 10;
    NotingBoard board;
    LiveTimingModel m(r.time, &board);
    r.settle(m);
    // Set after settling, so the laps before this point have no times. Each lap driven below adds
    // one to the count and its seconds to the race time.
    r.car(1).lapsCompleted = 9;
    r.car(2).lapsCompleted = 8;
    r.car(3).lapsCompleted = 7;
    r.lap(m, 1, 30, 30, 30); // P1 at 10 laps, 90 s seen
    r.lap(m, 2, 30, 30, 31); // P2 at 9 laps, 91 s
    r.lap(m, 3, 30, 31, 31); // P3 at 8 laps, 92 s
    m.setDisplayMode(DISPLAY_RACE_GAPLEADER);
    // The leader has already done 10 of 10 laps, but the race stays undecided until a gap refresh
    // looks at the laps.
    QVERIFY(!m.isRaceFinished());

    r.step(m, 1001); // a gap refresh
    QVERIFY(m.isRaceFinished());
    QVERIFY(board.calls.contains("decided headers"));
    const CarStats* p1 = m.stats("Driver 1");
    QVERIFY(p1->finished);
    // Only laps the model has seen are summed, so the winner's time is 90 s and not that of ten
    // laps.
    QCOMPARE(p1->raceTime, 90.0);
    QCOMPARE(p1->deltaRaceTime, 0.0);
    QCOMPARE(p1->deltaRaceTimeAhead, 0.0);
    QVERIFY(!m.stats("Driver 2")->finished);

    r.lap(m, 2, 30, 30, 30);
    const CarStats* p2 = m.stats("Driver 2");
    QVERIFY(p2->finished);
    // 91 + 90 = 181 s, which is 181 - 90 = 91 s behind the winner. The winner is also the car
    // directly ahead, so both differences agree.
    QCOMPARE(p2->raceTime, 181.0);
    QCOMPARE(p2->deltaRaceTime, 91.0);
    QCOMPARE(p2->deltaRaceTimeAhead, 91.0);

    r.lap(m, 3, 30, 30, 30);
    const CarStats* p3 = m.stats("Driver 3");
    QVERIFY(p3->finished);
    // The laps seen add up to 92 + 90 = 182 s, but a lapped car shows no time. The negative value
    // counts laps, so -1 means one lap down, here 9 laps against 10.
    QCOMPARE(p3->raceTime, -1.0);
    QCOMPARE(p3->deltaRaceTime, -1.0);
    QCOMPARE(p3->lastLapsCompleted, 9.0);
    // Many updates follow the decision, but the board is told of it once.
    QCOMPARE(board.calls.count("decided headers"), 1);
}

void TestLiveTimingModel::timedRaceIsNeverDecided()
{
    RaceScript r(2);
    // Zero means there is no lap limit. It must not be read as a limit already reached, which 40
    // completed laps would satisfy at once.
    r.t.numLaps = 0;
    r.t.timeLeft = 600;
    LiveTimingModel m(r.time);
    r.settle(m);
    r.car(1).lapsCompleted = 40;
    for (int k = 0; k < 3; ++k) {
        r.lap(m, 1, 30, 30, 30);
        // Gives the model a gap refresh after each lap, the moment at which a race with a lap
        // limit would be decided.
        r.step(m, 1001);
    }
    QVERIFY(!m.isRaceFinished());
    QVERIFY(!m.stats("Driver 1")->finished);
}

// A winner's race time stays the time at the flag when the cool-down lap crosses the line.
void TestLiveTimingModel::finishedRaceTimeIgnoresLapsAfterTheFlag()
{
    RaceScript r(2);
    r.t.numLaps = 1;
    LiveTimingModel m(r.time);
    r.settle(m);
    r.lap(m, 1, 30, 30, 30);
    // The refresh decides the race and freezes the winner's time, so it has to come before the
    // next lap.
    r.step(m, 1001);
    QVERIFY(m.stats("Driver 1")->finished);
    // Added on, this lap would make the race time 90 + 120 = 210. It still shows as the last lap.
    r.lap(m, 1, 40, 40, 40);
    QCOMPARE(m.stats("Driver 1")->raceTime, 90.0);
    QCOMPARE(m.stats("Driver 1")->lastLapTime, 120.0);
}

void TestLiveTimingModel::unnamedCarKeepsItsTimesWhenNamed()
{
    RaceScript r(3, SESSION_QUALIFY, RACESTATE_NOT_STARTED);
    r.car(3).name.clear();
    LiveTimingModel m(r.time);
    r.settle(m);
    r.lap(m, 3, 30, 31, 32);
    QCOMPARE(m.rpName(3), QByteArray("Car 3"));
    QCOMPARE(m.stats("Car 3")->bestLapTime, 93.0);
    QCOMPARE(m.stats("Car 3")->displayName, QByteArray());

    r.car(3).name = "Late Name";
    r.step(m);
    // The record moves to the new key instead of being copied, so its lap of 30 + 31 + 32 = 93 s
    // is found under one name only.
    QVERIFY(!m.stats("Car 3"));
    QCOMPARE(m.rpName(3), QByteArray("Late Name"));
    QCOMPARE(m.stats("Late Name")->bestLapTime, 93.0);
    QCOMPARE(m.stats("Late Name")->displayName, QByteArray("Late Name"));

    // Renamed again: a fresh record, the old one kept but shown by no row.
    r.car(3).name = "Other Name";
    r.step(m);
    QCOMPARE(m.stats("Other Name")->bestLapTime, 0.0);
    QVERIFY(m.stats("Late Name"));
    QCOMPARE(m.rpName(3), QByteArray("Other Name"));
}

void TestLiveTimingModel::carsSharingANameShareARecord()
{
    RaceScript r(3, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    r.car(3).name = "Driver 2";
    LiveTimingModel m(r.time);
    r.settle(m);
    r.enter(2, 2, 30);
    r.step(m);
    QCOMPARE(m.rpName(2), QByteArray("Driver 2"));
    QCOMPARE(m.rpName(3), QByteArray("Driver 2"));
    // Compares pointers: both rows show the same record, not two equal ones, so car 2's S1 appears
    // in both.
    QCOMPARE(m.rowStats(3), m.rowStats(2));
    QCOMPARE(m.rowStats(3)->lastS1Time, 30.0);
    QCOMPARE(m.carStats().size(), size_t(2));
}

void TestLiveTimingModel::practiceJoinedLateMarksRunningCars()
{
    RaceScript r(3, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    r.car(1).lapsCompleted = 4;  // running with laps done
    r.car(2).sector = 2;         // running, past sector 1
    r.car(2).lapDist = 1500;
    LiveTimingModel m(r.time);
    r.settle(m);
    // The mark holds the position at which a running car was found, and 0 means no mark. Driver 3
    // had done no lap and was still in sector 1.
    QCOMPARE(m.stats("Driver 1")->midSessionPos, 1);
    QCOMPARE(m.stats("Driver 2")->midSessionPos, 2);
    QCOMPARE(m.stats("Driver 3")->midSessionPos, 0);
    QVERIFY(m.containsUnknownTimes());
    QVERIFY(m.poleTimeIsUnknown());

    // A lap seen, but no move up the order: still marked.
    r.enter(2, 3, 31);
    r.step(m);
    r.enter(2, 1, 29);
    r.step(m);
    // The first full lap the model sees of car 2. Even this timed lap of 90 s leaves the mark in
    // place while the car's position is the same.
    r.lap(m, 2, 30, 30, 30);
    QCOMPARE(m.stats("Driver 2")->midSessionPos, 2);
    // Moving up clears it; the pole car stays unknown.
    r.order({2, 1, 3});
    r.step(m);
    QCOMPARE(m.stats("Driver 2")->midSessionPos, 0);
    // The mark follows a car down the order: Driver 1 was marked at 1 and is now second.
    QCOMPARE(m.stats("Driver 1")->midSessionPos, 2);
    // First place now belongs to Driver 2, whose mark is gone, so the pole time is known although
    // Driver 1 is still marked.
    QVERIFY(!m.poleTimeIsUnknown());
}

void TestLiveTimingModel::raceJoinedLateMarksNoCar()
{
    RaceScript r(2);
    r.car(1).lapsCompleted = 6;
    r.car(2).lapsCompleted = 6;
    // Laps done and a place deep in sector 3 are what marks a car in practice. In a race the same
    // state must leave the mark at 0.
    r.car(2).sector = 3;
    r.car(2).lapDist = 3000;
    LiveTimingModel m(r.time);
    r.settle(m);
    QCOMPARE(m.stats("Driver 1")->midSessionPos, 0);
    QCOMPARE(m.stats("Driver 2")->midSessionPos, 0);
    QVERIFY(!m.containsUnknownTimes());
}

void TestLiveTimingModel::newSessionResetsAndModesFollowTheSession()
{
    RaceScript r(2, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    NotingBoard board;
    LiveTimingModel m(r.time, &board);
    // Chosen before the session has settled, so the mode of the practice session replaces it.
    m.setDisplayMode(DISPLAY_RACE_FASTEST);
    r.settle(m);
    QCOMPARE(m.displayMode(), DISPLAY_PRACQUAL);
    r.lap(m, 1, 30, 30, 30);
    QCOMPARE(m.sbLapTime(), 90.0);

    r.t.sessionState = SESSION_RACE;
    r.step(m);
    QCOMPARE(m.displayMode(), DISPLAY_RACE_GAPAHEAD);
    QVERIFY(m.carStats().empty());
    QCOMPARE(m.sbLapTime(), 0.0);
    // The change of session empties the header at once. It is captured again only after a new
    // settle period, hence the step of 1001 ms below.
    QCOMPARE(m.exportHeader().sessionState, 0);
    r.step(m, 1001);
    QCOMPARE(m.exportHeader().sessionState, SESSION_RACE);

    r.t.raceState = RACESTATE_RACING;
    r.step(m);
    QCOMPARE(m.displayMode(), DISPLAY_RACE_GAPAHEAD);
    QVERIFY(!m.sessionChangeInProgress()); // a race starting is no new session
    r.t.raceState = RACESTATE_FINISHED;
    r.step(m);
    QCOMPARE(m.displayMode(), DISPLAY_RACE_FASTEST);
    r.t.raceState = RACESTATE_RETIRED;
    r.step(m);
    // The board hears of a mode only when it changes. The start of the race keeps the gap-ahead
    // mode and retiring keeps the fastest mode, so neither adds an entry.
    QCOMPARE(board.modes, QList<int>({DISPLAY_RACE_FASTEST, DISPLAY_PRACQUAL, DISPLAY_RACE_GAPAHEAD,
                                      DISPLAY_RACE_FASTEST}));
}

void TestLiveTimingModel::invalidStatesStopTheUpdate()
{
    RaceScript r(2, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    NotingBoard board;
    LiveTimingModel m(r.time, &board);
    r.settle(m);
    r.lap(m, 1, 30, 30, 30);
    // Emptied so that the list holds only what the update with the invalid state does, which must
    // be nothing.
    board.calls.clear();
    r.t.raceState = RACESTATE_INVALID;
    r.enter(1, 2, 28);
    r.step(m);
    QCOMPARE(board.calls, QStringList());
    QCOMPARE(m.stats("Driver 1")->lastS1Time, 30.0);
    // The state is stored even though the update stops there. Having been invalid is what makes
    // the next valid state count as a new session.
    QCOMPARE(m.lastRaceState(), double(RACESTATE_INVALID));
    // Back from invalid: a new session.
    r.t.raceState = RACESTATE_NOT_STARTED;
    r.step(m);
    QVERIFY(m.sessionChangeInProgress());
    QVERIFY(m.carStats().empty());
    // A null record has to be accepted. There is nothing to compare afterwards; the call only has
    // to return.
    m.update(nullptr);
}

// raceOrder is never cleared and everything comes from datagrams: stale and zero indices,
// positions past 64, NaN and huge numbers are passed over.
void TestLiveTimingModel::hostileRecordsNeverReadOutOfBounds()
{
    RaceScript r(4);
    LiveTimingModel m(r.time);
    r.settle(m);
    const double nan = std::nan("");
    const double huge = 1e308;
    r.t.raceOrder.set(1, 60);  // a car slot past numPlayers
    r.t.raceOrder.set(2, 0);   // no car: index = position
    r.t.raceOrder.set(3, 127); // no such slot
    r.t.raceOrder.set(4, 4);
    r.car(4).rp = 200;
    r.car(2).lapDist = huge;
    r.car(2).sector = nan;
    r.car(2).lastSectorTime = huge;
    r.car(60).rp = 1;
    r.car(60).lap = nan;
    r.passed(2, 65535, std::numeric_limits<qint64>::max());
    r.t.numLaps = nan;
    // Expected is the count held between 0 and 64. NaN fails both comparisons and gives 0, as -5
    // does, while 1e9 and 1e308 give 64. Testing before the cast matters, because converting a
    // double that does not fit an int is undefined in C++.
    for (double n : {4.0, 64.0, 1e9, nan, -5.0, huge}) {
        r.t.numPlayers = n;
        r.step(m, 1001);
        QCOMPARE(m.maxCars(), n > 64 ? 64 : n > 0 ? int(n) : 0);
    }
    r.t.numPlayers = 64;
    r.t.sessionState = huge;
    r.step(m, 1001);
    r.t.raceState = nan;
    r.step(m, 1001);
}

void TestLiveTimingModel::recordsStayBoundedUnderEverNewNames()
{
    RaceScript r(2, SESSION_PRACTICE, RACESTATE_NOT_STARTED);
    LiveTimingModel m(r.time);
    r.settle(m);
    // Each update renames car 2, so without a limit 3000 records would pile up beside Driver 1's.
    for (int k = 0; k < 3000; ++k) {
        r.car(2).name = "Spoof " + QByteArray::number(k);
        r.step(m, 1);
    }
    QVERIFY(int(m.carStats().size()) <= LiveTimingModel::kMaxRecords);
    // Whatever is dropped to stay within the limit, the records of cars now in the race have to
    // survive: the untouched Driver 1 and the newest name.
    QVERIFY(m.stats("Driver 1"));
    QVERIFY(m.stats("Spoof 2999"));
}

// Runs on a core application only, so the model must not come to depend on fonts, pixmaps or other
// GUI classes. The moc include below is needed because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestLiveTimingModel)
#include "test_LiveTimingModel.moc"
