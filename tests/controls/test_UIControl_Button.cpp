/*
 * Feeds touches to a push button at page points and checks its clicks, press fill, text, icon and
 * removal. A touch that begins on the button gives its background the input focus until the touch
 * ends or is cancelled, and the callback runs at the release if that falls inside. ButtonBoard
 * counts clicks for some of the tests, while others build their button on a plain WidgetTestKit. A
 * touch that the button doesn't take shows up in the kit's runtime list, which tells a handled
 * touch from one that went on to the page.
 */
#include "controls/UIControl_Button.h"

#include "WidgetTestKit.h"

#include <QPointer>
#include <QTest>
#include <stdexcept>

namespace {

QColor pressed() { return plat::rgba(0, 0.3, 0); }

// A button 200 x 64 centred on page point (100, 50): it spans x 0..200 and y 18..82.
struct ButtonBoard : WidgetTestKit {
    int clicks = 0;
    UIControl_Button* button = nullptr;
    ButtonBoard()
    {
        // The callback captures this to count clicks, so a ButtonBoard must stay where it was
        // built: the callback of a copied board's button would still count on the first one.
        button = new UIControl_Button(shell, layer, 100, 50, 200, 64, QStringLiteral("Exit App"),
                                      [this](UIControl_Button*) { ++clicks; });
    }
    // Any fill other than the pressed one reads as N, so N alone doesn't prove which colour is
    // showing.
    QChar fillCode() const { return button->background()->fillColor() == pressed() ? 'P' : 'N'; }
};

} // namespace

class TestButton : public QObject {
    Q_OBJECT
private slots:
    void clicksOnReleaseInside_data()
    {
        QTest::addColumn<QString>("script"); // phase letter and page point, "|" between phases
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("fills"); // fill after each phase: P pressed, N normal
        QTest::newRow("press and release inside") << "b 100 50|e 100 50" << 1 << "PN";
        // The finger leaves past the right edge at x = 300, goes below at y = 200 and returns to
        // 110, 60. The fill drops while it is outside and comes back on return, and the release
        // there still clicks.
        QTest::newRow("slide out and back in") << "b 100 50|m 150 60|m 300 50|m 100 200|m 110 60|e 110 60" << 1
                                                 << "PPNNPN";
        QTest::newRow("release outside") << "b 100 50|m 300 50|e 300 50" << 0 << "PNN";
        // No move comes before this release, so the button has to judge the end point itself.
        // Relying on the state left by the press would give a wrong click.
        QTest::newRow("release outside without a move") << "b 100 50|e 100 -40" << 0 << "PN";
        QTest::newRow("cancelled inside") << "b 100 50|c 100 50" << 0 << "PN";
        // The edges count as inside: x = 200 and the corner at 0, 18 both click, while x = 200.5
        // doesn't.
        QTest::newRow("release on the right edge") << "b 100 50|e 200 50" << 1 << "PN";
        QTest::newRow("release on the top-left corner") << "b 100 50|e 0 18" << 1 << "PN";
        QTest::newRow("release just past the edge") << "b 100 50|e 200.5 50" << 0 << "PN";
        QTest::newRow("move on the edge stays pressed") << "b 100 50|m 100 82|e 100 82.5" << 0 << "PPN";
    }
    void clicksOnReleaseInside()
    {
        QFETCH(QString, script);
        QFETCH(int, clicks);
        QFETCH(QString, fills);
        ButtonBoard b;
        QString trace;
        for (const QString& step : script.split('|')) {
            const QStringList f = step.split(' ');
            // A step reads as letter, x and y. A letter other than b, m or e is taken as
            // cancelled.
            const QString phase = f[0] == "b" ? "began" : f[0] == "m" ? "moved" : f[0] == "e" ? "ended" : "cancelled";
            QVERIFY2(b.touch(phase, f[1].toDouble(), f[2].toDouble()), qPrintable(step));
            // Sampling after each phase gives one letter per step. The last is N in every row,
            // because a release or a cancel restores the fill.
            trace += b.fillCode();
            // The press holds the touch's focus until the touch ends, wherever the finger goes.
            const bool last = phase == "ended" || phase == "cancelled";
            QCOMPARE(b.input.focus(1), last ? nullptr : static_cast<QGraphicsObject*>(b.button->background()));
        }
        QCOMPARE(b.clicks, clicks);
        QCOMPARE(trace, fills);
        QVERIFY2(b.runtime.isEmpty(), "a touch on a button never reaches the page navigation");
    }

