/*
 * Turns the fuel level and the use per lap into the text, flags, bar value and tint of the fuel
 * block. fuelState starts from the litres text, replaces it when few laps are left, and picks the
 * tint last, from the flags. No state is kept between calls.
 */
#include "pages/liteHudFuel.h"

#include <algorithm>
#include <cmath>

namespace litehud {

namespace {
// Less than this in the tank counts as empty.
constexpr double kEmptyLitres = 0.5;
// Past these the numbers mean nothing; they only keep the text short and the casts defined.
constexpr double kMaxShownLitres = 1e6;
constexpr double kMaxLapsLeft = 1e6;
} // namespace

QString litresText(double litres)
{
    if (!std::isfinite(litres))
        litres = 0;
    litres = std::clamp(litres, -kMaxShownLitres, kMaxShownLitres);
    // The unrounded value picks the format, so 99.96 prints as "100.0 L" and 100 as "100 L".
    return QString::asprintf(litres >= 100 ? "%.0f L" : "%.1f L", litres);
}

FuelState fuelState(double level, double capacity, double perLap, double warnLaps, double critLaps)
{
    FuelState s;
    s.text = litresText(level);
    if (perLap > 0 && std::isfinite(perLap) && !std::isnan(level)) {
        if (level > kEmptyLitres) {
            // Only full laps count: 7.4 L at 2.5 L a lap is 2.96, so 2.
            const double lapsLeft = std::min(std::floor(level / perLap), kMaxLapsLeft);
            s.critical = lapsLeft <= critLaps;
            s.low = !s.critical && lapsLeft <= warnLaps;
            if (lapsLeft == 0)
                s.text = QStringLiteral("< 1 Lap");
            else if (s.critical || s.low)
                s.text = QStringLiteral("~%1 %2").arg(qint64(lapsLeft)).arg(lapsLeft == 1 ? QStringLiteral("Lap")
                                                                                         : QStringLiteral("Laps"));
        } else {
            s.critical = true;
            s.text = QStringLiteral("Empty!");
        }
    }
    // Needs no perLap. 30 L of 40 gives 25; a level above the capacity gives a negative share.
    if (capacity > 0 && std::isfinite(capacity) && std::isfinite(level))
        s.barUsedPercent = std::floor((1 - level / capacity) * 100);
    s.iconTint = s.critical ? fuelCriticalTint() : s.low ? fuelLowTint() : fuelNormalTint();
    return s;
}

} // namespace litehud
