// The oil and water dials: pressure to needle, temperature digits and unit, face and
// markings colours, the kinds, and how they look.
#include "DialTestKit.h"
#include "controls/UIControl_Gauge.h"
#include "platform/Overlap.h"

#include <QtTest>

// The tests share one pattern: fill the kit's record, pass it to update() for needle and digits,
// or change the config and call updateOptions() for unit and colours, then read the parts of the
// dial.
class TestGauge : public QObject {
    Q_OBJECT
private slots:
    void pressureTurnsNeedle_data();
    void pressureTurnsNeedle();
    void temperatureDigits();
    void missingRecordChangesNothing();
    void unitFollowsDegF();
    void faceAndMarkings_data();
    void faceAndMarkings();
    void kinds();
    void rendered();
    void unitKeepsClearOfTheDigits_data();
    void unitKeepsClearOfTheDigits();
};

// The scale is linear at 0.45 degrees per kPa, measured from straight down: 200 * 0.45 = 90 and
// 150 * 0.45 = 67.5.
void TestGauge::pressureTurnsNeedle_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("kpa");
    QTest::addColumn<double>("rotation");

    QTest::newRow("oil 0") << "oil" << 0.0 << 0.0;
    QTest::newRow("oil 200") << "oil" << 200.0 << 90.0;
    QTest::newRow("oil 400 straight up") << "oil" << 400.0 << 180.0;
    QTest::newRow("oil 600 end of scale") << "oil" << 600.0 << 270.0;
    // Beyond the scale's end at 600 the needle keeps turning; 800 * 0.45 = 360 is not cut back to
    // 270.
    QTest::newRow("oil 800 unlimited") << "oil" << 800.0 << 360.0;
    QTest::newRow("water 0") << "water" << 0.0 << 0.0;
    QTest::newRow("water 150") << "water" << 150.0 << 67.5;
    QTest::newRow("water 600") << "water" << 600.0 << 270.0;
}

void TestGauge::pressureTurnsNeedle()
{
    QFETCH(QString, kind);
    QFETCH(double, kpa);
    QFETCH(double, rotation);

    DialTestKit kit;
    auto* gauge = new UIControl_Gauge(kit.shell, kind, kit.layer, 0, 0);
    // Before the first update the needle rests at zero.
    QCOMPARE(gauge->needle()->rotation(), 0.0);
    QCOMPARE(gauge->needle()->xScale(), 0.4);
    // Each kind reads its own fluid only.
    kit.record.oilKPA = kind == QLatin1String("oil") ? kpa : 999;
    // The other fluid is set to 999, which would turn the needle to about 450 degrees, so a dial
    // reading the wrong field cannot pass.
    kit.record.waterKPA = kind == QLatin1String("water") ? kpa : 999;
    gauge->update(kit.record);
    // The angle is the result of floating-point arithmetic, so it is compared within a tiny
    // tolerance instead of exactly.
    QVERIFY(std::abs(gauge->needle()->rotation() - rotation) < 1e-9);
}

void TestGauge::temperatureDigits()
{
    DialTestKit kit;
    auto* oil = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 0, 0);
    auto* water = new UIControl_Gauge(kit.shell, QStringLiteral("water"), kit.layer, 0, 0);
    // Until a record arrives the digits show two dashes, so an untouched dial is not mistaken for
    // a reading of zero.
    QCOMPARE(oil->valueDigits()->text(), QStringLiteral("--"));
    QCOMPARE(oil->valueDigits()->fontName(), QStringLiteral("fonts/dash2.ttf"));
    QCOMPARE(oil->valueDigits()->fillColor(), rgbaOf(0.96, 0.18, 0.16));
    kit.record.oilTemp = 104;
    // Both temperatures are set before either dial is updated, with different values, so mixing up
    // the two fields would show.
    kit.record.waterTemp = 88;
    oil->update(kit.record);
    water->update(kit.record);
    QCOMPARE(oil->valueDigits()->text(), QStringLiteral("104"));
    QCOMPARE(water->valueDigits()->text(), QStringLiteral("88"));
}

void TestGauge::missingRecordChangesNothing()
{
    DialTestKit kit;
    auto* gauge = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 0, 0);
    kit.record.oilKPA = 300;
    kit.record.oilTemp = 95;
    gauge->update(kit.record);
    // A null record stands for no data. The dial must hold its last reading: the needle stays at
    // 300 * 0.45 = 135 and the digits at 95, with no return to dashes.
    gauge->update(nullptr);
    QCOMPARE(gauge->needle()->rotation(), 135.0);
    QCOMPARE(gauge->valueDigits()->text(), QStringLiteral("95"));
}

