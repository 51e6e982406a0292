// The older timing page as a scene: driven through its data callback with a scripted
// session, read back from its display tree, its personal-best writes, scrolling, the cog,
// hostile lap numbers, and a render.
#include "app/StandInSceneKit.h"
#include "pages/DashboardPainters.h"
#include "platform/Display.h"
#include "platform/Overlap.h"
#include "platform/Render.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "tests/app/PageShellKit.h"
#include "tests/app/LogCapture.h"
#include "timing/LegacyTimingPainters.h"
#include "timing/timingPageLegacy.h"

#include <QTest>
#include <cmath>
#include <limits>
#include <memory>

namespace {

using L = timingPageLegacy;

// QColor equality is exact, with no tolerance, so these helpers must use the same fractions as the
// page does. Even a slightly different shade fails a QCOMPARE on a cell's fill colour.
QColor white() { return QColor::fromRgbF(1, 1, 1); }
QColor red() { return QColor::fromRgbF(0.78f, 0, 0); }
QColor darkRed() { return QColor::fromRgbF(0.58f, 0, 0); }
QColor green() { return QColor::fromRgbF(0.27f, 0.71f, 0.04f); }
QColor yellow() { return QColor::fromRgbF(0.98f, 0.94f, 0.2f); }
QColor purple() { return QColor::fromRgbF(1, 0, 1); }

using NotingOverlay = NotingOverlayProbe;

// Holds a page shell, a scripted telemetry record and the scenes around the page. A test normally
// calls show(), then init(), then lap() or update(), and reads the cells back through text(),
// colour(), best() and bestColour(). All of these dereference page(), so the scene must exist
// first.
struct LegacyKit : PageShellKit {
    std::unique_ptr<Navigation> nav;
    QList<plat::SceneParams> overlaysOpened;
    // Refers to the hub's own record instead of a copy. Tests change its fields in place, and the
    // next update() or init() hands the page a pointer to that same record.
    TelemetryRecord& t = hub.telemetry();

    // The gap mode has to be in the config before the page is built, because tests expect
    // gapMode() to match it straight after show().
    explicit LegacyKit(int gapMode = 0)
    {
        time.setNow(100000);
        registerDashboardPainters(assets);
        registerLegacyTimingPainters(assets);
        config.load();
        config.setValue(QStringLiteral("ShowGapRelativeTo"), gapMode);
        hub.setSettings(&config);
        nav = std::make_unique<Navigation>(shell, [] {});
        wireNavigation(nav.get());
        registerStandInScenes(scenes, shell);
        scenes.registerScene(QString::fromLatin1(L::SCENE_NAME), [this] { return std::make_unique<L>(shell); });
        // Puts a probe in place of the real options page, so a test can check through
        // overlaysOpened that the overlay was opened and with which parameters.
        scenes.registerScene(QStringLiteral("optionsPage"), [this] { return std::make_unique<NotingOverlay>(overlaysOpened); });

        t.sessionState = SESSION_PRACTICE;
        t.raceState = RACESTATE_RACING;
        t.trackName = "Hollow Ridge";
        t.trackVar = "GP";
        t.carName = "Kestrel GT3";
        t.lap = 1;
        t.sector = 1;
        t.curTime = 0;
        t.curS1 = t.curS2 = t.curS3 = 0;
        t.lastLap = 0;
        t.invalid = false;
    }
    // The body of a destructor runs before the members are destroyed, so the page is removed while
    // nav, overlaysOpened and everything in the base kit still exist.
    ~LegacyKit()
    {
        removeScenes({QString::fromLatin1(L::SCENE_NAME)}, true);
    }

    L* show()
    {
        scenes.goTo(QString::fromLatin1(L::SCENE_NAME));
        return page();
    }
    // Gives null when the scene found under the name is not this page, or when there is none,
    // since dynamic_cast passes null through.
    L* page() const { return dynamic_cast<L*>(scenes.scene(QString::fromLatin1(L::SCENE_NAME))); }

