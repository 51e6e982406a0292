// The race page as a scene: its elements, the three layouts and the options.
#include "pages/racePage.h"

#include "app/ConfigManager.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_Brakes.h"
#include "controls/UIControl_LapTimeScroller.h"
#include "controls/UIControl_Suspension.h"
#include "controls/UIControl_TireAndBrake.h"
#include "controls/UIControl_Tires.h"
#include "pages/DashboardPainters.h"
#include "platform/Display.h"
#include "platform/Transitions.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace {

const QColor kGreen = plat::rgba(0.25, 1, 0.25);
const QColor kYellow = plat::rgba(0.98, 0.98, 0.2);
const QColor kLightGrey = plat::grey(0.8);
const QColor kDarkGrey = plat::grey(0.3);

const char* boolText(bool b) { return b ? "true" : "false"; }

} // namespace

// The page draws through the shell but keeps its own source for the time of day, localTime_, a
// callable that returns the system's current time when asked.
racePage::racePage(Shell& shell)
    : DashboardFrame(shell, Params{QString::fromLatin1(SCENE_NAME), QStringLiteral("[RACEPAGE]"), PAGE_CAR,
                                   QString::fromLatin1(LAYOUT_KEY), false, plat::grey(0.89)}),
      localTime_([] { return QTime::currentTime(); })
{
    // The shell's transitions are used when it has them. Otherwise the page makes its own from the
    // shell's clock and timers, so those two must be set in that case. transitions_ only points at
    // the one in use, and ownTransitions_ owns the fallback.
    transitions_ = shell.transitions;
    if (!transitions_) {
        ownTransitions_ = std::make_unique<plat::Transitions>(*shell.clock, *shell.timers);
        transitions_ = ownTransitions_.get();
    }
}

// The shell's transitions can go on running without this page, so its flag and clock fades have to
// be cancelled before its members go.
racePage::~racePage() { stopFades(); }

// Registers an element under its name and hands it back with its own type, so that creation and
// registration fit in one expression. Names must be unique on the page, because later updates find
// elements by name. Nothing is owned here: the elements belong to the layer they were created on.
template <class T> T* racePage::add(const QString& name, T* object)
{
    object->setObjectName(name);
    ui_.insert(name, object);
    return object;
}

plat::Text* racePage::text(const QString& name, const QString& initial, const QString& font, double size,
                           Qt::Alignment align, QPointF at, const QColor& colour)
{
    plat::Text* t = addText(initial, font, size, align);
    t->setPos(at);
    t->setFillColor(colour);
    return add(name, t);
}

plat::Image* racePage::image(const QString& name, const QString& file, double w, double h, QPointF at)
{
    auto* img = new plat::Image(*shell().assets, file, w, h, layer());
    img->setPos(at);
    return add(name, img);
}

// A missing element gives a marker with its name instead of an empty string, so it can't be
// mistaken for a text that is merely blank.
QString racePage::textOf(const QString& name) const
{
    const auto* t = elementAs<plat::Text>(name);
    return t ? t->text() : QStringLiteral("<no text %1>").arg(name);
}

