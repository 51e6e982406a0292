/*
 * Drives a drop-down list through simulated touches and direct calls, and checks what it shows,
 * where its rows land and what it hands to its callback. A board sets up the control on a layer of
 * the widget kit, fills it from a table of colours and records callbacks in calls, while runtime,
 * from the kit, shows which touches went past the control to the page. Rows are 30 units apart and
 * numbered from 1. Opening shifts the list layer, so row points have to be worked out after the
 * box has been tapped.
 */
#include "controls/UIControl_DropdownList.h"

#include "WidgetTestKit.h"
#include "app/LogCapture.h"
#include "platform/Overlap.h"

#include <QPointer>
#include <QTest>
#include <stdexcept>

namespace {

// One callback as it arrived: the tag of the chosen item, then the two constructor values, "Color"
// and "AnalogGaugeColor" on the board, which come back with the choice.
struct Call {
    QVariant tag, p1, p2;
};

// Channels run from 0 to 1. Tests address rows by position (3 is Blue, 4 is Red, 8 is Black), so
// reordering the table changes what they expect.
struct ColourRow {
    const char* name;
    double r, g, b;
};
// The dial colours the options overlay offers.
const ColourRow kColours[] = {{"White", 1, 1, 1},          {"Yellow", 1, 0.78, 0},  {"Blue", 0, 0.78, 1},
                              {"Red", 0.88, 0.12, 0.12},   {"Green", 0.19, 0.88, 0.38}, {"Purple", 1, 0, 0.78},
                              {"Turquoise", 0, 1, 0.78},   {"Black", 0.1, 0.1, 0.1}};

// A list with its box centred on page point (x, y), 220 wide, recording every callback.
struct ListBoard : WidgetTestKit {
    // Kept because item() and tapBox() derive their touch points from the box centre.
    double x, y;
    std::vector<Call> calls;
    UIControl_DropdownList* list = nullptr;
    explicit ListBoard(int items = 8, double x_ = -150, double y_ = -200) : x(x_), y(y_)
    {
        // The callback captures this, so a board must stay where it was built; a copy would still
        // record into the first one.
        list = new UIControl_DropdownList(
            shell, layer, x, y, 220, 40,
            [this](UIControl_DropdownList*, const QVariant& tag, const QVariant& p1, const QVariant& p2) {
                calls.push_back({tag, p1, p2});
            },
            "Color", "AnalogGaugeColor");
        for (int i = 0; i < items; ++i) {
            // Longer lists reuse the colours: with 21 items, i = 8 gives a second "White", but its
            // tag is "tag9". Tags count from 1 to match the list's own indexes.
            const ColourRow& c = kColours[i % 8];
            list->add(c.name, QString("tag%1").arg(i + 1), {}, plat::rgba(c.r, c.g, c.b));
        }
    }
    // The page point of item k (from 1) as the open list shows it.
    QPointF item(int k) const { return QPointF(x, y + 30 * k) + list->listLayer()->pos(); }
    // Returns true when something took the touch. A tap on the box toggles the list, so the same
    // call opens and closes it.
    bool tapBox() { return tap(x, y); }
    bool tapItem(int k) { return tap(item(k).x(), item(k).y()); }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestDropdownList : public QObject {
    Q_OBJECT
private slots:
    void openingKeepsTheListOnThePage_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<double>("boxY");
        QTest::addColumn<QPointF>("offset");
        // The last row is centred at 20 + 30 * 21 = 650 and ends 15 lower, at 665. Moving it by
        // -346 brings that end to 319, one unit inside the page edge at 320. The 8 is the sideways
        // shift of an open list.
        QTest::newRow("21 fonts from y 20") << 21 << 20.0 << QPointF(8, -346);
        QTest::newRow("3 items fit") << 3 << 0.0 << QPointF(8, 0);
        // The last row's centre decides, not its lower end: 20 + 300 = 320 lies on the edge and
        // the list stays put.
        QTest::newRow("ending exactly on the edge") << 10 << 20.0 << QPointF(8, 0);
        // Here the centre is at 321, past the edge, so the list moves. Its end at 336 has to come
        // to 319, hence -17.
        QTest::newRow("one unit past the edge") << 10 << 21.0 << QPointF(8, -17);
    }
    void openingKeepsTheListOnThePage()
    {
        QFETCH(int, items);
        QFETCH(double, boxY);
        QFETCH(QPointF, offset);
        ListBoard b(items, 0, boxY);
        LogCapture log;
        // The catcher is shown and hidden together with the list; it is checked beside the list in
        // both states.
        QVERIFY(!b.list->listLayer()->isVisible() && !b.list->catcher()->isVisible());
        QVERIFY(b.tapBox());
        QVERIFY(b.list->isOpen());
        QVERIFY(b.list->listLayer()->isVisible() && b.list->catcher()->isVisible());
        QCOMPARE(b.list->listLayer()->pos(), offset);
        // The box text is half faded while the list is open and goes back to 1 on closing.
        QCOMPARE(b.list->boxText()->alpha(), 0.5);
        QVERIFY(log.has("Show dropdown menu"));
        // A list moved up ends just inside the page frame.
        if (offset.y() < 0)
            QCOMPARE(b.item(items).y() + 15, b.shell.HALF_HEIGHT - 1);
        // The control on top of its layer, the list on top of the control.
        QCOMPARE(b.layer->childItems().last(), static_cast<QGraphicsItem*>(b.list));
        // The last child is drawn on top and meets touches first, so both levels matter: the
        // control above its neighbours on the layer, the list above the control's other parts.
        QCOMPARE(b.list->childItems().last(), static_cast<QGraphicsItem*>(b.list->listLayer()));

        // A second release on the box closes it again; a list moved up may lie over the box,
        // then a release beside it closes the list.
        if (offset.y() == 0)
            QVERIFY(b.tapBox());
        else
            QVERIFY(b.tap(-400, 0));
        // The list may cover the box after moving up. With 10 rows from y 21, row 1 is centred at
        // 21 + 30 - 17 = 34 and reaches up to 19, over the box centre, so a tap there would choose
        // an item instead of closing.
        QVERIFY(!b.list->isOpen() && !b.list->listLayer()->isVisible() && !b.list->catcher()->isVisible());
        // Closing undoes the shift, so the next opening starts from zero and shifts do not add up.
        QCOMPARE(b.list->listLayer()->pos(), QPointF(0, 0));
        QCOMPARE(b.list->boxText()->alpha(), 1.0);
        QVERIFY(log.has("Hide dropdown menu"));
        // Opening and closing without choosing an item is silent for the owner.
        QVERIFY(b.calls.empty());
        QVERIFY(b.runtime.isEmpty());
    }

