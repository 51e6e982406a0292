// libFuzzer target for the Shared Memory path (-DKESTROVA_FUZZ=ON, clang): a datagram as
// the listener's JSON mode decodes it, then the hub's handling of the value: envelope and
// version handshake, init, update with its companion signal, car arrays. One hub lives
// across inputs, as in the app, so handshake and signal state carry over; every few
// thousand inputs the settings change and are re-read.
// Run: fuzz_sharedMemory -dict=sharedMemory.dict -max_total_time=60 [corpus dir]
#include "telemetry/NetworkManager.h"
#include "telemetry/dataprocessor.h"

#include "platform/core/Fakes.h"
#include "platform/core/Time.h"
#include "telemetry/DecoderInvariants.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::abort();
}

// What must hold of the record whatever a companion sends.
QString checkRecord(const TelemetryRecord& t)
{
    QString fault;
    visitTelemetryFields(t, [&](const char* n, const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
            if (fault.isEmpty() && !std::isfinite(v))
                fault = QStringLiteral("%1 is not finite").arg(n);
    });
    for (const ParticipantEntry& e : t.cars)
        visitParticipantFields(e, [&](const char* n, const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
                if (fault.isEmpty() && !std::isfinite(v))
                    fault = QStringLiteral("cars.%1 is not finite").arg(n);
        });
    if (!fault.isEmpty())
        return fault;
    if (!(t.numPlayers >= 0 && t.numPlayers <= 64) || std::floor(t.numPlayers) != t.numPlayers)
        return QStringLiteral("numPlayers %1").arg(t.numPlayers);
    if (!t.cars.find(t.carID))
        return QStringLiteral("carID %1 names no entry").arg(t.carID);
    t.raceOrder.forEach([&](int, int car) {
        if (car < 0 || car > 64)
            fault = QStringLiteral("raceOrder holds car %1").arg(car);
    });
    return fault;
}

struct State {
    State()
    {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        hub.setSettings(&settings);
        hub.refreshConfig();
        initTelemetry(hub.telemetry());
        hub.addCallback(this, [this](const DataEvent& e) {
            if (e.type == u"DataInit" || e.type == u"DataUpdate")
                ++records;
        });
        hub.addSignalCallback(this, [this](double) { ++signalsSeen; });
    }
    static inline int argc = 1;
    static inline char arg0[] = "fuzz_sharedMemory";
    static inline char* argv[] = {arg0, nullptr};
    QCoreApplication app{argc, argv};
    plat::ManualTime time;
    plat::FakeAlerts alerts;
    plat::FakeDeviceIdle idle;
    plat::MemorySettings settings;
    dataprocessor hub{time, time, alerts, idle, plat::Paths(QDir::tempPath() + QStringLiteral("/kestrova-fuzz"))};
    quint64 runs = 0;
    quint64 records = 0;
    quint64 signalsSeen = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static State s;
    s.time.advance(17);
    if (++s.runs % 4096 == 0) {
        const quint64 r = s.runs / 4096;
        s.settings.setToggle(QStringLiteral("useMph"), r & 1);
        s.settings.setToggle(QStringLiteral("useDegF"), r & 2);
        s.settings.setValue(QStringLiteral("deviceGroup"), double(r % 5) - 1);
        s.hub.refreshConfig();
    }
    const QByteArray datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QJsonValue> value = NetworkManager::decodeDatagram(datagram);
    if (!value)
        return 0; // the listener logs it and hands nothing on
    const quint64 before = inv::fingerprint(s.hub.telemetry());
    const quint64 recordsBefore = s.records;
    s.hub.onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, *value});
    // A message that announced no record was dropped or had no data: it changed nothing.
    if (s.records == recordsBefore && inv::fingerprint(s.hub.telemetry()) != before)
        fail(QStringLiteral("a message that fired no record changed the record"));
    const QString fault = checkRecord(s.hub.telemetry());
    if (!fault.isEmpty())
        fail(fault);
    return 0;
}
