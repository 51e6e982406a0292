/*
 * Shows one corner of the car and keeps its texts, bars and tints in step with telemetry. The
 * constructor places the parts, mirrored for the right-hand side; the setters only store ranges
 * and options, which the next update applies. Each update takes the corner's values from the
 * record and passes them to the bars, then to the tyre texts if asked, then to the brake. The
 * first positive pressure switches to a layout with a raised wheel and a pressure text, and a
 * pressure of zero or less switches back.
 */
#include "controls/UIControl_TireAndBrake.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/UIControl_Bar.h"
#include "platform/Overlap.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>
#include <stdexcept>

using carstatus::Corner;

namespace {

// The two temperature distances are measured from the wheel's centre, which itself rises 16 with
// pressure shown: the text moves from -94 to -16 - 84 = -100.
constexpr double kTempAboveWheel = 94;
constexpr double kTempAboveWheelWithPressure = 84;
constexpr double kWheelRiseWithPressure = 16;
constexpr double kWearBarHeight = 102;
constexpr double kWearBarHeightWithPressure = 90;
constexpr double kWearBarBelowWheel = 50;
constexpr double kPressureY = 64;
// Least room between the wear bar's label and the pressure text under it.
constexpr double kPressureBelowLabel = 3;

// The match is exact and case-sensitive, so "fl" throws as well.
Corner parseCorner(const QString& orientation)
{
    if (orientation == QLatin1String("FL"))
        return Corner::FL;
    if (orientation == QLatin1String("FR"))
        return Corner::FR;
    if (orientation == QLatin1String("RL"))
        return Corner::RL;
    if (orientation == QLatin1String("RR"))
        return Corner::RR;
    throw std::invalid_argument("The corner must be FL, FR, RL or RR");
}

} // namespace

// right_ is computed from corner_, so corner_ must stay declared before it. A missing layer or a
// bad orientation throws before any part is created.
UIControl_TireAndBrake::UIControl_TireAndBrake(Shell& shell, plat::Group* parentLayer, const QString& orientation)
    : plat::Group(carstatus::requireLayer(parentLayer)), corner_(parseCorner(orientation)),
      right_(carstatus::isRightHand(corner_)), degreeSymbol_(shell.degreeSymbol)
{
    plat::Assets& assets = *shell.assets;
    const QString fontNumeric = shell.FONT_NUMERIC;
    // On wide screens the wheel and what hangs on it move outwards.
    if (shell.STAGE_WIDTH > 960)
        xOffs_ = (shell.STAGE_WIDTH - 960) * 0.25;
    // Parts placed with side lie outboard of their anchor. The disc and shock use the opposite
    // sign, which puts them inboard, and they do not move with xOffs_. A stage 1280 wide shifts
    // the wheel by 80.
    const double side = right_ ? 1 : -1; // outboard direction
    const double wheelX = side * xOffs_;

    wheel_ = new plat::Image(assets, QStringLiteral("front_wheel.png"), 60, 124, this);
    wheel_->setPosition(wheelX, 0);
    if (right_)
        wheel_->setRotation(180);

    // Not a mirrored pair: 32 and -18 are 25 outboard plus 7 to the right on both sides. The brake
    // text below works alike, with 12 outboard plus 4.
    tyreTemp_ = newText(shell, {this, QStringLiteral("--"), wheelX + (right_ ? 32 : -18), -kTempAboveWheel, 0, 0,
                                fontNumeric, 40, QStringLiteral("center")});

    pressure_ = newText(shell, {this, QStringLiteral("--"), wheelX + side * 24, kPressureY, 0, 0, fontNumeric, 28,
                                QStringLiteral("center")});
    // Hidden until a positive pressure arrives, in keeping with pressureShown_ starting false.
    pressure_->setVisible(false);

    wearBar_ = new UIControl_Bar(shell, this, wheelX + side * 64, 0, 24, kWearBarHeight);

    const double discX = right_ ? -125 : 125, discY = 30;
    disc_ = new plat::Image(assets, QStringLiteral("brakedisc.png"), 64, 64, this);
    disc_->setPosition(discX, discY);
    if (right_)
        disc_->setXScale(-1);
    disc_->setFillColor(plat::rgba(0.65, 0.65, 1));

    brakeTemp_ = newText(shell, {this, QStringLiteral("--"), discX + (right_ ? 16 : -8), discY - 44, 100, 0, fontNumeric,
                                 24, QStringLiteral("center")});

    brakeBar_ = new UIControl_Bar(shell, this, discX + side * 45, discY, 12, 40);

    const double shockX = discX, shockY = discY - 115;
    shock_ = new plat::Image(assets, QStringLiteral("shockabsorber.png"), 64, 64, this);
    shock_->setPosition(shockX, shockY);
    if (right_)
        shock_->setXScale(-1);

    suspensionBar_ = new UIControl_Bar(shell, this, shockX + side * 45, shockY - 8, 12, 40);

    for (plat::Text* t : {tyreTemp_, pressure_, brakeTemp_})
        t->setFillColor(carstatus::lightGrey());
}

