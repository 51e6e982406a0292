// The fuel calculator on its own: a whole 10-lap race with a pit stop, the text formats,
// the last lap, a session without a lap count, a new session and hostile numbers.
#include "pages/FuelStatistics.h"
#include "telemetry/TelemetryRecord.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

using Texts = FuelStatistics::Texts;

// A car with 60 L on the grid of a ten-lap race. The tests overwrite the fields they need and feed
// the same record again, which matters because the calculator writes fuelPerLap back into it.
TelemetryRecord raceRecord()
{
    TelemetryRecord t;
    t.sessionState = SESSION_RACE;
    t.raceState = RACESTATE_NOT_STARTED;
    t.numLaps = 10;
    t.lap = 1;
    t.lapProgress = 0;
    t.fuelLevel = 60;
    t.pitStatus = 0;
    return t;
}

// Joins the seven texts in the order of the texts column in tenLapRace, so a failure prints a line
// that can be held directly against the table.
QString show(const Texts& x)
{
    return QStringList{x.remaining, x.target, x.avgUse, x.lastUse, x.avgRange, x.lastRange, x.lapsLeft}.join(
        QStringLiteral(" | "));
}

} // namespace

class TestFuelStatistics : public QObject {
    Q_OBJECT
private slots:
    void tenLapRace();
    void formats_data();
    void formats();
    void lastLapTargetIsTheFuelLeft();
    void emptyTankShowsZeroLaps();
    void sessionWithoutLapCount();
    void newSessionResetsPanelButKeepsFuelPerLap();
    void afterAPitStopTheFirstLineStartsAMeasurement();
    void hostileNumbersNeverShowNaNOrInf_data();
    void hostileNumbersNeverShowNaNOrInf();
};

// Each step sets race state, lap, lap share, fuel level and pit status, runs one update and
// checks the seven texts (remaining | target | avg use | last use | avg range | last range |
// laps remaining) and the published fuelPerLap.
void TestFuelStatistics::tenLapRace()
{
    struct Step {
        const char* what;
        double raceState, lap, progress, level, pit;
        const char* texts;
        double fuelPerLap;
        bool shown; // false: in the pits, the lap list stands still
    };
    // The numbers can be traced by hand. Halfway round lap 1, 1.5 L over 0.5 lap is 3.00 L a lap;
    // the target is 58.5 / 9.5 laps = 6.16 L; the range fits (58.5 - 1) / 3 = 19.2, one litre
    // short of the full level. The level is cut, not rounded: 59.98 shows as 59.9 L. After the pit
    // exit the use counts from 79.97 L, so lap 5 gives 2.77 L.
    const Step steps[] = {
        {"grid", 1, 1, 0, 60, 0, "60.0 L | -- | -- | -- | -- | -- | 10", 0, true},
        {"grid, a sip", 1, 1, 0, 59.98, 0, "59.9 L | -- | -- | -- | -- | -- | 10", 0, true},
        {"green light", 2, 1, 0, 60, 0, "60.0 L | -- | -- | -- | -- | -- | 10", 0, true},
        {"a quarter", 2, 1, 0.25, 59.25, 0, "59.2 L | 6.08 L | 3.00 L | -- | 19.4 | -- | 10", 0, true},
        {"halfway round lap 1", 2, 1, 0.5, 58.5, 0, "58.5 L | 6.16 L | 3.00 L | -- | 19.2 | -- | 10", 0, true},
        {"same reading again", 2, 1, 0.5, 58.5, 0, "58.5 L | 6.16 L | 3.00 L | -- | 19.2 | -- | 10", 0, true},
        {"lap 2", 2, 2, 0, 57, 0, "57.0 L | 6.33 L | 3.00 L | 3.00 L | 18.7 | 18.7 | 9", 3, true},
        {"lap 3", 2, 3, 0, 53.8, 0, "53.8 L | 6.72 L | 3.10 L | 3.20 L | 17.0 | 16.5 | 8", 3.2, true},
        {"pit lane", 2, 3, 0.9, 51, 1, "53.8 L | 6.72 L | 3.10 L | 3.20 L | 17.0 | 16.5 | 8", 0, false},
        {"refuelled, over the line", 2, 4, 0.02, 80, 2, "53.8 L | 6.72 L | 3.10 L | 3.20 L | 17.0 | 16.5 | 8", 0, false},
        {"pit exit", 2, 4, 0.08, 79.97, 0, "79.9 L | -- | 3.10 L | -- | -- | -- | 7", 0, true},
        {"halfway round lap 4", 2, 4, 0.5, 78.6, 0, "78.6 L | 12.09 L | 2.74 L | -- | 28.3 | -- | 7", 0, true},
        {"lap 5", 2, 5, 0, 77.2, 0, "77.2 L | 12.87 L | 2.77 L | 2.77 L | 27.5 | 27.5 | 6", 2.77, true},
        {"finished", 3, 6, 0, 70, 0, "77.2 L | 12.87 L | 2.77 L | 2.77 L | 27.5 | 27.5 | 6", 2.77, true},
    };
    FuelStatistics fuel;
    // One record and one calculator go through the whole table, so the rows depend on their order:
    // the 2.77 expected in the last row was left in the record by the lap 5 row.
    TelemetryRecord t = raceRecord();
    for (const Step& s : steps) {
        t.raceState = s.raceState;
        t.lap = s.lap;
        t.lapProgress = s.progress;
        t.fuelLevel = s.level;
        t.pitStatus = s.pit;
        // Stays true when the gate skips the call, which is why the "finished" row expects shown
        // although no update ran.
        bool shown = true;
        // The page's gate: the calculator runs only in race states 1 and 2.
        if (t.raceState == RACESTATE_NOT_STARTED || t.raceState == RACESTATE_RACING)
            shown = fuel.processUpdate_Fuel(t);
        QVERIFY2(show(fuel.texts()) == QString::fromLatin1(s.texts),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(s.what), show(fuel.texts()))));
        // Differences such as 57 - 53.8 are not exact in binary, hence a tolerance instead of an
        // equality.
        QVERIFY2(qAbs(t.fuelPerLap - s.fuelPerLap) < 1e-9, s.what);
        QVERIFY2(shown == s.shown, s.what);
    }
}

