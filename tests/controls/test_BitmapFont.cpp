// The BMFont descriptor reader, character-set layout and the bitmap text object.
#include "app/LogCapture.h"
#include "controls/BitmapFont.h"
#include "controls/Font.h"
#include "platform/Assets.h"
#include "platform/Render.h"

#include <QFile>
#include <QGraphicsScene>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A small descriptor: 'A' and 'B' as solid blocks, a space, the degree sign, kerning A-B.
struct FntBuilder {
    QByteArray info = "info face=\"Test Face\" size=10 bold=0 italic=0";
    // The page size has to match the default size of testPage, and the glyph rectangles below have
    // to match the ones it fills.
    QByteArray common = "common lineHeight=12 base=10 scaleW=64 scaleH=32 pages=1 packed=0";
    QList<QByteArray> pages{"page id=0 file=\"test_0.png\""};
    // The layout tests are worked out from these advances: 9 for 'A', 8 for 'B', 4 for the space
    // and 5 for the degree sign. The space has an advance but no pixels.
    QList<QByteArray> chars{
        "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=0 chnl=15",
        "char id=66 x=10 y=0 width=7 height=10 xoffset=0 yoffset=1 xadvance=8 page=0 chnl=15",
        "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15",
        "char id=176 x=20 y=0 width=4 height=4 xoffset=0 yoffset=1 xadvance=5 page=0 chnl=15",
    };
    int declaredChars = -2; // -2: the real count, -1: no count line
    // Applies to 'A' followed by 'B' only: "AB" is 9 - 2 + 8 = 15 wide, while "BA" stays 8 + 9 =
    // 17.
    QList<QByteArray> kernings{"kerning first=65 second=66 amount=-2"};

    QByteArray bytes() const
    {
        QByteArray out = info + "\n" + common + "\n";
        for (const QByteArray& p : pages)
            out += p + "\n";
        // A number other than the two special values is written as given, so a test can declare 9
        // chars above four char lines.
        if (declaredChars != -1)
            out += "chars count=" + QByteArray::number(declaredChars == -2 ? chars.size() : declaredChars) + "\n";
        for (const QByteArray& c : chars)
            out += c + "\n";
        if (!kernings.isEmpty()) {
            out += "kernings count=" + QByteArray::number(kernings.size()) + "\n";
            for (const QByteArray& k : kernings)
                out += k + "\n";
        }
        return out;
    }
};

// The page for FntBuilder: the glyph rectangles filled white.
QImage testPage(QSize size = {64, 32})
{
    QImage img(size, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the area around the glyphs must be cleared before
    // painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    // On a smaller page the painter clips these rectangles: at 16 x 16 only the first is whole.
    p.fillRect(QRect(0, 0, 8, 10), Qt::white);
    p.fillRect(QRect(10, 0, 7, 10), Qt::white);
    p.fillRect(QRect(20, 0, 4, 4), Qt::white);
    return img;
}

// Writes the descriptor and its page side by side and returns the descriptor's path. The image is
// named test_0.png whatever the descriptor says, so a test can make the two disagree.
QString writeFont(const QTemporaryDir& dir, const QByteArray& fnt, const QString& name = QStringLiteral("test.fnt"),
                  QSize pageSize = {64, 32})
{
    testPage(pageSize).save(dir.filePath(QStringLiteral("test_0.png")));
    QFile f(dir.filePath(name));
    // QVERIFY leaves its function with a plain return, which a function returning QString cannot
    // hold, so it sits in a lambda. A failure is recorded, but writeFont itself goes on.
    [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
    f.write(fnt);
    // The file is closed when f goes out of scope, so the bytes are on disk before the caller
    // loads them.
    return f.fileName();
}

// Counts exact matches only, alpha included. Blended edge pixels are left out, so it suits
// pictures drawn at scale 1.
int countPixels(const QImage& img, QColor colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour)
                ++n;
    return n;
}

} // namespace

// The tests climb through the layers: descriptor bytes first, then files read by the loader, then
// layout and drawing. They work on the small font of FntBuilder, apart from builtSheetsLoad, which
// needs the sheets made by the build.
class TestBitmapFont : public QObject {
    Q_OBJECT
private slots:
    void parsesAGoodDescriptor();
    void refusesMalformedDescriptors_data();
    void refusesMalformedDescriptors();
    void dropsEntriesOutOfRange_data();
    void dropsEntriesOutOfRange();
    void survivesEveryTruncation();
    void loaderRefusesUnusablePages_data();
    void loaderRefusesUnusablePages();
    void loaderDropsGlyphsOutsideTheRealPage();
    void layoutWidths_data();
    void layoutWidths();
    void layoutWrapsBetweenWords();
    void textDrawsTintedGlyphs();
    void textWithoutSetShowsNothing();
    void rendererPlacesTextsByOrigin_data();
    void rendererPlacesTextsByOrigin();
    void builtSheetsLoad_data();
    void builtSheetsLoad();
};

