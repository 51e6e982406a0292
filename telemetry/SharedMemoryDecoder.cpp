/*
 * Decodes the companion program's JSON messages and copies their values into the telemetry record.
 * readEnvelope sorts a message by its `net` array; readInit or readUpdate then reads the fields
 * through a Reader into a staging struct, converts units on the way, and returns none if a read
 * left a fault. applyInit and applyUpdate copy that struct into the record with no way to reject
 * it, so they depend on the read step having passed. Nothing is remembered here between messages:
 * the last track length and the log limiters belong to the caller.
 */
#include "telemetry/SharedMemoryDecoder.h"

#include "platform/core/Log.h"
#include "telemetry/JsonValues.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/resolveTrackFromLength.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace sm {
namespace {

// Reads members and items and remembers the first fault; values read after a fault are
// 0 and the message is thrown away whole.
class Reader {
public:
    explicit Reader(const QJsonObject& o) : o_(o) {}

    // An empty why_ is what means "no fault", so a text passed to fail() must lead to a non-empty
    // message.
    bool ok() const { return why_.isEmpty(); }
    const QString& why() const { return why_; }

    QJsonArray array(QLatin1String member)
    {
        const QJsonValue v = o_.value(member);
        if (!v.isArray())
            fail(member, json::isPresent(v) ? "is not an array" : "is missing");
        // toArray() gives an empty array after a fault, so callers can go on indexing it: at()
        // past the end yields an undefined value, not a crash. The faults that follow from this
        // are dropped because fail() keeps the first.
        return v.toArray();
    }
    // Absent is fine; present, it must be an array.
    std::optional<QJsonArray> optionalArray(QLatin1String member)
    {
        const QJsonValue v = o_.value(member);
        if (!json::isPresent(v))
            return std::nullopt;
        if (!v.isArray()) {
            fail(member, "is not an array");
            return std::nullopt;
        }
        return v.toArray();
    }
    // Index 0 tells numeric() that the member itself is the number, so the fault text names no
    // item.
    double number(QLatin1String member) { return numeric(o_.value(member), member, 0); }
    std::optional<double> optionalNumber(QLatin1String member)
    {
        const QJsonValue v = o_.value(member);
        if (!json::isPresent(v))
            return std::nullopt;
        return numeric(v, member, 0);
    }
    // Item i, counting from 1.
    double item(const QJsonArray& a, int i, QLatin1String member) { return numeric(a.at(i - 1), member, i); }
    // An absent item is no fault, but one that is present and not numeric is. In that case the
    // caller still gets a value, 0, and only ok() tells that it is worthless.
    std::optional<double> optionalItem(const QJsonArray& a, int i, QLatin1String member)
    {
        const QJsonValue v = a.at(i - 1);
        if (!json::isPresent(v))
            return std::nullopt;
        return numeric(v, member, i);
    }
    // Takes the first N items in order and ignores later ones, so a companion may append items to
    // an array without being refused.
    template <size_t N> std::array<double, N> items(const QJsonArray& a, QLatin1String member)
    {
        std::array<double, N> out{};
        for (size_t k = 0; k < N; ++k)
            out[k] = item(a, int(k) + 1, member);
        return out;
    }
    // A computed value that left the range of doubles.
    double finite(double v, QLatin1String member)
    {
        // Finite input can still overflow in a conversion: a track length of 1e306 times 1000 is
        // infinite. The bad value is returned as it is, so the caller must still check for a fault
        // before using it.
        if (!std::isfinite(v))
            fail(member, "converts to no finite number");
        return v;
    }

private:
    double numeric(const QJsonValue& v, QLatin1String member, int i)
    {
        if (const auto d = json::numericValue(v))
            return *d;
        fail(member, i > 0 ? QStringLiteral("item %1 is not numeric").arg(i) : QStringLiteral("is not numeric"));
        return 0;
    }
    void fail(QLatin1String member, const QString& what)
    {
        // Keeping the first fault names the cause and not its consequences, for example "lap item
        // 13 is not numeric".
        if (why_.isEmpty())
            why_ = QString(member) + u' ' + what;
    }
    void fail(QLatin1String member, const char* what) { fail(member, QString::fromLatin1(what)); }

