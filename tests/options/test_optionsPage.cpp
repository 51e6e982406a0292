// The options overlay on the whole shell: who opens it and where it lands, stepping, the
// tick and the close in order, every setting of the six pages written and read back, a
// hand-edited settings file, quitting, the reload after a font change, and the pictures.
#include "OptionsKit.h"
#include "app/LogCapture.h"
#include "controls/AnalogDial.h"
#include "controls/BitmapFont.h"
#include "controls/Font.h"
#include "controls/UIControl_Gauge.h"
#include "controls/UIControl_Speedo.h"
#include "controls/UIControl_Tacho.h"
#include "platform/Overlap.h"

#include <QFile>
#include <QJsonDocument>

namespace {

using Opener = std::function<void(OptionsKit&)>;

// The scene the overlay opens over, shown as the user gets there.
void showPage(OptionsKit& o, int code)
{
    // The code is one-based: 1 vehicle, 2 race, 3 lite HUD, 4 timing, 5 graph, 6 map. Callers
    // fetch the scene and tap its controls straight after this returns, so the change has to be
    // settled here.
    o.kit.nav().processSignalFunc(code);
    o.kit.settle();
}

// Gives the position of the first line that starts with the prefix, or -1 when there is none.
// Callers compare positions to prove an order, so the first position in such a chain must be
// checked against 0, or a missing line would pass as the earliest one.
int indexOfLine(const QStringList& lines, const QString& prefix, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].startsWith(prefix))
            return i;
    return -1;
}

// Reads the settings from disk instead of asking config(), so a value held only in memory does not
// show up here. A file that cannot be opened or parsed gives an empty object, in which a key is
// simply absent: contains() is false and value() is undefined.
QJsonObject storedFile(OptionsKit& o)
{
    QFile f(o.config().filePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// A scene below the overlay that logs what it is told.
class ProbeScene final : public plat::PageScene {
public:
    void create(const plat::SceneParams&) override {}
    // These lines go to the same log as the overlay's own create and destroy lines, so a
    // LogCapture holds both in one list and their order can be compared.
    void overlayBegan() override { plat::log(QStringLiteral("[probe]:overlayBegan")); }
    void overlayEnded(const QVariant&) override { plat::log(QStringLiteral("[probe]:overlayEnded")); }
};

// The factory has to be registered before goTo can build the scene by name. With the probe below,
// a test can see when the overlay tells the scene under it that it began or ended.
void showProbe(OptionsKit& o)
{
    o.kit.scenes.registerScene(QStringLiteral("probe"), [] { return std::make_unique<ProbeScene>(); });
    o.kit.scenes.goTo(QStringLiteral("probe"));
}

} // namespace

// Lets a std::function travel through QTest::addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace that holds the
// alias.
Q_DECLARE_METATYPE(Opener)

class TestOptionsPage : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order declared here. A slot ending in _data is not a
    // test of its own: it fills the rows for the slot of the same name, which then runs once per
    // row.
    void openersLandOnTheirSettingsPage_data();
    void openersLandOnTheirSettingsPage();
    void arrowsStepWithoutWrapping();
    void startMenuWaitsWhileTheOverlayIsOpen();
    void closesAfterTheTickInOrder();
    void secondTickWithinTheCloseDelayClosesOnce();
    void tickWritesTheNineSlidersInRange_data();
    void tickWritesTheNineSlidersInRange();
    void tapsWriteAtOnce_data();
    void tapsWriteAtOnce();
    void labelsActOnlyWhereTheyBelongToACheckbox();
    void settingsTakeEffectWhenTheOverlayCloses();
    void dashboardPageBelowRereadsAtClose_data();
    void dashboardPageBelowRereadsAtClose();
    void mapPageBelowRereadsAtClose();
    void liteHudTakesColourAndFuelWarningsAtClose();
    void emptyStoreShowsTheDefaults();
    void speedUnitSwitchesTheMapThresholdsAtOnce();
    void manualZoomDimsTheMapSliders();
    void deviceGroupSelectorByQuarterAndRewrite_data();
    void deviceGroupSelectorByQuarterAndRewrite();
    void gapChoiceLightsOnlyAStoredChoice();
    void gamePersonalBestsWarnWhenSwitchedOn();
    void resetPersonalBestsAsksFirst();
    void handEditedSettingsShowDefaultsAndStayInRange();
    void eachOpeningIsBuiltAnewFromTheStore();
    void exitAppQuitsOnWindowsOnly();
    void pageChangeWhileOpenDestroysTheOverlay();
    void fontChoiceReloadsOnceAfterTheOverlayIsGone();
    void fontReloadSoak();
    void colourListWritesWhatTheDialsRead();
    void fontListsShowEachFaceAndTheStoredChoice();
    void missingStoredFontFallsBackToBoldSystemFont();
    void winPhoneOverlayTextsAreBitmapTexts();
    void sheetsAreOursOnTheirFrameGrids();
    void settingsPagesPngs();
    void longFontNamesRanUnderTheDropdownArrow_data();
    void longFontNamesRanUnderTheDropdownArrow();
};

// A row is a way in, the scene that must stay current below the overlay, and the settings page
// from 1 to 6 on which it must land. The openers are only stored here; the test calls them later
// on a shell that has been started.
void TestOptionsPage::openersLandOnTheirSettingsPage_data()
{
    QTest::addColumn<Opener>("opener");
    QTest::addColumn<QString>("below");
    QTest::addColumn<int>("landing");

    // The shell is already on the start menu after start(), so this opener taps at once, without
    // showPage.
    QTest::newRow("start menu cog popup") << Opener([](OptionsKit& o) {
        auto* menu = static_cast<mainmenuPage*>(o.kit.scenes.scene(QStringLiteral("mainmenuPage")));
        o.tap(menu->cog());
        o.tap(menu->cogPopup()->itemAt(1)->bg);
    }) << "mainmenuPage" << 1;
    QTest::newRow("vehicle page cog") << Opener([](OptionsKit& o) {
        showPage(o, 1);
        auto* page = static_cast<vehiclePage*>(o.kit.scenes.scene(QStringLiteral("vehiclePage")));
        o.tap(page->element(QStringLiteral("config")));
    }) << "vehiclePage" << 1;
    QTest::newRow("map page options icon") << Opener([](OptionsKit& o) {
        showPage(o, 6);
        o.tap(static_cast<mapPage*>(o.kit.scenes.scene(QStringLiteral("mapPage")))->optionsIcon());
    }) << "mapPage" << 4;
    QTest::newRow("timing page menu item Options") << Opener([](OptionsKit& o) {
        showPage(o, 4);
        auto* page = static_cast<timingPage*>(o.kit.scenes.scene(QStringLiteral("timingPage")));
        o.tap(page->cog());
        // QVERIFY and QCOMPARE return from the lambda only. A failure here is recorded, but the
        // test body still goes on to its own check that the overlay is open.
        QVERIFY(page->menu()->isVisible());
        QCOMPARE(page->menu()->itemAt(1)->label, QStringLiteral("Options"));
        o.tap(page->menu()->itemAt(1)->bg);
    }) << "timingPage" << 5;
    QTest::newRow("older timing page header cog") << Opener([](OptionsKit& o) {
        o.kit.scenes.goTo(QStringLiteral("timingPageLegacy"));
        o.kit.settle();
        auto* page = static_cast<timingPageLegacy*>(o.kit.scenes.scene(QStringLiteral("timingPageLegacy")));
        // A touch that begins on the cog opens it.
        o.kit.input.touch(QStringLiteral("began"), o.centreOf(page->cog()), 1);
        // The same touch id is released again, so no press is left held down when the test goes on
        // to tap the overlay.
        o.kit.input.touch(QStringLiteral("ended"), o.centreOf(page->cog()), 1);
    }) << "timingPageLegacy" << 5;
    // The race page and the lite HUD share the dashboard frame's cog; the graph page has no
    // way in, so its number is only given by hand.
    const struct {
        // param is used only where the scene has no cog to tap. For the race page and the lite HUD
        // the landing page therefore comes from the page's own cog, not from the number in this
        // table.
        const char* row;
        int code;
        const char* scene;
        int param;
        int landing;
    } pages[] = {{"race page cog", 2, "racePage", PAGE_CAR, 1},
                 {"lite HUD cog", 3, "liteHudPage", PAGE_LITEHUD, 3},
                 {"graph page number", 5, "graphPage", PAGE_GRAPH, 1}};
    for (const auto& p : pages) {
        // The opener runs after this function has returned, when the table and p are gone. The
        // values are copied into locals and captured by value for that reason; capturing p by
        // reference would leave it dangling.
        const int code = p.code, param = p.param;
        const QString scene = QString::fromLatin1(p.scene);
        QTest::newRow(p.row) << Opener([code, param, scene](OptionsKit& o) {
            showPage(o, code);
            if (auto* frame = dynamic_cast<DashboardFrame*>(o.kit.scenes.scene(scene)))
                o.tap(frame->cog());
            else
                o.open(param);
        }) << p.scene << p.landing;
    }
    // Opening without parameters is allowed and lands on the first page, as the graph page's
    // number does.
    QTest::newRow("no parameters") << Opener([](OptionsKit& o) { o.open(std::nullopt); }) << "mainmenuPage" << 1;
}

