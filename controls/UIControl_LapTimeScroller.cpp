/*
 * Turns a stream of telemetry records into a running lap line with a list of earlier laps below
 * it. rows_ finds a row by its lap number and lapList_ keeps the order in which laps arrived, so
 * the two must change together. update() first puts in the previous lap's official time, then
 * either starts a row for an unseen lap or refreshes the existing one. The current lap's row stays
 * hidden until the next lap begins, because the top line already shows it.
 */
#include "controls/UIControl_LapTimeScroller.h"

#include "app/Shell.h"
#include "app/config.h"
#include "controls/CarStatusCommon.h"
#include "controls/Font.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

QColor topYellow() { return plat::rgba(0.98, 0.94, 0.2); }
QColor white() { return plat::rgba(1, 1, 1); }
QColor lightRed() { return plat::rgba(1, 0.2, 0.2); }

constexpr double kLapRightEdge = -46, kLapBox = 64;
constexpr double kTimeRightEdge = 74, kTimeBox = 170;
// What the places hold: three-digit laps, times up to 99:59.999.
constexpr int kLapChars = 3;
constexpr int kTimeChars = 9;

QString lapText(double n) { return carstatus::boundedText(n, kLapChars, kLapChars).value_or(QStringLiteral("--")); }

QString timeText(double t)
{
    const QString s = GLOBALFUNC_msToTimeStr(t);
    // 99:59.999 has nine characters and still fits; 100:00.000 has ten and becomes "--".
    return s.size() > kTimeChars ? QStringLiteral("--") : s;
}

// A time narrowed, when it must be, to keep a gap of about two word spaces to its lap number
// (a ten-minute time would run into it; ink is about 0.72 of the font size high).
void setTime(plat::Text* t, const QString& s)
{
    t->setText(s);
    // For the 24 point top line this is 74 + 46 - 12.96 = 107.04, for the 22 point rows 108.12.
    const double room = kTimeRightEdge - kLapRightEdge - 0.75 * 0.72 * t->fontSize();
    const double w = t->textWidth();
    // A width of 120 in the top line gives a scale of 107.04 / 120, about 0.89. A text that fits
    // sets the scale back to 1, undoing an earlier narrowing, and the test for w > 0 keeps an
    // empty text out of the division.
    t->setXScale(w > room && w > 0 ? room / w : 1);
}

} // namespace

UIControl_LapTimeScroller::UIControl_LapTimeScroller(Shell& shell, plat::Group* parentLayer, double baseX,
                                                     double baseY, double baseWidth, double baseHeight)
    : plat::Group(carstatus::requireLayer(parentLayer)), shell_(shell), fontNumeric_(shell.FONT_NUMERIC),
      fontLapTimes_(shell.FONT_LAPTIMES), baseX_(baseX), baseY_(baseY), maxLines_(linesFor(baseHeight))
{
    (void)baseWidth;
    // Checked before the next statement dereferences both pointers.
    if (!shell.clock || !shell.timers)
        throw std::invalid_argument("The lap time scroller needs the app clock and timers");
    transitions_ = std::make_unique<plat::Transitions>(*shell.clock, *shell.timers);

    curLapStr_ = makeText(fontNumeric_, 24, kLapBox, baseX + kLapRightEdge, baseY - 4, this);
    curTimeStr_ = makeText(fontLapTimes_, 24, kTimeBox, baseX + kTimeRightEdge, baseY - 4, this);
    setTopColour(topYellow());
}

int UIControl_LapTimeScroller::linesFor(double baseHeight)
{
    // One line height is set aside for the top line: a height of 150 gives floor(122 / 28) = 4
    // lines. The negated test below also sends NaN to 1.
    const double lines = std::floor((baseHeight - kLapLineHeight) / kLapLineHeight);
    // A huge or broken height must not make a huge line count.
    if (!(lines >= 1))
        return 1;
    // The limit is applied before the cast, as converting an out-of-range double to int is
    // undefined. With 255 lines and a full list of 256 rows, cut in update() is 1, so the row due
    // to fade still exists.
    return int(std::min(lines, double(kMaxRows - 1)));
}

plat::Text* UIControl_LapTimeScroller::makeText(const QString& font, double size, double boxWidth,
                                                double rightEdge, double y, plat::Group* parent)
{
    // Right-aligned in a box whose right edge is at rightEdge.
    plat::Text* t = newText(shell_, {parent, QString(), rightEdge, y, boxWidth, 0, font, size, QStringLiteral("right")});
    t->setAnchorX(1);
    return t;
}

void UIControl_LapTimeScroller::setTopColour(const QColor& c)
{
    curLapStr_->setFillColor(c);
    curTimeStr_->setFillColor(c);
}

// The pointer leads into the map and holds until that row is dropped or reset() is called.
const UIControl_LapTimeScroller::Row* UIControl_LapTimeScroller::row(double lap) const
{
    const auto it = rows_.find(lap);
    return it == rows_.end() ? nullptr : &it->second;
}

