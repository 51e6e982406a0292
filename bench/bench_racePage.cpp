// The race page: its data callback for one packet of a 20-car race (every shown value
// changed, the gaps and the once-a-second tick coming on their clocks, a lap line every
// 100 packets), and one render of the page to 1920 x 1280 after such a packet, per layout.
#include "controls/CarStatusPainters.h"
#include "pages/DashboardPainters.h"
#include "pages/VehiclePainters.h"
#include "pages/racePage.h"
#include "telemetry/DataEvent.h"

#include "BenchPageKit.h"

#include <benchmark/benchmark.h>

namespace {

// Holds one page and one record for a whole benchmark. The constructor fixes the race around them,
// nextPacket rewrites the record in place and moves the manual clock, and update gives the page a
// pointer to that same record. Packet values derive from the packet number alone, so equal packet
// numbers give equal data.
struct Kit : BenchPageKit {
    racePage* page = nullptr;

    explicit Kit(int layout)
    {
        time.setNow(100000);
        registerCarStatusPainters(assets);
        registerVehiclePagePainters(assets);
        registerDashboardPainters(assets);
        config.load();
        // Set after load and before showPage, so that the page is built with the benchmark's
        // layout and clock setting rather than with loaded ones.
        config.setValue(QStringLiteral("RacePageLayout"), layout);
        config.setToggle(QStringLiteral("ShowClock"), true);
        page = showPage<racePage>(QStringLiteral("racePage"));
        initTelemetry(record);
        record.sessionState = SESSION_RACE;
        record.raceState = RACESTATE_RACING;
        record.gameState = GAME_INGAME_PLAYING;
        record.numPlayers = 20;
        record.numLaps = 30;
        record.fuelCap = 100;
        record.maxRPM = 8500;
        record.oilKPA = 400;
        record.pitStatus = 0;
        for (int i = 1; i <= 20; ++i) {
            record.cars[i].name = QByteArray("Driver ") + QByteArray::number(i) + " of the field";
            record.raceOrder.set(i, 21 - i);
        }
    }
    // This body runs before the base's members are destroyed, so the scene is removed while the
    // record and clock it works with still exist.
    ~Kit() { scenes.remove(QStringLiteral("racePage")); }

    void nextPacket(int64_t n)
    {
        time.advance(16);
        TelemetryRecord& r = record;
        const double k = double(n % 100);
        // Whole-number division holds the lap for 100 packets: packet 99 is on lap 1 at progress
        // 0.99, packet 100 on lap 2 at 0. After lap 30 the count returns to 1.
        r.lap = 1 + (n / 100) % 30;
        r.lapProgress = k / 100;
        r.curTime = k * 0.9;
        r.lastLap = 90 + (n / 100) % 7;
        r.speed = 120 + k, r.rpm = 5000 + 35 * k, r.gear = 1 + n % 6;
        r.throttle = k, r.brake = 99 - k, r.clutch = n % 7;
        r.pos = 1 + (n / 50) % 20;
        r.deltaAhead = 0.5 + k * 0.01, r.deltaBehind = 1.5 + k * 0.02;
        // Blue for packets 0 to 199, then no flag for the next 400, repeating every 600 packets.
        r.flag = (n / 200) % 3 == 0 ? FLAG_COLOUR_BLUE : 0;
        r.tempAmb = 20 + k * 0.1, r.tempTrk = 30 + k * 0.1;
        r.oilTemp = 100 + k * 0.3, r.waterTemp = 90 + k * 0.2;
        // Uses n, not k, so the fuel keeps falling across lap lines: 90 at packet 0, 88 at packet
        // 100.
        r.fuelLevel = 90 - n * 0.02;
        r.flTemp = 60 + k * 0.6, r.frTemp = 61 + k * 0.6, r.rlTemp = 62 + k * 0.6, r.rrTemp = 63 + k * 0.6;
        r.flBrakeTemp = 250 + k * 4, r.frBrakeTemp = 251 + k * 4, r.rlBrakeTemp = 252 + k * 4,
        r.rrBrakeTemp = 253 + k * 4;
        r.flKPA = 150 + k, r.frKPA = 151 + k, r.rlKPA = 152 + k, r.rrKPA = 153 + k;
        r.flWear = k * 0.2, r.frWear = k * 0.2, r.rlWear = k * 0.1, r.rrWear = k * 0.1;
        r.dmgAero = double(n % 40), r.dmgEngine = double(n % 30);
    }

    void update() { page->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &record}); }
};

void BM_DataCallbackOnePacket20Cars(benchmark::State& state)
{
    Kit kit(int(state.range(0)));
    timeEachUpdate(state, kit);
}
BENCHMARK(BM_DataCallbackOnePacket20Cars)->ArgName("layout")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_RenderAfterPacket1920x1280(benchmark::State& state)
{
    Kit kit(int(state.range(0)));
    timeEachRender(state, kit);
}
BENCHMARK(BM_RenderAfterPacket1920x1280)->ArgName("layout")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
