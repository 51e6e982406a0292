// The vehicle page: scene phases, elements, the two arrangements, the icons, the unit
// options and how every element follows the telemetry.
#include "VehiclePageKit.h"

#include "app/LogCapture.h"
#include "app/config.h"
#include "controls/BitmapFont.h"
#include "controls/CarStatusCommon.h"
#include "platform/Overlap.h"
#include "RenderShot.h"

#include <cmath>
#include <limits>

namespace {

// The car layer's children in exact order, first child first. elementsInDrawingOrder compares the
// whole list, so an element added to, removed from or moved within the page needs the same change
// here. The array also drives the place snapshots and the bitmap font check, which expects exactly
// 40 of these names to be texts.
const char* const kDrawingOrder[] = {
    "drivetrain", "gearOrb", "gearOrb2", "tbc", "clutchBar", "brakeBar", "throttleBar", "steeringBar", "steeringPtr",
    "dashTempCarbon", "tempAmb", "tempTrack", "Ambient", "Track", "gear", "speed", "speedUnit", "rpm", "throttle",
    "brake", "clutch", "wheelFR", "wheelFL", "lockFR", "lockFL", "lockRR", "lockRL", "lockFLText", "lockFRText",
    "lockRLText", "lockRRText", "spinRR", "spinRL", "wheelFLG", "wheelFRG", "wheelRLG", "wheelRRG", "tyreKPAFL",
    "tyreKPAFR", "tyreKPARL", "tyreKPARR", "wheelFLT", "wheelFRT", "wheelRLT", "wheelRRT", "brakeFL", "brakeFR",
    "brakeRL", "brakeRR", "brakeFLT", "brakeFRT", "brakeRLT", "brakeRRT", "dashOWCarbon", "oilGuage",
    "oilKPANeedle", "oilTemp", "oilTempDegCF", "waterGuage", "waterKPANeedle", "waterTemp", "waterTempDegCF",
    "absGauge", "tcsGauge", "escGauge", "fuelGuage", "fuelLevelNeedle", "fuelKPANeedle", "fuelRemaining", "carName",
    "trackName", "lapBoard", "laps", "position", "config", "orientation"};

// What portrait hides.
const char* const kLandscapeOnly[] = {"dashOWCarbon", "tempAmb", "tempTrack", "Ambient", "Track", "brakeFL",
                                      "brakeFR", "brakeRL", "brakeRR", "brakeFLT", "brakeFRT", "brakeRLT",
                                      "brakeRRT", "carName", "trackName", "lapBoard", "laps", "position"};

// Kept apart from the unit letter because readings such as "88°" carry the sign alone, while
// labels append 'C' or 'F' to it.
const QString kDeg = QStringLiteral("\u00B0");

// What an orientation change can alter on one element. The defaulted comparison goes member by
// member: the position through QPointF's own comparison, the rotation and visibility exactly.
struct Place {
    QPointF pos;
    qreal rotation;
    bool visible;
    bool operator==(const Place&) const = default;
};

// Takes a snapshot of each element in kDrawingOrder, keyed by name, so that two moments can be
// compared. Only the element's own values are read, so the rotation of the layer that holds them
// does not show here and has to be checked separately.
QHash<QString, Place> places(const VehiclePageKit& kit)
{
    QHash<QString, Place> out;
    for (const char* name : kDrawingOrder) {
        const plat::DisplayObject* o = kit.element(QString::fromLatin1(name));
        out.insert(QString::fromLatin1(name), {o->pos(), o->rotation(), o->isVisible()});
    }
    return out;
}

} // namespace

// Each test builds its own VehiclePageKit, so no page, record, setting or clock carries over to
// the next. The usual path is to set toggles, fill kit.record(), call show(), init() or update(),
// move the kit's clock by hand, and then read texts, colours and places back by element name. Qt
// Test finds the tests through the private slots and pairs a slot ending in _data with the test of
// the same name, which runs once per row.
class TestVehiclePage : public QObject {
    Q_OBJECT
private slots:
    void phasesRegisterAndLog();
    void elementsInDrawingOrder();
    void elementsAsCreated();
    void updateOptionsSetsUnits_data();
    void updateOptionsSetsUnits();
    void overlayEndedRereadsOptions();

    void pedalsAndSteering_data();
    void pedalsAndSteering();
    void pedalBarsBoundedAgainstGarbledInput_data();
    void pedalBarsBoundedAgainstGarbledInput();
    void gearText_data();
    void gearText();
    void speedRpmAndWeather();
    void lampsChangeOnlyWithTheirAid();
    void positionBoard_data();
    void positionBoard();
    void sessionLabelOnInit_data();
    void sessionLabelOnInit();
    void namesAreSqueezed();
    void dialsFollow();
    void fuelText_data();
    void fuelText();
    void fuelLevelRatio();
    void tyreTemperatureColours_data();
    void tyreTemperatureColours();
    void tyresRefreshOncePerSecond();
    void brakeTints_data();
    void brakeTints();
    void gripsUntilAPressureIsSeen();
    void pressureTexts_data();
    void pressureTexts();
    void carDataRule();
    void hiddenPageFollowsCarDataOnly();
    void disabledPageChangesNothing();
    void companionUpdateThroughTheHub_data();
    void companionUpdateThroughTheHub();

    void portraitFromStoredSetting();
    void portraitArrangement();
    void landscapeRestoresEveryPlace();
    void iconTapsKeepThePage_data();
    void iconTapsKeepThePage();
    void tapElsewhereMovesOn_data();
    void tapElsewhereMovesOn();
    void cogOpensOptionsForThisPage();
    void orientationIconSwitchesAndStores();

    void rendersBothArrangements();
    void winPhoneTextsComeFromTheBitmapFont();
    void worstCaseTextsDoNotCollide_data();
    void runawayValuesKeepWithinTheirPlaces_data();
    void runawayValuesKeepWithinTheirPlaces();
    void fractionalPedalValuesFitBetweenTheBars();
    void worstCaseTextsDoNotCollide();
};

void TestVehiclePage::phasesRegisterAndLog()
{
    // The log outlives the kit in the inner scope, so the list of phases is read only after the
    // kit is gone. A phase logged a second time during teardown would break the exact comparison
    // below.
    LogCapture log;
    {
        VehiclePageKit kit;
        vehiclePage* page = kit.load();
        QVERIFY(page);
        QVERIFY(!page->isVisible());
        // Loading alone registers the page, before it is ever shown, and at this point it is the
        // sole owner.
        QCOMPARE(kit.hub.callbackOwners(), std::vector<dataprocessor::Owner>{page});
        kit.show();
        QVERIFY(page->isVisible());
        // Signal 2 takes the navigation to the race page, which hides this one without destroying
        // it.
        kit.nav->processSignalFunc(2);
        QCOMPARE(kit.scenes.currentName(), QStringLiteral("racePage"));
        QVERIFY(!page->isVisible());
        // Hidden, the page keeps its callback.
        const auto hiddenOwners = kit.hub.callbackOwners();
        // Counted rather than compared with a whole list, because other pages may have registered
        // by now. Exactly one entry also shows that hiding and showing did not register the page
        // twice.
        QCOMPARE(std::count(hiddenOwners.begin(), hiddenOwners.end(), page), 1);
        kit.scenes.remove(QStringLiteral("vehiclePage"));
        const auto owners = kit.hub.callbackOwners();
        // After the removal the pointer serves only as an address to search for; it must not be
        // followed any more.
        QVERIFY(std::find(owners.begin(), owners.end(), page) == owners.end());
    }
    QStringList phases;
    // Other parts write to the same log, so only lines with the page's own prefix are kept. Their
    // order is part of the check.
    for (const QString& l : log.lines)
        if (l.startsWith(QLatin1String("[VEHICLE]:")))
            phases << l;
    QCOMPARE(phases, (QStringList{"[VEHICLE]:create", "[VEHICLE]:willShow", "[VEHICLE]:didShow",
                                  "[VEHICLE]:willHide", "[VEHICLE]:didHide", "[VEHICLE]:destroy"}));
}

void TestVehiclePage::elementsInDrawingOrder()
{
    VehiclePageKit kit;
    kit.load();
    plat::Group* layer = kit.page()->carLayer();
    // Elements hang on the car layer and not directly on the view, which lets portrait turn them
    // together with a single rotation of the layer.
    QCOMPARE(layer->parentItem(), kit.page()->view());
    QStringList order;
    for (int i = 0; i < layer->numChildren(); ++i)
        order << static_cast<plat::DisplayObject*>(layer->child(i))->objectName();
    QStringList expected;
    for (const char* name : kDrawingOrder)
        expected << QString::fromLatin1(name);
    // Comparing the full lists catches a missing, extra, doubled or swapped element alike, and a
    // failure names the first index that differs.
    QCOMPARE(order, expected);
}

