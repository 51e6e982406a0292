/*
 * Turns a stream of telemetry records into lap chart rows, deciding texts, colours and gaps and
 * noting what changed. update() drives it: it resets on a new session, loads stored bests when
 * track or car changes, closes the sector and lap just left, then writes the running lap. The lap
 * and sector are remembered at the end, because the tests for closing compare with the record
 * before. Closing feeds purple_ and the three bests, and a new best can make the gaps be worked
 * out again. Cell changes gather in changes_ until takeChanges() empties it.
 */
#include "timing/LapChartModel.h"

#include "app/ConfigManager.h"
#include "app/config.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>

namespace {

using Cell = LapChartLine::Cell;

// Whole lap numbers 1..kMaxLap; anything else (NaN, 2e9, -3) is no lap.
int boundedLap(double v)
{
    // The tests are negated because NaN fails every comparison and so is turned away before the
    // cast. 999.7 passes and truncates to 999; 1000 gives 0.
    if (!(v >= 1) || !(v < LapChartModel::kMaxLap + 1))
        return 0;
    return int(v);
}

// Sectors are compared and stepped back by one; keep them small whole numbers.
int boundedSector(double v)
{
    // NaN would pass through the clamp into a cast to int, which is undefined. Finite values are
    // clamped, then truncated: -5 gives -1 and 2.7 gives 2.
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -1.0, 9.0));
}

// Gaps are differences of millisecond times: round away float noise (90.6 - (30.1 + 30.2
// + 30.3) is not "+0.000").
double roundedMs(double d) { return std::round(d * 1000) / 1000; }

// Takes seconds, like the times held in the lines, whatever the helper's name suggests.
QString timeText(double t) { return GLOBALFUNC_msToTimeStr(t); }

} // namespace

TimingColour timingColourFromName(const QString& name)
{
    if (name == QLatin1String("green"))
        return TimingColour::Green;
    if (name == QLatin1String("red"))
        return TimingColour::Red;
    if (name == QLatin1String("yellow"))
        return TimingColour::Yellow;
    if (name == QLatin1String("aqua"))
        return TimingColour::Aqua;
    if (name == QLatin1String("purple"))
        return TimingColour::Purple;
    if (name == QLatin1String("gray"))
        return TimingColour::Gray;
    return TimingColour::White;
}

QString timingColourName(TimingColour c)
{
    switch (c) {
    case TimingColour::Green: return QStringLiteral("green");
    case TimingColour::Red: return QStringLiteral("red");
    case TimingColour::Yellow: return QStringLiteral("yellow");
    case TimingColour::Aqua: return QStringLiteral("aqua");
    case TimingColour::Purple: return QStringLiteral("purple");
    case TimingColour::Gray: return QStringLiteral("gray");
    case TimingColour::White: break;
    }
    return QStringLiteral("white");
}

double LapChartLine::value(int sector) const
{
    switch (sector) {
    case 0: return lapTime;
    case 1: return lapTimeS1;
    case 2: return lapTimeS2;
    case 3: return lapTimeS3;
    default: return 0;
    }
}

void LapChartLine::setValue(int sector, double v)
{
    switch (sector) {
    case 0: lapTime = v; break;
    case 1: lapTimeS1 = v; break;
    case 2: lapTimeS2 = v; break;
    case 3: lapTimeS3 = v; break;
    default: break;
    }
}

// ReadPBsFromGame is not read here: bLoadPBsFromGame_ stays false until updateOptions() is called.
// The clock and config are held by reference and pointer, so both must outlive the model.
LapChartModel::LapChartModel(const plat::Clock& clock, ConfigManager* config) : clock_(clock), config_(config)
{
    gapMode_ = readGapMode();
    for (int n = 1; n <= kPreparedLines; ++n)
        lineFor(n);
    const std::pair<LapChartLine*, const char*> bests[] = {{&sb_, "SB "}, {&pb_, "PB "}, {&tb_, "TB "}};
    int num = SB_LINE;
    for (const auto& [line, label] : bests) {
        line->num = num++;
        line->visible = true;
        line->cells[Cell::lapNum] = {QString::fromLatin1(label), TimingColour::Yellow};
    }
    // Drops what building the lines recorded, so the first takeChanges() does not report the 32
    // prepared lines.
    changes_ = {};
}