void TestBitmapFont::parsesAGoodDescriptor()
{
    QString error;
    const auto font = parseBMFont(FntBuilder().bytes(), &error);
    QVERIFY2(font, qPrintable(error));
    QCOMPARE(font->face, QStringLiteral("Test Face"));
    QCOMPARE(font->size, 10);
    QCOMPARE(font->lineHeight, 12);
    QCOMPARE(font->base, 10);
    QCOMPARE(font->pages, QStringList{QStringLiteral("test_0.png")});
    QCOMPARE(font->glyphs.size(), 4);
    const BMFontGlyph b = font->glyphs.value(66);
    // The fields follow the char line: id 66, x 10, y 0, width 7, height 10, the offsets 0 and 1,
    // advance 8, page 0.
    QCOMPARE(b, (BMFontGlyph{66, 10, 0, 7, 10, 0, 1, 8, 0}));
    // The key keeps the order of the pair, first id and then second.
    QCOMPARE(font->kerning.value(BMFontDescriptor::kerningKey(65, 66)), -2);
    QVERIFY(font->dropped.isEmpty());

    // Windows line ends and a missing count line are fine too.
    FntBuilder crlf;
    crlf.declaredChars = -1;
    // replace works on the temporary that bytes returns, so the builder is left as it was.
    QVERIFY(parseBMFont(crlf.bytes().replace("\n", "\r\n")));
}

// Each row spoils one thing in a good descriptor, and b is reset before each change so that faults
// do not add up. The reasons are compared word for word, line number included.
void TestBitmapFont::refusesMalformedDescriptors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    FntBuilder b;
    QTest::newRow("empty") << QByteArray() << "no common line";
    QTest::newRow("binary") << QByteArray("BMF\x03\x01\x02", 6) << "binary descriptors are not read";
    // The length is given because a plain C string would end at the nul: 12 characters, the nul
    // and 6 more make 19.
    QTest::newRow("nul byte") << QByteArray("info size=10\0common", 19) << "not a text descriptor";

    b = FntBuilder();
    b.declaredChars = 9;
    QTest::newRow("fewer chars than declared") << b.bytes() << "truncated: 9 chars declared, 4 found";

    b = FntBuilder();
    QByteArray cut = b.bytes();
    cut.truncate(cut.indexOf("char id=66 x=10 y=") + 18);
    QTest::newRow("cut inside a char line") << cut << "line 6: char y is not a number";

    b = FntBuilder();
    // x, y and width are there, so height is the first key found missing.
    b.chars[1] = "char id=66 x=10 y=0 width=7";
    QTest::newRow("char without metrics") << b.bytes() << "line 6: char without height";

    b = FntBuilder();
    b.info = "info face=\"Test";
    QTest::newRow("unterminated quote") << b.bytes() << "line 1: unterminated quote in face";

    b = FntBuilder();
    b.common = "common lineHeight=12 base=10 scaleW=64 pages=1";
    QTest::newRow("common without scaleH") << b.bytes() << "line 2: common without scaleH";

    b = FntBuilder();
    b.common = "common lineHeight=12 base=10 scaleW=99999 scaleH=32 pages=1";
    QTest::newRow("huge page") << b.bytes() << "line 2: page size out of range";

    b = FntBuilder();
    // Page ids start at 0 and the builder writes page 0 only, so page 1 is the one reported.
    b.common = "common lineHeight=12 base=10 scaleW=64 scaleH=32 pages=2";
    QTest::newRow("page missing") << b.bytes() << "page 1 missing";

    b = FntBuilder();
    // The name is refused while parsing, before a loader would look for a file. The absolute path
    // in the next row is refused in the same way.
    b.pages[0] = "page id=0 file=\"../../etc/passwd\"";
    QTest::newRow("page path escapes") << b.bytes() << "line 3: page file name not allowed: \"../../etc/passwd\"";

    b = FntBuilder();
    b.pages[0] = "page id=0 file=\"/tmp/x.png\"";
    QTest::newRow("absolute page path") << b.bytes() << "line 3: page file name not allowed: \"/tmp/x.png\"";

    b = FntBuilder();
    // A value that is not a number refuses the whole file, unlike a number out of range, which
    // costs only its own entry.
    b.chars[0] = "char id=abc x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9";
    QTest::newRow("id not a number") << b.bytes() << "line 5: char id is not a number";

    b = FntBuilder();
    // Page 3 does not exist, so the only glyph is dropped, and a descriptor left without glyphs is
    // refused. The kerning goes too, as its pair is no longer there.
    b.chars = {"char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=1 xadvance=9 page=3"};
    b.kernings.clear();
    QTest::newRow("every glyph unusable") << b.bytes() << "no usable glyphs";

    QTest::newRow("garbage") << QByteArray("\xff\xfe garbage = = \"\n\x01\x02") << "line 1: expected key=value after \"garbage\"";
}

