// The map page driven through its data callback, its icons, touches and the zoom slider, on
// manual time: the no-map state and a generated track picture, markers and names, the views,
// the zoom, the pinch, the leaderboard arrows, the Windows slider, and what it leaves behind.
#include "MapPageKit.h"
#include "app/LogCapture.h"
#include "controls/UIControl_Slider.h"
#include "platform/Overlap.h"

#include <QTest>
#include <cmath>

namespace {

// Strict and absolute: a difference of exactly eps fails, and so does NaN, since a comparison with
// NaN is false. A garbled scale or position thus cannot pass as a match.
bool near(double a, double b, double eps = 1e-6) { return std::abs(a - b) < eps; }
bool near(QPointF a, QPointF b, double eps = 1e-6) { return near(a.x(), b.x(), eps) && near(a.y(), b.y(), eps); }
QString str(QPointF p) { return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y()); }
// Shown on the stage (the page must show).
bool shown(const QGraphicsItem* item) { return item->isVisible(); }
// Text problems of the page; the zoom slider's value text waits off the screen on purpose.
QStringList textProblems(mapPage* p)
{
    QStringList out;
    // A line is dropped just when it both starts with the slider's "100%" and says that the text
    // leaves the stage, so an overlap of that text with another is still reported. The filter
    // knows the text at zoom 1; a test that changes the zoom before calling this would get the
    // line back.
    for (const QString& line : plat::findTextOverlaps(p->view()))
        if (!(line.startsWith(QLatin1String("\"100%\"")) && line.contains(QLatin1String("leaves the stage"))))
            out << line;
    return out;
}

} // namespace

// Each test builds its own MapPageKit, so no page, setting or clock carries over to the next.
// kit.field() fills the telemetry record, kit.t() gives access to change it, and init() or
// update() hands it to the page. Slides, fades and delayed saves move on when kit.time.advance()
// is called. Settings that choose the opening view, such as useAutoTrack, are set before show(). A
// picture must be in place before the record that names its track arrives, as that is when the
// page looks for it.
class TestMapPage : public QObject {
    Q_OBJECT
private slots:
    void startsInTheNoMapState();
    void initShowsCarsAndNames();
    void noMapStateProjectsWithTheMatchedRow();
    void trackPictureAmongTheResources();
    void unknownTrackWithAPictureUsesTheDefaults();
    void sameKeyKeepsEverythingOtherLengthReloads();
    void unsafeTrackNamesLoadNothing();
    void followViewInTheNoMapState();
    void followAndOrientedViews();
    void zoomAndMarkerByPage_data();
    void zoomAndMarkerByPage();
    void viewIconCycle();
    void optionsIconOpensTheMapSettings();
    void sliderZoom();
    void handZoomDoesNotRewriteSettingsWhenManualTrackingIsStored();
    void pinchSequences_data();
    void pinchSequences();
    void pinchInFixedViewIsNotStored();
    void playerChange();
    void recordWithoutPlayerOnlyChecksTheTrack();
    void playerAboveTheCountDoesNotMoveTheMap();
    void sessionLine();
    void leaderboardArrows();
    void leaderboardRowsForScreenHeight_data();
    void leaderboardRowsForScreenHeight();
    void windowsZoomSlider();
    void sliderNeverSeenElsewhere();
    void disabledPageIgnoresData();
    void hiddenPageHandlesOnlyInit();
    void garbledTelemetry();
    void destroyWithFadesAndTimersPendingTouchesNoFreedMemory();
    void rendersNoMapState();
    void rendersTrackPicture();
    void worstCaseTextsDoNotCollide();
};

void TestMapPage::startsInTheNoMapState()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    QVERIFY(p->noTrackMap());
    QVERIFY(shown(p->noMapImage()));
    QVERIFY(!shown(p->viewIcon()));
    QVERIFY(!shown(p->sessionText()));
    QCOMPARE(p->layerOffX(), 0.0);
    QCOMPARE(p->mapLayer()->xScale(), 1.0);
    QCOMPARE(p->mapTopLayer()->rotation(), 0.0);
    for (int i = 1; i <= 64; ++i) {
        QVERIFY(!shown(p->marker(i)));
        QVERIFY(!shown(p->label(i)));
        QVERIFY(!shown(p->rowBackground(i)));
        QVERIFY(!shown(p->rowArrow(i)));
    }
    // Slot 1 starts in the player's green although playerSlot() is still 0; the other slots wait
    // in yellow with grey names. Colours by position and class come once a record names the
    // player, as playerChange checks.
    QCOMPARE(p->marker(1)->fillColor(), plat::rgba(0, 1, 0));
    QCOMPARE(p->marker(2)->fillColor(), plat::rgba(1, 0.94, 0.2));
    QCOMPARE(p->label(2)->fillColor(), plat::grey(0.78));
    QCOMPARE(p->zoomSlider()->getValue(), 100.0);
    QCOMPARE(p->viewIcon()->frame(), 1);
}

void TestMapPage::initShowsCarsAndNames()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(20);
    // Names are cut to 16 bytes: Bartholomew, a blank and Feat make 11 + 1 + 4. For car 7 the 16th
    // byte is the first half of é, so the whole letter goes, which leaves 15 bytes of valid UTF-8.
    // That literal is split after \xad because the following a would be read as a hex digit.
    kit.t().cars[4].name = "Bartholomew Featherstonehaugh"; // 29 bytes
    kit.t().cars[5].name = "WWWWWWWWWWWWWWWW";              // 16 wide letters
    kit.t().cars[6].name = "";
    kit.t().cars[7].name = "Jos\xc3\xa9 Mar\xc3\xad" "a Ec\xc3\xa9vez"; // bytes 16-17 are one letter
    kit.init();
    for (int i = 1; i <= 20; ++i) {
        QVERIFY(shown(p->marker(i)));
        QVERIFY(shown(p->rowBackground(i)));
        QVERIFY(shown(p->rowNumber(i)));
    }
    QVERIFY(!shown(p->marker(21)));
    QVERIFY(!shown(p->rowBackground(21)));
    QCOMPARE(p->label(1)->text(), QStringLiteral("Driver 1"));
    QCOMPARE(p->label(4)->text(), QStringLiteral("Bartholomew Feat"));
    // Sixteen wide letters pass the byte cut but not the width limit, so the label is narrowed to
    // 78 units by its X scale; 0.01 absorbs rounding. A short name keeps scale 1.
    QVERIFY(p->label(5)->width() * p->label(5)->xScale() <= 78.01);
    QVERIFY(p->label(5)->xScale() < 1);
    QCOMPARE(p->label(1)->xScale(), 1.0);
    QCOMPARE(p->label(7)->text(), QStringLiteral("Jos\u00e9 Mar\u00eda Ec"));
    // Names show at the next update, at the row of the car's position.
    QVERIFY(!shown(p->label(4)));
    kit.update();
    QVERIFY(shown(p->label(4)));
    // Leaderboard rows are 20 units apart, so the name in row 4 stands at 20 * 4 + 16 = 96.
    QCOMPARE(p->label(4)->mapToScene(0, 0).y(), 20.0 * 4 + 16);
    QVERIFY(!shown(p->label(6)));

    // Fewer cars hide the rest; a negative count shows none; more than 64 draws 64.
    kit.t().numPlayers = 3;
    kit.init();
    QVERIFY(shown(p->marker(3)) && !shown(p->marker(4)) && !shown(p->label(4)));
    kit.t().numPlayers = -5;
    kit.init();
    QVERIFY(!shown(p->marker(1)));
    kit.t().numPlayers = 200;
    kit.init();
    QVERIFY(shown(p->marker(64)));
    kit.update();
}

