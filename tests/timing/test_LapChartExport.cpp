/*
 * Drives small scripted sessions into a lap chart model and compares the exported text with
 * literals written out in full. Telemetry goes from the driver through its sink into the model's
 * update, and the export functions then read the model. The sink therefore has to be set before
 * the first lap is driven. The personal best list and the time formatter are checked without a
 * model, from stored bests and plain numbers. Separators, padding and line ends all count, so a
 * change of layout in the exporter means changing these literals too.
 */
#include "LapChartDriver.h"
#include "timing/LapChartExport.h"
#include "timing/LapChartModel.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Handed to the exporter as finished text and expected back unchanged, which keeps the output
// independent of the day the test runs.
const QString kDate = QStringLiteral("Sun Jun  1 18:30:05 2015");

// A timed practice: lap 2 invalid, laps 3 and 4 alike and fastest, lap 5 running.
struct SessionKit : LapChartDriver {
    // A member of the derived struct, so it is destroyed before the base's clock and settings it
    // was built on.
    std::unique_ptr<LapChartModel> chart;
    SessionKit()
    {
        // A stored best of 1:29.200 that no valid lap of the session beats. Only its third sector,
        // 29.6, is slower than the session's 29.5, so the theoretical best mixes both sources:
        // 29.5 + 30.1 + 29.5 = 89.1, printed as 1:29.100.
        config->setPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Formula B"), 89.2, 29.5, 30.1, 29.6);
        chart = std::make_unique<LapChartModel>(time, config.get());
        // Has to come before the first driveLap, since the laps reach the model through this
        // function. It captures this, so the kit must stay where it was built.
        sink = [this](const TelemetryRecord& r) { chart->update(r); };
        // Just short of half an hour; the exports are expected to print it as 30:00.
        t.timeLeft = 1797.5;
        driveLap(30, 30.5, 29.75);
        time.setNow(2000); // the settle period is over at the next update
        // The quickest lap of all, 29 + 29.5 + 29.4 = 87.9, but flagged invalid. It shows that an
        // invalid lap is listed with its time and still does not become the session best, which
        // stays at 89.5.
        driveLap(29, 29.5, 29.4, true);
        driveLap(29.8, 30.2, 29.5);
        driveLap(29.8, 30.2, 29.5);
        crossLine();
        // Leaves lap 5 open with 31.5 for its first sector and 31.6 on the lap so far. The export
        // lists it as 31.600, 31.500 and two zero sectors, with an empty status.
        t.curS1 = 31.5;
        at(2, 31.6);
    }
};

} // namespace

// Qt Test runs each private slot as a test of its own, except that a slot ending in _data fills
// the table for the slot it is named after, which then runs once per row. Every test builds its
// own kit or driver, so no laps or bests carry over.
class TestLapChartExport : public QObject {
    Q_OBJECT
private slots:
    void lapChartCsvByteForByte()
    {
        SessionKit k;
        // A row with nothing to say in Status still ends in a comma and a space. Laps 3 and 4 tie
        // at 1:29.500 and both carry the fastest mark, while the session best has a single row.
        const QByteArray expected = "Session, Practice, Time, 30:00\r\n"
                                    "Track, Azure Circuit, GP\r\n"
                                    "Class, Open Wheel, Formula B\r\n"
                                    "Date, Sun Jun  1 18:30:05 2015\r\n"
                                    "\r\n"
                                    "Lap, LapTime, Sector1, Sector2, Sector3, Status\r\n"
                                    "SB, 1:29.500, 29.800, 30.200, 29.500, Session Best\r\n"
                                    "PB, 1:29.200, 29.500, 30.100, 29.600, Personal Best\r\n"
                                    "TB, 1:29.100, 29.500, 30.100, 29.500, Theoretical Best\r\n"
                                    "\r\n"
                                    "1, 1:30.250, 30.000, 30.500, 29.750, \r\n"
                                    "2, 1:27.900, 29.000, 29.500, 29.400, invalid\r\n"
                                    "3, 1:29.500, 29.800, 30.200, 29.500, *fastest\r\n"
                                    "4, 1:29.500, 29.800, 30.200, 29.500, *fastest\r\n"
                                    "5, 31.600, 31.500, 0.000, 0.000, \r\n";
        QCOMPARE(lapchart::lapChartExport(*k.chart, QStringLiteral("csv"), kDate).toUtf8(), expected);
    }

