// What one packet costs the whole process on the vehicle page: the datagram through the hub's
// decoder and dispatch, the page's data callback, and the repaint of what changed in a real
// view of 1920 x 1280 (offscreen), counted as the process's CPU time (all threads).
#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "pages/VehiclePainters.h"
#include "pages/vehiclePage.h"
#include "platform/Assets.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/Transitions.h"
#include "telemetry/HubTestKit.h"
#include "telemetry/PacketBuilder.h"
#include "BenchMain.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsView>
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Driving as the game sends it at 60 packets a second: speed, revs, pedals and steering move
// on every packet, the gear every second and a half, temperatures and pressures now and then.
std::vector<QByteArray> drivingStream()
{
    return pkt::raceStream(600, [](pkt::Telemetry& p, int n) {
        p.throttle(quint8((n * 5) % 256)).brake(quint8((255 - n * 3) % 256)).steering(qint8((n % 200) - 100));
        const int slow = n / 60;
        p.gear(1 + (n / 90) % 6).oilTemp(qint16(100 + slow % 20)).waterTemp(qint16(90 + slow % 10));
        p.oilKPA(quint16(300 + slow % 50)).waterKPA(quint16(150 + slow % 30)).fuelKPA(quint16(250 + slow % 40));
        for (int c = 0; c < 4; ++c) {
            p.tyreTemp(pkt::Corner(c), quint8(80 + (slow + c) % 40));
            p.tyreGrip(pkt::Corner(c), quint8(200 + (slow + c) % 50));
            p.brakeTemp(pkt::Corner(c), qint16(300 + (n / 4 + c) % 400));
        }
    });
}

struct Kit {
    hubtest::Rig rig{65535}; // no socket: datagrams are handed over as the listener would
    plat::Assets assets;
    plat::Stage stage{rig.time, QSize(1920, 1280)};
    plat::Transitions transitions{rig.time, rig.time};
    plat::SceneManager scenes{stage.root(), transitions};
    QTemporaryDir dir;
    ConfigManager config{plat::Paths(dir.path())};
    Shell shell;
    PaintCounter counter;
    std::vector<QByteArray> stream = drivingStream();
    size_t n = 0;

    explicit Kit(bool portrait)
    {
        rig.time.setNow(100000);
        registerVehiclePagePainters(assets);
        config.load();
        config.setToggle(QStringLiteral("usePortratForCar"), portrait);
        rig.settings.setToggle(QStringLiteral("consoleMode"), true);
        rig.hub.create();
        shell.assets = &assets;
        shell.clock = &rig.time;
        shell.timers = &rig.time;
        shell.stage = &stage;
        shell.scenes = &scenes;
        shell.transitions = &transitions;
        shell.CONFIGMGR = &config;
        shell.DATA = &rig.hub;
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
        scenes.registerScene(QStringLiteral("vehiclePage"), [this] { return std::make_unique<vehiclePage>(shell); });
        scenes.goTo(QStringLiteral("vehiclePage"));
        stage.view()->viewport()->installEventFilter(&counter);
        stage.show();
        rig.send(pkt::driverNames());
        for (int i = 0; i < 64; ++i)
            packet();
    }
    ~Kit() { scenes.remove(QStringLiteral("vehiclePage")); }

    void packet()
    {
        rig.time.setNow(rig.time.nowMs() + 16);
        rig.send(stream[n++ % stream.size()]);
        // The view's queued dirty-item pass, then the paint it asks for.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

void BM_PacketToPixelsVehiclePage(benchmark::State& state)
{
    Kit kit(state.range(0) != 0);
    const int before = kit.counter.paints;
    // Under callgrind the measured packets alone (all threads) are dumped after each run, so
    // instructions a packet = the dump's total / the run's iterations. No-ops otherwise.
    CALLGRIND_ZERO_STATS;
    for (auto _ : state)
        kit.packet();
    CALLGRIND_DUMP_STATS_AT("measured packets");
    if (kit.counter.paints - before < int(state.iterations()))
        state.SkipWithError("the view did not repaint after every packet");
    state.counters["paints"] = double(kit.counter.paints - before) / double(state.iterations());
}
BENCHMARK(BM_PacketToPixelsVehiclePage)->ArgName("portrait")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
