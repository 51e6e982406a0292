/*
 * Shows the lap chart model as text items and lets the user scroll them by touch. Telemetry,
 * option changes and resets go to the model first; applyChanges then collects what the model
 * reports as changed and redraws those cells, line visibility and scroll limits. Items live on
 * three sibling layers: the control itself with the sector shading, timingLayer_ with the
 * scrolling laps, and vLinesLayer_ with the fixed header, column frames and best lines. Scrolling
 * moves timingLayer_ as a whole, so its y is the scroll offset. Exports read the model, not the
 * screen.
 */
#include "timing/UIControl_LapTimeChart.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/Font.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"
#include "timing/LapChartExport.h"

#include <cmath>
#include <stdexcept>

namespace {

// Runs inside the initializer list, so a missing layer throws before the base class is built with
// it.
plat::Group* requireLayer(plat::Group* parentLayer)
{
    if (!parentLayer)
        throw std::invalid_argument("You must specify a display group");
    return parentLayer;
}

const plat::Clock& requireClock(const Shell& shell)
{
    if (!shell.clock)
        throw std::invalid_argument("The lap chart needs the app clock");
    return *shell.clock;
}

} // namespace

QColor UIControl_LapTimeChart::colourOf(TimingColour c)
{
    switch (c) {
    case TimingColour::Green: return plat::rgba(0.27, 0.71, 0.04);
    case TimingColour::Red: return plat::rgba(0.78, 0, 0);
    case TimingColour::Yellow: return plat::rgba(0.98, 0.94, 0.2);
    case TimingColour::Aqua: return plat::rgba(0, 1, 1);
    case TimingColour::Purple: return plat::rgba(1, 0, 1);
    case TimingColour::Gray: return plat::rgba(0.5, 0.5, 0.5);
    // White leaves the switch and shares the final return, which also catches a value outside the
    // enum.
    case TimingColour::White: break;
    }
    return plat::rgba(1, 1, 1);
}

