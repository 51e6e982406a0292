/*
 * Shows live telemetry in two tables and counts frames per second on top. create builds the tables
 * with starting rows, willShow places the view and calls the hub loader, and didShow hooks up
 * touch and data. Records then arrive through onDataCallback, and update folds them into running
 * minima, maxima and counters before rewriting the rows. update uses the tables without a check,
 * so create has to come first. The frame counter is a separate item driven by the stage's tick,
 * and openDeveloperTestScene puts scene and counter in place.
 */
#include "controls/testPage.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/UIControl_StatsTable.h"
#include "platform/Display.h"
#include "platform/Stage.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "telemetry/TelemetryRecord.h"

#include <algorithm>
#include <cmath>

namespace {

const QColor LABEL_COLOUR = plat::grey(0.8);
const QColor CURRENT_COLOUR = plat::rgba(0, 1, 0);
const QColor MIN_COLOUR = plat::rgba(0.5, 0.7, 0.8);
const QColor MAX_COLOUR = plat::rgba(1, 0, 0);

const qreal TYRES_Y = -222;
const qreal STATS_Y = -180;

// The order has to match temps in update: the same index picks the label, the temperature and the
// stored extremes.
const std::array<const char*, 4> CORNERS{"Front Left", "Front Right", "Rear Left", "Rear Right"};

} // namespace

testPage::testPage(Shell& shell, testPageHooks hooks) : shell_(shell), hooks_(std::move(hooks)) {}

testPage::~testPage() = default;

void testPage::create(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[TESTPAGE]:create"));
    foreground_ = new plat::Group(view());

    const QString left = QStringLiteral("left"), right = QStringLiteral("right");
    // Both tables sit a little lower than first drawn: the tyre table below the frame
    // counter's line, the statistics table (it grows about its centre) with its title on a
    // 640-high screen.
    tyres_ = new UIControl_StatsTable(shell_, foreground_, QStringLiteral("Tyre Temperatures"), -310, TYRES_Y, 14);
    tyres_->addColumn(QStringLiteral("Location"), 92, left, shell_.FONT_TEXT, LABEL_COLOUR);
    tyres_->addColumn(QStringLiteral("Current"), 64, right, shell_.FONT_NUMERIC, CURRENT_COLOUR);
    tyres_->addColumn(QStringLiteral("Min"), 64, right, shell_.FONT_NUMERIC, MIN_COLOUR);
    tyres_->addColumn(QStringLiteral("Max"), 64, right, shell_.FONT_NUMERIC, MAX_COLOUR);
    // Starting values, shown until the first "DataUpdate" overwrites them. Rows count from 1 and
    // cells follow the order of the addColumn calls.
    tyres_->updateRow(1, {QStringLiteral("Front Left"), 32, 88, 112});
    tyres_->updateRow(2, {QStringLiteral("Front Right"), 32, 87, 111});
    tyres_->updateRow(3, {QStringLiteral("Rear Left"), 32, 94, 116});
    tyres_->updateRow(4, {QStringLiteral("Rear Right"), 32, 92, 115});

    stats_ = new UIControl_StatsTable(shell_, foreground_, QStringLiteral("Statistics"), 320, STATS_Y, 20);
    stats_->addColumn(QStringLiteral("Statistic"), 160, left, shell_.FONT_TEXT, LABEL_COLOUR);
    stats_->addColumn(QStringLiteral("Value"), 100, right, shell_.FONT_NUMERIC, CURRENT_COLOUR);
    stats_->updateRow(1, {QStringLiteral("Top Speed"), 32});
    stats_->updateRow(2, {QStringLiteral("Fuel Consumption"), 32});
    stats_->updateRow(3, {QStringLiteral("Gear Changes"), 32});
    stats_->updateRow(4, {QStringLiteral("Distance (kms)"), 32});
    stats_->updateRow(5, {QStringLiteral("Peak HP"), 32});
    stats_->updateRow(6, {QStringLiteral("Peak Torque"), 32});
    stats_->updateRow(7, {QStringLiteral("RPM"), 32});
    stats_->updateRow(8, {QStringLiteral("Lap % at Full Throttle"), 0});
}

