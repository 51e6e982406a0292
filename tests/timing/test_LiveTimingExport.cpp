// The leaderboard's exports: golden CSV and text byte for byte, the e-mail summary, the
// statistics dump read back, and the delivery to a file ("Win") or the clipboard.
#include "app/Shell.h"
#include "platform/core/Fakes.h"
#include "platform/core/Paths.h"
#include "tests/app/LogCapture.h"
#include "tests/timing/RaceScript.h"
#include "timing/LiveTimingExport.h"
#include "timing/TimingExport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

namespace {

// A fixed moment makes both the date line and the file name predictable. The day has one digit, so
// the expected text below shows it padded with a space.
const QDateTime kExportTime(QDate(2015, 6, 1), QTime(18, 30, 5));
const QString kDate = QStringLiteral("Mon Jun  1 18:30:05 2015");

// A two-lap race seen from its last lap: the winner, a finisher one lap down who ties the
// fastest lap, and a car still running without a valid lap, half a lap behind on the
// traces; an unnamed fourth car never shown.
struct FinishedRace {
    // Declared before the model because the model is built from the clock in the script; members
    // are initialised in the order of declaration.
    RaceScript r{3};
    LiveTimingModel m{r.time};
    FinishedRace()
    {
        // The header is taken over when the session settles, so the lap limit, names and classes
        // are set before settle().
        r.t.numLaps = 2;
        r.car(1).name = "Ann Winner";
        r.car(2).name = "Bo \"Quick\" \\Lapped";
        r.car(3).name = "Cy Running";
        r.car(1).sameClass = true;
        r.car(3).sameClass = true;
        // The leader has one of two laps behind it, so the single lap driven below finishes the
        // race.
        r.car(1).lapsCompleted = 1;
        r.settle(m);
        r.place(1, 1, 900);
        r.place(2, 1, 800);
        r.place(3, 1, 700);
        // A gap is the difference between the times at which two cars pass the same spot. Cars 1
        // and 2 are compared at 800 (12000 - 10000 = 2.0 s), cars 2 and 3 at 700 (12500 - 11000 =
        // 1.5 s). Car 3 is then 2.0 + 1.5 = 3.5 s behind the leader.
        r.passed(1, 800, 10000);
        r.passed(2, 800, 12000);
        r.passed(2, 700, 11000);
        r.passed(3, 700, 12500);
        r.step(m, 1001); // gaps: 2.0 and 1.5
        r.lap(m, 1, 30, 30, 30);
        // The order matters: the winner has to be over the line and the race decided before car 2
        // completes its lap. That lap then ends the race for car 2 with one lap done, shown as +1
        // lap.
        r.place(1, 2, 50); // just over the line
        r.step(m, 1001); // decided
        r.lap(m, 2, 30, 30, 30);
    }
};

} // namespace

// Compares what the export functions return with complete expected texts. Most tests start from
// the same scripted race, so a change to that script alters several of the expectations at once.
class TestLiveTimingExport : public QObject {
    Q_OBJECT
private slots:
    // C library formatting follows the process locale. Fixing it keeps decimal points and English
    // day names from depending on the machine that runs the tests.
    void initTestCase() { std::setlocale(LC_TIME, "C"); }
    void goldenCsv();
    void goldenText();
    void beforeAnySession();
    void sessionLine_data();
    void sessionLine();
    void summaryIsTheTextHeader();
    void statsDumpKeepsQuotesAndBackslashesInNames();
    void deliveryToAFileOnWin();
    void deliveryToTheClipboardElsewhere();
    void unwritableExportFileIsOnlyLogged();
};

