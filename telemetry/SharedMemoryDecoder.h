#pragma once
// Messages of the companion program (the Strellan): one JSON object per datagram with
// `net` = [message type, protocol version]. Any host on the network can send to the port,
// so a message is read and checked whole into a staging copy first (read*); only a message
// that passed is written into the record (apply*). A malformed message changes nothing.
#include "telemetry/ButtonMapping.h"
#include "telemetry/RateLimitedLog.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>
#include <array>
#include <optional>
#include <vector>

struct TelemetryRecord;

namespace sm {

// The protocol version this app speaks.
constexpr int CUR_NET_VER = 7;

enum class MessageType {
    Incompatible,  // not an object, has `netType`, or no usable `net`
    NoSharedMemory,
    Init,
    Update,
    Other,         // a type this app does not know: ignored
};

struct Envelope {
    MessageType type = MessageType::Incompatible;
    std::optional<double> version; // item 2 of `net`, when sent
};

Envelope readEnvelope(const QJsonValue& message);

// The hub's units, applied while reading so that the staging copy holds the record's values.
struct Units {
    bool useKph = true;
    bool useDegF = false;
};

struct InitMessage {
    double gameState = 0, sessionState = 0, raceState = 0;
    QByteArray carName;
    std::optional<QByteArray> carClass;
    QByteArray trackName, trackVar;
    std::optional<double> trackLen; // metres, rounded half up to the millimetre
    double tempAmb = 0, tempTrk = 0;
    std::array<double, 4> sbLap{}, pbLap{}, wrLap{}; // lap, S1, S2, S3
    double numPlayers = 0;                           // whole, 0..64
    std::vector<QByteArray> names;                   // cars 1 .. names.size()
};

struct UpdateCar {
    int index = 0; // 1..64
    double x = 0, z = 0, rp = 0;
};

struct UpdateMessage {
    CompanionSignal signal;
    double pitStatus = 0;
    double timeLeft = 0, numLaps = 0, lap = 0, sector = 0, lapProgress = 0;
    bool invalid = false;
    double curTime = 0, curS1 = 0, curS2 = 0, curS3 = 0, curSplit = 0, lastLap = 0;
    std::optional<std::array<double, 2>> deltas; // ahead, behind
    double playerLapDist = 0;
    double throttle = 0, brake = 0, clutch = 0, steering = 0;
    double pos = 0, flag = 0;
    bool abs = false, tractionControl = false, drs = false, stabilityControl = false;
    std::array<double, 4> lock{}, grip{};
    double numGears = 0, gear = 0, revLimit = 0, rpm = 0, speed = 0; // speed converted
    double oilTemp = 0, oilKPA = 0, waterTemp = 0, waterKPA = 0;
    double fuelCap = 0, fuelLevel = 0, fuelKPA = 0;
    std::optional<double> raceStateOnly; // `raceState`; else `state` below
    std::array<double, 3> state{};        // game, session, race
    std::array<double, 4> dmgBrake{}, dmgSusp{};
    double dmgAero = 0, dmgEngine = 0;
    std::array<double, 4> tyreTemp{}, brakeTemp{}, tyreWear{};
    std::optional<std::array<double, 4>> tyrePres;
    double carID = 0;
    QVarLengthArray<UpdateCar, 64> cars; // highest index first
};

// None when the message is malformed; why then names the first fault found.
std::optional<InitMessage> readInit(const QJsonObject& message, const Units& units, QString* why = nullptr);
std::optional<UpdateMessage> readUpdate(const QJsonObject& message, const Units& units, QString* why = nullptr);

// Writes a checked init message; runs track identification when the length changed.
void applyInit(const InitMessage& message, TelemetryRecord& telemetry, double& lastTrackLen);
// The per-change log lines of updates, each limited on its own.
struct ChangeLogs {
    RateLimitedLog carId, maxRpm, numGears;
};

// Writes a checked update message, all but its signal (the hub delivers that first).
// nowMs: the app clock, for the change lines' limit.
void applyUpdate(const UpdateMessage& message, TelemetryRecord& telemetry, ChangeLogs& logs, qint64 nowMs);

// A companion's car count: a whole number 0..64 (floor of a fraction).
double carCount(double numCars);

// The version warning for a companion of version netVer; none for the one spoken here.
std::optional<QString> versionWarning(double netVer);
QString incompatibleText(const QString& website);

} // namespace sm
