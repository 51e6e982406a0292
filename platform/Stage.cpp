#include "platform/Stage.h"

#include "platform/Display.h"
#include "platform/DisplayObject.h"

#include <QGraphicsScene>
#include <QResizeEvent>
#include <cmath>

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

private:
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
