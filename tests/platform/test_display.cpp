// Display objects: transforms and anchors, stacking, removal, tint, sprites, canvas, masks,
// gradients, shapes and text, checked on the tree and on rendered pixels.
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Render.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPropertyAnimation>
#include <QtTest>
#include <type_traits>

namespace {

// Renders the scene area [0,w) x [0,h) over black, one pixel a unit.
QImage shot(QGraphicsScene& scene, int w = 200, int h = 200, qreal scale = 1)
{
    // The picture grows with scale while the scene area stays the same: 200 units at 1.5 give 300
    // pixels.
    QImage img(QSize(int(w * scale), int(h * scale)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the w x h units onto the whole picture, so items find the scale in the painter's
    // transform, as they would on a real device.
    scene.render(&p, QRectF(img.rect()), QRectF(0, 0, w, h));
    return img;
}

// Takes pixel coordinates, not scene units: at scale 2 the unit (60, 125) is read at (120, 250).
QColor at(const QImage& img, int x, int y) { return QColor::fromRgba(img.pixel(x, y)); }

// Counts pixels with a grey value above 60 of 255, which leaves out the black ground and the
// faintest antialiased edges.
int litPixels(const QImage& img, QRect area = {})
{
    // A default QRect is null and stands for the whole picture.
    if (area.isNull())
        area = img.rect();
    int n = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) > 60)
                ++n;
    return n;
}

void solid(QPainter& p, QSizeF s, QColor c) { p.fillRect(QRectF(QPointF(0, 0), s), c); }

// A text drawn the plain way, by QPainter::drawText into its box on every paint.
class DrawTextEachPaint : public plat::Text {
public:
    using plat::Text::Text;
    // The reference for keptTextLayoutDrawsTheSamePixels(). It reads font, colour, alignment and
    // box from the same getters a plat::Text offers, and lays the text out afresh on each call.
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->setRenderHint(QPainter::TextAntialiasing);
        p->setFont(qfont());
        p->setPen(fillColor());
        // Whatever is neither Left nor Right is centred.
        const int a = align() == plat::Align::Left ? Qt::AlignLeft
            : align() == plat::Align::Right        ? Qt::AlignRight
                                                   : Qt::AlignHCenter;
        // The box starts at the anchor offset, so the item's origin stays at the anchor point.
        p->drawText(QRectF(anchorOffset(), QSizeF(width(), height())), Qt::AlignTop | a, text());
    }
};

// Shapes drawn the plain way, as a filled and stroked path on every paint.
QColor times(const QColor& c, const QColor& t)
{
    // Each channel is a product in the range 0 to 1: a blue of 0.1 under a tint of 0.5 becomes
    // 0.05, an alpha of 0.3 under 0.8 becomes 0.24.
    return QColor::fromRgbF(c.redF() * t.redF(), c.greenF() * t.greenF(), c.blueF() * t.blueF(),
                            c.alphaF() * t.alphaF());
}
// The reference for plainRectsAndLinesDrawTheSamePixels(), used with plat::Rect and plat::Line.
// Base is a template parameter, so its members are reached through this->.
template <class Base>
class PathEachPaint : public Base {
public:
    using Base::Base;
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        p->setRenderHint(QPainter::Antialiasing);
        // Only a Rect is filled. The test below is an ordinary if, so the fill getters must exist
        // in Line as well for this to compile.
        const bool closed = std::is_same_v<Base, plat::Rect>;
        if (closed && this->fillColor().alpha() > 0)
            p->fillPath(this->shape(), times(this->fillColor(), this->fillTint()));
        // A QPen of width 0 would still draw a one-pixel line, so zero width has to be skipped
        // here.
        if (this->strokeWidth() > 0 && this->strokeColor().alpha() > 0) {
            QPen pen(this->strokeColor(), this->strokeWidth());
            // QPen's default square cap would lengthen a line by half its width at both ends.
            pen.setCapStyle(Qt::FlatCap);
            // Mitred joins keep the corners of a rectangle sharp; open lines get round joins.
            pen.setJoinStyle(closed ? Qt::MiterJoin : Qt::RoundJoin);
            p->strokePath(this->shape(), pen);
        }
    }
};

} // namespace

// init() and cleanup() run around each test and each data row, so every run starts with an empty
// scene, a root group and a new Assets. Tests hang their items under root_ and check the tree
// itself or the pixels that shot() returns.
class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void scaleThenRotateAboutAnchor();
    void anchorsPlaceTheContent_data();
    void anchorsPlaceTheContent();
    void stackingFollowsInsertOrder();
    void removingGroupFreesEverythingItHolds();
    void removeLaterTakesItOffAtOnce();
    void tintMultipliesColourAndAlpha();
    void imageUsesDoubleVariantWhenScaledUp();
    void spriteShowsNumberedFrames();
    void canvasDrawsOnlyWhenTold();
    void rectMaskMovesWithOffset();
    void imageMaskShowsWhereLight();
    void gradientAndShapesRender();
    void lineStrokedWithImage();
    void textMeasuresWrapsAndAligns();
    void textPixelsAreDrawnInEveryFont_data();
    void textPixelsAreDrawnInEveryFont();
    void largeGlyphsAreDrawn_data();
    void largeGlyphsAreDrawn();
    void imageTurnedToAQuarterAndBackIsDrawn();
    void plainRectsAndLinesDrawTheSamePixels_data();
    void plainRectsAndLinesDrawTheSamePixels();
    void keptTextLayoutDrawsTheSamePixels_data();
    void keptTextLayoutDrawsTheSamePixels();

