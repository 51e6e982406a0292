/*
 * Draws the vehicle page's pictures (car, dials, needle, carbon panels, wheels, pedal and steering
 * parts, lamps) and registers them under their image names. Each painter maps the requested size
 * to fixed natural units, mostly through toNatural, and then layers shapes from back to front, so
 * the order of the drawing calls decides what covers what. The dials and the needle share one
 * convention, clock angles with zero at the lower left, which is what lets a single needle picture
 * serve every dial. Names that other screens also use are registered only when nobody has done so
 * yet.
 */
#include "pages/VehiclePainters.h"

#include "controls/CarStatusPainters.h"
#include "platform/Assets.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>

namespace {

// Grey of the given level and opacity, both from 0 to 1, used for nearly all shading here. The
// casts are there because QColor::fromRgbF takes floats in Qt 6.
QColor g(qreal level, qreal a = 1) { return QColor::fromRgbF(float(level), float(level), float(level), float(a)); }
QColor rgb(qreal r, qreal gr, qreal b, qreal a = 1) { return QColor::fromRgbF(float(r), float(gr), float(b), float(a)); }

// One accent for the car's trim lines, the oil dial and the lap board, so that they stay matched.
const QColor kAmber = rgb(1.0, 0.62, 0.12);

// Draws in the picture's natural units whatever size it is asked at.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The carbon tile is painted through a scaled brush, and smooth filtering keeps its weave from
    // breaking up into jagged steps.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

QFont pictureFont(qreal pixels, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Rounds to whole pixels and never goes below 1, since Qt rejects a pixel size of 0 or less.
    // The size counts in natural units, because the painter is already scaled.
    f.setPixelSize(qMax(1, qRound(pixels)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void centredText(QPainter& p, const QString& text, QPointF centre, const QFont& font, const QColor& colour)
{
    // Font and pen stay set afterwards, so the next outline needs a pen of its own. The box of 120
    // x 60 serves only to centre the text and should stay larger than any label.
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(centre.x() - 60, centre.y() - 30, 120, 60), Qt::AlignCenter, text);
}

// Dial geometry: clock angles in degrees, clockwise from straight up, y running down.
QPointF onDial(QPointF c, qreal clockDeg, qreal r)
{
    // Straight up is angle 0, hence sine for x and minus cosine for y. With r 100, clock 90 gives
    // (100, 0) to the right of the centre, and 225 gives about (-71, 71), the lower left. Angles
    // above 360 simply wrap round.
    const qreal a = qDegreesToRadians(clockDeg);
    return {c.x() + r * std::sin(a), c.y() - r * std::cos(a)};
}

// The needle's rest direction (lower left) plus the page's 0.45 degrees a kPa.
qreal pressureAngle(qreal kPa) { return 225 + 0.45 * kPa; }

// Carbon twill: one 8 x 8 unit tile of four woven cells, as a brush in natural units.
QBrush carbonBrush(qreal shade = 1)
{
    // 32 pixels stand for 8 units, four pixels to a unit, which keeps the weave sharp on dense
    // screens; the brush's scale of 0.25 brings the tile back to 8 units.
    QImage tile(32, 32, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::black);
    QPainter t(&tile);
    const QColor dark = g(0.045 * shade), mid = g(0.11 * shade), light = g(0.19 * shade);
    for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 2; ++cx) {
            const QRectF cell(cx * 16, cy * 16, 16, 16);
            // Neighbouring cells alternate like a chessboard: one is shaded from top to bottom,
            // the next from left to right, so they read as threads crossing over and under. Two
            // cells each way are enough for the tile to repeat without a seam.
            const bool across = (cx + cy) % 2 == 0;
            QLinearGradient grad = across ? QLinearGradient(cell.topLeft(), cell.bottomLeft())
                                          : QLinearGradient(cell.topLeft(), cell.topRight());
            grad.setColorAt(0, dark);
            grad.setColorAt(0.45, light);
            grad.setColorAt(0.6, mid);
            grad.setColorAt(1, dark);
            t.fillRect(cell, grad);
        }
    // Painting has to finish before the image becomes the brush's texture.
    t.end();
    QBrush brush(tile);
    brush.setTransform(QTransform::fromScale(0.25, 0.25));
    return brush;
}

// A panel of carbon with its outer (left) edge straight and its inner (right) edge rounded
// and lit, so that the side turned towards the car catches the light.
void paintCarbonPanel(QPainter& p, QSizeF size, QSizeF natural)
{
    toNatural(p, size, natural);
    // The corner radius stays at 26 whatever the panel's size, so the short and the long panel get
    // the same corners.
    const qreal w = natural.width(), h = natural.height(), r = 26;
    QPainterPath panel;
    panel.moveTo(0, 0);
    panel.lineTo(w - r, 0);
    panel.quadTo(w, 0, w, r);
    panel.lineTo(w, h - r);
    panel.quadTo(w, h, w - r, h);
    panel.lineTo(0, h);
    panel.closeSubpath();
    p.fillPath(panel, carbonBrush());
    // Lacquer: a soft sheen across, darker towards the screen edge.
    QLinearGradient sheen(0, 0, w, 0);
    sheen.setColorAt(0, g(0, 0.35));
    sheen.setColorAt(0.7, g(1, 0.03));
    sheen.setColorAt(0.93, g(1, 0.08));
    sheen.setColorAt(1, g(0, 0.1));
    p.fillPath(panel, sheen);
    QLinearGradient gloss(0, 0, 0, h);
    gloss.setColorAt(0, g(1, 0.07));
    gloss.setColorAt(0.35, g(1, 0));
    gloss.setColorAt(1, g(0, 0.25));
    p.fillPath(panel, gloss);
    // Lit rim along the rounded side.
    QPainterPath rim;
    // The path runs 1.5 units inside the edge, so the 2.5 wide pen, 1.25 to each side, isn't cut
    // off by the picture's border.
    rim.moveTo(w - r - 10, 1.5);
    rim.lineTo(w - r, 1.5);
    rim.quadTo(w - 1.5, 1.5, w - 1.5, r);
    rim.lineTo(w - 1.5, h - r);
    rim.quadTo(w - 1.5, h - 1.5, w - r, h - 1.5);
    rim.lineTo(w - r - 10, h - 1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(g(0.55), 2.5));
    p.drawPath(rim);
    p.setPen(QPen(g(0, 0.9), 1.5));
    // The same path is drawn again 4 units further in as a dark groove beside the lit rim. The
    // shift is not undone, so anything added after this would be drawn 4 units too far left.
    p.translate(-4, 0);
    p.drawPath(rim);
}

// A tyre seen from above: tread blocks across it and the rim's edge on the outer side
// (right when hubRight), so a right-hand wheel is drawn as is and a left-hand one turned.
void drawWheel(QPainter& p, QRectF body, bool hubRight, QColor rubber, QColor tread, QColor rim, QColor edge)
{
    QPainterPath tyre;
    tyre.addRoundedRect(body, body.width() * 0.22, body.width() * 0.22);
    p.fillPath(tyre, rubber);
    p.save();
    // The clip cuts the tread blocks and the rim band to the tyre's rounded corners; the last row
    // of blocks usually runs past the bottom edge.
    p.setClipPath(tyre);
    const qreal rimW = body.width() * 0.27;
    // The tread takes the width that the rim leaves free. For a body 68 wide with its hub on the
    // right, the rim is 18.4 wide and the tread runs from 4 to 47.6, measured from the left edge.
    const qreal treadL = hubRight ? body.left() + 4 : body.left() + rimW + 2;
    const qreal treadR = hubRight ? body.right() - rimW - 2 : body.right() - 4;
    for (int row = 0; body.top() + 4 + row * 10 < body.bottom(); ++row) {
        const qreal y = body.top() + 4 + row * 10;
        const qreal shift = (row % 2) ? 5 : 0;
        // Odd rows start 5 units further in, which staggers the blocks. With the 68 wide body,
        // even rows hold four blocks and odd rows three. The test uses 7 for a block of 8, so a
        // block may pass the limit by up to 1 unit and still miss the rim, which starts 2 units
        // beyond it.
        for (qreal x = treadL + shift; x + 7 < treadR; x += 11)
            p.fillRect(QRectF(x, y, 8, 6), tread);
    }
    const QRectF rimBand(hubRight ? body.right() - rimW : body.left(), body.top() + body.height() * 0.12, rimW,
                         body.height() * 0.76);
    QLinearGradient rg(rimBand.topLeft(), rimBand.topRight());
    rg.setColorAt(0, rim.darker(140));
    rg.setColorAt(0.5, rim);
    rg.setColorAt(1, rim.darker(130));
    p.fillRect(rimBand, rg);
    // The clip must go before the outline is drawn, otherwise the outer half of the stroke would
    // be lost.
    p.restore();
    p.setPen(QPen(edge, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tyre);
}

void metalStroke(QPainter& p, QLineF line, qreal width, qreal level = 0.62)
{
    // Three strokes build a rounded rod: a dark one 2.5 units wider that separates it from
    // whatever lies below, the body, and a thin highlight moved up. For a width of 7 these are
    // 9.5, 7 and 2.1 wide. qMin holds the highlight's grey at 1 or less.
    p.setPen(QPen(g(0.04, 0.9), width + 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(line);
    p.setPen(QPen(g(level), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(line);
    p.setPen(QPen(g(qMin(1.0, level + 0.3), 0.8), width * 0.3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(line.translated(0, -width * 0.18));
}

// Mirrors the points of one side of the car about its centre line.
QPolygonF mirrored(const QPolygonF& right, qreal centreX)
{
    QPolygonF all = right;
    // The mirrored points are added from last to first, so the outline runs down the right side
    // and back up the left without crossing itself. About a centre of 180, x 194 becomes 166.
    for (auto it = right.crbegin(); it != right.crend(); ++it)
        all << QPointF(2 * centreX - it->x(), it->y());
    return all;
}

// The car from above, front up, 360 x 650: wings, tub and sidepods, suspension, engine,
// gearbox, differential, half-shafts and the rear wheels (the front wheels are separate
// pictures placed by the page at (47, 147) and (313, 147)).
void paintDrivetrain(QPainter& p, QSizeF size)
{
    toNatural(p, size, {360, 650});
    const qreal cx = 180;

    // Floor.
    QPainterPath floor;
    floor.addRoundedRect(QRectF(64, 96, 232, 506), 34, 34);
    p.fillPath(floor, g(0.06, 0.92));
    p.setPen(QPen(g(0.24), 1.5));
    p.drawPath(floor);

    // Front suspension and track rods, under the tub.
    for (int side : {-1, 1}) {
        // Multiplying the offsets by side draws both halves with one set of numbers: hub is 75 on
        // the left and 285 on the right. The arms come before the tub so that it hides their inner
        // ends.
        const qreal hub = cx + side * 105, in = cx + side * 28;
        metalStroke(p, QLineF(in, 118, hub, 138), 4);
        metalStroke(p, QLineF(in, 176, hub, 156), 4);
        metalStroke(p, QLineF(in, 160, hub, 164), 3, 0.5);
    }
    // Rear suspension.
    for (int side : {-1, 1}) {
        const qreal hub = cx + side * 95, in = cx + side * 18;
        metalStroke(p, QLineF(in, 486, hub, 500), 4);
        metalStroke(p, QLineF(in, 552, hub, 538), 4);
    }

    // Tub: nose to gearbox, lighter along the spine.
    const QPolygonF tubRight{{cx, 30},    {cx + 14, 40},  {cx + 24, 110}, {cx + 32, 200}, {cx + 46, 250},
                             {cx + 52, 330}, {cx + 44, 420}, {cx + 26, 470}, {cx + 18, 500}};
    // The right half ends at (198, 500) and its mirror image begins at (162, 500), so the tub
    // closes with a flat edge at the back.
    const QPolygonF tub = mirrored(tubRight, cx);
    QLinearGradient tubShade(cx - 52, 0, cx + 52, 0);
    tubShade.setColorAt(0, g(0.08));
    tubShade.setColorAt(0.5, g(0.27));
    tubShade.setColorAt(1, g(0.08));
    p.setPen(QPen(g(0.42), 1.5));
    p.setBrush(tubShade);
    p.drawPolygon(tub);

    // Sidepods with their radiator inlets.
    for (int side : {-1, 1}) {
        QPainterPath pod;
        pod.moveTo(cx + side * 46, 246);
        pod.cubicTo(cx + side * 92, 246, cx + side * 106, 262, cx + side * 106, 300);
        pod.lineTo(cx + side * 100, 410);
        pod.cubicTo(cx + side * 96, 450, cx + side * 70, 476, cx + side * 40, 470);
        pod.closeSubpath();
        QLinearGradient pg(cx + side * 40, 0, cx + side * 110, 0);
        pg.setColorAt(0, g(0.2));
        pg.setColorAt(0.7, g(0.14));
        pg.setColorAt(1, g(0.07));
        p.setPen(QPen(g(0.4), 1.5));
        p.setBrush(pg);
        p.drawPath(pod);
        QPainterPath inlet;
        // A rectangle is given by its left edge, so multiplying by side wouldn't mirror it. The
        // inlets cover x 84 to 128 and 232 to 276, symmetrical about 180.
        inlet.addRoundedRect(QRectF(side < 0 ? cx - 96 : cx + 52, 256, 44, 14), 6, 6);
        p.fillPath(inlet, g(0.02));
        p.setPen(QPen(kAmber, 1.5));
        p.drawLine(QPointF(cx + side * 58, 290), QPointF(cx + side * 96, 300));
    }

    // Cockpit and helmet.
    p.setPen(QPen(g(0.5), 1.5));
    p.setBrush(g(0.03));
    p.drawEllipse(QPointF(cx, 296), 24, 46);
    QRadialGradient helmet(QPointF(cx - 4, 306), 16);
    helmet.setColorAt(0, rgb(1, 0.85, 0.35));
    helmet.setColorAt(1, rgb(0.75, 0.45, 0.05));
    p.setBrush(helmet);
    p.setPen(QPen(g(0.1), 1));
    p.drawEllipse(QPointF(cx, 310), 14, 16);

    // Engine: two banks of cylinders.
    QLinearGradient block(cx - 30, 0, cx + 30, 0);
    block.setColorAt(0, g(0.32));
    block.setColorAt(0.5, g(0.6));
    block.setColorAt(1, g(0.32));
    p.setPen(QPen(g(0.08), 1.5));
    p.setBrush(block);
    p.drawRoundedRect(QRectF(cx - 30, 398, 60, 78), 6, 6);
    p.setBrush(g(0.2));
    // Four rows at y 410 to 464, 18 apart, in two banks 15 units either side of the centre line,
    // all within the block that ends at y 476.
    for (int i = 0; i < 4; ++i)
        for (int side : {-1, 1})
            p.drawEllipse(QPointF(cx + side * 15, 410 + i * 18), 7, 7);

    // Gearbox and differential.
    QLinearGradient box(cx - 16, 0, cx + 16, 0);
    box.setColorAt(0, g(0.38));
    box.setColorAt(0.5, g(0.72));
    box.setColorAt(1, g(0.38));
    p.setBrush(box);
    // Begins 4 units above the end of the engine block, so the two overlap and no gap shows.
    p.drawRoundedRect(QRectF(cx - 16, 472, 32, 104), 8, 8);

    // Half-shafts to the rear wheels, with their joints.
    for (int side : {-1, 1}) {
        // The shafts lie at y 518, the height of the rear wheels' centres (454 + 64) and of the
        // differential. Both of those are drawn later and cover the shaft ends, so this order has
        // to stay.
        metalStroke(p, QLineF(cx + side * 20, 518, cx + side * 95, 518), 7, 0.7);
        p.setPen(QPen(g(0.05), 1));
        p.setBrush(g(0.2));
        p.drawEllipse(QPointF(cx + side * 30, 518), 7, 9);
        p.drawEllipse(QPointF(cx + side * 86, 518), 7, 9);
    }
    QRadialGradient diff(QPointF(cx - 5, 512), 24);
    diff.setColorAt(0, g(0.9));
    diff.setColorAt(1, g(0.4));
    p.setPen(QPen(g(0.1), 1.5));
    p.setBrush(diff);
    p.drawEllipse(QPointF(cx, 518), 20, 20);
    p.setBrush(g(0.25));
    // Six bolts, one every 60 degrees, on a circle of radius 13 inside the housing's 20.
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(onDial({cx, 518}, i * 60, 13), 2, 2);

    // Rear wheels, hubs outboard.
    const QColor rubber = g(0.16), tread = g(0.27), rimC = g(0.74), edge = g(0.42);
    // The wheels are centred 128 units either side of the middle, at x 52 and 308. The flag puts
    // the rim on the outer side: left for this one, right for the next.
    drawWheel(p, QRectF(cx - 128 - 34, 454, 68, 128), false, rubber, tread, rimC, edge);
    drawWheel(p, QRectF(cx + 128 - 34, 454, 68, 128), true, rubber, tread, rimC, edge);

    // Rear wing.
    p.setPen(QPen(g(0.5), 1.5));
    p.setBrush(g(0.16));
    // The support goes first, and the wing plane, which begins at y 600, covers its lower end.
    p.drawRect(QRectF(cx - 4, 572, 8, 32));
    QLinearGradient plane(0, 598, 0, 624);
    plane.setColorAt(0, g(0.34));
    plane.setColorAt(1, g(0.12));
    p.setBrush(plane);
    p.drawRoundedRect(QRectF(58, 600, 244, 22), 5, 5);
    p.drawRoundedRect(QRectF(58, 626, 244, 12), 4, 4);
    p.setBrush(g(0.1));
    p.drawRect(QRectF(50, 590, 9, 54));
    p.drawRect(QRectF(301, 590, 9, 54));
    p.setPen(QPen(kAmber, 2));
    p.drawLine(QPointF(62, 601), QPointF(298, 601));

    // Front wing over the nose tip.
    QPainterPath wing;
    wing.moveTo(14, 42);
    // The curve only bends towards its control point: with ends at y 42 and control at 16, the
    // leading edge reaches y 29 in the middle. That is just above the nose tip at y 30, so the
    // wing covers it.
    wing.quadTo(cx, 16, 346, 42);
    wing.lineTo(346, 58);
    wing.quadTo(cx, 36, 14, 58);
    wing.closeSubpath();
    QLinearGradient wg(0, 20, 0, 58);
    wg.setColorAt(0, g(0.36));
    wg.setColorAt(1, g(0.12));
    p.setPen(QPen(g(0.5), 1.5));
    p.setBrush(wg);
    p.drawPath(wing);
    p.setBrush(g(0.1));
    p.drawRect(QRectF(6, 26, 10, 44));
    p.drawRect(QRectF(344, 26, 10, 44));
    p.setPen(QPen(kAmber, 2));
    QPainterPath lead;
    lead.moveTo(18, 41);
    lead.quadTo(cx, 16, 342, 41);
    p.setBrush(Qt::NoBrush);
    p.drawPath(lead);
}

void paintOrb(QPainter& p, QSizeF size)
{
    toNatural(p, size, {192, 192});
    const QPointF c(96, 96);
    QRadialGradient glow(c, 96);
    glow.setColorAt(0, rgb(0.1, 0.35, 0.8, 0.55));
    glow.setColorAt(0.55, rgb(0.06, 0.22, 0.55, 0.42));
    glow.setColorAt(0.82, rgb(0.04, 0.14, 0.4, 0.22));
    // The glow reaches full transparency exactly at the picture's edge, 96 units out, so no hard
    // border shows on the page.
    glow.setColorAt(1, rgb(0, 0, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, 96, 96);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rgb(0.35, 0.62, 1, 0.4), 2));
    p.drawEllipse(c, 82, 82);
}

// Panel behind the three pedal bars (bars 32 wide, 42 apart, standing on the bottom edge).
void paintPedalPanel(QPainter& p, QSizeF size)
{
    toNatural(p, size, {151, 102});
    QPainterPath panel;
    panel.addRoundedRect(QRectF(1, 1, 149, 100), 6, 6);
    p.fillPath(panel, g(0.04, 0.85));
    p.setPen(QPen(g(0.3), 1.5));
    p.drawPath(panel);
    for (int i = -1; i <= 1; ++i) {
        // The slots are centred at x 33.5, 75.5 and 117.5. At 34 wide they show 1 unit on each
        // side of a 32 wide bar.
        const QRectF slot(75.5 + i * 42 - 17, 0.5, 34, 101);
        p.fillRect(slot.adjusted(0, 3, 0, -1), g(0.1, 0.9));
    }
    p.setPen(QPen(g(0.5, 0.35), 1));
    for (int step = 1; step < 4; ++step) {
        // Counted up from the bottom at 101, the lines sit at y 76, 51 and 26: a quarter, half and
        // three quarters of a height of 100.
        const qreal y = 101 - step * 25;
        p.drawLine(QPointF(5, y), QPointF(146, y));
    }
}

// A plain fill has no proportions to keep, so this painter uses the requested size directly.
void paintWhiteLine(QPainter& p, QSizeF size) { p.fillRect(QRectF(QPointF(0, 0), size), Qt::white); }

void paintSteeringRuler(QPainter& p, QSizeF size)
{
    toNatural(p, size, {350, 8});
    QLinearGradient bar(0, 0, 0, 8);
    bar.setColorAt(0, g(0.42));
    bar.setColorAt(1, g(0.18));
    p.setPen(Qt::NoPen);
    p.setBrush(bar);
    p.drawRoundedRect(QRectF(0, 0, 350, 8), 3, 3);
    for (int i = 0; i <= 20; ++i) {
        // 21 marks from x 2 to 348, 17.3 apart, so mark 10 falls on the middle at 175. The margin
        // of 2 keeps the end marks, up to 1 unit either side, inside the picture.
        const qreal x = 2 + i * 346.0 / 20;
        // Every fifth mark is a long one: both ends, both halfway points and the centre, which is
        // also the only white one.
        const bool major = i % 5 == 0;
        p.fillRect(QRectF(x - (major ? 1 : 0.5), major ? 0 : 3, major ? 2 : 1, major ? 8 : 5),
                   i == 10 ? QColor(Qt::white) : g(major ? 0.85 : 0.6));
    }
}

void paintSteeringArrow(QPainter& p, QSizeF size)
{
    toNatural(p, size, {16, 16});
    const QPolygonF arrow{{8, 1}, {15, 14}, {1, 14}};
    p.setPen(QPen(g(0.05), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(rgb(1, 0.82, 0.1));
    p.drawPolygon(arrow);
}

void paintRedWheel(QPainter& p, QSizeF size)
{
    toNatural(p, size, {60, 124});
    // The fills are slightly transparent, so what lies under the picture still shows through a
    // little.
    drawWheel(p, QRectF(2, 2, 56, 120), true, rgb(0.85, 0.06, 0.05, 0.9), rgb(1, 0.32, 0.26, 0.9),
              rgb(1, 0.55, 0.5), rgb(1, 0.4, 0.35));
}

// White, so that the page's tint gives the colour (red for lock, blue for spin).
void paintRearWheelWhite(QPainter& p, QSizeF size)
{
    toNatural(p, size, {70, 130});
    // The tread is a little darker than the rubber so that its pattern survives tinting, as a tint
    // would give equal whites equal colours. The body has the same 68 x 128 size as the rear
    // wheels in the car picture and can lie right over them.
    drawWheel(p, QRectF(1, 1, 68, 128), true, g(1, 0.88), g(0.78, 0.9), g(1), g(1));
}

// Bezel and dark face of a 208 x 208 dial.
void paintDialBody(QPainter& p, QPointF c)
{
    QConicalGradient bezel(c, 45);
    // The first and last stops are equal, because a conical gradient meets itself there and a
    // difference would show as a seam.
    bezel.setColorAt(0, g(0.85));
    bezel.setColorAt(0.25, g(0.35));
    bezel.setColorAt(0.5, g(0.75));
    bezel.setColorAt(0.75, g(0.3));
    bezel.setColorAt(1, g(0.85));
    p.setPen(QPen(g(0.05), 1.5));
    p.setBrush(bezel);
    p.drawEllipse(c, 102, 102);
    // The light's centre lies 30 units above the dial's, so the face darkens towards the bottom.
    // Its radius of 94 leaves an 8 unit ring of the bezel visible.
    QRadialGradient face(c + QPointF(0, -30), 110);
    face.setColorAt(0, g(0.16));
    face.setColorAt(0.7, g(0.07));
    face.setColorAt(1, g(0.02));
    p.setBrush(face);
    p.drawEllipse(c, 94, 94);
}

void drawArcBand(QPainter& p, QPointF c, qreal r, qreal fromClock, qreal toClock, const QColor& colour, qreal width)
{
    // Qt's arcs start at 3 o'clock and run counter-clockwise in sixteenths of a degree.
    const qreal start = 90 - fromClock, span = -(toClock - fromClock);
    // Flat caps make a band stop exactly at its end angles; round ones would run past the scale by
    // half the pen's width.
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // A scale from clock 225 to 495 starts at -135 degrees with a span of -270, passed as -2160
    // and -4320. The negative span is what makes it run clockwise.
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), qRound(start * 16), qRound(span * 16));
}

void drawTick(QPainter& p, QPointF c, qreal clock, qreal rOut, qreal rIn, const QColor& colour, qreal width)
{
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(onDial(c, clock, rOut), onDial(c, clock, rIn));
}

// Window for the temperature or fuel figure, low in the face where the scales leave room.
void drawReadoutWindow(QPainter& p, QPointF c)
{
    QPainterPath window;
    // The window reaches 34 units to each side, while the lowest numerals are centred about 43
    // out, so the two don't touch.
    window.addRoundedRect(QRectF(c.x() - 34, c.y() + 37, 68, 26), 5, 5);
    p.fillPath(window, g(0, 0.85));
    p.setPen(QPen(g(0.35), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(window);
}

// Pressure dial, 0 to 600 kPa over 270 degrees from the lower left.
void paintPressureDial(QPainter& p, QSizeF size, const QString& title, const QColor& accent, bool lowPressureZone)
{
    toNatural(p, size, {208, 208});
    const QPointF c(104, 104);
    paintDialBody(p, c);
    // 0 kPa lies at 225, 300 at 360 (straight up) and 600 at 495, which is the same as 135, the
    // lower right. The coloured zones go on top of this pale band, and the ticks on top of both.
    drawArcBand(p, c, 84, pressureAngle(0), pressureAngle(600), g(1, 0.12), 10);
    if (lowPressureZone)
        drawArcBand(p, c, 84, pressureAngle(0), pressureAngle(60), rgb(0.95, 0.15, 0.1, 0.9), 10);
    drawArcBand(p, c, 84, pressureAngle(500), pressureAngle(600), accent, 3);
    for (int k = 0; k <= 600; k += 25) {
        // A mark every 25 kPa, or 11.25 degrees: long on the hundreds, medium on the fifties and
        // short in between.
        const bool major = k % 100 == 0, half = k % 50 == 0;
        drawTick(p, c, pressureAngle(k), 90, major ? 74 : half ? 79 : 83, major ? g(0.95) : g(0.7), major ? 3 : 1.5);
    }
    const QFont numerals = pictureFont(15);
    // Integer division gives the numerals 0 to 6, matching the "kPa x100" caption.
    for (int k = 0; k <= 600; k += 100)
        centredText(p, QString::number(k / 100), onDial(c, pressureAngle(k), 61), numerals, g(0.92));
    centredText(p, title, c + QPointF(0, -34), pictureFont(15), accent);
    centredText(p, QStringLiteral("kPa x100"), c + QPointF(0, -18), pictureFont(9, false), g(0.65));
    drawReadoutWindow(p, c);
}

void paintOilGauge(QPainter& p, QSizeF size) { paintPressureDial(p, size, QStringLiteral("OIL"), kAmber, true); }
void paintWaterGauge(QPainter& p, QSizeF size)
{
    paintPressureDial(p, size, QStringLiteral("WATER"), rgb(0.35, 0.75, 1), false);
}

// Fuel: pressure 0 to 300 kPa on the left (lower left to the top), level on the right from
// E (270 degrees of needle, lower right) to F (180 degrees, upper right).
void paintFuelGauge(QPainter& p, QSizeF size)
{
    toNatural(p, size, {208, 208});
    const QPointF c(104, 104);
    paintDialBody(p, c);
    const QColor fuelGreen = rgb(0.35, 0.95, 0.45);
    // Zero is the needle's rest angle of 225 plus a turn of 270, that is 495 or the lower right;
    // full is 405, the upper right, and half is 450, due right. The angle falls as the level
    // rises, so bands are drawn from the higher fraction to the lower to run clockwise.
    const auto levelAngle = [](qreal fraction) { return 225 + 270 - 90 * fraction; };
    // Pressure.
    drawArcBand(p, c, 84, pressureAngle(0), pressureAngle(300), g(1, 0.12), 10);
    // Pressure ends at the top, angle 360, and the level scale begins at 405, so 45 degrees stay
    // free between the two.
    for (int k = 0; k <= 300; k += 25) {
        const bool major = k % 100 == 0, half = k % 50 == 0;
        drawTick(p, c, pressureAngle(k), 90, major ? 74 : half ? 79 : 83, major ? g(0.95) : g(0.7), major ? 3 : 1.5);
    }
    const QFont numerals = pictureFont(15);
    for (int k = 0; k <= 300; k += 100)
        centredText(p, QString::number(k / 100), onDial(c, pressureAngle(k), 61), numerals, g(0.92));
    centredText(p, QStringLiteral("kPa x100"), c + QPointF(-40, -10), pictureFont(9, false), g(0.65));
    // Level.
    drawArcBand(p, c, 84, levelAngle(1), levelAngle(0), rgb(0.35, 0.95, 0.45, 0.16), 10);
    // The red reserve covers the lowest 12 percent, 10.8 degrees back from the empty mark.
    drawArcBand(p, c, 84, levelAngle(0.12), levelAngle(0), rgb(0.95, 0.15, 0.1, 0.9), 10);
    // One tick every eighth of a tank, with the long ones on the quarters.
    for (int i = 0; i <= 8; ++i) {
        const bool major = i % 2 == 0;
        drawTick(p, c, levelAngle(i / 8.0), 90, major ? 74 : 81, major ? g(0.95) : g(0.7), major ? 3 : 1.5);
    }
    centredText(p, QStringLiteral("E"), onDial(c, levelAngle(0), 61), numerals, rgb(1, 0.35, 0.3));
    centredText(p, QStringLiteral("F"), onDial(c, levelAngle(1), 61), numerals, fuelGreen);
    centredText(p, QStringLiteral("\u00BD"), onDial(c, levelAngle(0.5), 62), pictureFont(13), g(0.85));
    centredText(p, QStringLiteral("FUEL"), c + QPointF(0, -34), pictureFont(15), fuelGreen);
    drawReadoutWindow(p, c);
    centredText(p, QStringLiteral("LITRES"), c + QPointF(0, 72), pictureFont(9, false), g(0.65));
}

// Points to the lower left at rotation 0: the dials' zero.
void paintNeedle(QPainter& p, QSizeF size)
{
    toNatural(p, size, {208, 208});
    p.translate(104, 104);
    // The needle is defined pointing straight up and then turned clockwise to 225, the same angle
    // as 0 kPa on the dials. Changing one without the other would make every reading wrong.
    p.rotate(225);
    // The tip lies 82 units from the pivot, within the scale band, and a short tail of 14 reaches
    // behind. The cap is drawn last so that it covers the pivot.
    const QPolygonF needle{{-3.5, 14}, {-1.2, -82}, {1.2, -82}, {3.5, 14}};
    p.setPen(QPen(g(0, 0.6), 1.2));
    p.setBrush(rgb(1, 0.32, 0.1));
    p.drawPolygon(needle);
    p.setPen(QPen(rgb(1, 0.75, 0.55, 0.9), 1));
    p.drawLine(QPointF(0, 8), QPointF(0, -78));
    QRadialGradient cap(QPointF(-2, -2), 11);
    cap.setColorAt(0, g(0.75));
    cap.setColorAt(1, g(0.15));
    p.setPen(QPen(g(0.05), 1));
    p.setBrush(cap);
    p.drawEllipse(QPointF(0, 0), 9, 9);
}

// Lamps: ABS, TCS, ESC, each off then on, 64 x 32 a frame, two frames a row.
void paintLampSheet(QPainter& p, QSizeF size)
{
    toNatural(p, size, {128, 128});
    const struct {
        const char* label;
        QColor lit;
    } lamps[] = {{"ABS", rgb(1, 0.62, 0.1)}, {"TCS", rgb(1, 0.88, 0.15)}, {"ESC", rgb(1, 0.45, 0.1)}};
    const QFont font = pictureFont(15);
    for (int row = 0; row < 3; ++row)
        for (int on = 0; on < 2; ++on) {
            // The column is the state and the row the lamp, so a lit ESC is the frame at (64, 64).
            // The three rows fill 96 of the 128 units in height, and the rest stays empty.
            const QRectF frame(on * 64, row * 32, 64, 32);
            const QRectF lamp = frame.adjusted(4, 4, -4, -4);
            QPainterPath body;
            body.addRoundedRect(lamp, 6, 6);
            if (on) {
                QRadialGradient glow(lamp.center(), 34);
                glow.setColorAt(0, lamps[row].lit.lighter(125));
                glow.setColorAt(1, lamps[row].lit.darker(130));
                p.fillPath(body, glow);
                p.setPen(QPen(lamps[row].lit.lighter(150), 1.5));
            } else {
                p.fillPath(body, g(0.14));
                p.setPen(QPen(g(0.5), 1.5));
            }
            p.setBrush(Qt::NoBrush);
            p.drawPath(body);
            p.setFont(font);
            // Dark letters on a lit lamp and light grey ones on a dark lamp keep the label
            // readable in both states.
            p.setPen(on ? g(0.08) : g(0.7));
            p.drawText(lamp, Qt::AlignCenter, QString::fromLatin1(lamps[row].label));
        }
}

// Board of two windows: laps or time left above, position or session below.
void paintLapBoard(QPainter& p, QSizeF size)
{
    toNatural(p, size, {208, 208});
    QPainterPath board;
    board.addRoundedRect(QRectF(4, 4, 200, 200), 16, 16);
    QLinearGradient fill(0, 4, 0, 204);
    fill.setColorAt(0, g(0.17));
    fill.setColorAt(1, g(0.06));
    p.fillPath(board, fill);
    p.setPen(QPen(g(0.5), 2));
    p.drawPath(board);
    // The windows end at y 102 and begin again at 108, and the amber line below runs through the
    // middle of that gap at 105.
    for (const QRectF& window : {QRectF(14, 16, 180, 86), QRectF(14, 108, 180, 84)}) {
        QPainterPath w;
        w.addRoundedRect(window, 9, 9);
        p.fillPath(w, g(0.015));
        p.setPen(QPen(g(0.3), 1));
        p.drawPath(w);
    }
    p.setPen(QPen(kAmber, 2));
    p.drawLine(QPointF(30, 105), QPointF(178, 105));
}

// Two arrows chasing round a phone turned on its side.
void paintRotate(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    const QPointF c(32, 32);
    QLinearGradient metal(0, 4, 0, 60);
    metal.setColorAt(0, g(0.93));
    metal.setColorAt(1, g(0.58));
    QPen arc(QBrush(metal), 5, Qt::SolidLine, Qt::FlatCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(c.x() - 24, c.y() - 24, 48, 48);
    p.drawArc(ring, 100 * 16, 130 * 16);
    // This arc is the first one turned by half a circle, 280 against 100 degrees, and the two
    // heads are half a circle apart as well, at 320 and 140.
    p.drawArc(ring, 280 * 16, 130 * 16);
    p.setPen(QPen(g(0.2), 1));
    p.setBrush(metal);
    const auto head = [&](qreal clockDeg, qreal dir) {
        // The base of the head spans the ring from radius 17 to 31, and the tip lies on the ring
        // 16 degrees further on; a dir of 1 points it clockwise.
        const QPointF tip = onDial(c, clockDeg + dir * 16, 24);
        const QPointF a = onDial(c, clockDeg, 31), b = onDial(c, clockDeg, 17);
        p.drawPolygon(QPolygonF{a, b, tip});
    };
    head(320, 1);
    head(140, 1);
    QPainterPath phone;
    phone.addRoundedRect(QRectF(c.x() - 13, c.y() - 8, 26, 16), 3, 3);
    p.setPen(QPen(g(0.9), 2));
    p.setBrush(g(0.15));
    p.drawPath(phone);
    p.fillRect(QRectF(c.x() - 8, c.y() - 4.5, 16, 9), rgb(0.35, 0.62, 1));
}

void registerShared(plat::Assets& assets, const QString& name, QSizeF natural, plat::ImagePainter painter)
{
    // Other screens show the same picture; whoever registers it first draws it.
    if (!assets.hasPainter(name))
        assets.registerPainter(name, natural, std::move(painter));
}

} // namespace

void registerVehiclePagePainters(plat::Assets& assets)
{
    // The front wheel and the brake disc are not drawn here. If either name has no painter yet,
    // the car status set is registered first.
    if (!assets.hasPainter(QStringLiteral("front_wheel.png")) || !assets.hasPainter(QStringLiteral("brakedisc.png")))
        registerCarStatusPainters(assets);
    assets.registerPainter(QStringLiteral("drivetrain.png"), {360, 650}, paintDrivetrain);
    assets.registerPainter(QStringLiteral("orb.png"), {192, 192}, paintOrb);
    assets.registerPainter(QStringLiteral("steering_ruler.png"), {350, 8}, paintSteeringRuler);
    assets.registerPainter(QStringLiteral("steering_arrow.png"), {16, 16}, paintSteeringArrow);
    // The lambdas supply the natural size that an ImagePainter has no parameter for; it must match
    // the size registered beside it.
    assets.registerPainter(QStringLiteral("dash_carbon.png"), {230, 500},
                           [](QPainter& p, QSizeF s) { paintCarbonPanel(p, s, {230, 500}); });
    assets.registerPainter(QStringLiteral("wheel_red.png"), {60, 124}, paintRedWheel);
    assets.registerPainter(QStringLiteral("rear_wheel_white.png"), {70, 130}, paintRearWheelWhite);
    assets.registerPainter(QStringLiteral("oil_gauge.png"), {208, 208}, paintOilGauge);
    assets.registerPainter(QStringLiteral("water_gauge.png"), {208, 208}, paintWaterGauge);
    assets.registerPainter(QStringLiteral("fuel_gauge.png"), {208, 208}, paintFuelGauge);
    assets.registerPainter(QStringLiteral("needle.png"), {208, 208}, paintNeedle);
    assets.registerPainter(QStringLiteral("lapboard.png"), {208, 208}, paintLapBoard);
    assets.registerPainter(QStringLiteral("rotate.png"), {64, 64}, paintRotate);
    // From here on, a painter that another screen registered under the same name is kept, so which
    // drawing is used depends on the order of registration.
    registerShared(assets, QStringLiteral("tbc.png"), {151, 102}, paintPedalPanel);
    registerShared(assets, QStringLiteral("whiteline.png"), {32, 1}, paintWhiteLine);
    registerShared(assets, QStringLiteral("dash_carbon_long.png"), {300, 800},
                   [](QPainter& p, QSizeF s) { paintCarbonPanel(p, s, {300, 800}); });
    registerShared(assets, QStringLiteral("abs.png"), {128, 128}, paintLampSheet);
}