void TestBitmapFont::refusesMalformedDescriptors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!parseBMFont(bytes, &error));
    QCOMPARE(error, reason);
}

void TestBitmapFont::dropsEntriesOutOfRange_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("dropped");
    QTest::newRow("negative id") << QByteArray("char id=-1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1")
                                 << "line 9: glyph id -1 out of range";
    // 1114112 is 0x110000, one past the last Unicode code point, 0x10FFFF.
    QTest::newRow("id past Unicode") << QByteArray("char id=1114112 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1")
                                     << "line 9: glyph id 1114112 out of range";
    // Too big for a 32-bit int, so it fails as a number before its range is looked at.
    QTest::newRow("id past int") << QByteArray("char id=99999999999 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1")
                                 << "";
    QTest::newRow("page out of range") << QByteArray("char id=67 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=1")
                                       << "line 9: glyph 67 on page 1, which does not exist";
    // The glyph would end at 60 + 8 = 68 on a page 64 wide.
    QTest::newRow("rect past the page") << QByteArray("char id=67 x=60 y=0 width=8 height=1 xoffset=0 yoffset=0 xadvance=1")
                                        << "line 9: glyph 67 lies outside its page";
    // 2147483647 + 2 does not fit a 32-bit int. A wrapped sum would be negative and seem to lie
    // inside the page, so the row expects the glyph to be dropped.
    QTest::newRow("rect overflowing int") << QByteArray("char id=67 x=2147483647 y=0 width=2 height=1 xoffset=0 yoffset=0 xadvance=1")
                                          << "line 9: glyph 67 lies outside its page";
    QTest::newRow("negative width") << QByteArray("char id=67 x=0 y=0 width=-4 height=1 xoffset=0 yoffset=0 xadvance=1")
                                    << "line 9: glyph 67 lies outside its page";
    // The rectangle itself fits the page, so only the check on the metrics can drop this one.
    QTest::newRow("huge advance") << QByteArray("char id=67 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=100000")
                                  << "line 9: glyph 67 metrics out of range";
}

void TestBitmapFont::dropsEntriesOutOfRange()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, dropped);
    FntBuilder b;
    // The builder counts its chars when it writes them, so the count line says 5 and the
    // truncation check does not step in.
    b.chars << line;
    QString error;
    const auto font = parseBMFont(b.bytes(), &error);
    if (dropped.isEmpty()) { // not even a number: the file is refused
        QVERIFY(!font);
        QCOMPARE(error, QStringLiteral("line 9: char id is not a number"));
        return;
    }
    QVERIFY2(font, qPrintable(error));
    QCOMPARE(font->glyphs.size(), 4); // the good ones stay
    QCOMPARE(font->dropped, QStringList{dropped});
}

void TestBitmapFont::survivesEveryTruncation()
{
    const QByteArray whole = FntBuilder().bytes();
    // Parsed once as the reference that the cut files are compared with.
    const auto full = parseBMFont(whole);
    QVERIFY(full);
    // Runs from the empty file to one byte short of the whole.
    for (int n = 0; n < whole.size(); ++n) {
        QString error;
        const auto font = parseBMFont(whole.left(n), &error);
        // A cut file is refused with a reason, or it lost nothing but optional tails
        // (the kerning section, a trailing chnl): then every glyph is whole.
        if (font)
            QCOMPARE(font->glyphs, full->glyphs);
        else
            QVERIFY(!error.isEmpty());
    }
}

