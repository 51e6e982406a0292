// Delay from a datagram's send on loopback to its event's dispatch, with the hub's 20 ms
// idle poll: a second thread sends full-size Direct Mode datagrams 16 ms apart, each
// carrying its send time. The poll design, not the socket, sets this delay.
#include "telemetry/NetworkManager.h"

#include "platform/core/Fakes.h"
#include "platform/core/Time.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Each run starts a hub on a free port, then lets a sender thread post datagrams while an event
// loop waits for their events. The sender writes its steady-clock reading into the first eight
// bytes, and the listener subtracts that from its own reading; both threads share one monotonic
// clock, so the difference is a true delay. The sorted delays become counters, and those are the
// result, since the run's own time mostly reflects the send schedule.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Binding to port 0 makes the system choose an unused port. The probe closes on return, which
// frees the port for the hub to bind.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

void BM_SendToDispatchDelay(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int spacingMs = int(state.range(1));
    const int pollMs = int(state.range(2));
    for (auto _ : state) {
        plat::RealTime rt;
        plat::FakeAlerts alerts;
        NetworkManager net(QStringLiteral("UDP"), rt, rt, alerts);
        std::vector<double> delaysMs;
        delaysMs.reserve(count);
        QEventLoop loop;
        net.addListener([&](const ClientReceiveEvent& e) {
            const QByteArray& b = std::get<QByteArray>(e.data);
            qint64 sentNs = 0;
            if (b.size() >= qsizetype(sizeof sentNs))
                std::memcpy(&sentNs, b.constData(), sizeof sentNs);
            delaysMs.push_back((steadyNs() - sentNs) / 1e6);
            if (int(delaysMs.size()) == count)
                loop.quit();
        });
        const quint16 port = freeUdpPort();
        if (!net.startDiscover(port, pollMs)) {
            state.SkipWithError("could not bind");
            return;
        }
        net.setRawMode(true);
        QThread* sender = QThread::create([=] {
            QUdpSocket s;
            s.bind(QHostAddress::LocalHost, 0);
            QByteArray packet(1367, '\0');
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < count; ++i) {
                // Waits for a fixed moment counted from t0, so a late wake-up does not push back
                // later sends: datagram 10 is due at 160 ms whatever came before.
                std::this_thread::sleep_until(t0 + std::chrono::milliseconds(spacingMs * i));
                const qint64 now = steadyNs();
                std::memcpy(packet.data(), &now, sizeof now);
                s.writeDatagram(packet, QHostAddress::LocalHost, port);
            }
        });
        sender->start();
        // Lost datagrams would keep the count from being reached, so the loop also ends after 16 *
        // 1000 + 5000 = 21000 ms.
        QTimer::singleShot(spacingMs * count + 5000, &loop, &QEventLoop::quit);
        loop.exec();
        // After a timeout the thread may still be sending, and a QThread must finish before it is
        // deleted.
        sender->wait();
        delete sender;

        std::sort(delaysMs.begin(), delaysMs.end());
        // Rounds down to a sample: with 1,000 delays, 0.99 * 999 gives index 989. With none it
        // returns -1 before size() - 1 could wrap round.
        const auto at = [&](double q) { return delaysMs.empty() ? -1.0 : delaysMs[size_t(q * (delaysMs.size() - 1))]; };
        state.counters["received"] = double(delaysMs.size());
        state.counters["median_ms"] = at(0.5);
        state.counters["p90_ms"] = at(0.9);
        state.counters["p99_ms"] = at(0.99);
        state.counters["worst_ms"] = delaysMs.empty() ? -1.0 : delaysMs.back();
        state.counters["best_ms"] = delaysMs.empty() ? -1.0 : delaysMs.front();
    }
}
// 1,000 datagrams 16 ms apart, polled as the hub polls (20 ms when idle).
BENCHMARK(BM_SendToDispatchDelay)
    ->Args({1000, 16, 20})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