void TestMapPage::noMapStateProjectsWithTheMatchedRow()
{
    MapPageKit kit;
    LogCapture log;
    mapPage* p = kit.show();
    // Oschersleben has a calibration row but no picture in this kit. The row still places the
    // markers, so car 2 at (100, -40) comes out at (-43, 29), the same point as in the projection
    // test, while the layer keeps scale 1 and position 0.
    kit.field(2, "Oschersleben", "", 3696.2);
    kit.t().cars[2].x = 100;
    kit.t().cars[2].z = -40;
    kit.init();
    kit.update();
    QVERIFY(p->noTrackMap());
    QVERIFY(log.has(QStringLiteral("[MAP] LoadMapIfRequired TrackName = Oschersleben, TrackVar = , TrackLen = 3696.2")));
    QVERIFY(log.has(QStringLiteral("[MAP] - No Map page displayed!")));
    QCOMPARE(p->descriptionText()->text(), QStringLiteral("Oschersleben  (3696.2m)"));
    QCOMPARE(p->marker(2)->pos(), QPointF(-43, 29));
    QCOMPARE(p->marker(2)->xScale(), 1.0);
    QCOMPARE(p->mapLayer()->xScale(), 1.0);
    QCOMPARE(p->mapLayer()->pos(), QPointF(0, 0));
    QVERIFY(shown(p->noMapImage()));
    QVERIFY(!p->viewIcon()->isVisible() && !p->sessionText()->isVisible());

    // Empty names with a length: two blanks and the length, still no map.
    kit.t().trackName = "";
    kit.t().trackVar = "";
    kit.t().trackLen = 1200;
    kit.update();
    QCOMPARE(p->descriptionText()->text(), QStringLiteral("  (1200m)"));
    QVERIFY(p->noTrackMap());
    // A length of 0: no line.
    kit.t().trackLen = 0;
    kit.update();
    QCOMPARE(p->descriptionText()->text(), QString());
}

void TestMapPage::trackPictureAmongTheResources()
{
    MapPageKit kit;
    LogCapture log;
    mapPage* p = kit.show();
    kit.field(4, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    QVERIFY(!p->noTrackMap());
    QVERIFY(log.has(QStringLiteral("[MAP] - Map File test ring_short.png loaded!")));
    TrackImage* img = p->trackImage();
    QVERIFY(img);
    QCOMPARE(img->image().size(), QSize(64, 64));
    // The file is 64 pixels wide, but the item takes 1024 units from the calibration; times 0.9375
    // it covers 960. A picture of another resolution therefore still lines up with the markers.
    QCOMPARE(img->width(), 1024.0);
    QCOMPARE(img->xScale(), 0.9375);
    QCOMPARE(p->mapLayer()->childItems().first(), img); // behind everything
    QVERIFY(!p->noMapImage()->isVisible());
    QVERIFY(p->viewIcon()->isVisible() && p->sessionText()->isVisible());
    QCOMPARE(p->layerOffX(), 64.0);
    QCOMPARE(p->mapLayer()->pos(), QPointF(64, 0));
    QCOMPARE(p->mapLayer()->xScale(), 1.0);
}

void TestMapPage::unknownTrackWithAPictureUsesTheDefaults()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(2, "Hollow Ridge", "", 2500);
    // Picture and calibration are found separately: the file alone ends the no-map state, and
    // without a table row the defaults place the car at 100 / 2 and -40 / 2. The file is added
    // after the page shows, which works because the search waits for the record.
    kit.mapsDir.addPicture(QStringLiteral("hollow ridge_.png"));
    kit.t().cars[2].x = 100;
    kit.t().cars[2].z = -40;
    kit.init();
    kit.update();
    QVERIFY(!p->noTrackMap());
    QCOMPARE(p->calibration(), MapCalibration{});
    QCOMPARE(p->marker(2)->pos(), QPointF(50, -20));
}

void TestMapPage::sameKeyKeepsEverythingOtherLengthReloads()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(4, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    QPointer<TrackImage> first = p->trackImage();
    // The text and the position are tell-tales: a reload would overwrite both, so their survival
    // shows that neither update nor init reloaded. The position works for this in the fixed view,
    // as a following map would move with an update.
    p->descriptionText()->setText(QStringLiteral("untouched"));
    p->mapLayer()->setPosition(7, 7);
    kit.update();
    kit.init();
    QCOMPARE(p->trackImage(), first.data());
    QCOMPARE(p->descriptionText()->text(), QStringLiteral("untouched"));
    QCOMPARE(p->mapLayer()->pos(), QPointF(7, 7));
    kit.t().trackLen = 2000.5;
    kit.update();
    QVERIFY(first.isNull()); // the old picture is freed
    QVERIFY(p->trackImage());
    QCOMPARE(p->descriptionText()->text(), QStringLiteral("Test Ring Short (2000.5m)"));
    QCOMPARE(p->mapLayer()->pos(), QPointF(64, 0));
}

void TestMapPage::unsafeTrackNamesLoadNothing()
{
    MapPageKit kit;
    // A picture beside the maps folder that a crafted name would reach.
    QImage(8, 8, QImage::Format_ARGB32).save(kit.mapsDir.root.filePath(QStringLiteral("secret_.png")));
    mapPage* p = kit.show();
    // The first three names would climb from maps to secret_.png if joined to the path where their
    // separators count. The fourth carries a NUL and needs its length of 8 to keep the x behind
    // it. The names differ, so each update sees a new key and really runs the lookup.
    for (const QByteArray& name : {QByteArray("../secret"), QByteArray("..\\secret"), QByteArray("maps/../../secret"),
                                   QByteArray("secret\0x", 8)}) {
        kit.field(2, name, "", 1000 + name.size());
        kit.update();
        QVERIFY2(p->noTrackMap(), name.constData());
        QVERIFY(!p->trackImage());
    }
}

