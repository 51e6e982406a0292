// The telemetry hub: callback lists, creation, listener start and mode switch, idle check,
// Direct Mode dispatch and one end-to-end run over loopback. Datagrams are injected as the
// listener would hand them over, except in the loopback case.
#include "HubTestKit.h"
#include "PacketBuilder.h"

#include "telemetry/dataprocessor.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkDatagram>
#include <QTest>

using namespace hubtest;

namespace {

// One of the hub's three lists, driven through the hub's own operations.
struct ListUnderTest {
    std::function<void(const void* owner, std::function<void()> fn)> add;
    std::function<void(const void* owner)> remove;
    std::function<void()> deliver;
};

// Takes "data" or "mode"; anything else selects the signal list. The returned functions hold
// references to rig and its hub, so the result must not outlive rig.
ListUnderTest listOf(Rig& rig, const QString& which)
{
    dataprocessor& hub = rig.hub;
    if (which == u"data") {
        return {[&hub](const void* o, std::function<void()> fn) {
                    hub.addCallback(o, [fn](const DataEvent& e) {
                        // The data list carries other event types as well, so just the one that
                        // deliver provokes is counted.
                        if (e.type == u"WaitingQuorvelStart")
                            fn();
                    });
                },
                [&hub](const void* o) { hub.removeCallback(o); },
                [&rig] { rig.send(netHeader(QStringLiteral("nosharedmemory"))); }};
    }
    // The hub is already in this mode when the test delivers. Setting it again still calls the
    // mode callbacks, so deliver can be repeated.
    if (which == u"mode") {
        return {[&hub](const void* o, std::function<void()> fn) { hub.addApiModeCallback(o, [fn](bool) { fn(); }); },
                [&hub](const void* o) { hub.removeApiModeCallback(o); },
                [&hub] { hub.setConsoleMode(false); }};
    }
    // Shared because deliver is stored in a copyable std::function and runs after this function
    // has returned. It counts up before use: the first deliver sends 1, the second 2.
    auto sequence = std::make_shared<double>(0);
    return {[&hub](const void* o, std::function<void()> fn) { hub.addSignalCallback(o, [fn](double) { fn(); }); },
            [&hub](const void* o) { hub.removeSignalCallback(o); },
            [&rig, sequence] { rig.send(updateMessage(++*sequence)); }};
}

} // namespace

// Every test slot builds its own Rig, so no hub, clock or settings carry over from one test to the
// next.
class TestDataprocessor : public QObject {
    Q_OBJECT

private slots:
    void callbackListMutationsDuringDelivery_data();
    void callbackListMutationsDuringDelivery();
    void duplicateAndUnknownCallbacksAreLogged();
    void creationFiresStartThenWaiting();
    void secondCreateDoesNothing();
    void failedStartAlertsAndFiresNoStartEvent();
    void modeSwitchStopsCallsModeCallbacksAndStarts();
    void resetSocketRestartsInTheSameMode();
    void refreshConfigReadsUnitsGroupAndCompatibility();
    void idleTimeline();
    void steadyStreamKeepsSleepBlocked();
    void eventWithoutDataIsNotActivity();
    void droppedDatagramIsNotAnnouncedAsData_data();
    void droppedDatagramIsNotAnnouncedAsData();
    void initSkipsTrackIdentificationUntilNextUpdate();
    void getTelemetryUpdateCallsOnlyThatFunction();
    void processSystemEventOnlyInDirectMode();
    void saveTelemetryToJSONWritesTheRecord();
    void loopbackDatagramsReachACallback();
};

