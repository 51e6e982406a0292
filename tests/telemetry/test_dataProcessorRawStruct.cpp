// Direct Mode decoder: conversions, length rules, state changes, names and split traces.
#include "telemetry/dataProcessorRawStruct.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/PacketBuilder.h"

#include <QTest>
#include <array>
#include <algorithm>
#include <cmath>
#include <functional>

using Build = std::function<void(pkt::Telemetry&)>;
// Lets a std::function travel through QTest::addColumn and QFETCH, so that a data row can carry
// the code that builds its packet.
Q_DECLARE_METATYPE(Build)

namespace {

// Log lines written while it lives.
struct Logs {
    // Qt takes a plain function pointer as message handler, so the lambda cannot capture and
    // reaches the object through the static pointer. Only one Logs may live at a time: a second
    // would take over the pointer, and the first one destroyed would clear it for both.
    Logs()
    {
        self = this;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            self->lines << m;
        });
    }
    ~Logs()
    {
        // The handler goes first. With the pointer cleared before it, a message in between would
        // be written through null. Passing nullptr brings back Qt's default handler.
        qInstallMessageHandler(nullptr);
        self = nullptr;
    }
    inline static Logs* self = nullptr;
    QStringList lines;
};

// Reads one double or bool field by its name, so that data rows can name the field they check. An
// unknown name, or one of a text field, ends the run with that name in the message instead of
// giving back a NaN.
double numberField(const TelemetryRecord& t, const QString& name)
{
    double out = std::nan("");
    bool found = false;
    visitTelemetryFields(t, [&](const char* n, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, double> || std::is_same_v<V, bool>) {
            if (name == QLatin1String(n)) {
                out = double(v);
                found = true;
            }
        }
    });
    if (!found)
        qFatal("no number field %s", qPrintable(name));
    return out;
}

// A decoder with its record, and the app clock it is handed.
struct Rig {
    dataProcessorRawStruct dp;
    TelemetryRecord t;
    // Milliseconds, moved by hand in the tests. Nothing here waits for real time, so rate limits
    // and split times come out the same in every run.
    qint64 now = 1000;
    // The options are given in the order km/h, Fahrenheit, ASCII-only strings, buttons disabled in
    // menus. Left out, they mean km/h, Celsius, raw strings and buttons enabled.
    Rig(DecoderOptions o = {})
    {
        initTelemetry(t);
        dp.setOptions(o);
    }
    // Decodes into the same record each time, so what one packet leaves in the record and in the
    // decoder is the starting point of the next.
    DecodeResult feed(const QByteArray& bytes) { return dp.processStruct(bytes, t, now); }
};

// A race under way: game playing, race session, racing, `cars` participants named
// "Car<i>" (named in the front end so the names survive).
struct Race : Rig {
    int count;
    // The strings packet goes first: names that come before any telemetry packet are kept when the
    // first one reports a game already being played. The telemetry packet then sets the states
    // that split traces need, but has no lap distances, so a new Race starts without traces.
    explicit Race(int cars = 4) : count(cars)
    {
        pkt::ParticipantStrings s;
        // One strings packet holds sixteen names, so in a larger field the cars from 17 on stay
        // nameless and get no trace.
        for (int i = 1; i <= qMin(cars, 16); ++i)
            s.name(i, "Car" + QByteArray::number(i));
        feed(s);
        feed(packet());
        // Written straight into the record as well, so the trace tests do not depend on how the
        // decoder treated the names on the change of game state.
        for (int i = 1; i <= qMin(cars, 16); ++i)
            t.cars[i].name = "Car" + QByteArray::number(i);
    }
    // The base packet: car i runs in position i, with no lap distance set. A test adds a distance
    // only to the cars it wants traced.
    pkt::Telemetry packet() const
    {
        pkt::Telemetry p;
        p.gameState(GAME_INGAME_PLAYING).sessionState(SESSION_RACE).raceState(RACESTATE_RACING);
        p.numParticipants(qint8(count));
        for (int i = 1; i <= count; ++i)
            p.participant(i).racePosition(i).active(true);
        return p;
    }
    // Car 1 seen at metre m at time ms.
    void at(int m, qint64 ms)
    {
        // The clock has to be set before the packet is fed, since feed() hands it to the decoder
        // as the time of this metre.
        now = ms;
        auto p = packet();
        p.participant(1).lapDist(quint16(m));
        feed(p);
    }
    // Null when no trace has that name. The pointer leads into the record, so fetch it again after
    // feeding packets that may add or clear traces.
    const SplitTrace* trace(const QByteArray& name = "Car1") const { return t.splits.find(name); }
};

// Both ends belong to the range. A range that is only partly filled fails here and in nonePresent
// too, so neither function can stand in for the negation of the other.
bool allPresent(const SplitMap& s, int from, int to)
{
    for (int m = from; m <= to; ++m)
        if (!s.contains(m))
            return false;
    return true;
}

// Both ends belong to the range, and an empty one (from greater than to) gives true, as in
// allPresent.
bool nonePresent(const SplitMap& s, int from, int to)
{
    for (int m = from; m <= to; ++m)
        if (s.contains(m))
            return false;
    return true;
}

// The longest length that must still be refused, for testing the exact limit.
QByteArray tooShort(const QByteArray& full) { return full.left(full.size() - 1); }

// Every field of two records side by side, as "name=value" texts, the cars and the race
// order included: a field written from the wrong offset shows by its name.
QStringList fieldTexts(const TelemetryRecord& t)
{
    QStringList out;
    auto text = [&out](const QString& where, const char* n, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // Seventeen significant digits tell any two different doubles apart, so equal texts mean
        // equal values. The last branch is left for std::optional<bool>, which has three states:
        // none, true and false.
        QString value;
        if constexpr (std::is_same_v<V, double>)
            value = QString::number(v, 'g', 17);
        else if constexpr (std::is_same_v<V, bool>)
            value = v ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_same_v<V, QByteArray>)
            value = QString::fromUtf8(v);
        else if constexpr (std::is_same_v<V, std::optional<QByteArray>>)
            value = v ? QString::fromUtf8(*v) : QStringLiteral("(none)");
        else
            value = !v ? QStringLiteral("(none)") : *v ? QStringLiteral("true") : QStringLiteral("false");
        out << where + QLatin1String(n) + u'=' + value;
    };
    visitTelemetryFields(t, [&](const char* n, const auto& v) { text(QString(), n, v); });
    for (int i = 1; i <= MAX_PLAYERS; ++i)
        visitParticipantFields(t.cars[i], [&](const char* n, const auto& v) {
            // The index in the prefix tells the cars apart: a wrong value in car 3 shows as
            // "cars[3].lapDist=...".
            text(QStringLiteral("cars[%1].").arg(i), n, v);
        });
    // One line for each stored position, so the length of the list depends on the record. A
    // position stored with car 0 is listed, an absent one is not.
    t.raceOrder.forEach([&](int p, int c) { out << QStringLiteral("raceOrder[%1]=%2").arg(p).arg(c); });
    // Only the number of traces is compared, not what they hold; the split tests look at the
    // contents.
    out << QStringLiteral("splits=%1").arg(t.splits.size());
    return out;
}

// The fields that differ, with both values; empty when the records match field by field.
QStringList fieldDifferences(const TelemetryRecord& got, const TelemetryRecord& want)
{
    // The lists are compared line by line. One missing race order entry therefore shifts all the
    // lines after it, and they are reported as well; the first difference is the one to look at.
    const QStringList g = fieldTexts(got), w = fieldTexts(want);
    QStringList out;
    for (qsizetype k = 0; k < qMax(g.size(), w.size()); ++k) {
        // QStringList::value gives an empty text past the end, so the lines by which one list is
        // longer are reported too.
        const QString a = g.value(k), b = w.value(k);
        if (a != b)
            out << QStringLiteral("got %1, want %2").arg(a, b);
    }
    return out;
}

// Cuts a time down to whole milliseconds, 83.4569 to 83.456. It multiplies by 0.001 because the
// results are compared to seventeen digits, and dividing by 1000 can differ in the last bit.
double ms(float seconds) { return std::floor(double(seconds) * 1000.0) * 0.001; }
// The division is between integers and drops the rest: 200 * 100 / 255 is 78, not 78.43.
double pct(int byte) { return double(byte * 100 / 255); }

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the one without it. Each test builds its own decoder and record, so no state passes from one
// test or row to the next.
class TestDataProcessorRawStruct : public QObject {
    Q_OBJECT
private slots:
    // Each row builds one packet, feeds it to a fresh decoder and names the single field to check.
    // Fields that a row does not set keep what the packet builder starts with.
    void telemetryFields_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<bool>("useKph");
        QTest::addColumn<bool>("useDegF");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        // The two unit flags come last and default to km/h and Celsius, so only the rows about
        // units have to give them.
        auto row = [](const char* tag, Build b, const char* field, double expected,
                      bool kph = true, bool degF = false) {
            QTest::newRow(tag) << b << kph << degF << QString::fromLatin1(field) << expected;
        };
        // Steering is floor(value / 1.27). The floor goes towards minus infinity: -128 gives
        // -100.8 and so -101, -1 gives -0.79 and so -1, while 1 gives 0.79 and so 0.
        row("steering -128", [](auto& p) { p.steering(-128); }, "steering", -101);
        row("steering byte 255 is -1, floored", [](auto& p) { p.steering(-1); }, "steering", -1);
        row("steering 1", [](auto& p) { p.steering(1); }, "steering", 0);
        row("steering 127", [](auto& p) { p.steering(127); }, "steering", 100);
        // Percentages are byte * 100 / 255 with the rest dropped: 3 gives 300 / 255 = 1, 2 gives
        // 200 / 255 = 0, and only 255 reaches 100.
        row("throttle 255", [](auto& p) { p.throttle(255); }, "throttle", 100);
        row("throttle 3", [](auto& p) { p.throttle(3); }, "throttle", 1);
        row("throttle 2", [](auto& p) { p.throttle(2); }, "throttle", 0);
        row("brake 128", [](auto& p) { p.brake(128); }, "brake", 50);
        row("clutch 254", [](auto& p) { p.clutch(254); }, "clutch", 99);
        row("grip 255", [](auto& p) { p.tyreGrip(pkt::RR, 255); }, "rrGrip", 100);
        row("wear 51", [](auto& p) { p.tyreWear(pkt::FL, 51); }, "flWear", 20);
        row("engine damage 3", [](auto& p) { p.engineDamage(3); }, "dmgEngine", 1);