void TestMapPage::followViewInTheNoMapState()
{
    MapPageKit kit;
    kit.config.setToggle(QStringLiteral("useAutoTrack"), true);
    kit.config.setToggle(QStringLiteral("useAutoOrientation"), true);
    // Both the stored zoom and the orientation setting must have no effect in the no-map state,
    // which keeps scale 1 and rotation 0. Following still works, with the layer at minus the car's
    // point (-43, 29).
    kit.config.setValue(QStringLiteral("PinchZoomScale"), 2.5);
    mapPage* p = kit.show();
    kit.field(3);
    kit.t().cars[1].x = 100;
    kit.t().cars[1].z = -40;
    kit.t().orientation = M_PI / 2;
    kit.t().speed = 0;
    kit.init();
    kit.update();
    QCOMPARE(p->viewIcon()->frame(), 3);
    QCOMPARE(p->mapLayer()->xScale(), 1.0);
    QCOMPARE(p->mapLayer()->pos(), QPointF(43, -29));
    QCOMPARE(p->mapTopLayer()->rotation(), 0.0);
    // The player's car is on the centre of the screen.
    QVERIFY(near(kit.onStage(p->marker(1)), QPointF(480, 320)));
}

void TestMapPage::followAndOrientedViews()
{
    MapPageKit kit;
    kit.mapsDir.addPicture(QStringLiteral("oschersleben_.png"));
    kit.config.setToggle(QStringLiteral("useAutoTrack"), true);
    mapPage* p = kit.show();
    kit.field(3);
    kit.t().cars[1].x = 100;
    kit.t().cars[1].z = -40;
    kit.t().orientation = M_PI / 2;
    kit.t().speed = 0;
    kit.init();
    kit.update();
    QVERIFY(!p->noTrackMap());
    QCOMPARE(p->mapLayer()->xScale(), 4.0);
    QCOMPARE(p->mapLayer()->pos(), QPointF(172, -116));
    QCOMPARE(p->mapTopLayer()->rotation(), 0.0);
    QVERIFY(near(kit.onStage(p->marker(1)), QPointF(480, 320)));

    // Turned by the heading: 180 - 90 on a track whose Z sign is -1; the car stays centred.
    p->onTouchHandler({QStringLiteral("ended"), 0, 0, 0, 0, 0, 0, p->viewIcon()});
    QCOMPARE(p->viewIcon()->frame(), 3);
    kit.t().speed = 176;
    kit.update();
    QCOMPARE(p->mapTopLayer()->rotation(), 90.0);
    QCOMPARE(p->mapLayer()->xScale(), 3.0);
    QVERIFY(near(kit.onStage(p->marker(1)), QPointF(480, 320), 1e-4));
    // Another car turns with the map.
    const QPointF other = kit.onStage(p->marker(2));
    const QPointF rel = p->marker(2)->pos() - p->marker(1)->pos();
    // A turn of 90 degrees with Y pointing down takes (x, y) to (-y, x), and the zoom is 3. The
    // player sits on the pivot, so the other car lands at 480 - 3 * rel.y and 320 + 3 * rel.x.
    QVERIFY2(near(other, QPointF(480 - rel.y() * 3, 320 + rel.x() * 3), 1e-3), qPrintable(str(other)));
}

// Zoom falls in a straight line from 4 to 2 between 96 and 256 km/h, or 60 and 160 mph: at 176
// km/h it is 4 - 2 * 80 / 160 = 3. Outside that range it stays at the end value, as the rows at 0
// and 300 show.
void TestMapPage::zoomAndMarkerByPage_data()
{
    QTest::addColumn<bool>("mph");
    QTest::addColumn<double>("markerLow");
    QTest::addColumn<double>("markerHigh");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("marker");
    QTest::newRow("km/h 96") << false << 2.0 << 1.0 << 96.0 << 4.0 << 1.0;
    QTest::newRow("km/h 176") << false << 2.0 << 1.0 << 176.0 << 3.0 << 1.0;
    QTest::newRow("km/h 256") << false << 2.0 << 1.0 << 256.0 << 2.0 << 1.0;
    QTest::newRow("mph 60") << true << 2.0 << 1.0 << 60.0 << 4.0 << 1.0;
    QTest::newRow("mph 110") << true << 2.0 << 1.0 << 110.0 << 3.0 << 1.0;
    QTest::newRow("mph 160") << true << 2.0 << 1.0 << 160.0 << 2.0 << 1.0;
    // The marker scale fits the size for the speed divided by the zoom, with the high-speed size
    // as its floor. Standing, 1.5 / 4 = 0.375; at 176 the size is 0.85, and 0.85 / 3 is about
    // 0.283; at 300, 0.2 / 2 = 0.1 is raised to 0.2. With sizes 2 and 1 the quotient is 0.5 in the
    // six rows above, so the floor of 1 holds.
    QTest::newRow("markers 1.5/0.2 standing") << false << 1.5 << 0.2 << 0.0 << 4.0 << 0.375;
    QTest::newRow("markers 1.5/0.2 at 176") << false << 1.5 << 0.2 << 176.0 << 3.0 << (1.5 - 80 * 1.3 / 160) / 3;
    QTest::newRow("markers 1.5/0.2 fast") << false << 1.5 << 0.2 << 300.0 << 2.0 << 0.2;
}

