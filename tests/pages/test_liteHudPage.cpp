// The lite HUD: scene phases, layers and layouts, the state check, the digital readouts and
// their formats, the fuel block, the lamps and boost bar, the shift lights and flash on the
// page, what a revs-only packet redraws, worst-case texts, and renders of the three layouts.
#include "LiteHudKit.h"

#include "app/config.h"
#include "controls/AnalogDial.h"
#include "controls/CarStatusCommon.h"
#include "pages/liteHudFuel.h"
#include "platform/Overlap.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <cmath>
#include <limits>

namespace {

using litehud::BackgroundFlash;

// The rev counter's LED frames: lit yellow 3, lit red 4, dark 7 and 8.
QString tachoLeds(const liteHudPage* page)
{
    // Only the lit frames count, and another frame reads as '-'. Yellow comes first, so "YR" means
    // both lit and "Y-" yellow alone.
    const int y = page->tacho()->yellowLed()->frame(), r = page->tacho()->redLed()->frame();
    return QString::fromLatin1(y == 3 ? "Y" : "-") + QString::fromLatin1(r == 4 ? "R" : "-");
}

// One digit per LED, LED 1 first. Unlit frames are 1 for LEDs 1 to 5, 2 for 6 to 9 and 3 for 10 to
// 13, giving 1111122223333. Lit LEDs show 5 in the yellow phase and 6 in the red one, whatever
// their group. Digits and LEDs line up only while frame numbers stay below 10.
QString ledFrames(const LiteHudKit& kit)
{
    QString out;
    for (int i = 1; i <= 13; ++i)
        out += QString::number(kit.sprite(QStringLiteral("shiftLight%1").arg(i))->frame());
    return out;
}

// Share of the pixels of a render, in a rectangle of stage units, near a colour.
double shareNear(const QImage& img, QRectF stageRect, QColor colour)
{
    // The corners are converted from stage units to render pixels. The loops then take every
    // second pixel in both directions, a quarter of the area, which is enough to estimate a share.
    const QRect r(LiteHudKit::px(stageRect.left(), stageRect.top()), LiteHudKit::px(stageRect.right(), stageRect.bottom()));
    int near = 0, all = 0;
    for (int y = r.top(); y < r.bottom(); y += 2)
        for (int x = r.left(); x < r.right(); x += 2) {
            const QColor c = img.pixelColor(x, y);
            ++all;
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40
                && std::abs(c.blue() - colour.blue()) < 40)
                ++near;
        }
    // A rectangle without pixels gives 0 instead of a division by zero, so a check for a minimum
    // share fails on it.
    return all ? double(near) / all : 0;
}

// Pixel of a render at a stage point, as 'n' grey carbon, 'y' yellow, 'r' red.
char backgroundAt(const QImage& img, QPoint p)
{
    // Yellow needs red and green both above twice the blue plus 40; red needs the red channel
    // alone above both others. A pixel (200, 30, 20) misses the first test, as 30 is not above 80,
    // and passes the second. A colour that fits nothing gives '?', which no caller expects, so the
    // comparison fails.
    const QColor c = img.pixelColor(p);
    if (c.red() > 2 * c.blue() + 40 && c.green() > 2 * c.blue() + 40)
        return 'y';
    if (c.red() > 2 * c.green() + 40 && c.red() > 2 * c.blue() + 40)
        return 'r';
    if (std::abs(c.red() - c.blue()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() < 120)
        return 'n';
    return '?';
}

// Collisions and exits of the digital layout's texts. The gear digit is one glyph hundreds
// of units tall, not a word in a line: beside it the other readouts need only the plain
// gap, not the word gap of a line of text.
QStringList digitalProblems(liteHudPage* page, const plat::OverlapOptions& o)
{
    const QList<plat::TextBox> texts = plat::visibleTexts(page->view());
    const plat::Text* gear = page->elementAs<plat::Text>("gear");
    // Two passes with different rules. The first keeps the full word gap but lets the gear pass
    // against each text; the second drops the side gap and checks the gear too. A readout that
    // really runs into the digit is therefore still found, by the second pass.
    plat::OverlapOptions lines = o, beside = o;
    for (const plat::TextBox& t : texts)
        lines.allowedPairs.append(qMakePair(gear, t.item));
    beside.sideGapPerHeight = 0;
    return plat::findTextOverlaps(texts, lines) + plat::findTextOverlaps(texts, beside);
}

} // namespace

// The tests usually follow one sequence: fillRace() fills the record, show() opens the page, a
// record field is changed, and update() makes the page read it. Changed options reach an open page
// through overlayEnded(). The clock moves only by kit.time.advance() or the kit's own helpers, so
// the half-second limit on the gaps and the one-second limit on the fuel block can be hit exactly.
class TestLiteHudPage : public QObject {
    Q_OBJECT
private slots:
    void listensOnlyWhileShownAndRepaintsAtShow();
    void cogOpensTheHeadUpDisplayOptions();
    void startState();
    void ledRowPlaces_data();
    void ledRowPlaces();
    void layouts_data();
    void layouts();
    void storedLayoutOpensAfterRestart();
    void sessions_data();
    void sessions();
    void boostBarLiftsTheLampsUntilTheSessionChanges();
    void lampsChangeOnlyWithTheirAid();
    void formatsAndScales_data();
    void formatsAndScales();
    void gapBlock();
    void fuelBlockOnTicks_data();
    void fuelBlockOnTicks();
    void fuelBarLeftAloneWithoutCapacity();
    void fuelBlockReadsTheUseTheRacePagePublishedInTheSameUpdate();
    void hideTyreIndicatorMovesTheFuelBlock();
    void analogueReadouts();
    void disabledOrInvalidStateChangesNothing();

    void shiftLightsAndFlagsInEveryLayout_data();
    void shiftLightsAndFlagsInEveryLayout();
    void hideShiftIndicatorStopsEveryCue();
    void noRevLimitKeepsTheLeds();
    void olivedTextsGetTheirColourBackAfterBrightnessLowered();
    void revsOnlyPacketDoesNotRedrawTheBackground_data();
    void revsOnlyPacketDoesNotRedrawTheBackground();

    void worstCaseTextsStayApartAndOnScreen_data();
    void worstCaseTextsStayApartAndOnScreen();
    void reloadLeavesNoListener();
    void rendersOfTheThreeLayouts_data();
    void rendersOfTheThreeLayouts();
};

void TestLiteHudPage::listensOnlyWhileShownAndRepaintsAtShow()
{
    LiteHudKit kit;
    kit.fillRace();
    liteHudPage* page = kit.load();
    // The list is fetched anew on each call, since showing and leaving the page change it. It is
    // held in a local so that begin() and end() belong to the same container.
    const auto registered = [&] {
        const auto owners = kit.hub.callbackOwners();
        return std::find(owners.begin(), owners.end(), page) != owners.end();
    };
    QVERIFY(!registered());
    // Set before the page is shown and with no update sent, so 222 can reach the text only through
    // the repaint at show.
    kit.record().speed = 222;
    kit.show();
    QVERIFY(registered());
    QCOMPARE(kit.textOf("speed"), QStringLiteral("222")); // the repaint at will-show
    QVERIFY(page->sceneVisible());

    kit.nav->processSignalFunc(4); // the timing page
    QVERIFY(!registered());
    QVERIFY(!page->sceneVisible());
    kit.record().speed = 90;
    kit.update(); // a stray call while hidden
    QCOMPARE(kit.textOf("speed"), QStringLiteral("222"));
    kit.show();
    // Again no update was sent after show(): the speed missed while hidden arrives with the show
    // itself.
    QCOMPARE(kit.textOf("speed"), QStringLiteral("90"));
}

