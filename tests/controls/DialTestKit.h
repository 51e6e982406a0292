#pragma once
// A shell with a settings store in a temporary folder, app events, the dial pictures and a
// stage-less scene with a layer, for the dial tests and the dial benchmarks (so it uses no
// Qt Test).
#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/DialPainters.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Listeners.h"
#include "platform/Render.h"
#include "platform/core/Paths.h"
#include "telemetry/TelemetryRecord.h"

#include <QGraphicsScene>
#include <QJsonArray>
#include <QPainter>
#include <QtMath>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

struct DialTestKit {
    QTemporaryDir dir;
    plat::Assets assets;
    ConfigManager config{plat::Paths(dir.path())};
    plat::Events events;
    Shell shell;
    TelemetryRecord record;
    // Declared last, so the dials in it go before the events and settings they use.
    std::unique_ptr<QGraphicsScene> scene = std::make_unique<QGraphicsScene>();
    plat::Group* layer = new plat::Group;

    DialTestKit()
    {
        registerDialPainters(assets);
        shell.assets = &assets;
        shell.CONFIGMGR = &config;
        shell.events = &events;
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        scene->addItem(layer);
        initTelemetry(record);
    }

    void setFace(double r, double g, double b, double a)
    {
        config.setValue(QStringLiteral("AnalogGaugeColor"), QJsonArray{r, g, b, a});
    }

    void resume() { events.dispatch(QStringLiteral("applicationResume")); }

    // Renders the square of 2 x half units centred on item at `scale` pixels a unit, over the
    // dashboard's dark background, into the tests' output folder as name.png.
    QImage writePng(QGraphicsItem* item, const QString& name, double half, qreal scale = 1)
    {
        const QPointF c = item->scenePos();
        QImage img(QSize(qCeil(2 * half * scale), qCeil(2 * half * scale)), QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(16, 16, 18));
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::TextAntialiasing);
            scene->render(&p, QRectF(img.rect()), QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
        }
        const QString path = plat::writeTestPng(img, name);
        if (!qEnvironmentVariableIsEmpty("KESTROVA_TEST_OUT") && path.isEmpty())
            qWarning("could not write %s", qPrintable(name));
        return img;
    }
};

// Angle in degrees (0..360, clockwise from pointing right) of a point seen from the centre.
inline double angleOf(QPointF p)
{
    double a = std::atan2(p.y(), p.x()) * 180 / M_PI;
    return a < 0 ? a + 360 : a;
}

// Colours the tests compare with, made the way the dials make them.
inline QColor rgbaOf(double r, double g, double b, double a = 1) { return plat::rgba(r, g, b, a); }