void TestGauge::unitFollowsDegF()
{
    DialTestKit kit;
    auto* gauge = new UIControl_Gauge(kit.shell, QStringLiteral("water"), kit.layer, 0, 0);
    QCOMPARE(gauge->unitText()->text(), QStringLiteral("\u00B0C"));
    QCOMPARE(gauge->unitText()->fontName(), QStringLiteral("systemFontBold"));
    kit.config.setToggle(QStringLiteral("useDegF"), true);
    // Changing the toggle alone does nothing visible. The dial reads its options in
    // updateOptions(), so whoever changes a setting has to call that afterwards.
    QCOMPARE(gauge->unitText()->text(), QStringLiteral("\u00B0C"));
    gauge->updateOptions();
    QCOMPARE(gauge->unitText()->text(), QStringLiteral("\u00B0F"));
    // The digits show the temperature as delivered.
    kit.record.waterTemp = 190;
    // The unit is just a label here: 190 is shown as 190 under °F with no conversion, so the
    // record must already hold the value in the chosen unit.
    gauge->update(kit.record);
    QCOMPARE(gauge->valueDigits()->text(), QStringLiteral("190"));

    // Made with the toggle on, it starts in °F.
    auto* other = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 0, 0);
    QCOMPARE(other->unitText()->text(), QStringLiteral("\u00B0F"));
}

void TestGauge::faceAndMarkings_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QColor>("face");
    QTest::addColumn<QColor>("markings");

    // Hidden markings are white with zero alpha; the image stays in place and is merely
    // transparent.
    const QColor hidden = rgbaOf(1, 1, 1, 0), lightGrey = rgbaOf(0.7, 0.7, 0.72);
    QTest::newRow("absent: white, markings hidden") << QJsonValue() << rgbaOf(1, 1, 1) << hidden;
    // The dark face is the one row that needs visible markings; on the white and yellow faces they
    // stay hidden.
    QTest::newRow("black: light markings") << QJsonValue(QJsonArray{0.1, 0.1, 0.1, 1}) << rgbaOf(0.1, 0.1, 0.1)
                                           << lightGrey;
    QTest::newRow("yellow: markings hidden") << QJsonValue(QJsonArray{1, 0.78, 0, 1}) << rgbaOf(1, 0.78, 0)
                                             << hidden;
    // Two numbers do not make a colour, so the dial falls back to white just as it does when
    // nothing is stored.
    QTest::newRow("not a colour: white") << QJsonValue(QJsonArray{1, 0.78}) << rgbaOf(1, 1, 1) << hidden;
}

void TestGauge::faceAndMarkings()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QColor, face);
    QFETCH(QColor, markings);

    DialTestKit kit;
    // Stored before the dial is made, so that the constructor has to pick it up without a separate
    // updateOptions().
    kit.config.setValue(QStringLiteral("AnalogGaugeColor"), stored);
    // Construction ends with updateOptions: right from the start.
    auto* gauge = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 0, 0);
    QCOMPARE(gauge->face()->fillColor(), face);
    QCOMPARE(gauge->markings()->fillColor(), markings);

    kit.setFace(0, 0.78, 1, 1);
    gauge->updateOptions();
    QCOMPARE(gauge->face()->fillColor(), rgbaOf(0, 0.78, 1));
    // After the black row this also proves that markings once shown are hidden again when the face
    // changes.
    QCOMPARE(gauge->markings()->fillColor(), rgbaOf(1, 1, 1, 0));
}

void TestGauge::kinds()
{
    DialTestKit kit;
    auto* oil = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 0, 0);
    QCOMPARE(oil->body()->name(), QStringLiteral("oil_gauge2.png"));
    QCOMPARE(oil->face()->name(), QStringLiteral("oil_gaugeface.png"));
    QCOMPARE(oil->markings()->name(), QStringLiteral("oil_gaugemarkings.png"));
    auto* water = new UIControl_Gauge(kit.shell, QStringLiteral("water"), kit.layer, 0, 0);
    QCOMPARE(water->body()->name(), QStringLiteral("water_gauge2.png"));
    QCOMPARE(water->needle()->name(), QStringLiteral("tachoneedle.png"));
    // Each dial adds one child to the layer, with its own parts beneath it. The count is checked
    // again after the failed constructions.
    QCOMPARE(kit.layer->numChildren(), 2);

    // An unknown kind is rejected with an exception instead of giving a dial without images.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, new UIControl_Gauge(kit.shell, QStringLiteral("fuel"), kit.layer, 0, 0));
    try {
        new UIControl_Gauge(kit.shell, QStringLiteral("oil"), nullptr, 0, 0);
        // Reached if the constructor does not throw. The plain try block is used here because the
        // message is checked as well as the type.
        QFAIL("no error");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("You must specify a display group"));
    }
    // Still two: a constructor that throws must leave no half-built dial on the layer.
    QCOMPARE(kit.layer->numChildren(), 2);
}

