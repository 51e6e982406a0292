/*
 * Turns the game's binary datagrams into updates of the shared TelemetryRecord. processStruct
 * checks the length, reads the packet type and hands the bytes to the telemetry decoder or to one
 * of two string decoders. The kinds of packet depend on each other: string packets supply the
 * driver names under which later telemetry packets record split traces. applyStateChange runs
 * after the decoding, compares the record with the state remembered from before and clears the
 * names when a game leaves the front end. The remembered state in turn steers how names are read,
 * whether buttons are disabled and whether a resume discards the splits.
 */
#include "telemetry/dataProcessorRawStruct.h"

#include "platform/core/Log.h"
#include "telemetry/Constants.h"
#include "telemetry/NameText.h"
#include "telemetry/TelemetryRecord.h"

#include <array>
#include <bit>
#include <cmath>

namespace {

constexpr int kParticipantsOffset = 464;
// Each car takes 16 bytes: eight for x, z and lap distance with two unread, four single bytes and
// a float32.
constexpr int kTrackLenOffset = kParticipantsOffset + dataProcessorRawStruct::CONSOLE_PARTICIPANTS_MAX * 16;
constexpr int kNameLength = 64;
constexpr int kDropLogIntervalMs = 5000;

constexpr int floorDiv(int n, int d)
{
    // C++ division cuts towards zero, so a quotient with a remainder and differing signs is one
    // too high: -7 / 5 gives -1, and the floor is -2.
    const int q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// floor(v / 2.55) for every byte, as floor(v * 100 / 255).
constexpr std::array<double, 256> kPercent = [] {
    // Integer division does the flooring: 128 gives 12800 / 255 = 50, and 255 gives exactly 100.
    std::array<double, 256> a{};
    for (int v = 0; v < 256; ++v)
        a[v] = v * 100 / 255;
    return a;
}();

// floor(v / 1.27) for every signed byte, rounding towards minus infinity; indexed by the
// unsigned byte.
constexpr std::array<double, 256> kSteering = [] {
    // Byte 200 is -56 as a signed value, and -5600 / 127 floors to -45. The results run from -101
    // (byte 128) to 100 (byte 127).
    std::array<double, 256> a{};
    for (int b = 0; b < 256; ++b)
        a[b] = floorDiv((b < 128 ? b : b - 256) * 100, 127);
    return a;
}();

// The wire's float32: exponent 0 reads as 0 (also -0 and subnormals), and exponent 255 is no
// infinity or NaN but the plain formula, a finite value of at least 2^128.
double decodeFloat32(quint32 bits)
{
    const quint32 exponent = (bits >> 23) & 0xFF;
    if (exponent == 0)
        return 0.0;
    if (exponent == 255) {
        // 2^128 does not fit a float but does fit a double, so the value is built in double
        // arithmetic instead of by a bit cast.
        const double v = std::ldexp(1.0 + double(bits & 0x7FFFFF) / 8388608.0, 128);
        return (bits >> 31) ? -v : v;
    }
    return double(std::bit_cast<float>(bits));
}

// Cuts to whole milliseconds towards minus infinity, so 83.4567 becomes 83.456 and a whole -1
// stays -1.
double timeRule(double seconds) { return std::floor(seconds * 1000.0) * 0.001; }

// A moving cursor over a datagram whose length has been checked against the packet's full
// length before the first read.
struct Cursor {
    // No read checks the bounds; the length test in processStruct is what keeps p inside the
    // datagram. Each read moves p on, so the order of the calls is the wire layout.
    const uchar* p;
    quint8 u8() { return *p++; }
    qint8 s8() { return qint8(*p++); }
    quint16 u16()
    {
        // Low byte first, put together by shifts, so neither the host's byte order nor the
        // alignment of p matters: bytes 34 12 (hex) read as 0x1234.
        const quint16 v = quint16(p[0] | (p[1] << 8));
        p += 2;
        return v;
    }
    qint16 s16() { return qint16(u16()); }
    quint32 bits32()
    {
        const quint32 v = quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16)
                          | (quint32(p[3]) << 24);
        p += 4;
        return v;
    }
    double f32() { return decodeFloat32(bits32()); }
    double pct() { return kPercent[*p++]; }
    void skip(int n) { p += n; }
};

bool bit(quint8 v, int n) { return (v >> n) & 1; }

// The split-trace step for a car seen at metre, once it has passed the gate.
Q_ALWAYS_INLINE void recordSplit(SplitTrace& trace, int metre, qint64 nowMs)
{
    if (metre == trace.splitIndex)
        return; // the first time seen at a metre stays
    // Kept before splitIndex is overwritten, since the ranges to erase start just after the
    // previous metre.
    const int last = trace.splitIndex;
    trace.splitIndex = metre;
    const int diff = metre - last;
    // Moving from 100 to 104 stores 104 and erases 101..103. A new trace has splitIndex 0, so a
    // first metre of 4 erases 1..3.
    if (diff >= 1 && diff <= 99) {
        // Metres passed between two packets hold times of an earlier lap (none for 1).
        trace.split.insertAndRemove(metre, nowMs, last + 1, metre - 1);
    } else if (diff < 0) {
        // The car is at a lower metre, as after the start line. Going from 5000 to 3 stores 3,
        // erases 5001..5005 beyond the old end, and erases 1..2, which this lap passed unseen.
        trace.split.insert(metre, nowMs);
        trace.split.remove(last + 1, last + 5);
        if (metre >= 2 && metre <= 5)
            trace.split.remove(1, metre - 1);
    } else {
        // A jump of 100 metres or more, or a new trace that starts that far in: only the new metre
        // is written and the ones between keep what they held.
        trace.split.insert(metre, nowMs);
    }
}

} // namespace