// Builds 24 rows, 8 cases for 3 lists, since the lists must follow the same rules. A removal takes
// effect at once for a callback not yet reached, an addition waits for the next pass, and a
// callback removed and added again moves to the end.
void TestDataprocessor::callbackListMutationsDuringDelivery_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("action");   // what callback B does in the first delivery
    QTest::addColumn<QString>("first");    // callbacks called in the first delivery
    QTest::addColumn<QString>("second");   // and in the next one

    struct Case {
        const char* name;
        const char* action;
        const char* first;
        const char* second;
    };
    // "removes all" gives AB because A and B have had their turn when B acts and C has not; the
    // next pass is empty. "re-adds itself" gives ABC and then ACB, because B lost its old place
    // and its new entry was not reached in the first pass.
    const Case cases[] = {
        {"nothing", "", "ABC", "ABC"},
        {"removes itself", "remove B", "ABC", "AC"},
        {"removes a later one", "remove C", "AB", "AB"},
        {"removes an earlier one", "remove A", "ABC", "BC"},
        {"removes all", "remove A remove C remove B", "AB", ""},
        {"adds one", "add D", "ABC", "ABCD"},
        {"re-adds itself", "remove B add B", "ABC", "ACB"},
        {"adds and removes a new one", "add D remove D", "ABC", "ABC"},
    };
    for (const char* list : {"data", "mode", "signal"})
        for (const Case& c : cases)
            QTest::addRow("%s: B %s", list, c.name) << QString::fromLatin1(list) << QString::fromLatin1(c.action)
                                                   << QString::fromLatin1(c.first) << QString::fromLatin1(c.second);
}

void TestDataprocessor::callbackListMutationsDuringDelivery()
{
    QFETCH(QString, list);
    QFETCH(QString, action);
    QFETCH(QString, first);
    QFETCH(QString, second);

    Rig rig;
    rig.hub.create();
    ListUnderTest l = listOf(rig, list);
    QString called;
    // A std::map does not move its nodes, so the addresses of A, B and C stay valid as owner keys
    // when D is inserted in the middle of a pass.
    std::map<QChar, int> owners; // one distinct address a name
    auto owner = [&owners](QChar name) { return static_cast<const void*>(&owners[name]); };
    bool acted = false;
    // A std::function rather than auto, because the callback calls addNamed again for "add". The
    // name is captured by value, since the parameter is gone by the time the callback runs.
    std::function<void(QChar)> addNamed = [&](QChar name) {
        l.add(owner(name), [&, name] {
            called += name;
            if (name != u'B' || acted)
                return;
            // Set before the steps run, so B acts once and afterwards just records its letter.
            acted = true;
            const QStringList words = action.split(u' ', Qt::SkipEmptyParts);
            // Takes the words two at a time, a verb and an owner name. An empty action gives no
            // words and therefore no step.
            for (int k = 0; k + 1 < words.size(); k += 2) {
                const QChar target = words[k + 1][0];
                if (words[k] == u"remove")
                    l.remove(owner(target));
                else
                    addNamed(target);
            }
        });
    };
    for (QChar c : {u'A', u'B', u'C'})
        addNamed(c);

    l.deliver();
    QCOMPARE(called, first);
    called.clear();
    l.deliver();
    QCOMPARE(called, second);
}

// The owner address is the key of a registration. A second add under the same key is refused, and
// the first function stays. Had the second been taken too, each event would add 100 more and calls
// would end at 202 rather than 2.
void TestDataprocessor::duplicateAndUnknownCallbacksAreLogged()
{
    Rig rig;
    LogCapture logs;
    int calls = 0;
    rig.hub.addCallback(&calls, [&calls](const DataEvent&) { ++calls; });
    rig.hub.addCallback(&calls, [&calls](const DataEvent&) { calls += 100; });
    rig.hub.removeCallback(&logs);
    rig.hub.addSignalCallback(&calls, [](double) {});
    rig.hub.addSignalCallback(&calls, [](double) {});
    QCOMPARE(logs.count("[DP] addCallback - callback already registered"), 1);
    QCOMPARE(logs.count("[DP] removeCallback - no matching callback registration found"), 1);
    QCOMPARE(rig.hub.signalCallbackOwners().size(), size_t(1));
    // A request made before create() does not reach the registered callback, otherwise calls would
    // be above 2.
    rig.hub.getTelemetryUpdate([](const DataEvent&) {});
    rig.hub.create();
    QCOMPARE(calls, 2); // startUDPListener and WaitingTelemetry, by the first registration
}

