/*
 * Checks the texts made from lap times and session clocks, and what happens when copying to the
 * clipboard fails. The formatters run from tables whose input is an optional number, so a missing
 * time can be a row as well. Although the columns are called ms, the values are seconds: 65.123
 * becomes "1:05.123". The clipboard tests tell a fake when to fail, then compare its attempts, the
 * alerts and the log.
 */
#include "app/config.h"
#include "LogCapture.h"
#include "platform/core/Fakes.h"

#include <QTest>
#include <limits>

using OptD = std::optional<double>;
// Makes the optional known to Qt's metatype system, through which table columns store values and
// QFETCH reads them back.
Q_DECLARE_METATYPE(OptD)

namespace {
// 3725.5 seconds, used in both tables to show the difference: a lap time keeps counting minutes,
// "62:05.500", while the session clock splits off hours and drops the fraction, "1:02:05".
constexpr double ONE_HOUR_TWO_MIN_5_5 = 3600 + 120 + 5.5;
}

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    // A negative or missing time gives the placeholder, whatever the format. Below a minute there
    // is no minutes part and no leading zero; from 60 on, the seconds are padded to two digits.
    void lapTimeText_data()
    {
        QTest::addColumn<OptD>("ms");
        QTest::addColumn<QByteArray>("fmt"); // empty: the default
        QTest::addColumn<QString>("text");
        QTest::newRow("-1") << OptD(-1) << QByteArray() << "-:--.---";
        QTest::newRow("nothing") << OptD() << QByteArray() << "-:--.---";
        QTest::newRow("-1 with %.1f") << OptD(-1) << QByteArray("%.1f") << "-:--.---";
        QTest::newRow("0") << OptD(0) << QByteArray() << "0.000";
        QTest::newRow("5.2") << OptD(5.2) << QByteArray() << "5.200";
        QTest::newRow("59.999") << OptD(59.999) << QByteArray() << "59.999";
        QTest::newRow("60") << OptD(60) << QByteArray() << "1:00.000";
        QTest::newRow("65.123") << OptD(65.123) << QByteArray() << "1:05.123";
        QTest::newRow("83.456") << OptD(83.456) << QByteArray() << "1:23.456";
        QTest::newRow("1 h 2 min 5.5 s") << OptD(ONE_HOUR_TWO_MIN_5_5) << QByteArray() << "62:05.500";
        QTest::newRow("65.12 %.1f") << OptD(65.12) << QByteArray("%.1f") << "1:05.1";
        QTest::newRow("9.87 %.1f") << OptD(9.87) << QByteArray("%.1f") << "9.9";
        QTest::newRow("explicit %.3f") << OptD(83.456) << QByteArray("%.3f") << "1:23.456";
        // "%s" does not fit a number, so the text must come out as with the default three
        // decimals.
        QTest::newRow("not a seconds format") << OptD(83.456) << QByteArray("%s") << "1:23.456";
        QTest::newRow("NaN") << OptD(std::numeric_limits<double>::quiet_NaN()) << QByteArray() << "-:--.---";
        // A hostile sender's time must not become a text of hundreds of digits.
        QTest::newRow("hostile 1e300") << OptD(1e300) << QByteArray() << "-:--.---";
        QTest::newRow("hostile -1e300") << OptD(-1e300) << QByteArray("%.1f") << "-:--.---";
        // 16666 minutes are 999960 seconds, which leaves 39.
        QTest::newRow("longest shown") << OptD(999999) << QByteArray() << "16666:39.000";
    }
    void lapTimeText()
    {
        QFETCH(OptD, ms);
        QFETCH(QByteArray, fmt);
        QFETCH(QString, text);
        // An empty column stands for a null format pointer, not for an empty format string.
        QCOMPARE(GLOBALFUNC_msToTimeStr(ms, fmt.isEmpty() ? nullptr : fmt.constData()), text);
    }

    // Rounding the seconds alone once turned 69.96 into "1:010.0" and 119.96 into "1:60.0".
    void lapTimeTextRoundsBeforeSplittingMinutes_data()
    {
        QTest::addColumn<double>("ms");
        QTest::addColumn<QByteArray>("fmt");
        QTest::addColumn<QString>("text");
        // 69.96 has to become 70.0 first and only then be split into 1 minute and 10.0 seconds.
        QTest::newRow("69.96 %.1f") << 69.96 << QByteArray("%.1f") << "1:10.0";
        QTest::newRow("119.96 %.1f") << 119.96 << QByteArray("%.1f") << "2:00.0";
        QTest::newRow("59.96 %.1f") << 59.96 << QByteArray("%.1f") << "1:00.0";
        QTest::newRow("9.96 %.1f") << 9.96 << QByteArray("%.1f") << "10.0";
        QTest::newRow("69.9996") << 69.9996 << QByteArray("%.3f") << "1:10.000";
        QTest::newRow("119.9996") << 119.9996 << QByteArray("%.3f") << "2:00.000";
        QTest::newRow("59.9996") << 59.9996 << QByteArray("%.3f") << "1:00.000";
        // The counterpart that rounds down: 69.9 stays below 70, so the seconds keep their leading
        // zero.
        QTest::newRow("69.94 %.1f") << 69.94 << QByteArray("%.1f") << "1:09.9";
    }
    void lapTimeTextRoundsBeforeSplittingMinutes()
    {
        QFETCH(double, ms);
        QFETCH(QByteArray, fmt);
        QFETCH(QString, text);
        QCOMPARE(GLOBALFUNC_msToTimeStr(ms, fmt.constData()), text);
    }

    // The clock cuts fractions off instead of rounding, so 45.7 shows 45 and 3599.9 still shows
    // 59:59. Hours appear from 3600 on.
    void sessionClockText_data()
    {
        QTest::addColumn<OptD>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("-1") << OptD(-1) << "-:--";
        QTest::newRow("nothing") << OptD() << "-:--";
        QTest::newRow("0.4") << OptD(0.4) << "0";
        QTest::newRow("45.7") << OptD(45.7) << "45";
        QTest::newRow("60") << OptD(60) << "1:00";
        QTest::newRow("125.9") << OptD(125.9) << "2:05";
        QTest::newRow("1 h less 0.1 s") << OptD(3600 - 0.1) << "59:59";
        QTest::newRow("3600") << OptD(3600) << "1:00:00";
        QTest::newRow("1 h 2 min 5.5 s") << OptD(ONE_HOUR_TWO_MIN_5_5) << "1:02:05";
        QTest::newRow("hostile timeLeft 1e300") << OptD(1e300) << "-:--";
        // Together with the 100 h row this brackets the limit: 360000 seconds are still shown,
        // 1000000 are not.
        QTest::newRow("1e6 is no session") << OptD(1e6) << "-:--";
        QTest::newRow("100 h") << OptD(360000) << "100:00:00";
    }
    void sessionClockText()
    {
        QFETCH(OptD, ms);
        QFETCH(QString, text);
        QCOMPARE(GLOBALFUNC_msToEventTimeStr(ms), text);
    }

    void clipboardCopy_data()
    {
        QTest::addColumn<int>("failures"); // how many attempts fail, in order
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<QString>("logTail");
        QTest::addColumn<int>("alerts");
        // In UTF-8 the accented letter takes two bytes and the euro sign three, hence two and
        // three dots in the ASCII text below.
        const QString text = QString::fromUtf8("Lap 1;1:23.456;Jos\xc3\xa9 \xe2\x82\xac");
        const QString ascii = "Lap 1;1:23.456;Jos.. ...";
        QTest::newRow("first copy works") << 0 << QStringList{text}
                                          << "MAIN:CopyToClipboard - no errors during copy operation" << 0;
        QTest::newRow("ascii copy works")
            << 1 << QStringList{text, ascii} << "MAIN:CopyToClipboard - ascii only copy to clipboard successful" << 0;
        QTest::newRow("both fail") << 2 << QStringList{text, ascii}
                                   << "MAIN:CopyToClipboard - ascii only copy failed as well!" << 1;
    }
    void clipboardCopy()
    {
        QFETCH(int, failures);
        QFETCH(QStringList, attempts);
        QFETCH(QString, logTail);
        QFETCH(int, alerts);
        plat::FakeClipboard clip;
        plat::FakeAlerts shown;
        int left = failures;
        // Fails the first calls and then lets the rest through. With failures at 1, the first call
        // sees 1 and fails, the second sees 0 and succeeds.
        clip.failWhen = [&](const QString&) { return left-- > 0; };

        LogCapture log;
        GLOBALFUNC_copyToClipboard(attempts.first(), clip, shown);
        // Checks number and order: the full text goes first, and the ASCII one is tried only after
        // that has failed.
        QCOMPARE(clip.attempts, attempts);
        QCOMPARE(log.lines.last(), logTail);
        // The first failure is logged even when the ASCII copy then works; the user gets an alert
        // only if both fail.
        QCOMPARE(log.has("MAIN:CopyToClipboard - An error occured copying data to the clipboard!"), failures > 0);
        QCOMPARE(int(shown.shown.size()), alerts);
        if (alerts) {
            QCOMPARE(shown.shown[0].title, "Warning");
            QCOMPARE(shown.shown[0].text, "An unexpected error occured copying data to the clipboard!");
            QCOMPARE(shown.shown[0].buttons, QStringList{"OK"});
        } else if (failures < 2) {
            QCOMPARE(clip.text, attempts.last());
        }
    }

    void asciiFallbackPutsOneDotPerByte()
    {
        plat::FakeClipboard clip;
        plat::FakeAlerts shown;
        // Refuses text by content rather than by count: the original holds the degree sign and
        // fails, the dotted version no longer does and passes. The sign is two bytes long, so two
        // dots replace it.
        clip.failWhen = [](const QString& t) { return t.contains(QChar(0x00B0)); };
        GLOBALFUNC_copyToClipboard(QString::fromUtf8("Brakes 450\xc2\xb0"), clip, shown);
        QCOMPARE(clip.text, "Brakes 450..");
        QVERIFY(shown.shown.empty());
    }

    // With the last argument true the clipboard is not touched at all, and the text goes to the
    // log after a line break.
    void simulatorOnlyLogsTheText()
    {
        plat::FakeClipboard clip;
        plat::FakeAlerts shown;
        LogCapture log;
        GLOBALFUNC_copyToClipboard("Pos;Name", clip, shown, true);
        QVERIFY(clip.attempts.isEmpty());
        QVERIFY(log.has("\r\nPos;Name"));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
