// The map page as a scene: its layers, the two icons, the views, the hand zoom by pinch and
// slider, and the Windows zoom slider's slides.
#include "timing/mapPage.h"

#include "app/ConfigManager.h"
#include "controls/Font.h"
#include "controls/UIControl_Slider.h"
#include "platform/core/Log.h"
#include "telemetry/DataEvent.h"
#include "telemetry/dataprocessor.h"

#include <QPainter>
#include <cmath>
#include <stdexcept>

namespace {

const QString kAutoTrack = QStringLiteral("useAutoTrack");
const QString kAutoOrientation = QStringLiteral("useAutoOrientation");
const QString kPinchZoomScale = QStringLiteral("PinchZoomScale");
// Holds the opposite of dynamicScaling_: true means the zoom was set by hand.
const QString kManualTracking = QStringLiteral("manualMapTracking");

// Markers wait here until their car is drawn.
constexpr double kOffScreen = -100000;

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

// w and h are the size drawn, independent of the image's pixels; paint stretches the picture to
// fit.
TrackImage::TrackImage(QImage image, qreal w, qreal h, QGraphicsItem* parent)
    : plat::DisplayObject(parent), image_(std::move(image)), w_(w), h_(h)
{
}

// Follows the anchor, so paint and the scene's idea of the covered area agree.
QRectF TrackImage::boundingRect() const { return QRectF(anchorOffset(), QSizeF(w_, h_)); }

void TrackImage::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(boundingRect(), image_);
}

// These four are dereferenced later without a check, so a shell lacking one is refused here. DATA,
// input, scenes and transitions may be missing.
mapPage::mapPage(Shell& shell) : shell_(shell)
{
    if (!shell.assets || !shell.clock || !shell.timers || !shell.CONFIGMGR)
        throw std::logic_error("mapPage needs the shell's assets, clock, timers and settings");
    // The shell's transitions are shared when present; otherwise the page owns a set, and
    // transitions_ points at whichever applies.
    transitions_ = shell.transitions;
    if (!transitions_) {
        ownTransitions_ = std::make_unique<plat::Transitions>(*shell.clock, *shell.timers);
        transitions_ = ownTransitions_.get();
    }
}

mapPage::~mapPage()
{
    // The scene manager may free a scene without its destroy phase: end what points at us
    // (the settings store may be gone by then, so nothing is saved here).
    cancelTimers(false);
    // The hooks and the telemetry callback capture this, so they must be gone before the object
    // is. After a regular destroy both flags are already false and neither step repeats.
    removeHooks();
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
}

// anchorX sets alignment and anchor together: 0 is left, 1 is right, anything else centre. The
// place numbers pass 1, so a second digit grows to the left, away from the row's background.
plat::Text* mapPage::addText(plat::Group* parent, const QString& text, const QString& font, double size, double x,
                             double y, double anchorX)
{
    TextOptions o;
    o.parent = parent;
    o.text = text;
    o.font = font;
    o.fontSize = size;
    o.x = x;
    o.y = y;
    o.align = anchorX == 0 ? QStringLiteral("left") : anchorX == 1 ? QStringLiteral("right") : QStringLiteral("center");
    plat::Text* t = newText(shell_, o);
    t->setAnchor(anchorX, 0.5);
    t->setPosition(x, y);
    return t;
}

