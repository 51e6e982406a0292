/*
 * Supplies the touch widgets with shared colours, constructor checks, a screen cover, contrast
 * tests and touch bookkeeping. The functions keep no state; only HeldTouches does, pairing each
 * touch's start with its release.
 */
#include "controls/WidgetCommon.h"

#include "app/Shell.h"
#include "platform/Display.h"
#include "platform/Input.h"

#include <QGraphicsItem>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace widgets {

QColor normalFill() { return plat::grey(0.1); }
QColor pressFill() { return plat::rgba(0, 0.3, 0); }
QColor itemOutline() { return plat::grey(0.2); }
QColor labelGrey() { return plat::grey(0.85); }
QColor headerYellow() { return plat::rgba(0.98, 0.94, 0.2); }

// Hands the pointer back, so a constructor can check it inside its initializer list.
plat::Group* requireLayer(plat::Group* parentLayer)
{
    if (!parentLayer)
        throw std::invalid_argument("You must specify a display group");
    return parentLayer;
}

plat::Input& requireInput(Shell& shell)
{
    if (!shell.input)
        throw std::logic_error("touch widgets need the shell's input");
    return *shell.input;
}

plat::Rect* newScreenCover(Shell& shell, QGraphicsItem* parent, double fillAlpha)
{
    // Twice the stage in each direction reaches a full stage to every side of the centre, enough
    // from any origin on the stage.
    auto* r = new plat::Rect(shell.STAGE_WIDTH * 2, shell.STAGE_HEIGHT * 2, parent);
    r->setFillColor(plat::rgba(0, 0, 0, fillAlpha));
    return r;
}

bool isBegan(const plat::TouchEvent& e) { return e.phase == QLatin1String("began"); }
bool isMoved(const plat::TouchEvent& e) { return e.phase == QLatin1String("moved"); }
bool isEnded(const plat::TouchEvent& e) { return e.phase == QLatin1String("ended"); }
bool isCancelled(const plat::TouchEvent& e) { return e.phase == QLatin1String("cancelled"); }

namespace {
// Relative luminance from linearised sRGB channels: 0 for black, 1 for white.
double luminance(const QColor& c)
{
    const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
} // namespace

bool readableOn(const QColor& text, const QColor& fill)
{
    const double a = luminance(text), b = luminance(fill);
    // Lighter over darker, so the order of the colours does not matter. The label grey on the
    // normal fill gives about 12, black on it only about 1.2.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05) >= 3;
}

QColor fillFor(const QColor& text, const QColor& fill) { return readableOn(text, fill) ? fill : plat::grey(0.75); }

bool isOn(const QGraphicsItem* item, const plat::TouchEvent& e)
{
    return item && item->isVisible() && item->contains(item->mapFromScene(QPointF(e.x, e.y)));
}

// If two fingers begin in state 0 and the first release makes the owner call stateChanged, the
// second finds 0 against 1 and returns false. A cancelled touch is forgotten without acting.
bool HeldTouches::ends(plat::Input& input, const plat::TouchEvent& e)
{
    if (isBegan(e)) {
        if (e.target)
            input.setFocus(e.target, e.id);
        began_.insert(e.id, state_);
        return false;
    }
    if (!isEnded(e) && !isCancelled(e))
        return false;
    const auto it = began_.constFind(e.id);
    // Decided before the removal below, which invalidates the iterator. A release with no recorded
    // start does not act.
    const bool act = isEnded(e) && it != began_.cend() && it.value() == state_;
    began_.remove(e.id);
    return act;
}

void deleteChildrenLastFirst(QGraphicsItem* item)
{
    // A copy of the list, because each deletion takes the child out of the parent's own.
    const QList<QGraphicsItem*> children = item->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        delete *it;
}

} // namespace widgets