void TestDataprocessor::creationFiresStartThenWaiting()
{
    Rig rig;
    // Set before create(), which picks the listening mode from this toggle: on gives raw
    // datagrams, off gives JSON.
    rig.settings.setToggle("consoleMode", true);
    rig.recordEvents();
    rig.hub.create();

    QCOMPARE(rig.events.size(), 2);
    QVERIFY2(rig.events[0].startsWith("startUDPListener|Device IP: "), qPrintable(rig.events[0]));
    QCOMPARE(rig.events[1], QStringLiteral("WaitingTelemetry"));
    QVERIFY(rig.hub.consoleMode());
    QVERIFY(rig.hub.net().isConnected());
    QCOMPARE(rig.hub.net().client()->localPort(), quint16(rig.hub.options().directPort));
    QVERIFY(rig.hub.net().rawMode());
    QCOMPARE(rig.hub.net().recvCheckTime(), 20);
    // The recorded values say whether sleep is allowed, so a single false means it was blocked
    // once.
    QCOMPARE(rig.idle.calls, std::vector<bool>{false});
    QVERIFY(rig.alerts.shown.empty());
    // The record has its defaults and the idle check runs.
    QCOMPARE(rig.hub.telemetry().maxRPM, 8000.0);
    QCOMPARE(rig.hub.telemetry().fuelCap, 60.0);
    QCOMPARE(rig.time.pendingCount(), 2); // the idle check and the listener's poll
}

// The speed of 123 is a mark: if the second create() set up the record again, the value would be
// lost.
void TestDataprocessor::secondCreateDoesNothing()
{
    Rig rig;
    rig.recordEvents();
    rig.hub.create();
    rig.hub.telemetry().speed = 123;
    rig.events.clear();
    rig.hub.create();
    QVERIFY(rig.events.isEmpty());
    QCOMPARE(rig.hub.telemetry().speed, 123.0);
    QVERIFY(!rig.hub.net().rawMode()); // Shared Memory, the toggle being off
}

// When the listener cannot start, the start event is left out, but the waiting event still fires
// and sleep is still blocked. The user gets one alert and the log one line.
void TestDataprocessor::failedStartAlertsAndFiresNoStartEvent()
{
    Rig rig(65535); // refused by the listener
    LogCapture logs;
    rig.recordEvents();
    rig.hub.create();

    QCOMPARE(rig.events, QStringList{"WaitingTelemetry"});
    QCOMPARE(rig.alertTexts(), QStringList{"Network Error|A Network Server could not be started!"});
    QCOMPARE(rig.alerts.shown[0].buttons, QStringList{"OK"});
    QCOMPARE(logs.count("Failed to start Server, aborting LAN CLIENT"), 1);
    QCOMPARE(rig.idle.calls, std::vector<bool>{false}); // blocked all the same
    QVERIFY(!rig.hub.net().isConnected());
}

// Fixes the order of a switch: the listener stops, the mode callbacks run while nothing is
// listening, then the listener starts in the new mode and the start event fires. The values marked
// in the record are kept.
void TestDataprocessor::modeSwitchStopsCallsModeCallbacksAndStarts()
{
    Rig rig;
    rig.hub.create();
    QStringList steps;
    rig.hub.addCallback(&steps, [&](const DataEvent& e) {
        steps << e.type + (rig.hub.net().rawMode() ? "(raw)" : "(json)");
    });
    rig.hub.addApiModeCallback(&steps, [&](bool isConsole) {
        steps << QStringLiteral("mode %1, listening %2").arg(isConsole).arg(rig.hub.net().isConnected());
    });
    // Marks one plain field and one inside a car entry, so a reset of either would show.
    rig.hub.telemetry().speed = 77;
    rig.hub.telemetry().cars[3].name = "Kept";
    // Drops the entry made by create(). The switch then adds true when sleep is allowed at the
    // stop and false when it is blocked again at the start.
    rig.idle.calls.clear();

    rig.hub.setConsoleMode(true);
    QCOMPARE(steps, (QStringList{"mode 1, listening 0", "startUDPListener(raw)"}));
    QCOMPARE(rig.idle.calls, (std::vector<bool>{true, false}));
    QVERIFY(rig.hub.consoleMode());
    QCOMPARE(rig.hub.telemetry().speed, 77.0);
    QCOMPARE(rig.hub.telemetry().cars[3].name, QByteArray("Kept"));

    steps.clear();
    rig.hub.setConsoleMode(false);
    QCOMPARE(steps, (QStringList{"mode 0, listening 0", "startUDPListener(json)"}));
    QCOMPARE(rig.hub.net().client()->localPort(), quint16(rig.hub.options().sharedMemoryPort));
}