void mapPage::create(const plat::SceneParams&)
{
    fontText_ = shell_.FONT_TEXT;
    fontNumeric_ = shell_.FONT_NUMERIC;
    // Decides more than the slider: the mouse cursor callbacks are installed and removed under the
    // same flag.
    bShowZoomSlider_ = shell_.platform == QLatin1String("Win");
    lastLBVisible_ = lastLBVisible(shell_.STAGE_HEIGHT);
    // Must come before the settings are applied, as the lines below use viewIcon_, slider_ and
    // mapLayer_.
    build();

    const ConfigManager& config = *shell_.CONFIGMGR;
    autoTrack_ = config.getToggle(kAutoTrack);
    autoOrient_ = config.getToggle(kAutoOrientation);
    // The icon's frame stands for the view: 1 the whole map, 2 following the player, 3 following
    // and turning. Orientation wins when both toggles are on, and the stored zoom is used only in
    // the two following views.
    if (autoOrient_ || autoTrack_) {
        viewIcon_->setFrame(autoOrient_ ? 3 : 2);
        pzScale_ = storedZoom(config.getValue(kPinchZoomScale, 1.0), 1);
    } else {
        viewIcon_->setFrame(1);
        pzScale_ = 1;
    }
    // The slider works in percent, the page in factors: a zoom of 1.5 is shown as 150.
    slider_->setValue(pzScale_ * 100);
    enterNoMapState();
    // Even a restored following view begins with the fixed placement; create does not read
    // lastPlayerPoint_.
    applyPlacement(fixedPlacement(cal_.layerScale, layerOffX_));
    if (shell_.DATA) {
        shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
        // Lets destroy and the destructor share the removal without doing it twice.
        registered_ = true;
    }
    plat::log(QStringLiteral("[MAP]:create"));
}

// Back to front: the map (picture, no-map panel, markers), then the leaderboard, icons and lines.
void mapPage::build()
{
    plat::Assets& assets = *shell_.assets;
    // Two nested groups split the work: mapLayer_ takes scale and shift, mapTopLayer_ the
    // rotation. A followed player's point is shifted onto the outer group's origin, so turning
    // that group swings the map round the player.
    mapTopLayer_ = new plat::Group(view());
    mapTopLayer_->setObjectName(QStringLiteral("mapTopLayer"));
    mapLayer_ = new plat::Group(mapTopLayer_);
    mapLayer_->setObjectName(QStringLiteral("mapLayer"));
    noMap_ = new plat::Image(assets, QStringLiteral("no_map.png"), 480, 320, mapLayer_);
    noMap_->setPosition(0, 0);
    // Cars count from 1, the arrays from 0. Car 1 alone gets the green marker, and its label
    // further down the same green.
    for (int i = 1; i <= kCars; ++i) {
        auto* m = new plat::Image(assets, QStringLiteral("car_marker.png"), 24, 24, mapLayer_);
        m->setPosition(kOffScreen, kOffScreen);
        m->setVisible(false);
        m->setFillColor(i == 1 ? plat::rgba(0, 1, 0) : plat::rgba(1, 0.94, 0.2));
        markers_[size_t(i - 1)] = m;
    }

    raceposLayer_ = new plat::Group(view());
    raceposLayer_->setObjectName(QStringLiteral("mapRaceposLayer"));
    const double bottom = shell_.HALF_HEIGHT, right = shell_.HALF_WIDTH;
    cog_ = new plat::Image(assets, QStringLiteral("cog.png"), 64, 64, raceposLayer_);
    cog_->setPosition(left() + 40, bottom - 40);
    // Three frames of 64 by 64, one for each view; onTouchHandler steps through them and reads the
    // current view from the frame.
    viewIcon_ = new plat::Sprite(assets, plat::ImageSheet{QStringLiteral("tracker.png"), 64, 64, 3}, 64, 64, raceposLayer_);
    viewIcon_->setPosition(left() + 112, bottom - 40);
    viewIcon_->setVisible(false);

    // A row: number at the left, the background right of it, its arrow at the background's end.
    for (int r = 1; r <= kCars; ++r) {
        Row& row = rows_[size_t(r - 1)];
        const double y = rowY(r);
        // Drawn 128 wide and 32 * 0.75 = 24 high.
        row.background = new plat::Image(assets, QStringLiteral("raceposlap.png"), 128, 32 * 0.75, raceposLayer_);
        row.background->setAnchor(0, 0.5);
        row.background->setPosition(left() + 34, y);
        row.background->setVisible(false);
        row.number = addText(raceposLayer_, QString::number(r), fontNumeric_, 18, left() + 30, y, 1);
        row.number->setVisible(false);
        row.arrow = new plat::Sprite(assets, plat::ImageSheet{QStringLiteral("posupdown.png"), 20, 20, 2}, 20, 20,
                                     raceposLayer_);
        // 34 + 128 is the background's right end, and the arrow sits 12 units inside it, at left()
        // + 150.
        row.arrow->setPosition(left() + 34 + 128 - 12, y);
        row.arrow->setVisible(false);
    }
    // The labels are held apart from the rows, in an array of their own, though each starts at the
    // height of the row with its number.
    for (int i = 1; i <= kCars; ++i) {
        plat::Text* label = addText(raceposLayer_, QString(), fontText_, 14, left() + 40, rowY(i), 0);
        label->setVisible(false);
        label->setFillColor(i == 1 ? plat::rgba(0, 1, 0) : plat::grey(0.78));
        labels_[size_t(i - 1)] = label;
    }
    sessionText_ = addText(raceposLayer_, QString(), fontNumeric_, 20, left() + 8, top() + 14, 0);
    sessionText_->setVisible(false);
    descText_ = addText(raceposLayer_, QString(), fontText_, 20, right - 10, bottom - 20, 1);

    slider_ = new UIControl_Slider(shell_, raceposLayer_, 16, 156, 15, 400, 5, QStringLiteral("%"));
    slider_->setObjectName(QStringLiteral("zoomSlider"));
    slider_->setOnChangeCallback([this](double v) { onZoomChange(v); });
    // Starts out of view; showZoomSlider brings it in. Assigned above already, slider_ can tell
    // sliderHiddenX its width.
    slider_->setPosition(sliderHiddenX(), sliderShownPos().y());
}

