#include "pages/DashboardPainters.h"

#include "platform/Assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {

QColor rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}
QColor grey(double level, double a = 1) { return rgbF(level, level, level, a); }

// Draw in the picture's natural units whatever size it is asked at.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

QFont pictureFont(double pixelSize, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(std::max(1, int(pixelSize)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Text as an outline centred on `centre`, squeezed to at most maxWidth, so the picture looks
// the same whatever the face measures.
void fillText(QPainter& p, const QString& text, const QFont& font, QPointF centre, double maxWidth, const QColor& c)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    const double sx = b.width() > maxWidth ? maxWidth / b.width() : 1;
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(sx, 1);
    t.translate(-b.center().x(), -b.center().y());
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(t.map(path));
}

// Carbon twill: one 8 x 8 unit tile of four woven cells, as a brush in natural units.
QBrush carbonBrush()
{
    QImage tile(32, 32, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::black);
    QPainter t(&tile);
    for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 2; ++cx) {
            const QRectF cell(cx * 16, cy * 16, 16, 16);
            const bool across = (cx + cy) % 2 == 0;
            QLinearGradient grad = across ? QLinearGradient(cell.topLeft(), cell.bottomLeft())
                                          : QLinearGradient(cell.topLeft(), cell.topRight());
            grad.setColorAt(0, grey(0.045));
            grad.setColorAt(0.45, grey(0.19));
            grad.setColorAt(0.6, grey(0.11));
            grad.setColorAt(1, grey(0.045));
            t.fillRect(cell, grad);
        }
    t.end();
    QBrush brush(tile);
    brush.setTransform(QTransform::fromScale(0.25, 0.25));
    return brush;
}

// ---- options cog ----

void paintCog(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    const QPointF c(32, 32);
    const int teeth = 8;
    QPainterPath gear;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: two points on the outer radius, two on the root radius.
        const double a = qDegreesToRadians(i * 360.0 / (teeth * 4) - 90 + 360.0 / (teeth * 8));
        const double r = (i % 4 == 0 || i % 4 == 1) ? 28 : 21;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 9, 9);
    gear.setFillRule(Qt::OddEvenFill);
    QLinearGradient metal(0, 4, 0, 60);
    metal.setColorAt(0, rgbF(0.92, 0.92, 0.94));
    metal.setColorAt(1, rgbF(0.55, 0.56, 0.6));
    p.setPen(QPen(rgbF(0.2, 0.2, 0.22), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(metal);
    p.drawPath(gear);
}

// ---- shift lights ----

// One LED lens in a 64 x 64 cell: a dark bezel, the lens dim or lit with a glow.
void drawLed(QPainter& p, QPointF c, const QColor& colour, bool lit)
{
    p.setPen(Qt::NoPen);
    QRadialGradient bezel(c, 30);
    bezel.setColorAt(0.7, grey(0.22));
    bezel.setColorAt(0.9, grey(0.08));
    bezel.setColorAt(1, grey(0, 0));
    p.setBrush(bezel);
    p.drawEllipse(c, 30, 30);
    if (lit) {
        QRadialGradient glow(c, 32);
        glow.setColorAt(0.5, QColor(colour.red(), colour.green(), colour.blue(), 150));
        glow.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
        p.setBrush(glow);
        p.drawEllipse(c, 32, 32);
    }
    QRadialGradient lens(c + QPointF(-6, -7), 26);
    if (lit) {
        lens.setColorAt(0, Qt::white);
        lens.setColorAt(0.3, colour.lighter(130));
        lens.setColorAt(1, colour);
    } else {
        lens.setColorAt(0, colour.darker(260));
        lens.setColorAt(1, colour.darker(600));
    }
    p.setBrush(lens);
    p.drawEllipse(c, 21, 21);
    // Highlight on the glass.
    p.setBrush(grey(1, lit ? 0.55 : 0.18));
    p.drawEllipse(QRectF(c.x() - 13, c.y() - 16, 12, 8));
}

void paintShiftLights(QPainter& p, QSizeF size)
{
    toNatural(p, size, {192, 128});
    const QColor colours[] = {rgbF(0.1, 0.95, 0.2), rgbF(1, 0.85, 0.05), rgbF(1, 0.12, 0.1)};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            drawLed(p, QPointF(32 + 64 * col, 32 + 64 * row), colours[col], row == 1);
}

// ---- flags ----

// A flag cloth waving from a pole at the cell's left, clipped to the cloth's outline.
QPainterPath clothPath(QRectF cell)
{
    const double left = cell.left() + 20, right = cell.right() - 8, top = cell.top() + 22, h = 70;
    QPainterPath cloth;
    cloth.moveTo(left, top);
    cloth.cubicTo(left + 35, top - 10, right - 40, top + 12, right, top);
    cloth.lineTo(right, top + h);
    cloth.cubicTo(right - 40, top + h + 12, left + 35, top + h - 10, left, top + h);
    cloth.closeSubpath();
    return cloth;
}

void drawFlag(QPainter& p, QRectF cell, int frame)
{
    const QPainterPath cloth = clothPath(cell);
    const QRectF b = cloth.boundingRect();
    p.save();
    p.setClipPath(cloth);
    switch (frame) {
    case 1: p.fillRect(b, rgbF(0.05, 0.7, 0.2)); break;
    case 2:
        p.fillRect(b, rgbF(0.1, 0.35, 0.95));
        p.fillRect(QRectF(b.left(), b.center().y() - 6, b.width(), 12), rgbF(1, 0.85, 0.1)); // stripe
        break;
    case 3: p.fillRect(b, rgbF(0.97, 0.97, 0.97)); break;
    case 4: p.fillRect(b, rgbF(1, 0.85, 0.05)); break;
    case 5: {
        p.fillRect(b, rgbF(1, 0.85, 0.05));
        p.setPen(QPen(rgbF(0.25, 0.2, 0), 3));
        p.drawLine(QPointF(b.center().x(), b.top()), QPointF(b.center().x(), b.bottom()));
        break;
    }
    case 6: p.fillRect(b, rgbF(0.03, 0.03, 0.03)); break;
    case 7: {
        const double sq = 14;
        for (int r = 0; r * sq < b.height() + sq; ++r)
            for (int c = 0; c * sq < b.width() + sq; ++c)
                p.fillRect(QRectF(b.left() + c * sq, b.top() - 6 + r * sq, sq, sq),
                           (r + c) % 2 ? grey(0.03) : grey(0.97));
        break;
    }
    default: break;
    }
    // Folds: light and shade across the cloth.
    QLinearGradient folds(b.left(), 0, b.right(), 0);
    folds.setColorAt(0, grey(0, 0.15));
    folds.setColorAt(0.3, grey(1, 0.12));
    folds.setColorAt(0.6, grey(0, 0.2));
    folds.setColorAt(1, grey(1, 0.1));
    p.fillRect(b, folds);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(grey(0.5, 0.9), 1.5));
    p.drawPath(cloth);
    // Pole.
    p.setPen(Qt::NoPen);
    QLinearGradient pole(cell.left() + 14, 0, cell.left() + 21, 0);
    pole.setColorAt(0, grey(0.85));
    pole.setColorAt(1, grey(0.45));
    p.setBrush(pole);
    p.drawRoundedRect(QRectF(cell.left() + 14, cell.top() + 14, 7, 104), 3, 3);
    p.setBrush(grey(0.9));
    p.drawEllipse(QPointF(cell.left() + 17.5, cell.top() + 13), 5, 5);
}

void paintFlags(QPainter& p, QSizeF size)
{
    toNatural(p, size, {512, 256});
    for (int frame = 1; frame <= 7; ++frame) {
        const int i = frame - 1;
        drawFlag(p, QRectF(128 * (i % 4), 128 * (i / 4), 128, 128), frame);
    }
}

// ---- race page panels ----

// A carbon strip, drawn upright; the page lays three of them down.
void paintCarbonBar(QPainter& p, QSizeF size)
{
    toNatural(p, size, {12, 256});
    const QRectF r(0, 0, 12, 256);
    p.fillRect(r, carbonBrush());
    QLinearGradient edge(0, 0, 12, 0);
    edge.setColorAt(0, grey(0, 0.6));
    edge.setColorAt(0.45, grey(1, 0.12));
    edge.setColorAt(1, grey(0, 0.6));
    p.fillRect(r, edge);
}

// The board behind the lap and position and the lap list: a header strip with the two
// captions (the values stand 88 above the centre, 14 left and 80 right of it) over a
// dark panel the list runs down.
void paintRaceBoard(QPainter& p, QSizeF size)
{
    toNatural(p, size, {208, 208});
    QPainterPath board;
    board.addRoundedRect(QRectF(2, 2, 204, 204), 12, 12);
    QLinearGradient fill(0, 0, 0, 208);
    fill.setColorAt(0, grey(0.12, 0.95));
    fill.setColorAt(1, grey(0.03, 0.9));
    p.fillPath(board, fill);
    p.setPen(QPen(grey(0.45), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(board);
    // Header: "LAP" and "POS" captions beside their values.
    QPainterPath header;
    header.addRoundedRect(QRectF(6, 4, 196, 28), 8, 8);
    p.fillPath(header, grey(0.0, 0.8));
    const QFont caption = pictureFont(11);
    fillText(p, QStringLiteral("LAP"), caption, {44, 18}, 40, grey(0.75));
    fillText(p, QStringLiteral("POS"), caption, {138, 18}, 40, grey(0.75));
    p.setPen(QPen(rgbF(1, 0.62, 0.12), 2));
    p.drawLine(QPointF(12, 34), QPointF(196, 34));
}

// A rear wing seen from behind: two end plates and two elements.
void paintAeroIcon(QPainter& p, QSizeF size)
{
    toNatural(p, size, {128, 128});
    p.setPen(QPen(grey(0.85), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(grey(0.35));
    p.drawRoundedRect(QRectF(14, 34, 10, 54), 3, 3);
    p.drawRoundedRect(QRectF(104, 34, 10, 54), 3, 3);
    QPainterPath main;
    main.moveTo(24, 58);
    main.cubicTo(50, 50, 78, 50, 104, 58);
    main.lineTo(104, 68);
    main.cubicTo(78, 62, 50, 62, 24, 68);
    main.closeSubpath();
    p.drawPath(main);
    QPainterPath flap;
    flap.moveTo(24, 40);
    flap.cubicTo(50, 34, 78, 34, 104, 40);
    flap.lineTo(104, 47);
    flap.cubicTo(78, 42, 50, 42, 24, 47);
    flap.closeSubpath();
    p.drawPath(flap);
    // Pylons down to the car.
    p.drawLine(QPointF(50, 66), QPointF(46, 100));
    p.drawLine(QPointF(78, 66), QPointF(82, 100));
    p.drawLine(QPointF(36, 100), QPointF(92, 100));
}

// An engine block pictogram: block, rocker cover, intake, exhaust and a fan.
void paintEngineIcon(QPainter& p, QSizeF size)
{
    toNatural(p, size, {128, 128});
    p.setPen(QPen(grey(0.85), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(grey(0.35));
    QPainterPath block;
    block.moveTo(30, 50);
    block.lineTo(92, 50);
    block.lineTo(92, 60);
    block.lineTo(104, 60);
    block.lineTo(104, 52);
    block.lineTo(114, 52);
    block.lineTo(114, 90);
    block.lineTo(104, 90);
    block.lineTo(104, 82);
    block.lineTo(92, 82);
    block.lineTo(92, 98);
    block.lineTo(42, 98);
    block.lineTo(30, 86);
    block.closeSubpath();
    p.drawPath(block);
    p.drawRoundedRect(QRectF(40, 36, 44, 14), 4, 4);  // rocker cover
    p.drawLine(QPointF(62, 36), QPointF(62, 26));     // intake
    p.drawLine(QPointF(50, 26), QPointF(74, 26));
    p.drawLine(QPointF(30, 68), QPointF(16, 68));     // fan shaft
    p.drawLine(QPointF(16, 54), QPointF(16, 82));
    p.setPen(Qt::NoPen);
    p.setBrush(grey(0.85));
    p.drawEllipse(QPointF(61, 74), 7, 7);
}

// The fuel panel: a dark glass card with the captions over the places of the seven values.
void paintFuelStats(QPainter& p, QSizeF size)
{
    using namespace fuelPanel;
    toNatural(p, size, {256, 512});
    const QPointF c(128, 256);
    QPainterPath card;
    // The card ends 14 short of the image's right edge: the tyre texts beside it need the room.
    card.addRoundedRect(QRectF(2, 40, 240, 430), 14, 14);
    QLinearGradient fill(0, 40, 0, 470);
    fill.setColorAt(0, grey(0.1, 0.9));
    fill.setColorAt(1, grey(0.02, 0.9));
    p.fillPath(card, fill);
    p.setPen(QPen(grey(0.4), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);

    const QFont font = pictureFont(13);
    const QColor ink = grey(0.72);
    const auto caption = [&](const QString& text, double x, double valueY, double width) {
        fillText(p, text, font, c + QPointF(x, valueY - kCaptionAbove), width, ink);
    };
    caption(QStringLiteral("FUEL REMAINING"), kCentreX, kRemainingY, 200);
    caption(QStringLiteral("TARGET PER LAP"), kCentreX, kTargetY, 200);
    caption(QStringLiteral("AVG / LAP"), kLeftX, kUseY, 88);
    caption(QStringLiteral("LAST LAP"), kRightX, kUseY, 88);
    caption(QStringLiteral("AVG RANGE"), kLeftX, kRangeY, 88);
    caption(QStringLiteral("LAST RANGE"), kRightX, kRangeY, 88);
    caption(QStringLiteral("LAPS REMAINING"), kCentreX, kLapsLeftY, 200);

    // Rules between the groups, and the divider between the two columns.
    p.setPen(QPen(rgbF(1, 0.62, 0.12, 0.7), 1.5));
    for (double y : {kTargetY - 55, kUseY - 52, kLapsLeftY - 56})
        p.drawLine(c + QPointF(-100, y), c + QPointF(106, y));
    p.setPen(QPen(grey(0.35), 1));
    p.drawLine(c + QPointF((kLeftX + kRightX) / 2, kUseY - 40), c + QPointF((kLeftX + kRightX) / 2, kRangeY + 16));
}

} // namespace

void registerDashboardPainters(plat::Assets& assets)
{
    assets.registerPainter(QStringLiteral("cog.png"), {64, 64}, paintCog);
    assets.registerPainter(QStringLiteral("shiftlights.png"), {192, 128}, paintShiftLights);
    assets.registerPainter(QStringLiteral("flags.png"), {512, 256}, paintFlags);
    assets.registerPainter(QStringLiteral("dash_carbonbar.png"), {12, 256}, paintCarbonBar);
    assets.registerPainter(QStringLiteral("raceboard.png"), {208, 208}, paintRaceBoard);
    assets.registerPainter(QStringLiteral("aero_icon.png"), {128, 128}, paintAeroIcon);
    assets.registerPainter(QStringLiteral("engine_icon.png"), {128, 128}, paintEngineIcon);
    assets.registerPainter(QStringLiteral("fuel_stats_text.png"), {256, 512}, paintFuelStats);
}
