/*
 * Computes the map page's zoom, row count and session text without touching the display.
 * MapAutoZoom::from turns percentages into speed thresholds and slopes, which mapZoomFor then
 * applies to each speed it is given. Nothing is stored here between calls.
 */
#include "timing/mapZoom.h"

#include "app/config.h"

#include <QJsonValue>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

bool positive(double v) { return std::isfinite(v) && v > 0; }

QString wholeNumber(double v)
{
    return std::isfinite(v) ? QString::number(v, 'f', QLocale::FloatingPointShortest) : QStringLiteral("0");
}

} // namespace

MapAutoZoom MapAutoZoom::from(const MapZoomSettings& s)
{
    MapAutoZoom a;
    const double base = s.useMph ? 200 : 320;
    a.zMin = s.minZoom;
    a.zMax = s.maxZoom;
    a.mMin = s.minMarker;
    a.mMax = s.maxMarker;
    // With the default settings in km/h this gives 96 and 256, so kZ is 2 / 160 = 0.0125 per km/h.
    a.vLow = base * s.minSpeed / 100;
    a.vHigh = base * s.maxSpeed / 100;
    a.ramp = a.vHigh > a.vLow;
    if (a.ramp) {
        a.kZ = (a.zMax - a.zMin) / (a.vHigh - a.vLow);
        a.kM = (a.mMax - a.mMin) / (a.vHigh - a.vLow);
    }
    return a;
}

MapZoom mapZoomFor(const MapAutoZoom& a, double speed, bool dynamicScaling, bool trackImageShown, double manualZoom)
{
    if (!trackImageShown)
        return {1, 1};
    if (!dynamicScaling)
        return {positive(manualZoom) ? manualZoom : 1, 1};
    const double v = std::isfinite(speed) ? speed : 0;
    double z, m;
    if (v < a.vLow) {
        z = a.zMax;
        m = a.mMax;
    } else if (v > a.vHigh || !a.ramp) {
        z = a.zMin;
        m = a.mMin;
    } else {
        z = a.zMax - (v - a.vLow) * a.kZ;
        m = a.mMax - (v - a.vLow) * a.kM;
    }
    if (!positive(z))
        z = 1;
    // std::clamp needs ordered bounds, and the settings may have the minimum above the maximum.
    const double lo = std::min(a.mMin, a.mMax), hi = std::max(a.mMin, a.mMax);
    // Default example at 176 km/h: z = 3 and m = 1.5, so c is 0.5 and is raised to 1.
    double c = m / z;
    c = std::isfinite(c) ? std::clamp(c, lo, hi) : lo;
    return {z, c};
}

double sliderZoom(double value)
{
    const double s = std::isfinite(value) ? value / 100 : 1;
    return std::clamp(s, kMinHandZoom, kMaxHandZoom);
}

double storedZoom(const QJsonValue& stored, double fallback)
{
    if (!stored.isDouble())
        return fallback;
    const double v = stored.toDouble();
    return positive(v) ? v : fallback;
}

int lastLBVisible(double stageHeight)
{
    // For a height of 960 the limit is 860: row 42 lies at 856, row 43 at 876, so 43 is returned.
    for (int r = 1; r <= 64; ++r)
        if (leaderboardRowOffset(r) > stageHeight - 100)
            return r;
    return 64;
}

QString sessionLine(const QString& abbreviation, double timeLeft, double numLaps, double lap)
{
    // Zero time left still counts as timed; NaN falls through to the laps.
    if (timeLeft > -1)
        return abbreviation + QLatin1Char(' ') + GLOBALFUNC_msToEventTimeStr(timeLeft);
    if (numLaps > 0)
        return QStringLiteral("Lap ") + wholeNumber(lap) + QStringLiteral(" / ") + wholeNumber(numLaps);
    return QStringLiteral("Lap ") + wholeNumber(lap);
}
