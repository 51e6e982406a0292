#pragma once
// Touch, key, mouse and system events of the app.
//
// Touches: phases "began", "moved", "ended", "cancelled" at content coordinates (the
// stage scene's coordinates). The mouse's left button is touch id 0; touch-screen points
// are ids from 1, several at once. Each phase is offered, top to bottom, to the objects
// under the point that have a touch listener: first the object hit, then its ancestors
// (so a listener on a group hears touches on its children), each object once. The first
// listener that returns true takes the phase. A listener may take the focus of a touch
// (setFocus), after which that touch's phases go to it alone wherever the finger goes,
// until the touch ends or the focus is released; should the object go or stop listening
// first, the touch's remaining phases are swallowed. What no object takes goes to the
// runtime touch handler. Objects that are hidden, have a hidden ancestor or whose
// effective alpha is 0 are never hit (a catcher meant to be invisible uses a small alpha).
// A TouchBlocker (the modal overlay's) swallows every touch that reaches it.
//
// Keys: the key's name ("a".."z", "0".."9", "space", "enter", "escape", "back", "up",
// "down", "left", "right", "tab", "deleteBack", "f1"...) and "down"/"up". Escape is
// "escape" everywhere; only the platform's own back key (Android) is "back".
// Auto-repeated presses are not passed on.
//
// System events: "applicationStart" (sent by whoever starts the app), "applicationSuspend"
// when the application is suspended (Qt::ApplicationSuspended, or on a desktop the stage's
// window minimised; a window losing focus is not a suspend), "applicationResume" when it
// leaves that state (restored, and no longer suspended), and "applicationExit" when the
// application is about to quit.
#include "platform/DisplayObject.h"
#include "platform/Listeners.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <functional>
#include <unordered_map>

class QGraphicsScene;
class QGraphicsView;

namespace plat {

class Clock;

struct TouchEvent {
    QString phase; // "began", "moved", "ended", "cancelled"
    double x = 0, y = 0;
    double xStart = 0, yStart = 0; // where the touch began
    int id = 0;
    qint64 time = 0;                   // app clock, ms
    QGraphicsObject* target = nullptr; // the object offered the phase; null for the runtime handler
};
using TouchListener = std::function<bool(const TouchEvent&)>;

struct KeyEvent {
    QString keyName;
    QString phase; // "down", "up"
    bool shift = false, ctrl = false, alt = false;
};

struct MouseEvent {
    QString type; // "down", "up", "move" (no button held), "drag" (a button held)
    double x = 0, y = 0;
    // Button states after the event: a right-button release has secondary false.
    bool primary = false, secondary = false, middle = false;
};

struct SystemEvent {
    QString type;
};

// Swallows every touch that reaches it; covers the whole stage.
class TouchBlocker : public DisplayObject {
    Q_OBJECT
public:
    explicit TouchBlocker(QGraphicsItem* parent = nullptr);
    QRectF boundingRect() const override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

class Input : public QObject {
    Q_OBJECT
public:
    // clock (optional) stamps the events' time.
    explicit Input(QGraphicsScene* scene, const Clock* clock = nullptr, QObject* parent = nullptr);
    ~Input() override;

    // Takes the mouse, touch and key events of the view (an event filter on it and its viewport).
    void attachView(QGraphicsView* view);
    // Starts following the application state and quitting (system events).
    void watchApplication();

    // One listener per object; an empty function removes it. It goes with the object.
    void setTouchListener(QGraphicsObject* object, TouchListener listener);
    bool hasTouchListener(const QGraphicsObject* object) const;
    // Later phases of touch `touchId` go to `object` only; null releases the focus.
    void setFocus(QGraphicsObject* object, int touchId = 0);
    QGraphicsObject* focus(int touchId = 0) const;
    // Observers see every phase of every touch before it is offered to anyone, whoever
    // takes it; they cannot take it (controls that classify every touch of the app).
    ListenerId addTouchObserver(std::function<void(const TouchEvent&)> fn) { return touchObservers_.add(std::move(fn)); }
    void removeTouchObserver(ListenerId id) { touchObservers_.remove(id); }
    int touchObserverCount() const { return touchObservers_.size(); }
    // Receives every phase that no object took; its result is not used.
    void setRuntimeTouchHandler(TouchListener handler) { runtimeTouch_ = std::move(handler); }
    // Returns whether the key was consumed; an unconsumed key goes on to Qt.
    void setKeyHandler(std::function<bool(const KeyEvent&)> handler) { keyHandler_ = std::move(handler); }
    ListenerId addMouseListener(std::function<void(const MouseEvent&)> fn) { return mouse_.add(std::move(fn)); }
    void removeMouseListener(ListenerId id) { mouse_.remove(id); }
    ListenerId addSystemListener(std::function<void(const SystemEvent&)> fn) { return system_.add(std::move(fn)); }
    void removeSystemListener(ListenerId id) { system_.remove(id); }

    // Entry points: Qt's events arrive here, and tests call them with synthetic input.
    // touch() returns true when an object (or a blocker) took the phase.
    bool touch(const QString& phase, QPointF contentPos, int id = 0);
    bool key(const KeyEvent& event);
    bool key(const QString& keyName, const QString& phase) { return key(KeyEvent{keyName, phase}); }
    void mouse(const MouseEvent& event) { mouse_.notify(event); }
    void system(const QString& type) { system_.notify(SystemEvent{type}); }

    // "" for keys without a name.
    static QString keyName(int qtKey, Qt::KeyboardModifiers modifiers = {});
    // The stage window's state changed (minimised, restored): Qt's event on the attached
    // view arrives here, and tests inject changes.
    void windowStateChanged(Qt::WindowStates from, Qt::WindowStates to);
    // The application state changed (what watchApplication follows).
    void applicationStateChanged(Qt::ApplicationState to);

    // The system event for a change of application state, or "".
    static QString systemEventFor(Qt::ApplicationState from, Qt::ApplicationState to);
    // The same for a change of the window's state: minimised is suspended.
    static QString systemEventFor(Qt::WindowStates from, Qt::WindowStates to);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Start {
        double x, y;
    };
    bool viewportEvent(QEvent* event);
    bool keyEvent(QEvent* event);
    QPointF toContent(QPointF viewportPos) const;

    QGraphicsScene* scene_;
    const Clock* clock_;
    QPointer<QGraphicsView> view_;
    std::unordered_map<const QGraphicsObject*, std::pair<TouchListener, QMetaObject::Connection>> listeners_;
    QHash<int, QPointer<QGraphicsObject>> focus_;
    QHash<int, Start> starts_;
    QHash<QString, bool> keyDownConsumed_;
    TouchListener runtimeTouch_;
    std::function<bool(const KeyEvent&)> keyHandler_;
    Listeners<const TouchEvent&> touchObservers_;
    Listeners<const MouseEvent&> mouse_;
    Listeners<const SystemEvent&> system_;
    Qt::MouseButtons buttons_;
    Qt::ApplicationState appState_ = Qt::ApplicationActive;
    // Either source suspends; the resume comes when neither holds any more.
    void setSuspended(bool& source, bool suspended);
    bool appSuspended_ = false;
    bool windowMinimised_ = false;
};

} // namespace plat