void TestLiteHudPage::cogOpensTheHeadUpDisplayOptions()
{
    LiteHudKit kit;
    kit.show();
    // The cog's own origin is mapped to the scene, so the tap follows the cog if its place on the
    // stage changes.
    QVERIFY(kit.tap(kit.page()->cog()->mapToScene(0, 0)));
    QCOMPARE(kit.overlaysOpened.size(), 1);
    QCOMPARE(kit.overlaysOpened.first().value(QStringLiteral("page")).toInt(), int(PAGE_LITEHUD));
    // The options open over the page and do not replace it: the HUD is still the current scene.
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("liteHudPage"));
}

void TestLiteHudPage::startState()
{
    LiteHudKit kit;
    // Neither fillRace() nor show() is called, so what follows are the texts and frames the page
    // is created with, before telemetry has touched them.
    liteHudPage* page = kit.load();
    QCOMPARE(kit.textOf("gear"), QStringLiteral("N"));
    QCOMPARE(kit.textOf("speed"), QStringLiteral("0"));
    QCOMPARE(kit.textOf("curLap"), QStringLiteral("0.000"));
    QCOMPARE(kit.textOf("fuelText"), QStringLiteral("Fuel"));
    QCOMPARE(kit.textOf("deltaAhead"), QStringLiteral("+0.000"));
    QCOMPARE(kit.text("gear")->fillColor(), BackgroundFlash::textYellow());
    QVERIFY(!page->kersBar()->isVisible());
    const char* lamps[] = {"absGauge", "tcsGauge", "escGauge"};
    for (int l = 0; l < 3; ++l) {
        // Each lamp has its own frames. Off is 1, 3 and 5 for ABS, TCS and ESC;
        // lampsChangeOnlyWithTheirAid sees the next number, 2 and 6, for the two it switches on.
        // They stand at x = -70, 0 and 70.
        QCOMPARE(kit.sprite(lamps[l])->frame(), 1 + 2 * l);
        QCOMPARE(kit.sprite(lamps[l])->alpha(), 0.5);
        QCOMPARE(kit.sprite(lamps[l])->pos(), QPointF(-70 + 70 * l, 320 - 28));
    }
    QCOMPARE(ledFrames(kit), QStringLiteral("1111122223333"));
    QCOMPARE(page->analogueAs<plat::Text>("lapValue")->text(), QStringLiteral("200"));
    QCOMPARE(page->analogueAs<plat::Text>("laptimeValue")->text(), QStringLiteral("2:00.000"));
    QCOMPARE(page->analogueAs<plat::Text>("posValue")->text(), QStringLiteral("20"));
    QCOMPARE(kit.element("carbon")->pos(), QPointF(0, 0));
    QCOMPARE(page->cog()->pos(), QPointF(-440, 280));
    // Bottom to top: the base under both layouts, the cog over everything.
    const QList<QGraphicsItem*> layers = page->layer()->childItems();
    // Qt returns child items in stacking order, lowest first, so a smaller index means drawn
    // underneath. Comparing indices tests what covers what without rendering.
    QCOMPARE(layers.indexOf(page->baseLayer()), 0);
    QVERIFY(layers.indexOf(page->digitalLayer()) < layers.indexOf(page->analogueLayer()));
    QCOMPARE(layers.last(), page->cog());
}

void TestLiteHudPage::ledRowPlaces_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("pitch");
    QTest::newRow("3:2") << QSize(960, 640) << 72.0;
    // 16:9 gives a stage 1137.8 wide: 72 + floor(177.8 / 13).
    QTest::newRow("16:9") << QSize(1920, 1080) << 85.0;
}

void TestLiteHudPage::ledRowPlaces()
{
    QFETCH(QSize, window);
    QFETCH(double, pitch);
    LiteHudKit kit(window);
    liteHudPage* page = kit.load();
    // Half of the width beyond 960 goes to the names: 290 - 16 = 274 units on 3:2, and about 363
    // on 16:9, where the stage is 1137.8 wide.
    QCOMPARE(page->nameWidth(), 290 + (kit.shell.STAGE_WIDTH - 960) * 0.5 - 16);
    for (int i = 1; i <= 13; ++i) {
        const plat::Sprite* led = kit.sprite(QStringLiteral("shiftLight%1").arg(i));
        QCOMPARE(led->parentItem(), page->digitalLayer());
        // LED 7 sits in the middle and the row spreads evenly from it. At a pitch of 72 the ends
        // are at -432 and 432, the points the render test samples. At 85 they are at -510 and 510,
        // still inside the half width of 568.9.
        QCOMPARE(led->x(), (i - 7) * pitch);
        QCOMPARE(led->y(), -kit.shell.HALF_HEIGHT + 64);
    }
    const plat::Image* carbon = page->elementAs<plat::Image>("carbon");
    // The carbon picture counts as 960 x 640, so scale times that size must equal the stage on
    // each axis. A smaller scale would leave a bare strip at the edge.
    QCOMPARE(carbon->xScale() * 960, kit.shell.STAGE_WIDTH);
    QCOMPARE(carbon->yScale() * 640, kit.shell.STAGE_HEIGHT);
}

void TestLiteHudPage::layouts_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("digital");
    QTest::addColumn<double>("tachoX");
    QTest::addColumn<bool>("gearBox"); // the rev counter's gear box and speed digits
    QTest::addColumn<bool>("speedo");
    QTest::addColumn<bool>("dialsAndBoxes");
    // For the rows with a digital layout only the first two columns matter, because layouts()
    // returns before it reads the analogue ones.
    QTest::newRow("0 digital") << 0 << true << -10.0 << true << false << true;
    QTest::newRow("1 tachometer and dials") << 1 << false << -10.0 << true << false << true;
    QTest::newRow("2 speedometer and tachometer") << 2 << false << 182.0 << false << true << false;
    QTest::newRow("7 shows the digital layout") << 7 << true << -10.0 << true << false << true;
}

void TestLiteHudPage::layouts()
{
    QFETCH(int, stored);
    QFETCH(bool, digital);
    QFETCH(double, tachoX);
    QFETCH(bool, gearBox);
    QFETCH(bool, speedo);
    QFETCH(bool, dialsAndBoxes);
    LiteHudKit kit;
    kit.config.setValue(QStringLiteral("LiteHudLayout"), 1); // start from another layout
    liteHudPage* page = kit.show();
    kit.setLayout(stored);
    QCOMPARE(page->digitalLayer()->isVisible(), digital);
    QCOMPARE(page->analogueLayer()->isVisible(), !digital);
    QVERIFY(kit.shows(page->cog()));
    QVERIFY(kit.shows(kit.element("carbon")));
    if (digital)
        return;
    QCOMPARE(page->tacho()->x(), tachoX);
    QCOMPARE(page->tacho()->gearBox()->isVisible(), gearBox);
    QCOMPARE(page->tacho()->dial().speedDigits()->isVisible(), gearBox);
    QCOMPARE(page->speedo()->isVisible(), speedo);
    if (speedo)
        QCOMPARE(page->speedo()->x(), -202.0);
    QCOMPARE(page->oil()->isVisible(), dialsAndBoxes);
    QCOMPARE(page->water()->isVisible(), dialsAndBoxes);
    // The empty part names the box itself, so four boxes by three parts check twelve elements,
    // from "lap" to "laptimeText".
    for (const char* box : {"lap", "pos", "fuel", "laptime"})
        for (const char* part : {"", "Value", "Text"})
            QCOMPARE(page->analogueElement(QString::fromLatin1(box) + QLatin1String(part))->isVisible(), dialsAndBoxes);
}

