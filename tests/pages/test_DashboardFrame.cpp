// The dashboard page frame: the touch machine, layout cycling and storing, the cog, the unit
// options, the once-a-second tick, the gap block, the shift-light strip and the scene phases,
// on a small page of the test's own.
#include "DashboardKit.h"
#include "pages/DashboardFrame.h"

#include <QJsonObject>
#include <QTest>
#include <cmath>

namespace {

// Runs a small DashboardFrame page through a rig on manual time and checks what reached it. The
// page notes each hook the frame calls and each frame helper that answered true, so a test sends
// touches, telemetry, signals or settings and then reads counters, texts and the shown layout. The
// rig registers the page as a scene, and a test must load or show it before asking for it. Where a
// time limit matters, tests stop exactly on it and then one millisecond past it.
const QString kPage = QStringLiteral("racePage");

// A page with just what the frame manages: four gap texts, a seven-LED strip, a speed label.
class ProbePage final : public DashboardFrame {
public:
    // `whileShown` picks the frame's data mode: false takes data from creation on, true only while
    // the page shows. "RacePageLayout" is the settings key under which the tests store and read
    // the layout.
    explicit ProbePage(Shell& shell, bool whileShown = false)
        : DashboardFrame(shell, Params{kPage, QStringLiteral("[PROBE]"), PAGE_CAR, QStringLiteral("RacePageLayout"),
                                       whileShown})
    {
    }

