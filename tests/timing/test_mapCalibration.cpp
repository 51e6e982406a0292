// The track map's calibration table, picture names, change test, description, projection,
// placements and heading, without a display.
#include "platform/Assets.h"
#include "timing/mapCalibration.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

// Checks how a track name and variation become a table row, and how that row turns world positions
// and headings into map points and angles; picture names, the change test and the track line are
// checked beside it. Qt Test fills the table in a slot ending in _data, then runs its partner once
// for each row, and QFETCH reads the columns by name, so names and types must agree in both. The
// slots share no state. rowValues pins the numbers on which the projection and heading results
// rest.
class TestMapCalibration : public QObject {
    Q_OBJECT
private slots:
    void rowSelection_data();
    void rowSelection();
    void rowValues();
    void projection_data();
    void projection();
    void heading_data();
    void heading();
    void imageFileName_data();
    void imageFileName();
    void unsafeImageNamesAreRefused_data();
    void unsafeImageNamesAreRefused();
    void imageLookupStaysInsideTheMapsFolder();
    void changeTest_data();
    void changeTest();
    void description_data();
    void description();
    void placements();
    void garbledPositionsStayDrawable();
};

// Rows count from 1, and 0 means that no row matched. Where a name has several rows the variation
// decides: Azure Coast gives 3 for Stage 1 and 5 for Stage 3, and a variation without its own row
// falls to 6. The specific rows must win over that catch-all.
void TestMapCalibration::rowSelection_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("var");
    QTest::addColumn<int>("row");
    QTest::newRow("first row, any variation") << QByteArray("Oschersleben") << QByteArray("B Course") << 1;
    QTest::newRow("exact variation") << QByteArray("Azure Coast") << QByteArray("Stage 1") << 3;
    QTest::newRow("stage 3") << QByteArray("Azure Coast") << QByteArray("Stage 3") << 5;
    QTest::newRow("variation without a row of its own") << QByteArray("Azure Coast") << QByteArray("Westbound") << 6;
    QTest::newRow("eastbound too") << QByteArray("Azure Coast") << QByteArray("Eastbound") << 6;
    QTest::newRow("second name of a row") << QByteArray("Mount Panorama Motor Racing Circuit Bathurst") << QByteArray("")
                                          << 10;
    QTest::newRow("first name of a row") << QByteArray("Bathurst") << QByteArray("") << 10;
    QTest::newRow("Barcelona") << QByteArray("Circuit de Barcelona-Catalunya") << QByteArray("GP") << 14;
    QTest::newRow("one of two variations") << QByteArray("Glencairn") << QByteArray("West Reverse") << 35;
    QTest::newRow("the other row of the name") << QByteArray("Glencairn") << QByteArray("East") << 36;
    QTest::newRow("full highway") << QByteArray("California Highway") << QByteArray("Full") << 23;
    QTest::newRow("family, any other") << QByteArray("Nurburgring") << QByteArray("Sprint") << 33;
    QTest::newRow("family, combined") << QByteArray("Nurburgring") << QByteArray("Combined") << 32;
    // The family is matched as N, one byte of whatever value, then rburgring. Byte 0xFC is ü in
    // Latin-1 and fits; the UTF-8 form below takes two bytes there and gets 0.
    QTest::newRow("family, any second byte") << QByteArray("N\xfcrburgring") << QByteArray("GP") << 33;
    QTest::newRow("two-byte second letter is not the family") << QByteArray("N\xc3\xbcrburgring") << QByteArray("GP") << 0;
    QTest::newRow("longer name is not the family") << QByteArray("Nuerburgring") << QByteArray("GP") << 0;
    QTest::newRow("lower-case n is not the family") << QByteArray("nurburgring") << QByteArray("GP") << 0;
    QTest::newRow("separate name") << QByteArray("Nordschleife") << QByteArray("Combined") << 31;
    QTest::newRow("Le Mans Bugatti") << QByteArray("Le Mans") << QByteArray("Le Circuit Bugatti") << 42;
    QTest::newRow("Le Mans other") << QByteArray("Le Mans") << QByteArray("24 Hours") << 43;
    QTest::newRow("Silverstone classic") << QByteArray("Silverstone") << QByteArray("Classic") << 51;
    QTest::newRow("Silverstone GP") << QByteArray("Silverstone") << QByteArray("GP") << 52;
    QTest::newRow("last row") << QByteArray("Road America") << QByteArray("") << 60;
    QTest::newRow("names compare exactly") << QByteArray("brands hatch") << QByteArray("Indy") << 0;
    QTest::newRow("unknown track") << QByteArray("Hollow Ridge") << QByteArray("") << 0;
    QTest::newRow("empty name") << QByteArray("") << QByteArray("Stage 1") << 0;
}

