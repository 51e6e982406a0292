#pragma once
// The app's clock and timers. Everything that measures time or waits takes these,
// so tests can drive time by hand instead of sleeping.
#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

namespace plat {

// Milliseconds since the app started.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() const = 0;
};

using TimerId = quint64;

// One-shot and repeating timers. iterations 0 means "repeat until cancelled".
class Timers {
public:
    virtual ~Timers() = default;
    virtual TimerId start(int delayMs, int iterations, std::function<void()> fn) = 0;
    TimerId after(int delayMs, std::function<void()> fn) { return start(delayMs, 1, std::move(fn)); }
    TimerId every(int delayMs, std::function<void()> fn) { return start(delayMs, 0, std::move(fn)); }
    // Cancelling an unknown or finished timer is harmless.
    virtual void cancel(TimerId id) = 0;
    virtual bool isActive(TimerId id) const = 0;
};

// Real time: QElapsedTimer and precise QTimers on the calling thread's event loop.
class RealTime final : public Clock, public Timers {
public:
    RealTime();
    ~RealTime() override;
    qint64 nowMs() const override;
    TimerId start(int delayMs, int iterations, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Test time: advances only when told to, firing due timers in time order.
class ManualTime final : public Clock, public Timers {
public:
    qint64 nowMs() const override { return now_; }
    TimerId start(int delayMs, int iterations, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool isActive(TimerId id) const override;
    // Moves the clock forward by ms, running every timer that falls due on the way.
    void advance(qint64 ms);
    void setNow(qint64 ms) { now_ = ms; }
    int pendingCount() const { return int(timers_.size()); }

private:
    struct Entry {
        qint64 due;
        int delay;
        int remaining; // 0 = forever
        std::function<void()> fn;
    };
    qint64 now_ = 0;
    TimerId next_ = 1;
    std::map<TimerId, Entry> timers_;
};

} // namespace plat