    void pressAndReleaseOnDifferentItemsChoosesTheLastOne()
    {
        ListBoard b;
        QVERIFY(b.tapBox());
        // Taken after the tap on the box, since item() adds the open layer's shift. Item 2 is at
        // (-142, -140) and item 4 at (-142, -80).
        const QPointF from = b.item(2), to = b.item(4);
        QVERIFY(b.began(from.x(), from.y()));
        // The dark green press fill appears on the touch down, before anything is chosen.
        QCOMPARE(b.list->itemAt(2)->bg->fillColor(), plat::rgba(0, 0.3, 0));
        QVERIFY(b.moved(to.x(), to.y()));
        QVERIFY(b.ended(to.x(), to.y()));
        QCOMPARE(int(b.calls.size()), 1);
        // The release point decides: the press began on item 2, yet item 4 is reported.
        QCOMPARE(b.calls[0].tag, QVariant("tag4"));
        QCOMPARE(b.calls[0].p1, QVariant("Color"));
        QCOMPARE(b.calls[0].p2, QVariant("AnalogGaugeColor"));
        QCOMPARE(b.list->getSelectedItem()->label, QString("Red"));
        // The press fill must not linger on the chosen row, or it would still be there when the
        // list is opened again.
        QCOMPARE(b.list->itemAt(4)->bg->fillColor(), plat::grey(0.1));
        QVERIFY(!b.list->isOpen());
        // The box shows the choice in the item's colour and font.
        QCOMPARE(b.list->boxText()->text(), QString("Red"));
        QCOMPARE(b.list->boxText()->fillColor(), plat::rgba(0.88, 0.12, 0.12));
        // The text sits 8 left of the box centre, while the open list is moved 8 to the right.
        QCOMPARE(b.list->boxText()->pos(), QPointF(b.x - 8, b.y));
        QVERIFY(b.runtime.isEmpty());
    }

