/*
 * Builds a menu from items added one by one, opens it at a given point and reports the chosen
 * item's tag through a callback. Touches on items go through items_ to onItemTouch(), and touches
 * elsewhere reach a full-screen catcher; a finished touch on either closes the menu. The catcher
 * listens only between showPopup() and close(). After destroy(), adding, showing, hiding and
 * selecting do nothing.
 */
#include "controls/UIControl_PopupMenu.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/WidgetCommon.h"
#include "platform/Input.h"
#include "platform/core/Log.h"

#include <cmath>

UIControl_PopupMenu::UIControl_PopupMenu(Shell& shell, plat::Group* parentLayer, double itemHeight, double minWidth,
                                         SelectionCallback newSelecionCallback, QVariant callbackParam1,
                                         QVariant callbackParam2)
    : plat::Group(widgets::requireLayer(parentLayer)), shell_(shell), fontText_(shell.FONT_TEXT),
      itemHeight_(itemHeight), itemWidth_(minWidth), callback_(std::move(newSelecionCallback)),
      param1_(std::move(callbackParam1)), param2_(std::move(callbackParam2))
{
    // Called only for its check, since later methods use shell_.input without testing it.
    widgets::requireInput(shell);
    setVisible(false);
    catcher_ = widgets::newScreenCover(shell, this, 0.1);
    catcher_->setAlpha(0.1);
}

UIControl_PopupMenu::~UIControl_PopupMenu() = default;

void UIControl_PopupMenu::add(const QString& inText, QVariant tag, const QString& inFont)
{
    if (destroyed_)
        return;
    // The item is shared, so selected_ can keep it alive after clear() has emptied the list.
    auto item = std::make_shared<Item>();
    item->label = inText;
    item->tag = std::move(tag);

    // count() does not include the new item yet: with a height of 40, the third item is centred at
    // 2 * 40 + 20 = 100.
    const double centreY = itemHeight_ * double(items_.count()) + itemHeight_ / 2;
    item->bg = new plat::Rect(itemWidth_, itemHeight_, this);
    item->bg->setPosition(itemWidth_ / 2, centreY);
    item->bg->setStrokeWidth(1);
    item->bg->setStrokeColor(widgets::itemOutline());
    item->bg->setFillColor(widgets::normalFill());
    item->text = newText(shell_, {this, inText, itemWidth_ / 2, centreY, 0, 0, inFont.isEmpty() ? fontText_ : inFont,
                                  std::floor(itemHeight_ * 0.5), QStringLiteral("center")});
    item->text->setFillColor(widgets::labelGrey());

    items_.add(shell_, item,
               [this](const std::shared_ptr<Item>& it, const plat::TouchEvent& e) { return onItemTouch(it, e); });

    // A label up to 1.1 item widths still fits; a wider one widens every item.
    const double labelWidth = item->text->width() * std::abs(item->text->xScale());
    // At a width of 200 a label of 215 is left alone, while one of 235 sets the width to
    // floor(258.5) = 258. Earlier items are widened too and re-centred at half the new width,
    // which keeps their left edges at 0.
    if (labelWidth > itemWidth_ * 1.1) {
        itemWidth_ = std::floor(labelWidth * 1.1);
        for (const auto& i : items_.all()) {
            if (i->bg) {
                i->bg->setWidth(itemWidth_);
                i->bg->setX(itemWidth_ / 2);
            }
            if (i->text)
                i->text->setX(itemWidth_ / 2);
        }
    }
}

std::shared_ptr<const UIControl_PopupMenu::Item> UIControl_PopupMenu::itemAt(int index) const
{
    return items_.at(index);
}

void UIControl_PopupMenu::showPopup(double x, double y)
{
    if (destroyed_)
        return;
    // The point in the page frame (the parent layer's coordinates), then 8 right and 8 down,
    // kept off the right and bottom edges.
    const QPointF p = parentItem()->mapFromScene(QPointF(x, y));
    // With HALF_WIDTH at 500 and items 200 wide, an ox of 350 would end at 550, so it becomes 500
    // - 200 - 8 = 292. The vertical check works the same way with the height of all the items
    // together.
    double ox = p.x() + 8, oy = p.y() + 8;
    if (ox + itemWidth_ > shell_.HALF_WIDTH)
        ox = shell_.HALF_WIDTH - itemWidth_ - 8;
    const double menuHeight = count() * itemHeight_;
    if (oy + menuHeight > shell_.HALF_HEIGHT)
        oy = shell_.HALF_HEIGHT - menuHeight - 8;
    setPosition(ox, oy);
    toFront();
    setVisible(true);
    shell_.input->setTouchListener(catcher_, [this](const plat::TouchEvent& e) { return onCatcherTouch(e); });
    held_.stateChanged();
    plat::log(QStringLiteral("Show popup menu"));
}

void UIControl_PopupMenu::hidePopup()
{
    if (!destroyed_)
        close();
}

void UIControl_PopupMenu::close()
{
    setVisible(false);
    // Clears any highlight a touch has left, so the menu opens with plain items next time.
    for (const auto& i : items_.all())
        if (i->bg)
            i->bg->setFillColor(widgets::normalFill());
    shell_.input->setTouchListener(catcher_, {});
    held_.stateChanged();
    plat::log(QStringLiteral("Hide popup menu"));
}

void UIControl_PopupMenu::selectFromIndex(int index, bool bTriggerCallback)
{
    // Indexes start at 1; one outside the list leaves the selection as it is. The menu is neither
    // opened nor closed by this method.
    if (destroyed_ || index < 1 || index > count())
        return;
    selected_ = items_.at(index);
    if (bTriggerCallback && callback_) {
        // The copy keeps the callable alive if the callback deletes the menu, and no member is
        // used after the call.
        const SelectionCallback cb = callback_;
        cb(this, selected_->tag, param1_, param2_);
    }
}

QVariant UIControl_PopupMenu::getTagAtIndex(int index) const
{
    return items_.tagAt(index);
}

bool UIControl_PopupMenu::onItemTouch(const std::shared_ptr<Item>& item, const plat::TouchEvent& e)
{
    // Filled in by released(). The selection and the callback use this item, not the one whose
    // handler was called.
    std::shared_ptr<Item> chosen;
    if (destroyed_ || !items_.released(*shell_.input, held_, item, e, &chosen) || !isVisible())
        return true;
    if (!chosen) { // let go off the items
        close();
        return true;
    }
    // Set before the callback runs, so selected_ already holds the new choice during the call.
    selected_ = chosen;
    if (callback_) {
        // The callback may hide, re-show, clear or delete the menu: run a copy, then close
        // whatever it did, unless the menu is gone.
        if (!widgets::runSelectionCallback(this, callback_, chosen->tag, param1_, param2_))
            return true;
    }
    close();
    return true;
}

bool UIControl_PopupMenu::onCatcherTouch(const plat::TouchEvent& e)
{
    // ends() comes first in the condition so that held_ is told of the event even when the menu is
    // hidden or destroyed.
    if (held_.ends(*shell_.input, e) && !destroyed_ && isVisible())
        close();
    return true;
}

// The selection stays, and so does a width that an earlier long label has enlarged.
void UIControl_PopupMenu::clear()
{
    if (!destroyed_)
        items_.removeAll();
}

void UIControl_PopupMenu::destroy()
{
    if (destroyed_)
        return;
    items_.removeAll();
    selected_.reset();
    // Removed here because hidePopup() no longer reaches close() once destroyed_ is set.
    shell_.input->setTouchListener(catcher_, {});
    destroyed_ = true;
}
