// The mapping page's ten buttons and their capture: every slot type, the held set, the
// priority of the fields, keys, clearing, the duplicate reset, the capture ended each way
// with the hub's button codes and the key hook handed back, and a mapping that navigates
// after closing, through a Direct Mode datagram on 127.0.0.1 and through a key.
#include "OptionsKit.h"
#include "app/LogCapture.h"

#include <QUdpSocket>

namespace {

// Pad fields of one update, in the order the braces fill them; a field left out is 0, which means
// nothing pressed.
struct Pads {
    double joyPad = 0, dPad = 0, joyPad2 = 0;
};

// The overlay opened on the mapping page.
optionsPage* openMapping(OptionsKit& o)
{
    o.open(PAGE_CAR);
    // The page is reached by tapping the arrows, as a user would, so the capture starts from an
    // overlay that has already changed page.
    o.goToPage(2);
    return o.overlay();
}

// Null when the overlay is closed or has no such element.
UIControl_Button* slotButton(OptionsKit& o, const QString& slot)
{
    return o.el<UIControl_Button>(QStringLiteral("btn") + slot);
}

// The overlay must be open and the slot must exist, since the button is not checked for null. A
// button without text gives an empty string, which is different from the "[None]" of an unmapped
// slot.
QString label(OptionsKit& o, const QString& slot) { return slotButton(o, slot)->text().value_or(QString()); }

// One "DataUpdate" through the hub's own callbacks, as a datagram's dispatch gives it.
void update(OptionsKit& o, Pads p, const QString& type = QStringLiteral("DataUpdate"))
{
    // The record belongs to the hub, so the values stay in it after the call. All three fields are
    // written each time, so a bit missing from `p` counts as released.
    TelemetryRecord& t = o.kit.hub().telemetry();
    t.JoyPad = p.joyPad;
    t.DPad = p.dPad;
    t.JoyPad2 = p.joyPad2;
    o.overlay()->buttonMap()->onDataCallback(DataEvent{type, &t});
}

// Whether the hub and the shell are as without a capture.
bool handedBack(OptionsKit& o)
{
    const auto owners = o.kit.hub().callbackOwners();
    // With the overlay gone there is no capture address to look for and listening is false. A test
    // that destroys the overlay has to keep the address from before and search for it itself.
    const bool listening = o.overlay() && std::find(owners.begin(), owners.end(), o.overlay()->buttonMap()) != owners.end();
    return !listening && !o.kit.hub().buttonsDisabled() && !o.kit.nav().hasKeyboardHook();
}

QJsonValue stored(OptionsKit& o, const QString& key)
{
    // Undefined as the fallback keeps a key that was never written distinct from a cleared one,
    // which holds an empty string or 0.
    return o.config().getValue(key, QJsonValue(QJsonValue::Undefined));
}

// Sends datagrams to the hub's Direct Mode port on 127.0.0.1 until `done` or 2 s of polls
// (without `done`, all of them: the hub takes the held state from them).
bool sendUntil(OptionsKit& o, const QByteArray& datagram, const std::function<bool()>& done = {})
{
    // The 2 s are manual time: 100 polls of 20 ms. A datagram goes out on every tenth poll, ten at
    // most, because UDP may drop one; repeats carry the same held state and so press nothing new.
    QUdpSocket sender;
    for (int i = 0; i < 100; ++i) {
        if (i % 10 == 0)
            sender.writeDatagram(datagram, QHostAddress::LocalHost, quint16(o.kit.options.hub.directPort));
        // The receiving socket is served by the real event loop, while timers run on manual time,
        // so each poll has to move both.
        QCoreApplication::processEvents();
        o.kit.time.advance(20);
        if (done && done())
            return true;
    }
    // Reached when the polls run out: success if there was nothing to wait for, failure if `done`
    // never came true.
    return !done;
}

} // namespace

