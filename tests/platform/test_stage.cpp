// The stage: letterbox frame, view mapping, frame tick, and the first screen rendered.
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "platform/core/Time.h"

#include <QBackingStore>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QtTest>

// Each test builds its own Stage on a ManualTime, so timers move only when the test calls
// advance() and no result hangs on the speed of the machine. Qt Test runs a test once for each row
// of the slot that carries its name plus _data.
class TestStage : public QObject {
    Q_OBJECT
private slots:
    void frameForWindow_data();
    void frameForWindow();
    void viewShowsExactlyTheFrame_data();
    void viewShowsExactlyTheFrame();
    void resizeAnnouncesNewFrame();
    void frameTickRunsSixtyTimesASecond();
    void firstScreenRenders();
    void repaintOfSeveralAreasMatchesAFullRender();
    void turnedImageLooksAsTheEngineDrawsIt_data();
    void turnedImageLooksAsTheEngineDrawsIt();
};

// The expected values follow one rule. pixelsPerUnit is the smaller of width / 960 and height /
// 640, the frame is the window divided by it, and the surplus over 960x640 is split evenly, which
// makes left or top negative.
void TestStage::frameForWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("pixelsPerUnit");

    QTest::newRow("exact 960x640") << QSize(960, 640) << 0.0 << 0.0 << 960.0 << 640.0 << 1.0;
    QTest::newRow("double 1920x1280") << QSize(1920, 1280) << 0.0 << 0.0 << 960.0 << 640.0 << 2.0;
    // Here 1080 / 640 = 1.6875 is smaller than 1920 / 960 = 2, so the height fits and the width
    // grows to 1920 / 1.6875 = 1137.78 units, with left at -88.89.
    QTest::newRow("wide 16:9 1920x1080") << QSize(1920, 1080) << (960 - 1920 / 1.6875) / 2 << 0.0 << 1920 / 1.6875
                                        << 640.0 << 1.6875;
    QTest::newRow("wide 1280x640") << QSize(1280, 640) << -160.0 << 0.0 << 1280.0 << 640.0 << 1.0;
    // The width decides here: 1024 / 960 = 1.067 is below 768 / 640 = 1.2. The height becomes 768
    // / 1.067 = 720 units, 80 more than the content, so top is -40.
    QTest::newRow("tall 4:3 1024x768") << QSize(1024, 768) << 0.0 << -40.0 << 960.0 << 720.0 << 1024.0 / 960;
    QTest::newRow("portrait 640x960") << QSize(640, 960) << 0.0 << -400.0 << 960.0 << 1440.0 << 640.0 / 960;
    QTest::newRow("portrait phone 1080x1920") << QSize(1080, 1920) << 0.0 << (640 - 1920 * 960.0 / 1080) / 2 << 960.0
                                             << 1920 * 960.0 / 1080 << 1080.0 / 960;
    // Neither side divides evenly, so this row shows that the scale is not rounded to suit whole
    // pixels: 601 / 640 = 0.939 gives a width of about 1065.96 units.
    QTest::newRow("odd 1001x601") << QSize(1001, 601) << (960 - 1001 * 640.0 / 601) / 2 << 0.0 << 1001 * 640.0 / 601
                                  << 640.0 << 601.0 / 640;
}

void TestStage::frameForWindow()
{
    QFETCH(QSize, window);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, pixelsPerUnit);

    // QCOMPARE on doubles allows a relative error of about one part in 10^12, which leaves no
    // slack at zero: a margin expected as 0.0 has to come out as exactly zero.
    const plat::StageFrame f = plat::stageFrameFor(QSizeF(window));
    QCOMPARE(f.left, left);
    QCOMPARE(f.top, top);
    QCOMPARE(f.width, width);
    QCOMPARE(f.height, height);
    QCOMPARE(f.pixelsPerUnit, pixelsPerUnit);
    // The visible size includes both margins, and the centre is always the content centre.
    QCOMPARE(f.width, 960 - 2 * f.left);
    QCOMPARE(f.height, 640 - 2 * f.top);
    QCOMPARE(f.halfWidth() + f.left, 480.0);
    QCOMPARE(f.halfHeight() + f.top, 320.0);
    // A positive margin would mean that part of the 960x640 content is cut off.
    QVERIFY(f.left <= 0 && f.top <= 0);
}

