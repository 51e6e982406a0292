#pragma once
// The race page: gear, speed, engine speed and pedals; the fuel panel with its statistics;
// the lap and position board over the lap list; in races the gaps to the cars just ahead
// and behind; seven shift lights; the flag, or a wall clock while no flag is out; ambient,
// track, oil and water temperatures; aero and engine damage; and the tyres, brakes and
// suspension in one of three layouts (legacy corner panels, wide diagrams, compact diagrams).
//
// It keeps its data callback from create to destroy, so the fuel statistics and the lap
// list follow the whole race while another page shows, and it publishes the last lap's
// fuel use as the record's fuelPerLap before the lite HUD reads it.
#include "pages/DashboardFrame.h"
#include "pages/FuelStatistics.h"

#include <QHash>
#include <QTime>
#include <array>
#include <functional>

class UIControl_Bar;
class UIControl_Brakes;
class UIControl_LapTimeScroller;
class UIControl_Suspension;
class UIControl_TireAndBrake;
class UIControl_Tires;
namespace plat {
class Transitions;
}

class racePage final : public DashboardFrame {
public:
    static constexpr const char* SCENE_NAME = "racePage";
    static constexpr const char* LAYOUT_KEY = "RacePageLayout";
    static constexpr int kFlagFadeMs = 250;
    static constexpr double kPedalBarScale = 80;
    static constexpr double kNameWidth = 160;
    static constexpr double kSpeedUnitWidth = 80;
    // Oil and water values stand 70 apart: "150.25°F" beside "100.55°F" would touch.
    static constexpr double kEngineTempWidth = 58;
    // Room for the ahead gap from its right end to the race board's left edge.
    static constexpr double kAheadGapWidth = 174;

    // Needs shell.assets, clock, timers and CONFIGMGR; DATA, input and the scene manager
    // when they exist. The painters belong on shell.assets (registerDashboardPainters,
    // registerVehiclePagePainters, registerCarStatusPainters).
    explicit racePage(Shell& shell);
    ~racePage() override;

    // The wall clock the clock text shows; the local time of day unless a test sets another.
    void setLocalTime(std::function<QTime()> source) { localTime_ = std::move(source); }

    // The display tree by the elements' names ("gear", "flag", "fuelRemaining", ...), or null.
    plat::DisplayObject* element(const QString& name) const { return ui_.value(name); }
    template <class T> T* elementAs(const QString& name) const { return qobject_cast<T*>(element(name)); }
    QString textOf(const QString& name) const;
    const FuelStatistics& fuel() const { return fuel_; }
    UIControl_LapTimeScroller* lapScroller() const { return scroller_; }
    UIControl_TireAndBrake* cornerPanel(int i) const { return corners_.at(size_t(i)); }
    UIControl_Tires* tyreDiagram() const { return tires_; }
    UIControl_Brakes* brakeDiagram() const { return brakes_; }
    UIControl_Suspension* suspensionDiagram() const { return suspension_; }
    UIControl_Bar* aeroBar() const { return aeroBar_; }
    UIControl_Bar* engineBar() const { return engineBar_; }
    double lastFlag() const { return lastFlag_; }
    bool legacyLayout() const { return bLegacyLayout_; }
    bool clockShown() const { return showClock_; }
    double lastGameState() const { return lastGameState_; }

    // The state watch and gate of an update.
    bool validState(const TelemetryRecord& t);

protected:
    void build() override;
    void applyOptions() override;
    void applyLayout(int layout) override;
    void processUpdate(TelemetryRecord& t) override;
    void processInit(TelemetryRecord& t) override;
    void onWillHide() override;
    void releaseWidgets() override;

private:
    template <class T> T* add(const QString& name, T* object);
    plat::Text* text(const QString& name, const QString& initial, const QString& font, double size,
                     Qt::Alignment align, QPointF at, const QColor& colour);
    plat::Image* image(const QString& name, const QString& file, double w, double h, QPointF at);
    void buildFuelPanel();
    void showFuelTexts();
    void updateShiftLights(const TelemetryRecord& t);
    void updateFlag(double flag);
    void stopFades();
    void setGapScale(const TelemetryRecord& t);

    plat::Transitions* transitions_ = nullptr;
    std::unique_ptr<plat::Transitions> ownTransitions_;
    std::function<QTime()> localTime_;
    QString fontText_, fontNumeric_, fontLapTimes_, fontGear_;

    QHash<QString, plat::DisplayObject*> ui_;
    std::vector<plat::DisplayObject*> legacyOnly_;
    std::array<UIControl_TireAndBrake*, 4> corners_{};
    UIControl_Tires* tires_ = nullptr;
    UIControl_Brakes* brakes_ = nullptr;
    UIControl_Suspension* suspension_ = nullptr;
    UIControl_LapTimeScroller* scroller_ = nullptr;
    UIControl_Bar *aeroBar_ = nullptr, *engineBar_ = nullptr;
    std::array<plat::Image*, 3> pedalBars_{}; // throttle, brake, clutch
    std::array<plat::Text*, 3> pedalTexts_{};
    plat::Sprite* flag_ = nullptr;
    plat::Text* clock_ = nullptr;
    plat::Text *speedUnit_ = nullptr, *ambientLabel_ = nullptr, *trackLabel_ = nullptr;
    GapBlock::Texts gapTexts_;

    FuelStatistics fuel_;
    double lastGameState_ = -1;
    double lastFlag_ = 0;
    bool flagFadingOut_ = false;
    quint64 flagTween_ = 0, clockTween_ = 0;
    bool showClock_ = false, clock24_ = false;
    bool bLegacyLayout_ = true;
    bool rpmShown_ = true; // the engine speed text exists only on tall stages
    // How far the race board stands above its place on a 640-high stage. The ahead gap and
    // its name rise as far, or on a taller stage the gap would straddle the board's lower
    // edge; the lap list keeps to the lines that fit above them.
    double boardRaise_ = 0;
};
