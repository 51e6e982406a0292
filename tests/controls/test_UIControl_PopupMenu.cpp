/*
 * Checks a popup menu that opens next to a touch, calls back with the chosen item's tag and then
 * closes. showPopup() places the menu within the page frame and brings it to the front; a release
 * on an item runs the callback while the menu is still shown and hides it afterwards, and a
 * release on the catcher behind the items hides it without a choice. The MenuBoard fixture records
 * the callbacks in calls and can run extra code inside them through during. The runtime list holds
 * the touches that reached the page instead.
 */
#include "controls/UIControl_PopupMenu.h"

#include "WidgetTestKit.h"
#include "app/LogCapture.h"

#include <QPointer>
#include <QTest>
#include <cmath>
#include <stdexcept>

namespace {

struct Call {
    QVariant tag, p1, p2;
};

// A menu as the screens make it: item height 64, minimum width 250, recording every callback.
struct MenuBoard : WidgetTestKit {
    std::vector<Call> calls;
    // Lets a test act on the menu in the middle of a choice, for example hide or delete it.
    std::function<void(UIControl_PopupMenu*)> during; // run inside the callback
    UIControl_PopupMenu* menu = nullptr;
    explicit MenuBoard(int items = 2)
    {
        menu = new UIControl_PopupMenu(
            shell, layer, 64, 250,
            [this](UIControl_PopupMenu* m, const QVariant& tag, const QVariant& p1, const QVariant& p2) {
                // Recorded before anything else, so the call is counted even when during deletes
                // the menu.
                calls.push_back({tag, p1, p2});
                // A failure here marks the test as failed but only returns from this lambda; the
                // test function itself goes on.
                QVERIFY(m->isVisible()); // still shown while the callback runs
                // This has to stay the last step, since during may delete the menu and m must not
                // be used after that.
                if (during)
                    during(m);
            },
            "p1", 2);
        // Short labels: the menu keeps its minimum width.
        const QStringList labels{"Options", "Screenshot", "Export", "Share"};
        for (int i = 0; i < items; ++i)
            menu->add(labels[i % labels.size()], QString("tag%1").arg(i + 1));
    }
    // Page point of item k (from 1) of the shown menu.
    QPointF item(int k) const
    {
        // The menu's position is its top-left corner, so half an item leads to the centre: item 2
        // of a 250 wide menu lies at (125, 96) from the corner.
        return menu->pos() + QPointF(menu->itemWidth() / 2, menu->itemHeight() * (k - 1) + menu->itemHeight() / 2);
    }
    bool tapItem(int k) { return tap(item(k).x(), item(k).y()); }
    // Takes page coordinates like the other helpers; at() converts them into the ones showPopup()
    // expects.
    void open(double px = 0, double py = 0) { menu->showPopup(at(px, py).x(), at(px, py).y()); }
};

// A label of exactly n narrow letters, measured the way the menu measures it.
double labelWidth(WidgetTestKit& k, const QString& text)
{
    plat::Text t(k.assets, text, k.shell.FONT_TEXT, 32, nullptr);
    return t.width();
}
// The shortest run of "i" whose width lies above `above`.
QString labelWiderThan(WidgetTestKit& k, double above)
{
    QString s = QStringLiteral("Menu ");
    // Adds one narrow letter at a time, so the result overshoots the limit by less than the width
    // of one "i". The test for wide labels relies on this to land between 250 and 275.
    while (labelWidth(k, s) <= above)
        s += QLatin1Char('i');
    return s;
}

} // namespace

