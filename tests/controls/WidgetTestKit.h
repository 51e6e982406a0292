#pragma once
// A stage on manual time with its touch routing, a shell and a page layer at the screen
// centre, for the touch widget tests. Touches are given in page coordinates (the layer's).
#include "app/Shell.h"
#include "controls/WidgetPainters.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "platform/core/Fakes.h"
#include "platform/core/Time.h"
#include "RenderShot.h"

#include <QGraphicsView>
#include <QTest>

struct WidgetTestKit {
    plat::ManualTime time;
    plat::Assets assets;
    plat::Stage stage{time};
    plat::Input input{stage.scene(), &time};
    plat::FakeTextFields fields;
    Shell shell;
    plat::Group* layer = nullptr;
    QStringList runtime; // phases no control took

    WidgetTestKit()
    {
        registerWidgetPainters(assets);
        shell.platform = QStringLiteral("Linux");
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.stage = &stage;
        shell.input = &input;
        shell.textFields = &fields;
        shell.FONT_TEXT = QStringLiteral("fonts/DejaVuSansCondensed-Bold.ttf");
        shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("fonts/LiberationSans-Bold.ttf");
        layer = new plat::Group(stage.root());
        layer->setPos(stage.centre());
        input.setRuntimeTouchHandler([this](const plat::TouchEvent& e) {
            runtime << e.phase;
            return false;
        });
    }

    // The stage point of a page point.
    QPointF at(double x, double y) const { return stage.centre() + QPointF(x, y); }
    bool touch(const QString& phase, double x, double y, int id = 1) { return input.touch(phase, at(x, y), id); }
    bool began(double x, double y, int id = 1) { return touch(QStringLiteral("began"), x, y, id); }
    bool moved(double x, double y, int id = 1) { return touch(QStringLiteral("moved"), x, y, id); }
    bool ended(double x, double y, int id = 1) { return touch(QStringLiteral("ended"), x, y, id); }
    bool cancelled(double x, double y, int id = 1) { return touch(QStringLiteral("cancelled"), x, y, id); }
    // Press and release at one point; true when both phases were taken.
    bool tap(double x, double y, int id = 1)
    {
        const bool a = began(x, y, id);
        return ended(x, y, id) && a;
    }

    // The whole screen into the tests' output folder, one pixel a unit; the render, to read
    // what it shows at page points (shot.at(at(x, y))).
    RenderShot writePng(const QString& name)
    {
        RenderShot shot{plat::renderStage(stage, QSize(960, 640)), stage.frame().rect(), 1};
        if (!shot.image.isNull())
            plat::writeTestPng(shot.image, name);
        return shot;
    }
    // A page rectangle centred on page point (x, y).
    QRectF around(double x, double y, double w, double h) const { return QRectF(at(x, y) - QPointF(w / 2, h / 2), QSizeF(w, h)); }
};