void TestOptionsPage::openersLandOnTheirSettingsPage()
{
    QFETCH(Opener, opener);
    QFETCH(QString, below);
    QFETCH(int, landing);
    OptionsKit o;
    o.start();
    // The capture starts after start() and before the opener, so the create line it finds comes
    // from this opening.
    LogCapture log;
    opener(o);
    QVERIFY(o.isOpen());
    QCOMPARE(o.kit.scenes.currentName(), below);
    QVERIFY(log.has(QStringLiteral("[OptionsPage]:create")));
    optionsPage* page = o.overlay();
    QCOMPARE(page->currentPage(), landing);
    // Exactly one of the six layers may be visible. Checking them all also catches a layer left
    // showing behind the right one.
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(page->pageLayer(i)->isVisible(), i == landing);
    // Only the previous arrow depends on the row: it is dimmed when landing on page 1. No row
    // lands on page 6, so the next arrow is lit throughout.
    QCOMPARE(o.el(QStringLiteral("arrowPrev"))->alpha(), landing == 1 ? optionsPage::ARROW_OFF : optionsPage::ARROW_ON);
    QCOMPARE(o.el(QStringLiteral("arrowNext"))->alpha(), optionsPage::ARROW_ON);
    QVERIFY(!page->buttonMapLayer()->isVisible());
    QVERIFY(page->view()->isVisible());
    QCOMPARE(page->view()->scenePos(), o.kit.stage.centre());

    // Nothing goes through to the page below or the shell's tap-to-next-page.
    QVERIFY(o.tapAt(o.kit.stage.centre() + QPointF(0, 100)));
    // The two taps lie far apart, one just below the centre and one 460 to the right and 300 up.
    // Both must return true and leave the scene unchanged, so the overlay has to take touches well
    // away from its middle too.
    QVERIFY(o.tapAt(o.kit.stage.centre() + QPointF(460, -300)));
    o.kit.settle();
    QCOMPARE(o.kit.scenes.currentName(), below);
    QVERIFY(o.isOpen());

    o.closeWithTick();
    QVERIFY(!o.isOpen());
    // Closing destroys the scene and does not merely hide it. eachOpeningIsBuiltAnewFromTheStore
    // depends on this, because no control state may carry over.
    QVERIFY(!o.kit.scenes.exists(QStringLiteral("optionsPage")));
    QCOMPARE(o.kit.scenes.currentName(), below);
}

void TestOptionsPage::arrowsStepWithoutWrapping()
{
    OptionsKit o;
    o.start();
    // Starting on page 3 lets both ends be reached in one walk: back over 3, 2, 1 and once more at
    // 1, then forward over 2 to 6 and once more at 6. The extra tap at either end must change
    // neither the page nor the arrows.
    optionsPage* page = o.open(PAGE_LITEHUD);
    auto alphas = [&] {
        return QPair<double, double>(o.el(QStringLiteral("arrowPrev"))->alpha(), o.el(QStringLiteral("arrowNext"))->alpha());
    };
    // The alphas are written as numbers, 0.7 lit and 0.3 dimmed, so a change to the ARROW_ON or
    // ARROW_OFF constant shows up here.
    const QPair<double, double> both(0.7, 0.7);
    QCOMPARE(page->currentPage(), 3);
    QCOMPARE(alphas(), both);
    o.tap(QStringLiteral("arrowPrev"));
    QCOMPARE(page->currentPage(), 2);
    QCOMPARE(alphas(), both);
    o.tap(QStringLiteral("arrowPrev"));
    QCOMPARE(page->currentPage(), 1);
    QCOMPARE(alphas(), qMakePair(0.3, 0.7));
    o.tap(QStringLiteral("arrowPrev"));
    QCOMPARE(page->currentPage(), 1);
    QCOMPARE(alphas(), qMakePair(0.3, 0.7));
    for (int expected : {2, 3, 4, 5}) {
        o.tap(QStringLiteral("arrowNext"));
        QCOMPARE(page->currentPage(), expected);
        QCOMPARE(alphas(), both);
    }
    o.tap(QStringLiteral("arrowNext"));
    QCOMPARE(page->currentPage(), 6);
    QCOMPARE(alphas(), qMakePair(0.7, 0.3));
    o.tap(QStringLiteral("arrowNext"));
    QCOMPARE(page->currentPage(), 6);
    QCOMPARE(alphas(), qMakePair(0.7, 0.3));
    // A touch that begins on the arrow and ends off it does nothing.
    o.kit.input.touch(QStringLiteral("began"), o.centreOf(o.el(QStringLiteral("arrowPrev"))), 1);
    // Page 6 has an active previous arrow, so staying on 6 shows that the release point stopped
    // the step and not a dimmed arrow. The release is 120 units above the press and uses the same
    // touch id.
    o.kit.input.touch(QStringLiteral("ended"), o.centreOf(o.el(QStringLiteral("arrowPrev"))) + QPointF(0, -120), 1);
    QCOMPARE(page->currentPage(), 6);
}

// Telemetry normally moves the start menu on to the vehicle page. While the overlay is open three
// packets must not do so, and closing must not catch up on them: the move waits for the next
// packet after the close.
void TestOptionsPage::startMenuWaitsWhileTheOverlayIsOpen()
{
    OptionsKit o;
    o.start();
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    o.open(PAGE_CAR);
    for (int i = 0; i < 3; ++i)
        o.kit.receiveTelemetry();
    o.kit.settle();
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    o.closeWithTick();
    o.kit.settle();
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    // Captured only from here, so the count covers this one page change. Two packets arrive before
    // anything settles, and the vehicle page must still be shown once, not twice.
    LogCapture log;
    o.kit.receiveTelemetry();
    o.kit.receiveTelemetry();
    o.kit.settle();
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("vehiclePage"));
    QCOMPARE(log.lines.filter(QStringLiteral("[VEHICLE]:didShow")).size(), 1);
}

void TestOptionsPage::closesAfterTheTickInOrder()
{
    OptionsKit o;
    o.start();
    showProbe(o);
    LogCapture log;
    o.open(PAGE_CAR);
    QVERIFY(log.has(QStringLiteral("[probe]:overlayBegan")));
    o.tap(QStringLiteral("tick"));
    // The clock is driven by hand. Stopping one millisecond short of the delay and then adding
    // that millisecond pins the moment of closing exactly, and isClosing() tells the waiting
    // overlay from one that ignored the tick.
    o.kit.time.advance(optionsPage::CLOSE_DELAY_MS - 1);
    QVERIFY(o.isOpen());
    QVERIFY(o.overlay()->isClosing());
    o.kit.time.advance(1);
    QVERIFY(!o.isOpen());
    const int refresh = indexOfLine(log.lines, QStringLiteral("Data processor using"));
    const int ended = indexOfLine(log.lines, QStringLiteral("[probe]:overlayEnded"));
    const int destroyed = indexOfLine(log.lines, QStringLiteral("[OptionsPage]:destroy"));
    // The comparisons form a chain. The refresh must have been found, and since the others must
    // come after it, a missing line at -1 fails as well. The scene below is told of the end after
    // the refresh line and before the overlay is destroyed.
    QVERIFY2(refresh >= 0 && ended > refresh && destroyed > ended, qPrintable(log.lines.join(QLatin1Char('\n'))));
    QVERIFY(!log.has(QStringLiteral("Forcing all pages to be removed and reloaded with new font")));
}

// A repeated tick must neither restart the delay nor queue a second close. The second one comes at
// 50 ms, yet the overlay has to be gone 100 ms after the first.
void TestOptionsPage::secondTickWithinTheCloseDelayClosesOnce()
{
    OptionsKit o;
    o.start();
    showProbe(o);
    LogCapture log;
    o.open(PAGE_CAR);
    o.tap(QStringLiteral("tick"));
    o.kit.time.advance(50);
    o.tap(QStringLiteral("tick"));
    QCOMPARE(o.kit.time.pendingCount() > 0, true);
    o.kit.time.advance(50);
    QVERIFY(!o.isOpen());
    // Half a second more gives a second close, had one been queued, time to run and appear as a
    // duplicate line in the counts below.
    o.kit.time.advance(500);
    QCOMPARE(log.lines.filter(QStringLiteral("[probe]:overlayEnded")).size(), 1);
    QCOMPARE(log.lines.filter(QStringLiteral("[OptionsPage]:destroy")).size(), 1);
}

void TestOptionsPage::tickWritesTheNineSlidersInRange_data()
{
    QTest::addColumn<QJsonObject>("stored");
    QTest::addColumn<QList<double>>("written");
    // Order: brightness, fuel warning, fuel critical, min/max zoom, min/max speed, min/max marker.
    QTest::newRow("empty store") << QJsonObject{} << QList<double>{40, 5, 2, 2, 4, 30, 80, 1, 1.5};
    // A value inside the range but between the slider's steps must survive opening and ticking
    // unchanged. The zoom sliders work in percent, so 2.37 is shown as 237 and must come back as
    // 2.37, not as the nearest step.
    QTest::newRow("off the step grid kept")
        << QJsonObject{{"ShiftIndicatorBGBrightness", 33}, {"MapMinAutoZoom", 2.37}, {"MapMaxAutoSpeed", 77}}
        << QList<double>{33, 5, 2, 2.37, 4, 30, 77, 1, 1.5};
    // Out-of-range numbers move to the nearer end: brightness 250 becomes 100, a warning at 0 laps
    // becomes 1, zoom -3 becomes 0.2. 1e308 is a valid JSON number far outside the range of int,
    // so the limit has to be applied while the value is still a double.
    QTest::newRow("outside the ranges clamped")
        << QJsonObject{{"ShiftIndicatorBGBrightness", 250}, {"FuelWarningLapsLeft", 0}, {"FuelCriticalLapsLeft", 1e308},
                       {"MapMinAutoZoom", -3}, {"MapMaxAutoZoom", 9}, {"MapMinAutoSpeed", -1e308},
                       {"MapMaxAutoSpeed", 101}, {"MapMinAutoMarker", 0.05}, {"MapMaxAutoMarker", 7}}
        << QList<double>{100, 1, 10, 0.2, 4, 0, 100, 0.2, 1.5};
    // Only a JSON number counts. The text "60" is not read as 60 nor true as 1, so this row ends
    // with the same nine values as the empty store.
    QTest::newRow("wrong types count as absent")
        << QJsonObject{{"ShiftIndicatorBGBrightness", "60"}, {"FuelWarningLapsLeft", true},
                       {"FuelCriticalLapsLeft", QJsonArray{3}}, {"MapMinAutoZoom", QJsonObject{{"x", 1}}},
                       {"MapMaxAutoZoom", "4"}, {"MapMinAutoSpeed", false}, {"MapMaxAutoSpeed", "80%"},
                       {"MapMinAutoMarker", "1"}, {"MapMaxAutoMarker", QJsonArray{}}}
        << QList<double>{40, 5, 2, 2, 4, 30, 80, 1, 1.5};
}

