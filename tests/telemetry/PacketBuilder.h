/*
 * Builds each packet as a zero-filled byte array of fixed length, into which setters write fields
 * at fixed offsets. The Packet base does the raw writing, the three derived kinds add named
 * setters, and Participant writes through to the Telemetry it came from. Setters for fields that
 * share a byte read it back and replace just their own bits, so they combine in any order.
 * Whole-byte setters such as rsFlags() and sectXZ() wipe those bits and have to come first.
 * racePacket() and raceStream() combine the setters into complete test data.
 */
#pragma once
// Builds Direct Mode datagrams for tests and benchmarks: a zeroed packet of each type with
// typed setters named after the fields they carry, written at the wire's offsets.
//   QByteArray p = pkt::Telemetry().gameState(2).sessionState(5).throttle(255);
//   pkt::Telemetry t; t.participant(3).racePosition(1).lapDist(120);
#include <QByteArray>
#include <vector>
#include <QtGlobal>
#include <bit>

namespace pkt {

// Unscoped on purpose of use: the enumerators are added to offsets as plain integers, so
// tyreTemp(RL) writes byte 276 + 2 = 278.
enum Corner { FL = 0, FR = 1, RL = 2, RR = 3 };

constexpr int kTelemetryLength = 1367;
// Equals the end of the last name field: 259 + 16 * 64 = 1283.
constexpr int kParticipantStringsLength = 1283;
// A four-byte head and sixteen names: 4 + 16 * 64 = 1028.
constexpr int kAdditionalStringsLength = 1028;
// 56 records of 16 bytes follow from here and end at 464 + 896 = 1360, where the track length
// starts.
constexpr int kParticipantsOffset = 464;
constexpr int kNameLength = 64;

// Raw little-endian writers shared by the three packet kinds; setters return the packet so
// that they chain.
template <class Self> class Packet {
public:
    // The other writers end up here. The offset must lie inside the fixed length. Writing detaches
    // the byte array, so a QByteArray taken from the packet earlier keeps its old content, and one
    // packet can be sent, changed and sent again.
    Self& u8(int offset, quint8 v)
    {
        bytes_[offset] = char(v);
        return self();
    }
    Self& s8(int offset, qint8 v) { return u8(offset, quint8(v)); }
    // Low byte first: 0x1234 is stored as 34 12, whatever the byte order of the host.
    Self& u16(int offset, quint16 v)
    {
        u8(offset, quint8(v & 0xFF));
        return u8(offset + 1, quint8(v >> 8));
    }
    // The cast keeps the two's complement bits, so -2 is stored as FE FF.
    Self& s16(int offset, qint16 v) { return u16(offset, quint16(v)); }
    // Takes the bits as they are, so tests can store patterns that are awkward to pass as a float,
    // such as infinities.
    Self& bits32(int offset, quint32 v)
    {
        for (int k = 0; k < 4; ++k)
            u8(offset + k, quint8(v >> (8 * k)));
        return self();
    }
    Self& f32(int offset, float v) { return bits32(offset, std::bit_cast<quint32>(v)); }
    // A 64-byte name field: the bytes given (at most 64), zeros after them.
    Self& nameField(int offset, const QByteArray& text)
    {
        // Walks the whole field and not just the text, so a shorter name written over a longer one
        // leaves no tail. A text of 64 bytes fills the field with no zero at its end, and longer
        // text is cut.
        for (int k = 0; k < kNameLength; ++k)
            u8(offset + k, k < text.size() ? quint8(text[k]) : 0);
        return self();
    }
    // Unsigned, so that masking and shifting are not disturbed by sign extension of a char.
    quint8 byteAt(int offset) const { return quint8(bytes_[offset]); }

    Self& buildVersion(quint16 v) { return u16(0, v); }
    // Bits 0-1 of byte 2; 3 is no known kind.
    Self& packetType(int type) { return u8(2, quint8((byteAt(2) & 0xFC) | (type & 0x03))); }
    // Six bits above the type, which stays as it is: sequence 5 on a type 1 packet gives byte
    // 0x15, and 64 wraps to 0.
    Self& sequence(int n) { return u8(2, quint8((byteAt(2) & 0x03) | ((n & 0x3F) << 2))); }

    // The reference lasts only as long as the packet; the conversion below yields a QByteArray
    // that can outlive it.
    const QByteArray& bytes() const { return bytes_; }
    operator QByteArray() const { return bytes_; }
    // Returns a shortened copy and leaves the packet alone; a length beyond the end gives all of
    // it.
    QByteArray truncated(int length) const { return bytes_.left(length); }
    // Returns a copy with extra filler bytes at the end; the packet keeps its fixed length.
    QByteArray extended(int extra, char fill = '\x5a') const
    {
        return bytes_ + QByteArray(extra, fill);
    }

protected:
    // The zero fill has to come before packetType(), which reads byte 2 back to keep the sequence
    // bits.
    Packet(int length, int type) : bytes_(length, '\0') { packetType(type); }
    // The cast holds because each packet kind derives from Packet of itself; it is what lets a raw
    // writer such as u8() be followed by a setter of the derived class.
    Self& self() { return static_cast<Self&>(*this); }
    QByteArray bytes_;
};

// Participant needs the name for its reference, and Telemetry in turn returns a Participant by
// value.
class Telemetry;

// One of the 56 participant records of a telemetry packet.
class Participant {
public:
    // Car 1 starts at byte 464, car 3 at 496 and car 56 at 1344. The index is not checked and must
    // be 1 to 56; 57 would land on the track length.
    Participant(Telemetry& p, int index) : p_(p), base_(kParticipantsOffset + 16 * (index - 1)) {}
    Participant& worldX(qint16 v);
    Participant& worldY(qint16 v);
    Participant& worldZ(qint16 v);
    Participant& lapDist(quint16 v);
    Participant& racePosition(int v); // bits 0-6 of byte 8
    Participant& active(bool on);     // bit 7 of byte 8
    Participant& lapsCompleted(int v);
    Participant& lapInvalidated(bool on);
    Participant& currentLap(quint8 v);
    Participant& sector(int v);        // bits 0-2 of byte 11
    Participant& sameClass(bool on);   // bit 3
    Participant& extraXBit(bool on);   // bit 5: +1 on x
    Participant& extraZBit(bool on);   // bit 7: +1 on z
    // Replaces the sector, the class bit and both extra bits at once, so call it before their own
    // setters.
    Participant& sectXZ(quint8 v);     // the whole of byte 11
    Participant& lastSectorTime(float v);

private:
    // The offset counts from the start of this record, unlike the packet offsets that Telemetry's
    // setters use.
    Participant& flag(int offset, int bitNo, bool on);
    // A reference, so a Participant must not be used after its packet is gone.
    Telemetry& p_;
    int base_;
};

// Telemetry packet (type 0), 1367 bytes.
class Telemetry : public Packet<Telemetry> {
public:
    Telemetry() : Packet(kTelemetryLength, 0) {}