int LapChartModel::readGapMode() const
{
    if (!config_)
        return 0;
    const QJsonValue v = config_->getValue(QStringLiteral("ShowGapRelativeTo"), 0);
    const double d = v.toDouble(-1);
    // Anything that is not one of the four modes is kept as unknown (-1) and logged when used.
    return v.isDouble() && d >= 0 && d <= 3 && d == std::floor(d) ? int(d) : -1;
}

const LapChartLine* LapChartModel::line(int num) const
{
    if (num == SB_LINE)
        return &sb_;
    if (num == PB_LINE)
        return &pb_;
    if (num == TB_LINE)
        return &tb_;
    const auto it = timing_.find(num);
    return it == timing_.end() ? nullptr : &it->second;
}

LapChartLine* LapChartModel::find(int num)
{
    const auto it = timing_.find(num);
    return it == timing_.end() ? nullptr : &it->second;
}

// An existing line is returned untouched. A new one is reported whole: with nine cells, (1 << 9) -
// 1 = 511 sets a bit for each.
LapChartLine& LapChartModel::lineFor(int num)
{
    auto [it, made] = timing_.try_emplace(num);
    if (made) {
        it->second.num = num;
        it->second.cells[Cell::lapNum].text = QString::number(num);
        changes_.cells[num] |= (1u << LapChartLine::kCells) - 1;
        changes_.shown[num] = false;
    }
    return it->second;
}

void LapChartModel::setText(LapChartLine& line, int cell, const QString& text)
{
    LapChartCell& c = line.cells[size_t(cell)];
    if (c.text == text)
        return;
    c.text = text;
    changes_.cells[line.num] |= quint16(1u << cell);
}

void LapChartModel::setColour(LapChartLine& line, int cell, TimingColour colour)
{
    LapChartCell& c = line.cells[size_t(cell)];
    if (c.colour == colour)
        return;
    c.colour = colour;
    changes_.cells[line.num] |= quint16(1u << cell);
}

void LapChartModel::setAllColours(LapChartLine& line, TimingColour colour)
{
    for (int c = 0; c < LapChartLine::kCells; ++c)
        setColour(line, c, colour);
}

void LapChartModel::setVisible(LapChartLine& line, bool visible)
{
    if (line.visible == visible)
        return;
    line.visible = visible;
    changes_.shown[line.num] = visible;
}

LapChartModel::Changes LapChartModel::takeChanges()
{
    // The move copies the two flags and leaves the maps in an unspecified state, so the record is
    // cleared explicitly.
    Changes c = std::move(changes_);
    changes_ = {};
    return c;
}

void LapChartModel::detectSessionChange(const TelemetryRecord& t, bool& forced)
{
    const double race = t.raceState, session = t.sessionState;
    if (race == lastRaceState_ && session == lastSessionState_)
        return;
    // startsNewSession() needs both the old and the new states, so the stored pair is replaced
    // after this test; reset() leaves that pair alone.
    if (timing::startsNewSession(lastRaceState_, lastSessionState_, race, session)) {
        reset();
        sessionChangeInProgress_ = true;
        sessionChangeInProgressStarted_ = clock_.nowMs();
    }
    lastRaceState_ = race;
    lastSessionState_ = session;
    // The update in which a race is seen finished still records the last lap.
    forced = session == SESSION_RACE && race == RACESTATE_FINISHED;
}

