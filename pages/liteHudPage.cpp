// The lite HUD as a scene: its layers and elements, the three layouts and the options.
#include "pages/liteHudPage.h"

#include "app/ConfigManager.h"
#include "controls/AnalogDial.h"
#include "controls/CarStatusCommon.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_DRSKers.h"
#include "controls/UIControl_Gauge.h"
#include "controls/UIControl_Speedo.h"
#include "controls/UIControl_Tacho.h"
#include "controls/UIControl_Tires.h"
#include "pages/liteHudFuel.h"
#include "platform/Display.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace {

const QString kBoxValueFont = QStringLiteral("fonts/dash2.ttf");
const QString kBoxCaptionFont = QStringLiteral("fonts/Gputeks-Bold.ttf");
constexpr double kBoxValueSize = 80;
constexpr double kBoxCaptionSize = 28;
constexpr double kSpeedoSweep = 228;

// The digital layer's left column ends here; the right one is centred here.
constexpr double kLeftColumnRight = -190;
constexpr double kRightColumnX = 310;
// Texts keep this far from the screen's edges.
constexpr double kEdgeMargin = 8;
// The fuel block moves this far left while the tyre diagram is hidden.
constexpr double kFuelShiftWithoutTyres = 80;

// Falls back for a missing setting, for one stored as text such as "40", and for a number that
// isn't finite, so callers can calculate with the result unchecked.
double number(const QJsonValue& v, double fallback) { return v.isDouble() && std::isfinite(v.toDouble()) ? v.toDouble() : fallback; }

} // namespace

liteHudPage::liteHudPage(Shell& shell)
    : DashboardFrame(shell, Params{QString::fromLatin1(SCENE_NAME), QStringLiteral("[LITEHUD]"), PAGE_LITEHUD,
                                   QString::fromLatin1(LAYOUT_KEY), true})
{
}

// Runs the release while the page's members still exist, because the dials have to be told to go
// before their pointers are dropped.
liteHudPage::~liteHudPage() { releaseWidgets(); }

// Names an object and files it under the same name in uiHUD_, then hands it back so that creating,
// filing and storing fit in one expression. It doesn't attach the object to a group; the
// constructor call or addText has done that already.
template <class T> T* liteHudPage::add(const QString& name, T* object)
{
    object->setObjectName(name);
    uiHUD_.insert(name, object);
    return object;
}

// The same for the analogue layer, with a map of its own, so a name may occur in both layers.
template <class T> T* liteHudPage::add2(const QString& name, T* object)
{
    object->setObjectName(name);
    uiHUD2_.insert(name, object);
    return object;
}

// x is the point the alignment refers to: with Qt::AlignRight the text ends at x and grows to the
// left, which keeps the left column flush at kLeftColumnRight.
plat::Text* liteHudPage::addDigitalText(const QString& name, const QString& text, const QString& font, double size,
                                        const QColor& colour, double x, double y, Qt::Alignment align)
{
    plat::Text* t = addText(text, font, size, align, digital_);
    t->setFillColor(colour);
    t->setPosition(x, y);
    return add(name, t);
}

// Fonts and widths come first because the builders read them, then the three groups, which the
// builders use as parents. buildBase has to run before buildDigital, since the flash created there
// takes the carbon picture and the brightening rectangle.
void liteHudPage::build()
{
    Shell& s = shell();
    fontText_ = s.FONT_TEXT;
    fontNumeric_ = s.FONT_NUMERIC;
    fontLapTimes_ = s.FONT_LAPTIMES;
    fontGear_ = s.FONT_GEAR;
    // Grows by half of what the stage is wider than 960: 274 on a 960 stage, 362 on one of 1136.
    nameWidth_ = 290 + (s.STAGE_WIDTH - 960) * 0.5 - 16;
    // The right column stays centred where it is on wider screens, so it may not grow
    // towards the gear digit: no wider than on a 960-wide stage.
    lapPosWidth_ = std::min(nameWidth_, 290.0 - 16);
    // The room from the screen's left margin to the column's right end; a HALF_WIDTH of 480 gives
    // 480 - 190 - 8 = 282.
    leftColumnWidth_ = s.HALF_WIDTH + kLeftColumnRight - kEdgeMargin;

    base_ = new plat::Group(layer());
    base_->setObjectName(QStringLiteral("base"));
    digital_ = new plat::Group(layer());
    digital_->setObjectName(QStringLiteral("uiHUD"));
    analogue_ = new plat::Group(layer());
    analogue_->setObjectName(QStringLiteral("uiHUD2"));
    buildBase();
    buildDigital();
    buildAnalogue();
    // The digital layer shows until applyLayout picks another.
    analogue_->setVisible(false);
}

