// How the vehicle page follows the telemetry: DataInit sets the names, the session label and
// the oil and water dials; DataUpdate moves what the driver does only while the page is
// visible, and the dials, tyres and brakes whether it is visible or not.
#include "pages/vehiclePage.h"

#include "app/config.h"
#include "controls/CarStatusCommon.h"
#include "platform/Display.h"
#include "platform/core/Log.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPedalFull = 100;             // a bar is 1 unit high at 0 % and 101 at 100 %
constexpr double kPedalTextWidth = 31;         // "100" and no wider, so values between bars stay apart
constexpr double kSteeringScale = 350.0 / 200; // ruler width / steering range
constexpr double kWheelTurn = 0.4;             // degrees a percent of steering
constexpr double kNeedleScale = 0.45;          // degrees a kPa
constexpr double kFuelSweep = 90;              // level needle, empty to full
constexpr double kBoardWidth = 160;
constexpr double kNameWidth = 280; // plus the left margin
// Room for a pressure text between a wheel and the car's centre line; the rear wheels sit
// closer in, and two rear texts must still read as two.
constexpr double kFrontPressureWidth = 88;
constexpr double kRearPressureWidth = 78;
// Room for a speed between the left panel and the gear, a tyre temperature beside its wheel.
constexpr double kSpeedWidth = 152;
constexpr double kTyreTempWidth = 74;
// Room for the revs between the gear and the right panel.
constexpr double kRpmWidth = 160;

QString number(double v) { return carstatus::decimalText(v); }

// A pressure needle: stopped at a full turn for absurd values, left where it is for non-numbers.
void turnNeedle(plat::Image* needle, double kPa)
{
    if (std::isfinite(kPa))
        needle->setRotation(*carstatus::needleStop(kPa * kNeedleScale));
}

// The lower line of the board for a session, or keep = true to leave it as it is.
QString sessionLabel(double session, bool* keep)
{
    if (session == SESSION_INVALID) {
        *keep = false;
        return QStringLiteral("--");
    }
    const QString name = sessionAbbreviation(session);
    *keep = name.isEmpty();
    return name;
}

QString gearText(double gear)
{
    if (gear == -1)
        return QStringLiteral("R");
    if (gear == 0)
        return QStringLiteral("N");
    return number(gear);
}

// Whole litres from 100 up, else one decimal cut rather than rounded.
QString fuelText(double litres)
{
    if (litres >= 100)
        return number(std::floor(litres));
    return QString::asprintf("%.1f", std::floor(litres * 10) * 0.1);
}

QColor tyreColour(double t, double low, double high)
{
    if (t > high)
        return carstatus::red();
    if (t < low)
        return carstatus::lightBlue();
    return carstatus::green();
}

QColor discTint(double t, double low, double high)
{
    if (t > high)
        return carstatus::pink();
    if (t < low)
        return carstatus::lightBlue();
    return carstatus::paleGreen();
}

} // namespace

bool vehiclePage::disabled() const { return shell_.pageDisabled.value(QString::fromLatin1(SCENE_NAME), false); }

void vehiclePage::onDataCallback(const DataEvent& event)
{
    const TelemetryRecord* t = event.record();
    if (!t || !carLayer_)
        return;
    if (event.type == QLatin1String("DataUpdate"))
        processUpdate(*t);
    else if (event.type == QLatin1String("DataInit"))
        processInit(*t);
}

void vehiclePage::setOilAndWater(const TelemetryRecord& t)
{
    turnNeedle(oilNeedle_, t.oilKPA);
    turnNeedle(waterNeedle_, t.waterKPA);
    if (const auto s = carstatus::temperatureText(t.oilTemp))
        oilTemp_->setText(*s);
    if (const auto s = carstatus::temperatureText(t.waterTemp))
        waterTemp_->setText(*s);
}

void vehiclePage::processInit(const TelemetryRecord& t)
{
    if (disabled())
        return;
    const double nameWidth = kNameWidth - shell_.STAGE_LEFT;
    squeeze(carName_, QString::fromUtf8(t.carName), nameWidth);
    squeeze(trackName_, QString::fromUtf8(t.trackName), nameWidth);
    bool keep = false;
    const QString label = sessionLabel(t.sessionState, &keep);
    if (!keep) {
        position_->setXScale(1);
        position_->setText(label);
    }
    setOilAndWater(t);
}

void vehiclePage::processUpdate(const TelemetryRecord& t)
{
    if (disabled())
        return;
    if (visible_)
        updateVisibleOnly(t);
    // No car data yet (the record's defaults): the dials, tyres and brakes keep what they show.
    if (t.oilKPA == 0 && t.flTemp == 0)
        return;
    updateCarData(t);
}

void vehiclePage::setLamp(int lamp, bool on)
{
    if (lampStates_[size_t(lamp)] == on)
        return;
    lampStates_[size_t(lamp)] = on;
    lamps_[size_t(lamp)]->setFrame(1 + 2 * lamp + (on ? 1 : 0));
    lamps_[size_t(lamp)]->setAlpha(on ? 1 : 0.25);
}

