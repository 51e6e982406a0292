#pragma once
// What each cell of a leaderboard row shows: the column rules that pick a value, its own
// best and the session best for every column and mode, and turn them into a text and a
// timing colour name. No display objects: the board draws what these give.
#include "timing/CarStats.h"

#include <QColor>
#include <QString>

class LiveTimingModel;

namespace timing {

// The timing colour names: "green", "red", "yellow", "aqua", "purple", "gray"; any other
// name is white.
QColor timingColour(const QString& name);

struct Cell {
    QString text;
    QString colour;
    bool operator==(const Cell&) const = default;
};

struct RowCells {
    QString laps;
    Cell lapTime;
    Cell gap;
    Cell sectors[3];
    QString nameColour; // before the player's own green
};

// The whole row of a record in the model's current mode.
RowCells rowCells(const LiveTimingModel& model, const CarStats& rec);
// The gap column alone (the once-a-second refresh in a race).
Cell gapCell(const LiveTimingModel& model, const CarStats& rec);

// "+1 lap", "+2 laps": the laps behind of a negative count.
QString lapsBehindText(double negativeCount);

} // namespace timing
