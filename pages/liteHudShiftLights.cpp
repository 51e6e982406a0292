/*
 * Turns an engine speed and a rev limit into a phase and the LED frames, and makes the background
 * follow that phase. shiftState works from its arguments alone, while BackgroundFlash remembers
 * what it has drawn and compares each new phase with that. Its tint goes when the phase falls back
 * to None, the darkened texts already at Red.
 */
#include "pages/liteHudShiftLights.h"

#include "platform/Display.h"

namespace litehud {

int unlitFrame(int led)
{
    if (led >= 10)
        return RedOff;
    if (led >= 6)
        return YellowOff;
    return GreenOff;
}

ShiftPhase shiftPhase(double rpm, double maxRPM)
{
    // Tested first, because every speed in the red range also passes the yellow test.
    if (rpm >= maxRPM - kRedBelowLimit)
        return ShiftPhase::Red;
    if (rpm >= maxRPM - kYellowBelowLimit)
        return ShiftPhase::Yellow;
    return ShiftPhase::None;
}

ShiftState shiftState(double rpm, double maxRPM)
{
    ShiftState s;
    s.phase = shiftPhase(rpm, maxRPM);
    const int lit = s.red() ? RedOn : s.yellow() ? YellowOn : GreenOn;
    for (int i = 1; i <= kLedCount; ++i) {
        // With a limit of 8000, LED 1 lights at 6700 and LED 13 at 7900. At 7250 LEDs 1 to 6 are
        // lit, all in yellow.
        const bool on = rpm >= maxRPM - kRpmPerLed * (kLedCount + 1 - i);
        s.frames[size_t(i - 1)] = on ? lit : unlitFrame(i);
    }
    return s;
}

BackgroundFlash::BackgroundFlash(plat::Image* background, plat::Rect* brightening, std::vector<plat::Text*> texts)
    : background_(background), brightening_(brightening), texts_(std::move(texts))
{
    brightening_->setVisible(false);
}

void BackgroundFlash::setBrightness(double b) { brightness_ = qBound(0.0, b, 1.0); }

void BackgroundFlash::apply(ShiftPhase phase)
{
    const double b = brightness_;
    switch (phase) {
    case ShiftPhase::Red:
        // The olive belongs to the yellow flash only, so it goes even if the red flash is switched
        // off.
        restoreTexts();
        if (!bgIsRed_ && b > 0) {
            flash(redTint());
            bgIsRed_ = true;
            bgIsYellow_ = false;
        }
        break;
    case ShiftPhase::Yellow:
        if (!bgIsYellow_ && b > 0) {
            flash(yellowTint());
            bgIsYellow_ = true;
            bgIsRed_ = false;
            if (b >= kDarkenTextsFrom) {
                for (plat::Text* t : texts_)
                    t->setFillColor(textOlive());
                textsDarkened_ = true;
            }
        }
        break;
    case ShiftPhase::None:
        restoreTexts();
        if (bgIsRed_ || bgIsYellow_)
            clear();
        break;
    }
}

void BackgroundFlash::flash(const QColor& tint)
{
    background_->setFillColor(tint);
    brightening_->setFillColor(tint);
    brightening_->setAlpha(brightness_);
    brightening_->setVisible(true);
}

void BackgroundFlash::clear()
{
    background_->setFillColor(Qt::white);
    brightening_->setVisible(false);
    bgIsRed_ = bgIsYellow_ = false;
}

void BackgroundFlash::restoreTexts()
{
    if (!textsDarkened_)
        return;
    for (plat::Text* t : texts_)
        t->setFillColor(textYellow());
    textsDarkened_ = false;
}

} // namespace litehud
