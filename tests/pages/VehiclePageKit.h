#pragma once
// The vehicle page on a stage of its own, on manual time: a settings store in a temporary
// folder, a hub with fake services, the shell's navigation with stand-ins for the other
// pages, and an options overlay that notes how it was opened.
#include "app/StandInSceneKit.h"
#include "controls/Font.h"
#include "pages/DashboardPainters.h"
#include "pages/VehiclePainters.h"
#include "pages/vehiclePage.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "tests/app/PageShellKit.h"

#include <QTest>
#include <memory>

using NotingOverlay = NotingOverlayProbe;

struct VehiclePageKit : PageShellKit {
    // The app has been up for a while: the first tyre refresh comes at once.
    static constexpr qint64 kStartMs = 100000;

    std::unique_ptr<Navigation> nav;
    QList<plat::SceneParams> overlaysOpened;
    std::unique_ptr<Font> font;

    VehiclePageKit()
    {
        time.setNow(kStartMs);
        registerVehiclePagePainters(assets);
        registerDashboardPainters(assets);
        config.load();
        hub.setSettings(&config);
        systemFonts();

        nav = std::make_unique<Navigation>(shell, [] {});
        wireNavigation(nav.get());

        registerStandInScenes(scenes, shell);
        scenes.registerScene(QStringLiteral("vehiclePage"), [this] { return std::make_unique<vehiclePage>(shell); });
        scenes.registerScene(QStringLiteral("optionsPage"),
                             [this] { return std::make_unique<NotingOverlay>(overlaysOpened); });
    }

    // Texts from the bitmap font, as start-up sets it up on "WinPhone"; before load().
    void bitmapFonts()
    {
        font = std::make_unique<Font>(assets);
        shell.platform = QStringLiteral("WinPhone");
        shell.USE_BITMAP_FONTS = true;
        shell.degreeSymbol = QString(QChar(176));
        shell.textFactory = font->factory();
    }

    ~VehiclePageKit()
    {
        removeScenes({}, true);
        shell.textFactory = {};
    }

    // Created, not shown, as start-up pre-loads it.
    vehiclePage* load()
    {
        scenes.load(QStringLiteral("vehiclePage"));
        return page();
    }
    // Shown at once, as navigation code 1 shows it.
    vehiclePage* show()
    {
        nav->processSignalFunc(1);
        return page();
    }
    vehiclePage* page() const { return dynamic_cast<vehiclePage*>(scenes.scene(QStringLiteral("vehiclePage"))); }
    TelemetryRecord& record() { return hub.telemetry(); }

    void update() { page()->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &hub.telemetry()}); }
    void init() { page()->onDataCallback(DataEvent{QStringLiteral("DataInit"), &hub.telemetry()}); }

    // The telemetry of a car on track, so that the car-data rule lets everything through.
    void fillRunningCar()
    {
        TelemetryRecord& t = hub.telemetry();
        t.carName = "Kestrel GT3 Evo";
        t.trackName = "Hollow Ridge Circuit";
        t.sessionState = SESSION_RACE;
        t.raceState = RACESTATE_RACING;
        t.pos = 3;
        t.numPlayers = 18;
        t.lap = 4;
        t.numLaps = 12;
        t.gear = 4;
        t.speed = 187;
        t.rpm = 7240;
        t.throttle = 86;
        t.brake = 0;
        t.clutch = 0;
        t.steering = -18;
        t.tempAmb = 23.6;
        t.tempTrk = 31.2;
        t.oilTemp = 108;
        t.oilKPA = 420;
        t.waterTemp = 92;
        t.waterKPA = 160;
        t.fuelKPA = 250;
        t.fuelCap = 100;
        t.fuelLevel = 47.38;
        t.flTemp = 88;
        t.frTemp = 91;
        t.rlTemp = 104;
        t.rrTemp = 113;
        t.flGrip = 96;
        t.frGrip = 94;
        t.rlGrip = 88;
        t.rrGrip = 85;
        t.flBrakeTemp = 455;
        t.frBrakeTemp = 612;
        t.rlBrakeTemp = 286;
        t.rrBrakeTemp = 350;
        t.abs = false;
        t.tractionControl = true;
        t.stabilityControl = false;
    }

    plat::DisplayObject* element(const QString& name) const { return page()->element(name); }
    plat::Text* text(const QString& name) const { return page()->elementAs<plat::Text>(name); }
    plat::Image* image(const QString& name) const { return page()->elementAs<plat::Image>(name); }
    plat::Sprite* sprite(const QString& name) const { return page()->elementAs<plat::Sprite>(name); }
    QString textOf(const QString& name) const
    {
        const plat::Text* t = text(name);
        return t ? t->text() : QStringLiteral("<no text %1>").arg(name);
    }
    // Where an element sits on the stage.
    QPointF onStage(const QString& name) const { return element(name)->mapToScene(0, 0); }

    // The whole screen as the window shows it at 1920 x 1280, written to the tests' folder.
    QImage writePng(const QString& name)
    {
        const QImage img = plat::renderStage(stage, QSize(1920, 1280));
        plat::writeTestPng(img, name);
        // A portrait page as the user holds it: turned back a quarter.
        if (page() && page()->isPortrait())
            plat::writeTestPng(img.transformed(QTransform().rotate(-90)), name + QStringLiteral("_upright"));
        return img;
    }
};

inline QColor rgbaOf(double r, double g, double b, double a = 1) { return plat::rgba(r, g, b, a); }
