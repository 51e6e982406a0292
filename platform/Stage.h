#pragma once
// The stage: one window showing one QGraphicsScene through one QGraphicsView. The content
// area is 960 x 640 units (landscape); it is scaled evenly to fit the window (letterbox) and
// the margins left over along one axis are visible and belong to the stage. Scene
// coordinates are content units: (0, 0) is the content area's top-left, (480, 320) its
// centre, and the visible screen's top-left is screenOrigin(), zero or negative.
//
// Everything shown goes under root(). A frame tick runs at 60 per second on the given
// timers while started, for per-frame listeners.
#include "platform/core/Time.h"

#include <QGraphicsView>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <memory>

class QGraphicsScene;

namespace plat {

class Group;

inline constexpr qreal CONTENT_WIDTH = 960;
inline constexpr qreal CONTENT_HEIGHT = 640;
inline constexpr int FRAME_RATE = 60;

// The visible screen in content units for a window, margins included.
struct StageFrame {
    qreal left = 0;   // screen origin x (STAGE_LEFT), <= 0
    qreal top = 0;    // screen origin y (STAGE_TOP), <= 0
    qreal width = CONTENT_WIDTH;   // visible width (STAGE_WIDTH) = 960 - 2 x left
    qreal height = CONTENT_HEIGHT; // visible height (STAGE_HEIGHT) = 640 - 2 x top
    qreal pixelsPerUnit = 1;       // window pixels per content unit
    qreal halfWidth() const { return width * 0.5; }
    qreal halfHeight() const { return height * 0.5; }
    QRectF rect() const { return {left, top, width, height}; }
};

// Letterbox frame of a window of the given size in pixels (an empty size gives the
// unscaled content area).
StageFrame stageFrameFor(QSizeF windowPixels);

class Stage : public QObject {
    Q_OBJECT
public:
    // The window is made, not shown. windowSize is its first size in pixels.
    explicit Stage(Timers& timers, QSize windowSize = {960, 640}, QObject* parent = nullptr);
    ~Stage() override;

    QGraphicsView* view() const;
    QGraphicsScene* scene() const { return scene_; }
    Group* root() const { return root_; }

    void show();
    void setFullScreen(bool on);
    bool isFullScreen() const;
    // Resizes the window (and recomputes the frame at once, shown or not).
    void resize(QSize windowPixels);

    StageFrame frame() const { return frame_; }
    // Content coordinates of the visible top-left corner: (STAGE_LEFT, STAGE_TOP).
    QPointF screenOrigin() const { return {frame_.left, frame_.top}; }
    // Content units per device pixel (the vertical and horizontal scales are equal).
    qreal contentScale() const;
    // Device pixels per content unit (window pixels x the screen's pixel ratio); image
    // variants are chosen by it.
    qreal displayScale() const;
    // The content centre, where a scene's view group goes: (HALF_WIDTH + STAGE_LEFT, ...).
    QPointF centre() const { return {frame_.left + frame_.halfWidth(), frame_.top + frame_.halfHeight()}; }
    // A point in view (window) pixels in content coordinates.
    QPointF toContent(QPointF viewPx) const;

    // Frame tick: emits frameTick() 60 times a second on the timers until stopped.
    void startFrames();
    void stopFrames();
    bool framesRunning() const { return frameTimer_ != 0; }
    qint64 frameCount() const { return frames_; }

signals:
    // The window's size or mode changed; frame() holds the new frame.
    void frameChanged();
    // One frame passed.
    void frameTick();

private:
    class View;
    void updateFrame();
    void scheduleFrame();

    Timers& timers_;
    QGraphicsScene* scene_;
    Group* root_;
    std::unique_ptr<View> view_;
    StageFrame frame_;
    TimerId frameTimer_ = 0;
    qint64 frames_ = 0;
    qint64 framesStart_ = 0;
};

} // namespace plat
