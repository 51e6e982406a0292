/*
 * Paints the dials' pictures with QPainter and registers each painter under its image name.
 * registerDialPainters is the way in; it leaves the two small dials to registerGauge. Apart from
 * the stroke textures, the painters first map fixed natural units to the size they are given, so
 * their coordinates hold at any size. The round pictures have their origin at the centre and are
 * built back to front from shared helpers, because later shapes cover earlier ones.
 */
#include "controls/DialPainters.h"

#include "platform/Assets.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

QPointF polar(double radius, double angle)
{
    // With y growing downwards, angles run clockwise from pointing right: polar(110, 90) is (0,
    // 110), six o'clock.
    const double t = qDegreesToRadians(angle);
    return {radius * std::cos(t), radius * std::sin(t)};
}

QColor greyF(double level, double alpha = 1) { return QColor::fromRgbF(float(level), float(level), float(level), float(alpha)); }

// Puts the origin at the picture's centre, in units of a picture `natural` wide.
void centreOn(QPainter& p, QSizeF s, double natural)
{
    // The scale comes first so that the shift is in natural units. For a 256-wide picture with
    // natural 512, the scale is 0.5 and the origin lands at 256 units, which is pixel 128.
    p.scale(s.width() / natural, s.height() / natural);
    p.translate(natural / 2, natural / 2);
}

void disc(QPainter& p, double r, const QBrush& brush)
{
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(QPointF(0, 0), r, r);
}

void ring(QPainter& p, double outer, double inner, const QBrush& brush)
{
    // Under the odd-even rule the area inside both circles counts as outside, so the hole keeps
    // whatever was painted there before.
    QPainterPath path;
    path.addEllipse(QPointF(0, 0), outer, outer);
    path.addEllipse(QPointF(0, 0), inner, inner);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.fillPath(path, brush);
}

// Polished metal rim from `inner` to `outer`, dark inside.
void bezel(QPainter& p, double outer, double inner)
{
    // The first and last stops have the same grey; otherwise a seam would show where the conical
    // gradient closes, at 30 degrees.
    QConicalGradient chrome(0, 0, 30);
    chrome.setColorAt(0.0, greyF(0.85));
    chrome.setColorAt(0.12, greyF(0.35));
    chrome.setColorAt(0.3, greyF(0.75));
    chrome.setColorAt(0.5, greyF(0.25));
    chrome.setColorAt(0.68, greyF(0.8));
    chrome.setColorAt(0.85, greyF(0.3));
    chrome.setColorAt(1.0, greyF(0.85));
    // The dark disc stays visible only as a half-unit outline outside the chrome. The 1.5-unit
    // dark ring then shades the rim's inner edge, and the last disc fills the opening.
    disc(p, outer, greyF(0.05));
    ring(p, outer - 0.5, inner, chrome);
    ring(p, inner + 1.5, inner, greyF(0.1));
    disc(p, inner, greyF(0.07));
}

// A white face with light shading; the dial's tint colours it.
void faceDisc(QPainter& p, double r)
{
    // The light sits above the centre. The bottom edge is r * 1.3 away from it, exactly the
    // gradient's radius, and gets the darkest grey, 0.86; the top edge is only r * 0.7 away and
    // stays near 0.98.
    QRadialGradient shade(0, -r * 0.3, r * 1.3);
    shade.setColorAt(0, greyF(1));
    shade.setColorAt(0.7, greyF(0.97));
    shade.setColorAt(1, greyF(0.86));
    disc(p, r, shade);
}

QFont numeralFont(int pixels)
{
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setBold(true);
    // Pixel sizes go through the painter's scale, so numerals grow and shrink with the picture.
    f.setPixelSize(pixels);
    return f;
}

void paintTachoCase(QPainter& p, QSizeF s)
{
    centreOn(p, s, 512);
    bezel(p, 256, 240);
}

void paintTachoFace(QPainter& p, QSizeF s)
{
    centreOn(p, s, 512);
    // Two units wider than the 240 opening of the case, so at equal scale and centre the face
    // overlaps the rim and leaves no gap.
    faceDisc(p, 242);
    // Dark track under the white minor ticks and the warning band.
    ring(p, 211, 182, greyF(0.12));
    ring(p, 212, 211, greyF(0.55));
    ring(p, 182, 181, greyF(0.55));
}

