// The built app end to end: started offscreen with a data folder of its own in Direct Mode,
// it leaves the start menu for the vehicle page when the game's datagrams arrive.
#include "telemetry/PacketBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#ifndef KESTROVA_BINARY
#error "KESTROVA_BINARY names the app to start"
#endif

class TestKestrova : public QObject {
    Q_OBJECT
private slots:
    void leavesStartMenuForVehiclePageOnTelemetry();
};

namespace {

// Waits, while the event loop runs, until the output holds `line` or the time is up.
bool waitForLine(QProcess& app, QByteArray& output, const QByteArray& line, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        output += app.readAllStandardError();
        if (output.contains(line))
            return true;
        if (app.state() == QProcess::NotRunning)
            return false;
        app.waitForReadyRead(50);
    }
    return false;
}

} // namespace

void TestKestrova::leavesStartMenuForVehiclePageOnTelemetry()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("documents")));
    QFile settings(dir.path() + QStringLiteral("/documents/kestrova.json"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Direct Mode, and the start menu's one-time notices seen already: a notice that shows
    // holds the start menu until it is dismissed.
    settings.write(R"({"consoleMode": true, "hideGettingStarted": true, "notify_WinAvailable": true,
                       "notify_SwipeLiteHud": true, "notify_SwipeRacePage": true, "notify_ConfigureApp": true})");
    settings.close();

    int port = 0;
    {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::AnyIPv4, 0));
        port = probe.localPort();
    }

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(KESTROVA_BINARY),
              {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--direct-port"), QString::number(port)});
    QVERIFY2(app.waitForStarted(10000), qPrintable(app.errorString()));

    QByteArray output;
    const QByteArray listening = "UDP Discover Server started on port " + QByteArray::number(port);
    QVERIFY2(waitForLine(app, output, listening, 20000), output.constData());
    QVERIFY(output.contains("MAIN: showing mainmenuPage"));
    QVERIFY(!output.contains("MAIN: showing vehiclePage"));

    QUdpSocket sender;
    const QByteArray packet = pkt::Telemetry().gameState(2).sessionState(1);
    bool shown = false;
    for (int i = 0; i < 100 && !shown; ++i) {
        sender.writeDatagram(packet, QHostAddress::LocalHost, quint16(port));
        shown = waitForLine(app, output, "MAIN: showing vehiclePage", 100);
    }
    QVERIFY2(shown, output.constData());
    QVERIFY(output.indexOf("MAIN: showing mainmenuPage") < output.indexOf("MAIN: showing vehiclePage"));

    app.terminate();
    if (!app.waitForFinished(5000)) {
        app.kill();
        app.waitForFinished(5000);
    }
}

QTEST_GUILESS_MAIN(TestKestrova)
#include "test_kestrova.moc"
