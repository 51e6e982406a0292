/*
 * Draws and drives a rev counter whose scale is worked out from the car's rev limit. A limit that
 * tachoAcceptsLimit lets through becomes a TachoScale in tachoScaleFor, and drawScale lays it out
 * on the dial; tachoNeedleRotation reads the same scale, so needle and marks agree. The
 * constructor draws a scale for the starting limit, and update redraws it only when an accepted
 * limit differs from the last. After destroy the part pointers are null, so the methods that use
 * them return early on destroyed_.
 */
#include "controls/CarStatusCommon.h"
#include "controls/UIControl_Tacho.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "platform/core/Log.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>

namespace {

const plat::ImageSheet LED_SHEET{QStringLiteral("leds.png"), 80, 80, 8};
constexpr int YELLOW_LIT = 3, RED_LIT = 4, YELLOW_DARK = 7, RED_DARK = 8;

const QColor BAND_YELLOW = plat::rgba(1, 0.4, 0.1, 1);
const QColor BAND_RED = plat::rgba(1, 0.1, 0.1, 1);

} // namespace

// For a limit of 8000 this gives 60 steps of 4.38 degrees, a needleRatio of 0.03504 and a
// baseRotation1k of 17.52, which is exactly four steps.
TachoScale tachoScaleFor(double limit)
{
    TachoScale s;
    s.limit = limit;
    s.yellowFrom = limit - 900;
    s.redFrom = limit - 500;
    // 7600 ends at 8000, while a whole thousand is its own end; rounding that up as well would add
    // an empty thousand.
    s.end = std::fmod(limit, 1000) == 0 ? limit : (std::floor(limit / 1000) + 1) * 1000;
    // Counting in two thousands keeps the marks apart: 13500 ends at 14000 with 52 steps instead
    // of 108.
    s.multiplier = s.end > 12000 ? 2 : 1;
    // Eight steps a thousand, but only four for the first, drawn at half width.
    s.steps = int((s.end / s.multiplier) / 1000 * 8 - 4);
    // Cut down to hundredths, never up, so the scale stays within 263 degrees: 60 steps of 4.38
    // make 262.8.
    s.angleStep = std::floor(263.0 / s.steps * 100) * 0.01;
    s.needleRatio = s.angleStep * 8 / 1000 / s.multiplier;
    s.baseRange = 1000.0 * s.multiplier;
    s.baseRotation1k = s.baseRange * s.needleRatio / 2;
    return s;
}

// Two straight pieces that meet at baseRange, the first half as steep. On the 8000 scale 500 rpm
// gives 8.76 degrees and 8000 rpm gives 262.8, the angle of the last tick.
double tachoNeedleRotation(const TachoScale& s, double rpm)
{
    if (rpm < s.baseRange)
        return rpm / s.baseRange * s.baseRotation1k;
    return (rpm - s.baseRange) * s.needleRatio + s.baseRotation1k;
}

// NaN is refused too: once stored in lastMaxRPM_ it would compare unequal to itself and redraw the
// scale on every packet.
bool tachoAcceptsLimit(double limit)
{
    return std::isfinite(limit) && limit > 1000 && limit <= UIControl_Tacho::MAX_LIMIT;
}

UIControl_Tacho::UIControl_Tacho(Shell& shell, plat::Group* parentLayer, double x, double y)
    : plat::Group(requireDisplayGroup(parentLayer)), shell_(shell), dial_(shell, this)
{
    setPosition(x, y);
    dial_.buildLower();

    gearBox_ = new plat::Image(*shell.assets, QStringLiteral("digitalgearbox.png"), 128, 128, this);
    gearBox_->setPosition(0, -85);
    gearDigits_ = newText(shell, {this, QStringLiteral("N"), 0, -84, 0, 0, QString::fromLatin1(DIAL_LCD_FONT), 80, {}});
    gearDigits_->setFillColor(dialLcdColor());

    dial_.buildUpper(QStringLiteral("rpm x 1000"), 14);

    yellowLed_ = new plat::Sprite(*shell.assets, LED_SHEET, this);
    yellowLed_->setPosition(65, 20);
    yellowLed_->setFrame(YELLOW_DARK);
    redLed_ = new plat::Sprite(*shell.assets, LED_SHEET, this);
    redLed_->setPosition(110, 20);
    redLed_->setFrame(RED_DARK);

    faceColor_ = readFaceColor(shell.CONFIGMGR);
    dial_.setFaceColor(faceColor_);
    // Comes after the gear box is built, because drawScale reads its position to keep the numbers
    // off it.
    drawScale(lastMaxRPM_);

    // The limit is read when the listener runs, so a resume redraws the current scale, not the
    // starting one.
    dial_.redrawOnResume([this] { drawScale(lastMaxRPM_); });
}

UIControl_Tacho::~UIControl_Tacho() = default;