class TestPopupMenu : public QObject {
    Q_OBJECT
private slots:
    void opensNearThePointAndStaysOnTheStage_data()
    {
        QTest::addColumn<QPointF>("point"); // page coordinates of the touch
        QTest::addColumn<QPointF>("origin");
        // When there is room, the corner is placed 8 right of and 8 below the touch.
        QTest::newRow("centre") << QPointF(0, 0) << QPointF(8, 8);
        // Two items make the menu 128 high. Starting at the touch it would cross both edges, so it
        // is put 8 inside them, at (222, 184).
        QTest::newRow("bottom-right corner") << QPointF(480, 320) << QPointF(480 - 250 - 8, 320 - 128 - 8);
        // The axes are handled separately: x is moved back to 222 because 308 + 250 is beyond 480,
        // while y keeps its usual offset of 8.
        QTest::newRow("near the right edge") << QPointF(300, -100) << QPointF(222, -92);
        QTest::newRow("near the bottom edge") << QPointF(-200, 250) << QPointF(-192, 184);
        QTest::newRow("top-left corner") << QPointF(-480, -320) << QPointF(-472, -312);
        // 222 + 8 + 250 is exactly 480, so the menu touches the edge and is not moved. The margin
        // of 8 applies only once it would go past.
        QTest::newRow("just fits on the right") << QPointF(222, 0) << QPointF(230, 8);
    }
    void opensNearThePointAndStaysOnTheStage()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, origin);
        MenuBoard b;
        LogCapture log;
        QVERIFY(!b.menu->isVisible());
        b.open(point.x(), point.y());
        QVERIFY(b.menu->isVisible());
        QCOMPARE(b.menu->pos(), origin);
        QVERIFY(log.has("Show popup menu"));
        // The whole menu lies inside the page frame.
        QVERIFY(b.menu->pos().x() + b.menu->itemWidth() <= b.shell.HALF_WIDTH);
        QVERIFY(b.menu->pos().y() + 2 * 64 <= b.shell.HALF_HEIGHT);
        QVERIFY(b.menu->pos().x() >= -b.shell.HALF_WIDTH && b.menu->pos().y() >= -b.shell.HALF_HEIGHT);
    }

    void opensOnTopOfItsLayer()
    {
        MenuBoard b;
        // Added after the menu and therefore above it, until opening moves the menu to the front.
        auto* later = new plat::Rect(100, 100, b.layer);
        b.open();
        // childItems() is sorted by stacking order, so the last child is the topmost one.
        QCOMPARE(b.layer->childItems().last(), static_cast<QGraphicsItem*>(b.menu));
        QVERIFY(later->parentItem() == b.layer);
    }

    void itemsStackDownwards()
    {
        MenuBoard b(3);
        for (int k = 1; k <= 3; ++k) {
            const auto item = b.menu->itemAt(k);
            // Items are placed by their centres: 125 is half the width, and y runs 32, 96, 160.
            QCOMPARE(item->bg->pos(), QPointF(125, 64 * (k - 1) + 32));
            QCOMPARE(item->bg->width(), 250.0);
            QCOMPARE(item->text->pos(), item->bg->pos());
            QCOMPARE(item->text->fontSize(), 32.0);
            QCOMPARE(item->text->fillColor(), plat::grey(0.85));
        }
        // The catcher covers twice the stage width, so that a touch beside the menu lands on it
        // wherever the menu has been opened.
        QCOMPARE(b.menu->catcher()->width(), 2 * b.shell.STAGE_WIDTH);
        QCOMPARE(b.menu->catcher()->pos(), QPointF(0, 0));
    }

    void wideLabelsWidenEveryItem()
    {
        MenuBoard b(1);
        const QString fits = labelWiderThan(b, 250); // wider than the item, within 1.1 of it
        // Guards the test itself: with a font whose letters skip this range, the check below would
        // be testing the wrong case.
        QVERIFY2(labelWidth(b, fits) <= 275, "no label between 250 and 275 wide");
        b.menu->add(fits, "fits");
        // A label may be up to 1.1 times as wide as the item, which is 275 here, before the menu
        // grows.
        QCOMPARE(b.menu->itemWidth(), 250.0);

        const QString wide = labelWiderThan(b, 290);
        // 290 is beyond that limit, so the width becomes the label's times 1.1, rounded down; a
        // label of 300 would give 330.
        const double expected = std::floor(labelWidth(b, wide) * 1.1);
        b.menu->add(wide, "wide");
        QCOMPARE(b.menu->itemWidth(), expected);
        // The items added earlier must be widened and centred again too, not just the one that
        // caused the growth.
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(b.menu->itemAt(k)->bg->width(), expected);
            QCOMPARE(b.menu->itemAt(k)->bg->x(), expected / 2);
            QCOMPARE(b.menu->itemAt(k)->text->x(), expected / 2);
        }
        b.menu->clear();
        QCOMPARE(b.menu->count(), 0);
        QCOMPARE(b.menu->itemWidth(), expected); // keeps its grown width
        b.menu->add("Options");
        QCOMPARE(b.menu->itemAt(1)->bg->width(), expected);
    }

    void choosingAnItemCallsBackThenCloses()
    {
        MenuBoard b;
        LogCapture log;
        b.open(-100, -100);
        QVERIFY(b.tapItem(2));
        QCOMPARE(int(b.calls.size()), 1);
        QCOMPARE(b.calls[0].tag, QVariant("tag2"));
        QCOMPARE(b.calls[0].p1, QVariant("p1"));
        // The two values given to the constructor come back unchanged with the tag.
        QCOMPARE(b.calls[0].p2, QVariant(2));
        QCOMPARE(b.menu->getSelectedItem()->label, QString("Screenshot"));
        QVERIFY(!b.menu->isVisible());
        QVERIFY(log.has("Hide popup menu"));
        // The same item again works the same way.
        b.open(-100, -100);
        // Item 2 is already the selected one, and choosing it again must still call back and
        // close.
        QVERIFY(b.tapItem(2));
        QCOMPARE(int(b.calls.size()), 2);
        QVERIFY(!b.menu->isVisible());
        QVERIFY(b.runtime.isEmpty());
    }

    void pressAndReleaseOnDifferentItemsChoosesTheLastOne()
    {
        MenuBoard b(3);
        b.open();
        QVERIFY(b.began(b.item(1).x(), b.item(1).y()));
        QVERIFY(b.moved(b.item(3).x(), b.item(3).y()));
        // The release decides, not the press: the finger went down on item 1 and only tag3 is
        // reported.
        QVERIFY(b.ended(b.item(3).x(), b.item(3).y()));
        QCOMPARE(int(b.calls.size()), 1);
        QCOMPARE(b.calls[0].tag, QVariant("tag3"));
        QVERIFY(!b.menu->isVisible());
        for (int k = 1; k <= 3; ++k) // closing resets every fill
            QCOMPARE(b.menu->itemAt(k)->bg->fillColor(), plat::grey(0.1));
    }

    void aCallbackThatHidesAndReshowsStillLeavesItClosed()
    {
        MenuBoard b;
        // After the callback returns the menu closes once more, so showing it again from inside
        // has no lasting effect.
        b.during = [&b](UIControl_PopupMenu* m) {
            m->hidePopup();
            m->showPopup(b.at(0, 0).x(), b.at(0, 0).y());
        };
        b.open();
        QVERIFY(b.tapItem(1));
        QCOMPARE(int(b.calls.size()), 1);
        QVERIFY(!b.menu->isVisible());
        QVERIFY(!b.tap(300, 300)); // and the catcher no longer listens
        // Exactly one pair, from the tap just made; the earlier tap on the item was not passed on
        // to the page.
        QCOMPARE(b.runtime, QStringList({"began", "ended"}));
    }

    void selectFromIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("selects");
        QTest::newRow("2 quietly") << 2 << false << 0 << true;
        QTest::newRow("2 with the callback") << 2 << true << 1 << true;
        // An index past the end does nothing even with the callback requested: no call, no
        // selection, and an empty tag.
        QTest::newRow("9 of 3") << 9 << true << 0 << false;
    }
    void selectFromIndex()
    {
        QFETCH(int, index);
        QFETCH(bool, trigger);
        QFETCH(int, calls);
        QFETCH(bool, selects);
        MenuBoard b(3);
        // An empty function, so nothing runs beyond the recording and the visibility check.
        b.during = [](UIControl_PopupMenu*) {};
        b.open();
        const bool visible = b.menu->isVisible();
        // The callback checks that the menu is shown; selecting changes nothing visible.
        b.menu->selectFromIndex(index, trigger);
        QCOMPARE(int(b.calls.size()), calls);
        QCOMPARE(bool(b.menu->getSelectedItem()), selects);
        // Unlike a tap, selecting by index leaves the menu open, even when it triggers the
        // callback.
        QCOMPARE(b.menu->isVisible(), visible);
        if (calls)
            QCOMPARE(b.calls[0].tag, QVariant("tag2"));
        QCOMPARE(b.menu->getTagAtIndex(index), selects ? QVariant(QString("tag%1").arg(index)) : QVariant());
    }

    void aTapOutsideClosesAndReachesNothing()
    {
        MenuBoard b;
        b.open(-300, -200);
        QVERIFY(b.began(400, 300));
        QVERIFY(b.moved(420, 300));
        // Pressing and moving outside is not enough; the menu closes on the release.
        QVERIFY(b.menu->isVisible());
        QVERIFY(b.ended(420, 300));
        QVERIFY(!b.menu->isVisible());
        QVERIFY(b.calls.empty());
        QVERIFY(b.runtime.isEmpty());
        QVERIFY(!b.tap(400, 300)); // closed: the page's again
        QCOMPARE(b.runtime, QStringList({"began", "ended"}));
    }

    void slidingOffAnItemKeepsItsPressFillUntilClosed()
    {
        MenuBoard b;
        b.open();
        QVERIFY(b.began(b.item(1).x(), b.item(1).y()));
        QVERIFY(b.moved(-300, 200));
        // The pressed colour stays while the finger is elsewhere, and closing puts the normal fill
        // back.
        QCOMPARE(b.menu->itemAt(1)->bg->fillColor(), plat::rgba(0, 0.3, 0));
        QVERIFY(b.ended(-300, 200)); // on the catcher: closes without a choice
        QVERIFY(!b.menu->isVisible());
        QVERIFY(b.calls.empty());
        QCOMPARE(b.menu->itemAt(1)->bg->fillColor(), plat::grey(0.1));
    }

    void callbackChangingOrDeletingTheMenuIsSafe_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("clear") << "clear";
        QTest::newRow("destroy") << "destroy";
        QTest::newRow("delete") << "delete";
    }
    void callbackChangingOrDeletingTheMenuIsSafe()
    {
        QFETCH(QString, action);
        MenuBoard b;
        // Taken before the tap, because b.menu itself would be left dangling in the delete case,
        // while a QPointer becomes null.
        QPointer<UIControl_PopupMenu> menu = b.menu;
        b.during = [action](UIControl_PopupMenu* m) {
            if (action == "clear")
                m->clear();
            else if (action == "destroy")
                m->destroy();
            else
                delete m;
        };
        b.open();
        QVERIFY(b.tapItem(1));
        QCOMPARE(int(b.calls.size()), 1);
        // Only the delete case removes the object; after clear() or destroy() the menu is still
        // there, hidden and empty.
        QCOMPARE(bool(menu), action != "delete");
        if (menu) {
            QVERIFY(!menu->isVisible());
            QCOMPARE(menu->count(), 0);
        }
        // The menu had opened with its corner at (8, 8), so this point lies just left of item 1,
        // where the catcher would have taken the touch.
        QVERIFY(!b.tap(0, 40)); // nothing is left to take it
    }

    void destroyEndsEveryCall()
    {
        MenuBoard b;
        // Makes a selection first, so that the check below shows destroy() dropping it.
        b.menu->selectFromIndex(1, false);
        b.menu->destroy();
        QCOMPARE(b.menu->count(), 0);
        QVERIFY(!b.menu->getSelectedItem());
        // After destroy() neither adding nor opening has any effect.
        b.menu->add("Late");
        b.open();
        QVERIFY(!b.menu->isVisible());
        QCOMPARE(b.menu->count(), 0);
    }

    void missingParentIsAProgrammingError()
    {
        WidgetTestKit k;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_PopupMenu(k.shell, nullptr, 64, 250, {}));
    }

    void rendered()
    {
        WidgetTestKit k;
        // A cog at the top-right of a start screen; the menu opens where it was tapped.
        auto* title = new plat::Text(k.assets, "Kestrova Dash", k.shell.FONT_TEXT, 48, k.layer);
        title->setFillColor(plat::rgba(0.98, 0.94, 0.2));
        title->setPosition(0, -40);
        auto* wait = new plat::Text(k.assets, "Waiting for telemetry..", k.shell.FONT_TEXT, 22, k.layer);
        wait->setPosition(0, 20);
        // Declared after the kit, so it is destroyed before the kit and the layer it is attached
        // to. The callback can stay empty because nothing is chosen here.
        UIControl_PopupMenu menu(k.shell, k.layer, 64, 250, {});
        menu.add("Options", 1);
        menu.add("Set IP Address Filter", 2);
        menu.showPopup(k.at(440, -290).x(), k.at(440, -290).y());
        // 96 is 64 + 32, the middle of the second item. There is no release, so the item keeps its
        // pressed colour for the picture.
        QVERIFY(k.began(menu.pos().x() + 100, menu.pos().y() + 96)); // the second item held
        const RenderShot shot = k.writePng("widget_popupmenu");
        QVERIFY(!shot.image.isNull());
        // The menu kept on the page at the top right: the held second item green, the first
        // at the normal fill, both labels drawn; the catcher barely darkens the screen.
        const QRectF first = menu.itemAt(1)->bg->sceneBoundingRect(), second = menu.itemAt(2)->bg->sceneBoundingRect();
        QVERIFY(k.stage.frame().rect().contains(first | second));
        // A small patch 3 in from the corner shows the bare fill, away from the centred label.
        const QColor held = shot.mean(QRectF(second.left() + 3, second.top() + 3, 6, 6));
        const QColor idle = shot.mean(QRectF(first.left() + 3, first.top() + 3, 6, 6));
        QVERIFY2(held.green() > held.red() + 40, qPrintable(held.name()));
        QVERIFY2(std::abs(idle.green() - idle.red()) < 10, qPrintable(idle.name()));
        // The rectangle is trimmed at the sides so that the contrast measured comes from the label
        // and not from the edges of the item.
        QVERIFY(shot.spread(first.adjusted(20, 10, -20, -10)) > 120);
        QVERIFY(shot.spread(second.adjusted(20, 10, -20, -10)) > 120);
        const QColor below = shot.mean(title->sceneBoundingRect());
        // The title is yellow, so red well above blue means its colour still comes through the
        // catcher.
        QVERIFY2(below.red() > below.blue() + 20, qPrintable(below.name()));
    }
};

QTEST_MAIN(TestPopupMenu)
#include "test_UIControl_PopupMenu.moc"