// Qt Test runs the slots in order and pairs each _data slot with the test of the same name. Every
// test, and every data row, builds its own OptionsKit, so no mapping carries over from one to the
// next.
class TestOptionsButtonMap : public QObject {
    Q_OBJECT
private slots:
    void freshStoreShowsNoneOnEveryButton();
    void buttonNamesTable();
    void captureStoresTheNewlyPressedInput_data();
    void captureStoresTheNewlyPressedInput();
    void firstUpdateOnlyTakesTheHeldSet();
    void keyCapturesAndTheDuplicateIsEmptied();
    void duplicatePadMappingIsEmptied();
    void sameInputAgainChangesNoOtherSlot();
    void closeIconClearsTheSlot();
    void captureEndsEachWayAndHandsBack_data();
    void captureEndsEachWayAndHandsBack();
    void backKeyNeverReachesTheCapture();
    void noControllerCodesDuringACapture();
    void mappingNavigatesAfterClosing();
    void midCapturePng();
};

void TestOptionsButtonMap::freshStoreShowsNoneOnEveryButton()
{
    OptionsKit o;
    o.start();
    openMapping(o);
    // Walking the slot table itself means that a slot added there is checked here too.
    for (const auto& s : optionsButtonMap::mappingSlots()) {
        auto* b = o.el<UIControl_Button>(QString::fromLatin1(s.control));
        QVERIFY2(b, s.control);
        QCOMPARE(b->text(), QStringLiteral("[None]"));
        QCOMPARE(b->background()->width(), 150.0);
        QCOMPARE(b->background()->height(), 32.0);
        // The tag carries the settings key of the slot's type, so the button's name and its stored
        // key have to stay in step.
        QCOMPARE(b->tag().toMap().value("padTypeName").toString(), QLatin1String(s.name) + QStringLiteral("PadType"));
    }
    QVERIFY(!o.overlay()->buttonMapLayer()->isVisible());
}

void TestOptionsButtonMap::buttonNamesTable()
{
    OptionsKit o;
    o.start();
    openMapping(o);
    const auto& rows = o.overlay()->buttonMap()->buttonTypes();
    // One row for "[None]", 16 for Joypad, 8 for DPad and 4 for Joypad2 make 29.
    QCOMPARE(rows.size(), size_t(29));
    // Rows count from 1 and include both ends of each run. Within a run the value is a single bit:
    // Joypad row 6 is 1 << (6 - 2) = 16, DPad row 25 is 1 << (25 - 18) = 128, Joypad2 row 29 is 1
    // << (29 - 26) = 8.
    const struct {
        int row;
        const char* name;
        const char* type;
        double value;
    } expect[] = {{1, "[None]", "", 0},        {2, "Button 1", "Joypad", 1},       {6, "Button 5", "Joypad", 16},
                  {17, "Button 16", "Joypad", 32768}, {18, "D-Pad Up", "DPad", 1}, {21, "D-Pad Right", "DPad", 8},
                  {22, "Button 17", "DPad", 16}, {25, "Button 20", "DPad", 128},  {26, "Button 21", "Joypad2", 1},
                  {29, "Button 24", "Joypad2", 8}};
    for (const auto& e : expect) {
        const auto& r = rows[size_t(e.row - 1)];
        QCOMPARE(r.name, QString::fromLatin1(e.name));
        QCOMPARE(r.padType, QString::fromLatin1(e.type));
        QCOMPARE(r.padValue, e.value);
    }
}