    // Gets one entry per applyLayout() call, repeats included, so its last entry is what the page
    // was last told to show.
    QList<int> layoutsApplied;
    // `updates` and `inits` count calls of the hooks; the other three count only the calls where
    // the frame's helper returned true.
    int updates = 0, inits = 0, ticks = 0, gapRefreshes = 0, stateChanges = 0;
    // Set in build(), so null until the scene has been created.
    plat::Text* speedUnit = nullptr;
    GapBlock::Texts gaps;


protected:
    // The texts start with placeholders that differ from real values, which lets a test see that a
    // block was left alone: "-00.000" stays until the first gap refresh.
    void build() override
    {
        speedUnit = addText(QStringLiteral("km/h"), shell().FONT_TEXT, 40, Qt::AlignLeft);
        gaps.aheadGap = addText(QStringLiteral("-00.000"), shell().FONT_LAPTIMES, 40, Qt::AlignRight);
        gaps.aheadName = addText(QString(), shell().FONT_TEXT, 24, Qt::AlignRight);
        gaps.behindGap = addText(QStringLiteral("+00.000"), shell().FONT_LAPTIMES, 40, Qt::AlignRight);
        gaps.behindName = addText(QString(), shell().FONT_TEXT, 24, Qt::AlignRight);
        // 160 is the width a driver's name is squeezed into, and the dashes stand in when there is
        // no gap to show.
        setGapBlock(gaps, 160, QStringLiteral("--:--.---"));
        using C = ShiftStrip::Colour;
        // Centred on x = 10 rather than 0, so that an ignored centre would show in the LED
        // positions. On the 640-high stage the row lies at -320 + 40 = -280.
        makeShiftStrip({C::Green, C::Yellow, C::Yellow, C::Red, C::Yellow, C::Yellow, C::Green}, 10,
                       -shell().HALF_HEIGHT + 40);
    }
    // Runs again when the options overlay ends, which is how a new speed unit reaches the label.
    void applyOptions() override { speedUnit->setText(speedUnitText()); }
    void applyLayout(int layout) override { layoutsApplied << layout; }
    // Each helper is called exactly once per update. They keep state between calls, so a second
    // call in the same update could spoil the counts.
    void processUpdate(TelemetryRecord& t) override
    {
        ++updates;
        if (tick())
            ++ticks;
        if (takeRaceState(t))
            ++stateChanges;
        if (refreshGapBlock(t))
            ++gapRefreshes;
    }
    void processInit(TelemetryRecord&) override { ++inits; }
};

// The page itself is made by the scene manager, not here, so probe() is of use only after load()
// or show().
struct FrameRig : DashboardKit {
    explicit FrameRig(const QString& platform = QStringLiteral("Android"), bool whileShown = false,
                      QSize stageSize = QSize(960, 640))
        : DashboardKit(stageSize, platform)
    {
        // `whileShown` is captured by value because the factory runs after this constructor has
        // returned.
        scenes.registerScene(kPage, [this, whileShown] { return std::make_unique<ProbePage>(shell, whileShown); });
    }
    ProbePage* probe() const { return page<ProbePage>(); }
};

// One touch event with the start point of its touch, as the input layer stamps it.
struct TouchScript {
    // Start points by touch id. They stay after the touch ends and are replaced when the same id
    // begins again.
    QHash<int, QPointF> starts;
    // Phase letters are b, m and e; any other letter makes a cancelled event.
    plat::TouchEvent event(QChar phase, int id, double x, double y)
    {
        plat::TouchEvent e;
        e.phase = phase == u'b' ? QStringLiteral("began")
                : phase == u'm' ? QStringLiteral("moved")
                : phase == u'e' ? QStringLiteral("ended")
                                : QStringLiteral("cancelled");
        // Must come before the start point is read below, so that a "began" event carries its own
        // position as its start.
        if (phase == u'b')
            starts[id] = {x, y};
        e.id = id;
        e.x = x;
        e.y = y;
        // An id that never began gets (0, 0), as in the "events of no touch" row.
        e.xStart = starts.value(id).x();
        e.yStart = starts.value(id).y();
        return e;
    }
};

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. The class has no fields and each test builds its own rig or tracker,
// so no test depends on an earlier one.
class TestDashboardFrame : public QObject {
    Q_OBJECT
private slots:
    void touchMachine_data();
    void touchMachine();
    void touchesThroughTheStage();
    void cancelledTouchIsForgotten();
    void layoutCycling_data();
    void layoutCycling();
    void setLayoutLeavesFileAloneWhenUnchanged();
    void cogOpensOptionsAndKeepsPageAndLayout();
    void unitOptions_data();
    void unitOptions();
    void onceASecondTick();
    void gapBlock_data();
    void gapBlock();
    void gapNameSqueezedToItsWidth();
    void gapBlockRefreshesAtMostEvery500ms();
    void shiftStripPlacesAndHides();
    void phasesRegisterAndRelease_data();
    void phasesRegisterAndRelease();
    void disabledAndMissingDataIgnored();
};

// Each event "phase id x y" (phase b, m, e or c); `consumed` has one letter per event (T kept,
// F left to the shell), `actions` one per event (- none, N next layout, P previous).
void TestDashboardFrame::touchMachine_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("consumed");
    QTest::addColumn<QString>("actions");
    // The press is kept, but the release is left to the shell, which takes it as a tap and moves
    // to the next page.
    QTest::newRow("tap") << "b0 100 100, e0 100 100" << "TF" << "--";
    // One unit short of the 20 that make a swipe: the move is kept, yet the release still counts
    // as a tap.
    QTest::newRow("drag of 19 is a tap") << "b0 100 100, m0 119 100, e0 119 100" << "TTF" << "---";
    QTest::newRow("vertical drag is a tap") << "b0 100 100, m0 110 300, e0 110 300" << "TTF" << "---";
    // Both distances are 30, well over 20, but a swipe has to go further sideways than up or down,
    // and equal is not enough.
    QTest::newRow("diagonal, |dx| = |dy|") << "b0 100 100, m0 130 130, e0 130 130" << "TTF" << "---";
    // Exactly 20 is enough. The action comes with the release, not with the move that reached the
    // distance.
    QTest::newRow("left swipe of 20") << "b0 100 100, m0 80 100, e0 80 100" << "TTT" << "--N";
    QTest::newRow("right swipe") << "b0 100 100, m0 140 110, e0 140 110" << "TTT" << "--P";
    // The move to 70 (dx = -30) settles the direction; ending at 300 (dx = +200) no longer turns
    // it into "previous".
    QTest::newRow("swipe turning back keeps its direction")
        << "b0 100 100, m0 70 100, m0 300 100, e0 300 100" << "TTTT" << "---N";
    // The first move (dx = 5) decides nothing and leaves the touch open; the second (dx = -40, dy
    // = -10) makes it a left swipe.
    QTest::newRow("short move, then a long one") << "b0 100 100, m0 105 100, m0 60 90, e0 60 90" << "TTTT" << "---N";
    // The second press is not kept, and from then on neither finger's events are, so the 50 units
    // moved by the first finger give no swipe.
    QTest::newRow("second finger forgets both")
        << "b0 100 100, b1 300 100, m0 50 100, e0 50 100, e1 300 100" << "TTFFF" << "-----";
    QTest::newRow("events of no touch") << "m0 100 100, e0 100 100" << "FF" << "--";
    // The cancel is kept without an action and frees the tracker, so the next touch with the same
    // id is an ordinary tap.
    QTest::newRow("cancelled, then a tap") << "b0 100 100, c0 100 100, b0 200 200, e0 200 200" << "TTTF" << "----";
}