void TestFuelStatistics::formats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("litres");
    QTest::addColumn<QString>("range");
    // The remaining level is cut to one decimal below 100 and to whole litres from there, while
    // use and range are rounded: 99.96 gives "99.9 L" but a range of "100.0". The 0.35 row has a
    // range of "0.3" because the nearest double lies just under 0.35.
    QTest::newRow("99.96") << 99.96 << "99.9 L" << "99.96 L" << "100.0";
    QTest::newRow("100.4") << 100.4 << "100 L" << "100.40 L" << "100.4";
    QTest::newRow("0.35") << 0.35 << "0.3 L" << "0.35 L" << "0.3";
    QTest::newRow("57.96") << 57.96 << "57.9 L" << "57.96 L" << "58.0";
    QTest::newRow("6.157") << 6.157 << "6.1 L" << "6.16 L" << "6.2";
    QTest::newRow("19.17") << 19.17 << "19.1 L" << "19.17 L" << "19.2";
    QTest::newRow("0") << 0.0 << "0.0 L" << "0.00 L" << "0.0";
    QTest::newRow("NaN") << std::nan("") << "--" << "nan L" << "nan";
}

void TestFuelStatistics::formats()
{
    QFETCH(double, value);
    QFETCH(QString, remaining);
    QFETCH(QString, litres);
    QFETCH(QString, range);
    QCOMPARE(FuelStatistics::remainingText(value), remaining);
    if (std::isfinite(value)) { // the calculator never formats a non-finite use or range
        QCOMPARE(FuelStatistics::litresText(value), litres);
        QCOMPARE(FuelStatistics::rangeText(value), range);
    }
}

