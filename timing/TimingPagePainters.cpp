/*
 * Draws three pictures of the timing page with vector commands and registers them by name with the
 * asset store. Each painter works in fixed natural units, which toNatural maps to the size asked
 * for, so the coordinates below don't depend on the output size. The toggle and session pictures
 * are strips of equal frames, and the order of the frames is part of their contract with whoever
 * picks one by index.
 */
#include "timing/TimingPagePainters.h"

#include "platform/Assets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QColor grey(double v, double a = 1) { return QColor::fromRgbF(float(v), float(v), float(v), float(a)); }
QColor rgbF(double r, double g, double b, double a = 1) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }

// Width and height scale separately: a 512 x 128 target for a 1024 x 256 picture gives 0.5 both
// ways, while another aspect ratio stretches the drawing.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

QFont pictureFont(double pixelSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(pixelSize));
    f.setBold(true);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// A woven carbon panel with a light rim along its bottom edge, the part that shows.
void paintCarbonWide(QPainter& p, QSizeF size)
{
    toNatural(p, size, {1024, 256});
    p.fillRect(QRectF(0, 0, 1024, 256), grey(0.05));
    for (int y = 0; y < 256; y += 8)
        for (int x = 0; x < 1024; x += 8) {
            // Neighbouring 8 x 8 cells alternate like a chessboard: one shades from top to bottom,
            // the next from left to right. Dark edges around a lighter middle make each cell look
            // like a rounded thread.
            const bool across = ((x / 8) + (y / 8)) % 2 == 0;
            const QRectF cell(x, y, 8, 8);
            QLinearGradient g = across ? QLinearGradient(cell.topLeft(), cell.bottomLeft())
                                       : QLinearGradient(cell.topLeft(), cell.topRight());
            g.setColorAt(0, grey(0.06));
            g.setColorAt(0.5, grey(0.17));
            g.setColorAt(1, grey(0.06));
            p.fillRect(cell, g);
        }
    // Covers the lowest 60 units: a faint white that is gone at 0.6 of the way (y = 232), then a
    // darkening towards the bottom. The rim is drawn afterwards, so it stays at full brightness.
    QLinearGradient sheen(0, 196, 0, 256);
    sheen.setColorAt(0, grey(1, 0.10));
    sheen.setColorAt(0.6, grey(1, 0.0));
    sheen.setColorAt(1, grey(0, 0.35));
    p.fillRect(QRectF(0, 196, 1024, 60), sheen);
    p.fillRect(QRectF(0, 252, 1024, 4), grey(0.42));
}

// Live timing: a ranked list (position boxes and bars); lap chart: a grid of times with a
// stopwatch. Off is dim grey, on is bright with a yellow ring.
void drawToggle(QPainter& p, QPointF origin, bool lapChart, bool on)
{
    p.save();
    p.translate(origin);
    const QColor ink = on ? rgbF(0.98, 0.94, 0.2) : grey(0.5);
    p.setPen(QPen(on ? rgbF(0.98, 0.94, 0.2) : grey(0.35), 2.5));
    p.setBrush(on ? grey(0.22) : grey(0.12));
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (!lapChart) {
        // Four rows, 10 units apart, with bars of 28, 23, 18 and 13 units. The offset of 1.5
        // centres a bar of height 4 on its box of height 7.
        for (int i = 0; i < 4; ++i) {
            const double y = 13 + 10 * i;
            p.drawRect(QRectF(13, y, 7, 7));
            p.drawRect(QRectF(24, y + 1.5, 28 - 5 * i, 4));
        }
    } else {
        p.setPen(QPen(ink, 3));
        p.setBrush(Qt::NoBrush);
        // The circle's top is at 35 - 16 = 19, exactly where the stem drawn last ends; move them
        // together.
        p.drawEllipse(QPointF(32, 35), 16, 16);
        p.drawLine(QPointF(32, 35), QPointF(32, 24));
        p.drawLine(QPointF(32, 35), QPointF(40, 39));
        p.drawLine(QPointF(28, 14), QPointF(36, 14));
        p.drawLine(QPointF(32, 14), QPointF(32, 19));
    }
    p.restore();
}

void paintToggleIcons(QPainter& p, QSizeF size)
{
    toNatural(p, size, {256, 64});
    // The upper two frames are the lap chart and the odd ones are switched on, which gives off,
    // on, off, on.
    for (int frame = 0; frame < 4; ++frame)
        drawToggle(p, QPointF(64 * frame, 0), frame >= 2, frame % 2 == 1);
}

void paintSessionText(QPainter& p, QSizeF size)
{
    toNatural(p, size, {1024, 64});
    const char* const words[] = {"PRACTICE", "QUALIFYING", "RACE", "TIME TRIAL"};
    p.setFont(pictureFont(34));
    for (int i = 0; i < 4; ++i) {
        const QRectF cell(256 * i, 0, 256, 64);
        QPainterPath text;
        const QString w = QString::fromLatin1(words[i]);
        const QFontMetricsF fm(p.font());
        double width = fm.horizontalAdvance(w);
        const double room = 240;
        p.save();
        p.translate(cell.center());
        // The origin is already the middle of the cell, so squeezing keeps the word centred. A
        // word 300 wide is scaled by 240 / 300 = 0.8, which leaves 8 units free on either side of
        // the 256.
        if (width > room)
            p.scale(room / width, 1);
        text.addText(QPointF(-width / 2, fm.ascent() / 2 - 2), p.font(), w);
        p.setPen(QPen(grey(0, 0.8), 3));
        p.setBrush(Qt::NoBrush);
        // The dark outline goes first; the fill then covers its inner half, so the letters keep
        // their thickness.
        p.drawPath(text);
        p.setPen(Qt::NoPen);
        p.setBrush(grey(0.95));
        p.drawPath(text);
        p.restore();
    }
}

} // namespace

void registerTimingPagePainters(plat::Assets& assets)
{
    assets.registerPainter(QStringLiteral("dash_carbon_wide.png"), {1024, 256}, paintCarbonWide);
    assets.registerPainter(QStringLiteral("toggle_icons.png"), {256, 64}, paintToggleIcons);
    assets.registerPainter(QStringLiteral("sessionText.png"), {1024, 64}, paintSessionText);
}
