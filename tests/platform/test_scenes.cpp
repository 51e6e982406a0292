/*
 * Checks the order in which SceneManager takes scenes through their phases, and what is visible,
 * running or touchable along the way. Scenes that write each phase into one shared log are
 * registered in a harness, which turns short text scripts into manager calls and moves a manual
 * clock. The table-driven test compares the whole log with an expected string. The other tests
 * stop in the middle of a script to look at opacity, stacking, tweens and touches. Time passes
 * only through "advance" steps, so a cross-fade stays where it is until the script moves on.
 */
#include "platform/Display.h"
#include "platform/DisplayObject.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Transitions.h"
#include "platform/core/Time.h"

#include <QGraphicsScene>
#include <QTest>

using plat::SceneManager;
using plat::SceneParams;

namespace {

QString withParams(const QString& line, const SceneParams& p)
{
    // Without parameters the phase stays bare, "create" rather than "create()", which is what the
    // expected strings rely on.
    if (p.isEmpty())
        return line;
    QStringList parts;
    for (auto it = p.begin(); it != p.end(); ++it)
        parts << it.key() + QLatin1Char('=') + it.value().toString();
    return line + QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Writes every phase it goes through into a shared log; a hook may act inside a phase.
class RecordingScene final : public plat::PageScene {
public:
    // Both are references to the harness's members: the scenes share one log, so their lines
    // interleave in call order, and a hook set after registration is still found.
    RecordingScene(QStringList& log, std::function<void(const QString&)>& hook) : log_(log), hook_(hook) {}
    void create(const SceneParams& p) override { note(withParams(QStringLiteral("create"), p)); }
    void willShow(const SceneParams& p) override { note(withParams(QStringLiteral("willShow"), p)); }
    void didShow(const SceneParams& p) override { note(withParams(QStringLiteral("didShow"), p)); }
    void willHide() override { note(QStringLiteral("willHide")); }
    void didHide() override { note(QStringLiteral("didHide")); }
    void destroy() override { note(QStringLiteral("destroy")); }
    void overlayBegan() override { note(QStringLiteral("overlayBegan")); }
    // An invalid QVariant turns into an empty string, so an overlay closed without a result logs
    // "overlayEnded()".
    void overlayEnded(const QVariant& r) override { note(QStringLiteral("overlayEnded(%1)").arg(r.toString())); }

private:
    // The line goes into the log before the hook runs, so whatever the hook sets off is logged
    // after the phase that caused it.
    void note(const QString& phase)
    {
        const QString line = sceneName() + QLatin1Char(':') + phase;
        log_ << line;
        if (hook_)
            hook_(line);
    }
    QStringList& log_;
    std::function<void(const QString&)>& hook_;
};

struct Harness {
    Harness()
    {
        // The manager gets factories, not scenes: a scene is built when it is first needed, and an
        // overlay again at each opening. The names "a", "b", "c", "o" and "p" are the ones a
        // script can use.
        for (const char* n : {"a", "b", "c", "o", "p"})
            scenes.registerScene(QString::fromLatin1(n), [this] { return std::make_unique<RecordingScene>(log, hook); });
    }
    // Runs "goto b fade 100", "overlay o page=3", "hide ok", "remove a", "load a",
    // "advance 50" and "mark" (a line in the log).
    void run(const QString& script)
    {
        // Steps are separated by semicolons; empty ones are skipped, so a trailing semicolon does
        // no harm.
        for (const QString& op : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList w = op.trimmed().split(QLatin1Char(' '));
            const QString& cmd = w.at(0);
            if (cmd == QLatin1String("load")) {
                scenes.load(w.at(1));
            } else if (cmd == QLatin1String("goto")) {
                // A fade needs its time as a fourth word, as in "goto b fade 100"; w.at(3) has
                // nothing to read without it.
                const bool fade = w.size() > 2 && w.at(2) == QLatin1String("fade");
                scenes.goTo(w.at(1), fade ? SceneManager::Effect::CrossFade : SceneManager::Effect::None,
                            fade ? w.at(3).toInt() : 0);
            } else if (cmd == QLatin1String("overlay")) {
                SceneParams p;
                // The value is stored as an int: "page=3" becomes the key "page" with 3, and the
                // log prints it as "page=3" again.
                if (w.size() > 2) {
                    const QStringList kv = w.at(2).split(QLatin1Char('='));
                    p.insert(kv.at(0), kv.at(1).toInt());
                }
                scenes.showOverlay(w.at(1), p);
            } else if (cmd == QLatin1String("hide")) {
                // Without a word the result is an invalid QVariant, not an empty string.
                scenes.hideOverlay(w.size() > 1 ? QVariant(w.at(1)) : QVariant());
            } else if (cmd == QLatin1String("remove")) {
                scenes.remove(w.at(1));
            } else if (cmd == QLatin1String("advance")) {
                time.advance(w.at(1).toInt());
            } else if (cmd == QLatin1String("mark")) {
                log << QStringLiteral("--");
            } else {
                // Aborts the run, so a mistyped step cannot pass for one that does nothing.
                qFatal("unknown step");
            }
        }
    }
    // A scene counts as shown when it exists, its view is visible and its opacity is above zero; a
    // name without a scene gives false.
    bool shown(const QString& name) const
    {
        auto* s = scenes.scene(name);
        return s && s->view()->isVisible() && s->view()->opacity() > 0;
    }

    // The graphics scene takes ownership of the group, so the returned pointer is for use, not for
    // deleting.
    static plat::Group* addRoot(QGraphicsScene& s)
    {
        auto* g = new plat::Group;
        s.addItem(g);
        return g;
    }
    // The order of these members matters, because they are initialised from top to bottom: root
    // needs scene, transitions needs time, and scenes needs both root and transitions.
    QGraphicsScene scene;
    plat::Group* root = addRoot(scene);
    plat::ManualTime time;
    plat::Transitions transitions{time, time};
    SceneManager scenes{root, transitions};
    QStringList log;
    std::function<void(const QString&)> hook;
};

// Ends in a semicolon so that further phases can be appended directly; a row that expects nothing
// more drops it with chopped(1).
const QString showA = QStringLiteral("a:create;a:willShow;a:didShow;");

} // namespace

class TestScenes : public QObject {
    Q_OBJECT
private slots:
    void phaseOrder_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("current");