    void choosingTheShownItemCallsBackAgain()
    {
        ListBoard b;
        // A quiet selection, so the two calls counted below come from the taps alone.
        b.list->selectFromIndex(3, false);
        QVERIFY(b.tapBox());
        QVERIFY(b.tapItem(3));
        QVERIFY(b.tapBox());
        QVERIFY(b.tapItem(3));
        // Choosing the item already shown is not filtered out as "no change"; an owner gets a call
        // for each of the two taps.
        QCOMPARE(int(b.calls.size()), 2);
        QCOMPARE(b.calls[1].tag, QVariant("tag3"));
        QVERIFY(!b.list->isOpen());
    }

    void selectFromIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("shown");
        QTest::newRow("3 quietly") << 3 << false << 0 << "Blue";
        QTest::newRow("3 with the callback") << 3 << true << 1 << "Blue";
        // Indexes start at 1, so 0 must be ignored even with the callback asked for: no call and
        // no text.
        QTest::newRow("0 is no item") << 0 << true << 0 << "";
        // The board holds 8 items, which makes 9 the first index beyond the end.
        QTest::newRow("past the end") << 9 << true << 0 << "";
    }
    void selectFromIndex()
    {
        QFETCH(int, index);
        QFETCH(bool, trigger);
        QFETCH(int, calls);
        QFETCH(QString, shown);
        ListBoard b;
        b.list->selectFromIndex(index, trigger);
        QCOMPARE(int(b.calls.size()), calls);
        QCOMPARE(b.list->boxText()->text(), shown);
        QVERIFY(!b.list->isOpen());
        // Without this guard the rows that expect no call would read the first element of an empty
        // vector.
        if (calls)
            QCOMPARE(b.calls[0].tag, QVariant("tag3"));
    }

    void beforeAnyItemThereIsNoBox()
    {
        ListBoard b(0);
        // The box is made by the first add, so box() is null until then and callers have to allow
        // for that.
        QVERIFY(!b.list->box());
        // Selecting in an empty list is ignored; it must neither call back nor touch the box that
        // is not there yet.
        b.list->selectFromIndex(1, true);
        QVERIFY(b.calls.empty());
        QVERIFY(!b.list->getSelectedItem());
        b.list->add("First", 1, {}, plat::rgba(1, 0.78, 0));
        QVERIFY(b.list->box());
        // Adding does not select. The box stays blank until a choice is made, though it already
        // takes its colour from the first item.
        QCOMPARE(b.list->boxText()->text(), QString());
        QCOMPARE(b.list->boxText()->fillColor(), plat::rgba(1, 0.78, 0)); // the first item's colour
        // The arrow's centre is 20 in from the right edge: half of the 220 width is 110, so it
        // lies at -150 + 110 - 20 = -60.
        QCOMPARE(b.list->arrow()->pos(), QPointF(b.x + 110 - 20, b.y));
    }

    void aTapOutsideClosesAndReachesNothing()
    {
        ListBoard b;
        QVERIFY(b.tapBox());
        // Two points near opposite corners of the page, both clear of the box and of the open
        // rows.
        for (const QPointF p : {QPointF(400, 280), QPointF(-470, -310)}) {
            QVERIFY(b.began(p.x(), p.y()));
            QVERIFY(b.moved(p.x() + 5, p.y()));
            QVERIFY(b.list->isOpen()); // only the release closes
            QVERIFY(b.ended(p.x() + 5, p.y()));
            QVERIFY(!b.list->isOpen());
            // Opens the list again for the next point, which also means it is still open when the
            // loop ends.
            QVERIFY(b.tapBox());
        }
        QVERIFY(b.calls.empty());
        // The touches beside the open list were swallowed; none of them reached the page.
        QVERIFY(b.runtime.isEmpty());
        // Closed, a tap beside the list is the page's again.
        QVERIFY(b.tapBox());
        // The loop left the list open, so the tap on the box just before this one closed it. Now
        // nothing takes the touch and the page gets both its phases.
        QVERIFY(!b.tap(400, 280));
        QCOMPARE(b.runtime, QStringList({"began", "ended"}));
    }

