#pragma once
// Tweened transitions of a display object's position, rotation, scale, alpha and size.
// One repeating timer of about 16 ms drives every running tween, so tests move a
// plat::ManualTime forward and read the values. A tween ends by itself when its object
// is destroyed (no completion callback then).
#include "platform/core/Time.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>

class QGraphicsObject;

namespace plat {

// Only the values that are set are animated, each from where it stands when the tween
// starts (after its delay) to the target.
struct TweenTargets {
    std::optional<double> x, y;
    std::optional<double> rotation;       // degrees
    std::optional<double> xScale, yScale; // a display object's own scale
    std::optional<double> alpha;          // opacity 0..1
    std::optional<double> width, height;  // the object's "width"/"height" properties (plat::Rect has them)
};

struct Tween {
    TweenTargets to;
    int timeMs = 500;
    int delayMs = 0;
    QEasingCurve easing = QEasingCurve::Linear; // InQuad, OutQuad, InOutQuad, OutExpo, InBack...
    std::function<void()> onComplete;            // after the end values are set
};

using TweenId = quint64;

class Transitions : public QObject {
    Q_OBJECT
public:
    Transitions(Clock& clock, Timers& timers, int stepMs = 16);
    ~Transitions() override;

    // Starts a tween; 0 when there is no object.
    TweenId to(QGraphicsObject* object, Tween tween);
    // Stops a tween where it stands, without its completion callback.
    void cancel(TweenId id);
    void cancelAll(QGraphicsObject* object);
    // Jumps a tween to its end values and runs its completion callback.
    void finish(TweenId id);

    bool isRunning(TweenId id) const { return tweens_.count(id) != 0; }
    int runningCount() const { return int(tweens_.size()); }
    int countFor(const QGraphicsObject* object) const;

private:
    struct Channel {
        int kind;
        double from = 0, to = 0;
    };
    struct Running {
        QPointer<QGraphicsObject> object;
        const QObject* key = nullptr;
        Tween tween;
        qint64 startMs = 0;
        bool started = false;
        std::vector<Channel> channels;
        QMetaObject::Connection onDestroyed;
    };

    void step();
    // Sets the values for the time now (or the end values) and returns true when it has ended.
    bool apply(Running& r, qint64 now, bool toEnd);
    void complete(std::map<TweenId, Running>::iterator it);
    void drop(std::map<TweenId, Running>::iterator it);
    void stopTimerIfIdle();

    Clock& clock_;
    Timers& timers_;
    int stepMs_;
    TimerId timer_ = 0;
    TweenId next_ = 1;
    std::map<TweenId, Running> tweens_;
};

} // namespace plat
