#include "platform/Stage.h"

#include "platform/Display.h"
#include "platform/DisplayObject.h"

#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <cmath>
#include <vector>

namespace plat {

StageFrame stageFrameFor(QSizeF px)
{
    StageFrame f;
    if (px.width() <= 0 || px.height() <= 0)
        return f;
    // The fitted axis keeps exactly the content size; the other one gets the margins.
    if (px.width() / CONTENT_WIDTH <= px.height() / CONTENT_HEIGHT) {
        f.pixelsPerUnit = px.width() / CONTENT_WIDTH;
        f.width = CONTENT_WIDTH;
        f.height = px.height() / f.pixelsPerUnit;
    } else {
        f.pixelsPerUnit = px.height() / CONTENT_HEIGHT;
        f.height = CONTENT_HEIGHT;
        f.width = px.width() / f.pixelsPerUnit;
    }
    f.left = (CONTENT_WIDTH - f.width) / 2;
    f.top = (CONTENT_HEIGHT - f.height) / 2;
    return f;
}

class Stage::View : public QGraphicsView {
public:
    View(QGraphicsScene* scene, Stage* stage) : QGraphicsView(scene), stage_(stage)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setTransformationAnchor(QGraphicsView::NoAnchor);
        setResizeAnchor(QGraphicsView::NoAnchor);
        setBackgroundBrush(Qt::black);
        setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        setWindowTitle(QStringLiteral("Kestrova Dash"));
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QGraphicsView::resizeEvent(e);
        stage_->updateFrame();
    }

    // A repaint of several changed areas is drawn one rectangle at a time. Clipped to a
    // region of many rectangles, the raster engine blends every image, text and fill span by
    // span and hands the spans to its thread pool (a thread switch per hundred rows); clipped
    // to one rectangle it blits directly. The rectangles do not overlap, so the pixels are
    // the same.
    void paintEvent(QPaintEvent* e) override
    {
        const QRegion region = e->region();
        if (region.rectCount() < 2 || !paintRectByRect(region))
            QGraphicsView::paintEvent(e);
    }

private:
    // The region's rectangles, neighbours joined where the joined box adds few pixels: each
    // pass walks the scene's items, a few more pixels cost less. The boxes never overlap.
    static std::vector<QRect> paintRects(const QRegion& region)
    {
        const auto area = [](const QRect& r) { return qint64(r.width()) * r.height(); };
        const qint64 limit = 16384; // device pixels
        std::vector<QRect> out;
        for (QRect r : region) {
            for (bool joined = true; joined;) {
                joined = false;
                for (size_t k = 0; k < out.size(); ++k) {
                    const QRect u = out[k] | r;
                    if (out[k].intersects(r) || area(u) - area(out[k]) - area(r) <= limit) {
                        r = u;
                        out.erase(out.begin() + qsizetype(k));
                        joined = true;
                        break;
                    }
                }
            }
            out.push_back(r);
        }
        return out;
    }

    bool paintRectByRect(const QRegion& region)
    {
        // The widget's painting set the engine's system clip to the region, moved to the
        // window's backing store and scaled to its pixels; it is narrowed to each rectangle
        // in turn and put back. Only where that mapping is exact (whole-number pixel ratio).
        const qreal dpr = viewport()->devicePixelRatioF();
        if (dpr != std::floor(dpr) || dpr < 1)
            return false;
        QPaintEngine* engine = nullptr;
        QRegion deviceClip;
        {
            QPainter probe(viewport());
            engine = probe.paintEngine();
            if (engine)
                deviceClip = engine->systemClip();
        }
        if (!engine || engine->type() != QPaintEngine::Raster)
            return false;
        const QPoint offset = viewport()->mapTo(viewport()->window(), QPoint());
        const QTransform toDevice = QTransform::fromScale(dpr, dpr);
        const QRegion base = region.translated(offset);
        if ((dpr == 1 ? base : toDevice.map(base)) != deviceClip)
            return false;
        for (const QRect& r : paintRects(region)) {
            engine->setSystemClip(QRegion(r.translated(offset)));
            QPaintEvent part(r);
            QGraphicsView::paintEvent(&part);
        }
        engine->setSystemClip(base);
        return true;
    }

    Stage* stage_;
};

Stage::Stage(Timers& timers, QSize windowSize, QObject* parent)
    : QObject(parent), timers_(timers), scene_(new QGraphicsScene(this))
{
    allowLargeCachedGlyphs();
    // Few items, many of them moving: a spatial index costs more than it saves.
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    root_ = new Group();
    scene_->addItem(root_);
    view_ = std::make_unique<View>(scene_, this);
    view_->resize(windowSize.isEmpty() ? QSize(960, 640) : windowSize);
    updateFrame();
}

Stage::~Stage()
{
    stopFrames();
    view_.reset();
}

QGraphicsView* Stage::view() const { return view_.get(); }

void Stage::show() { view_->show(); }

void Stage::setFullScreen(bool on)
{
    if (on)
        view_->showFullScreen();
    else
        view_->showNormal();
    updateFrame();
}

bool Stage::isFullScreen() const { return view_->isFullScreen(); }

void Stage::resize(QSize windowPixels)
{
    view_->resize(windowPixels);
    updateFrame();
}

void Stage::updateFrame()
{
    const StageFrame f = stageFrameFor(QSizeF(view_->size()));
    view_->setSceneRect(f.rect());
    // The view scrolls by whole pixels only; put the sub-pixel origin into the transform
    // instead, so the frame maps onto the window exactly.
    QTransform t = QTransform::fromScale(f.pixelsPerUnit, f.pixelsPerUnit);
    t *= QTransform::fromTranslate(-f.left * f.pixelsPerUnit, -f.top * f.pixelsPerUnit);
    view_->setTransform(t);
    const bool changed = f.left != frame_.left || f.top != frame_.top || f.width != frame_.width
        || f.height != frame_.height || f.pixelsPerUnit != frame_.pixelsPerUnit;
    frame_ = f;
    if (changed)
        emit frameChanged();
}

qreal Stage::displayScale() const { return frame_.pixelsPerUnit * view_->devicePixelRatioF(); }

qreal Stage::contentScale() const { return 1 / displayScale(); }

QPointF Stage::toContent(QPointF viewPx) const
{
    return {frame_.left + viewPx.x() / frame_.pixelsPerUnit, frame_.top + viewPx.y() / frame_.pixelsPerUnit};
}

void Stage::startFrames()
{
    if (frameTimer_)
        return;
    framesStart_ = 0;
    scheduleFrame();
}

void Stage::stopFrames()
{
    if (frameTimer_)
        timers_.cancel(frameTimer_);
    frameTimer_ = 0;
}

void Stage::scheduleFrame()
{
    // Alternating 17 and 16 ms steps, so that 60 frames take exactly one second.
    const qint64 k = framesStart_;
    const int delay = int(std::llround((k + 1) * 1000.0 / FRAME_RATE) - std::llround(k * 1000.0 / FRAME_RATE));
    frameTimer_ = timers_.after(delay, [this] {
        frameTimer_ = 0;
        ++frames_;
        ++framesStart_;
        scheduleFrame();
        emit frameTick();
    });
}

} // namespace plat