    // Held by reference, not copied: the object must outlive the reader.
    const QJsonObject& o_;
    QString why_;
};

// Takes i from 1, like Reader::item, but stands outside the Reader: an item without a text value
// becomes an empty string and never causes the message to be refused.
QByteArray textItem(const QJsonArray& a, int i) { return json::textValue(a.at(i - 1)).value_or(QByteArray()); }

// The floor comes before the 32 is added, so the result is whole: 21.3 gives 38.34, then 38, then
// 70. It rounds down below zero too: -0.5 gives -0.9, then -1, then 31.
double toDegF(double c) { return std::floor(c * 9 * 0.2) + 32; }

// Celsius keeps its fraction here, while wholeTemperature floors it; in Fahrenheit both give the
// same whole number.
double temperature(double c, const Units& u) { return u.useDegF ? toDegF(c) : c; }
double wholeTemperature(double c, const Units& u) { return u.useDegF ? toDegF(c) : std::floor(c); }

// 4574.1236 becomes 4574124.1 after scaling and adding a half, then 4574124, then 4574.124. Equal
// input gives the same double each time, which the exact comparison in applyInit relies on.
double roundedTrackLen(double v) { return std::floor(v * 1000 + 0.5) * 0.001; }

// Closes a read function. why may be null, and is left untouched when there was no fault.
bool passed(const Reader& r, QString* why)
{
    if (!r.ok() && why)
        *why = r.why();
    return r.ok();
}

} // namespace

Envelope readEnvelope(const QJsonValue& message)
{
    // The type starts as Incompatible and is set only at the end, so each early return below
    // reports an incompatible message.
    Envelope env;
    if (!message.isObject())
        return env;
    const QJsonObject o = message.toObject();
    // The mere presence of `netType` refuses the message, whatever its value, even if `net` is
    // well formed.
    if (o.contains(QLatin1String("netType")))
        return env;
    const QJsonValue net = o.value(QLatin1String("net"));
    if (!net.isArray())
        return env; // missing, or of a form this app cannot read
    const QJsonArray items = net.toArray();
    const QJsonValue version = items.at(1);
    // A version left out is accepted and stays none; one that is present but not numeric makes the
    // message incompatible.
    if (json::isPresent(version)) {
        env.version = json::numericValue(version);
        if (!env.version)
            return env;
    }
    // A type that is not text becomes an empty string and so ends up as Other, not as
    // Incompatible.
    const QByteArray type = json::textValue(items.at(0)).value_or(QByteArray());
    if (type == "nosharedmemory")
        env.type = MessageType::NoSharedMemory;
    else if (type == "init")
        env.type = MessageType::Init;
    else if (type == "update")
        env.type = MessageType::Update;
    else
        env.type = MessageType::Other;
    return env;
}

