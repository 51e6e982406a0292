// The UDP listener over real loopback sockets. Polls run on plat::ManualTime, except in the
// flood and delay cases, which need the real event loop. Everything sent goes to 127.0.0.1.
#include "telemetry/NetworkManager.h"

#include "AppLogCapture.h"

#include "platform/core/Fakes.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <QUdpSocket>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using LogCapture = AppLogCapture;

// A port free at the moment of asking, so tests need no fixed port.
quint16 freeUdpPort()
{
    // Binding to port 0 lets the system choose a free port, which the socket gives back when it
    // goes out of scope.
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// Loopback delivery is done when the send returns; this only guards against a slow host.
void waitPending(QUdpSocket* socket)
{
    // Gives up after 200 tries of about 1 ms without reporting it; the caller's own checks then
    // have to notice the missing datagram.
    for (int i = 0; i < 200 && !socket->hasPendingDatagrams(); ++i)
        QThread::msleep(1);
}

// Receives the wake-ups in place of the broadcast address.
struct WakeUpReceiver {
    WakeUpReceiver() { socket.bind(QHostAddress::LocalHost, 0); }
    // Every datagram received since the last call.
    QList<QByteArray> take()
    {
        QList<QByteArray> out;
        while (socket.hasPendingDatagrams())
            out << socket.receiveDatagram().data();
        return out;
    }
    QUdpSocket socket;
};

// A listener on the test clock with a loopback sender.
struct Rig {
    // The recorder is the first listener, so it has stored an event before listeners added by a
    // test see it.
    Rig()
    {
        net.addListener([this](const ClientReceiveEvent& e) { events.push_back(e); });
        sender.bind(QHostAddress::LocalHost, 0);
    }
    // Takes a new port at each call and polls every 20 ms. The mode can be set after the start
    // because no poll runs until the test clock moves.
    bool start(bool raw = true)
    {
        port = freeUdpPort();
        const bool ok = net.startDiscover(port, 20);
        net.setRawMode(raw);
        return ok;
    }
    // A port of 0 means the rig's current one. With another port, the listener must already be
    // bound to it, because the wait is on the listener's own socket.
    void send(const QByteArray& bytes, quint16 to = 0)
    {
        sender.writeDatagram(bytes, QHostAddress::LocalHost, to ? to : port);
        waitPending(net.client());
    }
    // Turns on compatibility mode with the wake-ups sent to rx. The target goes in first, so that
    // none is sent to the default address.
    void wakeUpsTo(WakeUpReceiver& rx)
    {
        net.setWakeUpTarget(QStringLiteral("127.0.0.1"), rx.socket.localPort());
        net.setUDPCompatibilityMode(true);
    }
    // Throws if there is no event i or if it holds a JSON value instead of bytes.
    QByteArray bytesOf(size_t i) const { return std::get<QByteArray>(events.at(i).data); }

    // Clock and alerts come before net, so they are built before it and destroyed after it.
    plat::ManualTime time;
    plat::FakeAlerts alerts;
    NetworkManager net{QStringLiteral("UDP"), time, time, alerts};
    std::vector<ClientReceiveEvent> events;
    QUdpSocket sender;
    quint16 port = 0;
};

// Runs a real event loop, as the app's does (QTest::qWait sleeps between event passes,
// which would slow the 1 ms polls), until quit or the time limit.
void runLoop(QEventLoop& loop, int limitMs)
{
    // The loop is the timer's context object, so a limit not yet reached is cancelled when the
    // loop goes out of scope.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Resident memory of this process in kB, read from a line such as "VmRSS:   12345 kB": the text
// after the colon is trimmed and cut at the space, giving 12345. Returns -1 where that file cannot
// be opened.
qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A monotonic clock shared by the threads of the process, so a time taken in the sender can be
// subtracted from one taken in the listener.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Each test that needs a listener makes its own, so ports, filters and modes do not carry over
// between tests. On the test clock, polls run inside advance(), which makes each poll time exact.
class TestNetworkManager : public QObject {
    Q_OBJECT
private slots:
    void creationLogsAndOpensAKeepAwakeListenerThatNeverAccepts()
    {
        LogCapture logs;
        plat::ManualTime time;
        plat::FakeAlerts alerts;
        // Set before the listener is built, so that the first reset time can be seen to come from
        // this clock.
        time.setNow(1234);
        NetworkManager net(QStringLiteral("UDP"), time, time, alerts);
        QVERIFY(logs.lines.value(0).startsWith(QStringLiteral("Network - Using ")));
        const QTcpServer* tcp = net.keepAwakeListener();
        QVERIFY(tcp && tcp->isListening());
        QCOMPARE(logs.lines.value(1), QStringLiteral("TCP Listener 0.0.0.0 created on port %1 to prevent wifi sleep")
                                          .arg(tcp->serverPort()));
        QCOMPARE(logs.lines.value(2), QStringLiteral("Initialised a UDP Discovery socket"));
        QCOMPARE(net.lastTCPResetTime(), 1234);
        QCOMPARE(net.eventName(), QStringLiteral("UDP_ClientReceive"));
        QVERIFY(!net.isConnected());
        QVERIFY(!net.isPollPending());

        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, tcp->serverPort());
        QTest::qWait(50);
        // The event loop has had 50 ms to pick up the client, so an empty queue means the listener
        // does not accept.
        QVERIFY(!tcp->hasPendingConnections());

        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, NetworkManager(QString(), time, time, alerts));
    }

    // The highest usable port is 65534. The row "none" passes no port at all, which is not the
    // same as 0 but is refused too.
    void startDiscoverChecksThePort_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("65535") << true << 65535 << false;
        QTest::newRow("0") << true << 0 << false;
        QTest::newRow("negative") << true << -1 << false;
        QTest::newRow("none") << false << 0 << false;
        QTest::newRow("65534") << true << 65534 << true;
    }
    void startDiscoverChecksThePort()
    {
        QFETCH(bool, given);
        QFETCH(int, port);
        QFETCH(bool, accepted);
        LogCapture logs;
        Rig rig;
        QCOMPARE(rig.net.startDiscover(given ? std::optional<int>(port) : std::nullopt), accepted);
        QCOMPARE(rig.net.isConnected(), accepted);
        QCOMPARE(rig.net.isPollPending(), accepted);
        if (accepted) {
            QCOMPARE(rig.net.client()->localPort(), quint16(port));
            // No period was given, so this is the default of 16 ms.
            QCOMPARE(rig.net.recvCheckTime(), 16);
            QCOMPARE(logs.count(QStringLiteral("-=-NET-=- net:startDiscover - UDP Discover Server started on port %1").arg(port)), 1);
            QCOMPARE(logs.count(QStringLiteral("-=-NET-=- ***** Starting Receive Timer *****")), 1);
        } else {
            // The refused number is part of the line; for a missing port nothing follows the
            // colon.
            QCOMPARE(logs.count(QStringLiteral("-=-NET-=- net:startDiscover - INVALID PORT: ")
                                + (given ? QString::number(port) : QString())), 1);
        }
        // A refused port is logged but raises no alert, unlike a failed bind.
        QVERIFY(rig.alerts.shown.empty());
    }

    // The refused call asks for another port and a period of 50 ms; the first port and the 20 ms
    // stay, and datagrams still arrive.
    void secondStartIsRefusedAndChangesNothing()
    {
        LogCapture logs;
        Rig rig;
        QVERIFY(rig.start());
        QVERIFY(!rig.net.startDiscover(freeUdpPort(), 50));
        QCOMPARE(logs.count(QStringLiteral("-=-NET-=- net:startDiscover - UDP Discovery Server is already started!")), 1);
        QCOMPARE(rig.net.client()->localPort(), rig.port);
        QCOMPARE(rig.net.recvCheckTime(), 20);
        rig.send("still here");
        rig.time.advance(20);
        QCOMPARE(rig.events.size(), size_t(1));
    }

    void bindFailureAlertsAndTheNextStartBindsAnew()
    {
        LogCapture logs;
        Rig rig;
        QUdpSocket holder;
        // DontShareAddress keeps the port exclusive, otherwise a second bind to it could succeed.
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        const quint16 taken = holder.localPort();
        QVERIFY(!rig.net.startDiscover(taken, 20));
        QVERIFY(!rig.net.isConnected());
        QVERIFY(!rig.net.isPollPending());
        // Back in the unconnected state, the socket can be bound again, which the last check does
        // on another port.
        QCOMPARE(rig.net.client()->state(), QAbstractSocket::UnconnectedState);
        QCOMPARE(logs.startingWith(QStringLiteral("-=-NET-=- net:startDiscover - Failed to bind socket to port %1 - ").arg(taken)).size(), 1);
        QCOMPARE(rig.alerts.shown.size(), size_t(1));
        QCOMPARE(rig.alerts.shown[0].title, QStringLiteral("Network Error"));
        QVERIFY(rig.alerts.shown[0].text.startsWith(QStringLiteral("Unable to establish a UDP socket on port %1! ").arg(taken)));
        QCOMPARE(rig.alerts.shown[0].buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(rig.start());
    }

    // A poll that takes a datagram comes back after 1 ms, an empty one after the full 20 ms. The
    // polls therefore run at 20, 21, 22 and 23, and the one at 23 finds nothing.
    void pollTakesOneDatagramAtATimeInOrder()
    {
        Rig rig;
        QVERIFY(rig.start());
        rig.send("one");
        rig.send("two");
        rig.send("three");
        rig.time.advance(19);
        QCOMPARE(rig.events.size(), size_t(0));
        rig.time.advance(1); // t 20
        QCOMPARE(rig.events.size(), size_t(1));
        QCOMPARE(rig.events[0].name, QStringLiteral("UDP_ClientReceive"));
        QCOMPARE(rig.events[0].client, rig.net.client());
        rig.time.advance(1);
        rig.time.advance(1); // t 22
        QCOMPARE(rig.events.size(), size_t(3));
        QCOMPARE(rig.bytesOf(0), QByteArray("one"));
        QCOMPARE(rig.bytesOf(1), QByteArray("two"));
        QCOMPARE(rig.bytesOf(2), QByteArray("three"));
        rig.time.advance(1); // t 23: nothing waits, so the next poll is at 43
        rig.send(QByteArray(1367, '\0'));
        rig.time.advance(19);
        QCOMPARE(rig.events.size(), size_t(3));
        rig.time.advance(1);
        QCOMPARE(rig.events.size(), size_t(4));
        QCOMPARE(rig.bytesOf(3), QByteArray(1367, '\0'));
    }

    // The filter is compared as text with the whole sender address: a shorter or longer text, a
    // leading space or a host name does not match. An empty filter lets the sender through.
    void ipFilterTakesOnlyTheExactSender_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("taken");
        QTest::newRow("none") << QString() << true;
        QTest::newRow("empty") << QStringLiteral("") << true;
        QTest::newRow("exact") << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("longer") << QStringLiteral("127.0.0.10") << false;
        QTest::newRow("shorter") << QStringLiteral("127.0.0") << false;
        QTest::newRow("spaced") << QStringLiteral(" 127.0.0.1") << false;
        QTest::newRow("name") << QStringLiteral("localhost") << false;
    }
    void ipFilterTakesOnlyTheExactSender()
    {
        QFETCH(QString, filter);
        QFETCH(bool, taken);
        LogCapture logs;
        Rig rig;
        QVERIFY(rig.start());
        rig.net.setIPAddressFilter(filter);
        QCOMPARE(logs.lines.last(), QStringLiteral("[NET] IP Filter = ") + filter);
        rig.send("datagram");
        rig.time.advance(20);
        QCOMPARE(rig.events.size(), size_t(taken ? 1 : 0));
        QVERIFY(!rig.net.client()->hasPendingDatagrams()); // a dropped one is gone too
    }

    // A filtered datagram counts as an idle poll: the next one comes 20 ms later, at 40, not 1 ms
    // later, and a wake-up is sent. A taken datagram sends none.
    void droppedDatagramIsFollowedByTheIdlePeriodAndAWakeUp()
    {
        Rig rig;
        WakeUpReceiver rx;
        rig.wakeUpsTo(rx);
        QVERIFY(rig.start());
        rig.net.setIPAddressFilter(QStringLiteral("127.0.0.10"));
        rig.send("from elsewhere");
        rig.time.advance(20);
        QCOMPARE(rig.events.size(), size_t(0));
        QCOMPARE(rx.take(), QList<QByteArray>{"WAKEUP"});
        rig.net.setIPAddressFilter();
        rig.send("welcome");
        rig.time.advance(19);
        QCOMPARE(rig.events.size(), size_t(0));
        rig.time.advance(1); // t 40
        QCOMPARE(rig.events.size(), size_t(1));
        QVERIFY(rx.take().isEmpty());
    }

    void jsonModeDecodesEveryJsonValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonValue>("value");
        // A message may be any JSON value, not just an object.
        QTest::newRow("object") << QByteArray(R"({"net":["update",7],"speed":12.5})")
                                << QJsonValue(QJsonObject{{"net", QJsonArray{"update", 7}}, {"speed", 12.5}});
        QTest::newRow("array") << QByteArray("[1, 2]") << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("number") << QByteArray(" 42\n") << QJsonValue(42);
        QTest::newRow("text") << QByteArray(R"("x")") << QJsonValue(QStringLiteral("x"));
        QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
        // Framing some senders add: the same message as without it.
        const QJsonValue update(QJsonObject{{"net", QJsonArray{"update", 7}}});
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"net\":[\"update\",7]}") << update;
        QTest::newRow("trailing NULs") << QByteArray("{\"net\":[\"update\",7]}") + QByteArray(3, '\0') << update;
        // The length is given because the text contains a NUL: 3 bytes for the mark, 20 for the
        // object, 4 for space, CR, LF and NUL make 27.
        QTest::newRow("mark, CR LF, NUL") << QByteArray("\xEF\xBB\xBF{\"net\":[\"update\",7]} \r\n\0", 27) << update;
    }
    // In JSON mode the event holds a QJsonValue. For the text null this is a JSON null, delivered
    // like the others.
    void jsonModeDecodesEveryJsonValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QJsonValue, value);
        Rig rig;
        QVERIFY(rig.start(false));
        rig.send(text);
        rig.time.advance(20);
        QCOMPARE(rig.events.size(), size_t(1));
        QVERIFY(std::holds_alternative<QJsonValue>(rig.events[0].data));
        QCOMPARE(std::get<QJsonValue>(rig.events[0].data), value);
    }

    void undecodableJson_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unclosed") << QByteArray(R"({"net":)");
        // Inside brackets this would read as an array of two, but it is not one JSON value.
        QTest::newRow("two values") << QByteArray("1,2");
        QTest::newRow("two objects") << QByteArray("{}{}");
        // These brackets pair up only with brackets put around the text, so it has to be refused
        // on its own.
        QTest::newRow("breaks out of a wrapper") << QByteArray("1],[2");
        QTest::newRow("long with control bytes") << (QByteArray("{\x01\n\x1b[2J") + QByteArray(60000, 'a'));
        // Trailing NULs are accepted framing, one in the middle is not. The length is needed, as
        // the literal would otherwise end at the NUL.
        QTest::newRow("NUL inside") << QByteArray("{\"net\":\0[]}", 11);
        // One mark is removed; a second is part of the text.
        QTest::newRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{}");
    }
    // Any host may send here: the text is logged shortened and escaped, and the poll counts as
    // handled (next poll 1 ms later, no wake-up after it).
    void undecodableJson()
    {
        QFETCH(QByteArray, text);
        LogCapture logs;
        Rig rig;
        WakeUpReceiver rx;
        rig.wakeUpsTo(rx);
        QVERIFY(rig.start(false));
        // Drops the lines written by the start, so the one line left belongs to the datagram.
        logs.lines.clear();
        rig.send(text);
        rig.time.advance(20);
        QCOMPARE(rig.events.size(), size_t(0));
        QCOMPARE(logs.lines.size(), 1);
        const QString line = logs.lines[0];
        QCOMPARE(line, plat::printable(text));
        QVERIFY(line.size() <= 300);
        QVERIFY(!line.contains(QChar('\n')) && !line.contains(QChar('\x1b')));
        QVERIFY(rx.take().isEmpty());
        rig.time.advance(1); // t 21: the empty poll after it
        QCOMPARE(rx.take(), QList<QByteArray>{"WAKEUP"});
    }

    // One hostile sender must not write a line per datagram.
    void undecodableDatagramLinesAreRateLimited()
    {
        LogCapture logs;
        Rig rig;
        QVERIFY(rig.start(false));
        // The first poll comes at 20 ms and each later one takes one datagram per ms, so the loop
        // handles 31 of the 50. The other 19 follow during the 1000 ms below.
        for (int n = 0; n < 50; ++n) {
            rig.send("garbage " + QByteArray::number(n));
            rig.time.advance(1);
        }
        QCOMPARE(logs.startingWith("garbage").size(), 1);
        rig.time.advance(1000);
        rig.send("garbage again");
        rig.time.advance(25); // the next poll after the idle ones
        QCOMPARE(logs.startingWith("garbage"), (QStringList{"garbage 0", "garbage again"}));
        // The 49 suppressed lines are counted in a note written before the next line that passes.
        QVERIFY(logs.lines.contains("[LOG] 49 more like the next line left out"));
    }

    // Wake-ups depend on three things at once: an active listener, compatibility mode, and a poll
    // that took nothing.
    void compatibilityModeWakesAfterEveryIdlePollOnly()
    {
        Rig rig;
        WakeUpReceiver rx;
        rig.wakeUpsTo(rx);
        rig.time.advance(100);
        QVERIFY(rx.take().isEmpty()); // idle: no polls
        QVERIFY(rig.start());
        rig.time.advance(100);
        // Five empty polls, at 20, 40, 60, 80 and 100 ms after the start, with one wake-up each.
        QCOMPARE(rx.take(), QList<QByteArray>(5, "WAKEUP"));
        rig.send("a");
        rig.send("b");
        rig.time.advance(20); // t 120 handles a, 121 handles b
        rig.time.advance(1);
        QVERIFY(rx.take().isEmpty());
        rig.time.advance(1); // 122 finds nothing
        QCOMPARE(rx.take(), QList<QByteArray>{"WAKEUP"});

        rig.net.setUDPCompatibilityMode(false);
        rig.time.advance(100);
        QVERIFY(rx.take().isEmpty());
        QVERIFY(rig.net.hasWakeUpSocket()); // kept, idle, for the next switch-on
        rig.net.setUDPCompatibilityMode(true);
        rig.time.advance(20);
        QCOMPARE(rx.take().size(), 1);

        // The mode is still on here, so it is the stop alone that ends the wake-ups.
        rig.net.stopDiscover();
        rig.time.advance(100);
        QVERIFY(rx.take().isEmpty());
    }

    // A failed send logs once and gives up the socket, while the mode stays on. Correcting the
    // target is not enough: setUDPCompatibilityMode(true) has to be called again to get a socket,
    // even though the mode is already on.
    void failedWakeUpDropsTheSocketUntilSwitchedOnAgain()
    {
        LogCapture logs;
        Rig rig;
        WakeUpReceiver rx;
        rig.net.setUDPCompatibilityMode(true);
        // An IPv6 destination on the IPv4 wake-up socket fails before anything is sent.
        rig.net.setWakeUpTarget(QStringLiteral("::1"), rx.socket.localPort());
        QVERIFY(rig.start());
        rig.time.advance(20);
        QCOMPARE(logs.startingWith(QStringLiteral("-=-NET-=- AndroidKeepAlive - Failed to send message! - ")).size(), 1);
        QVERIFY(!rig.net.hasWakeUpSocket());
        QVERIFY(rig.net.udpCompatibilityMode());
        rig.net.setWakeUpTarget(QStringLiteral("127.0.0.1"), rx.socket.localPort());
        rig.time.advance(100);
        QVERIFY(rx.take().isEmpty());
        rig.net.setUDPCompatibilityMode(true);
        rig.time.advance(20);
        QCOMPARE(rx.take().size(), 1);
    }

    // A stop inside the dispatch used to be followed by a new poll and a wake-up.
    void stopInsideADispatchLeavesNoPollAndNoWakeUp()
    {
        Rig rig;
        WakeUpReceiver rx;
        rig.wakeUpsTo(rx);
        QVERIFY(rig.start());
        // Starts with a state the check does not expect, so a listener that was not called would
        // show.
        QAbstractSocket::SocketState seenByNext = QAbstractSocket::BoundState;
        // Listeners run in the order they were added: the recorder, this one, then the next. The
        // stop does not cut the dispatch short.
        const auto stopper = rig.net.addListener([&](const ClientReceiveEvent&) { rig.net.stopDiscover(); });
        rig.net.addListener([&](const ClientReceiveEvent& e) { seenByNext = e.client->state(); });
        rig.send("last");
        rig.time.advance(20);
        QCOMPARE(rig.events.size(), size_t(1));
        QCOMPARE(seenByNext, QAbstractSocket::UnconnectedState); // closed, still a live object
        QVERIFY(!rig.net.isConnected());
        QVERIFY(!rig.net.isPollPending());
        // The poll must not arm itself again after a dispatch that stopped the listener, so no
        // timer is left.
        QCOMPARE(rig.time.pendingCount(), 0);
        rig.time.advance(500);
        QVERIFY(rx.take().isEmpty());
        rig.net.removeListener(stopper);
    }

    void restartInsideADispatchKeepsOnlyTheNewPoll()
    {
        Rig rig;
        QVERIFY(rig.start());
        const quint16 second = freeUdpPort();
        bool restarted = false;
        rig.net.addListener([&](const ClientReceiveEvent&) {
            // Without the flag, the datagram that arrives after the restart would restart the
            // listener once more.
            if (restarted)
                return;
            restarted = true;
            rig.net.stopDiscover();
            QVERIFY(rig.net.startDiscover(second, 20));
        });
        rig.send("switch");
        rig.time.advance(20);
        QVERIFY(restarted);
        // One pending timer, from the new start. The poll that is still running must notice the
        // restart and not add its own 1 ms timer.
        QCOMPARE(rig.time.pendingCount(), 1);
        // The rig still holds the first port, so the new one is given.
        rig.send("after", second);
        rig.time.advance(19); // the new start's own period, not the 1 ms re-arm
        QCOMPARE(rig.events.size(), size_t(1));
        rig.time.advance(1);
        QCOMPARE(rig.events.size(), size_t(2));
        QCOMPARE(rig.bytesOf(1), QByteArray("after"));
    }

    // The first dispatch calls just a, since b is removed before its turn and c is added too late.
    // In the second, a runs again and adds another c, so one c is called, the one from the first
    // dispatch.
    void listenersRemovedDuringADispatchAreSkipped()
    {
        Rig rig;
        QVERIFY(rig.start());
        QStringList calls;
        NetworkManager::ListenerId b = 0;
        rig.net.addListener([&](const ClientReceiveEvent&) {
            calls << "a";
            rig.net.removeListener(b);
            rig.net.addListener([&](const ClientReceiveEvent&) { calls << "c"; });
        });
        b = rig.net.addListener([&](const ClientReceiveEvent&) { calls << "b"; });
        rig.send("1");
        rig.time.advance(20);
        QCOMPARE(calls, (QStringList{"a"}));
        rig.send("2");
        rig.time.advance(1);
        QCOMPARE(calls, (QStringList{"a", "a", "c"}));
    }

    void flushDiscardsWhatWaits()
    {
        LogCapture logs;
        Rig rig;
        rig.net.flushReceiveBuffer(); // idle: nothing, not even a log line
        QVERIFY(logs.startingWith(QStringLiteral("net:flushReceiveBuffer")).isEmpty());
        QVERIFY(rig.start());
        for (int i = 0; i < 10; ++i)
            rig.sender.writeDatagram(QByteArray(100, char('0' + i)), QHostAddress::LocalHost, rig.port);
        waitPending(rig.net.client());
        rig.net.flushReceiveBuffer();
        QCOMPARE(logs.startingWith(QStringLiteral("net:flushReceiveBuffer")),
                 QStringList{QStringLiteral("net:flushReceiveBuffer flushed 10 messages")});
        QVERIFY(!rig.net.client()->hasPendingDatagrams());
        // Moves past several polls to show that the flushed datagrams do not turn up later.
        rig.time.advance(100);
        QCOMPARE(rig.events.size(), size_t(0));
    }

    void flushStopsAfterThreeSeconds()
    {
        // Every reading of this clock is 3001 ms after the one before.
        struct LeapingClock final : plat::Clock {
            // Returns the value before the step: 0, 3001, 6002. The counter is mutable because
            // reading the clock is const.
            qint64 nowMs() const override { return (t += 3001) - 3001; }
            mutable qint64 t = 0;
        } clock;
        LogCapture logs;
        plat::ManualTime timers;
        plat::FakeAlerts alerts;
        // The leaping clock is used for measuring time and the manual one for timers. Nothing
        // advances the latter, so no poll takes a datagram before the flush does.
        NetworkManager net(QStringLiteral("UDP"), clock, timers, alerts);
        const quint16 port = freeUdpPort();
        QVERIFY(net.startDiscover(port, 20));
        QUdpSocket sender;
        for (int i = 0; i < 5; ++i)
            sender.writeDatagram("x", QHostAddress::LocalHost, port);
        waitPending(net.client());
        net.flushReceiveBuffer();
        // The limit is tested after a datagram has been taken, so one is flushed and four stay.
        QCOMPARE(logs.startingWith(QStringLiteral("net:flushReceiveBuffer")),
                 (QStringList{QStringLiteral("net:flushReceiveBuffer exceeded 3 seconds!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"),
                              QStringLiteral("net:flushReceiveBuffer flushed 1 messages")}));
        QVERIFY(net.client()->hasPendingDatagrams());
    }

    // A renewal needs more than 60000 ms since the last. At 60000 the difference is exactly the
    // limit and nothing happens; the poll at 60020 renews. At 120020 the difference is 60000
    // again, so the next renewal is at 120040. The check is part of a poll, so an idle listener is
    // not renewed.
    void keepAwakeIsRenewedOnlyAfterMoreThanAMinuteWhileListening()
    {
        LogCapture logs;
        Rig rig;
        rig.time.advance(200000); // idle: never renewed
        QCOMPARE(rig.net.lastTCPResetTime(), 0);
        // Puts the clock back to 0 so the poll times can be counted from the start.
        rig.time.setNow(0);
        QVERIFY(rig.start()); // polls at 20, 40, ... 60000, 60020
        rig.time.advance(60000);
        QCOMPARE(rig.net.lastTCPResetTime(), 0);
        rig.time.advance(20);
        QCOMPARE(rig.net.lastTCPResetTime(), 60020);
        QVERIFY(rig.net.keepAwakeListener() && rig.net.keepAwakeListener()->isListening());
        QCOMPARE(logs.startingWith(QStringLiteral("TCP Listener ")).size(), 1); // renewals are silent
        rig.time.advance(60000);
        QCOMPARE(rig.net.lastTCPResetTime(), 60020);
        rig.time.advance(20);
        QCOMPARE(rig.net.lastTCPResetTime(), 120040);
        rig.net.stopDiscover();
        rig.time.advance(200000);
        QCOMPARE(rig.net.lastTCPResetTime(), 120040);
    }

    // Filter, raw mode, compatibility mode and the keep-awake listener belong to the
    // NetworkManager, not to the UDP socket, so a stop and a start on another port leave them as
    // they were.
    void settingsSurviveAStopAndAStartOnAnotherPort()
    {
        LogCapture logs;
        Rig rig;
        WakeUpReceiver rx;
        rig.wakeUpsTo(rx);
        // A stop without an active listener logs a line and leaves the settings alone.
        rig.net.stopDiscover();
        QCOMPARE(logs.count(QStringLiteral("-=-NET-=- net:stopDiscover - Stop Server aborted, no active server")), 1);
        QVERIFY(rig.start(false));
        rig.net.setIPAddressFilter(QStringLiteral("127.0.0.1"));
        const quint16 first = rig.port;
        const QTcpServer* keepAwake = rig.net.keepAwakeListener();
        rig.net.stopDiscover();
        QCOMPARE(logs.count(QStringLiteral("-=-NET-=- ***** Stopping Client Receive Timer *****")), 1);
        QCOMPARE(logs.count(QStringLiteral("-=-NET-=- net:stopDiscover - Stopped UDP Discvery Server")), 1);
        rig.port = freeUdpPort();
        QVERIFY(rig.port != first);
        // Called directly, because rig.start() would set the raw mode again and hide a lost
        // setting.
        QVERIFY(rig.net.startDiscover(rig.port, 20));
        QVERIFY(!rig.net.rawMode());
        QCOMPARE(rig.net.ipFilter(), QStringLiteral("127.0.0.1"));
        QVERIFY(rig.net.udpCompatibilityMode());
        QCOMPARE(rig.net.keepAwakeListener(), keepAwake);
        rig.send(R"({"net":["init",7]})");
        rig.time.advance(20);
        QCOMPARE(rig.events.size(), size_t(1));
        QCOMPARE(std::get<QJsonValue>(rig.events[0].data).toObject().value(QStringLiteral("net")),
                 QJsonValue(QJsonArray{"init", 7}));
        rig.time.advance(1);
        QCOMPARE(rx.take(), QList<QByteArray>{"WAKEUP"});
    }

    void myNetworkDetailsGivesTheHostNameAndAnAddressOrNone()
    {
        Rig rig;
        const NetworkDetails d = rig.net.myNetworkDetails();
        QCOMPARE(d.hostName, QHostInfo::localHostName());
        if (d.address)
            QCOMPARE(QHostAddress(*d.address).protocol(), QAbstractSocket::IPv4Protocol);
    }

    // No address, an empty one, the any-address and loopback all count as offline.
    void offlineAddresses_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("offline");
        QTest::newRow("none") << false << QString() << true;
        QTest::newRow("empty") << true << QString() << true;
        QTest::newRow("any") << true << QStringLiteral("0.0.0.0") << true;
        QTest::newRow("loopback") << true << QStringLiteral("127.0.0.1") << true;
        QTest::newRow("lan") << true << QStringLiteral("192.168.1.5") << false;
    }
    void offlineAddresses()
    {
        QFETCH(bool, given);
        QFETCH(QString, address);
        QFETCH(bool, offline);
        QCOMPARE(NetworkManager::isOfflineAddress(given ? std::optional<QString>(address) : std::nullopt), offline);
    }

    // 50,000 full-size datagrams as fast as a second socket can send: the OS buffer bounds what
    // waits, the listener keeps no queue of its own and keeps polling.
    void floodLeavesTheListenerPollingWithoutGrowing()
    {
        constexpr int kDatagrams = 50000;
        plat::RealTime rt;
        plat::FakeAlerts alerts;
        NetworkManager net(QStringLiteral("UDP"), rt, rt, alerts);
        std::atomic<qint64> received{0};
        net.addListener([&](const ClientReceiveEvent&) { ++received; });
        const quint16 port = freeUdpPort();
        QVERIFY(net.startDiscover(port, 20));
        net.setRawMode(true);

        // The baseline is taken after a warm-up from the same sender thread, so the thread's
        // own setup (large under the sanitizers) is not counted as growth.
        constexpr int kWarmUp = 5000;
        std::atomic<int> sent{0}, failed{0};
        std::atomic<qint64> rssBefore{-1};
        QThread* sender = QThread::create([&] {
            // The socket is made inside the thread because a QObject belongs to the thread that
            // creates it.
            QUdpSocket s;
            s.bind(QHostAddress::LocalHost, 0);
            const QByteArray packet(1367, 'p');
            const QHostAddress to(QHostAddress::LocalHost);
            QElapsedTimer limit;
            limit.start();
            for (int i = 0; i < kWarmUp; ++i)
                s.writeDatagram(packet, to, port);
            QThread::msleep(100);
            rssBefore = rssKb();
            // Counts successful sends up to 50000. Failed ones are tried again until 30 s have
            // passed, the warm-up included.
            while (sent < kDatagrams && limit.elapsed() < 30000) {
                if (s.writeDatagram(packet, to, port) == packet.size())
                    ++sent;
                else
                    ++failed;
            }
        });
        QEventLoop loop;
        // Connected before the thread starts, so the end cannot be missed.
        connect(sender, &QThread::finished, &loop, &QEventLoop::quit);
        QElapsedTimer flood;
        flood.start();
        sender->start();
        // The polls run in this loop while the other thread sends. Its limit of 60 s is above the
        // sender's own 30 s.
        runLoop(loop, 60000);
        QVERIFY(sender->wait(5000));
        delete sender;
        const qint64 floodMs = flood.elapsed();
        const qint64 duringFlood = received;
        QCOMPARE(sent.load(), kDatagrams);
        QVERIFY(duringFlood > 0); // polls went on during the flood
        QVERIFY(net.isPollPending());
        const qint64 rssAfter = rssKb();

        LogCapture logs;
        QElapsedTimer flushTime;
        flushTime.start();
        net.flushReceiveBuffer();
        const qint64 flushMs = flushTime.elapsed();
        const QString flushLine = logs.startingWith(QStringLiteral("net:flushReceiveBuffer")).value(0);
        // Below the flush's own limit of 3 s, so it emptied the buffer and was not cut off.
        QVERIFY(flushMs < 3000);
        QVERIFY(!net.client()->hasPendingDatagrams());

        const qint64 beforeProbe = received;
        QEventLoop probeLoop;
        // Added after the counting listener, so received has already gone up when the loop ends.
        net.addListener([&](const ClientReceiveEvent&) { probeLoop.quit(); });
        QUdpSocket probe;
        probe.writeDatagram("probe", QHostAddress::LocalHost, port);
        runLoop(probeLoop, 2000);
        QCOMPARE(received.load(), beforeProbe + 1);

        qInfo("flood: %d sent (%d failed sends) in %lld ms; %lld dispatched during it; "
              "%s in %lld ms; RSS %lld kB -> %lld kB",
              sent.load(), failed.load(), floodMs, duringFlood, qPrintable(flushLine), flushMs,
              rssBefore.load(), rssAfter);
        // The readings are in kB, so the bound is 32 MB.
        QVERIFY2(rssAfter - rssBefore < 32 * 1024, "memory grew with the flood");
    }

    // Send-to-dispatch delay on loopback for datagrams 16 ms apart; the poll period sets it.
    // The full 1,000-datagram run is bench_network_delay.
    void dispatchDelayIsBoundedByThePollPeriod()
    {
        constexpr int kDatagrams = 100;
        plat::RealTime rt;
        plat::FakeAlerts alerts;
        NetworkManager net(QStringLiteral("UDP"), rt, rt, alerts);
        std::vector<double> delaysMs;
        // Each datagram carries its send time in the first 8 bytes; the delay is the difference,
        // turned from ns into ms.
        net.addListener([&](const ClientReceiveEvent& e) {
            const QByteArray& b = std::get<QByteArray>(e.data);
            qint64 sentNs = 0;
            if (b.size() >= qsizetype(sizeof sentNs))
                std::memcpy(&sentNs, b.constData(), sizeof sentNs);
            delaysMs.push_back((steadyNs() - sentNs) / 1e6);
        });
        const quint16 port = freeUdpPort();
        QVERIFY(net.startDiscover(port, 20));
        net.setRawMode(true);

        QThread* sender = QThread::create([port] {
            QUdpSocket s;
            s.bind(QHostAddress::LocalHost, 0);
            QByteArray packet(1367, '\0');
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kDatagrams; ++i) {
                // Sends are timed from t0, not from the previous one, so a late wake-up does not
                // shift the rest: number 5 is due at 80 ms.
                std::this_thread::sleep_until(t0 + std::chrono::milliseconds(16 * i));
                const qint64 now = steadyNs();
                std::memcpy(packet.data(), &now, sizeof now);
                s.writeDatagram(packet, QHostAddress::LocalHost, port);
            }
        });
        QEventLoop loop;
        // Added after the recording listener, so the size already includes the current datagram.
        net.addListener([&](const ClientReceiveEvent&) {
            if (delaysMs.size() == size_t(kDatagrams))
                loop.quit();
        });
        sender->start();
        // 1600 ms of sending plus 5 s of margin.
        runLoop(loop, 16 * kDatagrams + 5000);
        QVERIFY(sender->wait(5000));
        delete sender;
        QCOMPARE(delaysMs.size(), size_t(kDatagrams));

        // With 100 sorted values the median is index 50 and the 95th percentile is index 95, which
        // leaves four values above it.
        std::sort(delaysMs.begin(), delaysMs.end());
        const double median = delaysMs[delaysMs.size() / 2];
        const double p95 = delaysMs[delaysMs.size() * 95 / 100];
        const double worst = delaysMs.back();
        qInfo("send-to-dispatch delay over %d datagrams 16 ms apart: median %.2f ms, 95th %.2f ms, worst %.2f ms",
              kDatagrams, median, p95, worst);
        // A datagram waits at most for the next poll, one period of 20 ms. The margins are
        // for a loaded machine (other builds, the sanitizer): a little for most datagrams,
        // more for the odd one that meets a scheduling stall.
        constexpr double kPollMs = 20;
        QVERIFY2(median <= kPollMs + 5, qPrintable(QString::number(median)));
        QVERIFY2(p95 <= kPollMs + 50, qPrintable(QString::number(p95)));
        QVERIFY2(worst <= kPollMs + 500, qPrintable(QString::number(worst)));
    }
};

QTEST_GUILESS_MAIN(TestNetworkManager)
#include "test_networkmanager.moc"
