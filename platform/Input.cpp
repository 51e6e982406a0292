/*
 * Turns Qt's view and application events into the app's own touch, mouse, key and system events
 * and delivers them. Events caught by the filter on the attached view are translated to content
 * coordinates and names, then passed to the same entry points that can be called directly with
 * synthetic input. A touch phase goes past the observers, then to its focus holder or the
 * listeners under the point, and finally to the runtime handler. Start points and focus are kept
 * per touch id from the first phase to the last, so a touch has to end or be cancelled for its
 * state to be dropped.
 */
#include "Input.h"

#include "platform/core/Time.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <vector>

namespace plat {

TouchBlocker::TouchBlocker(QGraphicsItem* parent) : DisplayObject(parent)
{
    // Qt skips painting such an item, but hit testing still finds it through its bounding
    // rectangle.
    setFlag(QGraphicsItem::ItemHasNoContents, true);
}

// Far beyond any letterbox margin, whatever the window's shape.
QRectF TouchBlocker::boundingRect() const { return {-100000, -100000, 200000, 200000}; }

// Scene and clock are kept as plain pointers and not owned, so they must outlive their use here.
// Without a scene nothing is hit; without a clock the events carry time 0.
Input::Input(QGraphicsScene* scene, const Clock* clock, QObject* parent)
    : QObject(parent), scene_(scene), clock_(clock)
{
}

Input::~Input()
{
    // Members are destroyed before QObject drops its connections, so an object dying in between
    // would run the destroyed() handler on a map that is already gone.
    for (auto& [object, entry] : listeners_)
        disconnect(entry.second);
}

void Input::attachView(QGraphicsView* view)
{
    // One view at a time: the former one loses its filters first, and null only detaches. The
    // filter sits on the viewport the view has now, so a viewport has to be set before attaching.
    if (view_) {
        view_->removeEventFilter(this);
        view_->viewport()->removeEventFilter(this);
    }
    view_ = view;
    if (!view)
        return;
    view->viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
    // Without tracking Qt sends moves only while a button is held, and the "move" type would not
    // occur.
    view->viewport()->setMouseTracking(true);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

void Input::watchApplication()
{
    // The cast fails for an application without a GUI, which then still reports its exit. Call
    // this once: a second call would connect again and announce the exit twice.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Taken over without sending an event. An app that starts suspended therefore announces no
        // suspend, but its first change to another state does give a resume.
        appState_ = QGuiApplication::applicationState();
        appSuspended_ = appState_ == Qt::ApplicationSuspended;
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { applicationStateChanged(state); });
    }
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { system(QStringLiteral("applicationExit")); });
}

void Input::setTouchListener(QGraphicsObject* object, TouchListener listener)
{
    if (!object)
        return;
    const auto it = listeners_.find(object);
    if (it != listeners_.end()) {
        disconnect(it->second.second);
        listeners_.erase(it);
    }
    if (!listener)
        return;
    // By the time destroyed() fires the object is only a QObject, so the pointer serves purely as
    // a key. The entry has to go, or a new object at the same address would inherit the listener.
    auto conn = connect(object, &QObject::destroyed, this, [this, object] { listeners_.erase(object); });
    listeners_.emplace(object, std::make_pair(std::move(listener), conn));
}

bool Input::hasTouchListener(const QGraphicsObject* object) const { return listeners_.count(object) != 0; }

void Input::setFocus(QGraphicsObject* object, int touchId)
{
    if (object)
        focus_.insert(touchId, object);
    else
        focus_.remove(touchId);
}

// Null both when there is no focus and when the holder was deleted; touch() tells the two apart by
// whether the entry still exists.
QGraphicsObject* Input::focus(int touchId) const { return focus_.value(touchId).data(); }

static bool hittable(const QGraphicsItem* item) { return item->isVisible() && item->effectiveOpacity() > 0.0; }