void TestDashboardFrame::touchMachine()
{
    QFETCH(QString, events);
    QFETCH(QString, consumed);
    QFETCH(QString, actions);
    // One tracker takes the whole row, since each result depends on the events before it.
    SwipeTracker tracker;
    TouchScript script;
    QString gotConsumed, gotActions;
    for (const QString& item : events.split(QStringLiteral(", "))) {
        const QStringList f = item.split(u' ');
        // "b0" splits into the phase letter and the touch id; the other two fields are x and y.
        const plat::TouchEvent e = script.event(f[0][0], f[0].mid(1).toInt(), f[1].toDouble(), f[2].toDouble());
        const SwipeTracker::Result r = tracker.handle(e);
        gotConsumed += r.consumed ? u'T' : u'F';
        gotActions += r.action == SwipeTracker::Action::NextLayout ? u'N'
                    : r.action == SwipeTracker::Action::PrevLayout ? u'P'
                                                                    : u'-';
    }
    QCOMPARE(gotConsumed, consumed);
    QCOMPARE(gotActions, actions);
}

// The same machine as the shell routes real touches: a swipe changes the layout and stays,
// a tap moves to the next page.
void TestDashboardFrame::touchesThroughTheStage()
{
    FrameRig rig;
    rig.show(kPage);
    QCOMPARE(rig.scenes.currentName(), kPage);
    QCOMPARE(rig.probe()->shownLayout(), 0);
    // 40 to the left and 5 down is a left swipe, so layout 0 goes to 2, the layout that "next"
    // gives from 0.
    rig.drag({rig.fromCentre(0, 0), rig.fromCentre(-40, 5)});
    rig.time.advance(200);
    QCOMPARE(rig.probe()->shownLayout(), 2);
    QCOMPARE(rig.scenes.currentName(), kPage);
    // 5 across and 60 down is no swipe, so the release reaches the shell and the page changes.
    rig.drag({rig.fromCentre(0, 0), rig.fromCentre(5, 60)});
    rig.time.advance(300);
    QCOMPARE(rig.scenes.currentName(), QStringLiteral("liteHudPage"));
    // Leaving the page does not reset its layout.
    QCOMPARE(rig.probe()->shownLayout(), 2);
}

// Regression: a touch the system cancelled stayed tracked, so the next touch was taken for a
// second finger and a swipe then moved to the next page instead of changing the layout.
void TestDashboardFrame::cancelledTouchIsForgotten()
{
    FrameRig rig;
    rig.show(kPage);
    rig.input.touch(QStringLiteral("began"), rig.fromCentre(0, 0), 1);
    rig.input.touch(QStringLiteral("cancelled"), rig.fromCentre(0, 0), 1);
    QCOMPARE(rig.probe()->swipe().state(), SwipeTracker::STATE_IDLE);
    QVERIFY(!rig.probe()->swipe().trackedTouch());
    // Gives a page change wrongly started by the cancel time to show before the check.
    rig.time.advance(300);
    QCOMPARE(rig.scenes.currentName(), kPage); // the cancel changed nothing
    // A different touch id, because a still tracked touch 1 would make this one a second finger.
    // 50 to the right is "previous", which takes layout 0 to 1.
    rig.drag({rig.fromCentre(0, 0), rig.fromCentre(50, 0)}, 2);
    rig.time.advance(300);
    QCOMPARE(rig.scenes.currentName(), kPage);
    QCOMPARE(rig.probe()->shownLayout(), 1);
}

