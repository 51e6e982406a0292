// The graph page: bands and scales, the recording window and clears, lap marks, labels,
// dragging, the bounded history and garbled values, driven through its data callback.
#include "app/StandInSceneKit.h"
#include "platform/Display.h"
#include "platform/Overlap.h"
#include "platform/Render.h"
#include "platform/StripLine.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "tests/app/PageShellKit.h"
#include "timing/GraphPainters.h"
#include "timing/graphPage.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

namespace {

struct GraphKit : PageShellKit {
    plat::TouchListener touchHook;

    explicit GraphKit(QSize frame = QSize(960, 640)) : PageShellKit(frame)
    {
        time.setNow(100000);
        registerGraphPagePainters(assets);
        config.load();
        hub.setSettings(&config);
        frameConstants(frame);
        systemFonts();
        // Set before any scene is loaded, so a page that installs a touch callback while loading
        // already finds a target for it.
        shell.SetRuntimeTouchCallback = [this](plat::TouchListener fn) { touchHook = std::move(fn); };
        enableAllPages();
        registerStandInScenes(scenes, shell);
        scenes.registerScene(QStringLiteral("graphPage"), [this] { return std::make_unique<graphPage>(shell); });
        scenes.load(QStringLiteral("graphPage"));
        // Leaves the record in a racing state on lap 1, so the first update() already records a
        // sample; a test that needs another state overwrites it through t().
        racing();
    }
    // Removes the scenes in the destructor body, while touchHook and the base class's shell still
    // exist. The pages hold a reference to that shell, and the hook lambda writes into this
    // object.
    ~GraphKit()
    {
        for (const QString& name : Navigation::pages())
            scenes.remove(name);
    }

    graphPage* page() const { return dynamic_cast<graphPage*>(scenes.scene(QStringLiteral("graphPage"))); }
    TelemetryRecord& t() { return hub.telemetry(); }
    void show() { scenes.goTo(QStringLiteral("graphPage")); }
    void hide() { scenes.goTo(QStringLiteral("racePage")); }
    // Calls the page's data callback directly with the hub's own record, so no packet or timer is
    // involved. Whatever a test writes through t() is what the next update() sees, and one call
    // stands for one data update.
    void update() { page()->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &hub.telemetry()}); }
    void updates(int n)
    {
        for (int i = 0; i < n; ++i)
            update();
    }
    // Race session, cars racing, lap above zero: together these open the recording window. The lap
    // matters, because with lap 0 an update adds no sample.
    void racing()
    {
        t().sessionState = SESSION_RACE;
        t().raceState = RACESTATE_RACING;
        t().lap = 1;
    }
    // Samples recorded since the last clear (each trace starts with its two-point stroke).
    int samples() const { return page()->trace(graphPage::Throttle)->size() - 2; }
    // The point is in the graph layer's own coordinates. Once the chart has scrolled, add
    // graphLayer()->x() to get the place on the screen.
    QPointF lastPoint(graphPage::Trace tr) const { return page()->trace(tr)->last(); }
    QString labelText(graphPage::Label l) const { return page()->label(l)->text(); }
    // Sends one event straight to the page's handler and returns whether the page claimed it. x0
    // and y0 are where the finger went down; they have to be repeated on each later event of the
    // same touch, since a drag is measured from them.
    bool touch(const QString& phase, double x, double y, double x0, double y0, int id = 1)
    {
        plat::TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        e.xStart = x0;
        e.yStart = y0;
        e.id = id;
        return page()->runtimeTouchHandler(e);
    }
};

using Trace = graphPage::Trace;

} // namespace

// Qt Test calls the private slots as tests and runs a slot once per row of its _data partner,
// matched by name. Each test builds its own GraphKit, so no state passes from one to another and
// their order does not matter.
class TestGraphPage : public QObject {
    Q_OBJECT
private slots:
    void bandsOnTheFrame_data();
    void bandsOnTheFrame();
    void firstTextsAndTraceStarts();
    void valuesScale_data();
    void valuesScale();
    void unitsAtShowAndAtTheNextClear();
    void recordingWindowAndClears_data();
    void recordingWindowAndClears();
    void disabledPageTracksNothing();
    void scrollsOneUnitASamplePastTheRightEdge();
    void lapMarks();
    void labelsOnlyWhileVisible();
    void labelTexts_data();
    void labelTexts();
    void labelRecoversItsWidthAfterAWideValue();
    void worstCaseLabelsDoNotCollide();
    void touches_data();
    void touches();
    void dragBounds();
    void historyIsBoundedWithItsLapMarks();
    void garbledValuesNeverReachAPath();
    void renderAfterAMinuteOfALap();
};

