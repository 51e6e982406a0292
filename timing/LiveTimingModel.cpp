/*
 * Turns each telemetry update into per-car timing records and tells the board when to redraw.
 * update() first handles a change of session or race state, then, unless a new session is still
 * settling, walks the cars in race order. For each car carPass finds its record, lets
 * updateLineData close sectors and laps, refreshes the live gaps about once a second in a race,
 * and settles its finish. Records are kept by name, with rpNames_ linking a position to its
 * record. Values in pass_ build up from car to car, so the order of the walk matters.
 */
#include "timing/LiveTimingModel.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "telemetry/Constants.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A whole number in lo..hi from a record field, else 0 (NaN and 1e308 included).
int wholeIn(double v, int lo, int hi)
{
    // The range is tested before the cast because converting a double that does not fit an int is
    // undefined. A fraction is cut off: 2.9 gives 2.
    if (!(v >= lo && v <= hi))
        return 0;
    return int(v);
}

// The trace time of a lap metre, if the car has one there.
std::optional<qint64> traceAt(const SplitTrace* trace, double metre)
{
    // Written as a negated range so that a NaN metre is refused too. Metre 812.7 reads entry 812.
    if (!trace || !(metre >= SplitMap::kFirstMetre && metre <= SplitMap::kLastMetre))
        return std::nullopt;
    return trace->split.value(int(metre));
}

// The laps-behind rule: lapped when the other car leads by two laps or more, or by one
// while it is further round the lap. The count, or nullopt when not lapped.
std::optional<double> lapsBehind(double lap, double dist, double otherLap, double otherDist)
{
    // With whole laps the result is -1 or lower. On lap 5 at 900 m, a car on lap 7 at 300 m gives
    // 5 - 7 + 1 = -1, as its second lap of lead is not complete; at 1200 m it gives -2. A car on
    // lap 6 counts only when it is past 900 m.
    const double ahead = otherLap - lap;
    if (ahead >= 2 || (ahead == 1 && otherDist > dist))
        return lap - otherLap + (otherDist < dist ? 1 : 0);
    return std::nullopt;
}

} // namespace

const char* displayModeName(int mode)
{
    switch (mode) {
    case DISPLAY_PRACQUAL: return "DISPLAY_PRACQUAL";
    case DISPLAY_RACE_GAPAHEAD: return "DISPLAY_RACE_GAPAHEAD";
    case DISPLAY_RACE_GAPLEADER: return "DISPLAY_RACE_GAPLEADER";
    case DISPLAY_RACE_FASTEST: return "DISPLAY_RACE_FASTEST";
    case DISPLAY_LAP_CHART: return "DISPLAY_LAP_CHART";
    default: return "";
    }
}

// A null board is replaced by the do-nothing noBoard_, so board_ can be called without a check.
// The clock is held by reference and must outlive the model.
LiveTimingModel::LiveTimingModel(const plat::Clock& clock, LiveTimingBoard* board)
    : clock_(clock), board_(board ? board : &noBoard_)
{
}

const CarStats* LiveTimingModel::stats(const QByteArray& key) const
{
    const auto it = carStats_.find(key);
    return it == carStats_.end() ? nullptr : &it->second;
}

QByteArray LiveTimingModel::rpName(int p) const
{
    // Positions count from 1; slot 0 of rpNames_ stays empty.
    return p >= 1 && p <= kMaxPositions ? rpNames_[size_t(p)] : QByteArray();
}

const CarStats* LiveTimingModel::rowStats(int p) const
{
    const QByteArray key = rpName(p);
    return key.isEmpty() ? nullptr : stats(key);
}

