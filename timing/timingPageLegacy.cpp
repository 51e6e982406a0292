/*
 * Keeps a scrolling table of laps, sectors and gaps between a header with the running lap and a
 * footer with the best times. Each telemetry record passes validState first, which clears
 * everything when a session begins. processUpdate then closes a sector or lap once the next one
 * starts, stores its times in history_ and compares them with the bests. calculateGap works from
 * history_ and the stored bests alone, so all gaps can be redone when the reference changes.
 * Telemetry is followed from create to destroy; while hidden only the live texts are skipped.
 */
#include "timing/timingPageLegacy.h"

#include "app/ConfigManager.h"
#include "app/config.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "platform/Transitions.h"
#include "platform/core/Log.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/dataprocessor.h"

#include <QEasingCurve>
#include <cmath>
#include <stdexcept>

namespace {

QColor white() { return QColor::fromRgbF(1, 1, 1); }
QColor red() { return QColor::fromRgbF(0.78f, 0, 0); }
QColor darkRed() { return QColor::fromRgbF(0.58f, 0, 0); }
QColor green() { return QColor::fromRgbF(0.27f, 0.71f, 0.04f); }
QColor yellow() { return QColor::fromRgbF(0.98f, 0.94f, 0.2f); }
QColor purple() { return QColor::fromRgbF(1, 0, 1); }

const QString kFont = QStringLiteral("systemFontBold");

// Both helpers depend on time and gap cells alternating in the cell order, so that each item lies
// two cells after the one before.
int timeCell(int n) { return timingPageLegacy::LAPTIME + 2 * n; } // n 0 (lap) .. 3
int gapCell(int n) { return timingPageLegacy::LAPGAP + 2 * n; }

} // namespace

timingPageLegacy::timingPageLegacy(Shell& shell) : shell_(shell)
{
    if (!shell.assets || !shell.clock || !shell.timers)
        throw std::invalid_argument("The older timing page needs the shell's assets, clock and timers");
    // The page has its own transitions, so they end with it, and the scroll tween on lapLayer_ is
    // known only here.
    transitions_ = std::make_unique<plat::Transitions>(*shell.clock, *shell.timers);
}

timingPageLegacy::~timingPageLegacy()
{
    // The scene manager may free a scene without its destroy phase.
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
}

QString timingPageLegacy::msToTimeStr(double t)
{
    // -1 means no time. Other negative values skip the minute formatting and print as plain
    // seconds: -2.5 becomes "-2.500".
    if (t == -1 || !std::isfinite(t))
        return QStringLiteral("-:--.---");
    // Rounded to the millisecond before the minutes are split off, as everywhere in the app.
    if (t >= 0)
        return GLOBALFUNC_msToTimeStr(t, "%.3f");
    return QString::asprintf("%.3f", t);
}

timingPageLegacy::Row timingPageLegacy::makeRow(plat::Group* parent, double y)
{
    Row r;
    r.line = new plat::Image(*shell_.assets, QStringLiteral("timingLine.png"), 960, 5, parent);
    r.line->setPosition(0, y + kRowHeight / 2);
    for (int c = 0; c < kCells; ++c) {
        const bool gap = c == LAPGAP || c == S1GAP || c == S2GAP || c == S3GAP;
        // Texts are anchored at their right end, 8 units inside the column's right edge, so the
        // digits line up down the table.
        const double right = left_ + kColumnRight[size_t(c)] - 8;
        plat::Text* t = newText(shell_, {parent, QString(), right, y, 150, 0, kFont, gap ? 20.0 : 22.0,
                                         QStringLiteral("right")});
        t->setAnchorX(1);
        // The column's width less 8 units on each side, kept on the cell for setCellText. The
        // first column has no left neighbour, so its width counts from 0.
        t->setProperty("room", kColumnRight[size_t(c)] - (c == 0 ? 0 : kColumnRight[size_t(c - 1)]) - 16);
        r.cells[size_t(c)] = t;
    }
    // A new row starts hidden and empty; processUpdate shows its cells when the lap begins.
    resetTimingLap(r);
    return r;
}

