// The bitmap text factory: sheet choice, loading once per size, the texts it makes and the
// shell's text factory hook.
#include "TextTestKit.h"
#include "app/LogCapture.h"
#include "controls/BitmapFont.h"
#include "controls/Font.h"

#include <QTemporaryDir>
#include <cmath>

namespace {

// Yields null when the text is not a BitmapText, so it serves both as a downcast and as the test
// for which kind of text a factory made.
BitmapText* asBitmap(plat::Text* t) { return qobject_cast<BitmapText*>(t); }

// The advance box of a text in its parent's coordinates.
QRectF boxInParent(const plat::Text* t)
{
    // The anchors are fractions of the size: with anchorX 1 and width 80 the local box runs from
    // -80 to 0, and for an unscaled text placed at x 100 its right edge lands on 100.
    return t->mapRectToParent(QRectF(-t->anchorX() * t->width(), -t->anchorY() * t->height(), t->width(), t->height()));
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data fills the table
// that its namesake then goes through row by row. Tests that need a shell build their own
// TextTestKit, so each starts with a shell and a layer of its own.
class TestFont : public QObject {
    Q_OBJECT
private slots:
    void sheetForSize_data();
    void sheetForSize();
    void loadsEachSizeOnce();
    void makesTextsScaledFromTheirSheet();
    void alignmentIsTheOrigin_data();
    void alignmentIsTheOrigin();
    void textReadsWhatWasLastGiven();
    void colourIsForwardedOnlyWhenItChanges();
    void charactersMissingFromTheFont();
    void missingSheetShowsNothing();
    void shellFactoryDecidesTheKindOfText();
    void rendersBitmapTextAsOnWinPhone();
};

void TestFont::sheetForSize_data()
{
    QTest::addColumn<double>("fontSize");
    QTest::addColumn<int>("sheet");
    // The scale is the asked size divided by the sheet size: 20 on sheet 24 gives 0.833, so the
    // glyphs shrink, and 160 on sheet 128 gives 1.25, so they are stretched.
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("name");
    QTest::newRow("12") << 12.0 << 16 << 0.75 << "Arial12";
    QTest::newRow("16") << 16.0 << 16 << 1.0 << "Arial16";
    QTest::newRow("20") << 20.0 << 24 << 20.0 / 24 << "Arial20";
    QTest::newRow("24") << 24.0 << 24 << 1.0 << "Arial24";
    QTest::newRow("40") << 40.0 << 48 << 40.0 / 48 << "Arial40";
    QTest::newRow("128") << 128.0 << 128 << 1.0 << "Arial128";
    QTest::newRow("145") << 145.0 << 128 << 145.0 / 128 << "Arial145";
    // Sheet 146 serves its exact size only. The neighbours 145 and 160 both fall back to sheet
    // 128, so picking the nearest sheet or the next larger one would break these rows.
    QTest::newRow("146") << 146.0 << 146 << 1.0 << "Arial146";
    QTest::newRow("160") << 160.0 << 128 << 1.25 << "Arial160";
    QTest::newRow("511") << 511.0 << 128 << 511.0 / 128 << "Arial511";
    QTest::newRow("512") << 512.0 << 512 << 1.0 << "Arial512";
    QTest::newRow("600") << 600.0 << 512 << 600.0 / 512 << "Arial600";
    // The name keeps the fraction although sheets come in whole sizes, so 13.5 is told apart from
    // 12 and 16, which use the same sheet.
    QTest::newRow("fraction") << 13.5 << 16 << 13.5 / 16 << "Arial13.5";
    // No usable size: the default text size.
    QTest::newRow("0") << 0.0 << 16 << 1.0 << "Arial16";
    QTest::newRow("negative") << -4.0 << 16 << 1.0 << "Arial16";
    // NaN compares false with everything, so a check for size <= 0 alone would let it through. It
    // has to be caught as well for the default of 16 to apply.
    QTest::newRow("NaN") << std::nan("") << 16 << 1.0 << "Arial16";
}

void TestFont::sheetForSize()
{
    QFETCH(double, fontSize);
    QFETCH(int, sheet);
    QFETCH(double, scale);
    QFETCH(QString, name);
    const Font::Sheet s = Font::sheetFor(fontSize);
    QCOMPARE(s.size, sheet);
    QCOMPARE(s.scale, scale);
    // The set is named after the asked size and the file after the sheet, so several names can
    // lead to one file.
    QCOMPARE(Font::charSetName(fontSize), name);
    QCOMPARE(Font::fileName(sheet), QStringLiteral("arial%1.fnt").arg(sheet));
}

void TestFont::loadsEachSizeOnce()
{
    TextTestKit kit;
    kit.bitmapFonts();
    // Capture starts before the first text because a set is loaded when a text first needs it. The
    // whole list is compared below, so one extra captured line fails the test.
    LogCapture logs;
    newText(kit.shell, {kit.layer, QStringLiteral("a"), 0, 0, 0, 0, {}, 20, {}});
    // The second text of size 20 must find its set already loaded and add no line to the log.
    newText(kit.shell, {kit.layer, QStringLiteral("b"), 0, 0, 0, 0, {}, 20, {}});
    newText(kit.shell, {kit.layer, QStringLiteral("c"), 0, 0, 0, 0, {}, 24, {}});
    QCOMPARE(logs.lines, (QStringList{QStringLiteral("Loaded font Arial20 using sheet: arial24.fnt"),
                                      QStringLiteral("Loaded font Arial24 using sheet: arial24.fnt")}));
    QVERIFY(kit.font->isLoaded(QStringLiteral("Arial20")));
    // Both sets come from one sheet, each at its own scale.
    QCOMPARE(kit.font->renderer().charSet(QStringLiteral("Arial20"))->scale(), 20.0 / 24);
    QCOMPARE(kit.font->renderer().charSet(QStringLiteral("Arial24"))->scale(), 1.0);
    // Debug output went off when the factory was first used.
    QVERIFY(!kit.font->renderer().debugOutput());
}

void TestFont::makesTextsScaledFromTheirSheet()
{
    TextTestKit kit;
    kit.bitmapFonts();
    plat::Text* t20 = newText(kit.shell, {kit.layer, QStringLiteral("Lap 12"), 0, 0, 0, 0, {}, 20, {}});
    plat::Text* t24 = newText(kit.shell, {kit.layer, QStringLiteral("Lap 12"), 0, 0, 0, 0, {}, 24, {}});
    QVERIFY(asBitmap(t20) && asBitmap(t24));
    QCOMPARE(t20->fontSize(), 20.0);
    QCOMPARE(t24->fontSize(), 24.0);
    QVERIFY(t24->width() > 0);
    // Both sizes come from sheet 24, so a width of 72 at size 24 must become 60 at size 20.
    // Rounding the scaled advances to whole units could break this proportion.
    QCOMPARE(t20->width(), t24->width() * 20 / 24);
    QCOMPARE(t20->height(), t24->height() * 20 / 24);
    // A face of this size is about as wide as the system's text of the same size.
    const plat::Text sys(kit.assets, QStringLiteral("Lap 12"), QStringLiteral("systemFont"), 24, nullptr);
    // The two texts are measured by different means, so only a rough match can be asked for. A
    // band of 30 per cent either way still catches a bitmap text at half or double its proper
    // size.
    QVERIFY2(t24->width() > sys.width() * 0.7 && t24->width() < sys.width() * 1.3,
             qPrintable(QStringLiteral("%1 vs %2").arg(t24->width()).arg(sys.width())));
}

void TestFont::alignmentIsTheOrigin_data()
{
    QTest::addColumn<QString>("align");
    QTest::addColumn<double>("wrap");
    QTest::newRow("right") << "right" << 0.0;
    QTest::newRow("left") << "left" << 0.0;
    QTest::newRow("center") << "center" << 0.0;
    QTest::newRow("absent") << "" << 0.0;
    QTest::newRow("right, wrapped") << "right" << 120.0;
}

void TestFont::alignmentIsTheOrigin()
{
    QFETCH(QString, align);
    QFETCH(double, wrap);
    TextTestKit kit;
    kit.bitmapFonts();
    plat::Text* t = newText(kit.shell, {kit.layer, QStringLiteral("Front Right 87\u00B0 and more"), 100, 40, wrap, 0, {}, 24, align});
    // The origin is checked through the box and not through the anchor values. The right edge must
    // be at 100 for the wrapped row too, whose box may be narrower than the 120 units it is
    // allowed.
    const QRectF box = boxInParent(t);
    QCOMPARE(box.center().y(), 40.0); // the vertical centre, always
    // Rows that are neither right nor left reach the last branch and must be centred on x, which
    // makes centring the default.
    if (align == QLatin1String("right"))
        QCOMPARE(box.right(), 100.0);
    else if (align == QLatin1String("left"))
        QCOMPARE(box.left(), 100.0);
    else
        QCOMPARE(box.center().x(), 100.0);
    if (wrap > 0) {
        QVERIFY(box.width() <= wrap);
        QVERIFY(t->height() > 2 * 24); // three lines or more
    }
}

void TestFont::textReadsWhatWasLastGiven()
{
    TextTestKit kit;
    kit.bitmapFonts();
    plat::Text* t = newText(kit.shell, {kit.layer, QStringLiteral("start"), 0, 0, 0, 0, {}, 16, {}});
    QCOMPARE(t->text(), QStringLiteral("start"));
    const qreal before = t->width();
    t->setText(QStringLiteral("abc"));
    QCOMPARE(t->text(), QStringLiteral("abc"));
    // Nothing is rendered between setText and this query, so the width has to follow the new text
    // at once.
    QVERIFY(t->width() != before);
}

void TestFont::colourIsForwardedOnlyWhenItChanges()
{
    TextTestKit kit;
    kit.bitmapFonts();
    plat::Text* t = newText(kit.shell, {kit.layer, QStringLiteral("88"), 0, 0, 0, 0, {}, 32, {}});
    BitmapText* b = asBitmap(t);
    QVERIFY(b);
    t->setFillColor(0, 1, 0, 1);
    plat::renderItem(kit.layer);
    t->setFillColor(0, 1, 0, 1);
    plat::renderItem(kit.layer);
    // Two rounds of setting the same green and drawing count once. The check comes after drawing,
    // so a colour passed on only while rendering would be counted too.
    QCOMPARE(b->recolourCount(), 1);
    // Only the alpha differs from the last colour, and that is enough to count as a change.
    t->setFillColor(0, 1, 0, 0.5);
    plat::renderItem(kit.layer);
    QCOMPARE(b->recolourCount(), 2);
    // A new text is drawn anew, but that is no recolouring.
    t->setText(QStringLiteral("89"));
    plat::renderItem(kit.layer);
    QCOMPARE(b->recolourCount(), 2);
}

void TestFont::charactersMissingFromTheFont()
{
    TextTestKit kit;
    kit.bitmapFonts();
    LogCapture logs;
    plat::Text* with = newText(kit.shell, {kit.layer, QStringLiteral("Dri\u03A9ver \u4E2D"), 0, 0, 0, 0, {}, 24, {}});
    plat::Text* without = newText(kit.shell, {kit.layer, QStringLiteral("Driver "), 0, 0, 0, 0, {}, 24, {}});
    // The code points are listed in the order in which they appear in the text.
    QCOMPARE(asBitmap(with)->missingCharacters(), (QList<char32_t>{U'\u03A9', U'\u4E2D'}));
    // Equal widths mean that a missing character takes no room: neither a gap nor a substitute box
    // is left in its place.
    QCOMPARE(with->width(), without->width());
    // Said once per character and size, however often it is drawn.
    with->setText(QStringLiteral("\u03A9\u03A9"));
    plat::renderItem(kit.layer);
    // The filter drops other captured lines, such as the one written when the font loads. The
    // omega was reported for the first text, so the two in the new string add nothing.
    QCOMPARE(logs.lines.filter(QStringLiteral("has no glyph")),
             (QStringList{QStringLiteral("[BMF] Arial24 has no glyph for U+03A9"),
                          QStringLiteral("[BMF] Arial24 has no glyph for U+4E2D")}));
    // The degree sign of this platform (the single byte 176) is in every sheet.
    for (const double size : {12.0, 20.0, 40.0, 100.0, 146.0, 600.0}) {
        // By the table of sheetForSize, sizes 12, 20, 40, 146 and 600 draw from sheets 16, 24, 48,
        // 146 and 512, so the loop looks into several sheets and not just one.
        plat::Text* deg = newText(kit.shell, {kit.layer, QStringLiteral("85") + kit.shell.degreeSymbol, 0, 0, 0, 0, {}, size, {}});
        QVERIFY2(asBitmap(deg)->missingCharacters().isEmpty(), qPrintable(QString::number(size)));
    }
    // Byte 176 is 0xB0, which Latin-1 maps to U+00B0. Where char is signed, char(176) is negative,
    // but the comparison is byte for byte, so that makes no difference.
    QCOMPARE(kit.shell.degreeSymbol.toLatin1(), QByteArray(1, char(176)));
}

void TestFont::missingSheetShowsNothing()
{
    TextTestKit kit;
    QTemporaryDir empty;
    Font font(kit.assets, {empty.path()});
    // The factory is installed by hand and not through kit.bitmapFonts(), so that the texts come
    // from a font whose only directory is empty.
    kit.shell.textFactory = font.factory();
    LogCapture logs;
    plat::Text* a = newText(kit.shell, {kit.layer, QStringLiteral("x"), 0, 0, 0, 0, {}, 24, {}});
    plat::Text* b = newText(kit.shell, {kit.layer, QStringLiteral("y"), 0, 0, 0, 0, {}, 24, {}});
    // Two texts but one line: the failure has to be remembered like a success, or the second text
    // would report it again.
    QCOMPARE(logs.lines, QStringList{QStringLiteral("[BMF] cannot use font Arial24 (arial24.fnt): file not found or unreadable")});
    QVERIFY(!font.isLoaded(QStringLiteral("Arial24")));
    QCOMPARE(a->width(), 0.0);
    // The text keeps its string even without a sheet, so code that reads it back still works.
    QCOMPARE(b->text(), QStringLiteral("y"));
    plat::renderItem(kit.layer); // nothing to draw, no crash
}

void TestFont::shellFactoryDecidesTheKindOfText()
{
    TextTestKit kit;
    plat::Text* sys = newText(kit.shell, {kit.layer, QStringLiteral("sys"), 10, 20, 0, 0, QStringLiteral("systemFont"), 18,
                                          QStringLiteral("right")});
    // Until kit.bitmapFonts() is called the shell makes plain system texts, which the null cast
    // shows.
    QVERIFY(!asBitmap(sys));
    QCOMPARE(sys->parentItem(), kit.layer);
    QCOMPARE(sys->pos(), QPointF(10, 20));
    QCOMPARE(sys->fontSize(), 18.0);
    QCOMPARE(sys->align(), plat::Align::Right);

    kit.bitmapFonts();
    // The family name is the same as for the first text, so it is the installed factory and not
    // the name that decides the kind.
    plat::Text* bmp = newText(kit.shell, {kit.layer, QStringLiteral("bmp"), 10, 20, 0, 0, QStringLiteral("systemFont"), 18, {}});
    QVERIFY(asBitmap(bmp));
    QCOMPARE(bmp->parentItem(), kit.layer);
    QCOMPARE(bmp->pos(), QPointF(10, 20));
    // Removing the text takes it off its layer.
    delete bmp;
    // The one child left is sys, which was made before the factory changed.
    QCOMPARE(kit.layer->numChildren(), 1);
}

void TestFont::rendersBitmapTextAsOnWinPhone()
{
    TextTestKit kit;
    kit.bitmapFonts();
    auto* panel = new plat::Rect(520, 430, kit.layer);
    // With anchor 0, 0 the rectangle extends right and down from its position, so it can back the
    // whole picture.
    panel->setAnchor(0, 0);
    panel->setFillColor(plat::grey(0.08));
    struct Line {
        double size;
        QString text;
        QColor colour;
        QString align;
    };
    const QString deg = kit.shell.degreeSymbol;
    const QList<Line> lines{
        {12, QStringLiteral("12: Front Left 85") + deg + QStringLiteral("  28.4 Psi  (sheet 16)"), plat::grey(0.8), QStringLiteral("left")},
        {16, QStringLiteral("16: Lap 3/12   1:42.517   Pos 4/20"), plat::grey(0.9), QStringLiteral("left")},
        {20, QStringLiteral("20: Fuel 23.4 L   \u00C9ric M\u00FCller"), plat::rgba(1, 0.8, 0), QStringLiteral("left")},
        {24, QStringLiteral("24: Oil 104") + deg + QStringLiteral("  Water 92") + deg, plat::rgba(0, 1, 0), QStringLiteral("left")},
        {32, QStringLiteral("32: 7850 rpm"), plat::rgba(1, 0.2, 0.2), QStringLiteral("left")},
        {48, QStringLiteral("48: -1.204"), plat::rgba(0.5, 0.7, 1), QStringLiteral("left")},
    };
    double y = 20;
    for (const Line& l : lines) {
        // The y given is the vertical centre, so half the size is added to the top of the line.
        // The first line starts at 20 and is centred on 26; the next starts 12 * 1.35 = 16.2
        // lower, at 36.2.
        plat::Text* t = newText(kit.shell, {kit.layer, l.text, 12, y + l.size / 2, 0, 0, {}, l.size, l.align});
        t->setFillColor(l.colour);
        y += l.size * 1.35;
    }
    plat::Text* gear = newText(kit.shell, {kit.layer, QStringLiteral("N"), 440, 120, 0, 0, {}, 146, {}});
    gear->setFillColor(plat::rgba(0.96, 0.18, 0.16));
    // Ends at x 508, where the thin mark made below begins, so the alignment can be judged by eye
    // in the picture.
    plat::Text* right = newText(kit.shell, {kit.layer, QStringLiteral("right end at 508"), 508, 300, 0, 0, {}, 24, QStringLiteral("right")});
    right->setFillColor(plat::grey(0.6));
    // Centred on x 140 with 240 units to wrap in, so its lines should stay between 20 and 260.
    plat::Text* wrapped = newText(kit.shell, {kit.layer, QStringLiteral("A wrapped text flows centred, line by line, inside 240 units"),
                                              140, 370, 240, 0, {}, 20, {}});
    wrapped->setFillColor(plat::grey(0.85));
    auto* mark = new plat::Rect(2, 430, kit.layer);
    mark->setAnchor(0, 0);
    mark->setPosition(508, 0);
    mark->setFillColor(plat::rgba(0.3, 0.3, 0.8));

    const QImage img = kit.writePng(kit.layer, QStringLiteral("bitmaptext_winphone"));
    // Something of each colour was drawn.
    bool red = false;
    // Looks for one clearly red pixel and leaves both loops once it is found. The gear letter is
    // about (245, 46, 41) and the size 32 line (255, 51, 51), so either can satisfy the limits;
    // the other colours are not searched for.
    for (int y2 = 0; y2 < img.height() && !red; ++y2)
        for (int x = 0; x < img.width() && !red; ++x) {
            const QColor c = img.pixelColor(x, y2);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    QVERIFY(red);
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(TestFont)
#include "test_Font.moc"
