// The race page following the telemetry: the state watch, the fuel panel, gaps, driving
// readouts, shift lights, flag and clock, and the car's condition.
#include "pages/racePage.h"

#include "controls/UIControl_Bar.h"
#include "controls/UIControl_Brakes.h"
#include "controls/UIControl_LapTimeScroller.h"
#include "controls/UIControl_Suspension.h"
#include "controls/UIControl_TireAndBrake.h"
#include "controls/UIControl_Tires.h"
#include "platform/Display.h"
#include "platform/Transitions.h"
#include "platform/core/Log.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>

namespace {

// The raw number follows the name, so a code outside the table can still be read in the log: race
// state 2 gives "RACESTATE_RACING (2)", 9 gives "RACESTATE_UNKNOWN (9)". NaN fails both range
// comparisons and never reaches the array index.
QString stateName(const char* const* names, int count, const char* prefix, double v)
{
    const QString number = QStringLiteral(" (%1)").arg(DashboardFrame::numberText(v));
    if (v >= 0 && v < count && std::floor(v) == v)
        return QLatin1String(prefix) + QLatin1String(names[int(v)]) + number;
    return QLatin1String(prefix) + QStringLiteral("UNKNOWN") + number;
}

// The position in each table is the telemetry code itself, so entries cannot be sorted or dropped.
// validState passes the length as a literal 7, which has to change together with the table.
const char* const kRaceStates[] = {"INVALID", "NOT_STARTED", "RACING", "FINISHED", "DISQUALIFIED", "RETIRED", "DNF"};
const char* const kSessions[] = {"INVALID", "PRACTICE", "TEST", "QUALIFY", "FORMATION_LAP", "RACE", "TIME_ATTACK"};
const char* const kGameStates[] = {"EXITED",       "FRONT_END",          "INGAME_PLAYING", "INGAME_PAUSED",
                                   "INGAME_RESTARTING", "INGAME_REPLAY", "FRONT_END_REPLAY"};

// Flag codes 1..7 pick a sheet frame; anything else (8 and up, fractions, NaN) is no flag.
double flagCode(double flag) { return flag >= 1 && flag <= 7 && std::floor(flag) == flag ? flag : 0; }

void setText(plat::DisplayObject* o, const QString& text)
{
    if (auto* t = qobject_cast<plat::Text*>(o); t && t->text() != text)
        t->setText(text);
}

} // namespace

// Does more than answer: it logs changed states, resets the fuel statistics and the lap list for a
// new race, and sets the lap list's base height.
bool racePage::validState(const TelemetryRecord& t)
{
    const double oldRace = lastRaceState(), oldSession = lastSessionState();
    if (t.raceState != oldRace || t.sessionState != oldSession || t.gameState != lastGameState_) {
        lastGameState_ = t.gameState;
        plat::log(QStringLiteral("[RACEPAGE] ") + stateName(kRaceStates, 7, "RACESTATE_", t.raceState)
                  + QStringLiteral(", ") + stateName(kSessions, 7, "SESSION_", t.sessionState) + QStringLiteral(", ")
                  + stateName(kGameStates, 7, "GAME_", t.gameState));
    }
    if (t.raceState != oldRace || t.sessionState != oldSession) {
        // A race state leaving 0 for a positive one, or a session changing to another non-zero
        // one, starts afresh. Going from race state 1 to 2 within the same session keeps the
        // statistics.
        const bool newRace = (t.raceState != oldRace && t.raceState > 0 && oldRace == 0)
                          || (t.sessionState != oldSession && t.sessionState != 0);
        if (newRace) {
            fuel_.newRaceReset();
            showFuelTexts();
            scroller_->reset();
        }
        takeRaceState(t); // shows the gap block in a race, hides it otherwise
        // In a race the base height is 120 units plus the board's raise smaller, which leaves room
        // for the gap block; in other sessions that room is free.
        scroller_->setBaseHeight(t.sessionState == SESSION_RACE ? 100 - shell().STAGE_TOP - boardRaise_
                                                                : 220 - shell().STAGE_TOP);
    }
    // Finished, retired and the other states stop here, after the bookkeeping above, so the
    // driving readouts keep their last values.
    if (t.raceState != RACESTATE_NOT_STARTED && t.raceState != RACESTATE_RACING)
        return false;
    return t.sessionState != SESSION_INVALID && t.lap > 0;
}

