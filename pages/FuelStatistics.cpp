/*
 * Works out fuel use, range and target from telemetry records and turns them into the panel's
 * texts. Each record goes through processUpdate_Fuel: a new lap number closes the measurement of
 * the lap before, a changed level feeds the running average, and both results end up in texts_ for
 * the page to read. The two measurements keep separate starting levels, fuelLastLap_ for the lap
 * and fuelLastUpdate_ for the average, and a pit stop or newRaceReset starts both afresh.
 */
#include "pages/FuelStatistics.h"

#include "platform/core/Log.h"
#include "telemetry/Constants.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>

namespace {

// A quotient, or 0 ("none") when it is not a finite number: every figure below divides
// values off the wire, so an overflow must not end up on the panel as "inf".
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

QString num(double v, int decimals) { return QString::number(v, 'f', decimals); }

} // namespace

QString FuelStatistics::remainingText(double litres)
{
    if (!std::isfinite(litres))
        return kNone;
    if (litres >= 100)
        return num(std::floor(litres), 0) + QStringLiteral(" L");
    // Cut, not rounded: 57.96 shows 57.9, so the panel never shows more than is left.
    const double cut = std::floor(litres * 10) * 0.1;
    // Only a hugely negative level can make the cut infinite here: -1e308 times 10 overflows.
    return std::isfinite(cut) ? num(cut, 1) + QStringLiteral(" L") : kNone;
}

QString FuelStatistics::litresText(double litres) { return num(litres, 2) + QStringLiteral(" L"); }

QString FuelStatistics::rangeText(double laps) { return num(laps, 1); }

void FuelStatistics::newRaceReset()
{
    lastLapNum_ = 0;
    fuelUsed_ = 0;
    fuelLastLap_ = 0;
    fuelLastUpdate_ = 0;
    fuelAvg_ = 0;
    fuelLast_ = 0;
    fuelAvgBaseLap_ = 0;
    sincePitStop_ = false;
    texts_ = Texts{};
}

bool FuelStatistics::processUpdate_Fuel(TelemetryRecord& t)
{
    const double level = t.fuelLevel;
    const double lap = t.lap;
    const double progress = t.lapProgress;
    const double lapsLeft = t.numLaps - lap + 1; // the current lap included

    if (t.pitStatus > 0) {
        lastLapNum_ = 0;
        fuelUsed_ = 0;
        fuelLastUpdate_ = 0;
        fuelAvg_ = 0;
        fuelLast_ = 0;
        fuelAvgBaseLap_ = 0;
        fuelLastLap_ = level;
        sincePitStop_ = true;
        t.fuelPerLap = 0;
        return false;
    }

    const bool racing = t.raceState == RACESTATE_RACING;
    bool lapChange = false;
    if (racing && lap != lastLapNum_) {
        lapChange = true;
        lastLapNum_ = lap;
        fuelLast_ = fuelLastLap_ - level;
        // When joining at lap 5 with 40 L, fuelLastLap_ is still 0, so the use comes out as -40
        // and the other branch starts a measurement. From 50 L down to 46.5 L the use is 3.5 L and
        // the range is (46.5 - 1) / 3.5 = 13 laps.
        if (lap > 1 && fuelLast_ > 0 && std::isfinite(fuelLast_) && !sincePitStop_) {
            texts_.lastUse = litresText(fuelLast_);
            fuelLastLap_ = level;
            rangeLast_ = finiteOr0((level - 1) / fuelLast_);
            texts_.lastRange = rangeText(rangeLast_);
            t.fuelPerLap = fuelLast_;
            plat::log(QStringLiteral("[FUEL] lap %1 used %2 L").arg(num(lap, 0), num(fuelLast_, 3)));
        } else {
            // Lap 1, no use since the measured lap began, or the first line after a stop:
            // a measurement starts here.
            fuelLast_ = 0;
            fuelLastLap_ = level;
            sincePitStop_ = false;
            texts_.lastUse = kNone;
            plat::log(QStringLiteral("[FUEL] lap %1 starts at %2 L").arg(num(lap, 0), num(level, 3)));
        }
    }

    // A numLaps of 0 on lap 3 gives -2, which shows "--".
    texts_.lapsLeft = lapsLeft >= 0 && std::isfinite(lapsLeft) ? num(std::floor(lapsLeft), 0) : kNone;

    const bool changed = level != fuelLastUpdate_ || lapChange;
    if (changed)
        texts_.remaining = remainingText(level);

    // Outside racing only the remaining and laps-left texts move on; fuelLastUpdate_ is not
    // touched, so such levels never enter the average.
    if (!racing || !changed)
        return true;

    // 0 means that no level has been taken yet; without this test a first level of 50 L would
    // count as -50 L used.
    if (fuelLastUpdate_ > 0)
        fuelUsed_ += fuelLastUpdate_ - level; // a rise of the level lowers it
    fuelLastUpdate_ = level;
    if (fuelAvgBaseLap_ == 0)
        fuelAvgBaseLap_ = lap;
    // From base lap 3 to lap 5 at progress 0.5 is 2.5 laps; 10 L used over them makes 4 L a lap.
    const double lapsForAvg = lap - fuelAvgBaseLap_ + progress;
    fuelAvg_ = lapsForAvg > 0 && fuelUsed_ > 0 ? finiteOr0(fuelUsed_ / lapsForAvg) : 0;

    fuelTarget_ = 0;
    if (fuelAvg_ > 0 && level > 1) {
        rangeAvg_ = finiteOr0((level - 1) / fuelAvg_);
        const double realLapsLeft = lapsLeft - progress;
        if (realLapsLeft > 0) {
            fuelTarget_ = finiteOr0(level / realLapsLeft);
            // Halfway round the last lap, 3 L would give 3 / 0.5 = 6 L a lap, more than the tank
            // holds, so the level is the cap.
            if (lapsLeft == 1 && level < fuelTarget_)
                fuelTarget_ = level;
        }
    }

    if (fuelAvg_ > 0) {
        texts_.avgUse = litresText(fuelAvg_);
        if (level > 1) {
            texts_.avgRange = rangeText(rangeAvg_);
        } else {
            texts_.avgRange = QStringLiteral("0 laps!");
            texts_.lastRange = QStringLiteral("0 laps!");
        }
    } else {
        texts_.avgRange = kNone;
        texts_.lastRange = kNone;
    }
    texts_.target = fuelTarget_ > 0 ? litresText(fuelTarget_) : kNone;

    if (lapChange)
        plat::log(QStringLiteral("[FUEL] lap %1 base %2 progress %3 lapsForAvg %4 level %5 used %6 avg %7 last %8 "
                                 "lastLapStart %9 rangeAvg %10 rangeLast %11 target %12")
                      .arg(num(lap, 0), num(fuelAvgBaseLap_, 0), num(progress, 3), num(lapsForAvg, 3), num(level, 3),
                           num(fuelUsed_, 3), num(fuelAvg_, 3), num(fuelLast_, 3), num(fuelLastLap_, 3))
                      .arg(num(rangeAvg_, 2), num(rangeLast_, 2), num(fuelTarget_, 3)));
    return true;
}
