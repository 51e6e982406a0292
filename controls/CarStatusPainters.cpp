/*
 * Draws the car-status pictures (tyres, wheel, brake disc, shock absorber, cross, bolt badge) with
 * QPainter and registers each under a file name with its natural size. A painter first calls
 * toNatural and from then on uses fixed coordinates in that size, so the numbers below are picture
 * units, not device pixels. Later shapes cover earlier ones, so the order of the drawing calls is
 * part of each picture. The painters share no state beyond the QPainter they are handed.
 */
#include "controls/CarStatusPainters.h"

#include "platform/Assets.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QColor g(qreal level, qreal a = 1) { return QColor::fromRgbF(float(level), float(level), float(level), float(a)); }

// Draws in the picture's natural units whatever size it is asked at.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The two axes scale separately, so a size in other proportions stretches the picture; 128 x
    // 64 for the 256 x 128 sheet halves both.
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

// A tyre seen from above, light so that a tint colours it; the inner shoulder (towards +x)
// is darker, which is why the right-hand tyres are mirrored.
void drawTopTyre(QPainter& p, QRectF body, qreal base)
{
    // Every shade is a fraction of base, so one routine gives the dark and the light tyre with the
    // same contrast: at 0.96 the inner shoulder is about 0.69.
    QPainterPath tyre;
    tyre.addRoundedRect(body, 14, 14);
    p.fillPath(tyre, g(base));
    p.save();
    // Keeps the square-cornered bands and the tread inside the rounded body. The clip is lifted
    // again before the outline, which would otherwise lose the outer half of its width.
    p.setClipPath(tyre);
    p.fillRect(QRectF(body.left(), body.top(), 7, body.height()), g(base * 0.86));
    p.fillRect(QRectF(body.right() - 10, body.top(), 10, body.height()), g(base * 0.72));
    // Tread: two grooves along the tyre, sipes across the blocks between them.
    QPen groove(g(base * 0.6), 4);
    groove.setCapStyle(Qt::FlatCap);
    p.setPen(groove);
    const qreal g1 = body.left() + body.width() * 0.34, g2 = body.left() + body.width() * 0.62;
    p.drawLine(QPointF(g1, body.top()), QPointF(g1, body.bottom()));
    p.drawLine(QPointF(g2, body.top()), QPointF(g2, body.bottom()));
    QPen sipe(g(base * 0.7), 2);
    p.setPen(sipe);
    // For a body from 5 to 123 this gives nine rows, y = 13 to 109. The gaps of 2 beside g1 and g2
    // are half the groove's width, so the sipes start at its edges.
    for (qreal y = body.top() + 8; y < body.bottom() - 4; y += 12) {
        p.drawLine(QPointF(body.left() + 7, y), QPointF(g1 - 2, y + 4));
        p.drawLine(QPointF(g1 + 2, y + 4), QPointF(g2 - 2, y));
        p.drawLine(QPointF(g2 + 2, y), QPointF(body.right() - 10, y + 4));
    }
    p.restore();
    p.setPen(QPen(g(base * 0.5), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tyre);
}

void paintTyreSheet(QPainter& p, QSizeF size)
{
    toNatural(p, size, {256, 128});
    // Frame 1: a dark tyre; frame 2 (the one the diagram shows): a light one for tinting.
    drawTopTyre(p, QRectF(35, 5, 58, 118), 0.35);
    // The second frame begins at x = 128. The body is centred in its frame (35 + 58 / 2 = 64), so
    // mirroring a frame leaves the tyre in place.
    drawTopTyre(p, QRectF(128 + 35, 5, 58, 118), 0.96);
}

void paintTyreMask(QPainter& p, QSizeF size)
{
    toNatural(p, size, {128, 128});
    // Opaque white over the whole picture, the size of one frame of the tyre sheet; it carries no
    // tyre shape of its own.
    p.fillRect(QRectF(0, 0, 128, 128), Qt::white);
}

void paintFrontWheel(QPainter& p, QSizeF size)
{
    toNatural(p, size, {60, 124});
    QPainterPath tyre;
    tyre.addRoundedRect(QRectF(2, 2, 56, 120), 12, 12);
    p.fillPath(tyre, g(0.16));
    p.save();
    p.setClipPath(tyre);
    // Tread blocks, staggered.
    for (int row = 0; row * 10 < 124; ++row) {
        const qreal y = 5 + row * 10;
        const qreal shift = (row % 2) ? 5 : 0;
        // Even rows start blocks at 6, 17, 28 and 39, odd ones at 11, 22 and 33. The block at 39
        // reaches 47, and the rim, painted afterwards from 42, covers its end.
        for (qreal x = 6 + shift; x < 40; x += 11)
            p.fillRect(QRectF(x, y, 8, 6), g(0.27));
    }
    // The rim's edge on the inner side, with the hub.
    QLinearGradient rim(QPointF(42, 0), QPointF(58, 0));
    rim.setColorAt(0, g(0.45));
    rim.setColorAt(0.5, g(0.78));
    rim.setColorAt(1, g(0.5));
    p.fillRect(QRectF(42, 14, 16, 96), rim);
    p.restore();
    p.setPen(QPen(g(0.42), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tyre);
    p.setPen(Qt::NoPen);
    p.setBrush(g(0.62));
    // Drawn after the clip is lifted because the hub reaches x = 59, one unit past the tyre's
    // edge.
    p.drawRoundedRect(QRectF(50, 48, 9, 28), 3, 3);
}

void paintBrakeDisc(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    // Left of the middle to make room for the caliper: the disc spans x = 3 to 57, the caliper 47
    // to 60.
    const QPointF c(30, 32);
    QRadialGradient face(c, 28);
    face.setColorAt(0, g(0.98));
    face.setColorAt(0.8, g(0.88));
    face.setColorAt(1, g(0.7));
    p.setPen(QPen(g(0.5), 1.5));
    p.setBrush(face);
    p.drawEllipse(c, 27, 27);
    // Drilled holes in two staggered rings.
    p.setPen(Qt::NoPen);
    p.setBrush(g(0.45));
    for (int i = 0; i < 12; ++i) {
        const qreal a = qDegreesToRadians(i * 30.0);
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 21, 1.8, 1.8);
        // Half of the 30 degree step, which puts each inner hole between two outer ones.
        const qreal b = a + qDegreesToRadians(15.0);
        p.drawEllipse(c + QPointF(std::cos(b), std::sin(b)) * 16, 1.6, 1.6);
    }
    // Hat and bolts.
    p.setPen(QPen(g(0.5), 1));
    p.setBrush(g(0.76));
    p.drawEllipse(c, 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(g(0.4));
    for (int i = 0; i < 5; ++i) {
        // y grows downwards, so -90 degrees puts the first bolt at the top.
        const qreal a = qDegreesToRadians(i * 72.0 - 90);
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 6, 1.5, 1.5);
    }
    // Caliper over the outer edge on the +x side.
    QPainterPath caliper;
    caliper.addRoundedRect(QRectF(47, 17, 13, 30), 5, 5);
    p.setPen(QPen(g(0.3), 1.5));
    p.setBrush(g(0.62));
    // Comes last so that it hides the disc's edge and the outer hole at angle 0, centred on x =
    // 51.
    p.drawPath(caliper);
    p.setPen(QPen(g(0.85), 1.5));
    p.drawLine(QPointF(53.5, 22), QPointF(53.5, 42));
}

void paintShockAbsorber(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    const QColor metal = g(0.78), dark = g(0.35);
    // Eyes at both ends.
    p.setPen(QPen(dark, 1.5));
    p.setBrush(metal);
    p.drawEllipse(QPointF(30, 6), 4.5, 4.5);
    p.drawEllipse(QPointF(30, 58), 4.5, 4.5);
    p.setBrush(g(0.2));
    p.drawEllipse(QPointF(30, 6), 1.8, 1.8);
    p.drawEllipse(QPointF(30, 58), 1.8, 1.8);
    // Damper body and rod.
    p.setBrush(metal);
    p.drawRect(QRectF(27.5, 10, 5, 10));
    // The gradient lies in picture coordinates, x = 24 to 36. The reservoir uses the same brush
    // from x = 40, past the last stop, and so comes out in a flat 0.45 grey.
    QLinearGradient body(QPointF(24, 0), QPointF(36, 0));
    body.setColorAt(0, g(0.5));
    body.setColorAt(0.45, g(0.92));
    body.setColorAt(1, g(0.45));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(24, 20, 12, 34), 2, 2);
    // Remote reservoir on the +x side.
    p.drawRoundedRect(QRectF(40, 26, 7, 20), 3, 3);
    p.drawLine(QPointF(36, 44), QPointF(40, 42));
    // Spring seats and the coil between them.
    p.setBrush(g(0.55));
    p.drawRect(QRectF(17, 14, 26, 3));
    p.drawRect(QRectF(17, 49, 26, 3));
    QPen coil(QColor::fromRgbF(0.96f, 0.72f, 0.18f), 3);
    coil.setCapStyle(Qt::RoundCap);
    p.setPen(coil);
    const int turns = 6;
    for (int i = 0; i < turns; ++i) {
        // The 32 units between the seats (y = 17 to 49) are shared by the turns, about 5.33 each;
        // the first strand runs from y = 18 to 21.33. The strands go on last, in front of the
        // damper.
        const qreal y0 = 17 + i * 32.0 / turns;
        p.drawLine(QPointF(19, y0 + 1), QPointF(41, y0 + 32.0 / turns - 1));
    }
}

