// The companion's messages: the version handshake and dispatch through the hub, checking
// a message whole before any of it is applied, and the reading rules of init and update.
#include "HubTestKit.h"

#include "telemetry/SharedMemoryDecoder.h"

#include <QTest>

using namespace hubtest;

namespace {

// The alert texts are compared exactly with what the Rig collects, title before the bar and
// message after it, so a change of wording in the decoder must be repeated here.
const QString kOutdatedCompanion = QStringLiteral(
    "Warning|You are using an outdated version of the Strellan, some telemetry data may be unavailable!");
const QString kOutdatedApp = QStringLiteral(
    "Warning|You are using an outdated version of the Kestrova mobile app, some telemetry data may be unavailable!");
const QString kIncompatible = QStringLiteral(
    "Warning|You are using an incompatible version of the Strellan, goto www.example.test to get the latest "
    "compatible version!");

// Drops the listener start events from the recorded list, so that the expected lists in the
// handshake rows hold only what the messages themselves cause. The order of the remaining events
// is kept, because it is compared too.
QStringList withoutStarts(const QStringList& events)
{
    QStringList out;
    for (const QString& e : events)
        if (!e.startsWith(u"startUDPListener"))
            out << e;
    return out;
}

// Calls the reader directly, without a hub. A refused message does not stop the test here: the
// reason goes out as a warning and a default UpdateMessage comes back, so the refusal shows in the
// value checks of the caller.
sm::UpdateMessage readUpdateOrFail(const QJsonObject& m, sm::Units units = {})
{
    QString why;
    const auto u = sm::readUpdate(m, units, &why);
    if (!u)
        qWarning("update refused: %s", qPrintable(why));
    return u.value_or(sm::UpdateMessage{});
}

} // namespace

// QTest runs the private slots in the order declared, and a slot ending in _data supplies the rows
// for the slot of the same name. Tests of the hub build a fresh Rig, so no record, version or
// signal sequence carries over from one test or row to the next. acceptedForms and units need no
// hub and call sm::readUpdate and sm::readInit themselves.
class TestSharedMemoryDecoder : public QObject {
    Q_OBJECT

private slots:
    void handshake_data();
    void handshake();
    void malformedMessageChangesNothing_data();
    void malformedMessageChangesNothing();
    void acceptedForms();
    void updateWritesTheRecord();
    void trackNamesFromTheLength();
    void seventyCarsAreCappedTo64();
    void units_data();
    void units();
    void raceOrderAndCarID();
    void signalComesFirstAndOnce();
    void carCountIsAWholeNumberUpTo64_data();
    void carCountIsAWholeNumberUpTo64();
    void changeLinesAreWholeAndRateLimited();
};