void TestStage::viewShowsExactlyTheFrame_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("960x640") << QSize(960, 640);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("640x960") << QSize(640, 960);
    QTest::newRow("1001x601") << QSize(1001, 601);
}

void TestStage::viewShowsExactlyTheFrame()
{
    QFETCH(QSize, window);
    plat::ManualTime time;
    plat::Stage stage(time, window);
    stage.show();
    // The mapping is read once the window is exposed, because its geometry may not be settled
    // before that.
    QVERIFY(QTest::qWaitForWindowExposed(stage.view()));
    const plat::StageFrame f = stage.frame();
    QCOMPARE(stage.screenOrigin(), QPointF(f.left, f.top));
    // The centre is given in content units, so it is the same for all window sizes.
    QCOMPARE(stage.centre(), QPointF(480, 320));

    // The visible top-left corner is the screen origin, to the pixel, and the bottom-right
    // corner lies a whole window away (no fitInView-like border).
    const QPointF tl = stage.view()->mapToScene(QPoint(0, 0));
    QVERIFY2(qAbs(tl.x() - f.left) < 1e-6 && qAbs(tl.y() - f.top) < 1e-6,
             qPrintable(QStringLiteral("%1,%2").arg(tl.x()).arg(tl.y())));
    // mapFromScene rounds to whole pixels. The expected point is one past the last pixel, (1001,
    // 601) for the odd window, since it marks the far edge of the frame.
    const QPoint br = stage.view()->mapFromScene(QPointF(f.left + f.width, f.top + f.height));
    QCOMPARE(br, QPoint(window.width(), window.height()));
    const QPoint centre = stage.view()->mapFromScene(QPointF(480, 320));
    // One pixel of slack is needed because the integer division drops a half: 1001 / 2 is 500,
    // while the true middle at 500.5 may round to 501.
    QVERIFY(qAbs(centre.x() - window.width() / 2) <= 1 && qAbs(centre.y() - window.height() / 2) <= 1);

    // toContent agrees with the view's own mapping.
    for (const QPoint p : {QPoint(0, 0), QPoint(17, 33), QPoint(window.width() - 1, window.height() - 1)}) {
        const QPointF c = stage.toContent(QPointF(p));
        const QPointF v = stage.view()->mapToScene(p);
        QVERIFY(qAbs(c.x() - v.x()) < 1e-6 && qAbs(c.y() - v.y()) < 1e-6);
    }
    // The two scales must stay reciprocal, so that something sized by one and drawn through the
    // other keeps its size.
    QCOMPARE(stage.contentScale() * stage.displayScale(), 1.0);
}

void TestStage::resizeAnnouncesNewFrame()
{
    plat::ManualTime time;
    plat::Stage stage(time);
    QSignalSpy changed(&stage, &plat::Stage::frameChanged);
    stage.resize(QSize(1280, 640));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(stage.frame().left, -160.0);
    QCOMPARE(stage.frame().width, 1280.0);
    stage.resize(QSize(1280, 640));
    QCOMPARE(changed.count(), 1); // same size, same frame: no signal
    stage.resize(QSize(960, 800));
    QCOMPARE(changed.count(), 2);
    // At 960x800 the scale is min(1, 1.25) = 1, so 800 units are visible in height and top is (640
    // - 800) / 2 = -80.
    QCOMPARE(stage.frame().top, -80.0);
}