void TestGauge::rendered()
{
    DialTestKit kit;
    auto* oil = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 128, 128);
    auto* water = new UIControl_Gauge(kit.shell, QStringLiteral("water"), kit.layer, 384, 128);
    kit.record.oilKPA = 420;
    kit.record.oilTemp = 104;
    kit.record.waterKPA = 150;
    kit.record.waterTemp = 88;
    oil->update(kit.record);
    water->update(kit.record);
    const QImage img = kit.writePng(oil, QStringLiteral("gauge_oil_white"), 128, 2);
    kit.writePng(water, QStringLiteral("gauge_water_white"), 128, 2);
    // The needle at 420 kPa points up and a little right (189 degrees turned from down).
    const double t = (90 + 189) * M_PI / 180;
    // The image is drawn at twice the size with the dial's centre at 256. At radius 120 the sample
    // is pixel (274, 137), above the centre and slightly right of it.
    const QColor needle(img.pixel(int(256 + 120 * std::cos(t)), int(256 + 120 * std::sin(t))));
    QVERIFY2(needle.red() > 150 && needle.blue() < 80, qPrintable(needle.name()));

    kit.setFace(0.1, 0.1, 0.1, 1);
    kit.config.setToggle(QStringLiteral("useDegF"), true);
    // Both settings are changed first, then one updateOptions() per dial applies face and unit
    // together. The pressures and temperatures stay from the earlier update.
    oil->updateOptions();
    water->updateOptions();
    kit.writePng(oil, QStringLiteral("gauge_oil_black_degF"), 128, 2);
    kit.writePng(water, QStringLiteral("gauge_water_black_degF"), 128, 2);
}


void TestGauge::unitKeepsClearOfTheDigits_data()
{
    QTest::addColumn<bool>("degF");
    QTest::addColumn<double>("temperature");
    QTest::addColumn<bool>("atItsPlace"); // the unit where the dial puts it
    QTest::newRow("one digit in C") << false << 5.0 << true;
    // Even two digits touched the raised unit at the corner.
    QTest::newRow("two digits in C") << false << 92.0 << false;
    QTest::newRow("three digits in F") << true << 288.0 << false;
    QTest::newRow("four digits in F") << true << 1888.0 << false;
    // The minus sign takes up room too, so a two-digit value below zero also pushes the unit
    // aside.
    QTest::newRow("below zero in F") << true << -40.0 << false;
}

// Three digits and "°F" used to overlap; the unit moves right only as far as needed.
void TestGauge::unitKeepsClearOfTheDigits()
{
    QFETCH(bool, degF);
    QFETCH(double, temperature);
    QFETCH(bool, atItsPlace);
    DialTestKit kit;
    // Set before the dial is made, so it starts with the right unit and needs no updateOptions().
    kit.config.setToggle(QStringLiteral("useDegF"), degF);
    auto* gauge = new UIControl_Gauge(kit.shell, QStringLiteral("oil"), kit.layer, 0, 0);
    kit.record.oilTemp = temperature;
    gauge->update(kit.record);
    plat::OverlapOptions o;
    // The dial is 256 units square around its own origin; text running beyond that is to be
    // reported as well.
    o.stage = QRectF(-128, -128, 256, 256);
    const QStringList problems = plat::findTextOverlaps(gauge, o);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // At its place give or take a unit (the measuring grain).
    QCOMPARE(gauge->unitText()->x() < 65, atItsPlace);
    // The unit gives way sideways; its height must stay the same for every temperature in the
    // table.
    QCOMPARE(gauge->unitText()->y(), 16.0);
    if (temperature == 288)
        kit.writePng(gauge, QStringLiteral("gauge_oil_degF_threeDigits"), 128, 2);
    // Back to one digit, back to its place.
    kit.record.oilTemp = 5;
    // The place is worked out afresh from the current digits. If shifts added up, the unit would
    // drift right with each long reading.
    gauge->update(kit.record);
    QVERIFY(gauge->unitText()->x() < 65);
}

QTEST_MAIN(TestGauge)
#include "test_UIControl_Gauge.moc"