void TestSharedMemoryDecoder::handshake_data()
{
    QTest::addColumn<QJsonArray>("messages"); // "switch" = to Direct Mode and back
    QTest::addColumn<QStringList>("alerts");
    QTest::addColumn<QStringList>("events");

    // The version that passes without an alert is 7: a lower one blames the companion, a higher
    // one the app. In both cases the message still has its effect, so the event is expected beside
    // the alert.
    const QJsonObject nsm6 = netHeader("nosharedmemory", 6);
    const QJsonObject nsm7 = netHeader("nosharedmemory", 7);
    QTest::newRow("protocol 6, init") << QJsonArray{initMessage(6)} << QStringList{kOutdatedCompanion}
                                      << QStringList{"DataInit"};
    QTest::newRow("protocol 6, no shared memory") << QJsonArray{nsm6} << QStringList{kOutdatedCompanion}
                                                  << QStringList{"WaitingQuorvelStart"};
    QTest::newRow("protocol 7") << QJsonArray{nsm7, initMessage(7), updateMessage(1)} << QStringList{}
                                << QStringList{"WaitingQuorvelStart", "DataInit", "DataUpdate"};
    QTest::newRow("protocol 8") << QJsonArray{initMessage(8)} << QStringList{kOutdatedApp} << QStringList{"DataInit"};
    // With no earlier message to supply a version, the missing one is taken as 0, which is below
    // 7. It is not treated as incompatible, unlike a version that is present but not a number.
    QTest::newRow("no version counts as 0") << QJsonArray{initMessage(std::nullopt)} << QStringList{kOutdatedCompanion}
                                            << QStringList{"DataInit"};
    // The first message leaves version 7 behind and the init without one is judged by it. Were the
    // version not kept, this init would raise the same alert as in the row above.
    QTest::newRow("version kept from an earlier message")
        << QJsonArray{nsm7, initMessage(std::nullopt)} << QStringList{} << QStringList{"WaitingQuorvelStart", "DataInit"};
    // Protocol 6 in an init raises an alert, but in an update it must not.
    QTest::newRow("updates run no version check") << QJsonArray{updateMessage(1, 3, 6)} << QStringList{}
                                                  << QStringList{"DataUpdate"};
    // An incompatible header gives an alert and no event: the message goes no further, unlike one
    // that merely has another version.
    QTest::newRow("netType") << QJsonArray{with(initMessage(), "netType", 3)} << QStringList{kIncompatible}
                             << QStringList{};
    QTest::newRow("no net") << QJsonArray{with(initMessage(), "net", QJsonValue::Undefined)}
                            << QStringList{kIncompatible} << QStringList{};
    QTest::newRow("net not an array") << QJsonArray{with(initMessage(), "net", "init")} << QStringList{kIncompatible}
                                      << QStringList{};
    QTest::newRow("version not a number") << QJsonArray{with(initMessage(), "net", QJsonArray{"init", "seven"})}
                                          << QStringList{kIncompatible} << QStringList{};
    QTest::newRow("not an object") << QJsonArray{QJsonArray{1, 2}} << QStringList{kIncompatible} << QStringList{};
    QTest::newRow("incompatible twice") << QJsonArray{with(nsm7, "netType", 1), with(nsm7, "netType", 1)}
                                        << QStringList{kIncompatible} << QStringList{};
    // Version 9 would raise the outdated app alert if it were checked, so the empty list shows
    // that an unknown type is ignored without a version alert.
    QTest::newRow("unknown type") << QJsonArray{netHeader("hello", 9)} << QStringList{} << QStringList{};
    // The init with version 8 and the header with netType 1 would each raise an alert of their
    // own, but the first message has used up the one alert. Leaving Direct Mode and coming back
    // does not renew it, while the last message still produces its event.
    QTest::newRow("one alert per run, a mode switch included")
        << QJsonArray{nsm6, initMessage(8), with(nsm7, "netType", 1), "switch", nsm6}
        << QStringList{kOutdatedCompanion} << QStringList{"WaitingQuorvelStart", "DataInit", "WaitingQuorvelStart"};
}

void TestSharedMemoryDecoder::handshake()
{
    QFETCH(QJsonArray, messages);
    QFETCH(QStringList, alerts);
    QFETCH(QStringList, events);
    // The hub is created before recording starts, so events from its creation stay out of the
    // comparison.
    Rig rig;
    rig.hub.create();
    rig.recordEvents();
    for (const QJsonValue& m : messages) {
        // A plain string in the message list is an instruction to the test and is not sent.
        if (m == QJsonValue("switch")) {
            rig.hub.setConsoleMode(true);
            rig.hub.setConsoleMode(false);
        } else {
            rig.send(m);
        }
    }
    QCOMPARE(rig.alertTexts(), alerts);
    QCOMPARE(withoutStarts(rig.events), events);
    for (const auto& a : rig.alerts.shown)
        QCOMPARE(a.buttons, QStringList{"OK"});
}