    // Shares byte 3 with sessionState(), which has the high half: game state 2 and session state 5
    // give 0x52.
    Telemetry& gameState(int v) { return u8(3, quint8((byteAt(3) & 0xF0) | (v & 0x0F))); }
    Telemetry& sessionState(int v) { return u8(3, quint8((byteAt(3) & 0x0F) | ((v & 0x0F) << 4))); }
    Telemetry& viewedParticipantIndex(qint8 v) { return s8(4, v); } // car id - 1
    Telemetry& numParticipants(qint8 v) { return s8(5, v); }
    Telemetry& throttle(quint8 v) { return u8(6, v); }
    Telemetry& brake(quint8 v) { return u8(7, v); }
    Telemetry& steering(qint8 v) { return s8(8, v); }
    Telemetry& clutch(quint8 v) { return u8(9, v); }
    // Occupies bits 0-2 of byte 10, next to the lap-invalidated bit 3 and the boost bit 5, and
    // leaves those alone.
    Telemetry& raceState(int v) { return u8(10, quint8((byteAt(10) & 0xF8) | (v & 0x07))); }
    Telemetry& lapInvalidated(bool on) { return bitAt(10, 3, on); }
    Telemetry& boostActive(bool on) { return bitAt(10, 5, on); }
    // Sets all of byte 10, including what raceState(), lapInvalidated() and boostActive() wrote
    // before.
    Telemetry& rsFlags(quint8 v) { return u8(10, v); }
    Telemetry& numLaps(quint8 v) { return u8(11, v); }

