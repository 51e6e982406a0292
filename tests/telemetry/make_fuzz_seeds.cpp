// Writes the fuzz targets' seed corpora: Direct Mode datagrams from the packet builder and
// companion messages from the hub tests' builders (ours; never captured game data).
//   make_fuzz_seeds OUT   ->  OUT/decoder/*.bin, OUT/sharedMemory/*.json
#include "HubTestKit.h"
#include "PacketBuilder.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <cstdio>

namespace {

// Replaces an existing file. A write that takes fewer bytes than given counts as a failure too.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace

// Exit code 2 means a wrong argument count, 1 that a directory or file could not be written, and 0
// that all seeds are there.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUT\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString decoderDir = out.filePath(QStringLiteral("decoder"));
    const QString smDir = out.filePath(QStringLiteral("sharedMemory"));
    // mkpath() creates missing parents and also succeeds for a directory that exists, so the tool
    // can run again over its old output.
    if (!QDir().mkpath(decoderDir) || !QDir().mkpath(smDir))
        return 1;
    // One count runs through both directories, so names stay unique even where a label is used
    // several times: 01-front-end.bin comes first, and 16-nosharedmemory.json is the first
    // message.
    int n = 0;
    bool ok = true;
    auto seed = [&](const QString& dir, const char* name, const QByteArray& bytes, const char* suffix) {
        // The write stands before "&& ok" so that an earlier failure does not skip it: the
        // remaining seeds are still written and the failure is kept for the exit code.
        ok = writeFile(QStringLiteral("%1/%2-%3.%4").arg(dir).arg(++n, 2, 10, QLatin1Char('0'))
                           .arg(QLatin1String(name), QLatin1String(suffix)),
                       bytes)
             && ok;
    };

    // Direct Mode: every packet type, the states that open the decoder's branches.
    using namespace pkt;
    auto bin = [&](const char* name, const QByteArray& b) { seed(decoderDir, name, b, "bin"); };
    bin("front-end", Telemetry().gameState(1).sessionState(0));
    bin("race-56-cars", racePacket(56, 100));
    // The base of -2 puts car 1 at metre 5 and car 8 at metre 54.
    bin("race-8-cars-lap-start", racePacket(8, -2));
    bin("race-finished", racePacket(20, 3000).raceState(3).numLaps(5));
    Telemetry odd = racePacket(12, 400);
    // The count claims 100 participants where the packet has room for 56 and only 12 are filled
    // in; the index -1 is stored as 0xFF, as are the two gear halves together.
    odd.viewedParticipantIndex(-1).numParticipants(100).gear(15).numGears(15).steering(-128);
    // As floats these two patterns are negative zero and positive infinity.
    odd.wheelRotationBits(FL, 0x80000000u).wheelRotationBits(FR, 0x7F800000u).speed(0.28f);
    // The bit pattern of 100000.0f.
    odd.bits32(Telemetry::kTimeLeftOffset, 0x47C35000u).trackLength(5782.5005f);
    bin("race-odd-values", odd);
    // Byte 130 has no named setter, so the raw writer fills it.
    bin("buttons", racePacket(4, 10).joyPad(0x8001).dPad(0x11).u8(130, 0xF0));
    bin("practice-paused", racePacket(4, 900).sessionState(1).gameState(3));
    bin("names", driverNames());
    // The first name holds a two-byte UTF-8 letter, the second a lone 0xF6 that is not valid
    // UTF-8, and the third fills its field with no closing zero.
    bin("names-utf8-and-latin1", driverNames().name(1, "Jos\xC3\xA9").name(2, "J\xF6rg").name(3, QByteArray(64, 'w')));
    // The zero is added as a separate QByteArray because a string literal would end at it; the
    // field then starts with a zero and has text behind it.
    bin("names-empty-fields", ParticipantStrings().carName(QByteArray(1, '\0') + "Max"));
    // Offset 48 names cars 49 to 64, and 49 goes one further, to car 65.
    for (int offset : {16, 32, 48, 49})
        bin("more-names", driverNames(offset));
    // 1407 bytes, with the type bits still those of a telemetry packet.
    bin("longer-than-telemetry", racePacket(2, 50).extended(40));

    // Shared Memory: each kind of companion message, and the forms the reader accepts.
    using namespace hubtest;
    auto msg = [&](const char* name, const QByteArray& b) { seed(smDir, name, b, "json"); };
    msg("nosharedmemory", json(netHeader(QStringLiteral("nosharedmemory"))));
    msg("init", json(initMessage()));
    msg("init-protocol-6", json(initMessage(6)));
    msg("init-no-version", json(initMessage(std::nullopt)));
    // "track" has two items, so the length is appended as a third.
    msg("init-track-length", json(withItem(initMessage(), QStringLiteral("track"), 3, 5782.521)));
    msg("update-3-cars", json(updateMessage(1, 3)));
    msg("update-64-cars", json(updateMessage(2, 64)));
    msg("update-signal-group-1", json(withItem(updateMessage(3), QStringLiteral("signal"), 1, 1)));
    msg("update-race-state-only", json(with(with(updateMessage(4), QStringLiteral("raceState"), 2),
                                            QStringLiteral("state"), QJsonValue::Undefined)));
    // Cutting "lap" at item 13 leaves its first 12.
    msg("update-without-optionals",
        json(withItem(with(updateMessage(5), QStringLiteral("tyrePres"), QJsonValue::Undefined),
                      QStringLiteral("lap"), 13, QJsonValue::Undefined)));
    // Numbers given as strings, one of them far beyond the range of an integer.
    msg("update-numbers-as-text", json(withItem(withItem(updateMessage(6), QStringLiteral("trans"), 3, QStringLiteral("9000")),
                                                QStringLiteral("lap"), 1, QStringLiteral("1e300"))));
    msg("incompatible", json(with(initMessage(), QStringLiteral("netType"), 3)));
    // A UTF-8 byte order mark in front, and a line end with two zero bytes behind. The explicit
    // length 4 keeps those zeros, at which the literal would otherwise end.
    msg("framed", "\xEF\xBB\xBF" + json(updateMessage(7)) + QByteArray("\r\n\0\0", 4));
    return ok ? 0 : 1;
}