void dataProcessorRawStruct::setOptions(const DecoderOptions& options)
{
    // The decoders read options_ when they use it, so a change applies from the next packet and
    // values already in the record stay until they are decoded again.
    options_ = options;
    plat::log(options.useKph ? QStringLiteral("RAW Data processor using KPH")
                             : QStringLiteral("RAW Data processor using MPH"));
    plat::log(options.useDegF ? QStringLiteral("RAW Data processor using DegF")
                              : QStringLiteral("RAW Data processor using DegC"));
    plat::log(options.useAsciiStrings
                  ? QStringLiteral("Switching to ASCII only strings")
                  : QStringLiteral("Switching to RAW strings, encoding needs to be UTF8 for correct operation"));
    plat::log(options.disableButtonsInMenu ? QStringLiteral("Button maps disabled while in game menu")
                                           : QStringLiteral("Button maps enabled while in game menu"));
}

DecodeResult dataProcessorRawStruct::processStruct(QByteArrayView inData, TelemetryRecord& telemetry,
                                                   qint64 nowMs)
{
    DecodeResult result;
    // The type sits in the third byte, so anything shorter cannot be classified. A dropped
    // datagram leaves the record untouched.
    if (inData.size() < 3) {
        logDrop(QStringLiteral("[DP] dropped a datagram of %1 bytes").arg(inData.size()), nowMs);
        return result;
    }
    const auto* data = reinterpret_cast<const uchar*>(inData.data());
    // Only the low two bits count, so the mask yields 0..3; type 3 has no decoder.
    const int type = data[2] & 0x03;
    if (type == 3) {
        logDrop(QStringLiteral("Process Unknown Type: %1").arg(type), nowMs);
        return result;
    }
    const int full = type == 0 ? kTelemetryLength
                   : type == 1 ? kParticipantStringsLength
                               : kAdditionalStringsLength;
    // Longer datagrams are accepted and their extra bytes ignored. The decoders read without
    // checks of their own and rely on this test.
    if (inData.size() < full) {
        logDrop(QStringLiteral("[DP] dropped a datagram of type %1: %2 of %3 bytes")
                    .arg(type)
                    .arg(inData.size())
                    .arg(full),
                nowMs);
        return result;
    }

    result.accepted = true;
    if (type == 0) {
        decodeTelemetry(data, telemetry, nowMs);
    } else {
        if (type == 1)
            decodeParticipantStrings(data, telemetry);
        else
            decodeAdditionalStrings(data, telemetry);
        result.isInit = true;
    }
    // Must follow the decoding, because it compares the values just stored. It also has to run
    // when isInit is already true, since it updates the remembered state.
    if (applyStateChange(telemetry, type == 0))
        result.isInit = true;
    // lastGameState already matches this packet here, because applyStateChange has run.
    result.bButtonsDisabled = options_.disableButtonsInMenu && lastGameState != GAME_INGAME_PLAYING
                              && lastGameState != GAME_INGAME_REPLAY;
    return result;
}