private:
    // Owns root_ and, through it, the items the tests put below it.
    QGraphicsScene* scene_ = nullptr;
    plat::Group* root_ = nullptr;
    // Deleted after scene_, because images and texts are built with a reference to it.
    plat::Assets* assets_ = nullptr;
};

void TestDisplay::init()
{
    scene_ = new QGraphicsScene;
    // The tests add, move and delete items all the time; without an index the scene has no item
    // lookup to keep up to date.
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    root_ = new plat::Group;
    // The scene takes ownership here, so cleanup() does not delete root_ itself.
    scene_->addItem(root_);
    assets_ = new plat::Assets;
    assets_->registerPainter("white.png", {20, 20}, [](QPainter& p, QSizeF s) { solid(p, s, Qt::white); });
    // White for the left half and black for the right: the light and dark sides that
    // imageMaskShowsWhereLight() needs.
    assets_->registerPainter("halves.png", {40, 40}, [](QPainter& p, QSizeF s) {
        p.fillRect(QRectF(0, 0, s.width() / 2, s.height()), Qt::white);
        p.fillRect(QRectF(s.width() / 2, 0, s.width() / 2, s.height()), Qt::black);
    });
}

void TestDisplay::cleanup()
{
    // The scene goes first, so no item is left alive when the Assets it was built with is deleted.
    delete scene_;
    delete assets_;
}

void TestDisplay::scaleThenRotateAboutAnchor()
{
    auto* g = new plat::Group(root_);
    g->setPos(100, 100);
    g->setXScale(-1); // mirrored
    g->setRotation(90);
    // Scale first: (10, 0) -> (-10, 0); then 90 degrees clockwise (y down): (0, -10).
    const QPointF p = g->mapToParent(QPointF(10, 0));
    // (0, -10) plus the position (100, 100) gives (100, 90). The tolerance takes up the rounding
    // of the rotation.
    QVERIFY(qAbs(p.x() - 100) < 1e-9 && qAbs(p.y() - 90) < 1e-9);
    QCOMPARE(g->rotation(), 90.0);
    QCOMPARE(g->xScale(), -1.0);
    QCOMPARE(g->yScale(), 1.0);

    // Nested: the child's transform comes after the parent's.
    auto* c = new plat::Group(g);
    c->setPos(10, 0);
    c->setScale(2);
    const QPointF q = c->mapToScene(QPointF(1, 0));
    // The child turns (1, 0) into (2, 0) and then (12, 0); the parent mirrors that to (-12, 0),
    // turns it to (0, -12) and moves it to (100, 88).
    QVERIFY(qAbs(q.x() - 100) < 1e-9 && qAbs(q.y() - 88) < 1e-9);

    // Alpha multiplies down the tree through Qt's opacity.
    g->setAlpha(0.5);
    c->setAlpha(0.5);
    QCOMPARE(c->effectiveOpacity(), 0.25);
}

void TestDisplay::anchorsPlaceTheContent_data()
{
    QTest::addColumn<double>("ax");
    QTest::addColumn<double>("ay");
    QTest::addColumn<QRectF>("expected");
    // The anchor is the fraction of the box that lies on the position (10, 20). For the centre:
    // left = 10 - 0.5 * 100 = -40 and top = 20 - 0.5 * 40 = 0.
    QTest::newRow("centre") << 0.5 << 0.5 << QRectF(-40, 0, 100, 40);
    QTest::newRow("top-left") << 0.0 << 0.0 << QRectF(10, 20, 100, 40);
    QTest::newRow("bottom-centre") << 0.5 << 1.0 << QRectF(-40, -20, 100, 40);
    QTest::newRow("right") << 1.0 << 0.5 << QRectF(-90, 0, 100, 40);
}

void TestDisplay::anchorsPlaceTheContent()
{
    QFETCH(double, ax);
    QFETCH(double, ay);
    QFETCH(QRectF, expected);
    auto* r = new plat::Rect(100, 40, root_);
    r->setAnchor(ax, ay);
    r->setPos(10, 20);
    // The outline is measured, not the drawn area, so the stroke does not enter the expected 100 x
    // 40. mapToScene returns a polygon, hence the second boundingRect().
    QCOMPARE(r->mapToScene(r->shape().boundingRect()).boundingRect(), expected);

    // Growing a bottom-anchored bar keeps its bottom edge.
    r->setAnchor(0.5, 1);
    // The height goes from 40 to 80, so the top edge moves from -20 to -60 while the bottom stays
    // at 20.
    r->setHeight(80);
    QCOMPARE(r->mapToScene(r->shape().boundingRect()).boundingRect().bottom(), 20.0);
}

