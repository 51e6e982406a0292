/*
 * Gives dashboard pages their common frame: life cycle, telemetry intake, layout switching, unit
 * options, gap texts and shift lights. create builds the layer, willShow loads the options,
 * didShow attaches the input hooks and willHide removes them, while destroy also frees the layer.
 * Telemetry events pass through onDataCallback to the page's own processing. Swipes, right clicks
 * and signals all end in setLayout, which stores the number and applies it. The settings are read
 * again whenever the page is shown or an overlay ends.
 */
#include "pages/DashboardFrame.h"

#include "app/ConfigManager.h"
#include "app/config.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "platform/core/Log.h"
#include "telemetry/dataprocessor.h"

#include <QJsonValue>
#include <cmath>
#include <stdexcept>

// ---- touch machine ----

SwipeTracker::Result SwipeTracker::handle(const plat::TouchEvent& e)
{
    // The consumed flag becomes the return value of runtimeTouchHandler. It is false in just two
    // cases: an event of a touch that isn't being tracked and hasn't just begun, and the end of a
    // plain tap.
    const QString& phase = e.phase;
    // A second finger makes the page forget the first touch.
    if (tracked_ && e.id != *tracked_) {
        // The second finger isn't tracked either, since this returns before the "began" branch.
        // The remaining events of both fingers then count as untracked, so a two-finger gesture
        // does not change the layout.
        tracked_.reset();
        return {true, Action::None};
    }
    if (!tracked_ && phase != QLatin1String("began"))
        return {false, Action::None};
    if (phase == QLatin1String("began")) {
        tracked_ = e.id;
        state_ = STATE_CLICKBEGIN;
        return {true, Action::None};
    }
    if (phase == QLatin1String("moved")) {
        // Measured from where the touch started, not from the previous move. A move of -80 across
        // and 30 down is about 85 long and mostly horizontal, so it becomes a left swipe if 85
        // reaches kSwipeDistance. A mostly vertical move leaves the state at STATE_CLICKBEGIN.
        const double dx = e.x - e.xStart, dy = e.y - e.yStart;
        // The direction is fixed by the first move that qualifies.
        if (state_ == STATE_CLICKBEGIN && std::sqrt(dx * dx + dy * dy) >= kSwipeDistance
            && std::abs(dx) > std::abs(dy))
            state_ = dx < 0 ? STATE_SWIPING_LEFT : STATE_SWIPING_RIGHT;
        return {true, Action::None};
    }
    if (phase == QLatin1String("ended")) {
        tracked_.reset();
        // The swipe states are left as they are here, because the next "began" sets state_ again.
        switch (state_) {
        case STATE_CLICKBEGIN: return {false, Action::None}; // a tap: the shell moves on
        case STATE_SWIPING_LEFT: return {true, Action::NextLayout};
        case STATE_SWIPING_RIGHT: return {true, Action::PrevLayout};
        default: state_ = STATE_IDLE; return {true, Action::None};
        }
    }
    if (phase == QLatin1String("cancelled")) {
        // A touch the system takes away (a call, a notification) is forgotten, so the next
        // touch starts clean instead of being eaten as a "second finger".
        tracked_.reset();
        state_ = STATE_IDLE;
    }
    return {true, Action::None};
}

// ---- gap block ----

GapBlock::GapBlock(Texts texts, double nameWidth, QString noGapText)
    : texts_(texts), nameWidth_(nameWidth), noGapText_(std::move(noGapText))
{
}

// Goes from position to car index through raceOrder, and from there to the car's name. Each step
// may fail, and the result is then an empty string, which refresh shows as a blank name.
QString GapBlock::carNameAt(const TelemetryRecord& t, double position)
{
    // Positions and indices come off the wire: only whole numbers in range count.
    if (!std::isfinite(position) || position < 1 || position > RaceOrder::kMaxPosition
        || std::floor(position) != position)
        return {};
    const int p = int(position);
    if (!t.raceOrder.contains(p))
        return {};
    const ParticipantEntry* car = t.cars.find(t.raceOrder.value(p));
    return car ? QString::fromUtf8(car->name) : QString();
}

void GapBlock::setShown(bool shown)
{
    for (plat::Text* text : {texts_.aheadName, texts_.aheadGap, texts_.behindName, texts_.behindGap})
        if (text)
            text->setVisible(shown);
}

