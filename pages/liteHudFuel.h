#pragma once
// The lite HUD's fuel block: from the tank and the fuel used a lap, the text (litres, or the
// laps left once they run low), the low and critical states, and the fuel bar's input.
#include <QColor>
#include <QString>
#include <optional>

namespace litehud {

struct FuelState {
    QString text;
    bool low = false;
    bool critical = false;
    // Used share of the tank in whole percent for the fuel bar; none when the capacity is
    // unknown (0 or less), and the bar keeps its last look.
    std::optional<double> barUsedPercent;
    QColor iconTint;
};

inline QColor fuelCriticalTint() { return QColor::fromRgbF(1, 0.1f, 0.1f); }
inline QColor fuelLowTint() { return QColor::fromRgbF(1, 1, 0); }
inline QColor fuelNormalTint() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }

// "%.0f L" from 100 litres up, else "%.1f L".
QString litresText(double litres);

// level and capacity in litres, perLap in litres (0 or less: not known yet), warnLaps and
// critLaps the laps-left settings. Critical wins when both hold, so a critical setting above
// the warning one makes every count up to it critical.
FuelState fuelState(double level, double capacity, double perLap, double warnLaps, double critLaps);

} // namespace litehud