void LapChartModel::settle(const TelemetryRecord& t)
{
    if (!sessionChangeInProgress_)
        return;
    // Capture happens once, in the update that ends the settle period. lastSessionState_ already
    // holds this record's session because detectSessionChange() ran first.
    if (timing::settleOver(sessionChangeInProgressStarted_, clock_.nowMs())) {
        sessionChangeInProgress_ = false;
        exp_.capture(lastSessionState_, t);
    }
    exp_.takeLimits(t);
}

void LapChartModel::update(const TelemetryRecord& t)
{
    bool forced = false;
    detectSessionChange(t, forced);

    // Records outside a not-started or running race are ignored, except the forced one in which a
    // race becomes finished, which still closes the last lap.
    if (!forced
        && ((t.raceState != RACESTATE_NOT_STARTED && t.raceState != RACESTATE_RACING)
            || t.sessionState == SESSION_INVALID))
        return;

    settle(t);

    const int lap = boundedLap(t.lap);
    if (lap <= 0)
        return;
    if (lap > maxLapNum_) {
        maxLapNum_ = lap;
        changes_.scrollLimit = true;
    }

    // Runs before a sector or lap is judged, so new times meet the bests of this car and track.
    // reset() empties the remembered names, which brings a reload here.
    if (t.trackName != lastTrackName_ || t.trackVar != lastTrackVar_ || t.carName != lastCarName_)
        loadPBTimes(t);

    const int sector = boundedSector(t.sector);
    if (sector != lastSectorNum_) {
        // A sector change at the very spot of the one before, after a real stretch of track,
        // is the game resetting the car (a stall or a restart to the pits): that sector is void.
        const ParticipantEntry* me = t.cars.find(t.carID);
        const double sample = me ? me->lapDist : 0;
        // With sector changes at 1200 and then 1850, a third at exactly 1850 is a stall, since
        // 1850 - 1200 is over 100. A player missing from the car list gives 0, which cannot match
        // because lastLapDist_ must be above 0.
        const bool stalled = prevLastLapDist_ > 0 && lastLapDist_ > 0 && sample == lastLapDist_
            && lastLapDist_ - prevLastLapDist_ > 100;
        prevLastLapDist_ = lastLapDist_;
        lastLapDist_ = sample;
        updatePreviousSector(t, lap, sector, stalled);
    }

    // Must follow updatePreviousSector(), which may have voided the lap or stored its third
    // sector; both affect what counts as a best here.
    if (lap != lastLapNum_ && lap > 1)
        updatePreviousLine(t, lap);

    if (t.numLaps > 0 && lap > t.numLaps)
        return;

    LapChartLine& line = lineFor(lap);
    setVisible(line, true);
    updateLine(t, line, sector);

    lastLapNum_ = lap;
    lastSectorNum_ = sector;
}

void LapChartModel::updatePreviousSector(const TelemetryRecord& t, int lap, int sector, bool forceInvalid)
{
    // Finds the sector just left: sector 2 on lap 5 gives sector 1 of lap 5, while sector 1 on lap
    // 5 gives sector 3 of lap 4. On lap 1 that would be lap 0, so nothing is closed.
    int prevSector = sector - 1;
    int prevLap = lap;
    if (prevSector < 1) {
        prevSector = 3;
        prevLap = lap - 1;
    }
    if (prevLap < 1)
        return;
    LapChartLine* line = find(prevLap);
    if (!line)
        return;

    // One void sector voids the whole lap, which keeps its times out of the purple marks and the
    // bests.
    if (forceInvalid && !line->invalid) {
        line->invalid = true;
        setAllColours(*line, TimingColour::Red);
    }

    double time = 0;
    switch (prevSector) {
    case 1: time = t.curS1; break;
    case 2: time = t.curS2; break;
    case 3: time = t.curS3; break;
    default: return;
    }
    line->setValue(prevSector, time);
    if (time < 0 || std::isnan(time))
        return;

    const int cell = LapChartLine::timeCell(prevSector);
    setText(*line, cell, timeText(time));
    setColour(*line, cell, line->invalid ? TimingColour::Red : TimingColour::Yellow);

    // A sector time of 0 is no time: as a mark nothing could ever beat it.
    if (!line->invalid && time > 0) {
        // The former holder loses its purple first. If lap 3 held 30.2 and lap 4 does 30.1, lap 3
        // goes back to yellow, or red if invalid. An equal time changes nothing, so the earlier
        // lap keeps the mark.
        Purple& p = purple_[size_t(prevSector)];
        if (time < p.time) {
            if (LapChartLine* old = p.lap != 0 ? find(p.lap) : nullptr)
                setColour(*old, cell, old->invalid ? TimingColour::Red : TimingColour::Yellow);
            p = {time, prevLap};
            setColour(*line, cell, TimingColour::Purple);
        }
        // Tested apart from the purple mark because tbBest_ can start from sectors loaded by
        // loadPBTimes(): this session's fastest sector may still not improve it.
        double& best = prevSector == 1 ? tbBest_.s1 : prevSector == 2 ? tbBest_.s2 : tbBest_.s3;
        if (best == 0 || time < best) {
            best = time;
            sumTheoreticalBest();
            updateBestStats();
            if (gapMode_ == 3)
                refreshAllGaps();
        }
    }
    calculateGap(*line, prevSector);
}

