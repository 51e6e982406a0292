#pragma once
// The display objects screens are built of: images, image-sheet sprites, texts, shapes
// (rectangles, rounded rectangles, circles, lines, polygons, arcs) and the off-screen canvas.
// Every one is a plat::DisplayObject (position, rotation, xScale/yScale, alpha, visibility,
// anchor, mask, removal; see DisplayObject.h) created in a parent group:
//
//     auto* needle = new plat::Image(assets, "tachoneedle.png", 512, 512, dial);
//     needle->setRotation(90);
//     auto* gear = new plat::Text(assets, "N", "fonts/dash2.ttf", 80, dial);
//     gear->setFillColor(0.96, 0.18, 0.16);
//
// Colours are given as red, green, blue, alpha in 0..1 (plat::rgba, plat::grey). A new
// shape is filled white with no stroke; a new text is white.
#include "platform/DisplayObject.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <optional>

class QGraphicsScene;

namespace plat {

class Assets;

inline QColor rgba(qreal r, qreal g, qreal b, qreal a = 1.0)
{
    return QColor::fromRgbF(float(qBound(0.0, r, 1.0)), float(qBound(0.0, g, 1.0)),
                            float(qBound(0.0, b, 1.0)), float(qBound(0.0, a, 1.0)));
}
inline QColor grey(qreal level, qreal a = 1.0) { return rgba(level, level, level, a); }

// Where the glyph cache's size limit would be raised. It is not: with Qt 6.4 cached glyphs
// larger than 64 pixels are not drawn at all (see the definition). The stage and the render
// helpers call it.
void allowLargeCachedGlyphs();

// Linear gradient across an object's bounds: `from` at the start edge, `to` at the far one.
// direction (0, 1) runs top to bottom, (1, 0) left to right, (1, 1) top-left to bottom-right.
struct Gradient {
    QColor from;
    QColor to;
    QPointF direction{0, 1};
};

// An image asked for by its asset name (see Assets.h), drawn w x h units (0 or less: the
// image's natural size). setFillColor multiplies the image's colours and alpha (a tint).
class Image : public DisplayObject {
    Q_OBJECT
public:
    Image(Assets& assets, const QString& name, qreal w, qreal h, QGraphicsItem* parent);
    Image(Assets& assets, const QString& name, QGraphicsItem* parent) : Image(assets, name, 0, 0, parent) {}

    QString name() const { return name_; }
    qreal width() const override { return size_.width(); }
    qreal height() const override { return size_.height(); }
    void setSize(qreal w, qreal h);

    void setFillColor(const QColor& tint);
    void setFillColor(qreal r, qreal g, qreal b, qreal a = 1.0) { setFillColor(rgba(r, g, b, a)); }
    QColor fillColor() const { return tint_; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    // The part of the asset image shown, in the asset's natural units (empty = all of it).
    virtual QRectF sourceRect() const { return {}; }
    void dropCache()
    {
        cache_ = {};
        cacheScale_ = 0;
        deviceCache_ = {};
        deviceSize_ = {};
        stretchSource_ = {};
    }
    Assets& assets_;

private:
    QImage sourceImage(qreal scale) const;
    // Draws a cache made at the device's pixels when the painter only moves, scales, mirrors
    // or turns by quarters; false when it does something else.
    bool paintAtDevicePixels(QPainter* painter);

    QString name_;
    QSizeF size_;
    QColor tint_ = Qt::white;
    // At the image variant, trimmed to its visible pixels, which cover cachePart_ (fractions of
    // the image's size).
    QImage cache_;
    QRectF cachePart_;
    qreal cacheScale_ = 0;
    // At the device's pixels, turned, trimmed; drawn deviceOffset_ into the device rectangle.
    QImage deviceCache_;
    QPoint deviceOffset_;
    QSize deviceSize_;
    QTransform deviceLinear_;
    // After this many resizes the picture drawn at the size it then had is stretched.
    static constexpr int kStretchAfterResizes = 3;
    int resizes_ = 0;
    QImage stretchSource_;
};

// An image sheet: frames of frameWidth x frameHeight units laid out row by row in the asset
// image, numbered from 1. frameCount 0 means every whole frame the sheet holds.
struct ImageSheet {
    QString name;
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
};

// One frame of an image sheet at a time, drawn w x h units (0 or less: the frame size).
class Sprite : public Image {
    Q_OBJECT
public:
    Sprite(Assets& assets, const ImageSheet& sheet, qreal w, qreal h, QGraphicsItem* parent);
    Sprite(Assets& assets, const ImageSheet& sheet, QGraphicsItem* parent) : Sprite(assets, sheet, 0, 0, parent) {}