void TestMapCalibration::rowSelection()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, var);
    QFETCH(int, row);
    QCOMPARE(mapCalibrationRow(name, var), row);
    QCOMPARE(mapCalibrationFor(name, var), mapCalibrationOfRow(row));
}

void TestMapCalibration::rowValues()
{
    const MapCalibration defaults;
    QCOMPARE(mapCalibrationOfRow(0), defaults);
    // The table ends at row 60, so 0 and 61 lie just outside it and must give the defaults. Adding
    // a row 61 makes this line fail.
    QCOMPARE(mapCalibrationOfRow(61), defaults);
    // The fields in order are width, height, picture scale, layer scale, axis swap, X sign, Z
    // sign, X offset and Z offset.
    QCOMPARE(defaults, (MapCalibration{1024, 1024, 0.9375, 1, false, 1, 1, 0, 0}));
    QCOMPARE(mapCalibrationOfRow(3), (MapCalibration{2400, 1800, 0.9375, 0.34, false, 1, -1, -20, -1000}));
    QCOMPARE(mapCalibrationOfRow(6), (MapCalibration{3500, 3500, 0.9375, 0.2, false, 1, -1, 415, -50}));
    QCOMPARE(mapCalibrationOfRow(32), (MapCalibration{3400, 3400, 0.9375, 0.2, false, -1, 1, 672, -1100}));
    QCOMPARE(mapCalibrationOfRow(33), (MapCalibration{1024, 1024, 0.9375, 1, false, 1, -1, 69, -78}));
    QCOMPARE(mapCalibrationOfRow(11), (MapCalibration{256, 256, 1, 1, true, -1, -1, -487, 87}));
    // Offsets given as quotients keep their exact value.
    QCOMPARE(mapCalibrationOfRow(7).mapXOffset, -185 / 0.75);
    // -256 / 0.9 is -284.444..., and QCOMPARE on doubles allows a relative difference of about
    // 1e-12, so a value rounded to a few decimals would fail. Row 43 below gets a wider tolerance.
    QCOMPARE(mapCalibrationOfRow(13).mapXOffset, -256 / 0.9);
    QCOMPARE(mapCalibrationOfRow(54).mapZOffset, -198 / 0.7);
    QCOMPARE(mapCalibrationOfRow(55).mapZOffset, 32 / 0.9);
    QVERIFY(std::abs(mapCalibrationOfRow(43).mapXOffset - -263.3333) < 1e-4);
    // Every row's signs are +1 or -1.
    for (int r = 1; r <= kCalibrationRows; ++r) {
        const MapCalibration c = mapCalibrationOfRow(r);
        // A sign multiplies a coordinate, so 0 would flatten the map to a line. The message
        // carries the row number, as the loop would otherwise not tell which row failed.
        QVERIFY2(std::abs(c.mapXSign) == 1 && std::abs(c.mapZSign) == 1, qPrintable(QString::number(r)));
        QVERIFY(c.layerScale > 0 && c.mapBGScale > 0 && c.mapWidth > 0 && c.mapHeight > 0);
    }
}