void LapChartModel::updatePreviousLine(const TelemetryRecord& t, int lap)
{
    LapChartLine* line = find(lap - 1);
    if (!line) {
        plat::log(QStringLiteral("[LapChart] no line for lap %1, skipped").arg(lap - 1));
        return;
    }
    if (t.curS3 > 0) {
        line->lapTimeS3 = t.curS3;
        setText(*line, Cell::s3Lap, timeText(t.curS3));
    }
    const double last = t.lastLap;
    if (!(last > 0))
        return;
    setText(*line, Cell::curLap, timeText(last));
    line->lapTime = last;

    if (!line->invalid) {
        Purple& p = purple_[0];
        if (last < p.time) {
            if (LapChartLine* old = p.lap != 0 ? find(p.lap) : nullptr) {
                setColour(*old, Cell::lapNum, TimingColour::White);
                setColour(*old, Cell::curLap, TimingColour::White);
            }
            p = {last, line->num};
            setColour(*line, Cell::lapNum, TimingColour::Purple);
            setColour(*line, Cell::curLap, TimingColour::Purple);
        }
        // Copies the sectors held in the line, so the third sector has to be stored above before
        // this point.
        const Best lapBest{last, line->lapTimeS1, line->lapTimeS2, line->lapTimeS3};
        if (sbBest_.lap == 0 || last < sbBest_.lap) {
            sbBest_ = lapBest;
            updateBestStats();
            if (gapMode_ == 1)
                refreshAllGaps();
        }
        // Tested apart from the session best, as pbBest_ may come from the store or the game: with
        // 90.2 loaded, a first lap of 90.8 is the session best but leaves this one alone.
        if (pbBest_.lap == 0 || last < pbBest_.lap) {
            pbBest_ = lapBest;
            // The store refuses a lap missing a sector or slower than its own; that is fine.
            if (validCarAndTrack_ && config_)
                config_->setPB(trackKey_, carName_, lapBest.lap, lapBest.s1, lapBest.s2, lapBest.s3);
            updateBestStats();
            if (gapMode_ == 2)
                refreshAllGaps();
        }
    }
    calculateGap(*line, 0);
}

void LapChartModel::updateLine(const TelemetryRecord& t, LapChartLine& line, int sector)
{
    setText(line, Cell::curLap, timeText(t.curTime));
    line.lapTime = t.curTime;

    const double running = sector == 1 ? t.curS1 : sector == 2 ? t.curS2 : sector == 3 ? t.curS3 : 0;
    if (sector >= 1 && sector <= 3 && running > 0) {
        line.setValue(sector, running);
        setText(line, LapChartLine::timeCell(sector), timeText(running));
    }

    // Colours are touched only when validity flips; recolouring in every update would wipe out the
    // yellow and purple of finished sectors.
    if (t.invalid != line.invalid) {
        line.invalid = t.invalid;
        setAllColours(line, t.invalid ? TimingColour::Red : TimingColour::White);
    }
}

