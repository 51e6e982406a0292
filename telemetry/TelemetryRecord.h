#pragma once
// The one telemetry record that the hub owns and every screen reads. Numbers are doubles
// (Shared Memory may send fractions anywhere); texts are UTF-8 bytes as they came off the
// wire. Indices of cars and positions are 1-based, as in the rest of the app.
#include "telemetry/Constants.h"
#include "telemetry/SplitTrace.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <optional>

struct ParticipantEntry {
    QByteArray name;
    double x = 0;
    double z = 0;
    double rp = 0;
    double lapDist = 0;
    bool active = false;
    bool invalid = false;
    double lapsCompleted = 0;
    double lap = 0;
    double sector = 0;
    bool sameClass = false;
    double lastSectorTime = 0;

    bool operator==(const ParticipantEntry&) const = default;
};

// cars[1] .. cars[MAX_PLAYERS].
class ParticipantTable {
public:
    static constexpr int size() { return MAX_PLAYERS; }
    // For indices the code itself computes (1..64).
    ParticipantEntry& operator[](int index)
    {
        Q_ASSERT_X(index >= 1 && index <= MAX_PLAYERS, "ParticipantTable", "index outside 1..64");
        return entries_[size_t(std::clamp(index, 1, MAX_PLAYERS) - 1)];
    }
    const ParticipantEntry& operator[](int index) const
    {
        return const_cast<ParticipantTable&>(*this)[index];
    }
    // For indices read from the record or the wire: null unless a whole number in 1..64.
    ParticipantEntry* find(double index);
    const ParticipantEntry* find(double index) const;

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    bool operator==(const ParticipantTable&) const = default;

private:
    std::array<ParticipantEntry, MAX_PLAYERS> entries_{};
};

// Race position to car index. Direct Mode keys by the 7-bit position, so keys run 1..127;
// a position never reported is absent, and value() gives 0 for it.
class RaceOrder {
public:
    static constexpr int kMaxPosition = 127;
    bool contains(int position) const
    {
        return position >= 1 && position <= kMaxPosition && cars_[size_t(position)] != kAbsent;
    }
    int value(int position) const { return contains(position) ? cars_[size_t(position)] : 0; }
    // Positions outside 1..127 are ignored.
    void set(int position, int carIndex)
    {
        if (position >= 1 && position <= kMaxPosition)
            cars_[size_t(position)] = carIndex == kAbsent ? 0 : carIndex;
    }
    void clear() { cars_.fill(kAbsent); }
    bool isEmpty() const;
    template <class F> void forEach(F&& fn) const
    {
        for (int p = 1; p <= kMaxPosition; ++p)
            if (cars_[p] != kAbsent)
                fn(p, cars_[p]);
    }
    bool operator==(const RaceOrder&) const = default;

private:
    static constexpr int kAbsent = -1;
    std::array<int, kMaxPosition + 1> cars_ = makeEmpty();
    static constexpr std::array<int, kMaxPosition + 1> makeEmpty()
    {
        std::array<int, kMaxPosition + 1> a{};
        a.fill(kAbsent);
        return a;
    }
};

struct TelemetryRecord {
    ParticipantTable cars;
    SplitTraces splits;
    RaceOrder raceOrder;

    // Session and player state
    double gameState = GAME_FRONT_END;
    double sessionState = SESSION_PRACTICE;
    double raceState = RACESTATE_NOT_STARTED;
    double timeLeft = -1;
    double numLaps = 0;
    double lap = 0;
    double sector = 0;
    double pos = 1;
    double flag = 0;
    double flagReason = 0;
    double pitStatus = -1;
    double pitSchedule = 0;
    double carID = 1;
    bool playerCarUpdated = false;
    double numPlayers = 0;

    // Track and weather
    QByteArray trackName;
    QByteArray trackVar;
    double trackLen = 0;
    double lapProgress = 0;
    double tempAmb = 24;
    double tempTrk = 24;
    double windDirectionX = 0;
    double windDirectionY = 0;

    // Car and driver inputs
    QByteArray carName;
    std::optional<QByteArray> carClass;
    double orientation = 0;
    double odometerKM = 0;
    double hp = 0;
    double torque = 0;
    double gear = 0;
    double numGears = 6;
    double rpm = 0;
    double maxRPM = 8000;
    bool bResetGraph = false;
    double speed = 0;
    double throttle = 0;
    double brake = 0;
    double clutch = 0;
    double steering = 0;

