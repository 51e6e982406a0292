/*
 * Drives a lap time chart with scripted telemetry and checks what it shows, how it scrolls and
 * what it exports. A kit supplies the shell, the layer, the clock and the chart; laps driven
 * through it reach the chart as telemetry records. The tests then read the display tree, search a
 * rendered image for colours, or pass touches to the chart directly or through the kit's input.
 * Sector times and lap numbers have to be set in the kit before the call that sends a record,
 * since the chart sees nothing until then.
 */
#include "LapChartKit.h"
#include "controls/Font.h"
#include "platform/Overlap.h"
#include "timing/LapChartExport.h"
#include "timing/TimingExport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>

namespace {

using C = LapChartLine::Cell;
using Chart = UIControl_LapTimeChart;

// The bounds are loose because smoothed glyph edges blend with the background, yet no colour can
// pass two of these four tests. Purple needs blue above 180 and red needs it below 50, and both
// need a green value far below what yellow and green ask for.
bool isPurple(const QColor& c) { return c.red() > 180 && c.green() < 80 && c.blue() > 180; }
bool isRed(const QColor& c) { return c.red() > 150 && c.green() < 50 && c.blue() < 50; }
bool isYellow(const QColor& c) { return c.red() > 200 && c.green() > 190 && c.blue() < 110; }
bool isGreen(const QColor& c) { return c.green() > 140 && c.red() < 120 && c.blue() < 60; }

// A dozen laps: lap 5 invalid, lap 8 the fastest, lap 13 running.
void dozenLaps(LapChartKit& k)
{
    // Lap 5's 28.0 makes it the quickest lap on paper, 28.0 + 30.1 + 29.8 = 87.9 s, so a chart
    // that ignored the invalid flag would pick it as best. The best valid lap is lap 8 with 29.6 +
    // 30.1 + 29.95 = 89.65 s.
    const double s1[] = {30.4, 30.1, 30.3, 30.0, 28.0, 30.2, 29.9, 29.6, 30.0, 30.3, 30.1, 29.8};
    for (int i = 0; i < 12; ++i)
        k.driveLap(s1[i], 30.0 + 0.1 * (i % 3), 29.8 + 0.05 * (i % 4), i == 4);
    k.crossLine();
    // Set before the record for sector 2 is sent, so the running lap 13 shows a finished S1 of
    // 30.2.
    k.t.curS1 = 30.2;
    k.at(2, 31.0);
}

// One scripted touch event. The id tells fingers apart and defaults to 0, so rows with a single
// finger leave it out. Where the touch began is not stored here but worked out as the events are
// played.
struct Touch {
    const char* phase;
    double x, y;
    int id = 0;
};

} // namespace

// Lets a list of touches be a test data column. The macro has to stand outside every namespace,
// which is why it follows the unnamed one that holds the type.
Q_DECLARE_METATYPE(Touch)