    void lapChartTextByteForByte()
    {
        SessionKit k;
        // Numbers are right-aligned under their headings, so 31.600 gets two more leading spaces
        // than 1:30.250 to end in the same column. The status starts two spaces after the last
        // sector, and those spaces remain when it is empty.
        const QByteArray expected = "Session:  Practice, Time: 30:00\r\n"
                                    "Track:    Azure Circuit, GP\r\n"
                                    "Class:    Open Wheel, Formula B\r\n"
                                    "Date:     Sun Jun  1 18:30:05 2015\r\n"
                                    "\r\n"
                                    "Lap      LapTime    Sector1    Sector2    Sector3  Status\r\n"
                                    " SB     1:29.500     29.800     30.200     29.500  Session Best\r\n"
                                    " PB     1:29.200     29.500     30.100     29.600  Personal Best\r\n"
                                    " TB     1:29.100     29.500     30.100     29.500  Theoretical Best\r\n"
                                    "\r\n"
                                    "  1     1:30.250     30.000     30.500     29.750  \r\n"
                                    "  2     1:27.900     29.000     29.500     29.400  invalid\r\n"
                                    "  3     1:29.500     29.800     30.200     29.500  *fastest\r\n"
                                    "  4     1:29.500     29.800     30.200     29.500  *fastest\r\n"
                                    "  5       31.600     31.500      0.000      0.000  \r\n";
        QCOMPARE(lapchart::lapChartExport(*k.chart, QStringLiteral("text"), kDate).toUtf8(), expected);
        // The summary has to equal the top of the text export up to the column names, including
        // the blank line after the date.
        QCOMPARE(lapchart::sessionSummary(*k.chart, kDate).toUtf8(),
                 QByteArray(expected.left(expected.indexOf("Lap      LapTime"))));
    }

    void headerLines_data()
    {
        QTest::addColumn<int>("session");
        QTest::addColumn<double>("timeLeft");
        QTest::addColumn<double>("numLaps");
        QTest::addColumn<QByteArray>("trackVar");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("text");
        // Each expected value holds the first two export lines joined by a bar. A time left of -1
        // or a lap count of 0 stands for no such limit, and with neither set the session line ends
        // after the name.
        QTest::newRow("lap-limited race") << int(SESSION_RACE) << -1.0 << 10.0 << QByteArray("GP")
                                          << "Session, Race, Laps, 10|Track, Azure Circuit, GP"
                                          << "Session:  Race, 10 Laps|Track:    Azure Circuit, GP";
        QTest::newRow("neither time nor laps, no layout")
            << int(SESSION_QUALIFY) << -1.0 << 0.0 << QByteArray() << "Session, Qualifying|Track, Azure Circuit, "
            << "Session:  Qualifying|Track:    Azure Circuit, ";
        // 5399 seconds is 1:29:59, yet the header is expected to show 1:30:00, now with an hours
        // field.
        QTest::newRow("time trial of an hour and a half")
            << int(SESSION_TIME_ATTACK) << 5399.0 << 0.0 << QByteArray("GP")
            << "Session, Time Trial, Time, 1:30:00|Track, Azure Circuit, GP"
            << "Session:  Time Trial, Time: 1:30:00|Track:    Azure Circuit, GP";
        QTest::newRow("test session") << int(SESSION_TEST) << -1.0 << 0.0 << QByteArray("GP")
                                      << "Session, Test Session|Track, Azure Circuit, GP"
                                      << "Session:  Test Session|Track:    Azure Circuit, GP";
        QTest::newRow("formation lap has no name") << int(SESSION_FORMATION_LAP) << -1.0 << 0.0 << QByteArray("GP")
                                                   << "Session, |Track, Azure Circuit, GP"
                                                   << "Session:  |Track:    Azure Circuit, GP";
    }
    void headerLines()
    {
        QFETCH(int, session);
        QFETCH(double, timeLeft);
        QFETCH(double, numLaps);
        QFETCH(QByteArray, trackVar);
        QFETCH(QString, csv);
        QFETCH(QString, text);
        LapChartDriver d;
        LapChartModel chart(d.time, d.config.get());
        d.sink = [&](const TelemetryRecord& r) { chart.update(r); };
        d.t.sessionState = session;
        d.t.timeLeft = timeLeft;
        d.t.numLaps = numLaps;
        d.t.trackVar = trackVar;
        d.at(1, 1);
        // The second update, at 1001 ms, falls after the settle period. The header needs it: after
        // a single update the session, track and class would still be empty, as the next test
        // shows.
        d.time.setNow(1001);
        d.at(1, 2);
        const auto firstTwo = [](const QString& s) { return s.split(QStringLiteral("\r\n")).mid(0, 2).join(u'|'); };
        QCOMPARE(firstTwo(lapchart::lapChartExport(chart, QStringLiteral("csv"), kDate)), csv);
        QCOMPARE(firstTwo(lapchart::lapChartExport(chart, QStringLiteral("text"), kDate)), text);
    }