std::optional<InitMessage> readInit(const QJsonObject& message, const Units& units, QString* why)
{
    using L = QLatin1String;
    // Reads run on after a fault without a check at each step; the single passed() call at the end
    // decides whether the staging copy is handed out.
    Reader r(message);
    InitMessage m;

    const QJsonArray state = r.array(L("state"));
    const auto s = r.items<3>(state, L("state"));
    m.gameState = s[0];
    m.sessionState = s[1];
    m.raceState = s[2];

    const QJsonArray car = r.array(L("car"));
    m.carName = textItem(car, 1);
    // Index 1 counts from 0, so this is the second item. Unlike the car name, a missing class
    // stays none instead of becoming empty.
    m.carClass = json::textValue(car.at(1));

    const QJsonArray track = r.array(L("track"));
    m.trackName = textItem(track, 1);
    m.trackVar = textItem(track, 2);
    // A missing length is no fault; it stays none, and applyInit then keeps the record's length.
    if (const auto len = r.optionalItem(track, 3, L("track")))
        m.trackLen = r.finite(roundedTrackLen(*len), L("track"));

    const QJsonArray temp = r.array(L("temp"));
    m.tempAmb = r.finite(temperature(r.item(temp, 1, L("temp")), units), L("temp"));
    m.tempTrk = r.finite(temperature(r.item(temp, 2, L("temp")), units), L("temp"));

    m.sbLap = r.items<4>(r.array(L("sbLap")), L("sbLap"));
    m.pbLap = r.items<4>(r.array(L("pbLap")), L("pbLap"));
    m.wrLap = r.items<4>(r.array(L("wrLap")), L("wrLap"));

    // The count is limited before it sizes the list and bounds the loop, so a message claiming
    // 1000000 cars costs no more than 64 names. After a fault it is 0 and the loop does not run.
    m.numPlayers = carCount(r.number(L("numCars")));
    const QJsonArray names = r.array(L("names"));
    const int count = int(m.numPlayers);
    m.names.reserve(count);
    // A `names` array shorter than the count is accepted: the cars past its end get empty names.
    for (int i = 1; i <= count; ++i)
        m.names.push_back(textItem(names, i));

    if (!passed(r, why))
        return std::nullopt;
    return m;
}

