#pragma once
// One corner of the car: the wheel with its tyre temperature, pressure and remaining tread,
// the brake disc with its temperature and remaining brake, and the shock absorber with its
// remaining suspension. The right-hand corners are the mirror image of the left-hand ones.
#include "controls/CarStatusCommon.h"
#include "platform/Display.h"

#include <QString>
#include <optional>

struct Shell;
struct TelemetryRecord;
class UIControl_Bar;

class UIControl_TireAndBrake : public plat::Group {
    Q_OBJECT
public:
    // orientation is "FL", "FR", "RL" or "RR"; any other text throws std::invalid_argument.
    UIControl_TireAndBrake(Shell& shell, plat::Group* parentLayer, const QString& orientation);

    void setTireTempRange(double lowRange, double highRange, const QString& unit = {});
    void setBrakeTempRange(double lowRange, double highRange, const QString& unit = {});
    void setOptions(bool bUseDegF, bool bUseBar, bool bHalfWear);
    // Bars and brake follow every call; the tyre temperature and pressure only when updateTires
    // is absent or true (the pages pass their once-a-second tick, see RefreshTick).
    void update(const TelemetryRecord& telemetry, std::optional<bool> updateTires = {});

    // Display objects and state, for tests.
    carstatus::Corner cornerCode() const { return corner_; }
    double xOffs() const { return xOffs_; }
    plat::Image* wheel() const { return wheel_; }
    plat::Text* tyreTemperature() const { return tyreTemp_; }
    plat::Text* tyrePressure() const { return pressure_; }
    UIControl_Bar* wearBar() const { return wearBar_; }
    plat::Image* disc() const { return disc_; }
    plat::Text* brakeTemperature() const { return brakeTemp_; }
    UIControl_Bar* brakeBar() const { return brakeBar_; }
    plat::Image* shock() const { return shock_; }
    UIControl_Bar* suspensionBar() const { return suspensionBar_; }
    bool pressureLayout() const { return pressureShown_; }

private:
    void setPressureLayout(bool on);
    void placePressureUnderLabel();

    carstatus::Corner corner_;
    bool right_;
    QString degreeSymbol_;
    double xOffs_ = 0;
    double lowTireTemp_ = 70, highTireTemp_ = 110;
    double lowBrakeTemp_ = 300, highBrakeTemp_ = 600;
    bool useBar_ = false;
    bool halfWear_ = false;
    bool pressureShown_ = false; // the page may hide its layer, so not the text's visibility
    plat::Image* wheel_;
    plat::Text* tyreTemp_;
    plat::Text* pressure_;
    UIControl_Bar* wearBar_;
    plat::Image* disc_;
    plat::Text* brakeTemp_;
    UIControl_Bar* brakeBar_;
    plat::Image* shock_;
    UIControl_Bar* suspensionBar_;
};