void TestLiteHudPage::storedLayoutOpensAfterRestart()
{
    LiteHudKit kit;
    kit.show();
    kit.page()->processSignalFunc(203); // 0 -> 1
    // A new run: the settings read from the file, the page created anew.
    ConfigManager reread(kit.paths);
    // This second manager shares only the paths with the first, so the 1 it returns must have been
    // written to disk when the layout was switched, not just kept in memory.
    reread.load();
    QCOMPARE(reread.getValue(QStringLiteral("LiteHudLayout"), 0).toDouble(), 1.0);
    kit.scenes.remove(QStringLiteral("liteHudPage"));
    kit.shell.CONFIGMGR = &reread;
    liteHudPage* page = kit.show();
    QCOMPARE(page->shownLayout(), 1);
    QVERIFY(page->analogueLayer()->isVisible());
    QVERIFY(page->oil()->isVisible());
    // The page goes before the shell gets its first manager back. Both steps are needed before the
    // function ends: reread is declared after kit and so is destroyed first, and the shell would
    // be left pointing at a dead object.
    kit.scenes.remove(QStringLiteral("liteHudPage"));
    kit.shell.CONFIGMGR = &kit.config;
}

void TestLiteHudPage::sessions_data()
{
    QTest::addColumn<double>("session");
    QTest::addColumn<bool>("race");
    QTest::addColumn<QString>("label");
    QTest::newRow("practice") << double(SESSION_PRACTICE) << false << "PRAC";
    QTest::newRow("test") << double(SESSION_TEST) << false << "TEST";
    QTest::newRow("qualifying") << double(SESSION_QUALIFY) << false << "QUAL";
    QTest::newRow("time attack") << double(SESSION_TIME_ATTACK) << false << "TIME";
    QTest::newRow("formation lap") << double(SESSION_FORMATION_LAP) << false << "";
    QTest::newRow("invalid") << double(SESSION_INVALID) << false << "";
    QTest::newRow("race") << double(SESSION_RACE) << true << "";
}

// Each row comes after a race, and a race after it: the block switches both ways.
void TestLiteHudPage::sessions()
{
    QFETCH(double, session);
    QFETCH(bool, race);
    QFETCH(QString, label);
    LiteHudKit kit;
    kit.fillRace();
    kit.show();
    kit.time.advance(600);
    kit.update(); // a gap refresh fills the names
    QCOMPARE(kit.textOf("nameAhead"), QStringLiteral("Piet Jansen"));

    // Soon enough that the next update does not refresh the gaps.
    kit.record().sessionState = session;
    kit.time.advance(100);
    kit.update();
    // curLapDivA belongs to the gap block and disappears with it, while curLapDivB stays in each
    // session type of the table.
    for (const char* gapPart : {"deltaAhead", "nameAhead", "deltaBehind", "nameBehind", "curLapDivA"})
        QVERIFY2(kit.shows(gapPart) == race, gapPart);
    QVERIFY(kit.shows("curLapDivB"));
    QCOMPARE(kit.shows("session"), !race);
    if (!race)
        QCOMPARE(kit.textOf("session"), label);

    if (race)
        return;
    kit.record().sessionState = SESSION_RACE;
    // The clock has not moved since the last update, so no gap refresh is due. The block returns
    // with emptied texts instead of the names it held before the session changed; they fill again
    // at the next refresh.
    kit.update();
    QVERIFY(kit.shows("deltaBehind") && kit.shows("nameAhead") && !kit.shows("session"));
    QCOMPARE(kit.textOf("deltaBehind"), QString());
    QCOMPARE(kit.textOf("nameBehind"), QString());
}

void TestLiteHudPage::boostBarLiftsTheLampsUntilTheSessionChanges()
{
    LiteHudKit kit;
    kit.fillRace();
    liteHudPage* page = kit.show();
    // The lamps know two heights: 292 without the boost bar and 235 with it, a lift of 57 units.
    // Reading the middle lamp stands for the row.
    const auto lampY = [&] { return kit.sprite("tcsGauge")->y(); };
    kit.update();
    QVERIFY(!page->kersBar()->isVisible());
    QCOMPARE(lampY(), 320 - 28.0);

    kit.record().boostAmount = 64;
    kit.update();
    QVERIFY(kit.shows(page->kersBar()));
    QCOMPARE(lampY(), 320 - 85.0);
    // value_or(-1) turns a missing percentage into a number no bar shows, so an unset bar fails
    // the comparison.
    QCOMPARE(page->kersBar()->shownPercent().value_or(-1), 64.0);
    kit.record().boostAmount = 0; // an empty store keeps the bar
    kit.update();
    QVERIFY(page->kersBar()->isVisible());
    QCOMPARE(page->kersBar()->shownPercent().value_or(-1), 0.0);

    kit.record().sessionState = SESSION_QUALIFY;
    kit.update();
    QVERIFY(!page->kersBar()->isVisible());
    QCOMPARE(lampY(), 320 - 28.0);
    // A second update in the new session, with the amount still 0, must not bring the bar back. An
    // empty store keeps a bar that is already showing but does not open one; the 12 below does.
    kit.update();
    QVERIFY(!page->kersBar()->isVisible());
    kit.record().boostAmount = 12;
    kit.update();
    QVERIFY(page->kersBar()->isVisible());
    QCOMPARE(lampY(), 320 - 85.0);
}

void TestLiteHudPage::lampsChangeOnlyWithTheirAid()
{
    LiteHudKit kit;
    kit.fillRace();
    kit.show();
    // Two of the three aids go on. The TCS lamp left dim between them shows that each lamp reads
    // its own field.
    kit.record().abs = true;
    kit.record().stabilityControl = true;
    kit.update();
    QCOMPARE(kit.sprite("absGauge")->frame(), 2);
    QCOMPARE(kit.sprite("absGauge")->alpha(), 1.0);
    QCOMPARE(kit.sprite("tcsGauge")->frame(), 3);
    QCOMPARE(kit.sprite("tcsGauge")->alpha(), 0.5);
    QCOMPARE(kit.sprite("escGauge")->frame(), 6);
    // Nothing is touched while the aid stays as it was.
    kit.sprite("absGauge")->setAlpha(0.3);
    // 0.3 is neither of the two alphas the page uses. If the update wrote the lamp again, it would
    // return to 1.0, so the surviving 0.3 proves that nothing was written.
    kit.update();
    QCOMPARE(kit.sprite("absGauge")->alpha(), 0.3);
    kit.record().abs = false;
    kit.update();
    QCOMPARE(kit.sprite("absGauge")->frame(), 1);
    QCOMPARE(kit.sprite("absGauge")->alpha(), 0.5);
}

void TestLiteHudPage::formatsAndScales_data()
{
    QTest::addColumn<double>("pos");
    QTest::addColumn<double>("numPlayers");
    QTest::addColumn<double>("curTime");
    QTest::addColumn<double>("timeLeft");
    QTest::addColumn<double>("lap");
    QTest::addColumn<double>("numLaps");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("curLap");
    QTest::addColumn<double>("curLapScale");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("lapNum");
    QTest::addColumn<double>("lapScale");
    // A timeLeft of -1 stands for an event without a clock, so the lap count shows; with time
    // left, the "Time" label and the clock take its place. Two limits narrow the texts: a current
    // lap from 600 s scales to 0.9, and 3600 s left scales the clock to 0.8. The rows with 599.999
    // and 3599 sit just below those limits.
    QTest::newRow("race lap") << 3.0 << 18.0 << 83.456 << -1.0 << 4.0 << 12.0 << "3 / 18" << "1:23.456" << 1.0
                              << "Lap" << "4 / 12" << 1.0;
    QTest::newRow("open-ended laps") << 3.0 << 18.0 << 83.456 << -1.0 << 4.0 << 0.0 << "3 / 18" << "1:23.456" << 1.0
                                     << "Lap" << "4" << 1.0;
    QTest::newRow("alone") << 1.0 << 1.0 << 5.0 << -1.0 << 1.0 << 3.0 << "1" << "5.000" << 1.0 << "Lap" << "1 / 3" << 1.0;
    QTest::newRow("no position") << 0.0 << 12.0 << 5.0 << -1.0 << 1.0 << 3.0 << "--" << "5.000" << 1.0 << "Lap"
                                 << "1 / 3" << 1.0;
    QTest::newRow("no lap time") << 2.0 << 12.0 << -1.0 << -1.0 << 1.0 << 3.0 << "2 / 12" << "-:--.---" << 1.0
                                 << "Lap" << "1 / 3" << 1.0;
    QTest::newRow("10-minute lap") << 2.0 << 12.0 << 600.0 << -1.0 << 1.0 << 3.0 << "2 / 12" << "10:00.000" << 0.9
                                   << "Lap" << "1 / 3" << 1.0;
    QTest::newRow("just under 10 minutes") << 2.0 << 12.0 << 599.999 << -1.0 << 1.0 << 3.0 << "2 / 12" << "9:59.999"
                                           << 1.0 << "Lap" << "1 / 3" << 1.0;
    QTest::newRow("hour-long event") << 2.0 << 12.0 << 5.0 << 3600.0 << 1.0 << 3.0 << "2 / 12" << "5.000" << 1.0
                                     << "Time" << "1:00:00" << 0.8;
    QTest::newRow("59:59 left") << 2.0 << 12.0 << 5.0 << 3599.0 << 1.0 << 3.0 << "2 / 12" << "5.000" << 1.0 << "Time"
                                << "59:59" << 1.0;
    QTest::newRow("45 s left") << 2.0 << 12.0 << 5.0 << 45.0 << 1.0 << 3.0 << "2 / 12" << "5.000" << 1.0 << "Time"
                               << "45" << 1.0;
}