    void beforeAnySettleTheHeaderIsEmptyAndHiddenLapsAreLeftOut()
    {
        LapChartDriver d;
        LapChartModel chart(d.time, d.config.get());
        d.sink = [&](const TelemetryRecord& r) { chart.update(r); };
        // Joined at lap 3: lap 2 is finished hidden (a session best, not exported).
        d.t.lap = 3;
        // One update in lap 3 with a last lap of 88 seconds is enough for the model to record lap
        // 2 and take it as session best, although the chart never saw it driven.
        d.t.sector = 1;
        d.t.lastLap = 88;
        d.t.curTime = 2;
        d.feed();
        QCOMPARE(chart.sessionBest().lap, 88.0);
        const QString csv = lapchart::lapChartExport(chart, QStringLiteral("csv"), kDate);
        QVERIFY2(csv.startsWith(QStringLiteral("Session, \r\nTrack, , \r\nClass, , \r\nDate, ")), qPrintable(csv));
        // The blank line directly before lap 3 proves that no other lap row precedes it.
        QVERIFY(csv.endsWith(QStringLiteral("\r\n\r\n3, 2.000, 0.000, 0.000, 0.000, \r\n")));
        // The leading line break ties the search to the lap number at the start of a row, so
        // digits inside a time cannot match.
        QVERIFY(!csv.contains(QStringLiteral("\r\n2, ")));
    }

    void personalBestListByteForByte()
    {
        LapChartDriver d;
        // Longer than the track column of the text list. The name is expected uncut with one space
        // after it, which pushes the rest of that row to the right.
        const QString longTrack = QStringLiteral("Nordschleife Combined With Grand Prix Circuit_24h");
        d.config->setPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Formula B"), 89.2, 29.5, 30.1, 29.6);
        d.config->setPB(QStringLiteral("Azure Circuit_GP"), QStringLiteral("Kart 125"), 58.123, 19.1, 19.5, 19.523);
        d.config->setPB(longTrack, QStringLiteral("Kart 125"), 500.5, 160.1, 170.2, 170.2);
        d.config->setPB(QStringLiteral("Zed Ring"), QString(), 70, 20, 25, 25); // no car: left out
        const auto all = d.reopenedConfig()->getAllPBs();
        // Here the CSV always writes minutes, 0:29.500, unlike the lap chart's CSV with its plain
        // 29.500. The text list below drops them under a minute.
        const QByteArray csv = "Track, Car, LapTime, Sector1, Sector2, Sector3\r\n"
                               "Azure Circuit_GP, Formula B, 1:29.200, 0:29.500, 0:30.100, 0:29.600\r\n"
                               "Azure Circuit_GP, Kart 125, 0:58.123, 0:19.100, 0:19.500, 0:19.523\r\n"
                               "Nordschleife Combined With Grand Prix Circuit_24h, Kart 125, 8:20.500, 2:40.100, 2:50.200, 2:50.200\r\n";
        QCOMPARE(lapchart::personalBestList(all, QStringLiteral("csv")).toUtf8(), csv);
        const QByteArray text =
            "Track                                      Car                                             LapTime    Sector1    Sector2    Sector3\r\n"
            "Azure Circuit_GP                           Formula B                                      1:29.200     29.500     30.100     29.600\r\n"
            "Azure Circuit_GP                           Kart 125                                         58.123     19.100     19.500     19.523\r\n"
            "Nordschleife Combined With Grand Prix Circuit_24h Kart 125                                       8:20.500   2:40.100   2:50.200   2:50.200\r\n";
        QCOMPARE(lapchart::personalBestList(all, QStringLiteral("text")).toUtf8(), text);
        // Nothing stored: the column names alone.
        QCOMPARE(lapchart::personalBestList(std::nullopt, QStringLiteral("csv")),
                 QStringLiteral("Track, Car, LapTime, Sector1, Sector2, Sector3\r\n"));
    }

    void zeroPaddedTimes_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<QString>("text");
        // Seconds are padded to two digits and minutes are always written. Zero is a real time and
        // prints as one, while -1 gives the dashed placeholder.
        QTest::newRow("7.25") << 7.25 << "0:07.250";
        QTest::newRow("83.5") << 83.5 << "1:23.500";
        QTest::newRow("0") << 0.0 << "0:00.000";
        QTest::newRow("-1") << -1.0 << "-:--.---";
        // Rounding to milliseconds has to happen before the split into minutes and seconds; split
        // first, 59.9996 would come out as 0:60.000.
        QTest::newRow("59.9996 rounds to a whole minute") << 59.9996 << "1:00.000";
        QTest::newRow("119.9996") << 119.9996 << "2:00.000";
    }
    void zeroPaddedTimes()
    {
        QFETCH(double, t);
        QFETCH(QString, text);
        QCOMPARE(lapchart::zeroPaddedMsToTimeStr(t), text);
    }
};

// The guiless main starts Qt without a display, which is enough for tests that compare only text
// and numbers. The moc include after it is needed because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestLapChartExport)
#include "test_LapChartExport.moc"
