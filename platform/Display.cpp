#include "platform/Display.h"

#include "platform/Assets.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>
#include <cmath>

namespace plat {

namespace {

QColor multiply(const QColor& c, const QColor& t)
{
    return QColor::fromRgbF(c.redF() * t.redF(), c.greenF() * t.greenF(), c.blueF() * t.blueF(),
                            c.alphaF() * t.alphaF());
}

bool isWhite(const QColor& c) { return c.rgba() == qRgba(255, 255, 255, 255); }

// Multiplies every pixel's colour and alpha by the tint.
QImage tinted(const QImage& src, const QColor& tint)
{
    if (isWhite(tint))
        return src;
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Premultiplied: colour channels carry alpha, so they take the tint's alpha as well.
    const int ta = qRound(tint.alphaF() * 256);
    const int tr = qRound(tint.redF() * tint.alphaF() * 256);
    const int tg = qRound(tint.greenF() * tint.alphaF() * 256);
    const int tb = qRound(tint.blueF() * tint.alphaF() * 256);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba((qRed(p) * tr) >> 8, (qGreen(p) * tg) >> 8, (qBlue(p) * tb) >> 8,
                            (qAlpha(p) * ta) >> 8);
        }
    }
    return img;
}

// The smallest rectangle holding every pixel that is not fully transparent (empty when none).
QRect opaqueBounds(const QImage& img)
{
    if (img.format() != QImage::Format_ARGB32_Premultiplied && img.format() != QImage::Format_ARGB32)
        return img.rect();
    int top = img.height(), bottom = -1, left = img.width(), right = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x])) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Whether the rectangle's edges all land on whole device pixels under t (moved and scaled
// only), where antialiasing covers every pixel wholly or not at all.
bool onWholePixels(const QTransform& t, const QRectF& r)
{
    if (t.type() > QTransform::TxScale)
        return false;
    const QRectF d = t.mapRect(r);
    auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
    return whole(d.left()) && whole(d.top()) && whole(d.right()) && whole(d.bottom());
}

// Fills a rectangle that lands on whole device pixels. Qt hands a fill of more than about a
// hundred pixel rows to its thread pool in pieces; for a narrow one (a frame's side) that
// costs far more than the fill, so it is filled in bands short enough to stay on this thread.
void fillOnWholePixels(QPainter* painter, const QTransform& device, const QRectF& r, const QColor& c)
{
    constexpr int kNarrow = 256, kBand = 64;
    const QRect d = device.mapRect(r).toRect();
    const QPaintDevice* target = painter->device();
    if (d.width() >= kNarrow || d.height() <= kBand || !target || target->devicePixelRatioF() != 1) {
        painter->fillRect(r, c);
        return;
    }
    painter->save();
    painter->resetTransform();
    for (int y = d.top(); y <= d.bottom(); y += kBand)
        painter->fillRect(QRect(d.left(), y, d.width(), std::min(kBand, d.bottom() + 1 - y)), c);
    painter->restore();
}

QRectF around(const QPolygonF& points, qreal pad)
{
    return points.boundingRect().adjusted(-pad, -pad, pad, pad);
}

} // namespace

void allowLargeCachedGlyphs()
{
    // Qt 6.4's raster engine draws nothing for cached glyphs above 64 pixels (a 22-unit text
    // at three pixels a unit vanished), so its default limit stays: larger glyphs are drawn
    // as outlines.
}

// ---- Image ----

Image::Image(Assets& assets, const QString& name, qreal w, qreal h, QGraphicsItem* parent)
    : DisplayObject(parent), assets_(assets), name_(name)
{
    const QSizeF natural = assets_.naturalSize(name);
    size_ = QSizeF(w > 0 ? w : natural.width(), h > 0 ? h : natural.height());
}

void Image::setSize(qreal w, qreal h)
{
    if (QSizeF(w, h) == size_)
        return;
    prepareGeometryChange();
    size_ = QSizeF(w, h);
    // An image resized again and again (a level bar) is stretched from one picture instead
    // of being drawn anew at every size.
    if (resizes_ < kStretchAfterResizes)
        ++resizes_;
    const QImage keep = stretchSource_;
    dropCache();
    stretchSource_ = keep;
    update();
}

void Image::setFillColor(const QColor& tint)
{
    if (tint == tint_)
        return;
    tint_ = tint;
    dropCache();
    update();
}

QRectF Image::boundingRect() const { return {anchorOffset(), size_}; }

