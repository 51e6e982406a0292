#pragma once
// Analogue rev counter: a 512 x 512 dial whose scale (ticks, thousands, warning band) is drawn
// for the car's rev limit into an off-screen canvas, with a needle, gear and speed digits and
// two shift LEDs.
#include "controls/AnalogDial.h"
#include "platform/DisplayObject.h"

#include <QString>

struct Shell;
struct TelemetryRecord;

namespace plat {
class Sprite;
}

// The scale drawn for one rev limit.
struct TachoScale {
    double limit = 0;        // rev limit the scale is for
    double end = 0;          // scale end: the limit rounded up to a whole thousand
    int multiplier = 1;      // 2: counts in two thousands
    int steps = 0;           // positions are 0..steps
    double angleStep = 0;    // degrees between positions
    double needleRatio = 0;  // degrees per rpm above the first section
    double baseRange = 0;    // rpm of the first (half-width) section
    double baseRotation1k = 0; // needle angle at baseRange
    double yellowFrom = 0;   // band starts
    double redFrom = 0;
};

TachoScale tachoScaleFor(double limit);
// Needle rotation for an engine speed, no upper limit.
double tachoNeedleRotation(const TachoScale& scale, double rpm);
// Whether a rev limit from telemetry may redraw the scale. The Shared Memory intake can send
// any number; past the Direct Mode's 16-bit ceiling a scale would have millions of marks.
bool tachoAcceptsLimit(double limit);

class UIControl_Tacho : public plat::Group {
    Q_OBJECT
public:
    static constexpr double START_LIMIT = 8000;
    static constexpr double MAX_LIMIT = 65535;

    // The dial centred at (x, y) in parentLayer. Throws std::invalid_argument without a parent.
    UIControl_Tacho(Shell& shell, plat::Group* parentLayer, double x, double y);
    ~UIControl_Tacho() override;

    // A new packet: scale on a new rev limit, needle, digits and LEDs.
    void update(const TelemetryRecord& telemetry, bool bYellow = false, bool bRed = false);
    // "GearAndSpeedo" or "GearOnly"; anything else changes nothing.
    void setLayout(const QString& layout);
    void updateOptions();
    // Frees every part and the resume listener; later calls do nothing.
    void destroy();

    double lastMaxRPM() const { return lastMaxRPM_; }
    const TachoScale& scale() const { return scale_; }
    double needleRatio() const { return scale_.needleRatio; }
    double baseRange() const { return scale_.baseRange; }
    double baseRotation1k() const { return scale_.baseRotation1k; }
    FaceColor faceColor() const { return faceColor_; }
    QColor numColor() const { return dial_.numberColor(); }

    // The parts, for the owner's tests and layouts (null after destroy).
    const RoundDial& dial() const { return dial_; }
    plat::Image* gearBox() const { return gearBox_; }
    plat::Text* gearDigits() const { return gearDigits_; }
    plat::Sprite* yellowLed() const { return yellowLed_; }
    plat::Sprite* redLed() const { return redLed_; }

    static QString gearText(double gear);

private:
    void drawScale(double limit);

    Shell& shell_;
    RoundDial dial_;
    plat::Image* gearBox_ = nullptr;
    plat::Text* gearDigits_ = nullptr;
    plat::Sprite* yellowLed_ = nullptr;
    plat::Sprite* redLed_ = nullptr;
    double lastMaxRPM_ = START_LIMIT;
    TachoScale scale_;
    FaceColor faceColor_;
    bool destroyed_ = false;
};
