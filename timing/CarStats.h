#pragma once
// The leaderboard's record of one car, keyed by driver name. Times are seconds as the game
// sends them, 0 meaning none; a negative gap or race time is a count of whole laps behind.
#include <QByteArray>

struct CarStats {
    double bestLapTime = 0;
    double bestS1Time = 0, bestS2Time = 0, bestS3Time = 0;
    double lastLapTime = 0;
    double lastS1Time = 0, lastS2Time = 0, lastS3Time = 0; // the current lap so far
    double raceTime = 0;
    double deltaAhead = 0;
    double deltaLeader = 0;
    double deltaRaceTime = 0;      // set at the car's finish
    double deltaRaceTimeAhead = 0; // set at the car's finish
    QByteArray displayName;        // UTF-8 as received; empty while the game sent none
    bool sameClass = false;
    int lastSectorNum = 0;
    double lastLapDist = 0;
    double prevLastLapDist = 0;
    int lastRacePos = 0;
    double lastLap = 0;
    double lastLapsCompleted = 0;
    bool invalid = false; // validity latch of the current lap
    bool refresh = false; // the row needs a full redraw
    bool finished = false;
    bool forceFinished = false;
    int status = 0;        // 0 not yet updated, 1 lap distance 0, 2 lap distance above 0
    int midSessionPos = 0; // above 0: a car whose earlier laps were missed, last seen there

    bool operator==(const CarStats&) const = default;
};

// Calls fn(name, field) for every field under its own name; field is a double, int, bool
// or QByteArray. The dump writes through it, so no field is forgotten.
template <class Stats, class Fn> void visitCarStatsFields(Stats& s, Fn&& fn)
{
#define KESTROVA_F(name) fn(#name, s.name);
    KESTROVA_F(bestLapTime) KESTROVA_F(bestS1Time) KESTROVA_F(bestS2Time) KESTROVA_F(bestS3Time)
    KESTROVA_F(lastLapTime) KESTROVA_F(lastS1Time) KESTROVA_F(lastS2Time) KESTROVA_F(lastS3Time)
    KESTROVA_F(raceTime) KESTROVA_F(deltaAhead) KESTROVA_F(deltaLeader) KESTROVA_F(deltaRaceTime)
    KESTROVA_F(deltaRaceTimeAhead) KESTROVA_F(displayName) KESTROVA_F(sameClass)
    KESTROVA_F(lastSectorNum) KESTROVA_F(lastLapDist) KESTROVA_F(prevLastLapDist)
    KESTROVA_F(lastRacePos) KESTROVA_F(lastLap) KESTROVA_F(lastLapsCompleted) KESTROVA_F(invalid)
    KESTROVA_F(refresh) KESTROVA_F(finished) KESTROVA_F(forceFinished) KESTROVA_F(status)
    KESTROVA_F(midSessionPos)
#undef KESTROVA_F
}