// The image at the variant for a display scale, its sheet part cut out, tinted.
QImage Image::sourceImage(qreal scale) const
{
    const int variant = imageVariant(scale);
    const QRectF part = sourceRect();
    QImage src;
    if (part.isEmpty()) {
        src = assets_.image(name_, size_, variant);
    } else {
        const QSizeF natural = assets_.naturalSize(name_);
        const QImage sheet = assets_.image(name_, natural, variant);
        const qreal kx = sheet.width() / natural.width();
        const qreal ky = sheet.height() / natural.height();
        const QRect px = QRectF(part.x() * kx, part.y() * ky, part.width() * kx, part.height() * ky)
                             .toAlignedRect()
                             .intersected(sheet.rect());
        src = sheet.copy(px);
    }
    return tinted(src, tint_);
}

bool Image::paintAtDevicePixels(QPainter* painter)
{
    const QTransform& t = painter->worldTransform();
    const QPaintDevice* device = painter->device();
    if (!device || device->devicePixelRatioF() != 1 || t.type() > QTransform::TxRotate)
        return false;
    // Only quarter turns and mirrors: the drawn image is then the cache's pixels moved, never
    // resampled, so it can be blitted as it is.
    const bool straight = qFuzzyIsNull(t.m12()) && qFuzzyIsNull(t.m21());
    const bool quarter = qFuzzyIsNull(t.m11()) && qFuzzyIsNull(t.m22());
    if (!straight && !quarter)
        return false;
    const QRectF target = t.mapRect(boundingRect());
    const QSize px(qRound(target.width()), qRound(target.height()));
    if (px.isEmpty())
        return false;
    const QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    if (deviceSize_ != px || deviceLinear_ != linear) {
        const qreal sx = std::hypot(t.m11(), t.m12()), sy = std::hypot(t.m21(), t.m22());
        QImage src;
        if (resizes_ >= kStretchAfterResizes) {
            if (stretchSource_.isNull())
                stretchSource_ = sourceImage(std::sqrt(sx * sy));
            src = stretchSource_;
        } else {
            src = sourceImage(std::sqrt(sx * sy));
        }
        if (src.isNull())
            return false;
        // Unturned pixel size, then the quarter turn or mirror, which moves pixels exactly.
        const QSize upright = quarter ? px.transposed() : px;
        if (src.size() != upright)
            src = src.scaled(upright, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QTransform turn(t.m11() > 0 ? 1 : t.m11() < 0 ? -1 : 0, t.m12() > 0 ? 1 : t.m12() < 0 ? -1 : 0,
                              t.m21() > 0 ? 1 : t.m21() < 0 ? -1 : 0, t.m22() > 0 ? 1 : t.m22() < 0 ? -1 : 0, 0, 0);
        QImage turned = turn.isIdentity() ? src : src.transformed(turn, Qt::FastTransformation);
        turned = turned.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Transparent margins cost blending but show nothing: keep the part that shows.
        const QRect ink = opaqueBounds(turned);
        deviceCache_ = ink == turned.rect() ? turned : turned.copy(ink);
        deviceOffset_ = ink.topLeft();
        deviceSize_ = px;
        deviceLinear_ = linear;
        cache_ = {}; // the resampling path builds its own again when it is needed
        cacheScale_ = 0;
    }
    if (deviceCache_.isNull())
        return true; // nothing shows
    painter->save();
    painter->resetTransform();
    // Whole pixels onto whole pixels: smoothing changes nothing, but would keep the engine
    // off its direct blending path.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QPoint(qRound(target.left()), qRound(target.top())) + deviceOffset_, deviceCache_);
    painter->restore();
    return true;
}

namespace {

// A resampled image is drawn a band of rows at a time. The raster engine hands a blend of more
// than 95 spans (a turned image makes a few per row) to its thread pool and waits for it: a
// thread switch each time, costing more than the blend. Clipped to bands the engine computes
// the same pixels, fewer spans at a time.
void drawInBands(QPainter* painter, const QRectF& target, const QImage& image)
{
    const QTransform t = painter->worldTransform();
    const QRect device = t.mapRect(target).toAlignedRect();
    const int band = t.type() >= QTransform::TxRotate ? 16 : 64;
    if (device.height() <= band) {
        painter->drawImage(target, image);
        return;
    }
    for (int y = device.top(); y <= device.bottom(); y += band) {
        painter->save();
        painter->resetTransform();
        painter->setClipRect(QRect(device.left(), y, device.width(), band), Qt::IntersectClip);
        painter->setWorldTransform(t);
        painter->drawImage(target, image);
        painter->restore();
    }
}

} // namespace

void Image::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (size_.isEmpty() || tint_.alpha() == 0)
        return;
    if (paintAtDevicePixels(painter))
        return;
    const int variant = imageVariant(deviceScale(painter));
    if (cacheScale_ != variant) {
        const QImage full = sourceImage(variant).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect ink = opaqueBounds(full);
        cache_ = ink == full.rect() ? full : full.copy(ink);
        // The part of the image the kept pixels cover, as fractions of its size.
        cachePart_ = full.isNull() || ink.isEmpty()
            ? QRectF()
            : QRectF(qreal(ink.x()) / full.width(), qreal(ink.y()) / full.height(), qreal(ink.width()) / full.width(),
                     qreal(ink.height()) / full.height());
        cacheScale_ = variant;
    }
    if (cache_.isNull() || cachePart_.isEmpty())
        return;
    const QRectF b = boundingRect();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF dst(b.x() + cachePart_.x() * b.width(), b.y() + cachePart_.y() * b.height(),
                     cachePart_.width() * b.width(), cachePart_.height() * b.height());
    drawInBands(painter, dst, cache_);
}

