#pragma once
// An open polyline that grows one point at a time to the right, for strip charts that run for
// hours. It keeps at most `capacity` points (the oldest go first), repaints only the segment
// an append adds, and paints only the points inside the exposed area, so the cost of a frame
// does not grow with the history.
#include "platform/DisplayObject.h"

#include <QColor>
#include <QPointF>
#include <vector>

namespace plat {

class StripLine : public DisplayObject {
    Q_OBJECT
public:
    StripLine(int capacity, QGraphicsItem* parent);

    // Adds a point. Points must come with x not below the last one's; a point with a smaller
    // x or a non-finite coordinate is ignored (false).
    bool append(QPointF p);
    void clear();

    int size() const { return int(points_.size() - head_); }
    int capacity() const { return capacity_; }
    QPointF point(int i) const { return points_[head_ + size_t(i)]; }
    QPointF first() const { return point(0); }
    QPointF last() const { return point(size() - 1); }

    void setStrokeColor(const QColor& c);
    QColor strokeColor() const { return color_; }
    void setStrokeWidth(qreal w);
    qreal strokeWidth() const { return width_; }

    qreal width() const override { return size() ? last().x() - first().x() : 0; }
    qreal height() const override;

    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override;

private:
    void compact();
    void grow(QPointF p);

    int capacity_;
    std::vector<QPointF> points_;
    size_t head_ = 0;
    QRectF bounds_;
    QColor color_ = Qt::white;
    qreal width_ = 1;
};

} // namespace plat
