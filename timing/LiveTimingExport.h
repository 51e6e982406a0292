#pragma once
// The leaderboard written out: the export as CSV or aligned text, the e-mail summary and
// the dump of every record. Built from the model alone; delivery is the caller's.
#include <QJsonObject>
#include <QString>

class LiveTimingModel;

namespace timing {

inline constexpr const char* kLiveTimingCsvColumns =
    "Pos, isSameClass, Name, Laps, RaceTime, GapToLeader, GapAhead, FastestLap, GapToFastest, FastestS1, "
    "FastestS2, FastestS3, isFastest";

// statsFormat "csv" or "text"; date as the export shows it.
QString liveTimingExport(const LiveTimingModel& model, const QString& statsFormat, const QString& date);
// The four header lines of the text form and an empty line.
QString liveTimingSummary(const LiveTimingModel& model, const QString& date);
// Every record under its key, each field under its own name.
QJsonObject liveTimingStatsJson(const LiveTimingModel& model);

} // namespace timing