// ---- Sprite ----

Sprite::Sprite(Assets& assets, const ImageSheet& sheet, qreal w, qreal h, QGraphicsItem* parent)
    : Image(assets, sheet.name, w > 0 ? w : sheet.frameWidth, h > 0 ? h : sheet.frameHeight, parent),
      sheet_(sheet)
{
    const QSizeF natural = assets_.naturalSize(sheet.name);
    const int fw = std::max(1, sheet.frameWidth), fh = std::max(1, sheet.frameHeight);
    columns_ = std::max(1, int(natural.width() / fw + 1e-6));
    const int rows = std::max(1, int(natural.height() / fh + 1e-6));
    frameCount_ = sheet.frameCount > 0 ? sheet.frameCount : columns_ * rows;
}

void Sprite::setFrame(int frame)
{
    if (frame < 1 || frame > frameCount_ || frame == frame_)
        return;
    frame_ = frame;
    dropCache();
    update();
}

QRectF Sprite::sourceRect() const
{
    const int i = frame_ - 1;
    return QRectF((i % columns_) * sheet_.frameWidth, (i / columns_) * sheet_.frameHeight, sheet_.frameWidth,
                  sheet_.frameHeight);
}

// ---- Text ----

Text::Text(Assets& assets, const QString& text, const QString& font, qreal size, QGraphicsItem* parent)
    : DisplayObject(parent), assets_(assets), text_(text), fontName_(font), size_(size),
      font_(assets.font(font, size))
{
    relayout();
}

void Text::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    relayout();
}

void Text::setFont(const QString& font, qreal size)
{
    if (font == fontName_ && size == size_)
        return;
    fontName_ = font;
    size_ = size;
    font_ = assets_.font(font, size);
    relayout();
}

void Text::setFillColor(const QColor& c)
{
    if (c == color_)
        return;
    color_ = c;
    update();
}

void Text::setAlign(Align a)
{
    if (a == align_)
        return;
    align_ = a;
    update();
}

void Text::setWidth(qreal w)
{
    w = std::max<qreal>(0, w);
    if (w == boxWidth_)
        return;
    boxWidth_ = w;
    relayout();
}

int Text::flags() const
{
    int f = Qt::AlignTop;
    f |= align_ == Align::Left ? Qt::AlignLeft : align_ == Align::Right ? Qt::AlignRight : Qt::AlignHCenter;
    if (boxWidth_ > 0)
        f |= Qt::TextWordWrap;
    return f;
}

void Text::relayout()
{
    prepareGeometryChange();
    layout_.reset();
    layoutTried_ = false;
    const QFontMetricsF fm(font_);
    const qreal wide = boxWidth_ > 0 ? boxWidth_ : 1e6;
    const QRectF r = fm.boundingRect(QRectF(0, 0, wide, 1e6), flags(), text_.isEmpty() ? QStringLiteral(" ") : text_);
    laidOut_ = QSizeF(text_.isEmpty() ? 0 : r.width(), r.height());
    update();
}