void dataProcessorRawStruct::decodeTelemetry(const uchar* data, TelemetryRecord& t, qint64 nowMs)
{
    // Starts after the three header bytes, the last of which held the type.
    Cursor c{data + 3};
    const bool degF = options_.useDegF;
    // Fahrenheit is floored to a whole degree: 25 gives 77, and -1 gives -2 + 32 = 30.
    auto temperature = [degF](int celsius) -> double {
        return degF ? floorDiv(celsius * 9, 5) + 32 : celsius;
    };

    const quint8 gsState = c.u8();
    const int game = gsState & 0x0F;
    const int session = gsState >> 4;
    t.gameState = game;
    t.sessionState = session;

    // The wire counts cars from 0 and the record from 1. A wire value of -1 gives 0, which falls
    // back to car 1.
    int carId = c.s8() + 1;
    if (carId < 1 || carId > CONSOLE_PARTICIPANTS_MAX)
        carId = 1;
    if (carId != t.carID) {
        t.carID = carId;
        t.playerCarUpdated = true;
        carIdLog_.log(QStringLiteral("Player is car id %1").arg(carId), nowMs);
    }

    // Only the upper end is capped. A negative count is stored as it is, and the car loop below
    // then resets every slot it visits.
    int count = c.s8();
    if (count > CONSOLE_PARTICIPANTS_MAX)
        count = CONSOLE_PARTICIPANTS_MAX;
    t.numPlayers = count;

    t.throttle = c.pct();
    t.brake = c.pct();
    t.steering = kSteering[c.u8()];
    t.clutch = c.pct();

    const quint8 rsFlags = c.u8();
    const int race = rsFlags & 0x07;
    t.raceState = race;
    t.invalid = bit(rsFlags, 3);
    t.boostActive = bit(rsFlags, 5);
    t.numLaps = c.u8();

    t.sbLapTime = timeRule(c.f32());
    t.lastLap = timeRule(c.f32());
    t.curTime = timeRule(c.f32());
    t.deltaAhead = timeRule(c.f32());
    t.deltaBehind = timeRule(c.f32());
    t.curSplit = timeRule(c.f32());
    t.timeLeft = timeRule(c.f32());
    // Very large readings, including those with exponent 255, become -1, the field's default.
    if (t.timeLeft > 100000)
        t.timeLeft = -1;
    t.pbLapTime = timeRule(c.f32());
    t.worldLapTime = timeRule(c.f32());
    t.curS1 = timeRule(c.f32());
    t.curS2 = timeRule(c.f32());
    t.curS3 = timeRule(c.f32());
    t.sbS1Time = timeRule(c.f32());
    t.sbS2Time = timeRule(c.f32());
    t.sbS3Time = timeRule(c.f32());
    t.pbS1Time = timeRule(c.f32());
    t.pbS2Time = timeRule(c.f32());
    t.pbS3Time = timeRule(c.f32());
    t.worldS1Time = timeRule(c.f32());
    t.worldS2Time = timeRule(c.f32());
    t.worldS3Time = timeRule(c.f32());

    t.JoyPad = c.u16();
    const quint8 hFlag = c.u8();
    t.flag = hFlag & 0x0F;
    t.flagReason = hFlag >> 4;
    const quint8 pitMS = c.u8();
    t.pitStatus = pitMS & 0x0F;
    t.pitSchedule = pitMS >> 4;
    t.oilTemp = temperature(c.s16());
    t.oilKPA = c.u16();
    t.waterTemp = temperature(c.s16());
    t.waterKPA = c.u16();
    t.fuelKPA = c.u16();

    const quint8 carFlags = c.u8();
    t.headlights = bit(carFlags, 0);
    t.engineRunning = bit(carFlags, 1);
    t.engineWarning = bit(carFlags, 2);
    t.pitLimiter = bit(carFlags, 3);
    t.abs = bit(carFlags, 4);
    t.handbrake = bit(carFlags, 5);
    t.stabilityControl = bit(carFlags, 6);
    t.tractionControl = bit(carFlags, 7);

    const int fuelCap = c.u8();
    t.fuelCap = fuelCap;
    // Bytes that are not decoded must still be skipped, or every later field would be read from
    // the wrong place.
    c.skip(4);
    // The wire value is scaled by the capacity: 0.5 with a capacity of 60 gives 30.
    t.fuelLevel = c.f32() * fuelCap;
    t.speed = std::floor(c.f32() * (options_.useKph ? 3.6 : 2.25));
    t.rpm = c.u16();

    const int maxRpm = c.u16();
    // Zero keeps the earlier maximum. Only a real change raises bResetGraph, which this decoder
    // sets but does not clear.
    if (maxRpm > 0 && maxRpm != t.maxRPM) {
        t.maxRPM = maxRpm;
        maxRpmLog_.log(QStringLiteral("Vehicle Max RPM = %1").arg(maxRpm), nowMs);
        t.bResetGraph = true;
    }
    const quint8 gFlags = c.u8();
    const int gear = gFlags & 0x0F;
    // The gear is the low half of the byte and the number of gears the high half: 0x63 is gear 3
    // of 6. A low half of 15 stands for -1.
    t.gear = gear == 15 ? -1 : gear;
    const int gears = gFlags >> 4; // 15 would read -1, so it is never taken either
    if (gears > 0 && gears != 15 && gears != t.numGears) {
        t.numGears = gears;
        numGearsLog_.log(QStringLiteral("Vehicle Num Gears = %1").arg(gears), nowMs);
        t.bResetGraph = true;
    }
    t.boostAmount = c.u8();
    c.skip(1);
    t.JoyPad2 = c.u8() >> 4;
    t.odometerKM = c.f32();
    c.skip(4);
    t.orientation = c.f32();
    c.skip(100);

    // Uses the floored speed, so anything below one whole km/h or mph counts as standing still.
    const bool moving = t.speed > 0;
    // The read must stay on the left of &&. With moving first, a standing car would skip the four
    // reads and shift all the fields after them. The exact test against 0 also catches -0 and
    // subnormals, which decodeFloat32 turns into 0.
    t.FLLock = (c.f32() == 0.0 && moving) ? 1 : 0;
    t.FRLock = (c.f32() == 0.0 && moving) ? 1 : 0;
    t.RLLock = (c.f32() == 0.0 && moving) ? 1 : 0;
    t.RRLock = (c.f32() == 0.0 && moving) ? 1 : 0;
    c.skip(16);
    t.flTemp = temperature(c.u8());
    t.frTemp = temperature(c.u8());
    t.rlTemp = temperature(c.u8());
    t.rrTemp = temperature(c.u8());
    t.flGrip = c.pct();
    t.frGrip = c.pct();
    t.rlGrip = c.pct();
    t.rrGrip = c.pct();
    c.skip(32);
    t.flWear = c.pct();
    t.frWear = c.pct();
    t.rlWear = c.pct();
    t.rrWear = c.pct();
    t.dmgBrakeFL = c.pct();
    t.dmgBrakeFR = c.pct();
    t.dmgBrakeRL = c.pct();
    t.dmgBrakeRR = c.pct();
    t.dmgSuspensionFL = c.pct();
    t.dmgSuspensionFR = c.pct();
    t.dmgSuspensionRL = c.pct();
    t.dmgSuspensionRR = c.pct();
    t.flBrakeTemp = temperature(c.s16());
    t.frBrakeTemp = temperature(c.s16());
    t.rlBrakeTemp = temperature(c.s16());
    t.rrBrakeTemp = temperature(c.s16());
    c.skip(56);
    t.flRideHeight = c.f32();
    t.frRideHeight = c.f32();
    t.rlRideHeight = c.f32();
    t.rrRideHeight = c.f32();
    c.skip(32);
    t.flKPA = c.u16();
    t.frKPA = c.u16();
    t.rlKPA = c.u16();
    t.rrKPA = c.u16();
    c.skip(4);
    t.torque = c.f32();
    t.dmgAero = c.pct();
    t.dmgEngine = c.pct();
    t.tempAmb = temperature(c.s8());
    t.tempTrk = temperature(c.s8());
    c.skip(4);
    // Checks in debug builds that the reads and skips above add up to the start of the car
    // entries; a change to any of them shows up here.
    Q_ASSERT(c.p == data + kParticipantsOffset);

    // Split traces exist only while racing; the gate's packet-wide half is checked once.
    const bool tracing = session == SESSION_RACE && game == GAME_INGAME_PLAYING
                         && race >= RACESTATE_RACING;
    for (int i = 1; i <= CONSOLE_PARTICIPANTS_MAX; ++i) {
        ParticipantEntry& car = t.cars[i];
        // A slot past the count still uses up its 16 bytes. Its name and sameClass are left as
        // they were.
        if (i > count) {
            c.skip(16);
            car.x = 0;
            car.z = 0;
            car.lapDist = 0;
            car.rp = 0;
            car.active = false;
            car.lapsCompleted = 0;
            car.invalid = false;
            car.lap = 0;
            car.sector = 1;
            car.lastSectorTime = -1;
            t.raceOrder.set(i, 0);
            continue;
        }
        const int x = c.s16();
        c.skip(2);
        const int z = c.s16();
        const int lapDist = c.u16();
        const quint8 racePosActive = c.u8();
        const quint8 invLC = c.u8();
        const quint8 lap = c.u8();
        const quint8 sectXZ = c.u8();
        // The top bit is the active flag and the rest the position: 0x85 is an active car in
        // position 5.
        const int position = racePosActive & 0x7F;
        car.x = x + (bit(sectXZ, 5) ? 1 : 0);
        car.z = z + (bit(sectXZ, 7) ? 1 : 0);
        car.lapDist = lapDist;
        // Only the copy in the car entry is capped. Position 100 gives rp 64, while raceOrder
        // below is keyed by 100.
        car.rp = position > MAX_PLAYERS ? MAX_PLAYERS : position;
        car.active = bit(racePosActive, 7);
        car.lapsCompleted = invLC & 0x7F;
        car.invalid = bit(invLC, 7);
        car.lap = lap;
        car.sector = sectXZ & 0x07;
        car.sameClass = bit(sectXZ, 3);
        car.lastSectorTime = c.f32();
        // Metre 0 cannot be stored in a SplitMap, and without the name test all unnamed cars would
        // share one trace under the empty name.
        if (tracing && position > 0 && lapDist > 0 && !car.name.isEmpty()) {
            SplitTrace* trace = t.splits.obtainForSlot(i, car.name);
            // Null means that the name is new and the store is full, so room is made and the name
            // tried again.
            if (!trace)
                trace = traceForFull(t, i);
            if (trace)
                recordSplit(*trace, lapDist, nowMs);
        }
        if (position > 0)
            t.raceOrder.set(position, i);
    }
    Q_ASSERT(c.p == data + kTrackLenOffset);

    // Rounds to the nearest thousandth, unlike timeRule, which cuts: 3.14159 becomes 3.142.
    t.trackLen = std::floor(c.f32() * 1000.0 + 0.5) * 0.001;
    t.fWing = c.u8();
    t.rWing = c.u8();
    t.DPad = c.u8();

    // Read after the loop, so lap, sector and position come from this packet's car entries.
    const ParticipantEntry& player = t.cars[carId];
    // A track length of 0 gives 0 instead of a division by zero; 1250 of 5000 gives 0.25.
    t.lapProgress = t.trackLen > 0 ? player.lapDist / t.trackLen : 0;
    t.lap = player.lap;
    t.sector = player.sector;
    t.pos = player.rp;
}