// Drawing order: background, then the panels, the texts, the controls.
void racePage::build()
{
    Shell& s = shell();
    fontText_ = s.FONT_TEXT;
    fontNumeric_ = s.FONT_NUMERIC;
    fontLapTimes_ = s.FONT_LAPTIMES;
    fontGear_ = s.FONT_GEAR;
    // Positions count from the centre of the stage, with y growing downwards: H is the right edge,
    // -H the left, -V the top and V the bottom. Anything written as an offset from these follows
    // its edge on wider or taller stages.
    const double H = s.HALF_WIDTH, V = s.HALF_HEIGHT;

    // Background: the long carbon panel behind the right column, three strips across.
    image(QStringLiteral("dashCarbon"), QStringLiteral("dash_carbon_long.png"), 300, 800, {H - 150, 0})->setRotation(180);
    for (int i = 0; i < 3; ++i) {
        // The strips lie at y = -220, 0 and 220. Scaling turns 12 by 256 into 6 by 1024, and the
        // quarter turn lays that length across the stage.
        plat::Image* strip = image(QStringLiteral("carbonBar%1").arg(i + 1), QStringLiteral("dash_carbonbar.png"), 12,
                                   256, {0, -220.0 + 220 * i});
        strip->setScale(0.5, 4);
        strip->setRotation(90);
    }
    // 1.7 times 256 is about 435, so this divider runs almost the full 440 of the card behind the
    // corner panels. It is in legacyOnly_ because the other layouts put diagrams in this space.
    plat::Image* vertical = image(QStringLiteral("carbonBarV"), QStringLiteral("dash_carbonbar.png"), 12, 256, {11, 0});
    vertical->setScale(0.5, 1.7);
    legacyOnly_.push_back(vertical);

    // Corner panels of the legacy layout, on a faint card between two lines.
    auto* card = add(QStringLiteral("cornerCard"), new plat::Rect(240, 440, layer()));
    // Centred on x = 12, the card reaches from -108 to 132 and from -220 to 220, so its top and
    // bottom meet the outer carbon strips.
    card->setPos(12, 0);
    card->setFillColor(plat::grey(1, 0.12));
    card->setStrokeColor(kDarkGrey);
    card->setStrokeWidth(2);
    legacyOnly_.push_back(card);
    for (double y : {-124.0, 96.0}) {
        auto* line = add(y < 0 ? QStringLiteral("cornerLineTop") : QStringLiteral("cornerLineBottom"),
                         new plat::Line(QPointF(12 - 120, y), QPointF(12 + 120, y), layer()));
        line->setStrokeColor(kDarkGrey);
        line->setStrokeWidth(2);
        legacyOnly_.push_back(line);
    }
    // This order fixes the index in corners_: 0 is FL, 1 FR, 2 RL and 3 RR. cornerAt must list its
    // positions in the same order.
    const char* const cornerNames[] = {"FL", "FR", "RL", "RR"};
    const QPointF cornerAt[] = {{-160, -87}, {182, -87}, {-160, 132}, {182, 132}};
    for (int i = 0; i < 4; ++i) {
        auto* panel = new UIControl_TireAndBrake(s, layer(), QString::fromLatin1(cornerNames[i]));
        panel->setPos(cornerAt[i]);
        add(QStringLiteral("corner%1").arg(QLatin1String(cornerNames[i])), panel);
        corners_[size_t(i)] = panel;
        legacyOnly_.push_back(panel);
    }

    // Diagrams of the two other layouts.
    tires_ = add(QStringLiteral("tyreDiagram"), new UIControl_Tires(s, layer(), false, 90, 110));
    // Like the other two diagrams, this one gets no position here; applyLayout() places it and
    // decides whether it shows.
    brakes_ = add(QStringLiteral("brakeDiagram"), new UIControl_Brakes(s, layer(), 210, 110));
    suspension_ = add(QStringLiteral("suspensionDiagram"), new UIControl_Suspension(s, layer(), 210, 110));

    // Top: shift lights, engine speed, flag and clock in one place.
    using C = ShiftStrip::Colour;
    makeShiftStrip({C::Green, C::Yellow, C::Yellow, C::Red, C::Yellow, C::Yellow, C::Green}, 10, -V + 40);
    plat::Text* rpm = text(QStringLiteral("rpm"), QString(), fontNumeric_, 40, Qt::AlignHCenter, {11, -V + 96}, kYellow);
    // On a stage shorter than 700 units it would sit on the lap list and the gaps.
    rpmShown_ = V >= 350;
    // The limit is a half height of 350: a stage 720 high has V = 360 and shows the engine speed,
    // one 640 high has V = 320 and doesn't. rpmShown_ keeps the decision for the page.
    rpm->setVisible(rpmShown_);

    clock_ = text(QStringLiteral("clock"), QString(), fontNumeric_, 32, Qt::AlignHCenter, {-H + 102, -V + 40}, kLightGrey);
    clock_->setWidth(256);
    clock_->setAlign(plat::Align::Center);
    // Hidden until applyOptions() has read the ShowClock option.
    clock_->setVisible(false);
    flag_ = add(QStringLiteral("flag"), new plat::Sprite(*s.assets, plat::ImageSheet{QStringLiteral("flags.png"), 128, 128, 8},
                                                        128, 128, layer()));
    flag_->setPos(-H + 99, -V + 55);
    // The flag covers almost the same spot as the clock, so it starts hidden and leaves the place
    // to it.
    flag_->setVisible(false);

    buildFuelPanel();

    // Race board with lap and position, the lap list on it and below it.
    const QPointF board(H - 100, -V + 104);
    image(QStringLiteral("raceBoard"), QStringLiteral("raceboard.png"), 208, 208, board);
    text(QStringLiteral("lap"), QString(), fontNumeric_, 24, Qt::AlignHCenter, board + QPointF(-14, -88), kYellow);
    text(QStringLiteral("position"), QString(), fontNumeric_, 24, Qt::AlignHCenter, board + QPointF(80, -88), kYellow);
    scroller_ = add(QStringLiteral("lapScroller"),
                    new UIControl_LapTimeScroller(s, layer(), H - 92, -V + 56, 180, 220 - s.STAGE_TOP));

    // Gap block: both gaps end 22 in from the right edge; the ahead gap on the board.
    const double gapRight = H - 22;
    // Above a half height of 320 the board moves up with the top edge, and the ahead gap must
    // follow it. With V = 320 the board's centre is at -216 and the gap at -135; with V = 360 they
    // are at -256 and -175, still 81 apart. On shorter stages the raise stays 0, so the ahead gap
    // doesn't slide down onto the behind gap at -95.
    boardRaise_ = std::max(0.0, V - 320);
    const double aheadY = -135 - boardRaise_;
    gapTexts_.aheadGap = text(QStringLiteral("deltaAhead"), QStringLiteral("-00.000"), fontLapTimes_, 40, Qt::AlignRight,
                              {gapRight, aheadY}, kGreen);
    gapTexts_.aheadName = text(QStringLiteral("nameAhead"), QString(), fontText_, 24, Qt::AlignRight,
                               {gapRight, aheadY - 34}, kGreen);
    gapTexts_.behindGap = text(QStringLiteral("deltaBehind"), QStringLiteral("+00.000"), fontLapTimes_, 40,
                               Qt::AlignRight, {gapRight, -95}, kYellow);
    gapTexts_.behindName = text(QStringLiteral("nameBehind"), QString(), fontText_, 24, Qt::AlignRight,
                                {gapRight, -95 + 34}, kYellow);
    // A fixed width with right alignment keeps the last digit at gapRight while the number of
    // digits changes.
    for (plat::Text* gap : {gapTexts_.aheadGap, gapTexts_.behindGap}) {
        gap->setWidth(300);
        gap->setAlign(plat::Align::Right);
    }
    // All four texts must exist by now, since the block works on them from here on. It starts
    // hidden, so the placeholder gaps don't show as if they were real.
    setGapBlock(gapTexts_, kNameWidth, QStringLiteral("--:--.---"));
    gapBlock()->setShown(false);

    // Gear, and the speed under it split at its centre line.
    const QPointF gear(H - 92, 20);
    text(QStringLiteral("gear"), QStringLiteral("N"), fontGear_, 146, Qt::AlignHCenter, gear, kGreen);
    // The number ends 4 left of the gear's centre line and the unit starts 4 right of it. Going
    // from 99 to 100 therefore widens the number to the left, and the unit stays where it is.
    text(QStringLiteral("speed"), QStringLiteral("0"), fontNumeric_, 40, Qt::AlignRight, gear + QPointF(-4, 90), kYellow);
    speedUnit_ = text(QStringLiteral("speedUnit"), QStringLiteral("km/h"), fontText_, 40, Qt::AlignLeft,
                      gear + QPointF(4, 90), kYellow);

    // Temperatures, lower right.
    const double tempY = V - 160;
    text(QStringLiteral("tempAmb"), QStringLiteral("--"), fontNumeric_, 24, Qt::AlignHCenter, {H - 133, tempY}, kYellow);
    text(QStringLiteral("tempTrk"), QStringLiteral("--"), fontNumeric_, 24, Qt::AlignHCenter, {H - 45, tempY}, kYellow);
    // The unit in this label and the next is only the one in force now; applyOptions() writes both
    // again when the options are applied.
    ambientLabel_ = text(QStringLiteral("ambientLabel"), QStringLiteral("Ambient ") + tempSymbol(), fontText_, 12,
                         Qt::AlignHCenter, {H - 133, tempY + 26}, Qt::white);
    trackLabel_ = text(QStringLiteral("trackLabel"), QStringLiteral("Track ") + tempSymbol(), fontText_, 12,
                       Qt::AlignHCenter, {H - 45, tempY + 26}, Qt::white);

    // Pedals: clutch, brake, throttle from the left, growing up from a common base.
    const QPointF panel(H - 95, V - 70);
    image(QStringLiteral("tbc"), QStringLiteral("tbc.png"), 151, 102, panel)->setYScale(0.8);
    // The rows run from left to right on screen, but slot gives the index in pedalBars_ and
    // pedalTexts_, which runs the other way: throttle 0, brake 1, clutch 2. Reordering the rows is
    // harmless as long as each keeps its slot.
    const struct {
        const char* bar;
        const char* value;
        QColor tint;
        double dx;
        int slot;
    } pedals[] = {{"clutchBar", "clutch", plat::rgba(0, 0, 1), -50, 2},
                  {"brakeBar", "brake", plat::rgba(1, 0, 0), 0, 1},
                  {"throttleBar", "throttle", plat::rgba(0, 1, 0), 50, 0}};
    for (const auto& p : pedals) {
        plat::Image* bar = image(QString::fromLatin1(p.bar), QStringLiteral("whiteline.png"), 32, 1,
                                 panel + QPointF(p.dx, 40));
        // The anchor is the middle of the bottom edge, so a change of height leaves the foot on
        // the base line and moves only the top. As the image is 1 unit high, its vertical scale is
        // also its height in units.
        bar->setAnchor(0.5, 1);
        bar->setFillColor(p.tint);
        pedalBars_[size_t(p.slot)] = bar;
        pedalTexts_[size_t(p.slot)] = text(QString::fromLatin1(p.value), QStringLiteral("0"), fontNumeric_, 16,
                                           Qt::AlignHCenter, panel + QPointF(p.dx, 40 + 15), kGreen);
    }

    // Damage: aero, and the engine with oil and water beside it.
    const QPointF aero(-170, V - 44);
    image(QStringLiteral("aeroIcon"), QStringLiteral("aero_icon.png"), 128, 128, aero);
    aeroBar_ = add(QStringLiteral("aeroBar"), new UIControl_Bar(s, layer(), aero.x() + 88, aero.y() - 4, 12, 32));
    const QPointF engine(16, V - 48);
    image(QStringLiteral("engineIcon"), QStringLiteral("engine_icon.png"), 128, 128, engine);
    engineBar_ = add(QStringLiteral("engineBar"), new UIControl_Bar(s, layer(), engine.x() + 80, engine.y(), 12, 32));
    for (UIControl_Bar* bar : {aeroBar_, engineBar_})
        bar->hideText(true);
    text(QStringLiteral("oilLabel"), QStringLiteral("Oil"), fontText_, 20, Qt::AlignHCenter, engine + QPointF(140, 16),
         Qt::white);
    plat::Text* water = text(QStringLiteral("waterLabel"), QStringLiteral("Water"), fontText_, 20, Qt::AlignHCenter,
                             engine + QPointF(210, 16), Qt::white);
    // The label may take 80 units at most, as the oil label's centre is only 70 to its left. A
    // text 100 wide is scaled by 0.8 to 80; a shorter one keeps its shape.
    if (water->textWidth() > 80)
        water->setXScale(80 / water->textWidth());
    text(QStringLiteral("oilTemp"), QStringLiteral("--"), fontNumeric_, 20, Qt::AlignHCenter, engine + QPointF(144, -16),
         kYellow);
    text(QStringLiteral("waterTemp"), QStringLiteral("--"), fontNumeric_, 20, Qt::AlignHCenter,
         engine + QPointF(214, -16), kYellow);
}

