// The race page on a stage of its own: the state watch, the fuel panel and lap list, the
// text rules, shift lights, flag and clock on the test clock, the three layouts, the order
// of the data callbacks, and renders of each layout mid-race.
#include "DashboardKit.h"
#include "controls/BitmapFont.h"
#include "controls/Font.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_Brakes.h"
#include "controls/UIControl_LapTimeScroller.h"
#include "controls/UIControl_Suspension.h"
#include "controls/UIControl_TireAndBrake.h"
#include "controls/UIControl_Tires.h"
#include "pages/LiteHudPainters.h"
#include "pages/liteHudPage.h"
#include "pages/racePage.h"
#include "platform/Overlap.h"
#include "telemetry/PacketBuilder.h"

#include <QTest>
#include <cmath>

namespace {

// The key under which the rig registers the race page and by which the tests load, show, disable
// and remove it; taking it from the page's own constant keeps the tests in step if the scene is
// renamed.
const QString kRace = QString::fromLatin1(racePage::SCENE_NAME);
const QString kDeg = QStringLiteral("\u00B0");

// A DashboardKit that knows how to build the race page, plus shortcuts to its elements. The
// default stage of 960x640 gives half sizes of 480 and 320, which the position checks and the
// pixel lookups count on. Building a rig only registers the page; a test still has to call load()
// or show() before race() and the helpers resting on it have a page to work with.
struct RaceRig : DashboardKit {
    explicit RaceRig(QSize stageSize = QSize(960, 640), const QString& platform = QStringLiteral("Android"))
        : DashboardKit(stageSize, platform)
    {
        // The factory runs when the scene is built, not here, and it can run more than once:
        // destroyWithAFlagFadePending() removes the page and loads it again. It captures the rig
        // itself, so the rig has to stay where it is for as long as scenes can be built.
        scenes.registerScene(kRace, [this] { return std::make_unique<racePage>(shell); });
    }
    racePage* race() const { return page<racePage>(); }
    QString textOf(const QString& name) const { return race()->textOf(name); }
    plat::Sprite* ledAt(int i) const
    {
        return race()->shiftStrip()->led(i);
    }
    // Joins the frame numbers of the seven LEDs into one string, LED 0 at the left end and LED 3
    // in the centre. The unlit strip reads "1223221" and the fully lit one "4556554", so a lit LED
    // shows its unlit frame plus 3. One character per LED holds only while frame numbers stay
    // below 10.
    QString ledFrames() const
    {
        QString s;
        for (int i = 0; i < 7; ++i)
            s += QString::number(ledAt(i)->frame());
        return s;
    }

    // A race in its middle: lap 7 of 12, P4 of 16, fuel a third down, a warm car.
    void fillMidRace()
    {
        // Writes straight into the rig's record and sends nothing, so the page sees these values
        // at the next update() or init(). Fields not listed, such as the flag, keep what a test
        // put there earlier, and a test that wants another value must set it after this call.
        TelemetryRecord& t = record();
        t.gameState = GAME_INGAME_PLAYING;
        t.sessionState = SESSION_RACE;
        t.raceState = RACESTATE_RACING;
        t.numLaps = 12;
        t.lap = 7;
        t.lapProgress = 0.42;
        t.pos = 4;
        t.numPlayers = 16;
        const char* names[] = {"A. Ferreira", "Lukas Brandt", "Mika Salonen", "Player One", "Jonas Eklund"};
        // Cars and places both count from 1, and car n holds place n. With the player in P4 the
        // name ahead is therefore car 3, "Mika Salonen", and the name behind is car 5, "Jonas
        // Eklund"; tests that need long names overwrite those two entries.
        for (int i = 0; i < 5; ++i) {
            t.cars[i + 1].name = names[i];
            t.raceOrder.set(i + 1, i + 1);
        }
        t.deltaAhead = 1.482;
        t.deltaBehind = 0.731;
        t.curTime = 52.318;
        t.lastLap = 91.244;
        t.gear = 5;
        t.speed = 231;
        t.rpm = 7420;
        t.maxRPM = 8000;
        t.throttle = 92;
        t.brake = 0;
        t.clutch = 0;
        t.tempAmb = 22.7;
        t.tempTrk = 34.1;
        t.oilTemp = 112.4;
        t.oilKPA = 410;
        t.waterTemp = 94;
        t.fuelCap = 100;
        t.fuelLevel = 61.7;
        t.flTemp = 88;
        t.frTemp = 93;
        t.rlTemp = 101;
        t.rrTemp = 115;
        t.flBrakeTemp = 452;
        t.frBrakeTemp = 618;
        t.rlBrakeTemp = 280;
        t.rrBrakeTemp = 366;
        t.flWear = 22;
        t.frWear = 25;
        t.rlWear = 18;
        t.rrWear = 19;
        t.flKPA = 182;
        t.frKPA = 184;
        t.rlKPA = 176;
        t.rrKPA = 177;
        t.dmgAero = 12;
        t.dmgEngine = 4;
        t.dmgSuspensionFL = 0;
        t.dmgSuspensionRR = 35;
        t.dmgBrakeFR = 20;
        t.pitStatus = 0;
    }
    // Lap 7 run from its start, so the fuel panel and lap list have something to show.
    void driveMidRace()
    {
        // Fills in the fields the loop leaves alone, such as the race state. Without a racing
        // state the page would refuse the updates and neither laps nor fuel would be counted.
        fillMidRace();
        TelemetryRecord& t = record();
        // Fuel at the start of laps 5 and 6. Lap 7 starts below with 61.7 + 1.3 = 63.0 L, so each
        // counted lap uses 3.1 L: 69.2 - 66.1 and 66.1 - 63.0. followsTheRaceWhileHidden() expects
        // exactly this as "3.10 L".
        const double levels[] = {69.2, 66.1};
        for (int lap = 5; lap <= 6; ++lap) {
            t.lap = lap;
            // Each lap gets one update at its very start and one halfway. The first gives the page
            // the fuel level to measure from; starting a lap later than progress 0 would make the
            // measured use too small.
            t.lapProgress = 0;
            t.fuelLevel = levels[lap - 5];
            t.curTime = 0;
            t.lastLap = 90.5 + lap * 0.377;
            update();
            t.lapProgress = 0.5;
            t.curTime = 45;
            t.fuelLevel -= 1.6;
            update();
            time.advance(600);
        }
        // Back to lap 7, then progress, time and fuel are wound back to the start of the lap. The
        // refill must come first, because it would overwrite these three with their mid-lap
        // values; the second refill further down uses that to move on to 42 % of the lap and 61.7
        // L.
        fillMidRace();
        t.lapProgress = 0;
        t.curTime = 0;
        t.fuelLevel = 61.7 + 1.3;
        update();
        time.advance(600);
        fillMidRace();
        update();
        // Goes past one second before the last update: the clock test shows the page's tick coming
        // only once more than 1000 ms have passed, so anything refreshed on that tick is current
        // when the caller looks.
        time.advance(1100);
        update();
    }
};

} // namespace

// A pair close by design: the speed and its unit read as one ("231 km/h").
void allowKnownPairs(RaceRig& rig, plat::OverlapOptions& o)
{
    // Pairs are matched by the Text objects themselves, so they must be looked up on the page of
    // this very rig, after it has been loaded and before the overlap check is run. The same pair
    // from another rig would allow nothing here.
    o.allowedPairs << QPair<const plat::Text*, const plat::Text*>(
        rig.race()->elementAs<plat::Text>(QStringLiteral("speed")), rig.race()->elementAs<plat::Text>(QStringLiteral("speedUnit")));
}

