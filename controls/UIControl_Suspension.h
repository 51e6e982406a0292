#pragma once
// Four-corner suspension diagram: per corner a shock absorber and a box whose bar shows the
// suspension remaining on a ramp of yellow, orange and red, with a cross over the corner
// when it is all but gone.
#include "controls/CarStatusCommon.h"
#include "controls/CornerBox.h"
#include "platform/Display.h"

#include <array>
#include <optional>

struct Shell;
struct TelemetryRecord;

class UIControl_Suspension : public plat::Group {
    Q_OBJECT
public:
    UIControl_Suspension(Shell& shell, plat::Group* parentLayer, std::optional<double> xGapOverride = {},
                         std::optional<double> yGapOverride = {});

    void update(const TelemetryRecord& telemetry);
    void setGap(double newXGap, double newYGap);
    // Nothing shown depends on the options; all are ignored.
    void setOptions(bool bUseDegF, bool bUseBar, bool = false);

    struct CornerParts {
        carstatus::CornerBox* box;
        plat::Image* shock;
        plat::Image* cross;
    };
    const CornerParts& corner(carstatus::Corner c) const { return corners_[carstatus::index(c)]; }

    // Percent remaining.
    static constexpr double kFirstWarning = 100, kSecondWarning = 70, kCritical = 40, kDestroyed = 10;

private:
    void placeCorners();

    double xGap_, yGap_;
    std::array<carstatus::CornerBox, 4> boxes_;
    std::array<CornerParts, 4> corners_{};
};
