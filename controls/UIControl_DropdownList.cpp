/*
 * Runs a drop-down list from its parts: a box, a hidden layer of items and a hidden screen cover
 * that catches touches elsewhere. The first add() makes the box, and each add() places one more
 * item below it. Touches on the box, an item or the cover go to their own handlers, which share
 * held_ and open_ to decide between opening, choosing and closing. A choice updates selected_ and
 * the box before the callback runs. destroyed_ is final: the list cannot be filled again after
 * destroy().
 */
#include "controls/UIControl_DropdownList.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/WidgetCommon.h"
#include "platform/Input.h"
#include "platform/core/Log.h"

UIControl_DropdownList::UIControl_DropdownList(Shell& shell, plat::Group* parentLayer, double x, double y, double w,
                                               double h, SelectionCallback newSelecionCallback,
                                               QVariant callbackParam1, QVariant callbackParam2)
    : plat::Group(widgets::requireLayer(parentLayer)), shell_(shell), fontText_(shell.FONT_TEXT), x_(x), y_(y),
      w_(w), callback_(std::move(newSelecionCallback)), param1_(std::move(callbackParam1)),
      param2_(std::move(callbackParam2))
{
    (void)h;
    widgets::requireInput(shell);

    catcher_ = widgets::newScreenCover(shell, this, 0.1);
    catcher_->setAlpha(0.1);
    catcher_->setVisible(false);

    list_ = new plat::Group(this);
    list_->setVisible(false);
}

UIControl_DropdownList::~UIControl_DropdownList() = default;

namespace {

// Narrows a centred label, when it must be, to `room` (about its centre).
void fitLabel(plat::Text* t, double room)
{
    // A label 100 wide in a room of 80 is scaled to 0.8; one that fits gets scale 1. The zero
    // tests keep the division and the resulting scale meaningful.
    const double w = t->textWidth();
    t->setXScale(w > room && w > 0 && room > 0 ? room / w : 1);
}

} // namespace

// The box's label is centred 8 left of the box's centre and keeps 4 clear of the arrow's
// picture (whose triangle starts 7.5 further in): the widest font names came within a unit.
double UIControl_DropdownList::boxLabelRoom() const
{
    // The arrow's centre is 20 in from the right edge and its picture is 32 wide, hence 20 and 16.
    // With x_ 0 and w_ 200 the arrow starts at 64 and the room is 136: centred at -8, the label
    // reaches from -76 to 60, 4 short of the arrow.
    const double arrowLeft = x_ + w_ / 2 - 20 - 16;
    return 2 * (arrowLeft - 4 - (x_ - 8));
}

double UIControl_DropdownList::itemLabelRoom() const
{
    return w_ - 16;
}

// The box is black at 0.8, or light where the shown label would not read on black.
QColor UIControl_DropdownList::boxFill(const QColor& textColour)
{
    return widgets::readableOn(textColour, plat::rgba(0, 0, 0)) ? plat::rgba(0, 0, 0, 0.8) : plat::grey(0.75, 0.9);
}

void UIControl_DropdownList::makeBox(const QColor& textColour)
{
    box_ = new plat::Rect(w_, ITEM_HEIGHT, this);
    box_->setPosition(x_, y_);
    box_->setFillColor(boxFill(textColour));
    box_->setStrokeWidth(1);
    box_->setStrokeColor(plat::rgba(1, 1, 1, 0.2));

    // The box starts without text; adding items selects none of them, so it stays empty until a
    // selection is made.
    boxText_ = newText(shell_, {this, QString(), x_ - 8, y_, 0, 0, fontText_, LABEL_SIZE, QStringLiteral("center")});
    boxText_->setFillColor(textColour);

    arrow_ = new plat::Image(*shell_.assets, QStringLiteral("arrow_down_32.png"), 32, 32, this);
    arrow_->setPosition(x_ + w_ / 2 - 20, y_);

    shell_.input->setTouchListener(box_, [this](const plat::TouchEvent& e) { return onBoxTouch(e); });
}

void UIControl_DropdownList::add(const QString& inText, QVariant tag, const QString& inFont,
                                 std::optional<QColor> inFontColor)
{
    if (destroyed_)
        return;
    // Shared, because the selection keeps its own reference: a chosen item's label and tag outlive
    // its removal from the list.
    auto item = std::make_shared<Item>();
    item->label = inText;
    item->itemFont = inFont.isEmpty() ? fontText_ : inFont;
    item->itemColor = inFontColor.value_or(widgets::labelGrey());
    item->tag = std::move(tag);
    if (!box_)
        makeBox(item->itemColor);

    // Taken before the item joins items_, as the count grows then. The first item is centred one
    // ITEM_HEIGHT below the box, the third 90 below.
    const double itemY = y_ + ITEM_HEIGHT * double(items_.count() + 1);
    item->bg = new plat::Rect(w_, ITEM_HEIGHT, list_);
    item->bg->setPosition(x_, itemY);
    item->bg->setStrokeWidth(1);
    item->bg->setStrokeColor(widgets::itemOutline());
    item->restFill = widgets::fillFor(item->itemColor, widgets::normalFill());
    item->bg->setFillColor(item->restFill);
    item->text = newText(shell_, {list_, inText, x_, itemY, 0, 0, item->itemFont, LABEL_SIZE, QStringLiteral("center")});
    item->text->setFillColor(item->itemColor);
    fitLabel(item->text, itemLabelRoom());

    items_.add(shell_, std::move(item),
               [this](const std::shared_ptr<Item>& it, const plat::TouchEvent& e) { return onItemTouch(it, e); });
}