// ops: n next, p previous, a signal 202, b signal 203, r right button pressed and released,
// h right button pressed only (Windows). After each op: shown layout / stored value.
void TestDashboardFrame::layoutCycling_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("ops");
    QTest::addColumn<QString>("expected");
    // The first pair is the state before any op, so three ops give four pairs. Next counts down
    // and wraps: 0, 2, 1, 0.
    QTest::newRow("next x3") << QJsonValue() << "nnn" << "0/0 2/2 1/1 0/0";
    QTest::newRow("previous x3") << QJsonValue() << "ppp" << "0/0 1/1 2/2 0/0";
    // A number outside 0 to 2 shows layout 0 but stays in the store until a step replaces it.
    QTest::newRow("stored 3, next") << QJsonValue(3) << "n" << "0/3 2/2";
    // Steps start from the stored value, not the shown one: "previous" from a shown 0 would give
    // 1, but from 3 it runs past the end and wraps to 0.
    QTest::newRow("stored 3, previous") << QJsonValue(3) << "p" << "0/3 0/0";
    QTest::newRow("stored 7, next, next") << QJsonValue(7) << "nn" << "0/7 2/2 1/1";
    QTest::newRow("stored 7, previous") << QJsonValue(7) << "p" << "0/7 0/0";
    QTest::newRow("stored -2, next") << QJsonValue(-2) << "n" << "0/-2 2/2";
    // Unlike a number out of range, a text is replaced in the store by 0 as soon as the page
    // shows.
    QTest::newRow("stored text") << QJsonValue(QStringLiteral("wide")) << "n" << "0/0 2/2";
    QTest::newRow("stored 1 shows 1") << QJsonValue(1) << "p" << "1/1 2/2";
    // Signal 202 acts as next and 203 as previous: 0, 2, 1, then back to 2.
    QTest::newRow("signals 202 202 203") << QJsonValue() << "aab" << "0/0 2/2 1/1 2/2";
    // Two presses without a release change nothing; each release after a press then steps once.
    QTest::newRow("right button") << QJsonValue() << "hrr" << "0/0 0/0 2/2 1/1";
}

void TestDashboardFrame::layoutCycling()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, ops);
    QFETCH(QString, expected);
    FrameRig rig(QStringLiteral("Win"));
    if (!stored.isUndefined())
        rig.config.setValue(QStringLiteral("RacePageLayout"), stored);
    rig.show(kPage);
    const auto state = [&rig] {
        // Read from the store rather than the page, so each pair shows both sides. A value that is
        // not a number prints as "?" and fails the comparison.
        const QJsonValue v = rig.config.getValue(QStringLiteral("RacePageLayout"), QJsonValue());
        return QStringLiteral("%1/%2").arg(rig.probe()->shownLayout()).arg(v.isDouble() ? QString::number(v.toDouble()) : QStringLiteral("?"));
    };
    QStringList got{state()};
    for (QChar op : ops) {
        plat::MouseEvent press{QStringLiteral("down"), 10, 10, false, true};
        // The release has both flags false, so only the press before it tells that it was the
        // right button.
        plat::MouseEvent release{QStringLiteral("up"), 10, 10, false, false};
        switch (op.toLatin1()) {
        case 'n': rig.probe()->nextLayout(); break;
        case 'p': rig.probe()->prevLayout(); break;
        case 'a': rig.probe()->processSignalFunc(202); break;
        case 'b': rig.probe()->processSignalFunc(203); break;
        case 'h': rig.input.mouse(press); rig.input.mouse(press); break;
        case 'r': rig.input.mouse(press); rig.input.mouse(release); break;
        }
        got << state();
    }
    QCOMPARE(got.join(u' '), expected);
    // The layout each step showed reached the page.
    QCOMPARE(rig.probe()->layoutsApplied.last(), rig.probe()->shownLayout());
}

// Regression: every will-show and overlay close rewrote the whole settings file for a layout
// that had not changed.
void TestDashboardFrame::setLayoutLeavesFileAloneWhenUnchanged()
{
    FrameRig rig;
    rig.config.setValue(QStringLiteral("RacePageLayout"), 1);
    rig.show(kPage);
    QCOMPARE(rig.probe()->shownLayout(), 1);
    // The file is removed while the store keeps its values in memory, so any later write shows up
    // as a new file.
    QVERIFY(rig.removeSettingsFile());
    // Both calls apply layout 1 again, the one already stored, so neither may write.
    rig.probe()->overlayEnded({});
    rig.probe()->setLayout(1);
    QVERIFY(rig.settingsFile().isEmpty());
    // The page is still told its layout although nothing was saved.
    QCOMPARE(rig.probe()->layoutsApplied.last(), 1);
    rig.probe()->nextLayout();
    // Read from the disk, not from the store: the step from 1 to 0 must really have been written.
    const QJsonObject onDisk = QJsonDocument::fromJson(rig.settingsFile()).object();
    QCOMPARE(onDisk.value(QStringLiteral("RacePageLayout")).toDouble(), 0.0);
}

