#pragma once
// The older timing page: the viewed car's laps one row each (lap time, sector times and a
// gap for each against the reference `ShowGapRelativeTo` picks), a header band with the lap
// and the running time, and a footer band with the session, personal and theoretical
// bests. It keeps its own timing state and writes personal bests through the settings
// store. No scene loads it: it is registered by name only.
#include "app/Shell.h"
#include "platform/Input.h"
#include "platform/Scenes.h"

#include <QColor>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct DataEvent;
struct TelemetryRecord;
namespace plat {
class Group;
class Image;
class Text;
class Transitions;
} // namespace plat

class timingPageLegacy : public plat::PageScene {
public:
    static constexpr const char* SCENE_NAME = "timingPageLegacy";
    static constexpr int PB_Session = 1;
    static constexpr int PB_Personal = 2;
    static constexpr int PB_Theoretical = 3;
    static constexpr double kRowHeight = 26;
    static constexpr double kBandHeight = 96;
    static constexpr double kFirstRowY = 112; // below the top of the screen
    // Laps come from datagrams: above this a lap is refused, so no hostile number makes
    // rows by the thousand.
    static constexpr int kMaxLap = 999;
    // Cells of a row, left to right.
    enum Cell { LAPNUM, LAPTIME, LAPGAP, S1TIME, S1GAP, S2TIME, S2GAP, S3TIME, S3GAP, kCells };
    // Right edges of the nine columns from the screen's left edge (960 wide); the header
    // artwork puts its headings there too.
    // Sector columns are the widest: a sector over a minute takes eight characters.
    static constexpr std::array<double, kCells> kColumnRight{54, 190, 290, 415, 513, 638, 736, 861, 960};

    // Needs shell.assets, clock, timers and CONFIGMGR; DATA, input and the scene manager when
    // they exist. The painters of registerLegacyTimingPainters and "cog.png" on shell.assets.
    explicit timingPageLegacy(Shell& shell);
    ~timingPageLegacy() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;
    void overlayBegan() override {}
    void overlayEnded(const QVariant& result) override;

    void onDataCallback(const DataEvent& event);
    void processInit(const TelemetryRecord& t);
    void processUpdate(const TelemetryRecord& t);
    bool onTouchHandler(const plat::TouchEvent& event);
    bool runtimeTouchHandler(const plat::TouchEvent& event);

    // The scene's own time text: -1 is none, other negatives keep their sign.
    static QString msToTimeStr(double seconds);

    // For tests.
    struct Row {
        std::array<plat::Text*, kCells> cells{};
        plat::Image* line = nullptr;
    };
    const Row* lapRow(int lap) const;
    const Row& bestRow(int which) const { return bestRows_[size_t(std::clamp(which, 1, 3))]; }
    plat::Text* lapNumText() const { return lapNumText_; }
    plat::Text* lapTimeText() const { return lapTimeText_; }
    plat::Image* cog() const { return cog_; }
    plat::Group* lapLayer() const { return lapLayer_; }
    double yScrollMin() const { return yScrollMin_; }
    int maxLapNum() const { return maxLapNum_; }
    int gapMode() const { return gapMode_; }
    int rowCount() const { return int(rows_.size()); }
    // Where the list scrolls to when lap n gets its row (the newest lap at the last row
    // position above the footer).
    double scrollOffsetFor(int lap) const { return kRowHeight * visibleRows_ - kRowHeight * lap; }

private:
    struct LapRecord {
        double lapTime = 0;
        std::optional<bool> invalid;
        std::array<double, 4> sector{}; // 1..3
    };
    struct Best {
        double lap = -1;
        std::array<double, 4> s{-1, -1, -1, -1}; // 1..3
    };

    bool validState(const TelemetryRecord& t);
    void resetTiming();
    void resetTimingLap(Row& r);
    Row makeRow(plat::Group* parent, double y);
    void buildRowsUpTo(int lap);
    void finaliseSector(int n, int lap, double t);
    void calculateGap(int lap, int item);
    void refreshAllGaps();
    void updatePBGaps();
    void updateGap(plat::Text* cell, double gap);
    void setCell(plat::Text* cell, const QString& text, const QColor& colour);
    void setCellText(plat::Text* cell, const QString& text);
    void setRowColour(Row& r, const QColor& colour);
    void showBestTimes(int which, double lap, double s1, double s2, double s3, std::optional<QColor> colour);
    QString trackKey(const TelemetryRecord& t) const;
    LapRecord* record(int lap);

    Shell& shell_;
    bool registered_ = false;
    bool sceneVisible_ = false;
    bool cogListening_ = false;
    std::unique_ptr<plat::Transitions> transitions_;

    plat::Group* lapLayer_ = nullptr;
    plat::Group* footerLayer_ = nullptr;
    plat::Group* headerLayer_ = nullptr;
    plat::Text* lapNumText_ = nullptr;
    plat::Text* lapTimeText_ = nullptr;
    plat::Image* cog_ = nullptr;
    std::vector<Row> rows_; // rows_[lap - 1]
    std::array<Row, 4> bestRows_{}; // 1..3
    double top_ = -320;             // the screen's top edge in the view
    double left_ = -480;
    int visibleRows_ = 20;

    std::map<int, LapRecord> history_;
    int lastTimingLap_ = -1;
    int lastTimingSector_ = -1;
    double lastS1_ = -1, lastS2_ = -1;
    double bestLap_ = 999;
    int bestLapNum_ = -1;
    std::array<double, 4> bestS_{999, 999, 999, 999};
    std::array<int, 4> bestSLap_{-1, -1, -1, -1};
    Best sb_, pb_, tb_;
    int gapMode_ = 0;
    bool pbLoaded_ = false;
    double lastRaceState_ = -1, lastSessionState_ = -1;
    double yScrollMin_ = 0;
    int maxLapNum_ = 22;
    quint64 scrollTween_ = 0;

    int trackedTouch_ = -1;
    int touchState_ = 0;
    double lastTouchY_ = 0;
};