    void itemsTagsAndClear()
    {
        ListBoard b(3);
        b.list->add("No tag");
        QCOMPARE(b.list->count(), 4);
        QCOMPARE(b.list->getTagAtIndex(2), QVariant("tag2"));
        // Item 4 exists but was added without a tag, and index 5 does not exist. Both give an
        // invalid QVariant, so the result can't tell the two cases apart.
        QVERIFY(!b.list->getTagAtIndex(4).isValid());
        QVERIFY(!b.list->getTagAtIndex(5).isValid());
        // An item added with just a label falls back to the shell's text font and a light grey.
        QCOMPARE(b.list->itemAt(4)->itemFont, b.shell.FONT_TEXT);
        QCOMPARE(b.list->itemAt(4)->itemColor, plat::grey(0.85));
        b.list->selectFromIndex(2, false);
        b.list->clear();
        QCOMPARE(b.list->count(), 0);
        QCOMPARE(b.list->boxText()->text(), QString("Yellow")); // the box keeps its text
        // The row graphics have to leave the layer along with the items; otherwise old rows would
        // show beneath new ones.
        QCOMPARE(b.list->listLayer()->numChildren(), 0);
    }

    void eachColourItemIsDrawnInItsColour()
    {
        ListBoard b;
        for (int k = 1; k <= 8; ++k) {
            const ColourRow& c = kColours[k - 1];
            QCOMPARE(b.list->itemAt(k)->text->fillColor(), plat::rgba(c.r, c.g, c.b));
            // Row positions are relative to the list layer, so the shift made on opening does not
            // appear in them.
            QCOMPARE(b.list->itemAt(k)->text->pos(), QPointF(b.x, b.y + 30 * k));
        }
    }

    void fontItemsShowInTheirFont()
    {
        ListBoard b(0);
        b.list->add("DejaVu Sans Mono", "fonts/DejaVuSansMono.ttf", "fonts/DejaVuSansMono.ttf");
        b.list->add("Comfortaa", "fonts/Comfortaa-Bold.ttf", "fonts/Comfortaa-Bold.ttf");
        QCOMPARE(b.list->itemAt(2)->text->fontName(), QString("fonts/Comfortaa-Bold.ttf"));
        b.list->selectFromIndex(2, false);
        // The box takes over the font of the chosen item, not just its label.
        QCOMPARE(b.list->boxText()->fontName(), QString("fonts/Comfortaa-Bold.ttf"));
        QCOMPARE(b.list->boxText()->fontSize(), 16.0);
    }

    void destroyEndsEveryCall()
    {
        ListBoard b;
        b.list->selectFromIndex(1, false);
        // Destroyed while open and with an item selected, the state with the most to take down.
        QVERIFY(b.tapBox());
        b.list->destroy();
        QVERIFY(!b.list->box() && !b.list->boxText() && !b.list->arrow());
        QVERIFY(!b.list->getSelectedItem());
        QCOMPARE(b.list->count(), 0);
        // Calls arriving after destroy() are ignored: no item is added, and selecting with the
        // callback asked for stays silent.
        b.list->add("Late");
        b.list->selectFromIndex(1, true);
        QCOMPARE(b.list->count(), 0);
        QVERIFY(!b.tap(b.x, b.y));
        QVERIFY(b.calls.empty());
        // destroy() removes the parts but does not delete the control, which stays a child of its
        // layer.
        QCOMPARE(b.list->parentItem(), static_cast<QGraphicsItem*>(b.layer));
    }

