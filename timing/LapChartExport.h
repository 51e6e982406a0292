#pragma once
// The lap chart's export texts: the chart as CSV or text, the personal-best list, and the
// session summary of the screenshot e-mail. Every line ends in CR LF. Qt Core only.
#include <QJsonObject>
#include <QString>
#include <optional>

class LapChartModel;

namespace lapchart {

// Minutes always written: 7.25 is "0:07.250", -1 or none "-:--.---".
QString zeroPaddedMsToTimeStr(std::optional<double> t);

// statsFormat "csv" or "text" (anything else is text). date is the "%c" text of now.
QString lapChartExport(const LapChartModel& chart, const QString& statsFormat, const QString& date);
// The session, track, class and date lines of the text form and an empty line.
QString sessionSummary(const LapChartModel& chart, const QString& date);
// allPBs as the settings store gives them (track key -> car name -> record).
QString personalBestList(const std::optional<QJsonObject>& allPBs, const QString& statsFormat);

} // namespace lapchart
