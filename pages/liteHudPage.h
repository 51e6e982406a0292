#pragma once
// The lite HUD: a few very large readouts on a carbon background, in three layouts on the
// dashboard frame (switched by swipe, right mouse button or signals 202/203, kept under
// "LiteHudLayout"):
//   0  digital: gear, speed, lap or time left, position, current lap, the gaps ahead and
//      behind in races or the session label, fuel with its laps-left warning, a small tyre
//      diagram, the ABS, TCS and ESC lamps, the boost bar and a row of 13 shift lights;
//   1  the rev counter with oil and water dials and four LCD boxes (lap, position, fuel,
//      lap time);
//   2  speedometer and rev counter side by side.
// In every layout the background flashes yellow, then red, as the revs near the limit.
// The page listens to telemetry only while it shows; it reads the fuel use a lap that the
// race page publishes in the same update, before this page's callback runs.
//
// Layers, bottom to top: base (carbon and its brightening), digital, analogue, and the
// frame's cog.
#include "pages/DashboardFrame.h"
#include "pages/liteHudShiftLights.h"

#include <QHash>
#include <QString>
#include <array>
#include <memory>

class UIControl_Bar;
class UIControl_DRSKers;
class UIControl_Gauge;
class UIControl_Speedo;
class UIControl_Tacho;
class UIControl_Tires;
namespace plat {
class DisplayObject;
class Image;
class Line;
class Rect;
class Sprite;
class Text;
} // namespace plat

class liteHudPage final : public DashboardFrame {
public:
    static constexpr const char* SCENE_NAME = "liteHudPage";
    static constexpr const char* LAYOUT_KEY = "LiteHudLayout";

    // Needs shell.assets, clock, timers and CONFIGMGR; the painters of registerLiteHudPainters,
    // registerDashboardPainters and registerVehiclePagePainters ("abs.png") on shell.assets.
    explicit liteHudPage(Shell& shell);
    ~liteHudPage() override;

    // The display tree by the elements' names: the digital and base layers' ("gear",
    // "fuelText", "carbon", "shiftLight1" ...) and, apart, the analogue layer's ("lapValue",
    // "posText", ...), whose names repeat some digital ones.
    plat::DisplayObject* element(const QString& name) const { return uiHUD_.value(name); }
    plat::DisplayObject* analogueElement(const QString& name) const { return uiHUD2_.value(name); }
    template <class T> T* elementAs(const QString& name) const { return qobject_cast<T*>(element(name)); }
    template <class T> T* analogueAs(const QString& name) const { return qobject_cast<T*>(analogueElement(name)); }

    plat::Group* baseLayer() const { return base_; }
    plat::Group* digitalLayer() const { return digital_; }
    plat::Group* analogueLayer() const { return analogue_; }
    UIControl_Tacho* tacho() const { return tacho_; }
    UIControl_Speedo* speedo() const { return speedo_; }
    UIControl_Gauge* oil() const { return oil_; }
    UIControl_Gauge* water() const { return water_; }
    UIControl_Tires* tires() const { return tires_; }
    UIControl_Bar* fuelBar() const { return fuelBar_; }
    UIControl_DRSKers* kersBar() const { return kersBar_; }
    const litehud::BackgroundFlash* flash() const { return flash_.get(); }

    double nameWidth() const { return nameWidth_; }
    double lapPosWidth() const { return lapPosWidth_; }
    bool kersVisible() const { return kersVisible_; }
    bool tyresVisible() const { return tyresVisible_; }
    double fuelWarnLaps() const { return fuelWarnLaps_; }
    double fuelCritLaps() const { return fuelCritLaps_; }
    // The flags the last update's shift rule gave the rev counter.
    bool lastYellow() const { return shift_.yellow(); }
    bool lastRed() const { return shift_.red(); }

protected:
    void build() override;
    void applyOptions() override;
    void applyLayout(int layout) override;
    void processUpdate(TelemetryRecord& t) override;
    void processInit(TelemetryRecord&) override {}
    void releaseWidgets() override;

private:
    enum Lamp { Abs, Tcs, Esc };
    struct Box {
        plat::Image* image = nullptr;
        plat::Text* value = nullptr;
        plat::Text* caption = nullptr;
        double ruleScale = 1; // the value's horizontal scale before it is fitted
        double valueWidth = 0; // the most the value may cover and stay in the box's window
    };