// A new trace for the name of car slot when kMaxTraces are held: drops the traces of
// drivers no longer in the field first. At most 64 names are, fewer than the bound, so this
// always makes room; and as only names not in cars go, the traces already taken for this
// packet stay valid.
SplitTrace* dataProcessorRawStruct::traceForFull(TelemetryRecord& t, int slot)
{
    // The reference stays valid through removeIf, which changes only the splits and not the car
    // entries.
    const QByteArray& name = t.cars[slot].name;
    // removeIf also forgets the slot memo, so no slot keeps a pointer to an erased trace; the
    // slots fill again as their names are asked for.
    t.splits.removeIf([&t](const QByteArray& key, const SplitTrace&) {
        for (const ParticipantEntry& car : t.cars)
            if (car.name == key)
                return false;
        return true;
    });
    return t.splits.obtainForSlot(slot, name);
}

void dataProcessorRawStruct::assignName(QByteArray& target, const uchar* field) const
{
    // No terminator is written; n carries the length. At most 64 bytes are used, since a leading
    // '?' takes the place of field[0].
    char text[kNameLength + 1];
    int n = 0;
    int k = 0;
    // lastGameState is still that of the packet before. Outside the front end a zero first byte
    // becomes '?' and reading goes on after it, so 00 'b' 'o' 'b' 00 gives "?bob"; in the front
    // end the same field gives an empty name.
    if (field[0] == 0 && lastGameState != GAME_FRONT_END) {
        text[n++] = '?';
        k = 1;
    }
    const bool ascii = options_.useAsciiStrings;
    bool high = false;
    // A name that fills all 64 bytes needs no zero at its end.
    for (; k < kNameLength && field[k] != 0; ++k) {
        // Remembers whether any byte lies outside ASCII, so that plain names skip the conversion
        // below.
        high = high || field[k] > 127;
        text[n++] = (ascii && field[k] > 127) ? '.' : char(field[k]);
    }
    QByteArrayView name(text, n);
    // Declared outside the block below because name becomes a view of its bytes and is used after
    // that block.
    QByteArray converted;
    if (high && !ascii) {
        // Some game builds send single-byte names; a field cut at its end may split the
        // last character of a UTF-8 name.
        converted = names::rawNameText(name, k == kNameLength);
        name = converted;
    }
    // An unchanged name keeps its buffer. SplitTraces::obtainForSlot compares data pointers first,
    // so rewriting equal text would cost it that shortcut in later packets.
    if (QByteArrayView(target) != name)
        target = name.toByteArray();
}

