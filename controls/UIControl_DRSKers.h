#pragma once
// Horizontal bar for the boost (energy recovery) store of the player's car, with an icon
// that lights while boost is active. The group's origin is the bar's left end at its
// vertical centre.
#include "platform/Display.h"

#include <optional>

struct Shell;
struct TelemetryRecord;

class UIControl_DRSKers : public plat::Group {
    Q_OBJECT
public:
    // (x, y) is the bar's top-left corner; the group goes to (x, y + h/2).
    UIControl_DRSKers(Shell& shell, plat::Group* parentLayer, double x, double y, double w, double h);

    // Reads boostAmount and boostActive; repaints only when either changed.
    void update(const TelemetryRecord& telemetry);

    plat::Rect* frame() const { return frame_; }
    plat::Rect* fill() const { return fill_; }
    plat::Image* icon() const { return icon_; }
    plat::Text* label() const { return label_; }
    std::optional<double> shownPercent() const { return lastShown_; }

private:
    double w_;
    std::optional<double> lastShown_;
    std::optional<bool> lastActive_;
    plat::Rect* frame_;
    plat::Rect* fill_;
    plat::Image* icon_;
    plat::Text* label_;
};