        // The wire counts cars from 0 and the record from 1. The byte is signed, and an index
        // outside 0 to 55 falls back to car 1: 55 is the last good one and gives car 56, while 56
        // and -1 both give 1.
        row("car byte 255 gives 1", [](auto& p) { p.viewedParticipantIndex(-1); }, "carID", 1);
        row("car byte 56 gives 1", [](auto& p) { p.viewedParticipantIndex(56); }, "carID", 1);
        row("car byte 55 gives 56", [](auto& p) { p.viewedParticipantIndex(55); }, "carID", 56);
        row("car byte 127 gives 1", [](auto& p) { p.viewedParticipantIndex(127); }, "carID", 1);
        // The count is cut to 56 at the top, but a negative one is stored as it came. Code that
        // reads numPlayers has to expect -1.
        row("participants 100", [](auto& p) { p.numParticipants(100); }, "numPlayers", 56);
        row("participants -1 kept", [](auto& p) { p.numParticipants(-1); }, "numPlayers", -1);

        // Gear and gear count are four-bit values. 15 means reverse for the gear; for the gear
        // count both 0 and 15 are no usable value and leave the old one, here the default 6.
        row("gear nibble 15 is reverse", [](auto& p) { p.gear(15); }, "gear", -1);
        row("gear 4", [](auto& p) { p.gear(4); }, "gear", 4);
        row("gear count 0 keeps 6", [](auto& p) { p.numGears(0); }, "numGears", 6);
        row("gear count 15 keeps 6", [](auto& p) { p.numGears(15); }, "numGears", 6);
        row("gear count 7", [](auto& p) { p.numGears(7); }, "numGears", 7);
        // The graph is reset only when the gear count or the maximum rpm differs from what the
        // record holds. 7 differs from the default 6, while the 8000 further down equals the
        // default and resets nothing.
        row("gear count 7 resets graph", [](auto& p) { p.numGears(7); }, "bResetGraph", 1);
        row("max rpm 0 keeps 8000", [](auto& p) { p.maxRPM(0); }, "maxRPM", 8000);
        row("max rpm 9500", [](auto& p) { p.maxRPM(9500); }, "maxRPM", 9500);
        row("max rpm 8000 resets nothing", [](auto& p) { p.maxRPM(8000); }, "bResetGraph", 0);

        // Fahrenheit is floor(C * 9 / 5 + 32): 37 gives 98.6 and so 98, -1 gives 30.2 and so 30.
        // At -40 both scales meet, which shows that a negative value keeps its sign.
        row("oil -40 C in F", [](auto& p) { p.oilTemp(-40); }, "oilTemp", -40, true, true);
        row("oil 37 C in F", [](auto& p) { p.oilTemp(37); }, "oilTemp", 98, true, true);
        row("oil 37 C", [](auto& p) { p.oilTemp(37); }, "oilTemp", 37);
        row("water -1 C in F floors", [](auto& p) { p.waterTemp(-1); }, "waterTemp", 30, true, true);
        // The largest 16-bit value gives 59012.6, which no longer fits in 16 bits, so the
        // conversion must not be done in the type of the wire.
        row("water 32767 C in F", [](auto& p) { p.waterTemp(32767); }, "waterTemp", 59012, true, true);
        row("tyre 37 C in F", [](auto& p) { p.tyreTemp(pkt::RL, 37); }, "rlTemp", 98, true, true);
        row("brake -40 C in F", [](auto& p) { p.brakeTemp(pkt::FR, -40); }, "frBrakeTemp", -40, true, true);
        row("ambient -40 C in F", [](auto& p) { p.ambientTemp(-40); }, "tempAmb", -40, true, true);
        row("track 37 C in F", [](auto& p) { p.trackTemp(37); }, "tempTrk", 98, true, true);
        row("track -128 C", [](auto& p) { p.trackTemp(-128); }, "tempTrk", -128);

        // Speed is floored after the conversion: 0.27 * 3.6 = 0.972 gives 0, 0.28 * 3.6 = 1.008
        // gives 1.
        row("speed 0.27 m/s", [](auto& p) { p.speed(0.27f); }, "speed", 0);
        row("speed 0.28 m/s", [](auto& p) { p.speed(0.28f); }, "speed", 1);
        row("speed 10 m/s", [](auto& p) { p.speed(10); }, "speed", 36);
        // The factor for mph is 2.25, so 10 m/s gives 22.5 and is floored to 22.
        row("speed 10 m/s in mph is 2.25x", [](auto& p) { p.speed(10); }, "speed", 22, false);
        // A wheel that does not turn counts as locked only once the floored speed has reached 1; a
        // standing car has no locked wheels.
        row("stopped wheel at 0.27 m/s", [](auto& p) { p.speed(0.27f); }, "FLLock", 0);
        row("stopped wheel at 0.28 m/s", [](auto& p) { p.speed(0.28f); }, "FLLock", 1);
        row("turning wheel", [](auto& p) { p.speed(20).wheelRotation(pkt::FR, 3); }, "FRLock", 0);
        // Bit pattern 1 is the smallest subnormal float. The decoder reads subnormals as zero, so
        // this wheel counts as not turning. Negative zero in the next row does too.
        row("subnormal rotation locks", [](auto& p) { p.speed(20).wheelRotationBits(pkt::RR, 1); },
            "RRLock", 1);
        row("negative zero rotation locks",
            [](auto& p) { p.speed(20).wheelRotationBits(pkt::RL, 0x80000000u); }, "RLLock", 1);
        // The lock follows the speed in the chosen unit, so its threshold moves with it: 0.44 *
        // 2.25 = 0.99 gives speed 0 and no lock, 0.45 * 2.25 = 1.01 gives speed 1 and a lock.
        row("stopped wheel at 0.44 m/s in mph", [](auto& p) { p.speed(0.44f); }, "FLLock", 0, false);
        row("stopped wheel at 0.45 m/s in mph", [](auto& p) { p.speed(0.45f); }, "FLLock", 1, false);

        // 100000 s is the last value taken as a time. The next float, 100000.0078125, already
        // becomes -1, the same value the record starts with.
        row("timeLeft 100000", [](auto& p) { p.timeLeft(100000.0f); }, "timeLeft", 100000);
        row("timeLeft next float above 100000",
            [](auto& p) { p.timeLeft(std::nextafter(100000.0f, 1e9f)); }, "timeLeft", -1);
        row("timeLeft -1", [](auto& p) { p.timeLeft(-1); }, "timeLeft", -1);
        row("lap time floored to the ms", [](auto& p) { p.lastLap(83.4569f); }, "lastLap", 83.456);
        // -0.0005 s is -0.5 ms, and its floor is -1 ms. Cutting towards zero would give 0 here.
        row("negative time floored", [](auto& p) { p.deltaAhead(-0.0005f); }, "deltaAhead", -0.001);
        row("world sector 3", [](auto& p) { p.worldS3Time(31.25f); }, "worldS3Time", 31.25);

        // The wire's float32, seen through a field stored as decoded.
        row("float +0", [](auto& p) { p.bits32(132, 0x00000000u); }, "odometerKM", 0);
        row("float -0", [](auto& p) { p.bits32(132, 0x80000000u); }, "odometerKM", 0);
        // Subnormals of either sign are read as 0, not as their tiny value.
        row("float smallest subnormal", [](auto& p) { p.bits32(132, 0x00000001u); }, "odometerKM", 0);
        row("float largest subnormal", [](auto& p) { p.bits32(132, 0x807FFFFFu); }, "odometerKM", 0);
        row("float 1", [](auto& p) { p.bits32(132, 0x3F800000u); }, "odometerKM", 1);
        row("float -2.5", [](auto& p) { p.bits32(132, 0xC0200000u); }, "odometerKM", -2.5);
        // 2^-126 is the smallest float that is kept. The comparison is relative, so a result of 0
        // would fail here.
        row("float smallest normal", [](auto& p) { p.bits32(132, 0x00800000u); }, "odometerKM",
            std::ldexp(1.0, -126));
        // Exponent 255 means infinity or NaN in IEEE 754, but the decoder treats it like any other
        // exponent: 2^(255-127) = 2^128. So these bit patterns put a finite number into the
        // record, and later sums and comparisons need no special case.
        row("float exponent 255 is 2^128", [](auto& p) { p.bits32(132, 0x7F800000u); }, "odometerKM",
            std::ldexp(1.0, 128));
        row("float exponent 255 negative", [](auto& p) { p.bits32(132, 0xFF800000u); }, "odometerKM",
            -std::ldexp(1.0, 128));
        // The largest magnitude a float pattern can give here: a mantissa of 2 - 2^-23 times
        // 2^128. As an IEEE float these bits would be a NaN.
        row("float exponent 255 full mantissa", [](auto& p) { p.bits32(132, 0x7FFFFFFFu); },
            "odometerKM", std::ldexp(2.0 - std::ldexp(1.0, -23), 128));
        // Flooring to the millisecond first multiplies by 1000. That passes the float range by far
        // but stays well inside that of a double.
        row("huge time stays finite", [](auto& p) { p.bits32(12, 0x7FFFFFFFu); }, "sbLapTime",
            std::floor(std::ldexp(2.0 - std::ldexp(1.0, -23), 128) * 1000) * 0.001);