void TestLiveTimingExport::goldenCsv()
{
    FinishedRace race;
    // The date goes through exportDateText here, which checks that function against the expected
    // line; the other tests pass the finished text.
    const QString csv = timing::liveTimingExport(race.m, QStringLiteral("csv"), timing::exportDateText(kExportTime));
    // Names are written as they are, without CSV quoting or escaping. Missing values leave an
    // empty field, so car 3 keeps all 13 columns and its row ends in a separator. Both cars that
    // lapped in 90.0 get the star for the fastest lap, since a tie does not favour the first.
    const QString want = QStringLiteral(
        "Session, Race, Laps, 2\r\n"
        "Track, Hollow Ridge, GP\r\n"
        "Class, GT3, Kestrel GT3\r\n"
        "Date, Mon Jun  1 18:30:05 2015\r\n"
        "\r\n"
        "Pos, isSameClass, Name, Laps, RaceTime, GapToLeader, GapAhead, FastestLap, GapToFastest, FastestS1, "
        "FastestS2, FastestS3, isFastest\r\n"
        "1, *, Ann Winner, 2, 1:30.000, , , 1:30.000, +0.000, 30.000, 30.000, 30.000, *\r\n"
        "2, , Bo \"Quick\" \\Lapped, 1, +1 lap, +1 lap, , 1:30.000, +0.000, 30.000, 30.000, 30.000, *\r\n"
        "3, *, Cy Running, 0, -:--.---, +3.500, +1.500, , , , , , \r\n");
    QCOMPARE(csv, want);
    // Four header lines and an empty one come first, so index 5 is the column line. This ties the
    // public constant to the literal text above.
    QCOMPARE(csv.split(QStringLiteral("\r\n"))[5], QString::fromLatin1(timing::kLiveTimingCsvColumns));
}

void TestLiveTimingExport::goldenText()
{
    FinishedRace race;
    const QString text = timing::liveTimingExport(race.m, QStringLiteral("text"), kDate);
    // Columns are padded to a fixed width, and empty values are filled with spaces, so the row of
    // car 3 is as long as the others. The class heading needs two lines because its column is
    // narrow.
    const QString want = QStringLiteral(
        "Session:  Race, 2 Laps\r\n"
        "Track:    Hollow Ridge, GP\r\n"
        "Class:    GT3, Kestrel GT3\r\n"
        "Date:     Mon Jun  1 18:30:05 2015\r\n"
        "\r\n"
        "    Same\r\n"
        "Pos Class Name                             Laps     RaceTime    GapLeader   GapAhead   FastestLap GapFastest  FastestS1  FastestS2  FastestS3 isFastest\r\n"
        "  1     * Ann Winner                          2     1:30.000                             1:30.000     +0.000     30.000     30.000     30.000 *        \r\n"
        "  2       Bo \"Quick\" \\Lapped                  1       +1 lap       +1 lap                1:30.000     +0.000     30.000     30.000     30.000 *        \r\n"
        "  3     * Cy Running                          0     -:--.---       +3.500     +1.500                                                                   \r\n");
    QCOMPARE(text, want);
}

void TestLiveTimingExport::beforeAnySession()
{
    RaceScript r(3);
    LiveTimingModel m(r.time);
    // The model has received no update yet. The labels and separators are still written with empty
    // values, so the layout of the header does not depend on a session being present.
    QCOMPARE(timing::liveTimingExport(m, QStringLiteral("csv"), kDate),
             QStringLiteral("Session, \r\nTrack, , \r\nClass, , \r\nDate, Mon Jun  1 18:30:05 2015\r\n\r\n")
                 + QString::fromLatin1(timing::kLiveTimingCsvColumns) + QStringLiteral("\r\n"));
    // During the settle period of a session: the cleared header, no rows.
    r.settle(m);
    // The session has settled once, so the header was filled. One step with another session state
    // has to clear it again, before the new session settles.
    r.t.sessionState = SESSION_FORMATION_LAP;
    r.step(m);
    QVERIFY(timing::liveTimingExport(m, QStringLiteral("csv"), kDate).startsWith(QStringLiteral("Session, \r\nTrack, , \r\n")));
}

void TestLiveTimingExport::sessionLine_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<double>("timeLeft");
    QTest::addColumn<double>("numLaps");
    // A string literal streamed into a row is stored by Qt Test as a QString, so it fits these
    // columns without a conversion.
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("text");
    // The limit shown is the session length, not the time left: 1797.5 seconds becomes 30:00.
    // Hours appear only when needed, as in the row with 3600 seconds.
    QTest::newRow("30-minute race") << SESSION_RACE << 1797.5 << 0.0 << "Session, Race, Time, 30:00"
                                    << "Session:  Race, Time: 30:00";
    QTest::newRow("10-lap race") << SESSION_RACE << -1.0 << 10.0 << "Session, Race, Laps, 10"
                                 << "Session:  Race, 10 Laps";
    QTest::newRow("hour of practice") << SESSION_PRACTICE << 3600.0 << 0.0 << "Session, Practice, Time, 1:00:00"
                                      << "Session:  Practice, Time: 1:00:00";
    // With time left at -1 and no laps, neither limit applies. The line then ends after the
    // session name, with no trailing separator.
    QTest::newRow("qualifying, no limit") << SESSION_QUALIFY << -1.0 << 0.0 << "Session, Qualifying"
                                          << "Session:  Qualifying";
    QTest::newRow("test session") << SESSION_TEST << -1.0 << 0.0 << "Session, Test Session" << "Session:  Test Session";
    QTest::newRow("time trial") << SESSION_TIME_ATTACK << -1.0 << 0.0 << "Session, Time Trial"
                                << "Session:  Time Trial";
    // This state has no display name, so the name stays empty while the lap limit is still written
    // after it.
    QTest::newRow("formation lap") << SESSION_FORMATION_LAP << -1.0 << 3.0 << "Session, , Laps, 3"
                                   << "Session:  , 3 Laps";
}