void testPage::willShow(const plat::SceneParams&)
{
    view()->setPosition(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    if (hooks_.loadHub)
        hooks_.loadHub();
}

void testPage::didShow(const plat::SceneParams&)
{
    // The listener holds a bare this, so willHide has to replace it before the scene goes away.
    if (hooks_.setRuntimeTouchCallback)
        hooks_.setRuntimeTouchCallback([this](const plat::TouchEvent& e) { return onTouch(e); });
    if (hooks_.addCallback)
        hooks_.addCallback(*this);
}

void testPage::willHide()
{
    if (hooks_.setRuntimeTouchCallback)
        hooks_.setRuntimeTouchCallback({});
    if (hooks_.removeCallback)
        hooks_.removeCallback(*this);
    // Forget a touch cut short by hiding; otherwise the first touch after the next show could be
    // taken for a second finger.
    followedTouch_ = -1;
}

void testPage::destroy()
{
    plat::log(QStringLiteral("[TESTPAGE]:destroy"));
    // Covers a scene destroyed without being hidden first. After a normal hide the hook is called
    // a second time for the same scene.
    if (hooks_.removeCallback)
        hooks_.removeCallback(*this);
}

void testPage::onDataCallback(const QString& type, const TelemetryRecord* data)
{
    if (!data)
        return;
    if (type == QLatin1String("DataUpdate")) {
        update(*data);
    } else if (type == QLatin1String("DataInit")) {
        raceState_ = data->raceState;
        sessionState_ = data->sessionState;
    }
}

void testPage::update(const TelemetryRecord& t)
{
    const std::array<double, 4> temps{t.flTemp, t.frTemp, t.rlTemp, t.rrTemp};
    for (size_t i = 0; i < temps.size(); ++i) {
        // The first record seeds both extremes. Starting from the zeros in the arrays would pin
        // the minimum at 0; with 80, 78, 85 the result is 78 and 85.
        tyreMin_[i] = seenTyres_ ? std::min(tyreMin_[i], temps[i]) : temps[i];
        tyreMax_[i] = seenTyres_ ? std::max(tyreMax_[i], temps[i]) : temps[i];
    }
    // Set after the loop, so that all four corners are seeded from the same record.
    seenTyres_ = true;

    topSpeed_ = std::max(topSpeed_, t.speed);
    // A shift into neutral is neither counted nor remembered: 3, 0, 3 is no change.
    if (t.gear != lastGear_ && t.gear != 0) {
        // lastGear_ starts at 0, so the first forward gear counts too: 1, 2, 0, 3 gives three
        // changes.
        ++gearChanges_;
        lastGear_ = t.gear;
    }
    peakHp_ = std::max(peakHp_, t.hp);
    // An infinite reading would stay the peak for good, so it is skipped. The fraction is dropped:
    // 412.8 counts as 412.
    if (std::isfinite(t.torque))
        peakTorque_ = std::max(peakTorque_, std::floor(t.torque));

    if (t.lap != lastLap_) {
        // The finished lap's share is taken before its counters are cleared: 600 full-throttle
        // updates out of 900 give 66. If the first record is already on a later lap there are no
        // updates yet, and the test avoids dividing by zero.
        if (lapUpdates_ > 0)
            fullThrottleShare_ = int(std::floor(lapFullThrottle_ * 100.0 / lapUpdates_));
        lapUpdates_ = 0;
        lapFullThrottle_ = 0;
        lastLap_ = t.lap;
    }
    // Counted before the division below, which therefore has a divisor of at least 1.
    ++lapUpdates_;
    if (t.throttle >= 99)
        ++lapFullThrottle_;
    // Laps 0 and 1 show the running share. From lap 2 on the table holds the last finished lap's
    // figure, so joining at lap 5 shows 0 until lap 6 begins.
    if (lastLap_ == 0 || lastLap_ == 1)
        fullThrottleShare_ = int(std::floor(lapFullThrottle_ * 100.0 / lapUpdates_));

    for (int i = 0; i < 4; ++i)
        tyres_->updateRow(i + 1, {QString::fromLatin1(CORNERS[size_t(i)]), temps[size_t(i)], tyreMin_[size_t(i)],
                                  tyreMax_[size_t(i)]});
    stats_->updateRow(1, {QStringLiteral("Top Speed"), topSpeed_});
    stats_->updateRow(2, {QStringLiteral("Fuel Consumption"), 0});
    stats_->updateRow(3, {QStringLiteral("Gear Changes"), gearChanges_});
    stats_->updateRow(4, {QStringLiteral("Odometer (kms)"), QString::asprintf("%.1f", t.odometerKM)});
    stats_->updateRow(5, {QStringLiteral("Peak HP"), peakHp_});
    stats_->updateRow(6, {QStringLiteral("Peak Torque"), peakTorque_});
    stats_->updateRow(7, {QStringLiteral("RPM"), t.rpm});
    stats_->updateRow(8, {QStringLiteral("Lap % at Full Throttle"), fullThrottleShare_});
}

// Returning true keeps the touch here. A second finger clears followedTouch_, so when touch 1 is
// joined by touch 2, neither one's end is passed on. Moves of the followed touch reach the last
// return and leave it followed.
bool testPage::onTouch(const plat::TouchEvent& e)
{
    // Only the end of a lone tap goes on to the shell (next page); everything else stays.
    if (followedTouch_ >= 0 && e.id != followedTouch_) {
        followedTouch_ = -1;
        return true;
    }
    if (e.phase == QLatin1String("began")) {
        followedTouch_ = e.id;
        return true;
    }
    if (e.id == followedTouch_ && (e.phase == QLatin1String("ended") || e.phase == QLatin1String("cancelled"))) {
        followedTouch_ = -1;
        // False, which passes the touch on, for "ended"; a cancelled touch is kept.
        return e.phase != QLatin1String("ended");
    }
    return true;
}

// ---- frame counter ----

testPageFrameCounter::testPageFrameCounter(Shell& shell, QGraphicsItem* parent) : plat::Group(parent), shell_(shell)
{
    // Above every scene view, however often the scenes are raised.
    setZValue(1e12);
    text_ = newText(shell_, {this, QStringLiteral("FPS"), shell_.STAGE_LEFT + 260, shell_.STAGE_TOP + 16, 512, 0,
                             QStringLiteral("systemFontBold"), 24, QStringLiteral("left")});
    // With this as the receiver, Qt drops the connection when the counter is deleted. Without a
    // stage the text stays at "FPS".
    if (shell_.stage)
        connect(shell_.stage, &plat::Stage::frameTick, this, &testPageFrameCounter::onFrame);
}

void testPageFrameCounter::onFrame()
{
    if (!shell_.clock)
        return;
    const qint64 now = shell_.clock->nowMs();
    if (now < 5000)
        return;
    // The first tick past five seconds opens the first period and is itself counted at the end of
    // this method.
    if (!counting_) {
        counting_ = true;
        secondStart_ = now;
        frames_ = 0;
    }
    // The first frame after a full second shows that second's count and starts the next.
    if (now - secondStart_ >= 1000) {
        ++samples_;
        sum_ += frames_;
        text_->setText(QStringLiteral("FPS: %1 (Avg[%2] : %3)")
                           .arg(frames_)
                           .arg(samples_)
                           .arg(QString::asprintf("%.2f", sum_ / samples_)));
        // The frame that closes a period belongs to the next one, since it is added after this
        // reset. With ticks every 20 ms from 5000, the tick at 6000 shows 50 and then counts as 1.
        // A period that runs over 1000 ms is not scaled back.
        frames_ = 0;
        secondStart_ = now;
        // The average starts afresh after 60 samples; the text already set keeps showing Avg[60]
        // until the next period ends.
        if (samples_ >= 60) {
            samples_ = 0;
            sum_ = 0;
        }
    }
    ++frames_;
}

// The scene factory holds shell by reference, so shell must outlive it, while the hooks are copied
// into the factory and again into each scene it builds. Registration comes before goTo, which asks
// for the scene by name. The counter is parented to the stage's root.
testPageFrameCounter* openDeveloperTestScene(Shell& shell, plat::SceneManager& scenes, testPageHooks hooks)
{
    scenes.registerScene(QString::fromLatin1(testPage::NAME),
                         [&shell, hooks] { return std::make_unique<testPage>(shell, hooks); });
    scenes.goTo(QString::fromLatin1(testPage::NAME));
    return shell.stage ? new testPageFrameCounter(shell, shell.stage->root()) : nullptr;
}
