#pragma once
// The timing page on a stage of its own, on manual time: a settings store in a temporary
// folder, a hub with fake services, stand-ins for the other scenes, an options overlay that
// notes how it was opened, fake mail, clipboard and file opener, and the stage's own capture.
#include "app/StandInSceneKit.h"
#include "pages/DashboardPainters.h"
#include "platform/Display.h"
#include "platform/NativeServices.h"
#include "platform/Render.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "tests/app/PageShellKit.h"
#include "timing/TimingPagePainters.h"
#include "timing/UIControl_LapTimeChart.h"
#include "timing/UIControl_TimingChart.h"
#include "timing/timingPage.h"
#include "controls/UIControl_PopupMenu.h"

#include <memory>

using TimingNotingOverlay = NotingOverlayProbe;

struct TimingPageKit : PageShellKit {
    plat::FakeClipboard clipboard;
    plat::FakeFileOpener opener;
    plat::FakeMailer mailer;
    plat::StageCapture capture{stage.view(), paths.picturesDir()};
    plat::TouchListener touchHook;
    int pageChanges = 0;
    QList<plat::SceneParams> overlaysOpened;

    explicit TimingPageKit(const QString& platform = QStringLiteral("Android"), bool consoleMode = true,
                           QSize frame = QSize(960, 640), bool simulator = false)
        : PageShellKit(frame)
    {
        time.setNow(100000);
        registerDashboardPainters(assets); // "cog.png", "flags.png"
        registerTimingPagePainters(assets);
        config.load();
        config.setToggle(QStringLiteral("consoleMode"), consoleMode);
        hub.setSettings(&config);
        shell.platform = platform;
        shell.simulator = simulator;
        shell.clipboard = &clipboard;
        shell.files = &opener;
        shell.mailer = &mailer;
        shell.capture = &capture;
        frameConstants(frame);
        systemFonts();
        shell.SetRuntimeTouchCallback = [this](plat::TouchListener fn) { touchHook = std::move(fn); };
        // What the shell does with a touch no hook kept: a release goes to the next page.
        input.setRuntimeTouchHandler([this](const plat::TouchEvent& e) {
            const bool kept = touchHook && touchHook(e);
            if (!kept && e.phase == QLatin1String("ended"))
                ++pageChanges;
            return kept;
        });
        enableAllPages();
        registerStandInScenes(scenes, shell);
        scenes.registerScene(QStringLiteral("timingPage"), [this] { return std::make_unique<timingPage>(shell); });
        scenes.registerScene(QStringLiteral("optionsPage"),
                             [this] { return std::make_unique<TimingNotingOverlay>(overlaysOpened); });
        initTelemetry(hub.telemetry());
        stage.show();
    }
    ~TimingPageKit()
    {
        removeScenes({QStringLiteral("timingPage")});
    }

    timingPage* load()
    {
        scenes.load(QStringLiteral("timingPage"));
        return pinnedWallClock(page());
    }
    timingPage* show()
    {
        scenes.goTo(QStringLiteral("timingPage"));
        return pinnedWallClock(page());
    }
    // Exports and summaries print the local date; a fixed one keeps a summary made in the
    // test equal to the one the page made a moment before, whatever second ticks between.
    static QDateTime wallTime() { return QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)); }
    timingPage* pinnedWallClock(timingPage* p) const
    {
        if (p && p->lapChart())
            p->lapChart()->setWallClock(&wallTime);
        if (p && p->leaderboard())
            p->leaderboard()->setWallClock(&wallTime);
        return p;
    }
    void hide() { scenes.goTo(QStringLiteral("vehiclePage")); }
    timingPage* page() const { return dynamic_cast<timingPage*>(scenes.scene(QStringLiteral("timingPage"))); }
    TelemetryRecord& t() { return hub.telemetry(); }
    void update() { page()->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &hub.telemetry()}); }
    void init() { page()->onDataCallback(DataEvent{QStringLiteral("DataInit"), &hub.telemetry()}); }
    // A "DataInit" of the session kind, the player racing.
    void session(int sessionState)
    {
        t().sessionState = sessionState;
        t().raceState = RACESTATE_RACING;
        init();
    }

    // A touch through the input, as a finger would give it, from one point to another.
    bool touch(QPointF from, QPointF to, int steps = 4)
    {
        const QPointF centre(shell.HALF_WIDTH, shell.HALF_HEIGHT);
        input.touch(QStringLiteral("began"), centre + from);
        for (int i = 1; i <= steps; ++i)
            input.touch(QStringLiteral("moved"), centre + from + (to - from) * (double(i) / steps));
        return input.touch(QStringLiteral("ended"), centre + to);
    }
    // A tap on a display object where it shows; true when an object kept the lift.
    bool tap(QGraphicsItem* o)
    {
        const QPointF at = o->mapToScene(0, 0);
        input.touch(QStringLiteral("began"), at);
        return input.touch(QStringLiteral("ended"), at);
    }
    // Chooses a menu item by its label.
    bool choose(const QString& label)
    {
        UIControl_PopupMenu* m = page()->menu();
        tap(page()->cog());
        for (int i = 1; i <= m->count(); ++i) {
            const auto item = m->itemAt(i);
            if (item && item->label == label) {
                tap(item->bg);
                return true;
            }
        }
        return false;
    }
    QStringList menuLabels() const
    {
        QStringList out;
        UIControl_PopupMenu* m = page()->menu();
        for (int i = 1; i <= m->count(); ++i)
            out << m->itemAt(i)->label;
        return out;
    }

    QImage writePng(const QString& name)
    {
        const QImage img = plat::renderStage(stage, QSize(1920, 1280));
        plat::writeTestPng(img, name);
        return img;
    }
};
