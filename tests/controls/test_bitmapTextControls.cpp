// Every control, built on a shell whose text factory is the bitmap one (as start-up sets it on
// "WinPhone"), makes all its texts through that factory: bitmap texts with every glyph they
// show, the degree sign included, placed where the system texts would be.
#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/BitmapFont.h"
#include "controls/CarStatusPainters.h"
#include "controls/DialPainters.h"
#include "controls/Font.h"
#include "controls/UIControl_Bar.h"
#include "controls/UIControl_Brakes.h"
#include "controls/UIControl_Button.h"
#include "controls/UIControl_DRSKers.h"
#include "controls/UIControl_DropdownList.h"
#include "controls/UIControl_Gauge.h"
#include "controls/UIControl_LapTimeScroller.h"
#include "controls/UIControl_Notification.h"
#include "controls/UIControl_PopupMenu.h"
#include "controls/UIControl_Slider.h"
#include "controls/UIControl_Speedo.h"
#include "controls/UIControl_StatsTable.h"
#include "controls/UIControl_Tacho.h"
#include "controls/UIControl_TireAndBrake.h"
#include "controls/UIControl_Tires.h"
#include "controls/WidgetPainters.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Listeners.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "platform/core/Fakes.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "telemetry/TelemetryRecord.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A whole shell built from fakes and a temporary folder. The shell stores the addresses of its
// sibling members, so a Rig has to stay where it was built and outlive the controls made on it.
// Member order matters: config needs the folder, font needs the assets, and the stage needs the
// clock.
struct Rig {
    QTemporaryDir dir;
    plat::ManualTime time;
    plat::Assets assets;
    ConfigManager config{plat::Paths(dir.path())};
    plat::Events events;
    plat::FakeTextFields fields;
    std::unique_ptr<Font> font = std::make_unique<Font>(assets);
    Shell shell;
    TelemetryRecord record;
    // Declared last: the controls on it go before what they use.
    plat::Stage stage{time};
    // Takes the stage's scene, so it has to be declared after the stage; being destroyed in
    // reverse order, it also goes before the scene it refers to.
    plat::Input input{stage.scene(), &time};
    plat::Group* layer = nullptr;

    // With false the same shell and readings get system texts, which gives the comparing tests a
    // reference to measure the bitmap texts against.
    explicit Rig(bool bitmap = true)
    {
        // The painters are registered before any control can be built on the rig, so pictures
        // drawn by them are available from the start.
        registerDialPainters(assets);
        registerCarStatusPainters(assets);
        registerWidgetPainters(assets);
        shell.platform = bitmap ? QStringLiteral("WinPhone") : QStringLiteral("Android");
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.CONFIGMGR = &config;
        shell.events = &events;
        shell.stage = &stage;
        shell.input = &input;
        shell.textFields = &fields;
        // One name for the four font fields keeps the choice of font from differing between
        // controls, leaving the text factory as the thing under test.
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
        shell.degreeSymbol = QString(QChar(176));
        shell.USE_BITMAP_FONTS = bitmap;
        // The factory is installed in the constructor because controls make their texts while
        // being built; setting it afterwards would leave those texts as they are.
        if (bitmap)
            shell.textFactory = font->factory();
        // Controls are placed relative to this layer, so a control at (0, 0) sits around the
        // middle of the stage and not in its corner.
        layer = new plat::Group(stage.root());
        layer->setPos(stage.centre());
        // Runs first so that the readings assigned below are the ones that stand.
        initTelemetry(record);
        record.rpm = 7300;
        record.maxRPM = 9000;
        record.speed = 59;
        record.gear = 5;
        record.oilTemp = 104;
        record.oilKPA = 420;
        record.waterTemp = 88;
        record.waterKPA = 150;
        record.flTemp = 85, record.frTemp = 92, record.rlTemp = 78, record.rrTemp = 101;
        record.flKPA = record.frKPA = 180, record.rlKPA = record.rrKPA = 175;
        record.flWear = 12, record.frWear = 20, record.rlWear = 5, record.rrWear = 8;
        record.flBrakeTemp = 420, record.frBrakeTemp = 455, record.rlBrakeTemp = 310, record.rrBrakeTemp = 330;
        record.boostAmount = 45;
        record.lap = 4;
        record.curTime = 31.25;
        record.lastLap = 92.517;
        record.raceState = 2;
    }
};

