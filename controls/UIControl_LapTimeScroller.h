#pragma once
// The running lap list: a top line with the current lap number and running time, and below
// it the previous laps, newest first, each with its official time; an invalid lap in red.
// When more laps are done than there is room for, the oldest visible one fades out as each
// new lap begins.
#include "platform/Display.h"
#include "platform/Transitions.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

struct Shell;
struct TelemetryRecord;

class UIControl_LapTimeScroller : public plat::Group {
    Q_OBJECT
public:
    // baseWidth has no effect. The fades run on the shell's clock and timers.
    UIControl_LapTimeScroller(Shell& shell, plat::Group* parentLayer, double baseX, double baseY,
                              double baseWidth, double baseHeight);

    // Reads lap, curTime, invalid, lastLap and raceState.
    void update(const TelemetryRecord& telemetry);
    // Rows already placed stay where they are until the next new lap.
    void setBaseHeight(double newHeight);
    void reset();

    // One previous-lap line: a group holding the lap number and the time.
    struct Row {
        plat::Group* line = nullptr;
        plat::Text* lapNumStr = nullptr;
        plat::Text* lapTimeStr = nullptr;
        bool invalid = false;
        plat::TweenId fade = 0;
    };
    // Display objects and state, for tests.
    plat::Text* curLapStr() const { return curLapStr_; }
    plat::Text* curTimeStr() const { return curTimeStr_; }
    const Row* row(double lap) const;
    const std::vector<double>& lapList() const { return lapList_; }
    int maxLines() const { return maxLines_; }
    double lineY(int line) const { return baseY_ + line * kLapLineHeight; }

    static constexpr double kLapLineHeight = 28;
    static constexpr int kFadeMs = 100;
    // Rows kept; the oldest (long faded) go beyond it, so a stream of ever new lap numbers
    // cannot grow the control without end.
    static constexpr int kMaxRows = 256;

private:
    static int linesFor(double baseHeight);
    plat::Text* makeText(const QString& font, double size, double boxWidth, double rightEdge, double y,
                         plat::Group* parent);
    void setTopColour(const QColor& c);
    void dropOldestRow();

    Shell& shell_;
    QString fontNumeric_, fontLapTimes_;
    double baseX_, baseY_;
    int maxLines_;
    double lastCorrectedLap_ = 0;
    plat::Text* curLapStr_;
    plat::Text* curTimeStr_;
    std::map<double, Row> rows_;
    std::vector<double> lapList_;
    std::unique_ptr<plat::Transitions> transitions_;
};
