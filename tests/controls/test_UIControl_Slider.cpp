/*
 * Drives a slider widget with simulated touches and reads back its value, its callbacks, its parts
 * and its look. SliderBoard puts one slider at a page point and collects the reported values, and
 * its touches are given as offsets from the track's centre, so expected results can be worked out
 * on the track alone. The track is split into equal positions, one per step with both ends
 * included, and a press takes the position it falls in. Presses and drags report through the
 * callback, while setValue changes the value silently.
 */
#include "controls/UIControl_Slider.h"

#include "WidgetTestKit.h"

#include <QTest>
#include <stdexcept>

namespace {

// One slider placed by the caller at page point (gx, gy), recording every change callback.
struct SliderBoard : WidgetTestKit {
    // The slider and the values it has reported, in order of arrival. gx and gy hold the page
    // point of the track's centre, so a test that moves the slider after construction would make
    // touchAt aim at the old place.
    UIControl_Slider* slider;
    std::vector<double> changes;
    double gx, gy;
    SliderBoard(double w, double h, double min, double max, double step, QString suffix = "%", QString color = {},
                double gx_ = 0, double gy_ = 0)
        : gx(gx_), gy(gy_)
    {
        slider = new UIControl_Slider(shell, layer, w, h, min, max, step, suffix, color);
        slider->setPosition(gx, gy);
        // The callback captures this, so the board has to stay where it was built: a copy's slider
        // pointer would still report into the first board's list.
        slider->setOnChangeCallback([this](double v) { changes.push_back(v); });
    }
    // Touch at an offset from the track's centre.
    bool touchAt(const QString& phase, double dx, double dy) { return touch(phase, gx + dx, gy + dy); }
};

} // namespace

