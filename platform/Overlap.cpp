/*
 * Measures texts by painting each one alone into an image and boxing the inked pixels, then
 * compares the boxes. visibleTexts starts collect, which walks the item tree and passes the
 * transform, clip and opacity down; a text found there goes through inkBox and paintAlone and
 * joins the list with its box in stage units. findTextOverlaps turns that list into problem lines
 * by geometry alone. inkRect and inkRows use the same painting but skip the walk, so visibility
 * and clipping play no part in them. Nothing is kept between calls.
 */
#include "platform/Overlap.h"

#include "platform/Display.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace plat {

namespace {

// Below this a faded text no longer reads as there.
constexpr qreal kMinOpacity = 0.05;
// Antialiasing fringe lighter than this is not counted as ink.
constexpr int kInkAlpha = 64;

// The pixels a text paints, with the stage box the image covers; a null image when the text
// has no size, the whole box (and a null image) when it is too big to measure.
QImage paintAlone(Text* text, const QTransform& toStage, qreal ppu, QRectF& outer)
{
    outer = toStage.mapRect(text->boundingRect());
    if (outer.isEmpty() || !std::isfinite(outer.width()) || !std::isfinite(outer.height())) {
        outer = {};
        return {};
    }
    // Rounded up, with one spare pixel for ink at the far edge: 10.1 units at 4 pixels a unit give
    // 41 + 1 = 42 pixels.
    const QSize px(qCeil(outer.width() * ppu) + 1, qCeil(outer.height() * ppu) + 1);
    if (px.width() > 16384 || px.height() > 16384)
        return {};
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Painter transforms apply last to first: a point goes from item to stage, then relative
        // to the corner of outer, then to pixels. Reordering these calls would misplace the text
        // in the image.
        p.scale(ppu, ppu);
        p.translate(-outer.topLeft());
        p.setWorldTransform(toStage, true);
        QStyleOptionGraphicsItem option;
        text->paint(&p, &option, nullptr);
    }
    return img;
}

// The stage box of the pixels a text paints, or a null box when it paints none.
QRectF inkBox(Text* text, const QTransform& toStage, qreal ppu)
{
    QRectF outer;
    const QImage img = paintAlone(text, toStage, ppu, outer);
    // outer is a null box when there was nothing to measure, but the full box when the text was
    // too big, which then counts as inked throughout.
    if (img.isNull())
        return outer;
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) >= kInkAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return {};
    // Both end pixels count: left 3 and right 10 at 4 pixels a unit are 8 pixels, a box 2 units
    // wide that starts 0.75 units into outer.
    return QRectF(outer.left() + left / ppu, outer.top() + top / ppu, (right - left + 1) / ppu,
                  (bottom - top + 1) / ppu);
}

// Whether text drawn with this transform reads more across the stage than down it.
bool upright(const QTransform& t)
{
    // The difference of two mapped points drops the translation. A quarter turn sends (1,0) to
    // (0,1), so 0 against 1 gives false; a tie counts as upright.
    const QPointF along = t.map(QPointF(1, 0)) - t.map(QPointF(0, 0));
    return std::abs(along.x()) >= std::abs(along.y());
}

// toScene maps the item's own scene (a canvas has one of its own) onto the stage.
void collect(QGraphicsItem* item, const QTransform& toScene, const QRectF& clip, qreal opacity, qreal ppu,
             QList<TextBox>& out)
{
    if (!item->isVisible())
        return;
    // Opacity multiplies down the tree: 0.2 inside 0.2 is 0.04, below kMinOpacity, so that whole
    // subtree is left out.
    opacity *= item->opacity();
    if (opacity < kMinOpacity)
        return;
    const QTransform toStage = item->sceneTransform() * toScene;
    QRectF within = clip;
    auto* object = item->toGraphicsObject();
    if (auto* d = qobject_cast<DisplayObject*>(object); d && d->hasMask())
        within &= toStage.mapRect(d->maskBounds());
    if (item->flags() & (QGraphicsItem::ItemClipsToShape | QGraphicsItem::ItemClipsChildrenToShape))
        within &= toStage.mapRect(item->boundingRect());
    if (within.isEmpty())
        return;
    if (auto* text = qobject_cast<Text*>(object)) {
        const QRectF ink = inkBox(text, toStage, ppu) & within;
        if (!ink.isEmpty())
            out.push_back({text->text(), ink, text, upright(toStage)});
    }
    if (auto* canvas = qobject_cast<Canvas*>(object)) {
        // Its children live in the canvas's own scene, in the canvas's coordinates.
        const QRectF shown = within & toStage.mapRect(canvas->boundingRect());
        // The canvas's own stage transform becomes toScene for its content, and what falls outside
        // the canvas is cut.
        if (!shown.isEmpty())
            collect(canvas->content(), toStage, shown, opacity, ppu, out);
    }
    QList<QGraphicsItem*> kids = item->childItems();
    std::stable_sort(kids.begin(), kids.end(),
                     [](const QGraphicsItem* a, const QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    for (QGraphicsItem* child : kids)
        collect(child, toScene, within, opacity, ppu, out);
}

QString describe(const TextBox& t)
{
    QString s = t.text;
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return QStringLiteral("\"%1\" [%2,%3 %4x%5]")
        .arg(s)
        .arg(t.box.x(), 0, 'f', 1)
        .arg(t.box.y(), 0, 'f', 1)
        .arg(t.box.width(), 0, 'f', 1)
        .arg(t.box.height(), 0, 'f', 1);
}

QString describe(const QRectF& r)
{
    return QStringLiteral("[%1,%2 %3x%4]")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

// Negative: the boxes overlap along that axis by that much.
qreal gapX(const QRectF& a, const QRectF& b) { return std::max(a.left(), b.left()) - std::min(a.right(), b.right()); }
qreal gapY(const QRectF& a, const QRectF& b) { return std::max(a.top(), b.top()) - std::min(a.bottom(), b.bottom()); }

// Both axes must be near. With a minimum of 2, a gap of 1.5 is near and 2 is not; with 0 the boxes
// must really overlap, so shared edges pass.
bool near(const QRectF& a, const QRectF& b, qreal minGapX, qreal minGapY)
{
    const qreal gx = gapX(a, b), gy = gapY(a, b);
    return (minGapX > 0 ? gx < minGapX : gx < 0) && (minGapY > 0 ? gy < minGapY : gy < 0);
}
bool near(const QRectF& a, const QRectF& b, qreal minGap) { return near(a, b, minGap, minGap); }

} // namespace

QRectF inkRect(Text* text, qreal pixelsPerUnit)
{
    if (!text || pixelsPerUnit <= 0)
        return {};
    return inkBox(text, QTransform(), pixelsPerUnit);
}

QList<QRectF> inkRows(Text* text, qreal pixelsPerUnit)
{
    QList<QRectF> rows;
    if (!text || pixelsPerUnit <= 0)
        return rows;
    QRectF outer;
    const QImage img = paintAlone(text, QTransform(), pixelsPerUnit, outer);
    if (img.isNull()) {
        if (!outer.isNull())
            rows << outer;
        return rows;
    }
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        int left = -1, right = -1;
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(line[x]) >= kInkAlpha) {
                if (left < 0)
                    left = x;
                right = x;
            }
        // Blank pixel rows add nothing, so the list can have vertical gaps; at 4 pixels a unit a
        // row is 0.25 units high.
        if (left >= 0)
            rows << QRectF(outer.left() + left / pixelsPerUnit, outer.top() + y / pixelsPerUnit,
                           (right - left + 1) / pixelsPerUnit, 1 / pixelsPerUnit);
    }
    return rows;
}