// heldJoy and heldDPad feed the first update, joy, dPad and joy2 the second; the last three
// columns are the stored type, the stored value and the label expected.
void TestOptionsButtonMap::captureStoresTheNewlyPressedInput_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<double>("heldJoy");
    QTest::addColumn<double>("heldDPad");
    QTest::addColumn<double>("joy");
    QTest::addColumn<double>("dPad");
    QTest::addColumn<double>("joy2");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Joypad button 5") << "NextPage" << 0.0 << 0.0 << 16.0 << 0.0 << 0.0 << "Joypad" << 16.0 << "Button 5";
    QTest::newRow("Joypad top bit") << "RacePage" << 0.0 << 0.0 << 32768.0 << 0.0 << 0.0 << "Joypad" << 32768.0
                                    << "Button 16";
    QTest::newRow("DPad up") << "PrevPage" << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << "DPad" << 1.0 << "D-Pad Up";
    // The low four DPad bits are the directions; from 16 upwards the same field carries ordinary
    // buttons, so 16 is Button 17.
    QTest::newRow("DPad button 17") << "MapPage" << 0.0 << 0.0 << 0.0 << 16.0 << 0.0 << "DPad" << 16.0 << "Button 17";
    QTest::newRow("Joypad2 button 24") << "PrevLayout" << 0.0 << 0.0 << 0.0 << 0.0 << 8.0 << "Joypad2" << 8.0
                                       << "Button 24";
    // All three fields have a new bit here, and only the first in the order JoyPad, DPad, JoyPad2
    // is taken.
    QTest::newRow("JoyPad wins over DPad") << "TimingPage" << 0.0 << 0.0 << 4.0 << 2.0 << 1.0 << "Joypad" << 4.0
                                           << "Button 3";
    QTest::newRow("DPad wins over JoyPad2") << "GraphPage" << 0.0 << 0.0 << 0.0 << 8.0 << 2.0 << "DPad" << 8.0
                                            << "D-Pad Right";
    // 17 is 16 + 1; the held 16 is masked out, which leaves 1, Button 1.
    QTest::newRow("held JoyPad bit skipped") << "LiteHudPage" << 16.0 << 0.0 << 17.0 << 0.0 << 0.0 << "Joypad" << 1.0
                                             << "Button 1";
    // JoyPad is not zero but has no new bit, so it must not block the search from going on to
    // DPad.
    QTest::newRow("held JoyPad lets DPad through") << "NextLayout" << 16.0 << 0.0 << 16.0 << 4.0 << 0.0 << "DPad"
                                                   << 4.0 << "D-Pad Left";
    // Two new buttons in one update: the lower one, so the label and the hub agree.
    QTest::newRow("two at once take the lower") << "VehiclePage" << 0.0 << 0.0 << 40.0 << 0.0 << 0.0 << "Joypad"
                                                << 8.0 << "Button 4";
}

void TestOptionsButtonMap::captureStoresTheNewlyPressedInput()
{
    QFETCH(QString, slot);
    QFETCH(double, heldJoy);
    QFETCH(double, heldDPad);
    QFETCH(double, joy);
    QFETCH(double, dPad);
    QFETCH(double, joy2);
    QFETCH(QString, type);
    QFETCH(double, value);
    QFETCH(QString, shown);
    OptionsKit o;
    o.start();
    openMapping(o);
    // Opened before the tap so that it is listening when the mapping is logged.
    LogCapture log;
    QVERIFY(o.tapButton(QStringLiteral("btn") + slot));
    QVERIFY(o.overlay()->buttonMapLayer()->isVisible());
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    // The first update after the tap only records what is already down; without it the next one
    // would be taken as the held set and nothing would be captured.
    update(o, {heldJoy, heldDPad, 0});
    // Only bits absent from the held set count. With several new ones the lowest wins: 40 is 32 +
    // 8, so 8 is stored and shown as Button 4.
    update(o, {joy, dPad, joy2});
    QCOMPARE(stored(o, slot + QStringLiteral("PadType")), QJsonValue(type));
    QCOMPARE(stored(o, slot + QStringLiteral("PadValue")), QJsonValue(value));
    QCOMPARE(label(o, slot), shown);
    // QString::number keeps six significant digits by default, so even 32768 is printed in full.
    QVERIFY(log.has(slot + QStringLiteral("PadValue mapping set to ") + type + QStringLiteral(" value ") +
                    QString::number(value)));
    QVERIFY(!o.overlay()->buttonMapLayer()->isVisible());
    // The overlay is still open here, so the capture has to let go of the hub and the keys by
    // itself, not through its destruction.
    QVERIFY(handedBack(o));
    // The next opening shows it from the store.
    o.closeWithTick();
    openMapping(o);
    QCOMPARE(label(o, slot), shown);
}