void racePage::buildFuelPanel()
{
    using namespace fuelPanel;
    // The captions are part of the image, so each value is placed relative to the image's centre
    // and moves with it when the stage width changes.
    const QPointF c(-shell().HALF_WIDTH + 110, 0);
    image(QStringLiteral("fuelPanel"), QStringLiteral("fuel_stats_text.png"), 256, 512, c);
    // These names are the keys showFuelTexts() looks up, so both tables must change together. The
    // size also picks the colour: the two values at 40 are yellow, those at 24 white.
    const struct {
        const char* name;
        double size, x, y;
    } texts[] = {{"fuelRemaining", 40, kCentreX, kRemainingY}, {"fuelTarget", 24, kCentreX, kTargetY},
                 {"fuelAvg", 24, kLeftX, kUseY},               {"fuelLast", 24, kRightX, kUseY},
                 {"fuelRangeAvg", 24, kLeftX, kRangeY},        {"fuelRangeLast", 24, kRightX, kRangeY},
                 {"fuelLapsLeft", 40, kCentreX, kLapsLeftY}};
    for (const auto& t : texts)
        text(QString::fromLatin1(t.name), FuelStatistics::kNone, fontNumeric_, t.size, Qt::AlignHCenter,
             c + QPointF(t.x, t.y), t.size > 30 ? kYellow : Qt::white);
}

