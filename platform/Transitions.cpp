/*
 * Runs property tweens on graphics objects from one shared repeating timer. to() turns the wanted
 * targets into channels and stores them under a rising id; step() then passes each tween through
 * apply(), which computes progress from the clock and not from the number of ticks, so late ticks
 * skip values but do not stretch a tween. Every ending that runs a callback goes through
 * complete(). The timer exists only while tweens are stored, so whatever removes one is followed
 * by stopTimerIfIdle().
 */
#include "Transitions.h"

#include "platform/DisplayObject.h"
#include "platform/core/Log.h"

#include <QGraphicsObject>
#include <QTransform>
#include <QVariant>

namespace plat {

namespace {

enum Kind { X, Y, Rotation, XScale, YScale, Alpha, Width, Height };

// Finds declared properties only; one added at run time with setProperty does not count.
bool hasProperty(const QObject* o, const char* name) { return o->metaObject()->indexOfProperty(name) >= 0; }

// Display objects keep their own rotation and scale (their transform is built from them).
double read(const QGraphicsObject* o, int kind)
{
    const auto* d = qobject_cast<const DisplayObject*>(o);
    switch (kind) {
    case X: return o->x();
    case Y: return o->y();
    case Rotation: return d ? d->rotation() : o->rotation();
    case Alpha: return o->opacity();
    case XScale: return d ? d->xScale() : o->transform().m11();
    case YScale: return d ? d->yScale() : o->transform().m22();
    case Width: return o->property("width").toDouble();
    case Height: return o->property("height").toDouble();
    }
    return 0;
}

void write(QGraphicsObject* o, int kind, double v)
{
    auto* d = qobject_cast<DisplayObject*>(o);
    switch (kind) {
    case X: o->setX(v); return;
    case Y: o->setY(v); return;
    case Rotation:
        if (d)
            d->setRotation(v);
        else
            o->setRotation(v);
        return;
    case Alpha: o->setOpacity(v); return;
    case XScale:
    case YScale:
        if (d) {
            if (kind == XScale)
                d->setXScale(v);
            else
                d->setYScale(v);
        } else {
            // A plain item has no separate scale, so one diagonal element is replaced and the rest
            // of its matrix is kept.
            QTransform t = o->transform();
            t.setMatrix(kind == XScale ? v : t.m11(), t.m12(), t.m13(), t.m21(), kind == YScale ? v : t.m22(),
                        t.m23(), t.m31(), t.m32(), t.m33());
            o->setTransform(t);
        }
        return;
    case Width: o->setProperty("width", v); return;
    case Height: o->setProperty("height", v); return;
    }
}

} // namespace

Transitions::Transitions(Clock& clock, Timers& timers, int stepMs)
    : clock_(clock), timers_(timers), stepMs_(qMax(1, stepMs))
{
}

Transitions::~Transitions()
{
    // The map dies before the QObject base drops its connections, so a destroyed signal in between
    // would run the handler on a dead map.
    for (auto& [id, r] : tweens_)
        disconnect(r.onDestroyed);
    if (timer_)
        timers_.cancel(timer_);
}

TweenId Transitions::to(QGraphicsObject* object, Tween tween)
{
    if (!object)
        return 0;
    const TweenId id = next_++;
    Running r;
    r.object = object;
    // The address is kept for comparison only. By the time destroyed is emitted the QPointer
    // already reads null and could no longer identify the tween's object.
    r.key = object;
    r.startMs = clock_.nowMs();
    const auto& t = tween.to;
    const std::pair<int, const std::optional<double>*> wanted[] = {
        {X, &t.x},           {Y, &t.y},          {Rotation, &t.rotation}, {XScale, &t.xScale},
        {YScale, &t.yScale}, {Alpha, &t.alpha}, {Width, &t.width},       {Height, &t.height}};
    for (const auto& [kind, value] : wanted) {
        if (!value->has_value())
            continue;
        // Only this channel is skipped. A tween left with no channels still runs its full time and
        // calls onComplete.
        if ((kind == Width && !hasProperty(object, "width")) || (kind == Height && !hasProperty(object, "height"))) {
            log(QStringLiteral("transition: object has no size to animate"));
            continue;
        }
        r.channels.push_back({kind, 0, **value});
    }
    r.tween = std::move(tween);
    r.onDestroyed = connect(object, &QObject::destroyed, this, [this, key = r.key] {
        for (auto it = tweens_.begin(); it != tweens_.end();)
            it = it->second.key == key ? tweens_.erase(it) : std::next(it);
        stopTimerIfIdle();
    });
    tweens_.emplace(id, std::move(r));
    if (!timer_)
        timer_ = timers_.every(stepMs_, [this] { step(); });
    return id;
}

void Transitions::cancel(TweenId id)
{
    const auto it = tweens_.find(id);
    if (it != tweens_.end())
        drop(it);
    stopTimerIfIdle();
}

void Transitions::cancelAll(QGraphicsObject* object)
{
    for (auto it = tweens_.begin(); it != tweens_.end();) {
        // The successor is taken first because drop() erases the element and invalidates its
        // iterator.
        auto next = std::next(it);
        if (it->second.key == object)
            drop(it);
        it = next;
    }
    stopTimerIfIdle();
}

void Transitions::finish(TweenId id)
{
    const auto it = tweens_.find(id);
    if (it == tweens_.end())
        return;
    apply(it->second, clock_.nowMs(), true);
    complete(it);
    stopTimerIfIdle();
}

int Transitions::countFor(const QGraphicsObject* object) const
{
    int n = 0;
    for (const auto& [id, r] : tweens_)
        n += r.key == object;
    return n;
}

bool Transitions::apply(Running& r, qint64 now, bool toEnd)
{
    QGraphicsObject* o = r.object.data();
    if (!o)
        return true;
    // With start 1000, delay 200 and duration 500, time 1100 gives -100 and nothing is written;
    // time 1450 gives 250, so progress is 0.5 and a linear channel from 10 to 30 writes 20.
    const qint64 elapsed = now - r.startMs - r.tween.delayMs;
    if (!toEnd && elapsed < 0)
        return false;
    // Start values are read on the first pass after the delay, so moves made while waiting are
    // taken into account.
    if (!r.started) {
        for (auto& c : r.channels)
            c.from = read(o, c.kind);
        r.started = true;
    }
    const double p = toEnd || r.tween.timeMs <= 0 ? 1.0 : qMin(1.0, double(elapsed) / r.tween.timeMs);
    // The end bypasses the curve, so a curve that does not finish at 1 still lands on the target.
    const double e = p >= 1.0 ? 1.0 : r.tween.easing.valueForProgress(p);
    for (const auto& c : r.channels)
        write(o, c.kind, c.from + (c.to - c.from) * e);
    return p >= 1.0;
}

void Transitions::step()
{
    const qint64 now = clock_.nowMs();
    // Ids come in ascending order, so when two tweens write the same property in a step, the one
    // started later wins.
    std::vector<TweenId> ids;
    ids.reserve(tweens_.size());
    for (const auto& [id, r] : tweens_)
        ids.push_back(id);
    // Callbacks may start, cancel or destroy anything, so each tween is looked up again.
    for (TweenId id : ids) {
        const auto it = tweens_.find(id);
        if (it == tweens_.end())
            continue;
        if (!it->second.object) {
            drop(it);
            continue;
        }
        if (apply(it->second, now, false))
            complete(it);
    }
    stopTimerIfIdle();
}

void Transitions::complete(std::map<TweenId, Running>::iterator it)
{
    // The callback is moved out and the tween dropped before the call, so inside it isRunning() is
    // already false for this id and a follow-up tween can be started.
    auto done = std::move(it->second.tween.onComplete);
    drop(it);
    if (done)
        done();
}

void Transitions::drop(std::map<TweenId, Running>::iterator it)
{
    disconnect(it->second.onDestroyed);
    tweens_.erase(it);
}

void Transitions::stopTimerIfIdle()
{
    if (tweens_.empty() && timer_) {
        timers_.cancel(timer_);
        // Zero marks the timer as absent, which makes the next to() start a new one.
        timer_ = 0;
    }
}

} // namespace plat