// Points straight down from the centre; turns about the centre.
void paintNeedle(QPainter& p, QSizeF s)
{
    centreOn(p, s, 512);
    // The tip is 214 units below the centre, just past the track's outer edge at 211; the tail
    // reaches 40 units to the other side.
    QPolygonF shape;
    shape << QPointF(-8, -40) << QPointF(8, -40) << QPointF(6.5, 0) << QPointF(1.6, 214) << QPointF(-1.6, 214)
          << QPointF(-6.5, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.3f));
    // The shadow is part of the picture, so its offset turns along with the needle.
    p.drawPolygon(shape.translated(3, 5));
    QLinearGradient body(-7, 0, 7, 0);
    body.setColorAt(0, QColor::fromRgbF(0.75f, 0.12f, 0.03f));
    body.setColorAt(0.5, QColor::fromRgbF(1.0f, 0.38f, 0.1f));
    body.setColorAt(1, QColor::fromRgbF(0.75f, 0.12f, 0.03f));
    p.setBrush(body);
    p.setPen(QPen(QColor::fromRgbF(0.45f, 0.05f, 0.0f), 1));
    p.drawPolygon(shape);
    // Painted last so that the hub covers the middle of the blade, where the needle turns.
    QRadialGradient hub(-6, -6, 30);
    hub.setColorAt(0, greyF(0.55));
    hub.setColorAt(1, greyF(0.08));
    p.setPen(QPen(greyF(0.02), 1.5));
    p.setBrush(hub);
    p.drawEllipse(QPointF(0, 0), 24, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(greyF(0.3));
    p.drawEllipse(QPointF(0, 0), 7, 7);
}

void paintGearBox(QPainter& p, QSizeF s)
{
    p.scale(s.width() / 128, s.height() / 128);
    const QRectF outer(8, 8, 112, 112);
    QLinearGradient frame(0, 8, 0, 120);
    frame.setColorAt(0, greyF(0.55));
    frame.setColorAt(1, greyF(0.2));
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawRoundedRect(outer, 16, 16);
    QLinearGradient glass(0, 14, 0, 114);
    glass.setColorAt(0, QColor::fromRgbF(0.12f, 0.04f, 0.04f));
    glass.setColorAt(1, QColor::fromRgbF(0.03f, 0.01f, 0.01f));
    p.setBrush(glass);
    // The inset of 5 is also taken off the corner radius (16 to 11), which keeps the frame equally
    // thick around the corners.
    p.drawRoundedRect(outer.adjusted(5, 5, -5, -5), 11, 11);
}

// 4 x 2 frames of 80 x 80: green, blue, yellow, red; lit in the first row, dark in the second.
void paintLeds(QPainter& p, QSizeF s)
{
    p.scale(s.width() / 320, s.height() / 160);
    const QColor colours[4] = {QColor::fromRgbF(0.2f, 0.95f, 0.3f), QColor::fromRgbF(0.2f, 0.55f, 1.0f),
                               QColor::fromRgbF(1.0f, 0.8f, 0.05f), QColor::fromRgbF(1.0f, 0.12f, 0.08f)};
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 4; ++col) {
            const bool lit = row == 0;
            const QColor c = colours[col];
            p.save();
            // The origin moves to the middle of the frame: dark blue (col 1, row 1) is centred on
            // (120, 120). The save and restore around it keep these shifts from adding up.
            p.translate(col * 80 + 40, row * 80 + 40);
            if (lit) {
                QRadialGradient glow(0, 0, 40);
                glow.setColorAt(0.5, QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), 0.55f));
                // Fully transparent at radius 40, the frame's edge, so the glow does not end in a
                // visible border or reach the neighbouring frames.
                glow.setColorAt(1, QColor::fromRgbF(c.redF(), c.greenF(), c.blueF(), 0));
                disc(p, 40, glow);
            }
            QRadialGradient rim(-8, -8, 40);
            rim.setColorAt(0, greyF(0.6));
            rim.setColorAt(1, greyF(0.12));
            disc(p, 28, rim);
            QRadialGradient lens(-6, -7, 26);
            if (lit) {
                lens.setColorAt(0, QColor::fromRgbF(1, 1, 0.9f));
                lens.setColorAt(0.35, c.lighter(120));
                lens.setColorAt(1, c.darker(150));
            } else {
                lens.setColorAt(0, c.darker(260));
                lens.setColorAt(1, c.darker(600));
            }
            disc(p, 22, lens);
            // The pen is still off from disc(), so the highlight has no outline.
            p.setBrush(QColor::fromRgbF(1, 1, 1, lit ? 0.5f : 0.18f));
            p.drawEllipse(QPointF(-7, -9), 7, 4.5);
            p.restore();
        }
    }
}

// Stroke textures, stretched along a line and its stroke width: the thick one solid with soft
// edges, the thin one a narrower core.
void paintStroke(QPainter& p, QSizeF s, double core)
{
    // The transparent margin on each side, as a share of the height. A core of 0.45 gives 0.275:
    // the stroke fades in from 0.175 to 0.325, is solid to 0.675 and is gone at 0.825. A core of
    // 0.85 gives 0.075, where the fade would start at -0.025; the max and min keep such stops
    // within the 0 to 1 that a gradient accepts.
    const double edge = (1 - core) / 2;
    QLinearGradient g(0, 0, 0, s.height());
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(std::max(0.0, edge - 0.1), QColor(255, 255, 255, 0));
    g.setColorAt(edge + 0.05, QColor(255, 255, 255, 255));
    g.setColorAt(1 - edge - 0.05, QColor(255, 255, 255, 255));
    g.setColorAt(std::min(1.0, 1 - edge + 0.1), QColor(255, 255, 255, 0));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(QPointF(0, 0), s), g);
}

