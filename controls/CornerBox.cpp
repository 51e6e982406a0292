/*
 * Draws one corner's box with a bar that shows how much is left; remaining() turns damage into the
 * percentage that show() takes.
 */
#include "controls/CornerBox.h"

#include <algorithm>
#include <cmath>

namespace carstatus {

CornerBox::CornerBox(plat::Group* parent)
{
    box_ = new plat::Rect(kWidth, kHeight, parent);
    box_->setFillColor(plat::rgba(0, 0, 0));
    box_->setStrokeWidth(1);
    box_->setStrokeColor(plat::grey(0.2));

    bar_ = new plat::Rect(118, 108, parent);
    bar_->setAnchor(0.5, 1);
    bar_->setFillColor(plat::rgba(1, 1, 1, 0.12));
}

void CornerBox::place(double cx, double cy)
{
    box_->setPosition(cx, cy);
    // Anchored at its bottom edge, the bar grows upwards from here, one unit above the box's lower
    // edge.
    bar_->setPosition(cx, cy + 54);
}

std::optional<int> CornerBox::remaining(double damage)
{
    const double p = std::floor(100 - damage);
    // Must come before the conversion: turning NaN into an int is undefined.
    if (std::isnan(p))
        return std::nullopt;
    return int(std::clamp(p, 0.0, 100.0));
}

void CornerBox::show(int p, const QColor& boxFill, const QColor& barFill)
{
    bar_->setHeight(p / 100.0 * kHeight);
    box_->setFillColor(boxFill);
    bar_->setFillColor(barFill);
}

} // namespace carstatus
