/*
 * Shows four tyres on a chassis, with wear as a sliding mask and temperature as colour. Each
 * corner stacks two copies of the same picture, a wheel below and a masked overlay above, and
 * update moves the mask and tints both. The constructor builds the parts at the origin and leaves
 * their positions to placeCorners, which setGap calls again. Range and option setters only store
 * values, so a change shows at the next update.
 */
#include "controls/UIControl_Tires.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>

using carstatus::Corner;

namespace {

constexpr double kWheelSize = 128;
// Both distances run from the wheel's centre to the text's position, so the texts follow their
// wheel when the gaps change.
constexpr double kTempAbove = 84;
constexpr double kPressureBelow = 80;
constexpr double kPressureMaxWidth = 100;

} // namespace

UIControl_Tires::UIControl_Tires(Shell& shell, plat::Group* parentLayer, bool bHideText,
                                 std::optional<double> xGapOverride, std::optional<double> yGapOverride)
    : plat::Group(carstatus::requireLayer(parentLayer)), degreeSymbol_(shell.degreeSymbol),
      xGap_(xGapOverride.value_or(70)), yGap_(yGapOverride.value_or(70)), bHideText_(bHideText)
{
    plat::Assets& assets = *shell.assets;
    const QString fontNumeric = shell.FONT_NUMERIC;

    // The chassis lies behind the wheels; its greys carry no meaning.
    spine_ = new plat::Rect(12, 2 * yGap_, this);
    for (int i = 0; i < 2; ++i) {
        // Each axle end stops 33 short of a wheel's centre: with a gap of 70 the axle is 74 wide
        // and reaches 37 to either side.
        axles_[i] = new plat::Rect(2 * (xGap_ - 33), 12, this);
        hubs_[i] = new plat::Circle(16, this);
    }
    for (plat::Shape* s : {static_cast<plat::Shape*>(spine_), static_cast<plat::Shape*>(axles_[0]),
                           static_cast<plat::Shape*>(axles_[1])}) {
        s->setFillColor(plat::grey(0.42));
        s->setStrokeColor(plat::grey(0.22));
        s->setStrokeWidth(2);
    }
    for (plat::Circle* h : hubs_) {
        h->setFillColor(plat::grey(0.58));
        h->setStrokeColor(plat::grey(0.25));
        h->setStrokeWidth(3);
    }

    const plat::ImageSheet sheet{QStringLiteral("tyre.png"), 128, 128, 2};
    for (Corner c : carstatus::kCorners) {
        CornerParts& p = corners_[carstatus::index(c)];
        p.wheel = new plat::Sprite(assets, sheet, kWheelSize, kWheelSize, this);
        p.wheel->setFrame(2);
        // Same sheet, frame and size as the wheel, and created after it, so it lies exactly on
        // top; only the mask lets the wheel show through.
        p.overlay = new plat::Sprite(assets, sheet, kWheelSize, kWheelSize, this);
        p.overlay->setFrame(2);
        p.overlay->setFillColor(carstatus::green());
        p.overlay->setMaskImage(assets, QStringLiteral("tyremask.png"), {kWheelSize, kWheelSize});
        // The picture is drawn for the left-hand side. Both copies are flipped together, or they
        // would no longer match.
        if (carstatus::isRightHand(c)) {
            p.wheel->setXScale(-1);
            p.overlay->setXScale(-1);
        }

        p.temperature = newText(shell, {this, QStringLiteral("--"), 0, 0, 0, 0, fontNumeric, 40, QStringLiteral("center")});
        p.temperature->setFillColor(carstatus::lightGrey());
        p.pressure = newText(shell, {this, QStringLiteral("--"), 0, 0, 0, 0, fontNumeric, 28, QStringLiteral("center")});
        p.pressure->setFillColor(carstatus::lightGrey());

        // Squeezed once so that the widest pressure text fits under the wheel.
        p.pressure->setText(QStringLiteral("9.99 Bar"));
        // Measured while the text is still unscaled. A width of 125 gives a scale of 0.8; a
        // narrower font keeps 1 and is not stretched. The scale then holds for later texts, so the
        // size does not jump with the value.
        const qreal wide = p.pressure->textWidth();
        p.pressure->setXScale(wide > kPressureMaxWidth ? kPressureMaxWidth / wide : 1);
        p.pressure->setText(QStringLiteral("--"));

        if (bHideText_) {
            p.temperature->setVisible(false);
            p.pressure->setVisible(false);
        }
    }
    // Needs all four corners filled in, as it moves every wheel, overlay and text.
    placeCorners();
}