void TestOptionsPage::tickWritesTheNineSlidersInRange()
{
    QFETCH(QJsonObject, stored);
    QFETCH(QList<double>, written);
    OptionsKit o;
    o.start(stored);
    o.open(PAGE_CAR);
    o.closeWithTick();
    const QJsonObject file = storedFile(o);
    for (int i = 0; i < 9; ++i) {
        const QString key = QString::fromLatin1(optionsPage::sliderSettings()[size_t(i)].key);
        QVERIFY2(file.value(key).isDouble(), qPrintable(key));
        // qFuzzyCompare measures relative to the smaller number and cannot match anything but zero
        // itself when one side is 0. Adding 1 to both sides keeps the comparison meaningful for
        // the expected 0.
        QVERIFY2(qFuzzyCompare(file.value(key).toDouble() + 1, written[i] + 1),
                 qPrintable(key + QStringLiteral(" = ") + QString::number(file.value(key).toDouble())));
    }
}

// Both sides of a pair have a row on the same key. The side that is lit by default, such as km/h,
// is tapped as well: the key is absent until then, so the row proves that the tap writes false
// even though nothing changes on screen.
void TestOptionsPage::tapsWriteAtOnce_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("written");
    QTest::addColumn<QString>("lit"); // the element showing the stored state afterwards ("" none)

    QTest::newRow("mph") << 1 << "optMph" << "useMph" << QJsonValue(true) << "optMph";
    QTest::newRow("km/h") << 1 << "optKph" << "useMph" << QJsonValue(false) << "optKph";
    QTest::newRow("bar") << 1 << "optBar" << "useBar" << QJsonValue(true) << "optBar";
    QTest::newRow("psi") << 1 << "optPsi" << "useBar" << QJsonValue(false) << "optPsi";
    QTest::newRow("degrees F") << 1 << "optDegF" << "useDegF" << QJsonValue(true) << "optDegF";
    QTest::newRow("degrees C") << 1 << "optDegC" << "useDegF" << QJsonValue(false) << "optDegC";
    QTest::newRow("24-hour clock") << 1 << "opt24Hour" << "24HourClock" << QJsonValue(true) << "opt24Hour";
    QTest::newRow("12-hour clock") << 1 << "opt12Hour" << "24HourClock" << QJsonValue(false) << "opt12Hour";
    QTest::newRow("clock shown") << 1 << "chkShowClock" << "ShowClock" << QJsonValue(true) << "";
    QTest::newRow("compatibility") << 1 << "chkUDPCompatibilityMode" << "UDPCompatibilityMode" << QJsonValue(true) << "";
    // The box and the page's name must do the same thing. The store keeps the hidden state while
    // the box shows the visible one, so the first tap, which unticks the box, writes true.
    for (const char* page : {"Vehicle", "Race", "LiteHud", "Timing", "Graph", "Map"}) {
        const QString key = QStringLiteral("HidePage") + QLatin1String(page);
        QTest::newRow(qPrintable(QStringLiteral("untick ") + key)) << 1 << (QStringLiteral("chk") + key) << key
                                                                   << QJsonValue(true) << "";
        QTest::newRow(qPrintable(QStringLiteral("name of ") + key)) << 1 << (QStringLiteral("lbl") + key) << key
                                                                    << QJsonValue(true) << "";
    }
    QTest::newRow("in-menu buttons") << 2 << "chkDisableButtonsInMenu" << "DisableButtonsInMenu" << QJsonValue(true)
                                     << "";
    QTest::newRow("shift indicator") << 3 << "chkHideShiftIndicator" << "HideShiftIndicator" << QJsonValue(true) << "";
    QTest::newRow("tyre indicator") << 3 << "chkHideTyreIndicator" << "HideTyreIndicator" << QJsonValue(true) << "";
    QTest::newRow("automatic zoom off") << 4 << "chkmanualMapTracking" << "manualMapTracking" << QJsonValue(true) << "";
    QTest::newRow("automatic zoom label") << 4 << "lblManualMapTracking" << "manualMapTracking" << QJsonValue(true)
                                          << "";
    // The gap choice is stored as the number of the tapped element: tapping optGap2 writes 2 and
    // lights optGap2.
    for (int i = 0; i < 4; ++i)
        QTest::newRow(qPrintable(QStringLiteral("gap %1").arg(i))) << 5 << QStringLiteral("optGap%1").arg(i)
                                                                  << "ShowGapRelativeTo" << QJsonValue(i)
                                                                  << QStringLiteral("optGap%1").arg(i);
    QTest::newRow("ascii names") << 5 << "chkuseAsciiStrings" << "useAsciiStrings" << QJsonValue(true) << "";
    QTest::newRow("half tyre wear") << 6 << "optWear50" << "halfTyreWear" << QJsonValue(true) << "optWear50";
    QTest::newRow("full tyre wear") << 6 << "optWear100" << "halfTyreWear" << QJsonValue(false) << "optWear100";
}

void TestOptionsPage::tapsWriteAtOnce()
{
    QFETCH(int, page);
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QJsonValue, written);
    QFETCH(QString, lit);
    OptionsKit o;
    o.start();
    o.open(PAGE_CAR);
    o.goToPage(page);
    QCOMPARE(o.overlay()->currentPage(), page);
    QVERIFY2(o.el(control), qPrintable(control));
    QVERIFY(o.tap(control));
    // Written to the file at the tap, before any tick.
    QCOMPARE(storedFile(o).value(key), written);
    if (!lit.isEmpty()) {
        // The looks lie in pairs, with the dark one on an odd frame and the lit one on the even
        // frame after it. The first gap choice, for example, is frame 1 when dark and 2 when lit.
        const int f = o.frameOf(lit);
        QVERIFY2(f % 2 == 0, qPrintable(lit + QStringLiteral(" frame ") + QString::number(f)));
        // A second tap on the lit side writes the same again and keeps the look.
        QVERIFY(o.tap(control));
        QCOMPARE(storedFile(o).value(key), written);
        QCOMPARE(o.frameOf(lit), f);
    } else {
        // A checkbox goes back with a second tap.
        const QJsonValue before = storedFile(o).value(key);
        QVERIFY(o.tap(control));
        // toBool() lets the check hold whichever form the off state takes in the file, since an
        // absent value also reads as false.
        QCOMPARE(storedFile(o).value(key).toBool(), !before.toBool());
    }
    // The next opening shows what the store holds.
    o.tap(control);
    const QJsonValue now = o.config().getValue(key, QJsonValue());
    o.closeWithTick();
    o.open(PAGE_CAR);
    o.goToPage(page);
    // Ticked normally means true, but for the HidePage keys and manualMapTracking it means false.
    // The != does the inversion: HidePageMap stored as true gives true != true, so the box must be
    // unticked. mid(3) drops "chk" to get the name ticked() expects. Label rows start with "lbl"
    // and have no lit element, so neither branch applies to them.
    if (control.startsWith(QLatin1String("chk")))
        QCOMPARE(o.ticked(control.mid(3)), now.toBool() != (key.startsWith(QLatin1String("HidePage")) ||
                                                           key == QLatin1String("manualMapTracking")));
    else if (!lit.isEmpty())
        QCOMPARE(o.frameOf(lit) % 2, written == now ? 0 : 1);
}

// Two kinds of label are set against each other. The lite HUD labels take the tap, so tap()
// returns true, yet they write nothing; a page's name acts as part of its checkbox.
void TestOptionsPage::labelsActOnlyWhereTheyBelongToACheckbox()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_LITEHUD);
    QVERIFY(o.tap(QStringLiteral("lblHideShiftIndicator")));
    QVERIFY(o.tap(QStringLiteral("lblHideTyreIndicator")));
    QVERIFY(!storedFile(o).contains(QStringLiteral("HideShiftIndicator")));
    QVERIFY(!storedFile(o).contains(QStringLiteral("HideTyreIndicator")));
    QVERIFY(!o.ticked(QStringLiteral("HideShiftIndicator")));
    // A page's name shows its hidden look with the box unticked.
    o.goToPage(1);
    // Frame 12 is the name of a visible page and 11 that of a hidden one. The stored value runs
    // the other way, so the lit look goes with a key that is false or absent.
    QCOMPARE(o.frameOf(QStringLiteral("lblHidePageMap")), 12);
    o.tap(QStringLiteral("lblHidePageMap"));
    QCOMPARE(o.frameOf(QStringLiteral("lblHidePageMap")), 11);
    QVERIFY(!o.ticked(QStringLiteral("HidePageMap")));
    QCOMPARE(o.config().getToggle(QStringLiteral("HidePageMap")), true);
}

void TestOptionsPage::settingsTakeEffectWhenTheOverlayCloses()
{
    OptionsKit o;
    o.start();
    showPage(o, 1);
    auto* vehicle = static_cast<vehiclePage*>(o.kit.scenes.scene(QStringLiteral("vehiclePage")));
    // Looks the element up and reads its text on each call, so the same expression serves before
    // and after the close, even if the element were rebuilt in between.
    auto unitText = [&](const char* name) { return vehicle->elementAs<plat::Text>(QString::fromLatin1(name))->text(); };
    QCOMPARE(unitText("speedUnit"), QStringLiteral("km/h"));
    o.tap(vehicle->element(QStringLiteral("config")));
    o.tap(QStringLiteral("optMph"));
    o.tap(QStringLiteral("optDegF"));
    o.tap(QStringLiteral("chkHidePageTiming"));
    o.tap(QStringLiteral("chkUDPCompatibilityMode"));
    o.goToPage(2);
    o.tap(QStringLiteral("chkDisableButtonsInMenu"));
    // Nothing applies while the overlay is open.
    QCOMPARE(unitText("speedUnit"), QStringLiteral("km/h"));
    // The taps have already written the new values to the store, so these checks show that the hub
    // still works with what it read earlier and takes the changes only at the close.
    QVERIFY(o.kit.hub().useKph());
    QVERIFY(!o.kit.hub().net().udpCompatibilityMode());
    o.closeWithTick();
    QCOMPARE(unitText("speedUnit"), QStringLiteral("mph"));

    QCOMPARE(unitText("oilTempDegCF"), o.kit.shell.degreeSymbol + QStringLiteral("F"));
    QVERIFY(!o.kit.hub().useKph());
    QVERIFY(o.kit.hub().useDegF());
    QVERIFY(o.kit.hub().net().udpCompatibilityMode());
    // The race page shows the new units as it comes up.
    showPage(o, 2);
    auto* race = static_cast<racePage*>(o.kit.scenes.scene(QStringLiteral("racePage")));
    QVERIFY(race->useMph());
    QVERIFY(race->useDegF());
    QCOMPARE(race->speedUnitText(), QStringLiteral("mph"));
    // The timing page is skipped: race page, lite HUD, then the graph page.
    showPage(o, 3);
    o.kit.nav().gotoNextPage();
    o.kit.settle();
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("graphPage"));
    // The shell keeps the hidden pages under their scene names, unlike the store, which uses keys
    // such as HidePageTiming.
    QVERIFY(o.kit.shell.pageDisabled.value(QStringLiteral("timingPage")));
}