    // Calls the page's callback directly instead of going through the hub, so the page has handled
    // the record by the time this returns. The event name separates an ordinary update from the
    // DataInit sent by init().
    void update() { page()->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &t}); }
    void init() { page()->onDataCallback(DataEvent{QStringLiteral("DataInit"), &t}); }

    // One lap as the game reports it: into sector 2 and 3 with the sector times, then the
    // first data of the next lap with the lap time and the last sector.
    void lap(double s1, double s2, double s3, double lastLap = -2)
    {
        t.sector = 1;
        t.curS1 = t.curS2 = t.curS3 = 0;
        t.curTime = 10;
        update();
        t.sector = 2;
        t.curS1 = s1;
        t.curTime = s1 + 1;
        update();
        t.sector = 3;
        t.curS2 = s2;
        t.curTime = s1 + s2 + 1;
        update();
        // The lap number, the last sector and the lap time all change before a single update. The
        // page therefore closes the old lap from data that already belongs to the next one.
        t.lap += 1;
        t.sector = 1;
        t.curS3 = s3;
        // The default of -2 means "use the sum of the sectors". It cannot be -1, because tests
        // pass -1 as a real input for a lap without a time.
        t.lastLap = lastLap == -2 ? s1 + s2 + s3 : lastLap;
        t.curTime = 0.5;
        update();
        // Cleared only after the closing update, so a test that sets invalid before calling lap()
        // marks exactly that one lap and the next starts valid.
        t.invalid = false;
    }

    // Laps count from 1 here, as in lapRow(), while the cell is an index into the row's cells,
    // such as L::LAPTIME.
    QString text(int lap, int cell) const { return page()->lapRow(lap)->cells[size_t(cell)]->text(); }
    QColor colour(int lap, int cell) const { return page()->lapRow(lap)->cells[size_t(cell)]->fillColor(); }
    QString best(int which, int cell) const { return page()->bestRow(which).cells[size_t(cell)]->text(); }
    QColor bestColour(int which, int cell) const { return page()->bestRow(which).cells[size_t(cell)]->fillColor(); }
    QPointF onStage(const QGraphicsItem* item) const { return item->mapToScene(0, 0); }
};

} // namespace

// Qt Test runs a slot ending in _data first, then calls its partner once for each row added there.
// Tests that need the page build their own LegacyKit, so no session, stored best or scroll offset
// carries over from one to another.
class TestTimingPageLegacy : public QObject {
    Q_OBJECT
private slots:
    void msToTimeStr_data();
    void msToTimeStr();
    void goneToByNameOnly();
    void beforeTheFirstValidDataAllIsEmpty();
    void scriptedSessionGivesLinesBestsAndGaps();
    void lapWithoutATimeIsInvalidAndNeverABest();
    void equalPersonalBestIsTakenAgainButNotTheSessionBest();
    void storedPersonalBestLoadsOncePerSession();
    void gapModesPickTheirReference_data();
    void gapModesPickTheirReference();
    void lapBeyondTheEventStillClosesThePrevious();
    void newRowsScrollTheList();
    void hostileLapNumbersAreRefused_data();
    void hostileLapNumbersAreRefused();
    void cogOpensTheOptionsAndATapTurnsThePage();
    void worstCaseTextsStayApart();
    void rendersAfterAFewLaps();
};

void TestTimingPageLegacy::msToTimeStr_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("minutes") << 65.123 << "1:05.123";
    // Exactly -1 stands for "no time" and gives the placeholder. The next row shows that -0.5 is
    // still formatted as a signed number, so the check must not be a plain "below zero".
    QTest::newRow("none") << -1.0 << "-:--.---";
    QTest::newRow("negative") << -0.5 << "-0.500";
    QTest::newRow("zero") << 0.0 << "0.000";
    QTest::newRow("seconds") << 45.123 << "45.123";
    // Rounded before the minutes split off: never "1:60.000" or "60.000".
    QTest::newRow("just under two minutes") << 119.9996 << "2:00.000";
    QTest::newRow("just under a minute") << 59.9996 << "1:00.000";
}

void TestTimingPageLegacy::msToTimeStr()
{
    QFETCH(double, seconds);
    QTEST(L::msToTimeStr(seconds), "text");
}

