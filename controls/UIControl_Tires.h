#pragma once
// The four tyres of the car seen from above on a small chassis: each tyre shows its wear by
// how far the mask over a solid-coloured copy has slid down, and its temperature against the
// band by colour; optionally its temperature above it and its pressure below it.
#include "controls/CarStatusCommon.h"
#include "platform/Display.h"

#include <array>
#include <optional>

struct Shell;
struct TelemetryRecord;

class UIControl_Tires : public plat::Group {
    Q_OBJECT
public:
    // Gaps that are absent stay 70. With bHideText the eight texts are built hidden and never
    // written.
    UIControl_Tires(Shell& shell, plat::Group* parentLayer, bool bHideText = false,
                    std::optional<double> xGapOverride = {}, std::optional<double> yGapOverride = {});

    // Redraws wear, colours and texts from the record.
    void update(const TelemetryRecord& telemetry);
    // unit is kept and never shown: temperatures arrive converted and carry no unit letter.
    void setTireTempRange(double lowRange, double highRange, const QString& unit = {});
    void setOptions(bool bUseDegF, bool bUseBar, bool bHalfWear);
    void setGap(double newXGap, double newYGap);

    // Display objects and state, for tests.
    struct CornerParts {
        plat::Sprite* wheel;
        plat::Sprite* overlay;
        plat::Text* temperature;
        plat::Text* pressure;
    };
    const CornerParts& corner(carstatus::Corner c) const { return corners_[carstatus::index(c)]; }
    plat::Rect* spine() const { return spine_; }
    plat::Rect* axle(int i) const { return axles_[i]; } // 0 front, 1 rear
    plat::Circle* hub(int i) const { return hubs_[i]; }
    double wearMultiplier() const { return wearMultiplier_; }
    bool usesBar() const { return useBar_; }

    static constexpr double kMaskRatio = 1.28; // units of mask travel per percent of wear

private:
    void placeCorners();

    QString degreeSymbol_;
    double xGap_, yGap_;
    bool bHideText_;
    double lowTireTemp_ = 70, highTireTemp_ = 110;
    QString unit_;
    bool useBar_ = false;
    double wearMultiplier_ = 1;
    plat::Rect* spine_;
    std::array<plat::Rect*, 2> axles_{};
    std::array<plat::Circle*, 2> hubs_{};
    std::array<CornerParts, 4> corners_{};
};