void liteHudPage::buildBase()
{
    Shell& s = shell();
    carbon_ = add(QStringLiteral("carbon"), new plat::Image(*s.assets, QStringLiteral("carbonfibre.png"), 960, 640, base_));
    // Each axis is stretched on its own, so the picture fills the stage whatever its proportions
    // are.
    carbon_->setScale(s.STAGE_WIDTH / 960, s.STAGE_HEIGHT / 640);
    brightening_ = add(QStringLiteral("carbonBrightness"), new plat::Rect(s.STAGE_WIDTH, s.STAGE_HEIGHT, base_));
}

void liteHudPage::buildDigital()
{
    Shell& s = shell();
    // Elements placed from V keep their distance to the top or bottom edge on any stage height;
    // those with plain numbers keep theirs to the centre.
    const double V = s.HALF_HEIGHT;
    const QColor green = carstatus::green(), grey = carstatus::lightGrey(), yellow = litehud::BackgroundFlash::textYellow();
    const auto right = Qt::AlignRight;

    gear_ = addDigitalText(QStringLiteral("gear"), QStringLiteral("N"), fontGear_, 512, yellow, 0, 20);
    speed_ = addDigitalText(QStringLiteral("speed"), QStringLiteral("0"), fontNumeric_, 160, green, -320, 140);
    speedUnit_ = addDigitalText(QStringLiteral("speedUnit"), QStringLiteral("km/h"), fontText_, 48, grey, -320, 230);
    lapNum_ = addDigitalText(QStringLiteral("lapNum"), QString(), fontNumeric_, 96, green, kRightColumnX, -135);
    lapText_ = addDigitalText(QStringLiteral("lapText"), QStringLiteral("Lap"), fontText_, 32, grey, kRightColumnX, -65);
    position_ = addDigitalText(QStringLiteral("position"), QString(), fontNumeric_, 96, green, kRightColumnX, 50);
    posText_ = addDigitalText(QStringLiteral("posText"), QStringLiteral("Pos"), fontText_, 32, grey, kRightColumnX, 120);

    // The icon gets no position here: placeFuelBlock sets it once the options are applied, and
    // moves the bar and the text along with it.
    fuelIndicator_ = add(QStringLiteral("fuelIndicator"), new plat::Image(*s.assets, QStringLiteral("fuel.png"), 64, 64, digital_));
    fuelIndicator_->setFillColor(litehud::fuelNormalTint());
    fuelBar_ = add(QStringLiteral("fuelBar"), new UIControl_Bar(s, digital_, 390, V - 110, 32, 90));
    fuelBar_->hideText();
    fuelText_ = addDigitalText(QStringLiteral("fuelText"), QStringLiteral("Fuel"), fontNumeric_, 32, grey, 390, V - 40);

    tires_ = add(QStringLiteral("tires"), new UIControl_Tires(s, digital_, true));
    tires_->setPosition(240, V - 96);
    tires_->setScale(0.5);

    curLap_ = addDigitalText(QStringLiteral("curLap"), QStringLiteral("0.000"), fontLapTimes_, 64, Qt::white,
                             kLeftColumnRight, -80, right);
    curLapDivA_ = add(QStringLiteral("curLapDivA"), new plat::Line(QPointF(-460, -115), QPointF(-180, -115), digital_));
    curLapDivB_ = add(QStringLiteral("curLapDivB"), new plat::Line(QPointF(-460, -45), QPointF(-180, -45), digital_));
    for (plat::Line* l : {curLapDivA_, curLapDivB_}) {
        l->setStrokeWidth(2);
        l->setStrokeColor(plat::rgba(1, 1, 1, 0.8));
    }
    deltaAhead_ = addDigitalText(QStringLiteral("deltaAhead"), QStringLiteral("+0.000"), fontLapTimes_, 60, green,
                                 kLeftColumnRight, -150, right);
    nameAhead_ = addDigitalText(QStringLiteral("nameAhead"), QString(), fontText_, 32, green, kLeftColumnRight, -194, right);
    deltaBehind_ = addDigitalText(QStringLiteral("deltaBehind"), QStringLiteral("+0.000"), fontLapTimes_, 60, yellow,
                                  kLeftColumnRight, -10, right);
    nameBehind_ = addDigitalText(QStringLiteral("nameBehind"), QString(), fontText_, 32, yellow, kLeftColumnRight, 34, right);
    // Shares its spot with deltaBehind_, so the two can't be shown together legibly.
    session_ = addDigitalText(QStringLiteral("session"), QString(), fontText_, 60, yellow, kLeftColumnRight, -10, right);
    setGapBlock({nameAhead_, deltaAhead_, nameBehind_, deltaBehind_}, nameWidth_, QString());

    // The boost bar's (x, y) is its top-left corner.
    kersBar_ = add(QStringLiteral("kersBar"), new UIControl_DRSKers(s, digital_, -95, V - 40 - 20, 190, 40));
    // Hidden at first; placeLamps puts the lamps lower as long as kersVisible_ is false.
    kersBar_->setVisible(false);

    const plat::ImageSheet sheet{QStringLiteral("abs.png"), 64, 32, 8};
    const char* const lampNames[] = {"absGauge", "tcsGauge", "escGauge"};
    // The lamp constants index lampNames, lamps_ and the x table in placeLamps, so they have to
    // stay within 0 to 2. The start frame follows from them too: 1, 3 and 5.
    for (int l : {Abs, Tcs, Esc}) {
        auto* lamp = add(QString::fromLatin1(lampNames[l]), new plat::Sprite(*s.assets, sheet, 64, 32, digital_));
        lamp->setFrame(1 + 2 * l);
        lamp->setAlpha(0.5);
        lamps_[size_t(l)] = lamp;
    }
    placeLamps();

    // One entry for each light, each with its own unlit frame; unlitFrame is asked from 1 up,
    // while the strip's led() counts from 0.
    std::vector<ShiftStrip::Colour> zones;
    for (int i = 1; i <= litehud::kLedCount; ++i)
        zones.push_back(ShiftStrip::Colour(litehud::unlitFrame(i)));
    shiftLights_ = std::make_unique<ShiftStrip>(s, digital_, zones, 0, -V + 64);
    // The strip has created and named its lights itself, so they are only filed in the map, not
    // passed through add().
    for (int i = 0; i < shiftLights_->count(); ++i)
        uiHUD_.insert(shiftLights_->led(i)->objectName(), shiftLights_->led(i));

    // Comes last because it is given pointers to texts made above. They must outlive it, which is
    // why releaseWidgets resets it explicitly.
    flash_ = std::make_unique<litehud::BackgroundFlash>(carbon_, brightening_,
                                                        std::vector<plat::Text*>{gear_, deltaBehind_, nameBehind_});
}

