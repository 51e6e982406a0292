#include "TimingPageKit.h"
#include "platform/Overlap.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using P = timingPage;

// One lap of the player in the hub's record: three sectors then the line.
void driveLap(TimingPageKit& k, int lap, double s1, double s2, double s3)
{
    // A sector's time is written together with the number of the sector that follows it, so a lap
    // takes four updates. The page must already have a session and race state in the record for
    // the lap to be meaningful.
    TelemetryRecord& t = k.t();
    t.lap = lap;
    t.sector = 1;
    t.curTime = 1;
    k.update();
    t.sector = 2;
    t.curS1 = s1;
    t.cars[1].lapDist = 1000;
    k.update();
    t.sector = 3;
    t.curS2 = s2;
    t.cars[1].lapDist = 2000;
    k.update();
    // The third sector and the lap time arrive with the next lap number. Only this last update
    // completes the lap: with 30, 30 and 30 the lap chart then holds 90 for it.
    t.lap = lap + 1;
    t.sector = 1;
    t.curS3 = s3;
    t.lastLap = s1 + s2 + s3;
    t.cars[1].lapDist = 10;
    k.update();
}

} // namespace

// Slots ending in _data feed rows to the slot of the same name, which reads them with QFETCH. The
// names in QFETCH must match the column names, and the types must match too.
class TestTimingPage : public QObject {
    Q_OBJECT
private slots:
    void createBuildsBothViewsAndFollowsTheHub_data()
    {
        QTest::addColumn<bool>("console");
        QTest::newRow("Direct Mode: leaderboard") << true;
        QTest::newRow("Shared Memory: lap chart only") << false;
    }
    // load() creates the page without showing it. The console column picks the intake: true starts
    // on the leaderboard with the view icons, false on the lap chart without them.
    void createBuildsBothViewsAndFollowsTheHub()
    {
        QFETCH(bool, console);
        TimingPageKit k(QStringLiteral("Android"), console);
        P* p = k.load();
        QCOMPARE(p->view()->numChildren(), 4);
        // Children are stacked in order, so the lap chart layer lies at the bottom and the
        // banner's layer covers everything else.
        QCOMPARE(p->view()->child(0), static_cast<QGraphicsItem*>(p->lapChartLayer()));
        QCOMPARE(p->view()->child(3), static_cast<QGraphicsItem*>(p->modeLayer()));
        QCOMPARE(p->displayMode(), console ? int(P::DISPLAY_PRACQUAL) : int(P::DISPLAY_LAP_CHART));
        // The page is not shown, so isVisible() would be false for both layers. isVisibleTo() asks
        // for the state below the page's own view.
        QCOMPARE(p->lapChartLayer()->isVisibleTo(p->view()), !console);
        QCOMPARE(p->leaderboardLayer()->isVisibleTo(p->view()), console);
        QCOMPARE(p->btnLiveTiming()->isVisibleTo(p->view()), console);
        // Each icon has a pair of frames: 1 and 2 for live timing, 3 and 4 for the lap chart. The
        // higher of the pair marks the view that is showing.
        QCOMPARE(p->btnLiveTiming()->frame(), console ? 2 : 1);
        QCOMPARE(p->btnLapChart()->frame(), console ? 3 : 4);
        QCOMPARE(p->consoleMode(), console);
        QVERIFY(!p->flag()->isVisible());
        QCOMPARE(p->sessionKind()->frame(), 2);
        QCOMPARE(p->sessionProgress()->text(), QStringLiteral("--:--"));
        QCOMPARE(p->modeLayer()->y(), p->bannerRestY());
        QVERIFY(k.hub.callbackOwners().size() >= 1);

        // Hidden (never shown), the page still records laps through the hub's callback.
        k.t().sessionState = SESSION_PRACTICE;
        k.t().raceState = RACESTATE_RACING;
        // The event is passed to the page's handler by hand. Session and race state are set first
        // so that the laps driven next are recorded.
        k.hub.getTelemetryUpdate([&](const DataEvent& e) { p->onDataCallback(e); });
        driveLap(k, 1, 30, 30, 30);
        QVERIFY(p->lapChart()->model().line(1)->visible);
        QCOMPARE(p->lapChart()->model().line(1)->lapTime, 90.0);
    }