// A reset behaves like a switch to the current mode: the mode callbacks are called with the
// unchanged value and one start event follows. The waiting event belongs to creation and is not
// repeated.
void TestDataprocessor::resetSocketRestartsInTheSameMode()
{
    Rig rig;
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    QList<bool> modes;
    rig.hub.addApiModeCallback(&modes, [&](bool m) { modes << m; });
    rig.recordEvents();
    LogCapture logs;
    rig.hub.resetSocket();
    QCOMPARE(modes, QList<bool>{true});
    QCOMPARE(rig.events.size(), 1);
    QVERIFY(rig.events[0].startsWith("startUDPListener|"));
    QCOMPARE(logs.count("Resetting UDP socket"), 1);
    QCOMPARE(logs.count("Stopping Host Search"), 1);
}

// Settings changed after creation take effect at refreshConfig(), so it is called after each group
// of changes before the results are compared.
void TestDataprocessor::refreshConfigReadsUnitsGroupAndCompatibility()
{
    Rig rig;
    rig.hub.create();
    QVERIFY(rig.hub.useKph());
    QVERIFY(!rig.hub.useDegF());
    QCOMPARE(rig.hub.deviceGroup(), 0.0);

    rig.hub.net().setWakeUpTarget(QStringLiteral("127.0.0.1"), freeUdpPort()); // never a broadcast
    rig.settings.setToggle("useMph", true);
    rig.settings.setToggle("useDegF", true);
    rig.settings.setToggle("UDPCompatibilityMode", true);
    rig.settings.setValue("deviceGroup", 3);
    LogCapture logs;
    rig.hub.refreshConfig();
    QVERIFY(!rig.hub.useKph());
    QVERIFY(rig.hub.useDegF());
    QCOMPARE(rig.hub.deviceGroup(), 3.0);
    QVERIFY(rig.hub.net().udpCompatibilityMode());
    QCOMPARE(logs.count("Data processor using MPH"), 1);
    QCOMPARE(logs.count("Data processor using DegF"), 1);
    QCOMPARE(logs.count("RAW Data processor using MPH"), 1);

    // A negative number, a text and a null all end as group 0.
    for (const QJsonValue& bad : {QJsonValue(-2), QJsonValue("two"), QJsonValue(QJsonValue::Null)}) {
        rig.settings.setValue("deviceGroup", bad);
        rig.hub.refreshConfig();
        QCOMPARE(rig.hub.deviceGroup(), 0.0);
    }
    rig.settings.setValue("deviceGroup", 9); // no upper bound here
    rig.hub.refreshConfig();
    QCOMPARE(rig.hub.deviceGroup(), 9.0);

    // The wake-ups after idle polls go while the toggle is on and stop with it.
    QUdpSocket wakeUps;
    QVERIFY(wakeUps.bind(QHostAddress::LocalHost, 0));
    rig.hub.net().setWakeUpTarget(QStringLiteral("127.0.0.1"), wakeUps.localPort());
    // Moves the test clock, then gives loopback up to 50 waits of 2 ms in real time. When nothing
    // is expected, the full 100 ms pass before the empty list is returned.
    auto wakeUpsAfter = [&](int ms) {
        rig.time.advance(ms);
        for (int i = 0; i < 50 && !wakeUps.hasPendingDatagrams(); ++i)
            QTest::qWait(2); // loopback delivery on a loaded machine
        QList<QByteArray> got;
        while (wakeUps.hasPendingDatagrams())
            got << wakeUps.receiveDatagram().data();
        return got;
    };
    const QList<QByteArray> sent = wakeUpsAfter(100);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first(), QByteArray("WAKEUP"));
    rig.settings.setToggle("UDPCompatibilityMode", false);
    rig.hub.refreshConfig();
    QVERIFY(!rig.hub.net().udpCompatibilityMode());
    QCOMPARE(wakeUpsAfter(100), QList<QByteArray>{});
    QVERIFY(rig.hub.net().isPollPending()); // still listening, only silent
}