// The expected points are world position / 2 * sign + offset. Azure Coast's row 3 has signs 1 and
// -1 and offsets -20 and -1000: 100 / 2 - 20 = 30, and -40 / 2 * -1 - 1000 = -980.
void TestMapCalibration::projection_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("var");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("mapX");
    QTest::addColumn<double>("mapY");
    QTest::newRow("Oschersleben") << QByteArray("Oschersleben") << QByteArray("") << 100.0 << -40.0 << -43.0 << 29.0;
    QTest::newRow("Oulton Park swaps") << QByteArray("Oulton Park") << QByteArray("Island") << 100.0 << -40.0 << 161.0
                                       << 117.0;
    QTest::newRow("no row: defaults") << QByteArray("Hollow Ridge") << QByteArray("") << 100.0 << -40.0 << 50.0
                                      << -20.0;
    QTest::newRow("empty name: defaults") << QByteArray("") << QByteArray("") << 100.0 << -40.0 << 50.0 << -20.0;
    QTest::newRow("Azure Coast stage 1") << QByteArray("Azure Coast") << QByteArray("Stage 1") << 100.0 << -40.0
                                         << 30.0 << -980.0;
    // With the swap, Z drives the map's X and X its Y, and both keep their own sign and offset.
    // The numbers of row 11 give -40 / 2 * -1 + 87 = 107 and 100 / 2 * -1 - 487 = -537.
    QTest::newRow("Greenwood swaps both signs") << QByteArray("Greenwood") << QByteArray("") << 100.0 << -40.0
                                                << 107.0 << -537.0;
    QTest::newRow("origin lands on the offsets") << QByteArray("Brno") << QByteArray("") << 0.0 << 0.0 << -255.0
                                                 << 240.0;
}

void TestMapCalibration::projection()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, var);
    QFETCH(double, x);
    QFETCH(double, z);
    QFETCH(double, mapX);
    QFETCH(double, mapY);
    const MapPoint p = projectCar(mapCalibrationFor(name, var), x, z);
    QCOMPARE(p.x, mapX);
    QCOMPARE(p.y, mapY);
}

// The expected angles fit one sum: minus the heading in degrees, plus 180 when the Z sign is -1,
// plus 90 when the axes swap. A heading of 90 gives -90 + 180 = 90 for Oschersleben, -90 + 90 = 0
// for Oulton Park and -90 + 180 + 90 = 180 for Greenwood.
void TestMapCalibration::heading_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<double>("orientation");
    QTest::addColumn<double>("rotation");
    QTest::newRow("no swap, Z sign -1") << QByteArray("Oschersleben") << M_PI / 2 << 90.0;
    QTest::newRow("no swap, Z sign +1") << QByteArray("Brands Hatch") << M_PI / 2 << -90.0;
    QTest::newRow("swap, Z sign +1") << QByteArray("Oulton Park") << M_PI / 2 << 0.0;
    QTest::newRow("swap, Z sign -1") << QByteArray("Greenwood") << M_PI / 2 << 180.0;
    QTest::newRow("X sign plays no part") << QByteArray("Zolder") << M_PI / 2 << 90.0;
    QTest::newRow("heading 0") << QByteArray("Oschersleben") << 0.0 << 180.0;
    QTest::newRow("negative heading") << QByteArray("Brands Hatch") << -M_PI << 180.0;
    QTest::newRow("garbled heading does not turn") << QByteArray("Oschersleben") << double(NAN) << 0.0;
    QTest::newRow("infinite heading does not turn") << QByteArray("Oschersleben") << double(INFINITY) << 0.0;
}

void TestMapCalibration::heading()
{
    QFETCH(QByteArray, name);
    QFETCH(double, orientation);
    QFETCH(double, rotation);
    // A tolerance is used because the conversion from radians can leave a tiny remainder, and
    // QCOMPARE against 0 accepts nothing but 0. Angles are not reduced modulo 360, so -180 fails
    // where 180 is expected.
    QVERIFY(std::abs(headingRotation(mapCalibrationFor(name, {}), orientation) - rotation) < 1e-9);
}

