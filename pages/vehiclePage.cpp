// The vehicle page as a scene: its elements, the landscape and portrait arrangements, the
// two icons and the unit options.
#include "pages/vehiclePage.h"

#include "app/ConfigManager.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "platform/Transitions.h"
#include "platform/core/Log.h"
#include "telemetry/dataprocessor.h"

#include <algorithm>
#include <stdexcept>

namespace {

const QString kSystemBold = QStringLiteral("systemFontBold");
// The ambient and track labels stand 100 apart in landscape, so a limit of 80 leaves at least 20
// between them.
constexpr double kLabelWidth = 80;

// Landscape: the car's centre, and where its parts sit from there.
constexpr double kCarY = 10;
// Half the height of the 650-high drivetrain image. The portrait arrangement uses it to set the
// car by its top edge instead of its centre.
constexpr double kCarHalfHeight = 325;
// Right-hand wheels, as offsets from the car's centre with y growing towards the rear. The
// left-hand ones are the same points with x negated.
const QPointF kFrontWheel(133, -178);
const QPointF kRearWheel(128, 193);
// How much of the right panel's width lies beyond the screen's right edge.
constexpr double kRightPanelOff = 70;

// Indexed by the corner constants FL, FR, RL and RR, like the offset tables in build(), so the
// order here and there must follow their values. The names go into element names such as
// "lockFLText".
const char* const kCornerNames[] = {"FL", "FR", "RL", "RR"};

const char* boolText(bool b) { return b ? "true" : "false"; }

} // namespace

// Fails at construction when a required service is absent, so later code uses these four without
// checks. DATA, input and the scene manager are optional and are tested at each use.
vehiclePage::vehiclePage(Shell& shell) : shell_(shell)
{
    if (!shell.assets || !shell.clock || !shell.timers || !shell.CONFIGMGR)
        throw std::logic_error("vehiclePage needs the shell's assets, clock, timers and settings");
    transitions_ = shell.transitions;
    if (!transitions_) {
        // Without shared transitions the page makes its own on the shell's clock and timers. The
        // lock readouts hold a reference to whichever is used, so they must go before it does.
        ownTransitions_ = std::make_unique<plat::Transitions>(*shell.clock, *shell.timers);
        transitions_ = ownTransitions_.get();
    }
}

vehiclePage::~vehiclePage()
{
    // The scene manager may free a scene without its destroy phase: end what points at us.
    for (auto& lock : locks_)
        lock.reset();
    // destroy() clears registered_, so the callback is removed here only if that phase was
    // skipped.
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
}

// The name becomes the key in uiCar_, through which the arrangements find the panels that have no
// member of their own. Names must be unique, because a second insert under the same key replaces
// the first.
template <class T> T* vehiclePage::add(const QString& name, T* object)
{
    object->setObjectName(name);
    uiCar_.insert(name, object);
    return object;
}

plat::Image* vehiclePage::addImage(const QString& name, const QString& file, double w, double h)
{
    return add(name, new plat::Image(*shell_.assets, file, w, h, carLayer_));
}

plat::Text* vehiclePage::addText(const QString& name, const QString& text, const QString& font, double size,
                                 HAlign align)
{
    TextOptions o;
    o.parent = carLayer_;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    o.align = align == HAlign::Left ? QStringLiteral("left")
            : align == HAlign::Right ? QStringLiteral("right")
                                     : QStringLiteral("center");
    plat::Text* t = newText(shell_, o);
    // The anchor follows the alignment, so a text grows away from its fixed edge: the
    // right-aligned speed going from 99 to 100 spreads to the left and keeps off the gear.
    t->setAnchor(align == HAlign::Left ? 0 : align == HAlign::Right ? 1 : 0.5, 0.5);
    return add(name, t);
}