// Qt Test runs the private slots. One ending in _data fills a table for the slot of the same name
// without that ending, which then runs once per row.
class TestSlider : public QObject {
    Q_OBJECT
private slots:
    void pressTakesTheStepUnderTheFinger_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("step");
        QTest::addColumn<QPointF>("offset"); // from the track's centre
        QTest::addColumn<double>("value");
        // 0..100 step 5 on a track 200 wide: 21 positions of about 9.52 units.
        QTest::newRow("centre") << 200.0 << 10.0 << 0.0 << 100.0 << 5.0 << QPointF(0, 0) << 50.0;
        // A press is rounded down to a position, not to the nearest one: 50 right of centre is 150
        // along the track, 150 / 9.52 = 15.75, so position 15 and the value 75.
        QTest::newRow("three quarters") << 200.0 << 10.0 << 0.0 << 100.0 << 5.0 << QPointF(50, 0) << 75.0;
        QTest::newRow("right end") << 200.0 << 10.0 << 0.0 << 100.0 << 5.0 << QPointF(99.9, 0) << 100.0;
        // The sideways offset of 4 must not matter: a horizontal slider reads only x.
        QTest::newRow("left end") << 200.0 << 10.0 << 0.0 << 100.0 << 5.0 << QPointF(-99.9, 4) << 0.0;
        // This row and the next pin the border between two positions. Three positions end at 28.57
        // from the left; 0.01 less still belongs to position 2, the value 10, and the exact border
        // already belongs to position 3, the value 15.
        QTest::newRow("just short of the third step") << 200.0 << 10.0 << 0.0 << 100.0 << 5.0
                                                       << QPointF(-100 + 3 * 200.0 / 21 - 0.01, 0) << 10.0;
        QTest::newRow("on the third step") << 200.0 << 10.0 << 0.0 << 100.0 << 5.0
                                            << QPointF(-100 + 3 * 200.0 / 21, 0) << 15.0;
        // The fuel sliders: 1..10 step 1.
        QTest::newRow("fuel left end") << 200.0 << 10.0 << 1.0 << 10.0 << 1.0 << QPointF(-100, 0) << 1.0;
        // 1..10 step 1 gives 10 positions of 20 units. 199.9 / 20 rounds down to 9, and 1 + 9 is
        // the maximum, so the last position is reached without pressing past the end.
        QTest::newRow("fuel right end") << 200.0 << 10.0 << 1.0 << 10.0 << 1.0 << QPointF(99.9, 0) << 10.0;
        // The map's vertical zoom slider: 15..400 step 5, 156 high, 78 positions of 2 units.
        QTest::newRow("zoom top") << 16.0 << 156.0 << 15.0 << 400.0 << 5.0 << QPointF(0, -78) << 15.0;
        // The minimum counts in the result: 78 units from the top is position 39, and 15 + 39 * 5
        // = 210. The value grows downwards on a vertical track.
        QTest::newRow("zoom middle") << 16.0 << 156.0 << 15.0 << 400.0 << 5.0 << QPointF(0, 0) << 210.0;
        QTest::newRow("zoom bottom end") << 16.0 << 156.0 << 15.0 << 400.0 << 5.0 << QPointF(0, 77.9) << 400.0;
        QTest::newRow("zoom one step down") << 16.0 << 156.0 << 15.0 << 400.0 << 5.0 << QPointF(3, -76) << 20.0;
    }
    void pressTakesTheStepUnderTheFinger()
    {
        // QFETCH looks a column up by the variable's name and type, so both must match the
        // addColumn call in the data slot.
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, step);
        QFETCH(QPointF, offset);
        QFETCH(double, value);
        // The slider stands away from the page's origin, so a press that was not converted to the
        // track's own coordinates would give a wrong value.
        SliderBoard b(w, h, min, max, step, "%", {}, -120, 40);
        QVERIFY(b.touchAt("began", offset.x(), offset.y()));
        QCOMPARE(b.slider->getValue(), value);
        QCOMPARE(b.changes, std::vector<double>{value});
        QVERIFY(b.touchAt("ended", offset.x(), offset.y()));
        // The release must not report again; the press has already delivered the value.
        QCOMPARE(b.changes.size(), size_t(1));
        QVERIFY(b.runtime.isEmpty());
    }

    // With a minimum that is no multiple of the step, snapping from zero left values out.
    void snapsFromTheMinimumNotFromZero()
    {
        SliderBoard b(200, 10, 2, 22, 5, ""); // 5 positions of 40 units: 2, 7, 12, 17, 22
        for (int k = 0; k < 5; ++k) {
            // Each press lands 5 units inside its position. For k = 3 that is 125 from the left
            // end, 125 / 40 rounds down to 3, and 2 + 3 * 5 = 17. Releasing before the next press
            // keeps the five presses separate.
            QVERIFY(b.touchAt("began", -100 + 40 * k + 5, 0));
            QVERIFY(b.touchAt("ended", -100 + 40 * k + 5, 0));
            QCOMPARE(b.slider->getValue(), 2.0 + 5 * k);
        }
    }

    void dragHoldsTheTouchAndClampsAtBothEnds()
    {
        SliderBoard b(16, 156, 15, 400, 5, "%", "purple", 400, -100);
        QVERIFY(b.touchAt("began", 0, 0));
        // From the press on, the input's focus for touch 1 is the track, which is how moves
        // outside the slider still reach it.
        QCOMPARE(b.input.focus(1), static_cast<QGraphicsObject*>(b.slider->track()));
        // Far below and beside the slider: the touch stays the slider's and the value its maximum.
        QVERIFY(b.touchAt("moved", -300, 150));
        // Only y is read here. Both 150 and 400 lie beyond the half length of 78, so each move
        // gives the maximum, and each is reported although the value stays the same.
        QVERIFY(b.touchAt("moved", -320, 400));
        QCOMPARE(b.slider->getValue(), 400.0);
        QVERIFY(b.touchAt("moved", 0, -300));
        QCOMPARE(b.slider->getValue(), 15.0);
        QVERIFY(b.touchAt("moved", 0, -290));
        // The extra brackets keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(b.changes, (std::vector<double>{210, 400, 400, 15, 15})); // every step, changed or not
        QVERIFY(b.touchAt("ended", 0, -290));
        QCOMPARE(b.input.focus(1), nullptr);
        // Released: a move over the slider without a press does nothing.
        QVERIFY(b.touchAt("moved", 0, 0));
        // The move itself still returns true, so the unchanged value and callback count are what
        // show that it was ignored.
        QCOMPARE(b.slider->getValue(), 15.0);
        QCOMPARE(b.changes.size(), size_t(5));
        QVERIFY(b.runtime.isEmpty());
    }

    void pressOnTheTrackMakesTheThumbJumpThere()
    {
        SliderBoard b(200, 10, 0, 100, 5);
        b.slider->setValue(20);
        QVERIFY(b.touchAt("began", 80, 2));
        // 180 along the track, divided by 9.52, is 18.9, so position 18 and 18 * 5 = 90. The old
        // value of 20 plays no part in it.
        QCOMPARE(b.slider->getValue(), 90.0);
        // The thumb goes to the start of position 18, about 71.4, and not to the finger at 80.
        QCOMPARE(b.slider->thumb()->x(), -100 + 18 * 200.0 / 21);
        // A cancelled touch has to give up the focus just as an ended one does.
        QVERIFY(b.touchAt("cancelled", 80, 2));
        QCOMPARE(b.input.focus(1), nullptr);
    }

    void setValueClampsWithoutCallingBack_data()
    {
        QTest::addColumn<double>("set");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("above") << 500.0 << 100.0 << "100%";
        QTest::newRow("below") << -5.0 << 0.0 << "0%";
        // setValue only clamps to the range. It does not snap, so 33 stays 33 although a press
        // could only give 30 or 35.
        QTest::newRow("off the steps") << 33.0 << 33.0 << "33%";
    }
    void setValueClampsWithoutCallingBack()
    {
        QFETCH(double, set);
        QFETCH(double, value);
        QFETCH(QString, text);
        SliderBoard b(200, 10, 0, 100, 5);
        b.slider->setValue(set);
        QCOMPARE(b.slider->getValue(), value);
        QCOMPARE(b.slider->valueText()->text(), text);
        QVERIFY(b.changes.empty());
    }

    void valueText_data()
    {
        QTest::addColumn<QString>("suffix");
        // Invalid variants stand for arguments left out, so a row can tell "keep the suffix" from
        // "set an empty one".
        QTest::addColumn<QVariant>("newSuffix"); // invalid: not given
        QTest::addColumn<QVariant>("multiplier");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("at creation") << "%" << QVariant() << QVariant() << 0.0 << "0%";
        QTest::newRow("as mph") << "" << QVariant(" mph") << QVariant(2.0) << 35.0 << "70 mph";
        QTest::newRow("as km/h") << "" << QVariant(" km/h") << QVariant(3.2) << 30.0 << "96 km/h";
        QTest::newRow("factor only keeps the suffix") << " Laps Left" << QVariant() << QVariant(2.0) << 3.0
                                                      << "6 Laps Left";
        // No factor was set before, so the one kept is 1 and 45 is shown as it is.
        QTest::newRow("suffix only keeps the factor") << "%" << QVariant("x") << QVariant() << 45.0 << "45x";
        QTest::newRow("no suffix") << "" << QVariant() << QVariant() << 15.0 << "15";
        QTest::newRow("fraction") << "" << QVariant() << QVariant(0.1) << 15.0 << "1.5";
    }
    void valueText()
    {
        QFETCH(QString, suffix);
        QFETCH(QVariant, newSuffix);
        QFETCH(QVariant, multiplier);
        QFETCH(double, value);
        QFETCH(QString, text);
        SliderBoard b(200, 10, 0, 100, 5, suffix);
        b.slider->setValue(value);
        if (newSuffix.isValid() || multiplier.isValid())
            b.slider->setDisplayParams(newSuffix.isValid() ? std::optional<QString>(newSuffix.toString()) : std::nullopt,
                                       multiplier.isValid() ? std::optional<double>(multiplier.toDouble()) : std::nullopt);
        QCOMPARE(b.slider->valueText()->text(), text);
        QCOMPARE(b.slider->getValue(), value); // the factor changes only the text
    }

    void geometry_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QSizeF>("thumb");
        QTest::addColumn<double>("textY");
        QTest::addColumn<QColor>("tint");
        // Both thumb sides follow the track's thickness, here 10: 1.5 times along the track and
        // 2.5 times across it. The text's y is half the thickness plus 0.7 of the thumb's height,
        // 5 + 17.5.
        QTest::newRow("horizontal green") << 200.0 << 10.0 << "" << false << QSizeF(15, 25) << 5 + 0.7 * 25
                                          << plat::rgba(0, 1, 0);
        QTest::newRow("horizontal aqua") << 200.0 << 10.0 << "aqua" << false << QSizeF(15, 25) << 5 + 0.7 * 25
                                         << plat::rgba(0, 1, 1);
        // For a vertical track the thumb's sides swap: 2.5 * 16 = 40 wide and 1.5 * 16 = 24 high.
        QTest::newRow("vertical purple") << 16.0 << 156.0 << "purple" << true << QSizeF(40, 24) << 78.0 + 20
                                         << plat::rgba(1, 0, 1);
        // Only a height greater than the width makes a slider vertical. The row also shows that
        // "red" gets the same green as an empty colour.
        QTest::newRow("square is horizontal") << 20.0 << 20.0 << "red" << false << QSizeF(30, 50) << 10 + 0.7 * 50
                                              << plat::rgba(0, 1, 0);
    }
    void geometry()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QString, color);
        QFETCH(bool, vertical);
        QFETCH(QSizeF, thumb);
        QFETCH(double, textY);
        QFETCH(QColor, tint);
        SliderBoard b(w, h, 0, 100, 5, "%", color);
        QCOMPARE(b.slider->isVertical(), vertical);
        QCOMPARE(QSizeF(b.slider->thumb()->width(), b.slider->thumb()->height()), thumb);
        QCOMPARE(b.slider->valueText()->pos(), QPointF(0, textY));
        QCOMPARE(b.slider->thumb()->fillTint(), tint);
        QVERIFY(b.slider->thumb()->fillGradient().has_value());
        QCOMPARE(b.slider->track()->fillColor(), plat::rgba(0, 0, 0));
        // The minimum at the very start, the maximum one step length short of the far end.
        const double length = vertical ? h : w;
        auto along = [&] { return vertical ? b.slider->thumb()->y() : b.slider->thumb()->x(); };
        QCOMPARE(along(), -length / 2);
        b.slider->setValue(100);
        // The thumb's position marks the start of a step, so the maximum sits at 100 - 9.52 =
        // 90.48 on the 200 wide track.
        QCOMPARE(along(), length / 2 - b.slider->stepLength());
        QCOMPARE(b.slider->stepLength(), length / 21);
    }

    void destroyStopsTouches()
    {
        SliderBoard b(200, 10, 0, 100, 5);
        b.slider->destroy();
        // destroy drops the parts but leaves the slider object itself usable, so the accessors
        // return null and getValue below still answers.
        QVERIFY(!b.slider->track() && !b.slider->thumb() && !b.slider->valueText());
        QVERIFY(!b.touchAt("began", 0, 0));
        QVERIFY(b.changes.empty());
        QCOMPARE(b.slider->getValue(), 0.0);
    }

    void badRangesAreProgrammingErrors()
    {
        WidgetTestKit k;
        // Three separate causes: no parent layer, a step of zero, and a maximum below the minimum.
        // Each must throw from the constructor.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_Slider(k.shell, nullptr, 200, 10, 0, 100, 5));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_Slider(k.shell, k.layer, 200, 10, 0, 100, 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_Slider(k.shell, k.layer, 200, 10, 10, 0, 1));
    }

    void rendered()
    {
        WidgetTestKit k;
        struct Row {
            const char* caption;
            double min, max, step;
            const char* suffix;
            const char* color;
            double value;
        };
        const Row rows[] = {{"Shift light brightness", 0, 100, 5, "%", "", 40},
                            {"Fuel warning", 1, 10, 1, " Laps Left", "aqua", 5},
                            {"Fuel critical", 1, 10, 1, " Laps Left", "purple", 2},
                            {"Map minimum zoom speed", 20, 200, 10, " km/h", "", 60}};
        std::vector<UIControl_Slider*> sliders;
        for (int i = 0; i < 4; ++i) {
            auto* caption = new plat::Text(k.assets, rows[i].caption, k.shell.FONT_TEXT, 18, k.layer);
            caption->setPosition(-200, -230 + i * 110);
            auto* s = new UIControl_Slider(k.shell, k.layer, 200, 10, rows[i].min, rows[i].max, rows[i].step,
                                           rows[i].suffix, rows[i].color);
            s->setPosition(-200, -195 + i * 110);
            s->setValue(rows[i].value);
            sliders.push_back(s);
        }
        // The factor changes the label only: 60 is shown as 60 * 3.2 = 192 km/h.
        sliders[3]->setDisplayParams(" km/h", 3.2);
        auto* zoom = new UIControl_Slider(k.shell, k.layer, 16, 156, 15, 400, 5, "%");
        zoom->setPosition(300, -40);
        QVERIFY(k.began(300, 0)); // dragged to the middle
        // The slider's centre is at y = -40, so page y -20 is 98 from its top. 98 / 2 is position
        // 49, and 15 + 49 * 5 = 260, the value checked below.
        QVERIFY(k.moved(300, -20));
        k.writePng("widget_slider");
        QCOMPARE(zoom->getValue(), 260.0);
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included after it for
// Q_OBJECT to link.
QTEST_MAIN(TestSlider)
#include "test_UIControl_Slider.moc"
