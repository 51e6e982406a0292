// The map page's zoom and marker scale by speed, the hand zoom's bounds, the leaderboard
// rows a screen holds and the session line.
#include "app/config.h"
#include "telemetry/Constants.h"
#include "timing/mapZoom.h"

#include <QJsonValue>
#include <QTest>
#include <cmath>

// Qt Test runs the private slots as tests. A slot with the same name plus _data runs first and
// supplies the rows, and a slot without one runs once. The class has no fields, so no test depends
// on another.
class TestMapZoom : public QObject {
    Q_OBJECT
private slots:
    void zoomAndMarker_data();
    void zoomAndMarker();
    void equalSpeedThresholdsDoNotDivideByZero();
    void zeroZoomSettingDoesNotDivideByZero();
    void withoutAutomaticZoom();
    void slider_data();
    void slider();
    void storedZoomRefusesZeroAndNonFinite_data();
    void storedZoomRefusesZeroAndNonFinite();
    void lastLBVisibleRows_data();
    void lastLBVisibleRows();
    void sessionLines_data();
    void sessionLines();
};

// The zoom falls in a straight line from 4 at the low threshold to 2 at the high one and stays
// level outside them. The thresholds are 96 and 256 in km/h, 60 and 160 in mph. The marker is the
// marker setting for that speed divided by the zoom, and never less than the smaller marker
// setting.
void TestMapZoom::zoomAndMarker_data()
{
    QTest::addColumn<bool>("mph");
    QTest::addColumn<double>("minMarker");
    QTest::addColumn<double>("maxMarker");
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("marker");
    // Default settings: the computed marker scale is 0.5 at every speed and is raised to 1.
    QTest::newRow("km/h standstill") << false << 1.0 << 2.0 << 0.0 << 4.0 << 1.0;
    QTest::newRow("km/h at the low speed") << false << 1.0 << 2.0 << 96.0 << 4.0 << 1.0;
    // 176 is 80 past 96, half of the ramp's 160, so half of the drop from 4 to 2 is done.
    QTest::newRow("km/h halfway") << false << 1.0 << 2.0 << 176.0 << 3.0 << 1.0;
    QTest::newRow("km/h at the high speed") << false << 1.0 << 2.0 << 256.0 << 2.0 << 1.0;
    QTest::newRow("km/h above") << false << 1.0 << 2.0 << 340.0 << 2.0 << 1.0;
    QTest::newRow("mph at the low speed") << true << 1.0 << 2.0 << 60.0 << 4.0 << 1.0;
    QTest::newRow("mph halfway") << true << 1.0 << 2.0 << 110.0 << 3.0 << 1.0;
    QTest::newRow("mph at the high speed") << true << 1.0 << 2.0 << 160.0 << 2.0 << 1.0;
    // In mph the ramp drops 2 over 100, or 0.02 per mph. 96 is 36 past its start, so the zoom is 4
    // - 0.72 = 3.28, where the same number in km/h still gives 4.
    QTest::newRow("mph: 96 is inside the ramp") << true << 1.0 << 2.0 << 96.0 << 4.0 - 36 * 0.02 << 1.0;
    // Markers 0.2 and 1.5.
    QTest::newRow("markers: standstill") << false << 0.2 << 1.5 << 0.0 << 4.0 << 0.375;
    // The marker setting halfway is 1.5 - 0.65 = 0.85. Divided by zoom 3 it is about 0.283, above
    // the floor of 0.2. In the next row 0.2 / 2 = 0.1 is below the floor and is raised.
    QTest::newRow("markers: 176 km/h") << false << 0.2 << 1.5 << 176.0 << 3.0 << (1.5 - 80 * 1.3 / 160) / 3;
    QTest::newRow("markers: above, raised") << false << 0.2 << 1.5 << 300.0 << 2.0 << 0.2;
    // 0.2 / 4 = 0.05 is raised to 0.2, so the floor is the smaller of the two settings whichever
    // field holds it.
    QTest::newRow("markers in either order: raised") << false << 1.5 << 0.2 << 0.0 << 4.0 << 0.2;
    QTest::newRow("garbled speed counts as standing") << false << 1.0 << 2.0 << double(NAN) << 4.0 << 1.0;
}

