/*
 * Checks a dialog that queues notices, shows them one at a time and remembers in the settings
 * store which ones were acknowledged. show() puts a notice in the queue unless its id is empty,
 * already waiting or already acknowledged; a tap on the tick sets the id's toggle, drops the front
 * notice and brings up the next. The NoticeBoard fixture keeps the store in a temporary folder, so
 * that restart() can show what survives from one run to the next. The runtime list tells whether a
 * touch got past the dialog to the page below.
 */
#include "controls/UIControl_Notification.h"

#include "WidgetTestKit.h"
#include "app/ConfigManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

const QString kHeader = QStringLiteral("Did you know?");

// A dialog on a settings store kept in a temporary folder; restart() makes a new store and a
// new dialog on the same folder, as the next run of the app would.
struct NoticeBoard : WidgetTestKit {
    // Declared before the store, so it is destroyed after it and the folder still exists while the
    // store is being taken down.
    QTemporaryDir dir;
    std::unique_ptr<ConfigManager> settings;
    UIControl_Notification* dialog = nullptr;
    NoticeBoard() { restart(); }
    void restart()
    {
        // The old dialog goes first, because it was built on a shell whose CONFIGMGR points to the
        // store replaced on the next line. On the first call the pointer is null and the delete
        // does nothing.
        delete dialog;
        settings = std::make_unique<ConfigManager>(plat::Paths(dir.path()));
        settings->load();
        // The shell only gets a plain pointer; the store stays owned by this fixture. It is set
        // before the dialog is built, so the new dialog finds the new store.
        shell.CONFIGMGR = settings.get();
        dialog = new UIControl_Notification(shell, layer);
    }
    // The start menu's four notices, in its order.
    void offerAll()
    {
        dialog->show("notify_WinAvailable", kHeader, "Kestrova Dash is also available for Windows PCs and tablets.");
        dialog->show("notify_SwipeLiteHud", kHeader, "Swipe left or right on the Lite HUD to change its layout.",
                     "duk_litehud.png", 400, 86);
        dialog->show("notify_SwipeRacePage", kHeader, "Swipe left or right on the race page to change its layout.",
                     "duk_racepage.png", 400, 100);
        dialog->show("notify_ConfigureApp", kHeader, "Tap the cog on any page to set units, pages and fonts.");
    }
    // The tick's centre; layout() checks that it really sits at (260, 80).
    bool tapTick() { return tap(260, 80); }
    // Reads the settings back from disk rather than from the store, so a toggle that was changed
    // only in memory does not show up. A file that cannot be opened gives an empty object.
    QJsonObject file() const
    {
        QFile f(settings->filePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

// In the order of offerAll(), because the tests compare the front of the queue with kIds[i].
const QStringList kIds{"notify_WinAvailable", "notify_SwipeLiteHud", "notify_SwipeRacePage", "notify_ConfigureApp"};

} // namespace

class TestNotification : public QObject {
    Q_OBJECT
private slots:
    void fourNoticesComeUpOneAfterTheOther()
    {
        NoticeBoard b;
        QVERIFY(!b.dialog->isVisible());
        b.offerAll();
        QCOMPARE(int(b.dialog->messages().size()), 4);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(b.dialog->isVisible());
            QCOMPARE(b.dialog->messages().front().id, kIds[i]);
            QCOMPARE(b.dialog->header()->text(), kHeader);
            // Showing a notice does not set its toggle; only the tap does. That is why it comes up
            // again after a run in which nobody tapped it.
            QVERIFY(!b.settings->getToggle(kIds[i]));
            QVERIFY(b.tapTick());
            QVERIFY(b.settings->getToggle(kIds[i]));
        }
        QVERIFY(!b.dialog->isVisible());
        QVERIFY(b.dialog->messages().empty());
        for (const QString& id : kIds)
            QCOMPARE(b.file().value(id), QJsonValue(true)); // written at once
        // No touch was passed on to the page, not even the last tap, which closed the dialog.
        QVERIFY(b.runtime.isEmpty());
    }

    void shownOnceThenNeverAgainAfterARestart()
    {
        NoticeBoard b;
        b.dialog->show("notify_SwipeLiteHud", kHeader, "Swipe.", "duk_litehud.png", 400, 86);
        QVERIFY(b.dialog->isVisible());
        // Not acknowledged: the next run offers it again.
        b.restart();
        // The queue is not stored, so a new run starts with nothing to show until the notice is
        // offered again.
        QVERIFY(!b.dialog->isVisible());
        b.dialog->show("notify_SwipeLiteHud", kHeader, "Swipe.", "duk_litehud.png", 400, 86);
        QVERIFY(b.dialog->isVisible());
        QVERIFY(b.tapTick());
        QVERIFY(!b.dialog->isVisible());
        // Acknowledged: never again, in this run or the next one.
        b.dialog->show("notify_SwipeLiteHud", kHeader, "Swipe.");
        QVERIFY(!b.dialog->isVisible());
        b.restart();
        QVERIFY(b.settings->getToggle("notify_SwipeLiteHud"));
        b.dialog->show("notify_SwipeLiteHud", kHeader, "Swipe.", "duk_litehud.png", 400, 86);
        QVERIFY(!b.dialog->isVisible());
        QVERIFY(b.dialog->messages().empty());
        QVERIFY(b.tap(0, 0) == false); // nothing covers the screen
    }

    void whatIsNeverQueued()
    {
        NoticeBoard b;
        // The toggle is set directly, without the dialog, so show() must look at the store and not
        // just at what it has shown itself.
        b.settings->setToggle("notify_ConfigureApp", true);
        b.dialog->show("notify_ConfigureApp", kHeader, "Seen before.");
        QVERIFY(b.dialog->messages().empty());
        b.dialog->show("", kHeader, "No id.");
        QVERIFY(b.dialog->messages().empty());
        QVERIFY(!b.dialog->isVisible());

        b.dialog->show("notify_A", "A", "first");
        b.dialog->show("notify_B", "B", "second");
        b.dialog->show("notify_B", "B again", "second again"); // already waiting
        b.dialog->show("notify_A", "A again", "already showing");
        // Four calls leave two notices, because an id that is showing or waiting is not taken a
        // second time.
        QCOMPARE(int(b.dialog->messages().size()), 2);
        QVERIFY(b.tapTick());
        // The first text offered for an id is kept: the header reads B and not "B again".
        QCOMPARE(b.dialog->header()->text(), QString("B"));
        QVERIFY(b.tapTick());
        QVERIFY(!b.dialog->isVisible());
    }

    // The window is 256 high with room for a picture of 80, and grows by whatever the picture has
    // beyond that: 100 gives 256 + 20 = 276 and 86 gives 256 + 6 = 262.
    void windowHeightFollowsThePicture_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h"); // 0: not given
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("picture");
        QTest::newRow("race page picture") << "duk_racepage.png" << 400.0 << 100.0 << 276.0 << true;
        QTest::newRow("lite HUD picture") << "duk_litehud.png" << 400.0 << 86.0 << 262.0 << true;
        QTest::newRow("picture of 80") << "duk_litehud.png" << 400.0 << 80.0 << 256.0 << true;
        QTest::newRow("no picture") << "" << 0.0 << 0.0 << 256.0 << false;
        // A file name without a height is not enough: no picture is made and the window keeps its
        // 256.
        QTest::newRow("picture without a height") << "duk_litehud.png" << 400.0 << 0.0 << 256.0 << false;
    }
    void windowHeightFollowsThePicture()
    {
        QFETCH(QString, image);
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, height);
        QFETCH(bool, picture);
        NoticeBoard b;
        // Zero in the table stands for an argument left out, so it is turned into an empty
        // optional here and not passed on as a size of 0.
        b.dialog->show("notify_X", kHeader, "A notice with a line of text.", image, w > 0 ? std::optional(w) : std::nullopt,
                       h > 0 ? std::optional(h) : std::nullopt);
        QCOMPARE(b.dialog->window()->height(), height);
        QCOMPARE(b.dialog->window()->pos(), QPointF(0, 0)); // grown about its centre
        QCOMPARE(b.dialog->picture() != nullptr, picture);
        if (picture) {
            const auto* p = b.dialog->picture();
            const auto* body = b.dialog->body();
            QCOMPARE(p->x(), 0.0);
            // Both items are placed by their centres, so half a height is taken off or added to
            // get the picture's top and the body's bottom.
            QCOMPARE(p->y() - p->height() / 2, body->y() + body->height() / 2 + 8); // top 8 below the body
            QCOMPARE(p->width(), w);
        }
    }

    void theNextNoticeDropsThePreviousPicture()
    {
        NoticeBoard b;
        b.dialog->show("notify_SwipeRacePage", kHeader, "Swipe.", "duk_racepage.png", 400, 100);
        b.dialog->show("notify_ConfigureApp", kHeader, "Cog.");
        // The QPointer turns null when the image is deleted, which tells a picture that was
        // destroyed from one that was merely replaced in the dialog.
        QPointer<plat::Image> first = b.dialog->picture();
        QVERIFY(first);
        QVERIFY(b.tapTick());
        QVERIFY(!first);
        QVERIFY(!b.dialog->picture());
        // The first notice had made the window 276 high, so the height must be set back too.
        QCOMPARE(b.dialog->window()->height(), 256.0);
    }

    void layout()
    {
        NoticeBoard b;
        QCOMPARE(b.dialog->alertIcon()->pos(), QPointF(-270, -78));
        // 256 * 0.35 - 20 is 69.6, so the header stands at -69.6 and the body, 70 further down, at
        // 0.4.
        QCOMPARE(b.dialog->header()->y(), -(256 * 0.35 - 20));
        QCOMPARE(b.dialog->body()->y(), b.dialog->header()->y() + 70);
        QCOMPARE(b.dialog->body()->boxWidth(), 520.0);
        QCOMPARE(b.dialog->tick()->pos(), QPointF(260, 80));
        // Twice the stage width, so the dimmer reaches well past the stage on both sides.
        QCOMPARE(b.dialog->dimmer()->width(), 2 * b.shell.STAGE_WIDTH);
        QCOMPARE(b.dialog->header()->fillColor(), plat::rgba(0.98, 0.94, 0.2));
    }

    void tapsOnTheDimmedScreenDoNothing()
    {
        NoticeBoard b;
        b.offerAll();
        // tap() returning true means the dimmer took the touch; the page gets nothing and the
        // first notice stays.
        for (const QPointF p : {QPointF(-400, -300), QPointF(0, 0), QPointF(400, 300), QPointF(260, 200)})
            QVERIFY(b.tap(p.x(), p.y()));
        QVERIFY(b.began(260, 80)); // a press on the tick is not yet an acknowledgement
        // The finger moves 10 in each direction and is still on the tick, so the release counts.
        QVERIFY(b.moved(250, 90));
        QCOMPARE(b.dialog->messages().front().id, kIds[0]);
        QVERIFY(b.ended(250, 90));
        QCOMPARE(b.dialog->messages().front().id, kIds[1]);
        QVERIFY(b.runtime.isEmpty());
    }

    void destroyStopsTheTickAndTheDimmer()
    {
        NoticeBoard b;
        b.dialog->show("notify_X", kHeader, "Text.");
        b.dialog->destroy();
        QVERIFY(!b.tapTick());
        // destroy() ends the touch handling but does not hide the dialog, so the tick is still
        // visible while a tap on it goes unanswered and sets no toggle.
        QVERIFY(b.dialog->isVisible());
        QVERIFY(!b.settings->getToggle("notify_X"));
    }

    void missingParentIsAProgrammingError()
    {
        NoticeBoard b;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, UIControl_Notification(b.shell, nullptr));
    }

    void rendered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("skip"); // notices acknowledged first
        // The number of ticks tapped first picks the notice from offerAll(): after 1 the lite HUD
        // is in front, after 2 the race page, after 3 the one without a picture.
        QTest::newRow("lite HUD") << "widget_notification" << 1;
        QTest::newRow("race page") << "widget_notification_racepage" << 2;
        QTest::newRow("text only") << "widget_notification_text" << 3;
    }
    void rendered()
    {
        QFETCH(QString, name);
        QFETCH(int, skip);
        NoticeBoard b;
        // Something of a start screen below the dimmer.
        auto* title = new plat::Text(b.assets, "Kestrova Dash", b.shell.FONT_TEXT, 48, b.layer);
        title->setFillColor(plat::rgba(0.98, 0.94, 0.2));
        title->setPosition(0, -240);
        auto* wait = new plat::Text(b.assets, "Waiting for telemetry..", b.shell.FONT_TEXT, 22, b.layer);
        wait->setPosition(0, 250);
        // The two texts were added to the layer after the dialog and would be drawn over it
        // without this.
        b.dialog->toFront();
        b.offerAll();
        for (int i = 0; i < skip; ++i)
            QVERIFY(b.tapTick());
        const RenderShot shot = b.writePng(name);
        QVERIFY(!shot.image.isNull());
        // The screen below dimmed (the yellow title darkened), the window with its header and
        // body, the tick reachable on top, and the notice's picture when it has one.
        QVERIFY(shot.share(title->sceneBoundingRect(), QColor(250, 240, 51), 60) < 0.01);
        // 0.3 * (250, 240, 51) is about (75, 72, 15). Together with the check above, this shows
        // that the title is darkened and not simply covered.
        QVERIFY(shot.share(title->sceneBoundingRect(), QColor(75, 72, 15), 30) > 0.05); // 0.3 of the yellow
        QVERIFY(shot.share(b.dialog->tick()->sceneBoundingRect(), QColor(40, 200, 80), 80) > 0.2);
        QVERIFY(shot.share(b.dialog->header()->sceneBoundingRect(), QColor(250, 240, 51), 40) > 0.05);
        QVERIFY(shot.spread(b.dialog->body()->sceneBoundingRect()) > 100);
        if (b.dialog->picture())
            QVERIFY(shot.spread(b.dialog->picture()->sceneBoundingRect()) > 60);
    }
};

QTEST_MAIN(TestNotification)
#include "test_UIControl_Notification.moc"