UIControl_LapTimeChart::UIControl_LapTimeChart(Shell& shell, plat::Group* parentLayer, double baseX, double baseY,
                                               double baseWidth, double baseHeight)
    : plat::Group(requireLayer(parentLayer)), shell_(shell), model_(requireClock(shell), shell.CONFIGMGR),
      baseX_(baseX), baseY_(baseY), baseWidth_(baseWidth), baseHeight_(baseHeight), fontText_(shell.FONT_TEXT),
      fontNumeric_(shell.FONT_NUMERIC), fontLapTimes_(shell.FONT_LAPTIMES)
{
    // Checked before the two layers are made: a constructor that throws does not run its own
    // destructor, so they would stay behind in parentLayer.
    if (!shell.assets)
        throw std::invalid_argument("The lap chart needs the shell's assets");
    timingLayer_ = new plat::Group(parentLayer);
    vLinesLayer_ = new plat::Group(parentLayer);

    // Columns: lap number, lap time, lap gap, then time and gap of each sector.
    const double extra = std::floor((baseWidth - 960) * 0.125);
    const double wLapTime = 150 + extra, wLapGap = 112 + extra, wSectTime = 108 + extra, wSectGap = 108 + extra;
    colW_ = {50, wLapTime, wLapGap, wSectTime, wSectGap, wSectTime, wSectGap, wSectTime, wSectGap};
    double x = baseX;
    for (size_t i = 0; i < colW_.size(); ++i) {
        colX_[i] = x;
        x += colW_[i];
    }

    // Best band along the bottom of the screen, over whatever scrolls beneath it.
    const double H = shell.HALF_HEIGHT, W = shell.STAGE_WIDTH;
    auto* bg = new plat::Rect(W, 94, vLinesLayer_);
    bg->setPosition(0, H - 47);
    bg->setFillColor(0, 0.1, 0.1);
    auto* sep = new plat::Rect(W, 10, vLinesLayer_);
    sep->setPosition(0, H - 89);
    sep->setFillColor(plat::grey(0.18));
    sep->setStrokeColor(plat::grey(0.3));
    sep->setStrokeWidth(1);
    // These lines use makeLine too, so their place follows from their number: a line numbered -1
    // would be centred at H + 42 - 2 * 28 = H - 14. They are shown whatever their visible flag
    // says, and share views_ with the laps, so their numbers must differ from lap numbers.
    for (const LapChartLine* best : {&model_.sbLine(), &model_.pbLine(), &model_.tbLine()}) {
        LineView& v = makeLine(vLinesLayer_, *best, H + 42);
        v.group->setVisible(true);
    }

    const double top = baseY + lapLineHeight; // top of line 1
    auto* sectors = new plat::Rect(3 * (wSectTime + wSectGap), baseHeight, this);
    sectors->setAnchor(0, 0);
    sectors->setPosition(colX_[3], top);
    sectors->setFillColor(1, 1, 0, 0.1);
    sectors->setStrokeColor(1, 1, 0, 0.1);
    sectors->setStrokeWidth(1);

    auto* header = new plat::Rect(baseWidth, lapLineHeight - 1, vLinesLayer_);
    header->setPosition(baseX + baseWidth / 2, baseY + 12);
    header->setFillGradient({plat::grey(0.38), plat::grey(0.18), {0, 1}});
    header->setStrokeColor(plat::grey(0.3));
    header->setStrokeWidth(1);
    const char* const names[] = {"Lap", "Laptime", "Gap", "Sector 1", "Sector 2", "Sector 3"};
    // A sector's name stands over its time column; the gap column to the right of it has no name
    // of its own.
    const int nameColumn[] = {0, 1, 2, 3, 5, 7};
    for (int i = 0; i < 6; ++i) {
        const size_t c = size_t(nameColumn[i]);
        plat::Text* t = newText(shell_, {vLinesLayer_, QString::fromLatin1(names[i]), colX_[c] + colW_[c] / 2 - 4,
                                         baseY + 12 + 2, 0, 0, fontText_, 20, QStringLiteral("center")});
        // Squeezed, never cut, when the column is too narrow for it.
        const double room = colW_[c] - 8;
        const double w = t->textWidth();
        if (w > room && w > 0)
            t->setXScale(std::max(room, 1.0) / w);
        headerTexts_[size_t(i)] = t;
    }

    for (size_t c = 0; c < colW_.size(); ++c) {
        auto* frame = new plat::Rect(colW_[c], baseHeight, vLinesLayer_);
        frame->setAnchor(0, 0);
        frame->setPosition(colX_[c], top);
        frame->setFillColor(0, 0, 0, 0);
        frame->setStrokeColor(1, 1, 1, 0.3);
        frame->setStrokeWidth(1);
    }

    for (const auto& [num, line] : model_.lines())
        makeLine(timingLayer_, line, baseY + 14 + lapLineHeight);
    // The lines were just drawn from the current model, so the changes pending up to now are
    // dropped.
    model_.takeChanges();

    input_ = shell.input;
    if (input_)
        touchObserver_ = input_->addTouchObserver([this](const plat::TouchEvent& e) { runtimeTouchHandler(e); });
}

UIControl_LapTimeChart::~UIControl_LapTimeChart()
{
    // The observer's callback holds this, so it has to be removed before the object goes. input_
    // is a QPointer and reads null if the input object was destroyed first.
    if (input_)
        input_->removeTouchObserver(touchObserver_);
    // The layers are children of parentLayer, so the base destructor does not remove them. If the
    // parent has already deleted them, the QPointers are null and delete does nothing.
    delete timingLayer_.data();
    delete vLinesLayer_.data();
}