void dataProcessorRawStruct::decodeParticipantStrings(const uchar* data, TelemetryRecord& t) const
{
    assignName(t.carName, data + 3);
    // The optional has to hold a value before assignName can write to it, and from here on it does
    // so even for an empty class.
    if (!t.carClass)
        t.carClass.emplace();
    // The car name fills bytes 3..66 and the class 67..130. The 128 bytes up to the first driver
    // name at 259 are not read.
    assignName(*t.carClass, data + 67);
    for (int i = 1; i <= 16; ++i)
        assignName(t.cars[i].name, data + 259 + kNameLength * (i - 1));
}

void dataProcessorRawStruct::decodeAdditionalStrings(const uchar* data, TelemetryRecord& t) const
{
    // Counts the cars before this block: 16 fills cars 17..32. The largest value taken is
    // MAX_PLAYERS - 16, which ends exactly at the last entry; a larger one changes no name.
    const int offset = data[3];
    if (offset > MAX_PLAYERS - 16)
        return;
    for (int k = 1; k <= 16; ++k)
        assignName(t.cars[offset + k].name, data + 4 + kNameLength * (k - 1));
}

bool dataProcessorRawStruct::applyStateChange(TelemetryRecord& t, bool telemetryPacket)
{
    // Only a state the game sent counts: leaving the front end is a telemetry packet's news.
    const double seen = seenGameState_;
    // seen keeps the earlier state for the test further down. String packets leave seenGameState_
    // alone, because they carry no game state.
    if (telemetryPacket)
        seenGameState_ = t.gameState;
    // find() gives null for an index that is not a whole number within the table, and car 1 then
    // stands in.
    const ParticipantEntry* viewed = t.cars.find(t.carID);
    const int participant = (viewed && t.carID <= CONSOLE_PARTICIPANTS_MAX) ? int(t.carID) : 1;
    const double lap = t.cars[participant].lap;
    if (t.gameState == lastGameState && t.sessionState == lastSessionState
        && t.raceState == lastRaceState && lap == lastCurrentLap && participant == lastParticipant)
        return false;
    // The names belong to the session before. While they are empty the car loop records no splits,
    // until string packets bring new ones.
    if (telemetryPacket && t.gameState != GAME_FRONT_END && seen == GAME_FRONT_END) {
        plat::log(QStringLiteral("dataProcessorRawStruct, resetting string data for new session."));
        for (int i = 1; i <= CONSOLE_PARTICIPANTS_MAX; ++i)
            t.cars[i].name.clear();
    }
    // These values are more than a change detector: assignName and the button rule read the game
    // state, and processSystemEvent reads the session state.
    lastGameState = t.gameState;
    lastSessionState = t.sessionState;
    lastRaceState = t.raceState;
    lastCurrentLap = lap;
    lastParticipant = participant;
    return true;
}

