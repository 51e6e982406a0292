/*
 * Shows the live timing board: one prebuilt row for each position, filled from the model's car
 * records. updateDisplay asks the model which rows need drawing, and drawRow turns a record into
 * cell texts and colours. Changes of display mode, car count or visible rows arrive through
 * separate methods that adjust headers, scroll limit and visibility. Rows scroll with
 * timingLayer_, while header and column frames stay put on linesLayer_. Both layers are siblings
 * of the control, which deletes them itself, and a delayed timer redraws the board after a mode
 * change.
 */
#include "timing/UIControl_TimingChart.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/WidgetCommon.h"
#include "platform/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "timing/LiveTimingCells.h"
#include "timing/LiveTimingExport.h"

#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>
#include <stdexcept>

namespace {

// Checks the timers as well, because the initializer list dereferences them right after the clock.
// Members are initialized in the order of their declaration, so clock_ has to be declared before
// timers_ for this check to come first.
plat::Clock& requireClock(Shell& shell)
{
    if (!shell.clock || !shell.timers)
        throw std::invalid_argument("The leaderboard needs the app clock and timers");
    return *shell.clock;
}

bool leftAligned(int c)
{
    return c == UIControl_TimingChart::COL_POS || c == UIControl_TimingChart::COL_NAME
        || c == UIControl_TimingChart::COL_LAPS;
}

// Header texts until the first display mode arrives, indexed by column.
const char* const kCreatedHeaders[] = {"Pos", "Name", "Lap", "Best", "Gap", "Sector 1", "Sector 2", "Sector 3"};

} // namespace

UIControl_TimingChart::UIControl_TimingChart(Shell& shell, plat::Group* parentLayer, double baseX, double baseY,
                                             double baseWidth, double baseHeight)
    : plat::Group(widgets::requireLayer(parentLayer)), shell_(shell), clock_(requireClock(shell)),
      timers_(*shell.timers), fontText_(shell.FONT_TEXT), fontNumeric_(shell.FONT_NUMERIC),
      fontLapTimes_(shell.FONT_LAPTIMES), baseX_(baseX), baseY_(baseY), baseWidth_(baseWidth),
      baseHeight_(baseHeight), model_(clock_, this)
{
    // Columns: position and laps stay 50 wide, the others share what the width adds.
    const double extra = std::floor((baseWidth - 960) * 0.167);
    const double widths[kColumns] = {50, 260 + extra, 50, 150 + extra, 112 + extra, 112 + extra, 112 + extra, 112 + extra};
    double x = baseX;
    for (int c = 0; c < kColumns; ++c) {
        colLeft_[size_t(c)] = x;
        colWidth_[size_t(c)] = widths[c];
        x += widths[c];
    }
    // Allows 13.2 units for a character, plus one: a name column of 260 gives 19 + 1 = 20. The
    // outer max keeps at least one for a very narrow board. cutName applies this number to bytes,
    // so names with accented letters are cut sooner.
    maxNameChars_ = std::max(1, int(std::floor(widths[COL_NAME] / 13.2)) + 1);
    yScrollMaxPlayers_ = -kLapLineHeight * MAX_PLAYERS + baseHeight;

    timingLayer_ = new plat::Group(parentLayer);
    linesLayer_ = new plat::Group(parentLayer);
    // Positions count from 1 and index rows_ directly. Building all rows in advance means later
    // updates only fill, show or hide them.
    for (int p = 1; p <= LiveTimingModel::kMaxPositions; ++p)
        buildRow(p);
    buildHeader();

    if (shell.input)
        touchObserver_ = shell.input->addTouchObserver([this](const plat::TouchEvent& e) { runtimeTouchHandler(e); });
}

UIControl_TimingChart::~UIControl_TimingChart()
{
    // The timer's callback uses this, so a redraw still waiting must be cancelled before the
    // object goes; the touch observer is removed for the same reason.
    timers_.cancel(delayedRedraw_);
    if (shell_.input)
        shell_.input->removeTouchObserver(touchObserver_);
    // The two other layers are the caller's children; they go with the control.
    delete timingLayer_.data();
    delete linesLayer_.data();
}