void TestMapPage::zoomAndMarkerByPage()
{
    QFETCH(bool, mph);
    QFETCH(double, markerLow);
    QFETCH(double, markerHigh);
    QFETCH(double, speed);
    QFETCH(double, zoom);
    QFETCH(double, marker);
    MapPageKit kit;
    kit.config.setToggle(QStringLiteral("useMph"), mph);
    // markerLow and markerHigh are named after the speed: the size for slow driving goes into the
    // Max setting and the size for fast driving into the Min setting.
    kit.config.setValue(QStringLiteral("MapMaxAutoMarker"), markerLow);
    kit.config.setValue(QStringLiteral("MapMinAutoMarker"), markerHigh);
    kit.config.setToggle(QStringLiteral("useAutoTrack"), true);
    mapPage* p = kit.show();
    kit.field(3, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.t().speed = speed;
    kit.init();
    kit.update();
    QVERIFY(near(p->mapLayer()->xScale(), zoom));
    QVERIFY(near(p->marker(2)->xScale(), marker));
    QVERIFY(near(p->marker(2)->yScale(), marker));
    // On the screen a marker is 24 units times both scales.
    QVERIFY(near(p->marker(2)->sceneBoundingRect().width(), 24 * zoom * marker, 1e-3));
}

void TestMapPage::viewIconCycle()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(3, "Azure Coast", "Stage 1", 12000);
    kit.mapsDir.addPicture(QStringLiteral("azure coast_stage 1.png"));
    kit.t().cars[1].x = 100;
    kit.t().cars[1].z = -40;
    kit.t().speed = 0;
    kit.init();
    kit.update();
    QVERIFY(!p->noTrackMap());
    QCOMPARE(p->mapLayer()->xScale(), 0.34);
    QCOMPARE(p->mapLayer()->pos(), QPointF(64, 0));
    const MapPoint pt = projectCar(p->calibration(), 100, -40);

    // Fixed to follow: the stored zoom is absent, so the track's layer scale.
    QVERIFY(kit.tap(p->viewIcon()));
    kit.time.advance(20);
    QCOMPARE(p->viewIcon()->frame(), 2);
    QVERIFY(kit.config.getToggle(QStringLiteral("useAutoTrack")));
    QVERIFY(!kit.config.getToggle(QStringLiteral("useAutoOrientation")));
    // A tap changes the view and takes the manual zoom, here the layer scale 0.34. The zoom by
    // speed comes with the next update: the standing car gives 4, and its point (30, -980) moves
    // the layer to (-120, 3920).
    QCOMPARE(p->manualZoom(), 0.34);
    // The player's point is remembered only while following, so the next update centres it.
    QCOMPARE(p->mapLayer()->xScale(), 0.34);
    kit.update();
    QCOMPARE(p->mapLayer()->xScale(), 4.0); // by speed
    QVERIFY(near(p->mapLayer()->pos(), QPointF(-pt.x * 4, -pt.y * 4)));
    // Follow to follow-and-orient with a stored zoom.
    kit.config.setValue(QStringLiteral("PinchZoomScale"), 1.5);
    QVERIFY(kit.tap(p->viewIcon()));
    QCOMPARE(p->viewIcon()->frame(), 3);
    QVERIFY(kit.config.getToggle(QStringLiteral("useAutoTrack")));
    QVERIFY(kit.config.getToggle(QStringLiteral("useAutoOrientation")));
    // The 1.5 was written to the settings while the page was open, so this shows that
    // PinchZoomScale is read again when the view icon is tapped.
    QCOMPARE(p->manualZoom(), 1.5);
    QCOMPARE(p->mapLayer()->xScale(), 1.5);
    kit.t().orientation = 1;
    kit.update();
    QVERIFY(p->mapTopLayer()->rotation() != 0);
    // Back to the whole map.
    QVERIFY(kit.tap(p->viewIcon()));
    QCOMPARE(p->viewIcon()->frame(), 1);
    QVERIFY(!kit.config.getToggle(QStringLiteral("useAutoTrack")));
    QVERIFY(!kit.config.getToggle(QStringLiteral("useAutoOrientation")));
    QCOMPARE(p->manualZoom(), 0.34);
    QCOMPARE(p->mapLayer()->xScale(), 0.34);
    QCOMPARE(p->mapLayer()->pos(), QPointF(64, 0));
    QCOMPARE(p->mapTopLayer()->rotation(), 0.0);
    // A stored zoom of 0 is refused.
    kit.config.setValue(QStringLiteral("PinchZoomScale"), 0);
    QVERIFY(kit.tap(p->viewIcon()));
    QCOMPARE(p->manualZoom(), 0.34);
    // The page opens in the view it was left in.
    kit.hide();
    // remove() destroys the page, and show() builds a new one from the settings. p must not be
    // used from here on, which is why the checks go through kit.page().
    kit.scenes.remove(QStringLiteral("mapPage"));
    kit.config.setValue(QStringLiteral("PinchZoomScale"), 2);
    QCOMPARE(kit.show()->viewIcon()->frame(), 2);
    QCOMPARE(kit.page()->manualZoom(), 2.0);
    QCOMPARE(kit.page()->zoomSlider()->getValue(), 200.0);
}

void TestMapPage::optionsIconOpensTheMapSettings()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    QVERIFY(kit.tap(p->optionsIcon()));
    QCOMPARE(kit.overlaysOpened.size(), 1);
    QCOMPARE(kit.overlaysOpened.first().value(QStringLiteral("page")).toInt(), PAGE_MAP);
    // Closing the overlay re-reads the options.
    kit.config.setToggle(QStringLiteral("manualMapTracking"), true);
    kit.scenes.hideOverlay();
    // manualMapTracking and dynamicScaling() are opposites: manual tracking switches off the zoom
    // by speed.
    QVERIFY(!p->dynamicScaling());
}