std::optional<UpdateMessage> readUpdate(const QJsonObject& message, const Units& units, QString* why)
{
    using L = QLatin1String;
    // The same scheme as in readInit: read on through faults, check once at the end.
    Reader r(message);
    UpdateMessage m;

    const QJsonArray signal = r.array(L("signal"));
    // The group may be left out and is then 0, but the sequence in item 3 is required.
    m.signal.group = r.optionalItem(signal, 1, L("signal")).value_or(0);
    m.signal.function = json::numericValue(signal.at(1)); // not a number: taken, not delivered
    m.signal.sequence = r.item(signal, 3, L("signal"));

    m.pitStatus = r.item(r.array(L("pit")), 1, L("pit"));

    const QJsonArray lap = r.array(L("lap"));
    // Items 1 to 12 are required; 13 to 15 are optional and read one by one below.
    const auto l = r.items<12>(lap, L("lap"));
    m.timeLeft = l[0];
    m.numLaps = l[1];
    m.lap = l[2];
    m.sector = l[3];
    m.lapProgress = l[4];
    m.invalid = l[5] != 0;
    m.curTime = l[6];
    m.curS1 = l[7];
    m.curS2 = l[8];
    m.curS3 = l[9];
    m.curSplit = l[10];
    m.lastLap = l[11];
    // The two deltas come as a pair: with item 13 present, item 14 is required, and without item
    // 13, item 14 is not looked at.
    if (const auto ahead = r.optionalItem(lap, 13, L("lap")))
        m.deltas = std::array<double, 2>{*ahead, r.item(lap, 14, L("lap"))};
    m.playerLapDist = r.optionalItem(lap, 15, L("lap")).value_or(0);

    const auto in = r.items<4>(r.array(L("inputs")), L("inputs"));
    m.throttle = in[0];
    m.brake = in[1];
    m.clutch = in[2];
    m.steering = in[3];
    m.pos = r.number(L("pos"));
    m.flag = r.number(L("flag"));

    const QJsonArray aids = r.array(L("aids"));
    // Only exactly 1 counts as on, so 2 reads as off. The lap's invalid flag differs: there,
    // anything but 0 is true.
    m.abs = r.item(aids, 1, L("aids")) == 1;
    m.tractionControl = r.item(aids, 2, L("aids")) == 1;
    m.drs = r.item(aids, 3, L("aids")) == 1;
    m.stabilityControl = r.optionalItem(aids, 4, L("aids")).value_or(0) == 1;

    m.lock = r.items<4>(r.array(L("lock")), L("lock"));
    m.grip = r.items<4>(r.array(L("grip")), L("grip"));

    const auto tr = r.items<5>(r.array(L("trans")), L("trans"));
    m.numGears = tr[0];
    m.gear = tr[1];
    m.revLimit = tr[2];
    m.rpm = tr[3];
    // Converted and then floored: 41 becomes 147.6 and so 147 with useKph, otherwise 92.25 and so
    // 92.
    m.speed = r.finite(std::floor(tr[4] * (units.useKph ? 3.6 : 2.25)), L("trans"));

    const QJsonArray oil = r.array(L("oil"));
    m.oilTemp = r.finite(wholeTemperature(r.item(oil, 1, L("oil")), units), L("oil"));
    m.oilKPA = r.item(oil, 2, L("oil"));
    const QJsonArray water = r.array(L("water"));
    m.waterTemp = r.finite(wholeTemperature(r.item(water, 1, L("water")), units), L("water"));
    m.waterKPA = r.item(water, 2, L("water"));

    const auto fuel = r.items<3>(r.array(L("fuel")), L("fuel"));
    m.fuelCap = fuel[0];
    m.fuelLevel = fuel[1];
    m.fuelKPA = fuel[2];

    // When present, `raceState` takes precedence and `state` is not read at all; `state` is
    // required only without it. A `raceState` that is not numeric is a fault, not a reason to fall
    // back to `state`.
    m.raceStateOnly = r.optionalNumber(L("raceState"));
    if (!m.raceStateOnly)
        m.state = r.items<3>(r.array(L("state")), L("state"));

    m.dmgBrake = r.items<4>(r.array(L("dmgBrake")), L("dmgBrake"));
    m.dmgSusp = r.items<4>(r.array(L("dmgSusp")), L("dmgSusp"));
    const auto dmg = r.items<2>(r.array(L("dmgCar")), L("dmgCar"));
    m.dmgAero = dmg[0];
    m.dmgEngine = dmg[1];

    const auto tyreTemp = r.items<4>(r.array(L("tyreTemp")), L("tyreTemp"));
    const auto brakeTemp = r.items<4>(r.array(L("brakeTemp")), L("brakeTemp"));
    for (int k = 0; k < 4; ++k) {
        // Tyre temperatures keep their Celsius fraction; brake, oil and water temperatures are
        // floored.
        m.tyreTemp[k] = r.finite(temperature(tyreTemp[k], units), L("tyreTemp"));
        m.brakeTemp[k] = r.finite(wholeTemperature(brakeTemp[k], units), L("brakeTemp"));
    }
    if (const auto pres = r.optionalArray(L("tyrePres")))
        m.tyrePres = r.items<4>(*pres, L("tyrePres"));
    m.tyreWear = r.items<4>(r.array(L("tyreWear")), L("tyreWear"));

    m.carID = r.number(L("carID"));

    // Limited like the count in readInit, which keeps the index of each car within 1 to 64.
    const double numCars = carCount(r.number(L("numCars")));
    const QJsonArray x = r.array(L("x"));
    const QJsonArray z = r.array(L("z"));
    const QJsonArray rp = r.array(L("rp"));
    const int n = int(numCars);
    // Runs downwards because applyUpdate depends on that order, and stops at the first fault since
    // the list is discarded anyway.
    for (int i = n; i >= 1 && r.ok(); --i) {
        // `x` decides whether a car is there: with numCars 3 and two items in `x`, car 3 is
        // skipped and cars 2 and 1 are read. A car with an `x` must also have numeric `z` and
        // `rp`, or the whole message is refused.
        if (!json::isPresent(x.at(i - 1)))
            continue; // no item for this car: skipped
        m.cars.push_back({i, r.item(x, i, L("x")), r.item(z, i, L("z")), r.item(rp, i, L("rp"))});
    }

    if (!passed(r, why))
        return std::nullopt;
    return m;
}

