#pragma once
// What both timing controls share about sessions: when a state change starts a new session,
// and the export header that the end of the settle period captures. Qt Core only.
#include <QString>

struct TelemetryRecord;

namespace timing {

// The settle period after a new session: no car is processed for this long.
inline constexpr qint64 kSettleMs = 1000;

// Whether going from the remembered race and session states to the new ones starts a new
// session. Both remembered states start at -1, so the first valid session always counts.
bool startsNewSession(double lastRaceState, double lastSessionState, double raceState, double sessionState);

// Whether the settle period that began at startMs is over at nowMs (a clock that went back
// ends it too).
inline bool settleOver(qint64 startMs, qint64 nowMs) { return nowMs - startMs > kSettleMs || nowMs < startMs; }

// seconds raised to the next whole multiple of five minutes (a multiple stays as it is).
double roundUpToFiveMinutes(double seconds);

// The session an export describes, as the end of the settle period saw it.
struct ExportHeader {
    int sessionState = 0;
    QString trackName, trackVar, carName, carClass;
    double laps = 0;
    double eventTime = 0; // seconds, a whole multiple of 300

    // At a new session: the session kind and the four names go, laps and time stay until
    // the settle period ends.
    void clearNames();
    // The end of the settle period: the session kind remembered, the record's four names,
    // laps and time back to 0.
    void capture(double lastSessionState, const TelemetryRecord& telemetry);
    // In every update of the settle period (the last included): the event's laps and length
    // once the record gives them.
    void takeLimits(const TelemetryRecord& telemetry);
};

// "Practice", "Test Session", "Qualifying", "Race", "Time Trial", or "" for any other kind.
QString sessionName(int sessionState);

} // namespace timing
