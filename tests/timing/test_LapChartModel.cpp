/*
 * Checks how the lap chart turns a stream of telemetry records into lines of text and colours, and
 * which laps become bests. Each test builds a kit that sends the driver's records to one chart,
 * then reads cells, best values and the export header back. The record fields and the clock are
 * shared state, so a test changes them first and then feeds a record for the chart to see the
 * change. Settings follow the same order: they are set before the chart is made, or followed by
 * updateOptions. Bests meant to last are checked through a second configuration opened on the same
 * store.
 */
#include "LapChartDriver.h"
#include "app/LogCapture.h"
#include "timing/LapChartModel.h"

#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

using C = LapChartLine::Cell;
using TC = TimingColour;

// Joins the driver to one chart through the sink. The sink captures the address of the kit, so a
// kit has to stay where it was built while records are fed.
struct ModelKit : LapChartDriver {
    std::unique_ptr<LapChartModel> chart;
    // Pass false to put personal bests or settings into the configuration first, then call make().
    // A chart built at once would start from the configuration before those changes.
    explicit ModelKit(bool build = true)
    {
        if (build)
            make();
    }
    void make()
    {
        chart = std::make_unique<LapChartModel>(time, config.get());
        // The lambda looks up chart on each call, so records reach whichever chart the pointer
        // holds at that time.
        sink = [this](const TelemetryRecord& r) { chart->update(r); };
    }
    const LapChartLine& line(int n) const
    {
        const LapChartLine* l = chart->line(n);
        // QVERIFY2 contains a plain return for the failing case, which cannot compile in a
        // function returning a reference. The lambda gives that return a void function to leave.
        [&] { QVERIFY2(l, qPrintable(QStringLiteral("no line %1").arg(n))); }();
        return *l;
    }
    QString text(int n, int cell) const { return line(n).cells[size_t(cell)].text; }
    TC colour(int n, int cell) const { return line(n).cells[size_t(cell)].colour; }
    // Three laps: 1:30.000, 1:29.500 (fastest, sector 1 faster), 1:30.250; lap 4 running.
    void threeLaps()
    {
        // The sums are 90.0, 89.5 and 90.25, which are also exact in binary, so tests can compare
        // the doubles directly. The final crossLine hands over the time of lap 3 and starts lap 4
        // at a running time of 0.5.
        driveLap(30, 30, 30);
        driveLap(29.5, 30, 30);
        driveLap(30, 30, 30.25);
        crossLine();
    }
};

} // namespace

class TestLapChartModel : public QObject {
    Q_OBJECT
private slots:
    void constructionPreparesHiddenLinesAndBestLabels()
    {
        ModelKit k;
        // Lines exist before any telemetry arrives. They already carry their lap number but stay
        // hidden until a lap uses them, while the best lines are visible from the start.
        QCOMPARE(int(k.chart->lines().size()), 32);
        QVERIFY(!k.line(1).visible);
        QCOMPARE(k.text(7, C::lapNum), QStringLiteral("7"));
        QCOMPARE(k.text(LapChartModel::SB_LINE, C::lapNum), QStringLiteral("SB "));
        QCOMPARE(k.text(LapChartModel::PB_LINE, C::lapNum), QStringLiteral("PB "));
        QCOMPARE(k.text(LapChartModel::TB_LINE, C::lapNum), QStringLiteral("TB "));
        QCOMPARE(k.colour(LapChartModel::TB_LINE, C::lapNum), TC::Yellow);
        QVERIFY(k.line(LapChartModel::SB_LINE).visible);
    }