    void missingParentIsAProgrammingError()
    {
        WidgetTestKit k;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 UIControl_DropdownList(k.shell, nullptr, 0, 0, 100, 30, {}));
    }

    void callbackDeletingTheListIsSafe()
    {
        WidgetTestKit k;
        // A QPointer turns null when its object is deleted, so the test can check for that without
        // touching freed memory.
        QPointer<UIControl_DropdownList> list;
        int calls = 0;
        list = new UIControl_DropdownList(k.shell, k.layer, 0, 0, 200, 30,
                                          [&](UIControl_DropdownList* l, const QVariant&, const QVariant&, const QVariant&) {
                                              ++calls;
                                              // Deletes the control from inside its own callback,
                                              // while the release is still being handled. After
                                              // calling back, the control must not use its
                                              // members.
                                              delete l;
                                          });
        list->add("One", 1);
        list->add("Two", 2);
        QVERIFY(k.tap(0, 0));
        // Row 2 of the open list: 8 for the sideways shift, 2 * 30 = 60 down.
        QVERIFY(k.tap(8, 60));
        QCOMPARE(calls, 1);
        QVERIFY(!list);
        QVERIFY(!k.tap(8, 60));
    }

    void callbackClearingOrDestroyingTheListIsSafe()
    {
        // The first pass empties the list inside its callback, the second destroys it there. In
        // both, the item being chosen is gone when the callback returns.
        for (bool destroy : {false, true}) {
            WidgetTestKit k;
            // Declared after the kit, so it is destructed first, while its layer still exists. Its
            // destructor also has to cope with an earlier destroy().
            UIControl_DropdownList list(k.shell, k.layer, 0, 0, 200, 30,
                                        [&](UIControl_DropdownList* l, const QVariant&, const QVariant&, const QVariant&) {
                                            if (destroy)
                                                l->destroy();
                                            else
                                                l->clear();
                                        });
            list.add("One", 1);
            QVERIFY(k.tap(0, 0));
            QVERIFY(k.tap(8, 30));
            QVERIFY(!list.isOpen());
        }
    }

    void rendered()
    {
        WidgetTestKit k;
        auto* caption = new plat::Text(k.assets, "Dial colour", k.shell.FONT_TEXT, 18, k.layer);
        caption->setPosition(-300, -260);
        UIControl_DropdownList colours(k.shell, k.layer, -300, -220, 220, 40, {}, "Color", "AnalogGaugeColor");
        for (const ColourRow& c : kColours)
            colours.add(c.name, c.name, {}, plat::rgba(c.r, c.g, c.b));
        colours.selectFromIndex(2, false);

        auto* caption2 = new plat::Text(k.assets, "Text font", k.shell.FONT_TEXT, 18, k.layer);
        caption2->setPosition(150, -260);
        UIControl_DropdownList fonts(k.shell, k.layer, 150, -220, 260, 40, {}, "Font", "FontText");
        const QStringList choices = plat::Assets::fontChoices();
        // The label drops the folder and the extension, but the full path stays as both tag and
        // font.
        for (const QString& f : choices)
            fonts.add(QString(f).remove("fonts/").remove(".ttf") + " 1:23.456", f, f);
        fonts.selectFromIndex(14, false);

        QVERIFY(k.tap(-300, -220)); // the colour list open
        // Row 5 is at y -220 + 150 = -70. The touch is not released, so the press fill is still
        // there when the picture is taken.
        QVERIFY(k.began(-300 + 8, -220 + 30 * 5)); // "Green" held down
        const RenderShot shot = k.writePng("widget_dropdownlist");
        QVERIFY(!shot.image.isNull());
        // The open list below the box: "Green" held in the press fill, "White" at the normal
        // fill; each label in its own colour; the box's "Yellow" half faded while open.
        const QRectF green = colours.itemAt(5)->bg->sceneBoundingRect(), white = colours.itemAt(1)->bg->sceneBoundingRect();
        QVERIFY(green.top() > colours.boxText()->sceneBoundingRect().bottom());
        // A small patch near the row's corner, away from the centred label, so that the mean is of
        // the fill alone.
        const QColor held = shot.mean(QRectF(green.left() + 3, green.top() + 3, 6, 6));
        const QColor idle = shot.mean(QRectF(white.left() + 3, white.top() + 3, 6, 6));
        // The press fill has green at 0.3, about 77 of 255, and no red, which leaves room above
        // the margin of 40.
        QVERIFY2(held.green() > held.red() + 40, qPrintable(held.name()));
        QVERIFY2(std::abs(idle.green() - idle.red()) < 10, qPrintable(idle.name()));
        QVERIFY(shot.share(colours.itemAt(4)->text->sceneBoundingRect(), plat::rgba(0.88, 0.12, 0.12), 40) > 0.05);
        QVERIFY(shot.share(colours.itemAt(3)->text->sceneBoundingRect(), plat::rgba(0, 0.78, 1), 40) > 0.05);
        // At half alpha over a dark box, (1, 0.78, 0) comes out near (0.5, 0.39, 0). The full
        // yellow must be absent and the faded one present.
        QVERIFY(shot.share(colours.boxText()->sceneBoundingRect(), plat::rgba(1, 0.78, 0), 40) < 0.01);
        QVERIFY(shot.share(colours.boxText()->sceneBoundingRect(), plat::rgba(0.5, 0.39, 0), 40) > 0.05);
    }

    // Every colour item's label stands out from its fill, on the open list and in the box
    // (the "Black" item was dark text on the same dark fill): the lightness inside each
    // item's rect spans a wide range only where a label is drawn on it.
    void everyColourItemReads()
    {
        WidgetTestKit k;
        UIControl_DropdownList colours(k.shell, k.layer, -300, -220, 220, 40, {}, "Color", "AnalogGaugeColor");
        for (const ColourRow& c : kColours)
            colours.add(c.name, c.name, {}, plat::rgba(c.r, c.g, c.b));
        // Draws the stage anew on each call, so it sees the current state. At 960 by 640 one scene
        // unit is one pixel, which lets the scene rect index the image directly.
        const auto spread = [&k](const QRectF& sceneRect) {
            const QImage img = plat::renderStage(k.stage, QSize(960, 640));
            // Two pixels are trimmed from each side so that borders and neighbouring rows do not
            // widen the range.
            const QRect r = sceneRect.toAlignedRect().adjusted(2, 2, -2, -2);
            // Starting the wrong way round lets the first pixel set both ends. An empty rect would
            // give 0 - 255 = -255 and fail the check.
            int lo = 255, hi = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const int g = qGray(img.pixel(x, y));
                    lo = std::min(lo, g);
                    hi = std::max(hi, g);
                }
            return hi - lo;
        };
        // "Black" is the last table entry, so the table's size is also its index counted from 1.
        const int black = int(std::size(kColours));
        colours.selectFromIndex(black, false);
        QVERIFY2(spread(colours.boxText()->sceneBoundingRect()) > 40, "Black in the box");
        QVERIFY(k.tap(-300, -220));
        for (int i = 1; i <= black; ++i)
            QVERIFY2(spread(colours.itemAt(i)->bg->sceneBoundingRect()) > 40, kColours[i - 1].name);
        // A light fill only where it is needed; pressing and letting go keeps it.
        QCOMPARE(colours.itemAt(1)->bg->fillColor(), plat::grey(0.1));
        const QColor blackFill = colours.itemAt(black)->bg->fillColor();
        QVERIFY(blackFill.lightnessF() > 0.5);
        const QPointF item = colours.itemAt(black)->bg->sceneBoundingRect().center();
        // A cancelled touch ends the press without choosing, so the list stays open and the row's
        // own fill has to return, not the common dark one.
        k.input.touch("began", item, 1);
        k.input.touch("cancelled", item, 1);
        QCOMPARE(colours.itemAt(black)->bg->fillColor(), blackFill);
    }

    // A long label ran under the arrow in the box: it is squeezed there (about its place),
    // and in the list only when it is wider than its item.
    void longLabelsRanUnderTheArrow_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("inBox");
        QTest::addColumn<bool>("inList");
        QTest::newRow("short") << "Turquoise" << false << false;
        // The box has less room than a row because the arrow takes up its right end.
        QTest::newRow("too wide for the box only") << "System Bold - 12345" << true << false;
        QTest::newRow("too wide for an item too") << "System Regular - 0123456789 - Sample Text" << true << true;
    }
    void longLabelsRanUnderTheArrow()
    {
        QFETCH(QString, label);
        QFETCH(bool, inBox);
        QFETCH(bool, inList);
        ListBoard b(2);
        b.list->add(label, "long");
        b.list->selectFromIndex(3, false);
        plat::Text* shown = b.list->boxText();
        QCOMPARE(shown->text(), label);
        // Squeezing must leave the anchor where it is for a short label.
        QCOMPARE(shown->pos(), QPointF(b.x - 8, b.y));
        QCOMPARE(shown->xScale() < 1, inBox);
        QCOMPARE(b.list->itemAt(3)->text->xScale() < 1, inList);
        // The squeeze belongs to the one row; its neighbours keep their full width.
        QCOMPARE(b.list->itemAt(1)->text->xScale(), 1.0);

        plat::OverlapOptions box;
        box.stage = {};
        box.borders << b.list->box()->sceneBoundingRect();
        // The label has to stay clear of the arrow as well as 3 units inside the box edge.
        box.keepOut << b.list->arrow()->sceneBoundingRect();
        box.borderGap = 3;
        QStringList problems = plat::findTextOverlaps(shown, box);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

        QVERIFY(b.tapBox());
        plat::OverlapOptions items;
        items.stage = {};
        items.borderGap = 3;
        for (int k = 1; k <= 3; ++k)
            items.borders << b.list->itemAt(k)->bg->sceneBoundingRect();
        // Checked with the list open, with each row's background acting as the border for its
        // label.
        problems = plat::findTextOverlaps(b.list->listLayer(), items);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // A short label in the box again: back to its full width.
        b.list->selectFromIndex(1, false);
        QCOMPARE(b.list->boxText()->xScale(), 1.0);
    }
};

// Builds a main() with the application object that widgets and graphics items need. The moc
// include after it is required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDropdownList)
#include "test_UIControl_DropdownList.moc"
