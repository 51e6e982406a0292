#pragma once
// Split traces: for each driver, the app clock (ms) at which the car was seen at each whole
// metre of the lap. The live timing board compares two drivers at the same metre.
#include "telemetry/Constants.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Whole lap metre (1..65535) to app-clock milliseconds. The decoder writes it for every car
// in every packet, into lines last touched a lap ago, so it is kept small: pages of 256
// metres made on first use (memory follows the metres seen), entries of 32 bits counted from
// a base, which covers clock readings within 24 days of each other; older entries than that
// are dropped when a newer one needs the room.
class SplitMap {
public:
    static constexpr int kFirstMetre = 1;
    static constexpr int kLastMetre = 65535;

    SplitMap() = default;
    SplitMap(const SplitMap& o) { *this = o; }
    SplitMap(SplitMap&&) noexcept = default;
    SplitMap& operator=(const SplitMap& o);
    SplitMap& operator=(SplitMap&&) noexcept = default;

    bool contains(int metre) const { return raw(metre) != kAbsent; }
    std::optional<qint64> value(int metre) const
    {
        const quint32 v = raw(metre);
        return v == kAbsent ? std::nullopt : std::optional<qint64>(decode(v));
    }
    // Metres outside 1..65535 are ignored.
    void insert(int metre, qint64 ms)
    {
        quint32* slot = slotFor(metre);
        const qint64 off = clampMs(ms) - base_;
        if (!slot || off < kMinOffset || off > kMaxOffset)
            return insertSlow(metre, ms);
        *slot = encode(off);
    }
    // Removes first..last, cut to 1..65535; an empty range removes nothing.
    void remove(int first, int last)
    {
        if (first > last)
            return;
        const size_t p = size_t(first) / kPageSize;
        if (first >= kFirstMetre && last <= kLastMetre && size_t(last) / kPageSize == p
            && p < pages_.size() && pages_[p]) {
            for (int m = first; m <= last; ++m)
                (*pages_[p])[size_t(m) % kPageSize] = kAbsent;
            return;
        }
        removeSlow(first, last);
    }
    // insert(metre, ms) and remove(eraseFirst, eraseLast) in one page lookup when both lie
    // on one page, as when a car moves on by a few metres.
    void insertAndRemove(int metre, qint64 ms, int eraseFirst, int eraseLast)
    {
        const size_t p = size_t(metre) / kPageSize;
        const qint64 off = clampMs(ms) - base_;
        if (metre >= kFirstMetre && metre <= kLastMetre && p < pages_.size() && pages_[p]
            && off >= kMinOffset && off <= kMaxOffset && eraseFirst >= kFirstMetre
            && size_t(eraseFirst) / kPageSize == p && size_t(eraseLast) / kPageSize == p) {
            Page& page = *pages_[p];
            const size_t k = size_t(metre) % kPageSize;
            page[k] = encode(off);
            for (int m = eraseFirst; m <= eraseLast; ++m)
                page[size_t(m) % kPageSize] = kAbsent;
            // The car's next metres lie on lines last touched a lap ago: ask for the next one
            // while the other cars of the packet are decoded.
            __builtin_prefetch(&page[std::min(k + 16, kPageSize - 1)], 1);
            return;
        }
        insert(metre, ms);
        remove(eraseFirst, eraseLast);
    }
    // Counts the entries: for tests and dumps, not for the decoder's path.
    int size() const;
    bool isEmpty() const { return size() == 0; }
    void clear();
    template <class F> void forEach(F&& fn) const
    {
        for (size_t p = 0; p < pages_.size(); ++p) {
            if (!pages_[p])
                continue;
            for (size_t k = 0; k < kPageSize; ++k)
                if ((*pages_[p])[k] != kAbsent)
                    fn(int(p * kPageSize + k), decode((*pages_[p])[k]));
        }
    }
    bool operator==(const SplitMap& o) const;

private:
    static constexpr size_t kPageSize = 256;
    using Page = std::array<quint32, kPageSize>;
    static constexpr quint32 kAbsent = 0;
    // Stored value v stands for base_ + (v - 2^31), v = 1 .. 2^32 - 1.
    static constexpr qint64 kMinOffset = -(qint64(1) << 31) + 1;
    static constexpr qint64 kMaxOffset = (qint64(1) << 31) - 1;
    // Keeps the offsets below clear of overflow, whatever a caller passes.
    static qint64 clampMs(qint64 ms)
    {
        return std::clamp<qint64>(ms, std::numeric_limits<qint64>::min() / 4,
                                  std::numeric_limits<qint64>::max() / 4);
    }
    static quint32 encode(qint64 off) { return quint32(off + (qint64(1) << 31)); }
    qint64 decode(quint32 v) const { return base_ + (qint64(v) - (qint64(1) << 31)); }