// Finds or makes the record of a car, keyed by its name, or by "Car 7" while car 7 has none. The
// returned reference stays valid until its record is erased, which a later call can do, so don't
// hold it across calls.
CarStats& LiveTimingModel::getCarStats(int carIndex, const QByteArray& name, QByteArray* keyOut)
{
    const QByteArray carKey = "Car " + QByteArray::number(carIndex);
    QByteArray key = name.isEmpty() ? carKey : name;
    auto it = carStats_.find(key);
    if (it == carStats_.end() && !name.isEmpty()) {
        // The game named the car: its times go with it.
        const auto unnamed = carStats_.find(carKey);
        if (unnamed != carStats_.end()) {
            // Copied before the erase, which destroys the original. This happens only if no record
            // exists under the name yet.
            CarStats moved = unnamed->second;
            carStats_.erase(unnamed);
            it = carStats_.emplace(key, moved).first;
        }
    }
    if (it == carStats_.end()) {
        // Dropped before the new record goes in, since no row shows that one yet and it would be
        // erased as well. At most 64 keys are in rpNames_, so this makes room.
        if (int(carStats_.size()) >= kMaxRecords)
            dropUnshownRecords();
        it = carStats_.emplace(key, CarStats{}).first;
    }
    if (keyOut)
        *keyOut = it->first;
    return it->second;
}

void LiveTimingModel::dropUnshownRecords()
{
    for (auto it = carStats_.begin(); it != carStats_.end();) {
        const bool shown = std::find(rpNames_.begin(), rpNames_.end(), it->first) != rpNames_.end();
        it = shown ? std::next(it) : carStats_.erase(it);
    }
}

void LiveTimingModel::processInit(const TelemetryRecord* telemetry)
{
    if (telemetry)
        refreshAll_ = true;
}

void LiveTimingModel::reset()
{
    // The display mode, the last states and the car count survive a reset. Setting
    // bValidateSession_ makes the next car pass look again for cars that are already running.
    board_->clearRows();
    header_.clearNames();
    carStats_.clear();
    rpNames_.fill(QByteArray());
    playerName_.clear();
    sbLapTime_ = sbS1Time_ = sbS2Time_ = sbS3Time_ = 0;
    bValidateSession_ = true;
    bContainsUnknownTimes_ = false;
    bPoleTimeIsUnknown_ = false;
    raceFinished_ = false;
}

void LiveTimingModel::setDisplayMode(int mode)
{
    if (mode < DISPLAY_PRACQUAL || mode > DISPLAY_RACE_FASTEST)
        return;
    displayMode_ = mode;
    refreshAll_ = true;
    board_->displayModeChanged(mode);
}

void LiveTimingModel::update(const TelemetryRecord* telemetry)
{
    if (!telemetry)
        return;
    const TelemetryRecord& t = *telemetry;
    const double raceState = t.raceState;
    const double sessionState = t.sessionState;
    // Direct Mode sends at most 56 cars; rows exist for 64 positions (NaN counts as none).
    const int carCount = t.numPlayers > 0 ? int(std::min(std::floor(t.numPlayers), double(kMaxPositions))) : 0;

    // Runs before the check for invalid states, so those are remembered too and the next valid
    // state is seen as a change.
    if (raceState != lastRaceState_ || sessionState != lastSessionState_)
        sessionChange(t, raceState, sessionState);

    if (raceState == RACESTATE_INVALID || sessionState == SESSION_INVALID)
        return;
    board_->cancelDelayedRedraw();

    // The larger count is kept until the end of the update. When 20 cars become 18, maxCars_ stays
    // 20 through the car pass, which thereby knows that cars left; then rows 19 to 20 are hidden
    // and it becomes 18.
    if (carCount != maxCars_) {
        board_->carCountChanged(carCount);
        maxCars_ = std::max(carCount, maxCars_);
    }

    const qint64 now = clock_.nowMs();
    // While a new session settles, cars are not processed and only the header limits are taken.
    // The update that ends the wait captures the header and goes on to the car pass.
    if (sessionChangeInProgress_) {
        if (timing::settleOver(sessionChangeStarted_, now)) {
            sessionChangeInProgress_ = false;
            header_.capture(lastSessionState_, t);
            plat::log(QStringLiteral("TimingChart - session change completed, updating stats again (expTrackName = ")
                      + header_.trackName + QStringLiteral(")"));
        }
        header_.takeLimits(t);
    }

    bool gapRefresh = false;
    if (lastSessionState_ == SESSION_RACE && lastRaceState_ >= RACESTATE_RACING
        && now - lastGapUpdateTime_ > 1000) {
        gapRefresh = true;
        lastGapUpdateTime_ = now;
    }

    // The search for cars already running is armed for one completed pass; after it, a car with
    // laps is no longer marked.
    if (!sessionChangeInProgress_) {
        carPass(t, carCount, gapRefresh);
        bValidateSession_ = false;
    }

    bPoleTimeIsUnknown_ = false;
    if (bContainsUnknownTimes_) {
        const int pole = t.raceOrder.value(1);
        if (pole > 0) {
            if (const ParticipantEntry* car = t.cars.find(pole))
                bPoleTimeIsUnknown_ = getCarStats(pole, car->name).midSessionPos > 0;
        }
    }

    if (carCount < maxCars_)
        board_->hideRows(carCount + 1, maxCars_);
    // Set before the redraw, because takeRedraw visits positions up to maxCars_.
    maxCars_ = carCount;

    board_->updateDisplay(gapRefresh);
}

