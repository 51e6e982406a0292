// Page navigation and input routing: cycling and codes, disabled pages, keys, unclaimed
// touches, system events.
#include "LogCapture.h"
#include "ShellTestKit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Builds start-up settings with each named toggle set to true. The names are setting keys such as
// "HidePageRace", not scene names such as "racePage". An empty list gives an empty object, and
// callers may insert further keys before passing the result to run().
QJsonObject hiding(const QStringList& pages)
{
    QJsonObject o;
    for (const QString& p : pages)
        o.insert(p, true);
    return o;
}

// The keys stand in the order of the page codes, 1 for the vehicle page to 6 for the map. Keep
// that order: disabledPages_data() takes mid(1) to mean every page but the vehicle page.
const QStringList kAllHidden{"HidePageVehicle", "HidePageRace", "HidePageLiteHud",
                             "HidePageTiming",  "HidePageGraph", "HidePageMap"};

} // namespace

// Each test, and each row of a table, builds a ShellTestKit of its own, so neither the clock nor
// the key map nor the shown page carries over. Qt Test runs the slot with the _data suffix first
// and then calls its namesake once for every row.
class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    void navigationTable_data();
    void navigationTable();
    void disabledPages_data();
    void disabledPages();
    void keys_data();
    void keys();
    void keyMapIgnoresMissingAndLaterMappingWins();
    void keyboardAndPadMappingsFromSettingsNavigate();
    void touch_data();
    void touch();
    void rapidTapsAndCodesDuringFadeLeaveOnePageShown();
    void startMenuHandsOverOnceOnFirstTelemetry();
    void resumeFlushesResetsAndChecksInOrder_data();
    void resumeFlushesResetsAndChecksInOrder();
    void systemEvents_data();
    void systemEvents();
};

// Three kinds of move are told apart here. Cycling, by "next", "prev", 200 or 201, fades to the
// neighbour and skips hidden pages. A code from 1 to 6 switches at once, hidden or not. Everything
// else must leave both page and scene as they were.
void TestNavigation::navigationTable_data()
{
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<int>("from");     // the page shown first (by its code), 0: the start menu
    QTest::addColumn<QString>("op");   // "next", "prev" or a code
    QTest::addColumn<int>("page");     // the current page afterwards
    QTest::addColumn<QString>("scene"); // the scene shown afterwards
    QTest::addColumn<QString>("effect"); // "fade", "none" (at once) or "unchanged"

    const QStringList none;
    QTest::newRow("menu next") << none << 0 << "next" << 1 << "vehiclePage" << "fade";
    QTest::newRow("menu prev") << none << 0 << "prev" << 6 << "mapPage" << "fade";
    QTest::newRow("menu 200") << none << 0 << "200" << 1 << "vehiclePage" << "fade";
    QTest::newRow("menu 201") << none << 0 << "201" << 6 << "mapPage" << "fade";
    // Skipping also applies to the first step out of the start menu: forward would land on 1,
    // which is hidden, so it lands on 2. Backward in the next row, 6 is hidden and 5 is taken.
    QTest::newRow("menu 200 vehicle hidden") << QStringList{"HidePageVehicle"} << 0 << "200" << 2 << "racePage" << "fade";
    QTest::newRow("menu 201 map hidden") << QStringList{"HidePageMap"} << 0 << "201" << 5 << "graphPage" << "fade";
    QTest::newRow("next wraps") << none << 6 << "next" << 1 << "vehiclePage" << "fade";
    QTest::newRow("prev wraps") << none << 1 << "prev" << 6 << "mapPage" << "fade";
    QTest::newRow("next skips two hidden") << QStringList{"HidePageRace", "HidePageLiteHud"} << 1 << "next" << 4
                                           << "timingPage" << "fade";
    QTest::newRow("prev skips hidden") << QStringList{"HidePageTiming"} << 5 << "prev" << 3 << "liteHudPage" << "fade";
    // With all six hidden there is no page left to skip to, so cycling behaves as if none were
    // hidden: 3 goes to 4 or back to 2, and the menu goes to 1. A search for the next unhidden
    // page has to end in this case too.
    QTest::newRow("all hidden next") << kAllHidden << 3 << "next" << 4 << "timingPage" << "fade";
    QTest::newRow("all hidden prev") << kAllHidden << 3 << "prev" << 2 << "racePage" << "fade";
    QTest::newRow("all hidden menu next") << kAllHidden << 0 << "next" << 1 << "vehiclePage" << "fade";
    QTest::newRow("code 1") << none << 4 << "1" << 1 << "vehiclePage" << "none";
    // Hiding takes a page out of cycling only; its own code still opens it.
    QTest::newRow("code 3 to hidden lite HUD") << QStringList{"HidePageLiteHud"} << 1 << "3" << 3 << "liteHudPage"
                                               << "none";
    QTest::newRow("code 6 from menu") << none << 0 << "6" << 6 << "mapPage" << "none";
    QTest::newRow("code of the page shown") << none << 2 << "2" << 2 << "racePage" << "unchanged";
    QTest::newRow("202 next layout") << none << 2 << "202" << 2 << "racePage" << "unchanged";
    QTest::newRow("203 previous layout") << none << 2 << "203" << 2 << "racePage" << "unchanged";
    QTest::newRow("code 0") << none << 2 << "0" << 2 << "racePage" << "unchanged";
    QTest::newRow("code 7") << none << 2 << "7" << 2 << "racePage" << "unchanged";
    // The row starts on page 1 so that a fraction cut down to 2 would show up as the race page.
    QTest::newRow("code 2.5") << none << 1 << "2.5" << 1 << "vehiclePage" << "unchanged";
    QTest::newRow("code 199") << none << 0 << "199" << 0 << "mainmenuPage" << "unchanged";
}

