// Telemetry numbers no place can show: an absurd but finite value (a Direct Mode float with
// exponent 255, a companion's 1e308) shows "--" within its place and sends a needle to its
// stop; a value that is not a number (NaN, an infinity) leaves text, colour and needle as
// they were.
#include "StatusTestKit.h"
#include "app/ConfigManager.h"
#include "controls/DialPainters.h"
#include "controls/UIControl_Brakes.h"
#include "platform/Listeners.h"
#include "platform/core/Paths.h"
#include "controls/UIControl_Gauge.h"
#include "controls/UIControl_LapTimeScroller.h"
#include "controls/UIControl_Speedo.h"
#include "controls/UIControl_Tacho.h"
#include "controls/UIControl_Tires.h"
#include "app/config.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <limits>

namespace {

using carstatus::Corner;

// One place a control fills from one record field.
struct Place {
    std::function<void(double)> set;   // writes the field and updates the control
    std::function<QString()> text;
    std::function<QColor()> colour;    // empty: the place has no colour of its own
    std::function<double()> needle;    // empty: no needle
};

// The dials' needs: settings for the face colour, events for the resume redraw.
struct DialRig {
    // Declared before config, which is built from its path; on destruction the reverse order
    // removes the directory only after config is gone.
    QTemporaryDir dir;
    plat::Assets assets;
    ConfigManager config{plat::Paths(dir.path())};
    plat::Events events;
    Shell shell;
    TelemetryRecord record;
    std::unique_ptr<QGraphicsScene> scene = std::make_unique<QGraphicsScene>();
    // The scene takes ownership of this group in the constructor, so nothing here deletes it. The
    // scene is declared after shell, events and config and is therefore destroyed before them,
    // while they can still be reached from the layer's controls.
    plat::Group* layer = new plat::Group;
    DialRig()
    {
        registerDialPainters(assets);
        shell.assets = &assets;
        shell.CONFIGMGR = &config;
        shell.events = &events;
        scene->addItem(layer);
        initTelemetry(record);
    }
};

// Holds both kits a place may need: tyres, brakes and the scroller use status, the gauge and the
// two big dials use dials. The functions in a Place refer to records and controls kept alive by
// this object, so a Rig must outlive each Place it makes.
struct Rig {
    DialRig dials;
    StatusTestKit status;
    std::unique_ptr<UIControl_Tacho> tacho;
    std::unique_ptr<UIControl_Speedo> speedo;

    // A row makes at most one of the two dials, hence the null checks. destroy() runs in the
    // destructor's body, before any member goes, so the shell, events and scene in dials still
    // exist at that point.
    ~Rig()
    {
        if (tacho)
            tacho->destroy();
        if (speedo)
            speedo->destroy();
    }

