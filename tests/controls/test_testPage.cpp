// The developer test scene: its tables, its data callback, its touch rule, its phases and
// the frame counter.
#include "TextTestKit.h"
#include "RenderShot.h"
#include "controls/UIControl_StatsTable.h"
#include "controls/testPage.h"
#include "platform/Overlap.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/Transitions.h"
#include "telemetry/TelemetryRecord.h"

namespace {

// A scene manager on a stage, with hooks that write what the scene asks for.
struct SceneKit : TextTestKit {
    // Member order matters: scenes is built from the stage's root and from transitions, so both
    // must come first.
    plat::Stage stage{time, QSize(960, 640)};
    plat::Transitions transitions{time, time};
    plat::SceneManager scenes{stage.root(), transitions};
    QStringList calls;
    plat::TouchListener touchHook;
    // Set by addCallback and null again after removeCallback. update() follows it without a check,
    // so it may be called only while the page is registered.
    testPage* registered = nullptr;
    TelemetryRecord record;

    SceneKit()
    {
        shell.stage = &stage;
        initTelemetry(record);
    }

    // The hooks capture this kit, so it must stay where it is for as long as the scene can call
    // them.
    testPageHooks hooks()
    {
        testPageHooks h;
        h.loadHub = [this] { calls << QStringLiteral("loadHub"); };
        h.addCallback = [this](testPage& p) {
            calls << QStringLiteral("addCallback");
            registered = &p;
        };
        h.removeCallback = [this](testPage&) {
            calls << QStringLiteral("removeCallback");
            registered = nullptr;
        };
        h.setRuntimeTouchCallback = [this](plat::TouchListener l) {
            calls << (l ? QStringLiteral("setTouch") : QStringLiteral("clearTouch"));
            touchHook = std::move(l);
        };
        return h;
    }

    testPage* open()
    {
        openDeveloperTestScene(shell, scenes, hooks());
        return static_cast<testPage*>(scenes.scene(QString::fromLatin1(testPage::NAME)));
    }

    // What the hub does for each datagram.
    void update() { registered->onDataCallback(QStringLiteral("DataUpdate"), &record); }
};

// Rows and columns count from 1. In the tyre table the columns are corner, current, minimum and
// maximum; in the statistics table, label and value.
QString cell(UIControl_StatsTable* t, int row, int col) { return t->field(row, col)->text(); }

} // namespace

class TestTestPage : public QObject {
    Q_OBJECT
private slots:
    void switchOnShowsTheTables();
    void phasesUseTheHubAndTheShell();
    void tyreMinimaAndMaximaPerCorner();
    void gearChangesSkipNeutral_data();
    void gearChangesSkipNeutral();
    void fullThrottleShareOfTheLastLap();
    void statisticsRows();
    void onlyDataUpdateChangesTheTables();
    void touchRule_data();
    void touchRule();
    void frameCounter();
    void rendersTheScene();
    void worstCaseTextsNeitherCollideNorLeaveTheScreen_data();
    void worstCaseTextsNeitherCollideNorLeaveTheScreen();
};

void TestTestPage::switchOnShowsTheTables()
{
    SceneKit kit;
    testPage* page = kit.open();
    QVERIFY(page);
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("testPage"));
    QVERIFY(page->view()->isVisible());
    UIControl_StatsTable* tyres = page->tyreTable();
    UIControl_StatsTable* stats = page->statsTable();
    QVERIFY(tyres && stats);
    QVERIFY(tyres->isVisible() && stats->isVisible());
    // Nudged down from (-310, -250) and (320, -200) to keep clear of the frame counter and the
    // screen's top edge.
    QCOMPARE(tyres->pos(), QPointF(-310, -222));
    QCOMPARE(stats->pos(), QPointF(320, -180));
    QCOMPARE(tyres->title()->text(), QStringLiteral("Tyre Temperatures"));
    QCOMPARE(stats->title()->text(), QStringLiteral("Statistics"));
    QCOMPARE(tyres->columnCount(), 4);
    QCOMPARE(stats->columnCount(), 2);
    QCOMPARE(tyres->titleSize(), 18);
    QCOMPARE(stats->titleSize(), 24);
    // The placeholders until the first update.
    QCOMPARE(tyres->rowCount(), 4);
    QCOMPARE((QStringList{cell(tyres, 2, 1), cell(tyres, 2, 2), cell(tyres, 2, 3), cell(tyres, 2, 4)}),
             (QStringList{"Front Right", "32", "87", "111"}));
    QCOMPARE(stats->rowCount(), 8);
    // This label turns into "Odometer (kms)" with the first update, so another test uses the old
    // wording as proof that no update got through.
    QCOMPARE(cell(stats, 4, 1), QStringLiteral("Distance (kms)"));
    QCOMPARE(cell(stats, 8, 1), QStringLiteral("Lap % at Full Throttle"));
    QCOMPARE(cell(stats, 8, 2), QStringLiteral("0"));
    QCOMPARE(tyres->heading(3)->text(), QStringLiteral("Min"));
    QCOMPARE(tyres->field(1, 4)->fillColor(), plat::rgba(1, 0, 0));
    QCOMPARE(stats->field(1, 2)->fillColor(), plat::rgba(0, 1, 0));
}

