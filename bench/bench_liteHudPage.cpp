// The lite HUD: its data callback for one packet in each layout (shift lights and flash
// included, the revs sweeping through every phase, the fuel and tyre refresh coming once a
// second), a packet that changes only the revs, and one render of the page to an image at
// 1920 x 1280 in each layout after such a packet.
#include "controls/CarStatusPainters.h"
#include "controls/DialPainters.h"
#include "controls/WidgetPainters.h"
#include "pages/DashboardPainters.h"
#include "pages/LiteHudPainters.h"
#include "pages/VehiclePainters.h"
#include "pages/liteHudPage.h"
#include "telemetry/DataEvent.h"

#include "BenchPageKit.h"

#include <benchmark/benchmark.h>

namespace {

struct Kit : BenchPageKit {
    liteHudPage* page = nullptr;

    explicit Kit(int layout)
    {
        time.setNow(100000);
        registerWidgetPainters(assets);
        registerDialPainters(assets);
        registerCarStatusPainters(assets);
        registerVehiclePagePainters(assets);
        registerDashboardPainters(assets);
        registerLiteHudPainters(assets);
        config.load();
        config.setValue(QStringLiteral("LiteHudLayout"), layout);
        page = showPage<liteHudPage>(QStringLiteral("liteHudPage"));
        initTelemetry(record);
        record.sessionState = SESSION_RACE;
        record.raceState = RACESTATE_RACING;
        record.numPlayers = 18;
        record.numLaps = 12;
        record.fuelCap = 100;
        record.fuelPerLap = 2.7;
        record.maxRPM = 8000;
        for (int p = 1; p <= 18; ++p) {
            record.raceOrder.set(p, p);
            record.cars[p].name = QByteArray("Driver ") + QByteArray::number(p);
        }
    }
    ~Kit() { scenes.remove(QStringLiteral("liteHudPage")); }

    // A packet 16 ms after the last that changes every value the page shows; the revs climb
    // through the green, yellow and red phases and fall back, so the flash changes too.
    void nextPacket(int64_t n)
    {
        time.advance(16);
        TelemetryRecord& r = record;
        const double k = double(n % 100);
        r.speed = 120 + k, r.rpm = 5400 + 26 * k, r.gear = 1 + n % 6;
        r.pos = 1 + n % 18, r.lap = 1 + (n / 100) % 12, r.curTime = 30 + k * 0.016;
        r.deltaAhead = 1 + k * 0.01, r.deltaBehind = 2 - k * 0.01;
        r.oilTemp = 100 + k * 0.3, r.oilKPA = 400 + k, r.waterTemp = 90 + k * 0.2, r.waterKPA = 150 + k;
        r.fuelLevel = 80 - k * 0.3;
        r.flTemp = 60 + k * 0.6, r.frTemp = 61 + k * 0.6, r.rlTemp = 62 + k * 0.6, r.rrTemp = 63 + k * 0.6;
        r.flWear = k * 0.2, r.rrWear = k * 0.3;
        r.boostAmount = k;
        r.abs = (n / 30) % 2, r.tractionControl = (n / 45) % 2, r.stabilityControl = (n / 60) % 2;
    }

    void update() { page->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &record}); }
};

void BM_DataCallbackOnePacket(benchmark::State& state)
{
    Kit kit(int(state.range(0)));
    timeEachUpdate(state, kit);
}
BENCHMARK(BM_DataCallbackOnePacket)->ArgName("layout")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Only the engine speed moves, within one phase: the LEDs or the needle, nothing else.
void BM_DataCallbackRevsOnly(benchmark::State& state)
{
    Kit kit(int(state.range(0)));
    kit.nextPacket(1);
    kit.update();
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kit.time.advance(16);
        kit.record.rpm = 5000 + 10 * double(++n % 100);
        state.ResumeTiming();
        kit.update();
    }
}
BENCHMARK(BM_DataCallbackRevsOnly)->ArgName("layout")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_RenderAfterPacket1920x1280(benchmark::State& state)
{
    Kit kit(int(state.range(0)));
    timeEachRender(state, kit);
}
BENCHMARK(BM_RenderAfterPacket1920x1280)->ArgName("layout")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