// Creates the items of one line, registers them in views_ under its number and fills the cells.
// Call it once for a number: a second call would overwrite the view while the old items stayed on
// the layer. The returned reference stays valid as lines are added, because std::map does not move
// its elements.
UIControl_LapTimeChart::LineView& UIControl_LapTimeChart::makeLine(plat::Group* layer, const LapChartLine& line,
                                                                   double lapBaseY)
{
    const double centre = lapBaseY + lapLineHeight * (line.num - 1);
    // Odd lines carry a faint band, shown even while the line itself is hidden.
    if (line.num % 2 != 0) {
        auto* band = new plat::Rect(baseWidth_, lapLineHeight, layer);
        band->setPosition(baseX_ + baseWidth_ / 2, centre);
        band->setFillColor(1, 1, 1, 0.12);
        band->setStrokeColor(1, 1, 1, 0.12);
        band->setStrokeWidth(1);
    }
    LineView& v = views_[line.num];
    v.group = new plat::Group(layer);
    auto* underline = new plat::Line(QPointF(baseX_, centre + 14), QPointF(baseX_ + baseWidth_, centre + 14), v.group);
    underline->setStrokeColor(1, 1, 0, 0.5);
    underline->setStrokeWidth(1);
    for (int c = 0; c < LapChartLine::kCells; ++c) {
        const bool gap = c == LapChartLine::curGap || c == LapChartLine::s1Gap || c == LapChartLine::s2Gap
            || c == LapChartLine::s3Gap;
        const QString font = c == LapChartLine::lapNum ? fontNumeric_ : fontLapTimes_;
        // Right end 4 units inside the column. No wrapping box: a time wider than its column
        // (a sector of minutes) grows to the left rather than breaking onto a second line.
        const double right = colX_[size_t(c)] + colW_[size_t(c)] - 4;
        plat::Text* t = newText(shell_, {v.group, QString(), right, centre + 2, 0, 0, font, gap ? 20.0 : lapFontSize,
                                         QStringLiteral("right")});
        t->setAnchorX(1);
        t->setPosition(right, centre + 2);
        v.cells[size_t(c)] = t;
        drawCell(v, line, c);
    }
    v.group->setVisible(line.visible);
    return v;
}

// Brings one cell up to date, touching the item only where text or colour differs.
void UIControl_LapTimeChart::drawCell(LineView& v, const LapChartLine& line, int cell)
{
    plat::Text* t = v.cells[size_t(cell)];
    const LapChartCell& c = line.cells[size_t(cell)];
    if (t->text() != c.text) {
        t->setText(c.text);
        // A time of minutes in a sector column is squeezed to keep clear of the column before.
        const double room = colW_[size_t(cell)] - 12;
        const double w = t->textWidth();
        t->setXScale(w > room && w > 0 && room > 0 ? room / w : 1);
    }
    const QColor colour = colourOf(c.colour);
    if (t->fillColor() != colour)
        t->setFillColor(colour);
}

// Takes the model's pending changes, which hands them over once, and applies them in a fixed
// order: cells first, since they may create a line, then visibility, which needs the line to
// exist. The reset comes before the scroll limit, so a limit reported together with a reset is the
// one that remains.
void UIControl_LapTimeChart::applyChanges()
{
    LapChartModel::Changes ch = model_.takeChanges();
    for (const auto& [num, mask] : ch.cells) {
        const LapChartLine* line = model_.line(num);
        if (!line)
            continue;
        auto it = views_.find(num);
        // A new line is drawn whole from the model, visibility included, so its mask is not
        // needed.
        if (it == views_.end()) {
            makeLine(timingLayer_, *line, baseY_ + 14 + lapLineHeight);
            continue;
        }
        for (int c = 0; c < LapChartLine::kCells; ++c)
            if (mask & (1u << c))
                drawCell(it->second, *line, c);
    }
    for (const auto& [num, shown] : ch.shown) {
        auto it = views_.find(num);
        if (it != views_.end())
            it->second.group->setVisible(shown);
    }
    if (ch.reset) {
        yScrollMin_ = 0;
        setScrollOffset(0);
    }
    if (ch.scrollLimit) {
        // In doubles: a lap count times the line height cannot overflow here.
        yScrollMin_ = baseHeight_ - lapLineHeight * (double(model_.maxLapNum()) + 5);
        if (autoScroll_ && yScrollMin_ < 0)
            setScrollOffset(yScrollMin_);
    }
}

double UIControl_LapTimeChart::scrollOffset() const { return timingLayer_ ? timingLayer_->y() : 0; }

void UIControl_LapTimeChart::setScrollOffset(double y)
{
    if (timingLayer_ && timingLayer_->y() != y)
        timingLayer_->setY(y);
}

void UIControl_LapTimeChart::update(const TelemetryRecord& telemetry)
{
    model_.update(telemetry);
    applyChanges();
}

void UIControl_LapTimeChart::updateOptions()
{
    model_.updateOptions();
    applyChanges();
}

void UIControl_LapTimeChart::reset()
{
    model_.reset();
    applyChanges();
}

// Reads the state the last touch left behind. It survives the end of the touch, so it can still be
// asked for afterwards, until the next touch begins.
int UIControl_LapTimeChart::isSwiping() const
{
    if (touchState_ == STATE_SWIPING_LEFT)
        return -1;
    if (touchState_ == STATE_SWIPING_RIGHT)
        return 1;
    return 0;
}