void TestDashboardFrame::cogOpensOptionsAndKeepsPageAndLayout()
{
    FrameRig rig;
    rig.show(kPage);
    plat::Image* cog = rig.probe()->cog();
    QCOMPARE(cog->name(), QStringLiteral("cog.png"));
    // 40 in from the left and bottom edges of the 960 x 640 stage: -480 + 40 and 320 - 40.
    QCOMPARE(cog->pos(), QPointF(-440, 280));
    QCOMPARE(QSizeF(cog->width(), cog->height()), QSizeF(64, 64));
    const QPointF at = cog->mapToScene(0, 0);
    // The cog has to take both press and release; otherwise they would count as a tap on the page
    // and move to the next one.
    QVERIFY(rig.input.touch(QStringLiteral("began"), at));
    QVERIFY(rig.overlaysOpened.isEmpty()); // only the release opens it
    QVERIFY(rig.input.touch(QStringLiteral("ended"), at));
    rig.time.advance(300);
    QCOMPARE(rig.overlaysOpened.size(), 1);
    // The overlay is told which page opened it.
    QCOMPARE(rig.overlaysOpened[0].value(QStringLiteral("page")).toInt(), int(PAGE_CAR));
    QCOMPARE(rig.scenes.overlayName(), QStringLiteral("optionsPage"));
    QCOMPARE(rig.scenes.currentName(), kPage);
    QCOMPARE(rig.probe()->shownLayout(), 0);
}

void TestDashboardFrame::unitOptions_data()
{
    QTest::addColumn<bool>("degF");
    QTest::addColumn<bool>("mph");
    QTest::addColumn<QList<double>>("bands");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("speedUnit");
    // The bands are low and high tyre, then low and high brake temperature.
    QTest::newRow("C, km/h") << false << false << QList<double>{70, 110, 300, 600} << QStringLiteral("\u00B0C")
                             << QStringLiteral("km/h");
    // The same limits converted: 70 * 9 / 5 + 32 = 158, and likewise 230, 572 and 1112.
    QTest::newRow("F, mph") << true << true << QList<double>{158, 230, 572, 1112} << QStringLiteral("\u00B0F")
                            << QStringLiteral("mph");
}

// Closing the overlay re-reads the units at once.
void TestDashboardFrame::unitOptions()
{
    QFETCH(bool, degF);
    QFETCH(bool, mph);
    QFETCH(QList<double>, bands);
    QFETCH(QString, symbol);
    QFETCH(QString, speedUnit);
    FrameRig rig;
    rig.show(kPage);
    ProbePage* p = rig.probe();
    QCOMPARE(p->tempSymbol(), QStringLiteral("\u00B0C"));
    rig.config.setToggle(QStringLiteral("useDegF"), degF);
    rig.config.setToggle(QStringLiteral("useMph"), mph);
    // Called directly, without opening an overlay; until then the page keeps the units it read
    // before.
    p->overlayEnded({});
    // The outer brackets keep the commas of the list from being read as further macro arguments.
    QCOMPARE((QList<double>{p->lowTireTemp(), p->highTireTemp(), p->lowBrakeTemp(), p->highBrakeTemp()}), bands);
    QCOMPARE(p->tempSymbol(), symbol);
    QCOMPARE(p->speedUnit->text(), speedUnit);
    QCOMPARE(p->useDegF(), degF);
}

void TestDashboardFrame::onceASecondTick()
{
    FrameRig rig;
    rig.load(kPage);
    ProbePage* p = rig.probe();
    rig.update(); // 100000 ms after start: more than 1000 since 0
    rig.time.advance(1000);
    rig.update(); // exactly 1000: not yet
    rig.time.advance(1);
    rig.update();
    rig.time.advance(600);
    rig.update();
    QCOMPARE(p->updates, 4);
    // The first and third updates tick. The fourth comes only 600 ms after the last tick.
    QCOMPARE(p->ticks, 2);
}