// Qt Test runs the private slots in the order of their declaration and feeds each X() with the
// rows of X_data(). Every test builds its own rig, so settings, telemetry and test time don't leak
// from one test or row into the next.
class TestRacePage : public QObject {
    Q_OBJECT
private slots:
    void builtAsTheScreenNamesIt();
    void validState_data();
    void validState();
    void textRules();
    void carDataWaitsForTheCar();
    void positionOnInit_data();
    void positionOnInit();
    void gapTextsSqueezedByTheWidestGap_data();
    void gapTextsSqueezedByTheWidestGap();
    void shiftLights_data();
    void shiftLights();
    void flagAndClockFade();
    void flagRaisedAgainWhileFadingOut();
    void hidingEndsTheFlag();
    void destroyWithAFlagFadePending();
    void clockShowsTheTimeOnTicks_data();
    void clockShowsTheTimeOnTicks();
    void layouts_data();
    void layouts();
    void followsTheRaceWhileHidden();
    void disabledPageDoesNothing();
    void fuelPerLapPublishedBeforeLaterCallbacksRead();
    void liteHudWarnsWithTheSameUpdatesFuelPerLap();
    void renders_data();
    void renders();
    void winPhoneDrawsEveryTextFromTheBitmapFont();
    void worstCaseTextsStayApart_data();
    void worstCaseTextsStayApart();
    void aheadGapStaysOnTheRaceBoard_data();
    void aheadGapStaysOnTheRaceBoard();
};

void TestRacePage::builtAsTheScreenNamesIt()
{
    RaceRig rig;
    rig.load(kRace);
    racePage* p = rig.race();
    // Half the stage's width and height. Positions count from the centre with y growing downwards,
    // so "-H +" hangs an element on the left edge, "H -" on the right edge and "-V +" on the top
    // edge, while bare numbers such as (182, -87) stay fixed to the centre.
    const double H = 480, V = 320;
    QCOMPARE(p->element(QStringLiteral("flag"))->pos(), QPointF(-H + 99, -V + 55));
    QCOMPARE(p->element(QStringLiteral("clock"))->pos(), QPointF(-H + 102, -V + 40));
    QCOMPARE(p->element(QStringLiteral("fuelPanel"))->pos(), QPointF(-H + 110, 0));
    QCOMPARE(p->element(QStringLiteral("raceBoard"))->pos(), QPointF(H - 100, -V + 104));
    QCOMPARE(p->element(QStringLiteral("gear"))->pos(), QPointF(H - 92, 20));
    QCOMPARE(p->element(QStringLiteral("deltaAhead"))->pos(), QPointF(H - 22, -135));
    QCOMPARE(p->element(QStringLiteral("nameBehind"))->pos(), QPointF(H - 22, -95 + 34));
    QCOMPARE(p->element(QStringLiteral("cornerFR"))->pos(), QPointF(182, -87));
    QCOMPARE(rig.ledAt(3)->pos(), QPointF(10, -V + 40));
    // LEDs stand 72 units apart around LED 3, which sits at x = 10, not at 0. The leftmost is at
    // 10 - 216 = -206, the same place renders() samples for its green pixel.
    QCOMPARE(rig.ledAt(0)->pos(), QPointF(10 - 3 * 72, -V + 40));
    QCOMPARE(rig.ledFrames(), QStringLiteral("1223221"));
    // A 640-high stage never shows the engine speed.
    QVERIFY(!p->element(QStringLiteral("rpm"))->isVisibleTo(p->layer()));
    // Before the first update these readings must show dashes rather than a zero that could pass
    // for a measurement.
    for (const char* name : {"fuelRemaining", "fuelTarget", "fuelAvg", "fuelLast", "fuelRangeAvg", "fuelRangeLast",
                             "fuelLapsLeft", "tempAmb", "tempTrk", "oilTemp", "waterTemp"})
        QCOMPARE(rig.textOf(QString::fromLatin1(name)), QStringLiteral("--"));
    QVERIFY(!p->element(QStringLiteral("deltaAhead"))->isVisibleTo(p->layer()));
    QCOMPARE(p->cog()->fillColor(), plat::grey(0.89));
    // Every picture the page names is drawn by a painter of ours.
    QStringList names;
    for (QGraphicsItem* item : p->view()->childItems()) {
        // A std::function rather than an auto lambda, because the walk has to call itself by name.
        // It captures itself by reference, which is fine as it is used only while it is in scope.
        std::function<void(QGraphicsItem*)> walk = [&](QGraphicsItem* i) {
            if (auto* img = dynamic_cast<plat::Image*>(i))
                names << img->name();
            for (QGraphicsItem* c : i->childItems())
                walk(c);
        };
        walk(item);
    }
    // A picture used in several places is listed once per use, so the list is thinned before it is
    // checked in both directions: each expected file is really used by the page, and each file
    // used has a painter registered. The second loop catches a picture newly added to the page
    // without its painter.
    names.removeDuplicates();
    for (const char* file : {"dash_carbon_long.png", "dash_carbonbar.png", "flags.png", "raceboard.png", "tbc.png",
                             "whiteline.png", "aero_icon.png", "engine_icon.png", "shiftlights.png",
                             "fuel_stats_text.png", "cog.png"})
        QVERIFY2(names.contains(QString::fromLatin1(file)), file);
    for (const QString& n : names)
        QVERIFY2(rig.assets.hasPainter(n), qPrintable(n));
    // Taller stages show it.
    RaceRig tall(QSize(960, 760));
    // The engine speed needs a half height of 350 or more as far as this test is concerned. The
    // default stage has 320 and hides it; the check on HALF_HEIGHT makes sure this second stage
    // really is on the other side before visibility is compared.
    tall.load(kRace);
    QVERIFY(tall.shell.HALF_HEIGHT >= 350);
    QVERIFY(tall.race()->element(QStringLiteral("rpm"))->isVisibleTo(tall.race()->layer()));
}

// extra: updates before the last, as "raceState/sessionState"; after a racing start on lap 1.
void TestRacePage::validState_data()
{
    // The three results are independent. "accepted" means the update's figures reach the texts,
    // "reset" that the fuel average measured so far is thrown away, and "gapsShown" that the gap
    // texts are visible. A finished race, for instance, is refused, keeps its average and still
    // shows the gaps, since the session is still a race.
    QTest::addColumn<QString>("extra");
    QTest::addColumn<double>("raceState");
    QTest::addColumn<double>("sessionState");
    QTest::addColumn<double>("lap");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("gapsShown");
    QTest::newRow("racing on") << "" << 2.0 << 5.0 << 1.0 << true << false << true;
    QTest::newRow("new start after race state 0") << "0/5" << 1.0 << 5.0 << 1.0 << true << true << true;
    QTest::newRow("finished") << "" << 3.0 << 5.0 << 1.0 << false << false << true;
    QTest::newRow("retired") << "" << 5.0 << 5.0 << 1.0 << false << false << true;
    // Practice passes the gate but is another session: the fuel average starts anew and the gaps
    // go. Compare the next row, where session state 0 also hides the gaps but is refused, so the
    // old average stays.
    QTest::newRow("practice after the race") << "" << 2.0 << 1.0 << 1.0 << true << true << false;
    QTest::newRow("session invalid") << "" << 2.0 << 0.0 << 1.0 << false << false << false;
    // The extra update puts a qualifying session in between. The last update alone looks just like
    // "racing on"; only the remembered session before it explains the reset, which is why such
    // rows need the extra column.
    QTest::newRow("race after qualifying") << "2/3" << 2.0 << 5.0 << 1.0 << true << true << true;
    QTest::newRow("formation lap, then the race") << "1/4" << 1.0 << 5.0 << 1.0 << true << true << true;
    QTest::newRow("lap 0") << "" << 2.0 << 5.0 << 0.0 << false << false << true;
    // A lap of NaN must be refused just like lap 0. NaN compares false with everything, so a gate
    // written as "refuse when lap < 1" would let it through.
    QTest::newRow("lap NaN") << "" << 2.0 << 5.0 << std::nan("") << false << false << true;
}

