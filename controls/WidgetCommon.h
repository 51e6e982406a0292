#pragma once
// What the touch widgets (button, lists, menus, slider, dialogs) share: their colours, the
// checks every constructor makes, the screen-wide touch catchers and the touch phases.
#include <QColor>
#include <QHash>
#include <QString>

struct Shell;
class QGraphicsItem;
class QGraphicsObject;

namespace plat {
class Group;
class Input;
class Rect;
struct TouchEvent;
} // namespace plat

namespace widgets {

// Item and button fills and the label grey of the widgets.
QColor normalFill();
QColor pressFill();
QColor itemOutline();
QColor labelGrey();
QColor headerYellow();

// The control's parent layer, or the programming error a missing one is.
plat::Group* requireLayer(plat::Group* parentLayer);
// The shell's touch routing; widgets cannot work without it.
plat::Input& requireInput(Shell& shell);

// A rectangle twice the stage's width and height centred on parent's origin, black at
// fillAlpha, that covers the whole screen wherever a control opens. Listening is up to the
// caller.
plat::Rect* newScreenCover(Shell& shell, QGraphicsItem* parent, double fillAlpha);

bool isBegan(const plat::TouchEvent& e);
bool isMoved(const plat::TouchEvent& e);
bool isEnded(const plat::TouchEvent& e);
bool isCancelled(const plat::TouchEvent& e);

// Whether a text colour reads on a fill (contrast ratio of at least 3 to 1).
bool readableOn(const QColor& text, const QColor& fill);
// The fill for a label of colour `text`: `fill`, or a light grey where the label would not
// read on it (the "Black" dial colour item was dark on the same dark fill).
QColor fillFor(const QColor& text, const QColor& fill);

// Whether a touch phase happened on item as it shows now (visible, within its shape).
bool isOn(const QGraphicsItem* item, const plat::TouchEvent& e);

// The touches a control began. Each one's holder (the event's target) takes the touch's focus
// at "began", so no later phase of it reaches what lies below, however the control changes;
// and the control's state count is noted then: only the release of a touch that began in
// the present state acts, so a second finger's release does not act again on what the first
// one's changed (a list it closed, a notice it acknowledged).
class HeldTouches {
public:
    // To be called with every phase the control's parts take; true for the "ended" to act on.
    bool ends(plat::Input& input, const plat::TouchEvent& e);
    // The control opened, closed or went on to other content.
    void stateChanged() { ++state_; }

private:
    QHash<int, quint64> began_;
    quint64 state_ = 0;
};

// Deletes item's children from the last-inserted to the first.
void deleteChildrenLastFirst(QGraphicsItem* item);

} // namespace widgets