    void lapsAndSectorsTakeThePartsColours()
    {
        ModelKit k;
        k.threeLaps();
        // Gap to the lap before.
        QCOMPARE(k.text(1, C::curGap), QString());
        // 89.5 - 90.0 = -0.5, a gain, so green. Lap 3 is measured against lap 2: 90.25 - 89.5 =
        // +0.75, a loss, so red.
        QCOMPARE(k.text(2, C::curGap), QStringLiteral("-0.500"));
        QCOMPARE(k.colour(2, C::curGap), TC::Green);
        QCOMPARE(k.text(3, C::curGap), QStringLiteral("+0.750"));
        QCOMPARE(k.colour(3, C::curGap), TC::Red);
        QCOMPARE(k.text(2, C::s1Gap), QStringLiteral("-0.500"));
        // An equal time counts as no loss: it is written without a sign and coloured green.
        QCOMPARE(k.text(2, C::s2Gap), QStringLiteral("0.000"));
        QCOMPARE(k.colour(2, C::s2Gap), TC::Green);

        // Fastest lap purple, the lap it took it from white again.
        QCOMPARE(k.text(2, C::curLap), QStringLiteral("1:29.500"));
        QCOMPARE(k.colour(2, C::curLap), TC::Purple);
        QCOMPARE(k.colour(2, C::lapNum), TC::Purple);
        QCOMPARE(k.colour(1, C::curLap), TC::White);
        QCOMPARE(k.colour(1, C::lapNum), TC::White);
        QCOMPARE(k.colour(3, C::curLap), TC::White);
        // Fastest sectors purple; a sector equal to the fastest keeps the first one purple.
        QCOMPARE(k.colour(2, C::s1Lap), TC::Purple);
        // Beaten sectors turn yellow, whereas a beaten lap time goes back to white. Lap 1 lost
        // sector 1 to 29.5 but holds sector 2, because the later 30.0 times only equal it.
        QCOMPARE(k.colour(1, C::s1Lap), TC::Yellow);
        QCOMPARE(k.colour(1, C::s2Lap), TC::Purple);
        QCOMPARE(k.colour(2, C::s2Lap), TC::Yellow);
        QCOMPARE(k.colour(3, C::s3Lap), TC::Yellow);
        QCOMPARE(k.text(3, C::s3Lap), QStringLiteral("30.250"));

        // The lap in progress: shown, white, running time.
        QVERIFY(k.line(4).visible);
        // Only the lap in progress is revealed, not the prepared line after it.
        QVERIFY(!k.line(5).visible);
        QCOMPARE(k.text(4, C::curLap), QStringLiteral("0.500"));
        QCOMPARE(k.colour(4, C::curLap), TC::White);
        QCOMPARE(k.text(4, C::lapNum), QStringLiteral("4"));

        // Best lines.
        QCOMPARE(k.text(LapChartModel::SB_LINE, C::curLap), QStringLiteral("1:29.500"));
        QCOMPARE(k.text(LapChartModel::SB_LINE, C::s1Lap), QStringLiteral("29.500"));
        // The theoretical best adds the fastest sectors: 29.5 + 30 + 30 = 89.5. Lap 2 holds or
        // equals all three, so the session best shows a gap of 0.000 to it. The theoretical line
        // is the reference itself and has no gap.
        QCOMPARE(k.text(LapChartModel::TB_LINE, C::curLap), QStringLiteral("1:29.500"));
        QCOMPARE(k.text(LapChartModel::TB_LINE, C::curGap), QString());
        QCOMPARE(k.text(LapChartModel::SB_LINE, C::curGap), QStringLiteral("0.000"));
        QCOMPARE(k.colour(LapChartModel::SB_LINE, C::curLap), TC::White);
        // The first lap was the personal best before lap 2 beat it.
        QCOMPARE(k.chart->personalBest().lap, 89.5);
        // The running lap counts towards the highest lap number, so three finished laps give 4.
        QCOMPARE(k.chart->maxLapNum(), 4);
    }