using Build = std::function<QGraphicsItem*(Rig&)>;
using Pick = std::function<plat::Text*(Rig&)>;

// Hides everything under root but the path to keep and keep itself.
void showOnly(QGraphicsItem* root, QGraphicsItem* keep)
{
    // Collects keep and its ancestors. These must remain visible, because hiding an item in a Qt
    // scene hides its children too.
    QSet<QGraphicsItem*> path;
    for (QGraphicsItem* i = keep; i; i = i->parentItem())
        path.insert(i);
    // A std::function, since a plain lambda cannot call itself by name. A child off the path is
    // hidden and not entered, as that takes its whole subtree along. The walk stops at keep, so
    // keep's own children are left as they were.
    std::function<void(QGraphicsItem*)> walk = [&](QGraphicsItem* item) {
        for (QGraphicsItem* child : item->childItems()) {
            if (!path.contains(child))
                child->setVisible(false);
            else if (child != keep)
                walk(child);
        }
    };
    walk(root);
}

// The pixels that are not the dark background.
QRect inkBox(const QImage& img)
{
    // Starts as a null rectangle, and uniting that with the first lit pixel gives just the pixel.
    // If nothing is lit it stays empty, which the caller tests for.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            // The brightest channel decides, so a purely red or blue text counts as ink although
            // its average is low. The limit of 80 leaves out the dark background and the faintest
            // smoothed edges.
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) > 80)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Walks the item and its descendants depth first, hidden ones included, so a text that is not
// showing yet is collected as well. It uses dynamic_cast because a QGraphicsItem is not a QObject
// and qobject_cast cannot start from one.
void collectTexts(QGraphicsItem* item, QList<plat::Text*>& out)
{
    if (auto* t = dynamic_cast<plat::Text*>(item))
        out << t;
    for (QGraphicsItem* child : item->childItems())
        collectTexts(child, out);
}

// The canvas of a round dial draws its own private scene: its numerals are found there.
void collectDialTexts(QGraphicsItem* item, QList<plat::Text*>& out)
{
    collectTexts(item, out);
    // numbers() is called once for each end of the range, so this relies on both calls returning
    // the same container. Only the item passed in is tested for being a dial, not its children.
    if (auto* tacho = dynamic_cast<UIControl_Tacho*>(item))
        out << QList<plat::Text*>(tacho->dial().numbers().begin(), tacho->dial().numbers().end());
    if (auto* speedo = dynamic_cast<UIControl_Speedo*>(item))
        out << QList<plat::Text*>(speedo->dial().numbers().begin(), speedo->dial().numbers().end());
}

// The class name shows at once whether a text came from the bitmap factory. The text is cut to 40
// characters to keep a failure message to a readable length.
QString describe(const plat::Text* t)
{
    return QStringLiteral("\"%1\" (%2)").arg(t->text().left(40), QString::fromLatin1(t->metaObject()->className()));
}

} // namespace

// The first test checks which class the texts have and whether their glyphs exist, the other two
// check measured width and position. Those two build each control twice, with system and with
// bitmap texts.
class TestBitmapTextControls : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsBitmap_data();
    void everyTextIsBitmap();
    void squeezedPressureFitsUnderTheWheel();
    void placedWhereSystemTextsAre_data();
    void placedWhereSystemTextsAre();
};

