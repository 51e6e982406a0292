#pragma once
// The items of the list-like controls (drop-down list, popup menu): each a background rect
// and a text, counted from 1 as the controls' callers count them.
#include "app/Shell.h"
#include "controls/WidgetCommon.h"
#include "platform/Display.h"
#include "platform/Input.h"

#include <QPointer>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace widgets {

// An item's fill at rest: its own when it has one, else the normal fill.
template <class Item> QColor restFillOf(const Item& item)
{
    if constexpr (requires { item.restFill; })
        return item.restFill.isValid() ? item.restFill : normalFill();
    else
        return normalFill();
}

template <class Item>
class ItemList {
public:
    int count() const { return int(items_.size()); }
    const std::vector<std::shared_ptr<Item>>& all() const { return items_; }

    // Null when there is no item `index`.
    std::shared_ptr<Item> at(int index) const
    {
        if (index < 1 || index > count())
            return nullptr;
        return items_[size_t(index - 1)];
    }
    // Invalid when there is no such item or it has no tag.
    QVariant tagAt(int index) const
    {
        const auto item = at(index);
        return item ? item->tag : QVariant();
    }

    // Appends the item; its background passes touches to onTouch(item, e) for as long as the
    // item is in the list (the listener holds it weakly).
    template <class OnTouch>
    void add(Shell& shell, std::shared_ptr<Item> item, OnTouch onTouch)
    {
        std::weak_ptr<Item> weak = item;
        shell.input->setTouchListener(item->bg, [weak, onTouch](const plat::TouchEvent& e) {
            const auto it = weak.lock();
            return it ? onTouch(it, e) : true;
        });
        items_.push_back(std::move(item));
    }

    // The item under a touch phase's point, or null.
    std::shared_ptr<Item> under(const plat::TouchEvent& e) const
    {
        for (const auto& item : items_)
            if (item->bg && isOn(item->bg, e))
                return item;
        return nullptr;
    }

    // A phase of a touch that began on `pressed`, which holds it: "began" shows the press, the
    // end takes it away. True for the release to act on (its touch began while the control was
    // as it is now), with *chosen the item under the finger then (null: off the items).
    bool released(plat::Input& input, HeldTouches& held, const std::shared_ptr<Item>& pressed,
                  const plat::TouchEvent& e, std::shared_ptr<Item>* chosen) const
    {
        const bool act = held.ends(input, e);
        if (pressed->bg) {
            if (isBegan(e))
                pressed->bg->setFillColor(pressFill());
            else if (isEnded(e) || isCancelled(e))
                pressed->bg->setFillColor(restFillOf(*pressed));
        }
        if (act)
            *chosen = under(e);
        return act;
    }

    // Deletes every item's display objects and forgets the items.
    void removeAll()
    {
        for (const auto& item : items_) {
            delete item->text.data();
            delete item->bg.data();
        }
        items_.clear();
    }

private:
    std::vector<std::shared_ptr<Item>> items_;
};

// Runs a copy of the control's selection callback, which may delete the control (and so the
// callback itself); false when the control is gone afterwards.
template <class Control, class Callback>
bool runSelectionCallback(Control* control, const Callback& callback, const QVariant& tag, const QVariant& param1,
                          const QVariant& param2)
{
    const QPointer<Control> self(control);
    const Callback cb = callback;
    cb(control, tag, param1, param2);
    return !self.isNull();
}

} // namespace widgets
