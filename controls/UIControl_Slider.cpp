/*
 * Turns presses and drags on the track or thumb into a number and draws that number as a thumb
 * position and a text. Touches go through onTouch() to valueAt(), which maps a stage point to a
 * step value, and on to show(), which stores the value and moves the thumb; setValue() and
 * setDisplayParams() enter at show() and so never run the change callback. capturedTouch_ holds
 * the id of the touch that is dragging, or -1 for none.
 */
#include "controls/UIControl_Slider.h"

#include "app/Shell.h"
#include "controls/CarStatusCommon.h"
#include "controls/Font.h"
#include "controls/WidgetCommon.h"
#include "platform/Input.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Runs inside the base class initializer, so bad arguments throw before any part of the slider
// exists. Writing !(step > 0) also rejects NaN, which step <= 0 would let through.
plat::Group* checkedLayer(plat::Group* parentLayer, double minValue, double maxValue, double step)
{
    widgets::requireLayer(parentLayer);
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(minValue) || !std::isfinite(maxValue) ||
        maxValue < minValue)
        throw std::invalid_argument("A slider needs a step above 0 and a maximum not below its minimum");
    return parentLayer;
}

QColor baseColour(const QString& name)
{
    if (name == QLatin1String("aqua"))
        return plat::rgba(0, 1, 1);
    if (name == QLatin1String("purple"))
        return plat::rgba(1, 0, 1);
    return plat::rgba(0, 1, 0);
}

} // namespace

UIControl_Slider::UIControl_Slider(Shell& shell, plat::Group* parentLayer, double w, double h, double minValue,
                                   double maxValue, double step, const QString& suffix, const QString& color)
    : plat::Group(checkedLayer(parentLayer, minValue, maxValue, step)), shell_(shell), vertical_(w < h),
      length_(w < h ? h : w), min_(minValue), max_(maxValue), step_(step), value_(minValue), valueSuffix_(suffix)
{
    plat::Input& input = widgets::requireInput(shell);
    // Every step value owns an equal stretch of the track, hence the + 1: 0 to 10 in steps of 1 on
    // a length of 220 gives 11 stretches of 20.
    stepLength_ = length_ / ((max_ - min_) / step_ + 1);

    track_ = new plat::Rect(w, h, this);
    track_->setFillColor(plat::rgba(0, 0, 0));
    track_->setStrokeWidth(1);
    track_->setStrokeColor(plat::grey(0.8));

    const double thumbW = vertical_ ? w * 2.5 : h * 1.5;
    const double thumbH = vertical_ ? w * 1.5 : h * 2.5;
    thumb_ = new plat::Rect(thumbW, thumbH, this);
    thumb_->setStrokeWidth(1);
    thumb_->setStrokeColor(plat::grey(0.6));
    thumb_->setFillGradient({plat::rgba(0.88, 0.92, 0.97), plat::rgba(0.39, 0.42, 0.45), {1, 1}});
    thumb_->setFillTint(baseColour(color));

    text_ = newText(shell, {this, QString(), 0, vertical_ ? h / 2 + 20 : h / 2 + 0.7 * thumbH, 0, 0,
                            shell.FONT_NUMERIC, 20, QStringLiteral("center")});
    text_->setFillColor(plat::grey(0.78));

    // The thumb is larger than the track is thick, so both need the listener for the whole visible
    // control to react.
    const auto listener = [this](const plat::TouchEvent& e) { return onTouch(e); };
    input.setTouchListener(track_, listener);
    input.setTouchListener(thumb_, listener);
    show(value_);
}

void UIControl_Slider::show(double v)
{
    value_ = std::clamp(v, min_, max_);
    // The thumb's centre marks the start of its stretch: with 0 to 10 on a length of 220, value 10
    // lies at -110 + 10 * 20 = 90, not at the end 110.
    const double along = -length_ / 2 + (value_ - min_) / step_ * stepLength_;
    if (thumb_) {
        if (vertical_)
            thumb_->setPosition(0, along);
        else
            thumb_->setPosition(along, 0);
    }
    if (text_)
        text_->setText(carstatus::decimalText(value_ * displayMultiplier_) + valueSuffix_);
}

void UIControl_Slider::setValue(double newValue)
{
    // NaN would pass through std::clamp unchanged, so it has to be stopped here.
    if (std::isfinite(newValue))
        show(newValue);
}

// The multiplier changes only the text; getValue() and the range stay in unscaled units. An empty
// suffix that is given clears the old one.
void UIControl_Slider::setDisplayParams(std::optional<QString> inSuffix, std::optional<double> inDisplayMultiplier)
{
    if (inSuffix)
        valueSuffix_ = *inSuffix;
    if (inDisplayMultiplier)
        displayMultiplier_ = *inDisplayMultiplier;
    show(value_);
}

double UIControl_Slider::valueAt(double sceneX, double sceneY) const
{
    const QPointF p = mapFromScene(QPointF(sceneX, sceneY));
    const double along = std::clamp(vertical_ ? p.y() : p.x(), -length_ / 2, length_ / 2);
    const double v = (along + length_ / 2) / stepLength_ * step_ + min_;
    // Whole steps counted from the minimum, so every step value can be reached whatever the
    // minimum; the tiny allowance keeps 49.9999999 from falling a step short.
    const double steps = std::floor((v - min_) / step_ + 1e-9);
    // The clamp matters when the range is no whole number of steps: 0 to 10 by 4 gives 3 steps at
    // the far end, 12, which becomes 10.
    return std::clamp(min_ + steps * step_, min_, max_);
}

bool UIControl_Slider::onTouch(const plat::TouchEvent& e)
{
    if (!track_)
        return true;
    plat::Input& input = *shell_.input;
    const bool began = widgets::isBegan(e);
    if (began) {
        input.setFocus(e.target, e.id);
        capturedTouch_ = e.id;
    }
    if (began || (widgets::isMoved(e) && capturedTouch_ == e.id)) {
        show(valueAt(e.x, e.y));
        if (onChange_) {
            // The copy keeps the function alive while it runs, even if it sets another callback on
            // this slider.
            const ChangeCallback cb = onChange_;
            cb(value_);
        }
    } else if ((widgets::isEnded(e) || widgets::isCancelled(e)) && capturedTouch_ == e.id) {
        input.setFocus(nullptr, e.id);
        capturedTouch_ = -1;
    }
    return true;
}

void UIControl_Slider::destroy()
{
    // Focus is released while the touched object still exists. The QPointers turn null on
    // deletion, so a second call deletes nothing.
    if (capturedTouch_ >= 0 && shell_.input)
        shell_.input->setFocus(nullptr, capturedTouch_);
    capturedTouch_ = -1;
    delete thumb_.data();
    delete text_.data();
    delete track_.data();
}
