// The reload of every scene after a font change.
#include "LogCapture.h"
#include "ShellTestKit.h"
#include "app/reloadScenes.h"
#include "platform/Display.h"

#include <QTest>
#include <set>

namespace {

bool unique(const std::vector<const void*>& owners)
{
    return std::set<const void*>(owners.begin(), owners.end()).size() == owners.size();
}

// The stand-ins' phase lines of one kind, in order.
QStringList phaseLines(const LogCapture& logs, const QString& phase)
{
    QStringList out;
    for (const QString& l : logs.lines)
        if (l.endsWith(QStringLiteral("]:") + phase))
            out << l;
    return out;
}

} // namespace

class TestReloadScenes : public QObject {
    Q_OBJECT
private slots:
    void reloadKeepsPageAndRebuildsTheSevenScenes();
    void rebuildRunsEvenWhenAPageIsShownOverTheReload();
    void secondHideWithinTheRemovalDelayLeavesNoTimerBehind();
};

void TestReloadScenes::reloadKeepsPageAndRebuildsTheSevenScenes()
{
    ShellTestKit kit;
    kit.run();
    kit.receiveTelemetry();
    kit.nav().processSignalFunc(3);
    kit.settle();
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("liteHudPage"));
    // Five pages from their creation and the lite HUD while it shows.
    QCOMPARE(int(kit.hub().callbackOwners().size()), 6);

    kit.config().setValue(QStringLiteral("FontText"), QStringLiteral("fonts/dash2.ttf"));
    LogCapture logs;
    kit.shell.ReLoadAppScreens();
    kit.time.advance(249);
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("liteHudPage"));
    kit.time.advance(1);
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("reloadScenes"));
    auto* reload = static_cast<reloadScenes*>(kit.scenes.scene(QStringLiteral("reloadScenes")));
    QCOMPARE(reload->text()->text(), QStringLiteral("Reloading App Pages.."));
    QVERIFY(reload->view()->isVisible());
    QCOMPARE(reload->view()->pos(), kit.stage.centre());
    QCOMPARE(kit.visibleScenes(), QStringList{QStringLiteral("reloadScenes")});

    kit.time.advance(99);
    QVERIFY(phaseLines(logs, QStringLiteral("destroy")).isEmpty());
    kit.time.advance(1);
    QCOMPARE(phaseLines(logs, QStringLiteral("destroy")),
             QStringList({"[vehiclePage]:destroy", "[racePage]:destroy", "[liteHudPage]:destroy",
                          "[timingPage]:destroy", "[graphPage]:destroy", "[mapPage]:destroy",
                          "[mainmenuPage]:destroy"}));
    QCOMPARE(phaseLines(logs, QStringLiteral("create")),
             QStringList({"[vehiclePage]:create", "[racePage]:create", "[liteHudPage]:create",
                          "[timingPage]:create", "[graphPage]:create", "[mapPage]:create",
                          "[mainmenuPage]:create"}));
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    QCOMPARE(kit.shell.FONT_TEXT, QStringLiteral("fonts/dash2.ttf"));
    QCOMPARE(kit.nav().page(), 3);
    kit.time.advance(10);
    QVERIFY(!kit.scenes.exists(QStringLiteral("reloadScenes")));

    // The hub ran through it: not stopped, not created again, no callback twice.
    QVERIFY(!logs.has(QStringLiteral("Stopping Host Search")));
    QVERIFY(!logs.has(QStringLiteral("[DP] addCallback - callback already registered")));
    QCOMPARE(int(kit.hub().callbackOwners().size()), 6); // five pages and the start menu
    QVERIFY(unique(kit.hub().callbackOwners()));
    QCOMPARE(kit.hub().signalCallbackOwners(),
             std::vector<const void*>{static_cast<const void*>(kit.startup->navigation())});

    // The rebuilt start menu hands over to the page after the one shown before.
    kit.receiveTelemetry();
    kit.settle();
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("timingPage"));
    QCOMPARE(kit.visibleScenes(), QStringList{QStringLiteral("timingPage")});
}

void TestReloadScenes::rebuildRunsEvenWhenAPageIsShownOverTheReload()
{
    ShellTestKit kit;
    kit.run();
    kit.receiveTelemetry();
    kit.settle();
    kit.shell.ReLoadAppScreens();
    kit.time.advance(250);
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("reloadScenes"));
    // A tap on the reload scene moves on to the next page, as anywhere.
    kit.input.touch(QStringLiteral("began"), QPointF(10, 10), 1);
    kit.input.touch(QStringLiteral("ended"), QPointF(10, 10), 1);
    kit.time.advance(20);
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("racePage"));
    kit.time.advance(200);
    QVERIFY(!kit.scenes.exists(QStringLiteral("reloadScenes")));
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    QCOMPARE(kit.visibleScenes(), QStringList{QStringLiteral("mainmenuPage")});
    QCOMPARE(int(kit.hub().callbackOwners().size()), 6);
    QVERIFY(unique(kit.hub().callbackOwners()));
}

// Hidden, shown again and hidden again within 10 ms: the first removal timer used to be
// forgotten, so the second outlived the scene it had been set by and ran on freed memory.
void TestReloadScenes::secondHideWithinTheRemovalDelayLeavesNoTimerBehind()
{
    ShellTestKit kit;
    kit.run();
    kit.receiveTelemetry();
    kit.settle();
    const int idle = kit.time.pendingCount();
    const QString reload = QString::fromLatin1(reloadScenes::NAME);
    kit.scenes.goTo(reload);
    kit.scenes.goTo(QStringLiteral("racePage"));
    kit.time.advance(5);
    kit.scenes.goTo(reload);
    kit.scenes.goTo(QStringLiteral("graphPage"));
    // One removal, 10 ms after the last hide.
    kit.time.advance(9);
    QVERIFY(kit.scenes.exists(reload));
    kit.time.advance(1);
    QVERIFY(!kit.scenes.exists(reload));
    kit.time.advance(20);
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("graphPage"));
    // Both rebuilds of the two showings still run, bound to the shell; then nothing is left.
    kit.time.advance(200);
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    QCOMPARE(kit.time.pendingCount(), idle);
}

QTEST_MAIN(TestReloadScenes)
#include "test_reloadScenes.moc"
