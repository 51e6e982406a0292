/*
 * Draws driver inputs, engine values and per-wheel temperature and grip as traces that advance one
 * unit per accepted sample, with lap marks between them and current values as labels above. A data
 * callback runs from creation to destruction, so traces keep growing while the page is hidden; the
 * labels are written just while it is shown. Once the newest sample passes the right edge, the
 * layer holding traces and marks moves left, and a horizontal drag moves that same layer back
 * through the kept samples. A new race or session discards the traces and marks and starts again
 * at the left edge.
 */
#include "timing/graphPage.h"

#include "app/ConfigManager.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "platform/StripLine.h"
#include "platform/core/Log.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/dataprocessor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Band heights for a stage 640 high. loadUIGraph stacks the bands from the bottom up and scales
// their offsets by the real height over 640.
constexpr double kInputHeight = 150, kEngineHeight = 145, kWheelHeight = 80;
// Full scale fills 95% of a band, which leaves a gap below the next one: throttle 100 rises 0.95 *
// 150 = 142.5 of 150.
constexpr double kFill = 0.95;
constexpr double kTouchThreshold = 10;

struct TraceStyle {
    double r, g, b;
};
// Indexed by Trace, so the order here, in the enum and in the values array of processUpdate must
// change together.
constexpr TraceStyle kTraceColours[graphPage::TraceCount] = {
    {0, 1, 0},          // throttle
    {1, 0, 0},          // brake
    {0.39, 0.39, 0.39}, // gear
    {0.15, 0.45, 0.76}, // engine speed
    {0.46, 0.51, 0.15}, // speed
    {0.45, 0.27, 0.07}, // steering
    {0.46, 0.27, 0.07}, {0.39, 0.39, 0.39}, // front left temperature, grip
    {0.46, 0.27, 0.07}, {0.39, 0.39, 0.39}, // front right
    {0.46, 0.27, 0.07}, {0.39, 0.39, 0.39}, // rear left
    {0.46, 0.27, 0.07}, {0.39, 0.39, 0.39}, // rear right
};

struct LabelStyle {
    // The text at build time; its measured width decides the label's normal horizontal scale.
    const char* first;
    TraceStyle colour;
};
// Indexed by Label, which also sets the slot from left to right.
constexpr LabelStyle kLabels[graphPage::LabelCount] = {
    {"Throttle: 0%", {0, 1, 0}},
    {"Brake: 0%", {1, 0, 0}},
    {"Gear: N", {0.39, 0.39, 0.39}},
    {"Steering: 0", {0.45, 0.27, 0.07}},
    {"Speed: 0", {0.45, 0.51, 0.15}},
    {"RPM: 0", {0.15, 0.45, 0.76}},
};

// Relies on the wheel traces standing last in the enum: a new trace placed after FlTemp would be
// taken for one of them.
bool isWheelTrace(int t) { return t >= graphPage::FlTemp; }
// Wheel rows stack upward from the rear right (row 0) to the front left (row 3).
int wheelRow(int t)
{
    switch (t) {
    case graphPage::FlTemp: case graphPage::FlGrip: return 3;
    case graphPage::FrTemp: case graphPage::FrGrip: return 2;
    case graphPage::RlTemp: case graphPage::RlGrip: return 1;
    default: return 0;
    }
}

// A number as the labels write it: whole values without a fraction, others with up to 14
// significant digits.
QString plainNumber(double v)
{
    // The 1e15 bound keeps the cast to qint64 in range and sends infinities to the other branch.
    // So 87.0 gives "87" and 0.5 gives "0.5".
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 14);
}

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

graphPage::graphPage(Shell& shell) : shell_(shell)
{
    // Both are dereferenced later without a check, assets while building and settings in
    // updateOptions. DATA may be null and is tested at its uses.
    if (!shell.assets || !shell.CONFIGMGR)
        throw std::logic_error("graphPage needs the shell's assets and settings");
}

graphPage::~graphPage()
{
    // The scene manager may free a scene without its destroy phase.
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
}

// A page with no entry in the map counts as enabled.
bool graphPage::disabled() const { return shell_.pageDisabled.value(QString::fromLatin1(SCENE_NAME), false); }

// Height in chart units per unit of value; processUpdate multiplies by it and subtracts the result
// from the anchor, since y grows downward.
double graphPage::ratio(Trace t) const
{
    switch (t) {
    case Throttle: case Brake: return throtBrakeYRatio_;
    case Gear: return gearYRatio_;
    case Rpm: return rpmYRatio_;
    case Speed: return speedYRatio_;
    case Steering: return steeringYRatio_;
    case FlTemp: case FrTemp: case RlTemp: case RrTemp: return wheelTempYRatio_;
    default: return wheelGripYRatio_;
    }
}

