// The app started as on "WinPhone": the bitmap text factory is the shell's, and the start
// menu and the first page, the real scenes, show only bitmap texts.
#include "ShellTestKit.h"
#include "controls/BitmapFont.h"
#include "controls/CarStatusPainters.h"
#include "controls/DialPainters.h"
#include "controls/Font.h"
#include "controls/WidgetPainters.h"
#include "pages/DashboardPainters.h"
#include "pages/MenuPainters.h"
#include "pages/mainmenuPage.h"
#include "pages/vehiclePage.h"
#include "pages/VehiclePainters.h"
#include "platform/Render.h"

#include <QTest>

namespace {

// The shell of a WinPhone run: the real start menu and vehicle page over the stand-in
// pages, and the bitmap font made when start-up asks for it, as main does.
struct WinPhoneRig {
    // The platform name is fixed when the kit is built, but nothing starts until a test calls
    // kit.run, so the constructor below can still add painters, scenes and options.
    ShellTestKit kit{QStringLiteral("WinPhone")};
    // Null until the factory lambda below is called. Members are destroyed in reverse order, so
    // font goes before kit.
    std::unique_ptr<Font> font;

    WinPhoneRig()
    {
        registerWidgetPainters(kit.assets);
        registerDialPainters(kit.assets);
        registerCarStatusPainters(kit.assets);
        registerMenuPainters(kit.assets);
        registerDashboardPainters(kit.assets);
        registerVehiclePagePainters(kit.assets);
        // The scene lambdas run after this constructor has returned. Capturing the reference shell
        // by reference binds them to kit.shell itself, which lives as long as the rig.
        Shell& shell = kit.shell;
        kit.scenes.registerScene(QString::fromLatin1(vehiclePage::SCENE_NAME), [&shell] { return std::make_unique<vehiclePage>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(mainmenuPage::NAME), [&shell] {
            mainmenuPage::Options o;
            // Constant details, so the menu gets the same address and name on whatever machine
            // runs the test.
            o.networkDetails = [] { return NetworkDetails{QStringLiteral("192.168.1.20"), QStringLiteral("phone")}; };
            return std::make_unique<mainmenuPage>(shell, o);
        });
        // Captures this, so the rig must stay where it was built; the unique_ptr member already
        // rules out copying. Another call would replace font and destroy the Font made before.
        kit.options.bitmapTextFactory = [this] {
            font = std::make_unique<Font>(kit.assets);
            return font->factory();
        };
    }
    // The body runs before the members are destroyed, so the start-up object and the shell's
    // factory are let go while font still exists. Left to the members alone, font would go first.
    ~WinPhoneRig()
    {
        kit.startup.reset();
        kit.shell.textFactory = {};
    }

    // The cast is unchecked and relies on the constructor having registered a mainmenuPage under
    // this name. A null scene stays null, so callers test the result before using it.
    mainmenuPage* menu() const
    {
        return static_cast<mainmenuPage*>(kit.scenes.scene(QString::fromLatin1(mainmenuPage::NAME)));
    }
};

// Walks the item and its descendants depth first, parents before children, and appends to out
// without clearing it. childItems also returns hidden items, so texts in an invisible panel are
// checked too. item must not be null.
void collectTexts(QGraphicsItem* item, QList<plat::Text*>& out)
{
    if (auto* t = dynamic_cast<plat::Text*>(item))
        out << t;
    for (QGraphicsItem* child : item->childItems())
        collectTexts(child, out);
}

// Builds the failure message: the first 40 characters of the text and its class name, which tells
// a system text from a bitmap text.
QString describe(const plat::Text* t)
{
    return QStringLiteral("\"%1\" (%2)").arg(t->text().left(40), QString::fromLatin1(t->metaObject()->className()));
}

} // namespace

// The tests share no fixture. Each builds its own rig or kit as a local, so settings and scenes do
// not carry over from one test or data row to the next.
class TestWinPhoneStart : public QObject {
    Q_OBJECT
private slots:
    void startMenuShowsOnlyBitmapTexts_data();
    void startMenuShowsOnlyBitmapTexts();
    void firstPageShowsOnlyBitmapTexts();
    void degreeSignIsOneLatin1CharacterTheSheetsHave();
    void otherPlatformsKeepSystemTexts();
};

// Each row has its own picture name, so the rows do not overwrite each other's output.
void TestWinPhoneStart::startMenuShowsOnlyBitmapTexts_data()
{
    QTest::addColumn<bool>("hideHelp");
    QTest::addColumn<bool>("noticesRead");
    QTest::addColumn<QString>("png");
    QTest::newRow("first run, Getting Started") << false << false << "winphone_start_menu_help";
    QTest::newRow("help hidden, a notice") << true << false << "winphone_start_menu_notice";
    QTest::newRow("help hidden, notices read") << true << true << "winphone_start_menu";
}

void TestWinPhoneStart::startMenuShowsOnlyBitmapTexts()
{
    QFETCH(bool, hideHelp);
    QFETCH(bool, noticesRead);
    QFETCH(QString, png);
    WinPhoneRig rig;
    // The settings are handed to run, so they have to be complete before start-up. The four
    // notices share one value: true marks them read, and the notification is then expected to be
    // hidden.
    QJsonObject settings{{QStringLiteral("hideGettingStarted"), hideHelp}};
    for (const char* id : {"notify_WinAvailable", "notify_SwipeLiteHud", "notify_SwipeRacePage", "notify_ConfigureApp"})
        settings.insert(QString::fromLatin1(id), noticesRead);
    rig.kit.run(settings);
    rig.kit.settle();
    // These checks come first because they tell a wrong start-up choice or a wrong scene apart
    // from a single wrong text further down.
    QVERIFY(rig.kit.shell.USE_BITMAP_FONTS);
    QVERIFY(bool(rig.kit.shell.textFactory));
    QCOMPARE(rig.kit.scenes.currentName(), QString::fromLatin1(mainmenuPage::NAME));
    QVERIFY(rig.menu());

    QList<plat::Text*> texts;
    collectTexts(rig.kit.stage.root(), texts);
    // The loop below would pass on an empty list, so a minimum number of texts is required first.
    QVERIFY(texts.size() >= 8);
    for (plat::Text* t : std::as_const(texts)) {
        // qobject_cast gives null for another class, and QVERIFY2 then leaves the test before b is
        // used.
        auto* b = qobject_cast<BitmapText*>(t);
        QVERIFY2(b, qPrintable(describe(t)));
        QVERIFY2(b->charSet(), qPrintable(describe(t) + QStringLiteral(" has no character set")));
        QVERIFY2(b->missingCharacters().isEmpty(), qPrintable(describe(t) + QStringLiteral(" lacks glyphs")));
    }
    // The menu's own texts keep their places: the version starts right of the logo's middle,
    // the address and the help header are centred.
    mainmenuPage* m = rig.menu();
    QCOMPARE(m->versionText()->anchorX(), 0.0);
    QCOMPARE(m->addressText()->anchorX(), 0.5);
    // The flags read the other way round from visibility: with hideHelp true the panel must be
    // hidden, and with noticesRead false the notification must show.
    QCOMPARE(m->helpPanel()->isVisible(), !hideHelp);
    QCOMPARE(m->notification()->isVisible(), !noticesRead);
    QVERIFY(m->helpBody()->width() <= 520);

    const QImage img = plat::renderStage(rig.kit.stage, QSize(960, 640));
    QVERIFY(!img.isNull());
    // An empty path counts as a failure only when the output variable is set, so an ordinary run
    // passes without a written picture.
    const QString path = plat::writeTestPng(img, png);
    if (!qEnvironmentVariableIsEmpty("KESTROVA_TEST_OUT"))
        QVERIFY(!path.isEmpty());
}

// Telemetry takes the menu to the vehicle page, whose texts are bitmap texts too.
void TestWinPhoneStart::firstPageShowsOnlyBitmapTexts()
{
    WinPhoneRig rig;
    // The same settings as the last row of the menu test: help hidden and the notices read.
    QJsonObject settings{{QStringLiteral("hideGettingStarted"), true}};
    for (const char* id : {"notify_WinAvailable", "notify_SwipeLiteHud", "notify_SwipeRacePage", "notify_ConfigureApp"})
        settings.insert(QString::fromLatin1(id), true);
    rig.kit.run(settings);
    rig.kit.settle();
    // Long enough for the page's once-a-second tyre refresh.
    for (int i = 0; i < 8; ++i) {
        // The same values are sent in each of the eight rounds, and settle follows each packet, so
        // the page handles one before the next arrives.
        pkt::Telemetry t;
        t.gameState(2).rpm(6400).maxRPM(9000).speed(52).gear(4).ambientTemp(24).trackTemp(31).oilTemp(104);
        t.tyreTemp(pkt::FL, 84).tyreTemp(pkt::FR, 88).tyreTemp(pkt::RL, 79).tyreTemp(pkt::RR, 81);
        t.brakeTemp(pkt::FL, 410).brakeTemp(pkt::FR, 430).brakeTemp(pkt::RL, 300).brakeTemp(pkt::RR, 310);
        rig.kit.receive(t);
        rig.kit.settle();
    }
    // Comes before the scene is looked up and its view used, since the lookup below is not checked
    // for null.
    QCOMPARE(rig.kit.scenes.currentName(), QString::fromLatin1(vehiclePage::SCENE_NAME));
    QList<plat::Text*> texts;
    // Searches the vehicle page's view alone, where the menu test searches the whole stage.
    collectTexts(rig.kit.scenes.scene(QString::fromLatin1(vehiclePage::SCENE_NAME))->view(), texts);
    QVERIFY(!texts.isEmpty());
    for (plat::Text* t : std::as_const(texts)) {
        auto* b = qobject_cast<BitmapText*>(t);
        QVERIFY2(b, qPrintable(describe(t)));
        QVERIFY2(b->missingCharacters().isEmpty(), qPrintable(describe(t) + QStringLiteral(" lacks glyphs")));
    }
    const QImage img = plat::renderStage(rig.kit.stage, QSize(960, 640));
    QVERIFY(!img.isNull());
    const QString path = plat::writeTestPng(img, QStringLiteral("winphone_vehicle_page"));
    if (!qEnvironmentVariableIsEmpty("KESTROVA_TEST_OUT"))
        QVERIFY(!path.isEmpty());
}

void TestWinPhoneStart::degreeSignIsOneLatin1CharacterTheSheetsHave()
{
    WinPhoneRig rig;
    rig.kit.run();
    const QString degree = rig.kit.shell.degreeSymbol;
    // toLatin1 replaces a character outside Latin-1, so byte 176 shows that the symbol is U+00B0
    // itself. The size check adds that it is one UTF-16 unit.
    QCOMPARE(degree.toLatin1(), QByteArray(1, char(176)));
    QCOMPARE(degree.size(), 1);
    // A temperature as the car-status controls write it, in the sheets the start-up uses.
    plat::Group layer;
    // Repeated at three sizes, because having the glyph at one size does not show that it is there
    // at another.
    for (double size : {14.0, 24.0, 40.0}) {
        TextOptions o;
        o.parent = &layer;
        o.text = QStringLiteral("85") + degree;
        o.fontSize = size;
        auto* t = qobject_cast<BitmapText*>(newText(rig.kit.shell, o));
        QVERIFY(t);
        QVERIFY(t->charSet());
        QVERIFY(t->charSet()->hasGlyph(176));
        // Covers the digits of "85" as well as the degree sign.
        QVERIFY(t->missingCharacters().isEmpty());
    }
}

// The counterpart of the tests above: the same menu on another platform, with a factory that only
// records whether start-up asked for it.
void TestWinPhoneStart::otherPlatformsKeepSystemTexts()
{
    ShellTestKit kit(QStringLiteral("Android"));
    registerWidgetPainters(kit.assets);
    registerMenuPainters(kit.assets);
    registerDashboardPainters(kit.assets);
    Shell& shell = kit.shell;
    kit.scenes.registerScene(QString::fromLatin1(mainmenuPage::NAME),
                             [&shell] { return std::make_unique<mainmenuPage>(shell); });
    bool asked = false;
    kit.options.bitmapTextFactory = [&asked] {
        asked = true;
        return std::function<plat::Text*(const TextOptions&)>();
    };
    kit.run();
    kit.settle();
    QVERIFY(!asked);
    QVERIFY(!kit.shell.USE_BITMAP_FONTS);
    // C2 B0 is U+00B0 in UTF-8, so the symbol is the same character as on "WinPhone"; only the way
    // texts are drawn differs.
    QCOMPARE(kit.shell.degreeSymbol.toUtf8(), QByteArray("\xC2\xB0"));
    QList<plat::Text*> texts;
    collectTexts(kit.stage.root(), texts);
    // Without this the loop below would pass with no text on the stage.
    QVERIFY(!texts.isEmpty());
    for (plat::Text* t : std::as_const(texts))
        QVERIFY2(!qobject_cast<BitmapText*>(t), qPrintable(describe(t)));
}

QTEST_MAIN(TestWinPhoneStart)
#include "test_winPhoneStart.moc"