void TestOptionsPage::dashboardPageBelowRereadsAtClose_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("race page") << 2;
    QTest::newRow("lite HUD") << 3;
}

void TestOptionsPage::dashboardPageBelowRereadsAtClose()
{
    QFETCH(int, code);
    OptionsKit o;
    o.start();
    showPage(o, code);
    // The page codes start at 1 and the list at 0, hence the subtraction. The cast goes to the
    // frame shared by both pages, so one test body serves both rows.
    auto* frame = dynamic_cast<DashboardFrame*>(o.kit.scenes.scene(Navigation::pages().at(code - 1)));
    QVERIFY(frame);
    QVERIFY(!frame->useMph());
    o.tap(frame->cog());
    QVERIFY(o.isOpen());
    // The race page's cog lands on page 1 but the lite HUD's lands on page 3, so the test goes to
    // the page with the unit choices explicitly.
    o.goToPage(1);
    o.tap(QStringLiteral("optMph"));
    o.tap(QStringLiteral("optDegF"));
    o.tap(QStringLiteral("optBar"));
    QVERIFY(!frame->useMph());
    o.closeWithTick();
    QVERIFY(frame->useMph());
    QVERIFY(frame->useDegF());
    QVERIFY(frame->useBar());
}

// The map holds the opposite of the stored flag: manualMapTracking set to true means
// dynamicScaling() is false. The flag is stored at the tap, but the page below follows only at the
// close.
void TestOptionsPage::mapPageBelowRereadsAtClose()
{
    OptionsKit o;
    o.start();
    showPage(o, 6);
    auto* map = static_cast<mapPage*>(o.kit.scenes.scene(QStringLiteral("mapPage")));
    QVERIFY(map->dynamicScaling());
    o.tap(map->optionsIcon());
    QCOMPARE(o.overlay()->currentPage(), 4);
    o.tap(QStringLiteral("chkmanualMapTracking"));
    QVERIFY(map->dynamicScaling());
    o.closeWithTick();
    QVERIFY(!map->dynamicScaling());
}

void TestOptionsPage::liteHudTakesColourAndFuelWarningsAtClose()
{
    OptionsKit o;
    // The test reads the tacho, speedo, oil and water dials, so it starts with a layout in which
    // the tacho exists. That is verified before the first dial is dereferenced.
    o.start({{"LiteHudLayout", 2}});
    showPage(o, 3);
    auto* hud = static_cast<liteHudPage*>(o.kit.scenes.scene(QStringLiteral("liteHudPage")));
    QVERIFY(hud->tacho());
    QVERIFY(hud->tacho()->faceColor().rgba == (std::array<double, 4>{1, 1, 1, 1}));
    o.tap(hud->cog());
    QCOMPARE(o.overlay()->currentPage(), 3);
    // setValue moves the sliders without a touch, and slider values reach the store only with the
    // tick. The HUD's 7 and 3 laps below must therefore have come through the store at the close.
    o.el<UIControl_Slider>(QStringLiteral("sldFuelWarningLapsLeft"))->setValue(7);
    o.el<UIControl_Slider>(QStringLiteral("sldFuelCriticalLapsLeft"))->setValue(3);
    o.goToPage(6);
    QVERIFY(o.choose(QStringLiteral("ddlTachoColor"), 2)); // Yellow
    // The colour is already stored by now but the dial keeps its old face: the page below does not
    // follow the store while the overlay is open.
    QVERIFY(hud->tacho()->faceColor().rgba == (std::array<double, 4>{1, 1, 1, 1}));
    LogCapture log;
    o.closeWithTick();
    const std::array<double, 4> yellow{1, 0.78, 0, 1};
    QVERIFY(hud->tacho()->faceColor().rgba == yellow);
    QVERIFY(hud->speedo()->faceColor().rgba == yellow);
    QVERIFY(hud->oil()->faceColor().rgba == yellow);
    QVERIFY(hud->water()->faceColor().rgba == yellow);
    QCOMPARE(hud->fuelWarnLaps(), 7.0);
    QCOMPARE(hud->fuelCritLaps(), 3.0);
    o.kit.time.advance(1000);
    // A colour is chosen from the same kind of list as a font, but it must not trigger the page
    // reload. A second is longer than the reload needs in the font test, so one that had been
    // started would have been logged.
    QVERIFY(!log.has(QStringLiteral("Forcing all pages to be removed and reloaded with new font")));
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("liteHudPage"));
}

// The controls checked here belong to several settings pages, though the overlay stays on page 1.
// This relies on all six pages being built at opening and not when they are first shown.
void TestOptionsPage::emptyStoreShowsTheDefaults()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_CAR);
    for (const char* lit : {"optKph", "optPsi", "optDegC", "opt12Hour", "optWear100", "optGap0"})
        QVERIFY2(o.frameOf(QString::fromLatin1(lit)) % 2 == 0, lit);
    for (const char* dark : {"optMph", "optBar", "optDegF", "opt24Hour", "optWear50", "optGap1", "optGap2", "optGap3"})
        QVERIFY2(o.frameOf(QString::fromLatin1(dark)) % 2 == 1, dark);
    // These boxes are ticked when their key is false, so with an absent key they start ticked: the
    // page is visible and the zoom automatic.
    for (const char* key : {"HidePageVehicle", "HidePageRace", "HidePageLiteHud", "HidePageTiming", "HidePageGraph",
                            "HidePageMap", "manualMapTracking"})
        QVERIFY2(o.ticked(QString::fromLatin1(key)), key);
    for (const char* key : {"ShowClock", "UDPCompatibilityMode", "DisableButtonsInMenu", "HideShiftIndicator",
                            "HideTyreIndicator", "ReadPBsFromGame", "useAsciiStrings"})
        QVERIFY2(!o.ticked(QString::fromLatin1(key)), key);
    QCOMPARE(o.frameOf(QStringLiteral("deviceGroup")), int(optionsArt::T_GROUP1));
    // The map speeds are stored as 30 and 80 and scaled for display. The stored number times 2
    // gives mph and times 3.2 gives km/h, so 30 shows as 96 km/h and 80 as 256 km/h. Zoom and
    // marker values are shown times 100, so 4 becomes 400%.
    const QList<QPair<const char*, const char*>> sliders{
        {"sldShiftIndicatorBGBrightness", "40%"}, {"sldFuelWarningLapsLeft", "5 Laps Left"},
        {"sldFuelCriticalLapsLeft", "2 Laps Left"}, {"sldMapMinAutoSpeed", "96 km/h"},
        {"sldMapMaxAutoZoom", "400%"}, {"sldMapMaxAutoMarker", "150%"}, {"sldMapMaxAutoSpeed", "256 km/h"},
        {"sldMapMinAutoZoom", "200%"}, {"sldMapMinAutoMarker", "100%"}};
    for (const auto& [name, text] : sliders)
        QCOMPARE(o.sliderText(QString::fromLatin1(name)), QString::fromUtf8(text));
    for (const char* list : {"ddlTachoColor", "ddlFontText", "ddlFontNumeric", "ddlFontLapTimes", "ddlFontGear"}) {
        // A list without a choice may have no text object yet or an empty one. Both count as
        // showing nothing, and the null check has to come first.
        auto* l = o.el<UIControl_DropdownList>(QString::fromLatin1(list));
        QVERIFY2(l && (!l->boxText() || l->boxText()->text().isEmpty()), list);
    }
    // Showing wrote nothing.
    QVERIFY(!storedFile(o).contains(QStringLiteral("deviceGroup")));
    QVERIFY(!storedFile(o).contains(QStringLiteral("useMph")));
}

// Only the display changes with the unit: the same stored 30 and 80 show as 60 and 160 mph. The
// close must write the unscaled numbers back, or switching units would shift the thresholds.
void TestOptionsPage::speedUnitSwitchesTheMapThresholdsAtOnce()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_CAR);
    QVERIFY(o.overlay()->useKph());
    o.tap(QStringLiteral("optMph"));
    QVERIFY(!o.overlay()->useKph());
    QCOMPARE(o.sliderText(QStringLiteral("sldMapMinAutoSpeed")), QStringLiteral("60 mph"));
    QCOMPARE(o.sliderText(QStringLiteral("sldMapMaxAutoSpeed")), QStringLiteral("160 mph"));
    o.closeWithTick();
    QCOMPARE(o.config().getValue(QStringLiteral("MapMinAutoSpeed"), 0).toDouble(), 30.0);
    QCOMPARE(o.config().getValue(QStringLiteral("MapMaxAutoSpeed"), 0).toDouble(), 80.0);
    // Opened again, it starts in the stored unit.
    o.open(PAGE_MAP);
    QCOMPARE(o.sliderText(QStringLiteral("sldMapMinAutoSpeed")), QStringLiteral("60 mph"));
}

void TestOptionsPage::manualZoomDimsTheMapSliders()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_MAP);
    auto* slider = o.el<UIControl_Slider>(QStringLiteral("sldMapMaxAutoZoom"));
    QCOMPARE(slider->alpha(), 1.0);
    o.tap(QStringLiteral("chkmanualMapTracking"));
    QCOMPARE(o.config().getToggle(QStringLiteral("manualMapTracking")), true);
    // The sliders, their label and the headings drop to 0.2 while the panel behind them drops only
    // to 0.5, so the two levels are checked apart.
    for (const char* name : {"sldMapMinAutoSpeed", "sldMapMaxAutoZoom", "sldMapMaxAutoMarker", "sldMapMaxAutoSpeed",
                             "sldMapMinAutoZoom", "sldMapMinAutoMarker", "lblMapMinAutoSpeed", "hdrLowSpeed",
                             "hdrHighSpeed"})
        QCOMPARE(o.el(QString::fromLatin1(name))->alpha(), 0.2);
    QCOMPARE(o.el(QStringLiteral("mapPanelLow"))->alpha(), 0.5);
    // Dimmed sliders still drag, and the tick stores them.
    const QPointF left = slider->track()->sceneBoundingRect().center() - QPointF(99, 0);
    o.kit.input.touch(QStringLiteral("began"), left, 1);
    o.kit.input.touch(QStringLiteral("ended"), left, 1);
    QCOMPARE(slider->getValue(), 20.0);
    o.closeWithTick();
    QCOMPARE(o.config().getValue(QStringLiteral("MapMaxAutoZoom"), 0).toDouble(), 0.2);
    o.open(PAGE_MAP);
    QCOMPARE(o.el(QStringLiteral("sldMapMaxAutoZoom"))->alpha(), 0.2);
    // The label belongs to the checkbox, so this tap switches the automatic zoom back on and must
    // restore the full alpha at once.
    o.tap(QStringLiteral("lblManualMapTracking"));
    QCOMPARE(o.el(QStringLiteral("sldMapMaxAutoZoom"))->alpha(), 1.0);
    QCOMPARE(o.config().getToggle(QStringLiteral("manualMapTracking")), false);
}

