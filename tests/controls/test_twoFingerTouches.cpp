// Every touch control under two fingers at once: each finger's release acts at most once, on
// the control as its touch found it, and no phase of a touch begun on a control reaches the
// page behind it (where a release would move on to the next page).
#include "WidgetTestKit.h"
#include "app/ConfigManager.h"
#include "controls/UIControl_Button.h"
#include "controls/UIControl_DropdownList.h"
#include "controls/UIControl_GetString.h"
#include "controls/UIControl_Notification.h"
#include "controls/UIControl_PopupMenu.h"
#include "controls/UIControl_Slider.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// A control made for one row: where the two fingers go down (stage points), what the
// control did (clicks, choices, acknowledgements, results, in order) and how it stands.
struct Rig : WidgetTestKit {
    // Declared before settings, which is given this directory's path, so the directory is removed
    // only after the settings object is gone.
    QTemporaryDir dir;
    std::unique_ptr<ConfigManager> settings;
    QPointF first, second;
    QStringList did;
    // A control with no open or shown state to report, such as the slider, keeps this default and
    // matches the empty state in its row.
    std::function<QString()> state = [] { return QString(); };

    QPointF centreOf(const QGraphicsItem* item) const { return item->sceneBoundingRect().center(); }

    // Builds the control and brings it to the state in which the fingers come down, then sets
    // first, second and state. The name's prefix picks the control and the rest of it the spot
    // that is touched.
    void make(const QString& control)
    {
        if (control.startsWith("button")) {
            const bool closes = control.contains("closes");
            auto* b = new UIControl_Button(shell, layer, 0, 0, 200, 60, "Go", [this, closes](UIControl_Button* self) {
                did << "click";
                // Hiding the button from its own click, while the other finger is still down on
                // it, is what makes that finger's release meet a control that has gone.
                if (closes)
                    self->setVisible(false);
            });
            first = at(-40, 0);
            second = at(40, 10);
            state = [b] { return b->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"); };
        } else if (control == "slider") {
            auto* s = new UIControl_Slider(shell, layer, 400, 40, 0, 100, 1);
            // Two fingers and their moves can report many values, so only the first is logged. The
            // row then tells whether the slider reacted, not how often.
            s->setOnChangeCallback([this](double) {
                if (did.isEmpty())
                    did << "change";
            });
            first = at(-100, 0);
            second = at(100, 0);
        } else if (control.startsWith("drop-down")) {
            auto* list = new UIControl_DropdownList(
                shell, layer, -150, -200, 220, 40,
                [this](UIControl_DropdownList*, const QVariant& tag, const QVariant&, const QVariant&) {
                    did << tag.toString();
                });
            for (int i = 1; i <= 4; ++i)
                list->add(QStringLiteral("Item %1").arg(i), QStringLiteral("item%1").arg(i));
            state = [list] { return list->isOpen() ? QStringLiteral("open") : QStringLiteral("closed"); };
            if (control == "drop-down box") {
                // Both fingers go on the closed box at the same point, and the function returns
                // before the tap that would open the list.
                first = second = at(-150, -200);
                return;
            }
            // The item positions below are read from the open list, so this tap has to come first.
            QVERIFY(tap(-150, -200));
            QVERIFY(list->isOpen());
            if (control == "drop-down items") {
                first = centreOf(list->itemAt(2)->bg);
                second = centreOf(list->itemAt(3)->bg);
            } else { // the catcher, anywhere off the list
                first = at(200, 150);
                second = at(-300, 200);
            }
        } else if (control.startsWith("popup")) {
            auto* menu = new UIControl_PopupMenu(
                shell, layer, 64, 250,
                [this](UIControl_PopupMenu*, const QVariant& tag, const QVariant&, const QVariant&) {
                    did << tag.toString();
                });
            menu->add("Options", "options");
            menu->add("Set IP Address Filter", "ip");
            menu->showPopup(at(-200, -200).x(), at(-200, -200).y());
            state = [menu] { return menu->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"); };
            if (control == "popup items") {
                first = centreOf(menu->itemAt(1)->bg);
                second = centreOf(menu->itemAt(2)->bg);
            } else {
                first = at(200, 150);
                second = at(-300, 200);
            }
        } else if (control.startsWith("notification")) {
            settings = std::make_unique<ConfigManager>(plat::Paths(dir.path()));
            settings->load();
            shell.CONFIGMGR = settings.get();
            auto* notice = new UIControl_Notification(shell, layer);
            // Two notices are queued so that a second release acting by mistake would dismiss
            // notify_B too, and the state would read "none".
            notice->show("notify_A", "Did you know?", "First notice.");
            notice->show("notify_B", "Did you know?", "Second notice.");
            state = [notice] {
                // The queue is read only while the notice is visible, because front() on an empty
                // one is undefined.
                return notice->isVisible() ? notice->messages().front().id : QStringLiteral("none");
            };
            if (control == "notification tick") {
                // Ten units either side of the centre put both fingers on the same tick; the text
                // entry's cross further down uses five.
                first = centreOf(notice->tick()) + QPointF(-10, 0);
                second = centreOf(notice->tick()) + QPointF(10, 0);
            } else {
                first = at(-420, -280);
                second = at(420, 280);
            }
        } else if (control.startsWith("text entry")) {
            auto* prompt = new UIControl_GetString(shell, layer);
            prompt->getString([this](bool ok, const QString&) { did << (ok ? "ok" : "cancel"); }, "IP Address Filter");
            state = [prompt] { return prompt->isOpen() ? QStringLiteral("open") : QStringLiteral("closed"); };
            if (control == "text entry tick") {
                first = centreOf(prompt->tick()) + QPointF(-10, 0);
                second = centreOf(prompt->tick()) + QPointF(10, 0);
            } else if (control == "text entry cross") {
                first = centreOf(prompt->cross()) + QPointF(-5, 0);
                second = centreOf(prompt->cross()) + QPointF(5, 0);
            } else {
                first = at(-420, 280);
                second = at(420, 280);
            }
        }
    }
};

} // namespace

class TestTwoFingerTouches : public QObject {
    Q_OBJECT
private slots:
    void eachReleaseActsAtMostOnceAndNothingLeaks_data();
    void eachReleaseActsAtMostOnceAndNothingLeaks();
};

// Thirteen controls, each with both orders of lifting, make 26 rows. The end state is shared by
// the two orders; what was done differs only where the fingers are on different items.
void TestTwoFingerTouches::eachReleaseActsAtMostOnceAndNothingLeaks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("firstLiftsFirst");
    QTest::addColumn<QStringList>("did");
    QTest::addColumn<QString>("state");