void applyInit(const InitMessage& m, TelemetryRecord& t, double& lastTrackLen)
{
    t.gameState = m.gameState;
    t.sessionState = m.sessionState;
    t.raceState = m.raceState;
    t.carName = m.carName;
    t.carClass = m.carClass;
    t.trackName = m.trackName;
    t.trackVar = m.trackVar;
    // Without a length, the record's length and the caller's lastTrackLen both stay as they were.
    if (m.trackLen) {
        t.trackLen = *m.trackLen;
        // Identification runs only when the length differs from the last one seen. It comes after
        // the name and variant are written, so it works on a record that already holds this
        // message's track fields.
        if (t.trackLen != lastTrackLen) {
            lastTrackLen = t.trackLen;
            resolveTrackFromLength(t);
        }
    }
    t.tempAmb = m.tempAmb;
    t.tempTrk = m.tempTrk;
    t.sbLapTime = m.sbLap[0];
    t.sbS1Time = m.sbLap[1];
    t.sbS2Time = m.sbLap[2];
    t.sbS3Time = m.sbLap[3];
    t.pbLapTime = m.pbLap[0];
    t.pbS1Time = m.pbLap[1];
    t.pbS2Time = m.pbLap[2];
    t.pbS3Time = m.pbLap[3];
    t.worldLapTime = m.wrLap[0];
    t.worldS1Time = m.wrLap[1];
    t.worldS2Time = m.wrLap[2];
    t.worldS3Time = m.wrLap[3];
    t.numPlayers = m.numPlayers;
    // Car entries count from 1, the name list from 0. Entries beyond the list are not touched and
    // keep their names.
    for (int i = 1; i <= int(m.names.size()); ++i)
        t.cars[i].name = m.names[size_t(i - 1)];
}

double carCount(double numCars)
{
    // A position "2 / 2.5" must never be shown; the reader already refused non-finite values.
    return std::clamp(std::floor(numCars), 0.0, double(MAX_PLAYERS));
}