// order: race position=car index pairs; cars: index=name pairs.
void TestDashboardFrame::gapBlock_data()
{
    QTest::addColumn<double>("pos");
    QTest::addColumn<double>("numPlayers");
    QTest::addColumn<QString>("order");
    QTest::addColumn<double>("deltaAhead");
    QTest::addColumn<double>("deltaBehind");
    QTest::addColumn<QStringList>("expected"); // ahead name, ahead gap, behind name, behind gap
    // Car 1 is the player in third place, with car 5 ahead and car 7 behind; the names are set in
    // gapBlock().
    const QString order = QStringLiteral("1=9 2=5 3=1 4=7 5=3");
    const double nan = std::nan("");
    // Names come from positions 2 and 4. A gap of a minute or more gets a minutes part, so 65.5
    // becomes +1:05.500.
    QTest::newRow("mid-field") << 3.0 << 5.0 << order << 1.234 << 65.5
                               << QStringList{"Bea Ahead", "-1.234", "Dan Behind", "+1:05.500"};
    // A negative gap means none and shows the dashes; there is no position 0 to take a name from.
    QTest::newRow("leader") << 1.0 << 5.0 << order << -1.0 << 0.8
                            << QStringList{"", "--:--.---", "Bea Ahead", "+0.800"};
    // Name and gap are worked out separately: the gap shows whenever its value is usable, even
    // with nobody to name.
    QTest::newRow("leader, a gap sent anyway") << 1.0 << 5.0 << order << 2.0 << 0.8
                                               << QStringList{"", "-2.000", "Bea Ahead", "+0.800"};
    QTest::newRow("last car") << 5.0 << 5.0 << order << 3.1 << -1.0
                              << QStringList{"Dan Behind", "-3.100", "", "--:--.---"};
    // Car numbers 0 and 65 give an empty name, and the gaps still show.
    QTest::newRow("race order points at car 0 and 65") << 3.0 << 5.0 << QStringLiteral("2=0 4=65") << 1.0 << 1.0
                                                       << QStringList{"", "-1.000", "", "+1.000"};
    QTest::newRow("position missing from the order") << 3.0 << 5.0 << QStringLiteral("1=9") << 1.0 << 1.0
                                                     << QStringList{"", "-1.000", "", "+1.000"};
    // Positions 125 and 127 are both still looked up, giving cars 1 and 5.
    QTest::newRow("position 126 of 127-key order") << 126.0 << 200.0 << QStringLiteral("125=1 127=5") << 1.0 << 1.0
                                                   << QStringList{"Cy Player", "-1.000", "Bea Ahead", "+1.000"};
    // Position 127 is still found, while 129 behind gives no name.
    QTest::newRow("position 128") << 128.0 << 200.0 << QStringLiteral("127=5") << 1.0 << 1.0
                                  << QStringList{"Bea Ahead", "-1.000", "", "+1.000"};
    QTest::newRow("position 2e9") << 2e9 << 3e9 << order << 1.0 << 1.0 << QStringList{"", "-1.000", "", "+1.000"};
    QTest::newRow("position NaN, gaps NaN") << nan << 5.0 << order << nan << nan
                                           << QStringList{"", "--:--.---", "", "--:--.---"};
    // 2.5 is not rounded to a neighbouring place, so both names stay empty.
    QTest::newRow("fractional position") << 2.5 << 5.0 << order << 1.0 << 1.0
                                         << QStringList{"", "-1.000", "", "+1.000"};
}

void TestDashboardFrame::gapBlock()
{
    QFETCH(double, pos);
    QFETCH(double, numPlayers);
    QFETCH(QString, order);
    QFETCH(double, deltaAhead);
    QFETCH(double, deltaBehind);
    QFETCH(QStringList, expected);
    FrameRig rig;
    rig.load(kPage);
    TelemetryRecord& t = rig.record();
    t.cars[1].name = "Cy Player";
    t.cars[3].name = "Eve Last";
    t.cars[5].name = "Bea Ahead";
    t.cars[7].name = "Dan Behind";
    t.cars[9].name = "Al Leader";
    // Leaves only the pairs of this row, so a position it omits is really missing.
    t.raceOrder.clear();
    for (const QString& pair : order.split(u' ')) {
        const QStringList kv = pair.split(u'=');
        t.raceOrder.set(kv[0].toInt(), kv[1].toInt());
    }
    t.sessionState = SESSION_RACE;
    t.raceState = RACESTATE_RACING;
    t.pos = pos;
    t.numPlayers = numPlayers;
    t.deltaAhead = deltaAhead;
    t.deltaBehind = deltaBehind;
    rig.update();
    const GapBlock::Texts& g = rig.probe()->gaps;
    QCOMPARE((QStringList{g.aheadName->text(), g.aheadGap->text(), g.behindName->text(), g.behindGap->text()}), expected);
    // Asks about visibility relative to the page's layer, because the page is only loaded here,
    // not shown.
    QVERIFY(g.aheadGap->isVisibleTo(rig.probe()->layer()) && g.behindName->isVisibleTo(rig.probe()->layer()));
}