void TestDisplay::stackingFollowsInsertOrder()
{
    auto* g = new plat::Group(root_);
    auto* a = new plat::Rect(10, 10, g);
    auto* b = new plat::Rect(10, 10, g);
    auto* c = new plat::Rect(10, 10, g);
    // Children are numbered from 0 at the bottom of the stack, so the last one created has the
    // highest index.
    QCOMPARE(g->numChildren(), 3);
    QCOMPARE(g->child(0), a);
    QCOMPARE(g->child(2), c);
    a->toFront();
    QCOMPARE(g->childItems(), (QList<QGraphicsItem*>{b, c, a}));
    a->toBack();
    QCOMPARE(g->childItems(), (QList<QGraphicsItem*>{a, b, c}));
    c->toBack();
    QCOMPARE(g->childItems(), (QList<QGraphicsItem*>{c, a, b}));

    auto* d = new plat::Rect(10, 10, root_);
    // d belongs to root_ until now: insert() takes it over into g and places it at index 1, just
    // above c.
    g->insert(1, d);
    QCOMPARE(g->childItems(), (QList<QGraphicsItem*>{c, d, a, b}));
    g->insert(b); // already the top child
    QCOMPARE(g->child(3), b);
    g->insert(c); // re-inserting moves it to the top
    QCOMPARE(g->childItems(), (QList<QGraphicsItem*>{d, a, b, c}));
    // An index past the last child gives null.
    QCOMPARE(g->child(9), nullptr);

    // What stacks on top draws on top.
    a->setPos(50, 50);
    b->setPos(50, 50);
    a->setFillColor(1, 0, 0);
    b->setFillColor(0, 0, 1);
    // Both rectangles are centred on (50, 50) and opaque, so the pixel has the colour of the upper
    // one alone.
    QCOMPARE(at(shot(*scene_), 50, 50), QColor(0, 0, 255));
    a->toFront();
    QCOMPARE(at(shot(*scene_), 50, 50), QColor(255, 0, 0));
}

void TestDisplay::removingGroupFreesEverythingItHolds()
{
    auto* layer = new plat::Group(root_);
    auto* inner = new plat::Group(layer);
    auto* img = new plat::Image(*assets_, "white.png", inner);
    auto* text = new plat::Text(*assets_, "x", "systemFont", 12, layer);
    auto* canvas = new plat::Canvas(50, 50, layer);
    // This circle sits in the canvas's own content group, which is not in the live scene, so the
    // canvas has to free it.
    auto* drawn = new plat::Circle(5, canvas->content());
    int destroyed = 0;
    const QList<QObject*> all{layer, inner, img, text, canvas, drawn, canvas->content()};
    // Counts the objects as they die, without touching a pointer after the delete. The counter is
    // a local variable, so all of them must be gone before the test returns.
    for (QObject* o : all)
        connect(o, &QObject::destroyed, this, [&destroyed] { ++destroyed; });
    QPointer<plat::Image> watchImg(img);
    QPointer<plat::Circle> watchDrawn(drawn);

    // A transition bound to a child ends with it.
    auto* fade = new QPropertyAnimation(img, "alpha", this);
    fade->setDuration(1000);
    fade->setEndValue(0.0);
    fade->start();
    QCOMPARE(fade->state(), QAbstractAnimation::Running);

    delete layer;
    // All seven objects must be gone, the canvas's content group and the circle in it included.
    QCOMPARE(destroyed, all.size());
    QVERIFY(watchImg.isNull());
    QVERIFY(watchDrawn.isNull());
    QCOMPARE(root_->numChildren(), 0);
    QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
}

void TestDisplay::removeLaterTakesItOffAtOnce()
{
    auto* layer = new plat::Group(root_);
    auto* child = new plat::Rect(10, 10, layer);
    QPointer<plat::Rect> watch(child);
    layer->removeLater();
    // The group leaves its parent and the scene at once, while the objects themselves live until
    // the deferred delete is handled.
    QCOMPARE(root_->numChildren(), 0);
    QCOMPARE(layer->scene(), nullptr);
    QVERIFY(!watch.isNull());
    // The test does not return to an event loop here, so the pending deletes are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watch.isNull());
}

void TestDisplay::tintMultipliesColourAndAlpha()
{
    auto* img = new plat::Image(*assets_, "white.png", 100, 100, root_);
    // With the anchor at the top left the image covers 0 to 100 both ways, and (50, 50) is its
    // middle.
    img->setAnchor(0, 0);
    QCOMPARE(at(shot(*scene_), 50, 50), QColor(255, 255, 255));
    img->setFillColor(1, 0.5, 0);
    const QColor c = at(shot(*scene_), 50, 50);
    QCOMPARE(c.red(), 255);
    // White times 0.5 is 127.5, which may be stored as 127 or 128.
    QVERIFY(qAbs(c.green() - 128) <= 1);
    QCOMPARE(c.blue(), 0);
    // The tint's alpha multiplies the image's: half over black.
    img->setFillColor(0, 1, 0, 0.5);
    // Green at half alpha over black also comes to about 128. Colour and alpha are both rounded on
    // the way, so the tolerance is one step wider.
    const QColor h = at(shot(*scene_), 50, 50);
    QVERIFY2(qAbs(h.green() - 128) <= 2 && h.red() == 0, qPrintable(h.name()));
    // A zero-alpha tint hides it.
    img->setFillColor(1, 1, 1, 0);
    QCOMPARE(at(shot(*scene_), 50, 50), QColor(0, 0, 0));
    plat::writeTestPng(shot(*scene_), "display_tint_hidden");
}