void TestTestPage::phasesUseTheHubAndTheShell()
{
    SceneKit kit;
    // Set before opening, because the page places its view as it opens: x is -20 + 500 = 480 and y
    // is 0 + 320 = 320. With a left edge of zero, a page that ignored STAGE_LEFT would pass.
    kit.shell.STAGE_LEFT = -20;
    kit.shell.HALF_WIDTH = 500;
    kit.shell.STAGE_TOP = 0;
    kit.shell.HALF_HEIGHT = 320;
    testPage* page = kit.open();
    // The calls are compared as an ordered list, so the hub must be loaded before the page
    // registers with it, and a swapped step fails.
    QCOMPARE(kit.calls, (QStringList{"loadHub", "setTouch", "addCallback"}));
    QCOMPARE(page->view()->pos(), QPointF(480, 320));
    QCOMPARE(kit.registered, page);

    kit.calls.clear();
    // Removal runs both the hide and the destroy phase, so removeCallback has to tolerate a page
    // that has already been taken off the hub.
    kit.scenes.remove(QString::fromLatin1(testPage::NAME));
    // Will-hide clears the hook and removes the callback; destroy removes it once more.
    QCOMPARE(kit.calls, (QStringList{"clearTouch", "removeCallback", "removeCallback"}));
    QVERIFY(!kit.touchHook);
}

void TestTestPage::tyreMinimaAndMaximaPerCorner()
{
    SceneKit kit;
    testPage* page = kit.open();
    // Each corner gets its own temperature, so mixed-up rows show. The first reading sets current,
    // minimum and maximum together; starting from the placeholders instead would leave 87 as the
    // front right minimum where 90 is due.
    kit.record.flTemp = 80;
    kit.record.frTemp = 90;
    kit.record.rlTemp = 70;
    kit.record.rrTemp = 75;
    kit.update();
    UIControl_StatsTable* t = page->tyreTable();
    QCOMPARE((QStringList{cell(t, 1, 1), cell(t, 1, 2), cell(t, 1, 3), cell(t, 1, 4)}),
             (QStringList{"Front Left", "80", "80", "80"}));
    QCOMPARE(cell(t, 2, 3), QStringLiteral("90"));
    // One corner rises and one falls, to move one bound each: front left goes from 80 to 95.5, so
    // only its maximum follows, and front right from 90 to 85, so only its minimum does.
    kit.record.flTemp = 95.5;
    kit.record.frTemp = 85;
    kit.update();
    QCOMPARE((QStringList{cell(t, 1, 2), cell(t, 1, 3), cell(t, 1, 4)}), (QStringList{"95.5", "80", "95.5"}));
    QCOMPARE((QStringList{cell(t, 2, 2), cell(t, 2, 3), cell(t, 2, 4)}), (QStringList{"85", "85", "90"}));
    QCOMPARE((QStringList{cell(t, 4, 1), cell(t, 4, 3), cell(t, 4, 4)}), (QStringList{"Rear Right", "75", "75"}));
}

void TestTestPage::gearChangesSkipNeutral_data()
{
    QTest::addColumn<QList<int>>("gears");
    QTest::addColumn<QString>("changes");
    // The first gear counts as a change too: 1, 2 and 3 make three, and the repeated 2 adds
    // nothing.
    QTest::newRow("1 2 2 3") << QList<int>{1, 2, 2, 3} << "3";
    // Neutral is not remembered as a gear, so after 3, 0 the next 3 is compared with the earlier 3
    // and the count stays at three.
    QTest::newRow("then 3 0 3") << QList<int>{1, 2, 2, 3, 3, 0, 3} << "3";
    QTest::newRow("then 4") << QList<int>{1, 2, 2, 3, 3, 0, 3, 4} << "4";
    QTest::newRow("neutral only") << QList<int>{0, 0} << "0";
    // -1 counts, 0 is passed over, and 1 differs from -1, which makes two.
    QTest::newRow("reverse counts") << QList<int>{-1, 0, 1} << "2";
}