qreal Text::width() const { return boxWidth_ > 0 ? boxWidth_ : laidOut_.width(); }
qreal Text::height() const { return laidOut_.height(); }
qreal Text::textWidth() const { return laidOut_.width(); }

QRectF Text::boundingRect() const
{
    // Glyphs may reach a little past the advance box (italics, wide strokes).
    const qreal pad = size_ * 0.25;
    return QRectF(anchorOffset(), QSizeF(width(), height())).adjusted(-pad, -pad, pad, pad);
}

void Text::drawText(QPainter* painter) const
{
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font_);
    painter->setPen(color_);
    const QRectF box(anchorOffset(), QSizeF(width(), height()));
    painter->drawText(box, flags(), text_);
}

// Qt draws glyphs above 64 pixels as outlines on every paint (and its glyph cache cannot
// hold them). A dashboard's big readouts are digits whose value changes on every packet, so
// each character is drawn once into a picture at the device's pixels and the readout is
// composed of those pictures, when the text is one line of such characters and the painter
// only moves, scales, mirrors or turns by quarter turns.
bool Text::paintCachedCharacters(QPainter* painter)
{
    if (boxWidth_ > 0 || text_.size() > 32)
        return false;
    const QTransform& t = painter->worldTransform();
    const QPaintDevice* device = painter->device();
    if (!device || device->devicePixelRatioF() != 1 || t.type() > QTransform::TxRotate)
        return false;
    const bool straight = qFuzzyIsNull(t.m12()) && qFuzzyIsNull(t.m21());
    const bool quarter = qFuzzyIsNull(t.m11()) && qFuzzyIsNull(t.m22());
    if (!straight && !quarter)
        return false;
    const qreal scale = std::sqrt(std::abs(t.determinant()));
    if (font_.pixelSize() * scale <= 64)
        return false; // Qt's own glyph cache does these
    static const QString kCharacters = QStringLiteral("0123456789.:,-+% /");
    for (QChar c : text_)
        if (!kCharacters.contains(c))
            return false;
    const QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0, 0);
    if (linear != charLinear_ || font_ != charFont_ || color_ != charColor_) {
        chars_.clear();
        charLinear_ = linear;
        charFont_ = font_;
        charColor_ = color_;
    }
    const QFontMetricsF fm(font_);
    const QRectF box(anchorOffset(), QSizeF(width(), height()));
    const qreal advance = fm.horizontalAdvance(text_);
    qreal x = align_ == Align::Left ? box.left() : align_ == Align::Right ? box.right() - advance
                                                                          : box.center().x() - advance / 2;
    const qreal baseline = box.top() + fm.ascent();
    const QPainter::RenderHints hints = painter->renderHints();
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false); // whole-pixel blits, as for images
    for (QChar c : text_) {
        auto it = chars_.find(c);
        if (it == chars_.end()) {
            // The character's ink around its pen point, at the device's pixels.
            const QRectF ink = fm.boundingRect(c).adjusted(-2, -2, 2, 2);
            const QRect px = linear.mapRect(ink).toAlignedRect().adjusted(-1, -1, 1, 1);
            QImage img(px.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            p.setRenderHints(hints | QPainter::TextAntialiasing);
            p.setWorldTransform(linear * QTransform::fromTranslate(-px.left(), -px.top()));
            p.setFont(font_);
            p.setPen(color_);
            p.drawText(QPointF(0, 0), QString(c));
            p.end();
            const QRect kept = opaqueBounds(img);
            it = chars_.insert(c, {kept.isEmpty() ? QImage() : img.copy(kept), px.topLeft() + kept.topLeft()});
        }
        if (!it->image.isNull()) {
            const QPointF pen = t.map(QPointF(x, baseline));
            painter->drawImage(QPoint(qRound(pen.x()), qRound(pen.y())) + it->offset, it->image);
        }
        x += fm.horizontalAdvance(c);
    }
    painter->restore();
    return true;
}

