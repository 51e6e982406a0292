/*
 * Paints widget and dialog pictures with QPainter calls and hands each paint function to the asset
 * registry under an image name, together with its natural size. A painter first calls toNatural,
 * so the coordinates after it are in natural units whatever size was asked for. The helpers for
 * the round button, the panel and the swipe gesture draw in those units too and rely on the scale
 * being set already. Nothing is kept between calls, but pen, brush, font and scale stay changed on
 * the painter that was passed in.
 */
#include "controls/WidgetPainters.h"

#include "platform/Assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Draw in the picture's natural units whatever size it is asked at.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The axes are scaled apart: a 32 x 32 picture asked for at 64 x 48 gets factors 2 and 1.5, so
    // another aspect ratio stretches it. Pen widths and font sizes set later scale along with the
    // shapes.
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

QColor rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

QFont pictureFont(double pixelSize, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Sized in pixels, not points, so that text follows the picture's units and not the screen's
    // DPI. The cast drops any fraction.
    f.setPixelSize(int(pixelSize));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paintArrowDown(QPainter& p, QSizeF size)
{
    toNatural(p, size, {32, 32});
    QPainterPath tri;
    tri.moveTo(8.5, 12);
    tri.lineTo(23.5, 12);
    tri.lineTo(16, 21.5);
    tri.closeSubpath();
    // A pen in the fill colour with round joins softens the corners and makes the triangle one
    // unit larger all round.
    p.setPen(QPen(rgbF(0.85, 0.85, 0.85), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(rgbF(0.85, 0.85, 0.85));
    p.drawPath(tri);
}

void paintAlert(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    QPainterPath tri;
    tri.moveTo(32, 6);
    tri.lineTo(60, 56);
    tri.lineTo(4, 56);
    tri.closeSubpath();
    // Gradient points are in the same natural units as the path: from the tip at y 6 to the base
    // at y 56.
    QLinearGradient g(0, 6, 0, 56);
    g.setColorAt(0, rgbF(1, 0.93, 0.35));
    g.setColorAt(1, rgbF(0.95, 0.72, 0.05));
    p.setPen(QPen(rgbF(0.35, 0.25, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(tri);
    // The exclamation mark: a tapered bar and a dot.
    p.setPen(Qt::NoPen);
    p.setBrush(rgbF(0.12, 0.1, 0.05));
    QPainterPath bar;
    bar.moveTo(28.5, 22);
    bar.lineTo(35.5, 22);
    bar.lineTo(33.6, 41);
    bar.lineTo(30.4, 41);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(32, 48), 3.4, 3.4);
}

// A round button face with a light rim, in the given colour.
void drawRoundButton(QPainter& p, QPointF c, double r, const QColor& base)
{
    // The bright centre sits up and left of the button's middle, so the light seems to come from
    // there. For the tick (centre 48, r 42) it lies at (35.4, 33.3) with radius 54.6. The lower
    // right edge is farther away than that and keeps the darkest colour.
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.35), r * 1.3);
    g.setColorAt(0, base.lighter(140));
    g.setColorAt(1, base.darker(130));
    // The rim is centred on the circle, so half of it lies outside: with r 42 it is 3.36 wide and
    // reaches 43.68 from the middle, still inside the 48 available.
    p.setPen(QPen(rgbF(0.92, 0.92, 0.92), r * 0.08));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

void paintTick(QPainter& p, QSizeF size)
{
    toNatural(p, size, {96, 96});
    drawRoundButton(p, {48, 48}, 42, rgbF(0.15, 0.68, 0.25));
    QPainterPath check;
    check.moveTo(27, 50);
    check.lineTo(42, 64);
    check.lineTo(70, 33);
    // drawRoundButton leaves its gradient brush set; without this reset the open path would be
    // filled as if it were closed.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(check);
}

void paintCross(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    drawRoundButton(p, {32, 32}, 28, rgbF(0.78, 0.16, 0.14));
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 21), QPointF(43, 43));
    p.drawLine(QPointF(43, 21), QPointF(21, 43));
}

// A dark panel standing for a dashboard page.
void drawPanel(QPainter& p, QRectF r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, rgbF(0.14, 0.14, 0.15));
    g.setColorAt(1, rgbF(0.06, 0.06, 0.07));
    // Half of the outline, 0.75, falls outside the rectangle. Callers therefore inset the panel by
    // 1 so that the picture's edge doesn't cut it.
    p.setPen(QPen(rgbF(0.4, 0.4, 0.42), 1.5));
    p.setBrush(g);
    p.drawRoundedRect(r, 8, 8);
}

// A fingertip swiping sideways, with arrows both ways at the picture's ends.
void drawSwipe(QPainter& p, QSizeF natural, QPointF finger)
{
    const QColor yellow = rgbF(0.98, 0.94, 0.2);
    p.setPen(QPen(yellow, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double mid = natural.height() / 2;
    for (double x : {22.0, natural.width() - 22}) {
        // d points from the arrow's tip towards the middle. At x 22 it is 1 and the arms end at
        // 31, so the arrow points left; at x 378 it is -1, the arms end at 369 and it points
        // right.
        const double d = x < natural.width() / 2 ? 1 : -1;
        p.drawPolyline(QPolygonF{QPointF(x + 9 * d, mid - 14), QPointF(x, mid), QPointF(x + 9 * d, mid + 14)});
    }
    // The trail behind the finger, fading out.
    for (int i = 0; i < 3; ++i) {
        QColor c = Qt::white;
        // Each dot is fainter, smaller and farther right: alpha 0.45, 0.33, 0.21 and radius 7,
        // 5.5, 4. With the trail on its right, the finger reads as moving left.
        c.setAlphaF(float(0.45 - i * 0.12));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(finger + QPointF(17 + i * 12, 0), 7 - i * 1.5, 7 - i * 1.5);
    }
    QColor ring = Qt::white;
    ring.setAlphaF(0.5f);
    p.setPen(QPen(ring, 3));
    p.setBrush(rgbF(1, 1, 1, 0.85));
    p.drawEllipse(finger, 13, 13);
}

void paintLiteHudNotice(QPainter& p, QSizeF size)
{
    const QSizeF natural(400, 86);
    toNatural(p, size, natural);
    drawPanel(p, QRectF(1, 1, 398, 84));
    // Shift lights across the top, speed, gear and lap time; the gesture on the right.
    for (int i = 0; i < 10; ++i) {
        // Lights 0 to 3 are green, 4 to 6 amber and 7 to 9 red.
        const QColor c = i < 4 ? rgbF(0.1, 0.9, 0.2) : i < 7 ? rgbF(1, 0.85, 0.1) : rgbF(1, 0.15, 0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(92 + i * 15, 13), 4.5, 4.5);
    }
    p.setFont(pictureFont(40));
    p.setPen(rgbF(0.96, 0.18, 0.16));
    p.drawText(QRectF(130, 20, 60, 56), Qt::AlignCenter, QStringLiteral("4"));
    p.setPen(rgbF(0.85, 0.85, 0.85));
    p.setFont(pictureFont(22));
    p.drawText(QRectF(40, 28, 80, 30), Qt::AlignCenter, QStringLiteral("142"));
    p.setFont(pictureFont(19));
    p.drawText(QRectF(196, 28, 96, 30), Qt::AlignCenter, QStringLiteral("1:32.4"));
    p.setFont(pictureFont(11, false));
    p.setPen(rgbF(0.55, 0.55, 0.58));
    p.drawText(QRectF(40, 56, 80, 16), Qt::AlignCenter, QStringLiteral("km/h"));
    p.drawText(QRectF(196, 56, 96, 16), Qt::AlignCenter, QStringLiteral("last lap"));
    drawSwipe(p, natural, QPointF(318, 50));
}

void paintRacePageNotice(QPainter& p, QSizeF size)
{
    const QSizeF natural(400, 100);
    toNatural(p, size, natural);
    drawPanel(p, QRectF(1, 1, 398, 98));
    // Four tyres, a fuel bar and the cars ahead and behind.
    const QColor tyres[4] = {rgbF(0.1, 0.9, 0.2), rgbF(0.1, 0.9, 0.2), rgbF(0.5, 0.8, 1), rgbF(1, 0.15, 0.1)};
    for (int i = 0; i < 4; ++i) {
        p.setPen(QPen(rgbF(0.3, 0.3, 0.3), 1));
        p.setBrush(tyres[i]);
        // i % 2 picks the column and i / 2 the row: tyre 3 lands at x 76, y 54.
        p.drawRoundedRect(QRectF(48 + (i % 2) * 28, 20 + (i / 2) * 34, 16, 26), 3, 3);
    }
    p.setFont(pictureFont(14));
    p.setPen(rgbF(0.85, 0.85, 0.85));
    p.drawText(QRectF(118, 14, 140, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("P3  Lap 5/12"));
    p.setPen(rgbF(0.2, 0.9, 0.3));
    p.drawText(QRectF(118, 40, 140, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("-1.234  Ahead"));
    p.setPen(rgbF(1, 0.35, 0.3));
    p.drawText(QRectF(118, 64, 140, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("+0.567  Behind"));
    p.setPen(QPen(rgbF(0.8, 0.8, 0.8), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(266, 18, 14, 64));
    p.setPen(Qt::NoPen);
    p.setBrush(rgbF(1, 0.85, 0.1));
    // The fill stays one unit inside the frame and stands on its floor at y 81. It takes 33 of the
    // 62 units inside, a little over half.
    p.drawRect(QRectF(267, 48, 12, 33));
    drawSwipe(p, natural, QPointF(318, 50));
}

} // namespace

// Each size given here repeats the natural size inside the painter, so change both together. The
// cross is looked up when this runs: another painter for that name has to be registered earlier to
// be kept.
void registerWidgetPainters(plat::Assets& assets)
{
    assets.registerPainter(QStringLiteral("arrow_down_32.png"), {32, 32}, paintArrowDown);
    assets.registerPainter(QStringLiteral("alert.png"), {64, 64}, paintAlert);
    assets.registerPainter(QStringLiteral("tick.png"), {96, 96}, paintTick);
    // The car diagrams draw their own cross; the dialogs make do with it when it is there.
    if (!assets.hasPainter(QStringLiteral("cross.png")))
        assets.registerPainter(QStringLiteral("cross.png"), {64, 64}, paintCross);
    assets.registerPainter(QStringLiteral("duk_litehud.png"), {400, 86}, paintLiteHudNotice);
    assets.registerPainter(QStringLiteral("duk_racepage.png"), {400, 100}, paintRacePageNotice);
}