    Telemetry& sbLapTime(float v) { return f32(12, v); }
    Telemetry& lastLap(float v) { return f32(16, v); }
    Telemetry& curTime(float v) { return f32(20, v); }
    Telemetry& deltaAhead(float v) { return f32(24, v); }
    Telemetry& deltaBehind(float v) { return f32(28, v); }
    Telemetry& curSplit(float v) { return f32(32, v); }
    Telemetry& timeLeft(float v) { return f32(36, v); }
    Telemetry& pbLapTime(float v) { return f32(40, v); }
    Telemetry& worldLapTime(float v) { return f32(44, v); }
    Telemetry& curS1(float v) { return f32(48, v); }
    Telemetry& curS2(float v) { return f32(52, v); }
    Telemetry& curS3(float v) { return f32(56, v); }
    Telemetry& sbS1Time(float v) { return f32(60, v); }
    Telemetry& sbS2Time(float v) { return f32(64, v); }
    Telemetry& sbS3Time(float v) { return f32(68, v); }
    Telemetry& pbS1Time(float v) { return f32(72, v); }
    Telemetry& pbS2Time(float v) { return f32(76, v); }
    Telemetry& pbS3Time(float v) { return f32(80, v); }
    Telemetry& worldS1Time(float v) { return f32(84, v); }
    Telemetry& worldS2Time(float v) { return f32(88, v); }
    Telemetry& worldS3Time(float v) { return f32(92, v); }

    Telemetry& joyPad(quint16 v) { return u16(96, v); }
    // Low half of byte 98, with flagReason() in the high half; values above 15 lose their upper
    // bits.
    Telemetry& flag(int v) { return u8(98, quint8((byteAt(98) & 0xF0) | (v & 0x0F))); }
    Telemetry& flagReason(int v) { return u8(98, quint8((byteAt(98) & 0x0F) | ((v & 0x0F) << 4))); }
    Telemetry& pitMode(int v) { return u8(99, quint8((byteAt(99) & 0xF0) | (v & 0x0F))); }
    Telemetry& pitSchedule(int v) { return u8(99, quint8((byteAt(99) & 0x0F) | ((v & 0x0F) << 4))); }
    Telemetry& oilTemp(qint16 v) { return s16(100, v); }
    Telemetry& oilKPA(quint16 v) { return u16(102, v); }
    Telemetry& waterTemp(qint16 v) { return s16(104, v); }
    Telemetry& waterKPA(quint16 v) { return u16(106, v); }
    Telemetry& fuelKPA(quint16 v) { return u16(108, v); }
    Telemetry& carFlags(quint8 v) { return u8(110, v); }
    Telemetry& fuelCap(quint8 v) { return u8(111, v); }
    Telemetry& fuelLevel(float fraction) { return f32(116, fraction); }
    Telemetry& speed(float metresPerSecond) { return f32(120, metresPerSecond); }
    Telemetry& rpm(quint16 v) { return u16(124, v); }
    Telemetry& maxRPM(quint16 v) { return u16(126, v); }
    // Low half of byte 128, with numGears() in the high half: gear 4 of 6 gives 0x64.
    Telemetry& gear(int nibble) { return u8(128, quint8((byteAt(128) & 0xF0) | (nibble & 0x0F))); }
    Telemetry& numGears(int nibble) { return u8(128, quint8((byteAt(128) & 0x0F) | ((nibble & 0x0F) << 4))); }
    Telemetry& boostAmount(quint8 v) { return u8(129, v); }
    Telemetry& crashState(quint8 v) { return u8(131, v); }
    Telemetry& odometerKM(float v) { return f32(132, v); }
    Telemetry& orientation(float v) { return f32(140, v); }
    // Four bytes per corner, so FL is at 244 and RR at 256.
    Telemetry& wheelRotation(Corner c, float v) { return f32(244 + 4 * c, v); }
    Telemetry& wheelRotationBits(Corner c, quint32 bits) { return bits32(244 + 4 * c, bits); }
    Telemetry& tyreTemp(Corner c, quint8 v) { return u8(276 + c, v); }
    Telemetry& tyreGrip(Corner c, quint8 v) { return u8(280 + c, v); }
    Telemetry& tyreWear(Corner c, quint8 v) { return u8(316 + c, v); }
    Telemetry& brakeDamage(Corner c, quint8 v) { return u8(320 + c, v); }
    Telemetry& suspensionDamage(Corner c, quint8 v) { return u8(324 + c, v); }
    // Two bytes per corner, so RL is at 332.
    Telemetry& brakeTemp(Corner c, qint16 v) { return s16(328 + 2 * c, v); }
    Telemetry& rideHeight(Corner c, float v) { return f32(392 + 4 * c, v); }
    Telemetry& tyreKPA(Corner c, quint16 v) { return u16(440 + 2 * c, v); }
    Telemetry& torque(float v) { return f32(452, v); }
    Telemetry& aeroDamage(quint8 v) { return u8(456, v); }
    Telemetry& engineDamage(quint8 v) { return u8(457, v); }
    Telemetry& ambientTemp(qint8 v) { return s8(458, v); }
    Telemetry& trackTemp(qint8 v) { return s8(459, v); }
    Telemetry& trackLength(float metres) { return f32(1360, metres); }
    Telemetry& frontWing(quint8 v) { return u8(1364, v); }
    Telemetry& rearWing(quint8 v) { return u8(1365, v); }
    Telemetry& dPad(quint8 v) { return u8(1366, v); }

