// The graph page after an hour of samples at 60 packets a second: one data callback, one
// render of the shown page at 1920 x 1280, and the process's memory after that hour.
#include "telemetry/DataEvent.h"
#include "timing/GraphPainters.h"
#include "timing/graphPage.h"

#include "BenchPageKit.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int64_t kHourOfSamples = 60 * 60 * 60;

// Resident memory of this process, or 0 if it can't be read. From "VmRSS:   5120 kB", mid(6) drops
// the label and the first word left gives 5120.
double rssKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble();
    return 0;
}

struct Kit : BenchPageKit {
    graphPage* page = nullptr;
    int64_t n = 0;
    double rssBefore = 0, rssAfter = 0;

    Kit()
    {
        registerGraphPagePainters(assets);
        config.load();
        page = showPage<graphPage>(QStringLiteral("graphPage"));
        initTelemetry(record);
        record.sessionState = SESSION_RACE;
        record.raceState = RACESTATE_RACING;
        // Read once the page is shown, so the rise to rssAfter comes from the hour of samples, not
        // from building the page.
        rssBefore = rssKiB();
        for (int64_t i = 0; i < kHourOfSamples; ++i)
            packet();
        rssAfter = rssKiB();
    }
    // The page was built on shell, which the base destroys before scenes; removing it here lets it
    // go while both still exist.
    ~Kit() { scenes.remove(QStringLiteral("graphPage")); }

    // A packet of a lap of about 100 seconds: every trace moves.
    void packet()
    {
        ++n;
        const double k = double(n % 600);
        TelemetryRecord& r = record;
        // Integer division steps the lap every 6000 packets: n = 5999 gives lap 1, n = 6000 lap 2,
        // and the hour ends on lap 37.
        r.lap = 1 + double(n / 6000);
        r.throttle = k / 6, r.brake = 100 - k / 6, r.steering = 60 * std::sin(double(n) / 90);
        r.gear = 1 + double(n % 540) / 90, r.rpm = 4000 + double(n % 90) * 60, r.speed = 80 + k / 3;
        r.flTemp = 80 + k / 60, r.frTemp = 81 + k / 60, r.rlTemp = 82 + k / 60, r.rrTemp = 83 + k / 60;
        r.flGrip = 90 + double(n % 10), r.frGrip = 91, r.rlGrip = 92, r.rrGrip = 93;
        page->onDataCallback(DataEvent{QStringLiteral("DataUpdate"), &record});
    }
};

Kit& kit()
{
    // Shared by both benchmarks, and by repeated calls of each, so the 216000 packets are fed just
    // once. Built on first use, when the QApplication already exists.
    static Kit k;
    return k;
}

void BM_DataCallbackAfterAnHour(benchmark::State& state)
{
    Kit& k = kit();
    for (auto _ : state)
        k.packet();
    state.counters["rss_before_kB"] = k.rssBefore;
    state.counters["rss_after_hour_kB"] = k.rssAfter;
}
BENCHMARK(BM_DataCallbackAfterAnHour)->Unit(benchmark::kMicrosecond);

void BM_RenderAfterAnHour1920x1280(benchmark::State& state)
{
    Kit& k = kit();
    for (auto _ : state) {
        state.PauseTiming();
        // A new sample before each render, outside the timing, so the page has changed each time
        // it is drawn.
        k.packet();
        state.ResumeTiming();
        QImage img = plat::renderStage(k.stage, QSize(1920, 1280));
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_RenderAfterAnHour1920x1280)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
