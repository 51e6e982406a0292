#pragma once
// A render together with the stage area it shows, so that tests read what was drawn at
// known stage points: a pixel, or how much of an area has a colour.
#include "platform/Render.h"

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QRectF>
#include <algorithm>
#include <cmath>

struct RenderShot {
    QImage image;
    QRectF area;    // stage rectangle the image shows
    qreal scale = 1; // pixels a unit

    QPoint pixel(QPointF stagePoint) const
    {
        const QPointF p = (stagePoint - area.topLeft()) * scale;
        return {int(std::floor(p.x())), int(std::floor(p.y()))};
    }
    QColor at(QPointF stagePoint) const
    {
        const QPoint p = pixel(stagePoint);
        return image.rect().contains(p) ? QColor::fromRgba(image.pixel(p)) : QColor();
    }
    // Share (0..1) of the pixels of a stage rectangle that match: each channel within tol of c.
    double share(const QRectF& stageRect, const QColor& c, int tol = 40) const
    {
        const QRect r = QRect(pixel(stageRect.topLeft()), pixel(stageRect.bottomRight())).intersected(image.rect());
        if (r.isEmpty())
            return 0;
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p = QColor::fromRgba(image.pixel(x, y));
                if (std::abs(p.red() - c.red()) <= tol && std::abs(p.green() - c.green()) <= tol &&
                    std::abs(p.blue() - c.blue()) <= tol)
                    ++n;
            }
        return double(n) / (r.width() * r.height());
    }
    // Mean colour of a stage rectangle.
    QColor mean(const QRectF& stageRect) const
    {
        const QRect r = QRect(pixel(stageRect.topLeft()), pixel(stageRect.bottomRight())).intersected(image.rect());
        if (r.isEmpty())
            return {};
        double red = 0, green = 0, blue = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                red += qRed(p), green += qGreen(p), blue += qBlue(p);
            }
        const double n = double(r.width()) * r.height();
        return QColor(int(red / n), int(green / n), int(blue / n));
    }
    // Spread of lightness in a stage rectangle: near 0 where nothing but a flat fill shows.
    int spread(const QRectF& stageRect) const
    {
        const QRect r = QRect(pixel(stageRect.topLeft()), pixel(stageRect.bottomRight())).intersected(image.rect());
        int lo = 255, hi = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const int g = qGray(image.pixel(x, y));
                lo = std::min(lo, g);
                hi = std::max(hi, g);
            }
        return hi < lo ? 0 : hi - lo;
    }
};

// An item and its children as plat::renderItem draws them, with the area shown.
inline RenderShot shotOf(QGraphicsItem* item, qreal scale, QColor background)
{
    RenderShot s;
    s.image = plat::renderItem(item, scale, background);
    s.area = item->sceneBoundingRect() | item->mapToScene(item->childrenBoundingRect()).boundingRect();
    s.scale = scale;
    return s;
}