// The same line QPainter::drawText lays out for a one-line, unboxed text, shaped once and
// drawn again on every paint. Anything that line breaking, tabs or decorations could change
// goes through drawText.
bool Text::paintCachedLayout(QPainter* painter)
{
    // A painter on an image lays out in the text's own direction; right-to-left text is
    // aligned in ways left to drawText.
    const Qt::LayoutDirection direction = painter->layoutDirection();
    if (boxWidth_ > 0 || direction == Qt::RightToLeft)
        return false;
    if (layoutTried_ && layoutDirection_ != direction) {
        layout_.reset();
        layoutTried_ = false;
    }
    if (!layoutTried_) {
        layoutTried_ = true;
        layoutDirection_ = direction;
        bool plain = !font_.underline() && !font_.strikeOut() && !font_.overline() && !text_.isRightToLeft();
        for (QChar c : text_)
            plain = plain && c.unicode() >= 0x20 && c.unicode() != 0x7f && c.unicode() != 0x9c
                && c != QChar::LineSeparator && c != QChar::ParagraphSeparator;
        if (!plain)
            return false;
        auto layout = std::make_unique<QTextLayout>(text_, font_);
        QTextOption o;
        o.setTextDirection(direction);
        o.setAlignment(Qt::AlignLeft);
        o.setFlags(QTextOption::IncludeTrailingSpaces);
        layout->setTextOption(o);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
        }
        const bool one = line.isValid() && !layout->createLine().isValid();
        layout->endLayout();
        if (one && layout->lineCount() == 1)
            layout_ = std::move(layout);
    }
    if (!layout_)
        return false;
    const QTextLine line = layout_->lineAt(0);
    const QRectF box(anchorOffset(), QSizeF(width(), height()));
    // Where a run of this width starts in the box.
    const auto alignedX = [&](qreal w) {
        return align_ == Align::Right ? box.width() - w : align_ == Align::Center ? (box.width() - w) / 2 : 0;
    };
    const qreal natural = line.naturalTextWidth();
    // drawText would clip to the box here.
    if (!box.contains(QRectF(box.x() + alignedX(natural), box.y(), natural, line.ascent() + line.descent())))
        return false;
    const qreal x = alignedX(line.horizontalAdvance());
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font_);
    painter->setPen(color_);
    line.draw(painter, QPointF(box.x() + x, box.y()));
    return true;
}

void Text::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (text_.isEmpty() || color_.alpha() == 0)
        return;
    if (paintCachedCharacters(painter) || paintCachedLayout(painter))
        return;
    drawText(painter);
}

// ---- Shape ----

void Shape::setFillColor(const QColor& c)
{
    if (c == fill_ && !gradient_)
        return;
    fill_ = c;
    gradient_.reset();
    update();
}

void Shape::setFillGradient(const Gradient& g)
{
    gradient_ = g;
    update();
}

void Shape::setFillTint(const QColor& tint)
{
    if (tint == tint_)
        return;
    tint_ = tint;
    update();
}

void Shape::setStrokeColor(const QColor& c)
{
    if (c == stroke_)
        return;
    stroke_ = c;
    update();
}

void Shape::setStrokeWidth(qreal w)
{
    w = std::max<qreal>(0, w);
    if (w == strokeWidth_)
        return;
    prepareGeometryChange();
    strokeWidth_ = w;
    update();
}

void Shape::geometryChanged()
{
    prepareGeometryChange();
    path_.reset();
    update();
}

QPainterPath Shape::shape() const
{
    if (!path_)
        path_ = outline();
    return *path_;
}

QRectF Shape::boundingRect() const
{
    const qreal pad = strokeWidth_ / 2 + 1;
    return shape().boundingRect().adjusted(-pad, -pad, pad, pad);
}

void Shape::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPainterPath& path = shape();
    painter->setRenderHint(QPainter::Antialiasing);
    const QTransform device = painter->deviceTransform();
    QRectF box;
    if (closed() && !gradient_ && fill_.alpha() > 0 && fillAsRect(box) && onWholePixels(device, box)) {
        fillOnWholePixels(painter, device, box, multiply(fill_, tint_));
    } else if (closed()) {
        if (gradient_) {
            const QRectF b = path.boundingRect();
            QPointF d = gradient_->direction;
            const qreal len = std::hypot(d.x(), d.y());
            d = len > 0 ? d / len : QPointF(0, 1);
            const qreal k = (std::abs(d.x()) * b.width() + std::abs(d.y()) * b.height()) / 2;
            QLinearGradient lg(b.center() - d * k, b.center() + d * k);
            lg.setColorAt(0, multiply(gradient_->from, tint_));
            lg.setColorAt(1, multiply(gradient_->to, tint_));
            painter->fillPath(path, lg);
        } else if (fill_.alpha() > 0) {
            painter->fillPath(path, multiply(fill_, tint_));
        }
    }
    if (strokeWidth_ > 0 && stroke_.alpha() > 0) {
        QRectF pieces[4];
        const int n = strokeAsRects(strokeWidth_, pieces);
        bool aligned = n > 0;
        for (int i = 0; i < n && aligned; ++i)
            aligned = onWholePixels(device, pieces[i]);
        if (aligned) {
            for (int i = 0; i < n; ++i)
                fillOnWholePixels(painter, device, pieces[i], stroke_);
        } else {
            QPen pen(stroke_, strokeWidth_);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(closed() ? Qt::MiterJoin : Qt::RoundJoin);
            painter->strokePath(path, pen);
        }
    }
}