void TestBitmapFont::loaderRefusesUnusablePages_data()
{
    QTest::addColumn<QByteArray>("fnt");
    QTest::addColumn<bool>("writePage");
    QTest::addColumn<QString>("reason");
    FntBuilder b;
    QTest::newRow("page image missing") << b.bytes() << false << "page image test_0.png missing, unreadable or too large";
    // Names the descriptor itself as the page: the file is there, but it is not an image.
    b.pages[0] = "page id=0 file=\"test.fnt\"";
    QTest::newRow("page is not an image") << b.bytes() << true << "page image test.fnt missing, unreadable or too large";
    b = FntBuilder();
    // Shows that the parser's own reason reaches the log through the loader.
    b.declaredChars = 7;
    QTest::newRow("truncated") << b.bytes() << true << "truncated: 7 chars declared, 4 found";
}

void TestBitmapFont::loaderRefusesUnusablePages()
{
    QFETCH(QByteArray, fnt);
    QFETCH(bool, writePage);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = writeFont(dir, fnt);
    // writeFont has already saved the page, so the row without one removes it again.
    if (!writePage)
        QFile::remove(dir.filePath(QStringLiteral("test_0.png")));
    // Must exist before the load, or the loader's message would not be captured.
    LogCapture logs;
    QVERIFY(!loadBitmapCharSet(QStringLiteral("Test"), path));
    // Exactly one line is expected, with the set's name and the bare file name instead of the full
    // path.
    QCOMPARE(logs.lines, QStringList{QStringLiteral("[BMF] cannot use font Test (test.fnt): ") + reason});
}

void TestBitmapFont::loaderDropsGlyphsOutsideTheRealPage()
{
    // The descriptor says 64 x 32, the image is 16 x 16: only 'A' fits.
    QTemporaryDir dir;
    const QString path = writeFont(dir, FntBuilder().bytes(), QStringLiteral("test.fnt"), {16, 16});
    LogCapture logs;
    const auto set = loadBitmapCharSet(QStringLiteral("Test"), path);
    QVERIFY(set);
    QVERIFY(set->hasGlyph(U'A'));
    // The space has no area, so it fits a page of this size.
    QVERIFY(set->hasGlyph(U' '));
    // 'B' ends at 10 + 7 = 17, one pixel past the image, and the degree sign starts at 20.
    QVERIFY(!set->hasGlyph(U'B'));
    QVERIFY(!set->hasGlyph(U'\u00B0'));
    QCOMPARE(logs.lines.size(), 1);
    // Two glyphs are dropped but one line is logged. The comparison stops at "glyph", so it does
    // not matter which of the two is named first.
    QVERIFY(logs.lines[0].startsWith(QStringLiteral("[BMF] font Test (test.fnt): 2 entries dropped, first: glyph")));
}

void TestBitmapFont::layoutWidths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<QString>("missing");
    QTest::newRow("one glyph") << "A" << 9.0 << 12.0 << "";
    // 9 + 8 - 2 = 15. The kerning belongs to this order, so "BA" below keeps its 17.
    QTest::newRow("kerned pair") << "AB" << 15.0 << 12.0 << "";
    QTest::newRow("unkerned pair") << "BA" << 17.0 << 12.0 << "";
    // 9 + 4 + 8 = 21: the space keeps 'A' and 'B' from being a kerned pair.
    QTest::newRow("space") << "A B" << 21.0 << 12.0 << "";
    QTest::newRow("degree sign") << "A\u00B0" << 14.0 << 12.0 << "";
    // The missing character is skipped before kerning, so 'A' and 'B' count as neighbours and the
    // width is 15, as for "AB".
    QTest::newRow("missing character takes no room") << "AxB" << 15.0 << 12.0 << "x";
    QTest::newRow("only missing characters") << "\u03A9\u4E2D" << 0.0 << 12.0 << "\u03A9\u4E2D";
    // The width is that of the widest line, the height two lines of 12.
    QTest::newRow("two lines") << "A\nAB" << 15.0 << 24.0 << "";
    // An empty text still takes the height of one line.
    QTest::newRow("empty") << "" << 0.0 << 12.0 << "";
}

void TestBitmapFont::layoutWidths()
{
    QFETCH(QString, text);
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QFETCH(QString, missing);
    // Built from a parsed descriptor and an image in memory, so no files are needed.
    BitmapCharSet set(QStringLiteral("Test"), *parseBMFont(FntBuilder().bytes()), {testPage()});
    // A wrap width of 0 means no wrapping: the lines break only where the text has a line feed.
    const BitmapLayout l = set.layout(text, 0, 0, plat::Align::Left);
    QCOMPARE(l.size, QSizeF(width, height));
    QString got;
    for (const char32_t c : l.missing)
        got += QString::fromUcs4(&c, 1);
    // The order counts too: missing characters are listed as they come in the text.
    QCOMPARE(got, missing);
}

