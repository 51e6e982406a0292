#pragma once
// Small 256 x 256 oil or water dial: the needle shows the fluid's pressure, the red digits its
// temperature, with the temperature unit beside them.
#include "controls/AnalogDial.h"
#include "platform/DisplayObject.h"

#include <QString>

struct Shell;
struct TelemetryRecord;

class UIControl_Gauge : public plat::Group {
    Q_OBJECT
public:
    static constexpr double SIZE = 256;
    static constexpr double DEGREES_PER_KPA = 0.45;

    // gaugeType "oil" or "water". Throws std::invalid_argument without a parent or for any
    // other kind, before anything is built.
    UIControl_Gauge(Shell& shell, const QString& gaugeType, plat::Group* parentLayer, double x, double y);

    void update(const TelemetryRecord& telemetry);
    // A missing record changes nothing.
    void update(const TelemetryRecord* telemetry);
    void updateOptions();

    QString gaugeType() const { return kind_; }
    FaceColor faceColor() const { return faceColor_; }
    bool useDegF() const { return degF_; }

    plat::Image* body() const { return body_; }
    plat::Image* face() const { return face_; }
    plat::Image* markings() const { return markings_; }
    plat::Image* needle() const { return needle_; }
    plat::Text* valueDigits() const { return value_; }
    plat::Text* unitText() const { return unit_; }

private:
    void placeUnit();
    Shell& shell_;
    QString kind_;
    bool oil_;
    plat::Image* body_ = nullptr;
    plat::Image* face_ = nullptr;
    plat::Image* markings_ = nullptr;
    plat::Image* needle_ = nullptr;
    plat::Text* value_ = nullptr;
    plat::Text* unit_ = nullptr;
    FaceColor faceColor_;
    bool degF_ = false;
};
