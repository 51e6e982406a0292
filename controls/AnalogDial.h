#pragma once
// What the analogue dials share: the face colour rules, and the round dial of the rev counter
// and the speedometer (case, tinted face, speed digits, off-screen scale canvas, caption,
// needle) with the drawing of scale marks into its canvas.
#include "platform/Listeners.h"

#include <QColor>
#include <QPainterPath>
#include <QString>
#include <array>
#include <functional>
#include <vector>

struct Shell;

namespace plat {
class Assets;
class Canvas;
class DisplayObject;
class Group;
class Image;
class Settings;
class Text;
} // namespace plat

// Settings key of the dial face colour, an array of four numbers 0..1 (red, green, blue, alpha).
inline constexpr const char* ANALOG_GAUGE_COLOR = "AnalogGaugeColor";

// Fonts of the dials: LCD digits, captions, and the scale numerals.
inline constexpr const char* DIAL_LCD_FONT = "fonts/dash2.ttf";
inline constexpr const char* DIAL_CAPTION_FONT = "fonts/ta_Comfortaa-Bold.ttf";
inline constexpr const char* DIAL_NUMERAL_FONT = "fonts/DejaVuSansCondensed-Bold.ttf";

struct FaceColor {
    std::array<double, 4> rgba{1, 1, 1, 1};
    QColor toQColor() const;
    // The options overlay's "Black" face (0.1, 0.1, 0.1, any alpha) wants light markings.
    bool isBlack() const { return rgba[0] == 0.1 && rgba[1] == 0.1 && rgba[2] == 0.1; }
};

// The stored face colour; white when absent. The settings file is edited by hand at times, so
// anything but an array of exactly four finite numbers counts as absent too.
FaceColor readFaceColor(const plat::Settings* settings);

// Colour of scale numbers on a face.
QColor dialNumberColor(const FaceColor& face);

// A number as the dials write it: up to 14 significant digits, no trailing zeros.
QString dialNumberText(double v);

// Red of the LCD digits.
QColor dialLcdColor();

// The parent layer a dial is built in; throws std::invalid_argument when there is none.
plat::Group* requireDisplayGroup(plat::Group* parentLayer);

// The 512 x 512 dial of the tachometer and the speedometer. Its parts are made into the owner's
// group in two steps, so the owner can put its own parts between them (bottom to top).
class RoundDial {
public:
    static constexpr double SIZE = 512;
    // Characters the speed digits hold.
    static constexpr int kSpeedChars = 4;

    // Needs shell.assets; its texts come from newText (the shell's text factory).
    RoundDial(Shell& shell, plat::Group* group);
    ~RoundDial();
    RoundDial(const RoundDial&) = delete;
    RoundDial& operator=(const RoundDial&) = delete;

    // Runs redraw on every "applicationResume" (when the shell has events) until destroy().
    void redrawOnResume(std::function<void()> redraw);

    // Case and face.
    void buildLower();
    // Speed digits, scale canvas, caption and needle.
    void buildUpper(const QString& caption, double captionSize);

    // Scale marks, in the canvas. Angles are degrees clockwise from pointing right.
    void clearScale();
    // Minor tick of position i (thicker on every fourth position).
    void addTick(double angle, int i);
    void addMajorTick(double angle);
    void addDot(double angle);
    void addBandSegment(double angle, const QColor& color);
    void addNumber(const QString& text, double angle, double radius, double size);
    // Moves each number whose ink comes within `gap` of `area` (dial coordinates) outward
    // along its radius, just far enough, by at most maxShift; one still too near is then
    // narrowed as far as needed, down to minScale.
    void keepNumbersOff(const QPainterPath& area, double gap, double maxShift, double minScale = 1);
    // Moves the first number (the scale's start) sideways away from the second when the two
    // stand side by side closer than gapPerHeight of the smaller one's ink height: on a tight
    // scale "1" beside "0" read as "10".
    void keepFirstNumberApart(double gapPerHeight);
    // Narrows the numbers of `minChars` characters or more, all alike, as far as needed for
    // neighbours to keep `gap` apart (a tight sweep put three-digit numbers on each other),
    // down to minScale.
    void narrowCrowdedNumbers(int minChars, double gap, double minScale);
    // Renders the canvas at its next paint.
    void renderScale();

    void setFaceColor(const FaceColor& face);
    void setNumberColor(const QColor& c);
    void setNeedleRotation(double degrees);
    void setSpeed(double speed);

    // Stops the resume redraw and frees every part (and the scale with the canvas).
    void destroy();

    const std::vector<plat::DisplayObject*>& marks() const { return marks_; }
    const std::vector<plat::Text*>& numbers() const { return numbers_; }
    plat::Image* caseImage() const { return case_; }
    plat::Image* face() const { return face_; }
    plat::Text* speedDigits() const { return speedDigits_; }
    plat::Canvas* canvas() const { return canvas_; }
    plat::Text* caption() const { return caption_; }
    plat::Image* needle() const { return needle_; }
    QColor numberColor() const { return numColor_; }

private:
    Shell& shell_;
    plat::Assets& assets_;
    plat::Group* group_;
    plat::Image* case_ = nullptr;
    plat::Image* face_ = nullptr;
    plat::Text* speedDigits_ = nullptr;
    plat::Canvas* canvas_ = nullptr;
    plat::Text* caption_ = nullptr;
    plat::Image* needle_ = nullptr;
    std::vector<plat::DisplayObject*> marks_;
    std::vector<plat::Text*> numbers_;
    QColor numColor_;
    plat::ListenerId resumeListener_ = 0;
};