void LiveTimingModel::sessionChange(const TelemetryRecord& t, double raceState, double sessionState)
{
    (void)t;
    // Compares the old states with the new, so this and the mode choice below must come before the
    // last states are overwritten.
    if (timing::startsNewSession(lastRaceState_, lastSessionState_, raceState, sessionState)) {
        plat::log(QStringLiteral("[TIMING PAGE] LiveTimingChart, resetting page data for new session"));
        reset();
        sessionChangeInProgress_ = true;
        sessionChangeStarted_ = clock_.nowMs();
    }

    // Outside a race the practice mode is forced. Entering a race selects the gap ahead, and
    // moving past RACESTATE_RACING selects the fastest laps. Other changes of state leave the
    // caller's choice alone.
    if (sessionState != SESSION_RACE && sessionState != SESSION_INVALID && displayMode_ != DISPLAY_PRACQUAL)
        setDisplayMode(DISPLAY_PRACQUAL);
    else if (sessionState == SESSION_RACE && lastSessionState_ != SESSION_RACE)
        setDisplayMode(DISPLAY_RACE_GAPAHEAD);
    else if (sessionState == SESSION_RACE && raceState > RACESTATE_RACING && lastRaceState_ == RACESTATE_RACING)
        setDisplayMode(DISPLAY_RACE_FASTEST);

    lastRaceState_ = raceState;
    lastSessionState_ = sessionState;
    refreshAll_ = true;
    // Undoes what reset() may just have armed: cars in a race are not marked as running before the
    // board started.
    if (sessionState == SESSION_RACE)
        bValidateSession_ = false;
}