// ---- Rect ----

Rect::Rect(qreal w, qreal h, QGraphicsItem* parent) : Rect(w, h, 0, parent) {}

Rect::Rect(qreal w, qreal h, qreal cornerRadius, QGraphicsItem* parent)
    : Shape(parent), w_(w), h_(h), radius_(cornerRadius)
{
}

void Rect::setSize(qreal w, qreal h)
{
    if (w == w_ && h == h_)
        return;
    w_ = w;
    h_ = h;
    geometryChanged();
}

void Rect::setCornerRadius(qreal r)
{
    if (r == radius_)
        return;
    radius_ = r;
    geometryChanged();
}

QPainterPath Rect::outline() const
{
    QPainterPath p;
    const QRectF r(anchorOffset(), QSizeF(std::max<qreal>(0, w_), std::max<qreal>(0, h_)));
    if (radius_ > 0)
        p.addRoundedRect(r, radius_, radius_);
    else
        p.addRect(r);
    return p;
}

bool Rect::fillAsRect(QRectF& r) const
{
    if (radius_ > 0 || w_ <= 0 || h_ <= 0)
        return false;
    r = QRectF(anchorOffset(), QSizeF(w_, h_));
    return true;
}

int Rect::strokeAsRects(qreal w, QRectF* pieces) const
{
    // A mitred outline: full-width bands along the top and bottom, the sides between them.
    if (radius_ > 0 || w_ <= w || h_ <= w)
        return 0;
    const QRectF r(anchorOffset(), QSizeF(w_, h_));
    const qreal h = w / 2;
    pieces[0] = QRectF(r.left() - h, r.top() - h, r.width() + w, w);
    pieces[1] = QRectF(r.left() - h, r.bottom() - h, r.width() + w, w);
    pieces[2] = QRectF(r.left() - h, r.top() + h, w, r.height() - w);
    pieces[3] = QRectF(r.right() - h, r.top() + h, w, r.height() - w);
    return 4;
}

// ---- Circle ----

Circle::Circle(qreal radius, QGraphicsItem* parent) : Shape(parent), r_(radius) {}

void Circle::setRadius(qreal r)
{
    if (r == r_)
        return;
    r_ = r;
    geometryChanged();
}

QPainterPath Circle::outline() const
{
    QPainterPath p;
    p.addEllipse(QRectF(anchorOffset(), QSizeF(2 * r_, 2 * r_)));
    return p;
}

// ---- Line ----

Line::Line(const QPolygonF& points, QGraphicsItem* parent) : Shape(parent), points_(points)
{
    setStrokeWidth(1);
}

void Line::append(QPointF p)
{
    points_.append(p);
    geometryChanged();
}

void Line::setPoints(const QPolygonF& points)
{
    points_ = points;
    geometryChanged();
}

void Line::setStrokeImage(Assets& assets, const QString& imageName)
{
    assets_ = &assets;
    strokeImage_ = imageName;
    strokeCache_ = {};
    update();
}

QPainterPath Line::outline() const
{
    QPainterPath p;
    if (points_.isEmpty())
        return p;
    p.moveTo(points_.front());
    for (int i = 1; i < points_.size(); ++i)
        p.lineTo(points_[i]);
    return p;
}

QRectF Line::boundingRect() const { return around(points_, strokeWidth() / 2 + 1); }

int Line::strokeAsRects(qreal w, QRectF* pieces) const
{
    // One level or upright segment with flat caps.
    if (points_.size() != 2 || points_[0] == points_[1])
        return 0;
    const QPointF a = points_[0], b = points_[1];
    if (a.y() == b.y())
        pieces[0] = QRectF(std::min(a.x(), b.x()), a.y() - w / 2, std::abs(b.x() - a.x()), w);
    else if (a.x() == b.x())
        pieces[0] = QRectF(a.x() - w / 2, std::min(a.y(), b.y()), w, std::abs(b.y() - a.y()));
    else
        return 0;
    return 1;
}