// Loads the page without showing it, so what is read here is the state from creation, before any
// telemetry or stored option has been applied.
void TestVehiclePage::elementsAsCreated()
{
    VehiclePageKit kit;
    kit.load();
    QVERIFY(!kit.page()->isPortrait());
    QCOMPARE(kit.page()->carLayer()->rotation(), 0.0);
    // Readings without data start as "--", whereas the pedal texts below start as "100" and are
    // replaced once the page paints from the record.
    for (const char* name : {"tempAmb", "tempTrack", "oilTemp", "waterTemp", "fuelRemaining"})
        QCOMPARE(kit.textOf(QString::fromLatin1(name)), QStringLiteral("--"));
    for (const char* name : {"throttle", "brake", "clutch"})
        QCOMPARE(kit.textOf(QString::fromLatin1(name)), QStringLiteral("100"));
    // 270 degrees is the empty end of the fuel dial. The needle turns back from there as the level
    // rises, as fuelLevelRatio traces.
    QCOMPARE(kit.element(QStringLiteral("fuelLevelNeedle"))->rotation(), 270.0);
    // The front left wheel and the left lock overlays start turned by half a circle. Steering is
    // later added to this base, so pedalsAndSteering expects 180 plus the steering angle on the
    // left and the bare angle on the right.
    QCOMPARE(kit.element(QStringLiteral("wheelFL"))->rotation(), 180.0);
    QCOMPARE(kit.element(QStringLiteral("lockRL"))->rotation(), 180.0);
    QCOMPARE(kit.image(QStringLiteral("lockRR"))->fillColor(), rgbaOf(1, 0, 0));
    QCOMPARE(kit.image(QStringLiteral("clutchBar"))->fillColor(), rgbaOf(0, 0, 1));
    QCOMPARE(kit.image(QStringLiteral("brakeBar"))->fillColor(), rgbaOf(1, 0, 0));
    QCOMPARE(kit.image(QStringLiteral("throttleBar"))->fillColor(), rgbaOf(0, 1, 0));
    QCOMPARE(kit.element(QStringLiteral("brakeFR"))->xScale(), -1.0);
    QCOMPARE(kit.image(QStringLiteral("brakeRL"))->fillColor(), rgbaOf(0.65, 0.65, 1));
    QCOMPARE(kit.text(QStringLiteral("lockRRText"))->fillColor(), rgbaOf(1, 0, 0));
    for (const char* name : {"lockFL", "lockFR", "lockRL", "lockRR", "spinRL", "spinRR"})
        QVERIFY2(!kit.element(QString::fromLatin1(name))->isVisible(), name);
    // The lamps share one sheet with two frames each: 1 and 2 for ABS, 3 and 4 for traction
    // control, 5 and 6 for stability. The lower frame at alpha 0.25 means off.
    const int firstFrame[] = {1, 3, 5};
    const char* const lamps[] = {"absGauge", "tcsGauge", "escGauge"};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(kit.sprite(QString::fromLatin1(lamps[i]))->frame(), firstFrame[i]);
        QCOMPARE(kit.sprite(QString::fromLatin1(lamps[i]))->alpha(), 0.25);
    }
    // The labels are squeezed to 80 once, as they are made.
    for (const char* name : {"Ambient", "Track"}) {
        const plat::Text* t = kit.text(QString::fromLatin1(name));
        // The drawn width is the natural width times xScale. The extra 0.001 leaves room for
        // rounding in that product.
        QVERIFY(t->width() * t->xScale() <= 80.001);
    }
    QCOMPARE(kit.textOf(QStringLiteral("Ambient")), QStringLiteral("Ambient ") + kDeg + u'C');
    // Every picture the page names is drawn by a painter of ours.
    for (const char* file : {"drivetrain.png", "orb.png", "tbc.png", "whiteline.png", "steering_ruler.png",
                             "steering_arrow.png", "dash_carbon_long.png", "front_wheel.png", "wheel_red.png",
                             "rear_wheel_white.png", "brakedisc.png", "dash_carbon.png", "oil_gauge.png",
                             "water_gauge.png", "fuel_gauge.png", "needle.png", "abs.png", "lapboard.png", "cog.png",
                             "rotate.png"})
        QVERIFY2(kit.assets.hasPainter(QString::fromLatin1(file)), file);
}

// The rows switch the options in groups rather than in every combination. The expected log line
// states useKph, which is the reverse of the stored useMph toggle: useMph true has to log useKph =
// false.
void TestVehiclePage::updateOptionsSetsUnits_data()
{
    QTest::addColumn<bool>("mph");
    QTest::addColumn<bool>("degF");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<QString>("speedUnit");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("metric") << false << false << false << "km/h" << kDeg + u'C'
                            << "[VehiclePage] updateOptions - useKph = true, useDegF = false, useBar = false";
    QTest::newRow("mph and F") << true << true << false << "mph" << kDeg + u'F'
                               << "[VehiclePage] updateOptions - useKph = false, useDegF = true, useBar = false";
    QTest::newRow("bar") << false << false << true << "km/h" << kDeg + u'C'
                         << "[VehiclePage] updateOptions - useKph = true, useDegF = false, useBar = true";
}

void TestVehiclePage::updateOptionsSetsUnits()
{
    QFETCH(bool, mph);
    QFETCH(bool, degF);
    QFETCH(bool, bar);
    QFETCH(QString, speedUnit);
    QFETCH(QString, unit);
    QFETCH(QString, logLine);
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("useMph"), mph);
    kit.config.setToggle(QStringLiteral("useDegF"), degF);
    kit.config.setToggle(QStringLiteral("useBar"), bar);
    // Capturing starts after the toggles are set and just before show(), so the expected line has
    // to come from the page being shown.
    LogCapture log;
    kit.show();
    QVERIFY(log.has(logLine));
    QCOMPARE(kit.textOf(QStringLiteral("speedUnit")), speedUnit);
    QCOMPARE(kit.textOf(QStringLiteral("oilTempDegCF")), unit);
    QCOMPARE(kit.textOf(QStringLiteral("waterTempDegCF")), unit);
    // Both weather labels carry the unit inside their own text, unlike the oil and water dials,
    // which have a separate unit element beside the number.
    QCOMPARE(kit.textOf(QStringLiteral("Ambient")), QStringLiteral("Ambient ") + unit);
    QCOMPARE(kit.textOf(QStringLiteral("Track")), QStringLiteral("Track ") + unit);
}

// Closing the options overlay must apply new units without the page being hidden and shown again.
// Unit labels change at once, while numbers wait for telemetry because the page does not convert
// them itself.
void TestVehiclePage::overlayEndedRereadsOptions()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.record().flTemp = 200; // hot in °C, in range in °F
    kit.show();
    // The Celsius band ends at 110, so 200 is red. After the switch to Fahrenheit the same 200
    // lies between 158 and 230 and must turn green, which shows that the limits follow the option.
    QCOMPARE(kit.text(QStringLiteral("wheelFLT"))->fillColor(), carstatus::red());
    // Remembered because "Ambient °F" replaces "Ambient °C" later; the scale found at creation has
    // to survive the change of text.
    const double ambientScale = kit.text(QStringLiteral("Ambient"))->xScale();

    kit.config.setToggle(QStringLiteral("useMph"), true);
    kit.config.setToggle(QStringLiteral("useDegF"), true);
    kit.page()->overlayEnded({});
    QCOMPARE(kit.textOf(QStringLiteral("speedUnit")), QStringLiteral("mph"));
    QCOMPARE(kit.textOf(QStringLiteral("Ambient")), QStringLiteral("Ambient ") + kDeg + u'F');
    QCOMPARE(kit.text(QStringLiteral("Ambient"))->xScale(), ambientScale); // not squeezed again
    // The numbers follow with the next update, the tyres at the next refresh.
    QCOMPARE(kit.textOf(QStringLiteral("speed")), QStringLiteral("187"));
    kit.record().speed = 116;
    // One millisecond more than the tyre interval, since an update at exactly 1000 ms does not
    // refresh the tyres yet.
    kit.time.advance(1001);
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("speed")), QStringLiteral("116"));
    QCOMPARE(kit.text(QStringLiteral("wheelFLT"))->fillColor(), carstatus::green());
}

// The pointer travels 175 units for 100 percent of steering, in whole units. The last row pins the
// rounding on the negative side: -18 * 1.75 is -31.5 and must land on -32, not -31.
void TestVehiclePage::pedalsAndSteering_data()
{
    QTest::addColumn<double>("throttle");
    QTest::addColumn<double>("brake");
    QTest::addColumn<double>("clutch");
    QTest::addColumn<double>("steering");
    QTest::addColumn<double>("pointer"); // offset from the ruler's centre
    QTest::newRow("released, straight") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("floored, full right") << 100.0 << 100.0 << 100.0 << 100.0 << 175.0;
    QTest::newRow("full left") << 50.0 << 0.0 << 0.0 << -100.0 << -175.0;
    QTest::newRow("partial") << 33.3 << 12.0 << 7.5 << -18.0 << -32.0;
}

// One update has to move the texts, bars, steering pointer, front wheels and their lock overlays
// together, as they draw on the same record values.
void TestVehiclePage::pedalsAndSteering()
{
    QFETCH(double, throttle);
    QFETCH(double, brake);
    QFETCH(double, clutch);
    QFETCH(double, steering);
    QFETCH(double, pointer);
    VehiclePageKit kit;
    kit.show();
    kit.record().throttle = throttle;
    kit.record().brake = brake;
    kit.record().clutch = clutch;
    kit.record().steering = steering;
    kit.update();
    const struct {
        const char *text, *bar;
        double value;
    } pedals[] = {{"throttle", "throttleBar", throttle}, {"brake", "brakeBar", brake}, {"clutch", "clutchBar", clutch}};
    for (const auto& p : pedals) {
        QCOMPARE(kit.textOf(QString::fromLatin1(p.text)), carstatus::decimalText(p.value));
        // A bar is one unit high when released and 101 when floored, so its height never reaches
        // zero. In the partial row 33.3 gives floor(34.3) = 34 and 7.5 gives floor(8.5) = 8.
        QCOMPARE(kit.image(QString::fromLatin1(p.bar))->height(), std::floor(p.value / 100 * 100 + 1));
    }
    const double ruler = kit.element(QStringLiteral("steeringBar"))->x();
    // The ruler's own x is read from the page, so the check holds wherever the arrangement puts
    // it.
    QCOMPARE(kit.element(QStringLiteral("steeringPtr"))->x(), ruler + pointer);
    // Front wheels turn 0.4 degrees per percent of steering. At -18 that is -7.2 degrees on the
    // right and 172.8 on the left, and the lock overlays must match or they would lie askew over
    // their wheels.
    QCOMPARE(kit.element(QStringLiteral("wheelFR"))->rotation(), steering * 0.4);
    QCOMPARE(kit.element(QStringLiteral("lockFR"))->rotation(), steering * 0.4);
    QCOMPARE(kit.element(QStringLiteral("wheelFL"))->rotation(), 180 + steering * 0.4);
    QCOMPARE(kit.element(QStringLiteral("lockFL"))->rotation(), 180 + steering * 0.4);
}