// Each row holds a function and not a finished control, because the rig it is built on exists only
// inside the test. The lambdas are wrapped in Build because Qt Test checks that a value has
// exactly its column's type.
void TestBitmapTextControls::everyTextIsBitmap_data()
{
    QTest::addColumn<Build>("build");
    QTest::addColumn<int>("degreeTexts"); // texts that end in the degree sign
    QTest::addColumn<double>("pngScale");
    QTest::newRow("Tacho") << Build([](Rig& r) {
        auto* c = new UIControl_Tacho(r.shell, r.layer, 0, 0);
        c->update(r.record, true, false);
        return c;
    }) << 0 << 0.75;
    QTest::newRow("Speedo") << Build([](Rig& r) {
        auto* c = new UIControl_Speedo(r.shell, r.layer, 0, 0);
        c->update(r.record);
        return c;
    }) << 0 << 0.75;
    QTest::newRow("Gauge") << Build([](Rig& r) {
        auto* c = new UIControl_Gauge(r.shell, QStringLiteral("oil"), r.layer, 0, 0);
        c->update(r.record);
        return c;
    }) << 0 << 2.0;
    QTest::newRow("Tires") << Build([](Rig& r) {
        auto* c = new UIControl_Tires(r.shell, r.layer);
        c->setGap(90, 110);
        // Against the rig's temperatures this puts rear right, at 101, above the range and leaves
        // the other three inside it, so more than one colour is drawn.
        c->setTireTempRange(70, 100);
        c->update(r.record);
        return c;
    }) << 4 << 2.0;
    QTest::newRow("Brakes") << Build([](Rig& r) {
        auto* c = new UIControl_Brakes(r.shell, r.layer);
        c->setGap(90, 110);
        c->update(r.record);
        return c;
    }) << 4 << 2.0;
    QTest::newRow("TireAndBrake") << Build([](Rig& r) {
        auto* c = new UIControl_TireAndBrake(r.shell, r.layer, QStringLiteral("FL"));
        c->update(r.record, true);
        return c;
    }) << 2 << 2.0;
    QTest::newRow("LapTimeScroller") << Build([](Rig& r) {
        auto* c = new UIControl_LapTimeScroller(r.shell, r.layer, 0, 0, 300, 140);
        // Feeds four laps with different times, from 90.731 for lap 1 to 92.924 for lap 4, so that
        // the scroller has more than one line of text to make.
        for (double lap : {1.0, 2.0, 3.0, 4.0}) {
            r.record.lap = lap;
            r.record.lastLap = 90 + lap * 0.731;
            c->update(r.record);
            // The rig's clock moves only when told to. Advancing it between laps lets timed
            // movement run before the next lap arrives.
            r.time.advance(200);
        }
        return c;
    }) << 0 << 2.0;
    QTest::newRow("Bar") << Build([](Rig& r) {
        auto* c = new UIControl_Bar(r.shell, r.layer, 0, 0, 24, 80);
        c->update(30);
        return c;
    }) << 0 << 2.0;
    QTest::newRow("DRSKers") << Build([](Rig& r) {
        auto* c = new UIControl_DRSKers(r.shell, r.layer, 0, 0, 120, 32);
        c->update(r.record);
        return c;
    }) << 0 << 2.0;
    QTest::newRow("Button") << Build([](Rig& r) {
        return new UIControl_Button(r.shell, r.layer, 0, 0, 240, 64, QStringLiteral("Direct Mode"),
                                    [](UIControl_Button*) {});
    }) << 0 << 2.0;
    QTest::newRow("Slider") << Build([](Rig& r) {
        auto* c = new UIControl_Slider(r.shell, r.layer, 300, 40, 0, 100, 1, QStringLiteral("%"));
        c->setValue(42);
        return c;
    }) << 0 << 2.0;
    QTest::newRow("DropdownList") << Build([](Rig& r) {
        // Takes any arguments and ignores them, so the row does not depend on the callback's
        // signature.
        auto* c = new UIControl_DropdownList(r.shell, r.layer, 0, 0, 260, 48, [](auto&&...) {});
        c->add(QStringLiteral("Kilometres"), 1);
        c->add(QStringLiteral("Miles"), 2);
        c->selectFromIndex(1, false);
        return c;
    }) << 0 << 1.0;
    QTest::newRow("PopupMenu") << Build([](Rig& r) {
        auto* c = new UIControl_PopupMenu(r.shell, r.layer, 48, 220, [](auto&&...) {});
        c->add(QStringLiteral("Options"), 1);
        c->add(QStringLiteral("IP Address Filter"), 2);
        c->showPopup(0, 0);
        return c;
    }) << 0 << 1.0;
    QTest::newRow("Notification") << Build([](Rig& r) {
        auto* c = new UIControl_Notification(r.shell, r.layer);
        c->show(QStringLiteral("notify_Test"), QStringLiteral("Did you know?"),
                QStringLiteral("Tap the cog on any page to set units, pages and fonts."));
        return c;
    }) << 0 << 1.0;
    QTest::newRow("StatsTable") << Build([](Rig& r) {
        auto* c = new UIControl_StatsTable(r.shell, r.layer, QStringLiteral("Tyres"), 0, 0);
        c->addColumn(QStringLiteral("Corner"), 100, QStringLiteral("left"));
        c->addColumn(QStringLiteral("Temp"), 80, QStringLiteral("right"));
        // The two temperature cells end in the degree sign and the headings and names do not,
        // which gives the expected count of 2.
        c->updateRow(1, {QStringLiteral("Front left"), QStringLiteral("85") + r.shell.degreeSymbol});
        c->updateRow(2, {QStringLiteral("Front right"), QStringLiteral("92") + r.shell.degreeSymbol});
        return c;
    }) << 2 << 2.0;
}

