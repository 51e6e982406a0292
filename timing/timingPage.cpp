/*
 * Runs a scene with two charts under a shared top bar, only one chart layer being shown at a time.
 * Telemetry enters through onDataCallback and ends in processUpdate, which sets the bar, the flag
 * and the charts. Touches, mouse and signals reach changeLayout or the two show methods, which
 * agree on the current view through displayMode_ and lastRaceDisplayMode_. The widgets exist from
 * create to destroy, so the show phase must come after create. Hooks set in didShow are undone by
 * removeShowHooks, and tweens and timers that capture the page are cancelled before it goes.
 */
#include "timing/timingPage.h"

#include "app/ConfigManager.h"
#include "app/config.h"
#include "controls/Font.h"
#include "controls/UIControl_PopupMenu.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Services.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/dataprocessor.h"
#include "timing/UIControl_LapTimeChart.h"
#include "timing/UIControl_TimingChart.h"

#include <QVariantMap>
#include <cmath>
#include <stdexcept>

namespace {

constexpr double kIconScale = 0.8;
// Icon centres are measured from the top left corner of the stage: the cog at 40, the view icons
// at 110 and 180. build and runtimeTouchHandler both use these numbers, so the icons and the area
// that keeps their touches move together.
constexpr double kCogX = 40, kIconY = 28, kIconStep = 70;

// Wraps the action in a map under "popupButton", the key onPopupSelection reads back; the two must
// stay in step.
QVariant popupTag(const char* action) { return QVariantMap{{QStringLiteral("popupButton"), QString::fromLatin1(action)}}; }

// Relies on the race modes being contiguous in DisplayMode: 1 to 3 pass, while 0
// (DISPLAY_PRACQUAL) and 4 (DISPLAY_LAP_CHART) do not.
bool isRaceMode(int mode) { return mode >= timingPage::DISPLAY_RACE_GAPAHEAD && mode <= timingPage::DISPLAY_RACE_FASTEST; }

} // namespace

timingPage::timingPage(Shell& shell) : shell_(shell)
{
    // These four are used later without a null check, so a shell lacking one is refused here.
    // DATA, input, capture and the others are tested where they are used.
    if (!shell.assets || !shell.clock || !shell.timers || !shell.CONFIGMGR)
        throw std::logic_error("timingPage needs the shell's assets, clock, timers and settings");
    // Prefers the shell's transitions and makes a private set only when there is none. Either way
    // transitions_ is non-null from here on, which the fades and slides depend on.
    transitions_ = shell.transitions;
    if (!transitions_) {
        ownTransitions_ = std::make_unique<plat::Transitions>(*shell.clock, *shell.timers);
        transitions_ = ownTransitions_.get();
    }
}

timingPage::~timingPage()
{
    // The scene manager may free a scene without its destroy phase: end what points at us.
    cancelBanner();
    // The tweens' completion handlers capture this page, and transitions_ may belong to the shell
    // and outlive it, so a tween left running could call into a dead object.
    cancelFlagFade();
    removeShowHooks();
    // registered_ is cleared by destroy, so the callbacks are removed here only when that phase
    // was skipped.
    if (registered_ && shell_.DATA) {
        shell_.DATA->removeApiModeCallback(this);
        shell_.DATA->removeCallback(this);
    }
}

bool timingPage::disabled() const { return shell_.pageDisabled.value(QString::fromLatin1(SCENE_NAME), false); }

void timingPage::create(const plat::SceneParams&)
{
    fontText_ = shell_.FONT_TEXT;
    fontLapTimes_ = shell_.FONT_LAPTIMES;
    build();
    // Must follow build, because it switches layers and icons. It also comes before the callbacks
    // are registered, so the first record already finds a chosen view and the right bConsoleMode_.
    onApiModeChange(shell_.CONFIGMGR->getToggle(QStringLiteral("consoleMode")));
    if (shell_.DATA) {
        shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
        shell_.DATA->addApiModeCallback(this, [this](bool console) { onApiModeChange(console); });
        registered_ = true;
    }
    plat::log(QStringLiteral("[timingPage]:create"));
}