    void sessionBar_data()
    {
        QTest::addColumn<int>("session");
        QTest::addColumn<double>("timeLeft");
        QTest::addColumn<double>("numLaps");
        QTest::addColumn<double>("lap");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("progress");
        // Time left of 0 or more wins and is shown as a clock, 754 being 12:34. A negative value
        // falls back to laps, and with no lap count either the text is empty.
        QTest::newRow("practice, timed") << int(SESSION_PRACTICE) << 754.0 << 0.0 << 3.0 << 1 << "12:34";
        QTest::newRow("test, under a minute") << int(SESSION_TEST) << 59.0 << 0.0 << 3.0 << 1 << "59";
        QTest::newRow("qualifying at the end") << int(SESSION_QUALIFY) << 0.0 << 0.0 << 3.0 << 2 << "0";
        // The lap number is held at the race length, so the lap after the flag still reads 10 of
        // 10.
        QTest::newRow("race past its last lap") << int(SESSION_RACE) << -1.0 << 10.0 << 11.0 << 3 << "Lap 10 of 10";
        QTest::newRow("formation lap") << int(SESSION_FORMATION_LAP) << -1.0 << 10.0 << 1.0 << 3 << "Lap 1 of 10";
        QTest::newRow("time trial, no limit") << int(SESSION_TIME_ATTACK) << -1.0 << 0.0 << 4.0 << 4 << "";
        // Frame 2 is also the frame before any data arrives, so an unknown session leaves it as it
        // was while the clock still updates: 3661 = 3600 + 60 + 1.
        QTest::newRow("invalid session keeps the frame") << int(SESSION_INVALID) << 3661.0 << 0.0 << 1.0 << 2 << "1:01:01";
    }
    void sessionBar()
    {
        QFETCH(int, session);
        QFETCH(double, timeLeft);
        QFETCH(double, numLaps);
        QFETCH(double, lap);
        QFETCH(int, frame);
        QFETCH(QString, progress);
        TimingPageKit k;
        P* p = k.show();
        k.t().sessionState = session;
        k.t().timeLeft = timeLeft;
        k.t().numLaps = numLaps;
        k.t().lap = lap;
        // The fields reach the page only with this update, so all four must be set before it.
        k.update();
        QCOMPARE(p->sessionKind()->frame(), frame);
        QCOMPARE(p->sessionProgress()->text(), progress);
    }

    void flagFadesInAndOut()
    {
        TimingPageKit k;
        P* p = k.show();
        k.t().flag = FLAG_COLOUR_YELLOW;
        k.update();
        QVERIFY(p->flag()->isVisible());
        QCOMPARE(p->flag()->frame(), 4);
        // The flag becomes visible at once but starts fully transparent. The fade in is over
        // within 300 ms.
        QCOMPARE(p->flag()->alpha(), 0.0);
        k.time.advance(300);
        QCOMPARE(p->flag()->alpha(), 1.0);

        // Finished: chequered whatever the flag says.
        k.t().raceState = RACESTATE_FINISHED;
        k.update();
        // The record still holds yellow, so frame 7 shows that a finished race overrides the flag
        // colour.
        QCOMPARE(p->flag()->frame(), 7);
        QVERIFY(p->flag()->isVisible());

        // No flag (0, or above 7): out over 1250 ms, then hidden and opaque again.
        k.t().raceState = RACESTATE_RACING;
        k.t().flag = 9;
        k.update();
        k.time.advance(600);
        QVERIFY(p->flag()->isVisible());
        QVERIFY(p->flag()->alpha() < 1);
        // 600 + 700 = 1300 ms, just past the 1250 ms fade. The earlier check at 600 ms falls
        // inside it, where the flag is still visible but no longer opaque.
        k.time.advance(700);
        QVERIFY(!p->flag()->isVisible());
        QCOMPARE(p->flag()->alpha(), 1.0);
        QVERIFY(!p->flagFading());

        // Hiding the page hides the flag; the next update shows the current flag afresh.
        k.t().flag = FLAG_COLOUR_GREEN;
        k.update();
        k.hide();
        k.time.advance(200);
        QVERIFY(!p->flag()->isVisibleTo(p->view()));
        // Hiding resets the remembered flag to 0. The green in the record has not changed, yet the
        // next update treats it as new and brings the flag back.
        QCOMPARE(p->flagShown(), 0);
        k.update();
        QVERIFY(p->flag()->isVisibleTo(p->view()));
        QCOMPARE(p->flag()->frame(), 1);
    }

