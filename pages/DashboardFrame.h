#pragma once
// The frame the race page and the lite HUD stand on: the scene phases, the options cog,
// three layouts switched by swipe, right mouse button (Windows) or signals 202/203 and kept
// under a settings key, the unit options, the once-a-second tick, the race-state watch, the
// gap block (names and gaps of the cars just ahead and behind) and the shift-light strip.
//
// A page derives from DashboardFrame, passes its parameters and builds its widgets in
// build() on layer(). The frame calls back:
//   build()              at create, before the cog is added on top
//   applyOptions()       from updateOptions, after the units were read (speed label, bands)
//   applyLayout(0|1|2)   from setLayout, after the layout was stored
//   processUpdate(rec)   for each "DataUpdate" with a record
//   processInit(rec)     for each "DataInit" with a record
//   onWillHide()         at the end of the will-hide phase
//   releaseWidgets()     at destroy (and from the destructor), before the layer is freed
// The page's own parts use the helpers: tick(), takeRaceState(), refreshGapBlock(),
// gearText(), the GapBlock and the ShiftStrip.
#include "app/Shell.h"
#include "controls/RefreshTick.h"
#include "platform/Input.h"
#include "platform/Listeners.h"
#include "platform/Scenes.h"

#include <QColor>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

struct DataEvent;
struct TelemetryRecord;
namespace plat {
class Group;
class Image;
class Sprite;
class Text;
} // namespace plat

// The touch machine of a dashboard page: a tap goes on to the shell (next page), a
// horizontal swipe of 20 units or more changes the layout (left: next, right: previous).
class SwipeTracker {
public:
    enum State { STATE_IDLE = 0, STATE_CLICKBEGIN = 1, STATE_SWIPING_LEFT = 3, STATE_SWIPING_RIGHT = 4 };
    enum class Action { None, NextLayout, PrevLayout };
    struct Result {
        bool consumed = false; // false: the shell handles the touch (a release moves on a page)
        Action action = Action::None;
    };
    static constexpr double kSwipeDistance = 20;

    Result handle(const plat::TouchEvent& event);

    std::optional<int> trackedTouch() const { return tracked_; }
    State state() const { return state_; }

private:
    std::optional<int> tracked_;
    State state_ = STATE_IDLE;
};

// The names and gaps of the cars just ahead and behind, refreshed from the record.
class GapBlock {
public:
    struct Texts {
        plat::Text* aheadName = nullptr;
        plat::Text* aheadGap = nullptr;
        plat::Text* behindName = nullptr;
        plat::Text* behindGap = nullptr;
    };
    GapBlock(Texts texts, double nameWidth, QString noGapText);

    // Name of the car in race position `position`, "" when the position, its race-order
    // entry or the car it points at is missing or out of range.
    static QString carNameAt(const TelemetryRecord& t, double position);

    void setShown(bool shown);
    void refresh(const TelemetryRecord& t);
    const Texts& texts() const { return texts_; }

private:
    void setName(plat::Text* text, const QString& name) const;

    Texts texts_;
    double nameWidth_;
    QString noGapText_;
};

// A row of LED sprites of "shiftlights.png": frames 1 to 3 unlit green, yellow and red,
// 4 to 6 lit. LED i (0-based) stands at centreX + (i - (n - 1) / 2) x pitch.
class ShiftStrip {
public:
    enum Colour { Green = 1, Yellow = 2, Red = 3 };
    // The pitch between LEDs on a stage of that width.
    static double pitchFor(double stageWidth, int count);

    ShiftStrip(Shell& shell, plat::Group* parent, const std::vector<Colour>& zones, double centreX, double y);

    int count() const { return int(leds_.size()); }
    plat::Sprite* led(int i) const { return leds_.at(size_t(i)); }
    Colour zone(int i) const { return zones_.at(size_t(i)); }
    // Lit in the given colour, or unlit (nullopt) in the LED's own zone colour.
    void set(int i, std::optional<Colour> litAs);
    void setHidden(bool hidden);
    bool hidden() const { return hidden_; }
    // The lighting rule runs only while the strip shows and the record has a rev limit.
    bool active(const TelemetryRecord& t) const;

private:
    std::vector<plat::Sprite*> leds_;
    std::vector<Colour> zones_;
    bool hidden_ = false;
};

class DashboardFrame : public plat::PageScene {
public:
    struct Params {
        QString sceneName;      // the pageDisabled entry, "racePage"
        QString logTag;         // "[RACEPAGE]"
        int optionsPage = 0;    // the options overlay's page number
        QString layoutKey;      // "RacePageLayout"
        bool dataWhileShown = false; // false: data callback from create to destroy
        QColor cogTint = Qt::white;
    };
    static constexpr int kTickMs = 1000;
    static constexpr int kGapRefreshMs = 500;

    DashboardFrame(Shell& shell, Params params);
    ~DashboardFrame() override;

