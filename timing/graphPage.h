#pragma once
// The graph page: the player's throttle, brake, steering, engine speed, speed and gear, and
// each wheel's tyre temperature and grip, as a strip chart one unit a sample. It records from
// create to destroy, also while hidden, scrolls left by itself at the right edge and can be
// dragged back over what it still holds.
//
// The history is bounded: each trace keeps the newest kMaxSamples samples (a session of hours
// would otherwise grow without end); the oldest samples go together with their lap marks.
#include "app/Shell.h"
#include "platform/Input.h"
#include "platform/Scenes.h"

#include <QString>
#include <array>
#include <deque>

struct DataEvent;
struct TelemetryRecord;
namespace plat {
class Group;
class Line;
class StripLine;
class Text;
} // namespace plat

class graphPage : public plat::PageScene {
public:
    static constexpr const char* SCENE_NAME = "graphPage";
    // Six minutes at 60 updates a second, about 22 screen widths.
    static constexpr int kMaxSamples = 21600;
    // Lap marks kept at most (a sender changing the lap on every packet would make one a sample).
    static constexpr int kMaxLapMarks = 512;

    enum TouchState { STATE_IDLE = 0, STATE_CLICKBEGIN = 1, STATE_SCROLLGRAPH = 2 };
    // The traces in drawing order.
    enum Trace {
        Throttle, Brake, Gear, Rpm, Speed, Steering,
        FlTemp, FlGrip, FrTemp, FrGrip, RlTemp, RlGrip, RrTemp, RrGrip,
        TraceCount
    };
    enum Label { ThrottleText, BrakeText, GearText, SteeringText, SpeedText, RpmText, LabelCount };

    explicit graphPage(Shell& shell);
    ~graphPage() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;
    void overlayBegan() override {}
    void overlayEnded(const QVariant&) override {}

    void onDataCallback(const DataEvent& event);
    bool runtimeTouchHandler(const plat::TouchEvent& event);

    // What tests and benchmarks read.
    plat::Group* graphBGLayer() const { return bgLayer_; }
    plat::Group* graphLayer() const { return layer_; }
    plat::StripLine* trace(Trace t) const { return traces_[size_t(t)]; }
    plat::Text* label(Label l) const { return labels_[size_t(l)]; }
    int lapMarkCount() const { return int(lapLines_.size()); }
    plat::Line* lapLine(int i) const { return lapLines_[size_t(i)]; }
    plat::Text* lapNumber(int i) const { return lapNumbers_[size_t(i)]; }
    double penX() const { return gphXOff_; }
    double xScrollMin() const { return xScrollMin_; }
    int touchState() const { return touchState_; }
    bool isVisible() const { return sceneVisible_; }
    // The band baselines: input, engine, wheel reference line.
    double inputBaseline() const { return throtBrakeYOff_; }
    double engineBaseline() const { return rpmYOff_; }
    double wheelReference() const { return wheelYOff_; }
    double wheelRowBaseline(int k) const { return wheelYOff_ + 2 - kWheelRowHeight * k; }
    double ratio(Trace t) const;

private:
    static constexpr double kWheelRowHeight = 80;

    void loadUIGraph();
    void resetGraph();
    void updateOptions();
    bool validState(const TelemetryRecord& t);
    void processUpdate(const TelemetryRecord& t);
    void processInit(const TelemetryRecord&) {}
    void addLapMark(double lap);
    void dropOldLapMarks();
    void writeLabels(const TelemetryRecord& t);
    void setLabel(Label l, const QString& text);
    double anchorOf(Trace t) const;
    double upperScrollBound() const;
    bool disabled() const;

    Shell& shell_;
    QString fontText_, fontNumeric_;
    bool registered_ = false;
    bool built_ = false;

    plat::Group* bgLayer_ = nullptr;
    plat::Group* layer_ = nullptr;
    std::array<plat::StripLine*, TraceCount> traces_{};
    std::array<plat::Text*, LabelCount> labels_{};
    std::array<double, LabelCount> labelSlot_{};
    std::array<double, LabelCount> labelScale_{}; // the squeeze measured at build
    std::deque<plat::Line*> lapLines_;
    std::deque<plat::Text*> lapNumbers_;

    // Frame and bands.
    double W_ = 960, H_ = 640;
    double throtBrakeYOff_ = 0, rpmYOff_ = 0, wheelYOff_ = 0;

    // Page state.
    double gphXOff_ = 0;
    double lastGraphLap_ = -1;
    double lastRaceState_ = -1, lastSessionState_ = -1;
    double speedRatio_ = 3.6;
    bool useDegF_ = false;
    bool sceneVisible_ = false;
    int touchState_ = STATE_IDLE;
    QString lastTouchID_;
    double lastTouchX_ = 0;
    double xScrollMin_ = 0;

    double throtBrakeYRatio_ = 0, steeringYRatio_ = 0, rpmYRatio_ = 0, speedYRatio_ = 0, gearYRatio_ = 0;
    double wheelTempYRatio_ = 0, wheelGripYRatio_ = 0;
};