void TestMapPage::sliderZoom()
{
    MapPageKit kit({960, 640}, QStringLiteral("Win"));
    mapPage* p = kit.show();
    kit.field(3, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    // The slide-in takes 500 ms and has to be over, as the touch points below are taken from the
    // slider's resting place.
    kit.time.advance(600);
    UIControl_Slider* s = p->zoomSlider();
    QVERIFY(near(s->pos(), p->sliderShownPos()));
    // Dragged to its bottom end: zoom 4; to its top end: 0.15.
    const QPointF bottom = s->mapToScene(0, 70);
    const QPointF topEnd = s->mapToScene(0, -70);
    QVERIFY(kit.input.touch(QStringLiteral("began"), bottom, 1));
    // The drag goes 40 units past the end of the slider, so this also checks that the value stops
    // at the limit, 400 percent or zoom 4.
    QVERIFY(kit.input.touch(QStringLiteral("moved"), bottom + QPointF(0, 40), 1));
    QVERIFY(kit.input.touch(QStringLiteral("ended"), bottom + QPointF(0, 40), 1));
    QCOMPARE(p->manualZoom(), 4.0);
    QCOMPARE(p->mapLayer()->xScale(), 4.0);
    QVERIFY(!p->dynamicScaling());
    QVERIFY(kit.config.getToggle(QStringLiteral("manualMapTracking")));
    // The fixed view became the follow view, not stored.
    QCOMPARE(p->viewIcon()->frame(), 2);
    QVERIFY(p->autoTrack());
    QVERIFY(!kit.config.getToggle(QStringLiteral("useAutoTrack")));
    QVERIFY(kit.input.touch(QStringLiteral("began"), topEnd, 1));
    QVERIFY(kit.input.touch(QStringLiteral("moved"), topEnd - QPointF(0, 30), 1));
    QVERIFY(kit.input.touch(QStringLiteral("ended"), topEnd - QPointF(0, 30), 1));
    QCOMPARE(p->manualZoom(), 0.15);
    // Stored after a quiet second.
    QVERIFY(!kit.config.getValue(QStringLiteral("PinchZoomScale"), QJsonValue()).isDouble());
    kit.time.advance(999);
    QVERIFY(!kit.config.getValue(QStringLiteral("PinchZoomScale"), QJsonValue()).isDouble());
    kit.time.advance(1);
    QCOMPARE(kit.config.getValue(QStringLiteral("PinchZoomScale"), 0).toDouble(), 0.15);
    // Hiding with a save pending stores it at once.
    p->onZoomChange(250);
    kit.hide();
    QCOMPARE(kit.config.getValue(QStringLiteral("PinchZoomScale"), 0).toDouble(), 2.5);
    QVERIFY(!p->zoomSavePending());
}

void TestMapPage::handZoomDoesNotRewriteSettingsWhenManualTrackingIsStored()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(3, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    const int before = kit.settingsWrites;
    p->onZoomChange(200);
    QCOMPARE(kit.settingsWrites, before + 1); // manualMapTracking
    // Twenty more steps, 205 to 300, arrive without time passing. manualMapTracking is already
    // stored and the zoom waits for its delay, so none of them writes; a single write follows
    // after 1000 ms.
    for (int v = 205; v <= 300; v += 5)
        p->onZoomChange(v);
    QCOMPARE(kit.settingsWrites, before + 1);
    kit.time.advance(1000);
    QCOMPARE(kit.settingsWrites, before + 2); // the zoom, once
}

// The zoom after a pinch is the zoom at its start times the distance now over the distance at its
// start: fingers at 100 and 200, moved to 100 and 300, give 200 / 100 = 2. A finger alone is taken
// but changes nothing, and its lift is answered false. Once a pinch has run, the lifts are taken
// too, down to the last finger.
void TestMapPage::pinchSequences_data()
{
    // Each step: phase, touch id, x; the hook's answer to each step, then the zoom after.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<bool>>("taken");
    QTest::addColumn<double>("zoom");
    QTest::newRow("one finger tap") << QStringList{"began 1 100", "ended 1 100"} << QList<bool>{true, false} << 1.0;
    QTest::newRow("one finger drag") << QStringList{"began 1 100", "moved 1 150", "moved 1 300", "ended 1 300"}
                                     << QList<bool>{true, true, true, false} << 1.0;
    QTest::newRow("two fingers, first lifts first")
        << QStringList{"began 1 100", "began 2 200", "moved 2 300", "ended 1 100", "ended 2 300"}
        << QList<bool>{true, true, true, true, true} << 2.0;
    QTest::newRow("two fingers, second lifts first")
        << QStringList{"began 1 100", "began 2 200", "moved 2 150", "ended 2 150", "ended 1 100"}
        << QList<bool>{true, true, true, true, true} << 0.5;
    // The start distance is 10, so the step to 60 asks for zoom 6. It is dropped, not cut to the
    // limit, and 30 / 10 = 3 then counts from the same start. The next row does the same at the
    // other end, where 20 / 200 asks for 0.1.
    QTest::newRow("a step beyond the limit is ignored")
        << QStringList{"began 1 100", "began 2 110", "moved 2 160", "moved 2 130", "ended 2 130", "ended 1 100"}
        << QList<bool>{true, true, true, true, true, true} << 3.0;
    QTest::newRow("a step below the limit is ignored")
        << QStringList{"began 1 100", "began 2 300", "moved 2 120", "ended 2 120", "ended 1 100"}
        << QList<bool>{true, true, true, true, true} << 1.0;
    // The first pinch ends at 2. The new finger starts at distance 100 and moves to 150, so the
    // zoom is 2 * 1.5 = 3. Lifting at 300 would make it 4, but the place of a lift does not count.
    QTest::newRow("put down again: a new pinch from the current scale")
        << QStringList{"began 1 100", "began 2 200", "moved 2 300", "ended 2 300", "began 3 200", "moved 3 250",
                       "ended 3 300", "ended 1 100"}
        << QList<bool>{true, true, true, true, true, true, true, true} << 3.0;
    // A start distance of 0 would mean a division by zero, so no pinch begins, and the last lift
    // is answered false as after a single finger.
    QTest::newRow("two fingers on one spot start no pinch")
        << QStringList{"began 1 100", "began 2 100", "moved 2 300", "ended 2 300", "ended 1 100"}
        << QList<bool>{true, true, true, true, false} << 1.0;
    QTest::newRow("cancelled") << QStringList{"began 1 100", "began 2 200", "cancelled 2 200", "cancelled 1 100"}
                               << QList<bool>{true, true, true, true} << 1.0;
}

void TestMapPage::pinchSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<bool>, taken);
    QFETCH(double, zoom);
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(3, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    QVERIFY(kit.touchHook);
    for (int i = 0; i < steps.size(); ++i) {
        // A step splits into phase, touch id and x. Y is 300 throughout, so the distance between
        // the fingers is the difference in x.
        const QStringList s = steps[i].split(QLatin1Char(' '));
        const bool got = kit.hook(s[0], s[2].toDouble(), 300, s[1].toInt());
        QVERIFY2(got == taken[i], qPrintable(steps[i]));
    }
    QVERIFY(near(p->manualZoom(), zoom));
    QVERIFY(!p->pinchRunning());
}

void TestMapPage::pinchInFixedViewIsNotStored()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(3, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    QCOMPARE(p->viewIcon()->frame(), 1);
    kit.hook(QStringLiteral("began"), 100, 300, 1);
    kit.hook(QStringLiteral("began"), 200, 300, 2);
    // The distance grows from 100 to 150, so the zoom is 1.5. The page switches from the fixed
    // view to following for it, but stores manualMapTracking and not useAutoTrack, which is why
    // the fixed view is back after the restart.
    kit.hook(QStringLiteral("moved"), 250, 300, 2);
    QCOMPARE(p->viewIcon()->frame(), 2);
    QVERIFY(p->autoTrack());
    QCOMPARE(p->manualZoom(), 1.5);
    QVERIFY(kit.config.getToggle(QStringLiteral("manualMapTracking")));
    QVERIFY(!kit.config.getToggle(QStringLiteral("useAutoTrack")));
    kit.hook(QStringLiteral("ended"), 100, 300, 1);
    kit.hook(QStringLiteral("ended"), 250, 300, 2);
    // After a restart the page opens in the fixed view again.
    kit.hide();
    kit.scenes.remove(QStringLiteral("mapPage"));
    QCOMPARE(kit.show()->viewIcon()->frame(), 1);
    QVERIFY(!kit.page()->autoTrack());
}