// Nothing is converted here, so the limits must be in the unit in which the telemetry's
// temperatures arrive. The same holds for the brake range.
void UIControl_TireAndBrake::setTireTempRange(double lowRange, double highRange, const QString&)
{
    lowTireTemp_ = lowRange;
    highTireTemp_ = highRange;
}

void UIControl_TireAndBrake::setBrakeTempRange(double lowRange, double highRange, const QString&)
{
    lowBrakeTemp_ = lowRange;
    highBrakeTemp_ = highRange;
}

void UIControl_TireAndBrake::setOptions(bool bUseDegF, bool bUseBar, bool bHalfWear)
{
    (void)bUseDegF; // temperatures arrive converted
    useBar_ = bUseBar;
    halfWear_ = bHalfWear;
}

// The wheel moves first, because the temperature and the wear bar are placed from its new y. With
// pressure on, the wheel is at -16 and the bar at 34.
void UIControl_TireAndBrake::setPressureLayout(bool on)
{
    wheel_->setY(on ? -kWheelRiseWithPressure : 0);
    tyreTemp_->setY(wheel_->y() - (on ? kTempAboveWheelWithPressure : kTempAboveWheel));
    wearBar_->setBarHeight(on ? kWearBarHeightWithPressure : kWearBarHeight);
    wearBar_->setY(wheel_->y() + kWearBarBelowWheel);
    pressure_->setVisible(on);
    pressureShown_ = on;
}

// The raised wear bar's label ends where the pressure text's ink begins: the text moves down
// the least that keeps them apart in the chosen font. Its ink height does not change with the
// value, so this is measured once, when the layout switches.
void UIControl_TireAndBrake::placePressureUnderLabel()
{
    // Back to the base position before measuring, so that a shift from an earlier switch is not
    // added to again.
    pressure_->setY(kPressureY);
    plat::Text* label = wearBar_->label();
    const QRectF labelInk = plat::inkRect(label), textInk = plat::inkRect(pressure_);
    // Without ink on either side there is nothing to keep apart, and the text stays at the base
    // position.
    if (labelInk.isNull() || textInk.isNull())
        return;
    // The label belongs to the bar and has its own coordinates; both edges are mapped into this
    // control's before they are compared.
    const double labelBottom = label->mapRectToItem(this, labelInk).bottom();
    const double textTop = pressure_->mapRectToItem(this, textInk).top();
    // With the label ending at 52 and the text starting at 50, the text must start at 55, so it
    // moves from 64 to 64 + 52 + 3 - 50 = 69.
    if (textTop < labelBottom + kPressureBelowLabel)
        pressure_->setY(kPressureY + labelBottom + kPressureBelowLabel - textTop);
}

void UIControl_TireAndBrake::update(const TelemetryRecord& telemetry, std::optional<bool> updateTires)
{
    const carstatus::CornerValues v = carstatus::cornerValues(telemetry, corner_);

    // Set ahead of the wear value, so that the bar's update already works with the current option.
    wearBar_->setModifier(halfWear_ ? 2 : 1);
    wearBar_->update(v.wear);
    brakeBar_->update(v.brakeDamage);
    suspensionBar_->update(v.suspensionDamage);

    // An absent optional compares unequal to false, so leaving the argument out refreshes the
    // tyres too.
    if (updateTires != false) {
        if (const auto text = carstatus::temperatureText(v.tyreTemp)) {
            // The "--" placeholder gets no degree sign.
            tyreTemp_->setText(*text == QLatin1String("--") ? *text : *text + degreeSymbol_);
            tyreTemp_->setFillColor(
                carstatus::tyreColour(carstatus::band(v.tyreTemp, lowTireTemp_, highTireTemp_)));
        }
        // NaN fails both this test and the one below, so the layout and the last pressure text
        // stay.
        if (v.kPa > 0) {
            const bool switching = !pressureShown_;
            if (switching)
                setPressureLayout(true);
            pressure_->setText(carstatus::tyrePressureText(v.kPa, useBar_));
            // Runs only after the layout is raised and the text is set, since it measures the ink
            // of both as they now stand.
            if (switching)
                placePressureUnderLabel();
        } else if (v.kPa <= 0 && pressureShown_) {
            setPressureLayout(false);
        }
    }

    // Not a number: the brake keeps its text and tint.
    const auto brakeText = carstatus::temperatureText(v.brakeTemp);
    // Only the brake is left at this point, so returning skips nothing else. Anything added
    // further down would be skipped along with it.
    if (!brakeText)
        return;
    brakeTemp_->setText(*brakeText == QLatin1String("--") ? *brakeText : *brakeText + degreeSymbol_);
    // Pale green stands for a temperature in range; text and disc share the one colour.
    QColor c = carstatus::paleGreen();
    switch (carstatus::band(v.brakeTemp, lowBrakeTemp_, highBrakeTemp_)) {
    case carstatus::Band::Hot: c = carstatus::pink(); break;
    case carstatus::Band::Cold: c = carstatus::lightBlue(); break;
    case carstatus::Band::InRange: break;
    }
    brakeTemp_->setFillColor(c);
    disc_->setFillColor(c);
}