void TestNavigation::navigationTable()
{
    QFETCH(QStringList, hidden);
    QFETCH(int, from);
    QFETCH(QString, op);
    QFETCH(int, page);
    QFETCH(QString, scene);
    QFETCH(QString, effect);

    ShellTestKit kit;
    kit.run(hiding(hidden));
    // The starting page is opened by its code because that works for hidden pages as well, which
    // the "all hidden" rows starting from 3 need. With 0 nothing is sent and the start menu stays.
    if (from > 0)
        kit.nav().processSignalFunc(from);
    kit.settle();
    QCOMPARE(kit.nav().page(), from);

    if (op == QLatin1String("next"))
        kit.shell.GOTONEXTPAGE();
    else if (op == QLatin1String("prev"))
        kit.nav().gotoPrevPage();
    else // the way codes come: from the hub's signal callbacks
        kit.nav().processSignalFunc(op.toDouble());

    QCOMPARE(kit.nav().page(), page);
    QCOMPARE(kit.scenes.currentName(), scene);
    // Only "fade" expects a running transition. "none" and "unchanged" are checked alike here, and
    // the expected page and scene tell them apart.
    QCOMPARE(kit.scenes.isTransitioning(), effect == QLatin1String("fade"));
    if (effect == QLatin1String("fade")) {
        // The fade must still run 99 ms after the move and be over by 119 ms, which leaves some
        // room for the step in which it ends.
        kit.time.advance(99);
        QVERIFY(kit.scenes.isTransitioning());
        kit.time.advance(20);
        QVERIFY(!kit.scenes.isTransitioning());
    }
    QCOMPARE(kit.visibleScenes(), QStringList{scene});
}

// A page is disabled when it is hidden and no key or button of its own leads to it. The rows vary
// these two conditions, then cover the case where everything is hidden.
void TestNavigation::disabledPages_data()
{
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<QStringList>("disabled");

    QTest::newRow("none hidden") << QJsonObject{} << QStringList{};
    QTest::newRow("vehicle hidden") << hiding({"HidePageVehicle"}) << QStringList{"vehiclePage"};
    // The pad type alone, without a pad value, is enough to keep the hidden page enabled.
    QJsonObject keyed = hiding({"HidePageVehicle"});
    keyed.insert("VehiclePagePadType", "Keyboard");
    QTest::newRow("vehicle hidden with a key") << keyed << QStringList{};
    QJsonObject padded = hiding({"HidePageMap", "HidePageGraph"});
    padded.insert("MapPagePadType", "Joypad");
    QTest::newRow("map hidden with a button") << padded << QStringList{"graphPage"};
    // A type that is not a text maps nothing in the button mapping, so the page is off.
    for (const QJsonValue& type : {QJsonValue(7), QJsonValue(true), QJsonValue(QJsonArray{"Joypad"})}) {
        // The pad value is a plain 1 in all three rows, so the type is the only thing that can
        // make the mapping fail.
        QJsonObject odd = hiding({"HidePageTiming"});
        odd.insert("TimingPagePadType", type);
        odd.insert("TimingPagePadValue", 1);
        // The type is written into the row name as JSON to keep the three names distinct. It is
        // wrapped in an array because a QJsonDocument holds an array or an object at its top, not
        // a bare value.
        QTest::newRow(qPrintable("timing hidden, pad type " + QString::fromUtf8(QJsonDocument(QJsonArray{type}).toJson(QJsonDocument::Compact))))
            << odd << QStringList{"timingPage"};
    }
    // Hiding all six disables none, in step with cycling, which then ignores the hiding. Leaving
    // the vehicle page unhidden, as in the next row, disables the other five.
    QTest::newRow("all hidden") << hiding(kAllHidden) << QStringList{};
    QTest::newRow("five hidden") << hiding(kAllHidden.mid(1))
                                 << QStringList{"racePage", "liteHudPage", "timingPage", "graphPage", "mapPage"};
}

