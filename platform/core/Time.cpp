/*
 * Implements the clock and timers twice: over QElapsedTimer and QTimer for real running, and over
 * a plain number and an ordered map for tests. Both take ids from a counter starting at 1, and a
 * timer is active while its id is in the map. Real timers fire from the event loop, manual ones
 * inside advance, on the caller's stack.
 */
#include "Time.h"

#include <QElapsedTimer>
#include <QTimer>
#include <unordered_map>

namespace plat {

struct RealTime::Impl {
    QElapsedTimer elapsed;
    TimerId next = 1;
    std::unordered_map<TimerId, QTimer*> timers;
};

RealTime::RealTime() : d(std::make_unique<Impl>()) { d->elapsed.start(); }

RealTime::~RealTime()
{
    // Cancelled timers have left the map and wait for deleteLater, so none is deleted twice.
    for (auto& [id, t] : d->timers)
        delete t;
}

qint64 RealTime::nowMs() const { return d->elapsed.elapsed(); }

TimerId RealTime::start(int delayMs, int iterations, std::function<void()> fn)
{
    const TimerId id = d->next++;
    auto* t = new QTimer;
    t->setTimerType(Qt::PreciseTimer);
    t->setInterval(qMax(0, delayMs));
    // The handler's captures are const, so the count sits behind a pointer. With 3 it goes 2, 1, 0
    // and cancels on the third timeout; 0 never enters the countdown.
    auto remaining = std::make_shared<int>(iterations);
    QObject::connect(t, &QTimer::timeout, t, [this, id, remaining, fn = std::move(fn)] {
        if (*remaining > 0 && --*remaining == 0)
            cancel(id); // finished before running, so the callback may start a new one freely
        fn();
    });
    d->timers.emplace(id, t);
    t->start();
    return id;
}

void RealTime::cancel(TimerId id)
{
    auto it = d->timers.find(id);
    if (it == d->timers.end())
        return;
    it->second->stop();
    it->second->deleteLater(); // may be inside its own timeout
    d->timers.erase(it);
}

bool RealTime::isActive(TimerId id) const { return d->timers.count(id) != 0; }

TimerId ManualTime::start(int delayMs, int iterations, std::function<void()> fn)
{
    const TimerId id = next_++;
    const int delay = qMax(0, delayMs);
    timers_.emplace(id, Entry{now_ + delay, delay, qMax(0, iterations), std::move(fn)});
    return id;
}

void ManualTime::cancel(TimerId id) { timers_.erase(id); }

bool ManualTime::isActive(TimerId id) const { return timers_.count(id) != 0; }

// From 0, advance(100) runs a repeating 30 ms timer at 30, 60 and 90, leaving it due at 120.
void ManualTime::advance(qint64 ms)
{
    const qint64 target = now_ + qMax<qint64>(0, ms);
    for (;;) {
        // Earliest due timer, ties broken by creation order.
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= target && (best == timers_.end() || it->second.due < best->second.due))
                best = it;
        if (best == timers_.end())
            break;
        now_ = qMax(now_, best->second.due);
        const TimerId id = best->first;
        // Copied because the entry may be erased below, or by the callback cancelling itself.
        auto fn = best->second.fn;
        if (best->second.remaining == 1) {
            timers_.erase(best);
        } else {
            if (best->second.remaining > 1)
                --best->second.remaining;
            // A zero delay repeating timer would never let time pass.
            best->second.due = now_ + qMax(1, best->second.delay);
        }
        fn();
        (void)id;
    }
    now_ = target;
}

} // namespace plat