// Works everything out afresh from xGap_ and yGap_, sizes of the chassis included, so it can be
// called any number of times. With a yGap_ of 70 the front wheels are at -70 and their
// temperatures at -154.
void UIControl_Tires::placeCorners()
{
    spine_->setHeight(2 * yGap_);
    for (int i = 0; i < 2; ++i) {
        const double y = i == 0 ? -yGap_ : yGap_;
        axles_[i]->setWidth(2 * (xGap_ - 33));
        axles_[i]->setPosition(0, y);
        hubs_[i]->setPosition(0, y);
    }
    for (Corner c : carstatus::kCorners) {
        const CornerParts& p = corners_[carstatus::index(c)];
        const double x = carstatus::xSign(c) * xGap_;
        const double y = carstatus::ySign(c) * yGap_;
        p.wheel->setPosition(x, y);
        p.overlay->setPosition(x, y);
        p.temperature->setPosition(x, y - kTempAbove);
        p.pressure->setPosition(x, y + kPressureBelow);
    }
}

void UIControl_Tires::update(const TelemetryRecord& telemetry)
{
    for (Corner c : carstatus::kCorners) {
        const CornerParts& p = corners_[carstatus::index(c)];
        const carstatus::CornerValues v = carstatus::cornerValues(telemetry, c);

        // Half wear doubles the value before the clamp, so 50 percent already counts as fully
        // worn.
        const double w = v.wear * wearMultiplier_;
        // std::clamp passes NaN through, hence the test; the mask then stays where it was. A wear
        // of 25 moves it 32 units, and 100 moves it 128, the full height of the wheel.
        if (!std::isnan(w))
            p.overlay->setMaskOffset(0, std::clamp(w, 0.0, 100.0) * kMaskRatio);

        // Not a number: the tyre keeps its colour and text.
        const bool known = std::isfinite(v.tyreTemp);
        // Computed even for an unknown temperature, but the wheel colours below use it only when
        // known is true.
        const carstatus::Band b = carstatus::band(v.tyreTemp, lowTireTemp_, highTireTemp_);
        if (known) {
            // The wheel takes the band's colour with a factor of 0.5, the overlay without one,
            // which keeps the worn part distinct from the rest.
            p.wheel->setFillColor(carstatus::tyreColour(b, 0.5));
            p.overlay->setFillColor(carstatus::tyreColour(b));
        }

        // Comes after the mask and colours, which must follow the telemetry even when the texts
        // are hidden.
        if (bHideText_)
            continue;
        if (const auto text = carstatus::temperatureText(v.tyreTemp)) {
            p.temperature->setText(*text == QLatin1String("--") ? *text : *text + degreeSymbol_);
            p.temperature->setFillColor(carstatus::tyreColour(b));
        }
        // Tested apart from the temperature, so one unusable reading does not hold back the other.
        if (std::isfinite(v.kPa))
            p.pressure->setText(carstatus::tyrePressureText(v.kPa, useBar_));
    }
}

// The limits are compared with the telemetry's temperatures as they are, so they must be in the
// same unit.
void UIControl_Tires::setTireTempRange(double lowRange, double highRange, const QString& unit)
{
    lowTireTemp_ = lowRange;
    highTireTemp_ = highRange;
    unit_ = unit;
}

void UIControl_Tires::setOptions(bool bUseDegF, bool bUseBar, bool bHalfWear)
{
    (void)bUseDegF; // temperatures arrive converted; the texts carry no unit letter
    useBar_ = bUseBar;
    wearMultiplier_ = bHalfWear ? 2 : 1;
}

void UIControl_Tires::setGap(double newXGap, double newYGap)
{
    xGap_ = newXGap;
    yGap_ = newYGap;
    placeCorners();
}