    void layoutCycles_data()
    {
        QTest::addColumn<int>("sessionType"); // -1: no "DataInit" yet
        QTest::addColumn<int>("direction");
        QTest::addColumn<QList<int>>("modes");
        // Mode 0 is the practice and qualifying leaderboard, 1 to 3 are the race leaderboards and
        // 4 is the lap chart. A race cycles through 1 to 4 and does not return to 0, where the
        // page starts. Other sessions switch between 0 and 4.
        QTest::newRow("race, next") << int(SESSION_RACE) << 1 << QList<int>{1, 2, 3, 4, 1};
        QTest::newRow("race, previous") << int(SESSION_RACE) << -1 << QList<int>{4, 3, 2, 1, 4};
        QTest::newRow("practice") << int(SESSION_PRACTICE) << 1 << QList<int>{4, 0, 4};
        QTest::newRow("qualifying, previous") << int(SESSION_QUALIFY) << -1 << QList<int>{4, 0, 4};
        // Without a session the cycle is the one for practice.
        QTest::newRow("before any DataInit") << -1 << 1 << QList<int>{4, 0};
    }
    void layoutCycles()
    {
        QFETCH(int, sessionType);
        QFETCH(int, direction);
        QFETCH(QList<int>, modes);
        TimingPageKit k;
        P* p = k.show();
        if (sessionType >= 0)
            k.session(sessionType);
        QList<int> got;
        // Steps alternate between a signal (202 next, 203 previous) and a horizontal swipe
        // (leftward next, rightward previous), so both inputs must continue from the mode the
        // other one left.
        for (int i = 0; i < modes.size(); ++i) {
            // Signals, swipes and the right mouse button each request a change.
            if (i % 2 == 0)
                p->processSignalFunc(direction > 0 ? 202 : 203);
            else
                k.touch({direction > 0 ? 200.0 : -200.0, 0}, {direction > 0 ? 100.0 : -100.0, 0});
            got << p->displayMode();
            QCOMPARE(p->lapChartLayer()->isVisible(), p->displayMode() == P::DISPLAY_LAP_CHART);
            QCOMPARE(p->leaderboardLayer()->isVisible(), p->displayMode() != P::DISPLAY_LAP_CHART);
            // The lap chart is not a mode of the leaderboard, so the two modes are compared only
            // while the leaderboard shows.
            if (p->displayMode() != P::DISPLAY_LAP_CHART)
                QCOMPARE(p->leaderboard()->model().displayMode(), p->displayMode());
        }
        QCOMPARE(got, modes);
        QCOMPARE(k.pageChanges, 0); // a swipe never changes the page
        // Other codes are the shell's.
        p->processSignalFunc(200);
        QCOMPARE(p->displayMode(), modes.last());
    }

