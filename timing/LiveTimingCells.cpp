/*
 * Works out the texts and colours of one row in the live timing table. For times, sectors and gap,
 * a rule function picks by display mode the value to show and the bests to hold it against, and
 * cellFor() turns that into a cell. rowCells() puts the row together, while gapCell() can also be
 * called alone. Colours travel as names until timingColour() makes a QColor of them.
 */
#include "timing/LiveTimingCells.h"

#include "app/config.h"
#include "telemetry/Constants.h"
#include "timing/LiveTimingModel.h"

namespace timing {

namespace {

enum class Kind { LapTime, Gap, Sector };

struct Rule {
    // Above 0 it is a time, 0 is none or level, and below 0 it is a count of laps behind, negated.
    double v = 0;
    double best = 0;    // 0: no green
    double session = 0; // 0: no purple
    bool mayShowRed = false;
};

Cell cellFor(const LiveTimingModel& m, const CarStats& rec, Kind kind, const Rule& r)
{
    Cell c;
    if (r.v > 0) {
        if (kind == Kind::Sector)
            c.text = GLOBALFUNC_msToTimeStr(r.v, "%.3f");
        else if (kind == Kind::Gap)
            c.text = QStringLiteral("+") + GLOBALFUNC_msToTimeStr(r.v);
        else
            c.text = GLOBALFUNC_msToTimeStr(r.v);
    } else if (r.v == 0 && kind == Kind::Gap && rec.lastRacePos > 1) {
        // Zero here means level with the reference; a car whose lastRacePos is 1 gets a blank
        // instead.
        c.text = QStringLiteral("+0.000");
    } else if (r.v < 0 && m.lastSessionState() == SESSION_RACE) {
        c.text = lapsBehindText(r.v);
    }

    // The order matters: red hides a best on an invalid lap, and purple comes before green because
    // a session best can equal the car's own best. With v, best and session all 30.1 the cell is
    // purple.
    if (kind == Kind::Gap)
        c.colour = QStringLiteral("gray");
    else if (r.mayShowRed && rec.invalid)
        c.colour = QStringLiteral("red");
    else if (r.v > 0 && r.v == r.session) // exact: every car on the session best is purple
        c.colour = QStringLiteral("purple");
    else if (r.v > 0 && r.v == r.best)
        c.colour = QStringLiteral("green");
    else
        c.colour = kind == Kind::LapTime ? QStringLiteral("yellow") : QStringLiteral("white");
    return c;
}

Rule lapTimeRule(const LiveTimingModel& m, const CarStats& rec)
{
    const int mode = m.displayMode();
    // With best left at 0 the car's best lap shows purple or yellow, never green. A car without
    // one falls through to its last lap.
    if ((mode == DISPLAY_PRACQUAL || mode == DISPLAY_RACE_FASTEST) && rec.bestLapTime > 0)
        return {rec.bestLapTime, 0, m.sbLapTime(), false};
    // A car that has not finished gets 0, which leaves its cell empty.
    if (mode == DISPLAY_RACE_GAPLEADER && m.isRaceFinished())
        return {rec.finished ? rec.raceTime : 0, 0, m.sbLapTime(), true};
    return {rec.lastLapTime, rec.bestLapTime, m.sbLapTime(), true};
}

Rule gapRule(const LiveTimingModel& m, const CarStats& rec)
{
    switch (m.displayMode()) {
    case DISPLAY_RACE_GAPLEADER:
        return {m.isRaceFinished() && rec.deltaRaceTime >= 0 ? rec.deltaRaceTime : rec.deltaLeader};
    case DISPLAY_RACE_GAPAHEAD:
        return {rec.finished && rec.deltaRaceTimeAhead >= 0 ? rec.deltaRaceTimeAhead : rec.deltaAhead};
    case DISPLAY_RACE_FASTEST:
        return {rec.bestLapTime > 0 ? rec.bestLapTime - m.sbLapTime() : 0};
    default:
        // Without a best lap the last one is measured instead: 90.5 against a session best of 90.2
        // gives 0.3.
        if (rec.bestLapTime > 0)
            return {rec.bestLapTime - m.sbLapTime()};
        if (rec.lastLapTime > 0)
            return {rec.lastLapTime - m.sbLapTime()};
        return {0};
    }
}

Rule sectorRule(const LiveTimingModel& m, const CarStats& rec, int n)
{
    const double best[] = {rec.bestS1Time, rec.bestS2Time, rec.bestS3Time};
    const double last[] = {rec.lastS1Time, rec.lastS2Time, rec.lastS3Time};
    const double session[] = {m.sbS1Time(), m.sbS2Time(), m.sbS3Time()};
    // The car's best is passed as its own reference, so it comes out green, or purple if it equals
    // the session best.
    if (m.displayMode() == DISPLAY_RACE_FASTEST && best[n] > 0)
        return {best[n], best[n], session[n], false};
    return {last[n], best[n], session[n], true};
}

} // namespace

QColor timingColour(const QString& name)
{
    if (name == QLatin1String("green"))
        return QColor::fromRgbF(0.27f, 0.71f, 0.04f);
    if (name == QLatin1String("red"))
        return QColor::fromRgbF(0.78f, 0, 0);
    if (name == QLatin1String("yellow"))
        return QColor::fromRgbF(0.98f, 0.94f, 0.2f);
    if (name == QLatin1String("aqua"))
        return QColor::fromRgbF(0, 1, 1);
    if (name == QLatin1String("purple"))
        return QColor::fromRgbF(1, 0, 1);
    if (name == QLatin1String("gray"))
        return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    return QColor::fromRgbF(1, 1, 1);
}

QString lapsBehindText(double v)
{
    // v is negative here: -1 gives "+1 lap" and -3 gives "+3 laps".
    return QStringLiteral("+") + QString::number(-v, 'f', 0) + (v < -1 ? QStringLiteral(" laps") : QStringLiteral(" lap"));
}

Cell gapCell(const LiveTimingModel& m, const CarStats& rec)
{
    if (m.poleTimeIsUnknown() || rec.midSessionPos > 0)
        return {QString(), QStringLiteral("gray")};
    return cellFor(m, rec, Kind::Gap, gapRule(m, rec));
}

RowCells rowCells(const LiveTimingModel& m, const CarStats& rec)
{
    RowCells out;
    const int mode = m.displayMode();
    // While the race runs, gap-ahead mode shows lastLap even when it is 0, but gap-to-leader mode
    // needs it above 0. Otherwise completed laps are shown, or nothing if there are none.
    const bool currentLap = !m.isRaceFinished()
        && (mode == DISPLAY_RACE_GAPAHEAD || (mode == DISPLAY_RACE_GAPLEADER && rec.lastLap > 0));
    if (currentLap)
        out.laps = QString::number(rec.lastLap, 'f', 0);
    else if (rec.lastLapsCompleted > 0)
        out.laps = QString::number(rec.lastLapsCompleted, 'f', 0);

    for (int n = 0; n < 3; ++n)
        out.sectors[n] = cellFor(m, rec, Kind::Sector, sectorRule(m, rec, n));

    // Such a row still has its sectors filled above, but its lap time is a placeholder and
    // gapCell() blanks its gap.
    if (rec.midSessionPos > 0) {
        out.lapTime = {QStringLiteral("?:??.???"), QStringLiteral("gray")};
        out.nameColour = QStringLiteral("gray");
    } else {
        out.lapTime = cellFor(m, rec, Kind::LapTime, lapTimeRule(m, rec));
        // Read after lapTime is set, since the name turns purple along with it.
        out.nameColour = out.lapTime.colour == QLatin1String("purple") ? QStringLiteral("purple") : QStringLiteral("white");
    }
    out.gap = gapCell(m, rec);
    return out;
}

} // namespace timing
