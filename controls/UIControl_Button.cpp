/*
 * Draws a push button and turns touches on its background into clicks. The constructor checks its
 * arguments, lays out the label and optional icon, and registers onTouch() on the background. A
 * press colours the button and takes focus, moves recolour it through contains(), and an end or
 * cancel restores it before a click is reported. The parts are held by QPointer, so after
 * destroy() the methods find null and do nothing.
 */
#include "controls/UIControl_Button.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/WidgetCommon.h"
#include "platform/Input.h"

#include <cmath>
#include <stdexcept>

namespace {

// Both programming errors are raised before anything is made.
plat::Group* checkedLayer(plat::Group* parentLayer, const UIControl_Button::ClickCallback& onClick)
{
    // Called from the base class initialiser, so a missing callback throws before the group itself
    // is constructed.
    widgets::requireLayer(parentLayer);
    if (!onClick)
        throw std::invalid_argument("You must specify an onClick callback");
    return parentLayer;
}

} // namespace

UIControl_Button::UIControl_Button(Shell& shell, plat::Group* parentLayer, double x, double y, double w, double h,
                                   const QString& inText, ClickCallback onClickCallback, QVariant inTag,
                                   const QString& inIcon, std::optional<double> iconW, std::optional<double> iconH,
                                   const QString& iconAlign)
    : plat::Group(checkedLayer(parentLayer, onClickCallback)), shell_(shell), x_(x), y_(y), w_(w), h_(h),
      onClick_(std::move(onClickCallback)), tag_(std::move(inTag))
{
    plat::Input& input = widgets::requireInput(shell);

    bg_ = new plat::Rect(w, h, this);
    bg_->setPosition(x, y);
    bg_->setStrokeWidth(1);
    bg_->setStrokeColor(widgets::itemOutline());
    bg_->setFillColor(widgets::normalFill());

    // The icon's centre lies 0.6 of its width in from the button's end, leaving a margin of a
    // tenth of that width. The label moves 0.6 of the width the other way. With x 0, w 200 and a
    // 32 wide icon on the left, the icon is at -80.8 and the label at 19.2.
    const bool withIcon = !inIcon.isEmpty() && iconW && iconH;
    const bool right = iconAlign == QLatin1String("right");
    double labelX = x, iconX = 0;
    if (withIcon) {
        iconX = right ? x + w / 2 - 0.6 * *iconW : x - w / 2 + 0.6 * *iconW;
        labelX = right ? x - 0.6 * *iconW : x + 0.6 * *iconW;
    }
    label_ = newText(shell, {this, inText, labelX, y, 0, 0, shell.FONT_TEXT, std::floor(h * 0.5), QStringLiteral("center")});
    if (withIcon) {
        icon_ = new plat::Image(*shell.assets, inIcon, *iconW, *iconH, this);
        icon_->setPosition(iconX, y);
    }
    label_->setFillColor(widgets::labelGrey());

    input.setTouchListener(bg_, [this](const plat::TouchEvent& e) { return onTouch(e); });
}

// Runs in the destructor body, while the members that the touch listener reaches through its
// captured pointer still exist.
UIControl_Button::~UIControl_Button() { widgets::deleteChildrenLastFirst(this); }

std::optional<QString> UIControl_Button::text() const
{
    if (!label_)
        return std::nullopt;
    return label_->text();
}

void UIControl_Button::setText(const std::optional<QString>& text)
{
    if (text && label_)
        label_->setText(*text);
}

void UIControl_Button::destroy()
{
    // Each QPointer becomes null when its object is deleted, and deleting null does nothing, so a
    // second call is harmless.
    delete icon_.data();
    delete label_.data();
    delete bg_.data(); // its touch listener goes with it
}

bool UIControl_Button::contains(double sceneX, double sceneY) const
{
    if (!bg_)
        return false;
    // The point is brought into the group's own coordinates, where x_ and y_ are the background's
    // centre. The scales are taken without sign, since a mirrored background would otherwise give
    // a negative half size.
    const QPointF p = mapFromScene(QPointF(sceneX, sceneY));
    const double halfW = bg_->width() * std::abs(bg_->xScale()) / 2;
    const double halfH = bg_->height() * std::abs(bg_->yScale()) / 2;
    return p.x() >= x_ - halfW && p.x() <= x_ + halfW && p.y() >= y_ - halfH && p.y() <= y_ + halfH;
}

bool UIControl_Button::onTouch(const plat::TouchEvent& e)
{
    if (!bg_)
        return true;
    plat::Input& input = *shell_.input;
    if (widgets::isBegan(e)) {
        bg_->setFillColor(widgets::pressFill());
        input.setFocus(bg_, e.id);
    } else if (widgets::isMoved(e)) {
        bg_->setFillColor(contains(e.x, e.y) ? widgets::pressFill() : widgets::normalFill());
    } else if (widgets::isEnded(e) || widgets::isCancelled(e)) {
        // Colour and focus are restored before the click is reported, because the background may
        // be gone once the callback returns. A cancelled touch gets the same restoring but never
        // clicks.
        bg_->setFillColor(widgets::normalFill());
        input.setFocus(nullptr, e.id);
        // Not once the button is hidden: another finger's release may have closed its screen.
        if (widgets::isEnded(e) && bg_->isVisible() && contains(e.x, e.y)) {
            // The callback may delete this button (and its listener with it): run a copy and
            // touch nothing of the button afterwards.
            const ClickCallback onClick = onClick_;
            onClick(this);
        }
    }
    return true;
}