void racePage::processInit(TelemetryRecord& t)
{
    if (disabled())
        return;
    // processUpdate writes the position only in a race, so a place left from an earlier race is
    // cleared here for these sessions.
    const double s = t.sessionState;
    if (s == SESSION_INVALID || s == SESSION_PRACTICE || s == SESSION_TEST || s == SESSION_QUALIFY
        || s == SESSION_TIME_ATTACK)
        setText(element(QStringLiteral("position")), QStringLiteral("--"));
}

void racePage::processUpdate(TelemetryRecord& t)
{
    if (disabled())
        return;
    // Taken once and ahead of the state gate: the clock keeps running outside a race, and the car
    // widgets further down share the same answer.
    const bool ticked = tick();
    if (ticked && showClock_) {
        const QTime now = localTime_();
        if (clock24_) {
            clock_->setText(now.toString(QStringLiteral("HH:mm")));
        } else {
            // Hours 0 and 12 both show as 12: 00:05 becomes "12:05 AM" and 13:07 becomes "01:07
            // PM".
            const int h12 = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
            clock_->setText(QString::asprintf("%02d:%02d %s", h12, now.minute(), now.hour() < 12 ? "AM" : "PM"));
        }
    }
    if (!validState(t))
        return;

    if (fuel_.processUpdate_Fuel(t))
        scroller_->update(t);
    showFuelTexts();

    // The scale is measured from the gap text, so it has to follow the refresh.
    if (refreshGapBlock(t))
        setGapScale(t);

    setText(element(QStringLiteral("tempAmb")), numberText(std::floor(t.tempAmb)) + shell().degreeSymbol);
    setText(element(QStringLiteral("tempTrk")), numberText(std::floor(t.tempTrk)) + shell().degreeSymbol);

    setText(element(QStringLiteral("speed")), numberText(t.speed));
    if (rpmShown_)
        setText(element(QStringLiteral("rpm")), numberText(t.rpm));
    setText(element(QStringLiteral("gear")), gearText(t.gear));

    setText(element(QStringLiteral("lap")), numberText(t.lap));
    if (t.sessionState == SESSION_RACE)
        setText(element(QStringLiteral("position")), t.pos > 0 ? numberText(t.pos) : QStringLiteral("--"));

    const double pedals[] = {t.throttle, t.brake, t.clutch};
    for (int i = 0; i < 3; ++i) {
        setText(pedalTexts_[size_t(i)], numberText(pedals[i]));
        // The bar is bounded: a garbled 1e7 must not make an image millions of units tall.
        const double v = std::isfinite(pedals[i]) ? std::clamp(pedals[i], 0.0, 100.0) : 0;
        // The added unit keeps a released pedal's bar visible: 0 gives a height of 1, 50 gives 41
        // and 100 gives 81.
        const double h = std::floor(v / 100 * kPedalBarScale + 1);
        if (pedalBars_[size_t(i)]->height() != h)
            pedalBars_[size_t(i)]->setSize(32, h);
    }

    updateShiftLights(t);
    updateFlag(t.flag);

    // No car data yet: the car's condition keeps what it showed.
    if (t.oilKPA == 0 && t.flTemp == 0)
        return;

    setSqueezed(elementAs<plat::Text>(QStringLiteral("oilTemp")), numberText(t.oilTemp) + tempSymbol(), kEngineTempWidth);
    setSqueezed(elementAs<plat::Text>(QStringLiteral("waterTemp")), numberText(t.waterTemp) + tempSymbol(),
                kEngineTempWidth);
    // The corner panels get each record with the tick beside it. Of the diagrams only the brakes
    // follow each record, while tyres and suspension wait for a tick.
    if (bLegacyLayout_) {
        for (UIControl_TireAndBrake* c : corners_)
            c->update(t, ticked);
    } else {
        if (ticked) {
            tires_->update(t);
            suspension_->update(t);
        }
        brakes_->update(t);
    }
    aeroBar_->update(t.dmgAero);
    engineBar_->update(t.dmgEngine);
}