void timingPage::build()
{
    plat::Assets& assets = *shell_.assets;
    // Each part has its own group, so a whole chart can be shown or hidden, and the whole banner
    // slid, by changing one object.
    lapChartLayer_ = new plat::Group(view());
    leaderboardLayer_ = new plat::Group(view());
    fgLayer_ = new plat::Group(view());
    modeLayer_ = new plat::Group(view());

    // Top bar: the lowest 60 units of the panel along the top edge, stretched on wide screens.
    const double barWidth = std::max(1024.0, shell_.STAGE_WIDTH);
    topBar_ = new plat::Image(assets, QStringLiteral("dash_carbon_wide.png"), barWidth, 256, fgLayer_);
    // Positions are centres: a 256 high image centred at top() + 60 - 128 has its lower edge at
    // top() + 60, just above the charts, which start at top() + 62.
    topBar_->setPosition(0, top() + 60 - 128);

    sessionKind_ = new plat::Sprite(assets, {QStringLiteral("sessionText.png"), 256, 64, 4}, fgLayer_);
    sessionKind_->setFrame(2);
    sessionKind_->setScale(0.75);
    sessionKind_->setPosition(0, top() + 30);

    TextOptions o;
    o.parent = fgLayer_;
    o.text = QStringLiteral("--:--");
    o.font = fontLapTimes_;
    o.fontSize = 40;
    o.align = QStringLiteral("right");
    o.width = 320; // right-aligned in a box whose right end is at the bar's
    o.x = -left() - 10;
    o.y = top() + 30;
    sessionProgress_ = newText(shell_, o);
    sessionProgress_->setAnchor(1, 0.5);
    sessionProgress_->setPosition(o.x, o.y);
    sessionProgress_->setFillColor(0.98, 0.94, 0.2);

    cog_ = new plat::Image(assets, QStringLiteral("cog.png"), 64, 64, fgLayer_);
    cog_->setScale(kIconScale);
    cog_->setPosition(left() + kCogX, top() + kIconY);

    menu_ = new UIControl_PopupMenu(shell_, fgLayer_, 64, 250,
                                    [this](UIControl_PopupMenu*, const QVariant& tag, const QVariant&, const QVariant&) {
                                        onPopupSelection(tag);
                                    });
    // Decides the menu's wording and the e-mail entry. Plain "Win" gets "File" and no e-mail; the
    // simulator and other platforms get "Clipboard" and the e-mail entry. "WinPhone" outside the
    // simulator stops after "Options".
    const bool phoneColumn = shell_.simulator || shell_.platform != QLatin1String("Win");
    menu_->add(QStringLiteral("Options"), popupTag("Config"));
    if (shell_.platform != QLatin1String("WinPhone") || shell_.simulator) {
        menu_->add(QStringLiteral("Save Screenshot"), popupTag("Screenshot"));
        if (phoneColumn)
            menu_->add(QStringLiteral("Email Screenshot"), popupTag("EmailScreenshot"));
        const QString to = phoneColumn ? QStringLiteral("Clipboard") : QStringLiteral("File");
        menu_->add(QStringLiteral("Save to %1 (csv)").arg(to), popupTag("SaveClipboardCSV"));
        menu_->add(QStringLiteral("Save to %1 (text)").arg(to), popupTag("SaveClipboardText"));
        menu_->add(QStringLiteral("Save PB's to %1 (csv)").arg(to), popupTag("SavePBsClipboardCSV"));
        menu_->add(QStringLiteral("Save PB's to %1 (text)").arg(to), popupTag("SavePBsClipboardText"));
    }

    // One sheet serves both view icons: frames 1 and 2 belong to the live timing icon, 3 and 4 to
    // the lap chart icon. showLeaderboard and showLapChart pick the pair.
    const plat::ImageSheet icons{QStringLiteral("toggle_icons.png"), 64, 64, 4};
    btnLiveTiming_ = new plat::Sprite(assets, icons, fgLayer_);
    btnLiveTiming_->setScale(kIconScale);
    btnLiveTiming_->setPosition(left() + kCogX + kIconStep, top() + kIconY);
    btnLapChart_ = new plat::Sprite(assets, icons, fgLayer_);
    btnLapChart_->setScale(kIconScale);
    btnLapChart_->setPosition(left() + kCogX + 2 * kIconStep, top() + kIconY);

    flag_ = new plat::Sprite(assets, {QStringLiteral("flags.png"), 128, 128, 8}, fgLayer_);
    flag_->setScale(0.5);
    flag_->setPosition(left() + kCogX + 2 * kIconStep + 80, top() + kIconY);
    flag_->setVisible(false);

    // Both charts under the top bar, over the rest of the screen; the lap chart first.
    const double x = left(), y = top() + 62, w = shell_.STAGE_WIDTH, h = shell_.STAGE_HEIGHT - 64;
    lapChart_ = new UIControl_LapTimeChart(shell_, lapChartLayer_, x, y, w, h);
    leaderboard_ = new UIControl_TimingChart(shell_, leaderboardLayer_, x, y, w, h);
    lapChartLayer_->setVisible(false);

    // The banner: a dark bar along the bottom edge, wider than the screen, out of view.
    const double H = shell_.HALF_HEIGHT;
    // The bar is drawn at its shown place, from H - 64 to H, and only the layer moves. With
    // modeLayer_ at bannerRestY(), 64 units lower, it spans H to H + 64, just below the screen.
    auto* bar = new plat::Rect(1.5 * shell_.STAGE_WIDTH, kBannerHeight, modeLayer_);
    bar->setPosition(0, H - kBannerHeight / 2.0);
    bar->setFillGradient({plat::grey(0.3), plat::grey(0.12), {0, 1}});
    auto* strip = new plat::Rect(1.5 * shell_.STAGE_WIDTH, 6, modeLayer_);
    strip->setPosition(0, H - kBannerHeight + 3);
    strip->setFillGradient({plat::grey(0.55), plat::grey(0.3), {0, 1}});
    TextOptions m;
    m.parent = modeLayer_;
    m.font = fontText_;
    m.fontSize = 32;
    m.align = QStringLiteral("center");
    m.y = H - kBannerHeight / 2.0 + 3;
    modeText_ = newText(shell_, m);
    modeText_->setPosition(0, m.y);
    modeLayer_->setY(bannerRestY());
}

