// The telemetry hub per message: a Direct Mode telemetry datagram through the hub (decode,
// button edges, delivery to 8 data callbacks) and a companion "update" message of a full
// field through the Shared Memory decoder, on its own and through the hub.
#include "telemetry/HubTestKit.h"
#include "telemetry/PacketBuilder.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kPackets = 1024;
constexpr int kDataCallbacks = 8;

// Every car a metre or more on per packet; the mapped pad button goes down in every other
// packet, so half the packets send a navigation code.
std::vector<QByteArray> raceStream()
{
    return pkt::raceStream(kPackets, [](pkt::Telemetry& p, int n) { p.joyPad(n % 2 ? 1 : 0); });
}

// What a page's callback does at the least: look at the event and read a few fields.
void addPages(hubtest::Rig& rig, std::vector<int>& owners, double& sink)
{
    owners.resize(kDataCallbacks);
    for (int k = 0; k < kDataCallbacks; ++k)
        rig.hub.addCallback(&owners[size_t(k)], [&sink](const DataEvent& e) {
            if (e.type == u"DataUpdate" || e.type == u"DataInit")
                if (const TelemetryRecord* t = e.record())
                    sink += t->speed + t->rpm + t->cars[1].lapDist;
        });
    rig.hub.addSignalCallback(&owners, [&sink](double f) { sink += f; });
    rig.hub.addSignalCallback(&sink, [&sink](double f) { sink -= f; });
}

void BM_HubDirectTelemetry56Racing(benchmark::State& state)
{
    const auto stream = raceStream();
    hubtest::Rig rig(65535); // no socket: datagrams are handed over as the listener would
    rig.settings.setToggle("consoleMode", true);
    rig.settings.setValue("NextPagePadType", "Joypad");
    rig.settings.setValue("NextPagePadValue", 1);
    rig.settings.setValue("RacePagePadType", "DPad");
    rig.settings.setValue("RacePagePadValue", 4);
    rig.hub.create();
    std::vector<int> owners;
    double sink = 0;
    addPages(rig, owners, sink);
    rig.send(pkt::racePacket(56, 0));
    rig.send(pkt::driverNames());
    for (int offset : {16, 32, 48})
        rig.send(pkt::driverNames(offset));

    size_t n = 0;
    for (auto _ : state) {
        rig.time.setNow(rig.time.nowMs() + 16);
        rig.send(stream[n++ % kPackets]);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
    if (rig.hub.telemetry().splits.size() != 56)
        state.SkipWithError("split traces were not written");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubDirectTelemetry56Racing)->Unit(benchmark::kMicrosecond);

// An update message of 32 cars, as the listener hands it over (decoded JSON).
QJsonObject fieldUpdate(double sequence) { return hubtest::updateMessage(sequence, 32); }

void BM_SharedMemoryUpdate32Decoder(benchmark::State& state)
{
    const QJsonObject message = fieldUpdate(1);
    TelemetryRecord t;
    initTelemetry(t);
    const sm::Units units;
    sm::ChangeLogs logs;
    for (auto _ : state) {
        auto update = sm::readUpdate(message, units);
        if (!update) {
            state.SkipWithError("update refused");
            break;
        }
        sm::applyUpdate(*update, t, logs, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedMemoryUpdate32Decoder)->Unit(benchmark::kMicrosecond);

// The same through the hub: envelope, check, a fresh signal in every message, apply,
// 8 data callbacks.
void BM_SharedMemoryUpdate32Hub(benchmark::State& state)
{
    std::vector<QJsonValue> messages;
    for (int k = 0; k < 2; ++k)
        messages.push_back(fieldUpdate(k + 1));
    hubtest::Rig rig(65535);
    rig.hub.create();
    std::vector<int> owners;
    double sink = 0;
    addPages(rig, owners, sink);
    size_t n = 0;
    for (auto _ : state) {
        rig.send(messages[n++ % 2]);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedMemoryUpdate32Hub)->Unit(benchmark::kMicrosecond);

// For scale: the listener's JSON decoding of the same datagram.
void BM_SharedMemoryUpdate32JsonParse(benchmark::State& state)
{
    const QByteArray text = QJsonDocument(fieldUpdate(1)).toJson(QJsonDocument::Compact);
    state.counters["bytes"] = double(text.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SharedMemoryUpdate32JsonParse)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