    // Car i = 1..56.
    Participant participant(int i) { return Participant(*this, i); }

    // The byte offsets of the f32 fields, for tests that write raw bit patterns.
    static constexpr int kTimeLeftOffset = 36;
    static constexpr int kSpeedOffset = 120;
    static constexpr int kTrackLengthOffset = 1360;

    // Changes one bit and keeps the other seven; bit 3 has the mask 0x08. Public because
    // Participant::flag() calls it from outside the class.
    Telemetry& bitAt(int offset, int bitNo, bool on)
    {
        const quint8 mask = quint8(1u << bitNo);
        return u8(offset, on ? quint8(byteAt(offset) | mask) : quint8(byteAt(offset) & ~mask));
    }
};

// These bodies call members of Telemetry, so they can stand only after its definition.
inline Participant& Participant::worldX(qint16 v) { p_.s16(base_ + 0, v); return *this; }
inline Participant& Participant::worldY(qint16 v) { p_.s16(base_ + 2, v); return *this; }
inline Participant& Participant::worldZ(qint16 v) { p_.s16(base_ + 4, v); return *this; }
inline Participant& Participant::lapDist(quint16 v) { p_.u16(base_ + 6, v); return *this; }
inline Participant& Participant::racePosition(int v)
{
    // Keeps bit 7, so active() may come before or after: position 3 of an active car is 0x83.
    p_.u8(base_ + 8, quint8((p_.byteAt(base_ + 8) & 0x80) | (v & 0x7F)));
    return *this;
}
inline Participant& Participant::active(bool on) { return flag(8, 7, on); }
inline Participant& Participant::lapsCompleted(int v)
{
    // Keeps bit 7, which lapInvalidated() owns; the count is cut to 0-127.
    p_.u8(base_ + 9, quint8((p_.byteAt(base_ + 9) & 0x80) | (v & 0x7F)));
    return *this;
}
inline Participant& Participant::lapInvalidated(bool on) { return flag(9, 7, on); }
inline Participant& Participant::currentLap(quint8 v) { p_.u8(base_ + 10, v); return *this; }
inline Participant& Participant::sector(int v)
{
    // Keeps bits 3-7, where the class bit and the extra position bits live.
    p_.u8(base_ + 11, quint8((p_.byteAt(base_ + 11) & 0xF8) | (v & 0x07)));
    return *this;
}
inline Participant& Participant::sameClass(bool on) { return flag(11, 3, on); }
inline Participant& Participant::extraXBit(bool on) { return flag(11, 5, on); }
inline Participant& Participant::extraZBit(bool on) { return flag(11, 7, on); }
inline Participant& Participant::sectXZ(quint8 v) { p_.u8(base_ + 11, v); return *this; }
inline Participant& Participant::lastSectorTime(float v) { p_.f32(base_ + 12, v); return *this; }
inline Participant& Participant::flag(int offset, int bitNo, bool on)
{
    // Turns the record offset into a packet offset: active() on car 3 changes bit 7 of byte 496 +
    // 8 = 504.
    p_.bitAt(base_ + offset, bitNo, on);
    return *this;
}

// Participant strings packet (type 1), 1283 bytes: car name and class, names of cars 1-16.
class ParticipantStrings : public Packet<ParticipantStrings> {
public:
    ParticipantStrings() : Packet(kParticipantStringsLength, 1) {}
    ParticipantStrings& carName(const QByteArray& v) { return nameField(3, v); }
    ParticipantStrings& carClass(const QByteArray& v) { return nameField(67, v); }
    // Car i = 1..16.
    ParticipantStrings& name(int i, const QByteArray& v) { return nameField(nameOffset(i), v); }
    // Name 1 starts at 259 and name 16 at 1219, so the last one ends exactly at the end of the
    // packet.
    static constexpr int nameOffset(int i) { return 259 + kNameLength * (i - 1); }
};

// Additional participant strings packet (type 2), 1028 bytes: names of cars offset+1..+16.
class AdditionalStrings : public Packet<AdditionalStrings> {
public:
    AdditionalStrings() : Packet(kAdditionalStringsLength, 2) {}
    AdditionalStrings& offset(quint8 v) { return u8(3, v); }
    // The k-th name, k = 1..16, naming car offset + k.
    AdditionalStrings& name(int k, const QByteArray& v) { return nameField(nameOffset(k), v); }
    // Name 1 starts at 4 and name 16 at 964; the byte before the first name holds the offset.
    static constexpr int nameOffset(int k) { return 4 + kNameLength * (k - 1); }
};

// A race under way: playing, race session, racing, `cars` participants (at most 56), car i
// in position i at metre baseMetre + 7 * i on lap 2, with a lap length of 5782.521 m.
inline Telemetry racePacket(int cars, int baseMetre)
{
    // The viewed index is left at zero, which stands for car 1. Fields not set here are zero as
    // well.
    Telemetry p;
    p.gameState(2).sessionState(5).raceState(2).numParticipants(qint8(cars)).numLaps(10);
    p.speed(55.5f).rpm(7200).maxRPM(8500).gear(4).numGears(6).throttle(230).fuelCap(80);
    p.fuelLevel(0.4f).curTime(48.25f).lastLap(101.5f).trackLength(5782.521f);
    // Each pass writes one 16-byte record, so more than 56 cars would run past the record area.
    // With baseMetre 100, car 3 is third at metre 121, with x 103 and z -3. The metre is stored in
    // 16 unsigned bits, so baseMetre + 7 must not be negative.
    for (int i = 1; i <= cars; ++i)
        p.participant(i).racePosition(i).active(true).lapDist(quint16(baseMetre + 7 * i))
            .currentLap(2).lapsCompleted(1).sector(1).worldX(qint16(100 + i)).worldZ(qint16(-i))
            .lastSectorTime(30.5f + i);
    return p;
}

// A stream of race packets: 56 cars lapping the 5782 m track, 1 to 3 metres on per packet, so
// every packet moves every car to a new metre and laps roll over now and then; speed and
// revs change with n, and `each` may add more per packet.
template <class Each>
std::vector<QByteArray> raceStream(int packets, Each each)
{
    std::vector<QByteArray> out;
    // Indexed by car number from 1; entry 0 is unused.
    int dist[57];
    // Starts the cars 97 metres apart, from metre 98 to 5433, so that all begin within one lap.
    for (int i = 1; i <= 56; ++i)
        dist[i] = 1 + 97 * i;
    for (int n = 0; n < packets; ++n) {
        // Built afresh each time, so changes made by `each` do not carry over to the next packet.
        // Only the distances persist, in dist, and they replace the ones set here.
        Telemetry p = racePacket(56, 0);
        for (int i = 1; i <= 56; ++i) {
            // The step depends on the packet and the car: in packet 0, car 1 moves 2 metres, from
            // 98 to 100, and car 2 moves 3.
            dist[i] += 1 + (n + i) % 3;
            // Keeps the distance in 1 to 5782: metre 5784 becomes 2. A step is at most 3, so one
            // subtraction is enough.
            if (dist[i] > 5782)
                dist[i] -= 5782;
            p.participant(i).lapDist(quint16(dist[i]));
        }
        // Speed climbs from 40 to 89 and starts over every 50 packets; revs run from 6000 to 7999
        // and repeat every 2000.
        p.speed(40.0f + float(n % 50)).rpm(quint16(6000 + n % 2000));
        // Called last, so that it can override any field set above.
        each(p, n);
        out.push_back(p);
    }
    return out;
}

// Names "Driver <i>" for cars 1..16 of a participant strings packet.
inline ParticipantStrings driverNames()
{
    ParticipantStrings s;
    s.carName("Formula Test").carClass("Open Wheel");
    for (int i = 1; i <= 16; ++i)
        s.name(i, "Driver " + QByteArray::number(i));
    return s;
}

// Names "Driver <i>" for cars offset+1..offset+16.
inline AdditionalStrings driverNames(int offset)
{
    AdditionalStrings a;
    // The packet stores only the low eight bits while the names below use the full number, so the
    // offset must be 0 to 255 for the two to agree.
    a.offset(quint8(offset));
    // With offset 16 the fields hold "Driver 17" to "Driver 32".
    for (int k = 1; k <= 16; ++k)
        a.name(k, "Driver " + QByteArray::number(offset + k));
    return a;
}

} // namespace pkt
