// The app as a user starts it (offscreen, its own data folder), with the real start menu and
// a stored IP filter: a steady Direct Mode stream from 127.0.0.1 takes it from the menu to the
// vehicle page once, counting one start, when the filter admits that sender (tests/app's
// test_kestrova covers the run without a filter), and keeps it on the menu when not.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include "telemetry/PacketBuilder.h"

#ifndef KESTROVA_APP
#error "KESTROVA_APP names the app's executable"
#endif

namespace {

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// The app in a process of its own, its log lines collected.
struct App {
    QTemporaryDir dir;
    QProcess process;
    QStringList lines;
    QByteArray pending;
    quint16 port = freeUdpPort();

    explicit App(const QJsonObject& settings)
    {
        QDir(dir.path()).mkpath(QStringLiteral("documents"));
        QFile file(settingsPath());
        if (file.open(QIODevice::WriteOnly))
            file.write(QJsonDocument(settings).toJson());
        file.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] {
            pending += process.readAll();
            qsizetype nl;
            while ((nl = pending.indexOf('\n')) >= 0) {
                // The log category comes first: "kestrova: <line>".
                QString line = QString::fromUtf8(pending.left(nl)).trimmed();
                if (line.startsWith(QLatin1String("kestrova: ")))
                    line.remove(0, 10);
                lines << line;
                pending.remove(0, nl + 1);
            }
        });
        process.start(QStringLiteral(KESTROVA_APP),
                      {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--direct-port"), QString::number(port)});
    }
    ~App()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    bool has(const QString& line) const { return lines.contains(line); }
    // The settings file in the documents folder under --data-dir.
    QString settingsPath() const { return dir.filePath(QStringLiteral("documents/kestrova.json")); }
    QJsonObject settings() const
    {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
};

// What a second run finds: Direct Mode chosen, the notices acknowledged.
QJsonObject afterFirstRun()
{
    QJsonObject s{{QStringLiteral("consoleMode"), true}};
    for (const char* id : {"notify_WinAvailable", "notify_SwipeLiteHud", "notify_SwipeRacePage", "notify_ConfigureApp"})
        s.insert(QString::fromLatin1(id), true);
    return s;
}

} // namespace

class TestStartMenuApp : public QObject {
    Q_OBJECT
private slots:
    void directModeTelemetryLeavesTheMenu_data();
    void directModeTelemetryLeavesTheMenu();
};

void TestStartMenuApp::directModeTelemetryLeavesTheMenu_data()
{
    QTest::addColumn<QJsonValue>("filter");
    QTest::addColumn<bool>("leaves");
    QTest::newRow("filter for this sender") << QJsonValue(QStringLiteral("127.0.0.1")) << true;
    // One stray space in the stored filter would drop every datagram.
    QTest::newRow("filter with a stray space") << QJsonValue(QStringLiteral("127.0.0.1 ")) << true;
    QTest::newRow("filter for another sender") << QJsonValue(QStringLiteral("192.0.2.7")) << false;
}

void TestStartMenuApp::directModeTelemetryLeavesTheMenu()
{
    QFETCH(QJsonValue, filter);
    QFETCH(bool, leaves);
    QJsonObject settings = afterFirstRun();
    if (!filter.isUndefined())
        settings.insert(QStringLiteral("IPFilter"), filter);
    App app(settings);
    QVERIFY2(app.process.waitForStarted(5000), qPrintable(app.process.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(app.has(QStringLiteral("[MAINMENU]:didShow")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(app.has(QStringLiteral("MAIN: showing mainmenuPage")), 1000);

    // The game's broadcast as the intake sees it: a packet every 5 ms, here to loopback only.
    QUdpSocket game;
    int sent = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] {
        game.writeDatagram(pkt::racePacket(8, 200 + sent), QHostAddress::LocalHost, app.port);
        ++sent;
    });
    feed.start(5);

    if (leaves) {
        QTRY_VERIFY_WITH_TIMEOUT(app.has(QStringLiteral("MAIN: showing vehiclePage")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.has(QStringLiteral("[MAINMENU]:destroy")), 3000);
        // Datagrams go on arriving after the hand-over, during the cross-fade and after it.
        const int atHandOver = sent;
        QTRY_VERIFY_WITH_TIMEOUT(sent > atHandOver + 40, 5000);
        QTest::qWait(200);
        feed.stop();
        QCOMPARE(app.lines.count(QStringLiteral("Receiving Telemetry, starting...")), 1);
        const QJsonObject stored = app.settings();
        QCOMPARE(stored.value(QStringLiteral("AppStartCount")).toInt(), 1);
        QCOMPARE(stored.value(QStringLiteral("hideGettingStarted")).toBool(), true);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(sent > 100, 5000);
        QTest::qWait(200);
        feed.stop();
        QVERIFY(!app.has(QStringLiteral("Receiving Telemetry, starting...")));
        QVERIFY(!app.has(QStringLiteral("MAIN: showing vehiclePage")));
    }
    QVERIFY(app.process.state() == QProcess::Running);
    // A sanitizer build reports faults of the app in its output.
    for (const QString& line : app.lines)
        QVERIFY2(!line.contains(QLatin1String("runtime error")) && !line.contains(QLatin1String("Sanitizer")),
                 qPrintable(line));
}

QTEST_GUILESS_MAIN(TestStartMenuApp)
#include "test_startMenuApp.moc"
