// The Direct Mode decoder against random and mutated datagrams of every type: seeded, so a
// failure repeats. Checks that nothing crashes or reads past a buffer (under the sanitizer
// build), that the record stays sound, and that dropped datagrams change nothing.
#include "telemetry/dataProcessorRawStruct.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/DecoderInvariants.h"
#include "telemetry/PacketBuilder.h"

#include <QTest>
#include <cstring>
#include <random>

namespace {

// Stored as raw bits rather than float literals, so mutate() can place a pattern in a datagram bit
// for bit.
constexpr quint32 kOddFloats[] = {0x00000000u, 0x80000000u, 0x00000001u, 0x807FFFFFu,
                                  0x7F800000u, 0xFF800000u, 0x7FFFFFFFu, 0xFFFFFFFFu,
                                  0x7F7FFFFFu, 0x47C35000u, 0x3F800000u};

// One engine, fixed by the seed, supplies every draw. Adding, removing or reordering a draw
// changes the later datagrams of that seed, so a known failing round would move.
class Mutator {
public:
    explicit Mutator(quint64 seed) : rng_(seed) {}
    // n must be above 0, because it is the divisor. The result lies in 0 to n - 1.
    int below(int n) { return int(rng_() % quint64(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // Copies 8 bytes per draw and fewer at the end: a length of 11 takes 8 and then 3.
    QByteArray randomBytes(int length)
    {
        QByteArray b(length, '\0');
        char* out = b.data();
        for (int k = 0; k < length; k += 8) {
            const quint64 r = rng_();
            std::memcpy(out + k, &r, size_t(std::min(8, length - k)));
        }
        return b;
    }

    // Favours the edges of the decoder's length tests: cases 3 to 5 give one byte less than a full
    // packet, the exact length, or one more.
    int randomLength()
    {
        switch (below(8)) {
        case 0: return below(3);
        case 1: return below(1500);
        case 2: return below(65536);
        case 3: return pkt::kTelemetryLength - 1 + below(3);
        case 4: return pkt::kParticipantStringsLength - 1 + below(3);
        case 5: return pkt::kAdditionalStringsLength - 1 + below(3);
        default: return pkt::kTelemetryLength + below(64);
        }
    }

    // Applies 1 to 8 changes. The loop ends early once the datagram is empty, since below(0) would
    // divide by zero.
    void mutate(QByteArray& b)
    {
        const int n = 1 + below(8);
        for (int k = 0; k < n && !b.isEmpty(); ++k) {
            const int at = below(int(b.size()));
            switch (below(7)) {
            case 0: b[at] = char(b[at] ^ char(1 << below(8))); break;
            case 1: b[at] = char(rng_()); break;
            case 2: b[at] = char(std::array<quint8, 5>{0, 0xFF, 0x7F, 0x80, 0x0F}[below(5)]); break;
            case 3: {
                // Rounds down to a 4-byte boundary, so position 14 becomes 12. The bounds test
                // skips the write when fewer than 4 bytes remain from there.
                const int off = (at & ~3);
                if (off + 4 <= b.size()) {
                    const quint32 v = kOddFloats[below(std::size(kOddFloats))];
                    for (int j = 0; j < 4; ++j)
                        b[off + j] = char(v >> (8 * j));
                }
                break;
            }
            // Rewrites the two type bits and keeps the upper six.
            case 4: if (b.size() > 2) b[2] = char((b[2] & ~3) | below(4)); break;
            case 5: if (chance(30)) b.truncate(below(int(b.size()) + 1)); break;
            default: if (chance(30)) b.append(randomBytes(below(200))); break;
            }
        }
    }

private:
    std::mt19937_64 rng_;
};

// States the drop rule apart from the decoder, so the two can be compared. Extra bytes after the
// full length are no reason to drop.
bool dropExpected(const QByteArray& b)
{
    if (b.size() < 3)
        return true;
    const int type = quint8(b[2]) & 3;
    // Indexed by type. The last entry is not read, as type 3 returns true before the length is
    // looked up.
    const int full[] = {pkt::kTelemetryLength, pkt::kParticipantStringsLength,
                        pkt::kAdditionalStringsLength, 0};
    return type == 3 || b.size() < full[type];
}

} // namespace

class TestDecoderMutation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The decoder logs every changed car id or rev limit; random input changes them all
        // the time.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void randomAndMutatedDatagrams_data()
    {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("rounds");
        QTest::newRow("seed 1") << quint64(1) << 100000;
        QTest::newRow("seed 2") << quint64(0x5eed2) << 100000;
        QTest::newRow("seed 3") << quint64(0xC0FFEE) << 100000;
    }
    // One decoder and one record live through all rounds, so faults that need a history of earlier
    // datagrams can show. Out of ten rounds, on average one is pure noise, three are a race with
    // chosen lap distances, one has odd names and five are mutated packets.
    void randomAndMutatedDatagrams()
    {
        QFETCH(quint64, seed);
        QFETCH(int, rounds);
        Mutator m(seed);
        dataProcessorRawStruct dp;
        TelemetryRecord t;
        initTelemetry(t);
        qint64 now = 1;
        int accepted = 0, drops = 0, inits = 0;

        // A field of drivers racing, and the three kinds of packet to mutate from.
        const QByteArray bases[] = {pkt::racePacket(56, 0), pkt::racePacket(20, 4000),
                                    pkt::driverNames(), pkt::driverNames(16), pkt::driverNames(48),
                                    pkt::Telemetry()};
        const QByteArray races[] = {pkt::racePacket(56, 0), pkt::racePacket(40, 0),
                                    pkt::racePacket(12, 0), pkt::racePacket(1, 0)};
        for (int round = 0; round < rounds; ++round) {
            QByteArray d;
            const int kind = m.below(10);
            if (kind == 0) {
                d = m.randomBytes(m.randomLength());
            } else if (kind <= 3) {
                // A running race with lap distances anywhere.
                d = races[m.below(int(std::size(races)))];
                const int base = m.below(65536);
                char* bytes = d.data();
                for (int i = 1; i <= 56; ++i) {
                    // Drivers are 3 m apart and the sum wraps in 16 bits: base 65534 gives driver
                    // 1 the value 65537, stored as 1.
                    int metre = (base + 3 * i) & 0xFFFF;
                    if (m.chance(20))
                        metre = std::array<int, 6>{0, 1, 2, 65534, 65535, m.below(65536)}[m.below(6)];
                    bytes[pkt::kParticipantsOffset + 16 * (i - 1) + 6] = char(metre);
                    bytes[pkt::kParticipantsOffset + 16 * (i - 1) + 7] = char(metre >> 8);
                }
                if (m.chance(10))
                    m.mutate(d);
            } else if (kind == 4) {
                pkt::ParticipantStrings s = pkt::driverNames();
                for (int i = 1; i <= 16; ++i)
                    if (m.chance(30))
                        s.name(i, m.randomBytes(m.below(70)));
                d = s;
            } else {
                d = bases[m.below(std::size(bases))];
                m.mutate(d);
            }

            now += m.below(40);
            const bool shouldDrop = dropExpected(d);
            // Needed for drops alone, where the record must come out identical.
            const quint64 before = shouldDrop ? inv::fingerprint(t) : 0;
            const DecodeResult r = dp.processStruct(d, t, now);
            QCOMPARE(r.accepted, !shouldDrop);
            if (!r.accepted) {
                ++drops;
                QVERIFY(!r.isInit && !r.bButtonsDisabled);
                QCOMPARE(inv::fingerprint(t), before);
            } else {
                ++accepted;
                inits += r.isInit;
            }
            // A fault made in a round that is not checked can be reported up to three rounds
            // later, under the later number.
            if (round % 4 == 0) {
                const QString fault = inv::check(t);
                QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(fault)));
            }
            if (m.chance(1)) {
                dp.processSystemEvent(m.chance(50) ? u"applicationSuspend" : u"applicationResume", t, now);
                // The braces fix the order of the four draws from left to right, so a seed gives
                // the same options everywhere.
                dp.setOptions({m.chance(50), m.chance(50), m.chance(50), m.chance(50)});
            }
        }
        // Makes sure the mix exercised both paths: with 100000 rounds, more than 25000 datagrams
        // must be accepted and more than 5000 dropped.
        QVERIFY(accepted > rounds / 4);
        QVERIFY(drops > rounds / 20);
        QVERIFY(inits > 0);
        QVERIFY(!t.splits.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDecoderMutation)
#include "test_decoder_mutation.moc"