    void create(const plat::SceneParams& params) final;
    void willShow(const plat::SceneParams& params) final;
    void didShow(const plat::SceneParams& params) final;
    void willHide() final;
    void didHide() final;
    void destroy() final;
    void overlayBegan() final {}
    void overlayEnded(const QVariant& result) final;

    // The frame's operations; public so the shell's hooks and tests can drive them.
    void onDataCallback(const DataEvent& event);
    void processSignalFunc(double func);
    bool runtimeTouchHandler(const plat::TouchEvent& event);
    void onMouseEvent(const plat::MouseEvent& event);
    bool onTouchHandler(const plat::TouchEvent& event); // the cog's listener
    void setLayout(double layout);
    void nextLayout();
    void prevLayout();
    void updateOptions();

    // "R" for -1, "N" for 0, else the number.
    static QString gearText(double gear);
    // A number as text in its shortest form ("90", "89.7").
    static QString numberText(double value);
    // Sets a text and narrows it to at most maxWidth (a text is never cut); unchanged texts
    // are not measured again.
    static void setSqueezed(plat::Text* text, const QString& value, double maxWidth);

    // State, for the pages and tests.
    const Params& params() const { return params_; }
    Shell& shell() const { return shell_; }
    plat::Group* layer() const { return layer_; }
    plat::Image* cog() const { return cog_; }
    bool sceneVisible() const { return sceneVisible_; }
    double lastLayout() const { return lastLayout_; }
    int shownLayout() const { return shownLayout_; }
    const SwipeTracker& swipe() const { return swipe_; }
    bool rightMouseDown() const { return bRightMouseDown_; }
    bool useMph() const { return useMph_; }
    bool useDegF() const { return useDegF_; }
    bool useBar() const { return useBar_; }
    bool halfTyreWear() const { return halfTyreWear_; }
    QString tempSymbol() const { return tempSymbol_; }
    QString speedUnitText() const { return useMph_ ? QStringLiteral("mph") : QStringLiteral("km/h"); }
    double lowTireTemp() const { return lowTireTemp_; }
    double highTireTemp() const { return highTireTemp_; }
    double lowBrakeTemp() const { return lowBrakeTemp_; }
    double highBrakeTemp() const { return highBrakeTemp_; }
    bool hideShiftIndicator() const { return hideShiftIndicator_; }
    double lastRaceState() const { return lastRaceState_; }
    double lastSessionState() const { return lastSessionState_; }
    bool disabled() const;
    GapBlock* gapBlock() const { return gaps_.get(); }
    ShiftStrip* shiftStrip() const { return strip_.get(); }

protected:
    virtual void build() = 0;
    virtual void applyOptions() {}
    virtual void applyLayout(int layout) = 0;
    virtual void processUpdate(TelemetryRecord& t) = 0;
    virtual void processInit(TelemetryRecord& t) { (void)t; }
    virtual void onWillHide() {}
    virtual void releaseWidgets() {}

    // The once-a-second tick: true when more than 1000 ms passed on the app clock.
    bool tick() { return tyreTick_.tick(); }
    // When raceState or sessionState changed: takes both over, shows the gap block in a
    // race and hides it otherwise, and returns true.
    bool takeRaceState(const TelemetryRecord& t);
    // In a race, at most every 500 ms: refreshes the gap block and returns true.
    bool refreshGapBlock(const TelemetryRecord& t);
    // The page hands its gap texts and strip to the frame in build().
    void setGapBlock(GapBlock::Texts texts, double nameWidth, const QString& noGapText);
    ShiftStrip* makeShiftStrip(const std::vector<ShiftStrip::Colour>& zones, double centreX, double y);
    // A text made through the shell's factory, anchored at its left end, centre or right end.
    plat::Text* addText(const QString& text, const QString& font, double size, Qt::Alignment align = Qt::AlignHCenter,
                        plat::Group* parent = nullptr);
    void log(const QString& phase) const;

private:
    void registerData();
    void unregisterData();
    void detachShown();
    void release();

    Shell& shell_;
    Params params_;
    plat::Group* layer_ = nullptr;
    plat::Image* cog_ = nullptr;
    std::unique_ptr<GapBlock> gaps_;
    std::unique_ptr<ShiftStrip> strip_;

    bool sceneVisible_ = false;
    double lastLayout_ = 0;
    int shownLayout_ = 0;
    SwipeTracker swipe_;
    bool bRightMouseDown_ = false;
    bool useMph_ = false, useDegF_ = false, useBar_ = false, halfTyreWear_ = false;
    QString tempSymbol_;
    double lowTireTemp_ = 70, highTireTemp_ = 110, lowBrakeTemp_ = 300, highBrakeTemp_ = 600;
    bool hideShiftIndicator_ = false;
    RefreshTick tyreTick_;
    RefreshTick gapTick_;
    double lastRaceState_ = -1, lastSessionState_ = -1;

    bool dataRegistered_ = false;
    bool shownHooks_ = false;
    plat::ListenerId mouseListener_ = 0;
};