// Copies the texts that fuel_ has already formatted to the panel; nothing is calculated here.
void racePage::showFuelTexts()
{
    const FuelStatistics::Texts& f = fuel_.texts();
    // The pairs point into fuel_'s own texts instead of copying them, so the table is good only
    // within this call.
    const std::pair<const char*, const QString*> texts[] = {
        {"fuelRemaining", &f.remaining}, {"fuelTarget", &f.target},     {"fuelAvg", &f.avgUse},
        {"fuelLast", &f.lastUse},        {"fuelRangeAvg", &f.avgRange}, {"fuelRangeLast", &f.lastRange},
        {"fuelLapsLeft", &f.lapsLeft}};
    // An element that isn't there is skipped, and a text is set only when it differs, which spares
    // needless updates when the values stand still.
    for (const auto& [name, value] : texts)
        if (auto* t = elementAs<plat::Text>(QString::fromLatin1(name)); t && t->text() != *value)
            t->setText(*value);
}

// Passes the current settings on to the widgets. build() must have run before, because the widget
// pointers are used without a check and releaseWidgets() sets them to null.
void racePage::applyOptions()
{
    ConfigManager& config = *shell().CONFIGMGR;
    speedUnit_->setText(QString());
    setSqueezed(speedUnit_, speedUnitText(), kSpeedUnitWidth);
    ambientLabel_->setText(QStringLiteral("Ambient ") + tempSymbol());
    trackLabel_->setText(QStringLiteral("Track ") + tempSymbol());
    // Panels and diagrams all get the settings, whether or not the present layout shows them, so a
    // later change of layout finds them up to date.
    for (UIControl_TireAndBrake* c : corners_) {
        c->setTireTempRange(lowTireTemp(), highTireTemp(), tempSymbol());
        c->setBrakeTempRange(lowBrakeTemp(), highBrakeTemp(), tempSymbol());
        c->setOptions(useDegF(), useBar(), halfTyreWear());
    }
    tires_->setOptions(useDegF(), useBar(), halfTyreWear());
    tires_->setTireTempRange(lowTireTemp(), highTireTemp(), tempSymbol());
    brakes_->setOptions(useDegF(), useBar(), halfTyreWear());
    brakes_->setBrakeTempRange(lowBrakeTemp(), highBrakeTemp(), tempSymbol());
    suspension_->setOptions(useDegF(), useBar(), halfTyreWear());
    clock24_ = config.getToggle(QStringLiteral("24HourClock"));
    showClock_ = config.getToggle(QStringLiteral("ShowClock"));
    clock_->setVisible(showClock_);
    plat::log(QStringLiteral("[RACEPAGE] updateOptions - useMph = ") + QLatin1String(boolText(useMph()))
              + QStringLiteral(", useDegF = ") + QLatin1String(boolText(useDegF())) + QStringLiteral(", useBar = ")
              + QLatin1String(boolText(useBar())) + QStringLiteral(", layout = ")
              + numberText(config.getValue(QString::fromLatin1(LAYOUT_KEY), 0).toDouble())
              + QStringLiteral(", halfTyreWear = ") + QLatin1String(boolText(halfTyreWear())));
}

