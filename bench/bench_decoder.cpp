// Direct Mode decoder: a full telemetry packet of 56 cars racing (split traces written for
// every car) and a participant strings packet, against a plain copy of the packet's bytes.
#include "telemetry/dataProcessorRawStruct.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/PacketBuilder.h"

#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

// The loops pick a packet with n++ % kPackets, so a stream must hold at least this many; step 1024
// wraps to packet 0.
constexpr int kPackets = 1024;

std::vector<QByteArray> raceStream()
{
    return pkt::raceStream(kPackets, [](pkt::Telemetry&, int) {});
}

// A decoder and record that have taken in a full field before timing starts: one 56-car packet,
// then four strings packets, the last three at offsets 16, 32 and 48. The loops then time decoding
// into a filled record.
struct Rig {
    dataProcessorRawStruct dp;
    TelemetryRecord t;
    qint64 now = 1000;
    Rig()
    {
        // The handler is process-wide and outlives the Rig, so later runs stay quiet too.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        initTelemetry(t);
        dp.processStruct(pkt::racePacket(56, 0).bytes(), t, now);
        dp.processStruct(pkt::driverNames().bytes(), t, now);
        for (int offset : {16, 32, 48})
            dp.processStruct(pkt::driverNames(offset).bytes(), t, now);
    }
};

void BM_DecodeTelemetry56Racing(benchmark::State& state)
{
    const auto stream = raceStream();
    Rig rig;
    size_t n = 0;
    for (auto _ : state) {
        const QByteArray& d = stream[n++ % kPackets];
        // The clock keeps rising by about one 60 Hz frame even when the stream wraps: 1016 for the
        // first timed packet, then 1032.
        rig.now += 16;
        benchmark::DoNotOptimize(rig.dp.processStruct(d, rig.t, rig.now));
        benchmark::ClobberMemory();
    }
    // Without 56 split traces the loop would have timed a lighter decode, so the result is
    // rejected.
    if (rig.t.splits.size() != 56)
        state.SkipWithError("split traces were not written");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTelemetry56Racing);

// The same field in practice: no split traces.
void BM_DecodeTelemetry56Practice(benchmark::State& state)
{
    auto stream = raceStream();
    // Byte 3 is gsState, after two bytes of buildVersion and one of packetType. The loop takes
    // references so the edits land in the stream, and runs before timing so they cost nothing.
    for (QByteArray& d : stream)
        d[3] = char(0x12); // playing, practice session
    Rig rig;
    size_t n = 0;
    for (auto _ : state) {
        const QByteArray& d = stream[n++ % kPackets];
        rig.now += 16;
        benchmark::DoNotOptimize(rig.dp.processStruct(d, rig.t, rig.now));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeTelemetry56Practice);

void BM_DecodeParticipantStrings(benchmark::State& state)
{
    const QByteArray d = pkt::driverNames();
    // The Rig has already decoded these same names, so each pass meets a record that holds them.
    Rig rig;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.dp.processStruct(d, rig.t, rig.now));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeParticipantStrings);

// Every packet renames all 16 cars, so every name is stored anew.
void BM_DecodeParticipantStringsChanging(benchmark::State& state)
{
    pkt::ParticipantStrings other = pkt::driverNames();
    for (int i = 1; i <= 16; ++i)
        other.name(i, "Another driver " + QByteArray::number(i));
    const QByteArray d[2] = {pkt::driverNames(), other};
    Rig rig;
    size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.dp.processStruct(d[n++ & 1], rig.t, rig.now));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeParticipantStringsChanging);

#pragma pack(push, 1)
struct PackedTelemetry {
    quint16 buildVersion;
    quint8 packetType;
    quint8 gsState;
    qint8 viewedParticipant;
    qint8 numParticipants;
    quint8 inputs[4];
    quint8 rsFlags;
    quint8 lapsInEvent;
    float times[21];
    quint8 rest[1367 - 96];
};
#pragma pack(pop)
// The named fields take 12 + 84 = 96 bytes and rest the other 1271. Without the packing, float
// alignment would round the size up to 1368.
static_assert(sizeof(PackedTelemetry) == 1367);

// The floor to compare with: the packet's bytes copied into a packed struct.
void BM_CopyTelemetryIntoPackedStruct(benchmark::State& state)
{
    const auto stream = raceStream();
    PackedTelemetry s;
    size_t n = 0;
    for (auto _ : state) {
        const QByteArray& d = stream[n++ % kPackets];
        // Reads 1367 bytes whatever the packet's length, so no packet in the stream may be
        // shorter.
        std::memcpy(&s, d.constData(), sizeof s);
        benchmark::DoNotOptimize(s);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CopyTelemetryIntoPackedStruct);

} // namespace

BENCHMARK_MAIN();
