// libFuzzer target for the Direct Mode decoder (-DKESTROVA_FUZZ=ON, clang). One decoder and
// record live across inputs, as in the app, so state-dependent paths (names, traces,
// evictions) are reached too. Run: fuzz_decoder -max_total_time=60 [corpus dir]
#include "telemetry/dataProcessorRawStruct.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/DecoderInvariants.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

namespace {
struct State {
    State()
    {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        initTelemetry(t);
    }
    dataProcessorRawStruct dp;
    TelemetryRecord t;
    qint64 now = 1;
    quint64 runs = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static State s;
    s.now += 17;
    ++s.runs;
    if (s.runs % 4096 == 0) {
        const quint64 r = s.runs / 4096;
        s.dp.setOptions({bool(r & 1), bool(r & 2), bool(r & 4), bool(r & 8)});
        s.dp.processSystemEvent((r & 16) ? u"applicationSuspend" : u"applicationResume", s.t, s.now);
    }
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const quint64 before = inv::fingerprint(s.t);
    const DecodeResult r = s.dp.processStruct(bytes, s.t, s.now);
    if (!r.accepted && inv::fingerprint(s.t) != before) {
        std::fprintf(stderr, "dropped datagram changed the record\n");
        std::abort();
    }
    const QString fault = inv::check(s.t);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