        // The wire gives the level as a share of the capacity, so 0.5 of 60 is 30. The capacity
        // comes from the same packet.
        row("fuel half of 60 l", [](auto& p) { p.fuelCap(60).fuelLevel(0.5f); }, "fuelLevel", 30);
        row("fuel capacity", [](auto& p) { p.fuelCap(45); }, "fuelCap", 45);
        // Track length is rounded half up to the millimetre, unlike times, which are floored.
        // 2.5625 is exact in binary, so 2562.5 is a true half and becomes 2563.
        row("track length half mm rounds up", [](auto& p) { p.trackLength(2.5625f); }, "trackLen",
            2.563);
        row("track length", [](auto& p) { p.trackLength(5782.521f); }, "trackLen", 5782.521);
        // Index 1 on the wire is car 2, and the progress comes from that car: 250 / 1000 = 0.25.
        row("lap progress", [](auto& p) {
            p.trackLength(1000).viewedParticipantIndex(1).numParticipants(2);
            p.participant(2).lapDist(250);
        }, "lapProgress", 0.25);
        // With no track length set the progress stays 0 instead of being the result of a division
        // by zero.
        row("lap progress without length", [](auto& p) {
            p.numParticipants(1);
            p.participant(1).lapDist(250);
        }, "lapProgress", 0);
        row("player lap", [](auto& p) {
            p.viewedParticipantIndex(2).numParticipants(3);
            p.participant(3).currentLap(7);
        }, "lap", 7);
        // A position above 64 is cut to 64 in the car's entry, and the player's position is taken
        // from there.
        row("player position", [](auto& p) {
            p.numParticipants(1);
            p.participant(1).racePosition(100);
        }, "pos", 64);
        row("player sector", [](auto& p) {
            p.numParticipants(1);
            p.participant(1).sector(2);
        }, "sector", 2);