void vehiclePage::create(const plat::SceneParams&)
{
    // The fonts are read before build(), which passes them to each text it makes.
    fontText_ = shell_.FONT_TEXT;
    fontNumeric_ = shell_.FONT_NUMERIC;
    fontGear_ = shell_.FONT_GEAR;
    carLayer_ = new plat::Group(view());
    carLayer_->setObjectName(QStringLiteral("carLayer"));
    build();
    placeLandscape();
    // Registration comes last, when the elements exist and have places, so a record that arrives
    // straight away has something to write to.
    if (shell_.DATA) {
        shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
        registered_ = true;
    }
    plat::log(QStringLiteral("[VEHICLE]:create"));
}

// The elements in drawing order, later ones on top.
void vehiclePage::build()
{
    // These helpers only record an object with its offset and give it no position. placeCarBlock
    // and placeDial later add the offset to a centre, which lets both arrangements share one set
    // of offsets.
    const auto car = [this](plat::DisplayObject* o, QPointF offset) {
        carBlock_.emplace_back(o, offset);
        return o;
    };
    const auto dial = [this](int d, plat::DisplayObject* o, QPointF offset = {}) {
        dials_[size_t(d)].emplace_back(o, offset);
        return o;
    };
    // Objects listed here get positions only from placeLandscape, and placePortrait hides them.
    const auto landscapeOnly = [this](plat::DisplayObject* o) {
        landscapeOnly_.push_back(o);
        return o;
    };

    car(addImage(QStringLiteral("drivetrain"), QStringLiteral("drivetrain.png"), 360, 650), {0, 0});
    car(addImage(QStringLiteral("gearOrb"), QStringLiteral("orb.png"), 192, 192), {0, 0});
    car(addImage(QStringLiteral("gearOrb2"), QStringLiteral("orb.png"), 192, 192), {0, 0});
    car(addImage(QStringLiteral("tbc"), QStringLiteral("tbc.png"), 151, 102), {110, -30});

    // Pedal bars: clutch, brake, throttle from the left, standing on the panel's bottom edge.
    const double barBase = -30 + 51;
    // The base works out at 21: the pedal panel's centre at -30 plus half its height of 102. The
    // slot turns the left-to-right order into throttle 0, brake 1, clutch 2, the order the pedal
    // texts use as well.
    const struct {
        const char* name;
        QColor tint;
        double x;
        int slot;
    } bars[] = {{"clutchBar", plat::rgba(0, 0, 1), 68, 2},
                {"brakeBar", plat::rgba(1, 0, 0), 110, 1},
                {"throttleBar", plat::rgba(0, 1, 0), 152, 0}};
    for (const auto& b : bars) {
        plat::Image* bar = addImage(QString::fromLatin1(b.name), QStringLiteral("whiteline.png"), 32, 1);
        bar->setFillColor(b.tint);
        // Anchored at the bottom edge, so a change of height makes the bar grow upwards from the
        // base.
        bar->setAnchor(0.5, 1);
        car(bar, {b.x, barBase});
        pedalBars_[size_t(b.slot)] = bar;
    }

    // The ruler and its pointer belong to no block, because the pointer also moves with the
    // steering; each arrangement places them itself.
    steeringBar_ = addImage(QStringLiteral("steeringBar"), QStringLiteral("steering_ruler.png"), 350, 8);
    steeringPtr_ = addImage(QStringLiteral("steeringPtr"), QStringLiteral("steering_arrow.png"), 16, 16);

    // Made before the texts and dials that stand on it, since a later element is drawn on top.
    // Both arrangements use this panel.
    addImage(QStringLiteral("dashTempCarbon"), QStringLiteral("dash_carbon_long.png"), 300, 800);

    tempAmb_ = addText(QStringLiteral("tempAmb"), QStringLiteral("--"), fontNumeric_, 28);
    tempTrack_ = addText(QStringLiteral("tempTrack"), QStringLiteral("--"), fontNumeric_, 28);
    const QString unit = shell_.degreeSymbol + QLatin1Char('C');
    ambientLabel_ = addText(QStringLiteral("Ambient"), QString(), fontText_, 14);
    trackLabel_ = addText(QStringLiteral("Track"), QString(), fontText_, 14);
    squeeze(ambientLabel_, QStringLiteral("Ambient ") + unit, kLabelWidth);
    squeeze(trackLabel_, QStringLiteral("Track ") + unit, kLabelWidth);
    for (plat::DisplayObject* o : {tempAmb_, tempTrack_, ambientLabel_, trackLabel_})
        landscapeOnly(o);

    gear_ = addText(QStringLiteral("gear"), QStringLiteral("N"), fontGear_, 146);
    car(gear_, {0, 0});
    speed_ = addText(QStringLiteral("speed"), QStringLiteral("0"), fontNumeric_, 90, HAlign::Right);
    speedUnit_ = addText(QStringLiteral("speedUnit"), QStringLiteral("km/h"), fontText_, 32, HAlign::Right);
    // Far enough left of the gear that the last digit does not read as part of it.
    car(speed_, {-90, -28});
    car(speedUnit_, {-92, 32});
    rpm_ = addText(QStringLiteral("rpm"), QStringLiteral("0"), fontNumeric_, 64);
    // Under the pedal block, clear of the gear on its left.
    car(rpm_, {160, 71});
    const char* const pedalNames[] = {"throttle", "brake", "clutch"};
    const double pedalX[] = {152, 110, 68};
    for (int i = 0; i < 3; ++i) {
        pedalTexts_[size_t(i)] = addText(QString::fromLatin1(pedalNames[i]), QStringLiteral("100"), fontNumeric_, 16);
        car(pedalTexts_[size_t(i)], {pedalX[i], barBase + 14});
    }

    // Wheels, lock overlays and spin overlays all take their offsets from this one table, so an
    // overlay covers its wheel exactly.
    const QPointF wheelAt[] = {{-kFrontWheel.x(), kFrontWheel.y()},
                               kFrontWheel,
                               {-kRearWheel.x(), kRearWheel.y()},
                               kRearWheel};
    wheelFR_ = addImage(QStringLiteral("wheelFR"), QStringLiteral("front_wheel.png"), 60, 124);
    wheelFL_ = addImage(QStringLiteral("wheelFL"), QStringLiteral("front_wheel.png"), 60, 124);
    wheelFL_->setRotation(180);
    car(wheelFR_, wheelAt[FR]);
    car(wheelFL_, wheelAt[FL]);

    lockOverlays_[FR] = addImage(QStringLiteral("lockFR"), QStringLiteral("wheel_red.png"), 60, 124);
    lockOverlays_[FL] = addImage(QStringLiteral("lockFL"), QStringLiteral("wheel_red.png"), 60, 124);
    lockOverlays_[RR] = addImage(QStringLiteral("lockRR"), QStringLiteral("rear_wheel_white.png"), 70, 130);
    lockOverlays_[RL] = addImage(QStringLiteral("lockRL"), QStringLiteral("rear_wheel_white.png"), 70, 130);
    // The front overlays have a red image of their own. The rear ones reuse the white wheel image
    // and get their red from the fill colour.
    lockOverlays_[RR]->setFillColor(1, 0, 0);
    lockOverlays_[RL]->setFillColor(1, 0, 0);
    lockOverlays_[FL]->setRotation(180);
    lockOverlays_[RL]->setRotation(180);
    for (int c : {FR, FL, RR, RL}) {
        lockOverlays_[size_t(c)]->setVisible(false);
        car(lockOverlays_[size_t(c)], wheelAt[c]);
    }

    // Lock readouts inboard: behind the front wheels, ahead of the rear ones.
    const QPointF lockTextAt[] = {{-80, -100}, {80, -100}, {-80, 110}, {80, 110}};
    for (int c : {FL, FR, RL, RR}) {
        plat::Text* t = addText(QStringLiteral("lock%1Text").arg(QLatin1String(kCornerNames[c])), QString(),
                                fontNumeric_, 18);
        t->setFillColor(1, 0, 0);
        car(t, lockTextAt[c]);
        lockTexts_[size_t(c)] = t;
    }

    // Made after the lock overlays at the same place, so on a rear wheel the spin image is drawn
    // over the lock image when both are visible.
    spinRR_ = addImage(QStringLiteral("spinRR"), QStringLiteral("rear_wheel_white.png"), 70, 130);
    spinRL_ = addImage(QStringLiteral("spinRL"), QStringLiteral("rear_wheel_white.png"), 70, 130);
    spinRL_->setRotation(180);
    for (plat::Image* s : {spinRR_, spinRL_})
        s->setVisible(false);
    car(spinRR_, wheelAt[RR]);
    car(spinRL_, wheelAt[RL]);

    const QPointF gripAt[] = {{-72, -178}, {72, -178}, {-66, 168}, {66, 168}};
    const QPointF pressureAt[] = {{-56, -178}, {56, -178}, {-48, 168}, {48, 168}};
    const QPointF tyreTempAt[] = {{-167, -178}, {167, -178}, {-167, 193}, {167, 193}};
    for (int c : {FL, FR, RL, RR}) {
        gripTexts_[size_t(c)] = addText(QStringLiteral("wheel%1G").arg(QLatin1String(kCornerNames[c])), QString(),
                                        fontNumeric_, 18);
        car(gripTexts_[size_t(c)], gripAt[c]);
    }
    for (int c : {FL, FR, RL, RR}) {
        pressureTexts_[size_t(c)] = addText(QStringLiteral("tyreKPA%1").arg(QLatin1String(kCornerNames[c])),
                                            QString(), fontNumeric_, 28);
        car(pressureTexts_[size_t(c)], pressureAt[c]);
    }
    for (int c : {FL, FR, RL, RR}) {
        // The temperatures stand outboard and grow away from the car. Front wheels reach 133 + 30
        // = 163 and rear wheels 128 + 35 = 163, so an inner text edge at 167 stays 4 units clear
        // at either end.
        const bool rightHand = c == FR || c == RR;
        tyreTemps_[size_t(c)] = addText(QStringLiteral("wheel%1T").arg(QLatin1String(kCornerNames[c])), QString(),
                                        fontNumeric_, 32, rightHand ? HAlign::Left : HAlign::Right);
        car(tyreTemps_[size_t(c)], tyreTempAt[c]);
    }

    for (int c : {FL, FR, RL, RR}) {
        plat::Image* disc = addImage(QStringLiteral("brake%1").arg(QLatin1String(kCornerNames[c])),
                                     QStringLiteral("brakedisc.png"), 64, 64);
        // One disc image serves both sides; the right-hand discs are mirrored by a negative x
        // scale.
        if (c == FR || c == RR)
            disc->setXScale(-1);
        disc->setFillColor(0.65, 0.65, 1);
        brakeDiscs_[size_t(c)] = disc;
        landscapeOnly(disc);
    }
    for (int c : {FL, FR, RL, RR}) {
        brakeTemps_[size_t(c)] = addText(QStringLiteral("brake%1T").arg(QLatin1String(kCornerNames[c])), QString(),
                                         fontNumeric_, 24);
        landscapeOnly(brakeTemps_[size_t(c)]);
    }

    landscapeOnly(addImage(QStringLiteral("dashOWCarbon"), QStringLiteral("dash_carbon.png"), 230, 500));

    // Gauge and needle images are both 208 square and share the dial's centre through the default
    // zero offset, so turning the needle image swings it about the middle of the gauge.
    dial(Oil, addImage(QStringLiteral("oilGuage"), QStringLiteral("oil_gauge.png"), 208, 208));
    oilNeedle_ = addImage(QStringLiteral("oilKPANeedle"), QStringLiteral("needle.png"), 208, 208);
    dial(Oil, oilNeedle_);
    oilTemp_ = addText(QStringLiteral("oilTemp"), QStringLiteral("--"), fontNumeric_, 20);
    oilUnit_ = addText(QStringLiteral("oilTempDegCF"), unit, kSystemBold, 14);
    dial(Oil, oilTemp_, {0, 50});
    dial(Oil, oilUnit_, {0, 72});

    dial(Water, addImage(QStringLiteral("waterGuage"), QStringLiteral("water_gauge.png"), 208, 208));
    waterNeedle_ = addImage(QStringLiteral("waterKPANeedle"), QStringLiteral("needle.png"), 208, 208);
    dial(Water, waterNeedle_);
    waterTemp_ = addText(QStringLiteral("waterTemp"), QStringLiteral("--"), fontNumeric_, 20);
    waterUnit_ = addText(QStringLiteral("waterTempDegCF"), unit, kSystemBold, 14);
    dial(Water, waterTemp_, {0, 50});
    dial(Water, waterUnit_, {0, 72});

    // Lamps start out: first frame of their pair, dimmed.
    const plat::ImageSheet sheet{QStringLiteral("abs.png"), 64, 32, 8};
    const char* const lampNames[] = {"absGauge", "tcsGauge", "escGauge"};
    for (int l : {Abs, Tcs, Esc}) {
        auto* lamp = add(QString::fromLatin1(lampNames[l]), new plat::Sprite(*shell_.assets, sheet, 64, 32, carLayer_));
        // The sheet holds two frames for each lamp: index 0 starts at frame 1, index 1 at frame 3
        // and index 2 at frame 5.
        lamp->setFrame(1 + 2 * l);
        lamp->setAlpha(0.25);
        lamps_[size_t(l)] = lamp;
    }

    dial(Fuel, addImage(QStringLiteral("fuelGuage"), QStringLiteral("fuel_gauge.png"), 208, 208));
    fuelLevelNeedle_ = addImage(QStringLiteral("fuelLevelNeedle"), QStringLiteral("needle.png"), 208, 208);
    // The level needle starts at the empty mark, so the dial does not show a false level before
    // the first record.
    fuelLevelNeedle_->setRotation(kFuelEmptyAngle);
    fuelKPANeedle_ = addImage(QStringLiteral("fuelKPANeedle"), QStringLiteral("needle.png"), 208, 208);
    dial(Fuel, fuelLevelNeedle_);
    dial(Fuel, fuelKPANeedle_);
    fuelRemaining_ = addText(QStringLiteral("fuelRemaining"), QStringLiteral("--"), fontNumeric_, 20);
    dial(Fuel, fuelRemaining_, {0, 50});

    carName_ = addText(QStringLiteral("carName"), QString(), fontText_, 26, HAlign::Left);
    trackName_ = addText(QStringLiteral("trackName"), QString(), fontText_, 26, HAlign::Left);
    landscapeOnly(carName_);
    landscapeOnly(trackName_);

    // The board image comes before its two numbers, or it would cover them.
    landscapeOnly(addImage(QStringLiteral("lapBoard"), QStringLiteral("lapboard.png"), 208, 208));
    laps_ = addText(QStringLiteral("laps"), QString(), fontNumeric_, 58);
    position_ = addText(QStringLiteral("position"), QString(), fontNumeric_, 52);
    landscapeOnly(laps_);
    landscapeOnly(position_);

    config_ = addImage(QStringLiteral("config"), QStringLiteral("cog.png"), 64, 64);
    orientation_ = addImage(QStringLiteral("orientation"), QStringLiteral("rotate.png"), 64, 64);

    // Made last because each readout works on an existing text. It borrows the text, clock, timers
    // and transitions, so it has to be reset before the layer with the texts is deleted.
    for (int c : {FL, FR, RL, RR})
        locks_[size_t(c)] =
            std::make_unique<WheelLockReadout>(lockTexts_[size_t(c)], *shell_.clock, *shell_.timers, *transitions_);
}