void TestLiveTimingExport::sessionLine()
{
    QFETCH(int, session);
    QFETCH(double, timeLeft);
    QFETCH(double, numLaps);
    RaceScript r(1, session, RACESTATE_NOT_STARTED);
    // These values must be in place before settle(), which is when the model copies them into its
    // header.
    r.t.timeLeft = timeLeft;
    r.t.numLaps = numLaps;
    r.t.trackVar.clear();
    LiveTimingModel m(r.time);
    r.settle(m);
    const QStringList csv = timing::liveTimingExport(m, QStringLiteral("csv"), kDate).split(QStringLiteral("\r\n"));
    const QStringList text = timing::liveTimingExport(m, QStringLiteral("text"), kDate).split(QStringLiteral("\r\n"));
    // QTEST compares with the value of the named column in the current row, so no QFETCH is needed
    // for the two texts.
    QTEST(csv[0], "csv");
    QTEST(text[0], "text");
    QCOMPARE(csv[1], QStringLiteral("Track, Hollow Ridge, ")); // an empty layout ends the line in ", "
}

void TestLiveTimingExport::summaryIsTheTextHeader()
{
    FinishedRace race;
    // The summary ends with the empty line that separates the header from the table in the full
    // text export, and contains no rows.
    QCOMPARE(timing::liveTimingSummary(race.m, kDate),
             QStringLiteral("Session:  Race, 2 Laps\r\nTrack:    Hollow Ridge, GP\r\nClass:    GT3, Kestrel GT3\r\n"
                            "Date:     Mon Jun  1 18:30:05 2015\r\n\r\n"));
}

// A name with quotes and backslashes cannot break the dump: it is built as a JSON document.
void TestLiveTimingExport::statsDumpKeepsQuotesAndBackslashesInNames()
{
    FinishedRace race;
    // A car without a name is filed under its number. The entry made under the old name is not
    // removed, so one car can appear twice in the dump.
    race.r.car(3).name.clear();
    race.r.step(race.m);
    const QByteArray bytes = QJsonDocument(timing::liveTimingStatsJson(race.m)).toJson();
    QJsonParseError error;
    const QJsonDocument back = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject all = back.object();
    QVERIFY(all.contains(QStringLiteral("Car 3")));
    QVERIFY(all.contains(QStringLiteral("Cy Running"))); // kept, though no row shows it
    const QJsonObject bo = all.value(QStringLiteral("Bo \"Quick\" \\Lapped")).toObject();
    QCOMPARE(bo.value(QStringLiteral("displayName")).toString(), QStringLiteral("Bo \"Quick\" \\Lapped"));
    // A car that finished a lap down has no race time of its own; -1 stands for that in the dump,
    // while the table shows +1 lap.
    QCOMPARE(bo.value(QStringLiteral("raceTime")).toDouble(), -1.0);
    QCOMPARE(bo.value(QStringLiteral("finished")).toBool(), true);
    QCOMPARE(bo.value(QStringLiteral("status")).toDouble(), 2.0);
    QStringList names;
    const CarStats empty;
    // The visitor is used only to list the field names, so the values of an empty record do not
    // matter.
    visitCarStatsFields(empty, [&](const char* n, const auto&) { names << QString::fromLatin1(n); });
    // The count is fixed on purpose: a field added to the visitor has to be added here too.
    // Together with the size check at the end, it shows that the dump holds every visited field
    // and nothing else.
    QCOMPARE(names.size(), 27);
    for (const QString& n : names)
        QVERIFY2(bo.contains(n), qPrintable(n));
    QCOMPARE(bo.size(), names.size());
}