void TestDisplay::imageUsesDoubleVariantWhenScaledUp()
{
    // Gets one entry for each run of the painter, so its length shows whether a shot was served
    // from the cache.
    QList<QSize> painted;
    assets_->registerPainter("probe.png", {30, 20}, [&painted](QPainter& p, QSizeF s) {
        // The size of the device is in pixels and tells the variants apart, while s stays in
        // units.
        painted << QSize(p.device()->width(), p.device()->height());
        solid(p, s, Qt::white);
    });
    auto* img = new plat::Image(*assets_, "probe.png", root_);
    QCOMPARE(img->width(), 30.0);
    img->setPos(50, 50);
    shot(*scene_, 200, 200, 1);
    QCOMPARE(painted, (QList<QSize>{QSize(30, 20)}));
    shot(*scene_, 200, 200, 1.09);
    QCOMPARE(painted.size(), 1); // still the plain variant, from the cache
    shot(*scene_, 200, 200, 2);
    // At scale 2 the painter runs once more, for twice 30 x 20 pixels; the first entry remains.
    QCOMPARE(painted, (QList<QSize>{QSize(30, 20), QSize(60, 40)}));
}

void TestDisplay::spriteShowsNumberedFrames()
{
    // A 2 x 2 sheet of 10 x 10 frames: red, green / blue, white.
    assets_->registerPainter("quad.png", {20, 20}, [](QPainter& p, QSizeF) {
        p.fillRect(QRectF(0, 0, 10, 10), Qt::red);
        p.fillRect(QRectF(10, 0, 10, 10), Qt::green);
        p.fillRect(QRectF(0, 10, 10, 10), Qt::blue);
        p.fillRect(QRectF(10, 10, 10, 10), Qt::white);
    });
    // Frames are 10 x 10 on the sheet and are drawn at 80 x 80. With 0 as the last value
    // frameCount() comes out as the 2 x 2 frames that fit the sheet.
    auto* s = new plat::Sprite(*assets_, {"quad.png", 10, 10, 0}, 80, 80, root_);
    s->setPos(100, 100);
    QCOMPARE(s->frameCount(), 4);
    QCOMPARE(s->frame(), 1);
    QCOMPARE(at(shot(*scene_), 100, 100), QColor(255, 0, 0));
    // Frames count from 1, left to right and then down, so 3 is the first frame of the second row,
    // the blue one.
    s->setFrame(3);
    QCOMPARE(at(shot(*scene_), 100, 100), QColor(0, 0, 255));
    // Numbers outside 1 to 4 are ignored, not clamped: clamping would have left frame 4 after the
    // 5.
    s->setFrame(0);
    s->setFrame(5);
    QCOMPARE(s->frame(), 3);
    // Frame 4 is white, so the green tint shows unchanged.
    s->setFrame(4);
    s->setFillColor(0, 1, 0);
    // At scale 2 the sprite's centre (100, 100) falls on pixel (200, 200).
    QCOMPARE(at(shot(*scene_, 200, 200, 2), 200, 200), QColor(0, 255, 0));
    // Mirrored, a frame still shows whole.
    s->setXScale(-1);
    // The sprite covers x from 60 to 140, so 70 is near its left edge. Mirroring about the centre
    // keeps it covered.
    QCOMPARE(at(shot(*scene_), 70, 100), QColor(0, 255, 0));
}

void TestDisplay::canvasDrawsOnlyWhenTold()
{
    auto* canvas = new plat::Canvas(100, 100, root_);
    canvas->setPos(100, 100);
    // The content's origin is drawn at the canvas's centre: a mark at (0, 0) appears at (100, 100)
    // and covers 90 to 110.
    auto* mark = new plat::Rect(20, 20, canvas->content());
    mark->setFillColor(1, 0, 0);
    QCOMPARE(mark->scene() == scene_, false); // not drawn live
    QCOMPARE(at(shot(*scene_), 100, 100), QColor(0, 0, 0));

    // Asks for a new picture without drawing one here; the next shot shows it. render() further
    // down draws at once.
    canvas->invalidate();
    QCOMPARE(at(shot(*scene_), 100, 100), QColor(255, 0, 0));
    QCOMPARE(at(shot(*scene_), 130, 100), QColor(0, 0, 0));

    // Changes show only after the next render.
    mark->setPos(30, 0);
    // The mark now stands at 120 to 140 in the content, but the canvas still shows its last
    // picture.
    QCOMPARE(at(shot(*scene_), 130, 100), QColor(0, 0, 0));
    canvas->render();
    QCOMPARE(at(shot(*scene_), 130, 100), QColor(255, 0, 0));
    // The old place is black again, so a render starts from an empty picture and does not paint
    // over the last one.
    QCOMPARE(at(shot(*scene_), 100, 100), QColor(0, 0, 0));
    QCOMPARE(canvas->content()->numChildren(), 1);

    // Removing the canvas's children and re-rendering clears it.
    delete mark;
    canvas->render();
    QCOMPARE(at(shot(*scene_), 130, 100), QColor(0, 0, 0));
    // An empty canvas still has a picture, one with nothing on it.
    QVERIFY(!canvas->image().isNull());
}