// The slider's track starts 100 units below the top, 40 units left of the right edge.
QPointF mapPage::sliderShownPos() const { return {shell_.HALF_WIDTH - 40, top() + 100 + 156 / 2.0}; }

// One whole slider width past the right edge: 480 + 16 = 496 for a half width of 480. The 16
// stands in while there is no slider.
double mapPage::sliderHiddenX() const { return shell_.HALF_WIDTH + (slider_ ? slider_->width() : 16); }

// A page without an entry counts as enabled.
bool mapPage::disabled() const { return shell_.pageDisabled.value(QString::fromLatin1(SCENE_NAME), false); }

void mapPage::onDataCallback(const DataEvent& event)
{
    const TelemetryRecord* t = event.record();
    // mapLayer_ is null before create and after destroy, so a late event finds nothing to draw on
    // and is dropped.
    if (!t || !mapLayer_ || disabled())
        return;
    if (event.type == QLatin1String("DataUpdate")) {
        // Updates are ignored while the page is hidden, but DataInit below is handled even then.
        // willShow asks for the current telemetry to catch up.
        if (sceneVisible_)
            processUpdate(*t);
    } else if (event.type == QLatin1String("DataInit")) {
        processInit(*t);
    }
}

// Read again at each willShow and after an overlay closes, so changed options take effect without
// rebuilding the page.
void mapPage::updateOptions()
{
    const ConfigManager& c = *shell_.CONFIGMGR;
    // The default is given twice: once for a missing key, once for a stored value that is not a
    // number.
    const auto value = [&c](const char* key, double def) { return c.getValue(QLatin1String(key), def).toDouble(def); };
    MapZoomSettings s;
    s.useMph = c.getToggle(QStringLiteral("useMph"));
    s.minZoom = value("MapMinAutoZoom", 2);
    s.maxZoom = value("MapMaxAutoZoom", 4);
    s.minSpeed = value("MapMinAutoSpeed", 30);
    s.maxSpeed = value("MapMaxAutoSpeed", 80);
    s.minMarker = value("MapMinAutoMarker", 1);
    s.maxMarker = value("MapMaxAutoMarker", 2);
    zoomRules_ = MapAutoZoom::from(s);
    dynamicScaling_ = !c.getToggle(kManualTracking);
    plat::log(dynamicScaling_ ? QStringLiteral("[MAP] Dynamic scaling is ENABLED")
                              : QStringLiteral("[MAP] Dynamic scaling is DISABLED"));
}