void TestLiveTimingExport::deliveryToAFileOnWin()
{
    QTemporaryDir dir;
    plat::Paths paths(dir.path());
    plat::FakeAlerts alerts;
    plat::FakeClipboard clipboard;
    plat::FakeFileOpener files;
    // The shell is given plain pointers to objects on the stack. They are declared before it, so
    // they are still alive when it is destroyed.
    Shell shell;
    shell.platform = QStringLiteral("Win");
    shell.paths = &paths;
    shell.alerts = &alerts;
    shell.clipboard = &clipboard;
    shell.files = &files;
    FinishedRace race;
    const QString text = timing::liveTimingExport(race.m, QStringLiteral("csv"), kDate);
    timing::deliverExport(shell, text, QStringLiteral("timing_"), QStringLiteral("Exported Lap Timings to "),
                          QStringLiteral("csv"), kExportTime);
    const QString path = paths.cachesFile(QStringLiteral("timing_2015-06-01_18-30-05.csv"));
    QFile f(path);
    // The file is opened without text mode, so the bytes are seen exactly as stored. Writing in
    // text mode on Windows would turn each line end into two carriage returns and a line feed,
    // which the checks below rule out.
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes, text.toUtf8());
    QVERIFY(bytes.contains("\r\n"));
    QVERIFY(!bytes.contains("\r\r\n"));
    QCOMPARE(clipboard.attempts.size(), 0);
    QCOMPARE(alerts.shown.size(), size_t(1));
    QCOMPARE(alerts.shown[0].title, QStringLiteral("Export Complete"));
    QCOMPARE(alerts.shown[0].text, QStringLiteral("Exported Lap Timings to ") + path);
    QCOMPARE(alerts.shown[0].buttons, QStringList({"Open Export File", "OK"}));
    // Answers are button positions: 0 is the button that opens the file, and 1, used further down,
    // just closes the alert, so the number of opened files stays at 1.
    alerts.answer(0);
    QCOMPARE(files.opened, QStringList{path});

    // The same second again replaces the file; text goes to ".txt".
    timing::deliverExport(shell, QStringLiteral("second\r\n"), QStringLiteral("timing_"),
                          QStringLiteral("Exported Lap Timings to "), QStringLiteral("csv"), kExportTime);
    // A QFile that is already open refuses another open, so it is closed before the replaced
    // content is read.
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("second\r\n"));
    QCOMPARE(timing::exportFileName(QStringLiteral("timing_"), kExportTime, QStringLiteral("text")),
             QStringLiteral("timing_2015-06-01_18-30-05.txt"));
    alerts.answer(1);
    QCOMPARE(files.opened.size(), 1);
}

void TestLiveTimingExport::deliveryToTheClipboardElsewhere()
{
    plat::FakeAlerts alerts;
    plat::FakeClipboard clipboard;
    // No paths or file opener are handed over, so delivery to the clipboard has to work without
    // them. It also raises no alert of its own.
    Shell shell;
    shell.platform = QStringLiteral("Android");
    shell.alerts = &alerts;
    shell.clipboard = &clipboard;
    FinishedRace race;
    const QString text = timing::liveTimingExport(race.m, QStringLiteral("text"), kDate);
    timing::deliverExport(shell, text, QStringLiteral("timing_"), QStringLiteral("Exported Lap Timings to "),
                          QStringLiteral("text"), kExportTime);
    QCOMPARE(clipboard.text, text);
    QCOMPARE(alerts.shown.size(), size_t(0));
}

void TestLiveTimingExport::unwritableExportFileIsOnlyLogged()
{
    QTemporaryDir dir;
    plat::Paths paths(dir.path());
    plat::FakeAlerts alerts;
    Shell shell;
    shell.platform = QStringLiteral("Win");
    shell.paths = &paths;
    shell.alerts = &alerts;
    // A folder where the file should go.
    QVERIFY(QDir().mkpath(paths.cachesFile(QStringLiteral("timing_2015-06-01_18-30-05.csv"))));
    // Capturing begins after the blocking folder is made and before the delivery, so the message
    // comes from the failed write. Only the start of it is compared, because the temporary folder
    // differs on every run.
    LogCapture logs;
    timing::deliverExport(shell, QStringLiteral("x\r\n"), QStringLiteral("timing_"),
                          QStringLiteral("Exported Lap Timings to "), QStringLiteral("csv"), kExportTime);
    QCOMPARE(alerts.shown.size(), size_t(0));
    QVERIFY(logs.hasPrefix("TimingChart - could not write the export file "));
}

QTEST_GUILESS_MAIN(TestLiveTimingExport)
#include "test_LiveTimingExport.moc"
