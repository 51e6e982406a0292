#pragma once
// Listener lists with ids, and app-wide events dispatched by name.
// Delivery is synchronous and in registration order. A listener may add or remove
// listeners while a delivery runs: one removed before its turn is skipped, one added is
// first called at the next delivery, every other one is called exactly once.
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace plat {

using ListenerId = quint64;

template <typename... Args>
class Listeners {
public:
    using Fn = std::function<void(Args...)>;

    ListenerId add(Fn fn)
    {
        const ListenerId id = next_++;
        list_.push_back({id, std::make_shared<Fn>(std::move(fn))});
        return id;
    }
    // Removing an unknown id is harmless.
    void remove(ListenerId id)
    {
        list_.erase(std::remove_if(list_.begin(), list_.end(), [id](const Entry& e) { return e.id == id; }),
                    list_.end());
    }
    bool contains(ListenerId id) const
    {
        return std::any_of(list_.begin(), list_.end(), [id](const Entry& e) { return e.id == id; });
    }
    void clear() { list_.clear(); }
    bool empty() const { return list_.empty(); }
    int size() const { return int(list_.size()); }

    void notify(Args... args)
    {
        const auto snapshot = list_;
        for (const auto& e : snapshot)
            if (contains(e.id) && *e.fn)
                (*e.fn)(args...);
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Fn> fn; // shared, so a listener may remove itself while it runs
    };
    std::vector<Entry> list_;
    ListenerId next_ = 1;
};

// App-wide events by name (for example "applicationResume"), each with an optional value.
class Events {
public:
    ListenerId listen(const QString& name, std::function<void(const QVariant&)> fn)
    {
        const ListenerId id = next_++;
        ids_[id] = {name, byName_[name].add(std::move(fn))};
        return id;
    }
    void remove(ListenerId id)
    {
        const auto it = ids_.find(id);
        if (it == ids_.end())
            return;
        byName_[it->second.first].remove(it->second.second);
        ids_.erase(it);
    }
    void dispatch(const QString& name, const QVariant& value = {})
    {
        // std::map keeps the list in place while a listener adds names during the call.
        const auto it = byName_.find(name);
        if (it != byName_.end())
            it->second.notify(value);
    }
    int count(const QString& name) const
    {
        const auto it = byName_.find(name);
        return it == byName_.end() ? 0 : it->second.size();
    }

private:
    std::map<QString, Listeners<const QVariant&>> byName_;
    std::map<ListenerId, std::pair<QString, ListenerId>> ids_;
    ListenerId next_ = 1;
};

} // namespace plat