        QTest::newRow("load creates without showing") << "load a" << "a:create" << "";
        // The "--" written by "mark" separates what the preloading did from what the go-to did:
        // create must not come a second time.
        QTest::newRow("go to a preloaded scene") << "load a;mark;goto a" << "a:create;--;a:willShow;a:didShow"
                                                 << "a";
        QTest::newRow("go to, no effect")
            << "goto a;goto b" << showA + "b:create;a:willHide;b:willShow;a:didHide;b:didShow" << "b";
        // The will phases run when the fade starts, before the mark, and the did phases once the
        // clock has passed its 100 ms.
        QTest::newRow("cross-fade ends with the did phases")
            << "goto a;goto b fade 100;mark;advance 200"
            << showA + "b:create;a:willHide;b:willShow;--;a:didHide;b:didShow" << "b";
        QTest::newRow("go to the current scene does nothing") << "goto a;goto a" << showA.chopped(1) << "a";
        // The scene below hears overlayBegan before the overlay's willShow, and gets the result
        // after didHide but before the overlay is destroyed. The current scene remains "a"
        // throughout.
        QTest::newRow("overlay show and hide")
            << "goto a;overlay o page=3;hide ok"
            << showA + "o:create(page=3);a:overlayBegan;o:willShow(page=3);o:didShow(page=3);"
                       "o:willHide;o:didHide;a:overlayEnded(ok);o:destroy"
            << "a";
        QTest::newRow("each opening builds the overlay anew")
            << "goto a;overlay o;hide;overlay o"
            << showA + "o:create;a:overlayBegan;o:willShow;o:didShow;o:willHide;o:didHide;a:overlayEnded();"
                       "o:destroy;o:create;a:overlayBegan;o:willShow;o:didShow"
            << "a";
        QTest::newRow("overlay over nothing calls no scene below")
            << "overlay o;hide" << "o:create;o:willShow;o:didShow;o:willHide;o:didHide;o:destroy" << "";
        QTest::newRow("go to while an overlay is up closes it first")
            << "goto a;overlay o;goto b"
            << showA + "o:create;a:overlayBegan;o:willShow;o:didShow;o:willHide;o:didHide;a:overlayEnded();"
                       "o:destroy;b:create;a:willHide;b:willShow;a:didHide;b:didShow"
            << "b";
        QTest::newRow("a second overlay closes the first")
            << "goto a;overlay o;overlay p"
            << showA + "o:create;a:overlayBegan;o:willShow;o:didShow;o:willHide;o:didHide;a:overlayEnded();"
                       "o:destroy;p:create;a:overlayBegan;p:willShow;p:didShow"
            << "a";
        QTest::newRow("remove a hidden scene") << "goto a;goto b;mark;remove a"
                                               << showA + "b:create;a:willHide;b:willShow;a:didHide;b:didShow;--;"
                                                          "a:destroy"
                                               << "b";
        QTest::newRow("remove the current scene hides it first")
            << "goto a;remove a" << showA + "a:willHide;a:didHide;a:destroy" << "";
        // Closing comes from the top down: the overlay goes through its full ending and reports to
        // "a", and only then is "a" hidden and destroyed.
        QTest::newRow("remove the scene under an overlay")
            << "goto a;overlay o;mark;remove a"
            << showA + "o:create;a:overlayBegan;o:willShow;o:didShow;--;o:willHide;o:didHide;a:overlayEnded();"
                       "o:destroy;a:willHide;a:didHide;a:destroy"
            << "";
        QTest::newRow("remove the overlay") << "goto a;overlay o;mark;remove o"
                                            << showA + "o:create;a:overlayBegan;o:willShow;o:didShow;--;"
                                                       "o:willHide;o:didHide;a:overlayEnded();o:destroy"
                                            << "a";
        // At 50 of 100 ms the second go-to first brings the running fade to its end, so didHide of
        // "a" and didShow of "b" come before "c" is created. "b" then starts its own hiding as a
        // fully shown scene.
        QTest::newRow("a second go-to finishes the running cross-fade")
            << "goto a;goto b fade 100;advance 50;mark;goto c fade 100;advance 200"
            << showA + "b:create;a:willHide;b:willShow;--;a:didHide;b:didShow;"
                       "c:create;b:willHide;c:willShow;b:didHide;c:didShow"
            << "c";
        // "a" still exists, so it comes back with willShow and no second create.
        QTest::newRow("go back during a cross-fade")
            << "goto a;goto b fade 100;mark;goto a"
            << showA + "b:create;a:willHide;b:willShow;--;a:didHide;b:didShow;b:willHide;a:willShow;b:didHide;"
                       "a:didShow"
            << "a";
        QTest::newRow("an overlay during a cross-fade finishes it first")
            << "goto a;goto b fade 100;mark;overlay o"
            << showA + "b:create;a:willHide;b:willShow;--;a:didHide;b:didShow;o:create;b:overlayBegan;"
                       "o:willShow;o:didShow"
            << "b";
        // No time passes here: remove itself completes the fade, which lets "a" reach didHide
        // before destroy.
        QTest::newRow("removing a fading scene finishes the fade")
            << "goto a;goto b fade 100;mark;remove a"
            << showA + "b:create;a:willHide;b:willShow;--;a:didHide;b:didShow;a:destroy" << "b";
    }
    void phaseOrder()
    {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(QString, current);
        Harness h;
        h.run(script);
        QCOMPARE(h.log.join(QLatin1Char(';')), expected);
        QCOMPARE(h.scenes.currentName(), current);
        // Holds for each row because a fade is either advanced past its end or finished by the
        // step that follows it.
        QVERIFY(!h.scenes.isTransitioning());
    }

