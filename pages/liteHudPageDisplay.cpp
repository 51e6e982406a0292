// How the lite HUD follows the telemetry: the state check, the digital layout's readouts,
// the fuel block on the once-a-second tick, the shift rule in every layout and the analogue
// layouts' dials and boxes.
#include "pages/liteHudPage.h"

#include "app/config.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_DRSKers.h"
#include "controls/UIControl_Gauge.h"
#include "controls/UIControl_Speedo.h"
#include "controls/UIControl_Tacho.h"
#include "controls/UIControl_Tires.h"
#include "pages/liteHudFuel.h"
#include "platform/Display.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>

namespace {

constexpr double kLongLap = 600;   // seconds; longer laps are drawn narrower
constexpr double kLongEvent = 3600; // seconds; longer time-left texts are drawn narrower

// Gives "3 / 12" on lap 3 of 12, and just "3" when the lap count is 0 or less.
QString lapText(const TelemetryRecord& t)
{
    QString s = DashboardFrame::numberText(t.lap);
    if (t.numLaps > 0)
        s += QStringLiteral(" / ") + DashboardFrame::numberText(t.numLaps);
    return s;
}

// From 10 litres on the value is cut to whole litres, so 10.9 shows 10, while 9.5 keeps its
// decimal. A NaN fails the comparison and comes out as 0.0.
QString boxFuelText(double litres)
{
    if (litres >= 10)
        return DashboardFrame::numberText(std::floor(litres));
    return QString::asprintf("%.1f", std::isfinite(litres) ? litres : 0.0);
}

} // namespace

// The session block runs before the final check, so an update with an invalid race state can still
// rearrange the page although its readouts are then dropped.
bool liteHudPage::validState(const TelemetryRecord& t)
{
    if (disabled())
        return false;
    if (takeRaceState(t)) {
        const bool race = lastSessionState() == SESSION_RACE;
        // The frame has shown or hidden both gaps and names.
        curLapDivA_->setVisible(race);
        session_->setVisible(!race);
        if (race) {
            deltaBehind_->setText(QString());
            for (plat::Text* name : {nameAhead_, nameBehind_}) {
                // Back to full width first, so a squeeze from an earlier name does not carry over.
                name->setXScale(1);
                name->setText(QString());
            }
        } else {
            setFitted(session_, sessionAbbreviation(lastSessionState()), 1, leftColumnWidth_);
        }
        // Hidden until updateDigital next sees a boost amount above 0.
        kersBar_->setVisible(false);
        kersVisible_ = false;
        placeLamps();
    }
    return t.raceState != RACESTATE_INVALID;
}

void liteHudPage::processUpdate(TelemetryRecord& t)
{
    if (!sceneVisible() || !validState(t))
        return;
    if (shownLayout() == 0)
        updateDigital(t);
    // Runs in every layout and before updateAnalogue, which hands the resulting yellow and red
    // flags to the rev counter.
    runShiftRule(t);
    if (shownLayout() != 0)
        updateAnalogue(t);
}

void liteHudPage::updateDigital(const TelemetryRecord& t)
{
    // Centred: it may reach from the screen's edge to the same distance right of its centre.
    setFitted(speed_, numberText(t.speed), 1, 2 * (shell().HALF_WIDTH + speed_->x() - 8));
    gear_->setText(gearText(t.gear));

    // Dashes stand for a position of 0 or less. With 20 players third place reads "3 / 20", alone
    // just the number.
    QString pos = QStringLiteral("--");
    if (t.pos > 0)
        pos = t.numPlayers > 1 ? numberText(t.pos) + QStringLiteral(" / ") + numberText(t.numPlayers) : numberText(t.pos);
    setFitted(position_, pos, 1, lapPosWidth_);

    // A negative time counts as no lap time and gives the dashes.
    setFitted(curLap_, t.curTime >= 0 ? GLOBALFUNC_msToTimeStr(t.curTime) : QStringLiteral("-:--.---"),
              t.curTime >= kLongLap ? 0.9 : 1, leftColumnWidth_);

    if (refreshGapBlock(t)) {
        // Each gap gets its own text again, so only the horizontal scale is worked out anew.
        for (plat::Text* gap : {deltaAhead_, deltaBehind_})
            setFitted(gap, gap->text(), 1, leftColumnWidth_);
    }

    if (tick()) {
        updateFuel(t);
        if (tyresVisible_)
            tires_->update(t);
    }

    // Anything above -1 counts as a timed session, so 0 still shows as a time and does not switch
    // to the lap number.
    if (t.timeLeft > -1) {
        lapText_->setText(QStringLiteral("Time"));
        setFitted(lapNum_, GLOBALFUNC_msToEventTimeStr(t.timeLeft), t.timeLeft >= kLongEvent ? 0.8 : 1, lapPosWidth_);
    } else {
        lapText_->setText(QStringLiteral("Lap"));
        setFitted(lapNum_, lapText(t), 1, lapPosWidth_);
    }

    updateLamp(Abs, t.abs);
    updateLamp(Tcs, t.tractionControl);
    updateLamp(Esc, t.stabilityControl);

    // Latched: once shown, the bar stays through a boost of 0 until validState hides it, and the
    // lamps are placed anew only at these changes.
    if (!kersVisible_ && t.boostAmount > 0) {
        kersVisible_ = true;
        kersBar_->setVisible(true);
        placeLamps();
    }
    if (kersVisible_)
        kersBar_->update(t);
}

