// The analogue dials: one update for a new packet (needle, digits, LEDs), a redraw of the
// rev counter's scale for a new rev limit, and drawing a dial that changed.
#include "controls/UIControl_Gauge.h"
#include "controls/UIControl_Speedo.h"
#include "controls/UIControl_Tacho.h"
#include "tests/controls/DialTestKit.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

struct Kit : DialTestKit {
    // A packet that changes every value a dial shows.
    void nextPacket(int64_t n)
    {
        record.rpm = 2000 + double(n % 6000);
        record.speed = double(n % 300);
        record.gear = double(n / 50 % 8 - 1);
        record.oilKPA = double(n % 600);
        record.waterKPA = double(n % 200);
        record.oilTemp = 80 + double(n % 40);
        record.waterTemp = 70 + double(n % 30);
    }
};

void BM_TachoUpdate(benchmark::State& state)
{
    Kit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 256, 256);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        tacho->update(kit.record, n % 3 == 0, n % 5 == 0);
    }
}
BENCHMARK(BM_TachoUpdate)->Unit(benchmark::kMicrosecond);

void BM_SpeedoUpdate(benchmark::State& state)
{
    Kit kit;
    auto* speedo = new UIControl_Speedo(kit.shell, kit.layer, 256, 256, 228.0);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        speedo->update(kit.record);
    }
}
BENCHMARK(BM_SpeedoUpdate)->Unit(benchmark::kMicrosecond);

void BM_OilAndWaterUpdate(benchmark::State& state)
{
    Kit kit;
    auto* oil = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 128, 128);
    auto* water = new UIControl_Gauge(kit.shell, QStringLiteral("water"), kit.layer, 384, 128);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        oil->update(kit.record);
        water->update(kit.record);
    }
}
BENCHMARK(BM_OilAndWaterUpdate)->Unit(benchmark::kMicrosecond);

// A new rev limit: the scale's marks and numbers are made again (the canvas renders at its
// next paint).
void BM_TachoScaleRebuild(benchmark::State& state)
{
    Kit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 256, 256);
    int64_t n = 0;
    for (auto _ : state) {
        kit.record.maxRPM = ++n % 2 ? 8500 : 8000;
        tacho->update(kit.record);
        // What returning to the event loop does: Qt polishes the new items (unbounded otherwise).
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_TachoScaleRebuild)->Unit(benchmark::kMicrosecond);

// The same with the canvas's render into its cached picture at 2 pixels a unit.
void BM_TachoScaleRedrawAndRender(benchmark::State& state)
{
    Kit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 256, 256);
    int64_t n = 0;
    for (auto _ : state) {
        kit.record.maxRPM = ++n % 2 ? 12500 : 12000;
        tacho->update(kit.record);
        tacho->dial().canvas()->render();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_TachoScaleRedrawAndRender)->Unit(benchmark::kMicrosecond);

// Drawing the rev counter after an update, at one pixel a unit, as a frame repaints it.
void BM_TachoFrame(benchmark::State& state)
{
    Kit kit;
    auto* tacho = new UIControl_Tacho(kit.shell, kit.layer, 256, 256);
    QImage img(512, 512, QImage::Format_ARGB32_Premultiplied);
    int64_t n = 0;
    for (auto _ : state) {
        kit.nextPacket(++n);
        tacho->update(kit.record, n % 3 == 0, false);
        img.fill(Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        kit.scene->render(&p, QRectF(img.rect()), QRectF(0, 0, 512, 512));
        p.end();
        QCoreApplication::sendPostedEvents();
    }
}
BENCHMARK(BM_TachoFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Each rebuild logs its new limit; a terminal's speed is not what is measured.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