// Compares the line's time with the reference of the current gap mode. A line without a time keeps
// its gap cell as it is; a reference that is not above 0 empties it.
void LapChartModel::calculateGap(LapChartLine& line, int sector)
{
    const double own = line.value(sector);
    if (!(own > 0))
        return;
    const int cell = LapChartLine::gapCell(sector);
    double ref = 0;
    switch (gapMode_) {
    case 0:
        if (line.num > 1) {
            const LapChartLine* before = find(line.num - 1);
            if (!before)
                return;
            ref = before->value(sector);
        }
        break;
    case 1: ref = sbBest_.value(sector); break;
    case 2: ref = pbBest_.value(sector); break;
    case 3: ref = tbBest_.value(sector); break;
    default:
        plat::log(QStringLiteral("unknown gap calculation mode!"));
        return;
    }
    if (!(ref > 0)) {
        setText(line, cell, QString());
    } else {
        // Rounded before limit and sign are tested: 59.9996 becomes 60 and is not shown, 0.0004
        // becomes 0 and shows as a green 0.000.
        const double d = roundedMs(own - ref);
        if (std::abs(d) < 60)
            updateGap(line, cell, d);
        else
            setText(line, cell, QString());
    }
    // Comes last so that it overrides the colour chosen by updateGap().
    if (line.invalid)
        setColour(line, cell, TimingColour::Red);
}

void LapChartModel::updateGap(LapChartLine& line, int cell, double d)
{
    // showBest() calls this directly, without the limit in calculateGap(). NaN fails the test too;
    // either way the cell stays as it was.
    if (!(std::abs(d) < 60))
        return;
    if (d > 0) {
        setText(line, cell, QString::asprintf("+%.3f", d));
        setColour(line, cell, TimingColour::Red);
    } else {
        setText(line, cell, QString::asprintf("%.3f", d));
        setColour(line, cell, TimingColour::Green);
    }
}

void LapChartModel::refreshAllGaps()
{
    // Over the lines that exist, never over the range of lap numbers.
    for (auto it = timing_.rbegin(); it != timing_.rend(); ++it) {
        LapChartLine& line = it->second;
        if (line.num > maxLapNum_)
            continue;
        for (int s = 0; s <= 3; ++s) {
            // On the newest lap an empty gap can mean a sector not yet closed; filling it would
            // compare a time that is still running.
            if (line.num == maxLapNum_ && line.cells[size_t(LapChartLine::gapCell(s))].text.isEmpty())
                continue;
            calculateGap(line, s);
        }
    }
}

void LapChartModel::sumTheoreticalBest()
{
    // Needs all three sectors: 30.1 + 30.2 without a third would pass for a lap of 60.3. Otherwise
    // lap keeps its value.
    if (tbBest_.s1 > 0 && tbBest_.s2 > 0 && tbBest_.s3 > 0)
        tbBest_.lap = tbBest_.s1 + tbBest_.s2 + tbBest_.s3;
}

void LapChartModel::showBest(LapChartLine& line, const Best& best)
{
    if (best.lap > 0) {
        for (int s = 0; s <= 3; ++s)
            setText(line, LapChartLine::timeCell(s), timeText(best.value(s)));
        if (tbBest_.lap > 0)
            for (int s = 0; s <= 3; ++s)
                updateGap(line, LapChartLine::gapCell(s), roundedMs(best.value(s) - tbBest_.value(s)));
    } else {
        for (int c = Cell::curLap; c < LapChartLine::kCells; ++c)
            setText(line, c, QString());
    }
}