void TestDisplay::rectMaskMovesWithOffset()
{
    auto* g = new plat::Group(root_);
    g->setPos(100, 100);
    auto* r = new plat::Rect(100, 100, g);
    r->setFillColor(1, 0, 0);
    // The mask is given in the group's own coordinates: y from -50 to 0 is 50 to 100 in the scene,
    // so y = 75 shows and 125 does not.
    g->setMaskRect(QRectF(-50, -50, 100, 50)); // the top half
    QImage img = shot(*scene_);
    QCOMPARE(at(img, 100, 75), QColor(255, 0, 0));
    QCOMPARE(at(img, 100, 125), QColor(0, 0, 0));
    // The offset moves the window and not the content: it now covers 100 to 150 in the scene.
    g->setMaskY(50);
    QCOMPARE(g->maskY(), 50.0);
    img = shot(*scene_);
    QCOMPARE(at(img, 100, 75), QColor(0, 0, 0));
    QCOMPARE(at(img, 100, 125), QColor(255, 0, 0));
    // The mask follows the group when it moves and scales.
    g->setPos(60, 100);
    img = shot(*scene_, 200, 200, 2);
    // At scale 2 pixel (120, 250) is the unit (60, 125), inside the window. Pixel (120, 150) is
    // (60, 75), above it.
    QCOMPARE(at(img, 120, 250), QColor(255, 0, 0));
    QCOMPARE(at(img, 120, 150), QColor(0, 0, 0));
    g->clearMask();
    QVERIFY(!g->hasMask());
    QCOMPARE(at(shot(*scene_), 60, 75), QColor(255, 0, 0));
}

void TestDisplay::imageMaskShowsWhereLight()
{
    auto* img = new plat::Image(*assets_, "white.png", 40, 40, root_);
    img->setPos(100, 100);
    img->setFillColor(0, 1, 0);
    // The image covers 80 to 120 and the 40 x 40 mask lies centred on it, so the light half is 80
    // to 100.
    img->setMaskImage(*assets_, "halves.png"); // white left half, black right half
    QImage shotA = shot(*scene_);
    plat::writeTestPng(shotA, "display_image_mask");
    QCOMPARE(at(shotA, 90, 100), QColor(0, 255, 0));
    QCOMPARE(at(shotA, 110, 100), QColor(0, 0, 0));
    // Moved right by 20: the light half now covers the image's right half.
    img->setMaskOffset(20, 0);
    shotA = shot(*scene_);
    QCOMPARE(at(shotA, 90, 100), QColor(0, 0, 0));
    QCOMPARE(at(shotA, 110, 100), QColor(0, 255, 0));
    // Beyond the mask image nothing shows.
    img->setMaskOffset(0, 40);
    QCOMPARE(litPixels(shot(*scene_)), 0);
}

void TestDisplay::gradientAndShapesRender()
{
    auto* bg = new plat::Rect(100, 100, root_);
    bg->setAnchor(0, 0);
    // Runs from white at the top to black at the bottom along the direction (0, 1). Row 2 comes to
    // about 249 and row 97 to about 6, which the limits 240 and 15 allow for.
    bg->setFillGradient({plat::grey(1), plat::grey(0), {0, 1}});
    bg->setStrokeWidth(0);
    auto* circle = new plat::Circle(20, root_);
    circle->setPos(150, 50);
    circle->setFillColor(0, 0, 1);
    circle->setStrokeColor(1, 1, 0);
    // The outline lies half inside and half outside the radius, so it covers 18 to 22 from the
    // centre. Row 31 is 18 to 19 above the centre and shows pure yellow.
    circle->setStrokeWidth(4);
    auto* rr = new plat::Rect(60, 40, 10, root_);
    rr->setPos(50, 150);
    rr->setFillColor(0, 1, 0, 0.5);
    // The points are used as they stand, in the coordinates of root_, since the item is not given
    // a position.
    auto* poly = new plat::Polygon({{130, 130}, {190, 130}, {160, 190}}, root_);
    poly->setFillColor(1, 0, 1);
    // Radius 30 from 0 to 90 degrees. At 45 degrees the arc passes 30 * 0.707 = 21.2 right of and
    // below the centre, which is pixel (121, 121).
    auto* arc = new plat::Arc(30, 0, 90, root_);
    arc->setPos(100, 100);
    arc->setStrokeColor(1, 0.5, 0);
    arc->setStrokeWidth(3);

    const QImage img = shot(*scene_);
    plat::writeTestPng(img, "display_shapes");
    QVERIFY(qGray(img.pixel(50, 2)) > 240);
    QVERIFY(qGray(img.pixel(50, 97)) < 15);
    QCOMPARE(at(img, 150, 50), QColor(0, 0, 255));
    QCOMPARE(at(img, 150, 31), QColor(255, 255, 0)); // on the outline
    QVERIFY(qAbs(at(img, 50, 150).green() - 128) <= 2);
    QCOMPARE(at(img, 15, 150), QColor(0, 0, 0));
    QCOMPARE(at(img, 160, 150), QColor(255, 0, 255));
    // Clockwise from +x: 45 degrees lies down-right of the centre.
    QCOMPARE(at(img, 121, 121).red(), 255);
    // The mirror point above the centre: an arc drawn counter-clockwise would cross it.
    QCOMPARE(at(img, 121, 79), QColor(0, 0, 0));

    // A tint multiplies the gradient.
    bg->setFillTint(plat::rgba(1, 0, 0));
    const QImage t = shot(*scene_);
    // The top of the gradient is near white, so a red tint keeps its red above 240 and takes all
    // of the green away.
    QCOMPARE(at(t, 50, 2).green(), 0);
    QVERIFY(at(t, 50, 2).red() > 240);
}

