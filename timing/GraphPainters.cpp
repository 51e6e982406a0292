#include "timing/GraphPainters.h"

#include "platform/Assets.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// A thin grey rule that fades out towards both ends, with a faint glow above and below.
void paintGraphLine(QPainter& p, QSizeF s)
{
    QLinearGradient along(0, 0, s.width(), 0);
    along.setColorAt(0, QColor(120, 120, 120, 0));
    along.setColorAt(0.08, QColor(120, 120, 120, 200));
    along.setColorAt(0.92, QColor(120, 120, 120, 200));
    along.setColorAt(1, QColor(120, 120, 120, 0));
    const double mid = s.height() / 2;
    p.setPen(Qt::NoPen);
    p.setOpacity(0.25);
    p.fillRect(QRectF(0, mid - s.height() * 0.375, s.width(), s.height() * 0.75), along);
    p.setOpacity(1);
    p.fillRect(QRectF(0, mid - s.height() / 8, s.width(), s.height() / 4), along);
}

} // namespace

void registerGraphPagePainters(plat::Assets& assets)
{
    assets.registerPainter(QStringLiteral("graphLine.png"), {1920, 8}, paintGraphLine);
}