void TestTestPage::gearChangesSkipNeutral()
{
    QFETCH(QList<int>, gears);
    QFETCH(QString, changes);
    SceneKit kit;
    testPage* page = kit.open();
    for (const int g : gears) {
        kit.record.gear = g;
        kit.update();
    }
    QCOMPARE(cell(page->statsTable(), 3, 1), QStringLiteral("Gear Changes"));
    QCOMPARE(cell(page->statsTable(), 3, 2), changes);
}

void TestTestPage::fullThrottleShareOfTheLastLap()
{
    SceneKit kit;
    testPage* page = kit.open();
    auto share = [&] { return cell(page->statsTable(), 8, 2); };
    // Lap 1: the running share is shown.
    kit.record.lap = 1;
    for (int i = 0; i < 4; ++i) {
        kit.record.throttle = i < 1 ? 100 : 20;
        kit.update();
    }
    QCOMPARE(share(), QStringLiteral("25"));
    // Lap 2: 10 updates, 6 at 99 or more; lap 1's value stays shown meanwhile.
    kit.record.lap = 2;
    // Both 99 and 100 count as full and 98.9 does not, which puts the limit between 98.9 and 99
    // and gives 6 of 10.
    for (int i = 0; i < 10; ++i) {
        kit.record.throttle = i < 6 ? (i % 2 ? 99 : 100) : 98.9;
        kit.update();
        // The update that first carries lap 2 must not be added to lap 1, or the share would turn
        // into 2 of 5, which is 40.
        QCOMPARE(share(), QStringLiteral("25"));
    }
    kit.record.lap = 3;
    kit.record.throttle = 0;
    // The first update of lap 3 closes lap 2 and shows 6 / 10 = 60. Counting it into lap 2 would
    // give 6 / 11, which is under 55.
    kit.update();
    QCOMPARE(share(), QStringLiteral("60"));
    // Lap 3 has had no full throttle so far; its own share of 0 must not replace the 60 of the
    // last complete lap.
    kit.update();
    QCOMPARE(share(), QStringLiteral("60"));
}

void TestTestPage::statisticsRows()
{
    SceneKit kit;
    testPage* page = kit.open();
    // The peak comes in the middle, so a table showing the first or the latest speed instead of
    // the highest would fail. RPM is the opposite case: it shows the latest, 180 * 30 = 5400.
    for (const double speed : {120.0, 251.0, 180.0}) {
        kit.record.speed = speed;
        kit.record.torque = speed == 251 ? 312.7 : 100;
        kit.record.rpm = speed * 30;
        kit.record.odometerKM = 1234.56;
        kit.update();
    }
    UIControl_StatsTable* t = page->statsTable();
    QStringList rows;
    for (int r = 1; r <= t->rowCount(); ++r)
        rows << cell(t, r, 1) + QLatin1Char('=') + cell(t, r, 2);
    // Torque is cut, not rounded, from 312.7 to 312, while the odometer is rounded to one decimal,
    // 1234.56 to 1234.6. Peak HP stays 0 although torque and revs arrive, so it is not worked out
    // from them.
    QCOMPARE(rows, (QStringList{"Top Speed=251", "Fuel Consumption=0", "Gear Changes=0", "Odometer (kms)=1234.6",
                                "Peak HP=0", "Peak Torque=312", "RPM=5400", "Lap % at Full Throttle=0"}));
}

void TestTestPage::onlyDataUpdateChangesTheTables()
{
    SceneKit kit;
    testPage* page = kit.open();
    kit.record.flTemp = 99;
    kit.record.raceState = RACESTATE_RACING;
    kit.record.sessionState = SESSION_RACE;
    // DataInit takes the race and session state out of the record but must leave the tables alone,
    // although flTemp is already 99.
    page->onDataCallback(QStringLiteral("DataInit"), &kit.record);
    QCOMPARE(page->lastRaceState(), double(RACESTATE_RACING));
    QCOMPARE(page->lastSessionState(), double(SESSION_RACE));
    page->onDataCallback(QStringLiteral("WaitingTelemetry"), nullptr);
    page->onDataCallback(QStringLiteral("startUDPListener"), nullptr);
    // Even the event that fills the tables can come without a record, and then has to be ignored
    // rather than followed into a null pointer.
    page->onDataCallback(QStringLiteral("DataUpdate"), nullptr);
    QCOMPARE(cell(page->tyreTable(), 1, 2), QStringLiteral("32"));
    QCOMPARE(cell(page->statsTable(), 4, 1), QStringLiteral("Distance (kms)"));
}