void TestRacePage::validState()
{
    QFETCH(QString, extra);
    QFETCH(double, raceState);
    QFETCH(double, sessionState);
    QFETCH(double, lap);
    QFETCH(bool, accepted);
    QFETCH(bool, reset);
    QFETCH(bool, gapsShown);
    RaceRig rig;
    rig.load(kRace);
    TelemetryRecord& t = rig.record();
    t.sessionState = SESSION_RACE;
    t.raceState = RACESTATE_RACING;
    t.lap = 1;
    // Builds up an average that a reset can wipe: from 60 L to 58.5 L in half a lap is 1.5 / 0.5 =
    // 3.00 L a lap. Checking it before going on matters, since without an average the dashes
    // expected after a reset would be there anyway.
    t.fuelLevel = 60;
    rig.update();
    t.lapProgress = 0.5;
    t.fuelLevel = 58.5;
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("fuelAvg")), QStringLiteral("3.00 L"));
    // An empty string gives no parts, so rows without extra updates go straight to the last one.
    // Each part is sent as an update of its own, because the page decides by comparing with the
    // state it saw before.
    for (const QString& s : extra.split(u' ', Qt::SkipEmptyParts)) {
        t.raceState = s.section(u'/', 0, 0).toDouble();
        t.sessionState = s.section(u'/', 1, 1).toDouble();
        rig.update();
    }
    t.raceState = raceState;
    t.sessionState = sessionState;
    t.lap = lap;
    t.lapProgress = 0.6;
    t.fuelLevel = 58.2;
    // A speed not sent before, so it can appear in the text only if this very update passed the
    // gate. Comparing the match with the flag tests both ways: the number must be there when
    // accepted and must be absent when refused.
    t.speed = 123;
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("speed")) == QStringLiteral("123"), accepted);
    QCOMPARE(rig.textOf(QStringLiteral("fuelAvg")) == QStringLiteral("--"), reset);
    racePage* p = rig.race();
    QCOMPARE(p->element(QStringLiteral("deltaAhead"))->isVisibleTo(p->layer()), gapsShown);
    QCOMPARE(p->element(QStringLiteral("nameBehind"))->isVisibleTo(p->layer()), gapsShown);
    // The lap list makes room for the gaps in a race.
    const double expectedBase = (sessionState == SESSION_RACE ? 100 : 220) - rig.shell.STAGE_TOP;
    plat::Group scratch;
    // The list's base can't be read from the page, so a second scroller is built with the base
    // expected and the two line counts are compared. In a race the base is 100 instead of 220, 120
    // units higher, which leaves fewer units for lines. The scratch group is declared after the
    // rig, so it goes before the shell its scroller was built with.
    const auto* same = new UIControl_LapTimeScroller(rig.shell, &scratch, 0, 0, 180, expectedBase);
    QCOMPARE(p->lapScroller()->maxLines(), same->maxLines());
}

void TestRacePage::textRules()
{
    RaceRig rig;
    rig.load(kRace);
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    t.gear = -1;
    t.throttle = 100;
    t.brake = 0;
    // Out of range on purpose. The text shows the number as it came, while the bar must stop at
    // its full height instead of running across the page.
    t.clutch = 1e7; // garbled
    rig.update();
    // Air and track temperatures are cut, not rounded: 22.7 gives "22". The oil temperature
    // further down keeps its decimal.
    QCOMPARE(rig.textOf(QStringLiteral("tempAmb")), QStringLiteral("22") + kDeg);
    QCOMPARE(rig.textOf(QStringLiteral("tempTrk")), QStringLiteral("34") + kDeg);
    QCOMPARE(rig.textOf(QStringLiteral("speed")), QStringLiteral("231"));
    QCOMPARE(rig.textOf(QStringLiteral("gear")), QStringLiteral("R"));
    QCOMPARE(rig.textOf(QStringLiteral("lap")), QStringLiteral("7"));
    QCOMPARE(rig.textOf(QStringLiteral("position")), QStringLiteral("4"));
    QCOMPARE(rig.textOf(QStringLiteral("oilTemp")), QStringLiteral("112.4") + kDeg + u'C');
    QCOMPARE(rig.textOf(QStringLiteral("waterTemp")), QStringLiteral("94") + kDeg + u'C');
    QCOMPARE(rig.textOf(QStringLiteral("throttle")), QStringLiteral("100"));
    QCOMPARE(rig.textOf(QStringLiteral("clutch")), QStringLiteral("10000000"));
    // The bars run from a height of 1 unit at 0 % to 81 units at 100 %. The lower end is 1 rather
    // than 0, and NaN lands there too, as the check after the second update shows.
    const auto bar = [&rig](const char* name) { return rig.race()->elementAs<plat::Image>(QString::fromLatin1(name))->height(); };
    QCOMPARE(bar("throttleBar"), 81.0);
    QCOMPARE(bar("brakeBar"), 1.0);
    QCOMPARE(bar("clutchBar"), 81.0); // bounded
    QCOMPARE(rig.textOf(QStringLiteral("fuelRemaining")), QStringLiteral("61.7 L"));
    // The lap being driven counts as one still to go: 12 - 7 + 1 = 6. The same sum gives 200 for
    // lap 56 of 255 in worstCaseTextsStayApart().
    QCOMPARE(rig.textOf(QStringLiteral("fuelLapsLeft")), QStringLiteral("6"));
    QCOMPARE(rig.textOf(QStringLiteral("nameAhead")), QStringLiteral("Mika Salonen"));
    QCOMPARE(rig.textOf(QStringLiteral("deltaBehind")), QStringLiteral("+0.731"));
    // The record holds damage while the bars show what is left: 100 - 12 = 88 for the aero and 100
    // - 4 = 96 for the engine.
    QCOMPARE(rig.race()->aeroBar()->shownPercent(), std::optional<int>(88));
    QCOMPARE(rig.race()->engineBar()->shownPercent(), std::optional<int>(96));
    t.gear = 0;
    t.pos = 0;
    t.clutch = std::nan("");
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("gear")), QStringLiteral("N"));
    QCOMPARE(rig.textOf(QStringLiteral("position")), QStringLiteral("--"));
    QCOMPARE(bar("clutchBar"), 1.0);
    // Out of a race the position stands still.
    t.sessionState = SESSION_PRACTICE;
    // A valid place sent in practice. The text must keep the dashes from the update before, which
    // shows that the place is left alone outside a race rather than written anew.
    t.pos = 9;
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("position")), QStringLiteral("--"));
    // Units from the options, the numbers from the next update.
    rig.config.setToggle(QStringLiteral("useDegF"), true);
    rig.config.setToggle(QStringLiteral("useMph"), true);
    // The end of an overlay is when the page reads its options again, so changing a toggle alone
    // would alter nothing. Labels switch at once, but a reading keeps its old unit until the next
    // update. The number stays 112.4 in both units: the page only chooses the suffix and doesn't
    // convert.
    rig.race()->overlayEnded({});
    QCOMPARE(rig.textOf(QStringLiteral("speedUnit")), QStringLiteral("mph"));
    QCOMPARE(rig.textOf(QStringLiteral("ambientLabel")), QStringLiteral("Ambient ") + kDeg + u'F');
    QCOMPARE(rig.textOf(QStringLiteral("oilTemp")), QStringLiteral("112.4") + kDeg + u'C');
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("oilTemp")), QStringLiteral("112.4") + kDeg + u'F');
}