QList<TextBox> visibleTexts(QGraphicsItem* root, qreal pixelsPerUnit)
{
    QList<TextBox> out;
    if (!root || pixelsPerUnit <= 0)
        return out;
    qreal opacity = 1;
    // The walk starts at root, so what its ancestors contribute is gathered here: a hidden one
    // empties the result, a faded one lowers the starting opacity.
    for (QGraphicsItem* p = root->parentItem(); p; p = p->parentItem()) {
        if (!p->isVisible())
            return out;
        opacity *= p->opacity();
    }
    const QRectF everywhere(-1e7, -1e7, 2e7, 2e7);
    collect(root, QTransform(), everywhere, opacity, pixelsPerUnit, out);
    return out;
}

QStringList findTextOverlaps(QGraphicsItem* root, const OverlapOptions& options)
{
    return findTextOverlaps(visibleTexts(root, options.pixelsPerUnit), options);
}

QStringList findTextOverlaps(const QList<TextBox>& texts, const OverlapOptions& o)
{
    QStringList problems;
    const qreal gap = std::max<qreal>(0, o.minGap);
    auto allowed = [&](const Text* a, const Text* b) {
        return std::any_of(o.allowedPairs.begin(), o.allowedPairs.end(), [&](const auto& p) {
            return (p.first == a && p.second == b) || (p.first == b && p.second == a);
        });
    };
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const TextBox& a = texts[i];
        if (!o.stage.isEmpty() && !o.stage.contains(a.box))
            problems << describe(a) + QStringLiteral(" leaves the stage ") + describe(o.stage);
        const qreal edge = std::max<qreal>(0, o.borderGap);
        for (const QRectF& border : o.borders) {
            // With a border from 0 to 100 and an edge of 6, a text passes within 6 to 94 or at
            // least 6 clear of the outline; one from 3 to 20 is neither and is reported.
            const bool inside = border.adjusted(edge, edge, -edge, -edge).contains(a.box);
            const bool outside = !near(a.box, border, edge);
            if (!inside && !outside)
                problems << describe(a) + QStringLiteral(" crosses the border ") + describe(border);
        }
        // Unlike a border, an area has no allowed inside.
        for (const QRectF& area : o.keepOut)
            if (near(a.box, area, edge))
                problems << describe(a) + QStringLiteral(" enters ") + describe(area);
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const TextBox& b = texts[j];
            if (a.item && a.item == b.item)
                continue;
            // Side by side along the reading direction; texts turned apart get it both ways.
            const auto across = [](const TextBox& t) { return t.upright ? t.box.height() : t.box.width(); };
            // Heights 20 and 12 with the factor 0.75 ask for 9 units side by side, while gap still
            // governs the other axis. So upright texts 5 units apart on one line clash, but 5
            // units apart one above the other do not.
            const qreal side = std::max(gap, o.sideGapPerHeight * std::min(across(a), across(b)));
            const bool clash = a.upright != b.upright ? near(a.box, b.box, side, side)
                             : a.upright             ? near(a.box, b.box, side, gap)
                                                     : near(a.box, b.box, gap, side);
            if (clash && !allowed(a.item, b.item))
                problems << describe(a) + QStringLiteral(" and ") + describe(b) +
                                (gapX(a.box, b.box) < 0 && gapY(a.box, b.box) < 0 ? QStringLiteral(" overlap")
                                                                                   : QStringLiteral(" touch"));
        }
    }
    return problems;
}

TextBox findText(const QList<TextBox>& texts, const QString& text)
{
    // The match is exact; when a string is listed twice, the earlier entry wins.
    for (const TextBox& t : texts)
        if (t.text == text)
            return t;
    return {};
}

} // namespace plat