// The check runs every 60 s and looks at the traffic since the last one. The datagram at 10 s
// keeps sleep blocked at 60 s, where the counter goes back to 0. Nothing arrives until 120 s, so
// that check allows sleep, and the datagram at 130 s blocks it again without waiting for a check.
void TestDataprocessor::idleTimeline()
{
    Rig rig;
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    LogCapture logs;
    const QByteArray packet = pkt::racePacket(4, 100);

    rig.time.advance(10000);
    rig.send(packet); // t = 10 s
    rig.time.advance(50000);
    QCOMPARE(rig.hub.idleCheckCounter(), 0); // the check at 60 s counted one and reset
    QCOMPARE(rig.idle.calls, std::vector<bool>{false});

    rig.time.advance(60000); // a silent minute: the check at 120 s allows sleep
    QCOMPARE(rig.idle.calls, (std::vector<bool>{false, true}));
    QVERIFY(rig.hub.idleEnabled());
    QCOMPARE(logs.count("System Idle Timer Re-enabled, no TX activity in 60 seconds"), 1);

    rig.time.advance(10000);
    rig.send(packet); // t = 130 s: blocked again at once
    QCOMPARE(rig.idle.calls, (std::vector<bool>{false, true, false}));
    QVERIFY(!rig.hub.idleEnabled());
    QCOMPARE(logs.count("System Idle Timer Disabled, TX activity detected"), 1);
    rig.send(packet);
    QCOMPARE(logs.count("System Idle Timer Disabled, TX activity detected"), 1);
    QCOMPARE(rig.hub.idleCheckCounter(), 2);
}

// One datagram a second for 300 s covers five checks. Each finds traffic, so the call made by
// create() stays the single one.
void TestDataprocessor::steadyStreamKeepsSleepBlocked()
{
    Rig rig;
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    LogCapture logs;
    const QByteArray packet = pkt::racePacket(2, 100);
    for (int s = 0; s < 300; ++s) {
        rig.send(packet);
        rig.time.advance(1000);
    }
    QCOMPARE(rig.idle.calls, std::vector<bool>{false});
    QCOMPARE(logs.count("System Idle Timer Re-enabled, no TX activity in 60 seconds"), 0);
}

// A JSON null arrives as an event with no data. The hub logs it and stops there: it is not counted
// as traffic and no callback hears of it.
void TestDataprocessor::eventWithoutDataIsNotActivity()
{
    Rig rig;
    rig.recordEvents();
    rig.hub.create();
    rig.events.clear();
    LogCapture logs;
    rig.send(QJsonValue(QJsonValue::Null));
    QCOMPARE(logs.count("NETWORK - onTCPClientReceive[Menu] - data field missing!"), 1);
    QCOMPARE(rig.hub.idleCheckCounter(), 0);
    QVERIFY(rig.events.isEmpty());
}

void TestDataprocessor::droppedDatagramIsNotAnnouncedAsData_data()
{
    QTest::addColumn<QByteArray>("datagram");
    // The first two rows are too short to hold the type byte, the third has a type that is not
    // decoded, and the last two lack one byte of the length their type needs.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("2 bytes") << QByteArray(2, '\0');
    QTest::newRow("type 3") << QByteArray(pkt::Telemetry().packetType(3));
    QTest::newRow("telemetry 1 byte short") << pkt::Telemetry().gameState(2).truncated(pkt::kTelemetryLength - 1);
    QTest::newRow("strings 1 byte short") << pkt::driverNames().truncated(pkt::kParticipantStringsLength - 1);
}

