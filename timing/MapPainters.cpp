/*
 * Draws the map page's pictures with QPainter, so they stay sharp at any size.
 * registerMapPagePainters hands each paint function to the assets under a file name. Each one
 * first calls toNatural and then draws in fixed coordinates of its own. They share no state beyond
 * the painter they are given.
 */
#include "timing/MapPainters.h"

#include "platform/Assets.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// A gray of the given level, 0 black to 1 white, with its opacity.
QColor g(qreal level, qreal a = 1) { return QColor::fromRgbF(float(level), float(level), float(level), float(a)); }

// Painters draw in their natural units whatever size they are asked for.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    // A 24 x 24 picture asked for at 48 x 48 is scaled by 2. The axes scale separately, so another
    // aspect ratio stretches it.
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

void paintMarker(QPainter& p, QSizeF size)
{
    toNatural(p, size, {24, 24});
    // White body so the tint gives the car's colour; the dark rim keeps it apart from the map.
    p.setPen(QPen(g(0.08), 2.5));
    // Radius 10 plus half the 2.5 pen reaches 11.25 from the centre, inside the 12 available.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(12, 12), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(g(1, 0.55));
    p.drawEllipse(QPointF(10, 9.5), 3.5, 3);
}

void paintViewIcons(QPainter& p, QSizeF size)
{
    toNatural(p, size, {192, 64});
    const QPen line(g(0.9), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // One 64-unit frame per view, side by side. The save and restore around each undo its shift;
    // without them the offsets would add up.
    for (int f = 0; f < 3; ++f) {
        p.save();
        p.translate(64 * f, 0);
        p.setPen(QPen(g(0.25), 2));
        p.setBrush(g(0.12, 0.75));
        p.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
        p.setPen(line);
        p.setBrush(Qt::NoBrush);
        if (f == 0) {
            // The whole circuit in its frame.
            QPainterPath track;
            track.moveTo(16, 40);
            track.cubicTo(12, 20, 28, 14, 36, 22);
            track.cubicTo(42, 28, 52, 18, 50, 34);
            // Ends at the starting point (16, 40), so the outline closes.
            track.cubicTo(48, 50, 20, 54, 16, 40);
            p.drawPath(track);
            p.setPen(QPen(g(0.6), 1.5, Qt::DashLine));
            p.drawRect(QRectF(10, 10, 44, 44));
        } else {
            // A crosshair on the player's car; the third also shows the heading.
            p.drawEllipse(QPointF(32, 32), 14, 14);
            p.drawLine(QPointF(32, 10), QPointF(32, 20));
            p.drawLine(QPointF(32, 44), QPointF(32, 54));
            p.drawLine(QPointF(10, 32), QPointF(20, 32));
            p.drawLine(QPointF(44, 32), QPointF(54, 32));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(0, 1, 0));
            p.drawEllipse(QPointF(32, 32), 4.5, 4.5);
            // The triangle points up, its base level with the top of the circle at 32 - 14 = 18.
            if (f == 2) {
                p.setBrush(QColor::fromRgbF(0.99f, 0.9f, 0.4f));
                p.drawPolygon(QPolygonF{QPointF(32, 6), QPointF(25, 18), QPointF(39, 18)});
            }
        }
        p.restore();
    }
}

void paintRowBackground(QPainter& p, QSizeF size)
{
    toNatural(p, size, {128, 32});
    // Fades from left to right, from a lighter, denser gray to a darker, more transparent one.
    QLinearGradient fill(0, 0, 128, 0);
    fill.setColorAt(0, g(0.2, 0.85));
    fill.setColorAt(1, g(0.1, 0.35));
    p.setPen(QPen(g(0.35, 0.8), 1.5));
    p.setBrush(fill);
    // Drawn at three quarters of its height, 20 units apart: the inset keeps rows apart.
    p.drawRoundedRect(QRectF(1, 3, 126, 26), 7, 7);
}

void paintArrows(QPainter& p, QSizeF size)
{
    toNatural(p, size, {40, 20});
    p.setPen(QPen(g(0.1), 1));
    p.setBrush(QColor::fromRgbF(0.2f, 0.9f, 0.25f));
    // Each arrow keeps to its own 20-unit frame: up between x 2 and 18, down between 22 and 38.
    // Crossing x = 20 would show a piece of one arrow in the other frame.
    p.drawPolygon(QPolygonF{QPointF(10, 2), QPointF(18, 17), QPointF(2, 17)});
    p.setBrush(QColor::fromRgbF(0.95f, 0.2f, 0.15f));
    p.drawPolygon(QPolygonF{QPointF(22, 3), QPointF(38, 3), QPointF(30, 18)});
}

void paintNoMap(QPainter& p, QSizeF size)
{
    toNatural(p, size, {480, 320});
    const QRectF panel(2, 2, 476, 316);
    p.setPen(QPen(g(0.3), 2));
    p.setBrush(g(0.09, 0.9));
    p.drawRoundedRect(panel, 18, 18);
    p.setPen(QPen(g(0.2), 1));
    // Grid lines every 40 units, ending short of the panel's border so that they don't cross its
    // rounded edge.
    for (int x = 40; x < 480; x += 40)
        p.drawLine(QPointF(x, 10), QPointF(x, 310));
    for (int y = 40; y < 320; y += 40)
        p.drawLine(QPointF(10, y), QPointF(470, y));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A pixel size follows the painter's scale, so the text grows with the picture.
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(g(0.5));
    p.drawText(QRectF(0, 110, 480, 50), Qt::AlignCenter, QStringLiteral("NO TRACK MAP"));
    font.setBold(false);
    font.setPixelSize(16);
    // Set again because the painter holds its own copy of the font; changing the local one has no
    // effect on it.
    p.setFont(font);
    p.setPen(g(0.42));
    p.drawText(QRectF(0, 160, 480, 40), Qt::AlignCenter, QStringLiteral("cars shown by their world position"));
}

} // namespace

void registerMapPagePainters(plat::Assets& assets)
{
    // The sizes repeat those given to toNatural in each painter; change both together, and keep
    // the sheets' frame layout.
    assets.registerPainter(QStringLiteral("car_marker.png"), {24, 24}, paintMarker);
    assets.registerPainter(QStringLiteral("tracker.png"), {192, 64}, paintViewIcons);
    assets.registerPainter(QStringLiteral("raceposlap.png"), {128, 32}, paintRowBackground);
    assets.registerPainter(QStringLiteral("posupdown.png"), {40, 20}, paintArrows);
    assets.registerPainter(QStringLiteral("no_map.png"), {480, 320}, paintNoMap);
}
