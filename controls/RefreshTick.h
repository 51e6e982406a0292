#pragma once
// The pages' once-a-second tick for their slow-changing controls (tyre texts, tyre and
// suspension diagrams): an update counts as a tick when more than the period has passed on
// the app clock since the last tick. The first tick is measured from clock 0, as the pages'
// "time of the last tyre refresh" starts at 0.
#include "platform/core/Time.h"

class RefreshTick {
public:
    explicit RefreshTick(const plat::Clock& clock, qint64 periodMs = 1000) : clock_(clock), periodMs_(periodMs) {}

    // True, and the period starts again, when more than periodMs passed since the last tick.
    bool tick()
    {
        const qint64 now = clock_.nowMs();
        if (now - lastMs_ <= periodMs_)
            return false;
        lastMs_ = now;
        return true;
    }
    qint64 lastMs() const { return lastMs_; }
    void reset() { lastMs_ = 0; }

private:
    const plat::Clock& clock_;
    qint64 periodMs_;
    qint64 lastMs_ = 0;
};