void TestDashboardFrame::gapNameSqueezedToItsWidth()
{
    FrameRig rig;
    rig.load(kPage);
    TelemetryRecord& t = rig.record();
    t.cars[4].name = "Maximilian Alexander Featherstonehaugh-Smythe";
    t.cars[6].name = "Jo";
    t.raceOrder.set(1, 4);
    t.raceOrder.set(3, 6);
    t.sessionState = SESSION_RACE;
    t.pos = 2;
    t.numPlayers = 3;
    rig.update();
    const GapBlock::Texts& g = rig.probe()->gaps;
    QVERIFY(g.aheadName->textWidth() > 160);
    // textWidth() is the width before scaling, so width times scale has to come to the 160 given
    // in build().
    QVERIFY(qAbs(g.aheadName->textWidth() * g.aheadName->xScale() - 160) < 0.01);
    QCOMPARE(g.behindName->xScale(), 1.0);
    // The leader's place: the name empties and the squeeze goes with it.
    t.pos = 1;
    // The block refreshes only when more than 500 ms have passed; without this step the old name
    // would still stand.
    rig.time.advance(501);
    rig.update();
    QCOMPARE(g.aheadName->text(), QString());
    QCOMPARE(g.aheadName->xScale(), 1.0);
    // A name that fits after a long one is shown at full width.
    t.pos = 2;
    t.cars[4].name = "Kim";
    rig.time.advance(501);
    rig.update();
    QCOMPARE(g.aheadName->text(), QStringLiteral("Kim"));
    QCOMPARE(g.aheadName->xScale(), 1.0);
}

void TestDashboardFrame::gapBlockRefreshesAtMostEvery500ms()
{
    FrameRig rig;
    rig.load(kPage);
    ProbePage* p = rig.probe();
    TelemetryRecord& t = rig.record();
    t.sessionState = SESSION_PRACTICE;
    t.deltaAhead = 1;
    rig.update();
    QCOMPARE(p->gapRefreshes, 0); // not a race: hidden and left alone
    QVERIFY(!p->gaps.aheadGap->isVisibleTo(p->layer()));
    QCOMPARE(p->gaps.aheadGap->text(), QStringLiteral("-00.000"));

    t.sessionState = SESSION_RACE;
    rig.update();
    // The first update counts as a change to practice, the second as the change to race.
    QCOMPARE(p->stateChanges, 2);
    QVERIFY(p->gaps.aheadGap->isVisibleTo(p->layer()));
    // No time has passed since the practice update, so an update outside a race does not start the
    // 500 ms wait.
    QCOMPARE(p->gaps.aheadGap->text(), QStringLiteral("-1.000"));
    t.deltaAhead = 2;
    rig.time.advance(400);
    rig.update();
    rig.time.advance(100); // 500 exactly: not yet
    rig.update();
    QCOMPARE(p->gaps.aheadGap->text(), QStringLiteral("-1.000"));
    rig.time.advance(1);
    rig.update();
    QCOMPARE(p->gaps.aheadGap->text(), QStringLiteral("-2.000"));
    // Once on entering the race and once at 501 ms.
    QCOMPARE(p->gapRefreshes, 2);
}

void TestDashboardFrame::shiftStripPlacesAndHides()
{
    QCOMPARE(ShiftStrip::pitchFor(960, 7), 72.0);
    // The 176 units beyond 960 are shared among the LEDs and rounded down: 176 / 7 gives 25, and
    // 176 / 13 below gives 13.
    QCOMPARE(ShiftStrip::pitchFor(1136, 7), 72.0 + 25);
    QCOMPARE(ShiftStrip::pitchFor(1136, 13), 72.0 + 13);
    FrameRig rig;
    rig.show(kPage);
    ShiftStrip* s = rig.probe()->shiftStrip();
    QCOMPARE(s->count(), 7);
    // Unlit frames by colour: green 1, yellow 2, red 3, in the order given in build().
    const int unlit[] = {1, 2, 2, 3, 2, 2, 1};
    for (int i = 0; i < 7; ++i) {
        // LED 3 is the middle one and sits on x = 10; LED 0 is at 10 - 3 * 72 = -206.
        QCOMPARE(s->led(i)->pos(), QPointF(10 + (i - 3) * 72, -280));
        QCOMPARE(s->led(i)->frame(), unlit[i]);
        QCOMPARE(s->led(i)->name(), QStringLiteral("shiftlights.png"));
    }
    s->set(0, ShiftStrip::Red);
    QCOMPARE(s->led(0)->frame(), 6);
    // With no colour the LED goes back to its own unlit frame, green here, not to that of the
    // colour it last showed.
    s->set(0, std::nullopt);
    QCOMPARE(s->led(0)->frame(), 1);
    s->set(9, ShiftStrip::Red); // no such LED
    TelemetryRecord& t = rig.record();
    QVERIFY(s->active(t));
    t.maxRPM = 0;
    QVERIFY(!s->active(t));
    t.maxRPM = std::nan("");
    QVERIFY(!s->active(t));
    // A usable value again, so that the strip can only be inactive below because of the setting.
    t.maxRPM = 8000;
    rig.config.setToggle(QStringLiteral("HideShiftIndicator"), true);
    rig.probe()->overlayEnded({});
    QVERIFY(!s->active(t) && rig.probe()->hideShiftIndicator());
    QVERIFY(!s->led(3)->isVisible());
    rig.config.setToggle(QStringLiteral("HideShiftIndicator"), false);
    rig.probe()->overlayEnded({});
    QVERIFY(s->led(3)->isVisible() && s->active(t));
}

