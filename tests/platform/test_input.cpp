/*
 * Exercises plat::Input by feeding it made-up touches, keys, window states and application states,
 * then comparing what the registered callbacks heard with an expected list. Most touch tests build
 * a Board, whose listeners and runtime handler append to one shared log, so the order of the log
 * shows the order in which a touch was offered. The last two tests go through a real Stage window
 * instead, so Qt events have to pass through the attached view before they become touches, mouse
 * events or keys. Time comes from a ManualTime, which moves only when a test sets it.
 */
#include "platform/Display.h"
#include "platform/DisplayObject.h"
#include "platform/Input.h"
#include "platform/Stage.h"
#include "platform/core/Time.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointingDevice>
#include <QTest>

using plat::Input;
using plat::TouchEvent;

namespace {

// A scene of named objects; every offer of a touch is written into `offers`.
struct Board {
    // Input is handed pointers to scene and time, so both must be declared before it: members are
    // built in declaration order and destroyed in reverse, which keeps the two alive for as long
    // as input exists.
    Board() : input(&scene, &time)
    {
        root = new plat::Group;
        scene.addItem(root);
        // Logging under a fixed name lets a test tell "nobody took it" from "a listener took it".
        // An expected "shy,runtime" means the listener was asked first and the handler got the
        // touch afterwards.
        input.setRuntimeTouchHandler([this](const TouchEvent& e) {
            offers << QStringLiteral("runtime");
            runtimeEvents.push_back(e);
            return true; // ignored
        });
    }
    // The position is the centre of the square, not its corner: size 400 at (200, 200) covers 0 to
    // 400 on both axes. Rects with the same parent stack in creation order, so a later call lands
    // on top of an earlier one. A null parent means root, and takes is the fixed answer the
    // listener gives to every touch.
    plat::Rect* rect(const QString& name, QPointF at, double size, QGraphicsItem* parent, bool takes)
    {
        auto* r = new plat::Rect(size, size, parent ? parent : root);
        r->setPos(at);
        r->setObjectName(name);
        listen(r, takes);
        return r;
    }
    // Callable on its own for objects that rect() does not make, such as a group. The callback
    // keeps the raw object pointer and reads its name on each touch, so it must not run once the
    // object is deleted; listenerGoesWithItsObject covers that case.
    void listen(QGraphicsObject* o, bool takes)
    {
        input.setTouchListener(o, [this, o, takes](const TouchEvent& e) {
            offers << o->objectName();
            events.push_back(e);
            return takes;
        });
    }
    QGraphicsScene scene;
    plat::ManualTime time;
    Input input;
    // Owned by the scene after addItem, as are the items parented to it, so tests delete an item
    // only when the deletion is what they check.
    plat::Group* root;
    QStringList offers;
    std::vector<TouchEvent> events, runtimeEvents;
};

} // namespace

