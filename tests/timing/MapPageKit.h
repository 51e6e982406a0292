#pragma once
// The map page on a stage of its own, on manual time: a settings store in a temporary
// folder, a hub with fake services, stand-ins for the other scenes, an options overlay that
// notes how it was opened, and asset folders that can hold a generated track picture.
#include "app/StandInSceneKit.h"
#include "pages/DashboardPainters.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "tests/app/PageShellKit.h"
#include "timing/MapPainters.h"
#include "timing/mapPage.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <memory>

using MapNotingOverlay = NotingOverlayProbe;

// Asset folders with a maps folder of their own in front of the project's.
struct MapAssetsDir {
    QTemporaryDir root;
    MapAssetsDir() { QDir(root.path()).mkpath(QStringLiteral("maps")); }
    QStringList folders() const { return QStringList{root.path()} + plat::Assets::defaultFolders(); }
    // A small picture in four colours (red top left, green top right, blue bottom left,
    // yellow bottom right) under maps/.
    QString addPicture(const QString& file, int size = 16) const
    {
        QImage img(size, size, QImage::Format_ARGB32);
        QPainter p(&img);
        const int h = size / 2;
        p.fillRect(0, 0, h, h, Qt::red);
        p.fillRect(h, 0, h, h, Qt::green);
        p.fillRect(0, h, h, h, Qt::blue);
        p.fillRect(h, h, h, h, Qt::yellow);
        p.end();
        const QString path = root.filePath(QStringLiteral("maps/") + file);
        img.save(path);
        return path;
    }
};

// Made before the base's assets, which read its folders.
struct MapAssetsHolder {
    MapAssetsDir mapsDir;
};

struct MapPageKit : MapAssetsHolder, PageShellKit {
    static constexpr const char* kPicturedTrack = "Test Ring"; // "test ring_short.png"
    static constexpr const char* kPicturedVar = "Short";

    plat::TouchListener touchHook;
    std::function<void()> cursorShown, cursorHidden;
    QList<plat::SceneParams> overlaysOpened;
    int settingsWrites = 0;

    explicit MapPageKit(QSize frame = QSize(960, 640), const QString& platform = QStringLiteral("Linux"))
        : PageShellKit(frame, mapsDir.folders())
    {
        time.setNow(100000);
        mapsDir.addPicture(QStringLiteral("test ring_short.png"), 64);
        registerMapPagePainters(assets);
        registerDashboardPainters(assets); // "cog.png"
        config.load();
        config.setBeforeCommitHook([this] {
            ++settingsWrites;
            return true;
        });
        hub.setSettings(&config);
        shell.platform = platform;
        frameConstants(frame);
        systemFonts();
        shell.SetRuntimeTouchCallback = [this](plat::TouchListener fn) { touchHook = std::move(fn); };
        shell.GLOBALFUNC_setShowMouseCursorCallback = [this](std::function<void()> fn) { cursorShown = std::move(fn); };
        shell.GLOBALFUNC_setHideMouseCursorCallback = [this](std::function<void()> fn) { cursorHidden = std::move(fn); };
        input.setRuntimeTouchHandler([this](const plat::TouchEvent& e) { return touchHook ? touchHook(e) : false; });
        enableAllPages();
        registerStandInScenes(scenes, shell);
        scenes.registerScene(QStringLiteral("mapPage"), [this] { return std::make_unique<mapPage>(shell); });
        scenes.registerScene(QStringLiteral("optionsPage"),
                             [this] { return std::make_unique<MapNotingOverlay>(overlaysOpened); });
        initTelemetry(hub.telemetry());
    }
    ~MapPageKit()
    {
        removeScenes({QStringLiteral("mapPage")});
    }

    mapPage* load()
    {
        scenes.load(QStringLiteral("mapPage"));
        return page();
    }
    mapPage* show()
    {
        scenes.goTo(QStringLiteral("mapPage"));
        return page();
    }
    void hide() { scenes.goTo(QStringLiteral("vehiclePage")); }
    mapPage* page() const { return dynamic_cast<mapPage*>(scenes.scene(QStringLiteral("mapPage"))); }
    TelemetryRecord& t() { return hub.telemetry(); }
    void update() { page()->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &hub.telemetry()}); }
    void init() { page()->onDataCallback(DataEvent{QStringLiteral("DataInit"), &hub.telemetry()}); }

    // n cars named "Driver 1".. on a circle of 300 m, the player in slot 1, racing.
    void field(int n, const QByteArray& track = "Oschersleben", const QByteArray& var = "", double length = 3696.2)
    {
        TelemetryRecord& r = t();
        r.trackName = track;
        r.trackVar = var;
        r.trackLen = length;
        r.numPlayers = n;
        r.carID = 1;
        r.sessionState = SESSION_RACE;
        r.raceState = RACESTATE_RACING;
        r.numLaps = 10;
        r.lap = 3;
        for (int i = 1; i <= n; ++i) {
            ParticipantEntry& c = r.cars[i];
            c.name = "Driver " + QByteArray::number(i);
            c.rp = i;
            const double a = 2 * M_PI * (i - 1) / std::max(n, 1);
            c.x = std::round(300 * std::cos(a));
            c.z = std::round(300 * std::sin(a));
            c.sameClass = i % 3 == 0;
        }
    }
    void pictured() { field(int(t().numPlayers > 0 ? t().numPlayers : 12), kPicturedTrack, kPicturedVar, 2000); }

    plat::TouchEvent touchEvent(const QString& phase, double x, double y, int id) const
    {
        plat::TouchEvent e;
        e.phase = phase;
        e.x = x;
        e.y = y;
        e.id = id;
        return e;
    }
    bool hook(const QString& phase, double x, double y, int id) { return touchHook(touchEvent(phase, x, y, id)); }
    // A tap on a display object where it shows; true when an object kept the lift.
    bool tap(plat::DisplayObject* o)
    {
        const QPointF at = o->mapToScene(0, 0);
        input.touch(QStringLiteral("began"), at);
        return input.touch(QStringLiteral("ended"), at);
    }
    QPointF onStage(QGraphicsItem* o, QPointF local = {}) const { return o->mapToScene(local); }

    QImage writePng(const QString& name)
    {
        const QImage img = plat::renderStage(stage, QSize(1920, 1280));
        plat::writeTestPng(img, name);
        return img;
    }
};