void TestOptionsPage::deviceGroupSelectorByQuarterAndRewrite_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QJsonValue>("afterShow"); // undefined: still absent
    QTest::addColumn<int>("lit");
    // Absent and invalid are treated differently. Both light the first group, but an absent key
    // stays absent, while a value that is present and not a whole number from 0 to 3 is replaced
    // by 0 as soon as the overlay opens.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined) << 0;
    QTest::newRow("group 3") << QJsonValue(2) << QJsonValue(2) << 2;
    QTest::newRow("seven") << QJsonValue(7) << QJsonValue(0) << 0;
    QTest::newRow("minus one") << QJsonValue(-1) << QJsonValue(0) << 0;
    QTest::newRow("fraction") << QJsonValue(1.5) << QJsonValue(0) << 0;
    QTest::newRow("text") << QJsonValue(QStringLiteral("2")) << QJsonValue(0) << 0;
    QTest::newRow("huge") << QJsonValue(1e308) << QJsonValue(0) << 0;
}

void TestOptionsPage::deviceGroupSelectorByQuarterAndRewrite()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QJsonValue, afterShow);
    QFETCH(int, lit);
    OptionsKit o;
    QJsonObject s;
    if (!stored.isUndefined())
        s.insert(QStringLiteral("deviceGroup"), stored);
    o.start(s);
    o.open(PAGE_CAR);
    // For the absent row both sides are undefined: value() returns that for a key that is not in
    // the file, so no separate check is needed.
    QCOMPARE(storedFile(o).value(QStringLiteral("deviceGroup")), afterShow);
    o.goToPage(2);
    auto* g = o.el<plat::Sprite>(QStringLiteral("deviceGroup"));
    QCOMPARE(g->frame(), optionsArt::T_GROUP1 + lit);
    const QRectF r = g->sceneBoundingRect();
    // The selector is one picture, split into quarters by where it is touched: the group is the
    // whole part of four times the fraction. 0.24 gives 0.96 and so group 0, while 0.76 gives 3.04
    // and so group 3. These two sit just beside a boundary.
    const struct {
        double at;
        int group;
    } taps[] = {{0.02, 0}, {0.3, 1}, {0.6, 2}, {0.98, 3}, {0.24, 0}, {0.76, 3}};
    for (const auto& t : taps) {
        o.tapAt(QPointF(r.left() + t.at * r.width(), r.center().y()));
        QCOMPARE(storedFile(o).value(QStringLiteral("deviceGroup")).toDouble(), double(t.group));
        QCOMPARE(g->frame(), optionsArt::T_GROUP1 + t.group);
    }
    o.closeWithTick();
    // The last tap in the table chose group 3, and the hub must hold it once the overlay has
    // closed.
    QCOMPARE(o.kit.hub().deviceGroup(), 3.0);
}

// A stored number outside 0 to 3 lights none of the choices, unlike an absent one, which lights
// choice 0. The dark frames are 1, 3, 5 and 7; after choice 2 is tapped its frame goes from 5 to 6
// and the others stay.
void TestOptionsPage::gapChoiceLightsOnlyAStoredChoice()
{
    OptionsKit o;
    o.start({{QStringLiteral("ShowGapRelativeTo"), 7}});
    o.open(PAGE_TIMING);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(o.frameOf(QStringLiteral("optGap%1").arg(i)), 2 * i + 1);
    o.tap(QStringLiteral("optGap2"));
    QCOMPARE(o.config().getValue(QStringLiteral("ShowGapRelativeTo"), -1).toDouble(), 2.0);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(o.frameOf(QStringLiteral("optGap%1").arg(i)), 2 * i + 1 + (i == 2 ? 1 : 0));
}

void TestOptionsPage::gamePersonalBestsWarnWhenSwitchedOn()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_TIMING);
    // The second round shows that the warning comes each time the setting is switched on, not just
    // the first. The setting is stored before the alert is answered, and switching it off again
    // raises no alert.
    for (int round = 0; round < 2; ++round) {
        o.tap(QStringLiteral("chkReadPBsFromGame"));
        QVERIFY(o.config().getToggle(QStringLiteral("ReadPBsFromGame")));
        QCOMPARE(o.kit.alerts.shown.size(), size_t(1));
        QCOMPARE(o.kit.alerts.shown.back().title, QStringLiteral("Warning"));
        QVERIFY(o.kit.alerts.shown.back().text.startsWith(QStringLiteral("This setting should not be enabled")));
        QCOMPARE(o.kit.alerts.shown.back().buttons, QStringList{QStringLiteral("OK")});
        // Answering takes the alert out of the shown list. Without it the count of one would fail
        // in the second round.
        o.kit.alerts.answer(0);
        o.tap(QStringLiteral("chkReadPBsFromGame"));
        QVERIFY(!o.config().getToggle(QStringLiteral("ReadPBsFromGame")));
        QVERIFY(o.kit.alerts.shown.empty());
    }
}

void TestOptionsPage::resetPersonalBestsAsksFirst()
{
    OptionsKit o;
    o.start();
    // The three sectors, 30, 31 and 31.5, add up to the lap of 92.5.
    QVERIFY(o.config().setPB(QStringLiteral("Hollow Ridge"), QStringLiteral("Kestrel GT3"), 92.5, 30, 31, 31.5));
    o.open(PAGE_TIMING);
    LogCapture log;
    QVERIFY(o.tapButton(QStringLiteral("btnResetPBs")));
    QVERIFY(log.has(QStringLiteral("reset timing")));
    QCOMPARE(o.kit.alerts.shown.size(), size_t(1));
    QCOMPARE(o.kit.alerts.shown.back().title, QStringLiteral("Timing"));
    QCOMPARE(o.kit.alerts.shown.back().buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("OK")}));
    // Buttons are answered by their position in the list, so 0 is Cancel and must leave the lap
    // alone, while 1 is OK. A cleared personal best reads back as a lap time of 0.
    o.kit.alerts.answer(0);
    QCOMPARE(o.config().getPB(QStringLiteral("Hollow Ridge"), QStringLiteral("Kestrel GT3")).laptime, 92.5);
    o.tapButton(QStringLiteral("btnResetPBs"));
    o.kit.alerts.answer(1);
    QVERIFY(log.has(QStringLiteral("ALL PB's RESET!!")));
    QCOMPARE(o.config().getPB(QStringLiteral("Hollow Ridge"), QStringLiteral("Kestrel GT3")).laptime, 0.0);
    QVERIFY(o.isOpen());
    // An answer that comes after the overlay closed still only touches the store.
    o.config().setPB(QStringLiteral("Hollow Ridge"), QStringLiteral("Kestrel GT3"), 92.5, 30, 31, 31.5);
    // The question is still open when the overlay is destroyed. Whatever runs on the answer must
    // therefore hold nothing that belongs to the page, only things that outlive it such as the
    // store.
    o.tapButton(QStringLiteral("btnResetPBs"));
    o.closeWithTick();
    o.kit.alerts.answer(1);
    QCOMPARE(o.config().getPB(QStringLiteral("Hollow Ridge"), QStringLiteral("Kestrel GT3")).laptime, 0.0);
}

void TestOptionsPage::handEditedSettingsShowDefaultsAndStayInRange()
{
    OptionsKit o;
    // Nearly all these values have a wrong type or lie out of range, and they must not be
    // converted: 1 is not true, "1" is not gap choice 1 and "true" does not hide a page. One
    // colour array has the right length but a text among its numbers.
    o.start({{"useMph", "yes"},
             {"useBar", 1},
             {"HidePageVehicle", "true"},
             {"ShowGapRelativeTo", "1"},
             {"deviceGroup", QJsonArray{1}},
             {"halfTyreWear", QJsonObject{}},
             {"AnalogGaugeColor", QJsonArray{1, "a", 1, 1}},
             {"FontText", 5},
             {"FontNumeric", QJsonArray{}},
             {"FontGear", "fonts/../../etc/passwd"},
             {"NextPagePadType", 3},
             {"NextPagePadValue", "x"},
             {"PrevPagePadType", "Joypad"},
             {"PrevPagePadValue", 1e308},
             {"RacePagePadType", "Keyboard"},
             {"RacePagePadValue", 12}});
    o.open(PAGE_CAR);
    QVERIFY(o.frameOf(QStringLiteral("optKph")) % 2 == 0);
    QVERIFY(o.frameOf(QStringLiteral("optPsi")) % 2 == 0);
    QVERIFY(o.ticked(QStringLiteral("HidePageVehicle")));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(o.frameOf(QStringLiteral("optGap%1").arg(i)) % 2, 1);
    QCOMPARE(o.frameOf(QStringLiteral("deviceGroup")), int(optionsArt::T_GROUP1));
    // The group is the one odd value that opening replaces, here an array by 0. The others are
    // only read as absent.
    QCOMPARE(o.config().getValue(QStringLiteral("deviceGroup"), -1).toDouble(), 0.0);
    for (const char* list : {"ddlTachoColor", "ddlFontText", "ddlFontNumeric", "ddlFontGear"}) {
        auto* l = o.el<UIControl_DropdownList>(QString::fromLatin1(list));
        QVERIFY2(!l->boxText() || l->boxText()->text().isEmpty(), list);
    }
    // A pad assignment needs a usable type and value together. A number as the type, or a joypad
    // button of 1e308, leaves the button unassigned, while a keyboard value given as the number 12
    // is accepted and shown as text.
    QCOMPARE(o.el<UIControl_Button>(QStringLiteral("btnNextPage"))->text(), QStringLiteral("<Unassigned>"));
    QCOMPARE(o.el<UIControl_Button>(QStringLiteral("btnPrevPage"))->text(), QStringLiteral("<Unassigned>"));
    QCOMPARE(o.el<UIControl_Button>(QStringLiteral("btnRacePage"))->text(), QStringLiteral("12"));
    // Every page can be walked and the overlay closed; the odd values stay as they were.
    for (int i = 0; i < 6; ++i)
        o.tap(QStringLiteral("arrowNext"));
    o.closeWithTick();
    // The tick writes back the nine sliders but not the lists or the pad assignments, so a value
    // that matches no choice is left exactly as found and is not replaced by a default.
    QCOMPARE(o.config().getValue(QStringLiteral("FontGear"), QString()).toString(), QStringLiteral("fonts/../../etc/passwd"));
    QCOMPARE(o.config().getValue(QStringLiteral("PrevPagePadValue"), 0).toDouble(), 1e308);
}