bool Input::touch(const QString& phase, QPointF pos, int id)
{
    const bool began = phase == QLatin1String("began");
    const bool last = phase == QLatin1String("ended") || phase == QLatin1String("cancelled");
    // A phase for an unknown id makes its own position the start. Normally the start stays fixed:
    // began at (10, 20), then moved to (50, 20), gives x 50 with xStart 10.
    if (began || !starts_.contains(id))
        starts_.insert(id, {pos.x(), pos.y()});
    const Start start = starts_.value(id);
    TouchEvent ev{phase, pos.x(), pos.y(), start.x, start.y, id, clock_ ? clock_->nowMs() : 0, nullptr};
    if (began)
        focus_.remove(id); // a new touch with a reused id starts unfocused
    touchObservers_.notify(ev);

    auto offer = [&](QGraphicsObject* o) {
        const auto it = listeners_.find(o);
        if (it == listeners_.end())
            return false;
        // Called through a copy, because replacing or removing the listener destroys the stored
        // function while it would still be running.
        const TouchListener fn = it->second.first; // the listener may replace itself
        ev.target = o;
        return fn(ev);
    };

    bool taken = false;
    QPointer<QGraphicsObject> focused = focus_.value(id);
    if (focused && listeners_.count(focused.data())) {
        // The holder's result is ignored: focus alone takes the phase. Visibility is not checked
        // either, so a holder hidden mid-touch keeps receiving.
        offer(focused.data());
        taken = true;
    } else if (focus_.contains(id)) {
        // Its holder went (or stopped listening) mid-touch: the rest of the touch is still
        // not the page's, so a control closing under a finger never lets it become a tap.
        taken = true;
    } else {
        // Collect first: listeners may change or delete the scene while the phase is offered.
        std::vector<QPointer<QGraphicsObject>> chain;
        bool blocked = false;
        const auto items = scene_ ? scene_->items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder)
                                  : QList<QGraphicsItem*>{};
        for (QGraphicsItem* item : items) {
            if (!hittable(item))
                continue;
            if (dynamic_cast<TouchBlocker*>(item)) {
                // Nothing below the blocker is collected, but what lies above it is still offered
                // the phase first.
                blocked = true;
                break;
            }
            // With listeners on button B, its group G and a lower sibling C in G, the chain
            // becomes B, G, C: G is entered at its first hit and skipped when C leads to it again.
            for (QGraphicsItem* i = item; i; i = i->parentItem()) {
                QGraphicsObject* o = i->toGraphicsObject();
                if (!o || !listeners_.count(o))
                    continue;
                if (std::none_of(chain.begin(), chain.end(), [o](const auto& p) { return p.data() == o; }))
                    chain.emplace_back(o);
            }
        }
        for (const auto& o : chain) {
            // Checked again because an earlier listener in the chain may have deleted or hidden
            // this object; offer() covers one whose listener was removed.
            if (o && hittable(o.data()) && offer(o.data())) {
                taken = true;
                break;
            }
        }
        if (!taken && blocked)
            taken = true;
        if (!taken && runtimeTouch_) {
            ev.target = nullptr;
            const TouchListener fn = runtimeTouch_;
            fn(ev);
        }
    }
    // Cleared only after delivery, so handlers of the last phase still see the start point and the
    // focus. A focus set during that phase is dropped here.
    if (last) {
        starts_.remove(id);
        focus_.remove(id);
    }
    return taken;
}

bool Input::key(const KeyEvent& event)
{
    if (event.keyName.isEmpty() || !keyHandler_)
        return false;
    const auto fn = keyHandler_;
    return fn(event);
}