void timingPage::willShow(const plat::SceneParams&)
{
    // Puts the view's origin at the middle of the stage, which is what lets top() and left() be
    // negative half sizes and 0 mean centred.
    view()->setPosition(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
}

void timingPage::didShow(const plat::SceneParams&)
{
    if (shell_.input) {
        for (plat::DisplayObject* o : std::initializer_list<plat::DisplayObject*>{cog_, btnLiveTiming_, btnLapChart_})
            shell_.input->setTouchListener(o, [this](const plat::TouchEvent& e) { return onTouchHandler(e); });
        if (shell_.platform == QLatin1String("Win"))
            mouseListener_ = shell_.input->addMouseListener([this](const plat::MouseEvent& e) { onMouseEvent(e); });
    }
    shell_.SetRuntimeTouchCallback([this](const plat::TouchEvent& e) { return runtimeTouchHandler(e); });
    // Only set while the page is shown; removeShowHooks clears it again along with the touch,
    // mouse and signal hooks.
    leaderboard_->setDisplayModeChangedCallback([this](int mode) { onDisplayModeChanged(mode); });
    if (shell_.DATA)
        shell_.DATA->addSignalCallback(this, [this](double code) { processSignalFunc(code); });
    // Marks that there is something for removeShowHooks to undo.
    showHooks_ = true;
    lapChart_->updateOptions();
    // The banner greets the user only in one of the three race modes; returning to the lap chart
    // or to DISPLAY_PRACQUAL stays quiet.
    if (isRaceMode(displayMode_))
        showDisplayMode();
}

void timingPage::removeShowHooks()
{
    // Makes repeated calls harmless: willHide, destroy and the destructor all come here. Without
    // the flag a late call would wipe a runtime touch callback that another page may have set in
    // the meantime.
    if (!showHooks_)
        return;
    showHooks_ = false;
    shell_.SetRuntimeTouchCallback({});
    if (leaderboard_)
        leaderboard_->setDisplayModeChangedCallback({});
    if (shell_.DATA)
        shell_.DATA->removeSignalCallback(this);
    if (shell_.input) {
        shell_.input->removeMouseListener(mouseListener_);
        for (plat::DisplayObject* o : std::initializer_list<plat::DisplayObject*>{cog_, btnLiveTiming_, btnLapChart_})
            if (o)
                shell_.input->setTouchListener(o, {});
    }
    // Zero stands for no listener, so an old id is not handed to the input service again.
    mouseListener_ = 0;
}

void timingPage::willHide()
{
    removeShowHooks();
    cancelFlagFade();
    // The null tests allow a hide without built widgets. Alpha goes back to 1 because a cancelled
    // fade can leave it anywhere between 0 and 1.
    if (flag_) {
        flag_->setVisible(false);
        flag_->setAlpha(1);
    }
    // Forgetting the flag makes the next record that carries one count as a change, so it fades in
    // again even if the same flag has been out all along.
    lastFlag_ = 0;
    cancelBanner();
    if (modeLayer_)
        modeLayer_->setY(bannerRestY());
}

void timingPage::destroy()
{
    if (registered_ && shell_.DATA) {
        shell_.DATA->removeApiModeCallback(this);
        shell_.DATA->removeCallback(this);
    }
    registered_ = false;
    // Tweens, timer and hooks refer to the widgets, so they have to end before the layers are
    // deleted below.
    cancelBanner();
    cancelFlagFade();
    removeShowHooks();
    // The charts' touch observers go with them.
    delete lapChartLayer_;
    delete leaderboardLayer_;
    delete fgLayer_;
    delete modeLayer_;
    // The widgets were created inside these layers, so the remaining raw pointers are cleared with
    // them. That keeps the null tests in updateOptions, willHide and removeShowHooks meaningful
    // after destroy.
    lapChartLayer_ = leaderboardLayer_ = fgLayer_ = modeLayer_ = nullptr;
    lapChart_ = nullptr;
    leaderboard_ = nullptr;
    menu_ = nullptr;
    topBar_ = cog_ = nullptr;
    sessionKind_ = btnLiveTiming_ = btnLapChart_ = flag_ = nullptr;
    sessionProgress_ = modeText_ = nullptr;
    plat::log(QStringLiteral("[timingPage]:destroy"));
}

void timingPage::overlayEnded(const QVariant&) { updateOptions(); }

void timingPage::updateOptions()
{
    if (lapChart_)
        lapChart_->updateOptions();
}

// ---- telemetry ----

void timingPage::onDataCallback(const DataEvent& event)
{
    // Events without a record are dropped, and a disabled page ignores telemetry altogether. Types
    // other than the two below are passed over.
    const TelemetryRecord* t = event.record();
    if (!t || disabled())
        return;
    if (event.type == QLatin1String("DataUpdate"))
        processUpdate(*t);
    else if (event.type == QLatin1String("DataInit"))
        processInit(*t);
}

void timingPage::processInit(const TelemetryRecord& t)
{
    if (t.raceState != lastRaceState_ || t.sessionState != lastSessionState_) {
        lastRaceState_ = t.raceState;
        lastSessionState_ = t.sessionState;
        // An invalid session leaves the previous type standing, so nextDisplayMode keeps its cycle
        // between sessions. Finiteness is tested and the value clamped because converting a NaN or
        // a double out of int's range is undefined.
        if (t.sessionState != SESSION_INVALID && std::isfinite(t.sessionState))
            lastSessionType_ = int(std::clamp(t.sessionState, -1.0, 99.0));
    }
    if (t.raceState == RACESTATE_INVALID || t.sessionState == SESSION_INVALID)
        return;
    // The leaderboard is fed only in console mode, here and in processUpdate.
    if (bConsoleMode_)
        leaderboard_->processInit(&t);
}

void timingPage::processUpdate(const TelemetryRecord& t)
{
    const double s = t.sessionState;
    // Maps the session to a 1-based frame of the text sheet. An unknown session gives 0, which
    // leaves the last picture in place instead of selecting a frame that does not exist.
    const int frame = (s == SESSION_PRACTICE || s == SESSION_TEST)          ? 1
        : s == SESSION_QUALIFY                                               ? 2
        : (s == SESSION_RACE || s == SESSION_FORMATION_LAP)                  ? 3
        : s == SESSION_TIME_ATTACK                                           ? 4
                                                                             : 0;
    if (frame && sessionKind_->frame() != frame)
        sessionKind_->setFrame(frame);

    QString progress;
    // A time left wins over a lap count, and with neither the text is empty. The lap is capped at
    // the distance, so lap 11 of a 10 lap race still reads "Lap 10 of 10".
    if (t.timeLeft > -1)
        progress = GLOBALFUNC_msToEventTimeStr(t.timeLeft);
    else if (t.numLaps > 0)
        progress = QStringLiteral("Lap ") + QString::number(std::min(t.lap, t.numLaps), 'g', 15) + QStringLiteral(" of ")
            + QString::number(t.numLaps, 'g', 15);
    // Records arrive often and the text seldom changes, so an equal one is not set again.
    if (sessionProgress_->text() != progress)
        sessionProgress_->setText(progress);

    // Any value outside 1..7 means "no flag" (0).
    const double f = t.raceState == RACESTATE_FINISHED ? FLAG_COLOUR_CHEQUERED : t.flag;
    // A finished race shows the chequered flag whatever the record's own flag says. Fractions and
    // NaN become 0 too: 2.5 fails the floor test, and NaN fails the comparisons.
    const int flag = f >= 1 && f <= 7 && f == std::floor(f) ? int(f) : 0;
    // Fades start only on a change, so a steady flag is not faded in again by each record. Going
    // from one flag to another while it is visible just swaps the frame.
    if (flag != lastFlag_) {
        if (flag != 0) {
            flag_->setFrame(flag);
            // A flag still fading out comes back at once.
            if (!flag_->isVisibleTo(fgLayer_) || flagFadingOut_) {
                cancelFlagFade();
                flag_->setAlpha(0);
                flag_->setVisible(true);
                plat::Tween in;
                in.to.alpha = 1;
                in.timeMs = kFlagInMs;
                in.onComplete = [this] { flagFade_ = 0; };
                flagFade_ = transitions_->to(flag_, std::move(in));
            }
        } else if (flag_->isVisibleTo(fgLayer_) && !flagFadingOut_) {
            // Also stops a fade-in that is still running; the fade-out then starts from whatever
            // alpha it had reached.
            cancelFlagFade();
            plat::Tween out;
            out.to.alpha = 0;
            out.timeMs = kFlagOutMs;
            out.easing = QEasingCurve::OutExpo;
            out.onComplete = [this] {
                flagFade_ = 0;
                flagFadingOut_ = false;
                // Hidden first, then back to full alpha, so the next use starts from a known state
                // and nothing flashes up.
                flag_->setVisible(false);
                flag_->setAlpha(1);
            };
            flagFade_ = transitions_->to(flag_, std::move(out));
            // Set after cancelFlagFade, which clears it. It tells a new flag arriving during the
            // fade to bring the sprite back instead of treating it as already shown.
            flagFadingOut_ = true;
        }
        lastFlag_ = flag;
    }

    lapChart_->update(t);
    if (bConsoleMode_)
        leaderboard_->update(&t);
}

bool timingPage::flagFading() const { return flagFade_ && transitions_->isRunning(flagFade_); }

void timingPage::cancelFlagFade()
{
    if (flagFade_)
        transitions_->cancel(flagFade_);
    flagFade_ = 0;
    flagFadingOut_ = false;
}

// ---- views and modes ----

void timingPage::showLeaderboard()
{
    // Restores displayMode_ from lastRaceDisplayMode_, because showLapChart has overwritten it
    // with DISPLAY_LAP_CHART. changeLayout therefore has to store a new mode there before calling
    // this.
    leaderboardLayer_->setVisible(true);
    lapChartLayer_->setVisible(false);
    btnLiveTiming_->setFrame(2);
    btnLapChart_->setFrame(3);
    displayMode_ = lastRaceDisplayMode_;
}

void timingPage::showLapChart()
{
    // Leaves lastRaceDisplayMode_ alone, so showLeaderboard can find its way back.
    lapChartLayer_->setVisible(true);
    leaderboardLayer_->setVisible(false);
    btnLiveTiming_->setFrame(1);
    btnLapChart_->setFrame(4);
    displayMode_ = DISPLAY_LAP_CHART;
}

void timingPage::onApiModeChange(bool bIsConsole)
{
    // Outside console mode the lap chart is the only view: the icons are hidden here, and
    // changeLayout returns early on bConsoleMode_.
    if (bIsConsole)
        showLeaderboard();
    else
        showLapChart();
    btnLiveTiming_->setVisible(bIsConsole);
    btnLapChart_->setVisible(bIsConsole);
    bConsoleMode_ = bIsConsole;
}

int timingPage::nextDisplayMode(int offset) const
{
    const bool race = lastSessionType_ == SESSION_RACE;
    int mode = displayMode_;
    for (int i = 0; i < 5; ++i) {
        // Steps round the five modes until one suits the session; adding 5 keeps a step back from
        // 0 positive, giving 4. In a race, 4 plus 1 gives 0, which is refused, then 1. In other
        // sessions only 0 and 4 are allowed, so 0 plus 1 passes over 1, 2 and 3 and stops at 4.
        mode = ((mode + offset) % 5 + 5) % 5;
        const bool allowed = race ? mode != DISPLAY_PRACQUAL : (mode == DISPLAY_PRACQUAL || mode == DISPLAY_LAP_CHART);
        if (allowed)
            break;
    }
    return mode;
}

void timingPage::changeLayout(int direction)
{
    if (direction == 0 || !bConsoleMode_)
        return;
    // Only the sign of direction counts, so a larger swipe value still moves one step.
    const int mode = nextDisplayMode(direction > 0 ? 1 : -1);
    const bool chartWasVisible = displayMode_ == DISPLAY_LAP_CHART;
    if (chartWasVisible) {
        // Must be stored before showLeaderboard, which copies it into displayMode_. The mode
        // cannot be the lap chart here, as a step from it always finds an allowed mode before
        // coming round again.
        lastRaceDisplayMode_ = mode;
        leaderboard_->setDisplayMode(mode);
        showLeaderboard();
    } else if (mode == DISPLAY_LAP_CHART) {
        showLapChart();
    } else {
        leaderboard_->setDisplayMode(mode);
        lastRaceDisplayMode_ = mode;
        displayMode_ = mode;
    }
    showDisplayMode();
}

void timingPage::onDisplayModeChanged(int newMode)
{
    if (newMode == displayMode_)
        return;
    // While the lap chart is up, the leaderboard's new mode is only remembered; writing it to
    // displayMode_ would make the page believe the leaderboard is visible.
    if (displayMode_ == DISPLAY_LAP_CHART)
        lastRaceDisplayMode_ = newMode;
    else
        displayMode_ = newMode;
}

QString timingPage::getDisplayModeText(int mode) const
{
    switch (mode) {
    case DISPLAY_PRACQUAL: return QStringLiteral("Showing Best Lap and Gap to P1");
    case DISPLAY_RACE_GAPAHEAD: return QStringLiteral("Showing Last Lap and Gap to Car Ahead");
    case DISPLAY_RACE_GAPLEADER:
        // The wording depends on the leaderboard's state at the moment of the call, so a banner
        // already showing does not change when the race finishes.
        return leaderboard_ && leaderboard_->isRaceFinished() ? QStringLiteral("Showing Total Race Time and Gap to Race Winner")
                                                              : QStringLiteral("Showing Last Lap and Gap to Leader");
    case DISPLAY_RACE_FASTEST: return QStringLiteral("Showing Fastest Lap and Gap to Fastest");
    case DISPLAY_LAP_CHART: return QStringLiteral("Showing Lap Chart");
    default: return {};
    }
}

double timingPage::bannerShownY(int mode) const
{
    // Above the lap chart's three best lines at the bottom of the screen.
    return mode == DISPLAY_LAP_CHART ? -(3 * lapChart_->getLapLineHeight() + 4) : 0;
}

void timingPage::cancelBanner()
{
    if (bannerSlide_)
        transitions_->cancel(bannerSlide_);
    bannerSlide_ = 0;
    if (bannerHide_)
        shell_.timers->cancel(bannerHide_);
    bannerHide_ = 0;
}

bool timingPage::bannerHidePending() const { return bannerHide_ && shell_.timers->isActive(bannerHide_); }

void timingPage::showDisplayMode()
{
    // Stops the previous banner's timer as well as its slide; otherwise quick mode changes would
    // let the old timer hide the new text early.
    cancelBanner();
    modeText_->setText(getDisplayModeText(displayMode_));
    // Undoes the squeeze of an earlier, longer text before this one is measured. With 464 units of
    // room, a text 580 wide gets a scale of 0.8.
    modeText_->setXScale(1);
    const double room = shell_.STAGE_WIDTH - 16;
    const double w = modeText_->textWidth();
    if (w > room && w > 0)
        modeText_->setXScale(room / w);
    plat::Tween slide;
    slide.to.y = bannerShownY(displayMode_);
    slide.timeMs = kBannerSlideMs;
    slide.easing = QEasingCurve::OutExpo;
    slide.onComplete = [this] { bannerSlide_ = 0; };
    bannerSlide_ = transitions_->to(modeLayer_, std::move(slide));
    // Counted from the start of the slide, so the banner stands still for about 3150 ms between
    // its 350 ms slide in and the hiding.
    bannerHide_ = shell_.timers->after(kBannerHideAfterMs, [this] {
        bannerHide_ = 0;
        hideDisplayMode();
    });
}

void timingPage::hideDisplayMode()
{
    // Only one tween may move the layer's y at a time, so a slide still running gives way.
    if (bannerSlide_)
        transitions_->cancel(bannerSlide_);
    // Down out of view, from either of its two places.
    plat::Tween down;
    down.to.y = bannerRestY();
    down.timeMs = kBannerHideMs;
    down.easing = QEasingCurve::InExpo;
    down.onComplete = [this] { bannerSlide_ = 0; };
    bannerSlide_ = transitions_->to(modeLayer_, std::move(down));
}

// ---- input ----

bool timingPage::onTouchHandler(const plat::TouchEvent& e)
{
    // Other phases are taken but do nothing. The two view icons switch directly, without the
    // banner that changeLayout shows.
    if (e.phase != QLatin1String("ended"))
        return true;
    if (e.target == cog_) {
        if (menu_->isVisible())
            menu_->hidePopup();
        else
            menu_->showPopup(e.x, e.y);
    } else if (e.target == btnLiveTiming_) {
        showLeaderboard();
    } else if (e.target == btnLapChart_) {
        showLapChart();
    }
    return true;
}

bool timingPage::runtimeTouchHandler(const plat::TouchEvent& e)
{
    const bool ended = e.phase == QLatin1String("ended");
    // Asks only the visible chart. Scrolling is tested before swiping, so a touch that scrolls
    // never changes the mode. A swipe keeps its touch in every phase but acts once, on "ended".
    if (displayMode_ == DISPLAY_LAP_CHART) {
        if (lapChart_->isScrolling())
            return true;
        if (const int swipe = lapChart_->isSwiping()) {
            if (ended)
                changeLayout(swipe);
            return true;
        }
    } else {
        if (leaderboard_->isScrolling())
            return true;
        if (const int swipe = leaderboard_->isSwiping()) {
            if (ended)
                changeLayout(swipe);
            return true;
        }
    }
    // The icon strip keeps its touches, shown icons or not.
    const QPointF at = view()->mapFromScene(QPointF(e.x, e.y));
    // Reaches from 40 units left of the cog's centre to 40 right of the last view icon, that is
    // left() to left() + 220, which stops short of the flag.
    const double x0 = left() + kCogX - 40, x1 = left() + kCogX + 2 * kIconStep + 40;
    const double y0 = top() + kIconY - 40, y1 = top() + kIconY + 40;
    return at.x() >= x0 && at.x() <= x1 && at.y() >= y0 && at.y() <= y1;
}

void timingPage::onMouseEvent(const plat::MouseEvent& e)
{
    // Acts on the release: the old state is saved before it is overwritten, so a button held
    // through many events gives one change.
    const bool wasDown = bRightMouseDown_;
    bRightMouseDown_ = e.secondary;
    if (wasDown && !e.secondary)
        changeLayout(1);
}

void timingPage::processSignalFunc(double code)
{
    // 202 steps forward and 203 back, the same path as a swipe; other codes are ignored.
    if (code == 202)
        changeLayout(1);
    else if (code == 203)
        changeLayout(-1);
}

// ---- menu ----

void timingPage::onPopupSelection(const QVariant& tag)
{
    // Undoes popupTag. A tag without the key gives an empty action, which matches no branch.
    const QString action = tag.toMap().value(QStringLiteral("popupButton")).toString();
    const bool chart = displayMode_ == DISPLAY_LAP_CHART;
    if (action == QLatin1String("Config")) {
        if (shell_.simulator) {
            if (shell_.DATA)
                shell_.DATA->saveTelemetryToJSON();
            leaderboard_->saveStatsToJSON();
        }
        // Falls back on the shell's scene manager when the page has none of its own.
        plat::SceneManager* m = manager() ? manager() : shell_.scenes;
        if (m)
            m->showOverlay(QStringLiteral("optionsPage"), {{QStringLiteral("page"), PAGE_TIMING}});
    } else if (action == QLatin1String("SaveClipboardCSV") || action == QLatin1String("SaveClipboardText")) {
        const QString format = action.endsWith(QLatin1String("CSV")) ? QStringLiteral("csv") : QStringLiteral("text");
        if (chart)
            lapChart_->saveStatsToClipboard(format);
        else
            leaderboard_->saveStatsToClipboard(format);
    } else if (action == QLatin1String("SavePBsClipboardCSV") || action == QLatin1String("SavePBsClipboardText")) {
        // Personal bests are exported by the lap chart whichever view is up; the two statistics
        // actions above follow the visible chart.
        lapChart_->saveAllPBsToClipboard(action.endsWith(QLatin1String("CSV")) ? QStringLiteral("csv") : QStringLiteral("text"));
    } else if (action == QLatin1String("Screenshot")) {
        takeScreenshot();
    } else if (action == QLatin1String("EmailScreenshot")) {
        emailScreenshot();
    }
}

void timingPage::takeScreenshot()
{
    if (!shell_.capture)
        return;
    // The menu is hidden only for the capture, so that it does not appear in the picture.
    menu_->setVisible(false);
    const QString file = shell_.capture->saveToPictures(QStringLiteral("kestrova_timing"));
    plat::log(file.isEmpty() ? QStringLiteral("[timingPage] screenshot failed") : QStringLiteral("[timingPage] screenshot ") + file);
    menu_->setVisible(true);
}

QString timingPage::emailBody(const QString& summary)
{
    const auto link = [](const QString& href, const QString& text) {
        return QStringLiteral("<a href=\"") + href + QStringLiteral("\">") + text + QStringLiteral("</a>");
    };
    const QString support = QString::fromLatin1(kSupportMail);
    // Only the summary is escaped, since the rest is built from constants: a driver called "<b>"
    // arrives as text and does not turn the mail bold.
    return QStringLiteral("<html><body>") + summary.toHtmlEscaped() + QStringLiteral("<br><br>")
        + link(QString::fromLatin1(kProductPage), QStringLiteral("Kestrova")) + QStringLiteral("<br>")
        + link(QString::fromLatin1(kMakerSite), QStringLiteral("Tavrenne")) + QStringLiteral("<br>")
        + link(QStringLiteral("mailto:") + support, support) + QStringLiteral("</body></html>");
}

void timingPage::emailScreenshot()
{
    const bool chart = displayMode_ == DISPLAY_LAP_CHART;
    const QString name = chart ? QStringLiteral("lap_chart.jpg") : QStringLiteral("live_timing.jpg");
    // File name and summary both follow the visible view, so the text describes the chart in the
    // picture.
    const QString summary = chart ? lapChart_->getSessionInfoForEmail() : leaderboard_->getSessionInfoForEmail();
    if (!shell_.paths)
        return;
    const QString path = shell_.paths->documentsFile(name);
    menu_->setVisible(false);
    if (shell_.capture && !shell_.capture->saveTo(path))
        plat::log(QStringLiteral("[timingPage] could not save ") + path);
    menu_->setVisible(true);

    plat::MailRequest mail;
    mail.to = QStringList{QString()};
    mail.subject = QString::fromLatin1(kMailSubject);
    mail.body = emailBody(summary);
    mail.bodyIsHtml = true;
    mail.attachmentPath = path;
    mail.attachmentType = QStringLiteral("image/jpg");
    // A shell without a mailer and a failed compose end in the same alert, if alerts exist.
    if (!shell_.mailer || !shell_.mailer->compose(mail)) {
        if (shell_.alerts)
            shell_.alerts->show(QStringLiteral("Alert!"),
                                QStringLiteral("Email is not supported or has not been setup on this device."),
                                {QStringLiteral("OK")});
    }
}