// A datagram the decoder drops changed nothing and must not send the start menu to a
// dashboard; it still counts as traffic.
void TestDataprocessor::droppedDatagramIsNotAnnouncedAsData()
{
    QFETCH(QByteArray, datagram);
    Rig rig;
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    rig.recordEvents();
    // A copy, not a reference, so the record can be compared as a whole after the drop.
    const TelemetryRecord before = rig.hub.telemetry();
    rig.send(datagram);
    QVERIFY(rig.events.isEmpty());
    QCOMPARE(rig.hub.idleCheckCounter(), 1);
    QVERIFY(rig.hub.telemetry() == before);
    // A good datagram after it is announced as usual.
    rig.send(pkt::racePacket(2, 100));
    QCOMPARE(rig.events, QStringList{"DataInit"});
}

// The first datagram fills the record but leaves the track unnamed and lastTrackLen at 0. The
// second sees 5782.521 differ from 0, looks up the name and stores the length. The third finds
// equal lengths and does no lookup.
void TestDataprocessor::initSkipsTrackIdentificationUntilNextUpdate()
{
    Rig rig;
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    rig.recordEvents();
    const QByteArray packet = pkt::racePacket(3, 200); // 5782.521 m: Monza Grand Prix
    rig.send(packet);
    QCOMPARE(rig.events, QStringList{"DataInit"});
    QCOMPARE(rig.hub.telemetry().trackLen, 5782.521);
    QCOMPARE(rig.hub.telemetry().trackName, QByteArray());
    QCOMPARE(rig.hub.lastTrackLen(), 0.0);

    rig.send(packet);
    QCOMPARE(rig.events, (QStringList{"DataInit", "DataUpdate"}));
    QCOMPARE(rig.hub.telemetry().trackName, QByteArray("Autodromo Nazionale Monza"));
    QCOMPARE(rig.hub.telemetry().trackVar, QByteArray("Grand Prix"));
    QCOMPARE(rig.hub.lastTrackLen(), 5782.521);

    // A name set since is kept while the length stays the same.
    rig.hub.telemetry().trackName = "Set meanwhile";
    rig.send(packet);
    QCOMPARE(rig.hub.telemetry().trackName, QByteArray("Set meanwhile"));
}

// The request goes to the function passed in and to no registered callback. The event points at
// the hub's own record, so a receiver that wants to keep values must copy them.
void TestDataprocessor::getTelemetryUpdateCallsOnlyThatFunction()
{
    Rig rig;
    rig.hub.create();
    rig.recordEvents();
    int calls = 0;
    const TelemetryRecord* seen = nullptr;
    rig.hub.getTelemetryUpdate([&](const DataEvent& e) {
        ++calls;
        QCOMPARE(e.type, QStringLiteral("DataUpdate"));
        seen = e.record();
    });
    rig.hub.getTelemetryUpdate({});
    QCOMPARE(calls, 1);
    QCOMPARE(seen, &rig.hub.telemetry());
    QVERIFY(rig.events.isEmpty());
}

// Suspend followed by resume leaves the splits alone in Shared Memory mode and clears them in
// Direct Mode, though a race session is set in both.
void TestDataprocessor::processSystemEventOnlyInDirectMode()
{
    Rig rig;
    rig.hub.create(); // Shared Memory
    rig.hub.telemetry().splits.obtain("Driver");
    rig.hub.telemetry().sessionState = SESSION_RACE;
    rig.hub.processSystemEvent(u"applicationSuspend");
    rig.hub.processSystemEvent(u"applicationResume");
    QCOMPARE(rig.hub.telemetry().splits.size(), 1);

    rig.hub.setConsoleMode(true);
    rig.send(pkt::racePacket(2, 100)); // the decoder now remembers a race session
    rig.time.advance(5000);
    rig.hub.processSystemEvent(u"applicationSuspend");
    rig.hub.processSystemEvent(u"applicationResume");
    QCOMPARE(rig.hub.telemetry().splits.size(), 0);
}