void paintCross(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    QPainterPath x;
    x.moveTo(12, 12);
    x.lineTo(52, 52);
    x.moveTo(52, 12);
    x.lineTo(12, 52);
    QPen outline(QColor::fromRgbF(0.25f, 0, 0), 13);
    outline.setCapStyle(Qt::RoundCap);
    // Both bars are one path, and the whole outline goes down before the red. Stroked bar by bar,
    // the second bar's dark edge would cut across the first. The widths 13 and 9 leave a border of
    // 2 on each side.
    p.strokePath(x, outline);
    QPen stroke(QColor::fromRgbF(0.92f, 0.12f, 0.12f), 9);
    stroke.setCapStyle(Qt::RoundCap);
    p.strokePath(x, stroke);
}

void paintKers(QPainter& p, QSizeF size)
{
    toNatural(p, size, {32, 32});
    const QColor glow = QColor::fromRgbF(0.35f, 0.85f, 1.0f);
    p.setPen(QPen(glow, 2));
    p.setBrush(QColor::fromRgbF(0.05f, 0.15f, 0.22f));
    // With half the pen's width the ring reaches 15.5 of the 16 units to the edge, so it is not
    // cut off.
    p.drawEllipse(QPointF(16, 16), 14.5, 14.5);
    QPolygonF bolt{{18.5, 4}, {8, 18}, {15, 18}, {12.5, 28}, {24, 13}, {17, 13}, {20.5, 4}};
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(glow);
    p.drawPolygon(bolt);
}

} // namespace

void registerCarStatusPainters(plat::Assets& assets)
{
    // Each size here repeats the one its painter hands to toNatural; change the two together.
    assets.registerPainter(QStringLiteral("tyre.png"), {256, 128}, paintTyreSheet);
    assets.registerPainter(QStringLiteral("tyremask.png"), {128, 128}, paintTyreMask);
    assets.registerPainter(QStringLiteral("front_wheel.png"), {60, 124}, paintFrontWheel);
    assets.registerPainter(QStringLiteral("brakedisc.png"), {64, 64}, paintBrakeDisc);
    assets.registerPainter(QStringLiteral("shockabsorber.png"), {64, 64}, paintShockAbsorber);
    // The text-entry dialog shows the same cross; whoever registers it first draws it.
    if (!assets.hasPainter(QStringLiteral("cross.png")))
        assets.registerPainter(QStringLiteral("cross.png"), {64, 64}, paintCross);
    assets.registerPainter(QStringLiteral("kers.png"), {32, 32}, paintKers);
}