// Builds one value box from a picture, a value and a caption around the centre (x, y). A wide box
// has its value right-aligned so that the digits end at a fixed place; a narrow one has it
// centred. The returned Box carries the width and scale limits, so later values can be fitted by
// the same rule.
liteHudPage::Box liteHudPage::buildBox(const QString& name, const QString& image, double w, double x, double y,
                                       const QString& value, const QString& caption, bool wide)
{
    Shell& s = shell();
    Box b;
    b.image = add2(name, new plat::Image(*s.assets, image, w, 128, analogue_));
    b.image->setPosition(x, y);
    b.value = add2(name + QStringLiteral("Value"),
                   addText(value, kBoxValueFont, kBoxValueSize, wide ? Qt::AlignRight : Qt::AlignHCenter, analogue_));
    b.value->setPosition(wide ? x + 110 : x, y - 14);
    b.value->setFillColor(dialLcdColor());
    // The window reaches 10 units in from the box's edges; a value keeps 4 more from them.
    b.valueWidth = wide ? 110 + w / 2 - 14 : w - 28;
    // The widest scale a value gets; setFitted only goes below it.
    b.ruleScale = wide ? 0.8 : 1;
    setFitted(b.value, value, b.ruleScale, b.valueWidth);
    b.caption = add2(name + QStringLiteral("Text"), addText(caption, kBoxCaptionFont, kBoxCaptionSize, Qt::AlignHCenter, analogue_));
    b.caption->setPosition(x, y + 40);
    b.caption->setFillColor(carstatus::yellow());
    return b;
}