    int frame() const { return frame_; }
    // Frames outside 1..frameCount() are ignored.
    void setFrame(int frame);
    int frameCount() const { return frameCount_; }

protected:
    QRectF sourceRect() const override;

private:
    ImageSheet sheet_;
    int columns_ = 1;
    int frameCount_ = 1;
    int frame_ = 1;
};

enum class Align { Left, Center, Right };

// Text in a font named as the screens name it: a font file ("fonts/dash2.ttf"), "systemFont",
// "systemFontBold", or a family name (see Assets::font). size is in content units.
// Without a box width the text is one line per "\n" and the object is as wide as its longest
// line; with a box width (setWidth) it wraps inside the box and is aligned in it. The
// anchor (default centre) is a point of that box.
class Text : public DisplayObject {
    Q_OBJECT
public:
    Text(Assets& assets, const QString& text, const QString& font, qreal size, QGraphicsItem* parent);

    QString text() const { return text_; }
    void setText(const QString& text);
    QString fontName() const { return fontName_; }
    qreal fontSize() const { return size_; }
    void setFont(const QString& font, qreal size);
    void setFont(const QString& font) { setFont(font, size_); }
    void setFontSize(qreal size) { setFont(fontName_, size); }
    QFont qfont() const { return font_; }

    void setFillColor(const QColor& c);
    void setFillColor(qreal r, qreal g, qreal b, qreal a = 1.0) { setFillColor(rgba(r, g, b, a)); }
    QColor fillColor() const { return color_; }

    Align align() const { return align_; }
    void setAlign(Align a);
    // Box width for wrapping and alignment; 0 = no box.
    qreal boxWidth() const { return boxWidth_; }
    void setWidth(qreal w);

    // Box width (or the longest line), and the height of all lines, unscaled.
    qreal width() const override;
    qreal height() const override;
    // Width of the longest line as laid out, unscaled (the box does not count). Virtual:
    // texts drawn from other glyph sources measure their own lines.
    virtual qreal textWidth() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    void relayout();
    void drawText(QPainter* painter) const;
    bool paintCachedCharacters(QPainter* painter);
    bool paintCachedLayout(QPainter* painter);
    int flags() const;

    Assets& assets_;
    QString text_;
    QString fontName_;
    qreal size_;
    QFont font_;
    QColor color_ = Qt::white;
    Align align_ = Align::Left;
    qreal boxWidth_ = 0;
    QSizeF laidOut_;
    // The shaped line of a one-line text, kept between paints: shaping costs more than
    // drawing. Dropped whenever the text or font changes.
    std::unique_ptr<QTextLayout> layout_;
    bool layoutTried_ = false;
    Qt::LayoutDirection layoutDirection_ = Qt::LeftToRight;
    // Each character drawn at the device's pixels for one font, colour and turn; offset is
    // from the pen point on the baseline to the picture's top-left.
    struct CachedChar {
        QImage image;
        QPoint offset;
    };
    QHash<QChar, CachedChar> chars_;
    QTransform charLinear_;
    QFont charFont_;
    QColor charColor_;
};

// Common fill and stroke of the vector shapes. The fill is a colour or a gradient; a tint
// multiplies either. The stroke is centred on the outline; width 0 means none.
class Shape : public DisplayObject {
    Q_OBJECT
public:
    using DisplayObject::DisplayObject;

    void setFillColor(const QColor& c);
    void setFillColor(qreal r, qreal g, qreal b, qreal a = 1.0) { setFillColor(rgba(r, g, b, a)); }
    void setFillGradient(const Gradient& g);
    QColor fillColor() const { return fill_; }
    std::optional<Gradient> fillGradient() const { return gradient_; }
    void setFillTint(const QColor& tint);
    QColor fillTint() const { return tint_; }

    void setStrokeColor(const QColor& c);
    void setStrokeColor(qreal r, qreal g, qreal b, qreal a = 1.0) { setStrokeColor(rgba(r, g, b, a)); }
    QColor strokeColor() const { return stroke_; }
    void setStrokeWidth(qreal w);
    qreal strokeWidth() const { return strokeWidth_; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    // Outline in local coordinates (the anchor already applied).
    virtual QPainterPath outline() const = 0;
    virtual bool closed() const { return true; }
    // The filled area as one rectangle, and the stroke of width w as up to four rectangles
    // that do not overlap, where the outline is that plain (false elsewhere). Where they
    // land on whole device pixels they are filled as rectangles, which draws the same pixels
    // as the path at a fraction of the cost.
    virtual bool fillAsRect(QRectF&) const { return false; }
    virtual int strokeAsRects(qreal, QRectF*) const { return 0; }
    // Called when the outline changes.
    void geometryChanged();
    void anchorChanged() override { geometryChanged(); }

private:
    QColor fill_ = Qt::white;
    std::optional<Gradient> gradient_;
    QColor tint_ = Qt::white;
    QColor stroke_ = Qt::white;
    qreal strokeWidth_ = 0;
    mutable std::optional<QPainterPath> path_;
};

// Rectangle w x h, optionally with rounded corners.
class Rect : public Shape {
    Q_OBJECT
    Q_PROPERTY(qreal width READ width WRITE setWidth)
    Q_PROPERTY(qreal height READ height WRITE setHeight)
public:
    Rect(qreal w, qreal h, QGraphicsItem* parent);
    Rect(qreal w, qreal h, qreal cornerRadius, QGraphicsItem* parent);

