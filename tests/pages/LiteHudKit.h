#pragma once
// The lite HUD on a stage of its own, on manual time: a settings store in a temporary
// folder, a hub with fake services, the shell's navigation with stand-ins for the other
// pages, and an options overlay that notes how it was opened.
#include "app/StandInSceneKit.h"
#include "controls/CarStatusPainters.h"
#include "controls/DialPainters.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_DRSKers.h"
#include "controls/UIControl_Gauge.h"
#include "controls/UIControl_Speedo.h"
#include "controls/UIControl_Tacho.h"
#include "controls/UIControl_Tires.h"
#include "controls/WidgetPainters.h"
#include "pages/DashboardPainters.h"
#include "pages/LiteHudPainters.h"
#include "pages/VehiclePainters.h"
#include "pages/liteHudPage.h"
#include "pages/racePage.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "tests/app/PageShellKit.h"

#include <QTest>
#include <memory>

using LiteHudNotingOverlay = NotingOverlayProbe;

struct LiteHudKit : PageShellKit {
    // The app has been up for a while: the first once-a-second tick comes at once.
    static constexpr qint64 kStartMs = 100000;

    std::unique_ptr<Navigation> nav;
    QList<plat::SceneParams> overlaysOpened;

    // windowSize: a wider screen than 3:2 widens the stage (STAGE_WIDTH over 960).
    explicit LiteHudKit(QSize windowSize = {960, 640}) : PageShellKit(windowSize)
    {
        time.setNow(kStartMs);
        registerWidgetPainters(assets);
        registerDialPainters(assets);
        registerCarStatusPainters(assets);
        registerVehiclePagePainters(assets);
        registerDashboardPainters(assets);
        registerLiteHudPainters(assets);
        config.load();
        hub.setSettings(&config);
        const plat::StageFrame f = stage.frame();
        shell.STAGE_LEFT = f.left;
        shell.STAGE_TOP = f.top;
        shell.STAGE_WIDTH = f.width;
        shell.STAGE_HEIGHT = f.height;
        shell.HALF_WIDTH = f.halfWidth();
        shell.HALF_HEIGHT = f.halfHeight();
        systemFonts();

        nav = std::make_unique<Navigation>(shell, [] {});
        wireNavigation(nav.get());

        registerStandInScenes(scenes, shell);
        scenes.registerScene(QStringLiteral("liteHudPage"), [this] { return std::make_unique<liteHudPage>(shell); });
        scenes.registerScene(QStringLiteral("racePage"), [this] { return std::make_unique<racePage>(shell); });
        scenes.registerScene(QStringLiteral("optionsPage"),
                             [this] { return std::make_unique<LiteHudNotingOverlay>(overlaysOpened); });
    }

    ~LiteHudKit()
    {
        removeScenes({}, true);
    }

    // Created, not shown, as start-up pre-loads it.
    liteHudPage* load()
    {
        scenes.load(QStringLiteral("liteHudPage"));
        return page();
    }
    // Shown at once, as navigation code 3 shows it.
    liteHudPage* show()
    {
        nav->processSignalFunc(3);
        return page();
    }
    liteHudPage* page() const { return dynamic_cast<liteHudPage*>(scenes.scene(QStringLiteral("liteHudPage"))); }
    TelemetryRecord& record() { return hub.telemetry(); }
    // A companion update through the hub, to every data callback in registration order.
    void send(const QJsonObject& message) { hub.onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, message}); }

    void update() { page()->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &hub.telemetry()}); }
    // An update a little more than the once-a-second tick later.
    void tickUpdate()
    {
        time.advance(1001);
        update();
    }
    void setLayout(int layout)
    {
        config.setValue(QStringLiteral("LiteHudLayout"), layout);
        page()->updateOptions();
    }

    // A car on track in a race, mid-field.
    void fillRace()
    {
        TelemetryRecord& t = hub.telemetry();
        t.sessionState = SESSION_RACE;
        t.raceState = RACESTATE_RACING;
        t.pos = 7;
        t.numPlayers = 20;
        t.lap = 4;
        t.numLaps = 12;
        t.gear = 4;
        t.speed = 187;
        t.rpm = 5200;
        t.maxRPM = 8000;
        t.curTime = 63.482;
        t.deltaAhead = 1.204;
        t.deltaBehind = 0.512;
        t.oilTemp = 108;
        t.oilKPA = 420;
        t.waterTemp = 92;
        t.waterKPA = 160;
        t.fuelCap = 100;
        t.fuelLevel = 47.4;
        t.flTemp = 88;
        t.frTemp = 91;
        t.rlTemp = 104;
        t.rrTemp = 113;
        const char* names[] = {"Rosa Okafor", "Tomas Lindqvist", "Ilse Marten", "Darius Kovac", "Yuki Hamada",
                               "Piet Jansen", "You", "Camille Durand", "Aarav Mehta"};
        for (int p = 1; p <= 9; ++p) {
            t.raceOrder.set(p, p);
            t.cars[p].name = names[p - 1];
        }
    }

    plat::DisplayObject* element(const QString& name) const { return page()->element(name); }
    plat::Text* text(const QString& name) const { return page()->elementAs<plat::Text>(name); }
    plat::Text* text2(const QString& name) const { return page()->analogueAs<plat::Text>(name); }
    plat::Sprite* sprite(const QString& name) const { return page()->elementAs<plat::Sprite>(name); }
    QString textOf(const QString& name) const
    {
        const plat::Text* t = text(name);
        return t ? t->text() : QStringLiteral("<no text %1>").arg(name);
    }
    // Shown on screen: it and every parent visible.
    bool shows(plat::DisplayObject* o) const { return o && o->isVisible() && o->isVisibleTo(nullptr); }
    bool shows(const QString& name) const { return shows(element(name)); }

    QImage render(QSize pixels = {1920, 1280}) const { return plat::renderStage(stage, pixels); }
    QImage writePng(const QString& name) const
    {
        const QImage img = render();
        plat::writeTestPng(img, name);
        return img;
    }
    // Stage content units to pixels of a render at 1920 x 1280 (3:2, no margins).
    static QPoint px(double x, double y) { return QPoint(qRound((x + 480) * 2), qRound((y + 320) * 2)); }
};
