// The leaderboard fed the real way: Direct Mode datagrams sent to 127.0.0.1, taken by the
// UDP listener, decoded by the hub (which stamps the split traces) and handed to the model.
// The listener polls on real timers; the stamps come from a test clock set per packet, so
// the gaps are exact.
#include "telemetry/HubTestKit.h"
#include "telemetry/PacketBuilder.h"
#include "timing/LiveTimingExport.h"
#include "timing/LiveTimingModel.h"

#include <QTest>
#include <QUdpSocket>

class TestLiveTimingEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void loopbackRaceGivesTheLeaderboard();
};

// Three cars at 50 m/s, car 2 one second behind car 1 and car 3 a second and a half behind
// car 2; one packet every 100 ms of stamp time for four seconds.
void TestLiveTimingEndToEnd::loopbackRaceGivesTheLeaderboard()
{
    plat::RealTime realTime;
    plat::ManualTime stamps;
    const quint16 port = hubtest::freeUdpPort();
    hubtest::Rig rig(port, &stamps, &realTime);
    rig.settings.setToggle("consoleMode", true);
    LiveTimingModel model(stamps);
    int delivered = 0;
    rig.hub.addCallback(&model, [&](const DataEvent& e) {
        if (e.type == u"DataUpdate")
            model.update(e.record());
        else if (e.type == u"DataInit")
            model.processInit(e.record());
        if (e.record())
            ++delivered;
    });
    rig.hub.create();
    QVERIFY(rig.hub.net().isConnected());

    QUdpSocket sender;
    auto send = [&](const QByteArray& datagram) {
        const int before = delivered;
        QCOMPARE(sender.writeDatagram(datagram, QHostAddress::LocalHost, port), qint64(datagram.size()));
        QTRY_VERIFY_WITH_TIMEOUT(delivered > before, 5000);
    };
    const qint64 delayMs[] = {0, 1000, 2500};
    for (qint64 t = 3000; t <= 7000; t += 100) {
        if (t == 3100) {
            // Names come after the game left its menus (leaving them empties every name).
            pkt::ParticipantStrings names;
            names.carName("Kestrel GT3").carClass("GT3");
            names.name(1, "Ana Costa").name(2, "Ben Okafor").name(3, "Cai Lund");
            send(names);
        }
        stamps.setNow(t);
        pkt::Telemetry p;
        p.gameState(2).sessionState(5).raceState(2).numParticipants(3).viewedParticipantIndex(1).numLaps(10);
        p.trackLength(5782.521f);
        for (int i = 1; i <= 3; ++i)
            p.participant(i).racePosition(i).active(true).currentLap(1).lapsCompleted(0).sector(1)
                .lapDist(quint16((t - delayMs[i - 1]) / 20));
        send(p);
        if (QTest::currentTestFailed())
            return;
    }

    QCOMPARE(model.rpName(1), QByteArray("Ana Costa"));
    QCOMPARE(model.rpName(2), QByteArray("Ben Okafor"));
    QCOMPARE(model.rpName(3), QByteArray("Cai Lund"));
    QCOMPARE(model.playerName(), QByteArray("Ben Okafor"));
    QCOMPARE(model.displayMode(), DISPLAY_RACE_GAPAHEAD);
    QCOMPARE(model.rowStats(2)->deltaAhead, 1.0);
    QCOMPARE(model.rowStats(3)->deltaAhead, 1.5);
    QCOMPARE(model.rowStats(3)->deltaLeader, 2.5);
    QCOMPARE(model.exportHeader().trackName, QString::fromUtf8(rig.hub.telemetry().trackName));
    QCOMPARE(model.exportHeader().laps, 10.0);

    const QStringList rows = timing::liveTimingExport(model, QStringLiteral("csv"), QStringLiteral("date"))
                                 .split(QStringLiteral("\r\n"));
    QCOMPARE(rows[6], QStringLiteral("1, , Ana Costa, 0, -:--.---, , , , , , , , "));
    QCOMPARE(rows[7], QStringLiteral("2, , Ben Okafor, 0, -:--.---, +1.000, +1.000, , , , , , "));
    QCOMPARE(rows[8], QStringLiteral("3, , Cai Lund, 0, -:--.---, +2.500, +1.500, , , , , , "));
    rig.hub.destroy();
}

QTEST_GUILESS_MAIN(TestLiveTimingEndToEnd)
#include "test_liveTimingEndToEnd.moc"