// Shows either the legacy corner panels or the three diagrams, never both.
void racePage::applyLayout(int layout)
{
    // Any value other than 1 or 2 means the legacy layout, so an unexpected stored value such as 7
    // still gives a complete page.
    bLegacyLayout_ = layout != 1 && layout != 2;
    for (plat::DisplayObject* o : legacyOnly_)
        o->setVisible(bLegacyLayout_);
    for (plat::DisplayObject* o : std::initializer_list<plat::DisplayObject*>{tires_, brakes_, suspension_})
        o->setVisible(!bLegacyLayout_);
    // Each branch sets gaps as well as positions, because the other one may have run before:
    // coming from layout 2, the brakes would otherwise keep 60 by 55 instead of 210 by 110. The
    // legacy layout needs neither, as its diagrams are hidden.
    if (layout == 1) {
        tires_->setPos(10, 6);
        tires_->setGap(90, 110);
        brakes_->setPos(10, 55);
        brakes_->setGap(210, 110);
        suspension_->setPos(10, -56);
        suspension_->setGap(210, 110);
    } else if (layout == 2) {
        // This keeps the column 320 from the right edge: with a half width of 480 x is 160, with
        // 568 it is 248.
        const double x = 160 + (shell().HALF_WIDTH - 480);
        tires_->setPos(-110, 6);
        tires_->setGap(90, 110);
        brakes_->setPos(x, 110);
        brakes_->setGap(60, 55);
        suspension_->setPos(x, -110);
        suspension_->setGap(60, 55);
    }
}