void TestOptionsButtonMap::firstUpdateOnlyTakesTheHeldSet()
{
    OptionsKit o;
    o.start();
    openMapping(o);
    o.tapButton(QStringLiteral("btnNextPage"));
    // Waiting events and inits are not the first update.
    update(o, {2, 0, 0}, QStringLiteral("DataInit"));
    // Had either of these two counted as the first update, the held set would lack JoyPad 4, and
    // the later {4, 0, 0} would be captured.
    update(o, {2, 1, 1}, QStringLiteral("WaitingTelemetry"));
    update(o, {4, 2, 1}); // held: pressed in the first update
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    QCOMPARE(label(o, QStringLiteral("NextPage")), QStringLiteral("[None]"));
    // A release does not take a bit out of the held set, which stays fixed until the capture ends.
    update(o, {0, 0, 0});
    update(o, {4, 0, 0}); // released and pressed again: still held for this capture
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    update(o, {4, 0, 1});
    QVERIFY(o.overlay()->buttonMap()->isCapturing()); // JoyPad2 bit 1 was held as well
    // JoyPad2 bit 1 is held but bit 2 is not, so this is the first new press: Joypad2 value 2,
    // Button 22.
    update(o, {4, 0, 2});
    QCOMPARE(label(o, QStringLiteral("NextPage")), QStringLiteral("Button 22"));
    // A new capture takes a new held set: the button that was held is free now.
    o.tapButton(QStringLiteral("btnPrevPage"));
    // An empty first update gives an empty held set, so JoyPad 4 is now a new press, Button 3.
    update(o, {0, 0, 0});
    update(o, {4, 0, 0});
    QCOMPARE(label(o, QStringLiteral("PrevPage")), QStringLiteral("Button 3"));
    // Garbled pad values press nothing.
    o.tapButton(QStringLiteral("btnMapPage"));
    update(o, {0, 0, 0});
    // C++ defines no integer conversion for NaN or 1e308, and -5 turned into bits would look like
    // many buttons at once; each must count as no press.
    update(o, {std::nan(""), -5, 1e308});
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    QCOMPARE(label(o, QStringLiteral("MapPage")), QStringLiteral("[None]"));
}

void TestOptionsButtonMap::keyCapturesAndTheDuplicateIsEmptied()
{
    OptionsKit o;
    o.start({{"DisableButtonsInMenu", true}});
    openMapping(o);
    o.tapButton(QStringLiteral("btnRacePage"));
    update(o, {0, 0, 0});
    LogCapture log;
    // A true result means the key was consumed, so the press that sets a mapping does not also act
    // in the shell.
    QVERIFY(o.kit.input.key(QStringLiteral("a"), QStringLiteral("down")));
    QCOMPARE(stored(o, "RacePagePadType"), QJsonValue(QStringLiteral("Keyboard")));
    QCOMPARE(stored(o, "RacePagePadValue"), QJsonValue(QStringLiteral("a")));
    QCOMPARE(label(o, QStringLiteral("RacePage")), QStringLiteral("a"));
    QVERIFY(handedBack(o));
    // The release that follows reaches the shell's (empty) key map, not the capture.
    o.kit.input.key(QStringLiteral("a"), QStringLiteral("up"));
    o.tapButton(QStringLiteral("btnTimingPage"));
    // An "up" does not capture; the capture keeps every key from the shell.
    QVERIFY(o.kit.input.key(QStringLiteral("b"), QStringLiteral("up")));
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    // The same key now goes to a second slot. One input may drive only one slot, so the newest
    // mapping keeps it and RacePage is emptied.
    QVERIFY(o.kit.input.key(QStringLiteral("a"), QStringLiteral("down")));
    QCOMPARE(label(o, QStringLiteral("TimingPage")), QStringLiteral("a"));
    QCOMPARE(label(o, QStringLiteral("RacePage")), QStringLiteral("[None]"));
    // An emptied slot keeps both keys, the type as an empty string and the value as the number 0;
    // they are not removed from the store.
    QCOMPARE(stored(o, "RacePagePadType"), QJsonValue(QString()));
    QCOMPARE(stored(o, "RacePagePadValue"), QJsonValue(0));
    QVERIFY(log.has(QStringLiteral("duplicate controller mapping found, resetting control2")));
}

void TestOptionsButtonMap::duplicatePadMappingIsEmptied()
{
    OptionsKit o;
    // Values 4 and 8 are Buttons 3 and 4 of the same type. Only NextPage matches the press below,
    // so MapPage shows that type alone does not make a duplicate.
    o.start({{"NextPagePadType", "Joypad"}, {"NextPagePadValue", 4}, {"MapPagePadType", "Joypad"},
             {"MapPagePadValue", 8}});
    openMapping(o);
    QCOMPARE(label(o, QStringLiteral("NextPage")), QStringLiteral("Button 3"));
    o.tapButton(QStringLiteral("btnPrevPage"));
    update(o, {0, 0, 0});
    update(o, {4, 0, 0});
    QCOMPARE(label(o, QStringLiteral("PrevPage")), QStringLiteral("Button 3"));
    QCOMPARE(label(o, QStringLiteral("NextPage")), QStringLiteral("[None]"));
    QCOMPARE(stored(o, "NextPagePadType"), QJsonValue(QString()));
    QCOMPARE(stored(o, "NextPagePadValue"), QJsonValue(0));
    QCOMPARE(label(o, QStringLiteral("MapPage")), QStringLiteral("Button 4"));
}