void TestRacePage::carDataWaitsForTheCar()
{
    RaceRig rig;
    rig.load(kRace);
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    // With both the oil pressure and the front-left tyre temperature at zero the page takes the
    // car's condition as not yet known. Only the damage, oil and tyre readings wait for it; speed,
    // gear, flag and shift lights come through in the same update.
    t.oilKPA = 0;
    t.flTemp = 0;
    t.flag = FLAG_COLOUR_BLUE;
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("speed")), QStringLiteral("231"));
    QCOMPARE(rig.textOf(QStringLiteral("gear")), QStringLiteral("5"));
    QCOMPARE(rig.race()->lastFlag(), 2.0);
    // 7420 rpm of 8000 lies between the second pair's threshold, 8000 - 3 * 272 = 7184, and the
    // third pair's, 8000 - 2 * 272 = 7456. So the two outer pairs are lit and the inner three LEDs
    // are not.
    QCOMPARE(rig.ledFrames(), QStringLiteral("4523254"));
    QCOMPARE(rig.textOf(QStringLiteral("oilTemp")), QStringLiteral("--"));
    QVERIFY(!rig.race()->aeroBar()->shownPercent());
    QCOMPARE(rig.race()->cornerPanel(0)->tyreTemperature()->text(), QStringLiteral("--"));
    t.flTemp = 50; // one of the two is enough
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("oilTemp")), QStringLiteral("112.4") + kDeg + u'C');
    QVERIFY(rig.race()->aeroBar()->shownPercent());
}

void TestRacePage::positionOnInit_data()
{
    QTest::addColumn<double>("session");
    QTest::addColumn<QString>("position");
    QTest::newRow("invalid") << 0.0 << "--";
    QTest::newRow("practice") << 1.0 << "--";
    QTest::newRow("test") << 2.0 << "--";
    QTest::newRow("qualify") << 3.0 << "--";
    QTest::newRow("formation lap") << 4.0 << "4";
    QTest::newRow("race") << 5.0 << "4";
    QTest::newRow("time attack") << 6.0 << "--";
}

void TestRacePage::positionOnInit()
{
    QFETCH(double, session);
    QFETCH(QString, position);
    RaceRig rig;
    rig.load(kRace);
    rig.fillMidRace();
    // This update, still in a race, puts "4" into the text. Where a row expects dashes they must
    // therefore have been written by init(), not be left over from building the page.
    rig.update();
    rig.record().sessionState = session;
    rig.init();
    QCOMPARE(rig.textOf(QStringLiteral("position")), position);
}

void TestRacePage::gapTextsSqueezedByTheWidestGap_data()
{
    QTest::addColumn<double>("ahead");
    QTest::addColumn<double>("behind");
    // One scale serves both gap texts, chosen by the larger gap: 1 below a minute, 0.85 in the
    // rows just over a minute and 0.75 in those over ten minutes, as the text grows by a digit or
    // a colon. A gap of -1 stands for none and doesn't take part, so 601 with -1 still gives 0.75.
    QTest::addColumn<double>("scale");
    // An ahead gap over a minute is narrowed further, to keep on the race board.
    QTest::addColumn<bool>("aheadNarrowed");
    QTest::newRow("59.9 and 12.0") << 59.9 << 12.0 << 1.0 << false;
    QTest::newRow("61 ahead") << 61.0 << 12.0 << 0.85 << true;
    QTest::newRow("61 behind") << 3.0 << 61.0 << 0.85 << false;
    QTest::newRow("601 ahead") << 601.0 << 1.0 << 0.75 << true;
    QTest::newRow("no gap behind") << 601.0 << -1.0 << 0.75 << true;
    QTest::newRow("none at all") << -1.0 << -1.0 << 1.0 << false;
}

void TestRacePage::gapTextsSqueezedByTheWidestGap()
{
    QFETCH(double, ahead);
    QFETCH(double, behind);
    QFETCH(double, scale);
    QFETCH(bool, aheadNarrowed);
    RaceRig rig;
    rig.load(kRace);
    rig.fillMidRace();
    rig.record().deltaAhead = ahead;
    rig.record().deltaBehind = behind;
    rig.update();
    QCOMPARE(rig.race()->element(QStringLiteral("deltaBehind"))->xScale(), scale);
    auto* aheadGap = rig.race()->elementAs<plat::Text>(QStringLiteral("deltaAhead"));
    // The behind gap keeps the common scale, while a long ahead gap is squeezed until its drawn
    // width is exactly kAheadGapWidth. Text width times scale is compared instead of a fixed
    // scale, so the check holds whatever the font's widths are.
    if (aheadNarrowed) {
        QVERIFY(aheadGap->xScale() < scale);
        QCOMPARE(aheadGap->textWidth() * aheadGap->xScale(), racePage::kAheadGapWidth);
    } else {
        QCOMPARE(aheadGap->xScale(), scale);
    }
    if (behind < 0)
        QCOMPARE(rig.textOf(QStringLiteral("deltaBehind")), QStringLiteral("--:--.---"));
}

void TestRacePage::shiftLights_data()
{
    // The LEDs light in pairs from the outside in, one step apart, with the centre last. For 8000
    // rpm the thresholds are 6912, 7184, 7456 and 7728. Rows on a threshold and one below it, 6911
    // and 7183, pin down that reaching the threshold is enough.
    QTest::addColumn<double>("maxRPM");
    QTest::addColumn<double>("rpm");
    QTest::addColumn<QString>("frames");
    // maxRPM 8000: a step of 272.
    QTest::newRow("below the outer pair") << 8000.0 << 8000.0 - 4 * 272 - 1 << "1223221";
    QTest::newRow("outer pair") << 8000.0 << 8000.0 - 4 * 272 << "4223224";
    QTest::newRow("one below the second pair") << 8000.0 << 8000.0 - 3 * 272 - 1 << "4223224";
    QTest::newRow("second pair") << 8000.0 << 8000.0 - 3 * 272 << "4523254";
    QTest::newRow("third pair") << 8000.0 << 8000.0 - 2 * 272 << "4553554";
    QTest::newRow("centre") << 8000.0 << 8000.0 - 272 << "4556554";
    QTest::newRow("over the limit") << 8000.0 << 9500.0 << "4556554";
    // At 0 rpm the strip would be dark if it were worked out anew. Staying fully lit proves that
    // without a usable limit the update leaves the frames as they were.
    QTest::newRow("no rev limit keeps the frames") << 0.0 << 0.0 << "4556554";
    QTest::newRow("NaN rev limit keeps the frames") << std::nan("") << 0.0 << "4556554";
}

void TestRacePage::shiftLights()
{
    QFETCH(double, maxRPM);
    QFETCH(double, rpm);
    QFETCH(QString, frames);
    RaceRig rig;
    rig.load(kRace);
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    // 9000 is over the limit, so the strip starts fully lit. Rows that expect dark LEDs then show
    // that they go out again, and rows without a limit have something to keep.
    t.rpm = 9000; // all lit first
    rig.update();
    t.maxRPM = maxRPM;
    t.rpm = rpm;
    rig.update();
    QCOMPARE(rig.ledFrames(), frames);
    // Hidden LEDs stop following the revs.
    rig.config.setToggle(QStringLiteral("HideShiftIndicator"), true);
    rig.race()->overlayEnded({});
    // A usable limit and no revs: a strip still being followed would go dark. The limit has to be
    // put back, because the rows with 0 or NaN would keep their frames even with the LEDs showing.
    t.maxRPM = 8000;
    t.rpm = 0;
    rig.update();
    QCOMPARE(rig.ledFrames(), frames);
    QVERIFY(!rig.ledAt(0)->isVisibleTo(rig.race()->layer()));
}