void LiveTimingModel::carPass(const TelemetryRecord& t, int carCount, bool gapRefresh)
{
    // The sums and the leader's values start at zero in each pass and are filled on the way down
    // the order.
    pass_ = Pass{};
    pass_.numLaps = t.numLaps;
    pass_.carCount = carCount;
    const int player = wholeIn(t.carID, 1, MAX_PLAYERS);

    for (int i = 1; i <= carCount; ++i) {
        // raceOrder is never cleared: an entry may be missing, 0 or stale.
        int carIndex = t.raceOrder.value(i);
        if (carIndex <= 0)
            carIndex = i;
        const ParticipantEntry* car = t.cars.find(carIndex);
        if (!car)
            continue;
        const int p = wholeIn(car->rp, 1, kMaxPositions);
        QByteArray key;
        CarStats& rec = getCarStats(carIndex, car->name, &key);
        // The record is made or renamed even for a car without a usable position; it just gets no
        // row.
        if (p == 0)
            continue;

        rpNames_[size_t(p)] = key;
        if (carIndex == player && playerName_.isEmpty() && !car->name.isEmpty())
            playerName_ = car->name;

        // Cars already running when the board starts (never in races).
        if (bValidateSession_
            && (car->lapsCompleted > 0 || (car->lapDist > 0 && (car->sector == 2 || car->sector == 3)))) {
            rec.midSessionPos = p;
            rec.refresh = true;
            bContainsUnknownTimes_ = true;
        }

        if (updateLineData(rec, *car, p))
            refreshAll_ = true;

        // The mark follows the car's position until the car has a lap time of its own and ranks
        // higher: marked at 8, then 5th after a lap, it is cleared. When cars have left, a gain
        // may come from that alone, so the mark only follows.
        if (bContainsUnknownTimes_ && rec.midSessionPos > 0) {
            if (carCount < maxCars_)
                rec.midSessionPos = p;
            else if (rec.lastLapTime > 0 && p < rec.midSessionPos)
                rec.midSessionPos = 0;
            else
                rec.midSessionPos = p;
            rec.refresh = true;
        }

        // Taken after updateLineData, so a lap completed in this update is already in the leader's
        // race time.
        if (p == 1) {
            pass_.leaderLap = car->lap;
            pass_.leaderLapDist = car->lapDist;
            pass_.leaderRaceTime = rec.raceTime;
        }

        if (gapRefresh)
            gaps(t, *car, rec, p);

        // The race decision and each car's finish.
        if ((gapRefresh && pass_.numLaps > 0 && car->lapsCompleted >= pass_.numLaps) || rec.forceFinished) {
            // The result is fixed once. With 20 laps to run, a car that completed 18 gets 18 - 20
            // = -2 as race time and as gap to the leader, replacing the time difference. A lapped
            // car's negative race time also fails the test for the next car's gap ahead.
            if (!rec.finished) {
                rec.finished = true;
                if (pass_.leaderRaceTime > 0)
                    rec.deltaRaceTime = rec.raceTime - pass_.leaderRaceTime;
                if (pass_.prevRaceTime > 0)
                    rec.deltaRaceTimeAhead = rec.raceTime - pass_.prevRaceTime;
                if (pass_.numLaps > 0 && car->lapsCompleted < pass_.numLaps) {
                    rec.raceTime = car->lapsCompleted - pass_.numLaps;
                    rec.deltaRaceTime = rec.raceTime;
                }
            }
            // Asked before raceFinished_ is set, so the headers change once per race. From then
            // on, a car that completes sector 3 is marked forceFinished by updateLineData.
            if (!raceFinished_ && displayMode_ == DISPLAY_RACE_GAPLEADER)
                board_->raceDecidedHeaders();
            raceFinished_ = true;
            refreshAll_ = true;
        }

        pass_.prevRaceTime = rec.raceTime;
    }
}

bool LiveTimingModel::updateLineData(CarStats& rec, const ParticipantEntry& car, int position)
{
    bool invalidNow = car.invalid || rec.invalid;
    const double d = car.lapDist;
    const int s = wholeIn(car.sector, 0, 7);
    const double t = car.lastSectorTime;

    // A car that jumped more than 100 m and then stands still has cut or been reset.
    if (rec.prevLastLapDist > 0 && rec.lastLapDist > 0 && d == rec.lastLapDist
        && rec.lastLapDist - rec.prevLastLapDist > 100) {
        rec.invalid = true;
        invalidNow = true;
        plat::log(QStringLiteral("TimingChart - lap invalidated for %1 (lap distance %2 after %3)")
                      .arg(plat::printable(car.name), QString::number(rec.lastLapDist),
                           QString::number(rec.prevLastLapDist)));
    }
    // Moved on only after the test above, which needs the two previous distances: 1000, 1150 and
    // again 1150 invalidates the lap.
    rec.prevLastLapDist = rec.lastLapDist;
    rec.lastLapDist = d;

    bool sessionBestChanged = false;
    // Strict: a later equal time replaces nothing.
    auto takeBest = [&](double time, double& sessionBest, double& ownBest) {
        if (invalidNow)
            return;
        // Zero means no best yet, so the first valid time is taken.
        if (sessionBest == 0 || time < sessionBest) {
            sessionBest = time;
            sessionBestChanged = true;
        }
        if (ownBest == 0 || time < ownBest)
            ownBest = time;
    };
    // The new sector number tells which one has just ended: 2 ends the first, 3 the second, 1 the
    // third and the lap. Missing, negative and infinite times are ignored.
    if (s != rec.lastSectorNum && t > 0 && std::isfinite(t)) {
        if (s == 2) {
            rec.lastS1Time = t;
            // Cleared so that the sum at the line cannot mix sectors of two laps.
            rec.lastS2Time = rec.lastS3Time = 0;
            rec.invalid = false;
            takeBest(t, sbS1Time_, rec.bestS1Time);
            rec.refresh = true;
        } else if (s == 3) {
            rec.lastS2Time = t;
            takeBest(t, sbS2Time_, rec.bestS2Time);
            rec.refresh = true;
        } else if (s == 1) {
            rec.lastS3Time = t;
            takeBest(t, sbS3Time_, rec.bestS3Time);
            rec.refresh = true;
            // A lap total needs all three sectors: 30.1 + 35.2 + 28.7 gives 94. A car first seen
            // in sector 2 has no first time, so that lap gives none.
            if (rec.lastS1Time > 0 && rec.lastS2Time > 0 && rec.lastS3Time > 0) {
                const double lap = rec.lastS1Time + rec.lastS2Time + rec.lastS3Time;
                rec.lastLapTime = lap;
                // A finished car's race time is its result; laps after the flag do not count.
                if (!rec.finished)
                    rec.raceTime += lap;
                takeBest(lap, sbLapTime_, rec.bestLapTime);
            }
            if (raceFinished_)
                rec.forceFinished = true;
        }
    }

    // Keeps an invalid flag seen in sector 2 or 3 for the rest of the lap, even if the game
    // withdraws it.
    if (s > 1 && car.invalid && !rec.invalid) {
        rec.invalid = true;
        rec.refresh = true;
    }
    const int status = d == 0 ? 1 : 2;
    if (status != rec.status) {
        rec.status = status;
        rec.refresh = true;
    }
    if (position != rec.lastRacePos)
        rec.refresh = true;

    rec.displayName = car.name;
    rec.sameClass = car.sameClass;
    // Stored last, as the tests above compare with the previous sector and position.
    rec.lastSectorNum = s;
    rec.lastRacePos = position;
    rec.lastLap = car.lap;
    rec.lastLapsCompleted = car.lapsCompleted;
    // A new session best makes carPass redraw every row, not just this car's.
    return sessionBestChanged;
}