// Bars are held between 1 and 101 whatever arrives, but the text has its own rule. In the row for
// 101 an unbounded bar would be 102 high, while the text still shows "101". In the NaN row the "0"
// is what show() painted from the fresh record in place of the "100" from creation.
void TestVehiclePage::pedalBarsBoundedAgainstGarbledInput_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("text"); // what the value text shows
    QTest::newRow("far above 100") << 1e7 << 101.0 << "--";
    QTest::newRow("101") << 101.0 << 101.0 << "101";
    QTest::newRow("below 0") << -50.0 << 1.0 << "-50";
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0 << "0";
}

// A garbled companion message once made a bar millions of units tall, and every such
// height a picture kept by the assets; the value text shows what came while it fits its
// place, "--" beyond that, and a NaN leaves it as it was.
void TestVehiclePage::pedalBarsBoundedAgainstGarbledInput()
{
    QFETCH(double, value);
    QFETCH(double, height);
    QFETCH(QString, text);
    VehiclePageKit kit;
    kit.show();
    // The three pedals get the same value so that each bar is tested. The text rule is checked on
    // the throttle alone.
    kit.record().throttle = kit.record().brake = kit.record().clutch = value;
    kit.update();
    for (const char* bar : {"throttleBar", "brakeBar", "clutchBar"})
        QCOMPARE(kit.image(QString::fromLatin1(bar))->height(), height);
    QCOMPARE(kit.textOf(QStringLiteral("throttle")), text);
}

// Gears arrive as doubles. Only -1 and 0 have letters; forward gears show their number without
// decimals.
void TestVehiclePage::gearText_data()
{
    QTest::addColumn<double>("gear");
    QTest::addColumn<QString>("text");
    QTest::newRow("reverse") << -1.0 << "R";
    QTest::newRow("neutral") << 0.0 << "N";
    QTest::newRow("first") << 1.0 << "1";
    QTest::newRow("sixth") << 6.0 << "6";
}

void TestVehiclePage::gearText()
{
    QFETCH(double, gear);
    QFETCH(QString, text);
    VehiclePageKit kit;
    kit.show();
    kit.record().gear = gear;
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("gear")), text);
}

// Speed and rpm are bare numbers because their units stand elsewhere or go without saying, while
// the two weather readings get the degree sign but no letter. The expected numbers are those that
// fillRunningCar puts in the record.
void TestVehiclePage::speedRpmAndWeather()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.show();
    QCOMPARE(kit.textOf(QStringLiteral("speed")), QStringLiteral("187"));
    QCOMPARE(kit.textOf(QStringLiteral("rpm")), QStringLiteral("7240"));
    QCOMPARE(kit.textOf(QStringLiteral("tempAmb")), QStringLiteral("23") + kDeg);
    QCOMPARE(kit.textOf(QStringLiteral("tempTrack")), QStringLiteral("31") + kDeg);
}

void TestVehiclePage::lampsChangeOnlyWithTheirAid()
{
    VehiclePageKit kit;
    kit.show();
    plat::Sprite* abs = kit.sprite(QStringLiteral("absGauge"));
    plat::Sprite* tcs = kit.sprite(QStringLiteral("tcsGauge"));
    plat::Sprite* esc = kit.sprite(QStringLiteral("escGauge"));
    // Two of the three aids change at once, so the traction control lamp in between shows that a
    // lamp reacts to its own flag and not to its neighbours'.
    kit.record().abs = true;
    kit.record().stabilityControl = true;
    kit.update();
    QCOMPARE(abs->frame(), 2);
    QCOMPARE(abs->alpha(), 1.0);
    QCOMPARE(tcs->frame(), 3);
    QCOMPARE(tcs->alpha(), 0.25);
    QCOMPARE(esc->frame(), 6);
    // Unchanged aids leave their lamps alone, even when something else touched them.
    abs->setAlpha(0.5);
    kit.update();
    // The 0.5 is a probe. Had the update written the lamp again although ABS had not changed, the
    // alpha would be back at 1.0.
    QCOMPARE(abs->alpha(), 0.5);
    kit.record().abs = false;
    kit.update();
    QCOMPARE(abs->frame(), 1);
    // Switching off has to restore both frame and alpha, so the probe value is gone as well.
    QCOMPARE(abs->alpha(), 0.25);
}

// A time left of -1 stands for no clock. When a clock is given it wins over the laps: 45 seconds
// show as "45" although 10 laps are set, and 3900 seconds become "1:05:00". Without a clock the
// upper line is "lap / laps", or the lap alone when the lap total is 0. The lower line shows a
// place only in session 5, and "--" there when no players are counted.
void TestVehiclePage::positionBoard_data()
{
    QTest::addColumn<double>("session");
    QTest::addColumn<double>("timeLeft");
    QTest::addColumn<double>("numLaps");
    QTest::addColumn<double>("lap");
    QTest::addColumn<double>("numPlayers");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");
    QTest::newRow("race by laps") << 5.0 << -1.0 << 12.0 << 4.0 << 18.0 << "4 / 12" << "3 / 18";
    QTest::newRow("race, nobody counted") << 5.0 << -1.0 << 12.0 << 4.0 << 0.0 << "4 / 12" << "--";
    QTest::newRow("timed race with laps") << 5.0 << 45.0 << 10.0 << 4.0 << 18.0 << "45" << "3 / 18";
    QTest::newRow("timed, hours") << 5.0 << 3900.0 << 0.0 << 4.0 << 18.0 << "1:05:00" << "3 / 18";
    QTest::newRow("practice, no laps") << 1.0 << -1.0 << 0.0 << 2.0 << 18.0 << "2" << "PRAC";
    QTest::newRow("formation lap keeps") << 4.0 << -1.0 << 12.0 << 1.0 << 18.0 << "1 / 12" << "PRAC";
}

void TestVehiclePage::positionBoard()
{
    QFETCH(double, session);
    QFETCH(double, timeLeft);
    QFETCH(double, numLaps);
    QFETCH(double, lap);
    QFETCH(double, numPlayers);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.record().sessionState = SESSION_PRACTICE;
    kit.load();
    // Writes "PRAC" to the lower line first. Sessions other than a race do not repaint that line
    // from telemetry, so the practice and formation rows must still find this label after show().
    kit.init(); // "PRAC"
    kit.record().sessionState = session;
    kit.record().timeLeft = timeLeft;
    kit.record().numLaps = numLaps;
    kit.record().lap = lap;
    kit.record().numPlayers = numPlayers;
    // The session is changed without a second init(), so the texts below come from the repaint
    // that show() does from the record.
    kit.show();
    QCOMPARE(kit.textOf(QStringLiteral("laps")), upper);
    QCOMPARE(kit.textOf(QStringLiteral("position")), lower);
    for (const char* name : {"laps", "position"}) {
        const plat::Text* t = kit.text(QString::fromLatin1(name));
        QVERIFY2(t->width() * t->xScale() <= 160.001, name);
        // A text that already fits in 160 must keep its natural scale: squeezing may narrow a text
        // but must not stretch a short one to the full width.
        if (t->width() <= 160)
            QCOMPARE(t->xScale(), 1.0);
    }
}

// Sessions 4 and 5 have no label of their own and leave the line as it stands, here "3 / 18". The
// others replace it at once, an invalid session with "--".
void TestVehiclePage::sessionLabelOnInit_data()
{
    QTest::addColumn<double>("session");
    QTest::addColumn<QString>("label");
    QTest::newRow("invalid") << 0.0 << "--";
    QTest::newRow("practice") << 1.0 << "PRAC";
    QTest::newRow("test") << 2.0 << "TEST";
    QTest::newRow("qualify") << 3.0 << "QUAL";
    QTest::newRow("formation lap keeps") << 4.0 << "3 / 18";
    QTest::newRow("race keeps") << 5.0 << "3 / 18";
    QTest::newRow("time attack") << 6.0 << "TIME";
}

void TestVehiclePage::sessionLabelOnInit()
{
    QFETCH(double, session);
    QFETCH(QString, label);
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.record().numPlayers = 1000; // a long line, squeezed
    kit.show();
    kit.record().numPlayers = 18;
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("position")), QStringLiteral("3 / 18"));
    // Narrowed by hand to see whether the label resets it. Without the reset a short word such as
    // "PRAC" would stay squeezed to the scale of the longer line before it.
    kit.text(QStringLiteral("position"))->setXScale(0.5);
    kit.record().sessionState = session;
    kit.init();
    QCOMPARE(kit.textOf(QStringLiteral("position")), label);
    // Only a new label has to reset the scale. Where the old line is kept, the 0.5 set above is
    // left out of the check.
    if (label != QLatin1String("3 / 18"))
        QCOMPARE(kit.text(QStringLiteral("position"))->xScale(), 1.0);
}

void TestVehiclePage::namesAreSqueezed()
{
    VehiclePageKit kit;
    // Has to be set before load(), so that the page finds the wider margin when it lays out the
    // names. The limit for the track name becomes 320 here, 40 more than the 280 expected in the
    // bitmap font test.
    kit.shell.STAGE_LEFT = -40; // a wider screen: the names get its margin too
    kit.load();
    kit.record().carName = "Kestrel GT3 Evo";
    kit.record().trackName = "Hollow Ridge International Raceway Grand Prix Layout";
    kit.init(); // hidden: names follow DataInit all the same
    const plat::Text* car = kit.text(QStringLiteral("carName"));
    const plat::Text* track = kit.text(QStringLiteral("trackName"));
    QCOMPARE(car->text(), QStringLiteral("Kestrel GT3 Evo"));
    // The short car name stays at its natural width; the long track name below must fill its limit
    // exactly instead of merely staying under it.
    QCOMPARE(car->xScale(), 1.0);
    QCOMPARE(track->text(), QString::fromUtf8(kit.record().trackName));
    QVERIFY(track->width() > 320);
    QVERIFY(qAbs(track->width() * track->xScale() - 320) < 0.001);
}