// Makes an empty text at height y in a column, 8 units in from the edge it is aligned to. The
// anchor matches the alignment, so squeezing the text later leaves that edge in place.
plat::Text* UIControl_TimingChart::newCellText(QGraphicsItem* parent, Column c, double y, double size,
                                               const QString& font)
{
    const double left = colLeft_[size_t(c)];
    const double w = colWidth_[size_t(c)];
    plat::Text* t;
    if (leftAligned(c)) {
        t = newText(shell_, {parent, QString(), left + 8, y, 0, 0, font, size, QStringLiteral("left")});
        t->setAnchorX(0);
    } else {
        // The box reaches 64 units into the column on the left, so a long time never wraps.
        t = newText(shell_, {parent, QString(), left + w - 8, y, w - 8 + 64, 0, font, size, QStringLiteral("right")});
        t->setAnchorX(1);
    }
    return t;
}

void UIControl_TimingChart::buildHeader()
{
    const double h = kLapLineHeight - 1;
    auto* bar = new plat::Rect(baseWidth_, h, linesLayer_);
    bar->setPosition(baseX_ + baseWidth_ / 2, baseY_ + 12);
    bar->setFillGradient({plat::grey(0.38), plat::grey(0.18), {0, 1}});
    bar->setStrokeColor(plat::grey(0.3));
    bar->setStrokeWidth(1);
    // The frames start below the header bar; the max avoids a negative height when the board is
    // lower than one line.
    const double frameHeight = std::max(0.0, baseHeight_ - kLapLineHeight);
    for (int c = 0; c < kColumns; ++c) {
        auto* frame = new plat::Rect(colWidth_[size_t(c)], frameHeight, linesLayer_);
        frame->setAnchor(0, 0);
        frame->setPosition(colLeft_[size_t(c)], baseY_ + kLapLineHeight);
        frame->setFillColor(plat::rgba(0, 0, 0, 0));
        frame->setStrokeColor(plat::rgba(1, 1, 1, 0.3));
        frame->setStrokeWidth(1);
    }
    for (int c = 0; c < kColumns; ++c) {
        headers_[size_t(c)] = newCellText(linesLayer_, Column(c), baseY_ + 14, kHeaderFontSize, fontText_);
        setHeaderText(Column(c), QString::fromLatin1(kCreatedHeaders[c]));
    }
}

// Builds the row of position p, one line height below the header for p = 1. The band belongs to
// timingLayer_ and not to r.line, so hiding the row leaves the striped background visible.
void UIControl_TimingChart::buildRow(int p)
{
    Row& r = rows_[size_t(p)];
    const double top = baseY_ + kLapLineHeight * p;
    const double centre = top + kLapLineHeight / 2;
    if (p % 2 == 1) {
        r.band = new plat::Rect(baseWidth_, kLapLineHeight, timingLayer_);
        r.band->setAnchor(0, 0);
        r.band->setPosition(baseX_, top);
        r.band->setFillColor(plat::rgba(1, 1, 1, 0.12));
    }
    r.line = new plat::Group(timingLayer_);
    r.underline = new plat::Rect(baseWidth_, 1, r.line);
    r.underline->setAnchor(0, 0.5);
    r.underline->setPosition(baseX_, top + kLapLineHeight);
    r.underline->setFillColor(plat::rgba(1, 1, 0, 0.5));
    const QString fonts[kColumns] = {fontNumeric_, fontText_, fontNumeric_, fontLapTimes_,
                                     fontLapTimes_, fontLapTimes_, fontLapTimes_, fontLapTimes_};
    for (int c = 0; c < kColumns; ++c)
        r.texts[size_t(c)] = newCellText(r.line, Column(c), centre + 1, kFontSize, fonts[c]);
    // A row stands for a position and not for a car, so this number is written once and clearRows
    // leaves it alone.
    r.texts[COL_POS]->setText(QString::number(p));
    r.texts[COL_POS]->setFillColor(timing::timingColour(QStringLiteral("aqua")));
    r.texts[COL_LAPS]->setFillColor(timing::timingColour(QStringLiteral("yellow")));
    r.texts[COL_GAP]->setFillColor(timing::timingColour(QStringLiteral("gray")));
    r.line->setVisible(false);
}

