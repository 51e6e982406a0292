#include "platform/StripLine.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// How far the bounds reach past the newest point, so that most appends stay inside them and
// the scene is not told of a geometry change on every point.
constexpr qreal kReachAhead = 256;
} // namespace

StripLine::StripLine(int capacity, QGraphicsItem* parent) : DisplayObject(parent), capacity_(std::max(2, capacity))
{
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
}

bool StripLine::append(QPointF p)
{
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
        return false;
    if (size() && p.x() < last().x())
        return false;
    if (size() >= capacity_)
        ++head_;
    if (head_ >= size_t(std::max(capacity_ / 4, 1)))
        compact();
    const QPointF previous = size() ? last() : p;
    points_.push_back(p);
    grow(p);
    const qreal m = width_ + 1;
    update(QRectF(previous, p).normalized().adjusted(-m, -m, m, m));
    return true;
}

void StripLine::clear()
{
    prepareGeometryChange();
    points_.clear();
    head_ = 0;
    bounds_ = {};
}

// Drops the points already given up, and the bounds' stale left end with them.
void StripLine::compact()
{
    points_.erase(points_.begin(), points_.begin() + std::ptrdiff_t(head_));
    head_ = 0;
    if (points_.empty())
        return;
    prepareGeometryChange();
    const qreal m = width_ + 1;
    bounds_.setLeft(points_.front().x() - m);
}

void StripLine::grow(QPointF p)
{
    const qreal m = width_ + 1;
    const QRectF need(p.x() - m, p.y() - m, 2 * m, 2 * m);
    if (bounds_.contains(need))
        return;
    prepareGeometryChange();
    if (bounds_.isNull()) {
        bounds_ = need.adjusted(0, 0, kReachAhead, 0);
        return;
    }
    QRectF b = bounds_.united(need);
    if (need.right() > bounds_.right())
        b.setRight(need.right() + kReachAhead);
    bounds_ = b;
}

qreal StripLine::height() const
{
    if (!size())
        return 0;
    const auto [lo, hi] = std::minmax_element(points_.begin() + std::ptrdiff_t(head_), points_.end(),
                                              [](QPointF a, QPointF b) { return a.y() < b.y(); });
    return hi->y() - lo->y();
}

void StripLine::setStrokeColor(const QColor& c)
{
    color_ = c;
    update();
}

void StripLine::setStrokeWidth(qreal w)
{
    prepareGeometryChange();
    width_ = w;
    bounds_ = {};
    for (size_t i = head_; i < points_.size(); ++i)
        grow(points_[i]);
}

void StripLine::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (size() < 2 || width_ <= 0 || color_.alpha() == 0)
        return;
    const auto begin = points_.begin() + std::ptrdiff_t(head_);
    const auto end = points_.end();
    auto from = begin, to = end;
    // What can show: the exposed area, within the device the painter draws on (a scene render
    // exposes the whole item, hours of points of which a screen width is visible).
    QRectF area = option ? option->exposedRect : QRectF();
    bool invertible = false;
    const QTransform toItem = painter->worldTransform().inverted(&invertible);
    if (invertible && painter->device()) {
        const QRectF device = toItem.mapRect(QRectF(0, 0, painter->device()->width(), painter->device()->height()));
        area = area.isEmpty() ? device : area.intersected(device);
    }
    if (!area.isEmpty()) {
        const qreal m = width_ + 1;
        const qreal left = area.left() - m, right = area.right() + m;
        from = std::lower_bound(begin, end, left, [](QPointF p, qreal x) { return p.x() < x; });
        to = std::upper_bound(from, end, right, [](qreal x, QPointF p) { return x < p.x(); });
        // One point either side, so the segments crossing the edges are drawn.
        if (from != begin)
            --from;
        if (to != end)
            ++to;
    }
    if (to - from < 2)
        return;
    QPen pen(color_, width_);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawPolyline(&*from, int(to - from));
}

} // namespace plat