void Line::paint(QPainter* painter, const QStyleOptionGraphicsItem* o, QWidget* w)
{
    if (strokeImage_.isEmpty() || !assets_) {
        Shape::paint(painter, o, w);
        return;
    }
    if (strokeWidth() <= 0 || strokeColor().alpha() == 0)
        return;
    if (strokeCache_.isNull())
        strokeCache_ = tinted(assets_->image(strokeImage_, assets_->naturalSize(strokeImage_), 2), strokeColor());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = 1; i < points_.size(); ++i) {
        const QPointF a = points_[i - 1], b = points_[i];
        const qreal len = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (len <= 0)
            continue;
        painter->save();
        painter->translate(a);
        painter->rotate(qRadiansToDegrees(std::atan2(b.y() - a.y(), b.x() - a.x())));
        painter->drawImage(QRectF(0, -strokeWidth() / 2, len, strokeWidth()), strokeCache_);
        painter->restore();
    }
}

// ---- Polygon ----

Polygon::Polygon(const QPolygonF& points, QGraphicsItem* parent) : Shape(parent), points_(points) {}

void Polygon::setPoints(const QPolygonF& points)
{
    points_ = points;
    geometryChanged();
}

QPainterPath Polygon::outline() const
{
    QPainterPath p;
    p.addPolygon(points_);
    p.closeSubpath();
    return p;
}

// ---- Arc ----

Arc::Arc(qreal radius, qreal startAngle, qreal spanAngle, QGraphicsItem* parent)
    : Shape(parent), r_(radius), start_(startAngle), span_(spanAngle)
{
    setFillColor(Qt::transparent);
    setStrokeWidth(1);
}

void Arc::setArc(qreal radius, qreal startAngle, qreal spanAngle)
{
    r_ = radius;
    start_ = startAngle;
    span_ = spanAngle;
    geometryChanged();
}

QPainterPath Arc::outline() const
{
    // Qt counts angles counter-clockwise; ours run clockwise like rotation.
    QPainterPath p;
    const QRectF box(-r_, -r_, 2 * r_, 2 * r_);
    p.moveTo(0, 0);
    p.arcTo(box, -start_, -span_);
    p.closeSubpath();
    return p;
}

void Arc::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box(-r_, -r_, 2 * r_, 2 * r_);
    if (fillColor().alpha() > 0) {
        QPainterPath pie = shape();
        painter->fillPath(pie, multiply(fillColor(), fillTint()));
    }
    if (strokeWidth() > 0 && strokeColor().alpha() > 0) {
        QPainterPath arc;
        arc.arcMoveTo(box, -start_);
        arc.arcTo(box, -start_, -span_);
        QPen pen(strokeColor(), strokeWidth());
        pen.setCapStyle(Qt::FlatCap);
        painter->strokePath(arc, pen);
    }
}

// ---- Canvas ----

Canvas::Canvas(qreal w, qreal h, QGraphicsItem* parent)
    : DisplayObject(parent), w_(w), h_(h), scene_(std::make_unique<QGraphicsScene>())
{
    scene_->setItemIndexMethod(QGraphicsScene::NoIndex);
    content_ = new Group();
    scene_->addItem(content_);
}

// The private scene owns the children; freeing it frees them (and fires their destroyed()).
Canvas::~Canvas() { scene_.reset(); }

void Canvas::invalidate()
{
    dirty_ = true;
    update();
}

void Canvas::render()
{
    renderImage();
    update();
}

void Canvas::renderImage()
{
    allowLargeCachedGlyphs();
    const QSize px(std::max(1, qCeil(w_ * renderScale_)), std::max(1, qCeil(h_ * renderScale_)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::TextAntialiasing);
        scene_->render(&p, QRectF(QPointF(0, 0), QSizeF(px)), QRectF(anchorOffset(), QSizeF(w_, h_)),
                       Qt::IgnoreAspectRatio);
    }
    image_ = img;
    dirty_ = false;
}

QRectF Canvas::boundingRect() const { return {anchorOffset(), QSizeF(w_, h_)}; }

void Canvas::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (dirty_) {
        // Render at the scale it is seen at, in half steps, so the cached picture stays sharp.
        renderScale_ = qBound<qreal>(1, std::ceil(deviceScale(painter) * 2) / 2, 4);
        renderImage();
    }
    if (image_.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), image_);
}

} // namespace plat