    qreal width() const override { return w_; }
    qreal height() const override { return h_; }
    void setWidth(qreal w) { setSize(w, h_); }
    void setHeight(qreal h) { setSize(w_, h); }
    void setSize(qreal w, qreal h);
    qreal cornerRadius() const { return radius_; }
    void setCornerRadius(qreal r);

protected:
    QPainterPath outline() const override;
    bool fillAsRect(QRectF& r) const override;
    int strokeAsRects(qreal w, QRectF* pieces) const override;

private:
    qreal w_, h_, radius_ = 0;
};

class Circle : public Shape {
    Q_OBJECT
public:
    Circle(qreal radius, QGraphicsItem* parent);
    qreal radius() const { return r_; }
    void setRadius(qreal r);
    qreal width() const override { return 2 * r_; }
    qreal height() const override { return 2 * r_; }

protected:
    QPainterPath outline() const override;

private:
    qreal r_;
};

// Open line through points given in the object's own coordinates (the anchor does not apply).
// Drawn with the stroke colour and width; a stroke image, when set, is stretched along each
// segment, strokeWidth thick, and multiplied by the stroke colour.
class Line : public Shape {
    Q_OBJECT
public:
    Line(const QPolygonF& points, QGraphicsItem* parent);
    Line(QPointF from, QPointF to, QGraphicsItem* parent) : Line(QPolygonF{from, to}, parent) {}

    QPolygonF points() const { return points_; }
    void append(QPointF p);
    void setPoints(const QPolygonF& points);
    void setStrokeImage(Assets& assets, const QString& imageName);
    qreal width() const override { return points_.boundingRect().width(); }
    qreal height() const override { return points_.boundingRect().height(); }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    QPainterPath outline() const override;
    bool closed() const override { return false; }
    int strokeAsRects(qreal w, QRectF* pieces) const override;

private:
    QPolygonF points_;
    Assets* assets_ = nullptr;
    QString strokeImage_;
    QImage strokeCache_;
};

// Closed polygon through points given in the object's own coordinates (the anchor does not
// apply), filled and stroked.
class Polygon : public Shape {
    Q_OBJECT
public:
    Polygon(const QPolygonF& points, QGraphicsItem* parent);
    QPolygonF points() const { return points_; }
    void setPoints(const QPolygonF& points);
    qreal width() const override { return points_.boundingRect().width(); }
    qreal height() const override { return points_.boundingRect().height(); }

protected:
    QPainterPath outline() const override;

private:
    QPolygonF points_;
};

// Arc of a circle centred on the origin, from startAngle over spanAngle degrees (clockwise,
// 0 = the positive x axis). The stroke follows the arc; the fill, when visible, paints the
// sector (pie) it spans. A new arc has a transparent fill and a white stroke 1 unit wide.
class Arc : public Shape {
    Q_OBJECT
public:
    Arc(qreal radius, qreal startAngle, qreal spanAngle, QGraphicsItem* parent);
    void setArc(qreal radius, qreal startAngle, qreal spanAngle);
    qreal radius() const { return r_; }
    qreal startAngle() const { return start_; }
    qreal spanAngle() const { return span_; }
    qreal width() const override { return 2 * r_; }
    qreal height() const override { return 2 * r_; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

protected:
    QPainterPath outline() const override;

private:
    qreal r_, start_, span_;
};

// Off-screen canvas w x h units. Its children (in content(), in the canvas's own coordinates
// with the origin at the canvas's anchor point) are not drawn live: they are rendered into a
// cached image when told, and the canvas draws that image. invalidate() renders at the next
// paint; render() renders now. Until the first render it draws nothing.
class Canvas : public DisplayObject {
    Q_OBJECT
public:
    Canvas(qreal w, qreal h, QGraphicsItem* parent);
    ~Canvas() override;

    // The group the canvas's children go into; it and they are freed with the canvas.
    Group* content() const { return content_; }
    void invalidate();
    void render();
    // The last rendered image (null before the first render).
    QImage image() const { return image_; }
    // Device pixels per unit of the rendered image (the last display scale seen, 2 at first).
    qreal renderScale() const { return renderScale_; }

    qreal width() const override { return w_; }
    qreal height() const override { return h_; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    void renderImage();

    qreal w_, h_;
    std::unique_ptr<QGraphicsScene> scene_;
    Group* content_;
    QImage image_;
    bool dirty_ = false;
    qreal renderScale_ = 2;
};

} // namespace plat