void TestBitmapFont::layoutWrapsBetweenWords()
{
    BitmapCharSet set(QStringLiteral("Test"), *parseBMFont(FntBuilder().bytes()), {testPage()});
    // "AB AB" is 34 wide: at 20 it breaks at the space, which is dropped.
    BitmapLayout l = set.layout(QStringLiteral("AB AB"), 20, 0, plat::Align::Left);
    // Each line is 9 - 2 + 8 = 15. The dropped space adds nothing to the first.
    QCOMPARE(l.lineWidths, (QList<qreal>{15, 15}));
    QCOMPARE(l.size, QSizeF(15, 24));
    // Line spacing adds between lines only.
    QCOMPARE(set.layout(QStringLiteral("AB AB"), 20, 3, plat::Align::Left).size, QSizeF(15, 27));
    // A word wider than the wrap breaks between characters.
    l = set.layout(QStringLiteral("ABAB"), 20, 0, plat::Align::Left);
    QCOMPARE(l.lineWidths, (QList<qreal>{15, 15}));
    // Centred flow puts the short line in the middle of the widest.
    l = set.layout(QStringLiteral("ABAB\nA"), 0, 0, plat::Align::Center);
    // The last quad is the single 'A', 9 wide under a line of 30, so it starts at 10.5. Its x
    // offset is 0, so nothing is added to that.
    QCOMPARE(l.quads.last().pos.x(), (30 - 9) / 2.0);
}

void TestBitmapFont::textDrawsTintedGlyphs()
{
    auto set = std::make_shared<BitmapCharSet>(QStringLiteral("Test"), *parseBMFont(FntBuilder().bytes()),
                                               QList<QImage>{testPage()});
    plat::Assets assets;
    QGraphicsScene scene;
    auto* layer = new plat::Group;
    scene.addItem(layer);
    auto* t = new BitmapText(assets, set, QStringLiteral("BA"), layer);
    t->setAnchor(0, 0);
    // No size has been set, so the text takes the size of its set.
    QCOMPARE(t->fontSize(), 10.0);
    QCOMPARE(t->width(), 17.0);
    QCOMPARE(t->height(), 12.0);

    t->setFillColor(1, 0, 0);
    // The same colour set twice must lead to one recolouring only, as the count below shows.
    t->setFillColor(1, 0, 0);
    QImage img = plat::renderItem(layer, 1, Qt::black);
    // At scale 1 the pixels map one to one, so the blocks of 'A' and 'B' give exactly 80 + 70 =
    // 150 red ones.
    QCOMPARE(countPixels(img, Qt::red), 8 * 10 + 7 * 10);
    QCOMPARE(t->recolourCount(), 1);
    plat::renderItem(layer, 1, Qt::black);
    QCOMPARE(t->recolourCount(), 1); // drawing again does not recolour

    t->setFillColor(1, 0, 0, 0.5); // opacity alone is a new colour
    plat::renderItem(layer, 1, Qt::black);
    QCOMPARE(t->recolourCount(), 2);

    // Twice the size: twice as wide, four times the pixels.
    t->setFillColor(0, 1, 0);
    t->setFontSize(20);
    QCOMPARE(t->width(), 34.0);
    img = plat::renderItem(layer, 1, Qt::black);
    // Scaling may blend the edges, so pixels at least half green are counted, and the total may be
    // 40 off the expected 4 * 150 = 600.
    int green = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            green += img.pixelColor(x, y).green() >= 128 ? 1 : 0;
    QVERIFY2(qAbs(green - 4 * (8 * 10 + 7 * 10)) <= 40, qPrintable(QString::number(green)));
}

// A text may be made with a null set. It then measures 0 by 0, still keeps its string and can be
// drawn.
void TestBitmapFont::textWithoutSetShowsNothing()
{
    plat::Assets assets;
    QGraphicsScene scene;
    auto* layer = new plat::Group;
    scene.addItem(layer);
    auto* t = new BitmapText(assets, nullptr, QStringLiteral("no font"), layer);
    QCOMPARE(t->width(), 0.0);
    QCOMPARE(t->height(), 0.0);
    t->setText(QStringLiteral("still nothing"));
    QCOMPARE(t->text(), QStringLiteral("still nothing"));
    plat::renderItem(layer, 1); // must not crash
}