void applyUpdate(const UpdateMessage& m, TelemetryRecord& t, ChangeLogs& logs, qint64 nowMs)
{
    t.pitStatus = m.pitStatus;
    t.timeLeft = m.timeLeft;
    t.numLaps = m.numLaps;
    t.lap = m.lap;
    t.sector = m.sector;
    t.lapProgress = m.lapProgress;
    t.invalid = m.invalid;
    t.curTime = m.curTime;
    t.curS1 = m.curS1;
    t.curS2 = m.curS2;
    t.curS3 = m.curS3;
    t.curSplit = m.curSplit;
    t.lastLap = m.lastLap;
    // Without a pair in the message the old deltas stay in the record.
    if (m.deltas) {
        t.deltaAhead = (*m.deltas)[0];
        t.deltaBehind = (*m.deltas)[1];
    }
    t.throttle = m.throttle;
    t.brake = m.brake;
    t.clutch = m.clutch;
    t.steering = m.steering;
    t.pos = m.pos;
    t.flag = m.flag;
    t.abs = m.abs;
    t.tractionControl = m.tractionControl;
    t.drs = m.drs;
    t.stabilityControl = m.stabilityControl;
    t.FLLock = m.lock[0];
    t.FRLock = m.lock[1];
    t.RLLock = m.lock[2];
    t.RRLock = m.lock[3];
    t.flGrip = m.grip[0];
    t.frGrip = m.grip[1];
    t.rlGrip = m.grip[2];
    t.rrGrip = m.grip[3];

    t.gear = m.gear;
    t.rpm = m.rpm;
    t.speed = m.speed;
    // A limit of 0 or less is ignored, so a record at 8000 stays at 8000 when 0 arrives. The graph
    // reset is requested only on a real change; nothing here clears it again.
    if (m.revLimit != t.maxRPM && m.revLimit > 0) {
        t.maxRPM = m.revLimit;
        // The limiter may leave out this line, but the record is updated either way.
        logs.maxRpm.log(QStringLiteral("Vehicle Max RPM = ") + QString::fromLatin1(json::numberText(m.revLimit)), nowMs);
        t.bResetGraph = true;
    }
    if (m.numGears != t.numGears && m.numGears > 0) {
        t.numGears = m.numGears;
        logs.numGears.log(QStringLiteral("Vehicle Num Gears = ") + QString::fromLatin1(json::numberText(m.numGears)), nowMs);
        t.bResetGraph = true;
    }

    t.oilTemp = m.oilTemp;
    t.oilKPA = m.oilKPA;
    t.waterTemp = m.waterTemp;
    t.waterKPA = m.waterKPA;
    t.fuelCap = m.fuelCap;
    t.fuelLevel = m.fuelLevel;
    t.fuelKPA = m.fuelKPA;
    // The short form updates the race state alone; the game and session states keep their previous
    // values.
    if (m.raceStateOnly) {
        t.raceState = *m.raceStateOnly;
    } else {
        t.gameState = m.state[0];
        t.sessionState = m.state[1];
        t.raceState = m.state[2];
    }
    t.dmgBrakeFL = m.dmgBrake[0];
    t.dmgBrakeFR = m.dmgBrake[1];
    t.dmgBrakeRL = m.dmgBrake[2];
    t.dmgBrakeRR = m.dmgBrake[3];
    t.dmgSuspensionFL = m.dmgSusp[0];
    t.dmgSuspensionFR = m.dmgSusp[1];
    t.dmgSuspensionRL = m.dmgSusp[2];
    t.dmgSuspensionRR = m.dmgSusp[3];
    t.dmgAero = m.dmgAero;
    t.dmgEngine = m.dmgEngine;
    t.flTemp = m.tyreTemp[0];
    t.frTemp = m.tyreTemp[1];
    t.rlTemp = m.tyreTemp[2];
    t.rrTemp = m.tyreTemp[3];
    t.flBrakeTemp = m.brakeTemp[0];
    t.frBrakeTemp = m.brakeTemp[1];
    t.rlBrakeTemp = m.brakeTemp[2];
    t.rrBrakeTemp = m.brakeTemp[3];
    if (m.tyrePres) {
        t.flKPA = (*m.tyrePres)[0];
        t.frKPA = (*m.tyrePres)[1];
        t.rlKPA = (*m.tyrePres)[2];
        t.rrKPA = (*m.tyrePres)[3];
    }
    t.flWear = m.tyreWear[0];
    t.frWear = m.tyreWear[1];
    t.rlWear = m.tyreWear[2];
    t.rrWear = m.tyreWear[3];

    // Only a whole number names an entry of `cars`.
    if (m.carID != t.carID && json::wholeNumberIn(m.carID, 1, MAX_PLAYERS)) {
        t.carID = m.carID;
        t.playerCarUpdated = true;
        logs.carId.log(QStringLiteral("Player is car id ") + QString::fromLatin1(json::numberText(m.carID)), nowMs);
    }
    // Placed after the id update so that the distance goes to the car this message names. If the
    // record has no entry for the id, the distance is dropped.
    if (ParticipantEntry* player = t.cars.find(t.carID))
        player->lapDist = m.playerLapDist;

    // Highest index first, so the lower index wins a shared position.
    for (const UpdateCar& c : m.cars) {
        ParticipantEntry& e = t.cars[c.index];
        e.x = c.x;
        e.z = c.z;
        // The entry keeps `rp` as sent, even when it is fractional or out of range and so gets no
        // place in raceOrder.
        e.rp = c.rp;
        // Positions are map keys: only whole numbers the map can hold.
        if (const auto position = json::wholeNumberIn(c.rp, 1, RaceOrder::kMaxPosition))
            t.raceOrder.set(int(*position), c.index);
    }
}

std::optional<QString> versionWarning(double netVer)
{
    // With 7 spoken here, a companion at 6 is the outdated side, one at 8 means this app is, and 7
    // gives no warning. The comparison is on doubles, so 7.5 counts as newer.
    if (netVer < CUR_NET_VER)
        return QStringLiteral("You are using an outdated version of the Strellan, some telemetry data may be unavailable!");
    if (netVer > CUR_NET_VER)
        return QStringLiteral("You are using an outdated version of the Kestrova mobile app, some telemetry data may be unavailable!");
    return std::nullopt;
}

QString incompatibleText(const QString& website)
{
    // The website text is inserted exactly as given.
    return QStringLiteral("You are using an incompatible version of the Strellan, goto ") + website
         + QStringLiteral(" to get the latest compatible version!");
}

} // namespace sm