void TestSharedMemoryDecoder::malformedMessageChangesNothing_data()
{
    // Item numbers in withItem count from 1. Setting an item to Undefined cuts the array there, so
    // item 12 of "lap" set to Undefined leaves 11 items; with() and Undefined removes the whole
    // member.
    QTest::addColumn<QJsonObject>("message");

    // Updates carry a fresh signal, inits protocol 6: applied, either would show.
    const QJsonObject u = updateMessage(42);
    QTest::newRow("grip item not a number") << withItem(u, "grip", 2, "abc");
    // Qt's text to number conversion accepts "nan" and "inf", so a successful conversion is not
    // enough: the value must be finite as well.
    QTest::newRow("grip item nan") << withItem(u, "grip", 2, "nan");
    QTest::newRow("tyre temperature inf") << withItem(u, "tyreTemp", 1, "inf");
    QTest::newRow("inputs item null") << withItem(u, "inputs", 3, QJsonValue::Null);
    QTest::newRow("aids item true") << withItem(u, "aids", 1, true);
    QTest::newRow("lock missing") << with(u, "lock", QJsonValue::Undefined);
    QTest::newRow("lap not an array") << with(u, "lap", 5);
    // "lap" needs at least 12 items. Items 13 and 14 come as a pair, so 12 items are accepted, as
    // acceptedForms shows, but 13 are refused.
    QTest::newRow("lap with 11 items") << withItem(u, "lap", 12, QJsonValue::Undefined);
    QTest::newRow("lap item 13 without 14") << withItem(u, "lap", 14, QJsonValue::Undefined);
    // A short "x" array is allowed and merely leaves out cars, but the arrays that go with it must
    // reach as far as it does.
    QTest::newRow("z shorter than x") << withItem(u, "z", 3, QJsonValue::Undefined);
    QTest::newRow("rp item a word") << withItem(u, "rp", 1, "first");
    QTest::newRow("x missing") << with(u, "x", QJsonValue::Undefined);
    QTest::newRow("tyrePres not an array") << with(u, "tyrePres", QJsonObject{{"fl", 1}});
    QTest::newRow("tyrePres with 3 items") << withItem(u, "tyrePres", 4, QJsonValue::Undefined);
    // One of the two members has to be there. When raceState is given, state is not looked at,
    // which acceptedForms checks with a garbage state.
    QTest::newRow("no raceState and no state") << with(u, "state", QJsonValue::Undefined);
    QTest::newRow("raceState a word") << with(u, "raceState", "fast");
    // The signal items are group, function and sequence, in that order. Only the function may be
    // something other than a number; a group may be absent but not a word, and the sequence is
    // required.
    QTest::newRow("signal without sequence") << withItem(u, "signal", 3, QJsonValue::Undefined);
    QTest::newRow("signal group a word") << withItem(u, "signal", 1, "all");
    QTest::newRow("signal not an array") << with(u, "signal", 200);
    QTest::newRow("signal missing") << with(u, "signal", QJsonValue::Undefined);
    // 1e308 is a finite number, but converting it to km/h (times 3.6) or mph (times about 2.24)
    // overflows to infinity. The check must therefore also cover the converted value.
    QTest::newRow("speed beyond every unit") << withItem(u, "trans", 5, 1e308);
    QTest::newRow("carID missing") << with(u, "carID", QJsonValue::Undefined);
    QTest::newRow("numCars a word") << with(u, "numCars", "many");
    QTest::newRow("pos an array") << with(u, "pos", QJsonArray{1});

    // Protocol 6 would raise an alert and change netVer if the header were acted on before the
    // body had been checked.
    const QJsonObject i = initMessage(6);
    QTest::newRow("init: temperature a word") << withItem(i, "temp", 2, "warm");
    QTest::newRow("init: names missing") << with(i, "names", QJsonValue::Undefined);
    QTest::newRow("init: track length a word") << withItem(i, "track", 3, "long");
    QTest::newRow("init: sbLap with 3 items") << withItem(i, "sbLap", 4, QJsonValue::Undefined);
    QTest::newRow("init: numCars missing") << with(i, "numCars", QJsonValue::Undefined);
    QTest::newRow("init: state a number") << with(i, "state", 2);
}