void TestTestPage::touchRule_data()
{
    // Touches as "id:phase", and what the scene answers (1 keeps, 0 passes on to the shell).
    QTest::addColumn<QStringList>("touches");
    QTest::addColumn<QString>("kept");
    // The digits match the touches one by one: the start and the move are kept, and the end gets 0
    // so that the shell sees it.
    QTest::newRow("a tap's end goes on") << QStringList{"0:began", "0:moved", "0:ended"} << "110";
    QTest::newRow("a cancelled tap is kept") << QStringList{"0:began", "0:cancelled"} << "11";
    // Once a second finger is down, neither finger's end is passed on, so a two-finger gesture
    // does not count as a tap.
    QTest::newRow("a second finger stops the following")
        << QStringList{"1:began", "2:began", "1:ended", "2:ended"} << "1111";
    QTest::newRow("following starts again after")
        << QStringList{"1:began", "2:began", "1:ended", "2:ended", "3:began", "3:ended"} << "111110";
    QTest::newRow("an end never begun is kept") << QStringList{"4:ended"} << "1";
}

void TestTestPage::touchRule()
{
    QFETCH(QStringList, touches);
    QFETCH(QString, kept);
    SceneKit kit;
    kit.open();
    QVERIFY(kit.touchHook);
    QString got;
    for (const QString& t : touches) {
        plat::TouchEvent e;
        e.id = t.section(QLatin1Char(':'), 0, 0).toInt();
        e.phase = t.section(QLatin1Char(':'), 1);
        got += kit.touchHook(e) ? QLatin1Char('1') : QLatin1Char('0');
    }
    QCOMPARE(got, kept);
}

void TestTestPage::frameCounter()
{
    SceneKit kit;
    kit.open();
    auto* counter = kit.stage.root()->findChild<testPageFrameCounter*>();
    QVERIFY(!counter); // not a QObject child: look among the items
    for (QGraphicsItem* i : kit.stage.root()->childItems())
        if (auto* c = dynamic_cast<testPageFrameCounter*>(i))
            counter = c;
    QVERIFY(counter);
    QVERIFY(counter->zValue() > 1e9);
    plat::Text* text = counter->text();
    QCOMPARE(text->text(), QStringLiteral("FPS"));
    QCOMPARE(text->pos(), QPointF(260, 16));
    QCOMPARE(text->boxWidth(), 512.0);
    QCOMPARE(text->align(), plat::Align::Left);
    QCOMPARE(text->fontSize(), 24.0);

    // Nothing is counted in the first 5 s.
    kit.time.setNow(4990);
    counter->onFrame();
    QCOMPARE(text->text(), QStringLiteral("FPS"));
    // 5000 ms on: 60 frames in the first second, 30 in the next.
    for (int i = 0; i <= 60; ++i) {
        kit.time.setNow(5000 + i * 1000 / 60);
        counter->onFrame();
    }
    QCOMPARE(text->text(), QStringLiteral("FPS: 60 (Avg[1] : 60.00)"));
    // Starts at 1, since the call at 6000 closed one second and opened the next. The thirtieth
    // call comes at 7000, and the mean is (60 + 30) / 2 = 45.
    for (int i = 1; i <= 30; ++i) {
        kit.time.setNow(6000 + i * 1000 / 30);
        counter->onFrame();
    }
    QCOMPARE(text->text(), QStringLiteral("FPS: 30 (Avg[2] : 45.00)"));
    // After 60 samples the mean starts over.
    for (int s = 3; s <= 61; ++s) {
        kit.time.setNow(kit.time.nowMs() + 1000);
        counter->onFrame();
    }
    QCOMPARE(text->text(), QStringLiteral("FPS: 1 (Avg[1] : 1.00)"));
}