void TestOptionsPage::eachOpeningIsBuiltAnewFromTheStore()
{
    OptionsKit o;
    o.start();
    optionsPage* first = o.open(PAGE_CAR);
    o.tap(QStringLiteral("optMph"));
    o.goToPage(3);
    auto* slider = o.el<UIControl_Slider>(QStringLiteral("sldFuelWarningLapsLeft"));
    slider->setValue(9); // moved, never ticked
    // Closing without the tick separates the two ways of storing. The unit was written at its tap
    // and survives, while the slider's 9 was waiting for the tick and is lost, so the next opening
    // shows the default of 5.
    o.kit.scenes.hideOverlay(); // closed another way: the page below changed
    QVERIFY(!o.kit.scenes.exists(QStringLiteral("optionsPage")));
    optionsPage* second = o.open(PAGE_TIMING);
    QVERIFY(second);
    // first points to a destroyed scene by now and must not be dereferenced. Comparing it with
    // second would prove nothing either, as the new scene may get the same address.
    Q_UNUSED(first);
    QCOMPARE(second->currentPage(), 5);
    QVERIFY(o.frameOf(QStringLiteral("optMph")) % 2 == 0);
    QCOMPARE(o.sliderText(QStringLiteral("sldFuelWarningLapsLeft")), QStringLiteral("5 Laps Left"));
    QVERIFY(!second->fontChanged());
    QVERIFY(!second->isClosing());
}

void TestOptionsPage::exitAppQuitsOnWindowsOnly()
{
    {
        OptionsKit o;
        o.start();
        o.open(PAGE_CAR);
        QVERIFY(!o.el(QStringLiteral("btnExitApp")));
    }
    // The inner block has ended, so the first shell is fully torn down before the Windows one is
    // built.
    OptionsKit o(QStringLiteral("Win"));
    o.start();
    o.open(PAGE_CAR);
    o.tap(QStringLiteral("optMph"));
    o.goToPage(6);
    QVERIFY(o.choose(QStringLiteral("ddlFontGear"), 3));
    auto* exit = o.el<UIControl_Button>(QStringLiteral("btnExitApp"));
    QVERIFY(exit);
    QCOMPARE(exit->background()->width(), 200.0);
    QCOMPARE(exit->background()->height(), 64.0);
    // Below the panel, inside the screen's bottom right corner.
    const QRectF r = exit->background()->sceneBoundingRect();
    const QRectF panel = o.el(QStringLiteral("panel"))->sceneBoundingRect();
    QVERIFY(r.top() > panel.bottom());
    // The button is outside the panel, so it is measured against the screen's half width and not
    // against the panel.
    QVERIFY(r.right() > panel.right() && r.right() <= o.kit.stage.centre().x() + o.kit.shell.HALF_WIDTH);
    QVERIFY(o.tapButton(QStringLiteral("btnExitApp")));
    // The kit's window records the call and the process does not end, so the test can go on to
    // read the file and take the shell down itself.
    QCOMPARE(o.kit.window.calls.filter(QStringLiteral("quit")).size(), 1);
    // What was tapped is in the file, whole.
    const QJsonObject file = storedFile(o);
    QCOMPARE(file.value(QStringLiteral("useMph")), QJsonValue(true));
    // List entries count from 1 and the font values from 0, so entry 3 of the list is value 2.
    QCOMPARE(file.value(QStringLiteral("FontGear")).toString(), optionsPage::fontValues().at(2));
    // The way out takes the overlay down without a reload.
    LogCapture log;
    // A font was changed, but the overlay goes down with the shell and not through the tick. The
    // reload belongs to a normal close; started here, it would rebuild pages in a shell that is
    // going away.
    o.kit.startup.reset();
    QVERIFY(log.has(QStringLiteral("[OptionsPage]:destroy")));
    QVERIFY(!log.has(QStringLiteral("Forcing all pages to be removed and reloaded with new font")));
}

void TestOptionsPage::pageChangeWhileOpenDestroysTheOverlay()
{
    OptionsKit o;
    o.start();
    showPage(o, 1);
    o.open(PAGE_CAR);
    o.goToPage(3);
    // The value is moved but not ticked, so it has to be missing from the file once the page
    // change has destroyed the overlay.
    o.el<UIControl_Slider>(QStringLiteral("sldShiftIndicatorBGBrightness"))->setValue(85);
    // A mapped pad button or a companion signal changes the page while the overlay is open.
    o.kit.nav().processSignalFunc(2);
    o.kit.settle();
    QVERIFY(!o.isOpen());
    QVERIFY(!o.kit.scenes.exists(QStringLiteral("optionsPage")));
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("racePage"));
    QVERIFY(!storedFile(o).contains(QStringLiteral("ShiftIndicatorBGBrightness")));
    // Runs the clock on after the overlay is gone. A timer it had left behind would fire here and
    // touch the destroyed page.
    o.kit.time.advance(1000);
}

void TestOptionsPage::fontChoiceReloadsOnceAfterTheOverlayIsGone()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_CAR);
    o.goToPage(6);
    {
    LogCapture log;
    QVERIFY(o.choose(QStringLiteral("ddlFontText"), 2));
    QCOMPARE(o.config().getValue(QStringLiteral("FontText"), QString()).toString(), QStringLiteral("systemFont"));
    QVERIFY(o.choose(QStringLiteral("ddlFontGear"), 5));
    QVERIFY(o.overlay()->fontChanged());
    o.closeWithTick();
    // Two fonts were changed, yet one reload covers both. It must come after the overlay's
    // destruction, because it removes the scenes the overlay lives among.
    QCOMPARE(log.lines.filter(QStringLiteral("Forcing all pages to be removed and reloaded with new font")).size(), 1);
    QVERIFY(indexOfLine(log.lines, QStringLiteral("Forcing all pages")) >
            indexOfLine(log.lines, QStringLiteral("[OptionsPage]:destroy")));
    // 400 ms on the simulated clock is enough for the reload to finish. The shell then starts
    // again on the start menu, and its font names have been read anew from the store.
    o.kit.time.advance(250 + 100 + 50);
    o.kit.settle();
    QCOMPARE(o.kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    QCOMPARE(o.kit.shell.FONT_TEXT, QStringLiteral("systemFont"));
    QCOMPARE(o.kit.shell.FONT_GEAR, optionsPage::fontValues().at(4));
    }
    // Opening a list and tapping beside it stores nothing and reloads nothing.
    LogCapture again;
    o.open(PAGE_CAR);
    o.goToPage(6);
    auto* list = o.el<UIControl_DropdownList>(QStringLiteral("ddlFontNumeric"));
    o.tap(list->box());
    QVERIFY(list->isOpen());
    // A tap beside the open list closes it without choosing. Only a real choice may mark the fonts
    // as changed, so no reload follows and the key stays out of the store.
    o.tapAt(o.kit.stage.centre() + QPointF(380, -220));
    QVERIFY(!list->isOpen());
    o.closeWithTick();
    o.kit.time.advance(1000);
    QVERIFY(!again.has(QStringLiteral("Forcing all pages to be removed and reloaded with new font")));
    QVERIFY(!o.config().getValue(QStringLiteral("FontNumeric"), QJsonValue()).isString());
}

void TestOptionsPage::fontReloadSoak()
{
    OptionsKit o;
    o.start();
    int reloads = 0;
    for (int round = 0; round < 6; ++round) {
        // Telemetry keeps every page busy: the vehicle page's locks fade, the stand-ins listen.
        showPage(o, 1 + round % 3);
        pkt::Telemetry t;
        t.gameState(2).speed(40).rpm(6000);
        o.kit.receive(t);
        o.kit.time.advance(16);
        o.open(round % 2 ? PAGE_LITEHUD : PAGE_CAR);
        o.goToPage(6);
        // The font changes from round to round: round 0 takes entry 1, round 5 entry 6. The check
        // at the end of the round uses round % 21 without the added 1, because the value list
        // counts from 0.
        QVERIFY(o.choose(QStringLiteral("ddlFontText"), 1 + round % 21));
        QVERIFY(o.choose(QStringLiteral("ddlFontLapTimes"), 3 + round));
        // A slider drag left pending across the close.
        o.goToPage(3);
        auto* s = o.el<UIControl_Slider>(QStringLiteral("sldFuelWarningLapsLeft"));
        // The drag uses touch id 2 so that the tap on the tick, made meanwhile, does not end it.
        // Its move and release arrive only after the overlay and slider are destroyed, and must
        // find no target that is gone.
        o.kit.input.touch(QStringLiteral("began"), s->track()->sceneBoundingRect().center(), 2);
        o.tap(QStringLiteral("tick"));
        o.kit.receive(t);
        o.kit.time.advance(optionsPage::CLOSE_DELAY_MS);
        QVERIFY(!o.isOpen());
        o.kit.input.touch(QStringLiteral("moved"), o.kit.stage.centre(), 2);
        o.kit.input.touch(QStringLiteral("ended"), o.kit.stage.centre(), 2);
        LogCapture log;
        // Thirty packets over 600 ms cover the whole reload, so telemetry arrives while scenes are
        // being removed and built again. It also moves the new start menu on to the vehicle page.
        for (int i = 0; i < 30; ++i) {
            o.kit.receive(t);
            o.kit.time.advance(20);
        }
        // The vehicle page exists whenever a round reloads, as the telemetry brought it up, so its
        // destruction marks a reload. Six rounds must give six: fewer means a page survived, more
        // means it was rebuilt twice.
        reloads += log.lines.filter(QStringLiteral("[VEHICLE]:destroy")).size();
        // Rebuilt with the start menu, which the telemetry then leaves again.
        QVERIFY(log.has(QStringLiteral("[MAINMENU]:create")));
        QVERIFY(!o.kit.scenes.exists(QStringLiteral("reloadScenes")));
        QCOMPARE(o.kit.shell.FONT_TEXT, optionsPage::fontValues().at(round % 21));
    }
    QCOMPARE(reloads, 6);
}