    void crossFadeShowsBothHalfwayAndOneAtTheEnd()
    {
        Harness h;
        h.run("goto a;goto b fade 100;advance 50");
        QVERIFY(h.scenes.isTransitioning());
        auto* a = h.scenes.scene("a")->view();
        auto* b = h.scenes.scene("b")->view();
        QVERIFY(a->isVisible() && b->isVisible());
        // Halfway through the time a linear fade would stand at 0.5; the wide bounds also admit an
        // eased curve.
        QVERIFY(a->opacity() > 0.3 && a->opacity() < 0.7);
        QVERIFY(b->opacity() > 0.3 && b->opacity() < 0.7);
        QVERIFY(h.root->childItems().indexOf(b) > h.root->childItems().indexOf(a)); // b fades in on top
        // 50 + 100 = 150 ms, past the end of the 100 ms fade.
        h.run("advance 100");
        QVERIFY(!a->isVisible());
        QCOMPARE(a->opacity(), 1.0); // ready for its next showing
        QCOMPARE(b->opacity(), 1.0);
    }

    void interruptedCrossFadeLeavesNoSceneHalfShown()
    {
        Harness h;
        h.run("goto a;goto b fade 100;advance 50;goto c fade 100");
        auto* a = h.scenes.scene("a")->view();
        auto* b = h.scenes.scene("b")->view();
        auto* c = h.scenes.scene("c")->view();
        // The first fade was cut off at half its time, yet "a" is already hidden and back at full
        // opacity. "b" is now the outgoing scene and still visible, while "c" waits at zero
        // because the clock has not moved since its fade began.
        QVERIFY(!a->isVisible());
        QCOMPARE(a->opacity(), 1.0);
        QVERIFY(b->isVisible());
        QCOMPARE(c->opacity(), 0.0);
        h.run("advance 200");
        QVERIFY(!h.shown("a") && !h.shown("b") && h.shown("c"));
        QCOMPARE(c->opacity(), 1.0);
        // A tween left over from the interrupted fade would still be counted here.
        QCOMPARE(h.transitions.runningCount(), 0);
    }