void vehiclePage::placeCarBlock(QPointF carCentre)
{
    // Offsets are in the layer's own coordinates, so the portrait arrangement needs no turned copy
    // of them: the layer's rotation carries the whole car round.
    for (const auto& [o, offset] : carBlock_)
        o->setPos(carCentre + offset);
}

void vehiclePage::placeDial(int dial, QPointF centre)
{
    for (const auto& [o, offset] : dials_[size_t(dial)])
        o->setPos(centre + offset);
}

void vehiclePage::placeSteeringPointer()
{
    // Derived from the ruler's position and the last steering offset, so it must run again
    // whenever the ruler moves; the pointer then keeps its deflection across a change of
    // arrangement.
    steeringPtr_->setPos(steeringBar_->x() + steeringOffset_, steeringBar_->y() + 9);
}

void vehiclePage::showLandscapeOnly(bool show)
{
    for (plat::DisplayObject* o : landscapeOnly_)
        o->setVisible(show);
}

// Car in the middle, left panel with oil and water over the lamps, right panel with the
// board, the fuel dial, the brake discs and the weather; names top left, icons bottom left.
void vehiclePage::placeLandscape()
{
    // Coordinates count from the middle of the stage, where willShow puts the view: -H and H are
    // the left and right edges, -V and V the top and bottom.
    const double H = shell_.HALF_WIDTH, V = shell_.HALF_HEIGHT;
    carLayer_->setRotation(0);
    steeringBar_->setPos(0, -V + 6);
    placeSteeringPointer();
    placeCarBlock({0, kCarY});

    // The panel is 300 wide with its centre at H - 80, so it runs from H - 230 to H + 70.
    auto* right = element(QStringLiteral("dashTempCarbon"));
    // Its outer strip hangs off the screen, leaving the right-hand tyre temperatures and
    // the revs clear of its edge.
    right->setPos(H - 150 + kRightPanelOff, 0);
    right->setRotation(180);
    // Half a 208-wide dial is 104, so this column leaves 8 units between the dials and the
    // screen's right edge. The board above it stands 2 units below the top edge by the same sum.
    const double rx = H - 112;
    const QPointF board(rx, -V + 106);
    element(QStringLiteral("lapBoard"))->setPos(board);
    laps_->setPos(board + QPointF(0, -45));
    position_->setPos(board + QPointF(0, 46));
    placeDial(Fuel, {rx, -8});
    const double discX[] = {rx - 48, rx + 48, rx - 48, rx + 48};
    const double discY[] = {126, 126, 214, 214};
    // The discs form a square of two by two in corner order, 96 apart across and 88 down. Each
    // temperature stands 44 below its disc's centre, which is 12 below the disc's edge.
    for (int c : {FL, FR, RL, RR}) {
        brakeDiscs_[size_t(c)]->setPos(discX[c], discY[c]);
        brakeTemps_[size_t(c)]->setPos(discX[c], discY[c] + 44);
    }
    tempAmb_->setPos(rx - 50, V - 32);
    tempTrack_->setPos(rx + 50, V - 32);
    ambientLabel_->setPos(rx - 50, V - 10);
    trackLabel_->setPos(rx + 50, V - 10);

    // Half the left panel's width of 230, which puts its outer edge flush with the screen's edge.
    const double lx = -H + 115;
    element(QStringLiteral("dashOWCarbon"))->setPos(lx, 20);
    placeDial(Oil, {lx, -140});
    placeDial(Water, {lx, 76});
    // From the left the lamps stand Tcs, Abs, Esc, which is not the order they were made in. At 64
    // wide and 68 apart they leave gaps of 4.
    lamps_[Tcs]->setPos(lx - 68, 210);
    lamps_[Abs]->setPos(lx, 210);
    lamps_[Esc]->setPos(lx + 68, 210);

    carName_->setPos(-H + 12, -V + 22);
    trackName_->setPos(-H + 12, -V + 52);
    config_->setPos(-H + 40, V - 40);
    orientation_->setPos(-H + 112, V - 40);
    // Needed when coming back from portrait, which hid these elements.
    showLandscapeOnly(true);
}