    // Engine and fuel
    double oilTemp = 0;
    double oilKPA = 0;
    double waterTemp = 0;
    double waterKPA = 0;
    double fuelKPA = 0;
    double fuelCap = 60;
    double fuelLevel = 0;
    double fuelPerLap = 0;

    // Times, seconds
    double curTime = 0;
    double curSplit = 0;
    double curS1 = 0, curS2 = 0, curS3 = 0;
    double lastLap = 0;
    double deltaAhead = 0;
    double deltaBehind = 0;
    bool invalid = false;
    double sbLapTime = 0, sbS1Time = 0, sbS2Time = 0, sbS3Time = 0;
    double pbLapTime = 0, pbS1Time = 0, pbS2Time = 0, pbS3Time = 0;
    double worldLapTime = 0, worldS1Time = 0, worldS2Time = 0, worldS3Time = 0;
    double s1Delta = -1, s2Delta = -1, s3Delta = -1;

    // Driving aids and car flags
    bool abs = false;
    bool tractionControl = false;
    bool stabilityControl = false;
    std::optional<bool> drs;
    bool boostActive = false;
    double boostAmount = 0;
    bool headlights = false;
    bool engineRunning = false;
    bool engineWarning = false;
    bool pitLimiter = false;
    bool handbrake = false;

    // Wheels
    double FLLock = 0, FRLock = 0, RLLock = 0, RRLock = 0;
    double flGrip = 0, frGrip = 0, rlGrip = 0, rrGrip = 0;
    double flTemp = 0, frTemp = 0, rlTemp = 0, rrTemp = 0;
    double flBrakeTemp = 0, frBrakeTemp = 0, rlBrakeTemp = 0, rrBrakeTemp = 0;
    double flWear = 0, frWear = 0, rlWear = 0, rrWear = 0;
    double flKPA = 0, frKPA = 0, rlKPA = 0, rrKPA = 0;
    double flRideHeight = 0, frRideHeight = 0, rlRideHeight = 0, rrRideHeight = 0;

    // Damage and aero
    double dmgBrakeFL = 0, dmgBrakeFR = 0, dmgBrakeRL = 0, dmgBrakeRR = 0;
    double dmgSuspensionFL = 0, dmgSuspensionFR = 0, dmgSuspensionRL = 0, dmgSuspensionRR = 0;
    double dmgAero = 0;
    double dmgEngine = 0;
    double fWing = 0, rWing = 0;

    // Controller buttons (Direct Mode)
    double JoyPad = 0;
    double DPad = 0;
    double JoyPad2 = 0;

    bool operator==(const TelemetryRecord&) const = default;
};

// Every field back to its default, all 64 entries, new empty splits and raceOrder.
void initTelemetry(TelemetryRecord& telemetry);