    void callbackGetsTheButtonWithItsTag()
    {
        WidgetTestKit k;
        QVariantMap tag{{"padTypeName", "NextPagePadType"}, {"padValueName", "NextPagePadValue"}};
        QVariant seenTag;
        std::optional<QString> seenText;
        auto* b = new UIControl_Button(k.shell, k.layer, -200, 0, 150, 32, "<Unassigned>",
                                       [&](UIControl_Button* c) {
                                           // The callback is handed the button that was clicked,
                                           // so one function can serve several buttons and tell
                                           // them apart by tag.
                                           seenTag = c->tag();
                                           seenText = c->text();
                                       },
                                       tag);
        QVERIFY(k.tap(-200, 0));
        QCOMPARE(seenTag.toMap().value("padTypeName").toString(), QString("NextPagePadType"));
        QCOMPARE(seenText, std::optional<QString>("<Unassigned>"));
        b->setTag(QVariant());
        QVERIFY(!b->tag().isValid());
    }

    void textProperty()
    {
        ButtonBoard b;
        QCOMPARE(b.button->label()->fontSize(), 32.0);
        // nullopt means no change, so the old text stays.
        b.button->setText(std::nullopt);
        QCOMPARE(b.button->text(), std::optional<QString>("Exit App"));
        b.button->setText(QString("Button 3"));
        QCOMPARE(b.button->label()->text(), QString("Button 3"));
        b.button->setText(QString(""));
        QCOMPARE(b.button->text(), std::optional<QString>(""));
    }

    void destroyEndsTheButton()
    {
        ButtonBoard b;
        // destroy() drops the background and label but not the button object, which stays under
        // the layer. Later calls have to cope with the null parts: setText does nothing and text()
        // returns nullopt.
        b.button->destroy();
        QVERIFY(!b.button->background() && !b.button->label());
        QCOMPARE(b.button->text(), std::nullopt);
        b.button->setText(QString("ignored"));
        QCOMPARE(b.button->text(), std::nullopt);
        QVERIFY(!b.tap(100, 50)); // nothing takes it: it goes on to the page
        QCOMPARE(b.clicks, 0);
        QCOMPARE(b.runtime, QStringList({"began", "ended"}));
        QCOMPARE(b.button->parentItem(), static_cast<QGraphicsItem*>(b.layer)); // the group stays
    }

