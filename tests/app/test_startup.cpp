// Start-up: the order of its steps, the shell values it sets, the stage frame and fonts,
// and LoadAppScreens.
#include "LogCapture.h"
#include "ShellTestKit.h"
#include "app/cursorAutoHide.h"

#include <QTest>

namespace {

// Writes its phases into a shared list.
class RecordingScene final : public plat::PageScene {
public:
    // The list is held by reference and shared by all the recorders, so the order of phases
    // between scenes can be read from it.
    explicit RecordingScene(QStringList& log) : log_(log) {}
    void create(const plat::SceneParams&) override { note(QStringLiteral("create")); }
    void willShow(const plat::SceneParams&) override { note(QStringLiteral("willShow")); }
    void didShow(const plat::SceneParams&) override { note(QStringLiteral("didShow")); }
    void willHide() override { note(QStringLiteral("willHide")); }
    void didHide() override { note(QStringLiteral("didHide")); }
    void destroy() override { note(QStringLiteral("destroy")); }

private:
    // The name is asked of the scene at each phase, which lets the same factory code serve every
    // registered page.
    void note(const QString& phase) { log_ << sceneName() + QLatin1Char(':') + phase; }
    QStringList& log_;
};

// Gives the index of the first line that starts with the prefix, or -1 if there is none. Callers
// must rule out -1 before they compare positions.
int indexOfPrefix(const QStringList& lines, const QString& prefix)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).startsWith(prefix))
            return int(i);
    return -1;
}

} // namespace

// The tests that start the app prepare the kit first, with its platform, options or registered
// scenes, and call run() after that, because start-up reads them as it goes. The stage frame and
// the font choice are tested by calling their functions directly.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void hubComesBeforeSettingsStore();
    void pagesAreCreatedInOrderThenStartMenuShownWithoutTransition();
    void windowModes_data();
    void windowModes();
    void stageFrame_data();
    void stageFrame();
    void fontFromSetting_data();
    void fontFromSetting();
    void fontsAndPagesWithoutSettingsFile();
    void fontsFromSettings();
    void platformValues_data();
    void platformValues();
    void developerSwitchOpensItsSceneInsteadOfPages();
};

void TestStartup::hubComesBeforeSettingsStore()
{
    ShellTestKit kit;
    LogCapture logs;
    kit.run();
    // The listener object is made when the hub's module loads; the settings file is read after.
    const int hub = indexOfPrefix(logs.lines, QStringLiteral("Network - Using Qt Network"));
    const int settings = indexOfPrefix(logs.lines, QStringLiteral("Existing Config table loaded"));
    const int booting = int(logs.lines.indexOf(QStringLiteral("Kestrova.. Booting..")));
    // This check comes first because a missing line gives -1, and any settings line would then
    // pass as later. Once hub is known to be found, the two comparisons below also prove that the
    // other lines exist.
    QVERIFY(hub >= 0);
    QVERIFY(settings > hub);
    QVERIFY(booting > settings);
    QCOMPARE(kit.shell.DATA, kit.startup->hub());
    QCOMPARE(kit.shell.CONFIGMGR, kit.startup->settings());
    // The navigation handler is the first signal callback, ahead of every page's.
    QCOMPARE(kit.hub().signalCallbackOwners().front(), static_cast<const void*>(kit.startup->navigation()));
}