void TestBitmapTextControls::everyTextIsBitmap()
{
    QFETCH(Build, build);
    QFETCH(int, degreeTexts);
    QFETCH(double, pngScale);
    Rig rig;
    QGraphicsItem* control = build(rig);
    QList<plat::Text*> texts;
    collectDialTexts(control, texts);
    // Without this a control whose texts were not found would pass, as the loop below would have
    // nothing to check.
    QVERIFY(!texts.isEmpty());
    int withDegree = 0;
    for (plat::Text* t : std::as_const(texts)) {
        // Gives null for a text that is not a BitmapText, which is how a control that bypasses the
        // shell's factory shows up. The message then names the text concerned.
        auto* b = qobject_cast<BitmapText*>(t);
        QVERIFY2(b, qPrintable(describe(t)));
        // Checked before the glyphs, so a text that found no character set is reported as that and
        // not as one with missing characters.
        QVERIFY2(b->charSet(), qPrintable(describe(t) + QStringLiteral(" has no character set")));
        QVERIFY2(b->missingCharacters().isEmpty(), qPrintable(describe(t) + QStringLiteral(" lacks glyphs")));
        if (t->text().endsWith(QChar(176)))
            ++withDegree;
    }
    // Proves that the texts with a degree sign really were there. If a control dropped the sign,
    // the glyph check would still pass, and only this count would fail. A text with a letter after
    // the sign is not counted.
    QCOMPARE(withDegree, degreeTexts);
    const QImage img = plat::renderItem(control, pngScale, QColor(16, 16, 18));
    QVERIFY(!img.isNull());
    // The row name becomes part of the file name, winphone_Tacho for the first row, so rows do not
    // overwrite each other's pictures.
    const QString name = QStringLiteral("winphone_") + QString::fromLatin1(QTest::currentDataTag());
    const QString path = plat::writeTestPng(img, name);
    // A missing file counts as a failure only when an output folder was asked for through the
    // environment; otherwise rendering without error is enough.
    if (!qEnvironmentVariableIsEmpty("KESTROVA_TEST_OUT"))
        QVERIFY2(!path.isEmpty(), qPrintable(name));
}

// The pressure text is squeezed by what the widest pressure measures: a bitmap text measures
// its own glyphs.
void TestBitmapTextControls::squeezedPressureFitsUnderTheWheel()
{
    constexpr double kRoomUnderTheWheel = 100;
    for (bool bitmap : {false, true}) {
        // A new rig for each pass, because the kind of text is fixed when the rig and its controls
        // are built.
        Rig rig(bitmap);
        auto* tires = new UIControl_Tires(rig.shell, rig.layer);
        tires->setOptions(false, true, false);
        // 999 kPa reads 9.99 Bar, the text the squeeze is worked out for, so the width is tested
        // at its limit. Only front left is set, as only that corner is read.
        rig.record.flKPA = 999;
        tires->update(rig.record);
        plat::Text* p = tires->corner(carstatus::Corner::FL).pressure;
        QCOMPARE(bool(qobject_cast<BitmapText*>(p)), bitmap);
        QCOMPARE(p->text(), QStringLiteral("9.99 Bar"));
        // A text that measured nothing would pass the width check below whatever its scale.
        QVERIFY(p->textWidth() > 0);
        // textWidth() is the width before scaling, so the scale has to be multiplied in: 125 wide
        // at 0.8 just fits in 100. The extra 0.5 allows for rounding in the measured glyphs.
        QVERIFY2(p->textWidth() * p->xScale() <= kRoomUnderTheWheel + 0.5,
                 qPrintable(QStringLiteral("%1 x %2").arg(p->textWidth()).arg(p->xScale())));
    }
}

