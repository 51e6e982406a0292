/*
 * Shows the boost store as a bar that grows to the right, with a percentage and an icon. update()
 * limits the amount to 0..100, compares it and the active flag with the last pair shown, and
 * repaints everything if either differs.
 */
#include "controls/UIControl_DRSKers.h"

#include "app/Shell.h"
#include "controls/CarStatusCommon.h"
#include "controls/Font.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>

UIControl_DRSKers::UIControl_DRSKers(Shell& shell, plat::Group* parentLayer, double x, double y, double w, double h)
    : plat::Group(carstatus::requireLayer(parentLayer)), w_(w)
{
    setPosition(x, y + h / 2);
    plat::Assets& assets = *shell.assets;

    frame_ = new plat::Rect(w, h, this);
    frame_->setAnchor(0, 0.5);
    frame_->setFillColor(plat::rgba(0, 0, 0, 0.1));
    frame_->setStrokeWidth(2);
    frame_->setStrokeColor(plat::rgba(1, 1, 1, 0.8));

    fill_ = new plat::Rect(w - 2, h - 2, this);
    fill_->setAnchor(0, 0.5);
    // Hidden until the first usable update, so no full bar appears before a value is known.
    fill_->setVisible(false);

    icon_ = new plat::Image(assets, QStringLiteral("kers.png"), 32, 32, this);
    icon_->setPosition(w + 20, 0);

    label_ = newText(shell, {this, QStringLiteral("0%"), w / 2, 0, 0, 0, shell.FONT_NUMERIC, 24, QStringLiteral("center")});
    label_->setFillColor(plat::grey(0.48));
}

void UIControl_DRSKers::update(const TelemetryRecord& telemetry)
{
    // A NaN would pass through clamp and never equal the last value, so it is stopped here; the
    // icon also keeps its state then.
    if (std::isnan(telemetry.boostAmount))
        return;
    const double p = std::clamp(telemetry.boostAmount, 0.0, 100.0);
    const bool active = telemetry.boostActive;
    // Compared after limiting, so 120 followed by 130 counts as unchanged. Both remembered values
    // start empty, which makes the first update paint.
    if (lastShown_ == p && lastActive_ == active)
        return;
    lastShown_ = p;
    lastActive_ = active;

    // A share with many decimals does not fit the bar.
    const QString digits = *carstatus::boundedText(p, 3, 5);
    label_->setText(digits == QLatin1String("--") ? digits : digits + QLatin1Char('%'));
    fill_->setWidth(p / 100 * w_);
    fill_->setVisible(true);

    // The limits are strict: 24.9 is red, 25 yellow and 65 green. The colour is used in full for
    // the label, at half strength for the fill and fainter still for the frame.
    const bool isRed = p < 25;
    const bool isYellow = !isRed && p < 65;
    const QColor c = isRed ? carstatus::red() : isYellow ? carstatus::yellow() : carstatus::green();
    QColor half = c, back = c;
    half.setAlphaF(0.5f);
    back.setAlphaF(isRed || isYellow ? 0.3f : 0.2f);
    fill_->setFillColor(half);
    label_->setFillColor(c);
    frame_->setFillColor(back);

    icon_->setAlpha(active ? 1.0 : 0.35);
}