void TestTestPage::rendersTheScene()
{
    for (const bool bitmap : {false, true}) {
        SceneKit kit;
        if (bitmap)
            kit.bitmapFonts();
        testPage* page = kit.open();
        // In each corner the second reading is the highest and the third lies between the other
        // two, so current, minimum and maximum all differ when the picture is taken.
        const double temps[][4] = {{78, 81, 74, 76}, {92, 95.5, 85, 88}, {88, 90, 83, 84}};
        int gear = 1;
        for (const auto& t : temps) {
            kit.record.flTemp = t[0];
            kit.record.frTemp = t[1];
            kit.record.rlTemp = t[2];
            kit.record.rrTemp = t[3];
            kit.record.speed = 180 + t[0];
            kit.record.gear = gear++;
            kit.record.rpm = 7420;
            kit.record.torque = 410.6;
            kit.record.odometerKM = 12.34;
            kit.record.lap = 1;
            kit.record.throttle = 100;
            kit.update();
        }
        // Twice the stage's 960 by 640 in each direction, which is the scale of 2 given to the
        // RenderShot below.
        const QImage img = plat::renderStage(kit.stage, QSize(1920, 1280));
        QVERIFY(!img.isNull());
        plat::writeTestPng(img, bitmap ? QStringLiteral("testpage_winphone") : QStringLiteral("testpage"));
        // Both tables drawn with the latest values, each tyre column in its colour.
        const RenderShot shot{img, kit.stage.frame().rect(), 2};
        UIControl_StatsTable* tyres = page->tyreTable();
        for (int row = 1; row <= 4; ++row) {
            // Thin digits cover little of a cell, so a small share of the colour is enough; an
            // empty or wrongly coloured cell falls below it.
            QVERIFY(shot.share(tyres->field(row, 2)->sceneBoundingRect(), QColor(0, 255, 0), 70) > 0.02);
            QVERIFY(shot.share(tyres->field(row, 4)->sceneBoundingRect(), QColor(255, 0, 0), 70) > 0.02);
        }
        for (int row = 1; row <= page->statsTable()->rowCount(); ++row)
            QVERIFY(shot.share(page->statsTable()->field(row, 2)->sceneBoundingRect(), QColor(0, 255, 0), 70) > 0.02);
        QVERIFY(shot.spread(page->statsTable()->title()->sceneBoundingRect()) > 50);
    }
}

void TestTestPage::worstCaseTextsNeitherCollideNorLeaveTheScreen_data()
{
    QTest::addColumn<bool>("bitmap");
    QTest::addColumn<bool>("updated");
    QTest::newRow("placeholders") << false << false;
    QTest::newRow("big values") << false << true;
    QTest::newRow("WinPhone placeholders") << true << false;
    QTest::newRow("WinPhone big values") << true << true;
}

void TestTestPage::worstCaseTextsNeitherCollideNorLeaveTheScreen()
{
    QFETCH(bool, bitmap);
    QFETCH(bool, updated);
    SceneKit kit;
    if (bitmap)
        kit.bitmapFonts();
    testPage* page = kit.open();
    testPageFrameCounter* counter = nullptr;
    for (QGraphicsItem* i : kit.stage.root()->childItems())
        if (auto* c = dynamic_cast<testPageFrameCounter*>(i))
            counter = c;
    QVERIFY(counter);
    // The widest the counter shows: three-digit rates, a full minute of samples.
    counter->text()->setText(QStringLiteral("FPS: 999 (Avg[60] : 999.99)"));
    if (updated) {
        // Fahrenheit from a byte reaches 491; a shared-memory float keeps its fraction.
        kit.record.flTemp = 102.345678;
        kit.record.frTemp = 491;
        kit.record.rlTemp = 488;
        kit.record.rrTemp = 95.5;
        kit.record.speed = 412;
        kit.record.rpm = 19999;
        kit.record.torque = 2345.6;
        kit.record.odometerKM = 123456.7;
        kit.record.lap = 1;
        kit.record.throttle = 100;
        // Alternating 2 and 1 makes each update a gear change, twelve in all, so that row has two
        // digits as well.
        for (int g = 0; g < 12; ++g) {
            kit.record.gear = g % 2 ? 1 : 2;
            kit.update();
        }
        // A cool last update pulls the columns apart: front right then has 18 as current and
        // minimum beside a maximum of 491.
        kit.record.flTemp = 20;
        kit.record.frTemp = 18;
        kit.record.rlTemp = 19;
        kit.record.rrTemp = 21;
        kit.update();
        // All thirteen updates had full throttle. This confirms that the widest share is on screen
        // before the overlap check relies on it.
        QCOMPARE(page->statsTable()->field(8, 2)->text(), QStringLiteral("100"));
    }
    const QString name = QStringLiteral("testpage_worst_%1%2")
                             .arg(bitmap ? QStringLiteral("winphone_") : QString(),
                                  updated ? QStringLiteral("values") : QStringLiteral("placeholders"));
    plat::writeTestPng(plat::renderStage(kit.stage, QSize(1920, 1280)), name);

    plat::OverlapOptions options;
    // No text may cross a table's edge: the counter stays clear of both tables. The last row
    // of a table sits close to its bottom edge by the table's own layout, hence the small gap.
    options.borderGap = 1;
    for (UIControl_StatsTable* t : {page->tyreTable(), page->statsTable()})
        options.borders << t->background()->sceneBoundingRect();
    // The search starts at the stage's root because the counter is an item there, outside the
    // page, and would be missed if only the page were searched.
    const QStringList problems = plat::findTextOverlaps(kit.stage.root(), options);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTestPage)
#include "test_testPage.moc"