    // The slot of a metre on an existing page, else null.
    quint32* slotFor(int metre)
    {
        const size_t p = size_t(metre) / kPageSize;
        if (metre < kFirstMetre || metre > kLastMetre || p >= pages_.size() || !pages_[p])
            return nullptr;
        return &(*pages_[p])[size_t(metre) % kPageSize];
    }
    quint32 raw(int metre) const
    {
        const quint32* slot = const_cast<SplitMap*>(this)->slotFor(metre);
        return slot ? *slot : kAbsent;
    }
    void insertSlow(int metre, qint64 ms);
    void removeSlow(int first, int last);

    std::vector<std::unique_ptr<Page>> pages_; // index = metre / 256; kept until clear()
    qint64 base_ = 0;
    bool hasBase_ = false;
};

struct SplitTrace {
    SplitMap split;
    int splitIndex = 0; // the metre recorded last; 0 for a new trace

    bool operator==(const SplitTrace&) const = default;
};

// Driver name to trace, with a bound on the number of traces: the names come from
// unauthenticated datagrams.
class SplitTraces {
public:
    static constexpr int kMaxTraces = 128;
    using Map = std::map<QByteArray, SplitTrace>;

    SplitTraces() = default;
    SplitTraces(const SplitTraces& o) : traces_(o.traces_) {}
    SplitTraces(SplitTraces&& o) noexcept : traces_(std::move(o.traces_)) { o.forgetSlots(); }
    SplitTraces& operator=(const SplitTraces& o);
    SplitTraces& operator=(SplitTraces&& o) noexcept;

    const SplitTrace* find(const QByteArray& name) const;
    SplitTrace* find(const QByteArray& name);
    // The trace under name, made empty when new; null when kMaxTraces are held already.
    SplitTrace* obtain(const QByteArray& name);
    // obtain() through a memo per car slot (0..MAX_PLAYERS): the decoder asks for the
    // same names in every packet.
    SplitTrace* obtainForSlot(int slot, const QByteArray& name)
    {
        if (slot >= 0 && slot <= MAX_PLAYERS) {
            const SlotMemo& memo = memo_[size_t(slot)];
            // The memo shares the name's bytes until the car is renamed, so the pointers match.
            if (memo.trace && memo.name.size() == name.size()
                && (memo.name.constData() == name.constData() || memo.name == name))
                return memo.trace;
        }
        return obtainAndRemember(slot, name);
    }

    int size() const { return int(traces_.size()); }
    bool isEmpty() const { return traces_.empty(); }
    void clear();
    // Removes every trace for which pred(name, trace) holds.
    template <class P> void removeIf(P&& pred)
    {
        for (auto it = traces_.begin(); it != traces_.end();)
            it = pred(it->first, it->second) ? traces_.erase(it) : std::next(it);
        forgetSlots();
    }

    Map::const_iterator begin() const { return traces_.begin(); }
    Map::const_iterator end() const { return traces_.end(); }

    bool operator==(const SplitTraces& o) const { return traces_ == o.traces_; }

private:
    SplitTrace* obtainAndRemember(int slot, const QByteArray& name);
    void forgetSlots();

    struct SlotMemo {
        QByteArray name;
        SplitTrace* trace = nullptr;
    };
    Map traces_;
    std::array<SlotMemo, MAX_PLAYERS + 1> memo_{};
};
