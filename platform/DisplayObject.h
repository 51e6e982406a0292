#pragma once
// Base of every display object on the stage. Position, rotation, scale, alpha (opacity),
// visibility, nesting and z-order are QGraphicsObject's own; deleting a group deletes
// what it holds, and anything bound to an object listens to its destroyed() signal.
#include <QGraphicsObject>

namespace plat {

class DisplayObject : public QGraphicsObject {
    Q_OBJECT
public:
    explicit DisplayObject(QGraphicsItem* parent = nullptr) : QGraphicsObject(parent) {}
};

// A group draws nothing itself; it holds children.
class Group : public DisplayObject {
    Q_OBJECT
public:
    explicit Group(QGraphicsItem* parent = nullptr) : DisplayObject(parent)
    {
        setFlag(QGraphicsItem::ItemHasNoContents, true);
    }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

} // namespace plat