// The page is absent from the navigation list, and none of the signal codes tried here creates it;
// only goTo() with its name does. The second half checks that the page registers with the hub
// while it exists and is gone from the owners once removed.
void TestTimingPageLegacy::goneToByNameOnly()
{
    LegacyKit kit;
    QVERIFY(!kit.scenes.exists(QString::fromLatin1(L::SCENE_NAME)));
    QVERIFY(!Navigation::pages().contains(QString::fromLatin1(L::SCENE_NAME)));
    for (double code : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 200.0, 201.0})
        kit.nav->processSignalFunc(code);
    kit.time.advance(500);
    QVERIFY(!kit.scenes.exists(QString::fromLatin1(L::SCENE_NAME)));
    QVERIFY(kit.show());
    QCOMPARE(kit.scenes.currentName(), QString::fromLatin1(L::SCENE_NAME));
    QVERIFY(kit.page()->view()->isVisible());
    // Kept as an untyped address because the page is destroyed further down. From then on the
    // pointer may only be compared, never dereferenced.
    const void* owner = kit.page();
    auto registered = [&] {
        const auto owners = kit.hub.callbackOwners();
        return std::find(owners.begin(), owners.end(), owner) != owners.end();
    };
    QVERIFY(registered());
    kit.scenes.remove(QString::fromLatin1(L::SCENE_NAME));
    QVERIFY(!registered());
}

void TestTimingPageLegacy::beforeTheFirstValidDataAllIsEmpty()
{
    LegacyKit kit;
    L* p = kit.show();
    QCOMPARE(p->lapNumText()->text(), QString());
    QCOMPARE(p->lapTimeText()->text(), QString());
    for (int lap = 1; lap <= p->rowCount(); ++lap)
        for (int c = 0; c < L::kCells; ++c) {
            QVERIFY(!p->lapRow(lap)->cells[size_t(c)]->isVisible());
            QCOMPARE(p->lapRow(lap)->cells[size_t(c)]->text(), QString());
        }
    for (int k = 1; k <= 3; ++k)
        QVERIFY(!p->bestRow(k).cells[L::LAPTIME]->isVisible());
    // Callbacks alone must not fill the page: with an invalid session both DataInit and DataUpdate
    // leave the best rows hidden and the lap number empty.
    kit.t.sessionState = SESSION_INVALID;
    kit.init();
    kit.update();
    QVERIFY(!p->bestRow(1).cells[L::LAPTIME]->isVisible());
    QCOMPARE(p->lapNumText()->text(), QString());
    QCOMPARE(p->rowCount(), 17); // the rows that fit above the footer on a 640-high screen
}

