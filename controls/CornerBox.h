#pragma once
// The box of one corner in the brake and suspension diagrams: 120 x 110, centred on the
// corner, with a bar inside whose height shows the remaining percentage.
#include "platform/Display.h"

#include <optional>

namespace carstatus {

class CornerBox {
public:
    explicit CornerBox(plat::Group* parent);

    void place(double cx, double cy);
    // Remaining percentage from a damage percentage: floor(100 - damage) limited to 0..100;
    // nullopt for a damage that is not a number.
    static std::optional<int> remaining(double damage);
    // Bar height p / 100 x 110 and the two fill colours.
    void show(int p, const QColor& boxFill, const QColor& barFill);

    plat::Rect* box() const { return box_; }
    plat::Rect* bar() const { return bar_; }

    static constexpr double kWidth = 120, kHeight = 110;

private:
    plat::Rect* box_;
    plat::Rect* bar_;
};

} // namespace carstatus