class TestLapTimeChart : public QObject {
    Q_OBJECT
private slots:
    void withoutALayerItThrows()
    {
        LapChartKit k;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Chart(k.shell, nullptr, 0, 0, 960, 576));
    }

    void columnWidths_data()
    {
        QTest::addColumn<double>("baseWidth");
        QTest::addColumn<QList<double>>("widths");
        // The first column is fixed at 50, the second is 42 wider and the third 4 wider than the
        // other six. For 960 that leaves (960 - 50 - 42 - 4) / 8 = 108 for each share, so the
        // second is 150 and the third 112. For 640 the share is 68 and for 1136 it is 130.
        QTest::newRow("960") << 960.0 << QList<double>{50, 150, 112, 108, 108, 108, 108, 108, 108};
        QTest::newRow("640") << 640.0 << QList<double>{50, 110, 72, 68, 68, 68, 68, 68, 68};
        QTest::newRow("1136") << 1136.0 << QList<double>{50, 172, 134, 130, 130, 130, 130, 130, 130};
    }
    void columnWidths()
    {
        QFETCH(double, baseWidth);
        QFETCH(QList<double>, widths);
        LapChartKit k(baseWidth);
        const auto& w = k.chart->columnWidths();
        QCOMPARE(QList<double>(w.begin(), w.end()), widths);
        double sum = 0;
        for (double v : w)
            sum += v;
        // A share cut to a whole unit leaves a remainder of at most 7 over the eight columns, and
        // that is the slack allowed. The three widths tested divide evenly.
        QVERIFY(std::abs(sum - baseWidth) <= 7);
        // Header names fit their column less 8 units, squeezed rather than cut.
        for (int i = 0; i < 6; ++i) {
            plat::Text* t = k.chart->headerText(i);
            // The columns from the fourth on are equally wide, so the fourth width serves for the
            // headers after it too.
            const double col = i < 3 ? w[size_t(i)] : w[3];
            // The width on screen is the text's own width times its horizontal scale. The 0.01
            // absorbs rounding in that product.
            QVERIFY2(t->textWidth() * t->xScale() <= col - 8 + 0.01, qPrintable(t->text()));
            QCOMPARE(t->text().isEmpty(), false);
        }
    }

    void threeLayersInTheParentLayerInOrder()
    {
        LapChartKit k;
        // The order of the children is the order in which siblings are painted, so the vertical
        // lines come last, over the lap texts.
        QCOMPARE(k.layer->numChildren(), 3);
        QCOMPARE(k.layer->child(0), static_cast<QGraphicsItem*>(k.chart));
        QCOMPARE(k.layer->child(1), static_cast<QGraphicsItem*>(k.chart->timingLayer()));
        QCOMPARE(k.layer->child(2), static_cast<QGraphicsItem*>(k.chart->vLinesLayer()));
        // 32 lap lines made hidden, the best lines shown.
        QVERIFY(k.chart->lineGroup(32) && !k.chart->lineGroup(32)->isVisible());
        // Lines past the first 32 do not exist yet, so the lookup gives null and not a hidden
        // group.
        QVERIFY(!k.chart->lineGroup(33));
        QVERIFY(k.chart->lineGroup(LapChartModel::PB_LINE)->isVisible());
        QCOMPARE(k.chart->cellText(LapChartModel::SB_LINE, C::lapNum)->text(), QStringLiteral("SB "));
        QCOMPARE(k.chart->getLapLineHeight(), 28.0);
    }

    void aScriptedSessionOnScreen()
    {
        LapChartKit k;
        dozenLaps(k);
        // Display tree: texts, colours and which lines show.
        QVERIFY(k.chart->lineGroup(13)->isVisible());
        QVERIFY(!k.chart->lineGroup(14)->isVisible());
        plat::Text* fastest = k.chart->cellText(8, C::curLap);
        QCOMPARE(fastest->text(), k.chart->model().line(8)->cells[C::curLap].text);
        QCOMPARE(fastest->fillColor(), Chart::colourOf(TimingColour::Purple));
        QCOMPARE(k.chart->cellText(8, C::lapNum)->fillColor(), Chart::colourOf(TimingColour::Purple));
        // An invalid lap is red in each of its cells, not only in the lap time, and its sector
        // times are still written out.
        for (int c = 0; c < LapChartLine::kCells; ++c)
            QCOMPARE(k.chart->cellText(5, c)->fillColor(), Chart::colourOf(TimingColour::Red));
        QCOMPARE(k.chart->cellText(5, C::s1Lap)->text(), QStringLiteral("28.000"));
        // The running lap shows the S1 it has finished while its lap time is still white, as it
        // cannot be a best yet.
        QCOMPARE(k.chart->cellText(13, C::s1Lap)->text(), QStringLiteral("30.200"));
        QCOMPARE(k.chart->cellText(13, C::curLap)->fillColor(), Chart::colourOf(TimingColour::White));
        // The session best line repeats lap 8's text, which also proves that the quicker but
        // invalid lap 5 was not taken.
        QCOMPARE(k.chart->cellText(LapChartModel::SB_LINE, C::curLap)->text(),
                 k.chart->cellText(8, C::curLap)->text());
        QVERIFY(!k.chart->cellText(LapChartModel::TB_LINE, C::curLap)->text().isEmpty());

        // 13 lines fit in the 576-unit list: no scroll yet.
        QCOMPARE(k.chart->scrollOffset(), 0.0);

        const qreal s = 2;
        const QImage img = k.render(s);
        plat::writeTestPng(img, QStringLiteral("lapchart_board_dozen_laps"));
        // Gives the area of one cell in scene units. The columns start at -480, the left edge of
        // the 960-unit stage, and the widths before the wanted one are added up. The area is cut
        // in at both sides and is 22 high in a line of 28, so ink from neighbouring cells does not
        // count.
        auto cell = [&](double y, int col) {
            const auto& w = k.chart->columnWidths();
            double x = -480;
            for (int i = 0; i < col; ++i)
                x += w[size_t(i)];
            return QRectF(x + 2, y - 10, w[size_t(col)] - 6, 22);
        };
        QVERIFY(anyPixel(img, cell(LapChartKit::lineY(8), 1), s, isPurple));
        // The counterpart to lap 8: without it, purple spilling over the whole column would pass
        // as well.
        QVERIFY(!anyPixel(img, cell(LapChartKit::lineY(7), 1), s, isPurple));
        QVERIFY(anyPixel(img, cell(LapChartKit::lineY(5), 3), s, isRed));
        QVERIFY(anyPixel(img, cell(LapChartKit::lineY(2), 4), s, [](const QColor& c) { return isGreen(c) || isRed(c); }));
        QVERIFY(anyPixel(img, cell(LapChartKit::lineY(3), 7), s, [](const QColor& c) { return isYellow(c) || isPurple(c); }));
        // Best band: the labels in yellow, the PB line's background the band's dark teal.
        QVERIFY(anyPixel(img, cell(LapChartKit::bestY(-3), 0), s, isYellow));
        // The point is 6 units into the second column, -480 + 50 + 6 = -424, and 8 above the
        // line's position, so that the sample is background and not part of a text.
        const QColor band = img.pixelColor(LapChartKit::px(-424, LapChartKit::bestY(-2) - 8, s));
        QVERIFY2(band.red() < 10 && band.green() > 18 && band.green() < 34 && band.blue() > 18, qPrintable(band.name()));
        // Nothing drawn for hidden line 14 but its stripe (even lines have none).
        QVERIFY(!anyPixel(img, cell(LapChartKit::lineY(14), 1), s, [](const QColor& c) { return c.lightness() > 100; }));
    }

    // Where every text is a bitmap text, the cells still end 4 units inside their columns.
    void bitmapTextCellsKeepTheirRightMargin()
    {
        LapChartKit k0; // the kit builds its chart at once: a second chart with the factory set
        Font font(k0.assets);
        k0.shell.platform = QStringLiteral("WinPhone");
        k0.shell.USE_BITMAP_FONTS = true;
        k0.shell.textFactory = font.factory();
        // The second chart gets a layer of its own, so the overlap search below looks at its texts
        // and not at those of the kit's first chart.
        auto* layer = new plat::Group;
        k0.scene->addItem(layer);
        auto* chart = new Chart(k0.shell, layer, -480, -258, 960, 576);
        // The kit sends its records here from now on. Without this the laps below would go to the
        // chart it built itself, whose texts were made before the font factory was set.
        k0.sink = [chart](const TelemetryRecord& r) { chart->update(r); };
        k0.driveLap(30, 30, 29.5);
        k0.crossLine();
        const auto& w = chart->columnWidths();
        double right = -480;
        for (int c = 0; c < LapChartLine::kCells; ++c) {
            // Holds the right edge of the current column. Since it must grow by each width in
            // turn, it is added before empty cells are skipped.
            right += w[size_t(c)];
            plat::Text* t = chart->cellText(1, c);
            if (t->text().isEmpty())
                continue;
            const QRectF ink = t->mapRectToScene(plat::inkRect(t));
            // The ink may end from 8 to 3 units before the column's edge: the 4-unit margin, with
            // 1 unit of tolerance outwards and 4 inwards for space inside the glyphs. The first
            // column ends at -430, so its ink has to end between -438 and -433.
            QVERIFY2(ink.right() <= right - 4 + 1 && ink.right() >= right - 4 - 4,
                     qPrintable(QStringLiteral("%1: %2 vs %3").arg(t->text()).arg(ink.right()).arg(right - 4)));
            QVERIFY(ink.left() >= right - w[size_t(c)]);
        }
        plat::OverlapOptions o;
        o.stage = QRectF(-480, -320, 960, 640); // the layer sits at the scene's origin here
        const QStringList problems = plat::findTextOverlaps(layer, o);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // Deleted here because locals go in reverse order: the font would be destroyed before the
        // kit and its scene, while the chart's bitmap texts were still alive.
        delete layer;
    }

    void autoScrollFollowsTheNewestLap_data()
    {
        QTest::addColumn<int>("laps");
        QTest::addColumn<double>("offset");
        // The list needs 28 units for each lap and for 5 lines more. 15 laps take 28 * 20 = 560 of
        // the 576 units and fit; 16 take 588, 12 too many; 20 take 700, 124 too many.
        QTest::newRow("15 laps fit") << 15 << 0.0;
        QTest::newRow("16 laps scroll by 12") << 16 << -12.0;
        QTest::newRow("20 laps") << 20 << -124.0;
    }
    void autoScrollFollowsTheNewestLap()
    {
        QFETCH(int, laps);
        QFETCH(double, offset);
        LapChartKit k;
        k.lap = laps;
        k.at(1, 1);
        // The lower limit may be above zero when the laps fit: 15 laps give 576 - 560 = 16. The
        // offset must then be 0 and not 16.
        QCOMPARE(k.chart->yScrollMin(), 576 - 28.0 * (laps + 5));
        QCOMPARE(k.chart->scrollOffset(), offset);
        // A new session scrolls back to the top.
        k.t.sessionState = SESSION_RACE;
        // The lap number has to drop together with the session change, as the offset is worked out
        // from the newest lap.
        k.lap = 1;
        k.at(1, 1);
        QCOMPARE(k.chart->scrollOffset(), 0.0);
        QCOMPARE(k.chart->yScrollMin(), 576 - 28.0 * 6);
    }

    void touchClassification_data()
    {
        QTest::addColumn<QList<Touch>>("touches");
        // One letter for each event in order: y where the handler returned true, n where it did
        // not.
        QTest::addColumn<QString>("claims");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("swiping");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("autoScroll");
        // 40 laps: the list can scroll from 0 to 576 - 28 * 45 = -684, and starts at -684.
        QTest::newRow("tap") << QList<Touch>{{"began", 100, 100}, {"moved", 105, 110}, {"ended", 105, 110}}
                             << "yyn" << int(Chart::STATE_CLICKBEGIN) << 0 << -684.0 << true;
        // 40 units are far enough for a drag, but with equal movement both ways neither direction
        // wins, so it counts as neither a scroll nor a swipe.
        QTest::newRow("diagonal stays a tap") << QList<Touch>{{"began", 100, 100}, {"moved", 140, 140}, {"ended", 140, 140}}
                                              << "yyn" << int(Chart::STATE_CLICKBEGIN) << 0 << -684.0 << true;
        // The finger moves 150 down in all and the list follows by all of it, -684 + 150 = -534.
        // The first 50, which only made it a scroll, are not lost. Leaving the newest lap turns
        // auto-scroll off.
        QTest::newRow("drag down scrolls the whole way") << QList<Touch>{{"began", 100, 100}, {"moved", 100, 150}, {"moved", 100, 250}, {"ended", 100, 250}}
                                                          << "yyyy" << int(Chart::STATE_SCROLLTIMING) << 0 << -534.0 << false;
        // Dragging up by 100 would give -784, so the offset is held at -684. The newest lap is in
        // view again, and so auto-scroll stays on.
        QTest::newRow("dragged past the newest lap clamps, auto-scroll on") << QList<Touch>{{"began", 100, 300}, {"moved", 100, 250}, {"moved", 100, 200}, {"ended", 100, 200}}
                                                                              << "yyyy" << int(Chart::STATE_SCROLLTIMING) << 0 << -684.0 << true;
        // -684 + 900 = 216 is held at 0. That is the end away from the newest lap, so auto-scroll
        // goes off here.
        QTest::newRow("dragged past the first lap clamps at 0, auto-scroll off") << QList<Touch>{{"began", 100, 0}, {"moved", 100, 900}, {"ended", 100, 900}}
                                                                                   << "yyy" << int(Chart::STATE_SCROLLTIMING) << 0 << 0.0 << false;
        // The first move, 30 to the left against 5 down, already settles it as a swipe. The list
        // does not move for the rest of the touch.
        QTest::newRow("finger moving left swipes right") << QList<Touch>{{"began", 300, 100}, {"moved", 270, 105}, {"ended", 200, 100}}
                                                          << "yyy" << int(Chart::STATE_SWIPING_RIGHT) << 1 << -684.0 << true;
        QTest::newRow("finger moving right swipes left") << QList<Touch>{{"began", 300, 100}, {"moved", 330, 95}, {"ended", 400, 100}}
                                                          << "yyy" << int(Chart::STATE_SWIPING_LEFT) << -1 << -684.0 << true;
        // The second finger's start is still claimed but ends the tracking, so later events of
        // either finger are not. The list keeps the 50 units scrolled before that, -684 + 50 =
        // -634.
        QTest::newRow("second touch ends the tracking") << QList<Touch>{{"began", 100, 100}, {"moved", 100, 150}, {"began", 300, 300, 1}, {"moved", 300, 400, 1}, {"moved", 100, 200}, {"ended", 100, 200}, {"ended", 300, 400, 1}}
                                                         << "yyynnnn" << int(Chart::STATE_SCROLLTIMING) << 0 << -634.0 << false;
        // A cancel does not end the tracking, so the next finger down counts as a second touch. It
        // is claimed and stops the tracking, and its own move of 100 down scrolls nothing.
        QTest::newRow("cancelled stays tracked; the next touch only ends it") << QList<Touch>{{"began", 100, 100}, {"cancelled", 100, 100}, {"began", 200, 200, 2}, {"moved", 200, 300, 2}, {"ended", 200, 300, 2}}
                                                                                 << "yyynn" << int(Chart::STATE_CLICKBEGIN) << 0 << -684.0 << true;
        QTest::newRow("events of an untracked touch are not claimed") << QList<Touch>{{"moved", 100, 100}, {"ended", 100, 100}}
                                                                         << "nn" << int(Chart::STATE_IDLE) << 0 << -684.0 << true;
    }
    void touchClassification()
    {
        QFETCH(QList<Touch>, touches);
        QFETCH(QString, claims);
        QFETCH(int, state);
        QFETCH(int, swiping);
        QFETCH(double, offset);
        QFETCH(bool, autoScroll);
        LapChartKit k;
        k.lap = 40;
        k.at(1, 1);
        // Checked before any touch is played, because the offsets in the table are all worked out
        // from this starting point.
        QCOMPARE(k.chart->scrollOffset(), -684.0);
        // A touch event also carries the point where its finger began, so that point is kept for
        // each id. An event with no start before it uses its own position.
        QHash<int, QPointF> starts;
        QString got;
        for (const Touch& t : touches) {
            if (QLatin1String(t.phase) == QLatin1String("began"))
                starts[t.id] = {t.x, t.y};
            const QPointF s = starts.value(t.id, {t.x, t.y});
            plat::TouchEvent e{QString::fromLatin1(t.phase), t.x, t.y, s.x(), s.y(), t.id, 0, nullptr};
            got += k.chart->runtimeTouchHandler(e) ? u'y' : u'n';
        }
        QCOMPARE(got, claims);
        // Read after the last event: lifting the finger does not return the state to idle, so it
        // still tells how the touch was classified.
        QCOMPARE(int(k.chart->touchState()), state);
        // The sign follows the direction of the swipe and not of the finger: 1 for right, when the
        // finger moves left, and -1 for left.
        QCOMPARE(k.chart->isSwiping(), swiping);
        QCOMPARE(k.chart->isScrolling(), state == Chart::STATE_SCROLLTIMING);
        QCOMPARE(k.chart->scrollOffset(), offset);
        QCOMPARE(k.chart->autoScroll(), autoScroll);
    }

    void fewLapsNeverScroll()
    {
        LapChartKit k;
        // 3 laps need 28 * 8 = 224 of the 576 units, so there is nowhere to scroll to.
        k.lap = 3;
        k.at(1, 1);
        // Both directions are tried, as the two ends of the range have separate limits. With the
        // newest lap in view all the time, neither drag may turn auto-scroll off.
        for (double y : {300.0, -300.0}) {
            k.chart->runtimeTouchHandler({QStringLiteral("began"), 0, 0, 0, 0, 0, 0, nullptr});
            k.chart->runtimeTouchHandler({QStringLiteral("moved"), 0, y, 0, 0, 0, 0, nullptr});
            k.chart->runtimeTouchHandler({QStringLiteral("ended"), 0, y, 0, 0, 0, 0, nullptr});
            QCOMPARE(k.chart->scrollOffset(), 0.0);
            QVERIFY(k.chart->autoScroll());
        }
    }

    // The observer classifies every touch no object took, yet a tap still reaches the shell,
    // and destroying the chart (a font reload destroys every page) removes the observer.
    void observerNeverStopsTheShellAndGoesWithTheChart()
    {
        LapChartKit k;
        int shellEnded = 0;
        k.input.setRuntimeTouchHandler([&](const plat::TouchEvent& e) {
            if (e.phase == QLatin1String("ended"))
                ++shellEnded;
            return false;
        });
        QCOMPARE(k.input.touchObserverCount(), 1);
        k.input.touch(QStringLiteral("began"), {0, 0});
        k.input.touch(QStringLiteral("moved"), {0, 80});
        k.input.touch(QStringLiteral("ended"), {0, 80});
        QVERIFY(k.chart->isScrolling());
        // The chart has used the touch to scroll, and the shell's handler still received its end.
        QCOMPARE(shellEnded, 1);
        delete k.layer; // the page's view going
        // The layer is gone, so the kit must not keep a pointer to it.
        k.layer = nullptr;
        QCOMPARE(k.input.touchObserverCount(), 0);
        // With the observer left behind, this touch would call into the destroyed chart. The shell
        // still counts its end.
        k.input.touch(QStringLiteral("began"), {0, 0});
        k.input.touch(QStringLiteral("ended"), {0, 0});
        QCOMPARE(shellEnded, 2);
    }

    // A board painted before a new lap and again after it shows exactly what a board painted
    // only after it shows: the new line, the best's purple moved from lap 10 to the new lap
    // 19, the list scrolled on. Whatever the board or its texts keep between paints must not
    // go stale.
    void redrawAfterANewBestLapMatchesAFreshBoard()
    {
        const qreal s = 2;
        // Runs the same laps for both charts, so the only difference between them is what the
        // callback does just before the new best: one chart is painted there, the other is not.
        auto session = [](LapChartKit& k, const std::function<void()>& beforeTheNewBest) {
            // The first sector is shortest at i = 9, which is lap 10: 30.0 + 30.2 + 29.9 = 90.1 s.
            for (int i = 0; i < 18; ++i) // lap 10 the fastest
                k.driveLap(30 + 0.01 * std::abs(i - 9), 30.2, 29.9);
            k.crossLine();
            k.t.curS1 = 30.2;
            k.at(2, 31);
            beforeTheNewBest();
            // 29.5 + 30.1 + 29.8 = 89.4 s beats lap 10's 90.1, so the purple has to move.
            k.driveLap(29.5, 30.1, 29.8); // lap 19: the new best
            k.crossLine();
            k.at(1, 2);
        };
        LapChartKit painted;
        QImage before;
        session(painted, [&] { before = painted.render(s); });
        const QImage after = painted.render(s);
        LapChartKit fresh;
        session(fresh, [] {});
        const QImage expected = fresh.render(s);
        plat::writeTestPng(before, QStringLiteral("lapchart_before_new_best"));
        plat::writeTestPng(after, QStringLiteral("lapchart_after_new_best"));
        // Without this check the next one could pass on two images that never changed.
        QVERIFY(before != after);
        QVERIFY(after == expected);

        // The display tree and the pixels say the same.
        QCOMPARE(painted.chart->scrollOffset(), 576 - 28.0 * (20 + 5));
        QCOMPARE(painted.chart->cellText(19, C::curLap)->fillColor(), Chart::colourOf(TimingColour::Purple));
        QVERIFY(painted.chart->cellText(10, C::curLap)->fillColor() != Chart::colourOf(TimingColour::Purple));
        QVERIFY(painted.chart->lineGroup(20)->isVisible());
        // Cells move with the list, so the offset is added to each line's position before a pixel
        // area is searched.
        const double scroll = painted.chart->scrollOffset();
        const auto& w = painted.chart->columnWidths();
        auto lapTime = [&](int line) { return QRectF(-480 + w[0] + 2, LapChartKit::lineY(line) + scroll - 10, w[1] - 6, 22); };
        QVERIFY(anyPixel(after, lapTime(19), s, isPurple));
        QVERIFY(!anyPixel(after, lapTime(10), s, isPurple));
        // In the earlier image lap 19 was the newest, so the offset was 576 - 28 * 24 = -96
        // instead of -124 and lap 10 stood 28 units lower.
        QVERIFY(anyPixel(before, QRectF(lapTime(10)).translated(0, 28.0 * 1), s, isPurple)); // one line less scrolled
        QCOMPARE(painted.chart->cellText(LapChartModel::SB_LINE, C::curLap)->text(),
                 painted.chart->cellText(19, C::curLap)->text());
    }

    void hostileLapNumberMakesNoLineAndNoOverflow()
    {
        LapChartKit k;
        // At 28 units a line this lap number would need 56,000,000,000 units, beyond a 32-bit int.
        // The record is passed over, so the model still has no lap at all.
        k.lap = 2000000000;
        k.at(1, 1);
        QCOMPARE(k.chart->model().maxLapNum(), 0);
        QCOMPARE(k.chart->scrollOffset(), 0.0);
        // The highest lap accepted is itself still a valid lap, and it gets a line and a scroll
        // position by the usual sum.
        k.lap = LapChartModel::kMaxLap;
        k.at(1, 1);
        QVERIFY(k.chart->lineGroup(LapChartModel::kMaxLap)->isVisible());
        QCOMPARE(k.chart->yScrollMin(), 576 - 28.0 * (LapChartModel::kMaxLap + 5));
        QCOMPARE(k.chart->scrollOffset(), k.chart->yScrollMin());
        QCOMPARE(k.chart->cellText(LapChartModel::kMaxLap, C::lapNum)->y(), LapChartKit::lineY(LapChartModel::kMaxLap) + 2);
    }

    void exportsGoToAFileOnWinAndTheClipboardElsewhere()
    {
        LapChartKit k;
        const QDateTime when(QDate(2015, 6, 1), QTime(18, 30, 5));
        // A fixed clock makes the date line and the export file names predictable.
        k.chart->setWallClock([when] { return when; });
        const QString date = timing::exportDateText(when);
        k.driveLap(30, 30, 30);
        k.time.setNow(2000); // past the settle period
        k.crossLine();
        k.chart->saveStatsToClipboard(QStringLiteral("text"));
        QVERIFY(k.clipboard.text.startsWith(QStringLiteral("Session:  Practice\r\n")));
        // The running lap 2 is exported too, with its 0.500 s so far and zeros for the sectors it
        // has not finished.
        QVERIFY(k.clipboard.text.endsWith(QStringLiteral("  2        0.500      0.000      0.000      0.000  \r\n")));
        k.chart->saveAllPBsToClipboard(QStringLiteral("csv"));
        // The only personal best is the one lap driven, 30 + 30 + 30 = 90 s, written as 1:30.000.
        QCOMPARE(k.clipboard.text, QStringLiteral("Track, Car, LapTime, Sector1, Sector2, Sector3\r\n"
                                                  "Azure Circuit_GP, Formula B, 1:30.000, 0:30.000, 0:30.000, 0:30.000\r\n"));
        QCOMPARE(k.chart->getSessionInfoForEmail(),
                 QStringLiteral("Session:  Practice\r\nTrack:    Azure Circuit, GP\r\nClass:    Open Wheel, Formula B\r\n"
                                "Date:     ") + date + QStringLiteral("\r\n\r\n"));
        // The clipboard exports succeed silently; the messages checked below belong to the file
        // exports.
        QVERIFY(k.alerts.shown.empty());

        // Changed while the chart exists, so the platform has to be looked up at each export and
        // not remembered from construction.
        k.shell.platform = QStringLiteral("Win");
        // Emptied so that the check after both file exports can show that neither wrote to the
        // clipboard.
        k.clipboard.text.clear();
        k.chart->saveStatsToClipboard(QStringLiteral("csv"));
        const QString chartFile = QDir(k.paths.cachesDir()).filePath(QStringLiteral("lapchart_2015-06-01_18-30-05.csv"));
        QFile f(chartFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes, lapchart::lapChartExport(k.chart->model(), QStringLiteral("csv"), date).toUtf8());
        QVERIFY(bytes.endsWith("\r\n2, 0.500, 0.000, 0.000, 0.000, \r\n"));
        // The text already has its own carriage returns. A file opened in text mode on Windows
        // would add another before each line feed and give \r\r\n.
        QVERIFY(!bytes.contains("\r\r\n"));
        // Equal counts mean that no line feed stands without its carriage return.
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        QCOMPARE(k.alerts.shown.back().title, QStringLiteral("Export Complete"));
        QVERIFY(k.alerts.shown.back().text.startsWith(QStringLiteral("Exported Lap Chart to ")));
        QVERIFY(k.alerts.shown.back().text.endsWith(QStringLiteral("lapchart_2015-06-01_18-30-05.csv")));
        QCOMPARE(k.alerts.shown.back().buttons, (QStringList{QStringLiteral("Open Export File"), QStringLiteral("OK")}));

        k.chart->saveAllPBsToClipboard(QStringLiteral("text"));
        const QString pbFile = QDir(k.paths.cachesDir()).filePath(QStringLiteral("PBs_2015-06-01_18-30-05.txt"));
        QVERIFY(QFile::exists(pbFile));
        QVERIFY(k.clipboard.text.isEmpty());
        QVERIFY(k.alerts.shown.back().text.startsWith(QStringLiteral("Exported PB's to ")));
        // Two messages are waiting and the newest is answered first, so this opens the personal
        // bests file and not the lap chart.
        k.alerts.answer(0); // "Open Export File"
        QCOMPARE(k.opener.opened.size(), 1);
        QVERIFY(k.opener.opened[0].endsWith(QStringLiteral("PBs_2015-06-01_18-30-05.txt")));
        k.alerts.answer(1); // "OK" on the lap chart's
        // The count stays at 1: pressing OK opens nothing.
        QCOMPARE(k.opener.opened.size(), 1);
    }
};

// The chart is built from graphics items and fonts and is rendered to images, so this test needs a
// full application and not just a core one.
QTEST_MAIN(TestLapTimeChart)
#include "test_UIControl_LapTimeChart.moc"