void timingPageLegacy::create(const plat::SceneParams&)
{
    top_ = -shell_.HALF_HEIGHT;
    // The table is laid out for a width of 960 centred on the stage, so its left edge is fixed
    // instead of following HALF_WIDTH.
    left_ = -480;
    // The newest lap stands at the twentieth row, or at the last one above the footer on a
    // screen too short for twenty.
    const double room = 2 * shell_.HALF_HEIGHT - kBandHeight - (kFirstRowY - kRowHeight / 2);
    visibleRows_ = std::clamp(int(std::floor(room / kRowHeight)), 1, 20);
    maxLapNum_ = visibleRows_ == 20 ? 22 : visibleRows_;

    lapLayer_ = new plat::Group(view());
    footerLayer_ = new plat::Group(view());
    headerLayer_ = new plat::Group(view());

    auto* headerBand = new plat::Rect(std::max(960.0, 2 * shell_.HALF_WIDTH), kBandHeight, headerLayer_);
    headerBand->setPosition(0, top_ + kBandHeight / 2);
    headerBand->setFillColor(0, 0, 0);
    auto* header = new plat::Image(*shell_.assets, QStringLiteral("timingHeader.png"), 960, 96, headerLayer_);
    header->setPosition(0, top_ + kBandHeight / 2);
    lapNumText_ = newText(shell_, {headerLayer_, QString(), left_ + 14, top_ + 42, 0, 0, kFont, 26, QStringLiteral("left")});
    lapNumText_->setAnchorX(0);
    lapTimeText_ = newText(shell_, {headerLayer_, QString(), left_ + 212, top_ + 42, 0, 0, kFont, 26, QStringLiteral("left")});
    lapTimeText_->setAnchorX(0);
    for (plat::Text* t : {lapNumText_, lapTimeText_})
        t->setFillColor(green());
    cog_ = new plat::Image(*shell_.assets, QStringLiteral("cog.png"), 64, 64, headerLayer_);
    cog_->setPosition(shell_.HALF_WIDTH - 40, top_ + 33);

    // Rows are built ahead so that ordinary laps create nothing while driving; buildRowsUpTo adds
    // more when a lap exceeds them.
    for (int lap = 1; lap <= maxLapNum_; ++lap)
        rows_.push_back(makeRow(lapLayer_, top_ + kFirstRowY + kRowHeight * (lap - 1)));

    const double footerY = shell_.HALF_HEIGHT - kBandHeight / 2;
    auto* footerBand = new plat::Rect(std::max(960.0, 2 * shell_.HALF_WIDTH), kBandHeight, footerLayer_);
    footerBand->setPosition(0, footerY);
    footerBand->setFillColor(0, 0, 0);
    auto* footer = new plat::Image(*shell_.assets, QStringLiteral("timingFooter.png"), 960, 96, footerLayer_);
    footer->setPosition(0, footerY);
    for (int k = PB_Session; k <= PB_Theoretical; ++k) {
        // Counted from the footer's centre line: kind 2 sits on it, its neighbours one row height
        // above and below.
        Row r = makeRow(footerLayer_, footerY + kRowHeight * (k - 2));
        delete r.line; // the footer artwork rules its rows
        r.line = nullptr;
        bestRows_[size_t(k)] = r;
    }

    // Picks what calculateGap compares with: 0 the lap before, 1 the session best, 2 the personal
    // best, 3 the theoretical best. Without settings the member's initial value stays.
    if (shell_.CONFIGMGR)
        gapMode_ = shell_.CONFIGMGR->getValue(QStringLiteral("ShowGapRelativeTo"), 0).toInt();
    // Needs the header texts and rows made above, and has to run before the callback is added so
    // that the first record meets a clean state.
    resetTiming();
    if (shell_.DATA) {
        shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
        registered_ = true;
    }
    plat::log(QStringLiteral("[TIMING LEGACY]:create"));
}

