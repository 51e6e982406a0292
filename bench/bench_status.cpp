// The car-status controls: one update of each for a new packet (every shown value changed),
// all of them together as the race page drives them, and drawing the tyre diagram after an
// update (its four masked overlays are the costliest thing they paint).
#include "app/Shell.h"
#include "controls/CarStatusPainters.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_Brakes.h"
#include "controls/UIControl_DRSKers.h"
#include "controls/UIControl_LapTimeScroller.h"
#include "controls/UIControl_Suspension.h"
#include "controls/UIControl_TireAndBrake.h"
#include "controls/UIControl_Tires.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/core/Time.h"
#include "telemetry/TelemetryRecord.h"
#include "BenchMain.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct Kit {
    plat::ManualTime time;
    plat::Assets assets;
    Shell shell;
    TelemetryRecord record;
    std::unique_ptr<QGraphicsScene> scene = std::make_unique<QGraphicsScene>();
    plat::Group* layer = new plat::Group;

    Kit()
    {
        registerCarStatusPainters(assets);
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.FONT_NUMERIC = shell.FONT_LAPTIMES = QStringLiteral("systemFontBold");
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        scene->addItem(layer);
        initTelemetry(record);
    }

    // A packet that changes every value these controls show (whole numbers, as Direct Mode
    // delivers them), crossing the colour bands now and then.
    void nextPacket(int64_t n)
    {
        TelemetryRecord& r = record;
        const double k = double(n % 100);
        r.flTemp = 60 + k * 0.6, r.frTemp = 61 + k * 0.6, r.rlTemp = 62 + k * 0.6, r.rrTemp = 63 + k * 0.6;
        r.flBrakeTemp = 250 + k * 4, r.frBrakeTemp = 251 + k * 4, r.rlBrakeTemp = 252 + k * 4,
        r.rrBrakeTemp = 253 + k * 4;
        r.flKPA = 150 + k, r.frKPA = 151 + k, r.rlKPA = 152 + k, r.rrKPA = 153 + k;
        r.flWear = k, r.frWear = 99 - k, r.rlWear = k, r.rrWear = 99 - k;
        r.dmgBrakeFL = k, r.dmgBrakeFR = 99 - k, r.dmgBrakeRL = k, r.dmgBrakeRR = 99 - k;
        r.dmgSuspensionFL = 99 - k, r.dmgSuspensionFR = k, r.dmgSuspensionRL = 99 - k, r.dmgSuspensionRR = k;
        r.dmgAero = k, r.dmgEngine = 99 - k;
        r.boostAmount = k, r.boostActive = n % 2;
        r.raceState = RACESTATE_RACING;
        r.curTime = double(n % 90000) * 0.001;
        r.lap = 1 + double(n / 90000);
        r.invalid = n % 7 == 0;
    }
};

void BM_TiresUpdate(benchmark::State& state)
{
    Kit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer, false, 90, 110);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        tires->update(kit.record);
    }
}
BENCHMARK(BM_TiresUpdate)->Unit(benchmark::kMicrosecond);

void BM_BrakesUpdate(benchmark::State& state)
{
    Kit kit;
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer, 210, 110);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        brakes->update(kit.record);
    }
}
BENCHMARK(BM_BrakesUpdate)->Unit(benchmark::kMicrosecond);

void BM_SuspensionUpdate(benchmark::State& state)
{
    Kit kit;
    auto* susp = new UIControl_Suspension(kit.shell, kit.layer, 210, 110);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        susp->update(kit.record);
    }
}
BENCHMARK(BM_SuspensionUpdate)->Unit(benchmark::kMicrosecond);

void BM_BarUpdate(benchmark::State& state)
{
    Kit kit;
    auto* bar = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 12, 32);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        bar->update(kit.record.dmgAero);
    }
}
BENCHMARK(BM_BarUpdate)->Unit(benchmark::kMicrosecond);