void vehiclePage::updateVisibleOnly(const TelemetryRecord& t)
{
    QString upper;
    if (t.timeLeft > -1)
        upper = GLOBALFUNC_msToEventTimeStr(t.timeLeft);
    else if (t.numLaps > 0)
        upper = number(t.lap) + QStringLiteral(" / ") + number(t.numLaps);
    else
        upper = number(t.lap);
    squeeze(laps_, upper, kBoardWidth);

    tempAmb_->setText(number(std::floor(t.tempAmb)) + shell_.degreeSymbol);
    tempTrack_->setText(number(std::floor(t.tempTrk)) + shell_.degreeSymbol);
    // Telemetry numbers beyond their place show "--"; ones that are not numbers change nothing.
    if (const auto s = carstatus::boundedText(t.speed, 4, 4))
        squeeze(speed_, *s, kSpeedWidth);
    if (const auto s = carstatus::boundedText(t.rpm, 5, 5))
        squeeze(rpm_, *s, kRpmWidth);
    gear_->setText(gearText(t.gear));

    if (t.sessionState == SESSION_RACE) {
        squeeze(position_,
                t.numPlayers > 0 ? number(t.pos) + QStringLiteral(" / ") + number(t.numPlayers) : QStringLiteral("--"),
                kBoardWidth);
    }

    const double pedals[] = {t.throttle, t.brake, t.clutch};
    for (size_t i = 0; i < 3; ++i) {
        // A companion may send fractions with many digits: the value is cut to four characters
        // and narrowed to the place between the bars.
        if (const auto s = carstatus::boundedText(pedals[i], 3, 4))
            squeeze(pedalTexts_[i], *s, kPedalTextWidth);
        // Bound against garbled input: every bar height is a picture the assets keep.
        const double percent = std::isnan(pedals[i]) ? 0 : std::clamp(pedals[i], 0.0, 100.0);
        pedalBars_[i]->setSize(32, std::floor(percent / 100 * kPedalFull + 1));
    }

    steeringOffset_ = std::floor(t.steering * kSteeringScale);
    placeSteeringPointer();
    const double turn = t.steering * kWheelTurn;
    wheelFR_->setRotation(turn);
    lockOverlays_[FR]->setRotation(turn);
    wheelFL_->setRotation(180 + turn);
    lockOverlays_[FL]->setRotation(180 + turn);

    updateWheelSpin(t, spinRL_, spinRR_);

    setLamp(Abs, t.abs);
    setLamp(Tcs, t.tractionControl);
    setLamp(Esc, t.stabilityControl);

    const double lockValues[] = {t.FLLock, t.FRLock, t.RLLock, t.RRLock};
    for (int c : {FL, FR, RL, RR})
        locks_[size_t(c)]->updateWheelLocked(lockValues[c], lockOverlays_[size_t(c)]);
}

void vehiclePage::updateCarData(const TelemetryRecord& t)
{
    if (t.fuelCap > 0 && kFuelSweep / t.fuelCap != fuelLevelRatio_) {
        fuelLevelRatio_ = kFuelSweep / t.fuelCap;
        plat::log(QStringLiteral("fuelCapacity = ") + number(t.fuelCap) + QStringLiteral(" Litres, fuelLevelRatio = ") +
                  number(fuelLevelRatio_));
    }
    turnNeedle(fuelKPANeedle_, t.fuelKPA);
    fuelLevelNeedle_->setRotation(kFuelEmptyAngle - t.fuelLevel * fuelLevelRatio_);
    fuelRemaining_->setText(fuelText(t.fuelLevel));

    setOilAndWater(t);

    const qint64 now = shell_.clock->nowMs();
    const bool refresh = now - lastTyreRefresh_ > kTyreRefreshMs;
    if (refresh)
        lastTyreRefresh_ = now;

    // Once the front left reports a pressure the grips give way to pressures for good.
    if (t.flKPA > 0) {
        if (!pressuresSeen_) {
            pressuresSeen_ = true;
            for (plat::Text* g : gripTexts_)
                g->setVisible(false);
        }
        if (refresh) {
            const double kPa[] = {t.flKPA, t.frKPA, t.rlKPA, t.rrKPA};
            for (size_t c = 0; c < 4; ++c)
                if (std::isfinite(kPa[c]))
                    squeeze(pressureTexts_[c], carstatus::tyrePressureText(kPa[c], useBar_),
                        c < 2 ? kFrontPressureWidth : kRearPressureWidth);
        }
    } else {
        const double grip[] = {t.flGrip, t.frGrip, t.rlGrip, t.rrGrip};
        for (size_t c = 0; c < 4; ++c)
            gripTexts_[c]->setText(number(grip[c]) + QLatin1Char('%'));
    }

    if (refresh) {
        const double temp[] = {t.flTemp, t.frTemp, t.rlTemp, t.rrTemp};
        for (size_t c = 0; c < 4; ++c) {
            const auto s = carstatus::temperatureText(temp[c]);
            if (!s)
                continue; // not a number: text and colour stay
            squeeze(tyreTemps_[c], *s == QLatin1String("--") ? *s : *s + shell_.degreeSymbol, kTyreTempWidth);
            tyreTemps_[c]->setFillColor(tyreColour(temp[c], tyreBand_.low, tyreBand_.high));
        }
    }

    const double brake[] = {t.flBrakeTemp, t.frBrakeTemp, t.rlBrakeTemp, t.rrBrakeTemp};
    for (size_t c = 0; c < 4; ++c) {
        const auto s = carstatus::temperatureText(brake[c]);
        if (!s)
            continue;
        brakeTemps_[c]->setText(*s == QLatin1String("--") ? *s : *s + shell_.degreeSymbol);
        brakeDiscs_[c]->setFillColor(discTint(brake[c], brakeBand_.low, brakeBand_.high));
    }
}