// Uses init() on a page that was loaded but not shown, then update(), so the dials are seen to
// follow both messages while hidden.
void TestVehiclePage::dialsFollow()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.load();
    kit.init();
    // The pressure needles turn 0.45 degrees per kPa from zero: 420 gives 189 degrees for the oil
    // and 160 gives 72 for the water.
    QCOMPARE(kit.element(QStringLiteral("oilKPANeedle"))->rotation(), 420 * 0.45);
    QCOMPARE(kit.element(QStringLiteral("waterKPANeedle"))->rotation(), 160 * 0.45);
    QCOMPARE(kit.textOf(QStringLiteral("oilTemp")), QStringLiteral("108"));
    QCOMPARE(kit.textOf(QStringLiteral("waterTemp")), QStringLiteral("92"));
    kit.record().oilKPA = 377;
    kit.record().oilTemp = 111.5;
    kit.record().fuelKPA = 250;
    kit.update();
    QCOMPARE(kit.element(QStringLiteral("oilKPANeedle"))->rotation(), 377 * 0.45);
    // Temperatures keep a decimal that is really there, where whole values such as 108 above show
    // none.
    QCOMPARE(kit.textOf(QStringLiteral("oilTemp")), QStringLiteral("111.5"));
    QCOMPARE(kit.element(QStringLiteral("fuelKPANeedle"))->rotation(), 250 * 0.45);
}

void TestVehiclePage::fuelText_data()
{
    QTest::addColumn<double>("litres");
    QTest::addColumn<QString>("text");
    QTest::newRow("100") << 100.0 << "100";
    QTest::newRow("123.9") << 123.9 << "123";
    QTest::newRow("99.99") << 99.99 << "99.9";
    QTest::newRow("12.37") << 12.37 << "12.3";
    QTest::newRow("0.05") << 0.05 << "0.0";
    QTest::newRow("empty") << 0.0 << "0.0";
}

void TestVehiclePage::fuelText()
{
    QFETCH(double, litres);
    QFETCH(QString, text);
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.record().fuelLevel = litres;
    kit.show();
    QCOMPARE(kit.textOf(QStringLiteral("fuelRemaining")), text);
}

// The ratio is the number of needle degrees per litre, 90 divided by the tank size, so a full tank
// covers a quarter circle whatever its capacity.
void TestVehiclePage::fuelLevelRatio()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    // A tank of no size since the page was made: the needle stays on empty.
    kit.record().fuelCap = 0;
    kit.record().fuelLevel = 30;
    kit.show();
    QCOMPARE(kit.page()->fuelLevelRatio(), 0.0);
    QCOMPARE(kit.element(QStringLiteral("fuelLevelNeedle"))->rotation(), 270.0);

    // Started after show(), so the counts below take in only the updates that follow.
    LogCapture log;
    kit.record().fuelCap = 60; // the record's default
    kit.update();
    QCOMPARE(kit.page()->fuelLevelRatio(), 1.5);
    // 30 litres in a 60 litre tank give 270 - 45 = 225 degrees, the middle between empty at 270
    // and full at 180.
    QCOMPARE(kit.element(QStringLiteral("fuelLevelNeedle"))->rotation(), 270 - 30 * 1.5);
    QCOMPARE(log.lines.count(QStringLiteral("fuelCapacity = 60 Litres, fuelLevelRatio = 1.5")), 1);
    kit.record().fuelLevel = 60;
    kit.update();
    QCOMPARE(kit.element(QStringLiteral("fuelLevelNeedle"))->rotation(), 180.0);
    // Still one line after the second update: the ratio is worked out and logged when it has
    // changed, not with each message.
    QCOMPARE(log.lines.count(QStringLiteral("fuelCapacity = 60 Litres, fuelLevelRatio = 1.5")), 1);
    kit.record().fuelCap = 0; // keeps the last ratio
    kit.update();
    // A size of 0 cannot be divided by, so the ratio already found stays in use and the needle
    // does not jump back to empty.
    QCOMPARE(kit.page()->fuelLevelRatio(), 1.5);
}

// Both limits belong to the green band, which runs from 70 to 110 °C. The Fahrenheit limits are
// the same points converted: 70 * 9 / 5 + 32 = 158 and 110 * 9 / 5 + 32 = 230. The rows sit on
// each limit and one degree outside it.
void TestVehiclePage::tyreTemperatureColours_data()
{
    QTest::addColumn<bool>("degF");
    QTest::addColumn<double>("temp");
    QTest::addColumn<QColor>("colour");
    const QColor blue = rgbaOf(0.5, 0.8, 1), green = rgbaOf(0, 1, 0), red = rgbaOf(1, 0, 0);
    QTest::newRow("C 69") << false << 69.0 << blue;
    QTest::newRow("C 70") << false << 70.0 << green;
    QTest::newRow("C 110") << false << 110.0 << green;
    QTest::newRow("C 111") << false << 111.0 << red;
    QTest::newRow("F 157") << true << 157.0 << blue;
    QTest::newRow("F 158") << true << 158.0 << green;
    QTest::newRow("F 230") << true << 230.0 << green;
    QTest::newRow("F 231") << true << 231.0 << red;
}

void TestVehiclePage::tyreTemperatureColours()
{
    QFETCH(bool, degF);
    QFETCH(double, temp);
    QFETCH(QColor, colour);
    VehiclePageKit kit;
    // The toggle picks only the limits. The temperature in the record is taken to be in that unit
    // already, so the text shows the same number in either case.
    kit.config.setToggle(QStringLiteral("useDegF"), degF);
    kit.fillRunningCar();
    kit.record().flTemp = kit.record().frTemp = kit.record().rlTemp = kit.record().rrTemp = temp;
    kit.show();
    for (const char* name : {"wheelFLT", "wheelFRT", "wheelRLT", "wheelRRT"}) {
        QCOMPARE(kit.textOf(QString::fromLatin1(name)), carstatus::decimalText(temp) + kDeg);
        QCOMPARE(kit.text(QString::fromLatin1(name))->fillColor(), colour);
    }
}

// Tyre temperatures and pressures are held for a second so that their digits stay readable, while
// brake temperatures follow each update.
void TestVehiclePage::tyresRefreshOncePerSecond()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.record().flKPA = kit.record().frKPA = kit.record().rlKPA = kit.record().rrKPA = 200;
    kit.show();
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLT")), QStringLiteral("88") + kDeg);
    QCOMPARE(kit.textOf(QStringLiteral("tyreKPAFL")), QStringLiteral("29 Psi"));
    kit.record().flTemp = 95;
    kit.record().flKPA = 210;
    kit.record().flBrakeTemp = 480;
    // Exactly 1000 ms is still too early; the refresh needs more than a second since the last one.
    // The single millisecond added further down tips it over.
    kit.time.advance(1000);
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLT")), QStringLiteral("88") + kDeg);
    QCOMPARE(kit.textOf(QStringLiteral("tyreKPAFL")), QStringLiteral("29 Psi"));
    QCOMPARE(kit.textOf(QStringLiteral("brakeFLT")), QStringLiteral("480") + kDeg); // every update
    kit.time.advance(1);
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLT")), QStringLiteral("95") + kDeg);
    // 210 kPa is about 30.46 psi and shows as "30", cut to whole psi like the 29 before it.
    QCOMPARE(kit.textOf(QStringLiteral("tyreKPAFL")), QStringLiteral("30 Psi"));
}

// The green band for brakes runs from 300 to 600 °C, limits included, which is 572 to 1112 °F.
// Green and red are paler than the colours of the tyre texts because they tint the picture of the
// disc; the blue is the same in both.
void TestVehiclePage::brakeTints_data()
{
    QTest::addColumn<bool>("degF");
    QTest::addColumn<double>("temp");
    QTest::addColumn<QColor>("tint");
    const QColor blue = rgbaOf(0.5, 0.8, 1), green = rgbaOf(0.65, 1, 0.65), red = rgbaOf(1, 0.65, 0.65);
    QTest::newRow("C 299") << false << 299.0 << blue;
    QTest::newRow("C 300") << false << 300.0 << green;
    QTest::newRow("C 600") << false << 600.0 << green;
    QTest::newRow("C 601") << false << 601.0 << red;
    QTest::newRow("F 571") << true << 571.0 << blue;
    QTest::newRow("F 572") << true << 572.0 << green;
    QTest::newRow("F 1112") << true << 1112.0 << green;
    QTest::newRow("F 1113") << true << 1113.0 << red;
}

void TestVehiclePage::brakeTints()
{
    QFETCH(bool, degF);
    QFETCH(double, temp);
    QFETCH(QColor, tint);
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("useDegF"), degF);
    kit.fillRunningCar();
    kit.record().flBrakeTemp = kit.record().frBrakeTemp = kit.record().rlBrakeTemp = kit.record().rrBrakeTemp = temp;
    kit.show();
    for (const char* corner : {"FL", "FR", "RL", "RR"}) {
        // The disc is named after its corner and its text has a 'T' added, so "brakeFL" belongs
        // with "brakeFLT".
        const QString disc = QStringLiteral("brake") + QLatin1String(corner);
        QCOMPARE(kit.image(disc)->fillColor(), tint);
        QCOMPARE(kit.textOf(disc + u'T'), carstatus::decimalText(temp) + kDeg);
        // The disc alone carries the temperature colour; its number stays white in all three
        // bands.
        QCOMPARE(kit.text(disc + u'T')->fillColor(), QColor(Qt::white));
    }
}