// On a 16:9 screen, where the texts have room and only the rules set the scales.
void TestLiteHudPage::formatsAndScales()
{
    QFETCH(double, pos);
    QFETCH(double, numPlayers);
    QFETCH(double, curTime);
    QFETCH(double, timeLeft);
    QFETCH(double, lap);
    QFETCH(double, numLaps);
    QFETCH(QString, position);
    QFETCH(QString, curLap);
    QFETCH(double, curLapScale);
    QFETCH(QString, label);
    QFETCH(QString, lapNum);
    QFETCH(double, lapScale);
    LiteHudKit kit(QSize(1920, 1080));
    kit.fillRace();
    kit.show();
    // A long lap first: every scale must be set again, not kept.
    kit.record().curTime = 700;
    kit.record().timeLeft = 7200;
    kit.update();
    TelemetryRecord& t = kit.record();
    t.pos = pos;
    t.numPlayers = numPlayers;
    t.curTime = curTime;
    t.timeLeft = timeLeft;
    t.lap = lap;
    t.numLaps = numLaps;
    kit.update();
    // The rule's scale, or narrower where the text is wider than its room at that scale.
    const auto scaled = [](const plat::Text* text, double rule, double room) {
        // A text 200 wide with the rule 1 and 150 units of room gives 0.75; with 250 units of room
        // it keeps the rule's 1. Computing it from the actual text width keeps the test
        // independent of the font's exact metrics.
        return text->textWidth() * rule > room ? room / text->textWidth() : rule;
    };
    const double room = kit.page()->lapPosWidth();
    QCOMPARE(kit.textOf("position"), position);
    QCOMPARE(kit.text("position")->xScale(), scaled(kit.text("position"), 1, room));
    QCOMPARE(kit.textOf("curLap"), curLap);
    QCOMPARE(kit.text("curLap")->xScale(), curLapScale); // room enough on this screen
    QCOMPARE(kit.textOf("lapText"), label);
    QCOMPARE(kit.textOf("lapNum"), lapNum);
    QCOMPARE(kit.text("lapNum")->xScale(), scaled(kit.text("lapNum"), lapScale, room));
}

void TestLiteHudPage::gapBlock()
{
    LiteHudKit kit;
    kit.fillRace();
    liteHudPage* page = kit.show();
    kit.time.advance(600);
    kit.update();
    QCOMPARE(kit.textOf("nameAhead"), QStringLiteral("Piet Jansen"));
    QCOMPARE(kit.textOf("deltaAhead"), QStringLiteral("-1.204"));
    QCOMPARE(kit.textOf("nameBehind"), QStringLiteral("Camille Durand"));
    QCOMPARE(kit.textOf("deltaBehind"), QStringLiteral("+0.512"));

    // At most twice a second.
    kit.record().deltaAhead = 2.5;
    // 400 ms after the last refresh the new gap must still be ignored. The 600 ms added further
    // down make the next refresh due.
    kit.time.advance(400);
    kit.update();
    QCOMPARE(kit.textOf("deltaAhead"), QStringLiteral("-1.204"));

    // The leader: nobody ahead, and no gap text at all.
    kit.record().pos = 1;
    kit.record().deltaAhead = -1;
    kit.record().cars[8].name = "Bartholomew Wolstenholme-Featherstonehaugh";
    // Race place 2 is given to car 8, so the car behind the leader is the one that has just
    // received the long name.
    kit.record().raceOrder.set(2, 8);
    kit.time.advance(600);
    kit.update();
    QCOMPARE(kit.textOf("nameAhead"), QString());
    QCOMPARE(kit.textOf("deltaAhead"), QString());
    QCOMPARE(kit.textOf("nameBehind"), QStringLiteral("Bartholomew Wolstenholme-Featherstonehaugh"));
    // The name is squeezed sideways to fit, not shortened: the full text was compared just above.
    // The 1e-6 absorbs the rounding of dividing by the width and multiplying by it again.
    QVERIFY(kit.text("nameBehind")->textWidth() * kit.text("nameBehind")->xScale() <= page->nameWidth() + 1e-6);

    // The last car: nobody behind.
    kit.record().pos = 20;
    // Only the position was changed; the gap behind still stands in the record. The empty name
    // must therefore come from being last, not from missing data.
    kit.time.advance(600);
    kit.update();
    QCOMPARE(kit.textOf("nameBehind"), QString());
}

void TestLiteHudPage::fuelBlockOnTicks_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("perLap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("tint");
    QTest::addColumn<int>("shown"); // the bar: 100 - used share of the tank
    QTest::addColumn<QColor>("barColour");
    const QColor grey = litehud::fuelNormalTint(), yellow = litehud::fuelLowTint(), red = litehud::fuelCriticalTint();
    // Laps left are the level divided by the use, cut to whole laps: 18.2 / 3 gives 6, above the
    // warning, so litres show; 16 / 3 gives 5 and is low; 7.6 / 3 gives 2 and is critical. The bar
    // is 100 minus the used percentage cut to an integer: at 18.2 of 60 L, 69.67 becomes 69 and
    // leaves 31.
    QTest::newRow("18.2 L") << 18.2 << 3.0 << "18.2 L" << grey << 31 << carstatus::green();
    QTest::newRow("16.0 L") << 16.0 << 3.0 << "~5 Laps" << yellow << 27 << carstatus::yellow();
    QTest::newRow("7.6 L") << 7.6 << 3.0 << "~2 Laps" << red << 13 << carstatus::red();
    QTest::newRow("3.5 L") << 3.5 << 3.0 << "~1 Lap" << red << 6 << carstatus::red();
    QTest::newRow("2.9 L") << 2.9 << 3.0 << "< 1 Lap" << red << 5 << carstatus::red();
    QTest::newRow("0.4 L") << 0.4 << 3.0 << "Empty!" << red << 1 << carstatus::red();
    // No warning without a known use: green, however low the tank.
    QTest::newRow("0.4 L, no use known") << 0.4 << 0.0 << "0.4 L" << grey << 1 << carstatus::green();
    QTest::newRow("58 L, no use known") << 58.0 << 0.0 << "58.0 L" << grey << 97 << carstatus::green();
}

