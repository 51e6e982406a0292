/*
 * Turns the model's rows into text: a CSV or column-aligned export, a header-only summary and a
 * JSON dump. For the export, rowFields makes one list of strings per position, which is then
 * joined with commas or padded by textRow, so both forms carry the same values. In the records a
 * positive gap or race time is a time and a negative one counts laps behind. The functions only
 * read the model.
 */
#include "timing/LiveTimingExport.h"

#include "app/config.h"
#include "timing/LiveTimingCells.h"
#include "timing/LiveTimingModel.h"
#include "timing/TimingExport.h"

#include <QJsonValue>
#include <QLocale>
#include <type_traits>

namespace timing {

namespace {

// The laps behind of a negative count, N in its shortest form.
QString lapsDown(double v)
{
    // Takes a negative count: -1 gives "+1 lap", -3 gives "+3 laps".
    if (v == -1)
        return QStringLiteral("+1 lap");
    return QStringLiteral("+") + QString::number(-v, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" laps");
}

QString signedGap(double v, bool lapsAllowed)
{
    // The sign picks the form: 1.25 is a time, -2 is "+2 laps" where laps are allowed. Zero and
    // NaN pass neither test and leave the field empty.
    if (v > 0)
        return QStringLiteral("+") + GLOBALFUNC_msToTimeStr(v);
    if (lapsAllowed && v < 0)
        return lapsDown(v);
    return QString();
}

QString timeOrEmpty(double v, const char* fmt = nullptr) { return v > 0 ? GLOBALFUNC_msToTimeStr(v, fmt) : QString(); }

QStringList rowFields(int p, const CarStats& rec, double sbLapTime)
{
    QString raceTime;
    QString gapLeader;
    QString gapAhead;
    // A finished car shows its stored result, a running one the live gaps and a placeholder for
    // the race time. Only the finished car's gap ahead refuses lap counts, so a negative value
    // there prints nothing.
    if (rec.finished) {
        if (rec.raceTime > 0)
            raceTime = GLOBALFUNC_msToTimeStr(rec.raceTime);
        else if (rec.raceTime < 0)
            raceTime = lapsDown(rec.raceTime);
        gapLeader = signedGap(rec.deltaRaceTime, true);
        gapAhead = signedGap(rec.deltaRaceTimeAhead, false);
    } else {
        raceTime = QStringLiteral("-:--.---");
        gapLeader = signedGap(rec.deltaLeader, true);
        gapAhead = signedGap(rec.deltaAhead, true);
    }
    const bool hasBest = rec.bestLapTime > 0;
    // The order of these fields is a contract: it has to match kLiveTimingCsvColumns, the text
    // heading and the widths in textRow.
    return {
        QString::number(p),
        rec.sameClass ? QStringLiteral("*") : QString(),
        QString::fromUtf8(rec.displayName),
        QString::number(rec.lastLapsCompleted, 'g', QLocale::FloatingPointShortest),
        raceTime,
        gapLeader,
        gapAhead,
        timeOrEmpty(rec.bestLapTime),
        // The fastest car itself gets +0.000.
        hasBest ? QStringLiteral("+") + GLOBALFUNC_msToTimeStr(rec.bestLapTime - sbLapTime) : QString(),
        timeOrEmpty(rec.bestS1Time, "%.3f"),
        timeOrEmpty(rec.bestS2Time, "%.3f"),
        timeOrEmpty(rec.bestS3Time, "%.3f"),
        hasBest && rec.bestLapTime == sbLapTime ? QStringLiteral("*") : QString(),
    };
}

QString textRow(const QStringList& f)
{
    // One width per field of rowFields, read by index with no bounds check, so a new field needs a
    // new width here. Fields 2 (name) and 12 (fastest mark) are aligned left, the others right.
    static const int widths[] = {3, 5, 32, 4, 12, 12, 10, 12, 10, 10, 10, 10, 9};
    QStringList out;
    for (int k = 0; k < f.size(); ++k) {
        const bool left = k == 2 || k == 12;
        out << (left ? alignLeft(f[k], widths[k]) : alignRight(f[k], widths[k]));
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

QString liveTimingExport(const LiveTimingModel& model, const QString& statsFormat, const QString& date)
{
    const bool csv = statsFormat == QLatin1String("csv");
    ExportText out;
    if (csv) {
        csvHeader(out, model.exportHeader(), date);
        out.line(QString::fromLatin1(kLiveTimingCsvColumns));
    } else {
        textHeader(out, model.exportHeader(), date);
        out.line(QStringLiteral("    Same"));
        out.line(QStringLiteral("Pos Class Name                             Laps     RaceTime    GapLeader   GapAhead   "
                                "FastestLap GapFastest  FastestS1  FastestS2  FastestS3 isFastest"));
    }
    for (int p = 1; p <= model.maxCars() && p <= LiveTimingModel::kMaxPositions; ++p) {
        const CarStats* rec = model.rowStats(p);
        if (!rec)
            continue;
        const QStringList fields = rowFields(p, *rec, model.sbLapTime());
        // Unquoted, as readers of this export expect: a comma in a name shifts the fields.
        out.line(csv ? fields.join(QStringLiteral(", ")) : textRow(fields));
    }
    return out.text();
}

QString liveTimingSummary(const LiveTimingModel& model, const QString& date)
{
    ExportText out;
    textHeader(out, model.exportHeader(), date);
    return out.text();
}

QJsonObject liveTimingStatsJson(const LiveTimingModel& model)
{
    QJsonObject all;
    for (const auto& [key, rec] : model.carStats()) {
        QJsonObject o;
        // The branch is chosen at compile time from the type of each visited field: bytes become a
        // string, a bool stays a bool, and any other type has to convert to double.
        visitCarStatsFields(rec, [&o](const char* name, const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QByteArray>)
                o.insert(QLatin1String(name), QString::fromUtf8(v));
            else if constexpr (std::is_same_v<T, bool>)
                o.insert(QLatin1String(name), v);
            else
                o.insert(QLatin1String(name), double(v));
        });
        all.insert(QString::fromUtf8(key), o);
    }
    return all;
}

} // namespace timing