    // Builds one control and returns the functions that drive and read the place called name.
    // Branches go by prefix, and whatever matches none falls through to the scroller, so a
    // misspelt name would silently test the scroller's time.
    Place make(const QString& name)
    {
        TelemetryRecord& r = status.record;
        if (name.startsWith("tyre")) {
            auto* t = new UIControl_Tires(status.shell, status.layer);
            // p refers to the corner inside the control, and the readers capture it by reference.
            // They stay valid after make() returns only because corner() gives a reference to
            // something the control keeps.
            const auto& p = t->corner(Corner::FL);
            if (name == "tyre temperature")
                return {[&r, t](double v) { r.flTemp = v; t->update(r); }, [&p] { return p.temperature->text(); },
                        [&p] { return p.overlay->fillColor(); }, {}};
            return {[&r, t](double v) { r.flKPA = v; t->update(r); }, [&p] { return p.pressure->text(); }, {}, {}};
        }
        if (name == "brake temperature") {
            auto* b = new UIControl_Brakes(status.shell, status.layer);
            const auto& p = b->corner(Corner::FL);
            return {[&r, b](double v) { r.flBrakeTemp = v; b->update(r); }, [&p] { return p.temperature->text(); },
                    [&p] { return p.disc->fillColor(); }, {}};
        }
        if (name.startsWith("oil")) {
            auto* g = new UIControl_Gauge(dials.shell, "oil", dials.layer, 0, 0);
            TelemetryRecord& d = dials.record;
            if (name == "oil temperature")
                return {[&d, g](double v) { d.oilTemp = v; g->update(d); }, [g] { return g->valueDigits()->text(); },
                        {}, {}};
            // The pressure moves the needle, but the digits belong to the temperature; they are
            // read here to show that an odd pressure leaves them alone.
            return {[&d, g](double v) { d.oilKPA = v; g->update(d); }, [g] { return g->valueDigits()->text(); }, {},
                    [g] { return g->needle()->rotation(); }};
        }
        if (name.startsWith("tachometer")) {
            tacho = std::make_unique<UIControl_Tacho>(dials.shell, dials.layer, 0, 0);
            UIControl_Tacho* c = tacho.get();
            TelemetryRecord& d = dials.record;
            if (name == "tachometer speed")
                return {[&d, c](double v) { d.speed = v; c->update(d); },
                        [c] { return c->dial().speedDigits()->text(); }, {}, {}};
            if (name == "tachometer gear")
                return {[&d, c](double v) { d.gear = v; c->update(d); }, [c] { return c->gearDigits()->text(); }, {},
                        {}};
            // The revs turn the needle, while the text read beside it is the gear, which has to
            // stay the same whatever the revs are.
            return {[&d, c](double v) { d.rpm = v; c->update(d); }, [c] { return c->gearDigits()->text(); }, {},
                    [c] { return c->dial().needle()->rotation(); }};
        }
        if (name == "speedometer") {
            speedo = std::make_unique<UIControl_Speedo>(dials.shell, dials.layer, 0, 0);
            UIControl_Speedo* c = speedo.get();
            TelemetryRecord& d = dials.record;
            return {[&d, c](double v) { d.speed = v; c->update(d); }, [c] { return c->dial().speedDigits()->text(); },
                    {}, [c] { return c->dial().needle()->rotation(); }};
        }
        // The lap time scroller, racing.
        auto* s = new UIControl_LapTimeScroller(status.shell, status.layer, 0, 0, 200, 220);
        r.raceState = RACESTATE_RACING;
        if (name == "scroller lap") {
            // Each scroller place keeps the other field at an ordinary value, 12.5 s or lap 3, so
            // a change in the text comes from the field under test.
            r.curTime = 12.5;
            return {[&r, s](double v) { r.lap = v; s->update(r); }, [s] { return s->curLapStr()->text(); }, {}, {}};
        }
        r.lap = 3;
        return {[&r, s](double v) { r.curTime = v; s->update(r); }, [s] { return s->curTimeStr()->text(); }, {}, {}};
    }
};

} // namespace

class TestRunawayValues : public QObject {
    Q_OBJECT
private slots:
    void placesKeepWithinThemselves_data();
    void placesKeepWithinThemselves();
};