void GapBlock::setName(plat::Text* text, const QString& name) const
{
    if (!text || text->text() == name)
        return;
    // Back to full width before measuring, so that the squeeze of a long name doesn't carry over
    // to the next one. A name 250 wide with nameWidth_ 200 gets the scale 0.8.
    text->setXScale(1);
    text->setText(name);
    const double w = text->textWidth();
    if (w > nameWidth_ && w > 0)
        text->setXScale(nameWidth_ / w);
}

void GapBlock::refresh(const TelemetryRecord& t)
{
    const double pos = t.pos;
    // The leader has nobody ahead and the last car nobody behind, so those sides get an empty
    // name. At position 3 of 20 the names come from positions 2 and 4.
    const QString ahead = pos > 1 ? carNameAt(t, pos - 1) : QString();
    const QString behind = pos < t.numPlayers ? carNameAt(t, pos + 1) : QString();
    const auto side = [this](plat::Text* name, plat::Text* gap, const QString& carName, double delta, QChar sign) {
        // A negative gap means that there is none, and a NaN also ends up in the else branch. The
        // name is blanked with it, so an old name never stands beside the no-gap text.
        if (delta >= 0) {
            setName(name, carName);
            if (gap)
                gap->setText(sign + GLOBALFUNC_msToTimeStr(delta));
        } else {
            if (name) {
                name->setXScale(1);
                name->setText(QString());
            }
            if (gap)
                gap->setText(noGapText_);
        }
    };
    side(texts_.aheadName, texts_.aheadGap, ahead, t.deltaAhead, QLatin1Char('-'));
    side(texts_.behindName, texts_.behindGap, behind, t.deltaBehind, QLatin1Char('+'));
}

// ---- shift lights ----

double ShiftStrip::pitchFor(double stageWidth, int count)
{
    // 72 is the spacing on a stage 960 wide, and any extra width is shared out in whole units:
    // 1280 with 9 lights gives 72 + floor(35.6) = 107.
    return 72 + std::floor((stageWidth - 960) / count);
}

ShiftStrip::ShiftStrip(Shell& shell, plat::Group* parent, const std::vector<Colour>& zones, double centreX, double y)
    : zones_(zones)
{
    const plat::ImageSheet sheet{QStringLiteral("shiftlights.png"), 64, 64, 6};
    const int n = int(zones.size());
    const double pitch = pitchFor(shell.STAGE_WIDTH, n);
    for (int i = 0; i < n; ++i) {
        auto* led = new plat::Sprite(*shell.assets, sheet, 64, 64, parent);
        led->setObjectName(QStringLiteral("shiftLight%1").arg(i + 1));
        // Centres the row for odd and even counts alike: five lights at pitch 80 sit at -160, -80,
        // 0, 80 and 160 from centreX.
        led->setPosition(centreX + (i - (n - 1) / 2.0) * pitch, y);
        led->setFrame(int(zones[size_t(i)]));
        leds_.push_back(led);
    }
}

void ShiftStrip::set(int i, std::optional<Colour> litAs)
{
    if (i < 0 || i >= count())
        return;
    // Each colour's lit frame lies 3 after its unlit one. Without a colour the light returns to
    // the unlit frame of its own zone; litAs may differ from that zone's colour.
    leds_[size_t(i)]->setFrame(litAs ? int(*litAs) + 3 : int(zones_[size_t(i)]));
}

void ShiftStrip::setHidden(bool hidden)
{
    hidden_ = hidden;
    for (plat::Sprite* led : leds_)
        led->setVisible(!hidden);
}

// A record without a positive maxRPM leaves the strip inactive even when the option shows it.
bool ShiftStrip::active(const TelemetryRecord& t) const { return !hidden_ && t.maxRPM > 0; }

// ---- the frame ----

namespace {
// Runs while shell_ is being initialised, before the two tickers dereference the clock. Services
// not listed here, such as DATA, input and scenes, are optional and tested where they are used.
Shell& checked(Shell& shell)
{
    if (!shell.assets || !shell.clock || !shell.timers || !shell.CONFIGMGR)
        throw std::logic_error("a dashboard page needs the shell's assets, clock, timers and settings");
    return shell;
}
} // namespace