// Coordinates are centred on the frame with y growing downwards, so 640 units span -320 to 320.
// The input baseline stays 4 units above the bottom edge (320 - 4 = 316, 360 - 4 = 356) and the
// top rule 27 below the top one (-320 + 27 = -293). Wheel rows are 80 apart at both heights, with
// row 0 the lowest.
void TestGraphPage::bandsOnTheFrame_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("engine");
    QTest::addColumn<QList<double>>("rows");
    QTest::addColumn<double>("topRule");
    QTest::newRow("640") << 640 << 316.0 << 166.0 << QList<double>{23, -57, -137, -217} << -293.0;
    QTest::newRow("720") << 720 << 356.0 << 188.0 << QList<double>{27, -53, -133, -213} << -333.0;
}

// The rules are compared in child order, so they have to be added from top to bottom as well as
// stand in the right places. At height 640 that reads -293, -217, -137, -57, 23, 168, 318.
void TestGraphPage::bandsOnTheFrame()
{
    QFETCH(int, height);
    QFETCH(double, input);
    QFETCH(double, engine);
    QFETCH(QList<double>, rows);
    QFETCH(double, topRule);
    GraphKit kit(QSize(960, height));
    graphPage* p = kit.page();
    QCOMPARE(p->inputBaseline(), input);
    QCOMPARE(p->engineBaseline(), engine);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(p->wheelRowBaseline(k), rows[k]);
    // Seven rules, the top one under the labels, then the wheel rows and both bands.
    QList<double> ruleYs;
    for (QGraphicsItem* child : p->graphBGLayer()->childItems())
        if (auto* img = dynamic_cast<plat::Image*>(child)) {
            // Applies to every image in the background layer, so an image added there for another
            // purpose fails this test.
            QCOMPARE(img->name(), QStringLiteral("graphLine.png"));
            QCOMPARE(img->width(), 1920.0);
            QCOMPARE(img->x(), 0.0);
            ruleYs << img->y();
        }
    QCOMPARE(ruleYs, (QList<double>{topRule, rows[3], rows[2], rows[1], rows[0], engine + 2, input + 2}));
}

// Checks the state right after loading, before any update. The six labels stand in columns of 160
// units, which together fill the 960-unit frame: the first starts at -468, the last at 332.
void TestGraphPage::firstTextsAndTraceStarts()
{
    GraphKit kit;
    const QStringList first{"Throttle: 0%", "Brake: 0%", "Gear: N", "Steering: 0", "Speed: 0", "RPM: 0"};
    for (int i = 0; i < graphPage::LabelCount; ++i) {
        plat::Text* t = kit.page()->label(graphPage::Label(i));
        QCOMPARE(t->text(), first[i]);
        QCOMPARE(t->x(), -480 + 12 + i * 160.0);
        QCOMPARE(t->y(), -320 + 12.0);
    }
    QCOMPARE(kit.page()->label(graphPage::ThrottleText)->fillColor(), plat::rgba(0, 1, 0));
    // Every trace begins with a one-unit stroke at the left edge; the wheel traces all from
    // the wheel reference line.
    for (int i = 0; i < graphPage::TraceCount; ++i) {
        const plat::StripLine* line = kit.page()->trace(Trace(i));
        QCOMPARE(line->size(), 2);
        // The test on FlTemp relies on the wheel traces coming last in the Trace enum. Their
        // stroke starts at 21, two units above the lowest wheel row's baseline of 23, even for
        // traces whose samples belong to a higher row.
        const double a = i >= graphPage::FlTemp ? 21.0 : (i == graphPage::Gear || i == graphPage::Rpm || i == graphPage::Speed) ? 166.0 : 316.0;
        // The stroke ends at x = -480, where the pen starts, so the first recorded sample lands at
        // -479.
        QCOMPARE(line->point(0), QPointF(-481, a - 1));
        QCOMPARE(line->point(1), QPointF(-480, a));
    }
    QCOMPARE(kit.page()->trace(graphPage::Brake)->strokeColor(), plat::rgba(1, 0, 0));
    QCOMPARE(kit.page()->trace(graphPage::Rpm)->strokeColor(), plat::rgba(0.15, 0.45, 0.76));
}

