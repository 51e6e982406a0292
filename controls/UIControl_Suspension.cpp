/*
 * Shows suspension damage as a box, a shock absorber image and a cross at each corner of the car.
 * The constructor creates the parts once and placeCorners() positions them; update() afterwards
 * changes only what the boxes show and whether the crosses are visible.
 */
#include "controls/UIControl_Suspension.h"

#include "app/Shell.h"
#include "telemetry/TelemetryRecord.h"

using carstatus::Corner;

UIControl_Suspension::UIControl_Suspension(Shell& shell, plat::Group* parentLayer,
                                           std::optional<double> xGapOverride, std::optional<double> yGapOverride)
    : plat::Group(carstatus::requireLayer(parentLayer)), xGap_(xGapOverride.value_or(70)),
      yGap_(yGapOverride.value_or(70)),
      boxes_{carstatus::CornerBox(this), carstatus::CornerBox(this), carstatus::CornerBox(this),
             carstatus::CornerBox(this)}
{
    plat::Assets& assets = *shell.assets;
    for (Corner c : carstatus::kCorners) {
        CornerParts& p = corners_[carstatus::index(c)];
        // Points into this object's own boxes_ array, so it is valid just as long as the control
        // itself.
        p.box = &boxes_[carstatus::index(c)];
        p.shock = new plat::Image(assets, QStringLiteral("shockabsorber.png"), 64, 64, this);
        p.cross = new plat::Image(assets, QStringLiteral("cross.png"), 64, 64, this);
        if (carstatus::isRightHand(c)) {
            // One picture serves both sides; a negative x scale mirrors it for the right-hand
            // corners.
            p.shock->setXScale(-1);
            p.cross->setXScale(-1);
        }
        p.cross->setVisible(false);
    }
    placeCorners();
}

void UIControl_Suspension::placeCorners()
{
    for (Corner c : carstatus::kCorners) {
        const CornerParts& p = corners_[carstatus::index(c)];
        // The gap is an offset from the group's origin, with the side taken from the sign.
        const double x = carstatus::xSign(c) * xGap_;
        const double y = carstatus::ySign(c) * yGap_;
        p.box->place(x, y);
        p.shock->setPosition(x, y);
        p.cross->setPosition(x, y);
    }
}

void UIControl_Suspension::update(const TelemetryRecord& telemetry)
{
    for (Corner c : carstatus::kCorners) {
        const CornerParts& p = corners_[carstatus::index(c)];
        const std::optional<int> left =
            carstatus::CornerBox::remaining(carstatus::cornerValues(telemetry, c).suspensionDamage);
        // A corner without a value keeps what it showed last.
        if (!left)
            continue;
        // The tests run from the most serious level down, and the first match decides the colour.
        if (*left < kCritical)
            p.box->show(*left, carstatus::red(0.3), carstatus::red());
        else if (*left < kSecondWarning)
            p.box->show(*left, carstatus::orange(0.3), carstatus::orange());
        else if (*left < kFirstWarning)
            p.box->show(*left, carstatus::yellow(0.3), carstatus::yellow());
        else
            p.box->show(*left, plat::rgba(0, 0, 0), plat::rgba(1, 1, 1, 0.12));
        // Set on every value, so the cross disappears again when the remaining figure rises above
        // kDestroyed.
        p.cross->setVisible(*left <= kDestroyed);
    }
}

void UIControl_Suspension::setGap(double newXGap, double newYGap)
{
    xGap_ = newXGap;
    yGap_ = newYGap;
    // Only positions change; box contents and crosses stay as the last update() left them.
    placeCorners();
}

// Accepts the three flags and ignores them.
void UIControl_Suspension::setOptions(bool, bool, bool) {}