void TestRacePage::flagAndClockFade()
{
    RaceRig rig;
    rig.config.setToggle(QStringLiteral("ShowClock"), true);
    rig.show(kRace);
    racePage* p = rig.race();
    auto* flag = p->elementAs<plat::Sprite>(QStringLiteral("flag"));
    auto* clock = p->elementAs<plat::Text>(QStringLiteral("clock"));
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    t.flag = FLAG_COLOUR_YELLOW;
    rig.update();
    // The flag is made visible at once with an alpha of 0 and only then fades in. The flag's value
    // doubles as its frame in the picture strip: yellow is 4, blue 2, chequered 7.
    QVERIFY(flag->isVisible());
    QCOMPARE(flag->frame(), 4);
    QCOMPARE(flag->alpha(), 0.0);
    rig.time.advance(125);
    // Flag and clock share the corner, so one fades in while the other fades out. At 125 ms both
    // are near one half; the wide limits leave room for the shape of the fade. By 275 ms both have
    // reached their ends.
    QVERIFY(flag->alpha() > 0.35 && flag->alpha() < 0.65);
    QVERIFY(clock->alpha() > 0.35 && clock->alpha() < 0.65);
    rig.time.advance(150);
    QCOMPARE(flag->alpha(), 1.0);
    QCOMPARE(clock->alpha(), 0.0);
    // Yellow to blue: the frame only.
    t.flag = FLAG_COLOUR_BLUE;
    rig.update();
    QCOMPARE(flag->frame(), 2);
    QCOMPARE(flag->alpha(), 1.0);
    QCOMPARE(rig.transitions.runningCount(), 0);
    // 8 or more is no flag: fades out, then hidden at full opacity; the clock back.
    t.flag = 8;
    rig.update();
    // The frame must stay on blue while the flag fades out; switching it at once would show
    // another picture during the fade. Afterwards alpha goes back to 1 on the hidden flag, and the
    // page remembers the value 8 as 0, no flag.
    QCOMPARE(flag->frame(), 2);
    rig.time.advance(125);
    QVERIFY(flag->isVisible() && flag->alpha() < 0.65);
    rig.time.advance(150);
    QVERIFY(!flag->isVisible());
    QCOMPARE(flag->alpha(), 1.0);
    QCOMPARE(clock->alpha(), 1.0);
    QCOMPARE(p->lastFlag(), 0.0);
    // Other values that index nothing.
    for (double bad : {-1.0, 2.5, 1e308, std::nan("")}) {
        t.flag = bad;
        rig.update();
        QVERIFY(!flag->isVisible());
    }
    QCOMPARE(rig.transitions.runningCount(), 0);
}

void TestRacePage::flagRaisedAgainWhileFadingOut()
{
    RaceRig rig;
    rig.config.setToggle(QStringLiteral("ShowClock"), true);
    rig.show(kRace);
    racePage* p = rig.race();
    auto* flag = p->elementAs<plat::Sprite>(QStringLiteral("flag"));
    auto* clock = p->elementAs<plat::Text>(QStringLiteral("clock"));
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    t.flag = FLAG_COLOUR_WHITE;
    rig.update();
    rig.time.advance(300);
    t.flag = 0;
    rig.update();
    // Only part of the way through the fade-out, so its completion, which hides the flag, is still
    // to come when the chequered flag is raised. Waiting 400 ms lets that moment pass: had the old
    // completion survived, the new flag would be hidden by now.
    rig.time.advance(100);
    t.flag = FLAG_COLOUR_CHEQUERED;
    rig.update();
    rig.time.advance(400);
    QVERIFY(flag->isVisible());
    QCOMPARE(flag->frame(), 7);
    QCOMPARE(flag->alpha(), 1.0);
    QCOMPARE(clock->alpha(), 0.0);
}

void TestRacePage::hidingEndsTheFlag()
{
    RaceRig rig;
    rig.config.setToggle(QStringLiteral("ShowClock"), true);
    rig.show(kRace);
    racePage* p = rig.race();
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    t.flag = FLAG_COLOUR_BLACK;
    rig.update();
    rig.time.advance(100); // mid-fade
    rig.nav->processSignalFunc(4); // the timing page shows
    // The flag is withdrawn while another page shows and no update is sent until the return. The
    // page must come back with no flag, the clock at full opacity and no remains of the fade cut
    // off at 100 ms, or the clock would stay half transparent.
    t.flag = 0;
    rig.show(kRace);
    rig.update();
    rig.time.advance(500);
    auto* flag = p->elementAs<plat::Sprite>(QStringLiteral("flag"));
    QVERIFY(!flag->isVisibleTo(p->layer()));
    QCOMPARE(p->elementAs<plat::Text>(QStringLiteral("clock"))->alpha(), 1.0);
    QCOMPARE(p->lastFlag(), 0.0);
}

// A font reload destroys the page: a fade still running must not call into it afterwards.
void TestRacePage::destroyWithAFlagFadePending()
{
    RaceRig rig;
    rig.show(kRace);
    rig.fillMidRace();
    rig.record().flag = FLAG_COLOUR_GREEN;
    rig.update();
    rig.time.advance(50);
    rig.record().flag = 0;
    rig.update(); // a fade-out with its completion pending
    QVERIFY(rig.transitions.runningCount() > 0);
    // Removing the page must stop its transitions right away, which the count of 0 shows. Moving
    // the clock on by a second then gives any completion left behind the chance to run against the
    // destroyed page.
    rig.scenes.remove(kRace);
    QCOMPARE(rig.transitions.runningCount(), 0);
    rig.time.advance(1000);
    // And freed without a destroy phase.
    rig.load(kRace);
    // The flag is still 0 here, so this update settles the new page without one and the next
    // starts a fresh fade-in. The test ends with that fade running: what it checks is that the rig
    // can be torn down in this state, without scenes.remove().
    rig.update();
    rig.record().flag = FLAG_COLOUR_GREEN;
    rig.update();
    QVERIFY(rig.transitions.runningCount() > 0);
}

void TestRacePage::clockShowsTheTimeOnTicks_data()
{
    QTest::addColumn<bool>("h24");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QString>("text");
    // Hours 0 and 12 both read 12 on the 12-hour clock and differ only in AM and PM, hence a row
    // for each.
    QTest::newRow("12-hour evening") << false << QTime(19, 5) << "07:05 PM";
    QTest::newRow("24-hour evening") << true << QTime(19, 5) << "19:05";
    QTest::newRow("12-hour midnight") << false << QTime(0, 30) << "12:30 AM";
    QTest::newRow("12-hour noon") << false << QTime(12, 0) << "12:00 PM";
}