// Expected y is the baseline minus the scaled value. Percentages use 142.5 / 100 = 1.425 units
// each; steering maps -100..100 onto the same height, so its centre is at 71.25. The engine band
// is 137.75 high for gear 7, 20000 rpm or 396 km/h. A wheel row is 76 high for 150 C or 100 %
// grip. Values past the full scale are drawn beyond the band, not cut off at it.
void TestGraphPage::valuesScale_data()
{
    QTest::addColumn<int>("trace");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("y");
    QTest::newRow("throttle full") << int(graphPage::Throttle) << 100.0 << 316 - 142.5;
    QTest::newRow("brake half") << int(graphPage::Brake) << 50.0 << 316 - 71.25;
    QTest::newRow("steering full left") << int(graphPage::Steering) << -100.0 << 316.0;
    QTest::newRow("steering centre") << int(graphPage::Steering) << 0.0 << 316 - 71.25;
    QTest::newRow("steering full right") << int(graphPage::Steering) << 100.0 << 316 - 142.5;
    QTest::newRow("gear 7 at the top") << int(graphPage::Gear) << 7.0 << 166 - 137.75;
    QTest::newRow("gear 8 above the band") << int(graphPage::Gear) << 8.0 << 166 - 8 * 137.75 / 7;
    QTest::newRow("reverse below the baseline") << int(graphPage::Gear) << -1.0 << 166 + 137.75 / 7;
    QTest::newRow("rpm 20000") << int(graphPage::Rpm) << 20000.0 << 166 - 137.75;
    // 137.75 / 20000 = 0.0068875 units per rpm, so 25000 rpm stands 172.1875 above the baseline,
    // at y = -6.1875.
    QTest::newRow("rpm 25000 unclamped") << int(graphPage::Rpm) << 25000.0 << 166 - 25000 * 0.0068875;
    QTest::newRow("speed 396 km/h") << int(graphPage::Speed) << 396.0 << 166 - 137.75;
    QTest::newRow("front left 150 C") << int(graphPage::FlTemp) << 150.0 << -217 - 76.0;
    QTest::newRow("rear right 75 C") << int(graphPage::RrTemp) << 75.0 << 23 - 38.0;
    QTest::newRow("front right grip 100") << int(graphPage::FrGrip) << 100.0 << -137 - 76.0;
    QTest::newRow("rear left grip 50") << int(graphPage::RlGrip) << 50.0 << -57 - 38.0;
    // 300 C is twice the full scale, 152 units up, which gives y = -129. The next row's baseline
    // is at -57, so the trace crosses well into that row.
    QTest::newRow("tyre above 150 reaches the row above") << int(graphPage::RrTemp) << 300.0 << 23 - 152.0;
}

void TestGraphPage::valuesScale()
{
    QFETCH(int, trace);
    QFETCH(double, value);
    QFETCH(double, y);
    GraphKit kit;
    TelemetryRecord& t = kit.t();
    // Indexed by Trace, so the order must follow that enum. It differs from the label order, where
    // steering comes before speed and RPM.
    double* fields[graphPage::TraceCount] = {&t.throttle, &t.brake,  &t.gear,   &t.rpm,    &t.speed,  &t.steering,
                                             &t.flTemp,   &t.flGrip, &t.frTemp, &t.frGrip, &t.rlTemp, &t.rlGrip,
                                             &t.rrTemp,   &t.rrGrip};
    *fields[trace] = value;
    kit.update();
    const QPointF p = kit.lastPoint(Trace(trace));
    QCOMPARE(p.x(), -479.0);
    // Compared with a tolerance because scales such as 137.75 / 7 have no exact binary value, and
    // the page may round in a different order from the expected expression.
    QVERIFY2(std::fabs(p.y() - y) < 1e-9, qPrintable(QStringLiteral("y %1, want %2").arg(p.y()).arg(y)));
}

// The two unit toggles take effect at different moments. The tyre scale follows useDegF when the
// page is shown, while the speed scale is chosen at a clear, so a trace already begun in km/h
// keeps its scale until then.
void TestGraphPage::unitsAtShowAndAtTheNextClear()
{
    GraphKit kit;
    kit.config.setToggle(QStringLiteral("useMph"), true);
    kit.config.setToggle(QStringLiteral("useDegF"), true);
    // Never shown: km/h and C scales whatever the toggles say.
    kit.t().speed = 198;
    kit.t().flTemp = 150;
    kit.update();
    QCOMPARE(kit.lastPoint(graphPage::Speed).y(), 166 - 198 * 137.75 / 396);
    QCOMPARE(kit.lastPoint(graphPage::FlTemp).y(), -217 - 76.0);
    // Shown: the tyre scale turns to F at once, speed only at the next clear.
    kit.show();
    // 302 F equals 150 C, so on the Fahrenheit scale it has to reach the same 76 units.
    kit.t().flTemp = 302;
    kit.update();
    QCOMPARE(kit.lastPoint(graphPage::FlTemp).y(), -217 - 76.0);
    QCOMPARE(kit.lastPoint(graphPage::Speed).y(), 166 - 198 * 137.75 / 396);
    // A change of session forces the clear. The full speed scale is then 396 / 1.6 = 247.5 mph, so
    // 198 stands 110.2 units up instead of 68.875.
    kit.t().sessionState = SESSION_QUALIFY;
    kit.update();
    QCOMPARE(kit.samples(), 1);
    QVERIFY(std::fabs(kit.lastPoint(graphPage::Speed).y() - (166 - 198 * 137.75 / 247.5)) < 1e-9);
}