void TestNavigation::disabledPages()
{
    QFETCH(QJsonObject, settings);
    QFETCH(QStringList, disabled);

    ShellTestKit kit;
    // The capture has to exist before run(), since the lines about disabled pages are written
    // during start-up.
    LogCapture logs;
    kit.run(settings);
    const QHash<QString, bool>* table = &kit.shell.pageDisabled;
    const QHash<QString, const char*> logLines{
        {"vehiclePage", "### VEHICLE PAGE DISABLED ###"}, {"racePage", "### RACE PAGE DISABLED ###"},
        {"liteHudPage", "### LITE HUD PAGE DISABLED ###"}, {"timingPage", "### TIMING PAGE DISABLED ###"},
        {"graphPage", "### GRAPH PAGE DISABLED ###"},     {"mapPage", "### MAP PAGE DISABLED ###"}};
    for (const QString& page : Navigation::pages()) {
        QCOMPARE(table->value(page), disabled.contains(page));
        // Checked in both directions: a disabled page must have its line, and an enabled one must
        // not.
        QCOMPARE(logs.has(QString::fromLatin1(logLines.value(page))), disabled.contains(page));
    }

    // Recomputed in place when the options close: every page shown again.
    for (const QString& key : kAllHidden)
        kit.config().setToggle(key, false);
    // The toggles are stored first and the table is recomputed from them afterwards; the checks
    // below rely on that order.
    kit.shell.GLOBALFUNC_updateDisabledPagesFromConfig();
    QCOMPARE(&kit.shell.pageDisabled, table);
    for (const QString& page : Navigation::pages())
        QCOMPARE(table->value(page), false);
}

// "consumed" is what the input gets back for the event, "hookCalled" whether the runtime keyboard
// callback saw it, and "page" the current page right after it. The start menu, 0, is the starting
// point of every row.
void TestNavigation::keys_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("hook"); // "", "true", "false"
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<bool>("hookCalled");
    QTest::addColumn<int>("page");

    // The key map: "back" and "n" go to the next page, "l" is the next-layout key.
    QTest::newRow("Android back") << "Android" << "true" << "back" << "down" << false << false << 0;
    // On the two phone platforms "back" is left to the system before anything else looks at it:
    // neither the hook, which would have taken it, nor the mapping to 200 gets a turn.
    QTest::newRow("WinPhone back") << "WinPhone" << "true" << "back" << "down" << false << false << 0;
    QTest::newRow("Win back is a key") << "Win" << "" << "back" << "down" << true << false << 1;
    QTest::newRow("mapped down") << "Linux" << "" << "n" << "down" << true << false << 1;
    // The release of a mapped key is consumed like its press but does not navigate; otherwise one
    // keystroke would move two pages on.
    QTest::newRow("mapped up") << "Linux" << "" << "n" << "up" << true << false << 0;
    QTest::newRow("Android mapped down") << "Android" << "" << "n" << "down" << true << false << 1;
    QTest::newRow("hook takes it") << "Linux" << "true" << "n" << "down" << true << true << 0;
    // A hook that returns false lets the key go on to the map, so the page still changes. One that
    // returns true ends the matter, even for a key without a mapping, as in the next row.
    QTest::newRow("hook passes it") << "Linux" << "false" << "n" << "down" << true << true << 1;
    QTest::newRow("hook takes unmapped") << "Linux" << "true" << "x" << "down" << true << true << 0;
    QTest::newRow("unmapped") << "Linux" << "" << "x" << "down" << false << false << 0;
    QTest::newRow("layout key does nothing") << "Linux" << "" << "l" << "down" << true << false << 0;
}