void TestSharedMemoryDecoder::malformedMessageChangesNothing()
{
    QFETCH(QJsonObject, message);
    Rig rig;
    rig.hub.create();
    // A good update first, so that the record holds real values and a partial write or a reset to
    // defaults would be noticed. The recorders and the log capture start after it and see only the
    // malformed message.
    rig.send(updateMessage(1));
    rig.recordEvents();
    rig.recordSignals();
    // A copy, not a reference: a reference would follow the live record and the comparison below
    // could never fail.
    const TelemetryRecord before = rig.hub.telemetry();
    const double lastSeq = rig.hub.buttonMapping().lastFuncSeq();
    LogCapture logs;

    rig.send(message);
    QVERIFY(rig.hub.telemetry() == before);
    QVERIFY(rig.signalCodes.isEmpty());
    // The refused update carries sequence 42. If that were remembered, a later valid message with
    // the same sequence would lose its signal.
    QCOMPARE(rig.hub.buttonMapping().lastFuncSeq(), lastSeq);
    QVERIFY(rig.events.isEmpty());
    QVERIFY(rig.alerts.shown.empty());
    QCOMPARE(rig.hub.netVer(), 7.0);
    // Exactly one line for each dropped message, whichever field was at fault.
    QCOMPARE(logs.lines.size(), 1);
    QVERIFY2(logs.lines[0].startsWith("[DP] dropped a malformed message, "), qPrintable(logs.lines[0]));
}

void TestSharedMemoryDecoder::acceptedForms()
{
    const QJsonObject u = updateMessage(1, 5);
    sm::Units units;
    // Numbers as text.
    QCOMPARE(readUpdateOrFail(withItem(u, "grip", 1, " 95.5")).grip[0], 95.5);
    // An x array shorter than numCars: cars without an item are skipped.
    auto m = readUpdateOrFail(withItem(withItem(u, "x", 4, QJsonValue::Undefined), "x", 2, QJsonValue::Null));
    // Of five cars, cutting "x" at item 4 leaves items 1 to 3, and item 2 is null, so cars 1 and 3
    // remain. They come with the highest index first, and each keeps its own number instead of
    // closing the gap.
    QCOMPARE(int(m.cars.size()), 2);
    QCOMPARE(m.cars[0].index, 3);
    QCOMPARE(m.cars[1].index, 1);
    // Optional items and members.
    m = readUpdateOrFail(withItem(with(u, "tyrePres", QJsonValue::Undefined), "lap", 13, QJsonValue::Undefined));
    // Cutting "lap" at item 13 leaves the 12 required items: no deltas, and the player's lap
    // distance, item 15, reads as 0.
    QVERIFY(!m.tyrePres);
    QVERIFY(!m.deltas);
    QCOMPARE(m.playerLapDist, 0.0);
    // Only the fourth aid is optional. Its absence must leave the flag unset rather than false,
    // and must not disturb the aids before it.
    m = readUpdateOrFail(withItem(u, "aids", 4, QJsonValue::Undefined));
    QVERIFY(!m.stabilityControl);
    QVERIFY(m.abs);
    // raceState given: state is not read at all.
    m = readUpdateOrFail(with(with(u, "raceState", 3), "state", "garbage"));
    QCOMPARE(m.raceStateOnly.value_or(-1), 3.0);
    // Signal: function not a number, group absent.
    m = readUpdateOrFail(with(u, "signal", QJsonArray{QJsonValue::Null, "next", 9}));
    // The null group reads as 0 and the word "next" as no function, yet the sequence 9 is still
    // taken.
    QVERIFY(!m.signal.function);
    QCOMPARE(m.signal.group, 0.0);
    QCOMPARE(m.signal.sequence, 9.0);
    // Texts given as numbers take their text form; a missing class stays absent.
    const auto init = sm::readInit(with(initMessage(), "car", QJsonArray{123}), units);
    QVERIFY(init);
    QCOMPARE(init->carName, QByteArray("123"));
    QVERIFY(!init->carClass);
    // Names beyond the array are empty.
    const auto shortNames = sm::readInit(with(initMessage(), "names", QJsonArray{"Ana"}), units);
    QVERIFY(shortNames);
    // The list is filled up to the car count, three here, so code that walks the cars by count can
    // rely on an entry being there.
    QCOMPARE(shortNames->names, (std::vector<QByteArray>{"Ana", "", ""}));
}

