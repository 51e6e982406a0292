/*
 * Decides when telemetry begins a new session and keeps the description of that session for the
 * exports. At a new session clearNames empties the names; when the settle period ends, capture
 * takes the new ones, and takeLimits fills in laps and event time as the record supplies them.
 * Since capture zeroes both limits, a takeLimits for the same record has to follow it.
 */
#include "timing/TimingSession.h"

#include "telemetry/Constants.h"
#include "telemetry/TelemetryRecord.h"

#include <cmath>

namespace timing {

bool startsNewSession(double lastRaceState, double lastSessionState, double raceState, double sessionState)
{
    if (raceState == lastRaceState && sessionState == lastSessionState)
        return false;
    const bool raceStarted = lastRaceState == RACESTATE_INVALID && raceState > RACESTATE_INVALID;
    // Going to SESSION_INVALID does not count as a new session; leaving it for a valid kind does.
    const bool sessionChanged = sessionState != lastSessionState && sessionState != SESSION_INVALID;
    return raceStarted || sessionChanged;
}

double roundUpToFiveMinutes(double seconds)
{
    // Infinity and NaN pass through unchanged. Otherwise 301 becomes 600, while 300 stays 300.
    if (!std::isfinite(seconds))
        return seconds;
    return std::ceil(seconds / 300.0) * 300.0;
}

void ExportHeader::clearNames()
{
    sessionState = 0;
    trackName.clear();
    trackVar.clear();
    carName.clear();
    carClass.clear();
}

void ExportHeader::capture(double lastSessionState, const TelemetryRecord& t)
{
    // Converting NaN or a value beyond the range of int is undefined in C++, so such a state is
    // stored as 0.
    sessionState = std::isfinite(lastSessionState) && std::abs(lastSessionState) < 1e6 ? int(lastSessionState) : 0;
    trackName = QString::fromUtf8(t.trackName);
    trackVar = QString::fromUtf8(t.trackVar);
    carName = QString::fromUtf8(t.carName);
    carClass = t.carClass ? QString::fromUtf8(*t.carClass) : QString();
    laps = 0;
    eventTime = 0;
}

void ExportHeader::takeLimits(const TelemetryRecord& t)
{
    // The first positive value stays. The time left counts down, so a later reading must not
    // replace it: 1795 seconds left is stored as 1800, and a drop below 1500 afterwards changes
    // nothing.
    if (laps == 0 && t.numLaps > 0)
        laps = t.numLaps;
    if (!(eventTime > 0) && t.timeLeft > 0)
        eventTime = roundUpToFiveMinutes(t.timeLeft);
}

QString sessionName(int sessionState)
{
    switch (sessionState) {
    case SESSION_PRACTICE: return QStringLiteral("Practice");
    case SESSION_TEST: return QStringLiteral("Test Session");
    case SESSION_QUALIFY: return QStringLiteral("Qualifying");
    case SESSION_RACE: return QStringLiteral("Race");
    case SESSION_TIME_ATTACK: return QStringLiteral("Time Trial");
    default: return QString();
    }
}

} // namespace timing