void TestNavigation::keys()
{
    QFETCH(QString, platform);
    QFETCH(QString, hook);
    QFETCH(QString, key);
    QFETCH(QString, phase);
    QFETCH(bool, consumed);
    QFETCH(bool, hookCalled);
    QFETCH(int, page);

    ShellTestKit kit(platform, /*simulator*/ true); // no window modes in the way
    kit.run();
    kit.shell.addKeyToKeyMap(QStringLiteral("back"), 200);
    kit.shell.addKeyToKeyMap(QStringLiteral("n"), 200);
    kit.shell.addKeyToKeyMap(QStringLiteral("l"), 202);
    int calls = 0;
    // An empty hook text means that no callback is installed, so the call count stays 0 and the
    // map alone decides.
    if (!hook.isEmpty())
        kit.shell.SetRuntimeKeyboardCallback([&calls, hook](const plat::KeyEvent&) {
            ++calls;
            return hook == QLatin1String("true");
        });

    QCOMPARE(kit.input.key(key, phase), consumed);
    QCOMPARE(calls > 0, hookCalled);
    // No clock step is needed before this check: a key changes the current page within its own
    // delivery, unlike a touch.
    QCOMPARE(kit.nav().page(), page);

    kit.shell.SetRuntimeKeyboardCallback({});
    QVERIFY(!kit.nav().hasKeyboardHook());
}

void TestNavigation::keyMapIgnoresMissingAndLaterMappingWins()
{
    ShellTestKit kit;
    kit.run();
    LogCapture logs;
    // A null key and a code of 0 both count as missing. They leave the map empty and, as the exact
    // list of log lines below shows, write no mapping line either.
    kit.shell.addKeyToKeyMap(QString(), 200);
    kit.shell.addKeyToKeyMap(QStringLiteral("a"), 0);
    QVERIFY(kit.nav().keyMap().isEmpty());
    kit.shell.addKeyToKeyMap(QStringLiteral("a"), 200);
    kit.shell.addKeyToKeyMap(QStringLiteral("a"), 4);
    // A second mapping for the same key replaces the first, so "a" leads to 4 and no longer to
    // 200. Both additions are logged.
    QCOMPARE(kit.nav().keyMap(), (QHash<QString, int>{{"a", 4}}));
    QCOMPARE(logs.lines.filter(QStringLiteral("KEYBOARD MAPPING")),
             QStringList({"Added KEYBOARD MAPPING for key a, func: 200", "Added KEYBOARD MAPPING for key a, func: 4"}));
    kit.shell.resetKeyMap();
    QVERIFY(kit.nav().keyMap().isEmpty());
    QVERIFY(!kit.input.key(QStringLiteral("a"), QStringLiteral("down")));
}

void TestNavigation::keyboardAndPadMappingsFromSettingsNavigate()
{
    ShellTestKit kit;
    // The vehicle page is hidden from cycling but has its own key, so it stays enabled.
    kit.run({{"HidePageVehicle", true},
             {"VehiclePagePadType", "Keyboard"}, {"VehiclePagePadValue", "v"},
             {"NextPagePadType", "Joypad"}, {"NextPagePadValue", 4}});
    QCOMPARE(kit.shell.pageDisabled.value(QStringLiteral("vehiclePage")), false);
    // The hub's settings refresh (at its creation by the start menu) filled the key map.
    QCOMPARE(kit.nav().keyMap().value(QStringLiteral("v")), 1);

    // The key carries code 1, which opens the page directly although it is hidden. The scene is
    // therefore current at once, with no fade to wait for.
    QVERIFY(kit.input.key(QStringLiteral("v"), QStringLiteral("down")));
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("vehiclePage"));

    // A press of the mapped button in a telemetry packet is code 200: on to the race page
    // (the first packet is an init, which takes no buttons).
    kit.receiveTelemetry();
    QCOMPARE(kit.nav().page(), 1);
    // Button 4 matches NextPagePadValue, so this one packet moves from page 1 to page 2.
    kit.receive(pkt::Telemetry().gameState(2).joyPad(4));
    QCOMPARE(kit.nav().page(), 2);
    kit.settle();
    QCOMPARE(kit.visibleScenes(), QStringList{QStringLiteral("racePage")});
    // Cycling skips the hidden vehicle page.
    kit.nav().processSignalFunc(6);
    // From page 6 the next step would wrap to 1, the hidden vehicle page, so it ends on 2.
    kit.shell.GOTONEXTPAGE();
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("racePage"));
}