void TestRacePage::clockShowsTheTimeOnTicks()
{
    QFETCH(bool, h24);
    QFETCH(QTime, now);
    QFETCH(QString, text);
    RaceRig rig;
    rig.config.setToggle(QStringLiteral("ShowClock"), true);
    rig.config.setToggle(QStringLiteral("24HourClock"), h24);
    rig.show(kRace);
    QTime wall = now;
    // The page asks this function for the time instead of the real clock. It reads the variable by
    // reference, so moving "wall" on further down is enough and no second call is needed.
    rig.race()->setLocalTime([&wall] { return wall; });
    rig.record().raceState = RACESTATE_INVALID; // the clock runs before the gate
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("clock")), text);
    QVERIFY(rig.race()->element(QStringLiteral("clock"))->isVisible());
    // A minute later the text must differ, but only once the page looks again. Exactly 1000 ms
    // after the last tick is still too early; one more millisecond makes it due. The text after
    // the first update therefore stays for one update and changes at the next.
    wall = wall.addSecs(60);
    rig.time.advance(1000);
    rig.update(); // not a tick yet
    QCOMPARE(rig.textOf(QStringLiteral("clock")), text);
    rig.time.advance(1);
    rig.update();
    QVERIFY(rig.textOf(QStringLiteral("clock")) != text);
    // Off: hidden, and left alone.
    rig.config.setToggle(QStringLiteral("ShowClock"), false);
    rig.race()->overlayEnded({});
    QVERIFY(!rig.race()->element(QStringLiteral("clock"))->isVisible());
}

void TestRacePage::layouts_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("legacy");
    QTest::addColumn<QPointF>("tyres");
    QTest::addColumn<QPointF>("brakes");
    QTest::addColumn<QPointF>("suspension");
    QTest::newRow("legacy") << 0 << 960 << true << QPointF() << QPointF() << QPointF();
    // A stored number that names no layout falls back to the legacy one. The legacy rows leave the
    // three positions empty, as they are compared only when the diagrams show.
    QTest::newRow("stored 7: legacy") << 7 << 960 << true << QPointF() << QPointF() << QPointF();
    QTest::newRow("wide diagrams") << 1 << 960 << false << QPointF(10, 6) << QPointF(10, 55) << QPointF(10, -56);
    QTest::newRow("compact diagrams") << 2 << 960 << false << QPointF(-110, 6) << QPointF(160, 110) << QPointF(160, -110);
    // The stage is 176 units wider, so its right edge moves out by 88. Brakes and suspension
    // follow that edge in the compact layout while the tyres keep their distance from the centre.
    QTest::newRow("compact, wider stage") << 2 << 1136 << false << QPointF(-110, 6) << QPointF(160 + 88, 110)
                                          << QPointF(160 + 88, -110);
}

void TestRacePage::layouts()
{
    QFETCH(int, stored);
    QFETCH(int, width);
    QFETCH(bool, legacy);
    QFETCH(QPointF, tyres);
    QFETCH(QPointF, brakes);
    QFETCH(QPointF, suspension);
    RaceRig rig(QSize(width, 640));
    rig.config.setValue(QStringLiteral("RacePageLayout"), stored);
    rig.show(kRace);
    racePage* p = rig.race();
    QCOMPARE(p->legacyLayout(), legacy);
    for (const char* name : {"cornerFL", "cornerRR", "cornerCard", "cornerLineTop", "carbonBarV"})
        QCOMPARE(p->element(QString::fromLatin1(name))->isVisible(), legacy);
    // The type is spelled out because the three diagrams are of different classes; a bare list in
    // braces would find no common pointer type.
    for (QGraphicsItem* d : std::initializer_list<QGraphicsItem*>{p->tyreDiagram(), p->brakeDiagram(), p->suspensionDiagram()})
        QCOMPARE(d->isVisible(), !legacy);
    if (!legacy) {
        QCOMPARE(p->tyreDiagram()->pos(), tyres);
        QCOMPARE(p->brakeDiagram()->pos(), brakes);
        QCOMPARE(p->suspensionDiagram()->pos(), suspension);
    }
    // The car's condition reaches the controls of the layout showing.
    rig.fillMidRace();
    rig.update();
    // Corner 3 is the rear right, whose 115 differs from the other three tyres, so a mix-up of
    // corners would show. Which control is read depends on the layout, because only the one
    // showing is sure to be fed.
    if (legacy)
        QCOMPARE(p->cornerPanel(3)->tyreTemperature()->text(), QStringLiteral("115") + kDeg);
    else
        QCOMPARE(p->tyreDiagram()->corner(carstatus::Corner::RR).temperature->text(), QStringLiteral("115") + kDeg);
}

// The page follows the race while another page shows: on return the lap list and the fuel
// panel are current.
void TestRacePage::followsTheRaceWhileHidden()
{
    RaceRig rig;
    rig.load(kRace);
    rig.nav->processSignalFunc(1); // the vehicle page shows
    // The whole drive happens while the race page is hidden. The update path must therefore not
    // depend on visibility, or laps 5 and 6 would be missing from the list and from the fuel use.
    rig.driveMidRace();
    racePage* p = rig.race();
    QVERIFY(!p->sceneVisible());
    QCOMPARE(rig.textOf(QStringLiteral("fuelLast")), QStringLiteral("3.10 L"));
    QCOMPARE(rig.textOf(QStringLiteral("lap")), QStringLiteral("7"));
    QVERIFY(p->lapScroller()->row(6));
    // Besides showing the figure, the page writes it into the shared record, where other pages
    // read it. In the pits it writes 0 instead, as the last check shows, though its own panel
    // keeps standing.
    QCOMPARE(rig.record().fuelPerLap, 3.1);
    // In the pits the lap list and the panel stand still.
    const QString remaining = rig.textOf(QStringLiteral("fuelRemaining"));
    const size_t laps = p->lapScroller()->lapList().size();
    // A new lap and a much lower fuel level come with the pit status, so a list or panel still
    // following would visibly change. Both are compared with copies taken just before.
    rig.record().pitStatus = 1;
    rig.record().lap = 8;
    rig.record().fuelLevel = 40;
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("fuelRemaining")), remaining);
    QCOMPARE(p->lapScroller()->lapList().size(), laps);
    QCOMPARE(rig.record().fuelPerLap, 0.0);
}

void TestRacePage::disabledPageDoesNothing()
{
    RaceRig rig;
    rig.load(kRace);
    rig.shell.pageDisabled.insert(kRace, true);
    rig.fillMidRace();
    // A page that still ran would overwrite this figure, so finding 2.5 afterwards shows that not
    // even the shared record was touched. The texts must likewise keep what they were built with,
    // "0" and dashes.
    rig.record().fuelPerLap = 2.5;
    rig.update();
    rig.init();
    QCOMPARE(rig.textOf(QStringLiteral("speed")), QStringLiteral("0"));
    QCOMPARE(rig.textOf(QStringLiteral("fuelRemaining")), QStringLiteral("--"));
    QCOMPARE(rig.record().fuelPerLap, 2.5);
}