void TestBitmapFont::rendererPlacesTextsByOrigin_data()
{
    // The origin travels as an int, which Qt Test columns take without registering the enum, and
    // is cast back in the test.
    QTest::addColumn<int>("origin");
    QTest::addColumn<qreal>("left");
    QTest::newRow("left end") << int(BitmapFontRenderer::Origin::Start) << 100.0;
    // The left edges are those of "BA" at its own size, 17 wide, with the point at x = 100: 100,
    // 91.5 and 83.
    QTest::newRow("centre") << int(BitmapFontRenderer::Origin::Center) << 100.0 - 17 / 2.0;
    QTest::newRow("right end") << int(BitmapFontRenderer::Origin::End) << 100.0 - 17;
}

void TestBitmapFont::rendererPlacesTextsByOrigin()
{
    QFETCH(int, origin);
    QFETCH(qreal, left);
    QTemporaryDir dir;
    const QString path = writeFont(dir, FntBuilder().bytes());
    plat::Assets assets;
    BitmapFontRenderer renderer(assets);
    QVERIFY(renderer.addCharSet(QStringLiteral("Test"), path));
    // Set before the text is made, so newText already works with the scale.
    renderer.scaleCharSet(QStringLiteral("Test"), 2);
    QGraphicsScene scene;
    auto* layer = new plat::Group;
    scene.addItem(layer);
    BitmapText* t = renderer.newText(QStringLiteral("Test"), layer, 100, 50, QStringLiteral("BA"),
                                     BitmapFontRenderer::Origin(origin), BitmapFontRenderer::Origin::Center,
                                     plat::Align::Center, 0, 0);
    QCOMPARE(t->fontSize(), 20.0); // the set's size times its scale
    // Scaled by 2, "BA" is 34 wide and 24 high; the point is its vertical centre.
    const QRectF box = t->mapRectToParent(QRectF(-t->anchorX() * t->width(), -t->anchorY() * t->height(), t->width(), t->height()));
    // The distance from the point doubles with the scale. For the centre it is 8.5 * 2 = 17, which
    // puts the left edge at 83; for the right end 17 * 2 = 34 puts it at 66.
    QCOMPARE(box, QRectF(100 - (100 - left) * 2, 50 - 12, 34, 24));
}

void TestBitmapFont::builtSheetsLoad_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<QString>("mustHave");
    const QString text = QStringLiteral("0123456789 -.:AZaz%()\u00B0\u00E9");
    for (const int s : {16, 24, 32, 48, 64, 128})
        QTest::newRow(qPrintable(QString::number(s))) << s << text;
    // The two sheets here are asked for a shorter list: of the letters, only N and R.
    QTest::newRow("146") << 146 << QStringLiteral("0123456789 -.:NR\u00B0");
    QTest::newRow("512") << 512 << QStringLiteral("0123456789 -.:NR\u00B0");
}

void TestBitmapFont::builtSheetsLoad()
{
    QFETCH(int, sheet);
    QFETCH(QString, mustHave);
    plat::Assets assets;
    QString path;
    // The search does not stop at the first match, so the last folder that has the sheet decides.
    for (const QString& f : assets.folders())
        if (QFile::exists(f + QStringLiteral("/fonts/") + Font::fileName(sheet)))
            path = f + QStringLiteral("/fonts/") + Font::fileName(sheet);
    QVERIFY2(!path.isEmpty(), "the build draws the sheets into the assets folder");
    LogCapture logs;
    const auto set = loadBitmapCharSet(QStringLiteral("Arial"), path);
    QVERIFY(set);
    // The loader logs dropped entries as well as refusals, so an empty log means that the sheet
    // loaded whole.
    QVERIFY2(logs.lines.isEmpty(), qPrintable(logs.lines.join(QLatin1Char('\n'))));
    // A sheet's number is also the font size written in its descriptor.
    QCOMPARE(set->descriptor().size, sheet);
    // Goes through code points instead of UTF-16 units, which is what hasGlyph takes.
    for (const char32_t c : mustHave.toUcs4())
        QVERIFY2(set->hasGlyph(c), qPrintable(QString::fromUcs4(&c, 1)));
}

QTEST_MAIN(TestBitmapFont)
#include "test_BitmapFont.moc"