// Rewrites all three lines whichever best changed, because the session and personal gaps are
// measured against the theoretical best. setText() drops the texts that stay the same.
void LapChartModel::updateBestStats()
{
    for (int s = 0; s <= 3; ++s) {
        const double v = tbBest_.value(s);
        setText(tb_, LapChartLine::timeCell(s), v > 0 ? timeText(v) : QString());
    }
    showBest(sb_, sbBest_);
    showBest(pb_, pbBest_);
}

void LapChartModel::loadPBTimes(const TelemetryRecord& t)
{
    lastTrackName_ = t.trackName;
    lastTrackVar_ = t.trackVar;
    lastCarName_ = t.carName;
    trackKey_ = QString::fromUtf8(t.trackName);
    if (!t.trackVar.isEmpty())
        trackKey_ += QLatin1Char('_') + QString::fromUtf8(t.trackVar);
    carName_ = QString::fromUtf8(t.carName);

    pbBest_ = {};
    tbBest_ = {};
    validCarAndTrack_ = !trackKey_.isEmpty() && !carName_.isEmpty();
    if (validCarAndTrack_ && config_) {
        const PersonalBestRecord rec = config_->getPB(trackKey_, carName_);
        if (rec.laptime > 0) {
            pbBest_ = {rec.laptime, rec.s1, rec.s2, rec.s3};
            tbBest_ = {0, rec.s1, rec.s2, rec.s3};
            sumTheoreticalBest();
        }
    }
    if (bLoadPBsFromGame_) {
        const Best game{t.pbLapTime, t.pbS1Time, t.pbS2Time, t.pbS3Time};
        // The game's lap is taken if it is faster or no other is known. Its sectors are judged one
        // by one below: a stored 30.4 gives way to 30.1 but not to 30.6.
        if (game.lap > 0 && std::isfinite(game.lap) && (pbBest_.lap == 0 || pbBest_.lap > game.lap)) {
            pbBest_ = game;
            if (validCarAndTrack_ && config_)
                config_->setPB(trackKey_, carName_, game.lap, game.s1, game.s2, game.s3);
        }
        double* tb[] = {&tbBest_.s1, &tbBest_.s2, &tbBest_.s3};
        for (int s = 1; s <= 3; ++s) {
            const double v = game.value(s);
            double& best = *tb[s - 1];
            if (v > 0 && std::isfinite(v) && (best == 0 || v < best))
                best = v;
        }
        sumTheoreticalBest();
    }
    updateBestStats();
}

void LapChartModel::reset()
{
    // Lines are hidden and emptied rather than erased, so pointers handed out by line() stay valid
    // and the lap number labels remain.
    for (auto& [num, line] : timing_) {
        setVisible(line, false);
        line.lapTime = line.lapTimeS1 = line.lapTimeS2 = line.lapTimeS3 = 0;
        for (int c = Cell::curLap; c < LapChartLine::kCells; ++c)
            setText(line, c, QString());
        setAllColours(line, TimingColour::White);
        line.invalid = false;
    }
    lastLapDist_ = prevLastLapDist_ = 0;
    sbBest_ = pbBest_ = tbBest_ = {};
    purple_.fill({});
    updateBestStats();
    // Keeps setPB() from being called with an empty key until loadPBTimes() has built it again.
    validCarAndTrack_ = false;
    lastTrackName_.clear();
    lastTrackVar_.clear();
    lastCarName_.clear();
    trackKey_.clear();
    carName_.clear();
    maxLapNum_ = lastLapNum_ = lastSectorNum_ = 0;
    changes_.reset = true;
}

void LapChartModel::updateOptions()
{
    const int mode = readGapMode();
    // A new mode applies at once, while ReadPBsFromGame is used in loadPBTimes() and so takes
    // effect at the next load.
    if (mode != gapMode_) {
        gapMode_ = mode;
        refreshAllGaps();
    }
    bLoadPBsFromGame_ = config_ && config_->getToggle(QStringLiteral("ReadPBsFromGame"));
}