// Lap 1 (30, 31, 29) sets every best and is stored; lap 2 (29.5, 31.5, 29.5) is slower but
// has the best sector 1, so the theoretical best drops to 89.5.
void TestTimingPageLegacy::scriptedSessionGivesLinesBestsAndGaps()
{
    LegacyKit kit;
    L* p = kit.show();
    kit.init();
    for (int k = 1; k <= 3; ++k)
        QVERIFY(p->bestRow(k).cells[L::LAPTIME]->isVisible());
    kit.lap(30, 31, 29);
    QCOMPARE(p->lapNumText()->text(), QStringLiteral("2"));
    QCOMPARE(p->lapTimeText()->text(), QStringLiteral("0.500"));
    QCOMPARE(kit.text(1, L::LAPNUM), QStringLiteral("1"));
    QCOMPARE(kit.text(1, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.colour(1, L::LAPTIME), purple());
    QCOMPARE(kit.colour(1, L::LAPNUM), purple());
    QCOMPARE(kit.text(1, L::S1TIME), QStringLiteral("30.000"));
    QCOMPARE(kit.colour(1, L::S1TIME), purple());
    QCOMPARE(kit.text(1, L::S3TIME), QStringLiteral("29.000"));
    QCOMPARE(kit.text(1, L::LAPGAP), QString()); // lap 1 has no reference in mode 0
    QCOMPARE(kit.best(L::PB_Session, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.bestColour(L::PB_Session, L::LAPTIME), white());
    QCOMPARE(kit.best(L::PB_Theoretical, L::S2TIME), QStringLiteral("31.000"));
    QCOMPARE(kit.bestColour(L::PB_Theoretical, L::LAPTIME), purple());
    QCOMPARE(kit.best(L::PB_Personal, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.bestColour(L::PB_Personal, L::LAPTIME), green());
    QCOMPARE(kit.config.getPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3")),
             (PersonalBestRecord{90, 30, 31, 29}));
    QCOMPARE(kit.best(L::PB_Session, L::S1GAP), QStringLiteral("0.000"));
    QCOMPARE(kit.bestColour(L::PB_Session, L::S1GAP), green());

    // This lap is 90.5 s against 90 for lap 1, hence +0.500 in red, while sector 1 is 29.5 against
    // 30, hence -0.500 in green. Taking the best sector 1 also recolours the earlier row: lap 1's
    // sector 1 goes from purple to yellow.
    kit.lap(29.5, 31.5, 29.5);
    QCOMPARE(kit.text(2, L::LAPTIME), QStringLiteral("1:30.500"));
    QCOMPARE(kit.colour(2, L::LAPTIME), white());
    QCOMPARE(kit.colour(1, L::LAPTIME), purple());
    QCOMPARE(kit.text(2, L::LAPGAP), QStringLiteral("+0.500"));
    QCOMPARE(kit.colour(2, L::LAPGAP), red());
    QCOMPARE(kit.text(2, L::S1GAP), QStringLiteral("-0.500"));
    QCOMPARE(kit.colour(2, L::S1GAP), green());
    QCOMPARE(kit.colour(2, L::S1TIME), purple());
    QCOMPARE(kit.colour(1, L::S1TIME), yellow());
    QCOMPARE(kit.colour(2, L::S2TIME), yellow());
    QCOMPARE(kit.best(L::PB_Session, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.best(L::PB_Theoretical, L::LAPTIME), QStringLiteral("1:29.500"));
    QCOMPARE(kit.best(L::PB_Theoretical, L::S1TIME), QStringLiteral("29.500"));
    // The personal best keeps its own sector 1 of 30, which is now 0.5 behind the fastest sector 1
    // of 29.5.
    QCOMPARE(kit.best(L::PB_Personal, L::S1GAP), QStringLiteral("+0.500"));
    QCOMPARE(kit.bestColour(L::PB_Personal, L::S1GAP), red());
    QCOMPARE(kit.config.getPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3")).laptime, 90.0);

    // An invalid lap: every cell red, its gap dark red, no best.
    kit.t.invalid = true;
    // The sectors add up to 87 s, which would beat every best so far. That the session best and
    // the stored record stay at 90 therefore shows that the invalid flag, not the time, kept the
    // lap out.
    kit.lap(29, 30, 28);
    QCOMPARE(kit.colour(3, L::LAPNUM), red());
    QCOMPARE(kit.colour(3, L::S1TIME), red());
    QCOMPARE(kit.colour(3, L::LAPGAP), darkRed());
    QCOMPARE(kit.best(L::PB_Session, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.config.getPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3")).laptime, 90.0);
}

// A lap time of -1 turns the row red although the record's invalid flag was never set. The gap
// stays empty, and neither the session best nor the stored record is touched.
void TestTimingPageLegacy::lapWithoutATimeIsInvalidAndNeverABest()
{
    LegacyKit kit;
    kit.show();
    kit.init();
    kit.lap(30, 31, 29, -1);
    QCOMPARE(kit.text(1, L::LAPTIME), QStringLiteral("-:--:---"));
    QCOMPARE(kit.colour(1, L::LAPTIME), red());
    QCOMPARE(kit.text(1, L::LAPGAP), QString());
    QCOMPARE(kit.best(L::PB_Session, L::LAPTIME), QString());
    // A lap time of 0 is what getPB() gives here with nothing stored for this track and car.
    QCOMPARE(kit.config.getPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3")).laptime, 0.0);
    // A lap of 0 (no time from the game) is no best lap either.
    kit.lap(30, 31, 29, 0);
    // White and not purple: 0 is lower than any real lap time, so a bare "less than the best"
    // comparison would have taken it as the fastest lap.
    QCOMPARE(kit.colour(2, L::LAPTIME), white());
}

// Both laps take 90 s but with different sectors, which shows whose sectors are kept. The personal
// best accepts an equal time and is stored again with 30.5, 30.5, 29; the session best needs a
// strictly faster lap and keeps 30 for sector 1.
void TestTimingPageLegacy::equalPersonalBestIsTakenAgainButNotTheSessionBest()
{
    LegacyKit kit;
    kit.show();
    kit.init();
    kit.lap(30, 31, 29);
    kit.page()->bestRow(L::PB_Personal).cells[L::LAPTIME]->setFillColor(white()); // to see it turn green again
    kit.lap(30.5, 30.5, 29); // 90 again, other sectors
    QCOMPARE(kit.bestColour(L::PB_Personal, L::LAPTIME), green());
    QCOMPARE(kit.best(L::PB_Personal, L::S1TIME), QStringLiteral("30.500"));
    QCOMPARE(kit.best(L::PB_Session, L::S1TIME), QStringLiteral("30.000"));
    QCOMPARE(kit.colour(2, L::LAPTIME), white()); // the first keeps purple
    QCOMPARE(kit.config.getPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3")),
             (PersonalBestRecord{90, 30.5, 30.5, 29}));
}

void TestTimingPageLegacy::storedPersonalBestLoadsOncePerSession()
{
    LegacyKit kit(2);
    QVERIFY(kit.config.setPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3"), 88, 29, 30, 29.5));
    L* p = kit.show();
    kit.init();
    QCOMPARE(kit.best(L::PB_Personal, L::LAPTIME), QStringLiteral("1:28.000"));
    QCOMPARE(kit.best(L::PB_Theoretical, L::LAPTIME), QStringLiteral("1:28.000")); // the stored lap, not 88.5
    QCOMPARE(kit.best(L::PB_Theoretical, L::S3TIME), QStringLiteral("29.500"));
    // Changes the store behind the page's back. If DataInit read it again within the session, the
    // row would jump from 1:28.000 to 1:20.000.
    QVERIFY(kit.config.setPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3"), 80, 25, 25, 30));
    kit.init(); // once per session
    QCOMPARE(kit.best(L::PB_Personal, L::LAPTIME), QStringLiteral("1:28.000"));
    kit.lap(30, 31, 29);
    QCOMPARE(kit.text(1, L::LAPGAP), QStringLiteral("+2.000")); // against the personal best
    // A new session loads again; the best rows keep their texts until then.
    kit.t.sessionState = SESSION_QUALIFY;
    // A changed session state in an ordinary update is enough to clear the lap rows. The best rows
    // wait for the next DataInit.
    kit.update();
    QCOMPARE(kit.best(L::PB_Session, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.text(1, L::LAPTIME), QString());
    kit.init();
    // The 90 s lap did not beat the loaded 88, so nothing overwrote the 80 stored earlier, and the
    // new session picks that up.
    QCOMPARE(kit.best(L::PB_Personal, L::LAPTIME), QStringLiteral("1:20.000"));
    (void)p;
}

void TestTimingPageLegacy::gapModesPickTheirReference_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("lapGap");
    QTest::addColumn<QString>("s1Gap");
    QTest::addColumn<QString>("afterSwitch"); // lap 2's gap in mode (mode + 2) % 4
    // Stored PB 89 (29, 31, 29); lap 1 (30, 31, 29) = 90; lap 2 (29.5, 30, 29.8) = 89.3,
    // which is the new session best, and its sector 2 takes the theoretical best to 88.
    QTest::newRow("previous lap") << 0 << "-0.700" << "-0.500" << "+0.300";
    // Lap 2 is itself the session best, so it is compared with its own times and both gaps are
    // zero. After the switch to mode 3 the gap is 89.3 - 88 = +1.300.
    QTest::newRow("session best") << 1 << "0.000" << "0.000" << "+1.300";
    QTest::newRow("personal best") << 2 << "+0.300" << "+0.500" << "-0.700";
    // The theoretical best of 88 is sector 1 and 3 of the stored lap (29 and 29) plus lap 2's
    // sector 2 (30). Lap 2's sector 1 is thus 29.5 - 29 = +0.500 behind.
    QTest::newRow("theoretical best") << 3 << "+1.300" << "+0.500" << "0.000";
}

void TestTimingPageLegacy::gapModesPickTheirReference()
{
    QFETCH(int, mode);
    LegacyKit kit(mode);
    QVERIFY(kit.config.setPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3"), 89, 29, 31, 29));
    L* p = kit.show();
    QCOMPARE(p->gapMode(), mode);
    kit.init();
    kit.lap(30, 31, 29);
    kit.lap(29.5, 30, 29.8);
    QTEST(kit.text(2, L::LAPGAP), "lapGap");
    QTEST(kit.text(2, L::S1GAP), "s1Gap");

    // Another reference chosen in the options: every gap follows.
    kit.config.setValue(QStringLiteral("ShowGapRelativeTo"), (mode + 2) % 4);
    // Closing the options overlay is what makes the page read the setting again and rewrite the
    // gaps of laps already finished; no new telemetry is sent in between.
    p->overlayEnded({});
    QCOMPARE(p->gapMode(), (mode + 2) % 4);
    QFETCH(QString, afterSwitch);
    QCOMPARE(kit.text(2, L::LAPGAP), afterSwitch);
    // A mode outside 0 to 3 is logged, and the gaps already shown stay as they were.
    kit.config.setValue(QStringLiteral("ShowGapRelativeTo"), 7);
    LogCapture logs;
    p->overlayEnded({});
    QVERIFY(logs.has("unknown gap calculation mode!"));
    QCOMPARE(kit.text(2, L::LAPGAP), afterSwitch);
}

// With an event of one lap, the data that closes lap 1 carries lap number 2. Lap 2 must get no
// visible row, yet lap 1 still has to receive its time and count as the session best.
void TestTimingPageLegacy::lapBeyondTheEventStillClosesThePrevious()
{
    LegacyKit kit;
    kit.t.numLaps = 1;
    kit.show();
    kit.init();
    kit.lap(30, 31, 29); // data of lap 2, past a one-lap event
    QVERIFY(!kit.page()->lapRow(2)->cells[L::LAPNUM]->isVisible());
    QCOMPARE(kit.text(1, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(kit.best(L::PB_Session, L::LAPTIME), QStringLiteral("1:30.000"));
}

// On a 640-high screen 17 rows fit above the footer: lap 18 is the first to scroll, by one
// row in 500 ms, then one row a lap. A new session keeps the offset.
void TestTimingPageLegacy::newRowsScrollTheList()
{
    LegacyKit kit;
    L* p = kit.show();
    kit.init();
    // Sixteen finished laps leave lap 17 running, which fills the last row that fits. The list has
    // no scroll range yet, so the drag below would move it by -100 if it were not held at 0.
    for (int lap = 1; lap <= 16; ++lap)
        kit.lap(30, 31, 29);
    QCOMPARE(p->rowCount(), 17);
    QCOMPARE(p->lapLayer()->y(), 0.0);
    // A drag cannot move the list yet.
    QVERIFY(p->runtimeTouchHandler({"began", 100, 300, 100, 300, 1}));
    QVERIFY(p->runtimeTouchHandler({"moved", 100, 200, 100, 300, 1}));
    QCOMPARE(p->lapLayer()->y(), 0.0);
    QVERIFY(p->runtimeTouchHandler({"ended", 100, 200, 100, 300, 1}));

    kit.lap(30, 31, 29); // lap 18 begins
    QCOMPARE(p->rowCount(), 18);
    QCOMPARE(p->yScrollMin(), -26.0);
    kit.time.advance(250);
    // Halfway through the 500 ms the layer must be strictly between its old and new offset, which
    // tells a gradual scroll from a jump.
    QVERIFY(p->lapLayer()->y() < 0 && p->lapLayer()->y() > -26);
    kit.time.advance(350);
    QCOMPARE(p->lapLayer()->y(), -26.0);
    kit.lap(30, 31, 29);
    kit.time.advance(600);
    QCOMPARE(p->lapLayer()->y(), -52.0);
    // The newest lap's row stands just above the footer.
    const double rowBottom = p->lapRow(19)->cells[L::LAPTIME]->mapToScene(0, 0).y() + 13;
    QVERIFY(rowBottom <= 640 - L::kBandHeight + 1);

    // Dragged down and back, held between the limits.
    QVERIFY(p->runtimeTouchHandler({"began", 100, 300, 100, 300, 2}));
    // The finger is 30 below its starting point, so the offset goes from -52 to -22. The next two
    // moves would give +148 and -352 and are held at 0 and -52.
    QVERIFY(p->runtimeTouchHandler({"moved", 100, 330, 100, 300, 2}));
    QCOMPARE(p->lapLayer()->y(), -22.0);
    QVERIFY(p->runtimeTouchHandler({"moved", 100, 500, 100, 300, 2}));
    QCOMPARE(p->lapLayer()->y(), 0.0);
    QVERIFY(p->runtimeTouchHandler({"moved", 100, 0, 100, 300, 2}));
    QCOMPARE(p->lapLayer()->y(), -52.0);
    QVERIFY(p->runtimeTouchHandler({"ended", 100, 0, 100, 300, 2}));

    kit.t.sessionState = SESSION_QUALIFY;
    kit.t.lap = 1;
    kit.update();
    QCOMPARE(p->lapLayer()->y(), -52.0);
    QCOMPARE(p->yScrollMin(), -52.0);
    QCOMPARE(p->rowCount(), 19);
}

void TestTimingPageLegacy::hostileLapNumbersAreRefused_data()
{
    QTest::addColumn<double>("lap");
    QTest::newRow("2e9") << 2e9;
    QTest::newRow("1e308") << 1e308;
    // Every ordered comparison with NaN is false, so a test written only as "greater than the
    // maximum" would let this value through.
    QTest::newRow("NaN") << std::nan("");
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("just above the bound") << double(L::kMaxLap + 1);
}

// A lap number from a datagram used to make that many rows.
void TestTimingPageLegacy::hostileLapNumbersAreRefused()
{
    QFETCH(double, lap);
    LegacyKit kit;
    L* p = kit.show();
    kit.init();
    kit.lap(30, 31, 29);
    kit.t.lap = lap;
    // An 88 s lap time arrives along with the refused lap number. It would become the session best
    // if the page closed a lap on this data, but the best must stay at 1:30.000.
    kit.t.lastLap = 88;
    kit.update();
    kit.t.sector = 2;
    kit.t.curS1 = 20;
    kit.update();
    QCOMPARE(p->rowCount(), 17);
    QCOMPARE(p->yScrollMin(), 0.0);
    QCOMPARE(kit.best(L::PB_Session, L::LAPTIME), QStringLiteral("1:30.000"));
    QCOMPARE(p->lapNumText()->text(), QStringLiteral("--"));
    // The game goes on normally afterwards.
    kit.t.lap = 3;
    kit.update();
    QCOMPARE(kit.text(2, L::LAPTIME), QStringLiteral("1:28.000"));
}

void TestTimingPageLegacy::cogOpensTheOptionsAndATapTurnsThePage()
{
    LegacyKit kit;
    L* p = kit.show();
    const QPointF cog = kit.onStage(p->cog());
    // The overlay opens on "began", before the finger lifts. The "ended" that follows, after the
    // overlay is hidden, must not count as a tap that turns the page.
    QVERIFY(kit.input.touch("began", cog));
    QCOMPARE(kit.overlaysOpened.size(), 1);
    QCOMPARE(kit.overlaysOpened[0].value(QStringLiteral("page")).toInt(), PAGE_TIMING);
    kit.scenes.hideOverlay();
    QVERIFY(kit.input.touch("ended", cog));
    kit.time.advance(300);
    QCOMPARE(kit.scenes.currentName(), QString::fromLatin1(L::SCENE_NAME));

    // A drag elsewhere stays; a tap moves on.
    kit.input.touch("began", {400, 300});
    // Moving 40 units makes this a drag, so lifting the finger leaves the page in place, unlike
    // the tap after it.
    kit.input.touch("moved", {400, 340});
    kit.input.touch("ended", {400, 340});
    kit.time.advance(300);
    QCOMPARE(kit.scenes.currentName(), QString::fromLatin1(L::SCENE_NAME));
    kit.input.touch("began", {400, 300});
    kit.input.touch("ended", {400, 300});
    kit.time.advance(300);
    QVERIFY(kit.scenes.currentName() != QString::fromLatin1(L::SCENE_NAME));
    // Hidden: the cog no longer listens.
    QVERIFY(!kit.input.hasTouchListener(p->cog()));
}

// Three-digit laps, sector times near ten minutes, running times near an hour and gaps near
// the 60 s limit on both sides.
void TestTimingPageLegacy::worstCaseTextsStayApart()
{
    LegacyKit kit(0);
    L* p = kit.show();
    kit.init();
    kit.t.lap = 995;
    kit.lap(599.999, 599.999, 599.999);
    // Three sectors of 559.001 give 1677.003 s, or 27:57.003. Placed between two laps with sectors
    // near 600 s, it makes the sector gaps about 41 s in both directions.
    kit.lap(559.001, 559.001, 559.001);
    kit.lap(599.998, 599.998, 599.998);
    kit.t.sector = 3;
    kit.t.curS1 = 588.888;
    kit.t.curS2 = 588.888;
    kit.t.curTime = 3599.999;
    kit.update();
    QCOMPARE(kit.text(996, L::LAPTIME), QStringLiteral("27:57.003"));
    QCOMPARE(kit.text(997, L::S1GAP), QStringLiteral("+40.997"));
    QCOMPARE(kit.text(996, L::S2GAP), QStringLiteral("-40.998"));
    QCOMPARE(p->lapTimeText()->text(), QStringLiteral("59:59.999"));
    kit.time.advance(600); // the list scrolled to the newest lap
    // Makes sure there is something to compare: an empty or hidden view would have no overlaps and
    // pass. The picture is written before the final check, so it is there when that check fails.
    QVERIFY(plat::visibleTexts(kit.page()->view()).size() > 40);
    const QStringList problems = plat::findTextOverlaps(kit.page()->view());
    plat::writeTestPng(plat::renderStage(kit.stage, QSize(1920, 1280)), QStringLiteral("timingPageLegacy_worstCase"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestTimingPageLegacy::rendersAfterAFewLaps()
{
    LegacyKit kit;
    QVERIFY(kit.config.setPB(QStringLiteral("Hollow Ridge_GP"), QStringLiteral("Kestrel GT3"), 91.2, 30.4, 31.1, 29.7));
    L* p = kit.show();
    kit.init();
    kit.lap(31.2, 31.9, 30.1);
    // This lap totals 91.0 s and beats the stored 91.2, which is why the personal-best row is
    // expected in green below.
    kit.lap(30.4, 31.0, 29.6);
    kit.t.invalid = true;
    kit.lap(30.9, 30.8, 29.9);
    kit.lap(30.2, 31.3, 29.8);
    kit.t.sector = 2;
    kit.t.curS1 = 30.6;
    kit.t.curS2 = 0;
    kit.t.curTime = 45.3;
    kit.update();
    const QImage img = plat::renderStage(kit.stage, QSize(1920, 1280));
    plat::writeTestPng(img, QStringLiteral("timingPageLegacy_laps"));

    // Lap 2 is the fastest: its time cell is purple; the personal-best row green.
    auto hasColour = [&](const plat::Text* cell, QColor want) {
        const QPointF c = cell->mapToScene(-cell->width() / 2, 0) * 2;
        for (int dx = -60; dx <= 60; ++dx)
            for (int dy = -8; dy <= 8; ++dy) {
                const QColor px = img.pixelColor(int(c.x()) + dx, int(c.y()) + dy);
                if (std::abs(px.red() - want.red()) + std::abs(px.green() - want.green())
                        + std::abs(px.blue() - want.blue()) < 40)
                    return true;
            }
        return false;
    };
    QCOMPARE(kit.colour(2, L::LAPTIME), purple());
    QVERIFY(hasColour(p->lapRow(2)->cells[L::LAPTIME], purple()));
    QVERIFY(hasColour(p->bestRow(L::PB_Personal).cells[L::LAPTIME], green()));
    // Lap 3 has the fastest sector 2 of all, 30.8, but the lap is invalid, so the cell must be
    // drawn red and not as a best.
    QVERIFY(hasColour(p->lapRow(3)->cells[L::S2TIME], red()));
    QVERIFY(!hasColour(p->lapRow(1)->cells[L::LAPTIME], purple()));
}

QTEST_MAIN(TestTimingPageLegacy)
#include "test_timingPageLegacy.moc"