void TestMapCalibration::imageFileName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("var");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("lower-cased") << QByteArray("Brands Hatch") << QByteArray("Indy") << QByteArray("brands hatch_indy.png");
    QTest::newRow("empty variation") << QByteArray("Bathurst") << QByteArray("") << QByteArray("bathurst_.png");
    QTest::newRow("family") << QByteArray("Nurburgring") << QByteArray("Combined") << QByteArray("nurburgring_combined.png");
    QTest::newRow("family by its bytes") << QByteArray("N\xfcrburgring") << QByteArray("Sprint")
                                         << QByteArray("nurburgring_sprint.png");
    // The literal is split after \x9c because b and e are hex digits and would join the escape.
    // Lower-casing touches ASCII letters alone, so the two bytes of Ü stay.
    QTest::newRow("other bytes stay") << QByteArray("\xc3\x9c" "ber Ring") << QByteArray("GP")
                                      << QByteArray("\xc3\x9c" "ber ring_gp.png");
    QTest::newRow("punctuation stays") << QByteArray("Circuit de Spa-Francorchamps") << QByteArray("Historic")
                                       << QByteArray("circuit de spa-francorchamps_historic.png");
}

void TestMapCalibration::imageFileName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, var);
    QFETCH(QByteArray, file);
    QCOMPARE(mapImageFileName(name, var), std::optional<QByteArray>(file));
    QVERIFY(!mapImageFileName({}, var).has_value());
}

// A slash, a backslash, a NUL byte, two dots in a row and an empty name are refused. a..b_.png is
// refused as well, since the rule looks for the dots and not at where the path leads; a single dot
// passes.
void TestMapCalibration::unsafeImageNamesAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << QByteArray("brands hatch_indy.png") << true;
    QTest::newRow("single dots") << QByteArray("st. petersburg_.png") << true;
    QTest::newRow("parent folder") << QByteArray("../../kestrova.json") << false;
    QTest::newRow("two dots inside") << QByteArray("a..b_.png") << false;
    QTest::newRow("slash") << QByteArray("maps/x_.png") << false;
    QTest::newRow("absolute") << QByteArray("/etc/passwd_.png") << false;
    QTest::newRow("backslash") << QByteArray("..\\x_.png") << false;
    QTest::newRow("backslash alone") << QByteArray("a\\b_.png") << false;
    // The length 8 is given because the constructor would otherwise stop at the NUL and the row
    // would test just the letter a.
    QTest::newRow("NUL") << QByteArray("a\0b_.png", 8) << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestMapCalibration::unsafeImageNamesAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, safe);
    QCOMPARE(isSafeMapFileName(file), safe);
}

// The picture name comes from telemetry text: only files in the maps folder are ever found.
void TestMapCalibration::imageLookupStaysInsideTheMapsFolder()
{
    // The folder and its files go when root leaves scope. The same picture is saved inside and
    // beside maps, so that a name leading out of maps has a real file to hit.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("maps")));
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(root.filePath(QStringLiteral("maps/test ring_short.png"))));
    QVERIFY(img.save(root.filePath(QStringLiteral("secret_.png"))));
    QVERIFY(img.save(root.filePath(QStringLiteral("maps/x_.png"))));
    const plat::Assets assets(QStringList{root.path()});

    const auto file = mapImageFileName("Test Ring", "Short");
    QCOMPARE(mapImagePath(assets, *file), root.filePath(QStringLiteral("maps/test ring_short.png")));
    QVERIFY(mapImagePath(assets, "missing_.png").isEmpty());
    // A file beside the maps folder is out of reach, however the name is written.
    QVERIFY(mapImagePath(assets, *mapImageFileName("../secret", "")).isEmpty());
    QVERIFY(mapImagePath(assets, *mapImageFileName("..", "\\..\\secret")).isEmpty());
    // maps/x_.png exists, so a lookup that cut the name at the NUL would find it and fail this
    // check. The length 7 keeps the NUL in the array.
    QVERIFY(mapImagePath(assets, QByteArray("x_.png\0", 7)).isEmpty());
    QVERIFY(mapImagePath(assets, "secret_.png").isEmpty());
    // Bytes that are not UTF-8 name no file.
    QVERIFY(mapImagePath(assets, "x\xff_.png").isEmpty());
}