// fuelCap 60: the percentages are of a 60-litre tank.
void TestLiteHudPage::fuelBlockOnTicks()
{
    QFETCH(double, level);
    QFETCH(double, perLap);
    QFETCH(QString, text);
    QFETCH(QColor, tint);
    QFETCH(int, shown);
    QFETCH(QColor, barColour);
    LiteHudKit kit;
    kit.fillRace();
    liteHudPage* page = kit.show(); // the repaint at show is a tick
    kit.record().fuelCap = 60;
    kit.record().fuelLevel = level;
    kit.record().fuelPerLap = perLap;
    // The limit is exclusive: exactly 1000 ms after the repaint at show is no tick, 1001 ms is.
    // The old 47.4 L in between proves that the block was left alone.
    kit.time.advance(1000); // not yet more than a second
    kit.update();
    QCOMPARE(kit.textOf("fuelText"), QStringLiteral("47.4 L"));
    kit.time.advance(1);
    kit.update();
    QCOMPARE(kit.textOf("fuelText"), text);
    QCOMPARE(page->elementAs<plat::Image>("fuelIndicator")->fillColor(), tint);
    QCOMPARE(page->fuelBar()->shownPercent().value_or(-1), shown);
    QCOMPARE(page->fuelBar()->fill()->fillColor(), barColour);
    QVERIFY(!page->fuelBar()->label()->isVisible());
}

void TestLiteHudPage::fuelBarLeftAloneWithoutCapacity()
{
    LiteHudKit kit;
    kit.fillRace();
    liteHudPage* page = kit.show();
    const std::optional<int> before = page->fuelBar()->shownPercent();
    // Needed for the comparison below: two empty optionals are equal, so without a first
    // percentage the test would pass without showing anything.
    QVERIFY(before);
    kit.record().fuelCap = 0;
    // Without a capacity there is no share to compute, so the bar keeps its last percentage. The
    // text and the tint need only the level and the use, and go on to "Empty!".
    kit.record().fuelLevel = 0;
    kit.record().fuelPerLap = 2.4;
    kit.tickUpdate();
    QCOMPARE(page->fuelBar()->shownPercent(), before);
    QCOMPARE(kit.textOf("fuelText"), QStringLiteral("Empty!"));
    QCOMPARE(page->elementAs<plat::Image>("fuelIndicator")->fillColor(), litehud::fuelCriticalTint());

    // The warning settings come from the options; critical above warning makes 7 laps critical.
    kit.config.setValue(QStringLiteral("FuelWarningLapsLeft"), 3);
    kit.config.setValue(QStringLiteral("FuelCriticalLapsLeft"), 8);
    // The new limits are taken over here. 17 / 2.4 = 7.08 is cut to 7 laps, above the warning
    // limit of 3 but within the critical limit of 8, and the critical colour wins.
    page->overlayEnded({});
    kit.record().fuelCap = 60;
    kit.record().fuelLevel = 17;
    kit.tickUpdate();
    QCOMPARE(kit.textOf("fuelText"), QStringLiteral("~7 Laps"));
    QCOMPARE(page->elementAs<plat::Image>("fuelIndicator")->fillColor(), litehud::fuelCriticalTint());
}

// Both pages as start-up makes them: the race page listens from its creation, the lite HUD
// from its show, so in every update the race page has published the fuel use of the lap just
// finished before the lite HUD reads it.
void TestLiteHudPage::fuelBlockReadsTheUseTheRacePagePublishedInTheSameUpdate()
{
    LiteHudKit kit;
    kit.scenes.load(QStringLiteral("racePage"));
    liteHudPage* page = kit.load();
    kit.show();
    const auto owners = kit.hub.callbackOwners();
    const auto race = std::find(owners.begin(), owners.end(), kit.scenes.scene(QStringLiteral("racePage")));
    const auto hud = std::find(owners.begin(), owners.end(), page);
    // Both iterators come from the same copied list, so race < hud compares the order of
    // registration. A fresh call for each search would give iterators of different containers.
    QVERIFY(race != owners.end() && hud != owners.end() && race < hud);

    double sequence = 0;
    // Makes a complete update message with the next sequence number, replaces its lap and fuel
    // level, and sends it. Both pages thus get one and the same update, in the order in which they
    // registered.
    const auto send = [&](double lap, double litres) {
        QJsonObject m = hubtest::updateMessage(++sequence);
        m = hubtest::withItem(m, QStringLiteral("lap"), 3, lap);
        m = hubtest::with(m, QStringLiteral("fuel"), hubtest::numbers({60, litres, 300}));
        kit.send(m);
    };
    send(2, 40); // the race page starts measuring at this line
    kit.time.advance(500);
    send(2, 37);
    QCOMPARE(kit.record().fuelPerLap, 0.0);
    kit.time.advance(1001); // the lite HUD's next update is a tick
    // Lap 2 used 40 - 34 = 6 L, published during this very update, and 34 / 6 = 5.67 is cut to 5
    // laps. If the HUD ran first it would still read a use of 0 and print litres.
    send(3, 34);            // 6 L used on lap 2: 5 laps left, low with the default 5
    QCOMPARE(kit.record().lap, 3.0);
    QCOMPARE(kit.record().fuelPerLap, 6.0);
    QCOMPARE(kit.textOf("fuelText"), QStringLiteral("~5 Laps"));
    QCOMPARE(page->elementAs<plat::Image>("fuelIndicator")->fillColor(), litehud::fuelLowTint());
}

void TestLiteHudPage::hideTyreIndicatorMovesTheFuelBlock()
{
    LiteHudKit kit;
    kit.fillRace();
    liteHudPage* page = kit.show();
    kit.tickUpdate();
    QCOMPARE(kit.element("fuelIndicator")->x(), 445.0);
    QCOMPARE(page->fuelBar()->x(), 390.0);
    QCOMPARE(kit.element("fuelText")->x(), 390.0);
    QVERIFY(kit.shows(page->tires()));

    kit.config.setToggle(QStringLiteral("HideTyreIndicator"), true);
    // The options take effect at once, without an update. Icon, bar and text move by the same 80
    // units, from 445 to 365 and from 390 to 310, so the block keeps its shape.
    page->overlayEnded({});
    QVERIFY(!page->tires()->isVisible());
    QCOMPARE(kit.element("fuelIndicator")->x(), 365.0);
    QCOMPARE(page->fuelBar()->x(), 310.0);
    QCOMPARE(kit.element("fuelText")->x(), 310.0);
    // The hidden diagram is not redrawn.
    const QColor before = page->tires()->corner(carstatus::Corner::FL).wheel->fillColor();
    kit.record().flTemp = 150;
    // A tick is used so that an unchanged wheel cannot be explained by a slow refresh that was not
    // yet due.
    kit.tickUpdate();
    QCOMPARE(page->tires()->corner(carstatus::Corner::FL).wheel->fillColor(), before);

    kit.config.setToggle(QStringLiteral("HideTyreIndicator"), false);
    page->overlayEnded({});
    QVERIFY(page->tires()->isVisible());
    QCOMPARE(kit.element("fuelIndicator")->x(), 445.0);
}