// On lap 10 of 10 the target is the whole 7.8 L in the tank. Dividing by the remaining 0.6 lap, as
// the rows of tenLapRace do on earlier laps, would give 13 L, more than there is.
void TestFuelStatistics::lastLapTargetIsTheFuelLeft()
{
    FuelStatistics fuel;
    TelemetryRecord t = raceRecord();
    t.raceState = RACESTATE_RACING;
    t.lap = 10;
    t.fuelLevel = 9;
    fuel.processUpdate_Fuel(t);
    t.lapProgress = 0.4;
    t.fuelLevel = 7.8;
    fuel.processUpdate_Fuel(t);
    QCOMPARE(fuel.texts().lapsLeft, QStringLiteral("1"));
    QCOMPARE(fuel.fuelTarget(), 7.8);
    QCOMPARE(fuel.texts().target, QStringLiteral("7.80 L"));
}

// Falling from 3 L to 1 L in half a lap means 4 L a lap. With 1 L left both ranges switch to "0
// laps!", even though no lap has been completed, and the target falls back to dashes.
void TestFuelStatistics::emptyTankShowsZeroLaps()
{
    FuelStatistics fuel;
    TelemetryRecord t = raceRecord();
    t.raceState = RACESTATE_RACING;
    t.fuelLevel = 3;
    fuel.processUpdate_Fuel(t);
    t.lapProgress = 0.5;
    t.fuelLevel = 1.0;
    fuel.processUpdate_Fuel(t);
    QCOMPARE(fuel.texts().avgUse, QStringLiteral("4.00 L"));
    QCOMPARE(fuel.texts().avgRange, QStringLiteral("0 laps!"));
    QCOMPARE(fuel.texts().lastRange, QStringLiteral("0 laps!"));
    QCOMPARE(fuel.texts().target, QStringLiteral("--"));
}

// With numLaps at 0 the laps-left text is "0" on lap 1 and dashes on lap 2, which fits numLaps -
// lap + 1 going from 0 to -1. There is no target without a lap count, but the use is still
// measured: 60 - 56 = 4 L for lap 1.
void TestFuelStatistics::sessionWithoutLapCount()
{
    FuelStatistics fuel;
    TelemetryRecord t = raceRecord();
    t.numLaps = 0;
    t.raceState = RACESTATE_RACING;
    fuel.processUpdate_Fuel(t);
    QCOMPARE(fuel.texts().lapsLeft, QStringLiteral("0"));
    t.lapProgress = 0.5;
    t.fuelLevel = 58;
    fuel.processUpdate_Fuel(t);
    QCOMPARE(fuel.texts().avgUse, QStringLiteral("4.00 L"));
    QCOMPARE(fuel.texts().target, QStringLiteral("--"));
    t.lap = 2;
    t.lapProgress = 0;
    t.fuelLevel = 56;
    fuel.processUpdate_Fuel(t);
    QCOMPARE(fuel.texts().lapsLeft, QStringLiteral("--"));
    QCOMPARE(fuel.texts().target, QStringLiteral("--"));
    QCOMPARE(t.fuelPerLap, 4.0);
}

void TestFuelStatistics::newSessionResetsPanelButKeepsFuelPerLap()
{
    FuelStatistics fuel;
    TelemetryRecord t = raceRecord();
    t.raceState = RACESTATE_RACING;
    fuel.processUpdate_Fuel(t);
    t.lap = 2;
    t.fuelLevel = 57;
    fuel.processUpdate_Fuel(t);
    QCOMPARE(t.fuelPerLap, 3.0);
    // The reset is not given the record, so it clears the calculator's own texts and counters
    // while the published fuelPerLap stays in t.
    fuel.newRaceReset();
    QCOMPARE(fuel.texts(), Texts{});
    QCOMPARE(fuel.lastLapNum(), 0.0);
    QCOMPARE(fuel.fuelUsed(), 0.0);
    QCOMPARE(t.fuelPerLap, 3.0);
    // The next session starts measuring from its first racing reading.
    t.lap = 1;
    t.fuelLevel = 40;
    fuel.processUpdate_Fuel(t);
    // The base lap is the 1 just sent, not the 2 where the old session stopped. The last use stays
    // empty, because 57 - 40 would compare levels of two different sessions.
    QCOMPARE(fuel.fuelAvgBaseLap(), 1.0);
    QCOMPARE(fuel.texts().lastUse, QStringLiteral("--"));
}