void dataProcessorRawStruct::processSystemEvent(QStringView type, TelemetryRecord& telemetry,
                                                qint64 nowMs)
{
    if (type == u"applicationSuspend") {
        suspendTime = nowMs;
    } else if (type == u"applicationResume") {
        // suspendTime is above 0 only after a suspend, so a resume on its own discards nothing.
        // The session tested is the one from the last decoded packet.
        if (suspendTime > 0 && lastSessionState == SESSION_RACE) {
            plat::log(QStringLiteral("dpraw:processSystemEvent - resetting splits after suspend/resume"));
            // Replaces the whole store, which also drops the slot pointers into the old traces.
            telemetry.splits = SplitTraces{};
        }
        // Makes a second resume without a new suspend do nothing.
        suspendTime = 0;
    }
}

void dataProcessorRawStruct::logDrop(const QString& line, qint64 nowMs)
{
    // Drops at 0, 1000 and 6000 ms log the first, count the second, and then log "1 more" followed
    // by the third. If the clock has gone back, the line is logged at once instead of being held
    // until the old time is reached again.
    if (droppedBefore_ && nowMs >= lastDropLogMs_ && nowMs - lastDropLogMs_ < kDropLogIntervalMs) {
        ++dropsNotLogged_;
        return;
    }
    // The held-back count is written before the new line, so the log keeps the order in which the
    // drops came.
    if (dropsNotLogged_ > 0)
        plat::log(QStringLiteral("[DP] %1 more datagrams dropped").arg(dropsNotLogged_));
    plat::log(line);
    droppedBefore_ = true;
    lastDropLogMs_ = nowMs;
    dropsNotLogged_ = 0;
}