// Through the hub, in the start-up order of the callbacks: a callback registered after the
// race page (as the lite HUD's is, at its show) reads the fuelPerLap of the same update.
void TestRacePage::fuelPerLapPublishedBeforeLaterCallbacksRead()
{
    RaceRig rig;
    rig.load(QStringLiteral("vehiclePage"));
    rig.load(kRace);
    rig.config.setToggle(QStringLiteral("consoleMode"), true);
    rig.hub.create();
    // The callback notes the figure only on "DataUpdate", so the two "DataInit" events below don't
    // appear in the list. The address of "later" serves as the owner's key, which the order check
    // at the end looks up.
    QList<double> seen;
    int later = 0;
    rig.hub.addCallback(&later, [&](const DataEvent& e) {
        if (e.type == QLatin1String("DataUpdate"))
            seen << e.record()->fuelPerLap;
    });
    // Sends a whole packet through the hub, so that the hub itself decides between "DataInit" and
    // "DataUpdate" and runs the callbacks in its own order. Fuel travels as a fraction of the 60 L
    // tank: 0.99 is 59.4 L and 0.95 is 57.0 L, a difference of 2.4 L for lap 1.
    const auto send = [&rig](int lap, float fuelFraction) {
        pkt::Telemetry p;
        p.gameState(2).sessionState(5).raceState(2).numLaps(10).viewedParticipantIndex(0).numParticipants(1);
        p.fuelCap(60).fuelLevel(fuelFraction);
        p.participant(1).currentLap(quint8(lap)).active(true).racePosition(1);
        rig.hub.onTCPClientReceive(ClientReceiveEvent{QStringLiteral("UDP_ClientReceive"), nullptr, p});
    };
    send(1, 1.0f);   // a new state: "DataInit"
    send(1, 0.99f);  // the first update counts lap 1 from 59.4 L
    send(2, 0.95f);  // the lap change comes as "DataInit"
    send(2, 0.95f);  // this update counts it: 2.4 L, read by the later callback at once
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0], 0.0);
    // The fraction is sent as a float, so the result is only close to 2.4; an exact comparison
    // would fail on the rounding.
    QVERIFY2(qAbs(seen[1] - 2.4) < 1e-3, qPrintable(QString::number(seen[1])));
    const auto owners = rig.hub.callbackOwners();
    QVERIFY(std::find(owners.begin(), owners.end(), static_cast<const void*>(rig.race()))
            < std::find(owners.begin(), owners.end(), static_cast<const void*>(&later)));
}

// The two real pages in the app's order: the race page from its creation, the lite HUD from
// its show. In the update that counts a lap the lite HUD's warning already uses that lap.
void TestRacePage::liteHudWarnsWithTheSameUpdatesFuelPerLap()
{
    RaceRig rig;
    // The rig sets up only the race page by itself. The lite HUD's painters and its scene are
    // added here, before anything asks for that page.
    registerLiteHudPainters(rig.assets);
    rig.scenes.registerScene(QString::fromLatin1(liteHudPage::SCENE_NAME),
                             [&rig] { return std::make_unique<liteHudPage>(rig.shell); });
    rig.config.setToggle(QStringLiteral("consoleMode"), true);
    rig.load(QStringLiteral("vehiclePage"));
    rig.load(kRace);
    rig.hub.create();
    rig.nav->processSignalFunc(3); // the lite HUD shows
    auto* hud = dynamic_cast<liteHudPage*>(rig.scenes.scene(QString::fromLatin1(liteHudPage::SCENE_NAME)));
    QVERIFY(hud && hud->sceneVisible());
    const auto send = [&rig](int lap, float fuelFraction) {
        pkt::Telemetry p;
        p.gameState(2).sessionState(5).raceState(2).numLaps(10).viewedParticipantIndex(0).numParticipants(1);
        p.fuelCap(60).fuelLevel(fuelFraction);
        p.participant(1).currentLap(quint8(lap)).active(true).racePosition(1);
        rig.hub.onTCPClientReceive(ClientReceiveEvent{QStringLiteral("UDP_ClientReceive"), nullptr, p});
    };
    send(1, 0.2f);
    send(1, 0.19f); // lap 1 measured from 11.4 L
    rig.time.advance(1100);
    send(2, 0.15f); // the lap change: "DataInit"
    rig.time.advance(1100);
    // The lap used 0.19 * 60 - 0.15 * 60 = 2.4 L. The 9.0 L left last 9.0 / 2.4 = 3.75 laps, shown
    // as 3 because only whole laps count. Had the HUD read the record before the race page wrote
    // to it, it would have no figure for this lap yet.
    send(2, 0.15f); // 2.4 L counted; 9.0 L lasts 3 laps
    QVERIFY(qAbs(rig.record().fuelPerLap - 2.4) < 1e-3);
    QCOMPARE(hud->elementAs<plat::Text>(QStringLiteral("fuelText"))->text(), QStringLiteral("~3 Laps"));
}

void TestRacePage::renders_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("png");
    QTest::newRow("legacy") << 0 << "race_page_legacy";
    QTest::newRow("wide diagrams") << 1 << "race_page_wide";
    QTest::newRow("compact diagrams") << 2 << "race_page_compact";
}