// Grip and pressure take turns at each wheel. The grips show until the first pressure arrives, and
// from then on the pressures keep the place for good.
void TestVehiclePage::gripsUntilAPressureIsSeen()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.show();
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLG")), QStringLiteral("96%"));
    QCOMPARE(kit.textOf(QStringLiteral("wheelRRG")), QStringLiteral("85%"));
    kit.record().flGrip = 71; // grips follow every update
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLG")), QStringLiteral("71%"));
    QVERIFY(kit.element(QStringLiteral("wheelFLG"))->isVisible());
    // The running car comes without tyre pressures, so the pressure text is still empty although
    // the tyres have been painted once.
    QCOMPARE(kit.textOf(QStringLiteral("tyreKPAFL")), QString());

    kit.record().flKPA = kit.record().frKPA = kit.record().rlKPA = kit.record().rrKPA = 200;
    // The changeover belongs to the tyre refresh, so the clock has to pass the one second limit
    // first.
    kit.time.advance(1001);
    kit.update();
    for (const char* name : {"wheelFLG", "wheelFRG", "wheelRLG", "wheelRRG"})
        QVERIFY2(!kit.element(QString::fromLatin1(name))->isVisible(), name);
    QCOMPARE(kit.textOf(QStringLiteral("tyreKPARR")), QStringLiteral("29 Psi"));
    // Once seen, pressures stay: later updates without one keep the texts and the grips hidden.
    kit.record().flKPA = kit.record().frKPA = kit.record().rlKPA = kit.record().rrKPA = 0;
    kit.record().flGrip = 50;
    kit.time.advance(1001);
    kit.update();
    // The pressures are back at 0 here, and the refresh interval has passed again, so it is not
    // the timer that holds the grips back.
    QVERIFY(!kit.element(QStringLiteral("wheelFLG"))->isVisible());
    QCOMPARE(kit.textOf(QStringLiteral("tyreKPARR")), QStringLiteral("29 Psi"));
}

// Psi is cut to a whole number: 186 kPa is about 26.98 psi and shows "26". Bar keeps two decimals,
// so 200 kPa is "2.00" and 186.4 kPa, or 1.864 bar, is "1.86".
void TestVehiclePage::pressureTexts_data()
{
    QTest::addColumn<bool>("bar");
    QTest::addColumn<double>("kPa");
    QTest::addColumn<QString>("text");
    QTest::newRow("psi 200") << false << 200.0 << "29 Psi";
    QTest::newRow("psi 186") << false << 186.0 << "26 Psi";
    QTest::newRow("bar 200") << true << 200.0 << "2.00 Bar";
    QTest::newRow("bar 186.4") << true << 186.4 << "1.86 Bar";
}

void TestVehiclePage::pressureTexts()
{
    QFETCH(bool, bar);
    QFETCH(double, kPa);
    QFETCH(QString, text);
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("useBar"), bar);
    kit.fillRunningCar();
    kit.record().flKPA = kit.record().frKPA = kit.record().rlKPA = kit.record().rrKPA = kPa;
    kit.show();
    for (const char* corner : {"FL", "FR", "RL", "RR"}) {
        const plat::Text* t = kit.text(QStringLiteral("tyreKPA") + QLatin1String(corner));
        QCOMPARE(t->text(), text);
        // Between a wheel and the centre line two of them must not meet.
        QVERIFY(t->width() * t->xScale() <= 88.001);
    }
}

// When oil pressure and front left tyre temperature are both 0, the record is taken to hold no car
// data. The page then goes on with speed, gear, pedals, steering, lamps and locks, but leaves
// dials, tyres and brakes as they were.
void TestVehiclePage::carDataRule()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.show();
    TelemetryRecord& t = kit.record();
    t.oilKPA = 0;
    t.flTemp = 0;
    t.speed = 12;
    t.gear = 2;
    t.throttle = 40;
    t.steering = 50;
    t.abs = true;
    t.RRLock = 1;
    t.fuelLevel = 5;
    t.oilTemp = 1;
    t.flBrakeTemp = 1;
    t.flGrip = 1;
    t.frTemp = 1;
    // Well past the tyre interval, so the tyre texts can only have stayed because of the rule and
    // not because a refresh was not yet due.
    kit.time.advance(5000);
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("speed")), QStringLiteral("12"));
    QCOMPARE(kit.textOf(QStringLiteral("gear")), QStringLiteral("2"));
    QCOMPARE(kit.textOf(QStringLiteral("throttle")), QStringLiteral("40"));
    QCOMPARE(kit.element(QStringLiteral("wheelFR"))->rotation(), 20.0);
    QCOMPARE(kit.sprite(QStringLiteral("absGauge"))->frame(), 2);
    QVERIFY(kit.element(QStringLiteral("lockRR"))->isVisible());
    // The dials, tyres and brakes keep what they showed.
    QCOMPARE(kit.textOf(QStringLiteral("fuelRemaining")), QStringLiteral("47.3"));
    QCOMPARE(kit.textOf(QStringLiteral("oilTemp")), QStringLiteral("108"));
    QCOMPARE(kit.element(QStringLiteral("oilKPANeedle"))->rotation(), 420 * 0.45);
    QCOMPARE(kit.textOf(QStringLiteral("brakeFLT")), QStringLiteral("455") + kDeg);
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLG")), QStringLiteral("96%"));
    QCOMPARE(kit.textOf(QStringLiteral("wheelFRT")), QStringLiteral("91") + kDeg);

    // Oil pressure 0 alone is no reason to stop.
    t.flTemp = 50;
    // No time passes before this update, yet the tyres must change. The update that skipped the
    // car data must therefore not have restarted the one second wait.
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("fuelRemaining")), QStringLiteral("5.0"));
    // With car data accepted again, an oil pressure of 0 counts as a reading and takes the needle
    // down to 0 degrees.
    QCOMPARE(kit.element(QStringLiteral("oilKPANeedle"))->rotation(), 0.0);
    QCOMPARE(kit.textOf(QStringLiteral("brakeFLT")), QStringLiteral("1") + kDeg);
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLT")), QStringLiteral("50") + kDeg);
}

// Splits the update in two: what comes from driving, such as speed, gear, lamps and locks, is
// painted only while the page is visible, whereas the car's condition, such as brakes, fuel and
// oil, goes on behind another page.
void TestVehiclePage::hiddenPageFollowsCarDataOnly()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.show();
    kit.nav->processSignalFunc(2);
    QVERIFY(!kit.page()->isVisible());
    TelemetryRecord& t = kit.record();
    t.speed = 90;
    t.gear = 3;
    t.abs = true;
    t.FLLock = 1;
    t.flBrakeTemp = 700;
    t.fuelLevel = 20;
    t.oilKPA = 300;
    kit.update();
    // These four still show the values from before the page was left, although the record has
    // moved on.
    QCOMPARE(kit.textOf(QStringLiteral("speed")), QStringLiteral("187"));
    QCOMPARE(kit.textOf(QStringLiteral("gear")), QStringLiteral("4"));
    QCOMPARE(kit.sprite(QStringLiteral("absGauge"))->frame(), 1);
    QVERIFY(!kit.element(QStringLiteral("lockFL"))->isVisible());
    QCOMPARE(kit.textOf(QStringLiteral("brakeFLT")), QStringLiteral("700") + kDeg);
    QCOMPARE(kit.textOf(QStringLiteral("fuelRemaining")), QStringLiteral("20.0"));
    QCOMPARE(kit.element(QStringLiteral("oilKPANeedle"))->rotation(), 300 * 0.45);
    // Shown again, it repaints from the current record before it is drawn.
    kit.show();
    // No update() comes between showing the page and this line, so the repaint has to be part of
    // showing it.
    QCOMPARE(kit.textOf(QStringLiteral("speed")), QStringLiteral("90"));
    QCOMPARE(kit.textOf(QStringLiteral("gear")), QStringLiteral("3"));
    QCOMPARE(kit.sprite(QStringLiteral("absGauge"))->frame(), 2);
    QVERIFY(kit.element(QStringLiteral("lockFL"))->isVisible());
}

// A disabled page stays loaded and registered but must ignore both init and update. It must also
// leave its remembered state alone, so that nothing is lost when it is enabled later.
void TestVehiclePage::disabledPageChangesNothing()
{
    VehiclePageKit kit;
    kit.show();
    // Disabled only after show(), so the page has already painted once from an empty record; the
    // "0" for the speed below dates from then.
    kit.shell.pageDisabled.insert(QStringLiteral("vehiclePage"), true);
    kit.fillRunningCar();
    kit.record().abs = true;
    kit.init();
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("speed")), QStringLiteral("0"));
    QCOMPARE(kit.textOf(QStringLiteral("carName")), QString());
    QCOMPARE(kit.textOf(QStringLiteral("oilTemp")), QStringLiteral("--"));
    QCOMPARE(kit.sprite(QStringLiteral("absGauge"))->frame(), 1);
    // A ratio of 0 shows that the tank size was not taken over either, although fillRunningCar has
    // put one in the record.
    QCOMPARE(kit.page()->fuelLevelRatio(), 0.0);
    // Enabled again: the lamp turns on and the tyres refresh at once, as nothing was used up.
    kit.shell.pageDisabled.insert(QStringLiteral("vehiclePage"), false);
    // Only 10 ms, far less than the tyre interval. The tyres can refresh here only if the ignored
    // update did not count as a refresh.
    kit.time.advance(10);
    kit.update();
    QCOMPARE(kit.sprite(QStringLiteral("absGauge"))->frame(), 2);
    // 90 degrees over a 100 litre tank gives 0.9.
    QCOMPARE(kit.page()->fuelLevelRatio(), 0.9);
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLT")), QStringLiteral("88") + kDeg);
}

// The same two messages are received under both unit settings, so the differences between the rows
// come from the toggles alone.
void TestVehiclePage::companionUpdateThroughTheHub_data()
{
    QTest::addColumn<bool>("imperial");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("tyreFL");
    QTest::addColumn<QString>("unit");
    QTest::newRow("km/h, C") << false << "199" << "85.5" << "km/h";
    QTest::newRow("mph, F") << true << "124" << "185" << "mph";
}