// Narrows a text to its column less the margin. The scale goes back to 1 first, so a text that was
// squeezed before is measured at its natural width and a shorter one regains full size. In a
// column of 112 with a margin of 16 the room is 96, and a text 120 wide gets 0.8.
void UIControl_TimingChart::squeeze(plat::Text* t, Column c, double margin)
{
    const double room = colWidth_[size_t(c)] - margin;
    t->setXScale(1);
    const double w = t->textWidth();
    if (w > room && w > 0)
        t->setXScale(room / w);
}

void UIControl_TimingChart::setHeaderText(Column c, const QString& text)
{
    plat::Text* t = headers_[size_t(c)];
    t->setText(text);
    squeeze(t, c);
}

int UIControl_TimingChart::isSwiping() const
{
    if (touchState_ == STATE_SWIPING_LEFT)
        return -1;
    if (touchState_ == STATE_SWIPING_RIGHT)
        return 1;
    return 0;
}

bool UIControl_TimingChart::delayedRedrawPending() const
{
    // An id of 0 means that no redraw was scheduled or that it has already run.
    return delayedRedraw_ != 0 && timers_.isActive(delayedRedraw_);
}

// Cuts a UTF-8 name to at most maxBytes without splitting a character. A negative limit counts as
// 0 and gives an empty name.
QByteArray UIControl_TimingChart::cutName(const QByteArray& utf8, int maxBytes)
{
    if (maxBytes < 0)
        maxBytes = 0;
    if (utf8.size() <= maxBytes)
        return utf8;
    // Back off over continuation bytes (10xxxxxx) so no character is split.
    qsizetype end = maxBytes;
    // utf8[end] is the first byte to be dropped, so it must begin a character. "José" takes 5
    // bytes; with a limit of 4 that byte is the second half of the é, end goes back to 3 and "Jos"
    // remains.
    while (end > 0 && (quint8(utf8[end]) & 0xC0) == 0x80)
        --end;
    return utf8.left(end);
}

void UIControl_TimingChart::setTextIfChanged(plat::Text* t, const QString& text)
{
    if (t->text() != text)
        t->setText(text);
}

void UIControl_TimingChart::setTimeCell(Row& r, Column c, const QString& text, const QString& colour)
{
    plat::Text* t = r.texts[size_t(c)];
    if (t->text() != text) {
        // Measuring happens only after a new text. setCell then finds the text already in place
        // and just compares the colour.
        t->setText(text);
        // A time over a minute is as wide as a sector column: keep 8 clear of its neighbour.
        squeeze(t, c, 16);
    }
    setCell(t, text, colour);
}

void UIControl_TimingChart::setCell(plat::Text* t, const QString& text, const QString& colour)
{
    setTextIfChanged(t, text);
    const QColor c = timing::timingColour(colour);
    if (t->fillColor() != c)
        t->setFillColor(c);
}

// Writes a whole row from one record. Items are changed only where the content differs, so drawing
// an unchanged row again costs little.
void UIControl_TimingChart::drawRow(Row& r, const CarStats& rec)
{
    const timing::RowCells cells = timing::rowCells(model_, rec);
    setTextIfChanged(r.texts[COL_LAPS], cells.laps);

    const QString name = QString::fromUtf8(cutName(rec.displayName, maxNameChars_));
    // shownName remembers the cut name last written, so the name is squeezed again only when it
    // changes.
    if (name != r.shownName) {
        r.shownName = name;
        r.texts[COL_NAME]->setText(name);
        // 8 in from the left and 8 clear of the laps on the right, so the two read apart.
        squeeze(r.texts[COL_NAME], COL_NAME, 16);
    }
    for (int n = 0; n < 3; ++n)
        setTimeCell(r, Column(COL_S1 + n), cells.sectors[n].text, cells.sectors[n].colour);
    setTimeCell(r, COL_LAPTIME, cells.lapTime.text, cells.lapTime.colour);
    // Passing the text already shown changes nothing but the colour.
    setCell(r.texts[COL_NAME], r.texts[COL_NAME]->text(), cells.nameColour);
    setTimeCell(r, COL_GAP, cells.gap.text, cells.gap.colour);
}