std::shared_ptr<const UIControl_DropdownList::Item> UIControl_DropdownList::itemAt(int index) const
{
    return items_.at(index);
}

void UIControl_DropdownList::selectFromIndex(int index, bool bTriggerCallback)
{
    // Positions count from 1, so 0 and anything above count() are ignored and the current
    // selection stays.
    if (destroyed_ || index < 1 || index > count())
        return;
    selected_ = items_.at(index);
    showInBox(*selected_);
    if (bTriggerCallback && callback_) {
        const SelectionCallback cb = callback_;
        cb(this, selected_->tag, param1_, param2_);
    }
}

QVariant UIControl_DropdownList::getTagAtIndex(int index) const
{
    return items_.tagAt(index);
}

void UIControl_DropdownList::showInBox(const Item& item)
{
    // There is no text to replace before the first add() or after destroy().
    if (!boxText_)
        return;
    // A new text rather than a restyled one: the item's font may be a different renderer's.
    const int at = int(childItems().indexOf(boxText_.data()));
    delete boxText_.data();
    boxText_ = newText(shell_, {this, item.label, x_ - 8, y_, 0, 0, item.itemFont, LABEL_SIZE, QStringLiteral("center")});
    boxText_->setFillColor(item.itemColor);
    fitLabel(boxText_, boxLabelRoom());
    // Goes back to the child index read before the old text was deleted, so the new one keeps its
    // place among the box's parts.
    insert(at, boxText_);
    if (box_)
        box_->setFillColor(boxFill(item.itemColor));
}

void UIControl_DropdownList::openList()
{
    list_->setPosition(8, 0);
    // Added to y_ this gives the last item's centre. With HALF_HEIGHT 160, y_ 100 and 5 items that
    // centre is at 250, 90 too low, so the list moves up by 106. The centre lands on 144 and the
    // item's lower edge on 159; the extra 16 covers the half item below the centre.
    const double listHeight = ITEM_HEIGHT * count();
    // Keep the list inside the bottom of the page frame.
    if (y_ + listHeight > shell_.HALF_HEIGHT)
        list_->setY(-((y_ + listHeight - shell_.HALF_HEIGHT) + 16));
    // The whole control is raised above its siblings first, then the list above the control's
    // other parts, so the open items cover the box and the screen cover.
    toFront();
    list_->toFront();
    list_->setVisible(true);
    catcher_->setVisible(true);
    if (boxText_)
        boxText_->setAlpha(0.5);
    shell_.input->setTouchListener(catcher_, [this](const plat::TouchEvent& e) { return onCatcherTouch(e); });
    open_ = true;
    held_.stateChanged();
    plat::log(QStringLiteral("Show dropdown menu"));
}

void UIControl_DropdownList::closeList()
{
    list_->setVisible(false);
    catcher_->setVisible(false);
    list_->setPosition(0, 0);
    if (boxText_)
        boxText_->setAlpha(1);
    // An empty listener replaces the one set by openList(), so the cover reacts only while the
    // list is open.
    shell_.input->setTouchListener(catcher_, {});
    open_ = false;
    held_.stateChanged();
    plat::log(QStringLiteral("Hide dropdown menu"));
}

bool UIControl_DropdownList::onBoxTouch(const plat::TouchEvent& e)
{
    // held_.ends() stands first so that it sees each touch event on the box, even one off the box
    // or after destroy(); the later tests only decide whether to toggle.
    if (held_.ends(*shell_.input, e) && widgets::isOn(box_, e) && !destroyed_) {
        if (open_)
            closeList();
        else
            openList();
    }
    return true;
}

bool UIControl_DropdownList::onItemTouch(const std::shared_ptr<Item>& item, const plat::TouchEvent& e)
{
    std::shared_ptr<Item> chosen;
    // The chosen item comes back through the last argument and may differ from the one that
    // received the touch; it stays null for a release off the items.
    if (destroyed_ || !items_.released(*shell_.input, held_, item, e, &chosen) || !open_)
        return true;
    if (!chosen) { // let go off the items
        closeList();
        return true;
    }
    // Set before the callback, so getSelectedItem() already returns the new choice there. The
    // local reference also keeps the item and its tag alive if the callback deletes the list.
    selected_ = chosen;
    showInBox(*chosen);
    if (callback_) {
        // The callback may delete the list: run a copy and check before closing.
        if (!widgets::runSelectionCallback(this, callback_, chosen->tag, param1_, param2_))
            return true;
    }
    // Tested again because the callback may have closed or destroyed the list itself.
    if (open_)
        closeList();
    return true;
}

bool UIControl_DropdownList::onCatcherTouch(const plat::TouchEvent& e)
{
    if (held_.ends(*shell_.input, e) && open_)
        closeList();
    return true;
}

void UIControl_DropdownList::clear()
{
    // Only the items go: the box and selected_ remain, so a later add() reuses the box instead of
    // making another.
    if (!destroyed_)
        items_.removeAll();
}

void UIControl_DropdownList::destroy()
{
    if (destroyed_)
        return;
    // The cover and the list layer are only hidden and stay children of the group, while the box's
    // parts are deleted. Clearing open_ makes a late touch on the cover do nothing.
    items_.removeAll();
    delete arrow_.data();
    delete boxText_.data();
    delete box_.data();
    selected_.reset();
    shell_.input->setTouchListener(catcher_, {});
    catcher_->setVisible(false);
    list_->setVisible(false);
    open_ = false;
    destroyed_ = true;
}
