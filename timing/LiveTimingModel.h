#pragma once
// The live timing model of the leaderboard: from one Direct Mode update to the next it
// assembles each car's sector and lap times, bests, a validity latch, the session bests,
// the live gaps (from the split traces) and the race result. It never sorts: rows follow
// the game's race order. Qt Core only; what it asks of the board goes through
// LiveTimingBoard, so it runs without a display.
#include "timing/CarStats.h"
#include "timing/TimingSession.h"

#include <QByteArray>
#include <array>
#include <map>

namespace plat {
class Clock;
}
struct TelemetryRecord;
struct ParticipantEntry;

constexpr int DISPLAY_PRACQUAL = 0;
constexpr int DISPLAY_RACE_GAPAHEAD = 1;
constexpr int DISPLAY_RACE_GAPLEADER = 2;
constexpr int DISPLAY_RACE_FASTEST = 3;
constexpr int DISPLAY_LAP_CHART = 4; // the timing page's own; the leaderboard never holds it

// "DISPLAY_PRACQUAL" ... for a mode, "" for another number.
const char* displayModeName(int mode);

// What the model asks of the board. Every method defaults to nothing.
class LiveTimingBoard {
public:
    virtual ~LiveTimingBoard() = default;
    // The mode changed (automatically or by the caller): headers, callback, delayed redraw.
    virtual void displayModeChanged(int /*mode*/) {}
    // The redraw at the end of an update.
    virtual void updateDisplay(bool /*refreshGap*/) {}
    virtual void cancelDelayedRedraw() {}
    // A new car count: a new scroll range.
    virtual void carCountChanged(int /*count*/) {}
    // Rows of positions first..last hidden, texts kept.
    virtual void hideRows(int /*first*/, int /*last*/) {}
    // Every row cleared and hidden, scrolled to the top.
    virtual void clearRows() {}
    // The race was decided while the gap-to-leader mode shows.
    virtual void raceDecidedHeaders() {}
};

class LiveTimingModel {
public:
    static constexpr int kMaxPositions = 64;
    // Records are made for every name a datagram carries; past this many, those that no
    // row shows are dropped.
    static constexpr int kMaxRecords = 512;

    explicit LiveTimingModel(const plat::Clock& clock, LiveTimingBoard* board = nullptr);

    // One update from a "DataUpdate" record; null does nothing.
    void update(const TelemetryRecord* telemetry);
    // A "DataInit": the next redraw redraws every row.
    void processInit(const TelemetryRecord* telemetry);
    // Forgets the session.
    void reset();
    bool isRaceFinished() const { return raceFinished_; }
    // Shows mode 0..3; other values are ignored.
    void setDisplayMode(int mode);

    int displayMode() const { return displayMode_; }
    int maxCars() const { return maxCars_; }
    double lastSessionState() const { return lastSessionState_; }
    double lastRaceState() const { return lastRaceState_; }
    bool sessionChangeInProgress() const { return sessionChangeInProgress_; }
    bool refreshAll() const { return refreshAll_; }
    bool containsUnknownTimes() const { return bContainsUnknownTimes_; }
    bool poleTimeIsUnknown() const { return bPoleTimeIsUnknown_; }
    const QByteArray& playerName() const { return playerName_; }
    double sbLapTime() const { return sbLapTime_; }
    double sbS1Time() const { return sbS1Time_; }
    double sbS2Time() const { return sbS2Time_; }
    double sbS3Time() const { return sbS3Time_; }
    const timing::ExportHeader& exportHeader() const { return header_; }

    const std::map<QByteArray, CarStats>& carStats() const { return carStats_; }
    const CarStats* stats(const QByteArray& key) const;
    // The key of the record that the row of position p shows ("" for none).
    QByteArray rpName(int p) const;
    // The record the row of position p shows, or null.
    const CarStats* rowStats(int p) const;

    // The board's redraw: fn(p, key, stats, whole) for each position 1..maxCars that has a
    // record, whole when the row needs a full redraw; then every refresh flag is cleared.
    template <class F> void takeRedraw(F&& fn)
    {
        for (int p = 1; p <= maxCars_ && p <= kMaxPositions; ++p) {
            const QByteArray& key = rpNames_[size_t(p)];
            const auto it = key.isEmpty() ? carStats_.end() : carStats_.find(key);
            if (it == carStats_.end())
                continue;
            fn(p, it->first, it->second, refreshAll_ || it->second.refresh);
            it->second.refresh = false;
        }
        refreshAll_ = false;
    }

private:
    CarStats& getCarStats(int carIndex, const QByteArray& name, QByteArray* keyOut = nullptr);
    void sessionChange(const TelemetryRecord& t, double raceState, double sessionState);
    void carPass(const TelemetryRecord& t, int carCount, bool gapRefresh);
    bool updateLineData(CarStats& rec, const ParticipantEntry& car, int position);
    void gaps(const TelemetryRecord& t, const ParticipantEntry& car, CarStats& rec, int p);
    void dropUnshownRecords();

    const plat::Clock& clock_;
    LiveTimingBoard* board_;
    LiveTimingBoard noBoard_;

    std::map<QByteArray, CarStats> carStats_;
    std::array<QByteArray, kMaxPositions + 1> rpNames_{};

    double sbLapTime_ = 0, sbS1Time_ = 0, sbS2Time_ = 0, sbS3Time_ = 0;
    QByteArray playerName_;
    int maxCars_ = 0;
    bool raceFinished_ = false;
    bool sessionChangeInProgress_ = false;
    qint64 sessionChangeStarted_ = 0;
    bool bValidateSession_ = true;
    bool bContainsUnknownTimes_ = false;
    bool bPoleTimeIsUnknown_ = false;
    qint64 lastGapUpdateTime_ = 0;
    bool refreshAll_ = false;
    double lastRaceState_ = -1;
    double lastSessionState_ = -1;
    int displayMode_ = DISPLAY_PRACQUAL;
    timing::ExportHeader header_;

    // The running values of one car pass.
    struct Pass {
        double sumGaps = 0;
        double leaderLap = 0, leaderLapDist = 0, leaderRaceTime = 0;
        double prevRaceTime = 0;
        double numLaps = 0;
        int carCount = 0;
    } pass_;
};