    void goToWhileOverlayUpLeavesOnlyTheTarget()
    {
        Harness h;
        h.run("goto a;overlay o;goto b fade 100;advance 200");
        // Hiding is not enough for an overlay: closing it also removes it from the manager.
        QVERIFY(!h.scenes.exists("o"));
        QCOMPARE(h.scenes.overlayName(), QString());
        QVERIFY(!h.shown("a") && h.shown("b"));
    }

    void operationsAskedInsideAPhaseRunAfterIt()
    {
        Harness h;
        // Calls back into the manager while it is in the middle of a phase. Both requests have to
        // wait until the operation in progress has run through.
        h.hook = [&](const QString& line) {
            if (line == QLatin1String("b:didShow"))
                h.scenes.goTo("c");
            if (line == QLatin1String("c:didHide"))
                h.scenes.remove("c");
        };
        h.run("goto b;goto a");
        // The second request shows the delay best: remove("c") is asked for in c:didHide, but
        // a:didShow still comes first and c:destroy last.
        QCOMPARE(h.log.join(QLatin1Char(';')),
                 QString("b:create;b:willShow;b:didShow;c:create;b:willHide;c:willShow;b:didHide;c:didShow;"
                         "a:create;c:willHide;a:willShow;c:didHide;a:didShow;c:destroy"));
        QVERIFY(!h.scenes.exists("c"));
    }

    void removeFreesTheViewAndEndsItsTweens()
    {
        Harness h;
        h.run("goto a;goto b");
        // Becomes null by itself once the view is deleted, so it can be checked after the scene
        // has gone.
        QPointer<plat::Group> view = h.scenes.scene("a")->view();
        // The rectangle is a child of the view and is deleted with it, so the tween's target
        // disappears too.
        auto* child = new plat::Rect(10, 10, view);
        bool completed = false;
        plat::Tween t;
        t.to.x = 100;
        t.timeMs = 1000;
        t.onComplete = [&] { completed = true; };
        const auto id = h.transitions.to(child, t);
        // The tween has run 100 of its 1000 ms when its scene is removed.
        h.run("advance 100;remove a");
        QVERIFY(view.isNull());
        QVERIFY(!h.transitions.isRunning(id));
        // Long past the tween's original end, so a completion still pending would fire now.
        h.run("advance 2000");
        QVERIFY(!completed);
    }

    void unknownScenesAreRefused()
    {
        Harness h;
        QVERIFY(!h.scenes.goTo("nowhere"));
        QVERIFY(!h.scenes.load("nowhere"));
        QVERIFY(!h.scenes.showOverlay("nowhere"));
        h.scenes.remove("nowhere");
        // A refused name must not leave a single phase behind; remove has no result checked here,
        // so the log is its only evidence.
        QVERIFY(h.log.isEmpty());
    }

    void modalOverlayBlocksTouchesBelow()
    {
        Harness h;
        plat::Input input(&h.scene, &h.time);
        int below = 0, onOverlay = 0, runtime = 0;
        // The increment makes the value non-zero, so the handler both counts the touch and reports
        // it as handled.
        input.setRuntimeTouchHandler([&](const plat::TouchEvent&) { return bool(++runtime); });
        h.run("goto a");
        auto* button = new plat::Rect(100, 100, h.scenes.scene("a")->view());
        button->setPos(200, 200);
        input.setTouchListener(button, [&](const plat::TouchEvent&) { return bool(++below); });

        // The first touch falls on the button; the second falls on nothing and therefore reaches
        // the runtime handler.
        input.touch("ended", {200, 200});
        input.touch("ended", {600, 500});
        QCOMPARE(below, 1);
        QCOMPARE(runtime, 1);

        h.run("overlay o");
        auto* tick = new plat::Rect(50, 50, h.scenes.scene("o")->view());
        // Placed where the runtime handler received its touch before, so the same point now
        // belongs to the overlay.
        tick->setPos(600, 500);
        input.setTouchListener(tick, [&](const plat::TouchEvent&) { return bool(++onOverlay); });
        // The touches over the covered button and over empty space are reported as handled, yet
        // neither counter below moves: the overlay swallows them. Only the one on its own
        // rectangle reaches a listener.
        QVERIFY(input.touch("ended", {200, 200}));
        QVERIFY(input.touch("ended", {10, 10}));
        QVERIFY(input.touch("ended", {600, 500}));
        QCOMPARE(below, 1);
        QCOMPARE(runtime, 1);
        QCOMPARE(onOverlay, 1);

        h.run("hide");
        // With the overlay gone, the button's listener and the runtime handler work again without
        // being set anew.
        input.touch("ended", {200, 200});
        input.touch("ended", {10, 10});
        QCOMPARE(below, 2);
        QCOMPARE(runtime, 2);
    }
};

QTEST_MAIN(TestScenes)
#include "test_scenes.moc"