void TestStage::frameTickRunsSixtyTimesASecond()
{
    plat::ManualTime time;
    plat::Stage stage(time);
    QSignalSpy ticks(&stage, &plat::Stage::frameTick);
    time.advance(100);
    QCOMPARE(ticks.count(), 0); // not started
    stage.startFrames();
    time.advance(1000);
    // A sixtieth of a second is not a whole number of milliseconds. A timer with a fixed step of
    // 17 ms would give 58 ticks here and one of 16 ms would give 62, so the exact 60 shows that
    // the fractions are carried along.
    QCOMPARE(ticks.count(), 60);
    time.advance(500);
    QCOMPARE(ticks.count(), 90);
    stage.stopFrames();
    time.advance(1000);
    QCOMPARE(ticks.count(), 90);
    // Stopping must also take the timer out of the time source, not just keep the signal quiet.
    QCOMPARE(time.pendingCount(), 0);

    // A listener may stop the ticks from inside a tick.
    stage.startFrames();
    // The spy was connected earlier and still counts the tick that stops the run, hence 90 + 1 =
    // 91 after a whole second.
    connect(&stage, &plat::Stage::frameTick, &stage, [&stage] { stage.stopFrames(); });
    time.advance(1000);
    QCOMPARE(ticks.count(), 91);
    QVERIFY(!stage.framesRunning());
}

void TestStage::firstScreenRenders()
{
    plat::ManualTime time;
    plat::Assets assets;
    plat::Stage stage(time, QSize(1280, 720));
    // Nodes are created with a parent and not deleted here, as they go with that parent.
    auto* screen = new plat::Group(stage.root());
    screen->setPos(stage.centre());
    // Something at the very corners of the visible frame, margins included.
    const plat::StageFrame f = stage.frame();
    for (QPointF corner : {QPointF(f.left, f.top), QPointF(f.left + f.width, f.top + f.height)}) {
        // The square has to reach to both sides of its position, or it could not show at both
        // corners. Its 20 units inside the frame are 22.5 pixels at the scale of 1.125, so the
        // probes 5 pixels from the edges land well within it.
        auto* r = new plat::Rect(40, 40, stage.root());
        r->setPos(corner);
        r->setFillColor(0, 0.8, 0.2);
    }
    auto* title = new plat::Text(assets, QStringLiteral("Kestrova Dash"), QStringLiteral("systemFontBold"), 48, screen);
    title->setFillColor(0.98, 0.94, 0.2);

    const QImage img = plat::renderStage(stage);
    QCOMPARE(img.size(), QSize(1280, 720));
    plat::writeTestPng(img, QStringLiteral("stage_first_screen"));
    // The corner squares show in the margins' corners; the centre text is drawn.
    QCOMPARE(QColor(img.pixel(5, 5)).green(), 204);
    // The fill's green of 0.8 becomes 0.8 * 255 = 204.
    QCOMPARE(QColor(img.pixel(1274, 714)).green(), 204);
    int yellow = 0;
    // The box of 400x60 pixels surrounds the window's centre (640, 360), where the title stands.
    // Its colour has a red of about 250 and a blue of 51, which passes both limits, while the
    // black ground fails the first.
    for (int y = 330; y < 390; ++y)
        for (int x = 440; x < 840; ++x)
            if (QColor(img.pixel(x, y)).red() > 200 && QColor(img.pixel(x, y)).blue() < 100)
                ++yellow;
    // The limit is far below the 24000 pixels of the box, because the exact glyph shapes depend on
    // the installed fonts.
    QVERIFY2(yellow > 1000, qPrintable(QString::number(yellow)));

    // The window itself shows the same.
    stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(stage.view()));
    const QImage grabbed = stage.view()->grab().toImage();
    QCOMPARE(grabbed.size(), QSize(1280, 720));
    QCOMPARE(QColor(grabbed.pixel(5, 5)).green(), 204);
    QCOMPARE(QColor(grabbed.pixel(1274, 714)).green(), 204);
    // This point lies beyond the 22.5 pixels of the corner square, so the bare background shows.
    QCOMPARE(QColor(grabbed.pixel(100, 100)), QColor(Qt::black));

    // At another window size the same stage renders with that size's own frame.
    const QImage big = plat::renderStage(stage, QSize(1920, 1280));
    QCOMPARE(big.size(), QSize(1920, 1280));
}

