// The live timing leaderboard in a 56-car race: one model update for a packet (every car
// on a new metre, the split traces a lap long, every update a gap refresh: the worst case),
// and one redraw of all 56 rows (every row flagged) with the model update around it.
#include "app/Shell.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Stage.h"
#include "platform/core/Time.h"
#include "telemetry/TelemetryRecord.h"
#include "timing/LiveTimingModel.h"
#include "timing/UIControl_TimingChart.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCars = 56;
constexpr int kLapMetres = 5782;

// 56 named cars in a race under way, each with a trace for every metre of the lap.
void fillRace(TelemetryRecord& t)
{
    t.sessionState = SESSION_RACE;
    t.raceState = RACESTATE_RACING;
    t.numPlayers = kCars;
    t.numLaps = 30;
    t.carID = 7;
    for (int i = 1; i <= kCars; ++i) {
        ParticipantEntry& c = t.cars[i];
        c.name = "Driver number " + QByteArray::number(i);
        c.rp = i;
        c.lap = 3;
        c.lapsCompleted = 2;
        c.sector = 1 + (i % 3);
        c.lapDist = 4000 - 60 * i;
        c.lastSectorTime = 30 + 0.01 * i;
        t.raceOrder.set(i, i);
        SplitTrace* trace = t.splits.obtain(c.name);
        for (int m = 1; m <= kLapMetres; ++m)
            trace->split.insert(m, 100000 + m * 20 + i * 400);
    }
}

// Every car one metre on, with its trace written as the decoder would.
void advance(TelemetryRecord& t, qint64 now)
{
    for (int i = 1; i <= kCars; ++i) {
        ParticipantEntry& c = t.cars[i];
        c.lapDist = c.lapDist >= kLapMetres ? 1 : c.lapDist + 1;
        t.splits.find(c.name)->split.insert(int(c.lapDist), now);
    }
}

void BM_ModelUpdate56Cars(benchmark::State& state)
{
    plat::ManualTime time;
    time.setNow(100000);
    TelemetryRecord t;
    fillRace(t);
    LiveTimingModel model(time);
    model.update(&t);
    time.advance(1001);
    model.update(&t);
    for (auto _ : state) {
        time.advance(1001); // every update a gap refresh
        advance(t, time.nowMs());
        model.update(&t);
    }
    benchmark::DoNotOptimize(model.rowStats(kCars)->deltaLeader);
}
BENCHMARK(BM_ModelUpdate56Cars)->Unit(benchmark::kMicrosecond);

void BM_BoardRedraw56Rows(benchmark::State& state)
{
    plat::ManualTime time;
    time.setNow(100000);
    plat::Assets assets;
    plat::Stage stage(time, QSize(960, 640));
    Shell shell;
    shell.assets = &assets;
    shell.clock = &time;
    shell.timers = &time;
    shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = QStringLiteral("systemFontBold");
    auto* layer = new plat::Group(stage.root());
    auto& chart = *new UIControl_TimingChart(shell, layer, -480, -258, 960, 576); // the layer owns it
    TelemetryRecord t;
    fillRace(t);
    chart.update(&t);
    time.advance(1001);
    chart.update(&t);
    int mode = 0;
    for (auto _ : state) {
        time.advance(1001);
        advance(t, time.nowMs());
        // A mode change flags every row; the update redraws them all.
        chart.setDisplayMode(1 + (mode++ % 3));
        chart.update(&t);
    }
    delete layer;
}
BENCHMARK(BM_BoardRedraw56Rows)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The mode changes log a line each; keep them out of the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