// A row builds a control and returns the one text to compare. The rows cover right-aligned and
// centred texts, because each alignment depends on the measured width in its own way.
void TestBitmapTextControls::placedWhereSystemTextsAre_data()
{
    QTest::addColumn<Pick>("pick");
    QTest::addColumn<bool>("rightEnd"); // compare the right ends, else the centres
    QTest::newRow("lap time, right-aligned in a box") << Pick([](Rig& r) -> plat::Text* {
        auto* c = new UIControl_LapTimeScroller(r.shell, r.layer, 0, 0, 300, 140);
        c->update(r.record);
        c->curLapStr()->setVisible(false);
        return c->curTimeStr();
    }) << true;
    QTest::newRow("brake temperature, centred in a box") << Pick([](Rig& r) -> plat::Text* {
        auto* c = new UIControl_Brakes(r.shell, r.layer);
        c->update(r.record);
        return c->corner(carstatus::Corner::FL).temperature;
    }) << false;
    QTest::newRow("tyre temperature, centred") << Pick([](Rig& r) -> plat::Text* {
        auto* c = new UIControl_Tires(r.shell, r.layer);
        c->update(r.record);
        return c->corner(carstatus::Corner::RR).temperature;
    }) << false;
    QTest::newRow("gauge unit, the degree sign") << Pick([](Rig& r) -> plat::Text* {
        auto* c = new UIControl_Gauge(r.shell, QStringLiteral("oil"), r.layer, 0, 0);
        c->update(r.record);
        return c->unitText();
    }) << false;
    QTest::newRow("gauge value") << Pick([](Rig& r) -> plat::Text* {
        auto* c = new UIControl_Gauge(r.shell, QStringLiteral("water"), r.layer, 0, 0);
        c->update(r.record);
        return c->valueDigits();
    }) << false;
}

// Renders only the picked text and compares where its ink lies, bitmap against system text.
void TestBitmapTextControls::placedWhereSystemTextsAre()
{
    QFETCH(Pick, pick);
    QFETCH(bool, rightEnd);
    // Indexed by the loop's bool: 0 holds the system text's box, 1 the bitmap text's. Plain
    // rectangles are kept because each rig, with its texts, is gone by the end of its pass.
    QRect ink[2];
    for (bool bitmap : {false, true}) {
        Rig rig(bitmap);
        plat::Text* t = pick(rig);
        QCOMPARE(bool(qobject_cast<BitmapText*>(t)), bitmap);
        // Hides the other items under the layer, so the ink found belongs to the picked text and
        // not to a dial or wheel around it.
        showOnly(rig.layer, t);
        // Both passes render at the same size, so the two boxes share one coordinate system and
        // can be compared pixel by pixel.
        ink[bitmap] = inkBox(plat::renderStage(rig.stage, QSize(960, 640)));
        // An empty box still has coordinates, and two of them would agree. Text that was not drawn
        // has to fail here.
        QVERIFY2(!ink[bitmap].isEmpty(), bitmap ? "bitmap text drew nothing" : "system text drew nothing");
    }
    const QString both = QStringLiteral("system %1,%2 %3x%4; bitmap %5,%6 %7x%8")
                             .arg(ink[0].x()).arg(ink[0].y()).arg(ink[0].width()).arg(ink[0].height())
                             .arg(ink[1].x()).arg(ink[1].y()).arg(ink[1].width()).arg(ink[1].height());
    // Glyph widths differ between the faces, so a right-aligned text is compared at its right end.
    // Two texts both ending at x = 500, 60 and 72 pixels wide, have centres at 470 and 464: 6
    // apart and over the limit, though both are placed correctly.
    constexpr int kTolerance = 4; // the faces differ a little
    if (rightEnd)
        QVERIFY2(std::abs(ink[1].right() - ink[0].right()) <= kTolerance, qPrintable(both));
    else
        QVERIFY2(std::abs(ink[1].center().x() - ink[0].center().x()) <= kTolerance, qPrintable(both));
    // The vertical centre is compared for every row, whichever horizontal rule applied, so a wrong
    // baseline is caught too.
    QVERIFY2(std::abs(ink[1].center().y() - ink[0].center().y()) <= kTolerance, qPrintable(both));
}

// Supplies main(); the include below brings in the meta-object code for the class declared in this
// .cpp file.
QTEST_MAIN(TestBitmapTextControls)
#include "test_bitmapTextControls.moc"