    // The button spans x from -90 to 110. An icon 40 wide sits 4 in from the edge, so its centre
    // is -90 + 4 + 20 = -66 on the left or 110 - 4 - 20 = 86 on the right. The label shifts the
    // other way by half the icon plus 4: 10 + 24 = 34 or 10 - 24 = -14.
    void iconPlacement_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<double>("iconW");
        QTest::addColumn<double>("iconH");
        QTest::addColumn<QString>("align");
        QTest::addColumn<bool>("made");
        QTest::addColumn<double>("iconX");
        QTest::addColumn<double>("labelX");
        // Button centred at x = 10, 200 wide.
        QTest::newRow("left") << "tick.png" << 40.0 << 30.0 << "left" << true << -66.0 << 34.0;
        QTest::newRow("no alignment is left") << "tick.png" << 40.0 << 30.0 << "" << true << -66.0 << 34.0;
        QTest::newRow("right") << "tick.png" << 40.0 << 30.0 << "right" << true << 86.0 << -14.0;
        QTest::newRow("no height: no icon") << "tick.png" << 40.0 << -1.0 << "right" << false << 0.0 << 10.0;
        QTest::newRow("no image: no icon") << "" << 40.0 << 30.0 << "left" << false << 0.0 << 10.0;
    }
    void iconPlacement()
    {
        QFETCH(QString, icon);
        QFETCH(double, iconW);
        QFETCH(double, iconH);
        QFETCH(QString, align);
        QFETCH(bool, made);
        QFETCH(double, iconX);
        QFETCH(double, labelX);
        WidgetTestKit k;
        // A height of -1 in the rows stands for one that isn't given. Without an icon the label
        // stays at the button's centre, x = 10.
        const auto h = iconH > 0 ? std::optional<double>(iconH) : std::nullopt;
        // The button lives on the stack and is destroyed before the kit declared above it. In the
        // other order the layer would delete a child that never came from new.
        UIControl_Button b(k.shell, k.layer, 10, 20, 200, 64, "Go", [](UIControl_Button*) {}, {}, icon, iconW, h, align);
        QCOMPARE(b.icon() != nullptr, made);
        if (made) {
            QCOMPARE(b.icon()->pos(), QPointF(iconX, 20));
            QCOMPARE(b.icon()->width(), iconW);
            QCOMPARE(b.icon()->height(), iconH);
        }
        QCOMPARE(b.label()->pos(), QPointF(labelX, 20));
    }

    void wideLabelIsNeitherClippedNorScaled()
    {
        WidgetTestKit k;
        UIControl_Button b(k.shell, k.layer, 0, 0, 60, 32, "A label far wider than its button", [](UIControl_Button*) {});
        QVERIFY(b.label()->width() > 60);
        QCOMPARE(b.label()->xScale(), 1.0);
        QVERIFY(!b.label()->hasMask());
    }

    void missingArgumentsAreProgrammingErrors()
    {
        WidgetTestKit k;
        try {
            UIControl_Button b(k.shell, nullptr, 0, 0, 10, 10, "x", [](UIControl_Button*) {});
            QFAIL("no error without a parent");
        } catch (const std::invalid_argument& e) {
            // The message is compared word for word, so rewording it in the constructor breaks
            // this test.
            QCOMPARE(QString(e.what()), QString("You must specify a display group"));
        }
        try {
            UIControl_Button b(k.shell, k.layer, 0, 0, 10, 10, "x", {});
            QFAIL("no error without a callback");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString(e.what()), QString("You must specify an onClick callback"));
        }
        // A constructor that throws must leave nothing in the layer, or part of a button would
        // stay in the scene.
        QCOMPARE(k.layer->numChildren(), 0);
    }

    // An "Exit App" style callback that removes the whole screen the button is on.
    void callbackDeletingItsScreenIsSafe()
    {
        WidgetTestKit k;
        // A QPointer turns null when its object is deleted, so both can be checked afterwards
        // without touching freed memory.
        QPointer<plat::Group> screen = new plat::Group(k.layer);
        int clicks = 0;
        QPointer<UIControl_Button> b = new UIControl_Button(k.shell, screen, 0, 0, 200, 64, "Exit App",
                                                            [&](UIControl_Button*) {
                                                                ++clicks;
                                                                // Deleting the screen deletes the button while it is
                                                                // still handling the release. Its code can't use its
                                                                // own members once the callback returns, and the
                                                                // touch focus has to be cleared too.
                                                                delete screen.data();
                                                            });
        QVERIFY(k.began(0, 0));
        QVERIFY(k.ended(0, 0));
        QCOMPARE(clicks, 1);
        QVERIFY(!screen && !b);
        QCOMPARE(k.input.focus(1), nullptr);
        QVERIFY(!k.tap(0, 0)); // nothing left to take it
        QCOMPARE(clicks, 1);
    }

    void callbackDestroyingItsButtonIsSafe()
    {
        WidgetTestKit k;
        int clicks = 0;
        UIControl_Button b(k.shell, k.layer, 0, 0, 200, 64, "Once", [&](UIControl_Button* c) {
            ++clicks;
            // Here the parts go but the object survives, since it belongs to this function. The
            // second tap finds nothing to take it, so the count stays at 1.
            c->destroy();
        });
        QVERIFY(k.tap(0, 0));
        QVERIFY(!k.tap(0, 0));
        QCOMPARE(clicks, 1);
    }

    void removalTakesTheChildrenLastFirst()
    {
        WidgetTestKit k;
        auto* b = new UIControl_Button(k.shell, k.layer, 0, 0, 200, 64, "Go", [](UIControl_Button*) {}, {}, "tick.png",
                                       32, 32);
        QStringList order;
        // These lambdas run directly within delete b, as each part emits destroyed, so the list
        // records the real order of deletion.
        QObject::connect(b->background(), &QObject::destroyed, [&] { order << "background"; });
        QObject::connect(b->label(), &QObject::destroyed, [&] { order << "label"; });
        QObject::connect(b->icon(), &QObject::destroyed, [&] { order << "icon"; });
        delete b;
        QCOMPARE(order, QStringList({"icon", "label", "background"}));
    }

    void rendered()
    {
        WidgetTestKit k;
        auto* title = new plat::Text(k.assets, "Controller mapping", k.shell.FONT_TEXT, 24, k.layer);
        title->setPosition(0, -250);
        const QStringList names{"Next Page", "Previous Page", "Next Layout", "Vehicle Page"};
        const QStringList values{"Button 1", "<Unassigned>", "D-Pad Right", "Keyboard: f1"};
        for (int i = 0; i < names.size(); ++i) {
            auto* n = new plat::Text(k.assets, names[i], k.shell.FONT_TEXT, 18, k.layer);
            // Anchored at its right end, the name stops at x = -100, 25 clear of the button's left
            // edge at -75.
            n->setAnchor(1, 0.5);
            n->setPosition(-100, -180 + i * 44);
            new UIControl_Button(k.shell, k.layer, 0, -180 + i * 44, 150, 32, values[i], [](UIControl_Button*) {});
        }
        new UIControl_Button(k.shell, k.layer, -150, 150, 200, 64, "Exit App", [](UIControl_Button*) {});
        new UIControl_Button(k.shell, k.layer, 150, 150, 200, 64, "Confirm", [](UIControl_Button*) {}, {}, "tick.png",
                             40, 40, "right");
        // No release follows, so the button is still held when the picture is taken.
        QVERIFY(k.began(-150, 150)); // held down: the press fill
        const RenderShot shot = k.writePng("widget_button");
        QVERIFY(!shot.image.isNull());
        // The held button green, the other at the normal fill; labels drawn on both; the tick
        // icon at the right end of "Confirm".
        const QColor held = shot.mean(k.around(-150 - 92, 150 + 24, 8, 8)), idle = shot.mean(k.around(150 - 92, 150 + 24, 8, 8));
        // Both patches lie 92 left of and 24 below their button's centre, near the bottom left
        // corner, so the label doesn't affect the mean.
        QVERIFY2(held.green() > held.red() + 40, qPrintable(held.name()));
        QVERIFY2(std::abs(idle.green() - idle.red()) < 10 && idle.lightness() < 60, qPrintable(idle.name()));
        QVERIFY(shot.spread(k.around(-150, 150, 120, 30)) > 120);
        QVERIFY(shot.spread(k.around(0, -180 + 44, 120, 24)) > 120); // "<Unassigned>"
        // The icon's centre is 250 - 4 - 20 = 226, so a patch around x = 220 falls mostly on it.
        QVERIFY(shot.share(k.around(150 + 100 - 30, 150, 36, 36), QColor(40, 200, 80), 80) > 0.2);
    }
};

QTEST_MAIN(TestButton)
#include "test_UIControl_Button.moc"
