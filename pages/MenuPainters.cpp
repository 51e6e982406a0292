/*
 * Draws the start menu's logo, mode buttons, select prompt and help icon as vectors, and hands the
 * four painters to the asset registry. Each painter first calls toNatural and from then on uses
 * fixed coordinates in its own natural size, so one set of numbers serves every output size.
 * Lettering is turned into outlines by textPath, which centres it and limits its width, and is
 * then filled like any other shape.
 */
#include "pages/MenuPainters.h"

#include "platform/Assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

// QColor::fromRgbF takes floats in Qt 6, so the narrowing is done once here and callers can write
// plain doubles.
QColor rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Draw in the picture's natural units whatever size it is asked at.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The axes scale independently: a 500 x 300 picture asked for at 1000 x 300 is stretched to
    // double width, not letterboxed.
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

QFont pictureFont(double pixelSize, bool bold = true, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Qt rejects a pixel size of 0 or less, hence the floor of 1. Fractions are cut, so 12.9 gives
    // 12.
    f.setPixelSize(std::max(1, int(pixelSize)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Text as an outline, centred on `centre` and squeezed to at most maxWidth, so that the
// picture looks the same whatever the face measures.
QPainterPath textPath(const QString& text, const QFont& font, QPointF centre, double maxWidth)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    // Text is only ever narrowed, never widened: an outline 400 wide with a limit of 328 gets
    // 0.82, one 300 wide keeps 1. Empty text has width 0 and also takes the 1, so there is no
    // division by zero.
    const double sx = b.width() > maxWidth ? maxWidth / b.width() : 1;
    QTransform t;
    // The calls apply to the points in reverse order: the outline's centre moves to the origin, is
    // squeezed there, and then moves to the target. Squeezing anywhere else would shift the text
    // sideways.
    t.translate(centre.x(), centre.y());
    t.scale(sx, 1);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(path);
}

void fillText(QPainter& p, const QString& text, const QFont& font, QPointF centre, double maxWidth, const QBrush& brush)
{
    // No pen, because a stroke would thicken the letters beyond the width that textPath allowed.
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawPath(textPath(text, font, centre, maxWidth));
}

// ---- logo ----

void paintLogo(QPainter& p, QSizeF size)
{
    const QSizeF natural(500, 300);
    toNatural(p, size, natural);

    // Speed streaks running into the wordmark from the left.
    for (int i = 0; i < 4; ++i) {
        // From top to bottom the streaks get shorter, thinner and fainter: y 44, 57, 70, 83,
        // widths 5 to 2, end opacity 0.85 to 0.40.
        const double y = 44 + i * 13;
        QLinearGradient g(18, y, 92, y);
        g.setColorAt(0, rgbF(0.92, 0.78, 0.12, 0));
        g.setColorAt(1, rgbF(0.92, 0.78, 0.12, 0.85 - i * 0.15));
        p.setPen(QPen(QBrush(g), 5 - i, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18 + i * 12, y), QPointF(86 - i * 4, y));
    }

    // The wordmark: silver, leaning forward, with a dark edge so it reads on black.
    const QPainterPath word = textPath(QStringLiteral("KESTROVA"), pictureFont(64, true, true), {258, 60}, 328);
    QLinearGradient silver(0, 28, 0, 92);
    silver.setColorAt(0, rgbF(1, 1, 1));
    // The two close stops make a near-hard step from light to dark between y 58.7 and 61.3, around
    // the word's centre at 60, which gives the look of polished metal.
    silver.setColorAt(0.48, rgbF(0.82, 0.84, 0.88));
    silver.setColorAt(0.52, rgbF(0.55, 0.57, 0.62));
    silver.setColorAt(1, rgbF(0.88, 0.9, 0.93));
    p.setPen(QPen(rgbF(0.25, 0.25, 0.28), 2));
    p.setBrush(silver);
    p.drawPath(word);

    // A gold rule under it, fading out at both ends.
    QLinearGradient rule(40, 0, 460, 0);
    rule.setColorAt(0, rgbF(0.92, 0.78, 0.12, 0));
    rule.setColorAt(0.2, rgbF(0.92, 0.78, 0.12, 1));
    rule.setColorAt(0.8, rgbF(0.92, 0.78, 0.12, 1));
    rule.setColorAt(1, rgbF(0.92, 0.78, 0.12, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(rule);
    p.drawRect(QRectF(40, 103, 420, 2.5));

    // The middle band (y 110 to 160) stays empty: the address and device group lines sit there.

    // A rev strip on a shallow arc: green, yellow and red lamps.
    const int lamps = 15;
    for (int i = 0; i < lamps; ++i) {
        // t runs from -1 at the first lamp through 0 at the eighth to 1 at the last, so x goes
        // from 80 to 420 and y rises from 232 at the ends to 206 in the middle.
        const double t = (i - (lamps - 1) / 2.0) / ((lamps - 1) / 2.0);
        const double x = 250 + t * 170;
        const double y = 232 - 26 * (1 - t * t);
        const QColor c = i < 8 ? rgbF(0.15, 0.85, 0.25) : i < 12 ? rgbF(1, 0.82, 0.1) : rgbF(1, 0.18, 0.12);
        // Lamps 0 to 10 are lit: all eight green ones and three of the four yellow. The last
        // yellow and the three reds stay dark.
        const bool lit = i < 11;
        QRadialGradient lampFill(QPointF(x - 2, y - 2), 9);
        lampFill.setColorAt(0, lit ? c.lighter(150) : c.darker(300));
        lampFill.setColorAt(1, lit ? c : c.darker(420));
        if (lit) {
            QRadialGradient glow(QPointF(x, y), 16);
            // Both stops use the lamp's own colour and only the opacity falls, so the halo fades
            // without turning grey. Its radius of 16 ends just short of the neighbouring lamps,
            // which stand about 24 apart.
            QColor g = c;
            g.setAlphaF(0.35f);
            glow.setColorAt(0, g);
            g.setAlphaF(0);
            glow.setColorAt(1, g);
            p.setPen(Qt::NoPen);
            p.setBrush(glow);
            p.drawEllipse(QPointF(x, y), 16, 16);
        }
        p.setPen(QPen(rgbF(0.3, 0.3, 0.32), 1.2));
        p.setBrush(lampFill);
        p.drawEllipse(QPointF(x, y), 7.5, 7.5);
    }

    // A telemetry trace under the strip.
    QPainterPath trace;
    for (int k = 0; k <= 100; ++k) {
        const double x = 70 + k * 3.6;
        // The slow wave decays to about 30 percent of its height by the last point, while the
        // small fast one keeps its 4 units throughout. The x values, 70 to 430, match the ends of
        // the colour gradient below.
        const double y = 262 - 10 * std::sin(k * 0.19) * std::exp(-0.012 * k) - 4 * std::sin(k * 0.71);
        if (k == 0)
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    QLinearGradient traceColour(70, 0, 430, 0);
    traceColour.setColorAt(0, rgbF(0.27, 0.71, 0.04, 0));
    traceColour.setColorAt(0.25, rgbF(0.27, 0.71, 0.04, 0.9));
    traceColour.setColorAt(0.75, rgbF(0.27, 0.71, 0.04, 0.9));
    traceColour.setColorAt(1, rgbF(0.27, 0.71, 0.04, 0));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(traceColour), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(trace);

    QFont small = pictureFont(13);
    // Spacing is set before the outline is made, so it counts towards the 300 units that the line
    // may take.
    small.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    fillText(p, QStringLiteral("TELEMETRY DASHBOARD"), small, {250, 288}, 300, rgbF(0.6, 0.6, 0.63));
}

// ---- mode buttons ----

void drawMonitor(QPainter& p, QPointF c, const QColor& ink)
{
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c.x() - 17, c.y() - 14, 34, 22), 2.5, 2.5);
    p.drawLine(QPointF(c.x(), c.y() + 8), QPointF(c.x(), c.y() + 13));
    p.drawLine(QPointF(c.x() - 9, c.y() + 14), QPointF(c.x() + 9, c.y() + 14));
    // A short trace on the screen.
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{{c.x() - 11, c.y() - 2}, {c.x() - 5, c.y() - 2}, {c.x() - 2, c.y() - 9},
                             {c.x() + 3, c.y() + 3}, {c.x() + 6, c.y() - 4}, {c.x() + 11, c.y() - 4}});
}

void drawGamepad(QPainter& p, QPointF c, const QColor& ink)
{
    // The outline starts at the upper left and runs clockwise, and the left grip repeats the right
    // one's offsets with x negated. Change both sides together to keep the pad symmetrical.
    QPainterPath pad;
    pad.moveTo(c.x() - 12, c.y() - 10);
    pad.lineTo(c.x() + 12, c.y() - 10);
    pad.cubicTo(c.x() + 22, c.y() - 10, c.x() + 24, c.y() + 2, c.x() + 21, c.y() + 11);
    pad.cubicTo(c.x() + 19, c.y() + 16, c.x() + 14, c.y() + 15, c.x() + 11, c.y() + 10);
    pad.lineTo(c.x() + 7, c.y() + 5);
    pad.lineTo(c.x() - 7, c.y() + 5);
    pad.lineTo(c.x() - 11, c.y() + 10);
    pad.cubicTo(c.x() - 14, c.y() + 15, c.x() - 19, c.y() + 16, c.x() - 21, c.y() + 11);
    pad.cubicTo(c.x() - 24, c.y() + 2, c.x() - 22, c.y() - 10, c.x() - 12, c.y() - 10);
    pad.closeSubpath();
    p.setPen(QPen(ink, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(pad);
    // D-pad and two buttons.
    p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - 14, c.y() - 2), QPointF(c.x() - 6, c.y() - 2));
    p.drawLine(QPointF(c.x() - 10, c.y() - 6), QPointF(c.x() - 10, c.y() + 2));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(c.x() + 8, c.y() - 4), 2.2, 2.2);
    p.drawEllipse(QPointF(c.x() + 13, c.y() + 1), 2.2, 2.2);
}

// One 256 x 64 button face at the painter's origin.
void drawModeButton(QPainter& p, bool console, bool selected)
{
    // The inset of 3 leaves room for the outer half of the border, at most 1.5 units, so it
    // doesn't spill into the next frame of the sheet.
    const QRectF r(3, 3, 250, 58);
    QLinearGradient fill(0, r.top(), 0, r.bottom());
    if (selected) {
        fill.setColorAt(0, rgbF(0.13, 0.42, 0.12));
        fill.setColorAt(1, rgbF(0.04, 0.2, 0.05));
    } else {
        fill.setColorAt(0, rgbF(0.17, 0.17, 0.18));
        fill.setColorAt(1, rgbF(0.08, 0.08, 0.09));
    }
    p.setPen(QPen(selected ? rgbF(0.4, 0.95, 0.35) : rgbF(0.35, 0.35, 0.37), selected ? 3 : 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);

    const QColor ink = selected ? QColor(Qt::white) : rgbF(0.6, 0.6, 0.62);
    const QPointF glyph(36, 32);
    if (console)
        drawGamepad(p, glyph, ink);
    else
        drawMonitor(p, glyph, ink);

    const QString title = console ? QStringLiteral("DIRECT MODE") : QStringLiteral("SHARED MEMORY");
    const QString sub = console ? QStringLiteral("PC and console, UDP") : QStringLiteral("PC with the Strellan");
    // Centred on 148 and at most 156 wide, the text stays between x 70 and 226, clear of the glyph
    // on the left and the lamp at 240.
    fillText(p, title, pictureFont(19), {148, 25}, 156, ink);
    fillText(p, sub, pictureFont(12, false), {148, 45}, 156, selected ? rgbF(0.75, 0.95, 0.7) : rgbF(0.45, 0.45, 0.47));

    // The chosen one carries a lit lamp in its corner.
    const QPointF lamp(240, 15);
    p.setPen(QPen(rgbF(0.25, 0.25, 0.25), 1));
    p.setBrush(selected ? rgbF(0.45, 1, 0.35) : rgbF(0.15, 0.15, 0.16));
    p.drawEllipse(lamp, 4, 4);
}

void paintModeButtons(QPainter& p, QSizeF size)
{
    toNatural(p, size, {256, 256});
    // Frames 1 to 4, top to bottom.
    const bool console[4] = {false, false, true, true};
    // Read in pairs with the array above; index 1, for example, is the unselected console flag
    // false with selected true, drawn at y 64. The page picks frames by this order.
    const bool selected[4] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        // Without the restore the offsets would add up, and the fourth frame would land at y 384
        // instead of 192.
        p.save();
        p.translate(0, 64 * i);
        drawModeButton(p, console[i], selected[i]);
        p.restore();
    }
}

void paintSelectPrompt(QPainter& p, QSizeF size)
{
    toNatural(p, size, {512, 64});
    // Arrows up to the two buttons (150 either side of the middle), whose lower edge
    // covers the prompt's top 16 units.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (double x : {106.0, 406.0}) {
        p.drawPolygon(QPolygonF{{x, 19}, {x + 10, 29}, {x + 4, 29}, {x + 4, 37}, {x - 4, 37}, {x - 4, 29}, {x - 10, 29}});
    }
    fillText(p, QStringLiteral("Select the interface you use"), pictureFont(19), {256, 50}, 440, QColor(Qt::white));
}

// ---- corner icons ----

void paintHelp(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    // The gradient's centre lies up and to the left of the disc's centre, so the button looks
    // domed and lit from there.
    QRadialGradient g(QPointF(24, 22), 40);
    g.setColorAt(0, rgbF(0.3, 0.55, 0.85));
    g.setColorAt(1, rgbF(0.08, 0.22, 0.45));
    p.setPen(QPen(rgbF(0.85, 0.88, 0.92), 3));
    p.setBrush(g);
    p.drawEllipse(QPointF(32, 32), 27, 27);
    fillText(p, QStringLiteral("?"), pictureFont(38), {32, 33}, 40, QColor(Qt::white));
}

} // namespace

void registerMenuPainters(plat::Assets& assets)
{
    // Each size repeats the natural size that the painter passes to toNatural, so a change to one
    // needs the other.
    assets.registerPainter(QStringLiteral("mainmenu.png"), {500, 300}, paintLogo);
    assets.registerPainter(QStringLiteral("pc_console.png"), {256, 256}, paintModeButtons);
    assets.registerPainter(QStringLiteral("pc_console_selectprompt.png"), {512, 64}, paintSelectPrompt);
    assets.registerPainter(QStringLiteral("help.png"), {64, 64}, paintHelp);
}
