// The telemetry record: defaults, field names, the index rules of cars and raceOrder.
#include "telemetry/TelemetryRecord.h"

#include <QSet>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
// Collects the double and bool fields by name, with a bool as 0 or 1. Texts and optionals are left
// out of the map, so a lookup of "carClass" finds nothing.
QMap<QString, double> numbers(const TelemetryRecord& t)
{
    QMap<QString, double> out;
    visitTelemetryFields(t, [&](const char* n, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // The branch has to be constexpr: the visitor is instantiated for the text and optional
        // fields too, and double(v) does not compile for those.
        if constexpr (std::is_same_v<V, double> || std::is_same_v<V, bool>)
            out.insert(QLatin1String(n), double(v));
    });
    return out;
}
} // namespace

class TestTelemetryRecord : public QObject {
    Q_OBJECT
private slots:
    void defaults_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("value");
        const QList<QPair<const char*, double>> rows = {
            {"gameState", 1}, {"sessionState", 1}, {"raceState", 1}, {"timeLeft", -1},
            {"pos", 1}, {"pitStatus", -1}, {"carID", 1}, {"numGears", 6}, {"maxRPM", 8000},
            {"tempAmb", 24}, {"tempTrk", 24}, {"fuelCap", 60}, {"s1Delta", -1},
            {"s2Delta", -1}, {"s3Delta", -1}, {"numPlayers", 0}, {"speed", 0},
            {"playerCarUpdated", 0}, {"bResetGraph", 0}, {"JoyPad", 0}, {"lastLap", 0},
        };
        for (const auto& [f, v] : rows)
            QTest::newRow(f) << QString::fromLatin1(f) << v;
    }
    void defaults()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        TelemetryRecord t;
        // Dirtied first, so the "speed" row passes only if initTelemetry really resets the field.
        t.speed = 99;
        initTelemetry(t);
        // QMap::value gives 0 for a missing key, so without this check a misspelt field with an
        // expected 0 would pass.
        QVERIFY(numbers(t).contains(field));
        QCOMPARE(numbers(t).value(field), value);
    }

    void everyOtherNumberStartsAtZero()
    {
        // These are the fifteen fields that defaults_data expects to be non-zero. A new field with
        // another default has to be added in both places.
        const QSet<QString> nonZero{"gameState", "sessionState", "raceState", "timeLeft", "pos",
                                    "pitStatus", "carID", "numGears", "maxRPM", "tempAmb",
                                    "tempTrk", "fuelCap", "s1Delta", "s2Delta", "s3Delta"};
        const TelemetryRecord t;
        const auto all = numbers(t);
        for (auto it = all.begin(); it != all.end(); ++it)
            if (!nonZero.contains(it.key()))
                QVERIFY2(it.value() == 0, qPrintable(it.key()));
    }

    void textsAndAbsentFields()
    {
        TelemetryRecord t;
        QVERIFY(t.carName.isEmpty() && t.trackName.isEmpty() && t.trackVar.isEmpty());
        // An absent value is not the same as an empty text or false: the optional itself has to be
        // unset.
        QVERIFY(!t.carClass.has_value());
        QVERIFY(!t.drs.has_value());
        QVERIFY(t.splits.isEmpty());
        QVERIFY(t.raceOrder.isEmpty());
        for (const ParticipantEntry& e : t.cars)
            QVERIFY(e == ParticipantEntry{});
    }

    void initTelemetryResetsEverything()
    {
        TelemetryRecord t;
        // One change for each kind of storage: the last and the first car, both optionals, the
        // race order, a split trace and a plain number.
        t.cars[64].name = "Last";
        t.cars[1].lapDist = 5;
        t.carClass = "GT3";
        t.drs = true;
        t.raceOrder.set(3, 7);
        t.splits.obtain("Ann")->split.insert(5, 100);
        t.fuelPerLap = 2.5;
        initTelemetry(t);
        QVERIFY(t == TelemetryRecord{});
    }

    void fieldNamesAreTheRecordsOwn()
    {
        QStringList names;
        const TelemetryRecord t;
        visitTelemetryFields(t, [&](const char* n, const auto&) { names << n; });
        // The set drops duplicates, so equal sizes mean that no name occurs twice. The count below
        // must be raised with each field added to the visitor.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QCOMPARE(names.size(), 125);
        for (const char* n : {"JoyPad", "DPad", "JoyPad2", "FLLock", "flRideHeight",
                              "dmgSuspensionRR", "worldS3Time", "carClass", "drs", "abs",
                              "windDirectionY", "hp", "fuelPerLap", "trackVar"})
            QVERIFY2(names.contains(n), n);
        QStringList entry;
        const ParticipantEntry e;
        visitParticipantFields(e, [&](const char* n, const auto&) { entry << n; });
        // Compared as a list, so the visiting order counts as well as the names.
        QCOMPARE(entry, (QStringList{"name", "x", "z", "rp", "lapDist", "active", "invalid",
                                     "lapsCompleted", "lap", "sector", "sameClass",
                                     "lastSectorTime"}));
    }

    void carsIndexRules_data()
    {
        QTest::addColumn<double>("index");
        QTest::addColumn<bool>("found");
        QTest::newRow("1") << 1.0 << true;
        QTest::newRow("64") << 64.0 << true;
        QTest::newRow("0") << 0.0 << false;
        QTest::newRow("65") << 65.0 << false;
        QTest::newRow("-1") << -1.0 << false;
        // Only whole numbers from 1 to 64 find a car; 1.5 is not cut down to 1. The NaN, huge and
        // infinite rows matter because converting such a double to int before the range test is
        // undefined behaviour.
        QTest::newRow("fraction") << 1.5 << false;
        QTest::newRow("NaN") << std::nan("") << false;
        QTest::newRow("huge") << 1e300 << false;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << false;
    }
    void carsIndexRules()
    {
        QFETCH(double, index);
        QFETCH(bool, found);
        TelemetryRecord t;
        QCOMPARE(t.cars.find(index) != nullptr, found);
        if (found)
            QCOMPARE(t.cars.find(index), &t.cars[int(index)]);
    }

    void raceOrderKeys()
    {
        // Positions 1 to 127 are stored and others are ignored. An absent position reads as 0, the
        // same as a stored 0, so contains() is needed to tell them apart. forEach goes by
        // ascending position, not by insertion.
        RaceOrder o;
        o.set(127, 3);
        o.set(128, 4);
        o.set(0, 5);
        o.set(-7, 6);
        QCOMPARE(o.value(127), 3);
        QVERIFY(!o.contains(128) && !o.contains(0) && !o.contains(-7));
        QCOMPARE(o.value(1000), 0);
        o.set(2, 0);
        QVERIFY(o.contains(2));
        QCOMPARE(o.value(2), 0);
        QList<QPair<int, int>> seen;
        o.forEach([&](int p, int c) { seen.append({p, c}); });
        QCOMPARE(seen, (QList<QPair<int, int>>{{2, 0}, {127, 3}}));
    }

    void splitMapBounds()
    {
        SplitMap m;
        m.insert(0, 1);
        m.insert(65536, 1);
        m.insert(-3, 1);
        QVERIFY(m.isEmpty());
        m.insert(65535, 7);
        m.insert(1, 8);
        QCOMPARE(m.size(), 2);
        // Metres run from 1 to 65535. Ranges reaching past either end are cut to that: the first
        // call removes 65535, the second nothing.
        m.remove(65530, 70000);
        m.remove(-10, 0);
        QCOMPARE(m.size(), 1);
        QCOMPARE(m.value(1), std::optional<qint64>(8));
        QVERIFY(!m.value(65535));
        SplitMap other;
        other.insert(1, 8);
        QVERIFY(m == other); // equal entries, whatever was allocated
    }

    void splitTimesAreExactWithin24Days()
    {
        // 24 days are 2,073,600,000 ms, just below 2^31 = 2,147,483,648; 30 days are 2,592,000,000
        // and lie beyond it. After metre 4, metre 2 is 6 days away and stays, while metres 1 and 3
        // are 30 and 54 days away.
        constexpr qint64 day = 24LL * 3600 * 1000;
        SplitMap m;
        m.insert(1, 5);
        m.insert(2, 5 + 24 * day);
        m.insert(3, 5 - 24 * day);
        QCOMPARE(m.value(1), std::optional<qint64>(5));
        QCOMPARE(m.value(2), std::optional<qint64>(5 + 24 * day));
        QCOMPARE(m.value(3), std::optional<qint64>(5 - 24 * day));
        // Further apart than the 32-bit entries reach: the old entries out of reach go.
        m.insert(4, 5 + 30 * day);
        QCOMPARE(m.value(4), std::optional<qint64>(5 + 30 * day));
        QCOMPARE(m.value(2), std::optional<qint64>(5 + 24 * day));
        QVERIFY(!m.contains(1));
        QVERIFY(!m.contains(3));
        m.insert(5, std::numeric_limits<qint64>::min());
        m.insert(6, std::numeric_limits<qint64>::max());
        QVERIFY(m.contains(6)); // clamped, no overflow
    }

    void copiesOfTracesAreIndependent()
    {
        SplitTraces a;
        a.obtainForSlot(1, "Ann")->split.insert(10, 1);
        SplitTraces b = a;
        // Writing through the copy must detach it: metre 11 may not turn up in the original.
        b.obtainForSlot(1, "Ann")->split.insert(11, 2);
        QCOMPARE(a.find("Ann")->split.size(), 1);
        QCOMPARE(b.find("Ann")->split.size(), 2);
        a = SplitTraces{};
        QVERIFY(a.isEmpty());
        // The same slot and name start with an empty trace, so nothing cached for the slot may
        // outlive the reset.
        QVERIFY(a.obtainForSlot(1, "Ann")->split.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTelemetryRecord)
#include "test_TelemetryRecord.moc"