void LiveTimingModel::gaps(const TelemetryRecord& t, const ParticipantEntry& car, CarStats& rec, int p)
{
    // A finished car's gaps are frozen, but its time gap still counts in the sum for the cars
    // behind. Lap counts are negative and stay out.
    if (rec.finished) {
        if (rec.deltaAhead >= 0)
            pass_.sumGaps += rec.deltaAhead;
        return;
    }
    const SplitTrace* own = car.name.isEmpty() ? nullptr : t.splits.find(car.name);
    if (p <= 1 || !own) {
        rec.deltaAhead = 0;
        rec.deltaLeader = 0;
        return;
    }
    const double L = car.lap;
    const double d = car.lapDist;

    // The gap to the car ahead.
    const int aheadIndex = t.raceOrder.value(p - 1);
    const ParticipantEntry* ahead = aheadIndex > 0 ? t.cars.find(aheadIndex) : nullptr;
    const SplitTrace* aheadTrace = ahead && !ahead->name.isEmpty() ? t.splits.find(ahead->name) : nullptr;
    // Both traces are read at this car's own metre: passed at 61200 by the car ahead and at 62450
    // by this one, the gap is 1250 * 0.001 = 1.25. If the car ahead has no earlier time there, it
    // is 0; without both traces the last gap stays.
    if (ahead && aheadTrace) {
        const double La = ahead->lap;
        const double Da = ahead->lapDist;
        if (const auto laps = lapsBehind(L, d, La, Da)) {
            rec.deltaAhead = *laps;
        } else if (d > 0 && (Da > 0 || (Da == 0 && La > L))) {
            const auto tc = traceAt(own, d);
            const auto ta = traceAt(aheadTrace, d);
            if (tc && ta)
                rec.deltaAhead = *ta < *tc ? double(*tc - *ta) * 0.001 : 0;
        }
    }

    // The gap to the leader: the sum of the time gaps down the order.
    if (const auto laps = lapsBehind(L, d, pass_.leaderLap, pass_.leaderLapDist)) {
        rec.deltaLeader = *laps;
    } else if (rec.deltaAhead >= 0) {
        // Gaps of 1.2, 0.8 and 2.0 down the order put the fourth car 4.0 behind the leader. A car
        // lapped by the leader shows its lap count instead and adds nothing.
        pass_.sumGaps += rec.deltaAhead;
        rec.deltaLeader = pass_.sumGaps;
    }
}
