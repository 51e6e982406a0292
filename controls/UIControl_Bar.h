#pragma once
// Vertical level bar showing what is left of something that wears or breaks: given a used
// percentage it shows 100 minus it, green, yellow (warning) or red (critical). The group's
// origin is the bar's bottom centre.
#include "platform/Display.h"

#include <QColor>
#include <optional>

struct Shell;

class UIControl_Bar : public plat::Group {
    Q_OBJECT
public:
    // (x, y) is the bar's centre in the parent; the group goes to (x, y + h/2).
    UIControl_Bar(Shell& shell, plat::Group* parentLayer, double x, double y, double w, double h);

    // Shows floor(100 - wearPercent x modifier), limited to 0..100. An absent flag lets the
    // threshold decide, true forces that state, false suppresses its own test. A shown value
    // equal to the last one changes nothing, whatever the flags.
    void update(double wearPercent, std::optional<bool> bWarning = {}, std::optional<bool> bCritical = {});
    void setModifier(double modifier);
    // The colour changes only when r is given.
    void setWarning(double percent, std::optional<double> r = {}, double g = 0, double b = 0);
    void setCritical(double percent, std::optional<double> r = {}, double g = 0, double b = 0);
    // Hides the label unless bHide is exactly false.
    void hideText(std::optional<bool> bHide = {});
    // New height with the top edge kept: the bottom edge and the label move.
    void setBarHeight(double newH);

    // Display objects and state, for the pages' layouts and for tests.
    plat::Rect* frame() const { return frame_; }
    plat::Rect* fill() const { return fill_; }
    plat::Text* label() const { return label_; }
    std::optional<int> shownPercent() const { return lastShown_; }
    double barHeight() const { return h_; }
    double modifier() const { return modifier_; }

private:
    double w_, h_;
    double warning_ = 65, critical_ = 25;
    double modifier_ = 1;
    QColor normalColour_, warningColour_, criticalColour_;
    std::optional<int> lastShown_;
    plat::Rect* frame_;
    plat::Rect* fill_;
    plat::Text* label_;
};