// Calls fn(name, field) for every scalar field of the record under its own name, in the
// record's order; field is a double, bool, QByteArray or std::optional of one. Used by the
// dump and by tests that must not miss a field.
template <class Record, class Fn> void visitTelemetryFields(Record& t, Fn&& fn)
{
#define KESTROVA_F(name) fn(#name, t.name);
    KESTROVA_F(gameState) KESTROVA_F(sessionState) KESTROVA_F(raceState) KESTROVA_F(timeLeft)
    KESTROVA_F(numLaps) KESTROVA_F(lap) KESTROVA_F(sector) KESTROVA_F(pos) KESTROVA_F(flag)
    KESTROVA_F(flagReason) KESTROVA_F(pitStatus) KESTROVA_F(pitSchedule) KESTROVA_F(carID)
    KESTROVA_F(playerCarUpdated) KESTROVA_F(numPlayers)
    KESTROVA_F(trackName) KESTROVA_F(trackVar) KESTROVA_F(trackLen) KESTROVA_F(lapProgress)
    KESTROVA_F(tempAmb) KESTROVA_F(tempTrk) KESTROVA_F(windDirectionX) KESTROVA_F(windDirectionY)
    KESTROVA_F(carName) KESTROVA_F(carClass) KESTROVA_F(orientation) KESTROVA_F(odometerKM)
    KESTROVA_F(hp) KESTROVA_F(torque) KESTROVA_F(gear) KESTROVA_F(numGears) KESTROVA_F(rpm)
    KESTROVA_F(maxRPM) KESTROVA_F(bResetGraph) KESTROVA_F(speed) KESTROVA_F(throttle)
    KESTROVA_F(brake) KESTROVA_F(clutch) KESTROVA_F(steering)
    KESTROVA_F(oilTemp) KESTROVA_F(oilKPA) KESTROVA_F(waterTemp) KESTROVA_F(waterKPA)
    KESTROVA_F(fuelKPA) KESTROVA_F(fuelCap) KESTROVA_F(fuelLevel) KESTROVA_F(fuelPerLap)
    KESTROVA_F(curTime) KESTROVA_F(curSplit) KESTROVA_F(curS1) KESTROVA_F(curS2)
    KESTROVA_F(curS3) KESTROVA_F(lastLap) KESTROVA_F(deltaAhead) KESTROVA_F(deltaBehind)
    KESTROVA_F(invalid) KESTROVA_F(sbLapTime) KESTROVA_F(sbS1Time) KESTROVA_F(sbS2Time)
    KESTROVA_F(sbS3Time) KESTROVA_F(pbLapTime) KESTROVA_F(pbS1Time) KESTROVA_F(pbS2Time)
    KESTROVA_F(pbS3Time) KESTROVA_F(worldLapTime) KESTROVA_F(worldS1Time)
    KESTROVA_F(worldS2Time) KESTROVA_F(worldS3Time) KESTROVA_F(s1Delta) KESTROVA_F(s2Delta)
    KESTROVA_F(s3Delta)
    KESTROVA_F(abs) KESTROVA_F(tractionControl) KESTROVA_F(stabilityControl) KESTROVA_F(drs)
    KESTROVA_F(boostActive) KESTROVA_F(boostAmount) KESTROVA_F(headlights)
    KESTROVA_F(engineRunning) KESTROVA_F(engineWarning) KESTROVA_F(pitLimiter)
    KESTROVA_F(handbrake)
    KESTROVA_F(FLLock) KESTROVA_F(FRLock) KESTROVA_F(RLLock) KESTROVA_F(RRLock)
    KESTROVA_F(flGrip) KESTROVA_F(frGrip) KESTROVA_F(rlGrip) KESTROVA_F(rrGrip)
    KESTROVA_F(flTemp) KESTROVA_F(frTemp) KESTROVA_F(rlTemp) KESTROVA_F(rrTemp)
    KESTROVA_F(flBrakeTemp) KESTROVA_F(frBrakeTemp) KESTROVA_F(rlBrakeTemp)
    KESTROVA_F(rrBrakeTemp)
    KESTROVA_F(flWear) KESTROVA_F(frWear) KESTROVA_F(rlWear) KESTROVA_F(rrWear)
    KESTROVA_F(flKPA) KESTROVA_F(frKPA) KESTROVA_F(rlKPA) KESTROVA_F(rrKPA)
    KESTROVA_F(flRideHeight) KESTROVA_F(frRideHeight) KESTROVA_F(rlRideHeight)
    KESTROVA_F(rrRideHeight)
    KESTROVA_F(dmgBrakeFL) KESTROVA_F(dmgBrakeFR) KESTROVA_F(dmgBrakeRL) KESTROVA_F(dmgBrakeRR)
    KESTROVA_F(dmgSuspensionFL) KESTROVA_F(dmgSuspensionFR) KESTROVA_F(dmgSuspensionRL)
    KESTROVA_F(dmgSuspensionRR) KESTROVA_F(dmgAero) KESTROVA_F(dmgEngine) KESTROVA_F(fWing)
    KESTROVA_F(rWing)
    KESTROVA_F(JoyPad) KESTROVA_F(DPad) KESTROVA_F(JoyPad2)
#undef KESTROVA_F
}

// The same for one ParticipantEntry.
template <class Entry, class Fn> void visitParticipantFields(Entry& e, Fn&& fn)
{
    fn("name", e.name);
    fn("x", e.x);
    fn("z", e.z);
    fn("rp", e.rp);
    fn("lapDist", e.lapDist);
    fn("active", e.active);
    fn("invalid", e.invalid);
    fn("lapsCompleted", e.lapsCompleted);
    fn("lap", e.lap);
    fn("sector", e.sector);
    fn("sameClass", e.sameClass);
    fn("lastSectorTime", e.lastSectorTime);
}