        // Two values that share a byte are both set and then read one at a time, so a mix-up of
        // the halves or a missing mask shows. The flag and pit rows below work the same way.
        row("game state", [](auto& p) { p.gameState(5).sessionState(3); }, "gameState", 5);
        row("session state", [](auto& p) { p.gameState(5).sessionState(3); }, "sessionState", 3);
        // 0xFE is 11111110 in binary. The lowest three bits, 110, give race state 6; the bits
        // above them must not leak into it.
        row("race state, bits 3-7 aside", [](auto& p) { p.rsFlags(0xFE); }, "raceState", 6);
        row("lap invalidated", [](auto& p) { p.lapInvalidated(true); }, "invalid", 1);
        row("boost active", [](auto& p) { p.boostActive(true); }, "boostActive", 1);
        row("bit 4 of rsFlags ignored", [](auto& p) { p.rsFlags(0x10); }, "invalid", 0);
        row("flag colour", [](auto& p) { p.flag(7).flagReason(3); }, "flag", 7);
        row("flag reason", [](auto& p) { p.flag(7).flagReason(3); }, "flagReason", 3);
        row("pit mode", [](auto& p) { p.pitMode(2).pitSchedule(9); }, "pitStatus", 2);
        row("pit schedule", [](auto& p) { p.pitMode(2).pitSchedule(9); }, "pitSchedule", 9);
        row("abs flag", [](auto& p) { p.carFlags(1 << 4); }, "abs", 1);
        row("traction control flag", [](auto& p) { p.carFlags(1 << 7); }, "tractionControl", 1);
        row("stability control flag", [](auto& p) { p.carFlags(1 << 6); }, "stabilityControl", 1);
        row("headlights flag", [](auto& p) { p.carFlags(1); }, "headlights", 1);
        row("JoyPad", [](auto& p) { p.joyPad(0xBEEF); }, "JoyPad", 0xBEEF);
        // 0xA5 has the high nibble 0xA = 10; the low nibble 5 must not get into the field.
        row("JoyPad2 is the crash byte's high nibble", [](auto& p) { p.crashState(0xA5); },
            "JoyPad2", 10);
        row("DPad", [](auto& p) { p.dPad(0x81); }, "DPad", 0x81);
        row("tyre pressure", [](auto& p) { p.tyreKPA(pkt::RL, 180); }, "rlKPA", 180);
        row("ride height", [](auto& p) { p.rideHeight(pkt::FR, 0.0625f); }, "frRideHeight", 0.0625);
        row("rear wing", [](auto& p) { p.rearWing(9); }, "rWing", 9);
        row("rpm", [](auto& p) { p.rpm(65535); }, "rpm", 65535);
        row("boost amount", [](auto& p) { p.boostAmount(200); }, "boostAmount", 200);
        row("orientation", [](auto& p) { p.orientation(-1.5f); }, "orientation", -1.5);
        row("torque", [](auto& p) { p.torque(410.5f); }, "torque", 410.5);
        row("oil pressure", [](auto& p) { p.oilKPA(420); }, "oilKPA", 420);
    }
    void telemetryFields()
    {
        QFETCH(Build, build);
        QFETCH(bool, useKph);
        QFETCH(bool, useDegF);
        QFETCH(QString, field);
        QFETCH(double, expected);
        // A new decoder and a new record for each row, so "keeps" in a row's name always means the
        // default value.
        Rig r({useKph, useDegF});
        pkt::Telemetry p;
        build(p);
        QVERIFY(r.feed(p).accepted);
        const double got = numberField(r.t, field);
        // The tolerance is relative, so for an expected 0 it is 0 as well and the value has to
        // match exactly. The first test alone decides that case.
        QVERIFY2(got == expected || std::abs(got - expected) <= 1e-9 * std::abs(expected),
                 qPrintable(QStringLiteral("%1 = %2, expected %3").arg(field).arg(got, 0, 'g', 17)
                                .arg(expected, 0, 'g', 17)));
    }

    // One packet with a value of its own in every field the telemetry packet carries, and
    // every field of the record checked: a value read from a neighbour's offset shows. The
    // second row turns every flag and lock the other way.
    void everyTelemetryFieldFromItsOwnOffset_data()
    {
        QTest::addColumn<bool>("flipped");
        QTest::newRow("flags one way") << false;
        QTest::newRow("flags the other way") << true;
    }
    void everyTelemetryFieldFromItsOwnOffset()
    {
        QFETCH(bool, flipped);
        // Each flag is set from this value or from its opposite. With both rows run, a flag stuck
        // at one value, or read from a neighbouring bit that differs, fails in at least one of
        // them.
        const bool on = !flipped;
        pkt::Telemetry p;
        // Index 2 on the wire makes car 3 the player's, so the player fields below have to come
        // from the third participant and not from the first.
        p.gameState(2).sessionState(5).viewedParticipantIndex(2).numParticipants(3);
        p.throttle(200).brake(150).steering(-64).clutch(50);
        p.raceState(2).lapInvalidated(on).boostActive(!on).numLaps(12);
        // Times: 20 s plus steps of 1.125 s, each one different and exact in a float.
        const auto time = [](int k) { return 20.0f + 1.125f * float(k); };
        // deltaAhead is sent negative, so its sign and the floor of a negative value are checked
        // together with its offset.
        p.sbLapTime(time(0)).lastLap(time(1)).curTime(time(2)).deltaAhead(-time(3)).deltaBehind(time(4));
        p.curSplit(time(5)).timeLeft(time(6)).pbLapTime(time(7)).worldLapTime(time(8));
        p.curS1(time(9)).curS2(time(10)).curS3(time(11));
        p.sbS1Time(time(12)).sbS2Time(time(13)).sbS3Time(time(14));
        p.pbS1Time(time(15)).pbS2Time(time(16)).pbS3Time(time(17));
        p.worldS1Time(time(18)).worldS2Time(time(19)).worldS3Time(time(20));
        p.joyPad(0x1234).flag(4).flagReason(3).pitMode(2).pitSchedule(1);
        p.oilTemp(105).oilKPA(420).waterTemp(88).waterKPA(110).fuelKPA(95);
        // 0xA5 and 0x5A are each other's complement, so the second row turns all eight flags
        // round. Both the maximum rpm and the gear count on the next line differ from the
        // defaults, which is why the graph reset is expected.
        p.carFlags(on ? 0xA5 : 0x5A).fuelCap(80).fuelLevel(0.5f).speed(50).rpm(7200).maxRPM(8500);
        p.gear(4).numGears(7).boostAmount(77).crashState(0xA3).odometerKM(1234.5f).orientation(-1.25f);
        // The bytes no field is read from hold a pattern no field expects.
        for (const auto& [first, last] : std::initializer_list<std::pair<int, int>>{
                 {112, 115}, {130, 130}, {136, 139}, {144, 243}, {260, 275}, {284, 315},
                 {336, 391}, {408, 439}, {448, 451}, {460, 463}})
            for (int b = first; b <= last; ++b)
                p.u8(b, 0xEE);
        // With the flags one way the left wheels stand and the right ones turn, and the other way
        // round in the second row. At 50 m/s a standing wheel counts as locked.
        p.wheelRotation(pkt::FL, on ? 0 : 3).wheelRotation(pkt::FR, on ? 10 : 0);
        p.wheelRotation(pkt::RL, on ? 0 : 4).wheelRotation(pkt::RR, on ? 5 : 0);
        const std::array<float, 4> rideHeight{0.05f, 0.06f, 0.07f, 0.08f};
        for (int c = 0; c < 4; ++c) {
            // The corners go FL, FR, RL, RR as 0 to 3, and the expected values below rely on that
            // order. Each corner gets its own number, so swapped wheels show.
            const auto corner = pkt::Corner(c);
            p.tyreTemp(corner, quint8(80 + c)).tyreGrip(corner, quint8(200 + 10 * c));
            p.tyreWear(corner, quint8(10 + 10 * c)).brakeDamage(corner, quint8(50 + 10 * c));
            p.suspensionDamage(corner, quint8(90 + 10 * c)).brakeTemp(corner, qint16(400 + 10 * c));
            p.rideHeight(corner, rideHeight[size_t(c)]).tyreKPA(corner, quint16(180 + c));
        }
        p.torque(410.5f).aeroDamage(130).engineDamage(140).ambientTemp(21).trackTemp(33);
        p.trackLength(5782.521f).frontWing(5).rearWing(7).dPad(0x0B);
        // Indexed by car number, so element 0 is only there to fill the place: car 1 is second,
        // car 2 third and car 3 first.
        const std::array<int, 4> position{0, 2, 3, 1}; // car 3, the player's, leads
        // Car 2 differs from the other two in active and lapInvalidated, and car 1 in sameClass,
        // so flags taken from the wrong bit or the wrong car do not match. worldY has no field in
        // the record; its -999 may not turn up in x or z.
        for (int i = 1; i <= 3; ++i)
            p.participant(i).worldX(qint16(100 + i)).worldY(-999).worldZ(qint16(-10 * i)).lapDist(quint16(500 + 11 * i))
                .racePosition(position[size_t(i)]).active((i != 2) == on).lapsCompleted(4 + i)
                .lapInvalidated((i == 2) == on).currentLap(quint8(5 + i)).sector(i).sameClass((i == 1) == on)
                .lastSectorTime(30.5f + float(i));

        Rig r;
        QVERIFY(r.feed(p).accepted);

        // The expectation starts from the defaults, so a field that is not set below must not be
        // touched by the decoder. The three sector deltas are such fields and stay at -1.
        TelemetryRecord want;
        initTelemetry(want);
        want.gameState = 2;
        want.sessionState = 5;
        want.raceState = 2;
        want.carID = 3;
        want.playerCarUpdated = true;
        want.numPlayers = 3;
        // 200 * 100 / 255 is 78.4, brake 150 gives 58.8 and clutch 50 gives 19.6; the fractions
        // are dropped.
        want.throttle = 78;
        want.brake = 58;
        want.steering = -51; // floor(-64 / 1.27)
        want.clutch = 19;
        want.invalid = on;
        want.boostActive = !on;
        want.numLaps = 12;
        want.sbLapTime = ms(time(0));
        want.lastLap = ms(time(1));
        want.curTime = ms(time(2));
        want.deltaAhead = ms(-time(3));
        want.deltaBehind = ms(time(4));
        want.curSplit = ms(time(5));
        want.timeLeft = ms(time(6));
        want.pbLapTime = ms(time(7));
        want.worldLapTime = ms(time(8));
        want.curS1 = ms(time(9));
        want.curS2 = ms(time(10));
        want.curS3 = ms(time(11));
        want.sbS1Time = ms(time(12));
        want.sbS2Time = ms(time(13));
        want.sbS3Time = ms(time(14));
        want.pbS1Time = ms(time(15));
        want.pbS2Time = ms(time(16));
        want.pbS3Time = ms(time(17));
        want.worldS1Time = ms(time(18));
        want.worldS2Time = ms(time(19));
        want.worldS3Time = ms(time(20));
        want.JoyPad = 0x1234;
        want.flag = 4;
        want.flagReason = 3;
        want.pitStatus = 2;
        want.pitSchedule = 1;
        want.oilTemp = 105;
        want.oilKPA = 420;
        want.waterTemp = 88;
        want.waterKPA = 110;
        want.fuelKPA = 95;
        // 0xA5: headlights, engine warning, handbrake, traction control; 0x5A the others.
        want.headlights = on;
        want.engineRunning = !on;
        want.engineWarning = on;
        want.pitLimiter = !on;
        want.abs = !on;
        want.handbrake = on;
        want.stabilityControl = !on;
        want.tractionControl = on;
        want.fuelCap = 80;
        // Half of the 80 sent as capacity. The speed below is 50 m/s * 3.6 = 180.
        want.fuelLevel = 40;
        want.speed = 180;
        want.rpm = 7200;
        want.maxRPM = 8500;
        want.bResetGraph = true;
        want.gear = 4;
        want.numGears = 7;
        want.boostAmount = 77;
        want.JoyPad2 = 10;
        want.odometerKM = 1234.5;
        want.orientation = -1.25;
        want.FLLock = on ? 1 : 0;
        want.FRLock = on ? 0 : 1;
        want.RLLock = on ? 1 : 0;
        want.RRLock = on ? 0 : 1;
        want.flTemp = 80;
        want.frTemp = 81;
        want.rlTemp = 82;
        want.rrTemp = 83;
        want.flGrip = pct(200);
        want.frGrip = pct(210);
        want.rlGrip = pct(220);
        want.rrGrip = pct(230);
        want.flWear = pct(10);
        want.frWear = pct(20);
        want.rlWear = pct(30);
        want.rrWear = pct(40);
        want.dmgBrakeFL = pct(50);
        want.dmgBrakeFR = pct(60);
        want.dmgBrakeRL = pct(70);
        want.dmgBrakeRR = pct(80);
        want.dmgSuspensionFL = pct(90);
        want.dmgSuspensionFR = pct(100);
        want.dmgSuspensionRL = pct(110);
        want.dmgSuspensionRR = pct(120);
        want.flBrakeTemp = 400;
        want.frBrakeTemp = 410;
        want.rlBrakeTemp = 420;
        want.rrBrakeTemp = 430;
        want.flRideHeight = double(rideHeight[0]);
        want.frRideHeight = double(rideHeight[1]);
        want.rlRideHeight = double(rideHeight[2]);
        want.rrRideHeight = double(rideHeight[3]);
        want.flKPA = 180;
        want.frKPA = 181;
        want.rlKPA = 182;
        want.rrKPA = 183;
        want.torque = 410.5;
        want.dmgAero = pct(130);
        want.dmgEngine = pct(140);
        want.tempAmb = 21;
        want.tempTrk = 33;
        // The same steps as the rounding to the millimetre, half up. fieldDifferences compares
        // seventeen digits, so a shorter literal could differ in the last bit.
        want.trackLen = std::floor(double(5782.521f) * 1000 + 0.5) * 0.001;
        want.fWing = 5;
        want.rWing = 7;
        want.DPad = 0x0B;
        // The race order is the reverse of the position table: position 2 holds car 1, position 3
        // car 2 and position 1 car 3.
        for (int i = 1; i <= 3; ++i) {
            ParticipantEntry& c = want.cars[i];
            c.x = 100 + i;
            c.z = -10 * i;
            c.lapDist = 500 + 11 * i;
            c.rp = position[size_t(i)];
            c.active = (i != 2) == on;
            c.lapsCompleted = 4 + i;
            c.invalid = (i == 2) == on;
            c.lap = 5 + i;
            c.sector = i;
            c.sameClass = (i == 1) == on;
            c.lastSectorTime = double(30.5f + float(i)); // as sent
            want.raceOrder.set(position[size_t(i)], i);
        }
        // The reset reaches all slots the packet can carry, up to 56. It also sets race position i
        // to car 0, so the entry exists but names no car. Cars 57 to 64 keep their defaults.
        for (int i = 4; i <= 56; ++i) { // beyond the count
            ParticipantEntry& c = want.cars[i];
            c.sector = 1;
            c.lastSectorTime = -1;
            want.raceOrder.set(i, 0);
        }
        // Car 3 was sent at 500 + 11 * 3 = 533 m, in lap 5 + 3 = 8 and in sector 3.
        want.lapProgress = 533 / want.trackLen; // the player's car, 3
        want.lap = 8;
        want.sector = 3;
        want.pos = 1;

        const QStringList differences = fieldDifferences(r.t, want);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
    }

    // The same for the two strings packets: every name field lands on its own car, the
    // fields the decoder skips stay unread, and nothing else of the record moves.
    void everyNameFieldFromItsOwnOffset()
    {
        Rig r;
        r.feed(pkt::Telemetry().gameState(GAME_FRONT_END).numParticipants(56)); // names read as sent
        // Copied after the telemetry packet, so whatever the strings packets change beyond the
        // names shows up as a difference.
        TelemetryRecord want = r.t;

        pkt::ParticipantStrings s;
        // The two fields at 131 and 195 get texts of their own. If the decoder took them for
        // names, all the names after them would move up and the comparison would list them.
        s.carName("Car Name").carClass("Car Class").nameField(131, "unread 1").nameField(195, "unread 2");
        for (int i = 1; i <= 16; ++i)
            s.name(i, "First " + QByteArray::number(i));
        QVERIFY(r.feed(s).isInit);
        want.carName = "Car Name";
        want.carClass = QByteArray("Car Class");
        for (int i = 1; i <= 16; ++i)
            want.cars[i].name = "First " + QByteArray::number(i);
        QStringList differences = fieldDifferences(r.t, want);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));

        // Name k of a packet belongs to car offset + k, so these three packets cover cars 17 to
        // 64: 16 + 1 = 17 up to 48 + 16 = 64. The expectation grows with each packet, which also
        // checks that earlier names stay.
        for (int offset : {16, 32, 48}) {
            pkt::AdditionalStrings a;
            a.offset(quint8(offset));
            for (int k = 1; k <= 16; ++k)
                a.name(k, "Car " + QByteArray::number(offset + k) + " of " + QByteArray::number(offset));
            QVERIFY(r.feed(a).isInit);
            for (int k = 1; k <= 16; ++k)
                want.cars[offset + k].name = "Car " + QByteArray::number(offset + k) + " of " + QByteArray::number(offset);
        }
        differences = fieldDifferences(r.t, want);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
    }

    void participantRecord()
    {
        Rig r;
        pkt::Telemetry p;
        p.numParticipants(3);
        p.participant(1).worldX(-5).worldY(999).worldZ(7).lapDist(321).racePosition(2).active(true)
            .lapsCompleted(127).lapInvalidated(true).currentLap(9).sector(3).sameClass(true)
            .lastSectorTime(31.2345f);
        // Position 100 is treated in two ways: the entry holds it cut to 64, while the race order
        // files the car under 100 as sent.
        p.participant(2).worldX(10).worldZ(20).sectXZ(160).racePosition(100);
        // Position 0 means no place, so car 3 must not be filed in the race order.
        p.participant(3).racePosition(0);
        QVERIFY(r.feed(p).accepted);
        const ParticipantEntry& a = r.t.cars[1];
        QCOMPARE(a.x, -5.0);
        QCOMPARE(a.z, 7.0);
        QCOMPARE(a.lapDist, 321.0);
        QCOMPARE(a.rp, 2.0);
        QVERIFY(a.active);
        QCOMPARE(a.lapsCompleted, 127.0);
        QVERIFY(a.invalid);
        QCOMPARE(a.lap, 9.0);
        QCOMPARE(a.sector, 3.0);
        QVERIFY(a.sameClass);
        QCOMPARE(a.lastSectorTime, double(31.2345f)); // as sent, not rounded
        // Byte 11 = 160: bits 5 and 7 add a metre each; sector 0, not the same class.
        const ParticipantEntry& b = r.t.cars[2];
        QCOMPARE(b.x, 11.0);
        QCOMPARE(b.z, 21.0);
        QCOMPARE(b.sector, 0.0);
        QVERIFY(!b.sameClass);
        QCOMPARE(b.rp, 64.0);
        QCOMPARE(r.t.raceOrder.value(100), 2);
        QCOMPARE(r.t.raceOrder.value(2), 1);
        QVERIFY(!r.t.raceOrder.contains(0));
        QCOMPARE(r.t.raceOrder.value(4), 0); // slot 4 is beyond the count
        QVERIFY(r.t.raceOrder.contains(4));
    }

    void sharedPositionGoesToHigherIndex()
    {
        // Two cars report position 3. The race order has room for one car per position, and the
        // higher index, car 4, is the one that stays.
        Rig r;
        pkt::Telemetry p;
        p.numParticipants(5);
        p.participant(2).racePosition(3);
        p.participant(4).racePosition(3);
        r.feed(p);
        QCOMPARE(r.t.raceOrder.value(3), 4);
    }

    void slotsBeyondCountAreReset()
    {
        Rig r;
        pkt::Telemetry full;
        full.numParticipants(56);
        for (int i = 1; i <= 56; ++i)
            full.participant(i).racePosition(i).lapDist(50).active(true).sameClass(true)
                .lastSectorTime(20);
        r.feed(full);
        // Car 57 and position 100 lie outside the range the reset goes through, and they are
        // checked again at the end.
        r.t.cars[57].lapDist = 77; // Shared Memory could have written it
        r.t.raceOrder.set(100, 9);
        pkt::Telemetry none;
        // A negative count works like no cars at all, so all 56 slots are reset and the data sent
        // for car 1 is ignored. Index 0 keeps car 1 as the player's, whose position then reads 0.
        none.numParticipants(-1).viewedParticipantIndex(0);
        none.participant(1).lapDist(999).racePosition(5); // not read
        r.feed(none);
        QCOMPARE(r.t.numPlayers, -1.0);
        for (int i = 1; i <= 56; ++i) {
            const ParticipantEntry& c = r.t.cars[i];
            QCOMPARE(c.lapDist, 0.0);
            QCOMPARE(c.rp, 0.0);
            QCOMPARE(c.sector, 1.0);
            QCOMPARE(c.lastSectorTime, -1.0);
            QVERIFY(!c.active);
            QVERIFY(c.sameClass); // left alone
            QCOMPARE(r.t.raceOrder.value(i), 0);
            QVERIFY(r.t.raceOrder.contains(i));
        }
        QCOMPARE(r.t.cars[57].lapDist, 77.0);
        QCOMPARE(r.t.raceOrder.value(100), 9); // other positions keep their cars
        QCOMPARE(r.t.pos, 0.0);
    }

    void playerCarAndLogs()
    {
        Logs logs;
        Rig r;
        r.feed(pkt::Telemetry().viewedParticipantIndex(4).maxRPM(9000).numGears(5));
        QCOMPARE(r.t.carID, 5.0);
        QVERIFY(r.t.playerCarUpdated);
        QVERIFY(r.t.bResetGraph);
        QVERIFY(logs.lines.contains("Player is car id 5"));
        QVERIFY(logs.lines.contains("Vehicle Max RPM = 9000"));
        QVERIFY(logs.lines.contains("Vehicle Num Gears = 5"));
        logs.lines.clear();
        // The same packet again: the values equal those in the record, so no line is written, but
        // playerCarUpdated stays true.
        r.feed(pkt::Telemetry().viewedParticipantIndex(4).maxRPM(9000).numGears(5));
        QVERIFY(logs.lines.isEmpty());
        QVERIFY(r.t.playerCarUpdated); // never set back
    }

    void setOptionsLogs()
    {
        Logs logs;
        dataProcessorRawStruct dp;
        // All four options are turned round, and the full list is compared, so the order of the
        // lines counts too. The empty options below switch each of them back to its default.
        dp.setOptions({false, true, true, true});
        QCOMPARE(logs.lines, (QStringList{"RAW Data processor using MPH", "RAW Data processor using DegF",
                                          "Switching to ASCII only strings",
                                          "Button maps disabled while in game menu"}));
        logs.lines.clear();
        dp.setOptions({});
        QCOMPARE(logs.lines,
                 (QStringList{"RAW Data processor using KPH", "RAW Data processor using DegC",
                              "Switching to RAW strings, encoding needs to be UTF8 for correct operation",
                              "Button maps enabled while in game menu"}));
    }

    void unitsApplyFromNextDatagram()
    {
        Rig r;
        r.feed(pkt::Telemetry().oilTemp(100).speed(10));
        // The options only affect how later packets are decoded. The 100 already stored stays
        // until the next packet brings 100 C as 212 F.
        r.dp.setOptions({false, true});
        QCOMPARE(r.t.oilTemp, 100.0); // nothing converted in place
        r.feed(pkt::Telemetry().oilTemp(100).speed(10));
        QCOMPARE(r.t.oilTemp, 212.0);
        QCOMPARE(r.t.speed, 22.0);
    }

    void lengthRules_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        // The three datagrams carry values that differ from what lengthRules feeds first, so an
        // accepted one has to change the record.
        const QByteArray tel = pkt::Telemetry().gameState(2).throttle(255).numParticipants(1);
        const QByteArray str = pkt::ParticipantStrings().carName("Other car");
        const QByteArray add = pkt::AdditionalStrings().offset(16).name(1, "Seventeen");
        QTest::newRow("0 bytes") << QByteArray() << false;
        QTest::newRow("1 byte") << QByteArray(1, '\0') << false;
        QTest::newRow("2 bytes") << QByteArray(2, '\0') << false;
        QTest::newRow("3 bytes of telemetry") << tel.left(3) << false;
        QTest::newRow("telemetry one short") << tooShort(tel) << false;
        QTest::newRow("telemetry full") << tel << true;
        QTest::newRow("telemetry longer") << tel + QByteArray(33, '\xff') << true;
        // Filled up to 65535 bytes in total. There is no upper limit on the length, only a
        // smallest one for each packet type.
        QTest::newRow("telemetry 65535 bytes") << tel + QByteArray(65535 - tel.size(), '\x7f') << true;
        QTest::newRow("strings one short") << tooShort(str) << false;
        QTest::newRow("strings full") << str << true;
        QTest::newRow("strings as the game sends them, longer") << str + QByteArray(64, 'x') << true;
        QTest::newRow("additional one short") << tooShort(add) << false;
        QTest::newRow("additional full") << add << true;
        QByteArray type3 = tel;
        // The type sits in the lowest two bits of byte 2. The bits above them are filled as well
        // to show that they do not take part. The length is that of a good telemetry packet, so
        // only the type can be the reason for the refusal.
        type3[2] = char(0x03 | (5 << 2));
        QTest::newRow("type 3") << type3 << false;
    }
    void lengthRules()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        Rig r;
        // The record is filled beforehand, so a refused datagram that cleared or overwrote
        // anything would show against the snapshot.
        r.feed(pkt::ParticipantStrings().carName("My car").name(1, "Me"));
        r.feed(pkt::Telemetry().gameState(1).speed(30).numParticipants(2).maxRPM(7000));
        const TelemetryRecord before = r.t;
        const DecodeResult res = r.feed(datagram);
        QCOMPARE(res.accepted, accepted);
        if (!accepted) {
            QVERIFY(!res.isInit);
            QVERIFY(!res.bButtonsDisabled);
            QVERIFY(r.t == before);
        } else {
            QVERIFY(!(r.t == before));
        }
    }

    void longerTelemetryReadsOnlyItsLength()
    {
        Rig a, b;
        const pkt::Telemetry p = pkt::Telemetry().speed(50).dPad(3).trackLength(1000);
        a.feed(p);
        // Only the extra bytes differ between the two packets. Equal records mean that nothing
        // behind the packet's own length is read.
        b.feed(p.extended(500, '\xff'));
        QVERIFY(a.t == b.t);
    }

    void droppedDatagramLeavesDecoderStateAlone()
    {
        Rig r;
        // A refused packet must not use up the rule that the first decoded packet is an init.
        QVERIFY(!r.feed(tooShort(pkt::Telemetry().gameState(2))).accepted);
        QVERIFY(r.feed(pkt::Telemetry()).isInit); // still the first decoded packet
    }

    void dropLogs()
    {
        Logs logs;
        Rig r;
        QByteArray type3 = pkt::Telemetry();
        type3[2] = 3;
        r.feed(type3);
        QVERIFY(logs.lines.contains("Process Unknown Type: 3"));
        // Garbage at line rate writes one line per five seconds, then a count.
        logs.lines.clear();
        // The unknown type and the short datagrams share one limit: the line written at 1000 ms
        // silences the thousand drops that follow within the next second.
        for (int i = 0; i < 1000; ++i) {
            r.now += 1;
            r.feed(QByteArray(2, '\0'));
        }
        QCOMPARE(logs.lines.size(), 0);
        r.now += 5000;
        r.feed(QByteArray(1, '\0'));
        // It is now 7000 ms, six seconds after the last line, so the limit has run out. The count
        // of the thousand silent drops comes first, then the line for this datagram.
        QCOMPARE(logs.lines.size(), 2);
        QCOMPARE(logs.lines.first(), QStringLiteral("[DP] 1000 more datagrams dropped"));
    }

    void stateChangeRule()
    {
        Rig r;
        pkt::Telemetry p;
        // Index 1 makes car 2 the player's, so its lap counts for the rule and that of car 1 does
        // not.
        p.gameState(2).sessionState(5).raceState(2).numParticipants(2).viewedParticipantIndex(1);
        p.participant(2).currentLap(1);
        QVERIFY(r.feed(p).isInit); // the first is always an init
        QVERIFY(!r.feed(p).isInit);
        // Speed, throttle and another car's lap change, and none of them makes an init.
        p.speed(40).throttle(200).participant(1).currentLap(5); // not the player's car
        QVERIFY(!r.feed(p).isInit);
        p.participant(2).currentLap(2);
        QVERIFY(r.feed(p).isInit);
        QVERIFY(!r.feed(p).isInit);
        p.viewedParticipantIndex(0);
        QVERIFY(r.feed(p).isInit);
        p.raceState(3);
        QVERIFY(r.feed(p).isInit);
        p.sessionState(6);
        QVERIFY(r.feed(p).isInit);
        p.gameState(3);
        QVERIFY(r.feed(p).isInit);
        QVERIFY(!r.feed(p).isInit);
        // Strings packets are inits whatever changed.
        QVERIFY(r.feed(pkt::ParticipantStrings()).isInit);
        QVERIFY(r.feed(pkt::AdditionalStrings()).isInit);
        // The strings packets in between must not disturb the remembered states: the unchanged
        // telemetry packet is still no init.
        QVERIFY(!r.feed(p).isInit);
    }

    void leavingFrontEndClearsNamesOfCars1To56()
    {
        Logs logs;
        Rig r;
        r.feed(pkt::Telemetry().gameState(GAME_FRONT_END));
        r.feed(pkt::ParticipantStrings().name(1, "Ann").name(16, "Bo"));
        // With offset 48, name 8 is car 56, name 9 is car 57 and name 16 is car 64. This puts
        // names on both sides of the limit of the clearing.
        r.feed(pkt::AdditionalStrings().offset(48).name(8, "Fifty-six").name(9, "Fifty-seven")
                   .name(16, "Sixty-four"));
        QCOMPARE(r.t.cars[56].name, QByteArray("Fifty-six"));
        r.feed(pkt::Telemetry().gameState(GAME_FRONT_END).sessionState(1));
        QCOMPARE(r.t.cars[1].name, QByteArray("Ann")); // a change within the front end keeps them
        r.feed(pkt::Telemetry().gameState(GAME_INGAME_PLAYING));
        QVERIFY(logs.lines.contains("dataProcessorRawStruct, resetting string data for new session."));
        // The clearing stops at car 56, the last one a telemetry packet can carry. Names beyond it
        // stay until something else writes them.
        for (int i = 1; i <= 56; ++i)
            QVERIFY(r.t.cars[i].name.isEmpty());
        QCOMPARE(r.t.cars[57].name, QByteArray("Fifty-seven"));
        QCOMPARE(r.t.cars[64].name, QByteArray("Sixty-four"));
    }

    // Strings that come before the first telemetry packet stay; a real leaving of the front
    // end that the game sent still empties them.
    void namesSentBeforeTheFirstTelemetryPacketAreKept_data()
    {
        QTest::addColumn<bool>("frontEndFirst");
        QTest::addColumn<bool>("kept");
        QTest::newRow("strings first") << false << true;
        QTest::newRow("front end, strings, then the race") << true << false;
    }
    void namesSentBeforeTheFirstTelemetryPacketAreKept()
    {
        QFETCH(bool, frontEndFirst);
        QFETCH(bool, kept);
        Logs logs;
        Rig r;
        if (frontEndFirst)
            r.feed(pkt::Telemetry().gameState(GAME_FRONT_END));
        r.feed(pkt::ParticipantStrings().name(1, "Ann").name(2, "Bo"));
        r.feed(pkt::AdditionalStrings().offset(16).name(1, "Seventeen"));
        pkt::Telemetry race;
        race.gameState(GAME_INGAME_PLAYING).sessionState(SESSION_RACE).raceState(RACESTATE_RACING);
        race.numParticipants(17);
        for (int i = 1; i <= 17; ++i)
            race.participant(i).racePosition(i).lapDist(quint16(100 + i));
        // This is the first telemetry packet in one row and the second in the other, but an init
        // in both: once as the first packet, once because the game state changes.
        QVERIFY(r.feed(race).isInit);
        QCOMPARE(logs.lines.contains("dataProcessorRawStruct, resetting string data for new session."), !kept);
        QCOMPARE(r.t.cars[1].name, kept ? QByteArray("Ann") : QByteArray());
        QCOMPARE(r.t.cars[17].name, kept ? QByteArray("Seventeen") : QByteArray());
        // The kept names go on making split traces.
        race.participant(2).lapDist(150);
        r.feed(race);
        // Without a name car 2 gets no trace, so in the row that clears the names the pointer is
        // null and the test for metre 150 is not reached.
        const SplitTrace* bo = r.t.splits.find("Bo");
        QCOMPARE(bo && bo->split.contains(150), kept);
    }

    // Any sender can flip these values in every packet; the log gets one line a second.
    void changeLinesAreRateLimited_data()
    {
        QTest::addColumn<Build>("flip");
        QTest::addColumn<QString>("line");
        // Each flip reads the packet's own byte to pick the other value, so every call makes a
        // real change. Byte 4 holds the index of the viewed car.
        QTest::newRow("car id") << Build([](pkt::Telemetry& p) {
            p.viewedParticipantIndex(qint8(p.byteAt(4) == 3 ? 4 : 3));
        }) << "Player is car id";
        // 9000 is 0x2328 and the wire has the low byte first, so byte 126 is 0x28 for 9000 and
        // 0x29 for 9001.
        QTest::newRow("max rpm") << Build([](pkt::Telemetry& p) {
            p.maxRPM(p.byteAt(126) == 0x28 ? 9001 : 9000);
        }) << "Vehicle Max RPM = ";
        // The gear count is the high nibble of byte 128, hence the shift by four.
        QTest::newRow("gear count") << Build([](pkt::Telemetry& p) {
            p.numGears(p.byteAt(128) >> 4 == 5 ? 6 : 5);
        }) << "Vehicle Num Gears = ";
    }
    void changeLinesAreRateLimited()
    {
        QFETCH(Build, flip);
        QFETCH(QString, line);
        Logs logs;
        Rig r;
        pkt::Telemetry p;
        for (int n = 0; n < 1000; ++n) { // a thousand changes within one second
            flip(p);
            r.now = 1000 + n;
            r.feed(p);
        }
        // Counts afresh at each call and only lines that start with the text, so the "left out"
        // line of the limiter is not counted.
        auto count = [&] {
            return std::count_if(logs.lines.begin(), logs.lines.end(), [&](const QString& l) { return l.startsWith(line); });
        };
        QCOMPARE(count(), 1);
        flip(p);
        // The first line was written at 1000, so a full second has passed here. Of the thousand
        // changes one was logged, which leaves the 999 reported below.
        r.now = 2000;
        r.feed(p);
        QCOMPARE(count(), 2);
        QVERIFY(logs.lines.contains("[LOG] 999 more like the next line left out"));
    }

    void buttonRule_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("game");
        QTest::addColumn<bool>("disabled");
        // With the option on, buttons work only in states 2 and 5; the other states listed here
        // disable them. With it off they work even in the front end.
        QTest::newRow("off, front end") << false << 1 << false;
        QTest::newRow("on, exited") << true << 0 << true;
        QTest::newRow("on, front end") << true << 1 << true;
        QTest::newRow("on, playing") << true << 2 << false;
        QTest::newRow("on, paused") << true << 3 << true;
        QTest::newRow("on, restarting") << true << 4 << true;
        QTest::newRow("on, replay") << true << 5 << false;
        QTest::newRow("on, front-end replay") << true << 6 << true;
    }
    void buttonRule()
    {
        QFETCH(bool, toggle);
        QFETCH(int, game);
        QFETCH(bool, disabled);
        Rig r({true, false, false, toggle});
        QCOMPARE(r.feed(pkt::Telemetry().gameState(game)).bButtonsDisabled, disabled);
        // A strings packet goes by the state the last telemetry packet left.
        QCOMPARE(r.feed(pkt::ParticipantStrings()).bButtonsDisabled, disabled);
    }

    void names_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<int>("game");
        QTest::addColumn<bool>("ascii");
        QTest::addColumn<QByteArray>("expected");
        // A leading zero byte is treated by game state. In the front end it ends the name, which
        // is then empty. Elsewhere it becomes "?" and reading goes on behind it, so a zero
        // followed by "Max" gives "?Max" and 64 zeros give "?".
        const QByteArray zeros(64, '\0');
        const QByteArray leadingZero = QByteArray(1, '\0') + "Max";
        const QByteArray full64(64, 'w');
        const QByteArray jose = "Jos\xC3\xA9";
        QTest::newRow("zeros, front end") << zeros << 1 << false << QByteArray("");
        QTest::newRow("zeros, playing") << zeros << 2 << false << QByteArray("?");
        // A game state of -1 means that no telemetry packet is fed. The decoder then behaves as
        // outside the front end, although the record's default game state is 1.
        QTest::newRow("zeros, before any telemetry") << zeros << -1 << false << QByteArray("?");
        QTest::newRow("zero then name, playing") << leadingZero << 2 << false << QByteArray("?Max");
        QTest::newRow("zero then name, front end") << leadingZero << 1 << false << QByteArray("");
        // A name may fill its 64 bytes without a terminator, so reading has to stop at the end of
        // the field and not run on into the next one.
        QTest::newRow("64 bytes, no terminator") << full64 << 2 << false << full64;
        QTest::newRow("64 bytes, ascii") << full64 << 2 << true << full64;
        QTest::newRow("UTF-8, raw") << jose << 1 << false << jose;
        // ASCII mode replaces each byte from 0x80 up with a dot. The accented letter takes two
        // bytes in UTF-8 and so gives two dots; the same kind of letter in Latin-1 further down
        // gives one.
        QTest::newRow("UTF-8, ascii") << jose << 1 << true << QByteArray("Jos..");
        // Bytes below 0x80 stay even when they are control characters. The literal is split
        // because "\x7fb" would be read as one longer hex escape.
        QTest::newRow("control bytes kept") << QByteArray("a\x01\x7f" "b") << 1 << true
                                            << QByteArray("a\x01\x7f" "b");
        QTest::newRow("zero then 63 bytes") << QByteArray(1, '\0') + QByteArray(63, 'z') << 2 << false
                                           << "?" + QByteArray(63, 'z');
        // Single-byte names of some game builds: read as Windows-1252, stored as UTF-8.
        QTest::newRow("Latin-1, raw") << QByteArray("J\xF6rg Ren\xE9") << 1 << false
                                      << QByteArray("J\xC3\xB6rg Ren\xC3\xA9");
        // These three bytes are letters or signs only in Windows-1252; in Latin-1 they are control
        // codes. 0x80 is the euro sign, U+20AC, which is E2 82 AC in UTF-8.
        QTest::newRow("Windows-1252 only bytes, raw") << QByteArray("\x80 \x8A\x9F") << 1 << false
                                                      << QByteArray("\xE2\x82\xAC \xC5\xA0\xC5\xB8");
        QTest::newRow("Latin-1, ascii") << QByteArray("J\xF6rg") << 1 << true << QByteArray("J.rg");
        // C0 AF is a forbidden long form of "/". It has to fail the UTF-8 check and is then read
        // as two Windows-1252 characters.
        QTest::newRow("overlong UTF-8 is no UTF-8") << QByteArray("\xC0\xAF") << 1 << false
                                                    << QByteArray("\xC3\x80\xC2\xAF");
        // One bad byte makes the whole field count as Windows-1252. The valid pair C3 A9 in front
        // of it is therefore read as two characters as well and becomes four bytes.
        QTest::newRow("UTF-8 with a Latin-1 byte") << QByteArray("\xC3\xA9\xE9") << 1 << false
                                                   << QByteArray("\xC3\x83\xC2\xA9\xC3\xA9");
        // 62 letters and two of the three bytes of a character fill the 64 bytes. A character cut
        // off by the end of the field is dropped and does not turn the name into Windows-1252.
        QTest::newRow("UTF-8 cut at the field's end") << QByteArray(62, 'a') + "\xE2\x82" << 1 << false
                                                      << QByteArray(62, 'a');
        QTest::newRow("four-byte UTF-8 kept") << QByteArray("\xF0\x9F\x8F\x81") << 1 << false
                                              << QByteArray("\xF0\x9F\x8F\x81");
    }
    void names()
    {
        QFETCH(QByteArray, field);
        QFETCH(int, game);
        QFETCH(bool, ascii);
        QFETCH(QByteArray, expected);
        Rig r({true, false, ascii, false});
        if (game >= 0)
            r.feed(pkt::Telemetry().gameState(game));
        pkt::ParticipantStrings s;
        s.carName(field).carClass(field);
        for (int i = 1; i <= 16; ++i)
            s.name(i, field);
        QVERIFY(r.feed(s).isInit);
        QCOMPARE(r.t.carName, expected);
        // The optional has to be set even when the class is an empty text: the packet has arrived,
        // which differs from the absent class of a new record.
        QVERIFY(r.t.carClass.has_value());
        QCOMPARE(*r.t.carClass, expected);
        for (int i = 1; i <= 16; ++i)
            QCOMPARE(r.t.cars[i].name, expected);
        // This packet type names cars 1 to 16 and must not write past them.
        QVERIFY(r.t.cars[17].name.isEmpty());
    }

    void stringsPacketSkipsItsUnreadFields()
    {
        Rig r;
        pkt::ParticipantStrings s;
        s.nameField(131, "unread").nameField(195, "unread too").name(1, "First");
        r.feed(s);
        QCOMPARE(r.t.cars[1].name, QByteArray("First"));
        QCOMPARE(r.t.cars[2].name, QByteArray("?")); // outside the front end before any packet
    }

    void additionalStrings_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("firstNamed"); // 0: none
        QTest::newRow("offset 0") << 0 << 1;
        QTest::newRow("offset 16") << 16 << 17;
        // 48 + 16 = 64 is the last car there is. With offset 49 the sixteenth name would belong to
        // car 65, and then the whole packet names nobody instead of filling the fifteen that fit.
        QTest::newRow("offset 48 names 49-64") << 48 << 49;
        QTest::newRow("offset 49 names none") << 49 << 0;
        QTest::newRow("offset 255 names none") << 255 << 0;
    }
    void additionalStrings()
    {
        QFETCH(int, offset);
        QFETCH(int, firstNamed);
        Rig r;
        r.feed(pkt::Telemetry().gameState(GAME_FRONT_END));
        pkt::AdditionalStrings a;
        a.offset(quint8(offset));
        for (int k = 1; k <= 16; ++k)
            a.name(k, "N" + QByteArray::number(k));
        const DecodeResult res = r.feed(a);
        // An offset that is too large does not make the packet a refused one: it is accepted and
        // counts as an init like any strings packet.
        QVERIFY(res.accepted);
        QVERIFY(res.isInit);
        for (int i = 1; i <= MAX_PLAYERS; ++i) {
            const bool named = firstNamed > 0 && i >= firstNamed && i < firstNamed + 16;
            QCOMPARE(r.t.cars[i].name,
                     named ? "N" + QByteArray::number(i - firstNamed + 1) : QByteArray());
        }
    }

    // Split traces ----------------------------------------------------------------------

    void splitErase_data()
    {
        // Both lists hold pairs of first and last metre, so {781, 785, 1, 2} means 781 to 785 and
        // 1 to 2.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("gone");  // pairs: first, last removed
        QTest::addColumn<QList<int>>("kept");  // pairs: first, last still present
        QTest::newRow("forward 1") << 100 << 101 << QList<int>{} << QList<int>{100, 800};
        QTest::newRow("forward 2") << 100 << 102 << QList<int>{101, 101} << QList<int>{102, 800};
        // A step forward of less than 100 m drops the old times of the metres in between, which
        // were not passed this time: 100 to 150 removes 101 to 149. From 100 m on the step is
        // taken as a jump and nothing is removed.
        QTest::newRow("forward 50") << 100 << 150 << QList<int>{101, 149} << QList<int>{150, 800};
        QTest::newRow("forward 99") << 100 << 199 << QList<int>{101, 198} << QList<int>{199, 800};
        QTest::newRow("forward 100") << 100 << 200 << QList<int>{} << QList<int>{100, 800};
        QTest::newRow("forward 150") << 100 << 250 << QList<int>{} << QList<int>{100, 800};
        QTest::newRow("back to 3") << 780 << 3 << QList<int>{781, 785, 1, 2}
                                   << QList<int>{3, 780, 786, 800};
        QTest::newRow("back to 5") << 780 << 5 << QList<int>{781, 785, 1, 4}
                                   << QList<int>{5, 780, 786, 800};
        // Going back removes the five metres after the old place, here 781 to 785. The start of
        // the lap is cleared up to the new metre when the car lands on 3 or 5, but no longer from
        // 6 on.
        QTest::newRow("back to 6") << 780 << 6 << QList<int>{781, 785} << QList<int>{1, 780, 786, 800};
        QTest::newRow("back to 8") << 780 << 8 << QList<int>{781, 785} << QList<int>{1, 780, 786, 800};
        QTest::newRow("back to 1") << 780 << 1 << QList<int>{781, 785} << QList<int>{1, 780, 786, 800};
        QTest::newRow("back by 1") << 780 << 779 << QList<int>{781, 785}
                                   << QList<int>{1, 780, 786, 800};
    }
    void splitErase()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, gone);
        QFETCH(QList<int>, kept);
        Race race;
        // Fills metres 1 to 800 one by one, so no step leaves a gap and a later hole can only come
        // from the two moves below.
        for (int m = 1; m <= 800; ++m)
            race.at(m, 10000 + m);
        race.at(from, 20000);
        race.at(to, 30000);
        const SplitTrace* t = race.trace();
        QVERIFY(t);
        QCOMPARE(t->splitIndex, to);
        // Metre "to" already had a time from the filling. Arriving from another metre replaces it,
        // while splitSameMetreKeepsFirstTime shows that standing on a metre does not.
        QCOMPARE(t->split.value(to), std::optional<qint64>(30000));
        for (int k = 0; k < gone.size(); k += 2)
            QVERIFY2(nonePresent(t->split, gone[k], gone[k + 1]),
                     qPrintable(QStringLiteral("%1..%2 not removed").arg(gone[k]).arg(gone[k + 1])));
        for (int k = 0; k < kept.size(); k += 2)
            QVERIFY2(allPresent(t->split, kept[k], kept[k + 1]),
                     qPrintable(QStringLiteral("%1..%2 not kept").arg(kept[k]).arg(kept[k + 1])));
    }

    void splitSameMetreKeepsFirstTime()
    {
        Race race;
        race.at(100, 5000);
        // A car that stays within one metre sends it in many packets. The time of arrival counts,
        // so the second one must not replace it.
        race.at(100, 6000);
        QCOMPARE(race.trace()->split.value(100), std::optional<qint64>(5000));
        QCOMPARE(race.trace()->split.size(), 1);
    }

    void splitOneClockReadingPerPacket()
    {
        Race race(3);
        // Three cars in one packet have to get the same time, since gaps between cars are
        // differences of these values.
        race.now = 4242;
        auto p = race.packet();
        p.participant(1).lapDist(10);
        p.participant(2).lapDist(20);
        p.participant(3).lapDist(30);
        race.feed(p);
        QCOMPARE(race.trace("Car1")->split.value(10), std::optional<qint64>(4242));
        QCOMPARE(race.trace("Car2")->split.value(20), std::optional<qint64>(4242));
        QCOMPARE(race.trace("Car3")->split.value(30), std::optional<qint64>(4242));
    }

    void splitAtTheTopOfTheMetreRange()
    {
        Race race;
        race.at(65530, 1000);
        for (int m = 65531; m <= 65535; ++m)
            race.at(m, 1000 + m);
        race.at(65534, 3000); // backwards: 65536..65540 lie outside the lap and are skipped
        race.at(10, 4000);    // backwards again: 65535 goes
        const SplitTrace* t = race.trace();
        QCOMPARE(t->splitIndex, 10);
        QVERIFY(t->split.contains(10));
        QVERIFY(!t->split.contains(65535));
        QVERIFY(allPresent(t->split, 65530, 65534));
        // Metres 65530 to 65534 and metre 10 make six. Landing on 10 is too far into the lap to
        // clear its start.
        QCOMPARE(t->split.size(), 6);
    }

    void splitGates_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<bool>("traced");
        // The base case that passes all the gates. Each later row changes one value after it, so a
        // failure points at a single gate.
        auto racing = [](pkt::Telemetry& p) {
            p.gameState(2).sessionState(5).raceState(2).numParticipants(1);
            p.participant(1).racePosition(1).lapDist(50);
        };
        QTest::newRow("racing") << Build(racing) << true;
        // Race states 2, 3 and 6 are traced, so a car goes on being traced after the finish. 0 and
        // 1 are not.
        QTest::newRow("finished") << Build([=](auto& p) { racing(p); p.raceState(3); }) << true;
        QTest::newRow("did not finish") << Build([=](auto& p) { racing(p); p.raceState(6); }) << true;
        QTest::newRow("position 0") << Build([=](auto& p) { racing(p); p.participant(1).racePosition(0); })
                                    << false;
        QTest::newRow("lap distance 0") << Build([=](auto& p) { racing(p); p.participant(1).lapDist(0); })
                                        << false;
        QTest::newRow("beyond the count") << Build([=](auto& p) { racing(p); p.numParticipants(0); })
                                          << false;
        QTest::newRow("practice") << Build([=](auto& p) { racing(p); p.sessionState(1); }) << false;
        QTest::newRow("qualifying") << Build([=](auto& p) { racing(p); p.sessionState(3); }) << false;
        QTest::newRow("paused") << Build([=](auto& p) { racing(p); p.gameState(3); }) << false;
        QTest::newRow("replay") << Build([=](auto& p) { racing(p); p.gameState(5); }) << false;
        QTest::newRow("not started") << Build([=](auto& p) { racing(p); p.raceState(1); }) << false;
        QTest::newRow("race state invalid") << Build([=](auto& p) { racing(p); p.raceState(0); }) << false;
    }
    void splitGates()
    {
        QFETCH(Build, build);
        QFETCH(bool, traced);
        // A new Race has given Car1 its name but has no trace yet, so any trace found below comes
        // from the one packet fed here.
        Race race(1);
        pkt::Telemetry p;
        build(p);
        race.feed(p);
        QCOMPARE(race.trace() != nullptr, traced);
    }

    void splitNeedsAName()
    {
        Race race(2);
        // Traces are kept by name, so a nameless car has no key. It must not get one under the
        // empty text, where all nameless cars would end up together.
        race.t.cars[2].name.clear();
        auto p = race.packet();
        p.participant(2).lapDist(40);
        race.feed(p);
        QCOMPARE(race.t.splits.size(), 0);
        QVERIFY(!race.t.splits.find(""));
    }

    void carsWithOneNameShareATrace()
    {
        Race race(2);
        race.t.cars[2].name = "Car1";
        auto p = race.packet();
        p.participant(1).lapDist(40);
        p.participant(2).lapDist(42);
        race.feed(p);
        QCOMPARE(race.t.splits.size(), 1);
        // The two cars are handled in order within the packet: car 1 writes metre 40, then car 2
        // moves the same trace on to 42. The metre between is not filled in.
        QCOMPARE(race.trace()->splitIndex, 42);
        QVERIFY(nonePresent(race.trace()->split, 41, 41));
    }

    void renamedCarGetsItsOwnTrace()
    {
        Race race(1);
        race.at(30, 100);
        race.t.cars[1].name = "Renamed";
        race.at(31, 200);
        // The old trace stays where it was under the old name; the new name starts a trace of its
        // own instead of taking it over.
        QCOMPARE(race.trace("Car1")->splitIndex, 30);
        QCOMPARE(race.trace("Renamed")->splitIndex, 31);
    }

    // A sender cycling names must not grow the traces without limit.
    void splitTracesStayBoundedWhenNamesCycle()
    {
        Race race(16);
        // 40 rounds of 16 new names are 640 names in all, and the number of traces has to stay
        // within kMaxTraces after each round.
        for (int round = 0; round < 40; ++round) {
            pkt::ParticipantStrings s;
            race.feed(pkt::Telemetry().gameState(GAME_FRONT_END));
            for (int i = 1; i <= 16; ++i)
                s.name(i, QByteArray("R") + QByteArray::number(round) + "C" + QByteArray::number(i));
            race.feed(s);
            auto p = race.packet();
            // Names survive the front-end exit only when set after it: set them again.
            race.feed(p);
            // The packet before this one left the front end and so emptied the names. Without
            // sending them again the cars would be nameless and no traces would be made.
            race.feed(s);
            for (int i = 1; i <= 16; ++i)
                p.participant(i).lapDist(quint16(100 + round));
            race.now += 50;
            race.feed(p);
            QVERIFY(race.t.splits.size() <= SplitTraces::kMaxTraces);
            // Keeping to the limit must not cost the cars now in the race their traces: old names
            // have to give way first.
            for (int i = 1; i <= 16; ++i)
                QVERIFY(race.t.splits.find(race.t.cars[i].name));
        }
        QCOMPARE(race.t.cars[1].name, QByteArray("R39C1"));
    }

    void suspendResume_data()
    {
        QTest::addColumn<int>("session");
        QTest::addColumn<int>("raceState");
        QTest::addColumn<bool>("suspend");
        QTest::addColumn<bool>("cleared");
        // Clearing needs a race session and a suspend recorded before the resume. The race state
        // does not matter, as the second row shows.
        QTest::newRow("race session, racing") << 5 << 2 << true << true;
        QTest::newRow("race session, not started") << 5 << 1 << true << true;
        QTest::newRow("qualifying") << 3 << 2 << true << false;
        QTest::newRow("race, resume without suspend") << 5 << 2 << false << false;
    }
    void suspendResume()
    {
        QFETCH(int, session);
        QFETCH(int, raceState);
        QFETCH(bool, suspend);
        QFETCH(bool, cleared);
        Logs logs;
        Race race(1);
        race.at(70, 500);
        QVERIFY(race.trace());
        // The trace was made in a race. Only now do the session and race state change to those of
        // the row, so that there is a trace to lose in each row.
        auto p = race.packet();
        p.sessionState(session).raceState(raceState);
        race.feed(p);
        if (suspend)
            race.dp.processSystemEvent(u"applicationSuspend", race.t, 9000);
        race.dp.processSystemEvent(u"applicationResume", race.t, 12000);
        QCOMPARE(race.t.splits.isEmpty(), cleared);
        QCOMPARE(logs.lines.contains("dpraw:processSystemEvent - resetting splits after suspend/resume"),
                 cleared);
        // A second resume finds no suspend recorded.
        race.at(80, 13000);
        // The packet at metre 80 puts the game back into a race session, so in the qualifying row
        // too a suspend still remembered would clear the trace now. The first resume must have
        // used it up even where it cleared nothing.
        race.dp.processSystemEvent(u"applicationResume", race.t, 14000);
        QVERIFY(race.trace());
        QVERIFY(race.trace()->split.contains(80));
    }

    void tracesStartAgainAfterResume()
    {
        Race race(1);
        race.at(70, 500);
        race.dp.processSystemEvent(u"applicationSuspend", race.t, 600);
        // An event with another name between the two must not cancel the recorded suspend.
        race.dp.processSystemEvent(u"somethingElse", race.t, 650);
        race.dp.processSystemEvent(u"applicationResume", race.t, 700);
        QVERIFY(race.t.splits.isEmpty());
        race.at(71, 800);
        QCOMPARE(race.trace()->splitIndex, 71);
        // Only metre 71 is there, so the place reached before the suspend, 70, does not carry over
        // into the new trace.
        QCOMPARE(race.trace()->split.size(), 1);
    }
};

// Makes a main() with a QCoreApplication, so the tests run without a display. The .moc include has
// to follow because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestDataProcessorRawStruct)
#include "test_dataProcessorRawStruct.moc"