// Regression: the first update after a stop counted the few centilitres used between the
// last pit-lane reading and the exit as the last lap's use and published them as fuelPerLap,
// so the lite HUD read "~1000 Laps" or its warning stayed off for a whole lap.
void TestFuelStatistics::afterAPitStopTheFirstLineStartsAMeasurement()
{
    FuelStatistics fuel;
    TelemetryRecord t = raceRecord();
    t.raceState = RACESTATE_RACING;
    t.lap = 4;
    t.fuelLevel = 30;
    fuel.processUpdate_Fuel(t);
    t.lap = 5;
    t.fuelLevel = 27;
    fuel.processUpdate_Fuel(t);
    QCOMPARE(t.fuelPerLap, 3.0);

    t.pitStatus = 1;
    t.fuelLevel = 26.5;
    QVERIFY(!fuel.processUpdate_Fuel(t));
    QCOMPARE(t.fuelPerLap, 0.0); // in the pits at once
    t.pitStatus = 0;
    t.fuelLevel = 26.46;
    QVERIFY(fuel.processUpdate_Fuel(t));
    QCOMPARE(t.fuelPerLap, 0.0);
    QCOMPARE(fuel.fuelLast(), 0.0);
    QCOMPARE(fuel.texts().lastUse, QStringLiteral("--"));
    QCOMPARE(fuel.fuelLastLap(), 26.46);
    // The next line measures from the exit.
    t.lap = 6;
    t.fuelLevel = 23.86;
    fuel.processUpdate_Fuel(t);
    // The use is 26.46 - 23.86, counted from the level at the pit exit. Counting from the 27 L at
    // the previous line would give 3.14.
    QVERIFY(qAbs(t.fuelPerLap - 2.6) < 1e-9);
    QCOMPARE(fuel.texts().lastUse, QStringLiteral("2.60 L"));
}

void TestFuelStatistics::hostileNumbersNeverShowNaNOrInf_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // Four fields by seven values make 28 rows. 1e-310 is a subnormal double: it passes a test for
    // being non-zero, yet dividing an ordinary fuel level by it overflows to infinity.
    for (const char* field : {"fuelLevel", "lapProgress", "lap", "numLaps"})
        for (double v : {nan, inf, -inf, 1e308, -1e308, 2e9, 1e-310})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(field)).arg(v))) << QString::fromLatin1(field) << v;
}

void TestFuelStatistics::hostileNumbersNeverShowNaNOrInf()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    FuelStatistics fuel;
    TelemetryRecord t = raceRecord();
    t.raceState = RACESTATE_RACING;
    // Two normal updates give the calculator a valid base before the value strikes at i = 2 and
    // stays for four updates. i / 3 is an integer division, so the lap runs 1, 1, 1, 2, 2, 2 and,
    // unless the lap itself is replaced, a line is crossed while the bad value is present.
    for (int i = 0; i < 6; ++i) {
        t.fuelLevel = 60 - i;
        t.lapProgress = 0.2 * i;
        t.lap = 1 + i / 3;
        if (i >= 2) {
            if (field == QLatin1String("fuelLevel"))
                t.fuelLevel = value;
            else if (field == QLatin1String("lapProgress"))
                t.lapProgress = value;
            else if (field == QLatin1String("lap"))
                t.lap = value;
            else
                t.numLaps = value;
        }
        fuel.processUpdate_Fuel(t);
        const Texts& x = fuel.texts();
        for (const QString& s : {x.remaining, x.target, x.avgUse, x.lastUse, x.avgRange, x.lastRange, x.lapsLeft})
            QVERIFY2(!s.contains(QLatin1String("nan")) && !s.contains(QLatin1String("inf")), qPrintable(show(x)));
        QVERIFY(std::isfinite(t.fuelPerLap));
        // The numbers are checked besides the texts, because dashes in a text could hide a figure
        // that is not finite.
        for (double v : {fuel.fuelAvg(), fuel.fuelTarget(), fuel.rangeAvg(), fuel.rangeLast()})
            QVERIFY(std::isfinite(v));
    }
}

QTEST_MAIN(TestFuelStatistics)
#include "test_FuelStatistics.moc"
