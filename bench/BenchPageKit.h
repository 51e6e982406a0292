#pragma once
// One page on a 960 x 640 stage on manual time, with a settings store in a temporary folder
// and the shell pointing at both: what the page benchmarks stand on. No hub, no input.
#include "BenchMain.h"
#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "platform/Assets.h"
#include "platform/Render.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/Transitions.h"
#include "platform/core/Time.h"
#include "telemetry/TelemetryRecord.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>

// A base, so its members are made before the kit's own and go after them. Settings are not
// loaded here: kits change them after load().
struct BenchPageKit {
    QTemporaryDir dir;
    plat::ManualTime time;
    plat::Assets assets;
    plat::Stage stage{time, QSize(960, 640)};
    plat::Transitions transitions{time, time};
    plat::SceneManager scenes{stage.root(), transitions};
    ConfigManager config{plat::Paths(dir.path())};
    Shell shell;
    TelemetryRecord record;

    explicit BenchPageKit(QStringList assetFolders = {}) : assets(std::move(assetFolders))
    {
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.stage = &stage;
        shell.scenes = &scenes;
        shell.transitions = &transitions;
        shell.CONFIGMGR = &config;
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
    }

    // The page registered under its name and shown at once.
    template <class Page> Page* showPage(const QString& name)
    {
        scenes.registerScene(name, [this] { return std::make_unique<Page>(shell); });
        scenes.goTo(name);
        return dynamic_cast<Page*>(scenes.scene(name));
    }
};

// Timed: one data callback; not timed: the next packet it reads.
template <class Kit> void timeEachUpdate(benchmark::State& state, Kit& kit)
{
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kit.nextPacket(++n);
        state.ResumeTiming();
        kit.update();
    }
}

// Timed: one render of the stage at 1920 x 1280; not timed: the packet and callback before it.
template <class Kit> void timeEachRender(benchmark::State& state, Kit& kit)
{
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kit.nextPacket(++n);
        kit.update();
        state.ResumeTiming();
        QImage img = plat::renderStage(kit.stage, QSize(1920, 1280));
        benchmark::DoNotOptimize(img.constBits());
    }
}