// The dials are placed from the centre and the boxes from the right edge, so a wider stage opens
// the gap between them. Everything is created here once, and applyLayout later shows, hides and
// moves it.
void liteHudPage::buildAnalogue()
{
    Shell& s = shell();
    const double H = s.HALF_WIDTH, V = s.HALF_HEIGHT;
    speedo_ = add2(QStringLiteral("speedo"), new UIControl_Speedo(s, analogue_, -202, 0, kSpeedoSweep));
    // The rev counter beside it covers the speedometer's digits; the needle tells the speed.
    speedo_->dial().speedDigits()->setVisible(false);
    tacho_ = add2(QStringLiteral("tacho"), new UIControl_Tacho(s, analogue_, -10, 0));
    oil_ = add2(QStringLiteral("oil"), new UIControl_Gauge(s, QStringLiteral("oil"), analogue_, -360, -150));
    water_ = add2(QStringLiteral("water"), new UIControl_Gauge(s, QStringLiteral("water"), analogue_, -360, 150));
    // Half of the 256 wide box is 128, so 17 units stay free at the right edge.
    lapBox_ = buildBox(QStringLiteral("lap"), QStringLiteral("digitalboxwide.png"), 256, H - 145, -V + 80,
                       QStringLiteral("200"), QStringLiteral("LAP"), true);
    posBox_ = buildBox(QStringLiteral("pos"), QStringLiteral("digitalbox.png"), 128, H - 120, -80, QStringLiteral("20"),
                       QStringLiteral("POS"), false);
    fuelBox_ = buildBox(QStringLiteral("fuel"), QStringLiteral("digitalbox.png"), 128, H - 120, 80, QStringLiteral("0"),
                        QStringLiteral("FUEL"), false);
    laptimeBox_ = buildBox(QStringLiteral("laptime"), QStringLiteral("digitalboxwide.png"), 256, H - 145, V - 80,
                           QStringLiteral("2:00.000"), QStringLiteral("LAP TIME"), true);
}

// Sets absolute positions instead of adding the shift to the current ones, so repeated calls don't
// push the block further. Without tyres the icon goes from 445 to 365, and the bar and text from
// 390 to 310. Only the icon needs its y here, as the other two got theirs when built.
void liteHudPage::placeFuelBlock()
{
    const double dx = tyresVisible_ ? 0 : -kFuelShiftWithoutTyres;
    fuelIndicator_->setPosition(445 + dx, shell().HALF_HEIGHT - 110);
    fuelBar_->setX(390 + dx);
    fuelText_->setX(390 + dx);
}

void liteHudPage::placeLamps()
{
    // The boost bar's top is at HALF_HEIGHT - 60, so the lamps move up to 85 from the bottom while
    // it shows and drop to 28 without it. Call this again whenever kersVisible_ changes.
    const double y = shell().HALF_HEIGHT - (kersVisible_ ? 85 : 28);
    const double x[] = {-70, 0, 70};
    for (int l : {Abs, Tcs, Esc})
        lamps_[size_t(l)]->setPosition(x[l], y);
}

// The null checks let this run on a page that was never built, and clearing the pointers lets it
// run twice.
void liteHudPage::releaseWidgets()
{
    // The dials listen for the app's resume; nothing of theirs may outlive the page.
    if (tacho_)
        tacho_->destroy();
    if (speedo_)
        speedo_->destroy();
    tacho_ = nullptr;
    speedo_ = nullptr;
    oil_ = water_ = nullptr;
    tires_ = nullptr;
    fuelBar_ = nullptr;
    kersBar_ = nullptr;
    // These two are owned by the page and end here, whereas the plain pointers and the name maps
    // are merely cleared.
    flash_.reset();
    shiftLights_.reset();
    uiHUD_.clear();
    uiHUD2_.clear();
    lamps_ = {};
    lapBox_ = posBox_ = fuelBox_ = laptimeBox_ = Box{};
    carbon_ = nullptr;
    brightening_ = nullptr;
    gear_ = speed_ = speedUnit_ = lapNum_ = lapText_ = position_ = posText_ = fuelText_ = curLap_ = nullptr;
    deltaAhead_ = nameAhead_ = deltaBehind_ = nameBehind_ = session_ = nullptr;
    fuelIndicator_ = nullptr;
    curLapDivA_ = curLapDivB_ = nullptr;
    base_ = digital_ = analogue_ = nullptr;
}