void TestSharedMemoryDecoder::updateWritesTheRecord()
{
    Rig rig;
    rig.hub.create();
    // Set before the update and compared after it: the decoder may write only its own fields and
    // must not replace the record as a whole.
    rig.hub.telemetry().fuelPerLap = 2.5; // the race page's own field
    rig.send(updateMessage(1, 3));
    // A reference to the live record, so the checks after the second message see the new values
    // without fetching it again.
    const TelemetryRecord& t = rig.hub.telemetry();
    QCOMPARE(t.timeLeft, -1.0);
    QCOMPARE(t.lapProgress, 0.45);
    QCOMPARE(t.curS1, 30.25);
    QCOMPARE(t.lastLap, 92.75);
    QCOMPARE(t.deltaAhead, 1.5);
    QCOMPARE(t.deltaBehind, 2.25);
    QCOMPARE(t.steering, -12.0);
    QVERIFY(t.abs && !t.tractionControl && t.drs.value_or(false) && t.stabilityControl);
    QCOMPARE(t.RLLock, 1.0);
    QCOMPARE(t.gear, 4.0);
    QCOMPARE(t.rpm, 7200.0);
    QCOMPARE(t.speed, 199.0);
    QCOMPARE(t.maxRPM, 8500.0);
    QVERIFY(t.bResetGraph);
    QCOMPARE(t.fuelLevel, 32.5);
    QCOMPARE(t.gameState, 2.0);
    QCOMPARE(t.dmgEngine, 9.0);
    QCOMPARE(t.rrKPA, 171.0);
    QCOMPARE(t.carID, 2.0);
    QVERIFY(t.playerCarUpdated);
    // The player's lap distance from the "lap" array goes to the car named by carID, here car 2.
    // The cars array is used with indexes from 1.
    QCOMPARE(t.cars[2].lapDist, 2500.0);
    QCOMPARE(t.cars[3].x, 103.0);
    QCOMPARE(t.raceOrder.value(3), 3);
    QCOMPARE(t.fuelPerLap, 2.5);

    // Kept when not sent: deltas, tyre pressures; rev limit 0 is not taken.
    QJsonObject next = with(withItem(updateMessage(2), "lap", 13, QJsonValue::Undefined), "tyrePres", QJsonValue::Undefined);
    next = withItem(next, "trans", 3, 0);
    rig.send(next);
    QCOMPARE(t.deltaAhead, 1.5);
    QCOMPARE(t.rrKPA, 171.0);
    QCOMPARE(t.maxRPM, 8500.0);
    // Cutting "lap" at item 13 also removes item 15. Unlike the deltas, which keep their old
    // values, the lap distance falls back to 0.
    QCOMPARE(t.cars[2].lapDist, 0.0); // item 15 absent
}

// Whose names win depends on whether the length, rounded to three decimals, differs from the last
// one. A new length takes the table's names, or empty ones if it is not listed; a repeated or
// missing length leaves the names from the message.
void TestSharedMemoryDecoder::trackNamesFromTheLength()
{
    Rig rig;
    rig.hub.create();
    const TelemetryRecord& t = rig.hub.telemetry();
    auto initWithLength = [](QJsonValue len) {
        return withItem(initMessage(), "track", 3, len);
    };
    struct Step {
        QJsonValue length;
        const char* name;
        const char* layout;
    };
    // The order matters, because each step is judged against the length left by those before it.
    // 5782.5214 rounds to 5782.521, the length just seen, so the message's names stay; 5782.5216
    // rounds to 5782.522, a new and unlisted length, so both names are emptied.
    const Step steps[] = {
        {5782.521, "Autodromo Nazionale Monza", "Grand Prix"},     // listed: the table's names
        {5782.5214, "Companion Track", "Companion Layout"},        // same length after rounding
        {1234.567, "", ""},                                        // unlisted: emptied
        {1234.567, "Companion Track", "Companion Layout"},         // same again: the message's
        {5782.5216, "", ""},                                       // 5782.522 matches nothing
        {QJsonValue::Undefined, "Companion Track", "Companion Layout"}, // no length sent
        {"3", "Mojave", "Test Track"},                             // numeric text
    };
    for (const Step& s : steps) {
        rig.send(initWithLength(s.length));
        QCOMPARE(t.trackName, QByteArray(s.name));
        QCOMPARE(t.trackVar, QByteArray(s.layout));
    }
    QCOMPARE(t.trackLen, 3.0);
    QCOMPARE(rig.hub.lastTrackLen(), 3.0);
}