void TestDisplay::lineStrokedWithImage()
{
    // The picture is white, so the stroke colour set below shows unchanged when it is multiplied
    // in.
    assets_->registerPainter("line4.png", {16, 4}, [](QPainter& p, QSizeF s) { solid(p, s, Qt::white); });
    auto* plain = new plat::Line({10, 20}, {190, 20}, root_);
    plain->setStrokeWidth(4);
    plain->setStrokeColor(1, 0, 0);
    auto* textured = new plat::Line({{10, 100}, {100, 100}, {100, 190}}, root_);
    textured->setStrokeImage(*assets_, "line4.png");
    textured->setStrokeWidth(6);
    textured->setStrokeColor(0, 1, 0);
    // Added after image, width and colour were set; the line must grow by this segment without
    // being set up again.
    textured->append({190, 190});
    QCOMPARE(textured->points().size(), 4);
    const QImage img = shot(*scene_);
    plat::writeTestPng(img, "display_lines");
    QCOMPARE(at(img, 100, 20), QColor(255, 0, 0));
    // This pixel and the next two lie one on each of the three segments.
    QCOMPARE(at(img, 50, 100), QColor(0, 255, 0));
    QCOMPARE(at(img, 100, 150), QColor(0, 255, 0));
    QCOMPARE(at(img, 150, 190), QColor(0, 255, 0));
    // Inside the bend: the path is open and is not filled.
    QCOMPARE(at(img, 150, 150), QColor(0, 0, 0));
}

void TestDisplay::textMeasuresWrapsAndAligns()
{
    auto* t = new plat::Text(*assets_, "Sample", "systemFontBold", 20, root_);
    const qreal oneLine = t->height();
    QVERIFY(t->width() > 40 && t->width() < 120);
    // Without a box the item is as wide as its text.
    QCOMPARE(t->textWidth(), t->width());
    t->setText("Sample Sample");
    QVERIFY(t->width() > 100);

    // A box wraps and keeps its width; the text measures inside it.
    t->setText("one two three four five six seven eight");
    t->setWidth(100);
    QCOMPARE(t->width(), 100.0);
    QVERIFY(t->height() >= 3 * oneLine);
    // Zero takes the box away: the text goes back to one line and its own width.
    t->setWidth(0);
    QVERIFY(t->height() < 1.5 * oneLine);

    // Right-aligned in a box anchored at its right edge: the ink ends at x.
    t->setText("12:34");
    t->setWidth(150);
    t->setAlign(plat::Align::Right);
    // With the anchor at 1 the box runs from 30 to 180.
    t->setAnchor(1, 0.5);
    t->setPos(180, 100);
    QImage img = shot(*scene_);
    // Both start at the wrong end of the picture, so the first inked pixel sets them.
    int right = 0, left = 200;
    for (int y = 80; y < 120; ++y)
        for (int x = 0; x < 200; ++x)
            if (qGray(img.pixel(x, y)) > 100) {
                right = std::max(right, x);
                left = std::min(left, x);
            }
    // Leaves room for the blank edge of the last glyph on one side and for antialiasing on the
    // other.
    QVERIFY2(right >= 170 && right <= 181, qPrintable(QString::number(right)));
    // Left-aligned ink would start near 30, so a start beyond 100 proves the alignment.
    QVERIFY(left > 100);

    // Horizontal squeeze halves the drawn width.
    t->setAlign(plat::Align::Center);
    t->setWidth(0);
    t->setAnchor(0.5, 0.5);
    t->setPos(100, 100);
    const int wide = litPixels(shot(*scene_));
    t->setXScale(0.5);
    const int narrow = litPixels(shot(*scene_));
    // Exactly half is not to be expected, as thinner strokes have more half-covered pixels, so 30
    // to 70 percent passes.
    QVERIFY2(narrow < wide * 0.7 && narrow > wide * 0.3, qPrintable(QStringLiteral("%1 %2").arg(narrow).arg(wide)));

    t->setFont("systemFont", 40);
    QCOMPARE(t->fontSize(), 40.0);
    QVERIFY(t->height() > oneLine * 1.5);
}

void TestDisplay::textPixelsAreDrawnInEveryFont_data()
{
    QTest::addColumn<QString>("font");
    QTest::addColumn<QString>("text");
    QTest::newRow("lcd digits") << "fonts/dash2.ttf" << "0123456789 RN-";
    QTest::newRow("caption") << "fonts/ta_Comfortaa-Bold.ttf" << "rpm x 1000";
    QTest::newRow("box captions") << "fonts/Gputeks-Bold.ttf" << "FUEL LEFT";
    QTest::newRow("system") << "systemFont" << "Sample Text 25\u00B0C";
    QTest::newRow("system bold") << "systemFontBold" << "Sample Text 25\u00B0C";
    // Kept in a named const list so that the loop below does not copy it by detaching.
    const QStringList choices = plat::Assets::fontChoices();
    for (const QString& f : choices)
        QTest::newRow(qPrintable(f)) << f << "0123456789";
}

void TestDisplay::textPixelsAreDrawnInEveryFont()
{
    QFETCH(QString, font);
    QFETCH(QString, text);
    auto* t = new plat::Text(*assets_, text, font, 32, root_);
    t->setPos(200, 50);
    QImage img = shot(*scene_, 400, 100);
    QString name = font;
    // A slash would be read as a folder in the name of the picture.
    name.replace('/', '_');
    plat::writeTestPng(img, "display_text_" + name);
    // Every glyph is the font's own (no empty boxes) and ink is on the picture.
    QVERIFY2(assets_->hasGlyphs(font, text), qPrintable(font));
    // At 32 units each character, spaces included, must bring more than 30 lit pixels on average:
    // ten digits need over 300.
    QVERIFY2(litPixels(img) > 30 * text.size(), qPrintable(QString::number(litPixels(img))));
}

