// The app's start-up with the real timing page, fed Direct Mode datagrams sent to 127.0.0.1
// for a few laps of a six-car race: the controller's next-page button cycles from the first
// page to the timing page, which shows the leaderboard; its lap chart icon shows the lap
// chart. Both are rendered for a look.
#include "app/ShellTestKit.h"
#include "controls/WidgetPainters.h"
#include "pages/DashboardPainters.h"
#include "platform/Render.h"
#include "telemetry/PacketBuilder.h"
#include "timing/TimingPagePainters.h"
#include "timing/UIControl_LapTimeChart.h"
#include "timing/UIControl_TimingChart.h"
#include "timing/timingPage.h"

#include <QTest>
#include <QUdpSocket>

namespace {

constexpr int kCars = 6;
constexpr double kTrack = 5782.521;

// Car i laps in 100 + i seconds, starting i seconds behind car 1 minus one.
struct Race {
    double lapTime(int car) const { return 100.0 + car; }
    double distance(int car, double t) const { return std::max(0.0, t - (car - 1)) / lapTime(car) * kTrack; }
};

} // namespace

class TestTimingPageApp : public QObject {
    Q_OBJECT
private slots:
    void loopbackRaceThroughTheAppToTheTimingPage();
};

void TestTimingPageApp::loopbackRaceThroughTheAppToTheTimingPage()
{
    ShellTestKit kit;
    registerWidgetPainters(kit.assets);
    registerDashboardPainters(kit.assets);
    registerTimingPagePainters(kit.assets);
    kit.stage.show();
    kit.scenes.registerScene(QStringLiteral("timingPage"), [&kit] { return std::make_unique<timingPage>(kit.shell); });
    kit.run({{QStringLiteral("NextPagePadType"), QStringLiteral("Joypad")}, {QStringLiteral("NextPagePadValue"), 1}});

    int delivered = 0;
    QUdpSocket game;
    const quint16 port = kit.options.hub.directPort;
    auto send = [&](const QByteArray& datagram) {
        kit.hub().addCallback(&delivered, [&](const DataEvent& e) {
            if (e.record())
                ++delivered;
        });
        const int before = delivered;
        QCOMPARE(game.writeDatagram(datagram, QHostAddress::LocalHost, port), qint64(datagram.size()));
        for (int i = 0; i < 200 && delivered == before; ++i) {
            QCoreApplication::processEvents();
            kit.time.advance(5);
        }
        kit.hub().removeCallback(&delivered);
        QVERIFY2(delivered > before, "a datagram sent to 127.0.0.1 did not reach the hub");
    };

    pkt::ParticipantStrings names;
    names.carName("Kestrel GT3").carClass("GT3");
    const char* const drivers[] = {"Ana Costa", "Ben Okafor", "Cai Lund", "Dee Marsh", "Eli Novak", "Fay Quinn"};
    for (int i = 1; i <= kCars; ++i)
        names.name(i, drivers[i - 1]);

    const Race race;
    // The player is car 2; it drives four laps and a bit, the last one invalid.
    const int me = 2;
    const double laps = 4.3;
    int packet = 0;
    for (double t = 0; t < race.lapTime(me) * laps + me; t += 0.5, ++packet) {
        if (packet == 1)
            send(names);
        pkt::Telemetry p;
        p.gameState(2).sessionState(5).raceState(2).numParticipants(kCars).viewedParticipantIndex(me - 1).numLaps(10);
        p.timeLeft(-1).trackLength(float(kTrack)).speed(55).gear(4).rpm(7000).maxRPM(8500).flag(packet > 600 ? 4 : 1);
        const double mine = std::max(0.0, t - (me - 1));
        const int myLap = int(mine / race.lapTime(me));
        const double inLap = mine - myLap * race.lapTime(me);
        const double third = race.lapTime(me) / 3;
        const int sector = std::min(3, 1 + int(inLap / third));
        p.curTime(float(inLap)).lapInvalidated(myLap == 3 && sector >= 2);
        // This lap's sectors so far; right after the line, the lap before's sector 3 and time.
        p.curS1(sector > 1 ? float(third - 0.2) : 0.f);
        p.curS2(sector > 2 ? float(third + 0.1) : 0.f);
        p.curS3(sector == 1 && myLap > 0 ? float(third + 0.1 + 0.05 * myLap) : 0.f);
        if (myLap > 0)
            p.lastLap(float(race.lapTime(me) + 0.05 * myLap));
        for (int i = 1; i <= kCars; ++i) {
            const double d = race.distance(i, t);
            const int lap = int(d / kTrack);
            const double at = d - lap * kTrack;
            p.participant(i).racePosition(i).active(true).currentLap(quint8(lap + 1)).lapsCompleted(lap)
                .lapDist(quint16(std::max(1.0, at))).sector(1 + std::min(2, int(at / (kTrack / 3))));
        }
        p.participant(me).sector(sector).currentLap(quint8(myLap + 1));
        // The next-page button, pressed on three packets early on: vehicle, race, lite HUD, timing.
        p.joyPad(packet == 3 || packet == 5 || packet == 7 ? 1 : 0);
        send(p);
        if (QTest::currentTestFailed())
            return;
        kit.time.advance(500 - 5);
    }
    kit.settle();
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("timingPage"));
    auto* page = dynamic_cast<timingPage*>(kit.scenes.scene(QStringLiteral("timingPage")));
    QVERIFY(page);
    QCOMPARE(page->displayMode(), int(timingPage::DISPLAY_PRACQUAL));
    QCOMPARE(page->lastSessionType(), int(SESSION_RACE));
    QVERIFY(page->leaderboardLayer()->isVisible());

    // The leaderboard knows every car by name; the lap chart has the player's four laps.
    QCOMPARE(page->leaderboard()->model().rpName(1), QByteArray("Ana Costa"));
    QCOMPARE(page->leaderboard()->model().rpName(kCars), QByteArray("Fay Quinn"));
    const LapChartModel& chart = page->lapChart()->model();
    for (int lap = 1; lap <= 4; ++lap)
        QVERIFY2(chart.line(lap)->visible, qPrintable(QString::number(lap)));
    QCOMPARE(chart.line(1)->lapTime, page->lapChart()->model().sessionBest().lap);
    QVERIFY(chart.line(4)->invalid);
    QCOMPARE(page->sessionProgress()->text(), QStringLiteral("Lap 5 of 10"));
    QVERIFY(page->flag()->isVisible());
    QCOMPARE(page->flag()->frame(), 4);

    QImage img = plat::renderStage(kit.stage, QSize(1920, 1280));
    plat::writeTestPng(img, QStringLiteral("timing_app_leaderboard"));
    // A tap on the lap chart icon, as a finger gives it.
    const QPointF icon = page->btnLapChart()->mapToScene(0, 0);
    kit.input.touch(QStringLiteral("began"), icon);
    kit.input.touch(QStringLiteral("ended"), icon);
    kit.settle();
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("timingPage"));
    QCOMPARE(page->displayMode(), int(timingPage::DISPLAY_LAP_CHART));
    img = plat::renderStage(kit.stage, QSize(1920, 1280));
    plat::writeTestPng(img, QStringLiteral("timing_app_lapchart"));

    // Pixels: the yellow laps-left text at the right end of the top bar, the lap chart's
    // white lap time on line 1 (the fastest lap: purple).
    auto found = [&](QRectF units, auto pred) {
        const double sx = img.width() / kit.shell.STAGE_WIDTH, sy = img.height() / kit.shell.STAGE_HEIGHT;
        for (int y = int(units.top() * sy); y < int(units.bottom() * sy); ++y)
            for (int x = int(units.left() * sx); x < int(units.right() * sx); ++x)
                if (pred(img.pixelColor(x, y)))
                    return true;
        return false;
    };
    QVERIFY(found(QRectF(760, 5, 190, 50), [](const QColor& c) { return c.red() > 200 && c.green() > 190 && c.blue() < 110; }));
    QVERIFY(found(QRectF(60, 62 + 28, 140, 28), [](const QColor& c) { return c.red() > 180 && c.green() < 80 && c.blue() > 180; }));
}

QTEST_MAIN(TestTimingPageApp)
#include "test_timingPageApp.moc"