// Reads the settings afresh and passes them to the widgets, so it can be repeated after a change.
// It uses the widgets without null checks and therefore needs build() to have run.
void liteHudPage::applyOptions()
{
    const ConfigManager& config = *shell().CONFIGMGR;
    speedUnit_->setText(speedUnitText());
    tires_->setOptions(useDegF(), useBar(), halfTyreWear());
    tires_->setTireTempRange(lowTireTemp(), highTireTemp(), tempSymbol());
    shiftLights_->setHidden(hideShiftIndicator());
    // The setting says "hide", hence the negation. The flag must be set before placeFuelBlock,
    // which reads it.
    tyresVisible_ = !config.getToggle(QStringLiteral("HideTyreIndicator"));
    tires_->setVisible(tyresVisible_);
    placeFuelBlock();
    // Percent to a factor: 40 becomes 0.4. The value isn't limited here.
    flash_->setBrightness(number(config.getValue(QStringLiteral("ShiftIndicatorBGBrightness"), 40), 40) * 0.01);
    // Laps-left limits of the kind fuelState takes. The defaults, 5 and 2, let the low state come
    // before the critical one.
    fuelWarnLaps_ = number(config.getValue(QStringLiteral("FuelWarningLapsLeft"), 5), 5);
    fuelCritLaps_ = number(config.getValue(QStringLiteral("FuelCriticalLapsLeft"), 2), 2);
    speedo_->updateOptions();
    tacho_->updateOptions();
    oil_->updateOptions();
    water_->updateOptions();
}

// Layout 1 shows the rev counter with the small gauges and boxes, layout 2 the speedometer beside
// the rev counter. Any other number gives the digital layer, so an unknown value still shows
// something. Leaving early is fine for the analogue parts, as each switch to 1 or 2 sets their
// visibility and places again.
void liteHudPage::applyLayout(int layout)
{
    if (layout != 1 && layout != 2) {
        digital_->setVisible(true);
        analogue_->setVisible(false);
        return;
    }
    digital_->setVisible(false);
    analogue_->setVisible(true);
    const bool dials = layout == 1;
    tacho_->setLayout(dials ? QStringLiteral("GearAndSpeedo") : QStringLiteral("GearOnly"));
    // In layout 2 the dials stand at -202 and 182, evenly around -10, where the rev counter stands
    // alone in layout 1.
    tacho_->setX(dials ? -10 : 182);
    speedo_->setVisible(!dials);
    speedo_->setX(-202);
    oil_->setVisible(dials);
    water_->setVisible(dials);
    // A Box is no group of its own, so its three parts are switched one by one; the casts give the
    // list a single element type.
    for (const Box* b : {&lapBox_, &posBox_, &fuelBox_, &laptimeBox_})
        for (plat::DisplayObject* o : {static_cast<plat::DisplayObject*>(b->image), static_cast<plat::DisplayObject*>(b->value),
                                       static_cast<plat::DisplayObject*>(b->caption)})
            o->setVisible(dials);
}

// Sets the text and squeezes it horizontally when it would be wider than maxWidth; its height
// stays. With scale 0.8 and maxWidth 224, a width of 250 takes 200 and keeps 0.8, while 400 would
// take 320 and gets 0.56.
void liteHudPage::setFitted(plat::Text* t, const QString& text, double scale, double maxWidth)
{
    t->setText(text);
    const double w = t->textWidth();
    // An empty text has no width to divide by, and a limit of 0 or less can't be met; both keep
    // the given scale.
    if (w * scale > maxWidth && w > 0 && maxWidth > 0)
        scale = maxWidth / w;
    // Set on every call, so a short text after a long one gets its full scale back.
    t->setXScale(scale);
}