// The small dials' scale: 0 to 600 kPa clockwise from six o'clock over 270 degrees, the
// needle's 0.45 degrees per kPa. Drawn in `ink` for the face and for the light markings.
void paintGaugeScale(QPainter& p, const QColor& ink, bool oil)
{
    for (int k = 0; k <= 24; ++k) {
        // One step is 25 kPa, 25 * 0.45 = 11.25 degrees. Step 4 (100 kPa) stands at 135 degrees
        // and is labelled 1; step 24 (600 kPa) stands at 360, three o'clock, and is labelled 6.
        // Changing the step or the count here puts the scale out of line with the needle.
        const double t = 90 + k * 11.25;
        const bool major = k % 4 == 0;
        const bool half = k % 2 == 0;
        p.setPen(QPen(ink, major ? 3.5 : half ? 2 : 1.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polar(major ? 90 : half ? 98 : 102, t), polar(110, t));
        if (major) {
            p.setFont(numeralFont(17));
            const QPointF at = polar(74, t);
            p.drawText(QRectF(at.x() - 15, at.y() - 11, 30, 22), Qt::AlignCenter, QString::number(k / 4));
        }
    }
    p.setFont(numeralFont(9));
    p.drawText(QRectF(-72, 16, 80, 14), Qt::AlignCenter, QStringLiteral("kPa x100"));
    // Symbol above the hub: an oil can, or a thermometer in water.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (oil) {
        QPainterPath can;
        can.addRoundedRect(QRectF(-16, -50, 24, 14), 2, 2);
        can.moveTo(8, -47);
        can.lineTo(22, -53);
        can.lineTo(23, -50);
        can.lineTo(8, -40);
        can.closeSubpath();
        can.addRect(QRectF(-8, -55, 8, 5));
        p.drawPath(can);
        p.drawEllipse(QPointF(25, -44), 2, 3);
    } else {
        p.drawRoundedRect(QRectF(-2.5, -62, 5, 20), 2.5, 2.5);
        p.drawEllipse(QPointF(0, -40), 5, 5);
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        // Without this the open wave curves would be filled as areas.
        p.setBrush(Qt::NoBrush);
        for (const double y : {-36.0, -30.0}) {
            QPainterPath wave;
            wave.moveTo(-18, y);
            wave.cubicTo(-13, y - 4, -9, y + 4, -4, y);
            wave.moveTo(4, y);
            wave.cubicTo(9, y - 4, 13, y + 4, 18, y);
            p.drawPath(wave);
        }
    }
    // The oil branch leaves the pen off, and text drawn without a pen does not appear.
    p.setPen(ink);
    p.setFont(numeralFont(11));
    p.drawText(QRectF(-40, -30, 80, 14), Qt::AlignCenter, oil ? QStringLiteral("OIL") : QStringLiteral("WATER"));
}

void paintGaugeBody(QPainter& p, QSizeF s)
{
    centreOn(p, s, 256);
    bezel(p, 128, 119);
}

void registerGauge(plat::Assets& assets, const QString& kind)
{
    // Any kind other than "oil" gets the water symbol and caption. The flag is captured by value,
    // so the painters do not depend on this call's locals.
    const bool oil = kind == QLatin1String("oil");
    assets.registerPainter(kind + QStringLiteral("_gauge2.png"), {256, 256}, paintGaugeBody);
    assets.registerPainter(kind + QStringLiteral("_gaugeface.png"), {256, 256}, [oil](QPainter& p, QSizeF s) {
        centreOn(p, s, 256);
        // One unit inside the 119 opening that paintGaugeBody leaves.
        faceDisc(p, 118);
        paintGaugeScale(p, greyF(0.1), oil);
    });
    assets.registerPainter(kind + QStringLiteral("_gaugemarkings.png"), {256, 256}, [oil](QPainter& p, QSizeF s) {
        centreOn(p, s, 256);
        // The same scale routine as for the face, so at equal size and position these white
        // markings fall exactly on the dark ones.
        paintGaugeScale(p, greyF(1), oil);
    });
}

} // namespace

void registerDialPainters(plat::Assets& assets)
{
    // The case, face and needle share one natural size and centre, so they line up when stacked at
    // the same size.
    assets.registerPainter(QStringLiteral("tacho.png"), {512, 512}, paintTachoCase);
    assets.registerPainter(QStringLiteral("tachoface.png"), {512, 512}, paintTachoFace);
    assets.registerPainter(QStringLiteral("tachoneedle.png"), {512, 512}, paintNeedle);
    assets.registerPainter(QStringLiteral("digitalgearbox.png"), {128, 128}, paintGearBox);
    assets.registerPainter(QStringLiteral("leds.png"), {320, 160}, paintLeds);
    // Both stroke textures come from one painter; only the solid share of the height differs.
    assets.registerPainter(QStringLiteral("line4.png"), {16, 4}, [](QPainter& p, QSizeF s) { paintStroke(p, s, 0.85); });
    assets.registerPainter(QStringLiteral("line2.png"), {16, 4}, [](QPainter& p, QSizeF s) { paintStroke(p, s, 0.45); });
    registerGauge(assets, QStringLiteral("oil"));
    registerGauge(assets, QStringLiteral("water"));
}