// A repaint of changes far apart is drawn rectangle by rectangle, and turned images band by
// band: the window must then hold exactly what a full render of the new state shows.
void TestStage::repaintOfSeveralAreasMatchesAFullRender()
{
    plat::ManualTime time;
    plat::Assets assets;
    assets.registerPainter("stripe.png", {20, 200}, [](QPainter& p, QSizeF s) {
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0, QColor(250, 40, 20));
        // The lower end is partly transparent on purpose: a band painted twice would come out
        // denser and differ from the full render.
        g.setColorAt(1, QColor(250, 220, 40, 160));
        p.fillRect(QRectF(QPointF(0, 0), s), g);
    });
    plat::Stage stage(time, QSize(960, 640));
    auto* screen = new plat::Group(stage.root());
    screen->setPos(stage.centre());
    auto* back = new plat::Rect(900, 600, screen);
    back->setFillGradient({QColor(30, 40, 90), QColor(90, 20, 30), QPointF(1, 1)});
    // The two texts sit near opposite corners, 760 by 520 units apart, so that their changes make
    // separate dirty areas.
    auto* left = new plat::Text(assets, QStringLiteral("123"), QStringLiteral("systemFontBold"), 40, screen);
    left->setPos(-380, -260);
    auto* right = new plat::Text(assets, QStringLiteral("45.6"), QStringLiteral("systemFontBold"), 40, screen);
    right->setPos(380, 260);
    auto* needle = new plat::Image(assets, QStringLiteral("stripe.png"), 20, 200, screen);
    needle->setPos(0, 0);
    needle->setRotation(20);
    // The veil lies over the middle of the needle, so a repaint there must blend several layers in
    // the right order.
    auto* veil = new plat::Rect(300, 120, screen);
    veil->setFillColor(1, 1, 1, 0.3);
    stage.show();
    QVERIFY(QTest::qWaitForWindowExposed(stage.view()));

    struct RegionSpy : QObject {
        int rects = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Keeps the largest number of rectangles seen in a single paint event. Returning false
            // lets the event go on to the view, which still has to paint.
            if (e->type() == QEvent::Paint)
                rects = qMax(rects, int(static_cast<QPaintEvent*>(e)->region().rectCount()));
            return false;
        }
    } spy;
    // The filter sits on the viewport because that is the widget a QGraphicsView paints on.
    stage.view()->viewport()->installEventFilter(&spy);
    QCoreApplication::processEvents();
    // The paints left over from showing the window have just been handled and must not count.
    spy.rects = 0;

    // No events are processed between these three changes, so they can be gathered into one
    // repaint.
    left->setText(QStringLiteral("987"));
    right->setText(QStringLiteral("12.3"));
    needle->setRotation(-35);
    QCoreApplication::processEvents();
    // The scene may post the actual paint only while handling its own queued update in the first
    // pass; the second pass delivers it.
    QCoreApplication::processEvents();
    // With a single rectangle the comparison below would pass without having tried a divided
    // repaint.
    QVERIFY2(spy.rects >= 2, qPrintable(QString::number(spy.rects)));

    // The backing store holds what the partial repaints left on the window, whereas grab() renders
    // the widget afresh. The cast gives null where the store is not a QImage, and the test then
    // fails before using it.
    auto* store = dynamic_cast<QImage*>(stage.view()->backingStore()->paintDevice());
    QVERIFY(store);
    // The copy is taken before grab(), so nothing painted later can alter it.
    const QImage shown = store->copy(QRect(QPoint(0, 0), QSize(960, 640))).convertToFormat(QImage::Format_RGB32);
    const QImage full = stage.view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    plat::writeTestPng(shown, QStringLiteral("stage_repaint_shown"));
    plat::writeTestPng(full, QStringLiteral("stage_repaint_full"));
    QCOMPARE(shown.size(), full.size());
    // A gradient's colours may round one level apart where a repaint starts its rows.
    int differing = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = full.pixel(x, y);
            differing += qAbs(qRed(a) - qRed(b)) > 1 || qAbs(qGreen(a) - qGreen(b)) > 1 || qAbs(qBlue(a) - qBlue(b)) > 1;
        }
    QCOMPARE(differing, 0);
    // The turned needle is whole along its length (no band of it left out).
    const QPointF centre = stage.view()->mapFromScene(needle->mapToScene(QPointF(0, 0)));
    // Samples 61 points and stops 10 units short of the needle's ends at -100 and 100, clear of
    // the smoothed edges.
    for (int along = -90; along <= 90; along += 3) {
        // Turning by -35 degrees moves the point (0, along) to (along * sin 35, along * cos 35);
        // for 90 that is about (51.6, 73.7). Units equal pixels in a 960x640 window, so no scale
        // is applied.
        const QPointF p = centre + QPointF(along * std::sin(qDegreesToRadians(35.0)), along * std::cos(qDegreesToRadians(35.0)));
        // Where a band was missing, the red would be at most 90 from the background, or about 140
        // under the veil.
        QVERIFY2(qRed(shown.pixel(p.toPoint())) > 180, qPrintable(QStringLiteral("%1 %2").arg(along).arg(qRed(shown.pixel(p.toPoint())))));
    }
}