void TestLiteHudPage::analogueReadouts()
{
    LiteHudKit kit;
    kit.fillRace();
    kit.config.setValue(QStringLiteral("LiteHudLayout"), 1);
    liteHudPage* page = kit.show();
    const auto value = [&](const char* box) { return page->analogueAs<plat::Text>(QString::fromLatin1(box) + QLatin1String("Value")); };
    QCOMPARE(value("fuel")->text(), QStringLiteral("47"));
    QCOMPARE(value("pos")->text(), QStringLiteral("7"));
    QCOMPARE(value("laptime")->text(), QStringLiteral("1:03.482"));
    QCOMPARE(value("lap")->text(), QStringLiteral("4 / 12"));
    QCOMPARE(page->analogueAs<plat::Text>("lapText")->text(), QStringLiteral("LAP"));
    QCOMPARE(value("lap")->xScale(), 0.8); // as created

    TelemetryRecord& t = kit.record();
    // Below 10 L the box shows one decimal, from there whole litres. 9.96 is still below the limit
    // and then rounds up to "10.0", while the 47.4 L from before showed as "47".
    t.fuelLevel = 9.96;
    t.pos = 0;
    t.timeLeft = 45;
    kit.update();
    QCOMPARE(value("fuel")->text(), QStringLiteral("10.0"));
    // The analogue box prints the position 0 as it is, where the digital readout shows dashes.
    QCOMPARE(value("pos")->text(), QStringLiteral("0"));
    QCOMPARE(page->analogueAs<plat::Text>("lapText")->text(), QStringLiteral("TIME LEFT"));
    QCOMPARE(value("lap")->text(), QStringLiteral("45"));
    // A clock widens the value from the 0.8 it was created with to 1.0. Going back to lap counts
    // does not undo this, as the check after the next update shows.
    QCOMPARE(value("lap")->xScale(), 1.0);
    t.timeLeft = -1;
    t.numLaps = 0;
    kit.update();
    QCOMPARE(value("lap")->text(), QStringLiteral("4"));
    QCOMPARE(value("lap")->xScale(), 1.0); // kept from the timed event
    QCOMPARE(page->analogueAs<plat::Text>("lapText")->text(), QStringLiteral("LAP"));

    // The dials follow in both analogue layouts, also the one that is not showing.
    t.speed = 240;
    t.oilTemp = 121;
    kit.update();
    QCOMPARE(page->oil()->valueDigits()->text(), QStringLiteral("121"));
    // Layout 1 hides the speedometer, yet its digits follow. After a switch to layout 2 it
    // therefore has the current speed without waiting for a packet.
    QCOMPARE(page->speedo()->dial().speedDigits()->text(), QStringLiteral("240"));
    QCOMPARE(page->tacho()->gearDigits()->text(), QStringLiteral("4"));
    // The digital readouts stand still meanwhile.
    QCOMPARE(kit.textOf("speed"), QStringLiteral("0"));
}

void TestLiteHudPage::disabledOrInvalidStateChangesNothing()
{
    LiteHudKit kit;
    kit.fillRace();
    kit.show();
    kit.record().speed = 201;
    // Two different stops are compared. An invalid race state holds the readouts but still lets
    // the page sort its session block. A disabled page stops both, so the change to practice goes
    // unnoticed until the page is enabled again, when one update catches up with speed and
    // session.
    kit.record().raceState = RACESTATE_INVALID;
    kit.update();
    QCOMPARE(kit.textOf("speed"), QStringLiteral("187"));
    QVERIFY(kit.shows("deltaAhead")); // the state check itself ran
    kit.record().raceState = RACESTATE_RACING;
    kit.shell.pageDisabled.insert(QStringLiteral("liteHudPage"), true);
    kit.record().sessionState = SESSION_PRACTICE;
    kit.update();
    QCOMPARE(kit.textOf("speed"), QStringLiteral("187"));
    QVERIFY(kit.shows("deltaAhead"));
    kit.shell.pageDisabled.insert(QStringLiteral("liteHudPage"), false);
    kit.update();
    QCOMPARE(kit.textOf("speed"), QStringLiteral("201"));
    QCOMPARE(kit.textOf("session"), QStringLiteral("PRAC"));
}

void TestLiteHudPage::shiftLightsAndFlagsInEveryLayout_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<double>("maxRPM");
    QTest::addColumn<double>("belowLimit");
    QTest::addColumn<QString>("leds");
    QTest::addColumn<QString>("tacho");
    QTest::addColumn<QString>("flash"); // 'n', 'y', 'r'
    // Three layouts, two rev limits and four distances make 24 rows. The phases depend on the
    // distance to the limit, not on a share of it: 800 below lights the same six LEDs at 7200 of
    // 8000 and at 5550 of 6350.
    for (int layout : {0, 1, 2})
        for (double m : {8000.0, 6350.0}) {
            const QByteArray at = QByteArray::number(layout) + " " + QByteArray::number(m);
            QTest::newRow(at + " low") << layout << m << 1301.0 << "1111122223333" << "--" << "n";
            QTest::newRow(at + " yellow") << layout << m << 800.0 << "5555552223333" << "Y-" << "y";
            QTest::newRow(at + " red") << layout << m << 400.0 << "6666666666333" << "YR" << "r";
            QTest::newRow(at + " all") << layout << m << 100.0 << "6666666666666" << "YR" << "r";
        }
}

void TestLiteHudPage::shiftLightsAndFlagsInEveryLayout()
{
    QFETCH(int, layout);
    QFETCH(double, maxRPM);
    QFETCH(double, belowLimit);
    QFETCH(QString, leds);
    QFETCH(QString, tacho);
    QFETCH(QString, flash);
    LiteHudKit kit;
    kit.fillRace();
    kit.config.setValue(QStringLiteral("LiteHudLayout"), layout);
    liteHudPage* page = kit.show();
    kit.record().maxRPM = maxRPM;
    kit.record().rpm = maxRPM - belowLimit;
    kit.update();
    // Compared in the analogue layouts too: the frames are kept up to date there although the LED
    // row is hidden.
    QCOMPARE(ledFrames(kit), leds);
    // lastYellow() and lastRed() exclude each other, unlike the rev counter's LEDs: in the red
    // phase both of those are lit, but only lastRed() is true.
    QCOMPARE(page->lastYellow(), tacho == QLatin1String("Y-"));
    QCOMPARE(page->lastRed(), tacho == QLatin1String("YR"));
    if (layout != 0)
        QCOMPARE(tachoLeds(page), tacho);
    const char f = page->flash()->isRed() ? 'r' : page->flash()->isYellow() ? 'y' : 'n';
    QCOMPARE(QString(QLatin1Char(f)), flash);
    const QColor tint = page->elementAs<plat::Image>("carbon")->fillColor();
    QCOMPARE(tint, flash == QLatin1String("r") ? BackgroundFlash::redTint()
                   : flash == QLatin1String("y") ? BackgroundFlash::yellowTint()
                                                  : QColor(Qt::white));
    QCOMPARE(kit.shows(kit.element("shiftLight1")), layout == 0);
}

void TestLiteHudPage::hideShiftIndicatorStopsEveryCue()
{
    LiteHudKit kit;
    kit.fillRace();
    kit.config.setValue(QStringLiteral("LiteHudLayout"), 1);
    liteHudPage* page = kit.show();
    kit.record().rpm = 7700;
    kit.update();
    QVERIFY(page->flash()->isRed());
    QCOMPARE(tachoLeds(page), QStringLiteral("YR"));

    kit.config.setToggle(QStringLiteral("HideShiftIndicator"), true);
    page->overlayEnded({});
    for (int i = 1; i <= 13; ++i)
        QVERIFY(!kit.element(QStringLiteral("shiftLight%1").arg(i))->isVisible());
    QVERIFY(page->flash()->isRed()); // until the next update
    // Hiding the indicator removes only the LED row at once. The flash and the rev counter's LEDs
    // are cleared by this update, and the row's frames stay at eleven lit because hidden LEDs are
    // no longer written.
    kit.update();
    QVERIFY(!page->flash()->isRed() && !page->flash()->isYellow());
    QCOMPARE(page->elementAs<plat::Image>("carbon")->fillColor(), QColor(Qt::white));
    QCOMPARE(tachoLeds(page), QStringLiteral("--"));
    QCOMPARE(ledFrames(kit), QStringLiteral("6666666666633")); // as they were

    // The revs fall while the indicator is hidden, so the frames go stale. Switching it on again
    // and changing the layout both leave them stale; the first update afterwards writes the dark
    // row.
    kit.record().rpm = 5000;
    kit.update();
    kit.config.setToggle(QStringLiteral("HideShiftIndicator"), false);
    kit.setLayout(0);
    QVERIFY(kit.shows("shiftLight1"));
    QCOMPARE(ledFrames(kit), QStringLiteral("6666666666633")); // the frames they last had
    kit.update();
    QCOMPARE(ledFrames(kit), QStringLiteral("1111122223333"));
}