void TestSharedMemoryDecoder::seventyCarsAreCappedTo64()
{
    Rig rig;
    rig.hub.create();
    // Both the count and the name list say 70, so the cap must hold for each and not only for the
    // number stored.
    QJsonObject init = with(initMessage(), "numCars", 70);
    QJsonArray names;
    for (int i = 1; i <= 70; ++i)
        names.append(QStringLiteral("Car %1").arg(i));
    init = with(init, "names", names);
    rig.send(init);
    const TelemetryRecord& t = rig.hub.telemetry();
    QCOMPARE(t.numPlayers, 64.0);
    QCOMPARE(t.cars[64].name, QByteArray("Car 64"));

    rig.send(updateMessage(1, 70));
    // The kit gives car n the x value 100 + n and position n, so 164 and 64 prove that the last
    // slot got its own car's data.
    QCOMPARE(t.cars[64].x, 164.0);
    QCOMPARE(t.cars[64].rp, 64.0);
    QCOMPARE(t.raceOrder.value(64), 64);
    QVERIFY(!t.raceOrder.contains(65));
    QCOMPARE(t.numPlayers, 64.0); // updates leave it
}

void TestSharedMemoryDecoder::units_data()
{
    QTest::addColumn<bool>("useKph");
    QTest::addColumn<bool>("useDegF");
    QTest::addColumn<double>("tyreIn");
    QTest::addColumn<double>("otherIn"); // oil, water and brake
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("tyre");
    QTest::addColumn<double>("other");
    QTest::addColumn<double>("ambient"); // init, 21.5 sent

    // "trans" item 5 is sent as 10 metres per second: 36 km/h, or 22.37 mph rounded down to 22.
    // Ambient temperature in Celsius keeps its fraction.
    QTest::newRow("km/h, C: tyres keep fractions, the rest rounded down")
        << true << false << 85.5 << 104.7 << 36.0 << 85.5 << 104.0 << 21.5;
    QTest::newRow("mph") << false << false << 85.5 << 104.7 << 22.0 << 85.5 << 104.0 << 21.5;
    // Conversion comes before rounding down: 104.7 gives 220.46 and so 220, while rounding first
    // would turn 104 into 219.2 and so 219. In Fahrenheit the tyres lose their fraction too, 185.9
    // becoming 185.
    QTest::newRow("F") << true << true << 85.5 << 104.7 << 36.0 << 185.0 << 220.0 << 70.0;
    QTest::newRow("F at -40") << true << true << -40.0 << -40.0 << 36.0 << -40.0 << -40.0 << 70.0;
    // Rounding goes towards minus infinity. Cutting off the fraction would turn -0.5 into 0
    // instead of -1.
    QTest::newRow("C below zero rounds down") << true << false << -0.5 << -0.5 << 36.0 << -0.5 << -1.0 << 21.5;
}

void TestSharedMemoryDecoder::units()
{
    QFETCH(bool, useKph);
    QFETCH(bool, useDegF);
    QFETCH(double, tyreIn);
    QFETCH(double, otherIn);
    QFETCH(double, speed);
    QFETCH(double, tyre);
    QFETCH(double, other);
    QFETCH(double, ambient);
    QJsonObject m = withItem(updateMessage(), "trans", 5, 10);
    m = withItem(withItem(withItem(m, "tyreTemp", 1, tyreIn), "oil", 1, otherIn), "water", 1, otherIn);
    m = withItem(m, "brakeTemp", 1, otherIn);
    // The units are passed in and the conversion happens while reading, so the message struct
    // already holds display values and must not be converted again.
    const sm::Units units{useKph, useDegF};
    const sm::UpdateMessage u = readUpdateOrFail(m, units);
    QCOMPARE(u.speed, speed);
    QCOMPARE(u.tyreTemp[0], tyre);
    QCOMPARE(u.oilTemp, other);
    QCOMPARE(u.waterTemp, other);
    QCOMPARE(u.brakeTemp[0], other);
    const auto init = sm::readInit(initMessage(), units);
    QVERIFY(init);
    QCOMPARE(init->tempAmb, ambient);
}

