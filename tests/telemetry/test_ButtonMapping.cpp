// Controller buttons, companion signals and keyboard keys to navigation codes: the mapping
// on its own over settings, and the hub's Direct Mode path over built packets.
#include "HubTestKit.h"
#include "PacketBuilder.h"

#include "telemetry/ButtonMapping.h"

#include <QTest>
#include <cmath>

using namespace hubtest;

namespace {

// "Next:Joypad=1 Race:DPad=4" → the settings of those slots.
void applyMappings(plat::MemorySettings& s, const QString& text)
{
    // Short names used in the test rows, mapped to the prefixes of the settings keys: "Next" leads
    // to NextPagePadType and NextPagePadValue.
    static const QHash<QString, QString> slot{{"Next", "NextPage"},       {"Prev", "PrevPage"},
                                              {"NextLayout", "NextLayout"}, {"PrevLayout", "PrevLayout"},
                                              {"Vehicle", "VehiclePage"},  {"Race", "RacePage"},
                                              {"LiteHud", "LiteHudPage"},  {"Timing", "TimingPage"},
                                              {"Graph", "GraphPage"},      {"Map", "MapPage"}};
    // Items are split at spaces, so a value cannot contain one. "Race:Joypad2=2" gives the name
    // Race, the type Joypad2 and the value 2; "Next:=4" gives an empty type.
    for (const QString& item : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString name = item.section(u':', 0, 0);
        const QString type = item.section(u':', 1).section(u'=', 0, 0);
        const QString value = item.section(u'=', 1);
        s.setValue(slot.value(name) + "PadType", type);
        bool numeric = false;
        const double v = value.toDouble(&numeric);
        // Numeric text is stored as a number, except for keyboard slots, where the value names a
        // key and stays text. Text such as "lots" stays text for any type.
        s.setValue(slot.value(name) + "PadValue", numeric && type != u"Keyboard" ? QJsonValue(v) : QJsonValue(value));
    }
}

// "1,0,0 1,0,0 0,0,0" → packets' (JoyPad, DPad, JoyPad2).
QList<std::array<double, 3>> padSteps(const QString& text)
{
    QList<std::array<double, 3>> out;
    for (const QString& step : text.split(u' ', Qt::SkipEmptyParts)) {
        // Each step needs all three numbers, since they are read by index.
        const QStringList v = step.split(u',');
        out.push_back({v[0].toDouble(), v[1].toDouble(), v[2].toDouble()});
    }
    return out;
}

// Codes per step, steps separated by "|".
QString runSteps(ButtonMapping& m, const QString& steps)
{
    // A step without codes adds an empty entry, so the result has one entry per step. The mapping
    // remembers what is pressed between calls, so a test can split one sequence over several.
    QStringList out;
    for (const auto& s : padSteps(steps)) {
        QStringList codes;
        for (int c : m.padEdges(s[0], s[1], s[2]))
            codes << QString::number(c);
        out << codes.join(u',');
    }
    return out.join(u'|');
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// get its rows. The earlier tests use ButtonMapping alone; the last three send packets through the
// hub of a Rig.
class TestButtonMapping : public QObject {
    Q_OBJECT

private slots:
    void rebuildSkipsWhatMapsNothing_data();
    void rebuildSkipsWhatMapsNothing();
    void padEdges_data();
    void padEdges();
    void refreshWhileHeldDoesNotFireAgain();
    void movedMappingLeavesNoTrace();
    void laterKeyboardSlotWinsTheKey();
    void companionSignal_data();
    void companionSignal();
    void hubSendsPadCodesToSignalCallbacks();
    void disableButtonsInMenu();
    void disableButtonHandler();
};

void TestButtonMapping::rebuildSkipsWhatMapsNothing_data()
{
    QTest::addColumn<QString>("mappings");
    QTest::addColumn<QString>("padMappings"); // type:value=func, slot order
    QTest::addColumn<QString>("masks");       // JoyPad, DPad, JoyPad2

    QTest::newRow("none") << "" << "" << "0,0,0";
    QTest::newRow("one of each field") << "Next:Joypad=1 Prev:DPad=8 Race:Joypad2=2" << "0:1=200 1:8=201 2:2=2"
                                       << "1,8,2";
    QTest::newRow("value 0") << "Next:Joypad=0" << "" << "0,0,0";
    QTest::newRow("type empty") << "Next:=4" << "" << "0,0,0";
    QTest::newRow("unknown type") << "Next:Wheel=4" << "" << "0,0,0";
    QTest::newRow("value not a number") << "Next:Joypad=lots" << "" << "0,0,0";
    QTest::newRow("numeric text") << "Map:DPad=16" << "1:16=6" << "0,16,0";
    QTest::newRow("fraction, negative, huge") << "Next:Joypad=1.5 Prev:Joypad=-2 Race:Joypad=1e12" << "" << "0,0,0";
    // Both slots keep an entry of their own, while the mask holds the shared bit once.
    QTest::newRow("two slots, one bit") << "Next:Joypad=4 Timing:Joypad=4" << "0:4=200 0:4=4" << "4,0,0";
    QTest::newRow("keyboard is no pad mapping") << "Next:Keyboard=right Prev:Joypad=2" << "0:2=201" << "2,0,0";
}

void TestButtonMapping::rebuildSkipsWhatMapsNothing()
{
    QFETCH(QString, mappings);
    QFETCH(QString, padMappings);
    QFETCH(QString, masks);
    plat::MemorySettings s;
    applyMappings(s, mappings);
    // applyMappings() has stored 16 as a number, so this row overwrites it with text to show that
    // a numeric string is accepted as well.
    if (QTest::currentDataTag() == QLatin1String("numeric text"))
        s.setValue("MapPagePadValue", "16");
    ButtonMapping m;
    // Empty hooks, as there is no key map to fill here.
    m.rebuild(s, {});
    QStringList got;
    for (const PadMapping& p : m.btnMap()) {
        // A mapping built for the first time starts with nothing pressed.
        QVERIFY(!p.pressed);
        got << QStringLiteral("%1:%2=%3").arg(p.type).arg(p.value).arg(p.func);
    }
    QCOMPARE(got.join(u' '), padMappings);
    QCOMPARE(QStringLiteral("%1,%2,%3").arg(m.mask(PAD_JOYPAD)).arg(m.mask(PAD_DPAD)).arg(m.mask(PAD_JOYPAD2)), masks);
}

void TestButtonMapping::padEdges_data()
{
    QTest::addColumn<QString>("mappings");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("codes");

    // Five steps give five entries; only the first and last go from released to pressed, so the
    // three between are empty.
    QTest::newRow("press, hold, release, press again")
        << "Next:Joypad=1" << "1,0,0 1,0,0 1,0,0 0,0,0 1,0,0" << "200||||200";
    // Race is listed first, yet Next comes first in slot order, hence 200 before 2.
    QTest::newRow("two slots on one bit: both, in slot order")
        << "Race:Joypad=4 Next:Joypad=4" << "4,0,0 0,0,0" << "200,2|";
    QTest::newRow("unmapped bits change: nothing")
        << "Next:Joypad=1" << "2,0,0 6,0,0 4,0,0 0,0,0" << "|||";
    QTest::newRow("mapped bit held while others change")
        << "Next:Joypad=1" << "1,0,0 3,0,0 1,0,0" << "200||";
    QTest::newRow("fields in order JoyPad, DPad, JoyPad2")
        << "Vehicle:Joypad2=1 Map:DPad=2 Next:Joypad=8" << "8,2,1" << "200,6,1";
    // Value 3 presses both buttons, 1 releases the second, and the next 3 is a new press for that
    // one alone, so only 201 comes again.
    QTest::newRow("two buttons pressed together")
        << "Next:Joypad=1 Prev:Joypad=2" << "3,0,0 1,0,0 3,0,0" << "200,201||201";
    QTest::newRow("field without mappings is not looked at")
        << "Next:DPad=1" << "1,0,0 0,1,0" << "|200";
    // In the third step DPad is released while the JoyPad2 bit stays held, so nothing fires; the
    // fourth is a new DPad press.
    QTest::newRow("DPad high bits and JoyPad2")
        << "Graph:DPad=128 LiteHud:Joypad2=8" << "0,128,0 0,128,8 0,0,8 0,128,0" << "5|3||5";
    // Bit 1 alone and bit 2 alone give nothing; only 3 has both.
    QTest::newRow("a two-bit value needs both bits")
        << "Next:Joypad=3" << "1,0,0 2,0,0 0,0,0 3,0,0" << "|||200";
}

void TestButtonMapping::padEdges()
{
    QFETCH(QString, mappings);
    QFETCH(QString, steps);
    QFETCH(QString, codes);
    plat::MemorySettings s;
    applyMappings(s, mappings);
    ButtonMapping m;
    m.rebuild(s, {});
    QCOMPARE(runSteps(m, steps), codes);
}

void TestButtonMapping::refreshWhileHeldDoesNotFireAgain()
{
    plat::MemorySettings s;
    applyMappings(s, "Next:Joypad=1");
    ButtonMapping m;
    m.rebuild(s, {});
    QCOMPARE(runSteps(m, "1,0,0"), QStringLiteral("200"));
    // Rebuilding has to carry over the pressed state, or the held button would count as a new
    // press in the next step.
    m.rebuild(s, {}); // the overlay closed while the button is held
    // Held, held, released, pressed: only the last step may fire.
    QCOMPARE(runSteps(m, "1,0,0 1,0,0 0,0,0 1,0,0"), QStringLiteral("|||200"));
}

void TestButtonMapping::movedMappingLeavesNoTrace()
{
    plat::MemorySettings s;
    applyMappings(s, "Next:Joypad=1");
    ButtonMapping m;
    m.rebuild(s, {});
    // Writes the same two settings keys, so the slot moves from JoyPad to DPad instead of gaining
    // a second mapping.
    applyMappings(s, "Next:DPad=1");
    m.rebuild(s, {});
    // With no JoyPad mapping left the mask must fall to zero; the JoyPad press in the next line
    // then yields nothing.
    QCOMPARE(m.mask(PAD_JOYPAD), 0u);
    QCOMPARE(runSteps(m, "1,0,0 0,0,0 0,1,0"), QStringLiteral("||200"));
}

void TestButtonMapping::laterKeyboardSlotWinsTheKey()
{
    plat::MemorySettings s;
    // Race has an empty key, which must lead to no call at all.
    applyMappings(s, "Next:Keyboard=space Vehicle:Keyboard=space Prev:Keyboard=left Race:Keyboard=");
    s.setValue("MapPagePadType", "Keyboard");
    s.setValue("MapPagePadValue", 7); // a number stored for a key: its text
    int resets = 0;
    QHash<QString, int> keyMap; // what the shell's map holds after the calls
    QStringList calls;
    // Clearing here lets keyMap end up as a real key map would after one reset and the calls that
    // follow.
    KeyMapHooks hooks{[&] {
                          ++resets;
                          keyMap.clear();
                      },
                      [&](const QString& key, int func) {
                          calls << QStringLiteral("%1=%2").arg(key).arg(func);
                          keyMap.insert(key, func);
                      }};
    ButtonMapping m;
    m.rebuild(s, hooks);
    QCOMPARE(resets, 1);
    // Calls come in slot order, not in the order listed above: Next, Prev, Vehicle, Map. "space"
    // is reported twice, and the later insert replaces 200 with 1.
    QCOMPARE(calls, (QStringList{"space=200", "left=201", "space=1", "7=6"}));
    QCOMPARE(keyMap.value("space"), 1);
    QVERIFY(m.btnMap().empty());
}

void TestButtonMapping::companionSignal_data()
{
    QTest::addColumn<double>("deviceGroup");
    QTest::addColumn<bool>("receivers");
    QTest::addColumn<QString>("signalList"); // group,function,sequence; "x" = not a number
    QTest::addColumn<QString>("delivered");

    QTest::newRow("new sequences") << 0.0 << true << "0,200,1 0,201,2 0,3,5" << "200,201,3";
    // A sequence counts once, even when the third signal brings another function.
    QTest::newRow("repeated sequence") << 0.0 << true << "0,200,4 0,200,4 0,201,4" << "200";
    QTest::newRow("any change counts, also downwards") << 0.0 << true << "0,1,9 0,2,3 0,3,9" << "1,2,3";
    // The signal for group 2 is not delivered but uses up sequence 1, so the following one for
    // group 0 is taken as a repeat.
    QTest::newRow("other group: taken, never delivered") << 0.0 << true << "2,200,1 2,200,1 0,200,1" << "";
    QTest::newRow("own group") << 2.0 << true << "0,200,1 2,201,2" << "201";
    // A first sequence of 0 counts as no change; delivery starts with 1.
    QTest::newRow("first sequence 0") << 0.0 << true << "0,200,0 0,201,1" << "201";
    // A signal without a usable function still uses up its sequence: 2 is spent by the second "x",
    // so function 4 is dropped and 5, with sequence 3, is delivered.
    QTest::newRow("function not a number") << 0.0 << true << "0,x,1 0,x,2 0,4,2 0,5,3" << "5";
    // Only shows that nothing is delivered without receivers, even on a new sequence.
    QTest::newRow("no receivers: taken") << 0.0 << false << "0,200,1 0,200,1" << "";
    QTest::newRow("any number passes") << 0.0 << true << "0,999,1 0,2.5,2" << "999,2.5";
}

void TestButtonMapping::companionSignal()
{
    QFETCH(double, deviceGroup);
    QFETCH(bool, receivers);
    QFETCH(QString, signalList);
    QFETCH(QString, delivered);
    ButtonMapping m;
    m.setDeviceGroup(deviceGroup);
    QStringList got;
    for (const QString& s : signalList.split(u' ')) {
        const QStringList v = s.split(u',');
        // The function starts out empty and stays so for "x", which is how a value that is not a
        // number reaches the mapping.
        CompanionSignal sig{v[0].toDouble(), std::nullopt, v[2].toDouble()};
        if (v[1] != u"x")
            sig.function = v[1].toDouble();
        if (const auto f = m.companionSignal(sig, receivers))
            got << QString::number(*f);
    }
    QCOMPARE(got.join(u','), delivered);
}

void TestButtonMapping::hubSendsPadCodesToSignalCallbacks()
{
    Rig rig;
    // Both slots share one bit, so a single press yields two codes, 200 and 4.
    applyMappings(rig.settings, "Next:Joypad=1 Timing:Joypad=1");
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    // Both callbacks write to one list, which shows the order of delivery: a code goes to each
    // callback, in order of registration, before the next code follows.
    QStringList order;
    rig.hub.addSignalCallback(&order, [&](double f) { order << "shell " + QString::number(f); });
    rig.hub.addSignalCallback(&rig, [&](double f) { order << "page " + QString::number(f); });
    LogCapture logs;
    pkt::Telemetry p = pkt::racePacket(2, 100);
    rig.send(p);            // init: no button handling
    // joyPad() changes p itself, so the plain send(p) after it still has the button down.
    rig.send(p.joyPad(1));  // press
    rig.send(p);            // held
    QCOMPARE(order, (QStringList{"shell 200", "page 200", "shell 4", "page 4"}));
    // Callback positions in the log count from 1.
    QCOMPARE(logs.count("sending func 200 to callback in pos 1"), 1);
    QCOMPARE(logs.count("sending func 200 to callback in pos 2"), 1);
    QCOMPARE(logs.count("sending func 4 to callback in pos 2"), 1);
}

void TestButtonMapping::disableButtonsInMenu()
{
    Rig rig;
    applyMappings(rig.settings, "Next:Joypad=1");
    rig.settings.setToggle("consoleMode", true);
    rig.settings.setToggle("DisableButtonsInMenu", true);
    rig.hub.create();
    rig.recordSignals();

    pkt::Telemetry menu = pkt::racePacket(2, 100);
    menu.gameState(GAME_FRONT_END);
    rig.send(menu);                       // init
    // The bit stays set in menu, and the copy made below inherits it.
    rig.send(menu.joyPad(1));             // pressed in the front end: nothing
    QVERIFY(rig.signalCodes.isEmpty());

    pkt::Telemetry playing = menu;
    playing.gameState(GAME_INGAME_PLAYING);
    rig.send(playing);                    // a state change is an init: still nothing
    QVERIFY(rig.signalCodes.isEmpty());
    // The press was not looked at in the front end, so the button still counts as newly pressed
    // here.
    rig.send(playing);                    // held through: fires with the first update
    QCOMPARE(rig.signalCodes, QList<double>{200});

    rig.settings.setToggle("DisableButtonsInMenu", false);
    // The changed toggle is read here; setting it alone would not be enough for this test.
    rig.hub.refreshConfig();
    rig.send(menu.joyPad(0));             // init (state change)
    // This update shows the button released, which the hub has to see before the next press can
    // fire.
    rig.send(menu);
    rig.send(menu.joyPad(1));             // the toggle off: the front end sends codes
    QCOMPARE(rig.signalCodes, (QList<double>{200, 200}));
}

void TestButtonMapping::disableButtonHandler()
{
    Rig rig;
    applyMappings(rig.settings, "Next:Joypad=1");
    rig.settings.setToggle("consoleMode", true);
    rig.hub.create();
    rig.recordSignals();
    pkt::Telemetry p = pkt::racePacket(2, 100);
    // Uses up the init, so the packets below are handled as updates.
    rig.send(p);
    LogCapture logs;
    rig.hub.disableButtonHandler();       // no argument: off, as the button capture does
    QCOMPARE(logs.count("[DATA] disabling UDP button handler"), 1);
    rig.send(p.joyPad(1));
    QVERIFY(rig.signalCodes.isEmpty());
    rig.hub.disableButtonHandler(false);
    QCOMPARE(logs.count("[DATA] re-enabling UDP button handler"), 1);
    rig.send(p);                          // still held: the raw value was not looked at
    QCOMPARE(rig.signalCodes, QList<double>{200});
    // Companion signals are not affected.
    rig.hub.disableButtonHandler(true);
    // Leaves the Direct Mode path so that the hub takes the JSON message that follows.
    rig.hub.setConsoleMode(false);
    // Its signal is [0, 200, 5], a new sequence for the default group, so a second 200 arrives
    // although the button handler is off.
    rig.send(updateMessage(5));
    QCOMPARE(rig.signalCodes, (QList<double>{200, 200}));
}

// Runs the tests with a QCoreApplication and no GUI. The class is declared in a .cpp file, so the
// moc output has to be included below.
QTEST_GUILESS_MAIN(TestButtonMapping)
#include "test_ButtonMapping.moc"
