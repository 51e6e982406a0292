/*
 * Draws the stage, or one display object, off screen into an image and can save it as PNG. Both
 * renderers pick a source rectangle in scene units and an image size in pixels, then share one
 * scene pass. Rendering a single object hides its surroundings in the live scene and shows them
 * again before returning.
 */
#include "platform/Render.h"

#include "platform/Display.h"
#include "platform/Stage.h"

#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QtMath>

namespace plat {

namespace {

void renderScene(QGraphicsScene* scene, QImage& img, const QRectF& source)
{
    allowLargeCachedGlyphs();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    scene->render(&p, QRectF(img.rect()), source, Qt::IgnoreAspectRatio);
}

} // namespace

QImage renderStage(const Stage& stage, QSize pixels)
{
    const QSize size = pixels.isEmpty() ? stage.view()->size() : pixels;
    if (size.isEmpty())
        return {};
    // The frame has the image's proportions, so ignoring the aspect ratio distorts nothing: 1920 x
    // 1280 pixels give 2 pixels a unit and a 960 x 640 source.
    const StageFrame f = pixels.isEmpty() ? stage.frame() : stageFrameFor(QSizeF(pixels));
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::black);
    renderScene(stage.scene(), img, f.rect());
    return img;
}

QImage renderItem(QGraphicsItem* item, qreal scale, QColor background)
{
    if (!item || !item->scene() || scale <= 0)
        return {};
    const QRectF bounds = item->sceneBoundingRect() | item->mapToScene(item->childrenBoundingRect()).boundingRect();
    if (bounds.isEmpty())
        return {};
    const QSize px(qCeil(bounds.width() * scale), qCeil(bounds.height() * scale));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    // Show only this subtree: hide the item's siblings along the path to the root.
    QList<QGraphicsItem*> hidden;
    for (QGraphicsItem* i = item; i; i = i->parentItem()) {
        // At the top level scene()->items() also returns descendants, so the test below keeps only
        // parentless items there. Items already hidden are not recorded, or the restore would show
        // them.
        const QList<QGraphicsItem*> siblings = i->parentItem() ? i->parentItem()->childItems() : i->scene()->items();
        for (QGraphicsItem* s : siblings)
            if (s != i && s->isVisible() && (i->parentItem() || !s->parentItem())) {
                s->hide();
                hidden << s;
            }
    }
    // The source comes from the rounded-up pixels to keep the scale exact: 10.2 units at scale 2
    // need 21 pixels, which cover 10.5 units.
    renderScene(item->scene(), img, QRectF(bounds.topLeft(), QSizeF(px) / scale));
    for (QGraphicsItem* s : hidden)
        s->show();
    return img;
}

QString writeTestPng(const QImage& image, const QString& name)
{
    const QString dir = qEnvironmentVariable("KESTROVA_TEST_OUT");
    if (dir.isEmpty() || image.isNull())
        return {};
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    return image.save(path, "PNG") ? path : QString();
}

} // namespace plat
