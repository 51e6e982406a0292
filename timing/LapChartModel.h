#pragma once
// The player's own laps in the current session: one line a lap with its lap and sector
// times and their gaps, and the session, personal and theoretical best lines. It holds the
// text and colour of every cell; the board (UIControl_LapTimeChart) draws them and asks
// after each call which lines changed. Qt Core only: it is tested without a display.
#include "timing/TimingSession.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <map>

struct TelemetryRecord;
class ConfigManager;

namespace plat {
class Clock;
}

// The colour names the timing controls set cells by.
enum class TimingColour { White, Green, Red, Yellow, Aqua, Purple, Gray };
// "white" and every unknown name give White.
TimingColour timingColourFromName(const QString& name);
QString timingColourName(TimingColour colour);

struct LapChartCell {
    QString text;
    TimingColour colour = TimingColour::White;
};

struct LapChartLine {
    enum Cell { lapNum, curLap, curGap, s1Lap, s1Gap, s2Lap, s2Gap, s3Lap, s3Gap, kCells };
    // Sector 0 is the lap itself.
    static constexpr int timeCell(int sector) { return 1 + 2 * sector; }
    static constexpr int gapCell(int sector) { return 2 + 2 * sector; }

    int num = 0; // lap number; -3, -2, -1 for the session, personal and theoretical best
    std::array<LapChartCell, kCells> cells;
    // Seconds; 0 is none, a negative value is the record's "no time".
    double lapTime = 0, lapTimeS1 = 0, lapTimeS2 = 0, lapTimeS3 = 0;
    bool invalid = false;
    bool visible = false;

    double value(int sector) const;
    void setValue(int sector, double v);
};

class LapChartModel {
public:
    static constexpr int kPreparedLines = 32;
    // Lap numbers come from the network: a number that is not 1..kMaxLap counts as none, so
    // a hostile lap can neither make a key of its own far out nor a loop up to it.
    static constexpr int kMaxLap = 999;
    static constexpr int SB_LINE = -3, PB_LINE = -2, TB_LINE = -1;

    // config may be null (nothing read, nothing stored).
    LapChartModel(const plat::Clock& clock, ConfigManager* config);

    void update(const TelemetryRecord& telemetry);
    void updateOptions();
    void reset();

    // What changed since the last call, for the board; the record of changes is cleared.
    struct Changes {
        std::map<int, quint16> cells; // line number -> bit per cell changed
        std::map<int, bool> shown;    // line number -> shown/hidden since
        bool scrollLimit = false;     // maxLapNum raised
        bool reset = false;           // chart reset (scroll back to the top)
    };
    Changes takeChanges();

    // Lines.
    const std::map<int, LapChartLine>& lines() const { return timing_; }
    const LapChartLine* line(int num) const;
    const LapChartLine& sbLine() const { return sb_; }
    const LapChartLine& pbLine() const { return pb_; }
    const LapChartLine& tbLine() const { return tb_; }

    struct Best {
        double lap = 0, s1 = 0, s2 = 0, s3 = 0;
        double value(int sector) const { return sector == 0 ? lap : sector == 1 ? s1 : sector == 2 ? s2 : s3; }
    };
    Best sessionBest() const { return sbBest_; }
    Best personalBest() const { return pbBest_; }
    Best theoreticalBest() const { return tbBest_; }

    struct Purple {
        double time = 999999;
        int lap = 0;
    };
    Purple purple(int index) const { return purple_[size_t(index)]; }

    int maxLapNum() const { return maxLapNum_; }
    int gapMode() const { return gapMode_; }
    bool loadsPBsFromGame() const { return bLoadPBsFromGame_; }
    bool validCarAndTrack() const { return validCarAndTrack_; }
    QString trackKey() const { return trackKey_; }
    bool sessionChangeInProgress() const { return sessionChangeInProgress_; }

    // The session an export describes, captured at the end of the settle period.
    const timing::ExportHeader& exportHeader() const { return exp_; }

private:
    LapChartLine& lineFor(int num);
    void setText(LapChartLine& line, int cell, const QString& text);
    void setColour(LapChartLine& line, int cell, TimingColour colour);
    void setAllColours(LapChartLine& line, TimingColour colour);
    void setVisible(LapChartLine& line, bool visible);
    LapChartLine* find(int num);

    void detectSessionChange(const TelemetryRecord& t, bool& forced);
    void settle(const TelemetryRecord& t);
    void updatePreviousSector(const TelemetryRecord& t, int lap, int sector, bool forceInvalid);
    void updatePreviousLine(const TelemetryRecord& t, int lap);
    void updateLine(const TelemetryRecord& t, LapChartLine& line, int sector);
    void calculateGap(LapChartLine& line, int sector);
    void updateGap(LapChartLine& line, int cell, double d);
    void refreshAllGaps();
    void updateBestStats();
    void showBest(LapChartLine& line, const Best& best);
    void loadPBTimes(const TelemetryRecord& t);
    void sumTheoreticalBest();
    int readGapMode() const;

    const plat::Clock& clock_;
    ConfigManager* config_;

    std::map<int, LapChartLine> timing_;
    LapChartLine sb_, pb_, tb_;
    Best sbBest_, pbBest_, tbBest_;
    std::array<Purple, 4> purple_{};

    int maxLapNum_ = 0;
    int lastLapNum_ = 0;
    int lastSectorNum_ = 0;
    double lastLapDist_ = 0, prevLastLapDist_ = 0;
    QByteArray lastTrackName_, lastTrackVar_, lastCarName_;
    QString trackKey_, carName_;
    bool validCarAndTrack_ = false;
    double lastRaceState_ = -1, lastSessionState_ = -1;
    bool sessionChangeInProgress_ = false;
    qint64 sessionChangeInProgressStarted_ = 0;

    int gapMode_ = 0;
    bool bLoadPBsFromGame_ = false;
    timing::ExportHeader exp_;

    Changes changes_;
};
