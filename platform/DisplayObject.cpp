/*
 * Keeps each display object's rotation, scale and anchor, and handles its stacking among siblings,
 * its removal and its mask. Rotation and scale setters store their value and rebuild one item
 * transform, while an anchor change goes to the subclass through anchorChanged(). A mask is a
 * graphics effect created on first use and shared by the image and rectangle setters; offsets
 * apply to whichever is current. Groups add ordered insertion on top of the same stacking calls.
 */
#include "platform/DisplayObject.h"

#include "platform/Assets.h"

#include <QGraphicsEffect>
#include <QGraphicsScene>
#include <QPainter>
#include <QPaintDevice>
#include <cmath>

namespace plat {

// Clips an object and its children to a mask drawn in the object's coordinates. Works on
// the device-resolution picture of the subtree, so it suits groups and images alike.
class MaskEffect : public QGraphicsEffect {
public:
    MaskEffect(DisplayObject* owner) : QGraphicsEffect(owner) {}

    void setImage(const QImage& lightness, const QRectF& rect)
    {
        // Lightness becomes alpha: white shows, black hides.
        QImage a = lightness.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < a.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(a.scanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = line[x];
                const int alpha = qAlpha(p);
                // Premultiplied channels: grey level times alpha already.
                const int v = alpha == 0 ? 0 : qBound(0, (qRed(p) * 11 + qGreen(p) * 16 + qBlue(p) * 5) / 32, 255);
                // The weights 11, 16 and 5 add up to 32, so opaque white gives 255 and white at
                // alpha 128 gives 128. Writing v to all four channels keeps the pixel valid as
                // premultiplied.
                line[x] = qRgba(v, v, v, v);
            }
        }
        image_ = a;
        rect_ = rect;
        update();
    }
    void setRect(const QRectF& rect)
    {
        // With a null image draw() skips the weighting step, leaving a plain clip to the
        // rectangle.
        image_ = {};
        rect_ = rect;
        update();
    }
    QPointF offset() const { return offset_; }
    QRectF area() const { return rect_.translated(offset_); }
    void setOffset(QPointF o)
    {
        if (o == offset_)
            return;
        offset_ = o;
        update();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint at;
        QPixmap px = sourcePixmap(Qt::DeviceCoordinates, &at, QGraphicsEffect::NoPad);
        if (px.isNull())
            return;
        const QTransform device = painter->worldTransform();
        // Maps object coordinates to the device and then to the pixmap, whose top-left is at `at`:
        // with at = (100, 50), device point (130, 70) becomes pixmap point (30, 20).
        const QTransform toPixmap = device * QTransform::fromTranslate(-at.x(), -at.y());
        const QRectF r = rect_.translated(offset_);
        {
            // The inner scope ends this painter before px is drawn below.
            QPainter p(&px);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Clear all outside the mask, then weigh what is inside by the mask's lightness.
            QPainterPath all;
            all.addRect(QRectF(QPointF(0, 0), px.deviceIndependentSize()).adjusted(-2, -2, 2, 2));
            QPainterPath inside;
            inside.addRect(r);
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.fillPath(all.subtracted(toPixmap.map(inside)), Qt::transparent);
            if (!image_.isNull()) {
                p.setTransform(toPixmap);
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.drawImage(r, image_);
            }
        }
        // px is already in device pixels, so drawing it under the object's transform would apply
        // that transform twice.
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(at, px);
        painter->setWorldTransform(device);
    }

private:
    QImage image_;
    QRectF rect_;
    QPointF offset_;
};

DisplayObject::DisplayObject(QGraphicsItem* parent) : QGraphicsObject(parent) {}

DisplayObject::~DisplayObject() = default;

void DisplayObject::setRotation(qreal degrees)
{
    if (degrees == rotation_)
        return;
    rotation_ = degrees;
    updateTransform();
}

void DisplayObject::setXScale(qreal s) { setScale(s, yScale_); }
void DisplayObject::setYScale(qreal s) { setScale(xScale_, s); }

void DisplayObject::setScale(qreal sx, qreal sy)
{
    if (sx == xScale_ && sy == yScale_)
        return;
    xScale_ = sx;
    yScale_ = sy;
    updateTransform();
}

void DisplayObject::updateTransform()
{
    // Scale first, then rotate, both about the anchor point (the local origin).
    QTransform t;
    // Qt applies the call made last to points first. With rotation 90 and xScale 2, point (1, 0)
    // is scaled to (2, 0), then turned to (0, 2).
    t.rotate(rotation_);
    t.scale(xScale_, yScale_);
    setTransform(t);
}

void DisplayObject::setAnchor(qreal ax, qreal ay)
{
    if (ax == anchorX_ && ay == anchorY_)
        return;
    // Must come before the anchor changes, because the scene still needs the old bounds to repaint
    // the area being left.
    prepareGeometryChange();
    anchorX_ = ax;
    anchorY_ = ay;
    anchorChanged();
    update();
}

