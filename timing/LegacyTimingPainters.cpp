/*
 * Draws three pictures in code and registers each drawing function under a picture name with a
 * nominal size. The header and footer are laid out on a 960 x 96 grid that is scaled to the size
 * passed in, so their coordinates hold at other sizes; the line picture works in fractions of that
 * size. No state is kept between calls.
 */
#include "timing/LegacyTimingPainters.h"

#include "platform/Assets.h"
#include "timing/timingPageLegacy.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace {

QColor grey(double level, double alpha = 1) { return QColor::fromRgbF(float(level), float(level), float(level), float(alpha)); }

// Each label right-aligned at its column's right edge, as the cells below it are.
void drawRightAligned(QPainter& p, const char* text, double right, double y, double h)
{
    // The box runs from 148 to 8 units left of the given edge, which leaves 140 for the text.
    p.drawText(QRectF(right - 148, y, 140, h), Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(text));
}

void paintHeader(QPainter& p, QSizeF s)
{
    const double sx = s.width() / 960, sy = s.height() / 96;
    p.scale(sx, sy);
    QLinearGradient g(0, 0, 0, 96);
    g.setColorAt(0, grey(0.24));
    g.setColorAt(0.62, grey(0.08));
    g.setColorAt(1, grey(0.14));
    p.fillRect(QRectF(0, 0, 960, 96), g);
    p.setPen(QPen(QColor::fromRgbF(0.27f, 0.71f, 0.04f, 0.8f), 2));
    p.drawLine(QPointF(0, 95), QPointF(960, 95));
    // This rule divides the band: the column headings sit below it, from 68 to 94.
    p.setPen(QPen(grey(0.35), 1));
    p.drawLine(QPointF(0, 66), QPointF(960, 66));

    QFont small(QStringLiteral("DejaVu Sans"));
    small.setBold(true);
    small.setPixelSize(13);
    p.setFont(small);
    p.setPen(grey(0.62));
    p.drawText(QRectF(12, 4, 60, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAP"));
    p.drawText(QRectF(212, 4, 120, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("LAP TIME"));

    QFont head(QStringLiteral("DejaVu Sans"));
    head.setBold(true);
    head.setPixelSize(16);
    p.setFont(head);
    p.setPen(QColor::fromRgbF(0.98f, 0.94f, 0.2f));
    // There are nine headings, so kCells must not exceed nine. With 8 taken off here and 8 more in
    // drawRightAligned(), a column edge at 200 ends the text at 184.
    const char* names[] = {"Lap", "Lap Time", "Gap", "Sector 1", "Gap", "Sector 2", "Gap", "Sector 3", "Gap"};
    for (int c = 0; c < timingPageLegacy::kCells; ++c)
        drawRightAligned(p, names[c], timingPageLegacy::kColumnRight[size_t(c)] - 8, 68, 26);
}

void paintFooter(QPainter& p, QSizeF s)
{
    p.scale(s.width() / 960, s.height() / 96);
    QLinearGradient g(0, 0, 0, 96);
    g.setColorAt(0, grey(0.16));
    g.setColorAt(1, grey(0.05));
    p.fillRect(QRectF(0, 0, 960, 96), g);
    p.setPen(QPen(QColor::fromRgbF(0.27f, 0.71f, 0.04f, 0.8f), 2));
    p.drawLine(QPointF(0, 1), QPointF(960, 1));
    // Three rows at -26, 0 and +26 from the band's centre.
    p.setPen(QPen(grey(0.3), 1));
    // The row centres are 22, 48 and 74, so the dividers fall halfway, at 35 and 61; the label
    // boxes below meet at the same heights.
    for (double y : {35.0, 61.0})
        p.drawLine(QPointF(0, y), QPointF(960, y));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(QColor::fromRgbF(0.98f, 0.94f, 0.2f));
    const char* labels[] = {"SB", "PB", "TB"};
    for (int k = 0; k < 3; ++k)
        p.drawText(QRectF(8, 48 + 26 * (k - 1) - 13, 60, 26), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(labels[k]));
}

void paintLine(QPainter& p, QSizeF s)
{
    // The glow is strongest in the middle and faint at both ends. It fills the middle fifth of the
    // height: at 5 pixels, from y = 2 to 3.
    QLinearGradient g(0, 0, s.width(), 0);
    g.setColorAt(0, QColor::fromRgbF(1, 1, 0, 0.05f));
    g.setColorAt(0.5, QColor::fromRgbF(1, 1, 0, 0.45f));
    g.setColorAt(1, QColor::fromRgbF(1, 1, 0, 0.05f));
    p.fillRect(QRectF(0, s.height() * 0.4, s.width(), s.height() * 0.2), g);
}

} // namespace

void registerLegacyTimingPainters(plat::Assets& assets)
{
    assets.registerPainter(QStringLiteral("timingHeader.png"), {960, 96}, paintHeader);
    assets.registerPainter(QStringLiteral("timingFooter.png"), {960, 96}, paintFooter);
    assets.registerPainter(QStringLiteral("timingLine.png"), {960, 5}, paintLine);
}
