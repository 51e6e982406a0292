#pragma once
// The lite HUD's change-up cues, driven by one rule on the engine speed: 13 shift LEDs that
// light 100 rpm apart up to the rev limit, a yellow phase from 800 rpm below the limit and a
// red one from 400 below, and the flash of the whole background in the phase's colour.
#include <QColor>
#include <array>
#include <vector>

namespace plat {
class Image;
class Rect;
class Text;
} // namespace plat

namespace litehud {

inline constexpr int kLedCount = 13;
inline constexpr double kRpmPerLed = 100;
inline constexpr double kYellowBelowLimit = 800;
inline constexpr double kRedBelowLimit = 400;
// From this brightness on the yellow flash is too light for the yellow texts on it.
inline constexpr double kDarkenTextsFrom = 0.6;

enum class ShiftPhase { None, Yellow, Red };

// Sheet frames of "shiftlights.png".
enum LedFrame { GreenOff = 1, YellowOff = 2, RedOff = 3, GreenOn = 4, YellowOn = 5, RedOn = 6 };

struct ShiftState {
    ShiftPhase phase = ShiftPhase::None;
    std::array<int, kLedCount> frames{}; // LED 1 first
    bool yellow() const { return phase == ShiftPhase::Yellow; }
    bool red() const { return phase == ShiftPhase::Red; }
};

// The unlit frame of LED i (1..13): green for 1-5, yellow for 6-9, red for 10-13.
int unlitFrame(int led);
ShiftPhase shiftPhase(double rpm, double maxRPM);
// The phase and every LED's frame for an engine speed and a rev limit above 0. Lit LEDs all
// take the phase's colour, whatever their zone.
ShiftState shiftState(double rpm, double maxRPM);

// The background's flash. It touches the display only when a flash begins or ends, not on
// every update, so a brightness change takes effect at the next phase change.
//
// The brightening is a rectangle over the background filled with the tint colour at the
// brightness as its opacity: the tinted carbon is lifted that fraction of the way to the
// tint's full brightness.
class BackgroundFlash {
public:
    static QColor redTint() { return QColor::fromRgbF(1, 0, 0); }
    static QColor yellowTint() { return QColor::fromRgbF(1, 1, 0); }
    static QColor textYellow() { return QColor::fromRgbF(0.98f, 0.98f, 0.2f); }
    static QColor textOlive() { return QColor::fromRgbF(0.5f, 0.5f, 0.1f); }

    BackgroundFlash(plat::Image* background, plat::Rect* brightening, std::vector<plat::Text*> texts);

    // The brightness fraction 0..1 (0 switches the flash off).
    void setBrightness(double b);
    double brightness() const { return brightness_; }
    // Follows the phase of this update.
    void apply(ShiftPhase phase);
    // As apply(None): the rule did not run.
    void end() { apply(ShiftPhase::None); }

    bool isRed() const { return bgIsRed_; }
    bool isYellow() const { return bgIsYellow_; }
    bool textsDarkened() const { return textsDarkened_; }

private:
    void flash(const QColor& tint);
    void clear();
    void restoreTexts();

    plat::Image* background_;
    plat::Rect* brightening_;
    std::vector<plat::Text*> texts_;
    double brightness_ = 0.4;
    bool bgIsRed_ = false;
    bool bgIsYellow_ = false;
    // Kept apart from the brightness: it may have changed since the texts were darkened.
    bool textsDarkened_ = false;
};

} // namespace litehud