void BM_BoostBarUpdate(benchmark::State& state)
{
    Kit kit;
    auto* boost = new UIControl_DRSKers(kit.shell, kit.layer, 0, 0, 200, 32);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        boost->update(kit.record);
    }
}
BENCHMARK(BM_BoostBarUpdate)->Unit(benchmark::kMicrosecond);

// One corner panel with its tyre texts (the once-a-second case) and without.
void BM_TireAndBrakeUpdate(benchmark::State& state)
{
    Kit kit;
    auto* panel = new UIControl_TireAndBrake(kit.shell, kit.layer, QStringLiteral("FL"));
    const bool tyres = state.range(0) != 0;
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        panel->update(kit.record, tyres);
    }
}
BENCHMARK(BM_TireAndBrakeUpdate)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The running lap's time changes with every packet.
void BM_LapTimeScrollerUpdate(benchmark::State& state)
{
    Kit kit;
    auto* scroller = new UIControl_LapTimeScroller(kit.shell, kit.layer, 300, 100, 200, 220);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        scroller->update(kit.record);
    }
}
BENCHMARK(BM_LapTimeScrollerUpdate)->Unit(benchmark::kMicrosecond);

// A new lap: a row is made, the others move and the oldest starts its fade.
void BM_LapTimeScrollerNewLap(benchmark::State& state)
{
    Kit kit;
    auto* scroller = new UIControl_LapTimeScroller(kit.shell, kit.layer, 300, 100, 200, 220);
    int64_t lap = 0;
    for (auto _ : state) {
        if (lap == 200) { // stays under the row bound, as a long race would
            state.PauseTiming();
            scroller->reset();
            lap = 0;
            state.ResumeTiming();
        }
        kit.record.lap = double(++lap);
        kit.record.lastLap = 88.5;
        kit.record.curTime = 0.016;
        kit.record.raceState = RACESTATE_RACING;
        scroller->update(kit.record);
    }
}
BENCHMARK(BM_LapTimeScrollerNewLap)->Unit(benchmark::kMicrosecond);

// Everything on the race page's car-status side for one packet: four corner panels, the
// tyre, brake and suspension diagrams, two damage bars, the boost bar and the scroller.
void BM_AllStatusControlsUpdate(benchmark::State& state)
{
    Kit kit;
    UIControl_TireAndBrake* panels[4];
    const char* corners[] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i)
        panels[i] = new UIControl_TireAndBrake(kit.shell, kit.layer, QString::fromLatin1(corners[i]));
    auto* tires = new UIControl_Tires(kit.shell, kit.layer, false, 90, 110);
    auto* brakes = new UIControl_Brakes(kit.shell, kit.layer, 210, 110);
    auto* susp = new UIControl_Suspension(kit.shell, kit.layer, 210, 110);
    auto* aero = new UIControl_Bar(kit.shell, kit.layer, 0, 0, 12, 32);
    auto* engine = new UIControl_Bar(kit.shell, kit.layer, 20, 0, 12, 32);
    auto* boost = new UIControl_DRSKers(kit.shell, kit.layer, 0, 0, 200, 32);
    auto* scroller = new UIControl_LapTimeScroller(kit.shell, kit.layer, 300, 100, 200, 220);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        for (auto* p : panels)
            p->update(kit.record, true);
        tires->update(kit.record);
        brakes->update(kit.record);
        susp->update(kit.record);
        aero->update(kit.record.dmgAero);
        engine->update(kit.record.dmgEngine);
        boost->update(kit.record);
        scroller->update(kit.record);
    }
}
BENCHMARK(BM_AllStatusControlsUpdate)->Unit(benchmark::kMicrosecond);

// Drawing the tyre diagram after an update, at one pixel a unit, as a frame repaints it.
void BM_TiresFrame(benchmark::State& state)
{
    Kit kit;
    auto* tires = new UIControl_Tires(kit.shell, kit.layer, false, 90, 110);
    tires->setPosition(200, 250);
    QImage img(400, 500, QImage::Format_ARGB32_Premultiplied);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        tires->update(kit.record);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        kit.scene->render(&p, QRectF(img.rect()), QRectF(0, 0, 400, 500));
        p.end();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_TiresFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