void racePage::onWillHide()
{
    // A flag left over from before would otherwise greet the next show.
    stopFades();
    flag_->setVisible(false);
    // A fade may have been stopped halfway, so full opacity is restored here, or the next flag
    // would start out partly transparent.
    flag_->setAlpha(1);
    flagFadingOut_ = false;
    lastFlag_ = 0;
    // Only the clock's opacity is reset; whether it shows at all remains the choice made in
    // applyOptions().
    clock_->setAlpha(1);
}

// Serves hiding, releasing and destruction alike, so it may run several times in a row. The ids go
// back to 0 so that a later call doesn't cancel a fade that has long ended.
void racePage::stopFades()
{
    if (!transitions_)
        return;
    transitions_->cancel(flagTween_);
    transitions_->cancel(clockTween_);
    flagTween_ = clockTween_ = 0;
}

// Drops the page's pointers to its elements without deleting any of them. The fades come first,
// since they work on the flag and the clock.
void racePage::releaseWidgets()
{
    stopFades();
    // The tyre panels and diagrams go with the layer; nothing of theirs listens app-wide.
    ui_.clear();
    // build() appends to this list, so without clearing it a rebuilt page would have applyLayout()
    // touch elements of the layer before.
    legacyOnly_.clear();
    corners_.fill(nullptr);
    tires_ = nullptr;
    brakes_ = nullptr;
    suspension_ = nullptr;
    scroller_ = nullptr;
    aeroBar_ = engineBar_ = nullptr;
    pedalBars_.fill(nullptr);
    pedalTexts_.fill(nullptr);
    flag_ = nullptr;
    clock_ = nullptr;
    speedUnit_ = ambientLabel_ = trackLabel_ = nullptr;
    gapTexts_ = {};
}