void TestOptionsPage::colourListWritesWhatTheDialsRead()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_CAR);
    o.goToPage(6);
    auto* list = o.el<UIControl_DropdownList>(QStringLiteral("ddlTachoColor"));
    QCOMPARE(list->count(), 8);
    QVERIFY(!list->boxText() || list->boxText()->text().isEmpty());
    // With no stored colour the list shows nothing but the dials still get white, so the default
    // belongs to readFaceColor and not to the list.
    QVERIFY(readFaceColor(&o.config()).rgba == (std::array<double, 4>{1, 1, 1, 1}));
    const QStringList names{"White", "Yellow", "Blue", "Red", "Green", "Purple", "Turquoise", "Black"};
    for (int i = 1; i <= 8; ++i) {
        QCOMPARE(list->itemAt(i)->label, names[i - 1]);
        QCOMPARE(list->itemAt(i)->itemFont, QStringLiteral("systemFontBold"));
    }
    // The entry for Black is written in mid grey, not in the 0.1 grey it stores. The name's colour
    // and the stored value are therefore separate and must be checked separately.
    QCOMPARE(list->itemAt(8)->itemColor, plat::grey(0.5));
    QCOMPARE(list->itemAt(2)->itemColor, plat::rgba(1, 0.78, 0, 1));

    LogCapture log;
    QVERIFY(o.choose(QStringLiteral("ddlTachoColor"), 8));
    // Through the file and back: the exact numbers, which the dials know as the black face.
    QCOMPARE(storedFile(o).value(QStringLiteral("AnalogGaugeColor")), QJsonValue(QJsonArray{0.1, 0.1, 0.1, 1}));
    QVERIFY(readFaceColor(&o.config()).isBlack());
    QVERIFY(!o.overlay()->fontChanged());
    o.closeWithTick();
    o.open(PAGE_CAR);
    o.goToPage(6);
    list = o.el<UIControl_DropdownList>(QStringLiteral("ddlTachoColor"));
    QCOMPARE(list->boxText()->text(), QStringLiteral("Black"));
    QCOMPARE(list->boxText()->fillColor(), plat::grey(0.5));
    QVERIFY(o.choose(QStringLiteral("ddlTachoColor"), 2));
    QVERIFY(readFaceColor(&o.config()).rgba == (std::array<double, 4>{1, 0.78, 0, 1}));
    o.closeWithTick();
    o.kit.time.advance(1000);
    // This capture spans two closes, each after a colour change, and neither may have caused a
    // reload.
    QVERIFY(!log.has(QStringLiteral("Forcing all pages to be removed and reloaded with new font")));
    // A colour of another form shows no choice; the dials read it as absent.
    o.config().setValue(QStringLiteral("AnalogGaugeColor"), QJsonArray{1, 0.78, 0});
    o.open(PAGE_CAR);
    list = o.el<UIControl_DropdownList>(QStringLiteral("ddlTachoColor"));
    QVERIFY(!list->boxText() || list->boxText()->text().isEmpty());
}

void TestOptionsPage::fontListsShowEachFaceAndTheStoredChoice()
{
    OptionsKit o;
    o.start({{"FontLapTimes", "fonts/DSEG7Classic-Bold.ttf"}, {"FontGear", "systemFont"}});
    o.open(PAGE_CAR);
    // The last column is what the closed box shows at opening: nothing for the two keys that are
    // not stored, otherwise the font's name joined to that list's sample text.
    const struct {
        const char* list;
        const char* sample;
        const char* shown;
    } lists[] = {{"ddlFontText", "Sample Text", ""},
                 {"ddlFontNumeric", "0123456789", ""},
                 {"ddlFontLapTimes", "01:23.456", "Font 16 - 01:23.456"},
                 {"ddlFontGear", "1234567NR", "System Regular - 1234567NR"}};
    const QStringList values = optionsPage::fontValues();
    // The 21 entries are two system fonts followed by Font 01 to Font 19. A numbered font
    // therefore stands at its number plus 2: Font 01 is entry 3, and Font 16, the stored lap time
    // font, is entry 18.
    QCOMPARE(values.size(), 21);
    QCOMPARE(optionsPage::fontDisplayNames().last(), QStringLiteral("Font 19"));
    for (const auto& l : lists) {
        auto* list = o.el<UIControl_DropdownList>(QString::fromLatin1(l.list));
        QCOMPARE(list->count(), 21);
        QCOMPARE(list->itemAt(1)->label, QStringLiteral("System Bold - ") + QLatin1String(l.sample));
        QCOMPARE(list->itemAt(3)->label, QStringLiteral("Font 01 - ") + QLatin1String(l.sample));
        for (int i = 1; i <= 21; ++i) {
            QCOMPARE(list->itemAt(i)->itemFont, values[i - 1]);
            // The tag carries the value that belongs to the entry. Checking it with the font name
            // shows that what is seen and what the entry stands for stay in step.
            QCOMPARE(list->itemAt(i)->tag.toMap().value(QStringLiteral("itemValue")).toString(), values[i - 1]);
        }
        QCOMPARE(list->boxText() ? list->boxText()->text() : QString(), QString::fromLatin1(l.shown));
    }
    // Each entry in its own face: every font file the build ships loads as its own family and style.
    auto* list = o.el<UIControl_DropdownList>(QStringLiteral("ddlFontText"));
    QSet<QString> faces;
    // The two system fonts are left out. A file that failed to load would fall back to a common
    // face, and the set would shrink; the limit of 15 out of 19 leaves room for a few files that
    // report the same family, weight and style.
    for (int i = 3; i <= 21; ++i) {
        const QFont f = list->itemAt(i)->text->qfont();
        faces << f.family() + QLatin1Char('/') + QString::number(f.weight()) + QLatin1Char('/') + f.styleName();
    }
    QVERIFY2(faces.size() >= 15, qPrintable(QStringList(faces.values()).join(QStringLiteral(", "))));
    QVERIFY(list->itemAt(18)->text->qfont().family().contains(QStringLiteral("DSEG")));
}

void TestOptionsPage::missingStoredFontFallsBackToBoldSystemFont()
{
    OptionsKit o;
    LogCapture log;
    o.start({{"FontText", "fonts/NoLongerShipped.ttf"}, {"FontNumeric", "fonts/../../../etc/hostname"}});
    // The shell keeps the stored name as it is. The replacement happens where the font is fetched,
    // so the unknown name and the path that leads out of the fonts folder both give the bold
    // system face.
    QCOMPARE(o.kit.shell.FONT_TEXT, QStringLiteral("fonts/NoLongerShipped.ttf"));
    const QFont bold = o.kit.assets.font(QStringLiteral("systemFontBold"), 16);
    for (const QString& name : {o.kit.shell.FONT_TEXT, o.kit.shell.FONT_NUMERIC}) {
        const QFont f = o.kit.assets.font(name, 16);
        QCOMPARE(f.family(), bold.family());
        QCOMPARE(f.weight(), bold.weight());
    }
    o.open(PAGE_CAR);
    auto* list = o.el<UIControl_DropdownList>(QStringLiteral("ddlFontText"));
    QVERIFY(!list->boxText() || list->boxText()->text().isEmpty());
    // Texts made with it show, in the bold system face.
    auto* warning = o.el<plat::Text>(QStringLiteral("fontWarning"));
    // The width shows that the text really has glyphs: one made with no usable font could exist
    // and yet take up no room.
    QVERIFY(warning && warning->width() > 100);
    o.closeWithTick();
    QCOMPARE(o.config().getValue(QStringLiteral("FontText"), QString()).toString(), QStringLiteral("fonts/NoLongerShipped.ttf"));
}

// Adds the item itself if it is a text and then goes down through its children, so nested texts
// such as those in a popup are found too. The start is a plain QGraphicsItem, which is no QObject,
// so this needs dynamic_cast and not qobject_cast.
void collectTexts(QGraphicsItem* item, QList<plat::Text*>& out)
{
    if (auto* t = dynamic_cast<plat::Text*>(item))
        out << t;
    for (QGraphicsItem* child : item->childItems())
        collectTexts(child, out);
}

void TestOptionsPage::winPhoneOverlayTextsAreBitmapTexts()
{
    // Declared outside the block so that it is destroyed after the kit. The scenes' texts come
    // from its factory, and it has to outlive them.
    std::unique_ptr<Font> font;
    {
        OptionsKit o(QStringLiteral("WinPhone"));
        // Must be set before start(), when the shell begins making texts. The font is created
        // inside the call, and the lambda reaches it by reference, which holds because the
        // variable outlives the kit.
        o.kit.options.bitmapTextFactory = [&] {
            font = std::make_unique<Font>(o.kit.assets);
            return font->factory();
        };
        o.start();
        optionsPage* page = o.open(PAGE_CAR);
        o.goToPage(2);
        o.tapButton(QStringLiteral("btnNextPage")); // the capture popup's texts too
        QList<plat::Text*> texts;
        collectTexts(page->view(), texts);
        // The loop below would pass on an empty list, so a minimum number makes sure the walk
        // through the overlay really found its texts.
        QVERIFY(texts.size() >= 20);
        for (plat::Text* t : std::as_const(texts)) {
            auto* b = qobject_cast<BitmapText*>(t);
            QVERIFY2(b, qPrintable(t->text()));
            // A bitmap font can only draw the characters on its sheet. A text of the right type
            // could still have gaps, so missing characters are checked as well.
            QVERIFY2(b->missingCharacters().isEmpty(), qPrintable(t->text()));
        }
        o.writePng(QStringLiteral("options_winphone_capture"));
        // The scenes go first, while the font and the assets they use are still there. Then the
        // shell drops its factory, so nothing keeps a way to the font when the block ends.
        o.kit.startup.reset();
        o.kit.shell.textFactory = {};
    }
}

