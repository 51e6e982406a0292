#pragma once
// Decoder of the game's own UDP packets (Direct Mode) into the telemetry record: bytes and
// the record in, the record updated in place. It reads no clock and no settings itself.
#include "telemetry/RateLimitedLog.h"

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

struct TelemetryRecord;
struct SplitTrace;

// What the decoder needs of the settings; the hub fills it at every settings refresh.
struct DecoderOptions {
    bool useKph = true;               // false: mph
    bool useDegF = false;             // false: degrees C
    bool useAsciiStrings = false;     // names with every byte above 127 as "."
    bool disableButtonsInMenu = false; // toggle DisableButtonsInMenu
};

struct DecodeResult {
    // False when the datagram was dropped (under 3 bytes, type 3, shorter than its type):
    // the record and the decoder are then exactly as before, and nothing is to be announced.
    bool accepted = false;
    bool isInit = false;
    bool bButtonsDisabled = false;
};

class dataProcessorRawStruct {
public:
    static constexpr int CONSOLE_PARTICIPANTS_MAX = 56;
    // Bytes each packet type is read up to; longer datagrams are read up to these.
    static constexpr int kTelemetryLength = 464 + CONSOLE_PARTICIPANTS_MAX * 16 + 7; // 1367
    static constexpr int kParticipantStringsLength = 3 + 20 * 64;                    // 1283
    static constexpr int kAdditionalStringsLength = 3 + 1 + 16 * 64;                 // 1028

    // Applies from the next datagram on; nothing already in the record is converted.
    void setOptions(const DecoderOptions& options);
    const DecoderOptions& options() const { return options_; }

    // Decodes one datagram of any length and content. nowMs is the app clock of its arrival,
    // the one reading the split traces of this packet use.
    DecodeResult processStruct(QByteArrayView inData, TelemetryRecord& telemetry, qint64 nowMs);

    // "applicationSuspend" and "applicationResume"; other types are ignored.
    void processSystemEvent(QStringView type, TelemetryRecord& telemetry, qint64 nowMs);

private:
    void decodeTelemetry(const uchar* data, TelemetryRecord& t, qint64 nowMs);
    void decodeParticipantStrings(const uchar* data, TelemetryRecord& t) const;
    void decodeAdditionalStrings(const uchar* data, TelemetryRecord& t) const;
    void assignName(QByteArray& target, const uchar* field) const;
    static SplitTrace* traceForFull(TelemetryRecord& t, int slot);
    bool applyStateChange(TelemetryRecord& t, bool telemetryPacket);
    void logDrop(const QString& line, qint64 nowMs);

    DecoderOptions options_;
    double lastGameState = -1;
    double lastSessionState = -1;
    double lastRaceState = -1;
    double lastCurrentLap = -1;
    double lastParticipant = -1;
    qint64 suspendTime = 0;
    // The game state of the last telemetry packet: strings packets carry none, so one that
    // comes first must not count the record's default (the front end) as seen.
    double seenGameState_ = -1;

    // Lines a sender can make us write on every packet by changing a value.
    RateLimitedLog carIdLog_, maxRpmLog_, numGearsLog_;

    // Drop lines are rate-limited: any host on the LAN can send garbage at line rate.
    qint64 lastDropLogMs_ = 0;
    bool droppedBefore_ = false;
    int dropsNotLogged_ = 0;
};