QString Input::keyName(int k, Qt::KeyboardModifiers modifiers)
{
    // Key_5 gives "5", or "numPad5" with the keypad modifier.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier ? QStringLiteral("numPad") : QString()) + QChar('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return QString(QChar('a' + (k - Qt::Key_A)));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return QStringLiteral("f%1").arg(k - Qt::Key_F1 + 1);
    switch (k) {
    case Qt::Key_Space: return QStringLiteral("space");
    case Qt::Key_Return: return QStringLiteral("enter");
    case Qt::Key_Enter: return modifiers & Qt::KeypadModifier ? QStringLiteral("numPadEnter") : QStringLiteral("enter");
    case Qt::Key_Escape: return QStringLiteral("escape");
    case Qt::Key_Back: return QStringLiteral("back");
    case Qt::Key_Tab: return QStringLiteral("tab");
    case Qt::Key_Backspace: return QStringLiteral("deleteBack");
    case Qt::Key_Delete: return QStringLiteral("deleteForward");
    case Qt::Key_Insert: return QStringLiteral("insert");
    case Qt::Key_Home: return QStringLiteral("home");
    case Qt::Key_End: return QStringLiteral("end");
    case Qt::Key_PageUp: return QStringLiteral("pageUp");
    case Qt::Key_PageDown: return QStringLiteral("pageDown");
    case Qt::Key_Up: return QStringLiteral("up");
    case Qt::Key_Down: return QStringLiteral("down");
    case Qt::Key_Left: return QStringLiteral("left");
    case Qt::Key_Right: return QStringLiteral("right");
    case Qt::Key_Shift: return QStringLiteral("shift");
    case Qt::Key_Control: return QStringLiteral("ctrl");
    case Qt::Key_Alt: return QStringLiteral("alt");
    case Qt::Key_Menu: return QStringLiteral("menu");
    case Qt::Key_VolumeUp: return QStringLiteral("volumeUp");
    case Qt::Key_VolumeDown: return QStringLiteral("volumeDown");
    default: break;
    }
    // Printable punctuation keeps its own character.
    if (k > Qt::Key_Space && k <= Qt::Key_AsciiTilde)
        return QString(QChar(k)).toLower();
    return {};
}

QString Input::systemEventFor(Qt::ApplicationState from, Qt::ApplicationState to)
{
    // Only crossing the suspended state counts; a change between active and inactive gives no
    // event.
    if (to == Qt::ApplicationSuspended && from != Qt::ApplicationSuspended)
        return QStringLiteral("applicationSuspend");
    if (from == Qt::ApplicationSuspended && to != Qt::ApplicationSuspended)
        return QStringLiteral("applicationResume");
    return {};
}

QString Input::systemEventFor(Qt::WindowStates from, Qt::WindowStates to)
{
    // Other flags are ignored, so going from minimised and maximised to just maximised is a
    // resume.
    const bool was = from.testFlag(Qt::WindowMinimized), is = to.testFlag(Qt::WindowMinimized);
    if (is && !was)
        return QStringLiteral("applicationSuspend");
    if (was && !is)
        return QStringLiteral("applicationResume");
    return {};
}

// source must be one of the two flags read here, as the event comes from comparing their
// combination before and after the write. Minimise: suspend. Application suspended too: nothing.
// Window restored: nothing, one flag still holds. Application active again: resume.
void Input::setSuspended(bool& source, bool suspended)
{
    const bool before = appSuspended_ || windowMinimised_;
    source = suspended;
    const bool after = appSuspended_ || windowMinimised_;
    if (after != before)
        system(after ? QStringLiteral("applicationSuspend") : QStringLiteral("applicationResume"));
}

void Input::applicationStateChanged(Qt::ApplicationState to)
{
    const QString type = systemEventFor(appState_, to);
    // Stored before listeners run, so a further change arriving from within one is compared with
    // the right state.
    appState_ = to;
    if (!type.isEmpty())
        setSuspended(appSuspended_, type == QLatin1String("applicationSuspend"));
}

void Input::windowStateChanged(Qt::WindowStates from, Qt::WindowStates to)
{
    const QString type = systemEventFor(from, to);
    if (!type.isEmpty())
        setSuspended(windowMinimised_, type == QLatin1String("applicationSuspend"));
}

QPointF Input::toContent(QPointF viewportPos) const
{
    // The view's transform maps scene to viewport, so it is inverted: at scale 2 with an offset of
    // (100, 0), viewport point (300, 40) becomes (100, 20).
    return view_ ? view_->viewportTransform().inverted().map(viewportPos) : viewportPos;
}