void TestStartup::pagesAreCreatedInOrderThenStartMenuShownWithoutTransition()
{
    QStringList phases; // outlives the kit, whose end removes the scenes
    ShellTestKit kit;
    QStringList names = Navigation::pages();
    names << QStringLiteral("mainmenuPage");
    // Registered before run(), so that the scenes start-up creates are these recorders.
    for (const QString& n : names)
        kit.scenes.registerScene(n, [&phases] { return std::make_unique<RecordingScene>(phases); });
    LogCapture logs;
    kit.run();

    // All seven scenes are created before one is shown, and the start menu comes last. Its didShow
    // follows willShow although the clock has not moved, so no fade lies between them, and no page
    // has been shown or hidden on the way.
    QCOMPARE(phases, QStringList({"vehiclePage:create", "racePage:create", "liteHudPage:create", "timingPage:create",
                                  "graphPage:create", "mapPage:create", "mainmenuPage:create",
                                  "mainmenuPage:willShow", "mainmenuPage:didShow"}));
    QCOMPARE(kit.scenes.currentName(), QStringLiteral("mainmenuPage"));
    QVERIFY(!kit.scenes.isTransitioning());
    QCOMPARE(kit.scenes.scene(QStringLiteral("mainmenuPage"))->view()->opacity(), 1.0);
    QCOMPARE(kit.visibleScenes(), QStringList{QStringLiteral("mainmenuPage")});

    // The clock stands at 0: every step's time is 0.
    const QStringList expected{"Kestrova.. Booting..",           "TEST: update check",
                               "0 - Loading vehicle page..",     "0 - Loading race page..",
                               "0 - Loading lite Hud page..",    "0 - Loading timing page..",
                               "0 - Loading graph page..",       "0 - Loading map page..",
                               "0 - Loading starting scene: mainmenuPage..", "0 - DONE"};
    int at = -1;
    for (const QString& line : expected) {
        // Looking from the line after the last match makes this a check of order as well as of
        // presence; other lines may stand in between.
        const int i = int(logs.lines.indexOf(line, at + 1));
        QVERIFY2(i > at, qPrintable(line));
        at = i;
    }
    QCOMPARE(kit.updateChecks, 1);
}

void TestStartup::windowModes_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("simulator");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<double>("stageTop");
    QTest::addColumn<bool>("cursorTicking");

    // Only Windows outside the simulator goes on to full screen, and only there do the taller
    // frame and the running cursor timer appear. The simulator asks for the normal window and
    // stops at that.
    QTest::newRow("Win") << "Win" << false << QStringList{"normal", "fullScreen"} << -64.0 << true;
    QTest::newRow("Win simulator") << "Win" << true << QStringList{"normal"} << 0.0 << false;
    QTest::newRow("Linux") << "Linux" << false << QStringList{} << 0.0 << false;
    QTest::newRow("Android") << "Android" << false << QStringList{} << 0.0 << false;
}

void TestStartup::windowModes()
{
    QFETCH(QString, platform);
    QFETCH(bool, simulator);
    QFETCH(QStringList, calls);
    QFETCH(double, stageTop);
    QFETCH(bool, cursorTicking);

    ShellTestKit kit(platform, simulator);
    kit.run();
    QCOMPARE(kit.window.calls, calls);
    // Each mode was asked for while the frame of the normal window stood.
    for (double top : kit.window.stageTopAtCall)
        QCOMPARE(top, 0.0);
    // 1280 x 1024 fits 960 wide at 4/3 pixels a unit: 768 units high, 64 of margin above.
    QCOMPARE(kit.shell.STAGE_TOP, stageTop);
    // The margin is the same above and below, so a top of -64 gives 640 + 128 = 768 units. Half of
    // that, 384, plus the top is 320, the middle of the 640 units of content.
    QCOMPARE(kit.shell.STAGE_HEIGHT, 640 - 2 * stageTop);
    QCOMPARE(kit.shell.HALF_HEIGHT + kit.shell.STAGE_TOP, 320.0);
    QCOMPARE(kit.startup->cursor()->ticking(), cursorTicking);
    // A countdown of 1 means that the first tick already hides the cursor.
    if (cursorTicking)
        QCOMPARE(kit.startup->cursor()->countdown(), 1);
}