// Draws the rows the model hands over and makes them visible. A row marked whole is drawn
// completely; otherwise just the gap is renewed, and that only in a race and when refreshGap is
// set.
void UIControl_TimingChart::updateDisplay(bool refreshGap)
{
    const bool race = model_.lastSessionState() == SESSION_RACE;
    const QByteArray& player = model_.playerName();
    model_.takeRedraw([&](int p, const QByteArray& key, const CarStats& rec, bool whole) {
        Row& r = rows_[size_t(p)];
        if (!r.line->isVisible())
            r.line->setVisible(true);
        if (whole) {
            drawRow(r, rec);
        } else if (race && refreshGap) {
            const timing::Cell gap = timing::gapCell(model_, rec);
            setTimeCell(r, COL_GAP, gap.text, gap.colour);
        }
        // Must come after drawRow, which sets the name colour from the record: this way the
        // player's own name ends up green. An empty player name matches nobody.
        if (!player.isEmpty() && player == key)
            setCell(r.texts[COL_NAME], r.texts[COL_NAME]->text(), QStringLiteral("green"));
    });
}

// Switches the three mode-dependent headers, reports the new mode and schedules a redraw of the
// board.
void UIControl_TimingChart::displayModeChanged(int mode)
{
    static const char* const texts[][3] = {
        {"Laps", "Best", "Gap"},
        {"Lap", "Last", "Live Gap"},
        {"Lap", "Last", "Leader"},
        {"Laps", "Fastest Lap", "Gap"},
    };
    const bool decidedLeader = mode == DISPLAY_RACE_GAPLEADER && model_.isRaceFinished();
    // The clamp keeps the table access in range: mode 7 uses the last row and -1 the first. The
    // callback below still receives the mode as it was given.
    const auto& t = texts[std::clamp(mode, 0, 3)];
    setHeaderText(COL_LAPS, QString::fromLatin1(decidedLeader ? "Laps" : t[0]));
    setHeaderText(COL_LAPTIME, QString::fromLatin1(decidedLeader ? "Race Time" : t[1]));
    setHeaderText(COL_GAP, QString::fromLatin1(t[2]));
    plat::log(QStringLiteral("New Live Timing Display Mode = ") + QLatin1String(displayModeName(mode)));
    if (modeChanged_) {
        // Called through a copy, so a callback that replaces modeChanged_ does not destroy the
        // function that is running.
        const auto callback = modeChanged_;
        callback(mode);
    }
    // The board shows the new mode even when no telemetry comes.
    timers_.cancel(delayedRedraw_);
    delayedRedraw_ = timers_.after(kDelayedRedrawMs, [this] {
        // Cleared before drawing, so delayedRedrawPending no longer reports this timer.
        delayedRedraw_ = 0;
        updateDisplay(true);
    });
}

void UIControl_TimingChart::cancelDelayedRedraw()
{
    timers_.cancel(delayedRedraw_);
    delayedRedraw_ = 0;
}

// Sets how far the list may scroll for count cars. The last row may rise to three quarters of the
// board's height: rows totalling 1000 units on a board of 600 give -1000 + 450 = -550. Rows that
// fit give 0.
void UIControl_TimingChart::carCountChanged(int count)
{
    double min = -kLapLineHeight * count + 0.75 * baseHeight_;
    min = std::min(min, 0.0);
    min = std::max(min, yScrollMaxPlayers_);
    // The limit for the full field is positive when the board is taller than all its rows, so the
    // result is held at 0 once more. The touch handler's std::clamp needs a lower bound that is
    // not above 0.
    yScrollMin_ = std::min(min, 0.0);
    // With fewer cars the old offset may lie beyond the new limit; the list is pulled back at
    // once.
    if (timingLayer_->y() < yScrollMin_)
        timingLayer_->setY(yScrollMin_);
}

// Hides the rows first to last, both included, cutting the range to positions that exist. Their
// texts stay, and updateDisplay shows a row again when the model hands it over.
void UIControl_TimingChart::hideRows(int first, int last)
{
    for (int p = std::max(first, 1); p <= std::min(last, LiveTimingModel::kMaxPositions); ++p)
        rows_[size_t(p)].line->setVisible(false);
}

