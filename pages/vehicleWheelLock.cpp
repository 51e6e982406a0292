/*
 * Times how long a wheel stays locked and shows the running total in a text, and shades the rear
 * wheels when they spin under power. Each telemetry update drives the readout; a release starts a
 * chain of hold, dim, dimmed hold and fade-out, in which each step starts the next through a timer
 * or tween callback.
 */
#include "pages/vehicleWheelLock.h"

#include "platform/Display.h"
#include "telemetry/TelemetryRecord.h"

namespace {

// Grip (percent) at or under which a spinning rear wheel shows, fully opaque at 0 %.
constexpr double kSpinGripScale = 0.1;
constexpr double kSpinThrottle = 40;

} // namespace

WheelLockReadout::WheelLockReadout(plat::Text* readout, plat::Clock& clock, plat::Timers& timers,
                                   plat::Transitions& transitions)
    : readout_(readout), clock_(clock), timers_(timers), transitions_(transitions)
{
}

// The pending callbacks capture this object, so they must be cancelled before it goes.
WheelLockReadout::~WheelLockReadout() { cancelFade(); }

void WheelLockReadout::updateWheelLocked(double value, plat::DisplayObject* overlay)
{
    const bool locked = value == 1;
    if (overlay)
        overlay->setVisible(locked);
    if (!locked) {
        // Only the first unlocked update after a lock starts the fade; later ones leave it
        // running.
        if (lockStart_) {
            lockStart_.reset();
            cancelFade();
            startFade();
        }
        return;
    }
    if (!lockTime_)
        lockTime_ = 0;
    const qint64 now = clock_.nowMs();
    if (!lockStart_) {
        // The lock begins: only the time from here to later locked updates counts.
        lockStart_ = now;
        // A new lock during the first hold goes on adding to the old total; once dimming has begun
        // it counts from zero.
        if (fadePending()) {
            cancelFade();
            if (readout_)
                readout_->setAlpha(1);
        }
        return;
    }
    *lockTime_ += double(now - *lockStart_) / 1000;
    // Moving the start counts each interval once: updates at 1000, 1050 and 1120 ms give 0.050,
    // then 0.120 s.
    lockStart_ = now;
    if (readout_)
        readout_->setText(QStringLiteral("Locked ") + QString::asprintf("%.3f", *lockTime_) + QLatin1Char('s'));
}

void WheelLockReadout::cancelFade()
{
    if (timer_) {
        timers_.cancel(timer_);
        timer_ = 0;
    }
    if (tween_) {
        transitions_.cancel(tween_);
        tween_ = 0;
    }
}

void WheelLockReadout::startFade()
{
    timer_ = timers_.after(kHoldMs, [this] {
        // The id is spent once the timer fires; clearing it keeps cancelFade() off it.
        timer_ = 0;
        dim();
    });
}

void WheelLockReadout::dim()
{
    lockTime_ = 0;
    plat::Tween t;
    t.to.alpha = kDimAlpha;
    t.timeMs = kDimMs;
    t.easing = QEasingCurve::InBack;
    t.onComplete = [this] {
        tween_ = 0;
        holdDimmed();
    };
    tween_ = transitions_.to(readout_.data(), std::move(t));
}

void WheelLockReadout::holdDimmed()
{
    lockTime_ = 0;
    timer_ = timers_.after(kDimHoldMs, [this] {
        timer_ = 0;
        fadeOut();
    });
}

void WheelLockReadout::fadeOut()
{
    lockTime_ = 0;
    plat::Tween t;
    t.to.alpha = 0;
    t.timeMs = kFadeOutMs;
    t.easing = QEasingCurve::InBack;
    t.onComplete = [this] {
        tween_ = 0;
        if (readout_) {
            // Emptied first, so restoring full opacity for the next lock shows nothing old.
            readout_->setText(QString());
            readout_->setAlpha(1);
        }
    };
    tween_ = transitions_.to(readout_.data(), std::move(t));
}

void updateWheelSpin(const TelemetryRecord& t, plat::Image* spinRL, plat::Image* spinRR)
{
    const bool underPower = t.speed > 0 && t.throttle > kSpinThrottle;
    const auto show = [underPower](plat::Image* overlay, double grip) {
        if (!overlay)
            return;
        const double g = grip * kSpinGripScale;
        // Grip 5 gives g = 0.5 and half opacity; above 10 the overlay is hidden.
        const bool spinning = underPower && g <= 1;
        if (spinning) {
            overlay->setFillColor(0, 0, 1);
            overlay->setAlpha(qBound(0.0, 1 - g, 1.0));
        }
        overlay->setVisible(spinning);
    };
    show(spinRL, t.rlGrip);
    show(spinRR, t.rrGrip);
}