void TestStartup::stageFrame_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    QTest::newRow("content size") << QSize(960, 640) << 0.0 << 0.0 << 960.0 << 640.0;
    QTest::newRow("twice the content") << QSize(1920, 1280) << 0.0 << 0.0 << 960.0 << 640.0;
    QTest::newRow("taller") << QSize(1280, 1024) << 0.0 << -64.0 << 960.0 << 768.0;
    // The smaller of the two ratios sets the scale: 1600 / 960 is about 1.67 but 640 / 640 is 1.
    // The full 1600 units are then visible, 640 more than the content, and half of these lie to
    // the left.
    QTest::newRow("wider") << QSize(1600, 640) << -320.0 << 0.0 << 1600.0 << 640.0;
    // Here the width decides, at 1000 / 960 pixels a unit. The height comes to 960 units, 320 more
    // than the content, so 160 lie above it.
    QTest::newRow("square") << QSize(1000, 1000) << 0.0 << -160.0 << 960.0 << 960.0;
}

void TestStartup::stageFrame()
{
    QFETCH(QSize, window);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);

    ShellTestKit kit;
    // The stage is resized and the constants are computed from it directly, without run(), so that
    // no window mode can change the frame.
    kit.stage.resize(window);
    setStageConstants(kit.shell);
    QCOMPARE(kit.shell.STAGE_LEFT, left);
    QCOMPARE(kit.shell.STAGE_TOP, top);
    QCOMPARE(kit.shell.STAGE_WIDTH, width);
    QCOMPARE(kit.shell.STAGE_HEIGHT, height);
    QCOMPARE(kit.shell.HALF_WIDTH, width / 2);
    QCOMPARE(kit.shell.HALF_HEIGHT, height / 2);
    // Whatever the margins, a scene centred on the frame sits at the content centre.
    QCOMPARE(QPointF(kit.shell.HALF_WIDTH + kit.shell.STAGE_LEFT, kit.shell.HALF_HEIGHT + kit.shell.STAGE_TOP),
             kit.stage.centre());
    QCOMPARE(kit.shell.STAGE_XSCALE, width / 960);
    QCOMPARE(kit.shell.STAGE_YSCALE, height / 640);
    QVERIFY(qFuzzyCompare(kit.shell.FONT_SCALE, kit.stage.displayScale()));
}

void TestStartup::fontFromSetting_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("font");

    // Undefined is what a QJsonObject returns for a key it does not hold, so this row stands for a
    // setting never stored. It falls back to the bold system font, as a value that is not a text
    // does; any text is passed on unchanged.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "systemFontBold";
    QTest::newRow("regular system font") << QJsonValue("systemFont") << "systemFont";
    QTest::newRow("bold system font") << QJsonValue("systemFontBold") << "systemFontBold";
    QTest::newRow("font file") << QJsonValue("fonts/dash2.ttf") << "fonts/dash2.ttf";
    QTest::newRow("not a text") << QJsonValue(5) << "systemFontBold";
}

void TestStartup::fontFromSetting()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, font);
    // The leading :: is needed because this test method has the same name as the function it tests
    // and would hide it.
    QCOMPARE(::fontFromSetting(stored), font);
}

void TestStartup::fontsAndPagesWithoutSettingsFile()
{
    ShellTestKit kit;
    // Start-up is built by hand from the kit's shell and options in place of kit.run(), which
    // takes settings, so the defaults apply.
    kit.startup = std::make_unique<AppStartup>(kit.shell, kit.options);
    kit.startup->run();
    for (const QString* f : {&kit.shell.FONT_TEXT, &kit.shell.FONT_NUMERIC, &kit.shell.FONT_LAPTIMES, &kit.shell.FONT_GEAR})
        QCOMPARE(*f, QStringLiteral("systemFontBold"));
    QCOMPARE(kit.shell.pageDisabled.size(), 6);
    // The fallback of true makes a page that is absent from the table fail here and not pass as
    // enabled.
    for (const QString& page : Navigation::pages())
        QCOMPARE(kit.shell.pageDisabled.value(page, true), false);
}

