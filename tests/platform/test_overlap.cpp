// The overlap check: ink boxes of the visible texts in stage units, and the pairs, stage
// exits and border crossings it reports.
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Overlap.h"

#include <QGraphicsScene>
#include <QtTest>
#include <algorithm>

class TestOverlap : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void inkBoxIsWhereTheGlyphsAre();
    void inkRowsFollowTheGlyphsOutline();
    void reportsWhatCollides_data();
    void reportsWhatCollides();
    void unseenTextsAreNotListed_data();
    void unseenTextsAreNotListed();
    void canvasTextsCountWhereTheCanvasShowsThem();
    void turnedTextsAreSpacedAlongTheirLines();
    void bordersAndKeepOutAreas_data();
    void bordersAndKeepOutAreas();

private:
    plat::Text* text(const QString& s, qreal x, qreal y, qreal size = 30)
    {
        auto* t = new plat::Text(*assets, s, QStringLiteral("fonts/dash2.ttf"), size, root);
        t->setPosition(x, y);
        return t;
    }
    std::unique_ptr<plat::Assets> assets;
    std::unique_ptr<QGraphicsScene> scene;
    plat::Group* root = nullptr;
};

void TestOverlap::init()
{
    assets = std::make_unique<plat::Assets>();
    scene = std::make_unique<QGraphicsScene>();
    root = new plat::Group();
    scene->addItem(root);
}

void TestOverlap::cleanup()
{
    scene.reset();
    root = nullptr;
}

void TestOverlap::inkBoxIsWhereTheGlyphsAre()
{
    // A right-aligned text in a wide box: the ink sits at the box's right end, and the
    // empty left part of the box is free for other texts.
    auto* wide = text(QStringLiteral("88"), 300, 100);
    wide->setWidth(300);
    wide->setAlign(plat::Align::Right);
    auto* scaled = text(QStringLiteral("88"), 300, 300);
    scaled->setScale(2);
    const QList<plat::TextBox> texts = plat::visibleTexts(root);
    QCOMPARE(texts.size(), 2);
    const QRectF ink = texts[0].box;
    QVERIFY2(ink.right() <= 450.5 && ink.right() > 440, qPrintable(QString::number(ink.right())));
    QVERIFY(ink.width() > 20 && ink.width() < 60);
    QVERIFY(ink.top() > 100 - wide->height() / 2 - 1 && ink.bottom() < 100 + wide->height() / 2 + 1);
    // Twice the size: twice the ink, about the same centre.
    const QRectF big = texts[1].box;
    QVERIFY(qAbs(big.width() - 2 * ink.width()) < 2);
    QVERIFY(qAbs(big.center().x() - 300) < 3);
    QCOMPARE(plat::findText(texts, QStringLiteral("88")).item, wide);

    // A text in the box's empty left part does not collide with it.
    text(QStringLiteral("1"), 200, 100);
    QVERIFY(plat::findTextOverlaps(root).isEmpty());
}

void TestOverlap::inkRowsFollowTheGlyphsOutline()
{
    // A round glyph: its rows span the ink box, narrower at the top and bottom than across
    // the middle, and none reaches the corners of the box.
    auto* o = new plat::Text(*assets, QStringLiteral("O"), QStringLiteral("systemFontBold"), 40, root);
    const QRectF box = plat::inkRect(o);
    const QList<QRectF> rows = plat::inkRows(o);
    QVERIFY(rows.size() > 20);
    QVERIFY(qAbs(rows.front().top() - box.top()) < 0.01 && qAbs(rows.back().bottom() - box.bottom()) < 0.01);
    QRectF all;
    for (const QRectF& r : rows)
        all |= r;
    QCOMPARE(all, box);
    const QRectF middle = rows.at(rows.size() / 2);
    QVERIFY(rows.front().width() < middle.width() * 0.8 && rows.back().width() < middle.width() * 0.8);
    const QRectF corner(box.topLeft(), QSizeF(box.width() * 0.1, box.height() * 0.1));
    QVERIFY(std::none_of(rows.begin(), rows.end(), [&](const QRectF& r) { return r.intersects(corner); }));
    QVERIFY(plat::inkRows(new plat::Text(*assets, QString(), QStringLiteral("systemFontBold"), 40, root)).isEmpty());
}

