#pragma once
// Wheel lock and spin on the vehicle page. While a wheel is locked its red overlay shows and
// its readout adds up the locked time ("Locked 0.734s"); a few seconds after the lock ends
// the readout dims and fades out. The rear wheels' spin overlays grow more opaque as grip
// falls while the driver is on the throttle.
#include "platform/Transitions.h"
#include "platform/core/Time.h"

#include <QPointer>
#include <optional>

namespace plat {
class DisplayObject;
class Image;
class Text;
} // namespace plat
struct TelemetryRecord;

// The lock readout of one wheel and its state.
class WheelLockReadout {
public:
    // The fade after a lock: hold, dim, hold, fade out.
    static constexpr int kHoldMs = 3000;
    static constexpr int kDimMs = 500;
    static constexpr double kDimAlpha = 0.75;
    static constexpr int kDimHoldMs = 2000;
    static constexpr int kFadeOutMs = 500;

    WheelLockReadout(plat::Text* readout, plat::Clock& clock, plat::Timers& timers, plat::Transitions& transitions);
    ~WheelLockReadout();
    WheelLockReadout(const WheelLockReadout&) = delete;
    WheelLockReadout& operator=(const WheelLockReadout&) = delete;

    // One visible update: value is the record's lock field for the wheel (1 = locked, any
    // other value = turning), overlay the wheel's lock overlay.
    void updateWheelLocked(double value, plat::DisplayObject* overlay);
    // Stops a pending fade step where it stands.
    void cancelFade();

    std::optional<double> lockTime() const { return lockTime_; }
    std::optional<qint64> lockStart() const { return lockStart_; }
    bool fadePending() const { return timer_ != 0 || tween_ != 0; }

private:
    void startFade();
    void dim();
    void holdDimmed();
    void fadeOut();

    QPointer<plat::Text> readout_;
    plat::Clock& clock_;
    plat::Timers& timers_;
    plat::Transitions& transitions_;
    std::optional<double> lockTime_;  // seconds; unset until the first lock
    std::optional<qint64> lockStart_; // app clock of the last locked update; none while turning
    plat::TimerId timer_ = 0;
    plat::TweenId tween_ = 0;
};

// Spin overlays of the rear wheels for one visible update.
void updateWheelSpin(const TelemetryRecord& t, plat::Image* spinRL, plat::Image* spinRR);