// Runs the whole path from a received message through the hub's record to the texts, where the
// other tests write the record directly.
void TestVehiclePage::companionUpdateThroughTheHub()
{
    QFETCH(bool, imperial);
    QFETCH(QString, speed);
    QFETCH(QString, tyreFL);
    QFETCH(QString, unit);
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("useMph"), imperial);
    kit.config.setToggle(QStringLiteral("useDegF"), imperial);
    kit.show();
    kit.hub.create();
    // The init message goes first, as it brings the car's name, and the update then brings the
    // running values.
    kit.hub.onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, hubtest::initMessage()});
    kit.hub.onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, hubtest::updateMessage()});
    const TelemetryRecord& t = kit.hub.telemetry();
    // Makes sure the message was really taken in. Without it the comparisons below could pass with
    // zeros on both sides.
    QVERIFY(t.speed > 0);
    // This compares the page with the hub's record, whatever the record holds. The fixed texts at
    // the end then check the numbers themselves, so a wrong conversion in the hub is caught as
    // well.
    QCOMPARE(kit.textOf(QStringLiteral("speed")), carstatus::decimalText(t.speed));
    QCOMPARE(kit.textOf(QStringLiteral("rpm")), carstatus::decimalText(t.rpm));
    QCOMPARE(kit.textOf(QStringLiteral("carName")), QStringLiteral("Formula Test"));
    QCOMPARE(kit.textOf(QStringLiteral("oilTemp")), carstatus::decimalText(t.oilTemp));
    QVERIFY(kit.element(QStringLiteral("lockRL"))->isVisible());
    // The hub converts the units, the page shows them as they come.
    QCOMPARE(kit.textOf(QStringLiteral("speed")), speed);
    QCOMPARE(kit.textOf(QStringLiteral("speedUnit")), unit);
    QCOMPARE(kit.textOf(QStringLiteral("wheelFLT")), tyreFL + kDeg);
}

// The stored arrangement is applied when the page is shown, not when it is loaded. Elements are
// therefore always laid out in landscape first and switched afterwards.
void TestVehiclePage::portraitFromStoredSetting()
{
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("usePortratForCar"), true);
    vehiclePage* page = kit.load();
    QVERIFY(!page->isPortrait()); // landscape when created
    kit.show();
    QVERIFY(page->isPortrait());
    QCOMPARE(page->carLayer()->rotation(), 90.0);
    for (const char* name : kLandscapeOnly)
        QVERIFY2(!kit.element(QString::fromLatin1(name))->isVisible(), name);
}

// Positions are in the coordinates of the layer, which is turned by 90 degrees. Here y runs along
// the long side of the screen, from -halfLong at the top to halfLong at the bottom, and x runs
// across the short side.
void TestVehiclePage::portraitArrangement()
{
    VehiclePageKit kit;
    kit.show();
    kit.page()->setUICarOrientation(true);
    const double halfLong = kit.shell.HALF_WIDTH, halfShort = kit.shell.HALF_HEIGHT;
    // The ruler along the new top edge, the car just under it, the dials below the car.
    const plat::DisplayObject* ruler = kit.element(QStringLiteral("steeringBar"));
    QCOMPARE(ruler->x(), 0.0);
    QVERIFY(ruler->y() < -halfLong + 10);
    const plat::DisplayObject* car = kit.element(QStringLiteral("drivetrain"));
    // 325 is half the height of the car picture, so y - 325 is its upper edge, which has to start
    // within 30 units below the ruler.
    QVERIFY(car->y() - 325 > ruler->y() && car->y() - 325 < ruler->y() + 30);
    const plat::DisplayObject* panel = kit.element(QStringLiteral("dashTempCarbon"));
    // The panel is turned back by the same angle as the layer is turned, so it keeps its landscape
    // direction on the screen and lies across the bottom with 150 units on either side of its
    // middle.
    QCOMPARE(panel->rotation(), -90.0);
    QCOMPARE(panel->x(), 0.0);
    QVERIFY(panel->y() + 150 >= halfLong); // across the bottom
    const QPointF oil = kit.element(QStringLiteral("oilGuage"))->pos();
    const QPointF water = kit.element(QStringLiteral("waterGuage"))->pos();
    const QPointF fuel = kit.element(QStringLiteral("fuelGuage"))->pos();
    QCOMPARE(oil.y(), water.y());
    QCOMPARE(water.y(), fuel.y());
    QVERIFY(oil.x() < water.x() && water.x() < fuel.x());
    // 104 is half the width of a dial. Together with the order checked above, this keeps the outer
    // two dials inside the screen.
    QVERIFY(oil.x() - 104 >= -halfShort && fuel.x() + 104 <= halfShort);
    QVERIFY(oil.y() - 104 > car->y() + 325 - 10);
    // Needles and texts go with their dials.
    QCOMPARE(kit.element(QStringLiteral("fuelLevelNeedle"))->pos(), fuel);
    QCOMPARE(kit.element(QStringLiteral("oilTemp"))->pos(), oil + QPointF(0, 50));
    // One row above the panel: cog at the left edge, the icon beside it, lamps in the middle.
    const QPointF cog = kit.element(QStringLiteral("config"))->pos();
    const QPointF rotate = kit.element(QStringLiteral("orientation"))->pos();
    const QPointF tcs = kit.element(QStringLiteral("tcsGauge"))->pos();
    const QPointF abs = kit.element(QStringLiteral("absGauge"))->pos();
    const QPointF esc = kit.element(QStringLiteral("escGauge"))->pos();
    QCOMPARE(cog.x(), -halfShort + 40);
    QVERIFY(rotate.x() > cog.x());
    for (QPointF p : {rotate, tcs, abs, esc})
        QCOMPARE(p.y(), cog.y());
    QCOMPARE(abs.x(), 0.0);
    QCOMPARE(tcs.x(), -64.0);
    QCOMPARE(esc.x(), 64.0);
    // The icons reach 32 units above and below their middle, so this line and the last of the
    // three fit their row between the car and the panel.
    QVERIFY(cog.y() + 32 <= panel->y() - 150);                   // just above the panel
    QVERIFY(oil.y() - 104 >= panel->y() - 150);                  // the dials stand on it
    QVERIFY(cog.y() - 32 >= car->y() + 325 - 1);                 // under the car
    for (const char* name : kLandscapeOnly)
        QVERIFY2(!kit.element(QString::fromLatin1(name))->isVisible(), name);
    // The car block moved up as one.
    kit.page()->setUICarOrientation(false);
    const QPointF carLandscape = kit.element(QStringLiteral("drivetrain"))->pos();
    const QPointF gearLandscape = kit.element(QStringLiteral("gear"))->pos();
    const QPointF lockLandscape = kit.element(QStringLiteral("lockRRText"))->pos();
    kit.page()->setUICarOrientation(true);
    const QPointF shift = kit.element(QStringLiteral("drivetrain"))->pos() - carLandscape;
    QCOMPARE(kit.element(QStringLiteral("gear"))->pos(), gearLandscape + shift);
    QCOMPARE(kit.element(QStringLiteral("lockRRText"))->pos(), lockLandscape + shift);
}

// Switching to portrait and back must leave no trace in position, rotation or visibility of an
// element.
void TestVehiclePage::landscapeRestoresEveryPlace()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.show();
    const QHash<QString, Place> before = places(kit);
    // Lamps under the water dial: TCS, ABS, ESC from the left.
    const QPointF abs = kit.element(QStringLiteral("absGauge"))->pos();
    // In landscape the lamps stand 68 units apart, against 64 in the portrait row.
    QCOMPARE(kit.element(QStringLiteral("tcsGauge"))->pos(), abs - QPointF(68, 0));
    QCOMPARE(kit.element(QStringLiteral("escGauge"))->pos(), abs + QPointF(68, 0));
    QVERIFY(abs.y() > kit.element(QStringLiteral("waterGuage"))->y() + 104);
    QCOMPARE(abs.x(), kit.element(QStringLiteral("waterGuage"))->x());
    QVERIFY(kit.element(QStringLiteral("oilGuage"))->y() < kit.element(QStringLiteral("waterGuage"))->y());

    kit.page()->setUICarOrientation(true);
    // An update while in portrait is part of the test: it moves needles, wheels and pointer and
    // must not upset what landscape puts back.
    kit.update();
    kit.page()->setUICarOrientation(false);
    // Checked by itself because the snapshots hold only the elements' own values and would not
    // notice a layer left turned.
    QCOMPARE(kit.page()->carLayer()->rotation(), 0.0);
    const QHash<QString, Place> after = places(kit);
    for (const char* name : kDrawingOrder) {
        const QString n = QString::fromLatin1(name);
        // Compared one by one instead of as whole tables, so that a failure names the element.
        QVERIFY2(after.value(n) == before.value(n), name);
    }
}

void TestVehiclePage::iconTapsKeepThePage_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("portrait");
    QTest::newRow("cog") << "config" << false;
    QTest::newRow("orientation") << "orientation" << false;
    QTest::newRow("cog, portrait") << "config" << true;
    QTest::newRow("orientation, portrait") << "orientation" << true;
}

// A touch on an icon has to be used up by the icon from begin to end. If one phase got through to
// the shell, it could count as a tap and change the page.
void TestVehiclePage::iconTapsKeepThePage()
{
    QFETCH(QString, icon);
    QFETCH(bool, portrait);
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("usePortratForCar"), portrait);
    kit.show();
    // The middle in scene coordinates takes the rotation of the layer into account, so the same
    // line finds the icon in both arrangements.
    const QPointF at = kit.element(icon)->sceneBoundingRect().center();
    QVERIFY(kit.input.touch(QStringLiteral("began"), at));
    // A finger seldom stays quite still; a move this small must still be taken by the icon.
    QVERIFY(kit.input.touch(QStringLiteral("moved"), at + QPointF(2, 1)));
    QVERIFY(kit.input.touch(QStringLiteral("ended"), at));
    // Longer than the 200 ms of the cross-fade, so a page change set off by the touch would be
    // complete by now and would show in the checks below.
    kit.time.advance(500);
    QCOMPARE(kit.nav->page(), 1);
    QVERIFY(kit.scenes.currentName() == QLatin1String("vehiclePage"));
}