// The first update of a fresh page counts as a clear, so each row expects at least one. The update
// that clears also records when the state allows it, which is why rows ending in a clear expect
// one sample rather than none.
void TestGraphPage::recordingWindowAndClears_data()
{
    // Each step: race state, session state, lap. Result: samples since the last clear and
    // the number of clears.
    QTest::addColumn<QList<QList<double>>>("steps");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("clears");
    using L = QList<QList<double>>;
    QTest::newRow("racing records") << L{{2, 5, 1}, {2, 5, 1}, {2, 5, 2}} << 3 << 1;
    QTest::newRow("invalid to not started clears") << L{{2, 5, 1}, {2, 5, 1}, {0, 5, 1}, {1, 5, 1}} << 1 << 2;
    // Race state 1 is recorded as well as 2, and going from 1 to 2 is not a new session, so all
    // three samples stay.
    QTest::newRow("not started to racing keeps") << L{{1, 5, 1}, {1, 5, 1}, {2, 5, 1}} << 3 << 1;
    QTest::newRow("finished holds") << L{{2, 5, 1}, {2, 5, 2}, {3, 5, 2}, {3, 5, 2}} << 2 << 1;
    QTest::newRow("retired, dnf, dq add nothing") << L{{2, 5, 1}, {4, 5, 1}, {5, 5, 1}, {6, 5, 1}} << 1 << 1;
    // The first update clears even though lap 0 records nothing; the one sample comes from the
    // last step.
    QTest::newRow("lap 0 adds nothing") << L{{2, 5, 0}, {2, 5, 0}, {2, 5, 1}} << 1 << 1;
    QTest::newRow("practice to qualifying clears") << L{{2, 1, 1}, {2, 1, 1}, {2, 3, 1}} << 1 << 2;
    // The session returns to the same value 1 it had before, yet the chart is cleared: it is the
    // step out of the invalid state 0 that counts. The two samples recorded earlier are gone and
    // the last step leaves one.
    QTest::newRow("invalid session holds, next one clears")
        << L{{2, 1, 1}, {2, 1, 1}, {2, 0, 1}, {2, 0, 1}, {2, 1, 1}} << 1 << 2;
    QTest::newRow("paused game still records") << L{{2, 5, 1}, {2, 5, 1}} << 2 << 1;
}

void TestGraphPage::recordingWindowAndClears()
{
    QFETCH(QList<QList<double>>, steps);
    QFETCH(int, samples);
    QFETCH(int, clears);
    GraphKit kit;
    // Created after the kit, so lines logged while the page was being loaded are not counted.
    hubtest::LogCapture log;
    kit.t().gameState = 3; // paused: the game state is not consulted
    for (const QList<double>& s : steps) {
        kit.t().raceState = s[0];
        kit.t().sessionState = s[1];
        kit.t().lap = s[2];
        kit.update();
    }
    QCOMPARE(kit.samples(), samples);
    // Clears are counted by the exact log text, so rewording that message in the page means
    // changing it here too.
    QCOMPARE(log.count(QStringLiteral("[GRAPH PAGE] validState - resetting page data for new session")), clears);
    // The pen moves one unit per recorded sample and returns to -480 at a clear, so its position
    // confirms the sample count independently of the trace's size.
    QCOMPARE(kit.page()->penX(), -480.0 + samples);
}

// While the page is disabled an update neither records nor stores the states it was given. The
// change to qualifying is therefore still new when the page is enabled again.
void TestGraphPage::disabledPageTracksNothing()
{
    GraphKit kit;
    kit.updates(3);
    kit.shell.pageDisabled[QStringLiteral("graphPage")] = true;
    kit.t().sessionState = SESSION_QUALIFY;
    kit.updates(2);
    QCOMPARE(kit.samples(), 3);
    // Enabled again: the first update compares with the states seen before, so it clears.
    kit.shell.pageDisabled[QStringLiteral("graphPage")] = false;
    kit.update();
    QCOMPARE(kit.samples(), 1);
}

// From -480 it takes 960 samples to reach the right edge at 480 with the layer still at 0. The
// 961st moves the layer to -1; after nine more the newest point is at x = 490 and the layer at
// -10, which puts it back at 480 on the screen.
void TestGraphPage::scrollsOneUnitASamplePastTheRightEdge()
{
    GraphKit kit;
    kit.updates(960);
    QCOMPARE(kit.page()->penX(), 480.0);
    QCOMPARE(kit.page()->graphLayer()->x(), 0.0);
    kit.update();
    QCOMPARE(kit.page()->graphLayer()->x(), -1.0);
    kit.updates(9);
    QCOMPARE(kit.page()->graphLayer()->x(), -10.0);
    // The newest sample stands at the right edge.
    QCOMPARE(kit.lastPoint(graphPage::Throttle).x() + kit.page()->graphLayer()->x(), 480.0);
}