void TestMapZoom::zoomAndMarker()
{
    QFETCH(bool, mph);
    QFETCH(double, minMarker);
    QFETCH(double, maxMarker);
    QFETCH(double, speed);
    QFETCH(double, zoom);
    QFETCH(double, marker);
    MapZoomSettings s;
    s.useMph = mph;
    s.minMarker = minMarker;
    s.maxMarker = maxMarker;
    // The two flags turn the automatic zoom on and say that there is a map. The last argument is
    // the hand zoom, which must not affect the result here.
    const MapZoom z = mapZoomFor(MapAutoZoom::from(s), speed, true, true, 1);
    QVERIFY2(std::abs(z.zoom - zoom) < 1e-9, qPrintable(QString::number(z.zoom)));
    QVERIFY2(std::abs(z.marker - marker) < 1e-9, qPrintable(QString::number(z.marker)));
}

void TestMapZoom::equalSpeedThresholdsDoNotDivideByZero()
{
    MapZoomSettings s;
    // Equal thresholds make a ramp of no width, where drop over width would be infinite. The ramp
    // becomes a step instead: 4 at 159, 2 from 160 on.
    s.minSpeed = s.maxSpeed = 50; // 160 km/h
    const MapAutoZoom a = MapAutoZoom::from(s);
    QVERIFY(std::isfinite(a.kZ) && std::isfinite(a.kM));
    QCOMPARE(mapZoomFor(a, 159, true, true, 1), (MapZoom{4, 1}));
    QCOMPARE(mapZoomFor(a, 160, true, true, 1), (MapZoom{2, 1}));
    QCOMPARE(mapZoomFor(a, 161, true, true, 1), (MapZoom{2, 1}));
    // Thresholds the wrong way round step at the lower one as well.
    s.minSpeed = 80;
    s.maxSpeed = 30;
    const MapAutoZoom b = MapAutoZoom::from(s);
    // Here the low threshold is 256 km/h and the high one 96. The zoom is still 4 at 100, although
    // that is past 96, and it is 2 at 300.
    QCOMPARE(mapZoomFor(b, 100, true, true, 1), (MapZoom{4, 1}));
    QCOMPARE(mapZoomFor(b, 300, true, true, 1), (MapZoom{2, 1}));
}

void TestMapZoom::zeroZoomSettingDoesNotDivideByZero()
{
    MapZoomSettings s;
    s.minZoom = 0;
    // 300 km/h is past the high threshold, where the zoom would be the minimum of 0 and the marker
    // would be divided by it. The zoom falls back to 1.
    const MapZoom z = mapZoomFor(MapAutoZoom::from(s), 300, true, true, 1);
    QCOMPARE(z.zoom, 1.0);
    QVERIFY(std::isfinite(z.marker));
}

void TestMapZoom::withoutAutomaticZoom()
{
    // With default settings the automatic zoom at 300 would be 2, so a result of 2.5 can only come
    // from the hand zoom. A hand zoom of 0 becomes 1.
    const MapAutoZoom a = MapAutoZoom::from({});
    QCOMPARE(mapZoomFor(a, 300, false, true, 2.5), (MapZoom{2.5, 1}));
    QCOMPARE(mapZoomFor(a, 300, false, true, 0), (MapZoom{1, 1}));
    // The no-map state: zoom and marker 1, whatever the speed or the hand zoom.
    QCOMPARE(mapZoomFor(a, 0, true, false, 2.5), (MapZoom{1, 1}));
    QCOMPARE(mapZoomFor(a, 300, false, false, 2.5), (MapZoom{1, 1}));
}

void TestMapZoom::slider_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("zoom");
    QTest::newRow("bottom end") << 400.0 << 4.0;
    QTest::newRow("top end") << 15.0 << 0.15;
    QTest::newRow("step") << 125.0 << 1.25;
    QTest::newRow("below the range") << 5.0 << 0.15;
    QTest::newRow("above the range") << 1000.0 << 4.0;
}

