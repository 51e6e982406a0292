#pragma once
// The lap chart on screen: a header with the column names, the lap lines scrolling under
// it, the session, personal and theoretical best lines in a band at the bottom of the
// screen, and an app-wide touch observer that scrolls the list and tells the timing page
// whether the last touch was a drag, a swipe or a tap. The model (LapChartModel) holds
// what each cell shows; after every change the board redraws only the cells that changed.
#include "platform/Display.h"
#include "platform/Input.h"
#include "timing/LapChartModel.h"
#include "timing/TimingExport.h"

#include <QPointer>
#include <array>
#include <functional>
#include <map>
#include <optional>

struct Shell;

class UIControl_LapTimeChart : public plat::Group {
    Q_OBJECT
public:
    enum TouchState { STATE_IDLE, STATE_CLICKBEGIN, STATE_SCROLLTIMING, STATE_SWIPING_LEFT, STATE_SWIPING_RIGHT };

    static constexpr double lapFontSize = 22;
    static constexpr double lapLineHeight = lapFontSize + 6;
    static constexpr double kTouchThreshold = 20;

    // The returned object is the control layer; the lap lines and the header layer are
    // inserted into parentLayer after it. Throws without a parent layer.
    UIControl_LapTimeChart(Shell& shell, plat::Group* parentLayer, double baseX, double baseY, double baseWidth,
                           double baseHeight);
    // Removes the touch observer and the two other layers.
    ~UIControl_LapTimeChart() override;

    void update(const TelemetryRecord& telemetry);
    void updateOptions();
    void reset();

    QString getSessionInfoForEmail() const;
    void saveStatsToClipboard(const QString& statsFormat);
    void saveAllPBsToClipboard(const QString& statsFormat);

    bool isScrolling() const { return touchState_ == STATE_SCROLLTIMING; }
    int isSwiping() const;
    double getLapLineHeight() const { return lapLineHeight; }

    // The touch state machine; true claims the event. The app-wide observer calls it and
    // ignores the answer, so it never keeps a touch from the shell.
    bool runtimeTouchHandler(const plat::TouchEvent& event);

    // The local time of the exports' date and file names; tests give a fixed one.
    void setWallClock(timing::WallClock clock) { wallClock_ = std::move(clock); }

    // Display tree, for tests.
    const LapChartModel& model() const { return model_; }
    plat::Group* timingLayer() const { return timingLayer_; }
    plat::Group* vLinesLayer() const { return vLinesLayer_; }
    plat::Text* cellText(int line, int cell) const;
    plat::Group* lineGroup(int line) const;
    const std::array<double, 9>& columnWidths() const { return colW_; }
    double scrollOffset() const;
    double yScrollMin() const { return yScrollMin_; }
    bool autoScroll() const { return autoScroll_; }
    TouchState touchState() const { return touchState_; }
    plat::Text* headerText(int column) const { return headerTexts_[size_t(column)]; }
    static QColor colourOf(TimingColour c);

private:
    struct LineView {
        plat::Group* group = nullptr;
        std::array<plat::Text*, LapChartLine::kCells> cells{};
    };
    LineView& makeLine(plat::Group* layer, const LapChartLine& line, double lapBaseY);
    void drawCell(LineView& view, const LapChartLine& line, int cell);
    void applyChanges();
    void setScrollOffset(double y);

    Shell& shell_;
    LapChartModel model_;
    double baseX_, baseY_, baseWidth_, baseHeight_;
    std::array<double, 9> colW_{};
    std::array<double, 9> colX_{};
    QString fontText_, fontNumeric_, fontLapTimes_;

    QPointer<plat::Group> timingLayer_;
    QPointer<plat::Group> vLinesLayer_;
    std::map<int, LineView> views_;
    std::array<plat::Text*, 6> headerTexts_{};

    double yScrollMin_ = 0;
    bool autoScroll_ = true;
    std::optional<int> lastTouchID_;
    double lastTouchY_ = 0;
    TouchState touchState_ = STATE_IDLE;

    QPointer<plat::Input> input_;
    plat::ListenerId touchObserver_ = 0;
    timing::WallClock wallClock_ = timing::localNow;
};