void TestDisplay::largeGlyphsAreDrawn_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("22 units at 1 pixel a unit") << 1.0;
    // 22 units at 3 make 66 pixels, just past 64; the rows below go to 88 and 176.
    QTest::newRow("at 3") << 3.0;
    QTest::newRow("at 4") << 4.0;
    QTest::newRow("at 8") << 8.0;
}

// Glyphs above 64 pixels used to come out blank once the glyph cache was let hold them.
void TestDisplay::largeGlyphsAreDrawn()
{
    QFETCH(double, scale);
    auto* t = new plat::Text(*assets_, "57:57.003", "systemFontBold", 22, root_);
    t->setPos(200, 50);
    const QImage img = plat::renderItem(t, scale, Qt::black);
    // Inked area grows with the square of the scale, and so does the limit: 20 pixels at 1, 1280
    // at 8.
    QVERIFY2(litPixels(img) > 20 * scale * scale, qPrintable(QString::number(litPixels(img))));
}

// Regression: an image drawn turned by a quarter dropped its resampling cache without saying
// so, and at an angle again it drew nothing (a needle passing through 90 degrees vanished).
void TestDisplay::imageTurnedToAQuarterAndBackIsDrawn()
{
    auto* img = new plat::Image(*assets_, "white.png", 40, 40, root_);
    img->setPos(100, 100);
    int step = 0;
    // Goes from an angle to a quarter turn and back, then to level and back, so both axis-parallel
    // positions are followed by a slanted one.
    for (qreal angle : {45.0, 90.0, 45.0, 0.0, 30.0}) {
        img->setRotation(angle);
        // The white square covers 40 * 40 = 1600 pixels at every angle, so 1000 leaves room for
        // its edges.
        QVERIFY2(litPixels(shot(*scene_)) > 1000, qPrintable(QStringLiteral("step %1 at %2").arg(step++).arg(angle)));
    }
}

namespace {
// Device scales a fast path must match the engine's drawing at, fractional ones too.
void deviceScaleRows()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("1") << 1.0;
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
    // Puts whole units between pixels: 10 units end at 23.7.
    QTest::newRow("2.37") << 2.37;
    QTest::newRow("3") << 3.0;
}
} // namespace

void TestDisplay::keptTextLayoutDrawsTheSamePixels_data() { deviceScaleRows(); }

// A one-line text keeps its shaped line between paints; what it draws must stay what
// drawText draws, pixel for pixel, in every alignment, on fractional positions, with
// leading and trailing spaces, and after the text, colour or font changed.
void TestDisplay::keptTextLayoutDrawsTheSamePixels()
{
    QFETCH(double, scale);
    const QStringList texts = {"1:23.456", "SB ", "  12", "-0.125", "+1.002", "Laptime", "Sector 1",
                               "Ünïcödé ß 25°C", "a  b  ", "W.i.l.l AVA fi"};
    const plat::Align aligns[] = {plat::Align::Left, plat::Align::Center, plat::Align::Right};
    int compared = 0;
    for (const char* font : {"systemFontBold", "systemFont"})
        for (qreal size : {13.0, 20.0, 22.0})
            for (plat::Align align : aligns)
                for (const QString& text : texts) {
                    // Only size 22 at scale 3, which is 66 pixels, is left out by this.
                    if (size * scale > 64)
                        continue; // glyphs that large are drawn from per-character pictures
                    // Both begin with "x", so the first step already changes the text of an
                    // existing item.
                    auto* kept = new plat::Text(*assets_, "x", font, size, root_);
                    auto* plain = new DrawTextEachPaint(*assets_, "x", font, size, root_);
                    // The cast gives both entries one type, which the braced list needs.
                    for (plat::Text* t : {kept, static_cast<plat::Text*>(plain)}) {
                        t->setAlign(align);
                        // The anchor follows the alignment, so the aligned edge, or the middle,
                        // stays on the position.
                        t->setAnchorX(align == plat::Align::Right ? 1 : align == plat::Align::Left ? 0 : 0.5);
                        // size / 7 gives each size its own fraction of a pixel: 13 lands at about
                        // 102.16 and 22 at about 103.44.
                        t->setPos(100.3 + size / 7, 40.77);
                    }
                    // The steps build on each other: step 2 turns the item with the text and
                    // colour that step 1 gave it.
                    for (int step = 0; step < 3; ++step) {
                        if (step == 2) { // squeezed and turned
                            for (plat::Text* t : {kept, static_cast<plat::Text*>(plain)}) {
                                t->setXScale(0.83);
                                // A quarter turn for size 20 and a slanted one for the other
                                // sizes, as the two may take different ways through the painter.
                                t->setRotation(size == 20 ? 90 : 17);
                            }
                        } else if (step == 1) { // change after a paint: nothing stale may show
                            kept->setFillColor(0.2, 0.9, 0.4);
                            plain->setFillColor(0.2, 0.9, 0.4);
                            kept->setText(text + "7");
                            plain->setText(text + "7");
                        } else {
                            kept->setText(text);
                            plain->setText(text);
                        }
                        // Both items share the scene and the position, so just one may be visible
                        // in each shot.
                        plain->hide();
                        kept->show();
                        const QImage a = shot(*scene_, 200, 80, scale);
                        // The first shot may build the kept line and the second can reuse it; both
                        // must equal the reference.
                        const QImage again = shot(*scene_, 200, 80, scale);
                        kept->hide();
                        plain->show();
                        const QImage b = shot(*scene_, 200, 80, scale);
                        const QString what = QStringLiteral("'%1' %2 %3 align %4 step %5")
                                                 .arg(kept->text(), font)
                                                 .arg(size)
                                                 .arg(int(align))
                                                 .arg(step);
                        // Two blank pictures would be equal too, so the reference must have ink.
                        QVERIFY2(litPixels(b) > 0, qPrintable(what));
                        QVERIFY2(a == b, qPrintable(what));
                        QVERIFY2(again == b, qPrintable(what));
                        ++compared;
                    }
                    // The next round must find neither of them in the scene.
                    delete kept;
                    delete plain;
                }
    // Guards against skipping too much: two of the three sizes are compared at every scale, so 2
    // fonts * 2 sizes * 3 alignments * 10 texts * 3 steps = 360 is the least.
    QVERIFY(compared >= 2 * 2 * 3 * texts.size() * 3);
}