DashboardFrame::DashboardFrame(Shell& shell, Params params)
    : shell_(checked(shell)), params_(std::move(params)), tyreTick_(*shell.clock, kTickMs), gapTick_(*shell.clock, kGapRefreshMs)
{
    tempSymbol_ = shell.degreeSymbol + QLatin1Char('C');
}

DashboardFrame::~DashboardFrame()
{
    // The scene manager may free a scene without its phases: nothing may call into it later.
    detachShown();
    unregisterData();
}

void DashboardFrame::log(const QString& phase) const { plat::log(params_.logTag + QLatin1Char(':') + phase); }

bool DashboardFrame::disabled() const { return shell_.pageDisabled.value(params_.sceneName, false); }

void DashboardFrame::registerData()
{
    // The flag prevents a second registration. It stays false while there is no DATA, so a later
    // call can still register.
    if (dataRegistered_ || !shell_.DATA)
        return;
    shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
    dataRegistered_ = true;
}

void DashboardFrame::unregisterData()
{
    if (dataRegistered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
    dataRegistered_ = false;
}

void DashboardFrame::create(const plat::SceneParams&)
{
    log(QStringLiteral("create"));
    // The layer must exist before build, because addText and makeShiftStrip put their objects into
    // it. The cog follows after build, so it lies over the page's content.
    layer_ = new plat::Group(view());
    layer_->setObjectName(QStringLiteral("layer"));
    build();
    cog_ = new plat::Image(*shell_.assets, QStringLiteral("cog.png"), 64, 64, layer_);
    cog_->setObjectName(QStringLiteral("config"));
    // The origin is the screen centre, so this is the bottom left corner; a 64-wide icon centred
    // 40 from the edge leaves a margin of 8.
    cog_->setPosition(-shell_.HALF_WIDTH + 40, shell_.HALF_HEIGHT - 40);
    cog_->setFillColor(params_.cogTint);
    // Pages without dataWhileShown listen from here until destroy, even while hidden. The others
    // register in didShow and stop in willHide.
    if (!params_.dataWhileShown)
        registerData();
}

void DashboardFrame::willShow(const plat::SceneParams&)
{
    log(QStringLiteral("willShow"));
    view()->setPosition(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    // Options come before the telemetry request below, so the first record is already shown in the
    // chosen units.
    updateOptions();
    sceneVisible_ = true;
    // The regular callback is only added in didShow, so this asks for the current data to fill the
    // page as it appears.
    if (params_.dataWhileShown && shell_.DATA)
        shell_.DATA->getTelemetryUpdate([this](const DataEvent& e) { onDataCallback(e); });
}

void DashboardFrame::didShow(const plat::SceneParams&)
{
    log(QStringLiteral("didShow"));
    shell_.SetRuntimeTouchCallback([this](const plat::TouchEvent& e) { return runtimeTouchHandler(e); });
    if (shell_.platform == QLatin1String("Win") && shell_.input)
        mouseListener_ = shell_.input->addMouseListener([this](const plat::MouseEvent& e) { onMouseEvent(e); });
    if (shell_.DATA)
        shell_.DATA->addSignalCallback(this, [this](double func) { processSignalFunc(func); });
    if (shell_.input && cog_)
        shell_.input->setTouchListener(cog_, [this](const plat::TouchEvent& e) { return onTouchHandler(e); });
    shownHooks_ = true;
    if (params_.dataWhileShown)
        registerData();
}

// Reached from willHide, destroy and the destructor. shownHooks_ lets only the first call after
// didShow do the work; otherwise a late destroy could clear the shell's single touch callback
// after another page has set its own.
void DashboardFrame::detachShown()
{
    if (!shownHooks_)
        return;
    shownHooks_ = false;
    shell_.SetRuntimeTouchCallback({});
    if (shell_.input) {
        if (cog_)
            shell_.input->setTouchListener(cog_, {});
        if (mouseListener_)
            shell_.input->removeMouseListener(mouseListener_);
    }
    mouseListener_ = 0;
    if (shell_.DATA)
        shell_.DATA->removeSignalCallback(this);
}

void DashboardFrame::willHide()
{
    log(QStringLiteral("willHide"));
    detachShown();
    if (params_.dataWhileShown)
        unregisterData();
    onWillHide();
}

void DashboardFrame::didHide()
{
    sceneVisible_ = false;
    log(QStringLiteral("didHide"));
}

void DashboardFrame::release()
{
    // Whatever points into the layer is dropped before the layer is deleted. Setting layer_ to
    // null also makes onDataCallback ignore later records, and a repeated release finds nothing
    // left to delete.
    releaseWidgets();
    gaps_.reset();
    strip_.reset();
    cog_ = nullptr;
    delete layer_;
    layer_ = nullptr;
}

void DashboardFrame::destroy()
{
    detachShown();
    unregisterData();
    release();
    log(QStringLiteral("destroy"));
}

// The options overlay can change units and indicators while this page stays in place, so they are
// read again when it closes.
void DashboardFrame::overlayEnded(const QVariant&) { updateOptions(); }

void DashboardFrame::onDataCallback(const DataEvent& event)
{
    TelemetryRecord* record = event.record();
    if (!record || !layer_)
        return;
    if (event.type == QLatin1String("DataUpdate"))
        processUpdate(*record);
    else if (event.type == QLatin1String("DataInit"))
        processInit(*record);
}

void DashboardFrame::processSignalFunc(double func)
{
    if (func == 202)
        nextLayout();
    else if (func == 203)
        prevLayout();
}

bool DashboardFrame::runtimeTouchHandler(const plat::TouchEvent& event)
{
    const SwipeTracker::Result r = swipe_.handle(event);
    if (r.action == SwipeTracker::Action::NextLayout)
        nextLayout();
    else if (r.action == SwipeTracker::Action::PrevLayout)
        prevLayout();
    return r.consumed;
}

void DashboardFrame::onMouseEvent(const plat::MouseEvent& event)
{
    // The layout changes when the right button is released, not when it is pressed. Further events
    // with the button still held do nothing, because the flag is already set.
    if (event.secondary && !bRightMouseDown_) {
        bRightMouseDown_ = true;
    } else if (!event.secondary && bRightMouseDown_) {
        bRightMouseDown_ = false;
        nextLayout();
    }
}

bool DashboardFrame::onTouchHandler(const plat::TouchEvent& event)
{
    if (event.phase == QLatin1String("ended")) {
        plat::SceneManager* m = manager() ? manager() : shell_.scenes;
        if (m)
            m->showOverlay(QStringLiteral("optionsPage"), {{QStringLiteral("page"), params_.optionsPage}});
    }
    return true;
}

void DashboardFrame::setLayout(double layout)
{
    // The raw number is kept for stepping, while shownLayout_ is limited to 0, 1 or 2. A stored 5
    // shows layout 0, yet nextLayout goes on to 2 and prevLayout to 0.
    lastLayout_ = layout;
    // The store rewrites its whole file on every call: skip the write when nothing changes.
    const QJsonValue stored = shell_.CONFIGMGR->getValue(params_.layoutKey, QJsonValue());
    // A missing setting comes back as null, so the first call writes the number. NaN and infinity
    // are never written, as JSON has no form for them.
    if (!(stored.isDouble() && stored.toDouble() == layout) && std::isfinite(layout))
        shell_.CONFIGMGR->setValue(params_.layoutKey, layout);
    shownLayout_ = layout == 1 ? 1 : layout == 2 ? 2 : 0;
    if (layer_)
        applyLayout(shownLayout_);
}

// 0, 2, 1, 0 ... A stored number above 2 steps to 2, as 3 would.
void DashboardFrame::nextLayout() { setLayout(lastLayout_ == 1 ? 0 : lastLayout_ == 2 ? 1 : 2); }

// 0, 1, 2, 0 ... Anything from 2 up (or not a layout at all) steps to 0.
void DashboardFrame::prevLayout() { setLayout(lastLayout_ == 0 ? 1 : lastLayout_ == 1 ? 2 : 0); }

void DashboardFrame::updateOptions()
{
    const ConfigManager& config = *shell_.CONFIGMGR;
    useMph_ = config.getToggle(QStringLiteral("useMph"));
    useDegF_ = config.getToggle(QStringLiteral("useDegF"));
    useBar_ = config.getToggle(QStringLiteral("useBar"));
    halfTyreWear_ = config.getToggle(QStringLiteral("halfTyreWear"));
    // The Fahrenheit limits are the Celsius ones converted: 70 * 9 / 5 + 32 = 158, and in the same
    // way 110 becomes 230, 300 becomes 572 and 600 becomes 1112. Change both numbers together.
    lowTireTemp_ = useDegF_ ? 158 : 70;
    highTireTemp_ = useDegF_ ? 230 : 110;
    lowBrakeTemp_ = useDegF_ ? 572 : 300;
    highBrakeTemp_ = useDegF_ ? 1112 : 600;
    tempSymbol_ = shell_.degreeSymbol + QLatin1Char(useDegF_ ? 'F' : 'C');
    hideShiftIndicator_ = config.getToggle(QStringLiteral("HideShiftIndicator"));
    if (strip_)
        strip_->setHidden(hideShiftIndicator_);
    if (layer_)
        applyOptions();
    const QJsonValue stored = config.getValue(params_.layoutKey, 0);
    // Comes last, so applyLayout runs with the new units and limits. A stored value that isn't a
    // number counts as layout 0.
    setLayout(stored.isDouble() ? stored.toDouble() : 0);
}

QString DashboardFrame::gearText(double gear)
{
    if (gear == -1)
        return QStringLiteral("R");
    if (gear == 0)
        return QStringLiteral("N");
    return numberText(gear);
}

QString DashboardFrame::numberText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Up to 14 significant digits without trailing zeros: 3 gives "3", and 0.1 + 0.2 gives "0.3"
    // instead of exposing the rounding error.
    return QString::number(value, 'g', 14);
}

void DashboardFrame::setSqueezed(plat::Text* text, const QString& value, double maxWidth)
{
    // An unchanged text is skipped to save measuring it again, but an empty one always goes
    // through, so its scale returns to 1.
    if (!text || (text->text() == value && !value.isEmpty()))
        return;
    text->setXScale(1);
    text->setText(value);
    const double w = text->textWidth();
    if (w > maxWidth && w > 0)
        text->setXScale(maxWidth / w);
}

bool DashboardFrame::takeRaceState(const TelemetryRecord& t)
{
    // Returns true only when the race or session state has changed. Call it before
    // refreshGapBlock, which relies on the session state remembered here.
    if (t.raceState == lastRaceState_ && t.sessionState == lastSessionState_)
        return false;
    lastRaceState_ = t.raceState;
    lastSessionState_ = t.sessionState;
    if (gaps_)
        gaps_->setShown(lastSessionState_ == SESSION_RACE);
    return true;
}

bool DashboardFrame::refreshGapBlock(const TelemetryRecord& t)
{
    // The order of the tests matters: outside a race the ticker isn't even asked. True means that
    // the refresh was due, even if the page has no gap block.
    if (lastSessionState_ != SESSION_RACE || !gapTick_.tick())
        return false;
    if (gaps_)
        gaps_->refresh(t);
    return true;
}

void DashboardFrame::setGapBlock(GapBlock::Texts texts, double nameWidth, const QString& noGapText)
{
    gaps_ = std::make_unique<GapBlock>(texts, nameWidth, noGapText);
}

ShiftStrip* DashboardFrame::makeShiftStrip(const std::vector<ShiftStrip::Colour>& zones, double centreX, double y)
{
    strip_ = std::make_unique<ShiftStrip>(shell_, layer_, zones, centreX, y);
    // strip_ remains the owner; the returned pointer is good until release or another call of this
    // method.
    return strip_.get();
}

plat::Text* DashboardFrame::addText(const QString& text, const QString& font, double size, Qt::Alignment align,
                                    plat::Group* parent)
{
    TextOptions o;
    // Without a parent the text goes into layer_, so create must have run first.
    o.parent = parent ? parent : layer_;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    o.align = align == Qt::AlignLeft ? QStringLiteral("left")
            : align == Qt::AlignRight ? QStringLiteral("right")
                                      : QStringLiteral("center");
    plat::Text* t = newText(shell_, o);
    // The anchor follows the alignment, so the x set later is the left edge, the centre or the
    // right edge, and a changing text grows away from it. Vertically it is always the centre.
    t->setAnchor(align == Qt::AlignLeft ? 0 : align == Qt::AlignRight ? 1 : 0.5, 0.5);
    return t;
}