    void rightMouseButtonOnWinOnly_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<int>("mode");
        QTest::newRow("Win") << "Win" << int(P::DISPLAY_LAP_CHART);
        QTest::newRow("Android") << "Android" << int(P::DISPLAY_PRACQUAL);
    }
    void rightMouseButtonOnWinOnly()
    {
        QFETCH(QString, platform);
        QFETCH(int, mode);
        TimingPageKit k(platform);
        P* p = k.show();
        // The press alone changes nothing; the layout moves on when the button is released. No
        // session was sent, so the next layout on Win is the lap chart.
        k.input.mouse({QStringLiteral("down"), 10, 10, false, true, false});
        QCOMPARE(p->displayMode(), int(P::DISPLAY_PRACQUAL));
        k.input.mouse({QStringLiteral("up"), 10, 10, false, false, false});
        QCOMPARE(p->displayMode(), mode);
    }

    void sharedMemoryTakesSwipesButChangesNothing()
    {
        TimingPageKit k(QStringLiteral("Win"), false);
        P* p = k.show();
        // In a race the step after the lap chart would be a leaderboard mode, so an input that got
        // through would show up in displayMode().
        k.session(SESSION_RACE);
        k.touch({200, 0}, {100, 0});
        p->processSignalFunc(202);
        k.input.mouse({QStringLiteral("down"), 10, 10, false, true, false});
        k.input.mouse({QStringLiteral("up"), 10, 10, false, false, false});
        QCOMPARE(p->displayMode(), int(P::DISPLAY_LAP_CHART));
        QCOMPARE(k.pageChanges, 0);
        // The icon strip keeps its touches though its icons are hidden.
        QVERIFY(!p->btnLiveTiming()->isVisible());
        // Touch points are measured from the centre of the 960 x 640 stage, so -480 and -320 lead
        // to its top left corner. The tap lands 110 across and 28 down, where an icon would be.
        k.touch({-480 + 110, -320 + 28}, {-480 + 110, -320 + 28}, 1);
        QCOMPARE(k.pageChanges, 0);
        QCOMPARE(p->displayMode(), int(P::DISPLAY_LAP_CHART));
    }

    void touchRouting()
    {
        TimingPageKit k;
        P* p = k.show();
        // A tap on the chart moves to the next page; one in the icon strip does not.
        k.touch({0, 100}, {0, 100}, 1);
        QCOMPARE(k.pageChanges, 1);
        // 215 across is still inside the strip and 225 is outside it. The two taps enclose its
        // right edge.
        k.touch({-480 + 215, -320 + 60}, {-480 + 215, -320 + 60}, 1);
        QCOMPARE(k.pageChanges, 1);
        k.touch({-480 + 225, -320 + 28}, {-480 + 225, -320 + 28}, 1);
        QCOMPARE(k.pageChanges, 2);
        // A vertical drag scrolls and stays on the page.
        k.touch({0, 0}, {0, 150});
        QCOMPARE(k.pageChanges, 2);
        // The icons switch views without the banner.
        QVERIFY(k.tap(p->btnLapChart()));
        QCOMPARE(p->displayMode(), int(P::DISPLAY_LAP_CHART));
        // The icon already shows which view was picked, and only a change by signal, swipe or
        // mouse is announced.
        QVERIFY(!p->bannerHidePending());
        k.tap(p->btnLiveTiming());
        QCOMPARE(p->displayMode(), int(P::DISPLAY_PRACQUAL));
        QCOMPARE(k.pageChanges, 2);
        // The lap chart scrolls under a drag while it shows.
        k.tap(p->btnLapChart());
        // The lap chart must be showing before the drag, since the scroll goes to the view in
        // front.
        k.touch({0, 0}, {0, 150});
        QVERIFY(p->lapChart()->isScrolling());
        QCOMPARE(k.pageChanges, 2);
    }

    void banner()
    {
        TimingPageKit k;
        P* p = k.show();
        k.session(SESSION_RACE);
        // In a race the first step from the starting mode leads to mode 1, the gap to the car
        // ahead.
        p->changeLayout(1);
        QCOMPARE(p->modeText()->text(), QStringLiteral("Showing Last Lap and Gap to Car Ahead"));
        k.time.advance(400);
        QCOMPARE(p->modeLayer()->y(), 0.0);
        QVERIFY(p->bannerHidePending());
        // 400 + 3400 = 3800 ms since the slide began, just past the 3500 + 250 = 3750 ms that the
        // banner needs to go away again.
        k.time.advance(3400); // 3500 ms after the slide began, then 250 ms down
        QCOMPARE(p->modeLayer()->y(), p->bannerRestY());
        QVERIFY(!p->bannerHidePending());

        // Over the lap chart it stops 88 units higher, above the best lines.
        p->changeLayout(-1);
        QCOMPARE(p->displayMode(), int(P::DISPLAY_LAP_CHART));
        QCOMPARE(p->modeText()->text(), QStringLiteral("Showing Lap Chart"));
        k.time.advance(400);
        QCOMPARE(p->modeLayer()->y(), -88.0);
        k.time.advance(3500);
        QCOMPARE(p->modeLayer()->y(), p->bannerRestY());

        // Coming back shows it only for the race modes; hiding puts it away at once.
        k.hide();
        k.time.advance(200);
        k.show();
        k.time.advance(200);
        // The page came back on the lap chart, so no banner was started. The same return in a race
        // mode, further down, does start one.
        QVERIFY(!p->bannerHidePending());
        p->changeLayout(1);
        k.hide();
        // No time passes between the hide and this check: the banner jumps to its resting place
        // instead of sliding, and the pending hide is dropped with it.
        QCOMPARE(p->modeLayer()->y(), p->bannerRestY());
        QVERIFY(!p->bannerHidePending());
        k.time.advance(200);
        k.show();
        QVERIFY(p->bannerHidePending());
        QCOMPARE(p->modeText()->text(), QStringLiteral("Showing Last Lap and Gap to Car Ahead"));
    }

    void longBannerTextIsSqueezed()
    {
        TimingPageKit k(QStringLiteral("Android"), true, QSize(640, 480));
        P* p = k.show();
        k.session(SESSION_RACE);
        p->changeLayout(1);
        p->changeLayout(1); // gap to leader
        // textWidth() is the width before scaling, so it is multiplied by the scale to get the
        // width on screen. The limit is the 640 wide stage less 16, or 624. The scale check proves
        // that the text really was too long.
        const double w = p->modeText()->textWidth() * p->modeText()->xScale();
        QVERIFY2(w <= 640 - 16 + 0.01, qPrintable(QString::number(w)));
        QVERIFY(p->modeText()->xScale() < 1);
    }

    void intakeModeNotificationsSetTheViewAfresh()
    {
        TimingPageKit k;
        P* p = k.show();
        k.session(SESSION_RACE);
        p->changeLayout(1);
        p->changeLayout(1);
        QCOMPARE(p->lastRaceDisplayMode(), int(P::DISPLAY_RACE_GAPLEADER));
        // Going to the lap chart by its icon does not touch the remembered race mode, which is
        // what the page returns to below.
        k.tap(p->btnLapChart());
        QCOMPARE(p->displayMode(), int(P::DISPLAY_LAP_CHART));
        // The notification overrides the user's choice of the lap chart. True brings back the
        // leaderboard in the last race mode; false forces the lap chart and hides the icons.
        p->onApiModeChange(true); // a resume restarts the listener
        QCOMPARE(p->displayMode(), int(P::DISPLAY_RACE_GAPLEADER));
        QVERIFY(p->leaderboardLayer()->isVisible());
        p->onApiModeChange(false);
        QCOMPARE(p->displayMode(), int(P::DISPLAY_LAP_CHART));
        QVERIFY(!p->btnLapChart()->isVisible());
        // The leaderboard reporting a mode of its own while the lap chart shows.
        p->onDisplayModeChanged(P::DISPLAY_RACE_FASTEST);
        QCOMPARE(p->displayMode(), int(P::DISPLAY_LAP_CHART));
        QCOMPARE(p->lastRaceDisplayMode(), int(P::DISPLAY_RACE_FASTEST));
    }

    void sharedMemoryNeverFeedsTheLeaderboard()
    {
        TimingPageKit k(QStringLiteral("Android"), false);
        P* p = k.show();
        k.t().sessionState = SESSION_RACE;
        k.t().raceState = RACESTATE_RACING;
        k.t().numPlayers = 2;
        k.t().cars[1].name = "Ana";
        k.t().cars[1].rp = 1;
        k.init();
        driveLap(k, 1, 30, 30, 30);
        // Both views get the same events. The lap chart records the lap, while the name of car 1
        // stays out of the leaderboard's model.
        QCOMPARE(p->leaderboard()->model().rpName(1), QByteArray());
        QCOMPARE(p->lapChart()->model().line(1)->lapTime, 90.0);
    }

    void disabledPageSkipsItsWork()
    {
        TimingPageKit k;
        P* p = k.load();
        // The switch is looked up by page name. While it is on, both the init and the update are
        // ignored, so the text, the session type and the lap count keep their starting values.
        k.shell.pageDisabled[QStringLiteral("timingPage")] = true;
        k.t().sessionState = SESSION_RACE;
        k.t().numLaps = 10;
        k.t().lap = 2;
        k.init();
        k.update();
        QCOMPARE(p->sessionProgress()->text(), QStringLiteral("--:--"));
        QCOMPARE(p->lastSessionType(), -1);
        QCOMPARE(p->lapChart()->model().maxLapNum(), 0);
        k.shell.pageDisabled[QStringLiteral("timingPage")] = false;
        // One update is enough after the page is enabled again. The record kept its values, and no
        // second init is needed for the session bar.
        k.update();
        QCOMPARE(p->sessionProgress()->text(), QStringLiteral("Lap 2 of 10"));
    }

    void renderedTopBar()
    {
        TimingPageKit k;
        P* p = k.show();
        k.t().sessionState = SESSION_RACE;
        k.t().numLaps = 10;
        k.t().lap = 3;
        k.t().flag = FLAG_COLOUR_GREEN;
        k.update();
        k.time.advance(400);
        const QImage img = k.writePng(QStringLiteral("timing_page_top_bar"));
        // The picture has two pixels per stage unit. The loops below step by 0.5, so they look at
        // every pixel of the area from 800 to 950 across and 15 to 45 down until one is yellow.
        const auto at = [&](double x, double y) { return img.pixelColor(int(x * 2), int(y * 2)); };
        bool yellow = false;
        for (double x = 800; x < 950 && !yellow; x += 0.5)
            for (double y = 15; y < 45 && !yellow; y += 0.5) {
                const QColor c = at(x, y);
                yellow = c.red() > 200 && c.green() > 190 && c.blue() < 110;
            }
        QVERIFY2(yellow, "the laps text at the right end of the bar");
        QCOMPARE(p->sessionProgress()->text(), QStringLiteral("Lap 3 of 10"));
    }

    // The widest texts the lap chart view can show: three-digit laps, ten-minute laps,
    // 59.999-second gaps, a nine-hour clock and the chequered flag.
    void worstCaseTextsStayApart()
    {
        TimingPageKit k(QStringLiteral("Android"), false);
        P* p = k.show();
        TelemetryRecord& t = k.t();
        t.sessionState = SESSION_PRACTICE;
        t.raceState = RACESTATE_RACING;
        t.timeLeft = 35999;
        t.flag = FLAG_COLOUR_CHEQUERED;
        k.init();
        // First sectors chosen for the widest gaps: 140 - 199.999 = -59.999 on lap 998 and 199.999
        // - 140 = +59.999 on lap 999.
        const double s1[] = {199.999, 140.0, 199.999};
        for (int i = 0; i < 3; ++i) {
            const int lap = 997 + i;
            t.lap = lap;
            t.sector = 1;
            t.curTime = 599.999;
            t.curS3 = 199.999;
            // The first update of a lap closes the one before it, so its time is that lap's first
            // sector plus 2 * 199.999. For lap 997 this is 599.997, or 9:59.997. The first pass
            // has no lap to close and sends 0.
            t.lastLap = i == 0 ? 0 : s1[i - 1] + 399.998;
            k.update();
            t.sector = 2;
            t.curS1 = s1[i];
            t.cars[1].lapDist = 1000;
            k.update();
            t.sector = 3;
            t.curS2 = 199.999;
            t.cars[1].lapDist = 2000;
            k.update();
            t.cars[1].lapDist = 10;
        }
        k.time.advance(400);
        QCOMPARE(p->lapChart()->cellText(998, LapChartLine::s1Gap)->text(), QStringLiteral("-59.999"));
        QCOMPARE(p->lapChart()->cellText(999, LapChartLine::s1Gap)->text(), QStringLiteral("+59.999"));
        QCOMPARE(p->lapChart()->cellText(997, LapChartLine::curLap)->text(), QStringLiteral("9:59.997"));
        QCOMPARE(p->sessionProgress()->text(), QStringLiteral("9:59:59"));
        // Written before the overlap check, so the picture exists when the check fails.
        k.writePng(QStringLiteral("timing_page_worst_case"));
        plat::OverlapOptions o;
        o.stage = QRectF(0, 0, 960, 640);
        // The search returns a description for each problem it finds, and these become the failure
        // message. The stage rectangle must match the size of the kit's stage.
        const QStringList problems = plat::findTextOverlaps(p->view(), o);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("simulator");
        QTest::addColumn<QStringList>("labels");
        const QStringList phone{"Options", "Save Screenshot", "Email Screenshot", "Save to Clipboard (csv)",
                                "Save to Clipboard (text)", "Save PB's to Clipboard (csv)", "Save PB's to Clipboard (text)"};
        QTest::newRow("Android") << "Android" << false << phone;
        QTest::newRow("iPhone OS") << "iPhone OS" << false << phone;
        // The simulator gets the phone's menu even on Win, with clipboard and email entries in
        // place of the file exports.
        QTest::newRow("Win in the simulator") << "Win" << true << phone;
        QTest::newRow("Win") << "Win" << false
                             << QStringList{"Options", "Save Screenshot", "Save to File (csv)", "Save to File (text)",
                                            "Save PB's to File (csv)", "Save PB's to File (text)"};
        QTest::newRow("WinPhone") << "WinPhone" << false << QStringList{"Options"};
    }
    void menuItems()
    {
        QFETCH(QString, platform);
        QFETCH(bool, simulator);
        QFETCH(QStringList, labels);
        TimingPageKit k(platform, true, QSize(960, 640), simulator);
        P* p = k.show();
        // The labels are compared as a whole list, so their order matters and an extra entry fails
        // too.
        QCOMPARE(k.menuLabels(), labels);
        // The cog opens and closes the menu; the page stays.
        QVERIFY(k.tap(p->cog()));
        QVERIFY(p->menu()->isVisible());
        QVERIFY(k.tap(p->cog()));
        QVERIFY(!p->menu()->isVisible());
        QCOMPARE(k.pageChanges, 0);
    }

    void exportsReachTheFileOrTheClipboard_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("lapChartView");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("filePrefix"); // "" on the clipboard
        QTest::addColumn<QString>("starts");
        // The view in front decides between the lap chart and the timing export, seen in the file
        // prefix. The PB exports do not depend on it.
        QTest::newRow("lap chart csv to a file") << "Win" << true << "Save to File (csv)" << "lapchart_" << "Session, ";
        QTest::newRow("leaderboard text to a file") << "Win" << false << "Save to File (text)" << "timing_" << "Session:  ";
        QTest::newRow("PBs from the leaderboard view") << "Win" << false << "Save PB's to File (csv)" << "PBs_" << "Track, Car, ";
        QTest::newRow("lap chart text to the clipboard") << "Android" << true << "Save to Clipboard (text)" << "" << "Session:  ";
        QTest::newRow("PBs text to the clipboard") << "iPhone OS" << true << "Save PB's to Clipboard (text)" << "" << "Track     ";
    }
    void exportsReachTheFileOrTheClipboard()
    {
        QFETCH(QString, platform);
        QFETCH(bool, lapChartView);
        QFETCH(QString, label);
        QFETCH(QString, filePrefix);
        QFETCH(QString, starts);
        TimingPageKit k(platform);
        P* p = k.show();
        if (lapChartView)
            k.tap(p->btnLapChart());
        QVERIFY(k.choose(label));
        QVERIFY(!p->menu()->isVisible());
        // The clipboard rows end here, since there is no file, alert or opener to look at.
        if (filePrefix.isEmpty()) {
            QVERIFY2(k.clipboard.text.startsWith(starts), qPrintable(k.clipboard.text.left(40)));
            return;
        }
        const QStringList files = QDir(k.paths.cachesDir()).entryList({filePrefix + QStringLiteral("*")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile f(QDir(k.paths.cachesDir()).filePath(files[0]));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith(starts.toUtf8()));
        QCOMPARE(k.alerts.shown.back().title, QStringLiteral("Export Complete"));
        // The first button of the alert opens the exported file. Before the answer nothing has
        // been opened.
        k.alerts.answer(0);
        QCOMPARE(k.opener.opened.size(), 1);
    }

    void screenshotGoesToThePictures()
    {
        TimingPageKit k;
        P* p = k.show();
        QVERIFY(k.choose(QStringLiteral("Save Screenshot")));
        const QStringList files = QDir(k.paths.picturesDir()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // Loading the file proves that it holds a readable picture and not just a name in the
        // folder.
        QVERIFY(!QImage(QDir(k.paths.picturesDir()).filePath(files[0])).isNull());
        QVERIFY(!p->menu()->isVisible());
    }

    void emailScreenshot_data()
    {
        QTest::addColumn<bool>("lapChartView");
        QTest::addColumn<QString>("file");
        QTest::newRow("lap chart") << true << "lap_chart.jpg";
        QTest::newRow("leaderboard") << false << "live_timing.jpg";
    }
    void emailScreenshot()
    {
        QFETCH(bool, lapChartView);
        QFETCH(QString, file);
        TimingPageKit k;
        P* p = k.show();
        // Names from the network with markup in them.
        k.t().sessionState = SESSION_PRACTICE;
        k.t().raceState = RACESTATE_RACING;
        k.t().trackName = "Azure <b>Circuit</b>";
        k.t().trackVar = "GP & Club";
        k.t().carName = "Formula \"B\" >";
        k.t().carClass = QByteArray("Open");
        // The names must be in the record before init, because the summary in the mail is built
        // from what the page received.
        k.init();
        driveLap(k, 1, 30, 30, 30);
        k.time.advance(1500);
        driveLap(k, 2, 30, 30, 30);
        if (lapChartView)
            k.tap(p->btnLapChart());
        QVERIFY(k.choose(QStringLiteral("Email Screenshot")));

        QCOMPARE(int(k.mailer.sent.size()), 1);
        const plat::MailRequest m = k.mailer.sent[0]; // a copy: the list grows below
        QCOMPARE(m.subject, QStringLiteral("Kestrova Timing Screenshot"));
        QCOMPARE(m.to, QStringList{QString()});
        QCOMPARE(m.attachmentPath, k.paths.documentsFile(file));
        QCOMPARE(m.attachmentType, QStringLiteral("image/jpg"));
        QVERIFY(m.bodyIsHtml);
        // Each view writes its own summary, so the expected text comes from the one in front.
        const QString summary = lapChartView ? p->lapChart()->getSessionInfoForEmail()
                                             : p->leaderboard()->getSessionInfoForEmail();
        QVERIFY(summary.contains(QStringLiteral("Azure <b>Circuit</b>, GP & Club")));
        // The summary keeps the names as received and emailBody() does the escaping. Escaping in
        // both places would turn the ampersand in the track name into a doubled entity.
        QCOMPARE(m.body, P::emailBody(summary));
        QVERIFY(m.body.startsWith(QStringLiteral("<html><body>Session:  Practice")));
        QVERIFY(m.body.contains(QStringLiteral("Azure &lt;b&gt;Circuit&lt;/b&gt;, GP &amp; Club")));
        QVERIFY(!m.body.contains(QStringLiteral("<b>")));
        QVERIFY(m.body.endsWith(QStringLiteral("<br><br><a href=\"https://www.kestrova.example/\">Kestrova</a><br>"
                                               "<a href=\"https://www.tavrenne.example/\">Tavrenne</a><br>"
                                               "<a href=\"mailto:support@kestrova.example\">support@kestrova.example</a>"
                                               "</body></html>")));
        // The attachment is a JPEG of the whole stage.
        QFile f(m.attachmentPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(3) == QByteArray("\xFF\xD8\xFF"));
        f.close();
        const QImage shot(m.attachmentPath);
        // The picture is as large as the whole viewport, so it is not cropped to the layer in
        // front.
        QCOMPARE(shot.size(), k.stage.view()->viewport()->size());
        QVERIFY(k.alerts.shown.empty());

        // No mail dialog: the alert, and the picture stays.
        k.mailer.available = false;
        // The attachment is written before the mail dialog is tried, so it is still on disk when
        // no dialog can open.
        QVERIFY(k.choose(QStringLiteral("Email Screenshot")));
        QCOMPARE(k.alerts.shown.back().title, QStringLiteral("Alert!"));
        QCOMPARE(k.alerts.shown.back().text, QStringLiteral("Email is not supported or has not been setup on this device."));
        QCOMPARE(k.alerts.shown.back().buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(QFile::exists(m.attachmentPath));
    }

    void optionsOpenOnTheTimingSettings()
    {
        TimingPageKit k(QStringLiteral("Android"), true, QSize(960, 640), true);
        P* p = k.show();
        // The setting changes in the store only. The lap chart takes it over when the overlay
        // closes, which is why gapMode() is read after hideOverlay().
        k.config.setValue(QStringLiteral("ShowGapRelativeTo"), 2);
        QVERIFY(k.choose(QStringLiteral("Options")));
        QCOMPARE(k.overlaysOpened.size(), 1);
        QCOMPARE(k.overlaysOpened[0].value(QStringLiteral("page")).toInt(), int(PAGE_TIMING));
        // In the simulator the dumps are written first.
        QVERIFY(QFile::exists(k.paths.documentsFile(QStringLiteral("telemetry.json"))));
        QVERIFY(QFile::exists(k.paths.documentsFile(QStringLiteral("timingstats.json"))));
        k.scenes.hideOverlay();
        QCOMPARE(p->lapChart()->model().gapMode(), 2);
    }

    // A reload of all scenes destroys the page with its banner, flag fade and listeners.
    void removalLeavesNothingBehind()
    {
        TimingPageKit k;
        const int observersBefore = k.input.touchObserverCount();
        P* p = k.show();
        // Showing the page adds two touch observers, and both must be gone after the removal.
        QCOMPARE(k.input.touchObserverCount(), observersBefore + 2);
        k.session(SESSION_RACE);
        p->changeLayout(1);
        k.t().flag = 9;
        k.t().flag = FLAG_COLOUR_BLUE;
        k.update();
        k.t().flag = 0;
        k.update(); // fading out
        // Confirms that a fade and a banner timer are really running. Without them the removal
        // would have nothing to cancel and the checks below would prove little.
        QVERIFY(p->flagFading() && p->bannerHidePending());
        k.scenes.remove(QStringLiteral("timingPage"));
        QCOMPARE(k.input.touchObserverCount(), observersBefore);
        QVERIFY(!k.touchHook);
        // 5000 ms is longer than the 1250 ms fade and the banner's 3750 ms, so a timer left behind
        // would fire here on a destroyed page.
        k.time.advance(5000);
        k.touch({0, 0}, {0, 100});
        QCOMPARE(k.transitions.runningCount(), 0);
        // The hub still dispatches; nothing of the page is called.
        k.hub.getTelemetryUpdate([](const DataEvent&) {});
    }
};

// The page is drawn in a graphics view, so these tests need the full application object that
// QTEST_MAIN creates.
QTEST_MAIN(TestTimingPage)
#include "test_timingPage.moc"