void TestRacePage::renders()
{
    QFETCH(int, layout);
    QFETCH(QString, png);
    RaceRig rig;
    rig.config.setValue(QStringLiteral("RacePageLayout"), layout);
    rig.config.setToggle(QStringLiteral("ShowClock"), true);
    rig.show(kRace);
    // A fixed time keeps the picture the same on every run.
    rig.race()->setLocalTime([] { return QTime(19, 5); });
    rig.driveMidRace();
    rig.time.advance(300);
    const QImage img = rig.writePng(png);
    QCOMPARE(img.size(), QSize(1920, 1280));
    // Pixels at known places (2 pixels a unit): the lit outer shift lights are green, the
    // centre one unlit red is dark; the fuel panel's card is dark grey.
    const auto px = [&img](double x, double y) { return img.pixelColor(int((480 + x) * 2), int((320 + y) * 2)); };
    const QColor outer = px(10 - 3 * 72, -280);
    QVERIFY2(outer.green() > 150 && outer.red() < 150, qPrintable(outer.name()));
    const QColor centre = px(10, -280);
    QVERIFY2(centre.red() < 150, qPrintable(centre.name()));
    // No text collides with another or leaves the stage.
    plat::OverlapOptions o;
    allowKnownPairs(rig, o);
    const QStringList problems = plat::findTextOverlaps(rig.race()->view(), o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestRacePage::winPhoneDrawsEveryTextFromTheBitmapFont()
{
    RaceRig rig;
    // Switched before the page is shown, so that the page builds its texts from the bitmap font
    // from the start.
    rig.bitmapFonts();
    rig.config.setToggle(QStringLiteral("ShowClock"), true);
    rig.show(kRace);
    rig.race()->setLocalTime([] { return QTime(19, 5); });
    rig.driveMidRace();
    QList<plat::Text*> texts;
    std::function<void(QGraphicsItem*)> walk = [&](QGraphicsItem* i) {
        if (auto* t = dynamic_cast<plat::Text*>(i))
            texts << t;
        for (QGraphicsItem* c : i->childItems())
            walk(c);
    };
    walk(rig.race()->view());
    // Guards the loop below: if the walk found no texts, the loop would have nothing to check and
    // pass.
    QVERIFY(texts.size() > 40);
    for (plat::Text* t : std::as_const(texts)) {
        // The cast gives null for a text drawn from an ordinary font, so a single one left over
        // fails the test and names itself. The glyph check then catches characters the bitmap font
        // lacks, the degree sign being the likeliest.
        auto* b = qobject_cast<BitmapText*>(t);
        QVERIFY2(b, qPrintable(t->text()));
        QVERIFY2(b->missingCharacters().isEmpty(), qPrintable(t->text() + QStringLiteral(" lacks glyphs")));
    }
    QCOMPARE(rig.textOf(QStringLiteral("oilTemp")), QStringLiteral("112.4") + QChar(176) + u'C');
    rig.writePng(QStringLiteral("race_page_winphone"));
}

void TestRacePage::worstCaseTextsStayApart_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("png");
    QTest::newRow("legacy") << 0 << "race_page_worst_legacy";
    QTest::newRow("wide diagrams") << 1 << "race_page_worst_wide";
    QTest::newRow("compact diagrams") << 2 << "race_page_worst_compact";
}

// The longest texts each element can get: names, gaps over ten minutes, three-digit laps,
// Fahrenheit with decimals, a full tank, the longest clock.
void TestRacePage::worstCaseTextsStayApart()
{
    QFETCH(int, layout);
    QFETCH(QString, png);
    RaceRig rig;
    rig.config.setValue(QStringLiteral("RacePageLayout"), layout);
    rig.config.setToggle(QStringLiteral("ShowClock"), true);
    rig.config.setToggle(QStringLiteral("useDegF"), true);
    rig.config.setToggle(QStringLiteral("useMph"), true);
    rig.config.setToggle(QStringLiteral("useBar"), true);
    rig.show(kRace);
    rig.race()->setLocalTime([] { return QTime(10, 58); });
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    t.cars[3].name = "Wolfgang Maximilian von Hohenberg-Lichtenstein";
    t.cars[5].name = "Bartholomew Featherstonehaugh-Cholmondeley";
    t.raceOrder.set(5, 5);
    t.numLaps = 255;
    t.lap = 56;
    t.pos = 4;
    t.numPlayers = 64;
    // 754.321 s is written 12:34.321, and the 3599.999 s behind is 59:59.999. Both are over ten
    // minutes, so the common scale is 0.75, as checked below.
    t.deltaAhead = 754.321;
    t.deltaBehind = 3599.999;
    t.speed = 399;
    t.gear = 8;
    t.tempAmb = -12.5;
    t.tempTrk = 155.2;
    t.oilTemp = 150.25;
    t.waterTemp = 100.55;
    t.throttle = t.brake = t.clutch = 100;
    t.flTemp = t.frTemp = t.rlTemp = t.rrTemp = 230;
    t.flBrakeTemp = t.frBrakeTemp = t.rlBrakeTemp = t.rrBrakeTemp = 1112;
    t.flKPA = t.frKPA = t.rlKPA = t.rrKPA = 999;
    t.fuelLevel = 100.4;
    // Two updates within one lap give the fuel panel a use to work with. Only 0.44 L is burnt
    // between them, and so small a use makes the ranges worked out from it long numbers, which is
    // what this test wants on the panel.
    rig.update();
    t.lapProgress = 0.9;
    t.fuelLevel = 99.96;
    rig.update();
    rig.time.advance(1100);
    rig.update();
    // The picture is written before the checks, because a failed check leaves the function at once
    // and the picture is then needed most.
    rig.writePng(png);
    QCOMPARE(rig.textOf(QStringLiteral("fuelLapsLeft")), QStringLiteral("200"));
    QCOMPARE(rig.textOf(QStringLiteral("deltaBehind")), QStringLiteral("+59:59.999"));
    QCOMPARE(rig.race()->element(QStringLiteral("deltaBehind"))->xScale(), 0.75);
    plat::OverlapOptions o;
    // The fuel panel's card: its texts stay on it, the diagrams' texts off it.
    o.borders << QRectF(-16, 104, 240, 430);
    allowKnownPairs(rig, o);
    // In the wide layout a gap of ten minutes or more ends 9 units short of the front-right
    // brake temperature: apart, though closer than the check's side gap.
    if (layout == 1)
        o.allowedPairs << QPair<const plat::Text*, const plat::Text*>(
            rig.race()->brakeDiagram()->corner(carstatus::Corner::FR).temperature,
            rig.race()->elementAs<plat::Text>(QStringLiteral("deltaBehind")));
    const QStringList problems = plat::findTextOverlaps(rig.race()->view(), o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void TestRacePage::aheadGapStaysOnTheRaceBoard_data()
{
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<double>("ahead");
    QTest::addColumn<QString>("shown");
    // Six shapes of stage times four gaps make 24 rows. The gaps cover a short one, the last
    // before a minute, the last before an hour and none at all, where -1 shows as dashes.
    const struct {
        const char* name;
        QSize size;
    } stages[] = {{"3:2", {960, 640}},     {"16:9", {1920, 1080}}, {"1920x1320", {1920, 1320}},
                  {"1.41:1", {1920, 1360}}, {"4:3", {1024, 768}},   {"5:4", {1280, 1024}}};
    const struct {
        double gap;
        const char* text;
    } gaps[] = {{1.647, "-1.647"}, {59.999, "-59.999"}, {3599.999, "-59:59.999"}, {-1, "--:--.---"}};
    for (const auto& st : stages)
        for (const auto& g : gaps)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(st.name), QLatin1String(g.text))))
                << st.size << g.gap << QString::fromLatin1(g.text);
}

// On stages taller than 3:2 the board stands higher while the gaps kept their place, so the
// ahead gap lay across the board's lower edge; the lap list shows all the lines it can.
void TestRacePage::aheadGapStaysOnTheRaceBoard()
{
    QFETCH(QSize, stage);
    QFETCH(double, ahead);
    QFETCH(QString, shown);
    RaceRig rig(stage);
    rig.show(kRace);
    rig.fillMidRace();
    TelemetryRecord& t = rig.record();
    t.cars[3].name = "Wolfgang Maximilian von Hohenberg-Lichtenstein";
    // Seven laps, each begun at progress 0 with a lap time of its own, fill the lap list, so its
    // lines come as near to the ahead name as they can.
    for (int lap = 1; lap <= 7; ++lap) {
        t.lap = lap;
        t.lapProgress = 0;
        t.curTime = 0;
        t.lastLap = 90.5 + lap * 0.377;
        rig.update();
        rig.time.advance(600);
    }
    t.lapProgress = 0.42;
    t.curTime = 52.318;
    t.deltaAhead = ahead;
    rig.update();
    rig.time.advance(600);
    rig.update();
    QCOMPARE(rig.textOf(QStringLiteral("deltaAhead")), shown);
    rig.writePng(QStringLiteral("race_page_ahead_gap_%1x%2_%3").arg(stage.width()).arg(stage.height()).arg(ahead));

    const QList<plat::TextBox> texts = plat::visibleTexts(rig.race()->view());
    const QRectF board = rig.race()->element(QStringLiteral("raceBoard"))->sceneBoundingRect();
    const QRectF outline = board.adjusted(2, 2, -2, -2); // the board picture's frame line
    const QRectF aheadBox = plat::findText(texts, shown).box;
    QVERIFY(!aheadBox.isNull());
    // The gap must keep 6 units inside the frame line, which itself lies 2 units inside the
    // picture, so 8 from the board's edge. The message gives the box and the board's lower end, as
    // the failing stage can't be told from the test's name alone in numbers.
    QVERIFY2(outline.adjusted(6, 6, -6, -6).contains(aheadBox),
             qPrintable(QStringLiteral("ahead gap %1,%2 %3x%4 not on the board ending at %5")
                            .arg(aheadBox.x()).arg(aheadBox.y()).arg(aheadBox.width()).arg(aheadBox.height())
                            .arg(outline.bottom())));
    // The behind gap keeps its 0.731 from fillMidRace() in every row. As y grows downwards, a top
    // greater than the outline's bottom means it lies wholly below the board.
    const QRectF behindBox = plat::findText(texts, QStringLiteral("+0.731")).box;
    QVERIFY2(behindBox.top() > outline.bottom(), "the behind gap lies on the board");
    // The lap list keeps lines, and clear of the ahead name.
    QVERIFY(rig.race()->lapScroller()->maxLines() >= 2);
    plat::OverlapOptions o;
    // The stage differs from row to row, so the overlap check is told the frame of this rig; texts
    // running off a stage are then judged by its true size.
    o.stage = rig.stage.frame().rect();
    allowKnownPairs(rig, o);
    const QStringList problems = plat::findTextOverlaps(rig.race()->view(), o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

// Supplies main(), which creates the application object the fonts and graphics items need and runs
// the slots. The class is declared in a .cpp file, so the output of moc has to be included after
// it, or the link would fail for want of its meta-object.
QTEST_MAIN(TestRacePage)
#include "test_racePage.moc"