// The slot being mapped already holds the input that is pressed, so the search for duplicates must
// pass over that slot; otherwise it would empty the mapping just stored.
void TestOptionsButtonMap::sameInputAgainChangesNoOtherSlot()
{
    OptionsKit o;
    // PrevPage holds a key whose value is a string, which must not be mistaken for a pad number in
    // the comparison.
    o.start({{"NextPagePadType", "DPad"}, {"NextPagePadValue", 2}, {"PrevPagePadType", "Keyboard"},
             {"PrevPagePadValue", "left"}});
    openMapping(o);
    o.tapButton(QStringLiteral("btnNextPage"));
    update(o, {0, 0, 0});
    update(o, {0, 2, 0});
    QCOMPARE(label(o, QStringLiteral("NextPage")), QStringLiteral("D-Pad Down"));
    QCOMPARE(label(o, QStringLiteral("PrevPage")), QStringLiteral("left"));
    QCOMPARE(stored(o, "NextPagePadValue"), QJsonValue(2));
    QCOMPARE(stored(o, "PrevPagePadValue"), QJsonValue(QStringLiteral("left")));
}

void TestOptionsButtonMap::closeIconClearsTheSlot()
{
    OptionsKit o;
    o.start({{"GraphPagePadType", "Keyboard"}, {"GraphPagePadValue", "g"}});
    openMapping(o);
    QCOMPARE(label(o, QStringLiteral("GraphPage")), QStringLiteral("g"));
    o.tapButton(QStringLiteral("btnGraphPage"));
    // The panel takes taps and does nothing.
    QVERIFY(o.tap(QStringLiteral("bmPopup")));
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    LogCapture log;
    // This icon both clears the mapping and ends the capture, while a tap on the dim rectangle
    // ends it and leaves the mapping as it was.
    QVERIFY(o.tap(QStringLiteral("bmOk")));
    QCOMPARE(stored(o, "GraphPagePadType"), QJsonValue(QString()));
    QCOMPARE(stored(o, "GraphPagePadValue"), QJsonValue(0));
    // QJsonValue holds numbers as doubles, so this tells the number 0 from a string.
    QVERIFY(stored(o, "GraphPagePadValue").isDouble());
    QCOMPARE(label(o, QStringLiteral("GraphPage")), QStringLiteral("[None]"));
    QVERIFY(log.has(QStringLiteral("GraphPagePadValue mapping cleared.")));
    QVERIFY(handedBack(o));
    QVERIFY(!o.overlay()->buttonMapLayer()->isVisible());
}

void TestOptionsButtonMap::captureEndsEachWayAndHandsBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("dim rectangle") << "dim";
    QTest::newRow("page change closes the overlay") << "page";
    QTest::newRow("font reload") << "reload";
    QTest::newRow("overlay removed") << "remove";
    QTest::newRow("app shut down") << "shutdown";
}

