#pragma once
// Base of every display object on the stage, and the group that holds others.
//
// Coordinates are content units, y runs down, angles are degrees clockwise. An object's
// position is where its anchor point sits in its parent; it scales (x and y apart, negative
// mirrors) and then rotates about that point. Alpha multiplies down the tree; a hidden object
// is neither drawn nor hit-tested. Siblings stack in insertion order, the last on top.
//
// Use the methods here for rotation and scale, not QGraphicsItem's setRotation/setScale/
// setTransform through a QGraphicsItem pointer: the transform is built here from rotation,
// xScale and yScale.
//
// Removal: `delete obj` removes it from the stage and frees it with everything it holds; every
// child is a QGraphicsObject, so each one's destroyed() fires (children before the parent).
// Callbacks, timers and transitions bound to an object listen to destroyed() and end with it.
// From inside one of the object's own handlers use removeLater().
#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>

namespace plat {

class Assets;
class MaskEffect;

class DisplayObject : public QGraphicsObject {
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)
    Q_PROPERTY(qreal xScale READ xScale WRITE setXScale)
    Q_PROPERTY(qreal yScale READ yScale WRITE setYScale)
    Q_PROPERTY(qreal maskX READ maskX WRITE setMaskX)
    Q_PROPERTY(qreal maskY READ maskY WRITE setMaskY)
public:
    explicit DisplayObject(QGraphicsItem* parent = nullptr);
    ~DisplayObject() override;

    // Position of the anchor point in the parent (QGraphicsItem's x(), y(), setPos() too).
    void setPosition(qreal x, qreal y) { setPos(x, y); }

    qreal alpha() const { return opacity(); }
    void setAlpha(qreal a) { setOpacity(a); }

    qreal rotation() const { return rotation_; }
    void setRotation(qreal degrees);
    qreal xScale() const { return xScale_; }
    qreal yScale() const { return yScale_; }
    void setXScale(qreal s);
    void setYScale(qreal s);
    void setScale(qreal s) { setScale(s, s); }
    void setScale(qreal sx, qreal sy);

    // Reference point of the object, 0..1 of its width and height (0.5, 0.5 = centre, the
    // default). Groups have no size, so their anchor has no effect.
    qreal anchorX() const { return anchorX_; }
    qreal anchorY() const { return anchorY_; }
    void setAnchor(qreal ax, qreal ay);
    void setAnchorX(qreal ax) { setAnchor(ax, anchorY_); }
    void setAnchorY(qreal ay) { setAnchor(anchorX_, ay); }

    // Unscaled size of what the object draws (a group: the bounds of its children).
    virtual qreal width() const { return 0; }
    virtual qreal height() const { return 0; }

    // Stacking among siblings: top or bottom of the parent's children.
    void toFront();
    void toBack();

    // Takes the object off the stage now and frees it when control returns to the event loop.
    void removeLater();

    // Masks clip the object and its children. An image mask shows where the mask image is
    // light (white shows, black hides, outside the image hides); the mask is centred on the
    // object's origin at `size` (empty: the image's natural size). A rect mask is given in the
    // object's own coordinates. maskX/maskY move the mask from where it was placed.
    void setMaskImage(Assets& assets, const QString& imageName, QSizeF size = {});
    void setMaskRect(const QRectF& rect);
    void clearMask();
    bool hasMask() const;
    qreal maskX() const;
    qreal maskY() const;
    void setMaskX(qreal x);
    void setMaskY(qreal y);
    void setMaskOffset(qreal x, qreal y);
    // What the mask can let through, in the object's own coordinates (null without a mask).
    QRectF maskBounds() const;

protected:
    // Called after the anchor changed, for objects that cache their outline.
    virtual void anchorChanged() {}
    // Top-left of the drawn content in local coordinates, from the anchor and the size.
    QPointF anchorOffset() const { return {-anchorX_ * width(), -anchorY_ * height()}; }
    // Device pixels per local unit at paint time (1 when drawn unscaled on a plain image).
    static qreal deviceScale(const QPainter* painter);

private:
    void updateTransform();

    qreal rotation_ = 0;
    qreal xScale_ = 1;
    qreal yScale_ = 1;
    qreal anchorX_ = 0.5;
    qreal anchorY_ = 0.5;
    QPointer<MaskEffect> mask_;
};

// A group draws nothing itself; it holds children. A scene's view group is a Group that the
// scene moves to the stage's centre (Stage::centre()).
class Group : public DisplayObject {
    Q_OBJECT
public:
    explicit Group(QGraphicsItem* parent = nullptr);
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    qreal width() const override { return childrenBoundingRect().width(); }
    qreal height() const override { return childrenBoundingRect().height(); }

    // Adds child on top of the others, taking it from any former parent; its x and y stay as
    // they were, now relative to this group.
    void insert(QGraphicsItem* child);
    // Adds child at index among the children (0 = bottom; past the end = top).
    void insert(int index, QGraphicsItem* child);
    int numChildren() const { return int(childItems().size()); }
    // Child at index in stacking order (0 = bottom), or nullptr.
    QGraphicsItem* child(int index) const;
};

} // namespace plat
