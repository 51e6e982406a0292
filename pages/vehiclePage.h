#pragma once
// The vehicle page: the player's car seen from above with gear, speed, revs, pedals and
// steering, tyre temperature and grip or pressure at each wheel, wheel lock and spin, the
// oil, water and fuel dials, brake temperatures, the ABS, TCS and ESC lamps, weather, car and
// track name and the position board. Plain images, sheet frames and texts in one layer.
//
// Two arrangements: landscape, and portrait with the layer turned a quarter clockwise; the
// orientation icon switches them and keeps the choice in the toggle "usePortratForCar".
// The data callback stays registered from create to destroy: while the page is hidden the
// dials, tyres and brakes go on following the telemetry, the rest stands still.
#include "app/Shell.h"
#include "pages/vehicleWheelLock.h"
#include "platform/Input.h"
#include "platform/Scenes.h"

#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <utility>
#include <vector>

struct DataEvent;
struct TelemetryRecord;
namespace plat {
class Image;
class Sprite;
class Text;
class Transitions;
} // namespace plat

class vehiclePage : public plat::PageScene {
public:
    static constexpr const char* SCENE_NAME = "vehiclePage";
    static constexpr const char* PORTRAIT_TOGGLE = "usePortratForCar";
    // Tyre readouts change at most once in this period.
    static constexpr int kTyreRefreshMs = 1000;
    // The fuel level needle on an empty tank; full is a quarter turn less.
    static constexpr double kFuelEmptyAngle = 270;

    // Needs shell.assets, clock, timers and CONFIGMGR; DATA, input and the scene manager
    // when they exist. The painters (registerVehiclePagePainters) belong on shell.assets.
    explicit vehiclePage(Shell& shell);
    ~vehiclePage() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;
    void overlayBegan() override {}
    void overlayEnded(const QVariant& result) override;

    // The data callback registered with DATA.
    void onDataCallback(const DataEvent& event);
    // Re-reads the unit toggles: speed unit, temperature labels and bands, pressure unit.
    void updateOptions();
    // true: portrait, false: landscape.
    void setUICarOrientation(bool portrait);
    // Touch listener of the cog and the orientation icon: takes every phase, acts on "ended".
    bool onTouchHandler(const plat::TouchEvent& event);

    // The display tree by the elements' names ("gear", "lockFLText", "config", ...), or null.
    plat::DisplayObject* element(const QString& name) const { return uiCar_.value(name); }
    template <class T> T* elementAs(const QString& name) const { return qobject_cast<T*>(element(name)); }
    plat::Group* carLayer() const { return carLayer_; }
    bool isPortrait() const { return portrait_; }
    bool isVisible() const { return visible_; }
    double fuelLevelRatio() const { return fuelLevelRatio_; }
    const WheelLockReadout* lockReadout(int corner) const { return locks_.at(size_t(corner)).get(); }

private:
    struct Band {
        double low, high;
    };
    enum class HAlign { Left, Centre, Right };
    enum Corner { FL, FR, RL, RR };
    enum Dial { Oil, Water, Fuel };
    enum Lamp { Abs, Tcs, Esc };

    // Sets a text, then narrows it to at most maxWidth; a text is never cut.
    static void squeeze(plat::Text* t, const QString& text, double maxWidth);

    template <class T> T* add(const QString& name, T* object);
    plat::Image* addImage(const QString& name, const QString& file, double w, double h);
    plat::Text* addText(const QString& name, const QString& text, const QString& font, double size,
                        HAlign align = HAlign::Centre);
    void build();
    void placeLandscape();
    void placePortrait();
    void placeCarBlock(QPointF carCentre);
    void placeDial(int dial, QPointF centre);
    void showLandscapeOnly(bool show);
    void placeSteeringPointer();
    plat::SceneManager* scenes() const;

    // The telemetry display (vehiclePageDisplay.cpp).
    void processInit(const TelemetryRecord& t);
    void processUpdate(const TelemetryRecord& t);
    void updateVisibleOnly(const TelemetryRecord& t);
    void updateCarData(const TelemetryRecord& t);
    void setOilAndWater(const TelemetryRecord& t);
    void setLamp(int lamp, bool on);
    bool disabled() const;

    Shell& shell_;
    std::unique_ptr<plat::Transitions> ownTransitions_; // when the shell has none
    plat::Transitions* transitions_ = nullptr;
    QString fontText_, fontNumeric_, fontGear_;

    plat::Group* carLayer_ = nullptr;
    QHash<QString, plat::DisplayObject*> uiCar_;
    // Elements that move with the car, at their offset from its centre.
    std::vector<std::pair<plat::DisplayObject*, QPointF>> carBlock_;
    // Oil, water and fuel dials: face, needles and texts at their offset from the centre.
    std::array<std::vector<std::pair<plat::DisplayObject*, QPointF>>, 3> dials_;
    std::vector<plat::DisplayObject*> landscapeOnly_;

    plat::Image *steeringBar_ = nullptr, *steeringPtr_ = nullptr;
    std::array<plat::Image*, 3> pedalBars_{}; // throttle, brake, clutch
    std::array<plat::Text*, 3> pedalTexts_{};
    plat::Image *wheelFR_ = nullptr, *wheelFL_ = nullptr;
    std::array<plat::Image*, 4> lockOverlays_{}; // FL, FR, RL, RR
    std::array<plat::Text*, 4> lockTexts_{};
    plat::Image *spinRL_ = nullptr, *spinRR_ = nullptr;
    std::array<plat::Text*, 4> gripTexts_{}, pressureTexts_{}, tyreTemps_{}, brakeTemps_{};
    std::array<plat::Image*, 4> brakeDiscs_{};
    std::array<plat::Sprite*, 3> lamps_{}; // ABS, TCS, ESC
    plat::Image *oilNeedle_ = nullptr, *waterNeedle_ = nullptr, *fuelLevelNeedle_ = nullptr, *fuelKPANeedle_ = nullptr;
    plat::Text *oilTemp_ = nullptr, *waterTemp_ = nullptr, *oilUnit_ = nullptr, *waterUnit_ = nullptr;
    plat::Text *fuelRemaining_ = nullptr, *tempAmb_ = nullptr, *tempTrack_ = nullptr, *ambientLabel_ = nullptr,
               *trackLabel_ = nullptr, *gear_ = nullptr, *speed_ = nullptr, *speedUnit_ = nullptr, *rpm_ = nullptr,
               *carName_ = nullptr, *trackName_ = nullptr, *laps_ = nullptr, *position_ = nullptr;
    plat::Image *config_ = nullptr, *orientation_ = nullptr;

    std::array<std::unique_ptr<WheelLockReadout>, 4> locks_;

    // Options
    bool useMph_ = false, useDegF_ = false, useBar_ = false;
    Band tyreBand_{70, 110}, brakeBand_{300, 600};

    // Telemetry state
    bool visible_ = false;
    bool portrait_ = false;
    bool registered_ = false;
    std::array<bool, 3> lampStates_{}; // ABS, TCS, ESC
    double fuelLevelRatio_ = 0;
    qint64 lastTyreRefresh_ = 0;
    bool pressuresSeen_ = false;
    double steeringOffset_ = 0;
};
