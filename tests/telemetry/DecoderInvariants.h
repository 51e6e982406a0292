/*
 * Checks a TelemetryRecord against the rules its readers depend on, and condenses one into a
 * number for cheap comparison. check() walks the fields through the visitors, then looks at the
 * links between the parts, and returns at the first group that has a fault. fingerprint() uses the
 * same visitors, taken before and after a datagram, to show whether the record changed.
 */
#pragma once
// What must hold of the record after the Direct Mode decoder has seen any bytes at all;
// shared by the mutation test and the fuzz target.
#include "telemetry/NameText.h"
#include "telemetry/TelemetryRecord.h"

#include <QHash>
#include <QString>
#include <bit>
#include <cmath>
#include <type_traits>

namespace inv {

// Empty when the record is sound, else the first fault found.
inline QString check(const TelemetryRecord& t)
{
    QString fault;
    auto finite = [&](const char* where, const char* name, double v) {
        // Once a fault is noted, later ones are ignored, so the message names the first.
        if (fault.isEmpty() && !std::isfinite(v))
            fault = QStringLiteral("%1%2 is not finite").arg(where, name);
    };
    visitTelemetryFields(t, [&](const char* n, const auto& v) {
        // The type is tested at compile time, so fields that are not plain doubles are passed
        // over.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
            finite("", n, v);
    });
    for (const ParticipantEntry& e : t.cars)
        visitParticipantFields(e, [&](const char* n, const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
                finite("cars.", n, v);
        });
    if (!fault.isEmpty())
        return fault;
    // This also rules out an empty car list, since the current car must be found in it.
    if (!t.cars.find(t.carID))
        return QStringLiteral("carID %1 names no entry").arg(t.carID);
    if (t.numPlayers > 56)
        return QStringLiteral("numPlayers %1").arg(t.numPlayers);
    for (const ParticipantEntry& e : t.cars) {
        // A name of 64 single-byte characters is at most 192 bytes of UTF-8.
        if (e.rp < 0 || e.rp > 64 || e.lapDist < 0 || e.lapDist > 65535 || e.name.size() > 192)
            return QStringLiteral("participant out of range");
        // The valid prefix is as long as the whole name only if no byte breaks the encoding, which
        // also catches a character cut off at the end.
        if (names::validUtf8Prefix(e.name) != e.name.size())
            return QStringLiteral("a name is not UTF-8");
    }
    if (names::validUtf8Prefix(t.carName) != t.carName.size()
        || (t.carClass && names::validUtf8Prefix(*t.carClass) != t.carClass->size()))
        return QStringLiteral("the car's name or class is not UTF-8");
    QString order;
    t.raceOrder.forEach([&](int, int car) {
        if (car < 0 || car > 56)
            order = QStringLiteral("raceOrder holds car %1").arg(car);
    });
    if (!order.isEmpty())
        return order;
    if (t.splits.size() > SplitTraces::kMaxTraces)
        return QStringLiteral("%1 split traces").arg(t.splits.size());
    for (const auto& [name, trace] : t.splits) {
        if (name.isEmpty())
            return QStringLiteral("a trace without a name");
        if (trace.splitIndex < 0 || trace.splitIndex > 65535)
            return QStringLiteral("splitIndex %1").arg(trace.splitIndex);
        // Index 0 may lack an entry, as in a trace that has not begun; a later index must point at
        // a stored one.
        if (trace.splitIndex > 0 && !trace.split.contains(trace.splitIndex))
            return QStringLiteral("splitIndex %1 has no entry").arg(trace.splitIndex);
    }
    return {};
}

// A cheap digest of the whole record, to see that a dropped datagram changed nothing
// without copying traces of up to 64k entries each.
inline quint64 fingerprint(const TelemetryRecord& t)
{
    quint64 h = 1469598103934665603ull;
    // Multiplying after each XOR makes the order count, so two swapped values give another digest.
    auto mix = [&](quint64 v) { h = (h ^ v) * 1099511628211ull; };
    auto mixBytes = [&](const QByteArray& b) {
        // The length goes in first, so bytes moving from one string to the next do not cancel out.
        mix(quint64(b.size()));
        mix(quint64(qHash(b)));
    };
    auto mixAny = [&](const char*, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // The bit pattern is mixed, not the value: 0.0 and -0.0 differ, and a NaN equals itself.
        if constexpr (std::is_same_v<V, double>)
            mix(std::bit_cast<quint64>(v));
        else if constexpr (std::is_same_v<V, bool>)
            mix(v ? 3 : 5);
        else if constexpr (std::is_same_v<V, QByteArray>)
            mixBytes(v);
        else if constexpr (std::is_same_v<V, std::optional<QByteArray>>) {
            // The marker keeps an absent value apart from a present but empty one.
            mix(v.has_value() ? 7 : 11);
            if (v)
                mixBytes(*v);
        } else {
            mix(!v.has_value() ? 13 : *v ? 17 : 19);
        }
    };
    visitTelemetryFields(t, mixAny);
    for (const ParticipantEntry& e : t.cars)
        visitParticipantFields(e, mixAny);
    // The position fills the upper 32 bits and the car the lower: position 2 with car 5 gives 2 *
    // 2^32 + 5. The cast to quint32 keeps a negative car from spilling into the upper half.
    t.raceOrder.forEach([&](int p, int c) { mix(quint64(p) << 32 | quint32(c)); });
    for (const auto& [name, trace] : t.splits) {
        mixBytes(name);
        mix(quint64(trace.splitIndex));
        // Only the entry at the current index is mixed, so the cost does not grow with the trace;
        // -1 stands for no entry.
        mix(quint64(trace.split.value(trace.splitIndex).value_or(-1)));
    }
    return h;
}

} // namespace inv