// The y at which a value of 0 is drawn. Traces of one band share it, so steering starts from the
// throttle and brake baseline, and speed and gear from the engine speed one.
double graphPage::anchorOf(Trace t) const
{
    if (isWheelTrace(t))
        return wheelRowBaseline(wheelRow(t));
    if (t == Gear || t == Rpm || t == Speed)
        return rpmYOff_;
    return throtBrakeYOff_;
}

void graphPage::create(const plat::SceneParams&)
{
    fontText_ = shell_.FONT_TEXT;
    fontNumeric_ = shell_.FONT_NUMERIC;
    bgLayer_ = new plat::Group(view());
    bgLayer_->setObjectName(QStringLiteral("graphBGLayer"));
    // Traces and lap marks go into this layer, which scrolls; the rules and labels in bgLayer_
    // stay put.
    layer_ = new plat::Group(view());
    layer_->setObjectName(QStringLiteral("graphLayer"));
    loadUIGraph();
    if (shell_.DATA) {
        // The callback captures this, so it has to be removed before the page goes away;
        // registered_ records that this is still owed.
        shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
        registered_ = true;
    }
    plat::log(QStringLiteral("[GRAPH]:create"));
}

void graphPage::willShow(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[GRAPH]:willShow"));
    view()->setPos(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    // Read again at each show, so units changed while the page was hidden take effect on the
    // temperature scale.
    updateOptions();
    sceneVisible_ = true;
}

void graphPage::didShow(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[GRAPH]:didShow"));
    // Forgets a finger left over from an earlier showing; otherwise the first new touch, having
    // another id, would be swallowed as a second finger.
    lastTouchID_.clear();
    shell_.SetRuntimeTouchCallback([this](const plat::TouchEvent& e) { return runtimeTouchHandler(e); });
}

void graphPage::willHide()
{
    plat::log(QStringLiteral("[GRAPH]:willHide"));
    shell_.SetRuntimeTouchCallback({});
}

void graphPage::didHide()
{
    plat::log(QStringLiteral("[GRAPH]:didHide"));
    sceneVisible_ = false;
}

void graphPage::destroy()
{
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
    registered_ = false;
    // The containers hold plain pointers to children of the two layers, so they are emptied before
    // the layers are deleted.
    lapLines_.clear();
    lapNumbers_.clear();
    traces_.fill(nullptr);
    labels_.fill(nullptr);
    delete layer_;
    delete bgLayer_;
    layer_ = bgLayer_ = nullptr;
    plat::log(QStringLiteral("[GRAPH]:destroy"));
}

void graphPage::loadUIGraph()
{
    // Offsets, rules and labels are made once; what follows this block runs again on each
    // resetGraph and expects the old traces to be gone.
    if (!built_) {
        W_ = shell_.STAGE_WIDTH;
        H_ = shell_.STAGE_HEIGHT;
        const double r = H_ / 640;
        throtBrakeYOff_ = H_ / 2 - 4;
        rpmYOff_ = throtBrakeYOff_ - std::floor(kInputHeight * r);
        wheelYOff_ = rpmYOff_ - std::floor(kEngineHeight * r);

        const double rules[] = {-H_ / 2 + 27,        wheelRowBaseline(3), wheelRowBaseline(2), wheelRowBaseline(1),
                                wheelRowBaseline(0), rpmYOff_ + 2,        throtBrakeYOff_ + 2};
        for (double y : rules) {
            auto* rule = new plat::Image(*shell_.assets, QStringLiteral("graphLine.png"), 1920, 8, bgLayer_);
            rule->setPosition(0, y);
        }
        const double slot = W_ / 6;
        for (int i = 0; i < LabelCount; ++i) {
            TextOptions o;
            o.parent = bgLayer_;
            o.text = QString::fromLatin1(kLabels[i].first);
            o.font = fontText_;
            o.fontSize = 20;
            o.align = QStringLiteral("left");
            o.x = -W_ / 2 + 12 + i * slot;
            o.y = -H_ / 2 + 12;
            plat::Text* t = newText(shell_, o);
            t->setAnchor(0, 0.5);
            t->setPosition(o.x, o.y);
            const auto& c = kLabels[i].colour;
            t->setFillColor(c.r, c.g, c.b);
            // 80% of the slot leaves a gap to the next label. With a stage 1200 wide a slot is 200
            // and the text may take 160; one measuring 200 gets the scale 0.8.
            labelSlot_[size_t(i)] = 0.8 * slot;
            const double w = t->textWidth();
            labelScale_[size_t(i)] = w > labelSlot_[size_t(i)] ? labelSlot_[size_t(i)] / w : 1;
            t->setXScale(labelScale_[size_t(i)]);
            labels_[size_t(i)] = t;
        }
        built_ = true;
    }

    gphXOff_ = -W_ / 2;
    // Accepted samples have a lap of at least 1, so -1 makes the first of them draw a lap mark.
    lastGraphLap_ = -1;
    throtBrakeYRatio_ = kFill * kInputHeight / 100;
    // Steering is shifted by 100 before drawing, so its span is 200: centred steering lies 100 *
    // 0.7125 = 71.25 above the baseline, the middle of the filled height.
    steeringYRatio_ = kFill * kInputHeight / 200;
    rpmYRatio_ = kFill * kEngineHeight / 20000;
    speedYRatio_ = kFill * kEngineHeight / (110 * speedRatio_);
    gearYRatio_ = kFill * kEngineHeight / 7;
    // 302 °F equals 150 °C, so a temperature has its full scale at the same point in either unit.
    wheelTempYRatio_ = kFill * kWheelHeight / (useDegF_ ? 302 : 150);
    wheelGripYRatio_ = kFill * kWheelHeight / 100;

    const double x0 = -W_ / 2;
    for (int i = 0; i < TraceCount; ++i) {
        auto* line = new plat::StripLine(kMaxSamples, layer_);
        const auto& c = kTraceColours[i];
        line->setStrokeColor(plat::rgba(c.r, c.g, c.b));
        line->setStrokeWidth(1);
        const double a = isWheelTrace(i) ? wheelYOff_ : anchorOf(Trace(i));
        // Two starting points guarantee that first() and last() have something to return before
        // any sample arrives; the scroll bound and the handling of non-finite values depend on
        // that.
        line->append({x0 - 1, a - 1});
        line->append({x0, a});
        traces_[size_t(i)] = line;
    }

    plat::log(QStringLiteral("[GRAPH PAGE] loadUIGraph - throttle/brake y %1, rpm y %2, wheel y %3, row height %4")
                  .arg(throtBrakeYOff_).arg(rpmYOff_).arg(wheelYOff_).arg(kWheelRowHeight));
    plat::log(QStringLiteral("[GRAPH PAGE] loadUIGraph - ratios throttle/brake %1, steering %2, rpm %3, speed %4, "
                             "gear %5, tyre temp %6, grip %7")
                  .arg(throtBrakeYRatio_).arg(steeringYRatio_).arg(rpmYRatio_).arg(speedYRatio_)
                  .arg(gearYRatio_).arg(wheelTempYRatio_).arg(wheelGripYRatio_));
}

void graphPage::resetGraph()
{
    plat::log(QStringLiteral("resetting graph"));
    for (int i = TraceCount - 1; i >= 0; --i) {
        delete traces_[size_t(i)];
        traces_[size_t(i)] = nullptr;
    }
    // Lines and numbers are pushed in pairs, so the two containers have equal length and one test
    // serves both.
    while (!lapLines_.empty()) {
        delete lapNumbers_.back();
        delete lapLines_.back();
        lapNumbers_.pop_back();
        lapLines_.pop_back();
    }
    gphXOff_ = -W_ / 2;
    // Undoes the scroll, or the new chart would start off to the left of the screen.
    layer_->setX(0);
    loadUIGraph();
}

void graphPage::updateOptions()
{
    const bool mph = shell_.CONFIGMGR->getToggle(QStringLiteral("useMph"));
    speedRatio_ = mph ? 2.25 : 3.6;
    useDegF_ = shell_.CONFIGMGR->getToggle(QStringLiteral("useDegF"));
    wheelTempYRatio_ = kFill * kWheelHeight / (useDegF_ ? 302 : 150);
    plat::log(QStringLiteral("[GraphPage] updateOptions - useKph = %1, useDegF = %2").arg(boolText(!mph), boolText(useDegF_)));
}

void graphPage::onDataCallback(const DataEvent& event)
{
    const TelemetryRecord* t = event.record();
    // Without a layer there are no traces to append to, as after destroy.
    if (!t || !layer_)
        return;
    if (event.type == QLatin1String("DataUpdate"))
        processUpdate(*t);
    else if (event.type == QLatin1String("DataInit"))
        processInit(*t);
}

// Tells whether a sample may be drawn, and as a side effect resets the chart when a race or
// session begins. It must therefore run before processUpdate touches the offset or the traces.
bool graphPage::validState(const TelemetryRecord& t)
{
    // Leaves the remembered states alone, so a session that began while the page was disabled is
    // still noticed at the first sample after it is enabled.
    if (disabled())
        return false;
    if (t.raceState != lastRaceState_ || t.sessionState != lastSessionState_) {
        const bool raceBegan = lastRaceState_ == RACESTATE_INVALID && t.raceState > RACESTATE_INVALID;
        // A change to SESSION_INVALID does not reset, so the finished chart stays on screen until
        // the next session starts.
        const bool newSession = t.sessionState != lastSessionState_ && t.sessionState != SESSION_INVALID;
        if (raceBegan || newSession) {
            plat::log(QStringLiteral("[GRAPH PAGE] validState - resetting page data for new session"));
            resetGraph();
        }
        lastRaceState_ = t.raceState;
        lastSessionState_ = t.sessionState;
    }
    return (t.raceState == RACESTATE_NOT_STARTED || t.raceState == RACESTATE_RACING) &&
           t.sessionState != SESSION_INVALID && t.lap >= 1;
}

void graphPage::processUpdate(const TelemetryRecord& t)
{
    if (!validState(t))
        return;
    gphXOff_ += 1;
    // Keeps the newest sample at the right edge. With W_ = 1200, sample 1200 lands on x = 600 and
    // sample 1201 on 601, which moves the layer to -1. The step is relative, so a chart dragged
    // back keeps its distance from the newest sample.
    if (gphXOff_ > W_ / 2)
        layer_->setX(layer_->x() - 1);
    if (t.lap != lastGraphLap_) {
        addLapMark(t.lap);
        lastGraphLap_ = t.lap;
        plat::log(QStringLiteral("drawing lap ") + plainNumber(t.lap) + QStringLiteral(" line on graph"));
    }
    if (sceneVisible_)
        writeLabels(t);

    // In Trace order. Steering gets 100 added here for drawing; its label shows the value as
    // received.
    const double values[TraceCount] = {t.throttle, t.brake,  t.gear,   t.rpm,    t.speed,  t.steering + 100,
                                       t.flTemp,   t.flGrip, t.frTemp, t.frGrip, t.rlTemp, t.rlGrip,
                                       t.rrTemp,   t.rrGrip};
    // A garbled value never reaches a path: a non-finite one repeats the trace's last height,
    // and no point lies further than two screen heights off the chart.
    const double limit = 2 * H_;
    for (int i = 0; i < TraceCount; ++i) {
        plat::StripLine* line = traces_[size_t(i)];
        const double v = values[i];
        double y = std::isfinite(v) ? anchorOf(Trace(i)) - v * ratio(Trace(i)) : line->last().y();
        y = std::clamp(y, -limit, limit);
        line->append({gphXOff_, y});
    }
    dropOldLapMarks();
}

void graphPage::addLapMark(double lap)
{
    // The mark uses the x of the sample about to be appended and sits in the scrolling layer, so
    // it stays aligned with the traces.
    auto* line = new plat::Line(QPointF(gphXOff_, -H_ / 2 + 28), QPointF(gphXOff_, H_ / 2), layer_);
    line->setStrokeColor(1, 1, 1, 0.2);
    line->setStrokeWidth(1);
    TextOptions o;
    o.parent = layer_;
    o.text = QStringLiteral("Lap ") + plainNumber(lap);
    o.font = fontNumeric_;
    o.fontSize = 20;
    o.align = QStringLiteral("left");
    o.x = gphXOff_ + 8;
    o.y = 40;
    plat::Text* label = newText(shell_, o);
    label->setAnchor(0, 0.5);
    label->setPosition(o.x, o.y);
    label->setFillColor(1, 1, 1, 0.39);
    lapLines_.push_back(line);
    lapNumbers_.push_back(label);
}

// Lap marks go with the oldest samples, and never pile up beyond their own bound.
void graphPage::dropOldLapMarks()
{
    // Each sample adds one point at the same x to all traces, so the throttle trace can speak for
    // the others.
    const double oldest = traces_[Throttle]->first().x();
    while (!lapLines_.empty() &&
           (lapLines_.front()->points().front().x() < oldest || int(lapLines_.size()) > kMaxLapMarks)) {
        delete lapNumbers_.front();
        delete lapLines_.front();
        lapNumbers_.pop_front();
        lapLines_.pop_front();
    }
}

void graphPage::setLabel(Label l, const QString& text)
{
    plat::Text* t = labels_[size_t(l)];
    // Skips the measuring and scaling below when nothing changed, the usual case at telemetry
    // rate.
    if (t->text() == text)
        return;
    t->setText(text);
    // A text longer than its slot (a companion sends fractions with many digits) is narrowed
    // so it never runs into the next label, and gets the squeeze of the build back when it
    // is short again.
    const double w = t->textWidth();
    const double slot = labelSlot_[size_t(l)];
    // With a slot of 160 and a build scale of 0.8, a text 250 wide would take 200 and gets 160 /
    // 250 = 0.64; one 190 wide takes 152 and keeps 0.8.
    t->setXScale(w * labelScale_[size_t(l)] > slot ? slot / w : labelScale_[size_t(l)]);
}

void graphPage::writeLabels(const TelemetryRecord& t)
{
    // A non-finite value leaves its label as it was.
    const auto write = [this](Label l, const QString& prefix, double v, const QString& suffix = {}) {
        if (std::isfinite(v))
            setLabel(l, prefix + plainNumber(v) + suffix);
    };
    write(ThrottleText, QStringLiteral("Throttle: "), t.throttle, QStringLiteral("%"));
    write(BrakeText, QStringLiteral("Brake: "), t.brake, QStringLiteral("%"));
    // A NaN gear fails both comparisons and reaches write, which drops it.
    if (t.gear == 0)
        setLabel(GearText, QStringLiteral("Gear: N"));
    else if (t.gear == -1)
        setLabel(GearText, QStringLiteral("Gear: R"));
    else
        write(GearText, QStringLiteral("Gear: "), t.gear);
    write(SteeringText, QStringLiteral("Steering: "), t.steering);
    write(SpeedText, QStringLiteral("Speed: "), t.speed);
    write(RpmText, QStringLiteral("RPM: "), t.rpm);
}

double graphPage::upperScrollBound() const
{
    // 0 puts the chart's start at the left edge; once the oldest samples are gone, the oldest
    // one kept stands there instead.
    return std::min(0.0, -W_ / 2 - traces_[Throttle]->first().x());
}

// Follows one finger at a time and returns whether the page used the event. The layer moves once
// the finger has travelled kTouchThreshold.
bool graphPage::runtimeTouchHandler(const plat::TouchEvent& e)
{
    const QString id = QString::number(e.id);
    // A second finger ends the gesture: its event is consumed, and later moves of the first finger
    // are ignored until a new touch begins.
    if (!lastTouchID_.isEmpty() && id != lastTouchID_) {
        lastTouchID_.clear();
        return true;
    }
    if (lastTouchID_.isEmpty() && e.phase != QLatin1String("began"))
        return false;
    if (e.phase == QLatin1String("began")) {
        lastTouchID_ = id;
        touchState_ = STATE_CLICKBEGIN;
        lastTouchX_ = e.x;
        return true;
    }
    if (e.phase == QLatin1String("moved")) {
        // The distance counts in both directions, so 6 across and 8 down reaches 10. lastTouchX_
        // still holds the starting x at this point, so the first scrolling step includes the
        // distance already travelled.
        if (touchState_ == STATE_CLICKBEGIN &&
            std::hypot(e.x - e.xStart, e.y - e.yStart) >= kTouchThreshold) {
            touchState_ = STATE_SCROLLGRAPH;
            // The layer position that shows the newest sample at the right edge, taken once per
            // drag: at offset 900 and width 1200 it is 600 - 900 = -300. A chart not yet full
            // cannot move left.
            xScrollMin_ = gphXOff_ > W_ / 2 ? W_ / 2 - gphXOff_ : 0;
        }
        if (touchState_ == STATE_SCROLLGRAPH && layer_) {
            const double upper = upperScrollBound();
            const double x = layer_->x() + (e.x - lastTouchX_);
            lastTouchX_ = e.x;
            // std::clamp needs its low bound no higher than its high one. The upper bound falls as
            // old samples drop out during a drag and could pass the stored minimum, hence the
            // inner min.
            layer_->setX(std::clamp(x, std::min(xScrollMin_, upper), upper));
        }
        return true;
    }
    if (e.phase == QLatin1String("ended")) {
        lastTouchID_.clear();
        // A tap that never became a drag is reported as unused.
        return touchState_ != STATE_CLICKBEGIN;
    }
    return true;
}
