// The Windows cursor auto-hide on the test clock.
#include "ShellTestKit.h"
#include "app/cursorAutoHide.h"

#include <QTest>

namespace {

void moveMouse(ShellTestKit& kit)
{
    kit.input.mouse(plat::MouseEvent{QStringLiteral("move"), 10, 10});
}

// Advances the clock to the absolute time t.
void at(ShellTestKit& kit, qint64 t)
{
    kit.time.advance(t - kit.time.nowMs());
}

} // namespace

class TestCursorAutoHide : public QObject {
    Q_OBJECT
private slots:
    void timelineOnWindows();
    void onlyOnWindowsOutsideTheSimulator_data();
    void onlyOnWindowsOutsideTheSimulator();
};

void TestCursorAutoHide::timelineOnWindows()
{
    ShellTestKit kit(QStringLiteral("Win"));
    kit.run();
    QStringList events;
    kit.shell.GLOBALFUNC_setHideMouseCursorCallback([&events] { events << QStringLiteral("hidden"); });
    kit.shell.GLOBALFUNC_setShowMouseCursorCallback([&events] { events << QStringLiteral("shown"); });
    auto cursorCalls = [&kit] { return kit.window.calls.filter(QStringLiteral("Cursor")); };

    // The pages were built at start-up: the cursor goes at the first tick.
    at(kit, 999);
    QVERIFY(!kit.shell.bCursorHidden);
    at(kit, 1000);
    QVERIFY(kit.shell.bCursorHidden);
    QCOMPARE(cursorCalls(), QStringList{"hideCursor"});
    QVERIFY(!kit.startup->cursor()->ticking());

    // A movement brings it back; standing still, it goes 4 s later.
    at(kit, 1500);
    moveMouse(kit);
    QVERIFY(!kit.shell.bCursorHidden);
    QCOMPARE(cursorCalls(), QStringList({"hideCursor", "showCursor"}));
    at(kit, 5499);
    QVERIFY(!kit.shell.bCursorHidden);
    at(kit, 5500);
    QVERIFY(kit.shell.bCursorHidden);

    // Moving now and then: it goes 3 to 4 s after the last movement.
    at(kit, 6000);
    moveMouse(kit);
    at(kit, 7500);
    moveMouse(kit);
    at(kit, 10999);
    QVERIFY(!kit.shell.bCursorHidden);
    at(kit, 11000);
    QVERIFY(kit.shell.bCursorHidden);
    QCOMPARE(events, QStringList({"hidden", "shown", "hidden", "shown", "hidden"}));

    // Cleared callbacks are not run.
    kit.shell.GLOBALFUNC_setHideMouseCursorCallback({});
    kit.shell.GLOBALFUNC_setShowMouseCursorCallback({});
    moveMouse(kit);
    at(kit, 16000);
    QVERIFY(kit.shell.bCursorHidden);
    QCOMPARE(events.size(), 5);
}

void TestCursorAutoHide::onlyOnWindowsOutsideTheSimulator_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("simulator");
    QTest::addColumn<bool>("hides");

    QTest::newRow("Win") << "Win" << false << true;
    QTest::newRow("Win simulator") << "Win" << true << false;
    QTest::newRow("Linux") << "Linux" << false << false;
    QTest::newRow("Android") << "Android" << false << false;
}

void TestCursorAutoHide::onlyOnWindowsOutsideTheSimulator()
{
    QFETCH(QString, platform);
    QFETCH(bool, simulator);
    QFETCH(bool, hides);

    ShellTestKit kit(platform, simulator);
    kit.run();
    at(kit, 10000);
    QCOMPARE(kit.shell.bCursorHidden, hides);
    moveMouse(kit);
    QVERIFY(!kit.shell.bCursorHidden);
    QCOMPARE(kit.window.calls.contains(QStringLiteral("showCursor")), hides);
}

QTEST_MAIN(TestCursorAutoHide)
#include "test_cursorAutoHide.moc"