void TestVehiclePage::tapElsewhereMovesOn_data()
{
    QTest::addColumn<bool>("portrait");
    QTest::newRow("landscape") << false;
    QTest::newRow("portrait") << true;
}

// A tap that no element takes is left to the shell, which moves on to the next page. It must work
// in portrait as well, where the touched point lies elsewhere on the screen.
void TestVehiclePage::tapElsewhereMovesOn()
{
    QFETCH(bool, portrait);
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("usePortratForCar"), portrait);
    kit.show();
    // The gear, in the middle of the car: no control there.
    QVERIFY(!kit.tap(kit.onStage(QStringLiteral("gear"))));
    // The change does not happen inside the tap. It needs the clock to move on, first to start and
    // then for the length of the fade.
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("vehiclePage"));
    kit.time.advance(1);
    kit.time.advance(200); // the cross-fade
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("racePage"));
    QVERIFY(!kit.page()->isVisible());
}

void TestVehiclePage::cogOpensOptionsForThisPage()
{
    VehiclePageKit kit;
    kit.show();
    LogCapture log;
    // A touch that begins on the cog does nothing until it ends.
    kit.input.touch(QStringLiteral("began"), kit.element(QStringLiteral("config"))->sceneBoundingRect().center());
    QVERIFY(kit.overlaysOpened.isEmpty());
    kit.input.touch(QStringLiteral("ended"), kit.element(QStringLiteral("config"))->sceneBoundingRect().center());
    QVERIFY(log.has(QStringLiteral("config pressed")));
    QCOMPARE(kit.scenes.overlayName(), QStringLiteral("optionsPage"));
    QCOMPARE(kit.overlaysOpened.size(), 1);
    // The options page is told which page opened it, so the number has to be the one for this
    // page.
    QCOMPARE(kit.overlaysOpened.first().value(QStringLiteral("page")).toInt(), PAGE_CAR);
    // The options lie over the vehicle page as an overlay, and the vehicle page stays the current
    // scene beneath.
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("vehiclePage"));
}

void TestVehiclePage::orientationIconSwitchesAndStores()
{
    VehiclePageKit kit;
    kit.show();
    const QString key = QStringLiteral("usePortratForCar");
    QVERIFY(kit.tap(kit.element(QStringLiteral("orientation"))->sceneBoundingRect().center()));
    QVERIFY(kit.page()->isPortrait());
    QVERIFY(kit.config.getToggle(key));
    // A second manager on the same paths knows only what is in the file, so it shows that the
    // toggle was saved and not just changed in memory.
    ConfigManager reread{kit.paths}; // written to the file at once
    reread.load();
    QVERIFY(reread.getToggle(key));
    // The icon has moved with the new arrangement, so its place is asked for again instead of
    // reusing the first point.
    QVERIFY(kit.tap(kit.element(QStringLiteral("orientation"))->sceneBoundingRect().center()));
    QVERIFY(!kit.page()->isPortrait());
    QVERIFY(!kit.config.getToggle(key));
    for (const char* name : kLandscapeOnly)
        QVERIFY2(kit.element(QString::fromLatin1(name))->isVisible(), name);
    // Hidden, the icon's listener is gone: a tap where it was goes to the shell.
    kit.nav->processSignalFunc(2);
    QVERIFY(!kit.input.hasTouchListener(kit.element(QStringLiteral("orientation"))));
}

// Checks colours in the drawn picture instead of properties of the elements, so a wrong order, a
// missing picture or a lost tint shows up. Thresholds are kept loose because edges and shading mix
// the colours.
void TestVehiclePage::rendersBothArrangements()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.load();
    kit.init();
    kit.show();
    kit.record().FLLock = 1;
    kit.update();
    // The lock began with the update before, so this step gives its readout some time to count.
    kit.time.advance(734);
    kit.update();
    QImage landscape = kit.writePng(QStringLiteral("vehiclePage_landscape"));
    QCOMPARE(landscape.size(), QSize(1920, 1280));
    const RenderShot shot{landscape, kit.stage.frame().rect(), 2};
    const auto box = [&](const char* name) { return kit.element(QString::fromLatin1(name))->sceneBoundingRect(); };
    // Keeps the inner 40 percent of the width and height, away from soft edges and from neighbours
    // that overlap the frame of the element.
    const auto middle = [](QRectF r) { return r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3); };
    // Throttle at 86 %: its green bar stands high; the brake at 0 shows no red bar.
    const QRectF throttle = box("throttleBar");
    // 86 percent makes the bar 87 units high, so 80 leaves a little room.
    QVERIFY(throttle.height() > 80);
    QVERIFY(shot.share(middle(throttle), QColor(0, 255, 0), 40) > 0.8);
    // The released bar is only one unit high. The area tested is 16 by 30 units and ends 10 above
    // its middle, where red would stand if the brake were pressed.
    QVERIFY(shot.share(QRectF(box("brakeBar").center() - QPointF(8, 40), QSizeF(16, 30)), QColor(255, 0, 0), 40) < 0.05);
    // The locked front left wheel under its red overlay; the turning front right not red.
    QVERIFY(shot.share(middle(box("wheelFL")), QColor(230, 30, 30), 80) > 0.3);
    QVERIFY(shot.share(middle(box("wheelFR")), QColor(230, 30, 30), 80) < 0.05);
    // Tyre temperatures in their band colours; brake discs tinted by theirs.
    QVERIFY(shot.share(box("wheelFLT"), QColor(0, 255, 0), 40) > 0.05);
    QVERIFY(shot.share(box("wheelRRT"), QColor(255, 0, 0), 40) > 0.05);
    const QColor hotDisc = shot.mean(middle(box("brakeFR"))), coldDisc = shot.mean(middle(box("brakeRL")));
    QVERIFY2(hotDisc.red() > hotDisc.green() + 20, qPrintable(hotDisc.name()));
    QVERIFY2(coldDisc.blue() > coldDisc.red() + 30, qPrintable(coldDisc.name()));
    // Traction control on: its lamp lit; ABS off: dimmed.
    QVERIFY(qGray(shot.mean(box("tcsGauge")).rgb()) > qGray(shot.mean(box("absGauge")).rgb()) + 20);

    kit.config.setToggle(QStringLiteral("useBar"), true);
    // The toggle alone changes nothing on a page that is already visible; ending the overlay makes
    // it read the options again.
    kit.page()->overlayEnded({});
    TelemetryRecord& t = kit.record();
    t.flKPA = 186;
    t.frKPA = 188;
    t.rlKPA = 172;
    t.rrKPA = 171;
    t.throttle = 100;
    t.rlGrip = 4;
    t.abs = true;
    t.timeLeft = 1265;
    // Past the one second limit, so the new pressures are taken over and drawn before the switch
    // to portrait.
    kit.time.advance(1200);
    kit.update();
    QVERIFY(kit.tap(kit.element(QStringLiteral("orientation"))->sceneBoundingRect().center()));
    QImage portrait = kit.writePng(QStringLiteral("vehiclePage_portrait"));
    QVERIFY(portrait != landscape);
    // Turned: the ABS lamp now lit as well, the full throttle bar green, the pressures drawn,
    // the landscape-only brake discs gone.
    const RenderShot turned{portrait, kit.stage.frame().rect(), 2};
    QVERIFY(qGray(turned.mean(box("absGauge")).rgb()) > qGray(turned.mean(box("escGauge")).rgb()) + 20);
    QVERIFY(turned.share(middle(box("throttleBar")), QColor(0, 255, 0), 40) > 0.8);
    // The spread between dark and light within the frame shows that glyphs were drawn there,
    // without depending on their exact shape.
    QVERIFY(turned.spread(box("tyreKPAFL")) > 120);
    QVERIFY(!kit.element(QStringLiteral("brakeFR"))->isVisible());
}

// On "WinPhone" the shell's bitmap font makes every text of the page, and they keep
// their alignment, squeezing and colours.
void TestVehiclePage::winPhoneTextsComeFromTheBitmapFont()
{
    VehiclePageKit kit;
    // Has to come before load(), because the texts are made with the page and keep the kind they
    // were made with.
    kit.bitmapFonts();
    kit.fillRunningCar();
    kit.record().trackName = "Hollow Ridge International Raceway Grand Prix Layout";
    kit.load();
    kit.init();
    kit.show();
    kit.record().FLLock = 1;
    kit.update();
    kit.time.advance(734);
    kit.update();

    int texts = 0;
    for (const char* name : kDrawingOrder) {
        // The cast is null for pictures, dials and lamps, which the loop passes over. What remains
        // must be a BitmapText with a character set and no character lacking from it.
        auto* t = qobject_cast<plat::Text*>(kit.element(QString::fromLatin1(name)));
        if (!t)
            continue;
        ++texts;
        auto* b = qobject_cast<BitmapText*>(t);
        QVERIFY2(b, name);
        QVERIFY2(b->charSet(), name);
        QVERIFY2(b->missingCharacters().isEmpty(), name);
    }
    // Guards the loop itself: if the names or casts stopped matching, it would check nothing and
    // still pass. A text added to the page raises this number.
    QCOMPARE(texts, 40);
    // 0 anchors a text at its left edge, 1 at its right and 0.5 in the middle, so growing text on
    // either side of a wheel runs away from it in the direction planned.
    QCOMPARE(kit.text(QStringLiteral("carName"))->anchorX(), 0.0);
    QCOMPARE(kit.text(QStringLiteral("speed"))->anchorX(), 1.0);
    QCOMPARE(kit.text(QStringLiteral("wheelFRT"))->anchorX(), 0.0);
    QCOMPARE(kit.text(QStringLiteral("wheelFLT"))->anchorX(), 1.0);
    QCOMPARE(kit.text(QStringLiteral("gear"))->anchorX(), 0.5);
    QCOMPARE(kit.textOf(QStringLiteral("laps")), QStringLiteral("4 / 12"));
    QCOMPARE(kit.textOf(QStringLiteral("wheelRRT")), QStringLiteral("113") + kDeg);
    QCOMPARE(kit.text(QStringLiteral("wheelRRT"))->fillColor(), carstatus::red());
    // The front left lock began at the update before the clock moved on by 734 ms, and the readout
    // gives that time in seconds.
    QCOMPARE(kit.textOf(QStringLiteral("lockFLText")), QStringLiteral("Locked 0.734s"));
    const plat::Text* track = kit.text(QStringLiteral("trackName"));
    QVERIFY(track->width() > 280);
    QVERIFY(qAbs(track->width() * track->xScale() - 280) < 0.001);
    for (const char* name : {"Ambient", "Track"}) {
        const plat::Text* t = kit.text(QString::fromLatin1(name));
        QVERIFY2(t->width() * t->xScale() <= 80.001, name);
    }
    kit.writePng(QStringLiteral("vehiclePage_winphone"));
}