// Qt Test runs each private slot as a test of its own, and once per row where a slot with the same
// name plus _data exists. Boards are local to the slot, so no listener, focus or log carries over
// from one row to the next.
class TestInput : public QObject {
    Q_OBJECT
private slots:
    void routing_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("offers");
        // Both rects contain (100, 100). "top" is asked first and declines, "back" accepts, and
        // the runtime handler is therefore left out of the list.
        QTest::newRow("topmost first, the first taker keeps it") << QPointF(100, 100) << "top,back";
        // The point is also inside "back", which reaches to 400, but the group's child was created
        // later and lies above it. The group takes the touch, so "back" is never asked.
        QTest::newRow("a group hears touches on its children") << QPointF(300, 300) << "group";
        // This point and those of the rows below lie outside "back", so a skipped object leaves
        // only the runtime handler in the log.
        QTest::newRow("hidden object is never hit") << QPointF(500, 500) << "runtime";
        QTest::newRow("object in a hidden group is never hit") << QPointF(600, 500) << "runtime";
        QTest::newRow("alpha 0 is never hit") << QPointF(700, 500) << "runtime";
        QTest::newRow("a faint catcher is hit") << QPointF(800, 500) << "faint";
        QTest::newRow("nothing there: the runtime handler") << QPointF(900, 100) << "runtime";
        QTest::newRow("listener that does not take: the runtime handler") << QPointF(900, 300) << "shy,runtime";
    }
    // Builds the same scene for every row and sends a single "began". The order of creation is
    // part of the test, because it decides what lies above what.
    void routing()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, offers);
        Board b;
        b.rect("back", {200, 200}, 400, nullptr, true);
        auto* group = new plat::Group(b.root);
        group->setObjectName("group");
        b.listen(group, true);
        auto* inGroup = new plat::Rect(100, 100, group); // only the group listens
        inGroup->setPos(300, 300);
        b.rect("top", {100, 100}, 100, nullptr, false);
        b.rect("hidden", {500, 500}, 50, nullptr, true)->setVisible(false);
        auto* hiddenGroup = new plat::Group(b.root);
        b.rect("inHidden", {600, 500}, 50, hiddenGroup, true);
        // Only the parent is hidden; the rect inside was never hidden by a call of its own. The
        // hit test has to respect the visibility an item inherits.
        hiddenGroup->setVisible(false);
        b.rect("transparent", {700, 500}, 50, nullptr, true)->setAlpha(0);
        // Paired with the alpha 0 rect above: 0 turns hits off, while 0.01 is practically
        // invisible and still catches touches. A hit test with a rounded threshold would break
        // this row.
        b.rect("faint", {800, 500}, 50, nullptr, true)->setAlpha(0.01);
        b.rect("shy", {900, 300}, 50, nullptr, false);

        b.input.touch("began", at);
        QCOMPARE(b.offers.join(QLatin1Char(',')), offers);
    }

    void eventCarriesPhasePositionStartAndTime()
    {
        Board b;
        // Covers 0 to 200 on both axes, so all three points below hit it and no focus is needed to
        // keep the events coming.
        b.rect("pad", {100, 100}, 200, nullptr, true);
        b.time.setNow(500);
        b.input.touch("began", {50, 60}, 3);
        b.input.touch("moved", {70, 80}, 3);
        b.input.touch("ended", {90, 100}, 3);
        QCOMPARE(b.events.size(), size_t(3));
        // The last event is the telling one: its position is the new (90, 100), while its start is
        // still the (50, 60) of "began", not the (70, 80) of the move between them.
        const TouchEvent& e = b.events[2];
        QCOMPARE(e.phase, QString("ended"));
        QCOMPARE(QPointF(e.x, e.y), QPointF(90, 100));
        QCOMPARE(QPointF(e.xStart, e.yStart), QPointF(50, 60));
        QCOMPARE(e.id, 3);
        QCOMPARE(e.time, 500);
        QCOMPARE(e.target->objectName(), QString("pad"));
    }

    // The button covers 50 to 150, so (800, 600) misses it by far. Only the focus set during
    // "began" can bring it the later phases.
    void focusKeepsATouchWhereverItGoes()
    {
        Board b;
        auto* button = new plat::Rect(100, 100, b.root);
        button->setPos(100, 100);
        QStringList seen;
        b.input.setTouchListener(button, [&](const TouchEvent& e) {
            seen << e.phase;
            if (e.phase == QLatin1String("began"))
                b.input.setFocus(button, e.id);
            return true;
        });
        b.input.touch("began", {100, 100});
        b.input.touch("moved", {800, 600}); // far outside
        b.input.touch("ended", {800, 600});
        QCOMPARE(seen, (QStringList{"began", "moved", "ended"}));
        QCOMPARE(b.input.focus(0), nullptr); // the focus ends with the touch
        // A fresh touch at the same far point must be hit-tested from scratch. The button's count
        // stays at 3, and the single "runtime" entry also shows that the focused move and end
        // never went to the runtime handler.
        b.input.touch("began", {800, 600});
        QCOMPARE(seen.size(), 3);
        QCOMPARE(b.offers, QStringList{"runtime"});
    }

    // A control that closes (stops listening) or goes under a finger it holds: the rest of
    // that touch reaches nobody, neither what lies below nor the runtime handler.
    void focusedTouchIsSwallowedWhenItsHolderGoes_data()
    {
        QTest::addColumn<bool>("deleteIt");
        QTest::newRow("holder stops listening") << false;
        QTest::newRow("holder deleted") << true;
    }
    // The holder covers 50 to 150 and the rect below it 0 to 200, so (110, 100) is inside both.
    // Without the swallowing, the move would fall through to the lower rect as soon as the holder
    // is gone.
    void focusedTouchIsSwallowedWhenItsHolderGoes()
    {
        QFETCH(bool, deleteIt);
        Board b;
        auto* below = new plat::Rect(200, 200, b.root);
        below->setPos(100, 100);
        QStringList belowSeen;
        b.input.setTouchListener(below, [&](const TouchEvent& e) {
            belowSeen << e.phase;
            return true;
        });
        auto* holder = new plat::Rect(100, 100, b.root);
        holder->setPos(100, 100);
        b.input.setTouchListener(holder, [&](const TouchEvent& e) {
            if (e.phase == QLatin1String("began"))
                b.input.setFocus(holder, e.id);
            return true;
        });
        QVERIFY(b.input.touch("began", {100, 100}, 1));
        if (deleteIt)
            delete holder;
        else
            b.input.setTouchListener(holder, {});
        // A swallowed phase still counts as handled, so touch() returns true although no listener
        // runs.
        QVERIFY(b.input.touch("moved", {110, 100}, 1));
        QVERIFY(b.input.touch("ended", {110, 100}, 1));
        QVERIFY(belowSeen.isEmpty());
        // Neither listener here writes to offers, so an empty list means the runtime handler was
        // not called.
        QVERIFY(b.offers.isEmpty());
        // The next touch is hit-tested again.
        QVERIFY(b.input.touch("began", {110, 100}, 1));
        // The id is 1 again, so this also checks that "ended" cleared the swallowing for that id.
        // In the row where the holder still exists, it no longer listens and the touch passes
        // through it.
        QCOMPARE(belowSeen, QStringList{"began"});
    }

    // The rect spans (0, 0) to (960, 640), so every point hits it. The two touches are interleaved
    // on purpose: a single shared start position would be overwritten by the second "began".
    void severalTouchesAtOnceKeepTheirOwnStartAndFocus()
    {
        Board b;
        auto* map = new plat::Rect(960, 640, b.root);
        map->setPos(480, 320);
        QMap<int, QPointF> starts;
        QStringList seen;
        b.input.setTouchListener(map, [&](const TouchEvent& e) {
            seen << QString("%1:%2").arg(e.id).arg(e.phase);
            // Overwritten on every phase, so the comparisons at the end check the start carried by
            // each touch's last event, for id 1 the "cancelled" one.
            starts[e.id] = {e.xStart, e.yStart};
            return true;
        });
        b.input.touch("began", {100, 100}, 1);
        b.input.touch("began", {300, 300}, 2);
        b.input.touch("moved", {50, 50}, 1);
        b.input.touch("moved", {350, 350}, 2);
        b.input.touch("ended", {350, 350}, 2);
        b.input.touch("cancelled", {50, 50}, 1);
        QCOMPARE(seen, (QStringList{"1:began", "2:began", "1:moved", "2:moved", "2:ended", "1:cancelled"}));
        QCOMPARE(starts[1], QPointF(100, 100));
        QCOMPARE(starts[2], QPointF(300, 300));
    }

    void listenerGoesWithItsObject()
    {
        Board b;
        auto* r = b.rect("gone", {100, 100}, 100, nullptr, true);
        delete r;
        b.input.touch("began", {100, 100});
        QCOMPARE(b.offers, QStringList{"runtime"});
    }

    // The lower rect is a candidate for this touch when the upper listener deletes it and
    // declines. The routing must notice that it is gone before offering it the touch, and then go
    // on to the runtime handler. Send only one touch here, as a second would delete the same
    // pointer again.
    void listenerMayDeleteWhatLiesBelow()
    {
        Board b;
        auto* below = b.rect("below", {100, 100}, 100, nullptr, true);
        auto* top = new plat::Rect(100, 100, b.root);
        top->setPos(100, 100);
        b.input.setTouchListener(top, [&](const TouchEvent&) {
            delete below;
            return false;
        });
        b.input.touch("began", {100, 100});
        QCOMPARE(b.offers, QStringList{"runtime"});
    }

    // Creation order makes the layers: "below", then the blocker, then "above". The blocker stops
    // a touch that everything over it declined, and touch() reports it as handled without calling
    // the runtime handler.
    void blockerSwallowsTouchesBelowIt()
    {
        Board b;
        b.rect("below", {100, 100}, 100, nullptr, true);
        auto* blocker = new plat::TouchBlocker(b.root);
        b.rect("above", {300, 300}, 100, nullptr, false);
        QVERIFY(b.input.touch("began", {100, 100}));
        QVERIFY(b.input.touch("began", {300, 300})); // offered to "above", then blocked
        QCOMPARE(b.offers, QStringList{"above"});
        // Hiding the blocker is enough to open the way again. The log keeps growing through the
        // test, so "above" from the earlier touch is still in front of "below".
        blocker->setVisible(false);
        b.input.touch("began", {100, 100});
        QCOMPARE(b.offers, (QStringList{"above", "below"}));
    }

    // An observer returns nothing and so cannot take a touch. The taker covers 50 to 150 and sets
    // no focus, so the phases at (400, 400) go to the runtime handler, yet the observer sees all
    // three with the original start.
    void observersSeeEveryPhaseWhoeverTakesIt()
    {
        Board b;
        b.rect("taker", {100, 100}, 100, nullptr, true);
        QStringList seen;
        const plat::ListenerId id = b.input.addTouchObserver([&](const TouchEvent& e) {
            seen << e.phase + QStringLiteral("@%1,%2 from %3,%4").arg(e.x).arg(e.y).arg(e.xStart).arg(e.yStart);
        });
        QVERIFY(b.input.touch("began", {100, 100}));
        b.input.touch("moved", {400, 400});
        b.input.touch("ended", {400, 400});
        QCOMPARE(seen, (QStringList{"began@100,100 from 100,100", "moved@400,400 from 100,100",
                                    "ended@400,400 from 100,100"}));
        QCOMPARE(b.offers, (QStringList{"taker", "runtime", "runtime"}));
        b.input.removeTouchObserver(id);
        b.input.touch("began", {100, 100});
        QCOMPARE(seen.size(), 3);
    }

    void keyNames_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("name");
        QTest::newRow("letter") << int(Qt::Key_Q) << 0 << "q";
        QTest::newRow("digit") << int(Qt::Key_7) << 0 << "7";
        // The same key code as the row above; the keypad modifier alone changes the name.
        QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << "numPad7";
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << "space";
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << "enter";
        QTest::newRow("enter") << int(Qt::Key_Enter) << 0 << "enter";
        QTest::newRow("escape stays escape") << int(Qt::Key_Escape) << 0 << "escape";
        QTest::newRow("platform back") << int(Qt::Key_Back) << 0 << "back";
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << "up";
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << "down";
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << "left";
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << "right";
        QTest::newRow("function key") << int(Qt::Key_F11) << 0 << "f11";
        QTest::newRow("punctuation") << int(Qt::Key_Minus) << 0 << "-";
        // A key without a name gives an empty string rather than a made-up one.
        QTest::newRow("no name") << int(Qt::Key_LaunchMail) << 0 << "";
    }
    void keyNames()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, name);
        QCOMPARE(Input::keyName(key, Qt::KeyboardModifiers(modifiers)), name);
    }

    // The event depends on the pair of states, not on the new one alone: becoming active is a
    // resume only when coming from suspended, not from inactive. Losing focus or being hidden
    // gives no event here; a minimise is noticed through the window state, as
    // minimisedWindowIsASuspend checks.
    void applicationStates_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("event");
        QTest::newRow("suspended") << int(Qt::ApplicationActive) << int(Qt::ApplicationSuspended)
                                   << "applicationSuspend";
        QTest::newRow("back from suspended") << int(Qt::ApplicationSuspended) << int(Qt::ApplicationActive)
                                             << "applicationResume";
        QTest::newRow("hidden then suspended") << int(Qt::ApplicationHidden) << int(Qt::ApplicationSuspended)
                                               << "applicationSuspend";
        QTest::newRow("desktop loses focus") << int(Qt::ApplicationActive) << int(Qt::ApplicationInactive) << "";
        QTest::newRow("desktop regains focus") << int(Qt::ApplicationInactive) << int(Qt::ApplicationActive) << "";
        QTest::newRow("minimised") << int(Qt::ApplicationActive) << int(Qt::ApplicationHidden) << "";
    }
    void applicationStates()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, event);
        QCOMPARE(Input::systemEventFor(Qt::ApplicationState(from), Qt::ApplicationState(to)), event);
    }

    // On a desktop the window's minimise is the suspend, its restore the resume; with the
    // application suspended too, one suspend and one resume in all.
    void minimisedWindowIsASuspend_data()
    {
        QTest::addColumn<QStringList>("steps"); // "min", "restore", "max", "app-suspend", "app-active"
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("minimise, restore") << QStringList{"min", "restore"}
                                           << QStringList{"applicationSuspend", "applicationResume"};
        QTest::newRow("maximise is no suspend") << QStringList{"max", "restore"} << QStringList{};
        // "min-max" keeps the maximised flag while minimised, so the way back ends in maximised,
        // not in the normal state. The resume must follow from the minimised flag going away.
        QTest::newRow("maximised window minimised and back")
            << QStringList{"max", "min-max", "max"} << QStringList{"applicationSuspend", "applicationResume"};
        // The two reasons to be suspended overlap. "min" already suspends, so "app-suspend" must
        // add nothing, and the two steps that lift them may give only one resume between them.
        QTest::newRow("minimised, then the app suspended")
            << QStringList{"min", "app-suspend", "restore", "app-active"}
            << QStringList{"applicationSuspend", "applicationResume"};
        QTest::newRow("app suspended, then minimised")
            << QStringList{"app-suspend", "min", "app-active", "restore"}
            << QStringList{"applicationSuspend", "applicationResume"};
    }
    void minimisedWindowIsASuspend()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, heard);
        QGraphicsScene scene;
        plat::ManualTime time;
        QGraphicsView view(&scene); // outlives the input, as the stage's view does
        Input input(&scene, &time);
        input.attachView(&view);
        QStringList got;
        input.addSystemListener([&](const plat::SystemEvent& e) { got << e.type; });
        // setWindowState replaces the whole set of flags, so each step states the full window
        // state it wants. The heard list is compared only after the last step, so a row fixes the
        // events and their order, not the step that caused each.
        for (const QString& step : steps) {
            if (step == "min")
                view.setWindowState(Qt::WindowMinimized); // Qt's own state-change event
            else if (step == "min-max")
                view.setWindowState(Qt::WindowMinimized | Qt::WindowMaximized);
            else if (step == "max")
                view.setWindowState(Qt::WindowMaximized);
            else if (step == "restore")
                view.setWindowState(Qt::WindowNoState);
            else if (step == "app-suspend")
                input.applicationStateChanged(Qt::ApplicationSuspended);
            else if (step == "app-active")
                input.applicationStateChanged(Qt::ApplicationActive);
        }
        QCOMPARE(got, heard);
    }

    // Listeners hear an event in the order they were added, and removing one by its id leaves the
    // other in place.
    void systemAndMouseListenersAllHearIt()
    {
        Board b;
        QStringList heard;
        const auto first = b.input.addSystemListener([&](const plat::SystemEvent& e) { heard << "1:" + e.type; });
        b.input.addSystemListener([&](const plat::SystemEvent& e) { heard << "2:" + e.type; });
        b.input.system("applicationResume");
        b.input.removeSystemListener(first);
        b.input.system("applicationSuspend");
        QCOMPARE(heard, (QStringList{"1:applicationResume", "2:applicationResume", "2:applicationSuspend"}));
    }

    void listenersAddedOrRemovedDuringADelivery()
    {
        plat::Listeners<int> list;
        QStringList calls;
        // Declared before the first callback, which captures it by reference, because the id is
        // known only once the second callback has been added. It is filled in before notify()
        // runs.
        plat::ListenerId second = 0;
        list.add([&](int n) {
            calls << QString("first%1").arg(n);
            list.remove(second);                                       // not yet called: skipped
            list.add([&](int m) { calls << QString("late%1").arg(m); }); // from the next delivery on
        });
        second = list.add([&](int n) { calls << QString("second%1").arg(n); });
        // The first callback changes the list while it is being walked. "second" is missing
        // because it was removed before its turn, and "late" because it joined after the delivery
        // had begun.
        list.notify(1);
        QCOMPARE(calls, QStringList{"first1"});
        plat::Events events;
        const auto id = events.listen("applicationResume", [&](const QVariant& v) { calls << "resume" + v.toString(); });
        events.dispatch("applicationResume", 7);
        // Nobody listens under this name, so it must leave no trace; the 8 sent after the removal
        // must not arrive either.
        events.dispatch("applicationSuspend");
        events.remove(id);
        events.dispatch("applicationResume", 8);
        QCOMPARE(calls, (QStringList{"first1", "resume7"}));
    }

    void mouseAndKeysFromTheStageWindow()
    {
        plat::ManualTime time;
        plat::Stage stage(time, {1920, 1280}); // two pixels a unit, no margins
        Input input(stage.scene(), &time);
        input.attachView(stage.view());
        stage.show();
        auto* r = new plat::Rect(100, 100, stage.root());
        r->setPos(100, 100);
        QStringList seen;
        input.setTouchListener(r, [&](const TouchEvent& e) {
            seen << QString("%1 %2,%3").arg(e.phase).arg(e.x).arg(e.y);
            return true;
        });
        QStringList mouse;
        input.addMouseListener([&](const plat::MouseEvent& e) {
            mouse << QString("%1%2").arg(e.type, e.secondary ? "+right" : "");
        });
        QWidget* vp = stage.view()->viewport();
        // Events are sent in viewport pixels while listeners get scene units, so the point is
        // converted here. The touch must come back as 100,100 whatever the scale of the view.
        const QPoint px = stage.view()->mapFromScene(QPointF(100, 100));
        QTest::mousePress(vp, Qt::LeftButton, {}, px);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, px);
        QCOMPARE(seen, (QStringList{"began 100,100", "ended 100,100"}));
        QTest::mousePress(vp, Qt::RightButton, {}, px);
        QTest::mouseRelease(vp, Qt::RightButton, {}, px);
        QCOMPARE(seen.size(), 2); // the right button makes no touch
        // A left click is reported twice, as a touch and as mouse events. The secondary flag is
        // set on the right button's press but not on its release, hence the plain "up" at the end.
        QCOMPARE(mouse, (QStringList{"down", "up", "down+right", "up"}));

        QStringList keys;
        input.setKeyHandler([&](const plat::KeyEvent& k) {
            keys << k.keyName + ":" + k.phase;
            return k.keyName == QLatin1String("right");
        });
        QTest::keyClick(stage.view(), Qt::Key_Right);
        QTest::keyClick(stage.view(), Qt::Key_Escape);
        // The last argument marks the press as an auto-repeat. The handler must not hear it, so a
        // key held down gives one "down" only.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(stage.view(), &repeat);
        QCOMPARE(keys, (QStringList{"right:down", "right:up", "escape:down", "escape:up"}));
    }

    void touchScreenPointsAreTouchesOfTheirOwn()
    {
        plat::ManualTime time;
        plat::Stage stage(time, {960, 640});
        Input input(stage.scene(), &time);
        input.attachView(stage.view());
        stage.show();
        QStringList seen;
        // Ids above 0 are logged as "t", others as "m". Qt can turn an unhandled touch into mouse
        // events, and this handler returns false, so an "m" in the log would reveal a finger
        // counted a second time as the mouse.
        input.setRuntimeTouchHandler([&](const TouchEvent& e) {
            seen << QString("%1:%2").arg(e.id > 0 ? "t" : "m").arg(e.phase);
            return false;
        });
        const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice()); // ours to delete
        QWidget* vp = stage.view()->viewport();
        // Each statement sends one event with both fingers, when the temporary sequence object is
        // destroyed at its end. Keep the chains whole, or the fingers arrive in separate events.
        QTest::touchEvent(vp, screen.get()).press(0, {100, 100}).press(1, {300, 300});
        // The resting finger produces no phase, so this step adds a single "moved".
        QTest::touchEvent(vp, screen.get()).move(0, {120, 120}).stationary(1);
        QTest::touchEvent(vp, screen.get()).release(0, {120, 120}).release(1, {300, 300});
        QCOMPARE(seen, (QStringList{"t:began", "t:began", "t:moved", "t:ended", "t:ended"}));
    }
};

// Supplies main() with an application object, which the widgets used here need. The moc include
// after it is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestInput)
#include "test_input.moc"
