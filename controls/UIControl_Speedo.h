#pragma once
// Analogue speedometer on the rev counter's dial: a linear scale in km/h or mph over a chosen
// sweep, with the needle and the speed digits.
#include "controls/AnalogDial.h"
#include "platform/DisplayObject.h"

#include <optional>

struct Shell;
struct TelemetryRecord;

struct SpeedoScale {
    double sweep = 0;       // degrees of the whole scale
    double fullScale = 0;   // 320 km/h or 200 mph
    int steps = 0;          // positions are 0..steps, 2.5 units apart
    double angleStep = 0;   // degrees between positions, truncated to hundredths
    double needleRatio = 0; // degrees per unit of speed, not truncated
};

SpeedoScale speedoScaleFor(double sweep, bool mph);

class UIControl_Speedo : public plat::Group {
    Q_OBJECT
public:
    static constexpr double DEFAULT_SWEEP = 270;

    // The dial centred at (x, y) in parentLayer, its scale over inMaxAngle degrees (270 when
    // absent). Throws std::invalid_argument without a parent.
    UIControl_Speedo(Shell& shell, plat::Group* parentLayer, double x, double y,
                     std::optional<double> inMaxAngle = std::nullopt);
    ~UIControl_Speedo() override;

    // Needle and digits from the record's speed; the flags are accepted and ignored.
    void update(const TelemetryRecord& telemetry, bool bYellow = false, bool bRed = false);
    void updateOptions();
    void destroy();

    bool useMph() const { return mph_; }
    const SpeedoScale& scale() const { return scale_; }
    double needleRatio() const { return scale_.needleRatio; }
    FaceColor faceColor() const { return faceColor_; }
    QColor numColor() const { return dial_.numberColor(); }
    const RoundDial& dial() const { return dial_; }

private:
    void drawScale();
    bool readMph() const;

    Shell& shell_;
    RoundDial dial_;
    double sweep_;
    bool mph_ = false;
    SpeedoScale scale_;
    FaceColor faceColor_;
    bool destroyed_ = false;
};