void TestOverlap::reportsWhatCollides_data()
{
    QTest::addColumn<QPointF>("second");
    // >= 0: the second text this many ink heights right of the first's ink, level with it
    QTest::addColumn<qreal>("besideGap");
    // >= 0: the second text this many units under the first's ink, below its left end
    QTest::addColumn<qreal>("belowGap");
    QTest::addColumn<QString>("expected"); // empty: nothing reported

    // The first text, "1234", sits centred at (400, 300).
    QTest::newRow("far apart") << QPointF(400, 400) << -1.0 << -1.0 << "";
    QTest::newRow("across each other") << QPointF(420, 305) << -1.0 << -1.0 << "overlap";
    QTest::newRow("side by side, a word space apart") << QPointF() << 0.4 << -1.0 << "touch";
    QTest::newRow("side by side, clear") << QPointF() << 0.8 << -1.0 << "";
    QTest::newRow("stacked, one unit apart") << QPointF() << -1.0 << 1.0 << "touch";
    QTest::newRow("stacked, clear") << QPointF() << -1.0 << 3.0 << "";
    QTest::newRow("left of the stage") << QPointF(5, 100) << -1.0 << -1.0 << "leaves the stage";
    QTest::newRow("below the stage") << QPointF(400, 638) << -1.0 << -1.0 << "leaves the stage";
}

void TestOverlap::reportsWhatCollides()
{
    QFETCH(QPointF, second);
    QFETCH(qreal, besideGap);
    QFETCH(qreal, belowGap);
    QFETCH(QString, expected);
    text(QStringLiteral("1234"), 400, 300);
    auto* b = text(QStringLiteral("56"), second.x(), second.y());
    const QRectF first = plat::visibleTexts(root)[0].box;
    const QRectF own = plat::visibleTexts(b)[0].box;
    if (besideGap >= 0)
        b->setPos(b->x() + first.right() + besideGap * own.height() - own.left(), 300);
    if (belowGap >= 0)
        b->setPos(b->x() + first.left() - own.left(), b->y() + first.bottom() + belowGap - own.top());
    const QStringList problems = plat::findTextOverlaps(root);
    if (expected.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    } else {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(expected), qPrintable(problems[0]));
        QVERIFY(problems[0].contains(QStringLiteral("\"56\"")));
    }
}

void TestOverlap::unseenTextsAreNotListed_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("parent hidden") << "parent hidden";
    QTest::newRow("faded out") << "faded out";
    QTest::newRow("parent faded out") << "parent faded out";
    QTest::newRow("transparent fill") << "transparent fill";
    QTest::newRow("empty string") << "empty string";
    QTest::newRow("spaces only") << "spaces only";
    QTest::newRow("masked away") << "masked away";
}

void TestOverlap::unseenTextsAreNotListed()
{
    QFETCH(QString, how);
    text(QStringLiteral("1234"), 400, 300);
    auto* holder = new plat::Group(root);
    auto* t = new plat::Text(*assets, QStringLiteral("5678"), QStringLiteral("fonts/dash2.ttf"), 30, holder);
    t->setPosition(405, 300);
    QCOMPARE(plat::findTextOverlaps(root).size(), 1); // seen, it collides

    if (how == "hidden")
        t->setVisible(false);
    else if (how == "parent hidden")
        holder->setVisible(false);
    else if (how == "faded out")
        t->setAlpha(0);
    else if (how == "parent faded out")
        holder->setAlpha(0.01);
    else if (how == "transparent fill")
        t->setFillColor(1, 1, 1, 0);
    else if (how == "empty string")
        t->setText(QString());
    else if (how == "spaces only")
        t->setText(QStringLiteral("   "));
    else if (how == "masked away")
        holder->setMaskRect(QRectF(0, 0, 50, 50));
    QCOMPARE(plat::visibleTexts(root).size(), 1);
    QVERIFY(plat::findTextOverlaps(root).isEmpty());
}

