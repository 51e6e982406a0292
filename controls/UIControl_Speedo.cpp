/*
 * Draws a linear speed scale on a RoundDial and turns the needle to the speed of each telemetry
 * record. drawScale() derives the scale from the sweep and the unit, and update() relies on the
 * needle ratio it leaves in scale_. A change of unit therefore has to go through drawScale()
 * again.
 */
#include "controls/UIControl_Speedo.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "platform/Display.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>

SpeedoScale speedoScaleFor(double sweep, bool mph)
{
    SpeedoScale s;
    s.sweep = sweep;
    s.fullScale = mph ? 200 : 320;
    s.needleRatio = sweep / s.fullScale;
    // A number every 20 units, eight steps between numbers.
    s.steps = int(s.fullScale / 20 * 8);
    // For 270 degrees in km/h there are 128 steps; 270 / 128 = 2.109 is cut to 2.10, so the last
    // mark lies at 268.8 degrees of the sweep.
    s.angleStep = std::floor(sweep / s.steps * 100) * 0.01;
    return s;
}

UIControl_Speedo::UIControl_Speedo(Shell& shell, plat::Group* parentLayer, double x, double y,
                                   std::optional<double> inMaxAngle)
    : plat::Group(requireDisplayGroup(parentLayer)), shell_(shell), dial_(shell, this),
      sweep_(inMaxAngle.value_or(DEFAULT_SWEEP))
{
    setPosition(x, y);
    mph_ = readMph();
    dial_.buildLower();
    dial_.buildUpper(mph_ ? QStringLiteral("mph") : QStringLiteral("km/h"), 16);

    faceColor_ = readFaceColor(shell.CONFIGMGR);
    dial_.setFaceColor(faceColor_);
    drawScale();

    // The redraw may be asked for after destroy(); drawScale() then returns at once.
    dial_.redrawOnResume([this] { drawScale(); });
}

UIControl_Speedo::~UIControl_Speedo() = default;

bool UIControl_Speedo::readMph() const
{
    // Without a configuration manager the scale is in km/h.
    return shell_.CONFIGMGR && shell_.CONFIGMGR->getToggle(QStringLiteral("useMph"));
}

void UIControl_Speedo::drawScale()
{
    if (destroyed_)
        return;
    dial_.clearScale();
    scale_ = speedoScaleFor(sweep_, mph_);
    for (int i = 0; i <= scale_.steps; ++i) {
        const double t = 90 + i * scale_.angleStep;
        dial_.addTick(t, i);
        // Step 24 gets the number 24 / 8 * 20 = 60, and step 28, halfway to 80, gets a dot.
        if (i % 8 == 0) {
            const int v = i / 8 * 20;
            dial_.addMajorTick(t);
            dial_.addNumber(QString::number(v), t, 158, v >= 100 ? 22 : 24);
        } else if (i > 0 && i % 4 == 0) {
            dial_.addDot(t);
        }
    }
    // A tight sweep (the lite HUD's 228 degrees) put "240" on "260".
    dial_.narrowCrowdedNumbers(3, 4, 0.7);
    dial_.renderScale();
}

void UIControl_Speedo::update(const TelemetryRecord& telemetry, bool, bool)
{
    if (destroyed_)
        return;
    // Nothing is converted here, so the speed must arrive in the unit the scale shows.
    dial_.setNeedleRotation(telemetry.speed * scale_.needleRatio);
    dial_.setSpeed(telemetry.speed);
}

void UIControl_Speedo::updateOptions()
{
    if (destroyed_)
        return;
    // The number colour is derived from the face colour, so the face is read first.
    faceColor_ = readFaceColor(shell_.CONFIGMGR);
    dial_.setFaceColor(faceColor_);
    dial_.speedDigits()->setFillColor(dialLcdColor());
    dial_.setNumberColor(dialNumberColor(faceColor_));
    dial_.renderScale();

    const bool mph = readMph();
    // The scale is rebuilt only for a new unit; the needle keeps its angle until the next
    // update().
    if (mph != mph_) {
        mph_ = mph;
        dial_.caption()->setText(mph_ ? QStringLiteral("mph") : QStringLiteral("km/h"));
        drawScale();
    }
}

void UIControl_Speedo::destroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    dial_.destroy();
}