    const struct {
        const char* control;
        QStringList didFirstFirst, didSecondFirst;
        const char* state;
    } rows[] = {
        // Two fingers on a button that stays: two clicks, as two taps would.
        {"button", {"click", "click"}, {"click", "click"}, "shown"},
        // One whose click closes its screen: the other finger's release finds it gone.
        {"button that closes", {"click"}, {"click"}, "hidden"},
        {"slider", {"change"}, {"change"}, ""},
        // The first release opens the list; the second began on the closed box and does nothing.
        {"drop-down box", {}, {}, "open"},
        // The first release chooses its item and closes the list; the other's does nothing.
        {"drop-down items", {"item2"}, {"item3"}, "closed"},
        {"drop-down catcher", {}, {}, "closed"},
        {"popup items", {"options"}, {"ip"}, "closed"},
        {"popup catcher", {}, {}, "closed"},
        // The first release acknowledges the notice; the second does not acknowledge the next.
        {"notification tick", {}, {}, "notify_B"},
        {"notification dimmer", {}, {}, "notify_A"},
        {"text entry tick", {"ok"}, {"ok"}, "closed"},
        {"text entry cross", {"cancel"}, {"cancel"}, "closed"},
        {"text entry dimmer", {}, {}, "open"},
    };
    for (const auto& r : rows) {
        QTest::addRow("%s, first lifts first", r.control) << r.control << true << r.didFirstFirst << r.state;
        QTest::addRow("%s, second lifts first", r.control) << r.control << false << r.didSecondFirst << r.state;
    }
}

void TestTwoFingerTouches::eachReleaseActsAtMostOnceAndNothingLeaks()
{
    QFETCH(QString, control);
    QFETCH(bool, firstLiftsFirst);
    QFETCH(QStringList, did);
    QFETCH(QString, state);
    Rig r;
    r.make(control);
    // A failed QVERIFY inside make() returns from make() alone, so without this check the test
    // would go on with a control that is not in the expected state.
    if (QTest::currentTestFailed())
        return;
    // Setting up may leave entries of its own, for instance from the tap that opens the drop-down.
    // Clearing both logs leaves only what the two fingers cause.
    r.did.clear();
    r.runtime.clear();

    // Both fingers are down before either lifts, and the control must take each of them. Separate
    // ids keep the two touches apart.
    QVERIFY(r.input.touch("began", r.first, 1));
    QVERIFY(r.input.touch("began", r.second, 2));
    // The answers to the moves are not checked here, as a move that got through to the page would
    // show up in runtime below.
    r.input.touch("moved", r.first + QPointF(1, 1), 1);
    r.input.touch("moved", r.second + QPointF(1, 1), 2);
    const int lifts[] = {firstLiftsFirst ? 1 : 2, firstLiftsFirst ? 2 : 1};
    for (int id : lifts) {
        // Each finger lifts where its move left it, one unit right of and below its starting
        // point.
        const QPointF p = (id == 1 ? r.first : r.second) + QPointF(1, 1);
        // The second release has to be taken even when the first one closed or hid the control;
        // otherwise it would go through to the page behind.
        QVERIFY2(r.input.touch("ended", p, id), qPrintable(QStringLiteral("finger %1's release").arg(id)));
    }
    QCOMPARE(r.runtime, QStringList());
    QCOMPARE(r.did, did);
    QCOMPARE(r.state(), state);
}

QTEST_MAIN(TestTwoFingerTouches)
#include "test_twoFingerTouches.moc"
