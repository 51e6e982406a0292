// The vehicle page: its data callback for one packet (every shown value changed, the tyre
// refresh coming once a second), and one render of the page to an image at 1920 x 1280,
// in landscape and in portrait, after such a packet.
#include "pages/VehiclePainters.h"
#include "pages/vehiclePage.h"
#include "telemetry/DataEvent.h"

#include "BenchPageKit.h"

#include <benchmark/benchmark.h>

namespace {

struct Kit : BenchPageKit {
    vehiclePage* page = nullptr;

    explicit Kit(bool portrait)
    {
        time.setNow(100000);
        registerVehiclePagePainters(assets);
        config.load();
        config.setToggle(QStringLiteral("usePortratForCar"), portrait);
        page = showPage<vehiclePage>(QStringLiteral("vehiclePage"));
        initTelemetry(record);
        record.carName = "Kestrel GT3 Evo";
        record.trackName = "Hollow Ridge Circuit";
        record.sessionState = SESSION_RACE;
        record.numPlayers = 18;
        record.numLaps = 12;
        record.fuelCap = 100;
        page->onDataCallback(DataEvent{QStringLiteral("DataInit"), &record});
    }
    ~Kit() { scenes.remove(QStringLiteral("vehiclePage")); }

    // A packet 16 ms after the last that changes every value the page shows; wheels lock,
    // spin and aids switch now and then.
    void nextPacket(int64_t n)
    {
        time.advance(16);
        TelemetryRecord& r = record;
        const double k = double(n % 100);
        r.speed = 120 + k, r.rpm = 6000 + 13 * k, r.gear = 1 + n % 6;
        r.throttle = k, r.brake = 99 - k, r.clutch = n % 7, r.steering = k * 2 - 100;
        r.pos = 1 + n % 18, r.lap = 1 + (n / 100) % 12;
        r.tempAmb = 20 + k * 0.1, r.tempTrk = 30 + k * 0.1;
        r.oilTemp = 100 + k * 0.3, r.oilKPA = 400 + k, r.waterTemp = 90 + k * 0.2, r.waterKPA = 150 + k;
        r.fuelKPA = 250 + k, r.fuelLevel = 80 - k * 0.3;
        r.flTemp = 60 + k * 0.6, r.frTemp = 61 + k * 0.6, r.rlTemp = 62 + k * 0.6, r.rrTemp = 63 + k * 0.6;
        r.flBrakeTemp = 250 + k * 4, r.frBrakeTemp = 251 + k * 4, r.rlBrakeTemp = 252 + k * 4,
        r.rrBrakeTemp = 253 + k * 4;
        r.flKPA = 150 + k, r.frKPA = 151 + k, r.rlKPA = 152 + k, r.rrKPA = 153 + k;
        r.rlGrip = double(n % 20), r.rrGrip = double((n + 7) % 20);
        r.FLLock = (n / 10) % 4 == 0, r.RRLock = (n / 10) % 5 == 0;
        r.abs = (n / 30) % 2, r.tractionControl = (n / 45) % 2, r.stabilityControl = (n / 60) % 2;
    }

    void update() { page->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &record}); }
};

void BM_DataCallbackOnePacket(benchmark::State& state)
{
    Kit kit(false);
    timeEachUpdate(state, kit);
}
BENCHMARK(BM_DataCallbackOnePacket)->Unit(benchmark::kMicrosecond);

void BM_RenderAfterPacket1920x1280(benchmark::State& state)
{
    Kit kit(state.range(0) != 0);
    timeEachRender(state, kit);
}
BENCHMARK(BM_RenderAfterPacket1920x1280)->ArgName("portrait")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