// The slider counts in hundredths: 125 / 100 = 1.25. Results are held between 0.15 and 4, so 5
// gives 0.15 and not 0.05.
void TestMapZoom::slider()
{
    QFETCH(double, value);
    QFETCH(double, zoom);
    QCOMPARE(sliderZoom(value), zoom);
}

void TestMapZoom::storedZoomRefusesZeroAndNonFinite_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<double>("zoom");
    QTest::newRow("stored") << QJsonValue(2.5) << 2.5;
    QTest::newRow("small") << QJsonValue(0.2) << 0.2;
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 0.34;
    QTest::newRow("zero") << QJsonValue(0) << 0.34;
    QTest::newRow("negative") << QJsonValue(-1) << 0.34;
    QTest::newRow("text") << QJsonValue(QStringLiteral("2")) << 0.34;
    QTest::newRow("not finite") << QJsonValue(double(INFINITY)) << 0.34;
}

// 0.34 is the fallback handed in by the caller. It replaces whatever is not a finite number above
// zero, including a number stored as text.
void TestMapZoom::storedZoomRefusesZeroAndNonFinite()
{
    QFETCH(QJsonValue, stored);
    QFETCH(double, zoom);
    QCOMPARE(storedZoom(stored, 0.34), zoom);
}

// From 640 to 960 the height grows by 320 and the rows by 16, so a row takes 20 units. The count
// is kept from 1 to 64 at the extremes.
void TestMapZoom::lastLBVisibleRows_data()
{
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("rows");
    QTest::newRow("960 high") << 960.0 << 43;
    QTest::newRow("640 high") << 640.0 << 27;
    QTest::newRow("tiny") << 100.0 << 1;
    QTest::newRow("very tall") << 2000.0 << 64;
}

void TestMapZoom::lastLBVisibleRows()
{
    QFETCH(double, height);
    QFETCH(int, rows);
    QCOMPARE(lastLBVisible(height), rows);
}

// A time left of 0 or more gives a clock, as in 754 = 12 * 60 + 34. A negative one gives laps,
// with the total only when it is above 0.
void TestMapZoom::sessionLines_data()
{
    QTest::addColumn<double>("session");
    QTest::addColumn<double>("timeLeft");
    QTest::addColumn<double>("numLaps");
    QTest::addColumn<double>("lap");
    QTest::addColumn<QString>("line");
    QTest::newRow("timed practice") << double(SESSION_PRACTICE) << 754.0 << 0.0 << 2.0 << QStringLiteral("PRAC 12:34");
    QTest::newRow("timed qualifying") << double(SESSION_QUALIFY) << 3725.0 << 0.0 << 2.0 << QStringLiteral("QUAL 1:02:05");
    QTest::newRow("test") << double(SESSION_TEST) << 59.0 << 0.0 << 2.0 << QStringLiteral("TEST 59");
    QTest::newRow("time attack") << double(SESSION_TIME_ATTACK) << 0.0 << 0.0 << 2.0 << QStringLiteral("TIME 0");
    // A race has no abbreviation, but the separating space stays in front of the clock.
    QTest::newRow("timed race") << double(SESSION_RACE) << 754.0 << 0.0 << 2.0 << QStringLiteral(" 12:34");
    QTest::newRow("lap race") << double(SESSION_RACE) << -1.0 << 10.0 << 3.0 << QStringLiteral("Lap 3 / 10");
    QTest::newRow("formation lap") << double(SESSION_FORMATION_LAP) << -1.0 << 10.0 << 0.0 << QStringLiteral("Lap 0 / 10");
    QTest::newRow("open session") << double(SESSION_PRACTICE) << -1.0 << 0.0 << 7.0 << QStringLiteral("Lap 7");
}

void TestMapZoom::sessionLines()
{
    QFETCH(double, session);
    QFETCH(double, timeLeft);
    QFETCH(double, numLaps);
    QFETCH(double, lap);
    QFETCH(QString, line);
    QCOMPARE(sessionLine(sessionAbbreviation(session), timeLeft, numLaps, lap), line);
}

QTEST_GUILESS_MAIN(TestMapZoom)
#include "test_mapZoom.moc"
