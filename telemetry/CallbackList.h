#pragma once
// The hub's callback lists (data, intake mode, signal). Each callback is registered under
// an owner key, the address of whoever registers it (a page passes `this`): a std::function
// cannot be compared, and the hub's rule is "a function is registered at most once".
//
// Delivery is synchronous and in registration order, over the callbacks registered when it
// began. A callback may add or remove callbacks while a delivery runs: one removed before
// its turn is skipped, one added is first called at the next delivery, every other one is
// called exactly once (also when a callback removes itself or one already called).
// Deliveries may nest (a data callback that resets the socket fires an event at once).
#include <QVarLengthArray>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

template <class... Args> class CallbackList {
public:
    using Owner = const void*;
    using Fn = std::function<void(Args...)>;

    CallbackList() = default;
    CallbackList(const CallbackList&) = delete;
    CallbackList& operator=(const CallbackList&) = delete;

    // False, and nothing changes, when owner is registered already.
    bool add(Owner owner, Fn fn)
    {
        if (contains(owner))
            return false;
        entries_.push_back(std::make_unique<Entry>(Entry{owner, std::move(fn), true}));
        return true;
    }
    // False when owner is not registered.
    bool remove(Owner owner)
    {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [owner](const auto& e) { return e->owner == owner; });
        if (it == entries_.end())
            return false;
        (*it)->alive = false;
        // A running delivery may still hold it, and it may be the callback now running.
        if (depth_ > 0)
            retired_.push_back(std::move(*it));
        entries_.erase(it);
        return true;
    }
    bool contains(Owner owner) const
    {
        return std::any_of(entries_.begin(), entries_.end(), [owner](const auto& e) { return e->owner == owner; });
    }
    int size() const { return int(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    // Owners in registration order.
    std::vector<Owner> owners() const
    {
        std::vector<Owner> out;
        for (const auto& e : entries_)
            out.push_back(e->owner);
        return out;
    }

    void notify(Args... args)
    {
        notifyEach([](int) {}, args...);
    }
    // As notify; before(position) runs ahead of each call, position counting from 1 over
    // the callbacks of this delivery.
    template <class Before> void notifyEach(Before&& before, Args... args)
    {
        QVarLengthArray<Entry*, 16> snapshot;
        for (const auto& e : entries_)
            snapshot.push_back(e.get());
        Depth guard(*this);
        int position = 0;
        for (Entry* e : snapshot) {
            ++position;
            if (!e->alive || !e->fn)
                continue;
            before(position);
            e->fn(args...);
        }
    }

private:
    struct Entry {
        Owner owner;
        Fn fn;
        bool alive;
    };
    struct Depth {
        explicit Depth(CallbackList& l) : list(l) { ++list.depth_; }
        ~Depth()
        {
            if (--list.depth_ == 0)
                list.retired_.clear();
        }
        CallbackList& list;
    };

    std::vector<std::unique_ptr<Entry>> entries_;
    // Removed during a delivery; freed when the outermost delivery ends.
    std::vector<std::unique_ptr<Entry>> retired_;
    int depth_ = 0;
};
