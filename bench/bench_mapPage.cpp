// The map page with 56 cars moving round a track, racing: one data callback in the follow
// view and in the oriented view (over a generated track picture, and in the no-map state that
// ships), and one render of the page to an image at 1920 x 1280.
#include "pages/DashboardPainters.h"
#include "platform/Input.h"
#include "telemetry/DataEvent.h"
#include "timing/MapPainters.h"
#include "timing/mapPage.h"

#include "BenchPageKit.h"

#include <QDir>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int kCars = 56;

// The maps folder with a plain track picture, made before the base's assets read it.
struct MapsFolder {
    QTemporaryDir maps;
    MapsFolder()
    {
        QDir(maps.path()).mkpath(QStringLiteral("maps"));
        QImage img(1024, 1024, QImage::Format_ARGB32);
        img.fill(QColor(40, 60, 40));
        img.save(maps.filePath(QStringLiteral("maps/test ring_.png")));
    }
};

struct Kit : MapsFolder, BenchPageKit {
    plat::Input input{stage.scene(), &time};
    mapPage* page = nullptr;

    Kit(bool oriented, bool picture) : BenchPageKit(QStringList{maps.path()} + plat::Assets::defaultFolders())
    {
        registerMapPagePainters(assets);
        registerDashboardPainters(assets);
        time.setNow(100000);
        config.load();
        config.setToggle(QStringLiteral("useAutoTrack"), true);
        config.setToggle(QStringLiteral("useAutoOrientation"), oriented);
        shell.input = &input;
        page = showPage<mapPage>(QStringLiteral("mapPage"));
        initTelemetry(record);
        record.trackName = picture ? "Test Ring" : "Oschersleben";
        record.trackLen = 3000;
        record.sessionState = SESSION_RACE;
        record.raceState = RACESTATE_RACING;
        record.numPlayers = kCars;
        record.numLaps = 20;
        record.carID = 7;
        for (int i = 1; i <= kCars; ++i)
            record.cars[i].name = "Driver Number " + QByteArray::number(i);
        page->onDataCallback(DataEvent{QStringLiteral("DataInit"), &record});
        nextPacket(0);
    }
    ~Kit() { scenes.remove(QStringLiteral("mapPage")); }

    // 16 ms later: every car a little further round, two of them swapping places now and then.
    void nextPacket(int64_t n)
    {
        time.advance(16);
        for (int i = 1; i <= kCars; ++i) {
            const double a = 0.002 * double(n) + 2 * M_PI * (i - 1) / kCars;
            ParticipantEntry& c = record.cars[i];
            c.x = std::round(400 * std::cos(a));
            c.z = std::round(250 * std::sin(a));
            c.rp = i;
        }
        if (n % 20 < 10)
            std::swap(record.cars[3 + int(n / 20) % 50].rp, record.cars[4 + int(n / 20) % 50].rp);
        record.speed = 80 + double(n % 200);
        record.orientation = 0.002 * double(n);
        record.timeLeft = -1;
        record.lap = 1 + double(n / 1000 % 20);
    }
    void update() { page->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &record}); }
};

void BM_MapUpdate56Cars(benchmark::State& state)
{
    Kit kit(state.range(0) != 0, state.range(1) != 0);
    timeEachUpdate(state, kit);
}
BENCHMARK(BM_MapUpdate56Cars)
    ->ArgNames({"oriented", "picture"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_MapRender1920x1280(benchmark::State& state)
{
    Kit kit(true, state.range(0) != 0);
    timeEachRender(state, kit);
}
BENCHMARK(BM_MapRender1920x1280)->ArgName("picture")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
