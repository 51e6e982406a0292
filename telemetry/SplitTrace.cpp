/*
 * Handles the paths of the per-driver split store that the header's inline calls fall through to:
 * making pages, moving the time base, copying and comparing. SplitTraces adds a bounded map from
 * name to trace and a memo of raw pointers into it, so each operation here that replaces or
 * empties that map also forgets the slots.
 */
#include "telemetry/SplitTrace.h"

#include <algorithm>
#include <limits>

SplitMap& SplitMap::operator=(const SplitMap& o)
{
    if (this == &o)
        return *this;
    // Leaves only null pages after the resize, so pages absent in o are absent here too.
    pages_.clear();
    pages_.resize(o.pages_.size());
    for (size_t p = 0; p < o.pages_.size(); ++p)
        if (o.pages_[p])
            pages_[p] = std::make_unique<Page>(*o.pages_[p]);
    base_ = o.base_;
    hasBase_ = o.hasBase_;
    return *this;
}

void SplitMap::insertSlow(int metre, qint64 ms)
{
    if (metre < kFirstMetre || metre > kLastMetre)
        return;
    ms = clampMs(ms);
    if (!hasBase_) {
        base_ = ms;
        hasBase_ = true;
    } else if (ms - base_ < kMinOffset || ms - base_ > kMaxOffset) {
        // Centre the base on the new reading; entries out of reach of it are dropped.
        const qint64 newBase = ms;
        // With base 0 and a new reading of 3000000000, an entry of 1000 would need offset
        // -2999999000 and is dropped, while 1000000000 is kept at -2000000000.
        for (auto& page : pages_) {
            if (!page)
                continue;
            for (quint32& v : *page) {
                if (v == kAbsent)
                    continue;
                const qint64 off = decode(v) - newBase;
                v = (off < kMinOffset || off > kMaxOffset) ? kAbsent : encode(off);
            }
        }
        // Set only now, because decode() above still needs the old base.
        base_ = newBase;
    }
    const size_t p = size_t(metre) / kPageSize;
    if (p >= pages_.size())
        pages_.resize(p + 1);
    if (!pages_[p]) {
        pages_[p] = std::make_unique<Page>();
        pages_[p]->fill(kAbsent);
    }
    (*pages_[p])[size_t(metre) % kPageSize] = encode(ms - base_);
}

void SplitMap::removeSlow(int first, int last)
{
    first = std::max(first, kFirstMetre);
    // With no pages held this gives -1, so the loop does not run.
    last = std::min({last, kLastMetre, int(pages_.size() * kPageSize) - 1});
    for (int m = first; m <= last; ++m) {
        const auto& page = pages_[size_t(m) / kPageSize];
        if (!page) {
            // For metre 300 this gives 511, and the loop's ++m moves on to 512.
            m |= int(kPageSize) - 1; // on to the next page
            continue;
        }
        (*page)[size_t(m) % kPageSize] = kAbsent;
    }
}

int SplitMap::size() const
{
    int n = 0;
    forEach([&](int, qint64) { ++n; });
    return n;
}

void SplitMap::clear()
{
    pages_.clear();
    hasBase_ = false;
}

bool SplitMap::operator==(const SplitMap& o) const
{
    // Compares decoded times, so differing bases or empty pages do not matter; the second pass
    // catches metres that only o holds.
    bool same = true;
    forEach([&](int metre, qint64 ms) { same = same && o.value(metre) == ms; });
    o.forEach([&](int metre, qint64) { same = same && contains(metre); });
    return same;
}

SplitTraces& SplitTraces::operator=(const SplitTraces& o)
{
    if (this != &o) {
        traces_ = o.traces_;
        forgetSlots();
    }
    return *this;
}

SplitTraces& SplitTraces::operator=(SplitTraces&& o) noexcept
{
    if (this != &o) {
        traces_ = std::move(o.traces_);
        // A moved-from map has unspecified content, so it is emptied explicitly.
        o.traces_.clear();
        forgetSlots();
        o.forgetSlots();
    }
    return *this;
}

const SplitTrace* SplitTraces::find(const QByteArray& name) const
{
    const auto it = traces_.find(name);
    return it == traces_.end() ? nullptr : &it->second;
}

SplitTrace* SplitTraces::find(const QByteArray& name)
{
    const auto it = traces_.find(name);
    return it == traces_.end() ? nullptr : &it->second;
}

SplitTrace* SplitTraces::obtain(const QByteArray& name)
{
    if (auto* t = find(name))
        return t;
    // Only new names are refused; a held name was returned above.
    if (size() >= kMaxTraces)
        return nullptr;
    // Map nodes do not move when others are added, which keeps memo pointers valid.
    return &traces_.emplace(name, SplitTrace{}).first->second;
}

SplitTrace* SplitTraces::obtainAndRemember(int slot, const QByteArray& name)
{
    SplitTrace* t = obtain(name);
    if (t && slot >= 0 && slot <= MAX_PLAYERS) {
        memo_[size_t(slot)].name = name;
        memo_[size_t(slot)].trace = t;
    }
    return t;
}

void SplitTraces::clear()
{
    traces_.clear();
    forgetSlots();
}

void SplitTraces::forgetSlots()
{
    for (SlotMemo& m : memo_)
        m = SlotMemo{};
}