void TestOptionsButtonMap::captureEndsEachWayAndHandsBack()
{
    QFETCH(QString, how);
    OptionsKit o;
    // 64 is bit 6, Button 7. It is there to show that ending a capture without an input leaves the
    // old mapping alone.
    o.start({{"MapPagePadType", "Joypad"}, {"MapPagePadValue", 64}});
    openMapping(o);
    o.tapButton(QStringLiteral("btnMapPage"));
    // Taken now because some of the endings destroy the overlay. It is only compared with the
    // owners' addresses and never dereferenced.
    const void* capture = o.overlay()->buttonMap();
    // Checks that the capture really holds the hub and the keys; otherwise the checks after the
    // end would pass without proving anything.
    QVERIFY(!handedBack(o));
    QVERIFY(o.kit.hub().buttonsDisabled());
    QVERIFY(o.kit.nav().hasKeyboardHook());
    if (how == "dim") {
        // The point lies 40 and 20 units inside the corner of a 960 x 640 area around the centre,
        // so it hits the dim rectangle and not the panel.
        QVERIFY(o.tapAt(o.kit.stage.centre() + QPointF(-440, -300)));
        QVERIFY(o.isOpen());
        QCOMPARE(label(o, QStringLiteral("MapPage")), QStringLiteral("Button 7"));
        QVERIFY(!o.overlay()->buttonMapLayer()->isVisible());
    } else if (how == "page") {
        // Navigating goes around the overlay's own tick, so the capture has to end as part of the
        // overlay closing.
        o.kit.nav().processSignalFunc(1);
        o.kit.settle();
        QVERIFY(!o.isOpen());
    } else if (how == "reload") {
        o.kit.nav().ReLoadAppScreens();
        o.kit.time.advance(1000);
        QVERIFY(!o.isOpen());
    } else if (how == "remove") {
        o.kit.scenes.remove(QStringLiteral("optionsPage"));
    } else {
        // Destroys the shell while the capture is still running, so the capture's clean-up runs
        // during the teardown itself.
        o.kit.startup.reset();
        return; // the hub went with it; the sanitizer build checks nothing is left behind
    }
    // handedBack() would look for the present overlay's capture, and there may be none, so the
    // saved address is searched for.
    const auto owners = o.kit.hub().callbackOwners();
    QVERIFY(std::find(owners.begin(), owners.end(), capture) == owners.end());
    QVERIFY(!o.kit.hub().buttonsDisabled());
    QVERIFY(!o.kit.nav().hasKeyboardHook());
    QCOMPARE(stored(o, "MapPagePadValue"), QJsonValue(64));
    // Telemetry after the end reaches no freed capture.
    o.kit.receiveTelemetry();
    o.kit.receive(pkt::Telemetry().gameState(2).joyPad(64));
    o.kit.time.advance(100);
}

void TestOptionsButtonMap::backKeyNeverReachesTheCapture()
{
    // The platform is passed as Android, where "back" is the system's own key and not one to be
    // mapped.
    OptionsKit o(QStringLiteral("Android"));
    o.start();
    openMapping(o);
    o.tapButton(QStringLiteral("btnNextLayout"));
    o.kit.input.key(QStringLiteral("back"), QStringLiteral("down"));
    o.kit.input.key(QStringLiteral("back"), QStringLiteral("up"));
    // Neither the press nor the release may end the capture or be stored as the mapping.
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    QCOMPARE(label(o, QStringLiteral("NextLayout")), QStringLiteral("[None]"));
    // On a desktop "back" is only Qt's Back key; Escape is an ordinary key there.
    o.kit.input.key(QStringLiteral("escape"), QStringLiteral("down"));
    // An ordinary key is still captured afterwards, so "back" left the capture working.
    QCOMPARE(label(o, QStringLiteral("NextLayout")), QStringLiteral("escape"));
}

void TestOptionsButtonMap::noControllerCodesDuringACapture()
{
    OptionsKit o;
    // Joypad 1 is already mapped to VehiclePage, so the press below could mean either "go to that
    // page" or "the new input for RacePage".
    o.start({{"VehiclePagePadType", "Joypad"}, {"VehiclePagePadValue", 1}, {"consoleMode", true}});
    o.kit.nav().processSignalFunc(2);
    o.kit.settle();
    openMapping(o);
    o.tapButton(QStringLiteral("btnRacePage"));
    // The game is in its menus and in-menu buttons are off: the capture reads the fields itself.
    o.kit.receive(pkt::Telemetry().gameState(1).joyPad(0));
    // A zero packet has to be the capture's first update, so that bit 1 is not in the held set
    // when it arrives.
    o.kit.receive(pkt::Telemetry().gameState(1).joyPad(0));
    o.kit.receive(pkt::Telemetry().gameState(1).joyPad(1));
    o.kit.settle();
    // Still on the race page with the overlay open: the old mapping did not navigate, although its
    // button was pressed.
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("racePage"));
    QVERIFY(o.isOpen());
    QCOMPARE(label(o, QStringLiteral("RacePage")), QStringLiteral("Button 1"));
    // The press was captured for RacePage, and as a duplicate it emptied the slot that held it
    // before.
    QCOMPARE(label(o, QStringLiteral("VehiclePage")), QStringLiteral("[None]"));
}