void TestMapPage::playerChange()
{
    MapPageKit kit;
    LogCapture log;
    mapPage* p = kit.show();
    kit.field(6);
    kit.t().carID = 5;
    kit.init();
    kit.update();
    QCOMPARE(p->playerSlot(), 5);
    QCOMPARE(p->marker(5)->fillColor(), plat::rgba(0, 1, 0));
    QCOMPARE(p->label(5)->fillColor(), plat::rgba(0, 1, 0));
    QVERIFY(log.has(QStringLiteral("Player is car id 5")));
    // Colours by position, class, or any other.
    QCOMPARE(p->marker(1)->fillColor(), plat::rgba(0.99, 0.9, 0.4));
    QCOMPARE(p->marker(2)->fillColor(), plat::rgba(0.63, 0.63, 0.63));
    QCOMPARE(p->label(2)->fillColor(), plat::rgba(0.87, 0.87, 0.87));
    QCOMPARE(p->marker(3)->fillColor(), plat::rgba(0.89, 0.76, 0.6));
    QCOMPARE(p->marker(6)->fillColor(), plat::rgba(0.6, 0.81, 0.89)); // same class
    QCOMPARE(p->marker(4)->fillColor(), plat::rgba(0.67, 0.43, 0.02));
    // Racing: P3, P2, P1, then the player on top.
    const auto kids = p->mapLayer()->childItems();
    QCOMPARE(kids.last(), p->marker(5));
    QCOMPARE(kids[kids.size() - 2], p->marker(1));
    QCOMPARE(kids[kids.size() - 3], p->marker(2));
    QCOMPARE(kids[kids.size() - 4], p->marker(3));
    // The field shrinks below the old player's slot, and the player is now slot 2.
    kit.t().numPlayers = 4;
    kit.t().carID = 2;
    kit.update();
    QCOMPARE(p->marker(5)->fillColor(), plat::rgba(0.98, 0.94, 0.4));
    QCOMPARE(p->label(5)->fillColor(), plat::grey(0.78));
    QCOMPARE(p->marker(2)->fillColor(), plat::rgba(0, 1, 0));
    QCOMPARE(p->mapLayer()->childItems().last(), p->marker(2));
}

void TestMapPage::recordWithoutPlayerOnlyChecksTheTrack()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(4);
    kit.init();
    kit.update();
    const QPointF before = p->marker(2)->pos();
    const QString line = p->sessionText()->text();
    // Car id 0 means no player: markers and session line stay as they were although position and
    // lap have changed. The new track name is still acted on, since the track check does not
    // depend on a player.
    kit.t().carID = 0;
    kit.t().cars[2].x += 50;
    kit.t().lap = 9;
    kit.t().trackName = MapPageKit::kPicturedTrack;
    kit.t().trackVar = MapPageKit::kPicturedVar;
    kit.update();
    QCOMPARE(p->marker(2)->pos(), before);
    QCOMPARE(p->sessionText()->text(), line);
    QVERIFY(!p->noTrackMap()); // the track check ran
}

void TestMapPage::playerAboveTheCountDoesNotMoveTheMap()
{
    MapPageKit kit;
    kit.config.setToggle(QStringLiteral("useAutoTrack"), true);
    mapPage* p = kit.show();
    kit.field(4);
    kit.init();
    kit.update();
    const QPointF mapAt = p->mapLayer()->pos();
    // Slot 7 exists on the page, but the record counts 4 cars, so its position is not followed.
    // Its marker stays parked at (-100000, -100000), far off the map.
    kit.t().carID = 7;
    kit.t().cars[7].x = 900;
    kit.update();
    QCOMPARE(p->mapLayer()->pos(), mapAt);
    QCOMPARE(p->marker(7)->pos(), QPointF(-100000, -100000));
}

void TestMapPage::sessionLine()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(4);
    kit.t().sessionState = SESSION_PRACTICE;
    kit.t().timeLeft = 754;
    kit.init();
    kit.update();
    QCOMPARE(p->sessionText()->text(), QStringLiteral("PRAC 12:34"));
    kit.t().sessionState = SESSION_RACE;
    kit.init();
    kit.update();
    // 754 seconds are 12 * 60 + 34. A race has no state word, but the blank before the time stays.
    // With a time left of -1 the line switches to laps.
    QCOMPARE(p->sessionText()->text(), QStringLiteral(" 12:34"));
    kit.t().timeLeft = -1;
    kit.update();
    QCOMPARE(p->sessionText()->text(), QStringLiteral("Lap 3 / 10"));
}

void TestMapPage::leaderboardArrows()
{
    MapPageKit kit;
    kit.field(6);
    kit.t().raceState = RACESTATE_RACING;
    // The page is loaded but not yet shown when the first record arrives. Showing repaints it and
    // puts the names in their rows, and this first placing must not count as a gain or loss.
    mapPage* p = kit.load();
    kit.init();
    // Car 5 was placed fifth; the repaint at showing moves names without arrows.
    kit.t().cars[5].rp = 5;
    kit.show();
    for (int r = 1; r <= 6; ++r)
        QVERIFY(!shown(p->rowArrow(r)));
    QCOMPARE(kit.onStage(p->label(5)).y(), 20.0 * 5 + 16);

    // Fifth to third while racing: the up arrow on row 3; the cars passed go down.
    kit.t().cars[5].rp = 3;
    // The car that gains takes row 3, and the two it passed drop by one. An arrow belongs to the
    // row and not to the car, with frame 1 for up and 2 for down.
    kit.t().cars[3].rp = 4;
    kit.t().cars[4].rp = 5;
    kit.update();
    QVERIFY(shown(p->rowArrow(3)));
    QCOMPARE(p->rowArrow(3)->frame(), 1);
    QCOMPARE(p->rowArrow(4)->frame(), 2);
    QCOMPARE(p->rowArrow(5)->frame(), 2);
    QVERIFY(!shown(p->rowArrow(1)));
    QCOMPARE(kit.onStage(p->label(5)).y(), 20.0 * 3 + 16);
    // The arrow holds for 5000 ms and then fades over 500 ms: at 5250 it is about half gone, and
    // at 5550 the fade is over.
    kit.time.advance(5000);
    QVERIFY(p->rowArrow(3)->alpha() > 0.95);
    kit.time.advance(250);
    QVERIFY(p->rowArrow(3)->alpha() < 0.6 && p->rowArrow(3)->alpha() > 0.4);
    kit.time.advance(300);
    QCOMPARE(p->rowArrow(3)->alpha(), 0.0);

    // Not racing: names move, no arrows.
    kit.t().raceState = RACESTATE_FINISHED;
    kit.t().cars[5].rp = 1;
    kit.t().cars[1].rp = 3;
    kit.update();
    QVERIFY(!shown(p->rowArrow(1)));
    QCOMPARE(kit.onStage(p->label(5)).y(), 20.0 * 1 + 16);
    // A car without a position keeps its name where it was.
    kit.t().cars[2].rp = 0;
    kit.update();
    QCOMPARE(kit.onStage(p->label(2)).y(), 20.0 * 2 + 16);
    QVERIFY(shown(p->label(2)));
}