void TestSharedMemoryDecoder::raceOrderAndCarID()
{
    Rig rig;
    rig.hub.create();
    const TelemetryRecord& t = rig.hub.telemetry();
    QJsonObject m = updateMessage(1, 5);
    // The third car's 200 is beyond the 64 positions and the fourth car's 2.5 is not whole.
    // raceOrder maps a position to a car index, so neither can serve as a key.
    m = with(m, "rp", QJsonArray{2, 2, 200, 2.5, 1}); // cars 1 and 2 both in position 2
    LogCapture logs;
    rig.send(m);
    QCOMPARE(t.raceOrder.value(2), 1); // the lower index wins
    QCOMPARE(t.raceOrder.value(1), 5);
    QCOMPARE(t.cars[3].rp, 200.0);     // stored as sent, but no position key
    QCOMPARE(t.cars[4].rp, 2.5);
    QVERIFY(!t.raceOrder.contains(3));
    QCOMPARE(logs.count("Player is car id 2"), 1);

    // A carID must be a whole number from 1 to 64. These values leave the last good one in place,
    // whereas a missing carID gets the whole message refused.
    for (const QJsonValue& bad : {QJsonValue(70), QJsonValue(0), QJsonValue(2.5), QJsonValue(-1)}) {
        rig.send(with(updateMessage(1, 5), "carID", bad));
        QCOMPARE(t.carID, 2.0);
    }
    // Numeric text works here too, and 64 is the highest index allowed. It may exceed the five
    // cars sent: the lap distance is still written to that slot.
    rig.send(with(updateMessage(1, 5), "carID", "64"));
    QCOMPARE(t.carID, 64.0);
    QCOMPARE(t.cars[64].lapDist, 2500.0);
}

void TestSharedMemoryDecoder::signalComesFirstAndOnce()
{
    Rig rig;
    rig.hub.create();
    rig.send(updateMessage(1));
    QList<double> speedsSeen;
    // The callback reads the speed at the moment of delivery, which shows whether the signal went
    // out before or after the record was updated.
    rig.hub.addSignalCallback(&speedsSeen, [&](double) { speedsSeen << rig.hub.telemetry().speed; });
    rig.recordSignals();

    QJsonObject faster = withItem(updateMessage(2), "trans", 5, 10); // 36 km/h
    rig.send(faster);
    QCOMPARE(speedsSeen, QList<double>{199}); // the record as the previous message left it
    QCOMPARE(rig.hub.telemetry().speed, 36.0);

    // The same sequence again: no signal, the message applied in full.
    rig.send(withItem(faster, "trans", 5, 20));
    QCOMPARE(rig.signalCodes, QList<double>{200});
    QCOMPARE(rig.hub.telemetry().speed, 72.0);

    // Another device group: taken, not delivered, also not later.
    rig.settings.setValue("deviceGroup", 1);
    // The hub takes up the changed setting through this call, so it must come before the next
    // message.
    rig.hub.refreshConfig();
    // Sequence 3 belongs to another group and is used up without being delivered. Repeating 3 for
    // group 1 therefore brings nothing, and only sequence 4 gets through.
    rig.send(updateMessage(3));
    rig.send(withItem(updateMessage(3), "signal", 1, 1));
    QCOMPARE(rig.signalCodes, QList<double>{200});
    rig.send(withItem(updateMessage(4), "signal", 1, 1));
    QCOMPARE(rig.signalCodes, (QList<double>{200, 200}));
}