void TestOverlap::canvasTextsCountWhereTheCanvasShowsThem()
{
    auto* canvas = new plat::Canvas(200, 200, root);
    canvas->setPosition(600, 300);
    auto* inside = new plat::Text(*assets, QStringLiteral("42"), QStringLiteral("fonts/dash2.ttf"), 30,
                                  canvas->content());
    inside->setPosition(-50, 0);
    // Half of this one is past the canvas's right edge, which cuts it off.
    auto* cut = new plat::Text(*assets, QStringLiteral("8888"), QStringLiteral("fonts/dash2.ttf"), 30,
                               canvas->content());
    cut->setPosition(100, 50);
    const QList<plat::TextBox> texts = plat::visibleTexts(root);
    QCOMPARE(texts.size(), 2);
    QVERIFY(qAbs(texts[0].box.center().x() - 550) < 3);
    QVERIFY(qAbs(texts[0].box.center().y() - 300) < 5);
    QVERIFY(qAbs(texts[1].box.right() - 700) < 0.01);

    // A stage text over the canvas's one collides with it.
    text(QStringLiteral("7"), 552, 300);
    const QStringList problems = plat::findTextOverlaps(root);
    QCOMPARE(problems.size(), 1);
    QVERIFY(problems[0].contains(QStringLiteral("\"42\"")));
}

// Turned a quarter, "side by side" runs down the stage: a word space apart along the stage's
// y reads as one, the same gap along x is two stacked lines.
void TestOverlap::turnedTextsAreSpacedAlongTheirLines()
{
    auto* a = text(QStringLiteral("1234"), 400, 300);
    auto* b = text(QStringLiteral("56"), 400, 300);
    a->setRotation(90);
    b->setRotation(90);
    const QRectF first = plat::visibleTexts(a)[0].box;
    QVERIFY(first.height() > first.width());
    const QRectF own = plat::visibleTexts(b)[0].box;
    b->setY(b->y() + first.bottom() + 0.4 * own.width() - own.top());
    QCOMPARE(plat::findTextOverlaps(root).size(), 1);

    b->setPos(400 + first.right() + 3 - own.left(), 300);
    QVERIFY(plat::findTextOverlaps(root).isEmpty());
}

void TestOverlap::bordersAndKeepOutAreas_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QString>("expected");
    // The border is the rect (100, 100)-(300, 200), the keep-out area (500, 100)-(600, 200).
    QTest::newRow("inside the border") << QPointF(200, 150) << "";
    QTest::newRow("across the border's right edge") << QPointF(300, 150) << "crosses the border";
    QTest::newRow("across the border's top edge") << QPointF(200, 100) << "crosses the border";
    QTest::newRow("outside the border") << QPointF(400, 150) << "";
    QTest::newRow("in the keep-out area") << QPointF(550, 150) << "enters";
    QTest::newRow("next to the keep-out area") << QPointF(550, 260) << "";
}

void TestOverlap::bordersAndKeepOutAreas()
{
    QFETCH(QPointF, at);
    QFETCH(QString, expected);
    text(QStringLiteral("100"), at.x(), at.y());
    plat::OverlapOptions o;
    o.borders = {QRectF(100, 100, 200, 100)};
    o.keepOut = {QRectF(500, 100, 100, 100)};
    const QStringList problems = plat::findTextOverlaps(root, o);
    if (expected.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    } else {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems[0].contains(expected), qPrintable(problems[0]));
    }
}

QTEST_MAIN(TestOverlap)
#include "test_overlap.moc"