// The layer turned a quarter clockwise: its x runs down the stage's height and its y along
// the stage's width. Ruler on top, the car under it, the dials on the panel at the bottom.
void vehiclePage::placePortrait()
{
    // After the turn the layer's y spans the stage's width and its x the stage's height, so the
    // two halves change roles in all the positions below.
    const double halfLong = shell_.HALF_WIDTH, halfShort = shell_.HALF_HEIGHT;
    carLayer_->setRotation(90);
    steeringBar_->setPos(0, -halfLong + 6);
    placeSteeringPointer();
    // Puts the top of the car 18 units below the layer's upper edge, clear of the ruler, whose
    // lower edge is at 10.
    placeCarBlock({0, -halfLong + 18 + kCarHalfHeight});

    // The dials stand on the panel at the bottom; the icon row sits just above the panel,
    // whose far edge may hang off the screen.
    const double dialY = halfLong - 110;
    // Dials reach 104 above their centre and icons 32 below theirs, so 148 leaves 12 units between
    // the icon row and the dials.
    const double rowY = dialY - 148;
    auto* panel = element(QStringLiteral("dashTempCarbon"));
    // Turned on its side, the 300-wide panel is 300 high. Its near edge falls at rowY + 34, just
    // under the icons, and its far edge 76 units past the edge of the stage.
    panel->setPos(0, rowY + 34 + 150);
    panel->setRotation(-90);
    // Keeps the outer dials 4 units inside the stage, but no more than 240 from the middle. A half
    // height of 320 gives 212, while 384 would give 276 and is held to 240.
    const double spread = std::min(halfShort - 108, 240.0);
    placeDial(Oil, {-spread, dialY});
    placeDial(Water, {0, dialY});
    placeDial(Fuel, {spread, dialY});

    config_->setPos(-halfShort + 40, rowY);
    orientation_->setPos(-halfShort + 112, rowY);
    lamps_[Tcs]->setPos(-64, rowY);
    lamps_[Abs]->setPos(0, rowY);
    lamps_[Esc]->setPos(64, rowY);
    showLandscapeOnly(false);
}