void TestOptionsPage::sheetsAreOursOnTheirFrameGrids()
{
    OptionsKit o;
    o.start();
    o.open(PAGE_CAR);
    using namespace optionsArt;
    for (const plat::ImageSheet* s : {&HEADERS, &HEADERS2, &ITEMS, &TOGGLES, &GAPS, &PAGES, &CHECKBOXES}) {
        QVERIFY2(o.kit.assets.hasPainter(s->name), qPrintable(s->name));
        const QSizeF natural = o.kit.assets.naturalSize(s->name);
        // The frames of a sheet lie in a single column: it is one frame wide and as tall as all
        // its frames together. The pixel checks below rely on this to find a frame by its height
        // alone.
        QCOMPARE(natural, QSizeF(s->frameWidth, s->frameHeight * s->frameCount));
    }
    QCOMPARE(o.kit.assets.naturalSize(ARROW), QSizeF(64, 64));
    // A pair's selected look is lit where its unselected look is dark.
    const QImage toggles = o.kit.assets.image(TOGGLES.name);
    // Samples one pixel near the left edge at half height. Frames count from 1 and are 32 high, so
    // frame 1 is read at y 16 and frame 3 at y 80. The selected look is the frame after the
    // unselected one and must be greener by more than 40.
    auto greenAt = [&](int frame) { return qGreen(toggles.pixel(6, 32 * (frame - 1) + 16)); };
    QVERIFY(greenAt(T_KPH + 1) > greenAt(T_KPH) + 40);
    QVERIFY(greenAt(T_WEAR50 + 1) > greenAt(T_WEAR50) + 40);
    // Words are drawn in every frame that has one: some light pixels in the header cells.
    const QImage headers = o.kit.assets.image(HEADERS.name);
    // Counts every second pixel of the cell's middle band that is more than half opaque, leaving
    // out 8 pixels above and below. For frame 1 that is y 8 to 22. An edge or border alone would
    // fall outside the band, so the count stands for the words.
    for (int frame = 1; frame <= 16; ++frame) {
        int lit = 0;
        for (int x = 0; x < 512; x += 2)
            for (int y = 32 * (frame - 1) + 8; y < 32 * frame - 8; y += 2)
                lit += qAlpha(headers.pixel(x, y)) > 128;
        QVERIFY2(lit > 20, qPrintable(QStringLiteral("header frame %1").arg(frame)));
    }
    // The checkbox's second frame holds a green tick, the first none.
    const QImage boxes = o.kit.assets.image(CHECKBOXES.name);
    // Counts the pixels in a frame that are strongly green with little red. White is also high in
    // green, so the limit on red keeps a light box outline from counting as a tick.
    auto green = [&](int frame) {
        int n = 0;
        for (int x = 0; x < 32; ++x)
            for (int y = 32 * (frame - 1); y < 32 * frame; ++y)
                n += qGreen(boxes.pixel(x, y)) > 200 && qRed(boxes.pixel(x, y)) < 120;
        return n;
    };
    QVERIFY(green(2) > 30);
    QCOMPARE(green(1), 0);
}

void TestOptionsPage::settingsPagesPngs()
{
    OptionsKit o;
    // The settings are chosen so that the pictures show states other than the defaults: a hidden
    // page, the third device group, pad and keyboard assignments, a gap choice, a colour and a
    // font in their boxes.
    o.start({{"useMph", true}, {"HidePageGraph", true}, {"ShowClock", true}, {"deviceGroup", 2},
             {"NextPagePadType", "Joypad"}, {"NextPagePadValue", 16}, {"MapPagePadType", "Keyboard"},
             {"MapPagePadValue", "m"}, {"manualMapTracking", false}, {"ShowGapRelativeTo", 2},
             {"AnalogGaugeColor", QJsonArray{1, 0.78, 0, 1}}, {"FontNumeric", "fonts/DSEG7Classic-Bold.ttf"}});
    showPage(o, 1);
    o.open(PAGE_CAR);
    for (int page = 1; page <= 6; ++page) {
        o.goToPage(page);
        const QImage img = o.writePng(QStringLiteral("options_page%1").arg(page));
        // The panel dims the page below: its inside is dark, its outline light.
        const QPointF c = o.kit.stage.centre();
        // The panel's outline runs about 399.5 left of the centre. The pixel there must be lighter
        // than the one 4.5 further in, which fails if the panel is missing or has moved.
        QVERIFY(qGray(img.pixel(int(c.x() - 399.5), int(c.y()))) > qGray(img.pixel(int(c.x() - 395), int(c.y()))));
        // The tick's green at its place.
        const QColor tick = img.pixelColor(int(c.x() + 344), int(c.y() + 184 - 30));
        QVERIFY2(tick.green() > tick.red() + 40, qPrintable(tick.name()));
    }
    o.goToPage(6);
    o.tap(o.el<UIControl_DropdownList>(QStringLiteral("ddlFontText"))->box());
    o.writePng(QStringLiteral("options_page6_font_list"));
    // The open font list has to be closed before the colour list's box is tapped, or this tap
    // would go to the open list.
    o.tapAt(o.kit.stage.centre() + QPointF(380, -220)); // closes it
    o.tap(o.el<UIControl_DropdownList>(QStringLiteral("ddlTachoColor"))->box());
    QVERIFY(o.el<UIControl_DropdownList>(QStringLiteral("ddlTachoColor"))->isOpen());
    o.writePng(QStringLiteral("options_page6_colour_list"));

    // Windows: the window is full screen, "Exit App" sits in its bottom right corner.
    OptionsKit win(QStringLiteral("Win"));
    win.start();
    win.open(PAGE_CAR);
    win.writePng(QStringLiteral("options_windows_frame"), {});
}

// An empty platform name stands for the system fonts and becomes "Linux" in the test. The other
// row draws the texts with the bitmap font, whose widths differ, so the same names are measured in
// both.
void TestOptionsPage::longFontNamesRanUnderTheDropdownArrow_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("system fonts") << QString();
    QTest::newRow("WinPhone") << QStringLiteral("WinPhone");
}

void TestOptionsPage::longFontNamesRanUnderTheDropdownArrow()
{
    QFETCH(QString, platform);
    // As in the other WinPhone test, the font is declared outside the block so that it outlives
    // the kit and the texts made from it.
    std::unique_ptr<Font> font;
    {
        OptionsKit o(platform.isEmpty() ? QStringLiteral("Linux") : platform);
        if (!platform.isEmpty())
            o.kit.options.bitmapTextFactory = [&] {
                font = std::make_unique<Font>(o.kit.assets);
                return font->factory();
            };
        o.start();
        o.open(PAGE_CAR);
        o.goToPage(6);
        QCOMPARE(o.overlay()->currentPage(), 6);
        int squeezed = 0;
        for (const char* name : {"ddlFontText", "ddlFontNumeric", "ddlFontLapTimes", "ddlFontGear", "ddlTachoColor"}) {
            auto* list = o.el<UIControl_DropdownList>(QString::fromLatin1(name));
            QVERIFY(list);
            // Every choice in the box: inside it and clear of the arrow's picture (the widest
            // names came within a unit of it).
            plat::OverlapOptions box;
            // The selected text must stay inside the box by at least the gap and may not touch the
            // arrow. The arrow lies within the box, so being inside the box is not enough by
            // itself.
            box.borders << list->box()->sceneBoundingRect();
            box.keepOut << list->arrow()->sceneBoundingRect();
            box.borderGap = 4;
            for (int i = 1; i <= list->count(); ++i) {
                list->selectFromIndex(i, false);
                const QStringList problems = plat::findTextOverlaps(list->boxText(), box);
                QVERIFY2(problems.isEmpty(), qPrintable(QString::fromLatin1(name) + QLatin1Char(' ') +
                                                        problems.join(QLatin1Char('\n'))));
                // A name that is too wide is squeezed through its x scale and not moved: its
                // position stays 8 units left of the box's middle, whatever its length.
                QCOMPARE(list->boxText()->x(), list->box()->x() - 8);
                squeezed += list->boxText()->xScale() < 1;
                // Wrapping the name in a QByteArray compares the characters; == on two char
                // pointers would compare addresses. The colour names are short, so none of them
                // may be squeezed.
                if (QByteArray(name) == "ddlTachoColor")
                    QCOMPARE(list->boxText()->xScale(), 1.0);
            }
            // The open list: each name inside its item; those that fit keep their full width.
            o.tap(list->box());
            QVERIFY(list->isOpen());
            plat::OverlapOptions items;
            items.stage = {};
            items.borderGap = 1;
            for (int i = 1; i <= list->count(); ++i) {
                items.borders << list->itemAt(i)->bg->sceneBoundingRect();
                const plat::Text* t = list->itemAt(i)->text;
                // textWidth() is compared with the item's width less 16. A name that fits in that
                // must keep its full width, so squeezing is for the long names only and not for
                // the whole list.
                if (t->textWidth() <= list->itemAt(i)->bg->width() - 16)
                    QCOMPARE(t->xScale(), 1.0);
            }
            const QStringList problems = plat::findTextOverlaps(list->listLayer(), items);
            QVERIFY2(problems.isEmpty(), qPrintable(QString::fromLatin1(name) + QLatin1Char(' ') +
                                                    problems.join(QLatin1Char('\n'))));
            o.tapAt(o.kit.stage.centre() + QPointF(380, -220)); // closes it
            QVERIFY(!list->isOpen());
            // The pictures are taken with the widest name in the box, so the tightest case can be
            // looked at for both kinds of font.
            if (QByteArray(name) == "ddlFontNumeric") {
                list->selectFromIndex(2, false); // the widest: "System Regular - 0123456789"
                o.writePng(QStringLiteral("options_page6_long_font_") +
                               (platform.isEmpty() ? QStringLiteral("system") : platform.toLower()),
                           QSize(2880, 1920));
            }
        }
        // The system fonts' widest names needed it; the narrower bitmap face may not.
        if (platform.isEmpty())
            QVERIFY(squeezed > 0);
        // The same order as in the other bitmap text test: the scenes with their texts go first,
        // then the shell's factory, and the font last when the function ends.
        o.kit.startup.reset();
        o.kit.shell.textFactory = {};
    }
}

// QTEST_MAIN supplies main() and the application object the graphics items need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOptionsPage)
#include "test_optionsPage.moc"
