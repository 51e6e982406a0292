#include "pages/LiteHudPainters.h"

#include "platform/Assets.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

QColor g(qreal level, qreal a = 1) { return QColor::fromRgbF(float(level), float(level), float(level), float(a)); }

void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

// One repeat of a 2/2 twill, tows 12 units wide, each cell lit along its own direction; as a
// brush in units, drawn at four pixels a unit so it stays sharp on dense screens.
QBrush twillBrush()
{
    constexpr int kCells = 4;
    constexpr qreal kCell = 12, kDensity = 4;
    const int px = int(kCells * kCell * kDensity);
    QImage tile(px, px, QImage::Format_ARGB32_Premultiplied);
    tile.fill(g(0.05));
    QPainter t(&tile);
    t.setRenderHint(QPainter::Antialiasing);
    const qreal c = qreal(px) / kCells;
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < kCells; ++col) {
            const QRectF cell(col * c, row * c, c, c);
            // Twill: the over-under pattern steps one cell each row.
            const bool across = ((col + row) / 2) % 2 == 0;
            QLinearGradient lit = across ? QLinearGradient(cell.topLeft(), cell.bottomLeft())
                                         : QLinearGradient(cell.topLeft(), cell.topRight());
            lit.setColorAt(0, g(0.07));
            lit.setColorAt(0.35, g(0.26));
            lit.setColorAt(0.55, g(0.18));
            lit.setColorAt(1, g(0.06));
            t.fillRect(cell.adjusted(1.5, 1.5, -1.5, -1.5), lit);
        }
    t.end();
    QBrush brush(tile);
    brush.setTransform(QTransform::fromScale(1 / kDensity, 1 / kDensity));
    return brush;
}

// Neutral greys only: the page multiplies the picture by its flash colour.
void paintCarbon(QPainter& p, QSizeF size)
{
    toNatural(p, size, {960, 640});
    p.fillRect(QRectF(0, 0, 960, 640), twillBrush());
    // Lacquer: light from the top, the corners fall off.
    QLinearGradient sheen(0, 0, 0, 640);
    sheen.setColorAt(0, g(1, 0.10));
    sheen.setColorAt(0.45, g(1, 0.02));
    sheen.setColorAt(1, g(0, 0.25));
    p.fillRect(QRectF(0, 0, 960, 640), sheen);
    QRadialGradient vignette(QPointF(480, 300), 620);
    vignette.setColorAt(0.55, g(0, 0));
    vignette.setColorAt(1, g(0, 0.45));
    p.fillRect(QRectF(0, 0, 960, 640), vignette);
}

// A fuel pump in white: body with its window, the hose and the nozzle on the right.
void paintFuel(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    QPainterPath pump;
    pump.addRoundedRect(QRectF(12, 10, 26, 44), 4, 4);
    pump.addRect(QRectF(8, 52, 34, 6));
    QPainterPath window;
    window.addRoundedRect(QRectF(17, 16, 16, 12), 2, 2);
    p.fillPath(pump.subtracted(window), Qt::white);
    QPainterPath hose;
    hose.moveTo(38, 22);
    hose.lineTo(46, 22);
    hose.quadTo(52, 22, 52, 30);
    hose.lineTo(52, 44);
    hose.quadTo(52, 50, 47, 48);
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hose);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{{48, 10}, {56, 16}, {56, 24}, {50, 24}, {46, 16}});
}

// An LCD readout: bezel, dark glass window above the centre, caption strip below it.
void paintDigitalBox(QPainter& p, QSizeF size, QSizeF natural)
{
    toNatural(p, size, natural);
    const qreal w = natural.width(), h = natural.height();
    QPainterPath bezel;
    bezel.addRoundedRect(QRectF(3, 3, w - 6, h - 6), 14, 14);
    QLinearGradient metal(0, 3, 0, h - 3);
    metal.setColorAt(0, g(0.42));
    metal.setColorAt(0.5, g(0.2));
    metal.setColorAt(1, g(0.1));
    p.fillPath(bezel, metal);
    p.setPen(QPen(g(0.65), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bezel);

    // The value sits 14 above the centre, the caption 40 below it: the window holds LCD digits
    // of 80 units, the strip a caption of 28.
    const QRectF glass(10, 9, w - 20, h * 0.5 + 26 - 9);
    QPainterPath window;
    window.addRoundedRect(glass, 8, 8);
    QLinearGradient dark(0, glass.top(), 0, glass.bottom());
    dark.setColorAt(0, QColor::fromRgbF(0.09f, 0.02f, 0.02f));
    dark.setColorAt(1, QColor::fromRgbF(0.02f, 0.0f, 0.0f));
    p.fillPath(window, dark);
    p.setPen(QPen(g(0, 0.8), 2));
    p.drawPath(window);
    // Glare across the top of the glass.
    QPainterPath glare;
    glare.addRoundedRect(QRectF(glass.left() + 4, glass.top() + 3, glass.width() - 8, glass.height() * 0.3), 5, 5);
    QLinearGradient shine(0, glass.top(), 0, glass.top() + glass.height() * 0.3);
    shine.setColorAt(0, g(1, 0.12));
    shine.setColorAt(1, g(1, 0));
    p.fillPath(glare, shine);

    const QRectF strip(14, h * 0.5 + 29, w - 28, h - 8 - (h * 0.5 + 29));
    QPainterPath caption;
    caption.addRoundedRect(strip, 5, 5);
    p.fillPath(caption, g(0.06, 0.85));
}

} // namespace

void registerLiteHudPainters(plat::Assets& assets)
{
    assets.registerPainter(QStringLiteral("carbonfibre.png"), {960, 640}, paintCarbon);
    assets.registerPainter(QStringLiteral("fuel.png"), {64, 64}, paintFuel);
    assets.registerPainter(QStringLiteral("digitalboxwide.png"), {256, 128},
                           [](QPainter& p, QSizeF s) { paintDigitalBox(p, s, {256, 128}); });
    assets.registerPainter(QStringLiteral("digitalbox.png"), {128, 128},
                           [](QPainter& p, QSizeF s) { paintDigitalBox(p, s, {128, 128}); });
}