void vehiclePage::setUICarOrientation(bool portrait)
{
    // Before create() and after destroy() there is no layer to arrange, and the call leaves
    // portrait_ as it was.
    if (!carLayer_)
        return;
    portrait_ = portrait;
    if (portrait)
        placePortrait();
    else
        placeLandscape();
}

// The manager that runs this scene comes first, then the shell's. The result can be null, so
// callers test it.
plat::SceneManager* vehiclePage::scenes() const { return manager() ? manager() : shell_.scenes; }

void vehiclePage::willShow(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[VEHICLE]:willShow"));
    // Moves the view's origin to the middle of the stage, which both arrangements count from.
    view()->setPos(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    // Units and colour bands are settled before telemetry is requested, so the first record is
    // shown in the chosen units.
    updateOptions();
    // create() has already laid the page out in landscape, so only the portrait setting needs
    // action.
    if (shell_.CONFIGMGR->getToggle(QString::fromLatin1(PORTRAIT_TOGGLE)))
        setUICarOrientation(true);
    // Set before the request below, so a record delivered at once finds the page marked visible.
    visible_ = true;
    if (shell_.DATA)
        shell_.DATA->getTelemetryUpdate([this](const DataEvent& e) { onDataCallback(e); });
}

void vehiclePage::didShow(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[VEHICLE]:didShow"));
    if (shell_.input) {
        // Both icons share one handler, which tells them apart by the event's target. willHide
        // takes the listeners off again, so the icons answer only between didShow and willHide.
        for (plat::Image* icon : {config_, orientation_})
            shell_.input->setTouchListener(icon, [this](const plat::TouchEvent& e) { return onTouchHandler(e); });
    }
}

void vehiclePage::willHide()
{
    plat::log(QStringLiteral("[VEHICLE]:willHide"));
    if (shell_.input) {
        shell_.input->setTouchListener(config_, {});
        shell_.input->setTouchListener(orientation_, {});
    }
}

void vehiclePage::didHide()
{
    // Cleared here and not in willHide, so the page still counts as visible while it is on its way
    // out.
    visible_ = false;
    plat::log(QStringLiteral("[VEHICLE]:didHide"));
}

void vehiclePage::destroy()
{
    // The callback goes first, so no record can reach elements that are about to be deleted.
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
    registered_ = false;
    // The readouts end while their texts still exist, and the lists of raw pointers are emptied
    // before the layer is deleted.
    for (auto& lock : locks_)
        lock.reset();
    carBlock_.clear();
    for (auto& d : dials_)
        d.clear();
    landscapeOnly_.clear();
    uiCar_.clear();
    delete carLayer_;
    // The null layer is what setUICarOrientation and updateOptions test to learn that there is
    // nothing on display.
    carLayer_ = nullptr;
    plat::log(QStringLiteral("[VEHICLE]:destroy"));
}

// The options overlay may have changed the units, so they are read again when an overlay closes.
void vehiclePage::overlayEnded(const QVariant&) { updateOptions(); }

bool vehiclePage::onTouchHandler(const plat::TouchEvent& event)
{
    // The other phases are consumed without effect, so a press acts once, when the finger lifts.
    if (event.phase != QLatin1String("ended"))
        return true;
    if (event.target == config_) {
        plat::log(QStringLiteral("config pressed"));
        if (plat::SceneManager* m = scenes())
            m->showOverlay(QStringLiteral("optionsPage"), {{QStringLiteral("page"), PAGE_CAR}});
    } else if (event.target == orientation_) {
        const QString key = QString::fromLatin1(PORTRAIT_TOGGLE);
        // The new value is stored before it is applied, and willShow reads the same toggle, so the
        // chosen arrangement returns the next time the page is made and shown.
        const bool portrait = !shell_.CONFIGMGR->getToggle(key);
        shell_.CONFIGMGR->setToggle(key, portrait);
        setUICarOrientation(portrait);
    }
    return true;
}

void vehiclePage::updateOptions()
{
    const ConfigManager& config = *shell_.CONFIGMGR;
    useMph_ = config.getToggle(QStringLiteral("useMph"));
    useDegF_ = config.getToggle(QStringLiteral("useDegF"));
    useBar_ = config.getToggle(QStringLiteral("useBar"));
    // The bands have to be in the same unit as the temperatures compared with them. Both pairs are
    // the same limits: 70 * 1.8 + 32 = 158 and 110 * 1.8 + 32 = 230, and for the brakes 300
    // becomes 572 and 600 becomes 1112.
    tyreBand_ = useDegF_ ? Band{158, 230} : Band{70, 110};
    brakeBand_ = useDegF_ ? Band{572, 1112} : Band{300, 600};
    // The flags and bands above are set even without a layer; only the texts need one.
    if (carLayer_) {
        const QString unit = shell_.degreeSymbol + QLatin1Char(useDegF_ ? 'F' : 'C');
        speedUnit_->setText(useMph_ ? QStringLiteral("mph") : QStringLiteral("km/h"));
        oilUnit_->setText(unit);
        waterUnit_->setText(unit);
        ambientLabel_->setText(QStringLiteral("Ambient ") + unit);
        trackLabel_->setText(QStringLiteral("Track ") + unit);
    }
    plat::log(QStringLiteral("[VehiclePage] updateOptions - useKph = ") + QLatin1String(boolText(!useMph_)) +
              QStringLiteral(", useDegF = ") + QLatin1String(boolText(useDegF_)) + QStringLiteral(", useBar = ") +
              QLatin1String(boolText(useBar_)));
}

void vehiclePage::squeeze(plat::Text* t, const QString& text, double maxWidth)
{
    t->setText(text);
    const double w = t->width();
    // Narrows but never widens: a text 100 wide with a limit of 80 gets 0.8, and one of 60 gets 1,
    // which also undoes an earlier squeeze.
    t->setXScale(w > maxWidth && w > 0 ? maxWidth / w : 1);
}