void TestMapCalibration::changeTest_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("var");
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("change");
    QTest::newRow("same key") << QByteArray("Brands Hatch") << QByteArray("Indy") << 1924.475 << false;
    QTest::newRow("length alone") << QByteArray("Brands Hatch") << QByteArray("Indy") << 1924.476 << true;
    QTest::newRow("variation") << QByteArray("Brands Hatch") << QByteArray("GP") << 1924.475 << true;
    QTest::newRow("name") << QByteArray("Brands hatch") << QByteArray("Indy") << 1924.475 << true;
    QTest::newRow("empty key") << QByteArray() << QByteArray() << 0.0 << true;
}

void TestMapCalibration::changeTest()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, var);
    QFETCH(double, length);
    QFETCH(bool, change);
    const TrackKey last{"Brands Hatch", "Indy", 1924.475};
    QCOMPARE(isTrackChange(last, TrackKey{name, var, length}), change);
    // The key at start.
    QVERIFY(!isTrackChange(TrackKey{}, TrackKey{"", "", 0}));
    // NaN is not equal to itself in C++, so a plain comparison would report a change with each
    // record and reload the map again and again. Two NaN lengths must therefore count as the same.
    QVERIFY(!isTrackChange(TrackKey{"A", "", NAN}, TrackKey{"A", "", NAN}));
    QVERIFY(isTrackChange(TrackKey{"A", "", NAN}, TrackKey{"A", "", 1}));
}

void TestMapCalibration::description_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("var");
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain decimal") << QByteArray("Brands Hatch") << QByteArray("Indy") << 1924.475
                                   << QStringLiteral("Brands Hatch Indy (1924.475m)");
    QTest::newRow("no trailing zeros") << QByteArray("Mojave") << QByteArray("Boa Ascent") << 3000.0
                                       << QStringLiteral("Mojave Boa Ascent (3000m)");
    QTest::newRow("one decimal") << QByteArray("Zolder") << QByteArray("GP") << 4011.5
                                 << QStringLiteral("Zolder GP (4011.5m)");
    QTest::newRow("empty names, two blanks") << QByteArray() << QByteArray() << 3602.0 << QStringLiteral("  (3602m)");
    // A length that is not above 0, NaN included, gives an empty line even when both names are
    // present.
    QTest::newRow("length 0") << QByteArray("Brands Hatch") << QByteArray("Indy") << 0.0 << QString();
    QTest::newRow("negative length") << QByteArray("Brands Hatch") << QByteArray("Indy") << -5.0 << QString();
    QTest::newRow("garbled length") << QByteArray("Brands Hatch") << QByteArray("Indy") << double(NAN) << QString();
    QTest::newRow("UTF-8 name") << QByteArray("N\xc3\xbcrburgring") << QByteArray("GP") << 5137.0
                                << QStringLiteral("N\u00fcrburgring GP (5137m)");
}

void TestMapCalibration::description()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, var);
    QFETCH(double, length);
    QFETCH(QString, text);
    QCOMPARE(trackDescription(TrackKey{name, var, length}), text);
}

void TestMapCalibration::placements()
{
    // Following moves the layer by minus the car's point times the zoom, which puts the car on the
    // centre: -(-43) * 4 = 172 and -29 * 4 = -116.
    QCOMPARE(followPlacement({-43, 29}, 4), (MapPlacement{4, 172, -116}));
    QCOMPARE(followPlacement({161, 117}, 1), (MapPlacement{1, -161, -117}));
    QCOMPARE(followPlacement({0, 0}, 2.5), (MapPlacement{2.5, 0, 0}));
    QCOMPARE(fixedPlacement(0.34, 64), (MapPlacement{0.34, 64, 0}));
    QCOMPARE(fixedPlacement(1, 0), (MapPlacement{1, 0, 0}));
}

void TestMapCalibration::garbledPositionsStayDrawable()
{
    const MapCalibration c;
    // Values that are not finite become 0, while finite ones are limited: 1e308 comes out as 5e5
    // with its sign kept. Infinity thus lands at 0, not at the limit.
    QCOMPARE(projectCar(c, NAN, INFINITY), (MapPoint{0, 0}));
    QCOMPARE(projectCar(c, 1e308, -1e308), (MapPoint{5e5, -5e5}));
}

// A QCoreApplication is enough, as QImage can be filled and saved without a window system. The moc
// include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestMapCalibration)
#include "test_mapCalibration.moc"