// A page change needs a release: a press, a drag or a cancelled touch leaves the start menu in
// place. A hook that returns true holds the release back, and one that returns false lets it
// count.
void TestNavigation::touch_data()
{
    QTest::addColumn<QString>("hook"); // "", "true", "false"
    QTest::addColumn<QStringList>("phases");
    QTest::addColumn<int>("page");

    QTest::newRow("tap") << "" << QStringList{"began", "ended"} << 1;
    QTest::newRow("press only") << "" << QStringList{"began"} << 0;
    QTest::newRow("drag without release") << "" << QStringList{"began", "moved", "moved"} << 0;
    QTest::newRow("cancelled") << "" << QStringList{"began", "cancelled"} << 0;
    QTest::newRow("page keeps it") << "true" << QStringList{"began", "ended"} << 0;
    QTest::newRow("page lets it go") << "false" << QStringList{"began", "ended"} << 1;
}

void TestNavigation::touch()
{
    QFETCH(QString, hook);
    QFETCH(QStringList, phases);
    QFETCH(int, page);

    ShellTestKit kit;
    kit.run();
    QStringList seen;
    if (!hook.isEmpty())
        kit.shell.SetRuntimeTouchCallback([&seen, hook](const plat::TouchEvent& e) {
            // Every phase is recorded, whatever the answer, because the hook must see the whole
            // touch in order and not just the release that could turn the page.
            seen << e.phase;
            return hook == QLatin1String("true");
        });
    for (const QString& phase : phases)
        QVERIFY(!kit.input.touch(phase, QPointF(100, 100), 1)); // the shell never keeps a touch
    if (!hook.isEmpty())
        QCOMPARE(seen, phases);
    // The page changes out of the touch delivery, 1 ms after the release.
    QCOMPARE(kit.nav().page(), 0);
    kit.time.advance(1);
    QCOMPARE(kit.nav().page(), page);
    QCOMPARE(kit.scenes.currentName(), page ? QStringLiteral("vehiclePage") : QStringLiteral("mainmenuPage"));
}

void TestNavigation::rapidTapsAndCodesDuringFadeLeaveOnePageShown()
{
    ShellTestKit kit;
    kit.run();
    auto tap = [&kit] {
        kit.input.touch(QStringLiteral("began"), QPointF(50, 50), 1);
        kit.input.touch(QStringLiteral("ended"), QPointF(50, 50), 1);
    };
    tap();
    kit.time.advance(1);
    QVERIFY(kit.scenes.isTransitioning());
    QCOMPARE(kit.visibleScenes(), QStringList({"vehiclePage", "mainmenuPage"}));
    // This tap falls into the first fade, at 1 ms. Its page change comes at 2 ms, so by 31 ms page
    // 2 is fading in. The third tap then brings page 3 at 32 ms, and at 36 ms that fade is still
    // running.
    tap();
    kit.time.advance(30);
    tap();
    kit.time.advance(5);
    // Each new fade first finished the one before: only its own two scenes show.
    QCOMPARE(kit.nav().page(), 3);
    QCOMPARE(kit.visibleScenes(), QStringList({"racePage", "liteHudPage"}));
    kit.nav().processSignalFunc(5);
    // A direct code during a fade ends the fade at once and leaves just the new page visible.
    QVERIFY(!kit.scenes.isTransitioning());
    QCOMPARE(kit.visibleScenes(), QStringList{QStringLiteral("graphPage")});
    // Forward and back without a clock step between them: 5 goes to 6 and returns to 5, the second
    // fade starting while the first has not moved.
    kit.nav().processSignalFunc(200);
    kit.nav().processSignalFunc(201);
    kit.settle();
    QCOMPARE(kit.nav().page(), 5);
    QCOMPARE(kit.visibleScenes(), QStringList{QStringLiteral("graphPage")});
    // A fade that is cut short must still leave its scenes fully opaque, or a page would come up
    // half transparent the next time it is shown without a fade.
    for (const QString& name : Navigation::pages())
        QCOMPARE(kit.scenes.scene(name)->view()->opacity(), 1.0);
}