void liteHudPage::updateFuel(const TelemetryRecord& t)
{
    const litehud::FuelState f = litehud::fuelState(t.fuelLevel, t.fuelCap, t.fuelPerLap, fuelWarnLaps_, fuelCritLaps_);
    fuelText_->setText(f.text);
    // Without a percentage the bar keeps its last reading, while the text and the icon tint still
    // follow this update.
    if (f.barUsedPercent)
        fuelBar_->update(*f.barUsedPercent, f.low, f.critical);
    fuelIndicator_->setFillColor(f.iconTint);
}

void liteHudPage::updateLamp(int lamp, bool on)
{
    bool& shown = lampStates_[size_t(lamp)];
    if (on == shown)
        return;
    shown = on;
    plat::Sprite* s = lamps_[size_t(lamp)];
    // Two frames a lamp, off then on, counted from 1: Abs has 1 and 2, Tcs 3 and 4, Esc 5 and 6.
    // Esc lit gives 1 + 4 + 1 = 6.
    s->setFrame(1 + 2 * lamp + (on ? 1 : 0));
    s->setAlpha(on ? 1 : 0.5);
}

void liteHudPage::runShiftRule(const TelemetryRecord& t)
{
    const double limit = t.maxRPM;
    // Written as a negation so that a NaN limit also ends here. Clearing shift_ takes the flags
    // away from the rev counter too.
    if (!(limit > 0) || hideShiftIndicator()) {
        shift_ = {};
        flash_->end();
        return;
    }
    const litehud::ShiftState next = litehud::shiftState(t.rpm, limit);
    for (int i = 0; i < litehud::kLedCount; ++i) {
        const int f = next.frames[size_t(i)];
        // Frames 4 to 6 are the lit ones and become colours 1 to 3; YellowOn, 5, gives 2. Frames 1
        // to 3 pass no colour.
        shiftLights_->set(i, f > 3 ? std::optional(ShiftStrip::Colour(f - 3)) : std::nullopt);
    }
    shift_ = next;
    flash_->apply(shift_.phase);
}

void liteHudPage::updateAnalogue(const TelemetryRecord& t)
{
    speedo_->update(t);
    oil_->update(t);
    water_->update(t);
    tacho_->update(t, shift_.yellow(), shift_.red());

    setBoxValue(fuelBox_, boxFuelText(t.fuelLevel));
    setBoxValue(posBox_, numberText(t.pos));
    setBoxValue(laptimeBox_, GLOBALFUNC_msToTimeStr(t.curTime));
    if (t.timeLeft > -1) {
        lapBox_.caption->setText(QStringLiteral("TIME LEFT"));
        // Set before setBoxValue, which reads it as the scale to start fitting from.
        lapBox_.ruleScale = t.timeLeft >= kLongEvent ? 0.8 : 1;
        setBoxValue(lapBox_, GLOBALFUNC_msToEventTimeStr(t.timeLeft));
    } else {
        // The scale stays as the last timed event (or the box's creation) left it.
        lapBox_.caption->setText(QStringLiteral("LAP"));
        setBoxValue(lapBox_, lapText(t));
    }
}

void liteHudPage::setBoxValue(Box& box, const QString& text) { setFitted(box.value, text, box.ruleScale, box.valueWidth); }
