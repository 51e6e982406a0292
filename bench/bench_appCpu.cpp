// The built app as a user runs it: started offscreen with a settings folder of its own, fed
// Direct Mode telemetry on 127.0.0.1 at 60 packets a second for 30 s (it leaves the start
// menu for the vehicle page at the first one), then the app process's CPU time per packet
// and its resident memory, read from /proc. Usage: bench_appCpu [seconds] [WIDTHxHEIGHT]
#include "telemetry/PacketBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <cstdio>
#include <unistd.h>

namespace {

struct Usage {
    double cpuSeconds = 0;
    double rssKiB = 0;
};

Usage usageOf(qint64 pid)
{
    Usage u;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        // Fields after the command name, which sits in parentheses and may hold blanks.
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12)
            u.cpuSeconds = (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("VmRSS:"))
                u.rssKiB = l.mid(6).trimmed().split(' ').front().toDouble();
    return u;
}

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString screen = argc > 2 ? QString::fromLatin1(argv[2]) : QStringLiteral("1920x1280");
    QTemporaryDir dir;
    // A second run: Direct Mode chosen, the one-time notices acknowledged.
    QDir(dir.path()).mkpath(QStringLiteral("documents"));
    QFile settings(dir.filePath(QStringLiteral("documents/kestrova.json")));
    if (!settings.open(QIODevice::WriteOnly))
        return 1;
    settings.write(R"({"consoleMode": true, "notify_WinAvailable": true, "notify_SwipeLiteHud": true,
                      "notify_SwipeRacePage": true, "notify_ConfigureApp": true})");
    settings.close();
    const quint16 port = freePort();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:size=") + screen);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(KESTROVA_APP), {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--direct-port"),
                                                 QString::number(port), QStringLiteral("--platform"), QStringLiteral("Win")});
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "the app did not start\n");
        return 1;
    }
    QThread::msleep(1500); // start-up

    const auto stream = pkt::raceStream(600, [](pkt::Telemetry& p, int n) {
        p.throttle(quint8((n * 5) % 256)).brake(quint8((255 - n * 3) % 256)).steering(qint8((n % 200) - 100));
        p.gear(1 + (n / 90) % 6).oilTemp(qint16(100 + n / 60 % 20)).waterTemp(qint16(90 + n / 60 % 10));
        p.oilKPA(300).waterKPA(150).fuelKPA(250);
        for (int c = 0; c < 4; ++c) {
            p.tyreTemp(pkt::Corner(c), quint8(80 + (n / 60 + c) % 40));
            p.brakeTemp(pkt::Corner(c), qint16(300 + (n / 4 + c) % 400));
        }
    });
    QUdpSocket out;
    // Warm-up: the hand-over to the vehicle page and its first frames.
    for (int i = 0; i < 120; ++i) {
        out.writeDatagram(stream[size_t(i) % stream.size()], QHostAddress::LocalHost, port);
        QThread::msleep(16);
    }
    const qint64 pid = process.processId();
    const Usage before = usageOf(pid);
    QElapsedTimer clock;
    clock.start();
    const int packets = seconds * 60;
    for (int i = 0; i < packets; ++i) {
        const qint64 due = qint64(i) * 1000 / 60;
        const qint64 wait = due - clock.elapsed();
        if (wait > 0)
            QThread::msleep(quint64(wait));
        out.writeDatagram(stream[size_t(i) % stream.size()], QHostAddress::LocalHost, port);
    }
    const double wall = clock.elapsed() / 1000.0;
    const Usage after = usageOf(pid);
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    std::printf("screen %s, %d packets in %.1f s\n", qPrintable(screen), packets, wall);
    std::printf("app CPU %.2f s = %.2f ms a packet = %.1f %% of one core\n", cpu, cpu * 1000 / packets, 100 * cpu / wall);
    std::printf("app RSS %.0f kB before, %.0f kB after\n", before.rssKiB, after.rssKiB);
    return 0;
}