void TestNavigation::startMenuHandsOverOnceOnFirstTelemetry()
{
    ShellTestKit kit;
    kit.run();
    QVERIFY(kit.hub().isCreated());
    // The first packet moves from the menu to page 1. The second must not count as another
    // hand-over, which would go on to page 2.
    kit.receiveTelemetry();
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("vehiclePage"));
    kit.receiveTelemetry();
    kit.settle();
    QCOMPARE(kit.nav().page(), 1);
    // The start menu's data callback went when it hid; the five pages that listen from
    // their creation keep theirs.
    QCOMPARE(int(kit.hub().callbackOwners().size()), 5);
}

void TestNavigation::resumeFlushesResetsAndChecksInOrder_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("application suspended (phones)") << false;
    QTest::newRow("window minimised and restored (desktops)") << true;
}

void TestNavigation::resumeFlushesResetsAndChecksInOrder()
{
    QFETCH(bool, window);
    ShellTestKit kit;
    kit.input.attachView(kit.stage.view());
    kit.run();
    // One switch for both routes: a window state change on the attached view, or the application's
    // own system events. The expectations below are the same for either.
    auto suspend = [&](bool on) {
        if (window)
            kit.stage.view()->setWindowState(on ? Qt::WindowMinimized : Qt::WindowNoState);
        else
            kit.input.system(on ? QStringLiteral("applicationSuspend") : QStringLiteral("applicationResume"));
    };
    // A race session seen in Direct Mode: the resume also clears the split traces.
    kit.receive(pkt::Telemetry().gameState(2).sessionState(5).raceState(2));
    QCOMPARE(kit.updateChecks, 1);
    kit.time.advance(5000);
    // Captured only from here on, so that start-up lines cannot satisfy the search for the resume
    // steps.
    LogCapture logs;
    suspend(true);
    QVERIFY(logs.lines.filter(QStringLiteral("flushReceiveBuffer")).isEmpty());
    suspend(false);

    const QStringList order{QStringLiteral("dpraw:processSystemEvent - resetting splits after suspend/resume"),
                            QStringLiteral("net:flushReceiveBuffer flushed"), QStringLiteral("Resetting UDP socket"),
                            QStringLiteral("TEST: update check")};
    // Each search begins after the previous match, so finding all four prefixes also proves their
    // order. If one was found at index 3, the next is looked for from 4. A missing line leaves
    // found at -1, which is never greater than at.
    int at = -1;
    for (const QString& prefix : order) {
        int found = -1;
        for (int i = at + 1; i < logs.lines.size() && found < 0; ++i)
            if (logs.lines.at(i).startsWith(prefix))
                found = i;
        QVERIFY2(found > at, qPrintable(prefix));
        at = found;
    }
    // One check came from start-up and exactly one more from the resume.
    QCOMPARE(kit.updateChecks, 2);
}

// The exit event closes the window on Android and WinPhone only. The start and open events on
// Android show that it is the event, not just the platform, that decides.
void TestNavigation::systemEvents_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("quits");

    QTest::newRow("Android exit") << "Android" << "applicationExit" << true;
    QTest::newRow("WinPhone exit") << "WinPhone" << "applicationExit" << true;
    QTest::newRow("iPhone OS exit") << "iPhone OS" << "applicationExit" << false;
    QTest::newRow("Linux exit") << "Linux" << "applicationExit" << false;
    QTest::newRow("Android start") << "Android" << "applicationStart" << false;
    QTest::newRow("Android open") << "Android" << "applicationOpen" << false;
}

void TestNavigation::systemEvents()
{
    QFETCH(QString, platform);
    QFETCH(QString, event);
    QFETCH(bool, quits);

    ShellTestKit kit(platform);
    kit.run();
    QStringList heard;
    kit.events.listen(event, [&heard, event](const QVariant&) { heard << event; });
    kit.input.system(event);
    QCOMPARE(kit.window.calls.contains(QStringLiteral("quit")), quits);
    // Controls hear the system events by name.
    QCOMPARE(heard, QStringList{event});
    // None of these events starts another update check; the one counted is from start-up.
    QCOMPARE(kit.updateChecks, 1);
}

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
