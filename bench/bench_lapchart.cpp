// The lap chart with a 40-lap session in memory: one model update for a packet of the
// running lap, the same through the control (cells redrawn), the update that crosses into a
// new lap, and one redraw of the stage at 1920 x 1280 after a new lap.
#include "app/Shell.h"
#include "platform/Assets.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "timing/LapChartModel.h"
#include "timing/UIControl_LapTimeChart.h"
#include "timing/LapChartDriver.h"
#include "BenchMain.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Laps a little slower each time, so no new best reshuffles every gap.
void driveSession(LapChartDriver& d, int laps)
{
    for (int i = 0; i < laps; ++i)
        d.driveLap(30 + 0.001 * i, 30.2, 29.9);
    d.crossLine();
}

void BM_ModelUpdateOnePacket(benchmark::State& state)
{
    LapChartDriver d;
    LapChartModel model(d.time, d.config.get());
    d.sink = [&](const TelemetryRecord& r) { model.update(r); };
    driveSession(d, 40);
    double t = 1;
    for (auto _ : state) {
        d.t.curTime = (t += 0.016);
        model.update(d.t);
        benchmark::DoNotOptimize(model.takeChanges());
    }
}
BENCHMARK(BM_ModelUpdateOnePacket)->Unit(benchmark::kMicrosecond);

struct BoardKit : LapChartDriver {
    plat::Assets assets;
    plat::Stage stage{time, QSize(960, 640)};
    Shell shell;
    plat::Group* layer = new plat::Group(stage.root());
    UIControl_LapTimeChart* chart;
    BoardKit()
    {
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.CONFIGMGR = config.get();
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = QStringLiteral("systemFontBold");
        layer->setPosition(480, 320);
        chart = new UIControl_LapTimeChart(shell, layer, -480, -258, 960, 576);
        sink = [this](const TelemetryRecord& r) { chart->update(r); };
        driveSession(*this, 40);
    }
};

void BM_ChartUpdateOnePacket(benchmark::State& state)
{
    BoardKit k;
    double t = 1;
    for (auto _ : state) {
        k.t.curTime = (t += 0.016);
        k.chart->update(k.t);
    }
}
BENCHMARK(BM_ChartUpdateOnePacket)->Unit(benchmark::kMicrosecond);

void BM_ChartUpdateNewLap(benchmark::State& state)
{
    BoardKit k;
    for (auto _ : state) {
        state.PauseTiming();
        k.driveLap(31, 30.2, 29.9); // ends in sector 3 of the lap
        k.t.lap = k.lap;
        k.t.sector = 1;
        k.t.curS3 = 29.9;
        k.t.lastLap = 91.1;
        state.ResumeTiming();
        k.chart->update(k.t); // the packet that crosses the line
    }
}
BENCHMARK(BM_ChartUpdateNewLap)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_RedrawAfterNewLap1920x1280(benchmark::State& state)
{
    BoardKit k;
    for (auto _ : state) {
        state.PauseTiming();
        k.driveLap(31, 30.2, 29.9);
        k.crossLine();
        state.ResumeTiming();
        QImage img = plat::renderStage(k.stage, QSize(1920, 1280));
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_RedrawAfterNewLap1920x1280)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
