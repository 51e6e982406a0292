#pragma once
// A shell, a stage-less scene and a layer for the car-status control tests, on manual time.
#include "app/Shell.h"
#include "controls/CarStatusPainters.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "platform/core/Time.h"
#include "RenderShot.h"
#include "telemetry/TelemetryRecord.h"

#include <QGraphicsScene>
#include <QTest>
#include <memory>

struct StatusTestKit {
    plat::ManualTime time;
    plat::Assets assets;
    Shell shell;
    std::unique_ptr<QGraphicsScene> scene = std::make_unique<QGraphicsScene>();
    plat::Group* layer = new plat::Group;
    TelemetryRecord record;

    StatusTestKit()
    {
        registerCarStatusPainters(assets);
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        scene->addItem(layer);
        initTelemetry(record);
    }

    // Renders item at 2 pixels a unit over the dashboard's dark background into the tests'
    // output folder; the render, to read what it shows (null when nothing was drawn).
    RenderShot writePng(QGraphicsItem* item, const QString& name)
    {
        RenderShot shot = shotOf(item, 2, QColor(16, 16, 18));
        if (!shot.image.isNull())
            plat::writeTestPng(shot.image, name);
        return shot;
    }
};

// Colours the tests compare with, made the way the controls make them.
inline QColor rgbaOf(double r, double g, double b, double a = 1) { return plat::rgba(r, g, b, a); }