void TestDashboardFrame::phasesRegisterAndRelease_data()
{
    QTest::addColumn<bool>("whileShown");
    QTest::newRow("data from create (race page)") << false;
    QTest::newRow("data while shown (lite HUD)") << true;
}

void TestDashboardFrame::phasesRegisterAndRelease()
{
    QFETCH(bool, whileShown);
    FrameRig rig(QStringLiteral("Win"), whileShown);
    // Tells whether the page is among the hub's registered owners, compared by address.
    const auto owns = [&rig](const std::vector<dataprocessor::Owner>& owners) {
        return std::find(owners.begin(), owners.end(), static_cast<const void*>(rig.probe())) != owners.end();
    };
    rig.load(kPage);
    // In the mode that takes data from creation, loading alone registers the page for data.
    // Signals wait until it shows in both modes.
    QCOMPARE(owns(rig.hub.callbackOwners()), !whileShown);
    QVERIFY(!owns(rig.hub.signalCallbackOwners()));
    rig.show(kPage);
    QVERIFY(rig.probe()->sceneVisible());
    QVERIFY(owns(rig.hub.callbackOwners()));
    QVERIFY(owns(rig.hub.signalCallbackOwners()));
    QVERIFY(rig.input.hasTouchListener(rig.probe()->cog()));
    // The lite HUD repaints once at will-show.
    QCOMPARE(rig.probe()->updates, whileShown ? 1 : 0);

    rig.nav->processSignalFunc(3); // another page shows
    ProbePage* p = rig.probe();
    QVERIFY(!p->sceneVisible());
    // Hiding releases the data only in the while-shown mode; the other mode keeps receiving it in
    // the background.
    QCOMPARE(owns(rig.hub.callbackOwners()), !whileShown);
    QVERIFY(!owns(rig.hub.signalCallbackOwners()));
    QVERIFY(!rig.input.hasTouchListener(p->cog()));
    // Neither the right button nor a swipe reaches the hidden page.
    rig.input.mouse({QStringLiteral("down"), 1, 1, false, true});
    rig.input.mouse({QStringLiteral("up"), 1, 1, false, false});
    // On a visible page this left swipe would change layout 0 to 2.
    rig.drag({rig.fromCentre(0, 0), rig.fromCentre(-60, 0)});
    QCOMPARE(p->shownLayout(), 0);

    rig.scenes.remove(kPage);
    QVERIFY(!owns(rig.hub.callbackOwners()));
    QVERIFY(!owns(rig.hub.signalCallbackOwners()));
}

void TestDashboardFrame::disabledAndMissingDataIgnored()
{
    FrameRig rig;
    rig.load(kPage);
    ProbePage* p = rig.probe();
    // An update without a record is dropped. The next three have another event name, the last of
    // them even with a valid record, and must not count either.
    p->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), {}});
    p->onDataCallback(DataEvent{QStringLiteral("WaitingTelemetry"), {}});
    p->onDataCallback(DataEvent{QStringLiteral("startUDPListener"), QStringLiteral("Device IP: 1.2.3.4")});
    p->onDataCallback(DataEvent{QStringLiteral("Other"), &rig.record()});
    QCOMPARE(p->updates + p->inits, 0);
    rig.update();
    rig.init();
    QCOMPARE(p->updates, 1);
    QCOMPARE(p->inits, 1);
    QVERIFY(!p->disabled());
    // Keyed by page name and looked up when asked, so it takes effect on a page that already
    // exists.
    rig.shell.pageDisabled.insert(kPage, true);
    QVERIFY(p->disabled());
    QCOMPARE(DashboardFrame::gearText(-1), QStringLiteral("R"));
    QCOMPARE(DashboardFrame::gearText(0), QStringLiteral("N"));
    QCOMPARE(DashboardFrame::gearText(4), QStringLiteral("4"));
    QCOMPARE(DashboardFrame::numberText(89.7), QStringLiteral("89.7"));
    // Large values are written out in full, not with an exponent.
    QCOMPARE(DashboardFrame::numberText(2e9), QStringLiteral("2000000000"));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestDashboardFrame)
#include "test_DashboardFrame.moc"
