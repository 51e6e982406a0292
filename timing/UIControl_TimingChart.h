#pragma once
// The live timing leaderboard: a fixed header over 64 rows built up front, one per race
// position, each showing one car's record of the live timing model in one of four display
// modes; it scrolls under a vertical drag and tells the page about drags and swipes. The
// control is the first of three layers it puts into the caller's layer: itself, the rows
// (the one layer that scrolls) and the header with the column frames over them.
//
// It follows every touch of the app from its creation on (as an observer: it never keeps
// a touch from anyone); the page asks isScrolling() and isSwiping() while it handles one.
#include "platform/Display.h"
#include "platform/Listeners.h"
#include "platform/core/Time.h"
#include "timing/LiveTimingModel.h"
#include "timing/TimingExport.h"

#include <QJsonObject>
#include <QPointer>
#include <array>
#include <functional>

struct Shell;
struct TelemetryRecord;
namespace plat {
struct TouchEvent;
}

class UIControl_TimingChart : public plat::Group, private LiveTimingBoard {
    Q_OBJECT
public:
    enum Column { COL_POS, COL_NAME, COL_LAPS, COL_LAPTIME, COL_GAP, COL_S1, COL_S2, COL_S3, kColumns };
    static constexpr double kLapLineHeight = 28;
    static constexpr double kFontSize = 22;
    static constexpr double kHeaderFontSize = 20;
    static constexpr int kDelayedRedrawMs = 250;

    enum TouchState { STATE_IDLE, STATE_CLICKBEGIN, STATE_SCROLLTIMING, STATE_SWIPING_LEFT, STATE_SWIPING_RIGHT };

    // Raises std::invalid_argument("You must specify a display group") without a layer.
    // Fonts are read from the shell now; the clock, timers and input come from it too.
    UIControl_TimingChart(Shell& shell, plat::Group* parentLayer, double baseX, double baseY, double baseWidth,
                          double baseHeight);
    ~UIControl_TimingChart() override;

    // The model (every "DataUpdate" and "DataInit" in Direct Mode).
    void update(const TelemetryRecord* telemetry) { model_.update(telemetry); }
    void processInit(const TelemetryRecord* telemetry) { model_.processInit(telemetry); }
    void reset() { model_.reset(); }
    bool isRaceFinished() const { return model_.isRaceFinished(); }

    // Mode 0..3.
    void setDisplayMode(int mode) { model_.setDisplayMode(mode); }
    // Called with every new mode, automatic ones included; empty clears it.
    void setDisplayModeChangedCallback(std::function<void(int)> callback) { modeChanged_ = std::move(callback); }
    bool isScrolling() const { return touchState_ == STATE_SCROLLTIMING; }
    // -1 after a swipe with the finger moving right, 1 moving left, else 0.
    int isSwiping() const;
    // Every touch of the app; true when the board used it.
    bool runtimeTouchHandler(const plat::TouchEvent& e);

    // Exports: "csv" or "text", to a file on "Win" and to the clipboard elsewhere.
    void saveStatsToClipboard(const QString& statsFormat);
    QString getSessionInfoForEmail() const;
    // Every record to "timingstats.json" in the documents folder.
    void saveStatsToJSON() const;
    void setWallClock(timing::WallClock clock) { wallClock_ = std::move(clock); }

    // For the page and for tests.
    const LiveTimingModel& model() const { return model_; }
    struct Row {
        plat::Group* line = nullptr; // the eight texts and the underline
        std::array<plat::Text*, kColumns> texts{};
        plat::Rect* underline = nullptr;
        plat::Rect* band = nullptr; // odd rows: stays while the row is hidden
        QString shownName;          // the name text before squeezing
    };
    const Row& row(int p) const { return rows_[size_t(std::clamp(p, 1, LiveTimingModel::kMaxPositions))]; }
    plat::Text* header(Column c) const { return headers_[size_t(c)]; }
    plat::Group* timingLayer() const { return timingLayer_; }
    plat::Group* linesLayer() const { return linesLayer_; }
    double yScrollMin() const { return yScrollMin_; }
    double columnLeft(Column c) const { return colLeft_[size_t(c)]; }
    double columnWidth(Column c) const { return colWidth_[size_t(c)]; }
    int maxNameChars() const { return maxNameChars_; }
    TouchState touchState() const { return touchState_; }
    bool delayedRedrawPending() const;

    // The first maxBytes bytes of a UTF-8 name, backed off to the last whole character.
    static QByteArray cutName(const QByteArray& utf8, int maxBytes);

private:
    // LiveTimingBoard
    void displayModeChanged(int mode) override;
    void updateDisplay(bool refreshGap) override;
    void cancelDelayedRedraw() override;
    void carCountChanged(int count) override;
    void hideRows(int first, int last) override;
    void clearRows() override;
    void raceDecidedHeaders() override;

    void buildHeader();
    void buildRow(int p);
    plat::Text* newCellText(QGraphicsItem* parent, Column c, double y, double size, const QString& font);
    void setHeaderText(Column c, const QString& text);
    // Squeezed horizontally into the column less margin when wider.
    void squeeze(plat::Text* t, Column c, double margin = 8);
    void drawRow(Row& r, const CarStats& rec);
    void setCell(plat::Text* t, const QString& text, const QString& colour);
    void setTimeCell(Row& r, Column c, const QString& text, const QString& colour);
    void setTextIfChanged(plat::Text* t, const QString& text);

    Shell& shell_;
    plat::Clock& clock_;
    plat::Timers& timers_;
    QString fontText_, fontNumeric_, fontLapTimes_;
    double baseX_, baseY_, baseWidth_, baseHeight_;
    std::array<double, kColumns> colLeft_{};
    std::array<double, kColumns> colWidth_{};
    int maxNameChars_ = 20;

    LiveTimingModel model_;
    QPointer<plat::Group> timingLayer_;
    QPointer<plat::Group> linesLayer_;
    std::array<plat::Text*, kColumns> headers_{};
    std::array<Row, LiveTimingModel::kMaxPositions + 1> rows_{};

    double yScrollMin_ = 0;
    double yScrollMaxPlayers_ = 0;
    TouchState touchState_ = STATE_IDLE;
    int trackedTouch_ = -1; // -1: none
    double lastTouchY_ = 0;
    plat::ListenerId touchObserver_ = 0;

    std::function<void(int)> modeChanged_;
    plat::TimerId delayedRedraw_ = 0;
    timing::WallClock wallClock_ = timing::localNow;
};
