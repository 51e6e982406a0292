#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>

ParticipantEntry* ParticipantTable::find(double index)
{
    // The comparisons are false for NaN, so no cast below sees a value out of range.
    if (!(index >= 1 && index <= MAX_PLAYERS) || std::floor(index) != index)
        return nullptr;
    return &entries_[int(index) - 1];
}

const ParticipantEntry* ParticipantTable::find(double index) const
{
    return const_cast<ParticipantTable*>(this)->find(index);
}

bool RaceOrder::isEmpty() const
{
    return std::all_of(cars_.begin() + 1, cars_.end(), [](int c) { return c == kAbsent; });
}

void initTelemetry(TelemetryRecord& telemetry) { telemetry = TelemetryRecord{}; }
