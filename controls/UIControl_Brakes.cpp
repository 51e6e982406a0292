/*
 * Builds and refreshes the four corners of the brake diagram. The constructor makes each corner's
 * box, disc and text, and placeCorners() positions them, again whenever setGap() changes the
 * distances. update() takes each corner's values from the telemetry and treats damage and
 * temperature separately, so a missing one leaves its own part unchanged while the other is still
 * refreshed. The temperature band is read at each update.
 */
#include "controls/UIControl_Brakes.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>

using carstatus::Corner;

namespace {

constexpr double kDiscBelow = 8;  // disc centre below the corner
constexpr double kTextAbove = 44; // temperature text above the disc

// InRange leaves the switch and shares the final return, which also gives a result for a value
// without a case.
QColor discTint(carstatus::Band b)
{
    switch (b) {
    case carstatus::Band::Hot: return carstatus::pink();
    case carstatus::Band::Cold: return carstatus::lightBlue();
    case carstatus::Band::InRange: break;
    }
    return carstatus::green();
}

} // namespace

UIControl_Brakes::UIControl_Brakes(Shell& shell, plat::Group* parentLayer, std::optional<double> xGapOverride,
                                   std::optional<double> yGapOverride)
    : plat::Group(carstatus::requireLayer(parentLayer)), degreeSymbol_(shell.degreeSymbol),
      xGap_(xGapOverride.value_or(70)), yGap_(yGapOverride.value_or(70)),
      boxes_{carstatus::CornerBox(this), carstatus::CornerBox(this), carstatus::CornerBox(this),
             carstatus::CornerBox(this)}
{
    plat::Assets& assets = *shell.assets;
    for (Corner c : carstatus::kCorners) {
        CornerParts& p = corners_[carstatus::index(c)];
        // Points into this object's own boxes_ array, so the pointer is valid as long as the
        // diagram is and must not be deleted.
        p.box = &boxes_[carstatus::index(c)];
        p.disc = new plat::Image(assets, QStringLiteral("brakedisc.png"), 64, 64, this);
        if (carstatus::isRightHand(c))
            p.disc->setXScale(-1);
        // Starting tint, kept until the first usable temperature arrives.
        p.disc->setFillColor(plat::rgba(0.65, 0.65, 1));
        p.temperature = newText(shell, {this, QStringLiteral("--"), 0, 0, 100, 0, shell.FONT_NUMERIC, 24,
                                        QStringLiteral("center")});
    }
    placeCorners();
}

void UIControl_Brakes::placeCorners()
{
    // The offsets are added to the signed corner position: for a corner at y 70 the disc's centre
    // is at 78 and the text at 34.
    for (Corner c : carstatus::kCorners) {
        const CornerParts& p = corners_[carstatus::index(c)];
        const double x = carstatus::xSign(c) * xGap_;
        const double y = carstatus::ySign(c) * yGap_;
        p.box->place(x, y);
        p.disc->setPosition(x, y + kDiscBelow);
        p.temperature->setPosition(x, y + kDiscBelow - kTextAbove);
    }
}

void UIControl_Brakes::update(const TelemetryRecord& telemetry)
{
    for (Corner c : carstatus::kCorners) {
        const CornerParts& p = corners_[carstatus::index(c)];
        const carstatus::CornerValues v = carstatus::cornerValues(telemetry, c);

        // An empty result leaves the box as it was. The tests are strict and critical comes first:
        // 24 left is red, 25 yellow, 64 yellow and 65 neutral.
        if (const std::optional<int> left = carstatus::CornerBox::remaining(v.brakeDamage)) {
            if (*left < kCritical)
                p.box->show(*left, carstatus::red(0.3), carstatus::red());
            else if (*left < kWarning)
                p.box->show(*left, carstatus::yellow(0.3), carstatus::yellow());
            else
                p.box->show(*left, plat::rgba(0, 0, 0), plat::rgba(1, 1, 1, 0.12));
        }

        // Not a number: the disc keeps its tint and text.
        if (const auto text = carstatus::temperatureText(v.brakeTemp)) {
            // The "--" placeholder stands alone; the degree symbol is added only to a real
            // reading.
            p.temperature->setText(*text == QLatin1String("--") ? *text : *text + degreeSymbol_);
            p.disc->setFillColor(discTint(carstatus::band(v.brakeTemp, lowBrakeTemp_, highBrakeTemp_)));
        }
    }
}

void UIControl_Brakes::setGap(double newXGap, double newYGap)
{
    xGap_ = newXGap;
    yGap_ = newYGap;
    placeCorners();
}

void UIControl_Brakes::setOptions(bool bUseDegF, bool bUseBar, bool)
{
    useDegF_ = bUseDegF;
    useBar_ = bUseBar;
}

void UIControl_Brakes::setBrakeTempRange(double lowRange, double highRange, const QString& unit)
{
    // Nothing is repainted here; the discs take the new band at the next update with a usable
    // temperature.
    lowBrakeTemp_ = lowRange;
    highBrakeTemp_ = highRange;
    unit_ = unit;
}