void mapPage::willShow(const plat::SceneParams&)
{
    // Puts the view's origin at the middle of the stage, which is what the map's centre-based
    // coordinates and the left() and HALF_WIDTH positions count on.
    view()->setPos(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    // Has to be set before the telemetry request below, because onDataCallback drops a DataUpdate
    // while it is false.
    sceneVisible_ = true;
    updateOptions();
    if (shell_.DATA) {
        // True only around this request, so that processing run inside it can be told apart from a
        // live update.
        repaint_ = true;
        shell_.DATA->getTelemetryUpdate([this](const DataEvent& e) { onDataCallback(e); });
        repaint_ = false;
    }
    // Placed at once, without a slide. Showing it also starts the auto-hide countdown, which
    // didShow cancels if the cursor is visible.
    if (bShowZoomSlider_ && !noTrackMap_)
        showZoomSlider(false);
    else
        hideZoomSlider(false);
    plat::log(QStringLiteral("[MAP]:willShow"));
}

// Touch and cursor hooks exist only from here to willHide, so the page does not react while it is
// still coming in or going out.
void mapPage::didShow(const plat::SceneParams&)
{
    if (shell_.input) {
        for (plat::DisplayObject* icon : {static_cast<plat::DisplayObject*>(cog_), static_cast<plat::DisplayObject*>(viewIcon_)})
            shell_.input->setTouchListener(icon, [this](const plat::TouchEvent& e) { return onTouchHandler(e); });
    }
    shell_.SetRuntimeTouchCallback([this](const plat::TouchEvent& e) { return runtimeTouchHandler(e); });
    if (bShowZoomSlider_) {
        shell_.GLOBALFUNC_setShowMouseCursorCallback([this] {
            if (!noTrackMap_) {
                // showZoomSlider starts its own countdown, so the cancel has to come after it; in
                // the other order the slider would leave while the cursor still shows.
                showZoomSlider(true);
                shell_.timers->cancel(autoHideTimer_);
                autoHideTimer_ = 0;
            }
        });
        shell_.GLOBALFUNC_setHideMouseCursorCallback([this] {
            // A running countdown will slide it out by itself, so the slider keeps the rest of its
            // time.
            if (!sliderAutoHidePending())
                hideZoomSlider(true);
        });
        // The cursor shows: the slider stays while it does.
        if (!shell_.bCursorHidden) {
            shell_.timers->cancel(autoHideTimer_);
            autoHideTimer_ = 0;
        }
    }
    hooksInstalled_ = true;
    plat::log(QStringLiteral("[MAP]:didShow"));
}

void mapPage::willHide()
{
    // The countdown goes before the slide, since its callback would start a new one.
    shell_.timers->cancel(autoHideTimer_);
    autoHideTimer_ = 0;
    cancelSlide();
    removeHooks();
    // Saved now instead of after the quiet second, by which time the page may be gone.
    if (zoomSavePending()) {
        shell_.timers->cancel(saveTimer_);
        saveTimer_ = 0;
        saveZoomNow();
    }
    plat::log(QStringLiteral("[MAP]:willHide"));
}

void mapPage::didHide()
{
    // Cleared only once the page is fully hidden, so updates are still drawn during the way out.
    sceneVisible_ = false;
    plat::log(QStringLiteral("[MAP]:didHide"));
}

void mapPage::removeHooks()
{
    // Called from willHide, destroy and the destructor; the flag makes the later calls do nothing.
    // That also keeps them from passing on icons that destroy has already set to null.
    if (!hooksInstalled_)
        return;
    hooksInstalled_ = false;
    if (shell_.input) {
        shell_.input->setTouchListener(cog_, {});
        shell_.input->setTouchListener(viewIcon_, {});
    }
    shell_.SetRuntimeTouchCallback({});
    if (bShowZoomSlider_) {
        shell_.GLOBALFUNC_setShowMouseCursorCallback({});
        shell_.GLOBALFUNC_setHideMouseCursorCallback({});
    }
}

void mapPage::cancelSlide()
{
    // An id of 0 means no slide is running.
    if (slide_)
        transitions_->cancel(slide_);
    slide_ = 0;
}

void mapPage::cancelTimers(bool keepZoom)
{
    if (keepZoom && zoomSavePending()) {
        // A zoom not yet saved is kept rather than lost.
        shell_.timers->cancel(saveTimer_);
        saveZoomNow();
    }
    saveTimer_ = 0;
    shell_.timers->cancel(autoHideTimer_);
    autoHideTimer_ = 0;
    cancelSlide();
    // destroy runs this before deleting the layers, while the rows' items still exist.
    for (Row& row : rows_) {
        if (row.fade)
            transitions_->cancel(row.fade);
        row.fade = 0;
    }
}

void mapPage::destroy()
{
    // Unregistered first, so no telemetry reaches the page while its items are being taken apart.
    if (registered_ && shell_.DATA)
        shell_.DATA->removeCallback(this);
    registered_ = false;
    cancelTimers(true);
    removeHooks();
    // Has to happen before raceposLayer_ is deleted, because the slider is a child of that layer.
    if (slider_)
        slider_->destroy();
    // Deleting a group deletes the items in it, so the pointers below are only cleared, not
    // deleted one by one.
    delete mapTopLayer_;
    delete raceposLayer_;
    mapTopLayer_ = mapLayer_ = raceposLayer_ = nullptr;
    noMap_ = nullptr;
    trackImage_ = nullptr;
    markers_.fill(nullptr);
    labels_.fill(nullptr);
    rows_.fill(Row{});
    cog_ = nullptr;
    viewIcon_ = nullptr;
    sessionText_ = descText_ = nullptr;
    slider_ = nullptr;
    plat::log(QStringLiteral("[MAP]:destroy"));
}

void mapPage::overlayEnded(const QVariant&) { updateOptions(); }

// An id left over from a timer that no longer runs does not count as pending.
bool mapPage::zoomSavePending() const { return saveTimer_ && shell_.timers->isActive(saveTimer_); }

bool mapPage::sliderAutoHidePending() const { return autoHideTimer_ && shell_.timers->isActive(autoHideTimer_); }

// The shift is in the parent's units and not scaled again; followPlacement has already multiplied
// it by the zoom.
void mapPage::applyPlacement(const MapPlacement& placement)
{
    mapLayer_->setScale(placement.scale);
    mapLayer_->setPosition(placement.x, placement.y);
}

// Keeps both flags and the icon in step. It neither stores settings nor moves the map, which is
// left to the callers.
void mapPage::setView(bool track, bool orient, int frame)
{
    autoTrack_ = track;
    autoOrient_ = orient;
    viewIcon_->setFrame(frame);
}

bool mapPage::onTouchHandler(const plat::TouchEvent& event)
{
    // Only lifting the finger acts; the earlier phases are answered with true and otherwise
    // ignored.
    if (event.phase != QLatin1String("ended"))
        return true;
    if (event.target == cog_) {
        plat::log(QStringLiteral("[MAP] options pressed"));
        // The page's own manager comes first, then the shell's; with neither, the press opens
        // nothing.
        plat::SceneManager* m = manager() ? manager() : shell_.scenes;
        if (m)
            m->showOverlay(QStringLiteral("optionsPage"), {{QStringLiteral("page"), PAGE_MAP}});
        return true;
    }
    if (event.target != viewIcon_)
        return true;
    ConfigManager& config = *shell_.CONFIGMGR;
    // Each tap moves on one view: whole map, following, following and turning, then back to the
    // whole map.
    if (viewIcon_->frame() == 3) {
        config.setToggle(kAutoOrientation, false);
        config.setToggle(kAutoTrack, false);
        setView(false, false, 1);
        // Not saved, so the stored zoom survives a visit to the whole map and returns with the
        // next following view.
        pzScale_ = cal_.layerScale;
        applyPlacement(fixedPlacement(cal_.layerScale, layerOffX_));
        // The fixed view is not turned, so an angle left by the oriented view has to be cleared.
        mapTopLayer_->setRotation(0);
    } else {
        // Read before setView changes the frame: from frame 2 the next view is 3 with orientation,
        // from frame 1 it is 2 without.
        const bool orient = viewIcon_->frame() == 2;
        config.setToggle(kAutoTrack, true);
        config.setToggle(kAutoOrientation, orient);
        setView(true, orient, orient ? 3 : 2);
        pzScale_ = storedZoom(config.getValue(kPinchZoomScale, cal_.layerScale), cal_.layerScale);
        // Uses the last known position, so the view changes at the tap rather than with the next
        // update.
        applyPlacement(followPlacement(lastPlayerPoint_, pzScale_));
    }
    slider_->setVisible(bShowZoomSlider_ && !noTrackMap_);
    return true;
}

// Leaves saveTimer_ alone; whoever calls it clears the id.
void mapPage::saveZoomNow()
{
    shell_.CONFIGMGR->setValue(kPinchZoomScale, pzScale_);
    plat::log(QStringLiteral("Saving PZScale as ") + QString::number(pzScale_));
}

// A zoom by hand: kept after a quiet second, and the speed no longer zooms.
void mapPage::handZoom(double s)
{
    pzScale_ = s;
    // Every step restarts the wait, so a long pinch or drag writes the zoom once, after its last
    // step.
    shell_.timers->cancel(saveTimer_);
    saveTimer_ = shell_.timers->after(kZoomSaveMs, [this] {
        saveTimer_ = 0;
        saveZoomNow();
    });
    // Stops the speed zoom at once; the toggle below makes it last, since updateOptions sets this
    // flag from that setting.
    dynamicScaling_ = false;
    // Every step would rewrite the settings file with what it already holds.
    if (!shell_.CONFIGMGR->getToggle(kManualTracking))
        shell_.CONFIGMGR->setToggle(kManualTracking, true);
    applyPlacement(followPlacement(lastPlayerPoint_, s));
    // The placement above already centres the player, so a zoom made on the whole map also has to
    // switch the view and icon to following.
    if (!autoTrack_)
        setView(true, autoOrient_, 2);
}

// Slider and pinch share handZoom, and with it the delayed save and the end of the speed zoom.
void mapPage::onZoomChange(double value) { handZoom(sliderZoom(value)); }

// A gesture lasts from the first finger down to the last one up, and touches_ holds the latest
// point of each finger in it. A second finger starts a pinch, whose zoom is the scale at that
// moment times the ratio of the present distance to the starting one.
bool mapPage::runtimeTouchHandler(const plat::TouchEvent& e)
{
    const QPointF at(e.x, e.y);
    auto tracked = std::find_if(touches_.begin(), touches_.end(), [&e](const Tracked& t) { return t.id == e.id; });
    // Counts this event's finger even if it is not recorded yet: with one finger held, the began
    // of a second gives 1 + 1 = 2.
    const int n = int(touches_.size()) + (tracked == touches_.end() ? 1 : 0);
    // Picks the earliest recorded finger other than this one, so with three down the distance is
    // taken to that one.
    const auto other = [this, &e]() -> const Tracked* {
        for (const Tracked& t : touches_)
            if (t.id != e.id)
                return &t;
        return nullptr;
    };
    const auto record = [this, &e, at] {
        // Searched afresh, because clearing or growing touches_ may have invalidated the iterator
        // found above.
        auto it = std::find_if(touches_.begin(), touches_.end(), [&e](const Tracked& t) { return t.id == e.id; });
        if (it == touches_.end())
            touches_.push_back({e.id, at});
        else
            it->at = at;
    };

    if (e.phase == QLatin1String("began")) {
        // The first finger begins a clean gesture; touches left from an earlier one are dropped.
        if (!gesture_) {
            gesture_ = true;
            pinchInGesture_ = false;
            touches_.clear();
            startDistance_ = 0;
        } else if (!pinchRunning() && n >= 2) {
            if (const Tracked* o = other()) {
                const double d = distance(at, o->at);
                // Two fingers on one point give no distance to divide by later, so no pinch
                // starts.
                if (d > 0) {
                    startDistance_ = d;
                    // Taken from the layer as drawn, not from pzScale_, so the map does not jump
                    // when the pinch begins.
                    startScale_ = mapLayer_->xScale();
                    pinchInGesture_ = true;
                }
            }
        }
        record();
        return true;
    }
    // A move or lift without a began before it has no starting point to measure from.
    if (!gesture_)
        return true;
    if (e.phase == QLatin1String("moved")) {
        if (pinchRunning() && n >= 2) {
            if (const Tracked* o = other()) {
                // Fingers 100 units apart at scale 0.8 that spread to 150 give a ratio of 1.5 and
                // a zoom of 1.2.
                const double ratio = distance(at, o->at) / startDistance_;
                if (ratio > 0 && std::isfinite(ratio)) {
                    const double s = startScale_ * ratio;
                    // A step beyond the limits is skipped, not clamped, so the map stays at the
                    // last zoom allowed. An unchanged zoom is skipped too, which avoids restarting
                    // the save delay.
                    if (s != pzScale_ && s >= kMinHandZoom && s <= kMaxHandZoom)
                        handZoom(s);
                }
            }
        }
        // Recorded even without a pinch, so one that starts later measures from where this finger
        // is now.
        record();
        return true;
    }
    if (e.phase == QLatin1String("ended") || e.phase == QLatin1String("cancelled")) {
        if (tracked != touches_.end())
            touches_.erase(tracked);
        if (!touches_.empty()) {
            // The gesture goes on: a finger put down again starts a new pinch from here.
            startDistance_ = 0;
            return true;
        }
        // Copied before the reset below. The last lift returns true only if the gesture contained
        // a pinch; a plain tap returns false.
        const bool pinched = pinchInGesture_;
        gesture_ = false;
        pinchInGesture_ = false;
        startDistance_ = 0;
        return pinched;
    }
    return true;
}

void mapPage::showZoomSlider(bool animate)
{
    if (!slider_)
        return;
    // An old countdown or slide would otherwise pull the slider out again while it comes in.
    shell_.timers->cancel(autoHideTimer_);
    cancelSlide();
    const QPointF at = sliderShownPos();
    if (animate) {
        plat::Tween t;
        t.to.x = at.x();
        t.to.y = at.y();
        t.timeMs = kSlideMs;
        // Forgets the finished slide, so that cancelSlide does not cancel by an old id.
        t.onComplete = [this] { slide_ = 0; };
        slide_ = transitions_->to(slider_, std::move(t));
    } else {
        slider_->setPosition(at.x(), at.y());
    }
    // Runs from the start of the slide, not its end, and without animation too. A caller that
    // wants the slider to stay cancels it afterwards.
    autoHideTimer_ = shell_.timers->after(kSliderAutoHideMs, [this] {
        autoHideTimer_ = 0;
        hideZoomSlider(true);
    });
}

void mapPage::hideZoomSlider(bool animate)
{
    if (!slider_)
        return;
    // Replaces a slide still on its way in, so two tweens do not move the slider at once.
    cancelSlide();
    const double x = sliderHiddenX();
    if (animate) {
        plat::Tween t;
        // Only x is given: the slider leaves sideways and keeps its height.
        t.to.x = x;
        t.timeMs = kSlideMs;
        t.onComplete = [this] { slide_ = 0; };
        slide_ = transitions_->to(slider_, std::move(t));
    } else {
        slider_->setPosition(x, slider_->y());
    }
}