void UIControl_Tacho::drawScale(double limit)
{
    if (destroyed_)
        return;
    dial_.clearScale();
    scale_ = tachoScaleFor(limit);
    const TachoScale& s = scale_;
    const double m = s.multiplier;
    for (int i = 0; i <= s.steps; ++i) {
        const double t = 90 + i * s.angleStep;
        dial_.addTick(t, i);
        // Integer division gives the thousand reached: 0 at position 0, 1 at position 4, 2 at
        // position 12. From position 4 on, r is the engine speed there, 8000 at position 60.
        const double v = double((i + 4) / 8) * m;
        const double r = (i + 4) / 8.0 * 1000 * m;
        // Position 0 needs its own test, since (0 - 4) % 8 is -4 in C++.
        if (i == 0 || (i - 4) % 8 == 0) {
            dial_.addMajorTick(t);
            if (v == 0)
                dial_.addNumber(dialNumberText(v), t, 165, 32);
            else
                dial_.addNumber(dialNumberText(v), t, 158, 50);
        } else if (i % 4 == 0) {
            dial_.addDot(t);
        }
        // For a limit of 8000, positions 53 to 55 are yellow (from 7125) and 56 to 59 red (from
        // 7500). The end position gets no segment, as each is placed half a step past its tick.
        if (s.yellowFrom <= r && r < s.end)
            dial_.addBandSegment(t + s.angleStep / 2, r >= s.redFrom ? BAND_RED : BAND_YELLOW);
    }
    // On a tight scale the first thousand stands beside the "0" at six o'clock; the "0" moves
    // to the free side, a word space away.
    dial_.keepFirstNumberApart(0.8);
    // From about 20000 the two-digit numbers near twelve o'clock stand on each other.
    dial_.narrowCrowdedNumbers(2, 4, 0.7);
    // The numbers near twelve o'clock ran into the gear box's frame (the middle 112 units of
    // its picture): they move outward, short of the ticks, and narrow beside its corners.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(gearBox_->pos() - QPointF(56, 56), QSizeF(112, 112)), 16, 16);
    dial_.keepNumbersOff(frame, 4, 11, 0.7);
    dial_.renderScale();
}

void UIControl_Tacho::update(const TelemetryRecord& telemetry, bool bYellow, bool bRed)
{
    if (destroyed_)
        return;
    const double limit = telemetry.maxRPM;
    // A refused limit leaves the old scale standing, and the rest of the packet is still shown.
    if (tachoAcceptsLimit(limit) && limit != lastMaxRPM_) {
        lastMaxRPM_ = limit;
        plat::log(QStringLiteral("TACHO - new max RPM = ") + dialNumberText(limit));
        drawScale(limit);
    }
    // Must follow the redraw above, which replaces scale_; otherwise the needle would be turned by
    // the old scale.
    dial_.setNeedleRotation(tachoNeedleRotation(scale_, telemetry.rpm));
    dial_.setSpeed(telemetry.speed);
    if (std::isfinite(telemetry.gear))
        gearDigits_->setText(gearText(telemetry.gear));

    // Red wins over yellow and lights both LEDs.
    if (bRed) {
        yellowLed_->setFrame(YELLOW_LIT);
        redLed_->setFrame(RED_LIT);
    } else if (bYellow) {
        yellowLed_->setFrame(YELLOW_LIT);
        redLed_->setFrame(RED_DARK);
    } else {
        yellowLed_->setFrame(YELLOW_DARK);
        redLed_->setFrame(RED_DARK);
    }
}

QString UIControl_Tacho::gearText(double gear)
{
    if (gear == -1)
        return QStringLiteral("R");
    if (gear == 0)
        return QStringLiteral("N");
    // The gear box holds two digits.
    return carstatus::boundedText(gear, 2, 2).value_or(QStringLiteral("--"));
}

// Each layout sets everything the other one changes, so they can be switched in either order.
void UIControl_Tacho::setLayout(const QString& layout)
{
    if (destroyed_)
        return;
    if (layout == QLatin1String("GearAndSpeedo")) {
        dial_.speedDigits()->setVisible(true);
        gearBox_->setVisible(true);
        gearDigits_->setPosition(0, -84);
    } else if (layout == QLatin1String("GearOnly")) {
        dial_.speedDigits()->setVisible(false);
        gearBox_->setVisible(false);
        gearDigits_->setPosition(84, 120);
    }
}

void UIControl_Tacho::updateOptions()
{
    if (destroyed_)
        return;
    faceColor_ = readFaceColor(shell_.CONFIGMGR);
    dial_.setFaceColor(faceColor_);
    gearDigits_->setFillColor(dialLcdColor());
    dial_.speedDigits()->setFillColor(dialLcdColor());
    dial_.setNumberColor(dialNumberColor(faceColor_));
    // The marks keep their places, so rendering again is enough to bring the new colours onto the
    // canvas.
    dial_.renderScale();
}

void UIControl_Tacho::destroy()
{
    if (destroyed_)
        return;
    // Set before anything is freed, so that a redraw arriving from here on finds the flag and
    // leaves the parts alone.
    destroyed_ = true;
    dial_.destroy();
    for (plat::DisplayObject* part : std::initializer_list<plat::DisplayObject*>{redLed_, yellowLed_, gearDigits_, gearBox_})
        delete part;
    gearBox_ = nullptr;
    gearDigits_ = nullptr;
    yellowLed_ = redLed_ = nullptr;
}
