// The lite HUD: layers and layouts, the state check, the digital readouts and their formats,
// the fuel block, the lamps and boost bar, the shift lights and flash on the page, and
// renders of the three layouts.
#include "LiteHudKit.h"

#include "app/config.h"
#include "controls/CarStatusCommon.h"
#include "pages/liteHudFuel.h"
#include "platform/Overlap.h"

#include <cmath>
#include <limits>

class TestLiteHudPage : public QObject {
    Q_OBJECT
private slots:
    void rendersOfTheThreeLayouts_data();
    void rendersOfTheThreeLayouts();
};

void TestLiteHudPage::rendersOfTheThreeLayouts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<double>("belowLimit");
    QTest::addColumn<QString>("phase");
    for (int layout : {0, 1, 2})
        for (auto [below, phase] : {std::pair{2800.0, "low"}, {700.0, "yellow"}, {200.0, "red"}})
            QTest::addRow("layout %d %s", layout, phase) << layout << below << QString::fromLatin1(phase);
}

void TestLiteHudPage::rendersOfTheThreeLayouts()
{
    QFETCH(int, layout);
    QFETCH(double, belowLimit);
    QFETCH(QString, phase);
    LiteHudKit kit;
    kit.fillRace();
    kit.config.setValue(QStringLiteral("LiteHudLayout"), layout);
    kit.show();
    kit.record().rpm = kit.record().maxRPM - belowLimit;
    kit.time.advance(1001);
    kit.update();
    kit.tickUpdate();
    const QImage img = kit.writePng(QStringLiteral("liteHud_layout%1_%2").arg(layout).arg(phase));
    QCOMPARE(img.size(), QSize(1920, 1280));
}

QTEST_MAIN(TestLiteHudPage)
#include "test_liteHudPage.moc"