void racePage::setGapScale(const TelemetryRecord& t)
{
    // Both gaps take their scale from the larger one, so a gap of 30 ahead and 700 behind starts
    // both at 0.75.
    const double widest = std::max(t.deltaAhead, t.deltaBehind);
    const double scale = widest > 600 ? 0.75 : widest > 60 ? 0.85 : 1;
    // The ahead gap stands on the race board: a long one is narrowed further to keep off its
    // left edge ("-59:59.999" at 0.75 would reach past it).
    const double aheadWidth = gapTexts_.aheadGap->textWidth();
    // A text 250 wide at 0.75 would take 187.5, more than the 174 available, so it gets 174 / 250
    // = 0.696.
    gapTexts_.aheadGap->setXScale(aheadWidth * scale > kAheadGapWidth ? kAheadGapWidth / aheadWidth : scale);
    gapTexts_.behindGap->setXScale(scale);
}

// The lights close in from both ends, one pair a step of 3.4 % of the rev limit.
void racePage::updateShiftLights(const TelemetryRecord& t)
{
    ShiftStrip* strip = shiftStrip();
    if (!strip->active(t))
        return;
    // With a limit of 8100 the step is 275: green lights from 7000, the outer yellow from 7275,
    // the inner yellow from 7550 and red from 7825.
    const double step = std::floor(t.maxRPM * 0.034);
    const double rpm = t.rpm;
    using C = ShiftStrip::Colour;
    const struct {
        int a, b;
        double steps;
        C colour;
    } pairs[] = {{0, 6, 4, C::Green}, {1, 5, 3, C::Yellow}, {2, 4, 2, C::Yellow}, {3, 3, 1, C::Red}};
    for (const auto& p : pairs) {
        // Each pair is decided afresh from the current revs, so lights also go out as the revs
        // fall.
        const std::optional<C> lit = rpm >= t.maxRPM - p.steps * step ? std::optional<C>(p.colour) : std::nullopt;
        strip->set(p.a, lit);
        strip->set(p.b, lit);
    }
}

void racePage::updateFlag(double rawFlag)
{
    const double flag = flagCode(rawFlag);
    if (flag == lastFlag_)
        return;
    if (flag > 0) {
        flag_->setFrame(int(flag));
        // A flag already shown or fading in just changes its frame. One that is fading out is
        // still visible, so without the second test it would vanish when that fade completes.
        if (!flag_->isVisibleTo(layer()) || flagFadingOut_) {
            stopFades();
            flagFadingOut_ = false;
            flag_->setAlpha(0);
            flag_->setVisible(true);
            plat::Tween in;
            in.to.alpha = 1;
            in.timeMs = kFlagFadeMs;
            flagTween_ = transitions_->to(flag_, in);
            plat::Tween out;
            out.to.alpha = 0;
            out.timeMs = kFlagFadeMs;
            clockTween_ = transitions_->to(clock_, out);
        }
    } else if (flag_->isVisibleTo(layer())) {
        stopFades();
        flagFadingOut_ = true;
        plat::Tween out;
        out.to.alpha = 0;
        out.timeMs = kFlagFadeMs;
        // Alpha returns to 1 only once the flag is hidden, so it does not flash up again at the
        // end of the fade.
        out.onComplete = [this] {
            flagFadingOut_ = false;
            flagTween_ = 0;
            flag_->setVisible(false);
            flag_->setAlpha(1);
        };
        flagTween_ = transitions_->to(flag_, out);
        plat::Tween in;
        in.to.alpha = 1;
        in.timeMs = kFlagFadeMs;
        clockTween_ = transitions_->to(clock_, in);
    }
    lastFlag_ = flag;
}