void TestDisplay::plainRectsAndLinesDrawTheSamePixels_data() { deviceScaleRows(); }

// Rectangles and level or upright lines whose edges land on whole pixels are filled as
// rectangles; they must draw what the filled and stroked path draws, and elsewhere take
// the path.
void TestDisplay::plainRectsAndLinesDrawTheSamePixels()
{
    QFETCH(double, scale);
    int compared = 0;
    // Half the stroke lies on either side of the edge: width 1 at x = 60 covers 59.5 to 60.5,
    // which is off the pixels at scale 1 and on them at scale 2.
    for (qreal stroke : {0.0, 0.5, 1.0, 2.0, 3.0})
        for (QPointF at : {QPointF(60, 40), QPointF(60.5, 40.25), QPointF(61.3, 39.7)})
            for (QSizeF size : {QSizeF(100, 28), QSizeF(47, 9), QSizeF(2, 2), QSizeF(1, 30), QSizeF(0, 10),
                                QSizeF(3, 110), QSizeF(120, 100)})
                for (qreal alpha : {1.0, 0.3, 0.12}) {
                    // Kept and plain items are created in the same order, rectangle, level line,
                    // upright line. They are translucent and may overlap, so both sets must blend
                    // in the same order.
                    auto* kept = new plat::Rect(size.width(), size.height(), root_);
                    auto* plain = new PathEachPaint<plat::Rect>(size.width(), size.height(), root_);
                    auto* keptLine = new plat::Line(at, at + QPointF(size.width(), 0), root_);
                    auto* plainLine = new PathEachPaint<plat::Line>(QPolygonF{at, at + QPointF(size.width(), 0)}, root_);
                    auto* keptUp = new plat::Line(at, at + QPointF(0, size.height()), root_);
                    auto* plainUp = new PathEachPaint<plat::Line>(QPolygonF{at, at + QPointF(0, size.height())}, root_);
                    for (plat::Rect* r : {kept, static_cast<plat::Rect*>(plain)}) {
                        r->setPosition(at.x(), at.y());
                        r->setAnchor(0, 0);
                        r->setFillColor(0.9, 0.5, 0.1, alpha);
                        // Tints both colour and alpha, so the fill's alpha of 1 becomes 0.8 and
                        // the ground shows through.
                        r->setFillTint(plat::rgba(1, 1, 0.5, 0.8));
                        r->setStrokeColor(0.2, 0.6, 1, alpha);
                        r->setStrokeWidth(stroke);
                    }
                    for (plat::Line* l : {keptLine, static_cast<plat::Line*>(plainLine), keptUp,
                                          static_cast<plat::Line*>(plainUp)}) {
                        l->setStrokeColor(1, 1, 0, alpha);
                        l->setStrokeWidth(stroke);
                        // The points already contain at, so this only moves the lines down by 30.
                        l->setPosition(0, 30);
                    }
                    const QList<QGraphicsItem*> mine = {kept, keptLine, keptUp};
                    const QList<QGraphicsItem*> theirs = {plain, plainLine, plainUp};
                    // Only one set is visible in each shot; the roles are swapped before the
                    // second.
                    for (QGraphicsItem* i : theirs)
                        i->hide();
                    const QImage a = shot(*scene_, 200, 160, scale);
                    for (QGraphicsItem* i : mine)
                        i->hide();
                    for (QGraphicsItem* i : theirs)
                        i->show();
                    const QImage b = shot(*scene_, 200, 160, scale);
                    const QString what = QStringLiteral("stroke %1 at %2,%3 size %4x%5 alpha %6")
                                             .arg(stroke)
                                             .arg(at.x())
                                             .arg(at.y())
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(alpha);
                    QImage blank(b.size(), b.format());
                    blank.fill(Qt::black);
                    // A reference that drew nothing would prove nothing. Width 0 is exempt, since
                    // without a stroke there is nothing to draw.
                    QVERIFY2(size.width() <= 0 || b != blank, qPrintable(what));
                    QVERIFY2(a == b, qPrintable(what));
                    ++compared;
                    // Deleting an item also takes it out of its parent and the scene, so the next
                    // round starts clear.
                    qDeleteAll(mine);
                    qDeleteAll(theirs);
                }
    // No combination is skipped, so the count is exact: 5 strokes * 3 places * 7 sizes * 3 alphas
    // = 315.
    QCOMPARE(compared, 5 * 3 * 7 * 3);
}

QTEST_MAIN(TestDisplay)
#include "test_display.moc"