void TestDataprocessor::saveTelemetryToJSONWritesTheRecord()
{
    Rig rig;
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    rig.send(pkt::racePacket(3, 300));
    rig.hub.saveTelemetryToJSON();
    QFile f(plat::Paths(rig.dir.path()).documentsFile("telemetry.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    QCOMPARE(o.value("speed").toDouble(), rig.hub.telemetry().speed);
    QCOMPARE(o.value("cars").toArray().size(), 64);
    QCOMPARE(o.value("cars").toArray().at(1).toObject().value("lapDist").toDouble(), 314.0);
    QCOMPARE(o.value("raceOrder").toObject().value("2").toInt(), 2);
    QVERIFY(!o.contains("drs")); // absent until an intake writes it
    // Every field of the record is there.
    int fields = 0;
    visitTelemetryFields(rig.hub.telemetry(), [&](const char* name, const auto& field) {
        using F = std::decay_t<decltype(field)>;
        // Optional fields are left out of the check, because an unset one has no key in the file.
        if constexpr (!std::is_same_v<F, std::optional<bool>> && !std::is_same_v<F, std::optional<QByteArray>>) {
            ++fields;
            QVERIFY2(o.contains(QLatin1String(name)), name);
        }
    });
    // Guards against a visitor that calls back for few fields or none, which would let the check
    // above pass without testing much.
    QVERIFY(fields > 100);

    // A folder where the file should be: nothing written, a log line.
    QVERIFY(QFile::remove(f.fileName()));
    // The file is removed first because mkdir fails when the name is taken. The folder then makes
    // opening for writing fail.
    QVERIFY(QDir(plat::Paths(rig.dir.path()).documentsDir()).mkdir("telemetry.json"));
    LogCapture logs;
    rig.hub.saveTelemetryToJSON();
    QCOMPARE(logs.count("Could not open Telemetry export file for update"), 1);
}

void TestDataprocessor::loopbackDatagramsReachACallback()
{
    plat::RealTime realTime;
    const quint16 port = freeUdpPort();
    Rig rig(port, &realTime, &realTime);
    rig.settings.setToggle("consoleMode", true);
    struct Seen {
        QString type;
        double speed, gear;
    };
    QList<Seen> seen;
    rig.hub.addCallback(&seen, [&](const DataEvent& e) {
        // Events without a record, such as those fired at the start, are skipped, so the size of
        // seen counts data events.
        if (const TelemetryRecord* t = e.record())
            seen.push_back({e.type, t->speed, t->gear});
    });
    rig.hub.create();
    QVERIFY(rig.hub.net().isConnected());

    QUdpSocket sender;
    // Speed is sent in metres per second: 27.5 * 3.6 = 99 km/h, as kilometres are the default
    // unit.
    const QByteArray packet = pkt::racePacket(8, 500).speed(27.5f).gear(3); // 99 km/h
    QCOMPARE(sender.writeDatagram(packet, QHostAddress::LocalHost, port), qint64(packet.size()));
    // The second datagram is sent after the first has been seen, so the order of the two events is
    // certain.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000);
    QCOMPARE(sender.writeDatagram(packet, QHostAddress::LocalHost, port), qint64(packet.size()));
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 5000);

    QCOMPARE(seen[0].type, QStringLiteral("DataInit"));
    QCOMPARE(seen[1].type, QStringLiteral("DataUpdate"));
    QCOMPARE(seen[1].speed, 99.0);
    QCOMPARE(seen[1].gear, 3.0);
    // Ends the listener while seen still exists. seen is declared after rig and goes out of scope
    // before it, and the callback holds a reference to it.
    rig.hub.destroy();
    QVERIFY(!rig.hub.net().isConnected());
}

QTEST_GUILESS_MAIN(TestDataprocessor)
#include "test_dataprocessor.moc"