bool Input::eventFilter(QObject* watched, QEvent* event)
{
    if (view_ && watched == view_->viewport())
        return viewportEvent(event) || keyEvent(event);
    if (view_ && watched == view_.data()) {
        // The view is the stage's window: minimising it is the desktop's suspend.
        if (event->type() == QEvent::WindowStateChange)
            windowStateChanged(static_cast<QWindowStateChangeEvent*>(event)->oldState(), view_->windowState());
        // A window state change falls through to here and returns false, so the view still
        // processes it itself.
        return keyEvent(event);
    }
    return QObject::eventFilter(watched, event);
}

bool Input::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends this in place of the second press of a double click; without it the second tap
    // would never begin.
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Mouse events made up from touches: the touch itself was handled.
        if (me->device() && me->device()->type() == QInputDevice::DeviceType::TouchScreen)
            return true;
        const QPointF pos = toContent(me->position());
        const Qt::MouseButtons before = buttons_;
        buttons_ = me->buttons();
        QString type;
        if (event->type() == QEvent::MouseMove)
            type = buttons_ ? QStringLiteral("drag") : QStringLiteral("move");
        else
            type = event->type() == QEvent::MouseButtonRelease ? QStringLiteral("up") : QStringLiteral("down");
        mouse(MouseEvent{type, pos.x(), pos.y(), bool(buttons_ & Qt::LeftButton), bool(buttons_ & Qt::RightButton),
                         bool(buttons_ & Qt::MiddleButton)});
        // Touch 0 follows changes of the left button, not the event type. Pressing the right
        // button while the left is held is a mouse "down" but begins no touch, and a move that
        // shows the left button already released ends it.
        const bool leftBefore = before & Qt::LeftButton, leftNow = buttons_ & Qt::LeftButton;
        if (!leftBefore && leftNow)
            touch(QStringLiteral("began"), pos, 0);
        else if (leftBefore && !leftNow)
            touch(QStringLiteral("ended"), pos, 0);
        else if (leftNow && event->type() == QEvent::MouseMove)
            touch(QStringLiteral("moved"), pos, 0);
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* te = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& p : te->points()) {
            QString phase;
            switch (p.state()) {
            case QEventPoint::Pressed: phase = QStringLiteral("began"); break;
            case QEventPoint::Updated: phase = QStringLiteral("moved"); break;
            case QEventPoint::Released: phase = QStringLiteral("ended"); break;
            // Stationary points are reported along with the moving ones and have nothing new to
            // tell.
            default: continue;
            }
            // Shifted by one, since id 0 belongs to the mouse: Qt's point 0 becomes touch 1.
            touch(phase, toContent(p.position()), p.id() + 1);
        }
        // Qt sends the updates and the end of a touch only to a widget that accepted its begin.
        event->accept();
        return true;
    }
    case QEvent::TouchCancel: {
        // The ids are copied because touch() removes each from starts_ as it is cancelled. The
        // start point serves as the position, and the mouse's id 0 is left alone.
        const auto ids = starts_.keys();
        for (int id : ids)
            if (id != 0)
                touch(QStringLiteral("cancelled"), QPointF(starts_.value(id).x, starts_.value(id).y), id);
        return true;
    }
    default:
        return false;
    }
}

bool Input::keyEvent(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const QString name = keyName(ke->key(), ke->modifiers());
    if (name.isEmpty())
        return false;
    const bool down = event->type() == QEvent::KeyPress;
    // Repeats never reach the handler but get the answer of the first press, so Qt does not act on
    // the repeats of a key the app consumed.
    if (ke->isAutoRepeat())
        return keyDownConsumed_.value(name, false);
    KeyEvent k{name, down ? QStringLiteral("down") : QStringLiteral("up"),
               bool(ke->modifiers() & Qt::ShiftModifier), bool(ke->modifiers() & Qt::ControlModifier),
               bool(ke->modifiers() & Qt::AltModifier)};
    const bool consumed = key(k);
    if (down)
        keyDownConsumed_.insert(name, consumed);
    else
        keyDownConsumed_.remove(name);
    return consumed;
}

} // namespace plat