void TestGraphPage::lapMarks()
{
    GraphKit kit;
    hubtest::LogCapture log;
    kit.t().lap = 3;
    kit.update();
    QCOMPARE(kit.page()->lapMarkCount(), 1);
    plat::Line* line = kit.page()->lapLine(0);
    // The mark stands at the x of the sample that brought the new lap and runs from one unit below
    // the top rule (-293) to the bottom of the frame. Its label starts 8 units to the right, at
    // -471.
    QCOMPARE(line->points(), (QPolygonF{QPointF(-479, -292), QPointF(-479, 320)}));
    QCOMPARE(line->strokeColor(), plat::rgba(1, 1, 1, 0.2));
    plat::Text* label = kit.page()->lapNumber(0);
    QCOMPARE(label->text(), QStringLiteral("Lap 3"));
    QCOMPARE(label->x(), -471.0); // its left end
    QCOMPARE(label->anchorX(), 0.0);
    QCOMPARE(label->y(), 40.0);
    QCOMPARE(log.count(QStringLiteral("drawing lap 3 line on graph")), 1);
    // More updates on the same lap add no mark, since a mark is drawn on a change of lap number
    // and not on each sample.
    kit.updates(5);
    QCOMPARE(kit.page()->lapMarkCount(), 1);
    // Any change draws a mark, a lower lap too.
    kit.t().lap = 2;
    kit.update();
    QCOMPARE(kit.page()->lapMarkCount(), 2);
    // The seventh sample: one for lap 3, five repeats, then this one, so x = -480 + 7 = -473.
    QCOMPARE(kit.page()->lapLine(1)->points().front().x(), -473.0);
    // A clear removes them.
    kit.t().sessionState = SESSION_QUALIFY;
    kit.update();
    // One mark and not zero: the clear drops both old marks, then the same update records its
    // sample and draws a mark for the current lap.
    QCOMPARE(kit.page()->lapMarkCount(), 1);
}

// Label texts change in an update that arrives while the page is visible. Showing or hiding the
// page leaves the old texts standing, while the traces take a sample from each of the three
// updates regardless.
void TestGraphPage::labelsOnlyWhileVisible()
{
    GraphKit kit;
    kit.t().throttle = 55;
    kit.update();
    QCOMPARE(kit.labelText(graphPage::ThrottleText), QStringLiteral("Throttle: 0%"));
    kit.show();
    QCOMPARE(kit.labelText(graphPage::ThrottleText), QStringLiteral("Throttle: 0%")); // showing repaints nothing
    kit.update();
    QCOMPARE(kit.labelText(graphPage::ThrottleText), QStringLiteral("Throttle: 55%"));
    kit.hide();
    QVERIFY(!kit.page()->isVisible());
    kit.t().throttle = 77;
    kit.update();
    QCOMPARE(kit.labelText(graphPage::ThrottleText), QStringLiteral("Throttle: 55%"));
    QCOMPARE(kit.samples(), 3); // recording goes on while hidden
}

void TestGraphPage::labelTexts_data()
{
    QTest::addColumn<double>("gear");
    QTest::addColumn<double>("steering");
    QTest::addColumn<double>("throttle");
    QTest::addColumn<QString>("gearText");
    QTest::addColumn<QString>("steeringText");
    QTest::addColumn<QString>("throttleText");
    QTest::newRow("neutral") << 0.0 << -18.0 << 86.0 << "Gear: N" << "Steering: -18" << "Throttle: 86%";
    QTest::newRow("reverse") << -1.0 << 0.0 << 0.0 << "Gear: R" << "Steering: 0" << "Throttle: 0%";
    QTest::newRow("fractions") << 4.0 << 12.5 << 0.73529411764706 << "Gear: 4" << "Steering: 12.5"
                               << "Throttle: 0.73529411764706%";
    // Steering is NaN and throttle infinite here, so both labels keep the 3 and 10 set by the
    // first update in labelTexts(), while the valid gear in the same record is still shown.
    QTest::newRow("NaN keeps the text") << 5.0 << std::numeric_limits<double>::quiet_NaN()
                                        << std::numeric_limits<double>::infinity() << "Gear: 5" << "Steering: 3"
                                        << "Throttle: 10%";
}