void DisplayObject::toFront()
{
    QGraphicsItem* p = parentItem();
    if (!p) {
        if (scene()) {
            // Without a parent there is no sibling list to reorder, so Z is raised instead: other
            // top-level items at 0 and 3 give 4. An object already higher keeps its Z.
            qreal top = zValue();
            for (QGraphicsItem* i : scene()->items())
                if (!i->parentItem() && i != this)
                    top = std::max(top, i->zValue() + 1);
            setZValue(top);
        }
        return;
    }
    const QList<QGraphicsItem*> kids = p->childItems();
    bool after = false;
    for (QGraphicsItem* k : kids) {
        if (k == this) {
            after = true;
            continue;
        }
        // Moving each later sibling of equal Z beneath this one keeps their relative order: this,
        // A, B becomes A, B, this.
        if (after && k->zValue() == zValue())
            k->stackBefore(this);
    }
}

void DisplayObject::toBack()
{
    QGraphicsItem* p = parentItem();
    if (!p)
        return;
    const QList<QGraphicsItem*> kids = p->childItems();
    if (!kids.isEmpty() && kids.front() != this)
        stackBefore(kids.front());
}

void DisplayObject::removeLater()
{
    // The object leaves the scene and its parent at once, so child lists stop counting it, but
    // deletion waits for the event loop. This lets it be called from the object's own handlers.
    hide();
    if (scene())
        scene()->removeItem(this);
    setParentItem(nullptr);
    deleteLater();
}

qreal DisplayObject::deviceScale(const QPainter* painter)
{
    const QTransform t = painter->worldTransform();
    // The square root of the area factor averages uneven scales: 2 by 8 gives 4, or 8 on a device
    // with pixel ratio 2. abs() covers mirroring, and a transform collapsed to zero yields 1.
    qreal s = std::sqrt(std::abs(t.determinant()));
    if (const QPaintDevice* d = painter->device())
        s *= d->devicePixelRatioF();
    return s > 0 ? s : 1;
}

void DisplayObject::setMaskImage(Assets& assets, const QString& imageName, QSizeF size)
{
    if (size.isEmpty())
        size = assets.naturalSize(imageName);
    const QImage img = assets.image(imageName, size, 2);
    if (!mask_) {
        mask_ = new MaskEffect(this);
        setGraphicsEffect(mask_);
    }
    // The mask is centred on the local origin, whatever the anchor: 100 x 40 starts at (-50, -20).
    // An offset set earlier on the same effect is kept.
    mask_->setImage(img, QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
}

void DisplayObject::setMaskRect(const QRectF& rect)
{
    if (!mask_) {
        mask_ = new MaskEffect(this);
        setGraphicsEffect(mask_);
    }
    mask_->setRect(rect);
}

void DisplayObject::clearMask()
{
    // The offset goes with the effect, so a later mask starts at zero. The checks on mask_ rely on
    // it turning null here.
    setGraphicsEffect(nullptr); // deletes the effect
}

bool DisplayObject::hasMask() const { return !mask_.isNull(); }
qreal DisplayObject::maskX() const { return mask_ ? mask_->offset().x() : 0; }
qreal DisplayObject::maskY() const { return mask_ ? mask_->offset().y() : 0; }
QRectF DisplayObject::maskBounds() const { return mask_ ? mask_->area() : QRectF(); }
void DisplayObject::setMaskX(qreal x) { setMaskOffset(x, maskY()); }
void DisplayObject::setMaskY(qreal y) { setMaskOffset(maskX(), y); }

void DisplayObject::setMaskOffset(qreal x, qreal y)
{
    // Without a mask the offset is dropped, so set the mask first.
    if (mask_)
        mask_->setOffset({x, y});
}

Group::Group(QGraphicsItem* parent) : DisplayObject(parent)
{
    setFlag(QGraphicsItem::ItemHasNoContents, true);
}

void Group::insert(QGraphicsItem* child)
{
    if (!child || child == this)
        return;
    // Inserting an existing child again raises it to the front; a new one is appended by
    // setParentItem().
    if (child->parentItem() == this) {
        if (auto* d = dynamic_cast<DisplayObject*>(child))
            d->toFront();
        return;
    }
    child->setParentItem(this);
}

void Group::insert(int index, QGraphicsItem* child)
{
    insert(child);
    const QList<QGraphicsItem*> kids = childItems();
    // The child is last after insert(), so index is its final place among children of equal Z: D
    // inserted at 1 into A, B, C gives A, D, B, C. An index out of range leaves it in front.
    if (index >= 0 && index < kids.size() - 1 && kids[index] != child)
        child->stackBefore(kids[index]);
}

QGraphicsItem* Group::child(int index) const
{
    const QList<QGraphicsItem*> kids = childItems();
    return index >= 0 && index < kids.size() ? kids[index] : nullptr;
}

} // namespace plat
