/*
 * Turns a used percentage into a coloured bar with a whole-number label. update() works out what
 * remains, returns early if that equals the last number shown, and otherwise sets the text, the
 * fill's height and the colours together. The setters for thresholds, colours and modifier only
 * store values that update() reads, so they repaint nothing themselves.
 */
#include "controls/UIControl_Bar.h"

#include "app/Shell.h"
#include "controls/CarStatusCommon.h"
#include "controls/Font.h"

#include <algorithm>
#include <cmath>

UIControl_Bar::UIControl_Bar(Shell& shell, plat::Group* parentLayer, double x, double y, double w, double h)
    : plat::Group(carstatus::requireLayer(parentLayer)), w_(w), h_(h), normalColour_(carstatus::green()),
      warningColour_(carstatus::yellow()), criticalColour_(carstatus::red())
{
    // Both rectangles are anchored at their bottom edge, so the fill shrinks downwards. With y 100
    // and h 40 the origin is at 120 and the bar spans 80 to 120.
    setPosition(x, y + h / 2);

    frame_ = new plat::Rect(w, h, this);
    frame_->setAnchor(0.5, 1);
    frame_->setFillColor(plat::rgba(0, 0, 0));
    frame_->setStrokeWidth(1);
    frame_->setStrokeColor(plat::rgba(1, 1, 1, 0.8));

    fill_ = new plat::Rect(w, h, this);
    fill_->setAnchor(0.5, 1);
    fill_->setFillColor(normalColour_);

    label_ = newText(shell, {this, QStringLiteral("100%"), 0, 16, 0, 0, shell.FONT_NUMERIC, 12, QStringLiteral("center")});
    label_->setFillColor(carstatus::lightGrey());
}

void UIControl_Bar::update(double wearPercent, std::optional<bool> bWarning, std::optional<bool> bCritical)
{
    // Not a number keeps the bar; an infinite wear is just beyond 100 or below 0.
    const double raw = std::floor(100 - wearPercent * modifier_);
    // Must come before the cast: clamp passes a NaN through, and converting it to int is
    // undefined.
    if (std::isnan(raw))
        return;
    const int p = int(std::clamp(raw, 0.0, 100.0));
    if (lastShown_ == p)
        return;
    lastShown_ = p;

    label_->setText(QString::number(p) + QLatin1Char('%'));
    fill_->setHeight(p / 100.0 * h_);

    // Critical is decided first and rules out warning. By default 24 is red, 25 yellow and 65
    // normal; a wear of 35.5 gives floor(64.5) = 64, so yellow.
    const bool critical = bCritical ? *bCritical : p < critical_;
    const bool warning = !critical && (bWarning ? *bWarning : p < warning_);
    const QColor c = critical ? criticalColour_ : warning ? warningColour_ : normalColour_;
    QColor back = c;
    back.setAlphaF(critical || warning ? 0.3f : 0.2f);
    fill_->setFillColor(c);
    label_->setFillColor(c);
    frame_->setFillColor(back);
}

void UIControl_Bar::setModifier(double modifier) { modifier_ = modifier; }

void UIControl_Bar::setWarning(double percent, std::optional<double> r, double g, double b)
{
    warning_ = percent;
    if (r)
        warningColour_ = plat::rgba(*r, g, b);
}

void UIControl_Bar::setCritical(double percent, std::optional<double> r, double g, double b)
{
    critical_ = percent;
    if (r)
        criticalColour_ = plat::rgba(*r, g, b);
}

void UIControl_Bar::hideText(std::optional<bool> bHide) { label_->setVisible(bHide == false); }

void UIControl_Bar::setBarHeight(double newH)
{
    // The origin stays on the bottom edge, so the group moves by the difference.
    setY(y() - h_ + newH);
    // Stored after the move, which needs the old height: from 40 to 60, an origin at 120 goes to
    // 140 and the top stays at 80.
    h_ = newH;
    frame_->setHeight(newH);
    fill_->setHeight(lastShown_ ? *lastShown_ / 100.0 * newH : newH);
}