void UIControl_TimingChart::clearRows()
{
    for (int p = 1; p <= LiveTimingModel::kMaxPositions; ++p) {
        Row& r = rows_[size_t(p)];
        r.line->setVisible(false);
        for (int c = COL_NAME; c < kColumns; ++c) {
            r.texts[size_t(c)]->setText(QString());
            r.texts[size_t(c)]->setXScale(1);
        }
        r.texts[COL_NAME]->setXScale(1);
        // Has to go together with the name text: if it stayed, the same driver returning to this
        // row would count as already shown and the name would remain blank.
        r.shownName.clear();
    }
    timingLayer_->setY(0);
}

// Uses the same "Laps" and "Race Time" headers that displayModeChanged picks for the leader mode
// once the race is finished, for a race decided while the mode stays the same.
void UIControl_TimingChart::raceDecidedHeaders()
{
    setHeaderText(COL_LAPS, QStringLiteral("Laps"));
    setHeaderText(COL_LAPTIME, QStringLiteral("Race Time"));
    setHeaderText(COL_GAP, QStringLiteral("Leader"));
}

bool UIControl_TimingChart::runtimeTouchHandler(const plat::TouchEvent& e)
{
    // trackedTouch_ is -1 while no touch is followed. An event from another finger stops the
    // tracking, and further events are refused until a new touch begins.
    if (trackedTouch_ != -1 && e.id != trackedTouch_) {
        trackedTouch_ = -1;
        return true;
    }
    const bool began = widgets::isBegan(e);
    if (!began && trackedTouch_ == -1)
        return false;
    if (began) {
        trackedTouch_ = e.id;
        touchState_ = STATE_CLICKBEGIN;
        lastTouchY_ = e.y;
        return true;
    }
    if (widgets::isMoved(e)) {
        if (touchState_ == STATE_CLICKBEGIN) {
            const double dx = e.x - e.xStart;
            const double dy = e.y - e.yStart;
            // Below 20 units of travel the touch still counts as a tap. Beyond that the larger
            // direction decides between scrolling and swiping, once for the whole touch; a finger
            // moving left gives STATE_SWIPING_RIGHT.
            if (std::sqrt(dx * dx + dy * dy) >= 20) {
                if (std::abs(dy) > std::abs(dx))
                    touchState_ = STATE_SCROLLTIMING;
                else if (std::abs(dx) > std::abs(dy))
                    touchState_ = dx < 0 ? STATE_SWIPING_RIGHT : STATE_SWIPING_LEFT;
            }
        }
        if (touchState_ == STATE_SCROLLTIMING) {
            // Moves by the distance since the last event and stops at both ends: 0 shows the first
            // row at the top, yScrollMin_ is the lowest offset.
            const double y = std::clamp(timingLayer_->y() + (e.y - lastTouchY_), yScrollMin_, 0.0);
            lastTouchY_ = e.y;
            timingLayer_->setY(y);
        }
        return true;
    }
    if (widgets::isEnded(e)) {
        trackedTouch_ = -1;
        // touchState_ is kept after the touch, so isSwiping still answers for it; a plain tap is
        // reported as not claimed.
        return touchState_ != STATE_CLICKBEGIN;
    }
    return true;
}

void UIControl_TimingChart::saveStatsToClipboard(const QString& statsFormat)
{
    // Read once, so the date in the text and the time in the file name agree.
    const QDateTime now = wallClock_();
    const QString text = timing::liveTimingExport(model_, statsFormat, timing::exportDateText(now));
    timing::deliverExport(shell_, text, QStringLiteral("timing_"), QStringLiteral("Exported Lap Timings to "),
                          statsFormat, now);
}

QString UIControl_TimingChart::getSessionInfoForEmail() const
{
    return timing::liveTimingSummary(model_, timing::exportDateText(wallClock_()));
}

void UIControl_TimingChart::saveStatsToJSON() const
{
    if (!shell_.paths)
        return;
    QSaveFile file(shell_.paths->documentsFile(QStringLiteral("timingstats.json")));
    // The file is replaced only when commit succeeds, so a failure leaves the previous statistics
    // in place. The same message is logged whether opening, writing or committing failed.
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(timing::liveTimingStatsJson(model_)).toJson()) < 0 || !file.commit()) {
        plat::log(QStringLiteral("Could not open Timing Stats export file for update"));
    }
}