void TestStartup::fontsFromSettings()
{
    ShellTestKit kit;
    kit.run({{"FontText", "fonts/dash2.ttf"}, {"FontGear", "systemFont"}, {"FontNumeric", "systemFontBold"}});
    QCOMPARE(kit.shell.FONT_TEXT, QStringLiteral("fonts/dash2.ttf"));
    QCOMPARE(kit.shell.FONT_NUMERIC, QStringLiteral("systemFontBold"));
    // FontLapTimes is not among the settings given, so this one shows the default, while
    // FontNumeric has the same font because it was stored.
    QCOMPARE(kit.shell.FONT_LAPTIMES, QStringLiteral("systemFontBold"));
    QCOMPARE(kit.shell.FONT_GEAR, QStringLiteral("systemFont"));

    // Each LoadAppScreens reads them again.
    kit.config().setValue(QStringLiteral("FontLapTimes"), QStringLiteral("fonts/lap.ttf"));
    // The changed setting reaches the shell through this call; storing it is not expected to do so
    // by itself.
    kit.shell.LoadAppScreens();
    QCOMPARE(kit.shell.FONT_LAPTIMES, QStringLiteral("fonts/lap.ttf"));
}

void TestStartup::platformValues_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("simulator");
    QTest::addColumn<QByteArray>("degreeBytes");
    QTest::addColumn<bool>("bitmapFonts");
    QTest::addColumn<int>("pageLast");

    // The degree sign takes two bytes in UTF-8 and the single byte 176 in Latin-1. The row with
    // bitmap fonts expects the second form.
    const QByteArray utf8("\xC2\xB0"), single(1, char(176));
    QTest::newRow("Win") << "Win" << false << utf8 << false << 5;
    QTest::newRow("Android") << "Android" << false << utf8 << false << 5;
    QTest::newRow("iPhone OS simulator") << "iPhone OS" << true << utf8 << false << 7;
    QTest::newRow("WinPhone") << "WinPhone" << false << single << true << 5;
}

void TestStartup::platformValues()
{
    QFETCH(QString, platform);
    QFETCH(bool, simulator);
    QFETCH(QByteArray, degreeBytes);
    QFETCH(bool, bitmapFonts);
    QFETCH(int, pageLast);

    ShellTestKit kit(platform, simulator);
    int factories = 0;
    // The option is a function that makes the text factory. Counting its calls shows that it is
    // used once with bitmap fonts and not at all otherwise, when the shell's textFactory stays
    // empty.
    kit.options.bitmapTextFactory = [&factories] {
        ++factories;
        return [](const TextOptions&) -> plat::Text* { return nullptr; };
    };
    kit.run();
    QCOMPARE(kit.shell.platform, platform);
    QCOMPARE(kit.shell.simulator, simulator);
    QCOMPARE(kit.shell.degreeSymbol.size(), 1);
    // The symbol is one character on every platform, so it is encoded here in the form the row's
    // bytes are given in.
    QCOMPARE(bitmapFonts ? kit.shell.degreeSymbol.toLatin1() : kit.shell.degreeSymbol.toUtf8(), degreeBytes);
    QCOMPARE(kit.shell.USE_BITMAP_FONTS, bitmapFonts);
    QCOMPARE(bool(kit.shell.textFactory), bitmapFonts);
    QCOMPARE(factories, bitmapFonts ? 1 : 0);
    QCOMPARE(kit.shell.PAGE_LAST, pageLast);
    QVERIFY(!kit.shell.SCREENSHOT_MODE);
}

void TestStartup::developerSwitchOpensItsSceneInsteadOfPages()
{
    ShellTestKit kit;
    int opened = 0;
    // Setting this option is the whole switch: start-up calls it once and creates neither the six
    // pages nor the start menu.
    kit.options.developerScene = [&opened] { ++opened; };
    kit.run();
    QCOMPARE(opened, 1);
    for (const QString& page : Navigation::pages())
        QVERIFY(!kit.scenes.exists(page));
    QVERIFY(!kit.scenes.exists(QStringLiteral("mainmenuPage")));
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