// Pressures and grips cannot be tested in the same row, as one hides the other. The rows therefore
// cover both kinds, both pressure units and both arrangements.
void TestVehiclePage::worstCaseTextsDoNotCollide_data()
{
    QTest::addColumn<bool>("degF");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<bool>("pressures");
    QTest::addColumn<bool>("portrait");
    QTest::newRow("degF bar") << true << true << true << false;
    QTest::newRow("degF psi") << true << false << true << false;
    QTest::newRow("degC grips") << false << false << false << false;
    QTest::newRow("degF bar portrait") << true << true << true << true;
    QTest::newRow("degC grips portrait") << false << false << false << true;
}

// Four-digit brakes in degrees F, the longest pressure texts, a five-digit rpm, a three-digit
// speed and a lock readout on every wheel: no two texts touch, none crosses a panel's edge.
void TestVehiclePage::worstCaseTextsDoNotCollide()
{
    QFETCH(bool, degF);
    QFETCH(bool, bar);
    QFETCH(bool, pressures);
    QFETCH(bool, portrait);
    VehiclePageKit kit;
    kit.config.setToggle(QStringLiteral("useDegF"), degF);
    kit.config.setToggle(QStringLiteral("useBar"), bar);
    kit.config.setToggle(QString::fromLatin1(vehiclePage::PORTRAIT_TOGGLE), portrait);
    kit.fillRunningCar();
    TelemetryRecord& t = kit.record();
    t.carName = "Kestrel GT3 Evo Long Tail Endurance Special";
    t.trackName = "Hollow Ridge International Raceway Grand Prix";
    t.speed = 388;
    t.rpm = 18888;
    t.gear = 8;
    t.throttle = t.brake = t.clutch = 100;
    t.pos = 18;
    t.numPlayers = 18;
    t.lap = 18;
    t.numLaps = 88;
    t.tempAmb = degF ? 108 : 48;
    t.tempTrk = degF ? 158 : 68;
    t.oilTemp = degF ? 288 : 148;
    t.waterTemp = degF ? 258 : 128;
    t.fuelLevel = 100;
    t.flTemp = t.frTemp = t.rlTemp = t.rrTemp = degF ? 288 : 188;
    t.flGrip = t.frGrip = t.rlGrip = t.rrGrip = 100;
    const double kPa = bar ? 175 : 188; // "1.75 Bar", "27 Psi"
    // 0 in all four corners keeps the grips on screen, and a pressure brings up the longer texts
    // instead. 188 kPa is about 27.27 psi and 175 kPa is 1.75 bar.
    t.flKPA = t.frKPA = t.rlKPA = t.rrKPA = pressures ? kPa : 0;
    t.flBrakeTemp = t.frBrakeTemp = t.rlBrakeTemp = t.rrBrakeTemp = degF ? 1888 : 888;
    t.FLLock = t.FRLock = t.RLLock = t.RRLock = 1;
    kit.load();
    kit.init();
    kit.show();
    kit.update();
    // Gives each lock a readout with three decimals. The tyres need no refresh here, as they were
    // painted when the page was shown.
    kit.time.advance(888);
    kit.update();
    QCOMPARE(kit.textOf(QStringLiteral("lockRRText")), QStringLiteral("Locked 0.888s"));
    // The row's name becomes part of the file name, with its spaces replaced, so that each row
    // leaves a picture of its own.
    const QString name = QStringLiteral("vehiclePage_worstCase_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    kit.writePng(name);
    // The carbon panels count as borders only while they are visible, because portrait hides one
    // of them and texts may then lie across its old place.
    plat::OverlapOptions o;
    for (const char* panel : {"dashOWCarbon", "dashTempCarbon"})
        if (kit.element(QString::fromLatin1(panel))->isVisible())
            o.borders << kit.element(QString::fromLatin1(panel))->sceneBoundingRect();
    const QStringList problems = plat::findTextOverlaps(kit.stage.root(), o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// Pairs a field of the record with the text that shows it and makes two rows from each pair: a
// finite number far too long for its place, which must give "--", and a NaN, which must change
// nothing.
void TestVehiclePage::runawayValuesKeepWithinTheirPlaces_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("element");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("dashes"); // false: text and colour stay as they were
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* field;
        const char* element;
    } places[] = {{"speed", "speed"},       {"rpm", "rpm"},           {"oilTemp", "oilTemp"},
                  {"flTemp", "wheelFLT"},   {"rrBrakeTemp", "brakeRRT"}, {"rrKPA", "tyreKPARR"},
                  {"throttle", "throttle"}};
    for (const auto& p : places) {
        QTest::addRow("%s absurd", p.field) << p.field << p.element << 3.4e38 << true;
        QTest::addRow("%s not a number", p.field) << p.field << p.element << nan << false;
    }
}

// Regression: companion pedal values such as 99.143325730093 ran over the neighbouring values.
void TestVehiclePage::fractionalPedalValuesFitBetweenTheBars()
{
    VehiclePageKit kit;
    kit.fillRunningCar();
    kit.load();
    kit.show();
    kit.record().throttle = 99.143325730093;
    kit.record().brake = 2.9758062960165;
    kit.record().clutch = 100;
    kit.update();
    // Three significant digits are kept, so the number of decimals depends on the size: 99.143
    // becomes "99.1" and 2.9758 becomes "2.98". This keeps a value to four characters at most
    // between the bars.
    QCOMPARE(kit.textOf(QStringLiteral("throttle")), QStringLiteral("99.1"));
    QCOMPARE(kit.textOf(QStringLiteral("brake")), QStringLiteral("2.98"));
    QCOMPARE(kit.textOf(QStringLiteral("clutch")), QStringLiteral("100"));
    QList<plat::TextBox> pedals;
    // Narrowed to the three pedal texts, so the result does not depend on how the rest of the page
    // is filled.
    for (const plat::TextBox& b : plat::visibleTexts(kit.stage.root()))
        if (b.item == kit.text(QStringLiteral("throttle")) || b.item == kit.text(QStringLiteral("brake")) ||
            b.item == kit.text(QStringLiteral("clutch")))
            pedals << b;
    // A hidden pedal text would not be in the list, and two boxes could then pass the overlap
    // check without the third having been tested.
    QCOMPARE(pedals.size(), 3);
    const QStringList problems = plat::findTextOverlaps(pedals);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
}

// The page's own numbers: "--" within the place for absurd values, nothing changed for NaN.
void TestVehiclePage::runawayValuesKeepWithinTheirPlaces()
{
    QFETCH(QString, field);
    QFETCH(QString, element);
    QFETCH(double, value);
    QFETCH(bool, dashes);
    VehiclePageKit kit;
    kit.fillRunningCar();
    // fillRunningCar gives no pressures, so without these the text for rrKPA would be empty and
    // "unchanged" would prove nothing.
    kit.record().flKPA = kit.record().frKPA = kit.record().rlKPA = kit.record().rrKPA = 180;
    kit.record().flTemp = 130; // hot: a NaN taken as in band would turn it green
    kit.load();
    kit.show();
    kit.update();
    // Taken after the page has painted sound values, as the NaN rows compare with exactly this
    // text and colour.
    const QString before = kit.textOf(element);
    const QColor colourBefore = kit.text(element)->fillColor();
    TelemetryRecord& t = kit.record();
    // Turns the field name of the row into the member to overwrite. The last branch takes any name
    // not listed before it, so a new field in the rows needs its own branch here.
    double* target = field == "speed" ? &t.speed : field == "rpm" ? &t.rpm : field == "oilTemp" ? &t.oilTemp
                   : field == "flTemp" ? &t.flTemp : field == "rrBrakeTemp" ? &t.rrBrakeTemp
                   : field == "throttle" ? &t.throttle : &t.rrKPA;
    *target = value;
    // Long enough for the tyre refresh, which would otherwise keep the old tyre texts and let the
    // NaN rows pass without the value having been looked at.
    kit.time.advance(1500);
    kit.update();
    QCOMPARE(kit.textOf(element), dashes ? QStringLiteral("--") : before);
    if (!dashes)
        QCOMPARE(kit.text(element)->fillColor(), colourBefore);
    // Squeezing a number with dozens of digits into its place would make it unreadably thin, so
    // the scale shows that "--" was chosen instead.
    QVERIFY(kit.text(element)->xScale() > 0.5); // never squeezed to nothing
}

// Supplies main(), which runs the slots of the class. The class is declared in a .cpp file, so the
// moc output with its slot table has to be included below, after the declaration.
QTEST_MAIN(TestVehiclePage)
#include "test_vehiclePage.moc"
