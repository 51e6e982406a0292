// Track identification from the lap length.
#include "telemetry/resolveTrackFromLength.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/dataProcessorRawStruct.h"
#include "telemetry/PacketBuilder.h"

#include <QSet>
#include <QTest>

// Checks that a lap length picks the right track name and layout, matching to the whole
// millimetre. Qt Test runs each private slot as a test and calls rows() once per row that
// rows_data() adds. One test feeds lengths straight into a record, another sends the table's own
// lengths through the packet decoder first, and the rest check the table itself and the log line.
class TestResolveTrackFromLength : public QObject {
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("var");
        QTest::newRow("Monza GP") << 5782.521 << QByteArray("Autodromo Nazionale Monza")
                                  << QByteArray("Grand Prix");
        QTest::newRow("a length to 0.1 mm rounds to the row") << 5782.5214
                                  << QByteArray("Autodromo Nazionale Monza") << QByteArray("Grand Prix");
        // 5782.5214 m is 5782521.4 mm and rounds to the row's 5782521, but 5782.5216 m rounds up
        // to 5782522, which has no row.
        QTest::newRow("0.5216 rounds away") << 5782.5216 << QByteArray() << QByteArray();
        QTest::newRow("1 mm short") << 5782.520 << QByteArray() << QByteArray();
        QTest::newRow("1 mm long") << 5782.522 << QByteArray() << QByteArray();
        QTest::newRow("3 m exactly") << 3.0 << QByteArray("Mojave") << QByteArray("Test Track");
        QTest::newRow("3.001") << 3.001 << QByteArray() << QByteArray();
        QTest::newRow("single layout") << 6238.047 << QByteArray("Bathurst") << QByteArray("");
        QTest::newRow("underscore") << 1171.309 << QByteArray("Ruapuna Park") << QByteArray("A_Circuit");
        QTest::newRow("two digits") << 19277.67 << QByteArray("Azure Coast") << QByteArray("Westbound");
        QTest::newRow("Le Mans 24h") << 13595.008 << QByteArray("Le Mans")
                                     << QByteArray("Circuit des 24 Heures du Mans");
        QTest::newRow("Le Mans Bugatti") << 4149.839 << QByteArray("Le Mans")
                                         << QByteArray("Le Circuit Bugatti");
        QTest::newRow("last row") << 4146.733 << QByteArray("Zolder") << QByteArray("Grand Prix");
        QTest::newRow("0") << 0.0 << QByteArray() << QByteArray();
        QTest::newRow("negative") << -5782.521 << QByteArray() << QByteArray();
        // This and NaN have no 64-bit millimetre value, so they must miss without relying on an
        // integer conversion, which would be undefined.
        QTest::newRow("huge") << 6.8e38 << QByteArray() << QByteArray();
        QTest::newRow("NaN") << std::nan("") << QByteArray() << QByteArray();
    }
    void rows()
    {
        // QFETCH finds a column by variable name and type, so both must match addColumn above.
        QFETCH(double, length);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, var);
        TelemetryRecord t;
        t.trackName = "Old";
        t.trackVar = "Layout";
        t.trackLen = length;
        resolveTrackFromLength(t);
        QCOMPARE(t.trackName, name); // a miss empties names set before
        QCOMPARE(t.trackVar, var);
    }

    void tableHas101DistinctLengths()
    {
        const auto table = trackLengthTable();
        QCOMPARE(table.size(), size_t(101));
        // The set drops duplicates, so two rows sharing a length would leave 100 here.
        QSet<long long> lengths;
        for (const TrackLengthRow& r : table)
            lengths.insert(r.lengthMm);
        QCOMPARE(lengths.size(), 101);
    }

    // The wire's float32 of a table length, rounded by the decoder, still finds its row.
    void decodedLengthsFindTheirRows()
    {
        for (const TrackLengthRow& row : trackLengthTable()) {
            dataProcessorRawStruct dp;
            TelemetryRecord t;
            // Above 16384 m, float32 steps are about 2 mm, so each row needs trying: 19277.67
            // becomes 19277.669922, which still rounds to 19277670 mm.
            dp.processStruct(pkt::Telemetry().trackLength(float(row.lengthMm / 1000.0)).bytes(), t, 0);
            resolveTrackFromLength(t);
            QVERIFY2(t.trackName == row.trackName && t.trackVar == row.trackVar, row.trackName);
        }
    }

    void logsTheResult()
    {
        QStringList lines;
        // The handler is a plain function pointer, so its lambda cannot capture; it reaches the
        // local list through this static.
        static QStringList* sink = nullptr;
        sink = &lines;
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { *sink << m; });
        TelemetryRecord t;
        t.trackLen = 6238.047;
        resolveTrackFromLength(t);
        // Restored before the compare, which returns early on failure and would leave the handler
        // pointing at a dead list.
        qInstallMessageHandler(nullptr);
        // All three decimals must show; QDebug's default six digits would print 6238.05.
        QCOMPARE(lines, QStringList{"---> Resolved TrackLen: 6238.047 to TrackName = Bathurst, TrackVar = "});
    }
};

QTEST_GUILESS_MAIN(TestResolveTrackFromLength)
#include "test_resolveTrackFromLength.moc"