    void gapReference_data()
    {
        QTest::addColumn<QJsonValue>("mode");
        QTest::addColumn<QString>("lap1Gap");
        QTest::addColumn<QString>("lap3S3Gap");
        QTest::addColumn<bool>("logsUnknown");
        // Stored PB 1:29.200 (29.200, 30.100, 29.900): TB 29.2 + 30.0 + 29.9 = 1:29.100.
        QTest::newRow("0 lap before") << QJsonValue(0) << QString() << QStringLiteral("+0.250") << false;
        // The session best is lap 2: 90.0 - 89.5 = 0.5 for lap 1, and 30.25 - 30.0 = 0.25 for
        // sector 3 of lap 3.
        QTest::newRow("1 session best") << QJsonValue(1) << QStringLiteral("+0.500") << QStringLiteral("+0.250") << false;
        // Against the stored record: 90.0 - 89.2 = 0.8 and 30.25 - 29.9 = 0.35. The driven 89.5
        // does not beat 89.2, so the reference stays put.
        QTest::newRow("2 personal best") << QJsonValue(2) << QStringLiteral("+0.800") << QStringLiteral("+0.350") << false;
        // The lap gap grows to 90.0 - 89.1 = 0.9, while sector 3 matches the previous row because
        // 29.9 is the best in both references.
        QTest::newRow("3 theoretical best") << QJsonValue(3) << QStringLiteral("+0.900") << QStringLiteral("+0.350") << false;
        QTest::newRow("7 unknown") << QJsonValue(7) << QString() << QString() << true;
        // A setting holding the text "2" is not converted to mode 2. It is treated like an unknown
        // number: gaps stay empty and the log gets the message.
        QTest::newRow("text unknown") << QJsonValue(QStringLiteral("2")) << QString() << QString() << true;
    }
    void gapReference()
    {
        QFETCH(QJsonValue, mode);
        QFETCH(QString, lap1Gap);
        QFETCH(QString, lap3S3Gap);
        QFETCH(bool, logsUnknown);
        // Capturing starts before the kit exists, so a message logged while the chart is being
        // built would be caught too.
        LogCapture log;
        ModelKit k(false);
        QVERIFY(k.config->setPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Formula B"), 89.2, 29.2, 30.1, 29.9));
        k.config->setValue(QStringLiteral("ShowGapRelativeTo"), mode);
        k.make();
        k.threeLaps();
        QCOMPARE(k.text(1, C::curGap), lap1Gap);
        QCOMPARE(k.text(3, C::s3Gap), lap3S3Gap);
        QCOMPARE(log.has(QStringLiteral("unknown gap calculation mode!")), logsUnknown);
        QCOMPARE(k.text(LapChartModel::PB_LINE, C::curLap), QStringLiteral("1:29.200"));
        QCOMPARE(k.text(LapChartModel::TB_LINE, C::curLap), QStringLiteral("1:29.100"));
        // PB and SB against TB.
        QCOMPARE(k.text(LapChartModel::PB_LINE, C::curGap), QStringLiteral("+0.100"));
        QCOMPARE(k.text(LapChartModel::SB_LINE, C::curGap), QStringLiteral("+0.400"));
    }

    void choosingAnotherReferenceRecomputesEveryGap()
    {
        ModelKit k;
        k.threeLaps();
        k.t.curS1 = 31; // sector 1 of lap 4 finished: its gap shows
        k.at(2, 31.2);
        // The lap before is lap 3 with a first sector of 30, so 31 gives +1.000. After the switch
        // the reference is the 29.5 of lap 2, which gives +1.500 below.
        QCOMPARE(k.text(4, C::s1Gap), QStringLiteral("+1.000"));
        k.config->setValue(QStringLiteral("ShowGapRelativeTo"), 1);
        // The new mode is applied by this call, which also rewrites the gaps of laps finished
        // earlier; no further record is fed.
        k.chart->updateOptions();
        QCOMPARE(k.chart->gapMode(), 1);
        QCOMPARE(k.text(1, C::curGap), QStringLiteral("+0.500"));
        QCOMPARE(k.colour(1, C::curGap), TC::Red);
        // Lap 2 is the session best, so it is compared with itself and shows zero in green.
        QCOMPARE(k.text(2, C::curGap), QStringLiteral("0.000"));
        QCOMPARE(k.colour(2, C::curGap), TC::Green);
        QCOMPARE(k.text(4, C::s1Gap), QStringLiteral("+1.500"));
        // The running lap's own lap gap stays empty until it is finished.
        QCOMPARE(k.text(4, C::curGap), QString());
    }

    void invalidLapIsRedAndNeverABest()
    {
        ModelKit k;
        k.driveLap(30, 30, 30);
        // The last argument marks the lap invalid. It is faster in every sector, so any best that
        // let it in would show up in the checks below.
        k.driveLap(29, 29, 29, true);
        k.crossLine();
        // Red covers the whole line, including the lap number and a gap that would be green on a
        // valid lap.
        for (int c = 0; c < LapChartLine::kCells; ++c)
            QCOMPARE(k.colour(2, c), TC::Red);
        QCOMPARE(k.text(2, C::curLap), QStringLiteral("1:27.000"));
        // The gap of an invalid lap is still worked out: 87.0 - 90.0 = -3.0.
        QCOMPARE(k.text(2, C::curGap), QStringLiteral("-3.000"));
        QCOMPARE(k.colour(1, C::curLap), TC::Purple);
        QCOMPARE(k.chart->sessionBest().lap, 90.0);
        // The 29-second sectors are kept out as well as the lap; otherwise the sum would drop to
        // 87.0.
        QCOMPARE(k.chart->theoreticalBest().lap, 90.0);
        // Valid again at the next lap: the lap in progress is white.
        QCOMPARE(k.colour(3, C::curLap), TC::White);
        QVERIFY(!k.line(3).invalid);
    }

    void zeroSectorTimeIsNoBest()
    {
        // The game can finish a sector before it has its time: 0 is shown, never marked.
        ModelKit k;
        k.driveLap(0, 30, 30);
        k.driveLap(30.5, 30, 30);
        k.crossLine();
        QCOMPARE(k.text(1, C::s1Lap), QStringLiteral("0.000"));
        QCOMPARE(k.colour(1, C::s1Lap), TC::Yellow);
        QCOMPARE(k.colour(2, C::s1Lap), TC::Purple);
        // The minimum skips the zero. Lap 2 supplies the first real time, so 30.5 becomes the best
        // and turns purple although it is numerically larger than 0.
        QCOMPARE(k.chart->theoreticalBest().s1, 30.5);
        QCOMPARE(k.text(LapChartModel::TB_LINE, C::s1Lap), QStringLiteral("30.500"));
    }

    void personalBestStore_data()
    {
        QTest::addColumn<QByteArray>("car");
        QTest::addColumn<double>("stored");    // a record already in the store, 0 for none
        QTest::addColumn<double>("sector3");   // of the one lap driven (30 + 30 + sector3)
        QTest::addColumn<double>("expectLap"); // in the store after a restart, 0 for none
        QTest::addColumn<QString>("pbLine");
        QTest::newRow("first valid lap stored") << QByteArray("Formula B") << 0.0 << 30.0 << 90.0 << QStringLiteral("1:30.000");
        QTest::newRow("faster lap replaces") << QByteArray("Formula B") << 91.0 << 30.0 << 90.0 << QStringLiteral("1:30.000");
        QTest::newRow("slower lap refused") << QByteArray("Formula B") << 89.0 << 30.0 << 89.0 << QStringLiteral("1:29.000");
        // Without a car name there is nothing to file the record under, so the lap shows on the
        // personal best line but is not written to the store.
        QTest::newRow("empty car never stored") << QByteArray() << 0.0 << 30.0 << 0.0 << QStringLiteral("1:30.000");
        // A sector of -1 means its time is absent. The chart still shows the 59.000 reported for
        // the lap, but a record needs all three sectors to be stored.
        QTest::newRow("missing sector refused") << QByteArray("Formula B") << 0.0 << -1.0 << 0.0 << QStringLiteral("59.000");
    }
    void personalBestStore()
    {
        QFETCH(QByteArray, car);
        QFETCH(double, stored);
        QFETCH(double, sector3);
        QFETCH(double, expectLap);
        QFETCH(QString, pbLine);
        ModelKit k(false);
        if (stored > 0)
            QVERIFY(k.config->setPB(QStringLiteral("Azure Circuit_GP"), QString::fromUtf8(car), stored, 29, 30, stored - 59));
        k.make();
        k.t.carName = car;
        k.driveLap(30, 30, sector3);
        if (sector3 < 0)
            k.prevLap = 59; // the game's lap time without its last sector
        k.crossLine();
        QCOMPARE(k.text(LapChartModel::PB_LINE, C::curLap), pbLine);
        // Reading through a newly opened configuration proves the record reached the store and not
        // just the memory of the first one. It is declared before the second chart, which uses it,
        // and so is destroyed after it.
        const auto reopened = k.reopenedConfig();
        QCOMPARE(reopened->getPB(QStringLiteral("Azure Circuit_GP"), QString::fromUtf8(car)).laptime, expectLap);
        // A new chart over the reopened store loads what survived.
        LapChartModel again(k.time, reopened.get());
        // From here records go to the second chart, and the first one is left as it is.
        k.sink = [&](const TelemetryRecord& r) { again.update(r); };
        // A first update that carries a lap time is taken as the lap before being finished. The
        // leftover values would then set a personal best and hide what was loaded.
        k.t.lastLap = 0; // no lap finished by this first update
        k.t.curS3 = 0;
        k.feed();
        QCOMPARE(again.personalBest().lap, expectLap > 0 && !car.isEmpty() ? expectLap : 0.0);
    }

    void readPBsFromGame_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<bool>("optionsRead");
        QTest::addColumn<double>("gameLap");
        QTest::addColumn<double>("pb");
        QTest::addColumn<double>("tb");
        QTest::addColumn<double>("storedAfter");
        // Stored 1:29.000 (29, 30, 30); the game's best has sectors 28.5, 30.5, 29.5.
        QTest::newRow("off") << false << true << 88.5 << 89.0 << 89.0 << 89.0;
        // The theoretical best takes the smaller of each pair: 28.5 + 30 + 29.5 = 88.0, so sectors
        // from the game count even when its lap of 90.0 is refused.
        QTest::newRow("slower game best: stored stays, faster sectors count")
            << true << true << 90.0 << 89.0 << 88.0 << 89.0;
        QTest::newRow("faster game best replaces and is stored") << true << true << 88.5 << 88.5 << 88.0 << 88.5;
        // Building the chart does not pick up this toggle; updateOptions has to run once before it
        // has an effect. The gap mode differs, since it works from construction in the gap
        // reference test.
        QTest::newRow("on but options not read yet") << true << false << 88.5 << 89.0 << 89.0 << 89.0;
    }
    void readPBsFromGame()
    {
        QFETCH(bool, toggle);
        QFETCH(bool, optionsRead);
        QFETCH(double, gameLap);
        QFETCH(double, pb);
        QFETCH(double, tb);
        QFETCH(double, storedAfter);
        ModelKit k(false);
        QVERIFY(k.config->setPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Formula B"), 89, 29, 30, 30));
        k.config->setToggle(QStringLiteral("ReadPBsFromGame"), toggle);
        k.make();
        if (optionsRead)
            k.chart->updateOptions();
        k.t.pbLapTime = gameLap;
        k.t.pbS1Time = 28.5;
        k.t.pbS2Time = 30.5;
        k.t.pbS3Time = 29.5;
        // A single update early in a lap is enough, with no lap finished, for the game's values to
        // be merged and saved.
        k.at(1, 3);
        QCOMPARE(k.chart->personalBest().lap, pb);
        QCOMPARE(k.chart->theoreticalBest().lap, tb);
        QCOMPARE(k.reopenedConfig()->getPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Formula B")).laptime,
                 storedAfter);
    }

    void otherCarLoadsItsBestsButKeepsTheSession()
    {
        ModelKit k(false);
        QVERIFY(k.config->setPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Other"), 95, 31, 32, 32));
        k.make();
        k.driveLap(30, 30, 30);
        k.crossLine();
        // Changing the name alone swaps the bests on the next update. The theoretical best becomes
        // 31 + 32 + 32 = 95, so the 30-second sectors driven in the first car are not carried into
        // it.
        k.t.carName = "Other";
        k.at(1, 1);
        QCOMPARE(k.chart->personalBest().lap, 95.0);
        QCOMPARE(k.chart->theoreticalBest().lap, 95.0);
        QCOMPARE(k.chart->sessionBest().lap, 90.0);
        QVERIFY(k.line(1).visible);
        QCOMPARE(k.chart->trackKey(), QStringLiteral("Azure Circuit_GP"));
        // With an empty layout the key is the bare track name, without the underscore. That is a
        // different key with no record, so the personal best falls to 0.
        k.t.trackVar.clear();
        k.at(1, 2);
        QCOMPARE(k.chart->trackKey(), QStringLiteral("Azure Circuit"));
        QCOMPARE(k.chart->personalBest().lap, 0.0);
    }

    void newSessionAfterTheSettlePeriod_data()
    {
        QTest::addColumn<double>("timeLeft");
        QTest::addColumn<double>("eventTime");
        // The header is filled a little after the session began, when the clock has already run
        // down. 1797.5 seconds left is therefore turned back into the 1800 the session started
        // with.
        QTest::newRow("29:57.5 left is 30 minutes") << 1797.5 << 1800.0;
        QTest::newRow("exactly 30 minutes stays") << 1800.0 << 1800.0;
        // A negative time left means there is no time limit, and the header reports that as 0.
        QTest::newRow("not timed") << -1.0 << 0.0;
    }
    void newSessionAfterTheSettlePeriod()
    {
        QFETCH(double, timeLeft);
        QFETCH(double, eventTime);
        ModelKit k;
        k.t.timeLeft = timeLeft;
        // The settle period starts with the first update at 5000. It still runs at 6000 and is
        // over at 6001, so more than 1000 must have passed.
        k.time.setNow(5000);
        k.driveLap(30, 30, 30);
        QVERIFY(k.chart->sessionChangeInProgress());
        QCOMPARE(k.chart->exportHeader().trackName, QString()); // not yet settled
        k.time.setNow(6000);
        k.at(3, 70);
        QCOMPARE(k.chart->exportHeader().trackName, QString());
        k.time.setNow(6001);
        k.at(3, 71);
        QVERIFY(!k.chart->sessionChangeInProgress());
        const auto& h = k.chart->exportHeader();
        QCOMPARE(h.sessionState, int(SESSION_PRACTICE));
        QCOMPARE(h.trackName, QStringLiteral("Azure Circuit"));
        QCOMPARE(h.trackVar, QStringLiteral("GP"));
        QCOMPARE(h.carName, QStringLiteral("Formula B"));
        QCOMPARE(h.carClass, QStringLiteral("Open Wheel"));
        QCOMPARE(h.eventTime, eventTime);

        // A new session: the chart empties at once, the header waits for the settle period.
        k.crossLine();
        QVERIFY(k.line(2).visible);
        k.t.sessionState = SESSION_QUALIFY;
        k.t.trackName = "Other Ring";
        k.time.setNow(20000);
        // The driver keeps its own lap counter, so it is put back for the new session; the
        // following update would otherwise still report lap 2.
        k.lap = 1;
        k.at(1, 1);
        QVERIFY(!k.line(2).visible);
        QCOMPARE(k.text(1, C::curLap), QStringLiteral("1.000"));
        QCOMPARE(k.chart->sessionBest().lap, 0.0);
        // The old header survives the reset of the lines. Between a session change and the end of
        // the settle period, lines and header therefore describe different sessions.
        QCOMPARE(k.chart->exportHeader().trackName, QStringLiteral("Azure Circuit"));
        // A clock read before the start ends the period at once.
        k.time.setNow(19000);
        k.at(1, 2);
        QCOMPARE(k.chart->exportHeader().trackName, QStringLiteral("Other Ring"));
        QCOMPARE(k.chart->exportHeader().sessionState, int(SESSION_QUALIFY));
    }

    void joiningMidSessionFinishesTheLapBeforeHidden()
    {
        ModelKit k;
        k.t.lap = 5;
        k.t.sector = 2;
        k.t.lastLap = 88;
        k.t.curS1 = 30;
        k.t.curS3 = 29;
        k.t.curTime = 31;
        k.feed();
        QVERIFY(!k.line(4).visible);
        QCOMPARE(k.line(4).lapTime, 88.0);
        QCOMPARE(k.line(4).lapTimeS3, 29.0);
        QCOMPARE(k.chart->sessionBest().lap, 88.0);
        QCOMPARE(k.reopenedConfig()->getPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Formula B")).laptime, 0.0);
        QCOMPARE(k.text(LapChartModel::PB_LINE, C::curLap), QStringLiteral("1:28.000")); // sectors missing: not stored
        QVERIFY(k.line(5).visible);
        QCOMPARE(k.text(5, C::s1Lap), QStringLiteral("30.000"));
        // The first sector of the running lap is the first one known in this session, so it turns
        // purple at once, before the lap is finished.
        QCOMPARE(k.colour(5, C::s1Lap), TC::Purple);
    }

    void stallInvalidatesOneSector()
    {
        ModelKit k;
        k.driveLap(30, 30, 30);
        k.crossLine(); // lap 2 begins at 20 m
        k.t.curS1 = 30;
        k.at(2, 30.1); // sector 2 begins at 1200 m
        // Sector 3 reported at that same spot after a real stretch: the car was put back, so
        // sector 2 is void; the lap itself follows the game's flag again at once (valid).
        k.t.sector = 3;
        k.t.curS2 = 25;
        k.feed();
        QCOMPARE(k.text(2, C::s2Lap), QStringLiteral("25.000"));
        QCOMPARE(k.colour(2, C::s2Lap), TC::White);
        QVERIFY(!k.line(2).invalid);
        // The 25 would have been the fastest second sector; being void, it leaves the 30.0 of lap
        // 1 in the theoretical best and lap 1 as the purple holder.
        QCOMPARE(k.chart->theoreticalBest().s2, 30.0);
        QCOMPARE(k.chart->purple(2).lap, 1);

        // Lap 3 normally, then the line crossed at the spot where its sector 3 began: sector 3
        // of the finished lap is void for good, and the lap is no best.
        k.prevS3 = 30;
        k.prevLap = 85;
        k.lap = 3;
        k.driveLap(30, 30, 30);
        QCOMPARE(k.chart->sessionBest().lap, 85.0);
        // Setting the distance by hand crosses the line without moving the car from the start of
        // sector 3. The reported 80 would beat 85, which shows that the lap is rejected for being
        // invalid.
        k.t.cars[1].lapDist = LapChartDriver::distFor(3);
        k.t.lap = 4;
        k.t.sector = 1;
        k.t.curS3 = 20;
        k.t.lastLap = 80;
        k.feed();
        QVERIFY(k.line(3).invalid);
        QCOMPARE(k.colour(3, C::s3Lap), TC::Red);
        QCOMPARE(k.colour(3, C::curLap), TC::Red);
        QCOMPARE(k.chart->sessionBest().lap, 85.0);
        QVERIFY(!k.line(4).invalid);
        QCOMPARE(k.colour(4, C::curLap), TC::White);
    }

    void lapLimitedRaceRecordsTheLastLapWhenFinished()
    {
        ModelKit k;
        k.t.sessionState = SESSION_RACE;
        k.t.numLaps = 3;
        k.driveLap(30, 30, 30);
        k.driveLap(30, 30, 30); // the same time: lap 1 keeps purple and the session best
        k.driveLap(31, 30, 30);
        // The finished state arrives in the same record as the time of lap 3. That record must
        // still be processed, or the last lap of the race would be lost.
        k.t.raceState = RACESTATE_FINISHED;
        k.crossLine(); // lap 4 of 3
        QCOMPARE(k.text(3, C::curLap), QStringLiteral("1:31.000"));
        // Lap 4 exceeds the limit of 3, so its line is not shown, although it does count in the
        // highest lap number checked below.
        QVERIFY(!k.line(4).visible);
        QCOMPARE(k.chart->purple(0).lap, 1);
        QCOMPARE(k.colour(2, C::curLap), TC::White);
        // Later updates stop at the gate.
        k.t.lastLap = 50;
        k.t.lap = 5;
        k.feed();
        QCOMPARE(k.chart->maxLapNum(), 4);
        QVERIFY(!k.line(5).visible);
    }

    void hostileLapNumbersNeitherFreezeNorMakeLines_data()
    {
        QTest::addColumn<double>("lap");
        QTest::addColumn<int>("maxLap");
        QTest::newRow("2e9") << 2e9 << 0;
        QTest::newRow("1e308") << 1e308 << 0;
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << 0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("-5") << -5.0 << 0;
        // The accepted range ends at 999: this row is ignored and the next one is taken. A
        // fraction is cut off, so 7.5 becomes lap 7.
        QTest::newRow("1000") << 1000.0 << 0;
        QTest::newRow("999") << 999.0 << 999;
        QTest::newRow("7.5") << 7.5 << 7;
    }
    void hostileLapNumbersNeitherFreezeNorMakeLines()
    {
        QFETCH(double, lap);
        QFETCH(int, maxLap);
        ModelKit k;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 50; ++i) {
            // Valid and hostile numbers alternate, so the chart keeps jumping from lap 1 to the
            // far value and back. Work proportional to the distance between them would be repeated
            // 25 times.
            k.t.lap = (i % 2) ? lap : 1;
            k.t.sector = 1 + i % 3;
            k.t.lastLap = 80 + i;
            k.t.curS1 = k.t.curS2 = k.t.curS3 = 27;
            k.feed();
            k.config->setValue(QStringLiteral("ShowGapRelativeTo"), i % 4);
            k.chart->updateOptions(); // every gap recomputed over the lines that exist
        }
        // The bound is generous for 50 updates but is exceeded by code that walks from lap 1 up to
        // a number like 2e9.
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(k.chart->maxLapNum(), std::max(1, maxLap));
        // Lap 999 adds just its own line to the prepared 32; the laps in between get none. Code
        // that walks the laps must therefore expect missing numbers.
        QCOMPARE(int(k.chart->lines().size()), maxLap > 32 ? 33 : 32);
        QVERIFY(k.chart->line(1)->visible);
        k.chart->reset();
        QCOMPARE(k.chart->maxLapNum(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLapChartModel)
#include "test_LapChartModel.moc"