void TestLiteHudPage::noRevLimitKeepsTheLeds()
{
    LiteHudKit kit;
    kit.fillRace();
    liteHudPage* page = kit.show();
    kit.record().rpm = 7300;
    kit.update();
    QVERIFY(page->flash()->isYellow());
    // NaN makes each ordering comparison false, so a guard written as limit <= 0 would let it
    // through; that is why it is tried beside 0 and a negative limit. The LED row freezes at seven
    // yellow, while the flags and the flash are cleared.
    for (double limit : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        kit.record().maxRPM = limit;
        kit.update();
        QCOMPARE(ledFrames(kit), QStringLiteral("5555555223333"));
        QVERIFY(!page->lastYellow() && !page->lastRed());
        QVERIFY(!page->flash()->isYellow());
    }
}

// The brightness can be lowered in the options while a bright yellow flash shows; the
// gear and the behind gap and name must not stay olive.
void TestLiteHudPage::olivedTextsGetTheirColourBackAfterBrightnessLowered()
{
    LiteHudKit kit;
    kit.fillRace();
    // The setting is a percentage that becomes the alpha of carbonBrightness: 60 gives 0.6 and 30
    // gives 0.3. At 60 the yellow is bright enough to turn these texts olive, at 30 it is not.
    kit.config.setValue(QStringLiteral("ShiftIndicatorBGBrightness"), 60);
    liteHudPage* page = kit.show();
    kit.record().rpm = 7300;
    kit.update();
    for (const char* name : {"gear", "deltaBehind", "nameBehind"})
        QCOMPARE(kit.text(name)->fillColor(), BackgroundFlash::textOlive());
    QCOMPARE(kit.text("deltaAhead")->fillColor(), carstatus::green());

    kit.config.setValue(QStringLiteral("ShiftIndicatorBGBrightness"), 30);
    page->overlayEnded({});
    kit.update(); // still yellow: nothing changes mid-flash
    QCOMPARE(kit.text("gear")->fillColor(), BackgroundFlash::textOlive());
    QCOMPARE(page->elementAs<plat::Rect>("carbonBrightness")->alpha(), 0.6);
    // The flash ends here. The colours must come back because they were changed, not because of
    // the present setting: judged by 30, the texts would never have been olive and would be left
    // so.
    kit.record().rpm = 6000;
    kit.update();
    for (const char* name : {"gear", "deltaBehind", "nameBehind"})
        QCOMPARE(kit.text(name)->fillColor(), BackgroundFlash::textYellow());
    // The next flash takes the new brightness, too dim to darken the texts.
    kit.record().rpm = 7300;
    kit.update();
    QCOMPARE(page->elementAs<plat::Rect>("carbonBrightness")->alpha(), 0.3);
    QCOMPARE(kit.text("gear")->fillColor(), BackgroundFlash::textYellow());
}

void TestLiteHudPage::revsOnlyPacketDoesNotRedrawTheBackground_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<double>("fromRpm");
    QTest::addColumn<double>("toRpm");
    // Each pair of revs stays within one flash phase. Crossing into another phase would recolour
    // the carbon and repaint the whole window, which is not what this test measures.
    QTest::newRow("digital, one LED more") << 0 << 6000.0 << 6800.0;
    QTest::newRow("digital, within the red phase") << 0 << 7700.0 << 7950.0;
    QTest::newRow("dials, needle moves") << 1 << 5000.0 << 5500.0;
    QTest::newRow("two dials, within the yellow phase") << 2 << 7250.0 << 7350.0;
}

// What the window repaints after a packet: the paint events of the stage's viewport.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    // Collects the region and returns false, so the viewport still handles the event and paints.
    // Returning true would swallow it.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

void TestLiteHudPage::revsOnlyPacketDoesNotRedrawTheBackground()
{
    QFETCH(int, layout);
    QFETCH(double, fromRpm);
    QFETCH(double, toRpm);
    LiteHudKit kit;
    kit.fillRace();
    kit.config.setValue(QStringLiteral("LiteHudLayout"), layout);
    kit.show();
    kit.record().rpm = fromRpm;
    kit.update();
    kit.stage.show();
    PaintRecorder recorder;
    kit.stage.view()->viewport()->installEventFilter(&recorder);
    // The first paint after the window opens covers everything. It is awaited, the events still
    // queued are processed and the record is emptied, so that only the change to toRpm is
    // measured.
    QVERIFY(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }));
    QCoreApplication::processEvents();
    recorder.painted = {};

    kit.record().rpm = toRpm;
    kit.update();
    QVERIFY(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }));
    QCoreApplication::processEvents();
    // The rectangles of a QRegion do not overlap, so their areas can simply be added up.
    long area = 0;
    for (const QRect& r : recorder.painted)
        area += long(r.width()) * r.height();
    // The revs move the LEDs or the needle: a small part of the 960 x 640 window.
    // The digital layout repaints two LEDs; the dials repaint the box a needle turns in.
    qInfo("%ld of %d pixels repainted", area, 960 * 640);
    // The bound is 5 percent of 614400 pixels, 30720. Only the digital layout has one; the dial
    // layouts are judged by the spots that must stay unpainted below.
    if (layout == 0)
        QVERIFY2(area < 0.05 * 960 * 640, qPrintable(QStringLiteral("%1 pixels repainted").arg(area)));
    // The spot must lie away from the moving needle. In layout 2 the rev counter stands right of
    // the middle, at x = 182, so the left edge is taken; the other two layouts use the right edge.
    const QPoint farSide = layout == 2 ? LiteHudKit::px(-470, -20) : LiteHudKit::px(466, 0);
    // px() gives pixels of a render with 2 per unit, while this window has 1 per unit, so each
    // point is halved before the region is asked.
    for (QPoint p : {farSide, LiteHudKit::px(-440, 280), LiteHudKit::px(-470, 300)})
        QVERIFY(!recorder.painted.contains(p / 2));
}

void TestLiteHudPage::worstCaseTextsStayApartAndOnScreen_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("session");
    QTest::newRow("3:2 race") << QSize(960, 640) << double(SESSION_RACE);
    QTest::newRow("3:2 practice") << QSize(960, 640) << double(SESSION_PRACTICE);
    QTest::newRow("16:9 race") << QSize(1920, 1080) << double(SESSION_RACE);
    QTest::newRow("4:3 race") << QSize(1024, 768) << double(SESSION_RACE);
}