bool UIControl_LapTimeChart::runtimeTouchHandler(const plat::TouchEvent& e)
{
    // A second finger ends the tracking instead of taking over. Later events of either finger are
    // then refused until a new touch begins.
    if (lastTouchID_ && *lastTouchID_ != e.id) {
        lastTouchID_.reset();
        return true;
    }
    if (!lastTouchID_ && e.phase != QLatin1String("began"))
        return false;

    if (e.phase == QLatin1String("began")) {
        lastTouchID_ = e.id;
        touchState_ = STATE_CLICKBEGIN;
        lastTouchY_ = e.y;
        return true;
    }
    if (e.phase == QLatin1String("moved")) {
        // The kind of gesture is decided once, after at least 20 units of travel, and then kept
        // until the next touch. An exactly diagonal move leaves it open for the next event. A
        // finger moving left gives STATE_SWIPING_RIGHT.
        if (touchState_ == STATE_CLICKBEGIN) {
            const double dx = e.x - e.xStart, dy = e.y - e.yStart;
            const double dist = std::sqrt(dx * dx + dy * dy);
            if (dist >= kTouchThreshold && std::abs(dy) > std::abs(dx))
                touchState_ = STATE_SCROLLTIMING;
            else if (dist >= kTouchThreshold && std::abs(dx) > std::abs(dy))
                touchState_ = dx < 0 ? STATE_SWIPING_RIGHT : STATE_SWIPING_LEFT;
        }
        if (touchState_ == STATE_SCROLLTIMING) {
            // lastTouchY_ still holds the starting point on the first scrolling move, so the
            // travel used to recognise the drag is included and the list catches up with the
            // finger.
            double y = scrollOffset() + (e.y - lastTouchY_);
            lastTouchY_ = e.y;
            // A drag stops the list from following new laps. Pulling past the lower limit, or
            // pulling a list that fits completely, turns following on again.
            autoScroll_ = false;
            if (y > 0) {
                y = 0;
                if (yScrollMin_ >= 0)
                    autoScroll_ = true;
            } else if (y < yScrollMin_) {
                y = yScrollMin_ >= 0 ? 0 : yScrollMin_;
                autoScroll_ = true;
            }
            setScrollOffset(y);
        }
        return true;
    }
    if (e.phase == QLatin1String("ended")) {
        lastTouchID_.reset();
        // A touch that never became a drag or swipe is left unclaimed as a tap.
        return touchState_ != STATE_CLICKBEGIN;
    }
    return true;
}

plat::Text* UIControl_LapTimeChart::cellText(int line, int cell) const
{
    const auto it = views_.find(line);
    // An unknown line or a cell index outside the row gives null.
    return it == views_.end() || cell < 0 || cell >= LapChartLine::kCells ? nullptr : it->second.cells[size_t(cell)];
}

plat::Group* UIControl_LapTimeChart::lineGroup(int line) const
{
    const auto it = views_.find(line);
    return it == views_.end() ? nullptr : it->second.group;
}

QString UIControl_LapTimeChart::getSessionInfoForEmail() const
{
    return lapchart::sessionSummary(model_, timing::exportDateText(wallClock_()));
}

void UIControl_LapTimeChart::saveStatsToClipboard(const QString& statsFormat)
{
    // One reading of the clock serves both the date line and the file name; two readings could
    // fall in different seconds.
    const QDateTime now = wallClock_();
    timing::deliverExport(shell_, lapchart::lapChartExport(model_, statsFormat, timing::exportDateText(now)),
                          QStringLiteral("lapchart_"), QStringLiteral("Exported Lap Chart to "), statsFormat, now);
}

void UIControl_LapTimeChart::saveAllPBsToClipboard(const QString& statsFormat)
{
    // Without a config manager the list is built from an empty optional. The clock is needed only
    // for the file name here.
    const QString text = lapchart::personalBestList(shell_.CONFIGMGR ? shell_.CONFIGMGR->getAllPBs() : std::nullopt,
                                                    statsFormat);
    timing::deliverExport(shell_, text, QStringLiteral("PBs_"), QStringLiteral("Exported PB's to "), statsFormat,
                          wallClock_());
}