void TestMapPage::leaderboardRowsForScreenHeight_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    // The counts fit one row for 20 units of height, less 5: 640 / 20 - 5 = 27 and 960 / 20 - 5 =
    // 43.
    QTest::newRow("640 high") << 640 << 27;
    QTest::newRow("960 high") << 960 << 43;
}

void TestMapPage::leaderboardRowsForScreenHeight()
{
    QFETCH(int, height);
    QFETCH(int, rows);
    MapPageKit kit(QSize(960, height));
    kit.field(50);
    mapPage* p = kit.load();
    // The row count follows from the screen height and is known after loading, before data
    // arrives. Cars beyond it lose name and background but keep their marker, as car 50 shows.
    QCOMPARE(p->lastLBVisibleRows(), rows);
    kit.init();
    kit.show();
    QVERIFY(shown(p->rowBackground(rows)));
    QVERIFY(!shown(p->rowBackground(rows + 1)));
    QVERIFY(shown(p->label(rows)));
    QVERIFY(!shown(p->label(rows + 1)));
    QVERIFY(!shown(p->label(50)));
    QVERIFY(shown(p->marker(50)));
}

void TestMapPage::windowsZoomSlider()
{
    MapPageKit kit({960, 640}, QStringLiteral("Win"));
    kit.field(3, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    mapPage* p = kit.load();
    kit.init();
    // Shown with a picture, the slider is in place; the cursor is visible, so it stays.
    kit.show();
    UIControl_Slider* s = p->zoomSlider();
    QVERIFY(near(s->pos(), p->sliderShownPos()));
    QVERIFY(!p->sliderAutoHidePending());
    // These hold the callbacks the page registered, so being filled shows that it listens to the
    // cursor. The test calls them itself below to play the cursor's part.
    QVERIFY(kit.cursorShown && kit.cursorHidden);
    // Cursor hidden, no auto-hide pending: out over 500 ms.
    kit.cursorHidden();
    kit.time.advance(250);
    QVERIFY(s->x() > p->sliderShownPos().x() && s->x() < p->sliderHiddenX());
    kit.time.advance(300);
    QCOMPARE(s->x(), p->sliderHiddenX());
    QVERIFY(s->x() - 8 >= kit.shell.HALF_WIDTH); // past the right edge
    // Cursor back: in over 500 ms, and no auto-hide while it shows.
    kit.cursorShown();
    kit.time.advance(600);
    QVERIFY(near(s->pos(), p->sliderShownPos()));
    QVERIFY(!p->sliderAutoHidePending());
    // A track change with a picture slides it in and arms the auto-hide.
    kit.t().trackLen = 2001;
    kit.update();
    QVERIFY(p->sliderAutoHidePending());
    kit.time.advance(5000 + 600);
    QCOMPARE(s->x(), p->sliderHiddenX());
    // A track without a picture: out at once.
    kit.cursorShown();
    kit.time.advance(600);
    kit.field(3, "Oschersleben", "", 3696.2);
    kit.update();
    // No time has passed since the update, so the slider was placed outside directly and did not
    // slide.
    QCOMPARE(s->x(), p->sliderHiddenX());
    // Hiding cancels the slide and the auto-hide and removes the callbacks.
    kit.t().trackName = MapPageKit::kPicturedTrack;
    kit.t().trackVar = MapPageKit::kPicturedVar;
    kit.update();
    QVERIFY(p->sliderAutoHidePending());
    kit.hide();
    QVERIFY(!p->sliderAutoHidePending());
    QVERIFY(!kit.cursorShown && !kit.cursorHidden);
    QVERIFY(!kit.touchHook);
}

void TestMapPage::sliderNeverSeenElsewhere()
{
    MapPageKit kit;
    kit.field(3, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    mapPage* p = kit.show();
    kit.init();
    kit.time.advance(1000);
    // Off Windows the slider still exists, but it waits at its hidden X, and the page registers no
    // cursor callback.
    QCOMPARE(p->zoomSlider()->x(), p->sliderHiddenX());
    QVERIFY(!kit.cursorShown);
    QVERIFY(!p->sliderAutoHidePending());
    // The view icon keeps it invisible off Windows.
    QVERIFY(kit.tap(p->viewIcon()));
    QVERIFY(!p->zoomSlider()->isVisible());
}

void TestMapPage::disabledPageIgnoresData()
{
    MapPageKit kit;
    // The flag is set before the page shows. The page then drops both init and update: no marker
    // appears, the pictured track is not loaded and the player slot stays 0.
    kit.shell.pageDisabled[QStringLiteral("mapPage")] = true;
    mapPage* p = kit.show();
    kit.field(4, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    kit.update();
    QVERIFY(!shown(p->marker(1)));
    QVERIFY(p->noTrackMap());
    QCOMPARE(p->playerSlot(), 0);
}

void TestMapPage::hiddenPageHandlesOnlyInit()
{
    MapPageKit kit;
    mapPage* p = kit.load();
    kit.field(4, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    // A hidden page ignores an update but takes an init, which loads the track and its picture so
    // that they are ready at opening. The player slot stays 0 until showing repaints from the last
    // record.
    kit.update();
    QVERIFY(p->noTrackMap());
    QCOMPARE(p->playerSlot(), 0);
    kit.init();
    QVERIFY(!p->noTrackMap());
    QCOMPARE(p->playerSlot(), 0);
    kit.show();
    QVERIFY(shown(p->marker(4)));
    QCOMPARE(p->playerSlot(), 1); // the repaint at showing
}

void TestMapPage::garbledTelemetry()
{
    MapPageKit kit;
    kit.config.setToggle(QStringLiteral("useAutoTrack"), true);
    kit.config.setToggle(QStringLiteral("useAutoOrientation"), true);
    mapPage* p = kit.show();
    kit.field(10, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.init();
    TelemetryRecord& t = kit.t();
    // The fields take values that no int can hold. Converting such a value to int is undefined in
    // C++, so counts, positions and ids have to be checked for range before they serve as an
    // index.
    t.numPlayers = 1e308;
    t.cars[1].x = NAN;
    t.cars[1].z = 1e308;
    t.cars[2].rp = 1e308;
    t.cars[3].rp = NAN;
    t.cars[4].rp = -3;
    t.cars[5].rp = 2.5;
    t.orientation = NAN;
    t.speed = 1e308;
    t.timeLeft = 1e308;
    t.lap = 2e9;
    t.trackLen = NAN;
    kit.init();
    kit.update();
    kit.update(); // a NaN length is not a change every time
    QVERIFY(std::isfinite(p->mapLayer()->x()) && std::isfinite(p->mapLayer()->y()));
    QVERIFY(std::isfinite(p->mapLayer()->xScale()) && p->mapLayer()->xScale() > 0);
    QCOMPARE(p->mapTopLayer()->rotation(), 0.0);
    QVERIFY(!shown(p->label(2)));
    // None of these ids names a slot: too large, negative, fractional and NaN. The player found
    // before, slot 1, must stay through all four.
    for (const double id : {2e9, -1.0, 1.5, double(NAN)}) {
        t.carID = id;
        kit.update();
    }
    QCOMPARE(p->playerSlot(), 1);
}

void TestMapPage::destroyWithFadesAndTimersPendingTouchesNoFreedMemory()
{
    MapPageKit kit({960, 640}, QStringLiteral("Win"));
    kit.field(6, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    mapPage* p = kit.show();
    kit.init();
    kit.t().cars[5].rp = 1;
    kit.t().cars[1].rp = 5;
    kit.update();
    QVERIFY(shown(p->rowArrow(1)));
    p->onZoomChange(300);
    kit.cursorHidden();
    kit.t().trackLen = 2002;
    kit.update(); // slide in and auto-hide armed
    QVERIFY(p->zoomSavePending() && p->sliderAutoHidePending());
    // As the font reload does: the page goes with everything pending.
    kit.scenes.remove(QStringLiteral("mapPage"));
    QVERIFY(!kit.page());
    // Ten seconds outlast the delays in play, the longest being 5000 ms plus a fade or slide of
    // 500, so a callback left behind would fire here on the destroyed page. The stored 3.0 shows
    // that the pending zoom was saved on the way out.
    kit.time.advance(10000);
    QCOMPARE(kit.transitions.runningCount(), 0);
    QCOMPARE(kit.config.getValue(QStringLiteral("PinchZoomScale"), 0).toDouble(), 3.0);
}

void TestMapPage::rendersNoMapState()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(20);
    kit.t().cars[1].name = "Kestrel Driver";
    kit.init();
    kit.update();
    const QImage img = kit.writePng(QStringLiteral("map_page_no_map"));
    QCOMPARE(img.size(), QSize(1920, 1280));
    // The player's marker is green at its place; the panel shows round it.
    const QPointF player = kit.onStage(p->marker(1)) * 2;
    const QColor c = img.pixelColor(player.toPoint());
    QVERIFY2(c.green() > 200 && c.red() < 60 && c.blue() < 60, qPrintable(c.name()));
    const QPointF fourth = kit.onStage(p->marker(4)) * 2; // any other car
    const QColor o = img.pixelColor(fourth.toPoint());
    QVERIFY2(o.red() > 140 && o.green() > 80 && o.green() < 130 && o.blue() < 30, qPrintable(o.name()));
    // This is stage point (580, 445), 100 right of the centre and 125 below. The panel is dark but
    // not black, and the lower bound of 5 tells it from the black page.
    const QColor panel = img.pixelColor(QPoint(960 + 200, 640 + 250));
    QVERIFY2(panel.red() < 60 && panel.red() > 5, qPrintable(panel.name()));
    // Outside the panel the page is black.
    QCOMPARE(img.pixelColor(QPoint(1900, 100)), QColor(Qt::black));
    const QStringList problems = textProblems(p);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestMapPage::rendersTrackPicture()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(20, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    kit.t().timeLeft = -1;
    kit.init();
    kit.update();
    const QImage img = kit.writePng(QStringLiteral("map_page_track_picture"));
    // The picture is 960 units square, centred 64 units right of the screen's centre.
    const auto at = [&img](double x, double y) { return img.pixelColor(QPointF(x * 2, y * 2).toPoint()); };
    // The picture spans x 64 to 1024 and y -160 to 800, so it runs over the stage on three sides.
    // Four points, one in each quarter, check both place and orientation: a mirrored or turned
    // picture would show another colour.
    QCOMPARE(at(480 + 64 - 300, 320 - 200), QColor(Qt::red));
    QCOMPARE(at(480 + 64 + 300, 320 - 200), QColor(Qt::green));
    QCOMPARE(at(480 + 64 + 300, 320 + 200), QColor(Qt::yellow));
    QCOMPARE(at(480 + 64 - 200, 320 + 240), QColor(Qt::blue));
    const QColor player = img.pixelColor((kit.onStage(p->marker(1)) * 2).toPoint());
    QVERIFY2(player.green() > 200 && player.red() < 60, qPrintable(player.name()));
    QVERIFY(p->sessionText()->isVisible());
    QCOMPARE(p->sessionText()->text(), QStringLiteral("Lap 3 / 10"));
    const QStringList problems = textProblems(p);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestMapPage::worstCaseTextsDoNotCollide()
{
    MapPageKit kit;
    mapPage* p = kit.show();
    kit.field(64, MapPageKit::kPicturedTrack, MapPageKit::kPicturedVar, 2000);
    for (int i = 1; i <= 64; ++i)
        kit.t().cars[i].name = "WWWWWWWWWWWWWWWWWWWW";
    kit.t().trackName = "Mount Panorama Motor Racing Circuit Bathurst";
    kit.t().trackVar = "Grand Prix Configuration Reverse";
    kit.t().trackLen = 6213.123;
    // The file name must match the lower-cased name and variation exactly. Without the picture the
    // page would stay in the no-map state with the session line hidden, and that text could not
    // collide with anything; the noTrackMap() check guards this.
    kit.mapsDir.addPicture(QStringLiteral("mount panorama motor racing circuit bathurst_grand prix configuration reverse.png"));
    kit.t().sessionState = SESSION_QUALIFY;
    // 86399 is one second less than 24 hours, which gives the full eight characters of 23:59:59.
    kit.t().timeLeft = 86399;
    kit.init();
    kit.update();
    QVERIFY(!p->noTrackMap());
    QCOMPARE(p->sessionText()->text(), QStringLiteral("QUAL 23:59:59"));
    QVERIFY(p->descriptionText()->width() * p->descriptionText()->xScale() <= 700.01);
    kit.writePng(QStringLiteral("map_page_worst_case"));
    const QStringList problems = textProblems(p);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The full application is needed here, since the page lays out text with fonts and is painted to
// images.
QTEST_MAIN(TestMapPage)
#include "test_mapPage.moc"