void TestLiteHudPage::worstCaseTextsStayApartAndOnScreen()
{
    QFETCH(QSize, window);
    QFETCH(double, session);
    LiteHudKit kit(window);
    kit.fillRace();
    TelemetryRecord& t = kit.record();
    t.sessionState = session;
    // The values are picked for their width: 3599.999 s is the longest time before an hour and
    // prints as 59:59.999. The boost amount brings up the bar and with it the lifted lamps, the
    // tightest state at the bottom of the stage.
    t.speed = 388;
    t.gear = 8;
    t.pos = 64;
    t.numPlayers = 64;
    t.lap = 188;
    t.numLaps = 188;
    t.curTime = 3599.999;
    t.deltaAhead = 3599.999;
    t.deltaBehind = 3599.999;
    t.fuelLevel = 123.4;
    t.fuelCap = 130;
    t.cars[6].name = "Maximilian Alexander Throckmorton-Wolstenholme";
    t.cars[8].name = "Wolfgang Bartholomew Featherstonehaugh-Smythe";
    t.boostAmount = 100;
    liteHudPage* page = kit.show();
    // 1001 ms makes the half-second gap refresh and the one-second fuel tick due in the same
    // update. Without it the old short names and litres would be measured.
    kit.time.advance(1001);
    kit.update();
    kit.update();
    const plat::StageFrame f = kit.stage.frame();
    plat::OverlapOptions o;
    o.stage = f.rect();
    QStringList problems = digitalProblems(page, o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    // The same fields in their other form: 35999 s left prints a clock of 9:59:59 in place of the
    // lap count, and 16 / 3 = 5 laps replace the litres. Both forms must fit, and they cannot show
    // at once.
    t.timeLeft = 35999;
    t.fuelPerLap = 3;
    t.fuelLevel = 16;
    kit.tickUpdate();
    problems = digitalProblems(page, o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    for (int layout : {1, 2}) {
        kit.setLayout(layout);
        // The record keeps what the digital check left in it, so the fuel level has to go back
        // from 16 to 123.4 for the box to hold a long number again.
        t.curTime = 3599.999;
        t.pos = 64;
        t.fuelLevel = 123.4;
        kit.update();
        // The dials' own texts sit as their controls place them; the page answers for the
        // boxes and for how its dials and boxes stand to each other.
        const QList<plat::TextBox> texts = plat::visibleTexts(page->view());
        plat::OverlapOptions dials = o;
        // A dial's scale numerals live in its own canvas.
        const auto inside = [](QGraphicsItem* dial, plat::Canvas* canvas, const plat::Text* t) {
            return dial->isAncestorOf(t) || (canvas && canvas->content()->isAncestorOf(t));
        };
        const std::pair<QGraphicsItem*, plat::Canvas*> owners[] = {{page->tacho(), page->tacho()->dial().canvas()},
                                                                   {page->speedo(), page->speedo()->dial().canvas()},
                                                                   {page->oil(), nullptr},
                                                                   {page->water(), nullptr}};
        // Pairs within one dial are allowed in both orders, so it does not matter which text the
        // search names first. A pair from two different dials is not added, and an overlap between
        // them is still reported.
        for (const plat::TextBox& a : texts)
            for (const plat::TextBox& b : texts)
                for (const auto& [dial, canvas] : owners)
                    if (inside(dial, canvas, a.item) && inside(dial, canvas, b.item))
                        dials.allowedPairs.append(qMakePair(a.item, b.item));
        problems = plat::findTextOverlaps(texts, dials);
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("layout %1:\n").arg(layout) + problems.join(QLatin1Char('\n'))));
    }
}

void TestLiteHudPage::reloadLeavesNoListener()
{
    LiteHudKit kit;
    kit.fillRace();
    kit.config.setValue(QStringLiteral("LiteHudLayout"), 2);
    liteHudPage* page = kit.show();
    kit.update();
    // Only the address is kept. The page is gone after remove(), so the pointer may be compared
    // with the owner lists but not followed.
    const void* owner = page;
    kit.scenes.remove(QStringLiteral("liteHudPage"));
    for (const auto& owners : {kit.hub.callbackOwners(), kit.hub.signalCallbackOwners()})
        QVERIFY(std::find(owners.begin(), owners.end(), owner) == owners.end());
    // An update while no HUD page exists: a callback left behind would run here on a destroyed
    // page.
    kit.hub.getTelemetryUpdate([](const DataEvent&) {});
    kit.show(); // a new page
    // The stored layout 2 must come from the settings, as the new page shares no state with the
    // removed one.
    QVERIFY(kit.page() && kit.page()->shownLayout() == 2);
    QVERIFY(!kit.page()->kersVisible());
}

void TestLiteHudPage::rendersOfTheThreeLayouts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<double>("belowLimit");
    QTest::addColumn<QString>("phase");
    // The distances lie well inside their phases: 2800 is far below the first cue, 700 is nearer
    // than the 800 that already gives yellow, and 200 lies between the 400 and 100 that both give
    // red.
    for (int layout : {0, 1, 2})
        for (auto [below, phase] : {std::pair{2800.0, "low"}, {700.0, "yellow"}, {200.0, "red"}})
            QTest::addRow("layout %d %s", layout, phase) << layout << below << QString::fromLatin1(phase);
}

void TestLiteHudPage::rendersOfTheThreeLayouts()
{
    QFETCH(int, layout);
    QFETCH(double, belowLimit);
    QFETCH(QString, phase);
    LiteHudKit kit;
    kit.fillRace();
    // These two fields put the boost bar, the lifted lamps and a lit lamp into the written
    // pictures.
    kit.record().boostAmount = 72;
    kit.record().tractionControl = true;
    kit.config.setValue(QStringLiteral("LiteHudLayout"), layout);
    kit.show();
    kit.record().rpm = kit.record().maxRPM - belowLimit;
    kit.update();
    kit.tickUpdate();
    const QImage img = kit.writePng(QStringLiteral("liteHud_layout%1_%2").arg(layout).arg(phase));
    QCOMPARE(img.size(), QSize(1920, 1280));
    // Bare background at the right edge, the middle of the left edge, the bottom middle.
    const char expected = phase.at(0) == QLatin1Char('l') ? 'n' : phase.at(0).toLatin1();
    // The first letter of the phase doubles as the code from backgroundAt(), with "low" mapped to
    // 'n'. Three points far apart show that the tint covers the whole background and not just one
    // spot.
    for (QPoint p : {LiteHudKit::px(466, 0), LiteHudKit::px(-470, -20), LiteHudKit::px(120, 312)})
        QCOMPARE(backgroundAt(img, p), expected);
    if (layout == 1) {
        // The LCD digits of the lap, position, fuel and lap-time boxes, in their windows.
        const QColor lcd = dialLcdColor();
        // Thin digit strokes fill only a small part of their window, so a share of 8 percent near
        // the LCD colour is enough to show that the value was drawn and lies in its box.
        for (QRectF window : {QRectF(230, -290, 220, 70), QRectF(315, -130, 90, 70), QRectF(315, 30, 90, 70),
                              QRectF(230, 190, 220, 70)})
            QVERIFY2(shareNear(img, window, lcd) > 0.08, qPrintable(QStringLiteral("%1 %2").arg(window.x()).arg(window.y())));
    }
    if (layout == 0) {
        // LED 1 lit in the yellow and red phases, dark below them; LED 13 dark throughout.
        const QColor led1 = img.pixelColor(LiteHudKit::px(-432, -256));
        const QColor led13 = img.pixelColor(LiteHudKit::px(432, -256));
        // Comparing two truth values tests both directions: LED 1 must be bright in the yellow and
        // red phases and must not be in the low one.
        QCOMPARE(std::max({led1.red(), led1.green()}) > 150, phase != QLatin1String("low"));
        // The green channel tells the colours apart: a yellow LED has it high as well, a red one
        // stays under 100.
        if (phase != QLatin1String("low"))
            QCOMPARE(led1.red() > 200 && led1.green() < 100, phase == QLatin1String("red"));
        QVERIFY2(led13.red() < 150, qPrintable(led13.name()));
        // The big readouts are drawn: green ink where speed, lap and position stand, white
        // where the current lap stands, the gear's yellow in the middle.
        const QColor green(0, 255, 0);
        for (QRectF where : {QRectF(-450, 100, 260, 90), QRectF(180, -170, 260, 70), QRectF(180, 15, 260, 70)})
            QVERIFY2(shareNear(img, where, green) > 0.15, qPrintable(QStringLiteral("%1 %2").arg(where.x()).arg(where.y())));
        QVERIFY(shareNear(img, QRectF(-440, -100, 240, 40), Qt::white) > 0.15);
        // The gear is one large glyph, so it must fill a bigger share of its box than the 15
        // percent asked of the other readouts.
        QVERIFY(shareNear(img, QRectF(-60, -100, 120, 200), QColor(250, 250, 51)) > 0.3);
        // The gear digit over the flash: yellow on a dark or dim flash, never olive here.
        QCOMPARE(kit.text("gear")->fillColor(), BackgroundFlash::textYellow());
    }
}

QTEST_MAIN(TestLiteHudPage)
#include "test_liteHudPage.moc"
