#pragma once
// The race page's fuel calculator, as logic with no display: from every accepted update it
// keeps the fuel used on the last lap and on average, the fuel per lap that would just last
// to the finish, the laps the fuel lasts at each rate, and the seven texts of the fuel panel.
// It publishes the last lap's use as the record's fuelPerLap (the lite HUD warns with it).
// The last litre is a reserve: every range is counted on the fuel above 1 litre.
#include <QString>

struct TelemetryRecord;

class FuelStatistics {
public:
    static inline const QString kNone = QStringLiteral("--");

    // The panel's texts, top to bottom.
    struct Texts {
        QString remaining = kNone;
        QString target = kNone;
        QString avgUse = kNone, lastUse = kNone;
        QString avgRange = kNone, lastRange = kNone;
        QString lapsLeft = kNone;
        bool operator==(const Texts&) const = default;
    };

    // Text formats of the panel.
    static QString remainingText(double litres); // "57.9 L" (cut to one decimal), "100 L"
    static QString litresText(double litres);    // "6.16 L"
    static QString rangeText(double laps);       // "19.2"

    // New race or session: the measurement starts again and every text shows "--".
    // fuelPerLap keeps its value.
    void newRaceReset();

    // One update the race page accepted (race state 1 or 2, a session, a lap above 0).
    // Returns false when the car is in the pits: then nothing is shown and the lap list
    // is not to be advanced either.
    bool processUpdate_Fuel(TelemetryRecord& t);

    const Texts& texts() const { return texts_; }
    double lastLapNum() const { return lastLapNum_; }
    double fuelLastLap() const { return fuelLastLap_; }
    double fuelLast() const { return fuelLast_; }
    double fuelUsed() const { return fuelUsed_; }
    double fuelLastUpdate() const { return fuelLastUpdate_; }
    double fuelAvgBaseLap() const { return fuelAvgBaseLap_; }
    double fuelAvg() const { return fuelAvg_; }
    double fuelTarget() const { return fuelTarget_; }
    double rangeAvg() const { return rangeAvg_; }
    double rangeLast() const { return rangeLast_; }

private:
    Texts texts_;
    double lastLapNum_ = 0;
    double fuelLastLap_ = 0;
    double fuelLast_ = 0;
    double fuelUsed_ = 0;
    double fuelLastUpdate_ = 0;
    double fuelAvgBaseLap_ = 0;
    double fuelAvg_ = 0;
    double fuelTarget_ = 0;
    double rangeAvg_ = 0;
    double rangeLast_ = 0;
    // Set by a pit stop until the first lap change after it: that change only starts a
    // measurement, since the level kept in the pit lane is not the start of a lap.
    bool sincePitStop_ = false;
};