void timingPageLegacy::willShow(const plat::SceneParams&)
{
    view()->setPos(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    sceneVisible_ = true;
}

void timingPageLegacy::didShow(const plat::SceneParams&)
{
    shell_.SetRuntimeTouchCallback([this](const plat::TouchEvent& e) { return runtimeTouchHandler(e); });
    if (shell_.input) {
        shell_.input->setTouchListener(cog_, [this](const plat::TouchEvent& e) { return onTouchHandler(e); });
        cogListening_ = true;
    }
}

void timingPageLegacy::willHide()
{
    shell_.SetRuntimeTouchCallback({});
    // cogListening_ ties the removal to a listener that didShow really set.
    if (shell_.input && cogListening_)
        shell_.input->setTouchListener(cog_, {});
    cogListening_ = false;
}

void timingPageLegacy::didHide() { sceneVisible_ = false; }

void timingPageLegacy::destroy()
{
    // Clearing registered_ afterwards keeps the destructor from removing the callback a second
    // time.
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
    registered_ = false;
    transitions_->cancelAll(lapLayer_);
    plat::log(QStringLiteral("[TIMING LEGACY]:destroy"));
}

void timingPageLegacy::overlayEnded(const QVariant&)
{
    if (!shell_.CONFIGMGR)
        return;
    // The options overlay may have changed the reference. The gaps are recomputed from history_
    // only if it did, so laps already driven switch over as well.
    const int mode = shell_.CONFIGMGR->getValue(QStringLiteral("ShowGapRelativeTo"), 0).toInt();
    if (mode != gapMode_) {
        gapMode_ = mode;
        refreshAllGaps();
    }
}

void timingPageLegacy::onDataCallback(const DataEvent& event)
{
    // An event without a record is ignored, as are types other than these two.
    const TelemetryRecord* t = event.record();
    if (!t)
        return;
    if (event.type == QLatin1String("DataUpdate"))
        processUpdate(*t);
    else if (event.type == QLatin1String("DataInit"))
        processInit(*t);
}

const timingPageLegacy::Row* timingPageLegacy::lapRow(int lap) const
{
    // Laps count from 1, rows from 0. Out of range gives null, which lets callers pass a best lap
    // number of -1 and skip the recolouring.
    return lap >= 1 && lap <= int(rows_.size()) ? &rows_[size_t(lap - 1)] : nullptr;
}

timingPageLegacy::LapRecord* timingPageLegacy::record(int lap)
{
    // Looks up without inserting, where history_[lap] would create an empty record for a lap never
    // driven.
    const auto it = history_.find(lap);
    return it == history_.end() ? nullptr : &it->second;
}

void timingPageLegacy::setCellText(plat::Text* cell, const QString& text)
{
    if (cell->text() == text)
        return;
    cell->setText(text);
    // The widest times (a sector over a minute, a gap of tens of seconds) fill their
    // columns: squeezed to keep 8 units clear on both sides.
    const double room = cell->property("room").toDouble();
    // Back to full width before measuring, so a squeeze from an earlier text does not linger. With
    // 84 units of room, a text 105 wide is scaled to 0.8.
    cell->setXScale(1);
    const double w = cell->textWidth();
    if (room > 0 && w > room)
        cell->setXScale(room / w);
}

void timingPageLegacy::setCell(plat::Text* cell, const QString& text, const QColor& colour)
{
    // Text and colour are each set only if they differ, because records repeat the same values
    // many times.
    if (cell->text() != text)
        setCellText(cell, text);
    if (cell->fillColor() != colour)
        cell->setFillColor(colour);
}

void timingPageLegacy::setRowColour(Row& r, const QColor& colour)
{
    for (plat::Text* c : r.cells)
        c->setFillColor(colour);
}

void timingPageLegacy::resetTimingLap(Row& r)
{
    for (int c = 0; c < kCells; ++c) {
        plat::Text* t = r.cells[size_t(c)];
        t->setVisible(false);
        setCellText(t, QString());
        // Lap number and lap time start white, all sector and gap cells green.
        t->setFillColor(c == LAPNUM || c == LAPTIME ? white() : green());
    }
}

bool timingPageLegacy::validState(const TelemetryRecord& t)
{
    const double race = t.raceState;
    const double session = t.sessionState;
    // Not a plain test: it also notices a new session and resets the table. An invalid session
    // clears nothing, so the old laps stay readable; when a valid one follows, even the same kind
    // as before, it differs from the stored invalid state and resets.
    if (race != lastRaceState_ || session != lastSessionState_) {
        const bool raceStarted = lastRaceState_ == RACESTATE_INVALID && race > RACESTATE_INVALID;
        const bool newSession = session != lastSessionState_ && session != SESSION_INVALID;
        if (raceStarted || newSession)
            resetTiming();
        // Stored after the comparison and reset, so each change is seen once.
        lastRaceState_ = race;
        lastSessionState_ = session;
    }
    // Both states must be valid before a caller may use the record's times.
    return race != RACESTATE_INVALID && session != SESSION_INVALID;
}

void timingPageLegacy::resetTiming()
{
    lapNumText_->setText(QString());
    lapTimeText_->setText(QString());
    history_.clear();
    for (Row& r : rows_)
        resetTimingLap(r);
    // -1 tells processUpdate that no lap was running, so the first record after a reset closes no
    // lap.
    lastTimingLap_ = -1;
    lastTimingSector_ = -1;
    lastS1_ = lastS2_ = -1;
    // 999 is the starting bar that the first valid lap or sector has to beat; -1 means no lap
    // holds the best yet.
    bestLap_ = 999;
    bestLapNum_ = -1;
    bestS_ = {999, 999, 999, 999};
    bestSLap_ = {-1, -1, -1, -1};
    sb_ = pb_ = tb_ = Best{};
    // Lets the next processInit read the stored best again, since track or car may have changed.
    pbLoaded_ = false;
}

QString timingPageLegacy::trackKey(const TelemetryRecord& t) const
{
    // Joins name and variation with an underscore, or uses the name alone. getPB and setPB must
    // both use this key, or a stored best would not be found again.
    QString key = QString::fromUtf8(t.trackName);
    if (!t.trackVar.isEmpty())
        key += QLatin1Char('_') + QString::fromUtf8(t.trackVar);
    return key;
}

void timingPageLegacy::showBestTimes(int which, double lap, double s1, double s2, double s3,
                                     std::optional<QColor> colour)
{
    Row& r = bestRows_[size_t(which)];
    const double v[] = {lap, s1, s2, s3};
    for (int n = 0; n < 4; ++n) {
        plat::Text* cell = r.cells[size_t(timeCell(n))];
        // Without a colour each cell keeps the one it has; only the text changes.
        setCell(cell, msToTimeStr(v[n]), colour.value_or(cell->fillColor()));
    }
}

void timingPageLegacy::processInit(const TelemetryRecord& t)
{
    // The stored best is read once per reset, at the first valid DataInit. validState runs before
    // the flag is tested, because it may clear the flag in the same call.
    if (!validState(t) || pbLoaded_)
        return;
    pbLoaded_ = true;
    if (shell_.CONFIGMGR) {
        const PersonalBestRecord stored =
            shell_.CONFIGMGR->getPB(trackKey(t), QString::fromUtf8(t.carName));
        // A lap time of 0 or less counts as nothing stored, and the footer rows then appear
        // without times.
        if (stored.laptime > 0) {
            showBestTimes(PB_Personal, stored.laptime, stored.s1, stored.s2, stored.s3, std::nullopt);
            // Until a better sector is driven, the theoretical best starts out as the stored lap.
            showBestTimes(PB_Theoretical, stored.laptime, stored.s1, stored.s2, stored.s3, std::nullopt);
            pb_ = Best{stored.laptime, {-1, stored.s1, stored.s2, stored.s3}};
            tb_ = pb_; // the stored lap, not the sum of its sectors
            updatePBGaps();
        }
    }
    for (int k = PB_Session; k <= PB_Theoretical; ++k)
        for (plat::Text* c : bestRows_[size_t(k)].cells)
            c->setVisible(true);
}

void timingPageLegacy::buildRowsUpTo(int lap)
{
    while (int(rows_.size()) < lap) {
        // Laps count from 1, so with 22 rows built the next is number 23, placed 22 row heights
        // below the first.
        const int n = int(rows_.size()) + 1;
        rows_.push_back(makeRow(lapLayer_, top_ + kFirstRowY + kRowHeight * (n - 1)));
    }
    const double offset = scrollOffsetFor(lap);
    // The table only ever scrolls further up. yScrollMin_ records the furthest offset and is also
    // the limit for dragging in runtimeTouchHandler, so it may only be set to a negative value.
    if (offset < 0 && offset < yScrollMin_) {
        yScrollMin_ = offset;
        // A scroll still running is stopped first, so that two tweens do not pull at the layer.
        transitions_->cancel(scrollTween_);
        plat::Tween move;
        move.to.y = offset;
        move.timeMs = 500;
        scrollTween_ = transitions_->to(lapLayer_, std::move(move));
    }
    maxLapNum_ = std::max(maxLapNum_, lap);
}

void timingPageLegacy::processUpdate(const TelemetryRecord& t)
{
    if (!validState(t))
        return;
    // The header needs updating only when it can be seen; the history further down is kept in
    // either case.
    if (sceneVisible_) {
        const bool racing = t.raceState == RACESTATE_RACING;
        const bool notStarted = t.raceState == RACESTATE_NOT_STARTED;
        if (racing && t.lap >= 0 && t.lap <= kMaxLap)
            lapNumText_->setText(QString::number(std::floor(t.lap), 'f', 0));
        else
            lapNumText_->setText(QStringLiteral("--"));
        const bool running = racing || notStarted;
        lapTimeText_->setText(running && t.curTime >= 0 ? msToTimeStr(t.curTime) : QStringLiteral("-:--.---"));
    }
    // The negated test turns away NaN along with 0 and below. The upper limit keeps a wild lap
    // number from building an endless run of rows.
    if (!(t.lap > 0) || t.lap > kMaxLap)
        return;
    const int lap = int(t.lap);
    if (lap > int(rows_.size()))
        buildRowsUpTo(lap);
    // Taken after buildRowsUpTo, because adding to rows_ may move its elements.
    Row& row = rows_[size_t(lap - 1)];

    LapRecord& rec = history_[lap];
    // invalid is empty on a lap's first record, so the row is painted once in any case and
    // afterwards only when validity changes. The whole row takes the colour, sectors already
    // coloured included.
    if (!rec.invalid || *rec.invalid != t.invalid) {
        rec.invalid = t.invalid;
        setRowColour(row, t.invalid ? red() : white());
    }

    if (lap != lastTimingLap_) {
        // A lap beyond the race distance, such as lap 11 of 10, keeps its row hidden, but its
        // start still closes the last real lap below.
        if (!(t.numLaps > 0 && lap > t.numLaps))
            for (plat::Text* c : row.cells)
                c->setVisible(true);
        setCellText(row.cells[LAPNUM], QString::number(lap));

        if (lastTimingLap_ > 0) {
            // The lap last seen, which need not be lap - 1 if records were missed. Its row exists,
            // because it was the current row then and rows are not removed.
            const int done = lastTimingLap_;
            LapRecord& prev = history_[done];
            Row& prevRow = rows_[size_t(done - 1)];
            bool noTime = false;
            double time = t.lastLap;
            if (t.lastLap == -1) {
                setCellText(prevRow.cells[LAPTIME], QStringLiteral("-:--:---"));
                // A lap without a time is marked invalid, which bars it from the bests, and stored
                // as 0, which calculateGap shows as a blank gap.
                prev.invalid = true;
                noTime = true;
                time = 0;
            } else {
                setCellText(prevRow.cells[LAPTIME], msToTimeStr(t.lastLap));
            }
            if (noTime || t.invalid)
                prevRow.cells[LAPTIME]->setFillColor(red());
            prev.lapTime = std::isfinite(time) ? time : 0;
            calculateGap(done, 0);

            const bool valid = !prev.invalid.value_or(false);
            // A lap without a time (0) is no best, however small.
            if (valid && prev.lapTime > 0 && prev.lapTime < bestLap_) {
                // Only one lap may be purple, so the former holder turns white first. For the
                // first best, bestLapNum_ is -1 and lapRow gives null.
                if (const Row* old = lapRow(bestLapNum_)) {
                    old->cells[LAPNUM]->setFillColor(white());
                    old->cells[LAPTIME]->setFillColor(white());
                }
                prevRow.cells[LAPNUM]->setFillColor(purple());
                prevRow.cells[LAPTIME]->setFillColor(purple());
                bestLap_ = prev.lapTime;
                bestLapNum_ = done;
            }
            // The third sector has no later sector to close it, so it is fixed here from the first
            // record of the next lap.
            if (t.curS3 > 0)
                finaliseSector(3, done, t.curS3);

            // Bests need a complete lap. If the page joined midway, lastS1_ or lastS2_ is still -1
            // and the lap is left out, although its times stay in the table.
            if (valid && lastS1_ > 0 && lastS2_ > 0 && t.curS3 > 0 && t.lastLap > 0) {
                const double lapTime = t.lastLap, s1 = lastS1_, s2 = lastS2_, s3 = t.curS3;
                if (sb_.lap <= 0 || lapTime < sb_.lap) {
                    showBestTimes(PB_Session, lapTime, s1, s2, s3, white());
                    sb_ = Best{lapTime, {-1, s1, s2, s3}};
                    updatePBGaps();
                    // The gaps in the table need redoing only when they are measured against the
                    // best that has just changed; modes 3 and 2 are handled the same way below.
                    if (gapMode_ == 1)
                        refreshAllGaps();
                }
                bool tbChanged = false;
                const double s[] = {0, s1, s2, s3};
                for (int n = 1; n <= 3; ++n) {
                    // Each sector improves on its own. With bests of 30, 40 and 35 and a lap of
                    // 31, 39 and 36, only the second changes, and the theoretical lap becomes 30 +
                    // 39 + 35 = 104.
                    if (tb_.s[size_t(n)] <= 0 || s[n] < tb_.s[size_t(n)]) {
                        tb_.s[size_t(n)] = s[n];
                        setCell(bestRows_[PB_Theoretical].cells[size_t(timeCell(n))], msToTimeStr(s[n]), purple());
                        tbChanged = true;
                    }
                }
                if (tbChanged) {
                    tb_.lap = tb_.s[1] + tb_.s[2] + tb_.s[3];
                    setCell(bestRows_[PB_Theoretical].cells[LAPTIME], msToTimeStr(tb_.lap), purple());
                    updatePBGaps();
                    if (gapMode_ == 3)
                        refreshAllGaps();
                }
                // The settings decide whether the lap is a new personal best; the footer and pb_
                // follow only when setPB returns true.
                if (!t.trackName.isEmpty() && !t.carName.isEmpty() && shell_.CONFIGMGR
                    && shell_.CONFIGMGR->setPB(trackKey(t), QString::fromUtf8(t.carName), lapTime, s1, s2, s3)) {
                    showBestTimes(PB_Personal, lapTime, s1, s2, s3, green());
                    pb_ = Best{lapTime, {-1, s1, s2, s3}};
                    updatePBGaps();
                    if (gapMode_ == 2)
                        refreshAllGaps();
                }
            }
        }
        // Cleared only after the finished lap has used them, and before the sector tests below,
        // which then start afresh for the new lap.
        lastS1_ = lastS2_ = -1;
        lastTimingSector_ = -1;
        lastTimingLap_ = lap;
    }

    if (sceneVisible_) {
        // Running times overwrite the current lap's cells on each record; the final values are
        // written when the sector or lap is closed.
        setCellText(row.cells[LAPTIME], msToTimeStr(t.curTime));
        if (t.sector == SECTOR_SECTOR1 && t.curS1 > 0)
            setCellText(row.cells[S1TIME], msToTimeStr(t.curS1));
        else if (t.sector == SECTOR_SECTOR2 && t.curS2 > 0)
            setCellText(row.cells[S2TIME], msToTimeStr(t.curS2));
        else if (t.sector == SECTOR_SECTOR3 && t.curS3 > 0)
            setCellText(row.cells[S3TIME], msToTimeStr(t.curS3));
    }

    // A sector is closed by the first record of the next one that carries its time.
    // lastTimingSector_ lets this happen once per lap; if the time is still 0, a later record gets
    // another try.
    if (t.sector == SECTOR_SECTOR2 && t.curS1 > 0 && lastTimingSector_ != 2) {
        lastTimingSector_ = 2;
        lastS1_ = t.curS1;
        finaliseSector(1, lap, t.curS1);
    } else if (t.sector == SECTOR_SECTOR3 && t.curS2 > 0 && lastTimingSector_ != 3) {
        lastTimingSector_ = 3;
        lastS2_ = t.curS2;
        finaliseSector(2, lap, t.curS2);
    }
}

void timingPageLegacy::finaliseSector(int n, int lap, double t)
{
    Row* row = lap >= 1 && lap <= int(rows_.size()) ? &rows_[size_t(lap - 1)] : nullptr;
    if (!row || n < 1 || n > 3)
        return;
    LapRecord& rec = history_[lap];
    plat::Text* cell = row->cells[size_t(timeCell(n))];
    setCellText(cell, msToTimeStr(t));
    // On an invalid lap the time is still written, stored and given a gap, but it keeps the row's
    // colour and cannot become a best.
    if (!rec.invalid.value_or(false)) {
        cell->setFillColor(yellow());
        if (t < bestS_[size_t(n)]) {
            // The old holder turns yellow before the new one turns purple. In this order a sector
            // that beats its own earlier time in the same lap still ends purple.
            if (const Row* old = lapRow(bestSLap_[size_t(n)]))
                old->cells[size_t(timeCell(n))]->setFillColor(yellow());
            bestS_[size_t(n)] = t;
            bestSLap_[size_t(n)] = lap;
            cell->setFillColor(purple());
        }
    }
    rec.sector[size_t(n)] = t;
    calculateGap(lap, n);
}

void timingPageLegacy::updateGap(plat::Text* cell, double g)
{
    // Leaves the cell as it was for a gap of 60 or more and for NaN, which fails the comparison.
    // Callers that need a blank cell must clear it themselves.
    if (!(std::abs(g) < 60))
        return;
    if (g > 0)
        setCell(cell, QString::asprintf("+%.3f", g), red());
    else
        setCell(cell, QString::asprintf("%.3f", g == 0 ? 0.0 : g), green());
}

void timingPageLegacy::calculateGap(int lap, int item)
{
    const LapRecord* own = record(lap);
    // Item 0 is the whole lap, 1 to 3 the sectors. A lap without a record counts as 0, which means
    // no time.
    const double ownTime = own ? (item == 0 ? own->lapTime : own->sector[size_t(item)]) : 0;
    const bool invalid = own && own->invalid.value_or(false);

    double ref = 0;
    switch (gapMode_) {
    case 0:
        // The first lap has nothing before it, so ref stays 0 and its gap comes out blank.
        if (const LapRecord* before = record(lap - 1))
            ref = item == 0 ? before->lapTime : before->sector[size_t(item)];
        break;
    case 1: ref = item == 0 ? sb_.lap : sb_.s[size_t(item)]; break;
    case 2: ref = item == 0 ? pb_.lap : pb_.s[size_t(item)]; break;
    case 3: ref = item == 0 ? tb_.lap : tb_.s[size_t(item)]; break;
    default: plat::log(QStringLiteral("unknown gap calculation mode!")); return;
    }
    const Row* row = lapRow(lap);
    if (!row)
        return;
    plat::Text* cell = row->cells[size_t(gapCell(item))];
    // Without both times the gap is blanked, so a value computed against an earlier reference does
    // not remain.
    if (!(ownTime > 0) || !(ref > 0)) {
        setCellText(cell, QString());
        return;
    }
    const double d = ownTime - ref;
    // 92.5 against 91.2 shows "+1.300" in red. A difference of 75 has to be cleared here, because
    // updateGap would leave the old text standing.
    if (std::abs(d) < 60)
        updateGap(cell, d);
    else
        setCellText(cell, QString());
    // Comes last, since updateGap has just set red or green.
    if (invalid)
        cell->setFillColor(darkRed());
}

void timingPageLegacy::refreshAllGaps()
{
    // Runs one past the last lap seen; a lap without a row or record is handled in calculateGap.
    // After a reset lastTimingLap_ is -1 and the loop does nothing.
    for (int lap = 1; lap <= lastTimingLap_ + 1; ++lap)
        for (int item = 0; item <= 3; ++item)
            calculateGap(lap, item);
}

void timingPageLegacy::updatePBGaps()
{
    // Each footer row is compared with the next better reference: session with personal, personal
    // with theoretical. Only the sectors get a gap, and both laps must be known.
    if (sb_.lap > 0 && pb_.lap > 0)
        for (int n = 1; n <= 3; ++n)
            updateGap(bestRows_[PB_Session].cells[size_t(gapCell(n))], sb_.s[size_t(n)] - pb_.s[size_t(n)]);
    if (pb_.lap > 0 && tb_.lap > 0)
        for (int n = 1; n <= 3; ++n)
            updateGap(bestRows_[PB_Personal].cells[size_t(gapCell(n))], pb_.s[size_t(n)] - tb_.s[size_t(n)]);
}

bool timingPageLegacy::onTouchHandler(const plat::TouchEvent& event)
{
    // Opens the options as soon as the cog is pressed; the touch is taken in every phase.
    if (event.phase == QLatin1String("began") && view()) {
        plat::log(QStringLiteral("[TIMING LEGACY] options"));
        if (plat::SceneManager* m = shell_.scenes)
            m->showOverlay(QStringLiteral("optionsPage"), {{QStringLiteral("page"), PAGE_TIMING}});
    }
    return true;
}

bool timingPageLegacy::runtimeTouchHandler(const plat::TouchEvent& e)
{
    // One finger is followed at a time. An event from another ends the drag, and the first
    // finger's further moves are then refused until a new touch begins.
    if (trackedTouch_ != -1 && e.id != trackedTouch_) {
        trackedTouch_ = -1;
        return true;
    }
    const bool began = e.phase == QLatin1String("began");
    if (!began && trackedTouch_ == -1)
        return false;
    if (began) {
        trackedTouch_ = e.id;
        touchState_ = 1;
        lastTouchY_ = e.y;
        return true;
    }
    if (e.phase == QLatin1String("moved")) {
        // State 1 is a press, 2 a drag. The finger must be 20 units from where it started, for
        // example 12 across and 16 down, so a slightly unsteady tap does not scroll.
        if (touchState_ == 1 && std::hypot(e.x - e.xStart, e.y - e.yStart) >= 20)
            touchState_ = 2;
        if (touchState_ == 2) {
            // The finger takes over from an automatic scroll. The layer stays between the lowest
            // offset reached and 0, where the first lap is at the top.
            transitions_->cancel(scrollTween_);
            lapLayer_->setY(std::clamp(lapLayer_->y() + (e.y - lastTouchY_), yScrollMin_, 0.0));
        }
        // Kept up to date before the drag starts too, so the table does not jump by 20 units when
        // the threshold is crossed.
        lastTouchY_ = e.y;
        return true;
    }
    if (e.phase == QLatin1String("ended")) {
        trackedTouch_ = -1;
        // A tap is handed on by returning false; the end of a drag is kept.
        return touchState_ != 1;
    }
    return true;
}
