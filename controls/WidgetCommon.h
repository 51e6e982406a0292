#pragma once
// What the touch widgets (button, lists, menus, slider, dialogs) share: their colours, the
// checks every constructor makes, the screen-wide touch catchers and the touch phases.
#include <QColor>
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

// Deletes item's children from the last-inserted to the first.
void deleteChildrenLastFirst(QGraphicsItem* item);

} // namespace widgets