    template <class T> T* add(const QString& name, T* object);
    template <class T> T* add2(const QString& name, T* object);
    plat::Text* addDigitalText(const QString& name, const QString& text, const QString& font, double size,
                               const QColor& colour, double x, double y, Qt::Alignment align = Qt::AlignHCenter);
    void buildBase();
    void buildDigital();
    void buildAnalogue();
    Box buildBox(const QString& name, const QString& image, double w, double x, double y, const QString& value,
                 const QString& caption, bool wide);
    void placeFuelBlock();
    void placeLamps();

    // The telemetry display (liteHudPageDisplay.cpp).
    bool validState(const TelemetryRecord& t);
    void updateDigital(const TelemetryRecord& t);
    void updateFuel(const TelemetryRecord& t);
    void updateLamp(int lamp, bool on);
    void runShiftRule(const TelemetryRecord& t);
    void updateAnalogue(const TelemetryRecord& t);
    static void setBoxValue(Box& box, const QString& text);
    // Sets a text drawn at `scale`, or narrower where that is wider than maxWidth (a text is
    // never cut). The scale is set once, so an unchanged text is not redrawn.
    static void setFitted(plat::Text* t, const QString& text, double scale, double maxWidth);

    QString fontText_, fontNumeric_, fontLapTimes_, fontGear_;
    plat::Group* base_ = nullptr;
    plat::Group* digital_ = nullptr;
    plat::Group* analogue_ = nullptr;
    QHash<QString, plat::DisplayObject*> uiHUD_;
    QHash<QString, plat::DisplayObject*> uiHUD2_;

    plat::Image* carbon_ = nullptr;
    plat::Rect* brightening_ = nullptr;
    std::unique_ptr<litehud::BackgroundFlash> flash_;
    std::unique_ptr<ShiftStrip> shiftLights_;
    litehud::ShiftState shift_;

    plat::Text *gear_ = nullptr, *speed_ = nullptr, *speedUnit_ = nullptr, *lapNum_ = nullptr, *lapText_ = nullptr,
               *position_ = nullptr, *posText_ = nullptr, *fuelText_ = nullptr, *curLap_ = nullptr,
               *deltaAhead_ = nullptr, *nameAhead_ = nullptr, *deltaBehind_ = nullptr, *nameBehind_ = nullptr,
               *session_ = nullptr;
    plat::Image* fuelIndicator_ = nullptr;
    plat::Line *curLapDivA_ = nullptr, *curLapDivB_ = nullptr;
    UIControl_Bar* fuelBar_ = nullptr;
    UIControl_Tires* tires_ = nullptr;
    UIControl_DRSKers* kersBar_ = nullptr;
    std::array<plat::Sprite*, 3> lamps_{};

    UIControl_Speedo* speedo_ = nullptr;
    UIControl_Tacho* tacho_ = nullptr;
    UIControl_Gauge* oil_ = nullptr;
    UIControl_Gauge* water_ = nullptr;
    Box lapBox_, posBox_, fuelBox_, laptimeBox_;

    double nameWidth_ = 274;
    double lapPosWidth_ = 274;
    // How wide the left column's texts (current lap, gaps, session) may be and stay on the
    // screen.
    double leftColumnWidth_ = 282;
    std::array<bool, 3> lampStates_{};
    bool kersVisible_ = false;
    bool tyresVisible_ = true;
    double fuelWarnLaps_ = 5;
    double fuelCritLaps_ = 2;
};
