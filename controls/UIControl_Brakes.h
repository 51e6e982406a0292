#pragma once
// Four-corner brake diagram: per corner a disc tinted by brake temperature against the band,
// the temperature above it, and a box whose bar shows the brake remaining (100 minus the
// damage), turning yellow and red as the brake goes.
#include "controls/CarStatusCommon.h"
#include "controls/CornerBox.h"
#include "platform/Display.h"

#include <array>
#include <optional>

struct Shell;
struct TelemetryRecord;

class UIControl_Brakes : public plat::Group {
    Q_OBJECT
public:
    UIControl_Brakes(Shell& shell, plat::Group* parentLayer, std::optional<double> xGapOverride = {},
                     std::optional<double> yGapOverride = {});

    void update(const TelemetryRecord& telemetry);
    void setGap(double newXGap, double newYGap);
    // Stored; nothing shown depends on them. A third value from the pages is ignored.
    void setOptions(bool bUseDegF, bool bUseBar, bool = false);
    // unit is kept and never shown.
    void setBrakeTempRange(double lowRange, double highRange, const QString& unit = {});

    struct CornerParts {
        carstatus::CornerBox* box;
        plat::Image* disc;
        plat::Text* temperature;
    };
    const CornerParts& corner(carstatus::Corner c) const { return corners_[carstatus::index(c)]; }

    static constexpr double kWarning = 65, kCritical = 25; // percent remaining

private:
    void placeCorners();

    QString degreeSymbol_;
    double xGap_, yGap_;
    double lowBrakeTemp_ = 300, highBrakeTemp_ = 600;
    QString unit_;
    bool useDegF_ = false, useBar_ = false;
    std::array<carstatus::CornerBox, 4> boxes_;
    std::array<CornerParts, 4> corners_{};
};
