/*
 * Turns a lap chart, its session header or a store of personal bests into one text, as CSV or as
 * padded columns. The chart, summary and list functions gather their lines in a QStringList
 * without line ends and pass it to joined() last, which adds them. The chart export chooses csvRow
 * or textRow once and sends the best rows and the lap rows alike through it. The chart is only
 * read, and nothing is kept between calls.
 */
#include "timing/LapChartExport.h"

#include "app/config.h"
#include "timing/LapChartModel.h"
#include "timing/TimingExport.h"

#include <QStringList>
#include <cmath>

namespace lapchart {

namespace {

QString t(double v) { return GLOBALFUNC_msToTimeStr(v); }

// Every line ended with CR LF, the last one too.
QString joined(const QStringList& lines)
{
    timing::ExportText out;
    for (const QString& l : lines)
        out.line(l);
    return out.text();
}

QString csvRow(const QString& label, double lap, double s1, double s2, double s3, const QString& status)
{
    return label + QStringLiteral(", ") + t(lap) + QStringLiteral(", ") + t(s1) + QStringLiteral(", ") + t(s2)
        + QStringLiteral(", ") + t(s3) + QStringLiteral(", ") + status;
}

QString textRow(const QString& label, double lap, double s1, double s2, double s3, const QString& status)
{
    // Label 3 wide, lap 12, each sector 10, so the status starts after 51 characters.
    // rightJustified() pads but does not cut: lap 1000 moves its row right by one. The column
    // names in lapChartExport() repeat these widths and must change with them.
    QString row = label.rightJustified(3) + QLatin1Char(' ') + t(lap).rightJustified(12);
    for (double s : {s1, s2, s3})
        row += QLatin1Char(' ') + t(s).rightJustified(10);
    return row + QStringLiteral("  ") + status;
}

QStringList headerLines(const LapChartModel& chart, bool csv, const QString& date)
{
    timing::ExportText out;
    if (csv)
        timing::csvHeader(out, chart.exportHeader(), date);
    else
        timing::textHeader(out, chart.exportHeader(), date);
    QStringList lines = out.text().split(QStringLiteral("\r\n"));
    // Splitting "a\r\nb\r\n" gives "a", "b" and an empty piece. Left in, that piece would become
    // an extra blank line in joined(); blank lines inside the header stay.
    lines.removeLast(); // after the last line end
    return lines;
}

// A record field as the list writes it: absent or not a number is no time.
std::optional<double> field(const QJsonObject& rec, const char* key)
{
    const QJsonValue v = rec.value(QLatin1String(key));
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

} // namespace

QString zeroPaddedMsToTimeStr(std::optional<double> v)
{
    // Zero is not caught here and prints as 0:00.000.
    if (!v || *v == -1 || !std::isfinite(*v))
        return QStringLiteral("-:--.---");
    // Rounded to the milliseconds first, as every time text is (no "0:60.000").
    const double ms = std::round(*v * 1000);
    // The value came in as seconds: 59.9996 rounds to 60000 ms, so 1 minute and 0 seconds,
    // "1:00.000". Hours are not split off: 3725.5 gives "62:05.500".
    const double minutes = std::floor(ms / 60000);
    const double seconds = (ms - minutes * 60000) / 1000;
    return QString::number(minutes, 'f', 0) + (seconds < 10 ? QStringLiteral(":0") : QStringLiteral(":"))
        + QString::asprintf("%.3f", seconds);
}

QString lapChartExport(const LapChartModel& chart, const QString& statsFormat, const QString& date)
{
    // The match is exact and case-sensitive, so "CSV" gives the text form.
    const bool csv = statsFormat == QLatin1String("csv");
    QStringList lines = headerLines(chart, csv, date);
    // Works because both functions have the same signature; a parameter added to one must be added
    // to the other.
    const auto row = csv ? csvRow : textRow;
    if (csv) {
        lines << QStringLiteral("Lap, LapTime, Sector1, Sector2, Sector3, Status");
    } else {
        // The column names end where the columns do.
        QString names = QStringLiteral("Lap") + QLatin1Char(' ') + QStringLiteral("LapTime").rightJustified(12);
        for (int s = 1; s <= 3; ++s)
            names += QLatin1Char(' ') + QStringLiteral("Sector%1").arg(s).rightJustified(10);
        lines << names + QStringLiteral("  Status");
    }

    const LapChartModel::Best sb = chart.sessionBest(), pb = chart.personalBest(), tb = chart.theoreticalBest();
    lines << row(QStringLiteral("SB"), sb.lap, sb.s1, sb.s2, sb.s3, QStringLiteral("Session Best"));
    lines << row(QStringLiteral("PB"), pb.lap, pb.s1, pb.s2, pb.s3, QStringLiteral("Personal Best"));
    lines << row(QStringLiteral("TB"), tb.lap, tb.s1, tb.s2, tb.s3, QStringLiteral("Theoretical Best"));
    lines << QString();

    for (const auto& [num, line] : chart.lines()) {
        // Skipped laps leave gaps, as the rows keep their own lap numbers.
        if (num < 1 || num > chart.maxLapNum() || !line.visible)
            continue;
        QString status;
        // Invalid wins over fastest. The fastest mark needs the lap and all three sectors to equal
        // the session best exactly; sb.lap > 0 keeps laps without a time from matching an unset
        // best.
        if (line.invalid)
            status = QStringLiteral("invalid");
        else if (sb.lap > 0 && line.lapTime == sb.lap && line.lapTimeS1 == sb.s1 && line.lapTimeS2 == sb.s2
                 && line.lapTimeS3 == sb.s3)
            status = QStringLiteral("*fastest");
        lines << row(QString::number(num), line.lapTime, line.lapTimeS1, line.lapTimeS2, line.lapTimeS3, status);
    }
    return joined(lines);
}

QString sessionSummary(const LapChartModel& chart, const QString& date)
{
    return joined(headerLines(chart, false, date));
}

QString personalBestList(const std::optional<QJsonObject>& all, const QString& statsFormat)
{
    const bool csv = statsFormat == QLatin1String("csv");
    QStringList lines;
    if (csv) {
        lines << QStringLiteral("Track, Car, LapTime, Sector1, Sector2, Sector3");
    } else {
        QString names = QStringLiteral("Track").leftJustified(42) + QLatin1Char(' ') + QStringLiteral("Car").leftJustified(42)
            + QLatin1Char(' ') + QStringLiteral("LapTime").rightJustified(12);
        for (int s = 1; s <= 3; ++s)
            names += QLatin1Char(' ') + QStringLiteral("Sector%1").arg(s).rightJustified(10);
        lines << names;
    }
    // With no store the result is the heading line alone.
    if (all) {
        for (auto track = all->begin(); track != all->end(); ++track) {
            if (track.key().isEmpty() || !track.value().isObject())
                continue;
            const QJsonObject cars = track.value().toObject();
            for (auto car = cars.begin(); car != cars.end(); ++car) {
                if (car.key().isEmpty() || !car.value().isObject())
                    continue;
                const QJsonObject rec = car.value().toObject();
                // Order matters: the text branch takes index 0 as the lap and 1 to 3 as the
                // sectors.
                const std::optional<double> times[] = {field(rec, "laptime"), field(rec, "s1"), field(rec, "s2"),
                                                       field(rec, "s3")};
                QString l;
                if (csv) {
                    l = track.key() + QStringLiteral(", ") + car.key();
                    for (const auto& v : times)
                        l += QStringLiteral(", ") + zeroPaddedMsToTimeStr(v);
                } else {
                    // Names longer than 42 characters are kept whole and push the times right.
                    l = track.key().leftJustified(42) + QLatin1Char(' ') + car.key().leftJustified(42) + QLatin1Char(' ')
                        + GLOBALFUNC_msToTimeStr(times[0]).rightJustified(12);
                    for (int s = 1; s <= 3; ++s)
                        l += QLatin1Char(' ') + GLOBALFUNC_msToTimeStr(times[s]).rightJustified(10);
                }
                lines << l;
            }
        }
    }
    return joined(lines);
}

} // namespace lapchart