void TestStage::turnedImageLooksAsTheEngineDrawsIt_data()
{
    QTest::addColumn<qreal>("angle");
    QTest::addColumn<qreal>("opacity");
    QTest::newRow("a little") << 3.0 << 1.0;
    QTest::newRow("steep") << 63.0 << 1.0;
    QTest::newRow("past a half turn, faded") << 217.5 << 0.6;
}

// A turned image is drawn a band of rows at a time: it must look as the raster engine's own
// turned drawing of the whole image does (a level apart at most, where rounding differs).
void TestStage::turnedImageLooksAsTheEngineDrawsIt()
{
    QFETCH(qreal, angle);
    QFETCH(qreal, opacity);
    // The thin white line down the middle adds inner edges, so a band shifted by a fraction of a
    // pixel shows inside the image and not just along its outline.
    const auto paintStripe = [](QPainter& p, QSizeF s) {
        p.fillRect(QRectF(QPointF(0, 0), s), QColor(240, 60, 30));
        p.fillRect(QRectF(s.width() / 2 - 2, 10, 4, s.height() - 20), QColor(255, 255, 255));
    };
    plat::ManualTime time;
    plat::Assets assets;
    assets.registerPainter("turned.png", {24, 180}, paintStripe);
    plat::Stage stage(time, QSize(960, 640));
    auto* screen = new plat::Group(stage.root());
    screen->setPos(stage.centre());
    auto* needle = new plat::Image(assets, QStringLiteral("turned.png"), 24, 180, screen);
    needle->setRotation(angle);
    needle->setAlpha(opacity);
    const QImage ours = plat::renderStage(stage, QSize(960, 640)).convertToFormat(QImage::Format_RGB32);

    // The same picture drawn turned by the engine, onto the same black.
    const QImage source = assets.image(QStringLiteral("turned.png"), QSizeF(24, 180), 1)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage theirs(960, 640, QImage::Format_RGB32);
    theirs.fill(Qt::black);
    {
        // The block ends the painter before the image is saved and read.
        QPainter p(&theirs);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.setOpacity(opacity);
        const QPointF c = stage.view()->mapFromScene(needle->mapToScene(QPointF(0, 0)));
        p.translate(c);
        p.rotate(angle);
        // The rectangle is centred on the origin, so the rotation turns the picture about its
        // middle, as the stage does with the needle.
        p.drawImage(QRectF(-12, -90, 24, 180), source);
    }
    plat::writeTestPng(ours, QStringLiteral("stage_turned_ours"));
    plat::writeTestPng(theirs, QStringLiteral("stage_turned_engine"));
    int worst = 0, apart = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 960; ++x) {
            const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
            // A pixel counts by its worst channel, so an error in one colour is not averaged away.
            const int d = std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
            worst = std::max(worst, d);
            apart += d > 2;
        }
    // The verdict rests on the worst pixel alone; the count tells a single stray pixel from a
    // whole misplaced band in the message.
    QVERIFY2(worst <= 1, qPrintable(QStringLiteral("%1 levels apart, %2 pixels more than 2").arg(worst).arg(apart)));
}

// QTEST_MAIN supplies the application object that the widgets need. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStage)
#include "test_stage.moc"