void TestOptionsButtonMap::mappingNavigatesAfterClosing()
{
    OptionsKit o;
    o.start({{"consoleMode", true}});
    // Starts on the vehicle page, so that the later moves to the race page and the map page are
    // both real changes.
    o.kit.nav().processSignalFunc(1);
    o.kit.settle();
    openMapping(o);
    // A pad button for the map page, pressed on the controller through real datagrams.
    o.tapButton(QStringLiteral("btnMapPage"));
    // Without a condition all 100 polls run, which gives the capture its empty held set before the
    // button is pressed.
    QVERIFY(sendUntil(o, pkt::Telemetry().gameState(2).joyPad(0)));
    QVERIFY(o.overlay()->buttonMap()->isCapturing());
    // Stops as soon as the capture has ended; 2 is bit 1, Button 2.
    QVERIFY(sendUntil(o, pkt::Telemetry().gameState(2).joyPad(2), [&] { return !o.overlay()->buttonMap()->isCapturing(); }));
    QCOMPARE(label(o, QStringLiteral("MapPage")), QStringLiteral("Button 2"));
    // A key for the race page.
    o.tapButton(QStringLiteral("btnRacePage"));
    o.kit.input.key(QStringLiteral("r"), QStringLiteral("down"));
    o.kit.input.key(QStringLiteral("r"), QStringLiteral("up"));
    QCOMPARE(label(o, QStringLiteral("RacePage")), QStringLiteral("r"));
    // Mapped keys do nothing while the overlay is open.
    QVERIFY(!o.kit.input.key(QStringLiteral("r"), QStringLiteral("down")));
    o.closeWithTick();
    // The page is unchanged, so neither the captured key nor the same key pressed under the
    // overlay navigated.
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("vehiclePage"));

    // The same key is consumed now, which shows that the new mapping took effect without a
    // restart.
    QVERIFY(o.kit.input.key(QStringLiteral("r"), QStringLiteral("down")));
    o.kit.settle();
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("racePage"));
    // Release, then press the pad button: the map page.
    QVERIFY(sendUntil(o, pkt::Telemetry().gameState(2).joyPad(0)));
    // Releasing the button must not navigate; only the change from 0 to 2 that follows does.
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("racePage"));
    // The page name is polled because the page changes some time after the datagram arrives; a
    // timeout returns false and fails the test.
    QVERIFY(sendUntil(o, pkt::Telemetry().gameState(2).joyPad(2),
                      [&] { return o.kit.scenes.currentName() == QLatin1String("mapPage"); }));
}

void TestOptionsButtonMap::midCapturePng()
{
    OptionsKit o;
    // One slot of each kind, so that the picture shows a button name, a direction and a key label
    // together.
    o.start({{"NextPagePadType", "Joypad"}, {"NextPagePadValue", 1}, {"PrevPagePadType", "DPad"},
             {"PrevPagePadValue", 4}, {"TimingPagePadType", "Keyboard"}, {"TimingPagePadValue", "t"}});
    o.kit.nav().processSignalFunc(1);
    o.kit.settle();
    openMapping(o);
    o.tapButton(QStringLiteral("btnLiteHudPage"));
    // The image is returned whether or not a file gets written, so the pixel checks below run
    // either way.
    const QImage img = o.writePng(QStringLiteral("options_mapping_capture"));
    // The popup's panel over the dimmed page, the close cross at its lower right.
    const QPointF c = o.kit.stage.centre();
    // At the default 960 x 640 one pixel is one stage unit, so offsets from the centre can be used
    // as pixel positions: 272 to the right and 60 down.
    const QColor cross = img.pixelColor(int(c.x() + 272), int(c.y() + 80 - 20));
    // A margin of red over green, not an exact colour, lets the check survive small differences in
    // antialiasing.
    QVERIFY2(cross.red() > cross.green() + 60, qPrintable(cross.name()));
    // qGray runs from 0 to 255, so below 60 the pixel is clearly dark.
    QVERIFY(qGray(img.pixel(int(c.x()), int(c.y() + 110))) < 60);
}

// The test builds graphics items and renders images, so it needs a GUI application object, which
// the guiless main does not create.
QTEST_MAIN(TestOptionsButtonMap)
#include "test_optionsButtonMap.moc"