// Crosses eleven places with the kinds of bad value, five for each or four for the two scroller
// places, then adds six single rows: 59 in all.
void TestRunawayValues::placesKeepWithinThemselves_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<double>("ordinary");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");   // empty: the ordinary value's text stays
    QTest::addColumn<double>("needle");  // NaN: the needle stays where the ordinary value put it

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double big = 3.4e38; // a Direct Mode float with exponent 255
    const struct {
        const char* place;
        double ordinary;
    } places[] = { // out-of-band temperatures, so that a NaN taken as in band shows
                  {"tyre temperature", 120}, {"tyre pressure", 186},   {"brake temperature", 700},
                  {"oil temperature", 108},  {"oil pressure", 420},    {"tachometer speed", 187},
                  {"tachometer gear", 4},    {"tachometer revs", 7200}, {"speedometer", 187},
                  {"scroller lap", 7},       {"scroller time", 62.123}};
    for (const auto& p : places) {
        // These must be the places for which make() supplies a needle function. A place missing
        // here would expect its needle to stay put under an absurd value and fail, as the needle
        // goes to 360 or -360 degrees.
        const bool needle = QByteArray(p.place) == "oil pressure" || QByteArray(p.place) == "tachometer revs" ||
                            QByteArray(p.place) == "speedometer";
        // Texts that the needle's field does not write keep theirs.
        const bool textFollows = !(QByteArray(p.place) == "oil pressure" || QByteArray(p.place) == "tachometer revs");
        // Times that long are no time at all to the time format.
        const QString dashes = QByteArray(p.place) == "scroller time" ? QStringLiteral("-:--.---")
                             : textFollows                           ? QStringLiteral("--")
                                                                     : QString();
        QTest::addRow("%s, absurd", p.place) << p.place << p.ordinary << big << dashes << (needle ? 360.0 : nan);
        // 1e308 lies just under the largest double, about 1.8e308, so a mere doubling on the way
        // to an angle or a text overflows to infinity. A limit applied after such arithmetic would
        // no longer see a finite number.
        QTest::addRow("%s, 1e308", p.place) << p.place << p.ordinary << 1e308 << dashes << (needle ? 360.0 : nan);
        if (QByteArray(p.place) != "scroller time" && QByteArray(p.place) != "scroller lap")
            QTest::addRow("%s, absurd negative", p.place)
                << p.place << p.ordinary << -big << dashes << (needle ? -360.0 : nan);
        QTest::addRow("%s, not a number", p.place) << p.place << p.ordinary << nan << QString() << nan;
        QTest::addRow("%s, infinite", p.place) << p.place << p.ordinary << inf << QString() << nan;
    }
    // 6000 s can still be written as minutes and seconds, so here the place itself answers with
    // "--", whereas the absurd times above get the format's own "-:--.---".
    QTest::newRow("scroller time, 100 minutes") << "scroller time" << 62.123 << 6000.0 << "--" << nan;
    QTest::newRow("scroller lap 1000") << "scroller lap" << 7.0 << 1000.0 << "--" << nan;
    // A large reading that still fits is shown in full, which keeps the limit from being set too
    // low. The next row covers the decimals: 88.123456 is cut to three of them.
    QTest::newRow("tyre temperature 1888.5") << "tyre temperature" << 88.0 << 1888.5 << "1888.5\u00B0" << nan;
    QTest::newRow("tyre temperature 88.123456") << "tyre temperature" << 88.0 << 88.123456 << "88.123\u00B0" << nan;
    // Ordinary values past the scale still turn the needle on, up to a full turn.
    QTest::newRow("oil pressure 800 kPa") << "oil pressure" << 420.0 << 800.0 << QString() << 360.0;
    // The angle is linear, 270 degrees for 320 km/h, so 400 gives 337.5: past the end of the scale
    // but short of the 360 stop.
    QTest::newRow("speedometer 400 km/h") << "speedometer" << 187.0 << 400.0 << "400" << 400 * 270.0 / 320;
}

void TestRunawayValues::placesKeepWithinThemselves()
{
    QFETCH(QString, place);
    QFETCH(double, ordinary);
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, needle);
    Rig rig;
    const Place p = rig.make(place);
    p.set(ordinary);
    const QString before = p.text();
    const QColor colourBefore = p.colour ? p.colour() : QColor();
    const double needleBefore = p.needle ? p.needle() : 0;
    // Without this, a place that shows "--" for whatever it is given would pass the absurd rows.
    QVERIFY2(before != "--" && !before.isEmpty(), qPrintable(before));

    p.set(value);
    QCOMPARE(p.text(), text.isEmpty() ? before : text);
    // Colour is compared only for values that are not finite. A huge finite one may change it, and
    // no row states which colour that should be.
    if (std::isnan(value) || std::isinf(value)) {
        if (p.colour)
            QCOMPARE(p.colour(), colourBefore);
    }
    if (p.needle)
        QCOMPARE(p.needle(), std::isnan(needle) ? needleBefore : needle);
}

QTEST_MAIN(TestRunawayValues)
#include "test_runawayValues.moc"