// Two updates are needed: the first gives the labels known texts, so that a value that must be
// ignored can be told apart from one that was never written.
void TestGraphPage::labelTexts()
{
    QFETCH(double, gear);
    QFETCH(double, steering);
    QFETCH(double, throttle);
    QFETCH(QString, gearText);
    QFETCH(QString, steeringText);
    QFETCH(QString, throttleText);
    GraphKit kit;
    kit.show();
    kit.t().steering = 3;
    kit.t().throttle = 10;
    kit.update();
    kit.t().gear = gear;
    kit.t().steering = steering;
    kit.t().throttle = throttle;
    kit.update();
    QCOMPARE(kit.labelText(graphPage::GearText), gearText);
    QCOMPARE(kit.labelText(graphPage::SteeringText), steeringText);
    QCOMPARE(kit.labelText(graphPage::ThrottleText), throttleText);
    // No label runs into the next one or off the screen, however long its number.
    const QStringList problems = plat::findTextOverlaps(kit.page()->graphBGLayer());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Regression: one garbled wide value left its label squeezed to a sliver for the rest of the run.
void TestGraphPage::labelRecoversItsWidthAfterAWideValue()
{
    GraphKit kit;
    kit.show();
    kit.t().speed = 187;
    kit.update();
    plat::Text* speed = kit.page()->label(graphPage::SpeedText);
    // Taken after an ordinary value has been painted, so the comparison is with a fitted label and
    // not with its state at construction. The squeeze for a long text has to be worked out afresh
    // for each value, or it would carry over to the next one.
    const double normal = speed->xScale();
    kit.t().speed = 1.2345678901234e38;
    kit.update();
    QVERIFY(speed->xScale() < normal);
    kit.t().speed = 188;
    kit.update();
    QCOMPARE(speed->text(), QStringLiteral("Speed: 188"));
    QCOMPARE(speed->xScale(), normal);
}

void TestGraphPage::worstCaseLabelsDoNotCollide()
{
    GraphKit kit;
    kit.show();
    TelemetryRecord& t = kit.t();
    t.throttle = t.brake = 100;
    t.gear = -1;
    t.steering = -100;
    t.speed = 396;
    t.rpm = 20000;
    // A hundred samples on lap 1, then a change to lap 2, place the two lap labels only 100 units
    // apart on the same line, at -471 and -371.
    kit.updates(100);
    t.lap = 2;
    kit.update();
    QCOMPARE(kit.labelText(graphPage::RpmText), QStringLiteral("RPM: 20000"));
    // Searches the whole view and not just graphBGLayer(), so the lap numbers on the moving chart
    // are checked as well as the fixed labels.
    const QStringList problems = plat::findTextOverlaps(kit.page()->view());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// A drag sets the offset to its value at the start plus the finger's horizontal travel, kept
// between -200 and 0: from 100 to 150 gives -200 + 50 = -150. In "claimed" there is one letter per
// event, y when the handler returned true. A tap that stays under the drag threshold gets n on its
// end, which leaves the tap to the shell.
void TestGraphPage::touches_data()
{
    // Each event: phase, x, y, id; the chart has scrolled 200 units past the right edge.
    // Result: what each event returned, and the chart's offset at the end.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("claimed");
    QTest::addColumn<double>("offset");
    QTest::newRow("tap goes to the next page") << QStringList{"began 100 0 1", "moved 104 3 1", "ended 104 3 1"}
                                                << "yyn" << -200.0;
    QTest::newRow("drag right scrolls back") << QStringList{"began 100 0 1", "moved 150 0 1", "ended 150 0 1"}
                                              << "yyy" << -150.0;
    QTest::newRow("vertical drag passes the threshold, moves nothing")
        << QStringList{"began 100 0 1", "moved 100 40 1", "ended 100 40 1"} << "yyy" << -200.0;
    QTest::newRow("drag left from the newest moves nothing")
        << QStringList{"began 100 0 1", "moved 40 0 1", "ended 40 0 1"} << "yyy" << -200.0;
    QTest::newRow("drag right beyond the start stops there")
        << QStringList{"began 0 0 1", "moved 500 0 1", "ended 500 0 1"} << "yyy" << 0.0;
    QTest::newRow("right then back left") << QStringList{"began 0 0 1", "moved 120 0 1", "moved 60 0 1", "ended 60 0 1"}
                                          << "yyyy" << -140.0;
    // The first finger has already scrolled by 30, to -170. The second one's "began" is claimed
    // but ends the tracking, so later moves of the first finger are refused and the chart stays
    // where it was.
    QTest::newRow("second finger drops the tracking")
        << QStringList{"began 100 0 1", "moved 130 0 1", "began 300 0 2", "moved 200 0 1", "ended 200 0 1"}
        << "yyynn" << -170.0;
    QTest::newRow("cancelled keeps tracking, another id is claimed untracked")
        << QStringList{"began 100 0 1", "cancelled 100 0 1", "began 100 0 2", "moved 150 0 2", "ended 150 0 2"}
        << "yyynn" << -200.0;
    QTest::newRow("untracked move is left to the shell") << QStringList{"moved 100 0 1"} << "n" << -200.0;
}

void TestGraphPage::touches()
{
    QFETCH(QStringList, events);
    QFETCH(QString, claimed);
    QFETCH(double, offset);
    GraphKit kit;
    // 960 samples bring the pen to the right edge and 200 more scroll the chart to -200, the
    // offset each row starts from.
    kit.updates(1160);
    QCOMPARE(kit.page()->graphLayer()->x(), -200.0);
    QString got;
    QPointF start;
    for (const QString& ev : events) {
        const QStringList f = ev.split(QLatin1Char(' '));
        const double x = f[1].toDouble(), y = f[2].toDouble();
        if (f[0] == QLatin1String("began"))
            start = QPointF(x, y);
        // The start point is that of the latest "began", whichever finger it belonged to. In the
        // second-finger row the first finger's later events thus carry the second one's start,
        // which has no effect there because nothing is tracked any more.
        got += kit.touch(f[0], x, y, start.x(), start.y(), f[3].toInt()) ? QLatin1Char('y') : QLatin1Char('n');
    }
    QCOMPARE(got, claimed);
    QCOMPARE(kit.page()->graphLayer()->x(), offset);
}

// The bounds are fixed when a drag begins: the lower one is the offset that puts the newest sample
// at the right edge. With 300 samples the pen is at -180, so there is no range to scroll.
void TestGraphPage::dragBounds()
{
    GraphKit kit;
    // Before the pen reaches the right edge no drag moves the chart.
    kit.updates(300);
    kit.touch(QStringLiteral("began"), 0, 0, 0, 0);
    kit.touch(QStringLiteral("moved"), 200, 0, 0, 0);
    QCOMPARE(kit.page()->graphLayer()->x(), 0.0);
    kit.touch(QStringLiteral("ended"), 200, 0, 0, 0);
    // Samples during a drag carry the chart below the bound fixed when the drag began; the
    // next step puts it back on the bound.
    kit.updates(760); // 100 past the right edge
    kit.touch(QStringLiteral("began"), 0, 0, 0, 0);
    kit.touch(QStringLiteral("moved"), 20, 0, 0, 0);
    QCOMPARE(kit.page()->xScrollMin(), -100.0);
    QCOMPARE(kit.page()->graphLayer()->x(), -80.0);
    kit.touch(QStringLiteral("moved"), 0, 0, 0, 0);
    QCOMPARE(kit.page()->graphLayer()->x(), -100.0);
    kit.updates(30);
    QCOMPARE(kit.page()->graphLayer()->x(), -130.0);
    // Measured from the start of the drag this asks for -100 - 1 = -101, which is held at the
    // bound of -100 although samples have meanwhile taken the layer to -130.
    kit.touch(QStringLiteral("moved"), -1, 0, 0, 0);
    QCOMPARE(kit.page()->graphLayer()->x(), -100.0);
}

// Runs 5000 samples past the cap. The cap counts points in the strip, including the two of the
// starting stroke, which have been dropped by now; samples() would therefore be wrong here and the
// test reads the strip itself.
void TestGraphPage::historyIsBoundedWithItsLapMarks()
{
    GraphKit kit;
    constexpr int cap = graphPage::kMaxSamples;
    const int total = cap + 5000;
    for (int i = 0; i < total; ++i) {
        kit.t().lap = 1 + i / 1000; // a lap every thousand samples
        kit.update();
    }
    plat::StripLine* line = kit.page()->trace(graphPage::Throttle);
    QCOMPARE(line->size(), cap);
    QCOMPARE(line->last().x(), -480.0 + total);
    const double oldest = line->first().x();
    // Samples 0 to 4999 are gone. Sample 5000 stands at -480 + 5001 = 4521, exactly where the mark
    // of lap 6 is, so the check on the marks below has to accept equality.
    QCOMPARE(oldest, -480.0 + total - cap + 1);
    // The marks of dropped laps went with their samples.
    QVERIFY(kit.page()->lapMarkCount() > 0);
    for (int i = 0; i < kit.page()->lapMarkCount(); ++i)
        QVERIFY(kit.page()->lapLine(i)->points().front().x() >= oldest);
    // Marks stand at samples 0, 1000, ... 26000; those from 5000 on are kept.
    QCOMPARE(kit.page()->lapMarkCount(), 22);
    // A drag to the right ends with the oldest sample kept at the left edge.
    kit.touch(QStringLiteral("began"), 0, 0, 0, 0);
    kit.touch(QStringLiteral("moved"), 1e7, 0, 0, 0);
    // Once points have been dropped the right-hand limit is no longer 0: with the oldest point at
    // 4521 the layer stops at -5001. A limit of 0 would let the user drag into an empty stretch.
    QCOMPARE(kit.page()->graphLayer()->x() + oldest, -480.0);
    kit.touch(QStringLiteral("ended"), 1e7, 0, 0, 0);
    // And to the left with the newest at the right edge.
    kit.touch(QStringLiteral("began"), 0, 0, 0, 0);
    kit.touch(QStringLiteral("moved"), -1e7, 0, 0, 0);
    QCOMPARE(kit.page()->graphLayer()->x() + line->last().x(), 480.0);
}

// A value that is not finite repeats the last good one, and a finite but absurd one has to stay
// within twice the frame height. A single wild point would otherwise stretch the bounds of the
// whole path.
void TestGraphPage::garbledValuesNeverReachAPath()
{
    GraphKit kit;
    kit.t().throttle = 40;
    kit.update();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    kit.t().throttle = nan;
    kit.t().brake = inf;
    kit.t().rpm = 3.4e38;
    kit.t().speed = -1e308;
    kit.t().flTemp = -inf;
    kit.update();
    // The sample is still taken, at the height of the earlier 40 %: 316 - 57 = 259.
    QCOMPARE(kit.lastPoint(graphPage::Throttle).y(), 316 - 40 * 1.425); // held
    for (int i = 0; i < graphPage::TraceCount; ++i) {
        const QPointF p = kit.lastPoint(Trace(i));
        QVERIFY(std::isfinite(p.y()) && std::fabs(p.y()) <= 2 * 640);
    }
    const QRectF bounds = kit.page()->graphLayer()->childrenBoundingRect();
    // Points may reach 1280 units either way, 2560 in all, so 3000 leaves some room for stroke
    // width.
    QVERIFY2(bounds.height() < 3000, qPrintable(QString::number(bounds.height())));
    // A lap number that changes on every packet cannot pile up marks without end.
    for (int i = 0; i < graphPage::kMaxLapMarks + 100; ++i) {
        kit.t().lap = 1 + i;
        kit.update();
    }
    QCOMPARE(kit.page()->lapMarkCount(), graphPage::kMaxLapMarks);
}

void TestGraphPage::renderAfterAMinuteOfALap()
{
    GraphKit kit;
    kit.show();
    TelemetryRecord& t = kit.t();
    // A minute at 60 updates a second: full throttle, braking, up and down the gears.
    for (int i = 0; i < 3600; ++i) {
        // Each 600 updates form one cycle, with braking from 450 to 519. The integer divisions
        // keep gears whole: 6 down to 3 while braking, otherwise 1 + phase / 90, which ends at 7.
        // Throttle is full from phase 200 on, outside the braking stretch.
        const int phase = i % 600;
        const bool braking = phase >= 450 && phase < 520;
        t.lap = 1 + i / 1800;
        t.throttle = braking ? 0 : std::min(100, phase / 2);
        t.brake = braking ? 90 : 0;
        t.gear = braking ? 6 - (phase - 450) / 20 : 1 + phase / 90;
        t.rpm = 4000 + (phase % 90) * 60;
        t.speed = braking ? 250 - (phase - 450) * 2 : 60 + phase / 3;
        t.steering = 40 * std::sin(i / 90.0);
        t.flTemp = 85 + phase / 60.0;
        t.frTemp = 88 + phase / 60.0;
        t.rlTemp = 92;
        t.rrTemp = 95;
        t.flGrip = t.frGrip = 96;
        t.rlGrip = t.rrGrip = 92;
        kit.update();
    }
    // Two pixels per unit of the 960 x 640 frame; the px helper below relies on that factor.
    const QImage img = plat::renderStage(kit.stage, QSize(1920, 1280));
    // The picture is written out for a look by eye; the checks that follow read the image in
    // memory.
    plat::writeTestPng(img, QStringLiteral("graph_page_minute"));
    // The newest sample is at the right edge: full throttle at phase 0..? At i = 3599 the
    // phase is 599, throttle 100 (green at 316 - 142.5 units), brake 0 (red on the baseline).
    const auto px = [&](double x, double y) { return img.pixelColor(int((x + 480) * 2), int((y + 320) * 2)); };
    // x = 479.5 maps to column 1919, the last one in the image; 480 would already be outside it.
    // The colour limits are loose enough to allow for smoothed edges and blending.
    const QColor throttle = px(479.5, 316 - 142.5);
    QVERIFY2(throttle.green() > 150 && throttle.red() < 80, qPrintable(throttle.name()));
    // The input band is empty between the traces at mid height near the right edge.
    const QColor gap = px(479.5, 316 - 110);
    QVERIFY2(gap.red() < 60 && gap.green() < 60 && gap.blue() < 60, qPrintable(gap.name()));
    // A lap mark for lap 2 was drawn 1800 samples ago, that is 1799 units left of the newest:
    // off the screen; the label "Lap ..." of the visible lap is not needed. The labels read
    // the latest values.
    QCOMPARE(kit.labelText(graphPage::ThrottleText), QStringLiteral("Throttle: 100%"));
    // 1 + 599 / 90 = 7 in integer division. The texts are current only because the page was shown
    // before the loop.
    QCOMPARE(kit.labelText(graphPage::GearText), QStringLiteral("Gear: 7"));
}

// This variant of the macro sets up a GUI application, which the fonts, text measuring and
// rendering used here depend on.
QTEST_MAIN(TestGraphPage)
#include "test_graphPage.moc"