// A position "2 / 2.5" must never reach a page.
void TestSharedMemoryDecoder::carCountIsAWholeNumberUpTo64_data()
{
    QTest::addColumn<QJsonValue>("numCars");
    QTest::addColumn<double>("players");
    // Fractions are cut off, never rounded up, and the result is held between 0 and 64: "2.999"
    // gives 2 and 0.5 gives 0.
    QTest::newRow("2.5") << QJsonValue(2.5) << 2.0;
    QTest::newRow("2.999 as text") << QJsonValue("2.999") << 2.0;
    QTest::newRow("negative") << QJsonValue(-3) << 0.0;
    QTest::newRow("0.5") << QJsonValue(0.5) << 0.0;
    QTest::newRow("64.5") << QJsonValue(64.5) << 64.0;
    // Converting a double this large to int is undefined in C++, so the limit has to be applied
    // before the conversion.
    QTest::newRow("1e300") << QJsonValue(1e300) << 64.0;
}

void TestSharedMemoryDecoder::carCountIsAWholeNumberUpTo64()
{
    QFETCH(QJsonValue, numCars);
    QFETCH(double, players);
    Rig rig;
    rig.hub.create();
    // Names for 64 cars are always sent, so an empty name past the count can only come from the
    // count itself.
    QJsonArray names;
    for (int i = 1; i <= 64; ++i)
        names.append(QStringLiteral("Car %1").arg(i));
    rig.send(with(with(initMessage(), "numCars", numCars), "names", names));
    const TelemetryRecord& t = rig.hub.telemetry();
    QCOMPARE(t.numPlayers, players);
    // Checks both sides of the edge: the car after the last must be untouched and the last one
    // filled. The guards avoid slot 65 when the count is 64, and slot 0 when it is 0.
    if (players < 64)
        QCOMPARE(t.cars[int(players) + 1].name, QByteArray()); // beyond the count: not named
    if (players >= 1)
        QCOMPARE(t.cars[int(players)].name, QStringLiteral("Car %1").arg(int(players)).toUtf8());

    // An update covers as many cars as the whole count.
    rig.send(with(updateMessage(1, 64), "numCars", numCars));
    if (players < 64)
        QCOMPARE(t.raceOrder.contains(int(players) + 1), false);
    if (players >= 1)
        QCOMPARE(t.raceOrder.value(int(players)), int(players));
}

void TestSharedMemoryDecoder::changeLinesAreWholeAndRateLimited()
{
    Rig rig;
    rig.hub.create();
    LogCapture logs;
    // Eight digits, because a default number format with six significant digits would print
    // 1.23457e+07. This first message also writes the one line of each kind that is counted after
    // the loop.
    rig.send(withItem(updateMessage(1), "trans", 3, 12345678));
    QCOMPARE(logs.startingWith("Vehicle Max RPM = "), QStringList{"Vehicle Max RPM = 12345678"});
    QCOMPARE(logs.count("Player is car id 2"), 1);

    // A sender flipping the values in every message, a thousand times within one second.
    for (int n = 1; n <= 1000; ++n) {
        // The values alternate between 9001 and 9000, cars 4 and 3, and 6 and 5 gears, so each
        // message is a real change and only the rate limit can hold the lines back.
        QJsonObject m = withItem(updateMessage(1), "trans", 3, 9000 + n % 2);
        m = withItem(with(m, "carID", 3 + n % 2), "trans", 1, 5 + n % 2);
        rig.send(m);
        // The clock moves only on odd n, 500 steps in total, which keeps the loop inside the one
        // second window.
        rig.time.advance(n % 2); // under a second in all
    }
    QCOMPARE(logs.startingWith("Vehicle Max RPM = ").size(), 1);
    QCOMPARE(logs.startingWith("Player is car id ").size(), 1);
    QCOMPARE(logs.startingWith("Vehicle Num Gears = ").size(), 1);
    // Once the second has passed, the next change is written again, preceded by the number left
    // out: the 1000 rev limit changes of the loop. The fraction in 8500.5 must survive, although
    // whole values are printed without one.
    rig.time.advance(1000);
    rig.send(withItem(updateMessage(1), "trans", 3, 8500.5));
    QCOMPARE(logs.startingWith("Vehicle Max RPM = ").last(), QStringLiteral("Vehicle Max RPM = 8500.5"));
    QVERIFY(logs.lines.contains("[LOG] 1000 more like the next line left out"));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSharedMemoryDecoder)
#include "test_SharedMemoryDecoder.moc"
