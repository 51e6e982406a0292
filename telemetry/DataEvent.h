#pragma once
// What the hub hands its data callbacks. One event is built per delivery and given to every
// callback of that delivery; receivers compare `type` as text.
#include <QString>
#include <variant>

struct TelemetryRecord;

struct DataEvent {
    // "startUDPListener", "WaitingTelemetry", "WaitingQuorvelStart", "DataInit", "DataUpdate"
    QString type;
    // The record for "DataInit" and "DataUpdate" (the hub's own, never a copy), the text of
    // "startUDPListener", nothing for the waiting events.
    std::variant<std::monostate, TelemetryRecord*, QString> data;

    TelemetryRecord* record() const
    {
        const auto* r = std::get_if<TelemetryRecord*>(&data);
        return r ? *r : nullptr;
    }
    // Empty unless the event carries a text.
    QString text() const
    {
        const auto* s = std::get_if<QString>(&data);
        return s ? *s : QString();
    }
};
