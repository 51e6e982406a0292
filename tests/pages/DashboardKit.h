#pragma once
// A dashboard page (anything on DashboardFrame) on a stage of its own, on manual time: a
// settings store in a temporary folder, a hub with fake services on ports of its own, the
// shell's navigation with stand-ins for the other pages, every painter the app registers,
// and an options overlay that notes how it was opened.
//
//     DashboardKit kit;
//     kit.scenes.registerScene("racePage", [&kit] { return std::make_unique<racePage>(kit.shell); });
//     kit.load("racePage");        // created, not shown, as start-up pre-loads it
//     kit.show("racePage");        // shown at once, as a page number code shows it
//     kit.update();                // one "DataUpdate" with kit.record() to every data callback
#include "app/StandInSceneKit.h"
#include "app/startup.h"
#include "controls/CarStatusPainters.h"
#include "controls/DialPainters.h"
#include "controls/Font.h"
#include "controls/WidgetPainters.h"
#include "pages/DashboardFrame.h"
#include "pages/DashboardPainters.h"
#include "pages/VehiclePainters.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "tests/app/PageShellKit.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>
#include <memory>

using OptionsOverlayProbe = NotingOverlayProbe;

struct DashboardKit : PageShellKit {
    // The app has been up for a while: the first once-a-second tick comes at once.
    static constexpr qint64 kStartMs = 100000;

    std::unique_ptr<Navigation> nav;
    QList<plat::SceneParams> overlaysOpened;
    int pageChanges = 0; // GOTONEXTPAGE calls
    std::unique_ptr<Font> font; // outlives the scenes: removed in the destructor's body

    explicit DashboardKit(QSize stageSize = QSize(960, 640), const QString& platform = QStringLiteral("Android"))
        : PageShellKit(stageSize)
    {
        time.setNow(kStartMs);
        registerWidgetPainters(assets);
        registerDialPainters(assets);
        registerCarStatusPainters(assets);
        registerVehiclePagePainters(assets);
        registerDashboardPainters(assets);
        config.load();
        hub.setSettings(&config);
        shell.platform = platform;
        systemFonts();
        setStageConstants(shell);

        nav = std::make_unique<Navigation>(shell, [] {});
        Navigation* n = nav.get();
        wireNavigation(n);
        shell.GOTONEXTPAGE = [this, n] {
            ++pageChanges;
            n->gotoNextPage();
        };

        registerStandInScenes(scenes, shell);
        scenes.registerScene(QStringLiteral("optionsPage"),
                             [this] { return std::make_unique<OptionsOverlayProbe>(overlaysOpened); });
    }

    ~DashboardKit()
    {
        removeScenes();
        shell.textFactory = {};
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

    QString pageName; // the page load() or show() was last given
    template <class Page = DashboardFrame> Page* page() const { return dynamic_cast<Page*>(scenes.scene(pageName)); }
    void load(const QString& name)
    {
        pageName = name;
        scenes.load(name);
    }
    // Shown at once, as the page's number code shows it.
    void show(const QString& name)
    {
        pageName = name;
        nav->processSignalFunc(Navigation::pages().indexOf(name) + 1);
    }

    TelemetryRecord& record() { return hub.telemetry(); }
    // One "DataUpdate" / "DataInit" with the hub's record to the page's data callback.
    void update() { page()->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &hub.telemetry()}); }
    void init() { page()->onDataCallback(DataEvent{QStringLiteral("DataInit"), &hub.telemetry()}); }

    // The settings file as it is on disk now ("" when there is none).
    QByteArray settingsFile() const
    {
        QFile f(paths.documentsFile(QString::fromLatin1(ConfigManager::FILE_NAME)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool removeSettingsFile() const { return QFile::remove(paths.documentsFile(QString::fromLatin1(ConfigManager::FILE_NAME))); }

    // A finger put down, moved through the points and lifted at the last; true when a
    // control kept the lift (what the page's touch hook keeps does not count).
    bool drag(const QList<QPointF>& stagePoints, int id = 0)
    {
        input.touch(QStringLiteral("began"), stagePoints.first(), id);
        for (int i = 1; i < stagePoints.size(); ++i)
            input.touch(QStringLiteral("moved"), stagePoints[i], id);
        return input.touch(QStringLiteral("ended"), stagePoints.last(), id);
    }
    bool tap(QPointF stagePos) { return drag({stagePos}); }
    // A point given from the screen centre, as the pages place things.
    QPointF fromCentre(double x, double y) const
    {
        return {shell.HALF_WIDTH + shell.STAGE_LEFT + x, shell.HALF_HEIGHT + shell.STAGE_TOP + y};
    }

    // The whole screen as the window shows it at 1920 x 1280, written to the tests' folder.
    QImage writePng(const QString& name)
    {
        const QImage img = plat::renderStage(stage, QSize(1920, 1280));
        plat::writeTestPng(img, name);
        return img;
    }
};