void UIControl_LapTimeScroller::update(const TelemetryRecord& telemetry)
{
    const double n = telemetry.lap;
    const double t = telemetry.curTime;
    const double L = telemetry.lastLap;
    // The negated comparison also turns away NaN, which would break the ordering of the map's
    // keys.
    if (!(n > 0) || !std::isfinite(n))
        return;

    // The previous lap's official time, once a positive one arrives during the new lap.
    // Times that are not numbers leave the texts as they are.
    if (n > 1 && n != lastCorrectedLap_ && L > 0 && std::isfinite(L)) {
        // Set even when no row for n - 1 is found, so the correction is tried once per lap number.
        lastCorrectedLap_ = n;
        const auto prev = rows_.find(n - 1);
        if (prev != rows_.end()) {
            const QString official = timeText(L);
            setTime(prev->second.lapTimeStr, official);
            // While the lap is running, the code below overwrites this in the same call. It stays
            // on the top line when the next check returns early, which is why the correction has
            // to come before that check.
            setTime(curTimeStr_, official);
        }
    }

    if (!std::isfinite(t) || t < 0 || !(telemetry.raceState == RACESTATE_NOT_STARTED || telemetry.raceState == RACESTATE_RACING))
        return;
    const QString s = timeText(t);

    const auto it = rows_.find(n);
    if (it == rows_.end()) {
        // A new lap: the oldest shown line fades, the others move down one line.
        const int m = int(lapList_.size());
        const int cut = m - maxLines_;
        for (int i = std::max(1, cut); i <= m; ++i) {
            Row& r = rows_.at(lapList_[i - 1]);
            if (i == cut) {
                transitions_->cancel(r.fade);
                plat::Tween fade;
                fade.to.alpha = 0;
                fade.timeMs = kFadeMs;
                r.fade = transitions_->to(r.line, std::move(fade));
                continue;
            }
            // The row of the lap just finished shows for the first time here. A row that had faded
            // can also come back into range once setBaseHeight() has raised maxLines_, so its fade
            // is cancelled and its alpha restored.
            transitions_->cancel(r.fade);
            r.fade = 0;
            r.line->setAlpha(1);
            r.line->setVisible(true);
            if (!r.invalid) {
                r.lapNumStr->setFillColor(white());
                r.lapTimeStr->setFillColor(white());
            }
            r.line->setY(lineY(m - i + 1));
        }

        Row r;
        r.line = new plat::Group(this);
        r.line->setPosition(0, lineY(1));
        r.line->setVisible(false);
        r.lapNumStr = makeText(fontNumeric_, 22, kLapBox, baseX_ + kLapRightEdge, 0, r.line);
        r.lapTimeStr = makeText(fontLapTimes_, 22, kTimeBox, baseX_ + kTimeRightEdge, 0, r.line);
        r.lapNumStr->setText(lapText(n));
        setTime(r.lapTimeStr, s);
        r.lapNumStr->setFillColor(topYellow());
        r.lapTimeStr->setFillColor(topYellow());
        rows_.emplace(n, r);

        setTopColour(topYellow());
        curLapStr_->setText(lapText(n));
        setTime(curTimeStr_, s);
        lapList_.push_back(n);
        if (int(lapList_.size()) > kMaxRows)
            dropOldestRow();
        // An invalid flag on a lap's first record is not looked at here; the next update for that
        // lap picks it up.
        return;
    }

    Row& r = it->second;
    setTime(curTimeStr_, s);
    // The hidden row follows the running time, so it has a last value to show if no official time
    // arrives.
    setTime(r.lapTimeStr, s);
    if (telemetry.invalid && !r.invalid) {
        r.invalid = true;
        r.lapNumStr->setFillColor(plat::rgba(1, 0, 0));
        r.lapTimeStr->setFillColor(plat::rgba(1, 0, 0));
        setTopColour(lightRed());
    } else if (!telemetry.invalid && r.invalid) {
        r.invalid = false;
        r.lapNumStr->setFillColor(white());
        r.lapTimeStr->setFillColor(white());
        setTopColour(topYellow());
    }
}

void UIControl_LapTimeScroller::dropOldestRow()
{
    const double lap = lapList_.front();
    lapList_.erase(lapList_.begin());
    const auto it = rows_.find(lap);
    if (it == rows_.end())
        return;
    // The fade acts on the group, so it is cancelled before the group is deleted. The two texts
    // are children of the group and are not deleted separately.
    transitions_->cancel(it->second.fade);
    delete it->second.line;
    rows_.erase(it);
}

void UIControl_LapTimeScroller::setBaseHeight(double newHeight) { maxLines_ = linesFor(newHeight); }

void UIControl_LapTimeScroller::reset()
{
    curLapStr_->setText(QString());
    curTimeStr_->setText(QString());
    for (auto& [lap, r] : rows_) {
        transitions_->cancel(r.fade);
        delete r.line;
    }
    rows_.clear();
    lapList_.clear();
    // Without this, a new session that reached the same lap number would skip its correction.
    lastCorrectedLap_ = 0;
}
