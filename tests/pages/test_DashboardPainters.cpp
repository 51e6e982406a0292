// The pictures the dashboard pages share, read at known pixels of each sheet frame.
#include "pages/DashboardPainters.h"
#include "platform/Assets.h"
#include "platform/Render.h"

#include <QTest>

namespace {

// Pixels at 2 per unit, as on a 1920 x 1280 window.
QColor at(const QImage& img, double x, double y) { return img.pixelColor(int(x * 2), int(y * 2)); }
// The mean of the three channels is scaled by alpha, so a transparent pixel reads 0 whatever
// colour it stores. An opaque (255, 0, 0) gives 1/3.
double brightness(const QColor& c) { return (c.redF() + c.greenF() + c.blueF()) / 3 * c.alphaF(); }

} // namespace

class TestDashboardPainters : public QObject {
    Q_OBJECT
private slots:
    void namesAndSizes();
    void shiftLightFrames();
    void flagFrames_data();
    void flagFrames();
    void cogHasAHole();
};

void TestDashboardPainters::namesAndSizes()
{
    plat::Assets assets;
    registerDashboardPainters(assets);
    const struct {
        const char* name;
        QSizeF size;
    } expected[] = {{"cog.png", {64, 64}},           {"shiftlights.png", {192, 128}}, {"flags.png", {512, 256}},
                    {"dash_carbonbar.png", {12, 256}}, {"raceboard.png", {208, 208}},  {"aero_icon.png", {128, 128}},
                    {"engine_icon.png", {128, 128}}, {"fuel_stats_text.png", {256, 512}}};
    for (const auto& e : expected) {
        const QString name = QString::fromLatin1(e.name);
        QVERIFY2(assets.hasPainter(name), e.name);
        QCOMPARE(assets.naturalSize(name), e.size);
        // The scale of 2 doubles the natural size, so cog.png comes out at 128 x 128 pixels. at()
        // multiplies its unit coordinates by the same 2, so the two must change together.
        const QImage img = assets.image(name, {}, 2);
        QCOMPARE(img.size(), (e.size * 2).toSize());
        // Cutting the last four characters drops ".png": cog.png is written as painter_cog.
        plat::writeTestPng(img, QStringLiteral("painter_") + name.chopped(4));
    }
}

// Top row unlit green, yellow, red; bottom row the same lit.
void TestDashboardPainters::shiftLightFrames()
{
    plat::Assets assets;
    registerDashboardPainters(assets);
    const QImage img = assets.image(QStringLiteral("shiftlights.png"), {}, 2);
    for (int col = 0; col < 3; ++col) {
        // Each lamp fills a 64 x 64 cell centred at 32 + 64 * col, and the sample lies 6 units
        // right of and below that centre. For col 2 the unlit point is (166, 38) and the lit one
        // (166, 102).
        const QColor unlit = at(img, 32 + 64 * col + 6, 32 + 6);
        const QColor lit = at(img, 32 + 64 * col + 6, 96 + 6);
        QVERIFY2(brightness(lit) > 2 * brightness(unlit), qPrintable(QString::number(col)));
        const QColor& c = lit;
        switch (col) {
        case 0: QVERIFY(c.greenF() > 0.6 && c.redF() < 0.4); break;
        case 1: QVERIFY(c.redF() > 0.7 && c.greenF() > 0.5 && c.blueF() < 0.4); break;
        case 2: QVERIFY(c.redF() > 0.7 && c.greenF() < 0.4); break;
        }
    }
}

void TestDashboardPainters::flagFrames_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("green") << 1 << QColor(13, 178, 51);
    QTest::newRow("blue") << 2 << QColor(25, 89, 242);
    QTest::newRow("white") << 3 << QColor(247, 247, 247);
    QTest::newRow("yellow") << 4 << QColor(255, 217, 13);
    QTest::newRow("double yellow") << 5 << QColor(255, 217, 13);
    QTest::newRow("black") << 6 << QColor(8, 8, 8);
}

// A point of the cloth away from stripes and folds' extremes, in each 128 x 128 frame.
void TestDashboardPainters::flagFrames()
{
    QFETCH(int, frame);
    QFETCH(QColor, colour);
    plat::Assets assets;
    registerDashboardPainters(assets);
    const QImage img = assets.image(QStringLiteral("flags.png"), {}, 2);
    // Frames count from 1, four to a row. Frame 6 gives 5 % 4 = 1 and 5 / 4 = 1, so its corner is
    // (128, 128). The division must stay an integer one, or the row would come out as 1.25.
    const double x0 = 128 * ((frame - 1) % 4), y0 = 128 * ((frame - 1) / 4);
    const QColor c = at(img, x0 + 50, y0 + 40);
    QVERIFY2(qAbs(c.red() - colour.red()) < 45 && qAbs(c.green() - colour.green()) < 45
                 && qAbs(c.blue() - colour.blue()) < 45,
             qPrintable(c.name()));
    // The unused eighth frame is empty.
    QCOMPARE(at(img, 384 + 64, 128 + 64).alpha(), 0);
    // The chequered flag has both.
    const QImage cheq = img.copy(256 * 2, 128 * 2, 256, 256);
    // The copy is frame 7, cut out at pixel (512, 256). Steps of 7 give 18 rows of 23 samples, 414
    // together. A brightness from 0.25 to 0.7 counts for neither side, so blurred edges between
    // squares do not disturb the result.
    int dark = 0, light = 0;
    for (int y = 60; y < 180; y += 7)
        for (int x = 60; x < 220; x += 7) {
            const double b = brightness(cheq.pixelColor(x, y));
            dark += b < 0.25;
            light += b > 0.7;
        }
    QVERIFY(dark > 20 && light > 20);
}

void TestDashboardPainters::cogHasAHole()
{
    plat::Assets assets;
    registerDashboardPainters(assets);
    const QImage img = assets.image(QStringLiteral("cog.png"), {}, 2);
    QCOMPARE(at(img, 32, 32).alpha(), 0);
    // This point lies 17 units above the centre. Without it a fully transparent picture would pass
    // the other two checks.
    QVERIFY(at(img, 32, 15).alpha() > 200);
    QCOMPARE(at(img, 1, 1).alpha(), 0);
}

QTEST_MAIN(TestDashboardPainters)
#include "test_DashboardPainters.moc"
