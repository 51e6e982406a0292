// Assets: "@2x" choice, files before painters, placeholders, and the fonts the screens name.
#include "platform/Assets.h"

#include <QFontInfo>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Log lines written while it lives.
struct LogSpy {
    // A Qt message handler is a plain function pointer, so handle() is static. The handler it
    // replaces is kept for the destructor to put back; until then messages are collected and not
    // passed on.
    LogSpy() { previous = qInstallMessageHandler(&LogSpy::handle); }
    ~LogSpy() { qInstallMessageHandler(previous); lines().clear(); }
    static QStringList& lines()
    {
        // One list serves every LogSpy, since the static handler has no object to write to. The
        // destructor empties it, so a later test starts from zero lines.
        static QStringList l;
        return l;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& msg) { lines() << msg; }
    // Compares whole lines, so the text given must be the complete message, prefix included.
    int count(const QString& line) const { return int(lines().count(line)); }
    QtMessageHandler previous;
};

void writeImage(const QString& path, QSize size, QColor c)
{
    // The file format follows from the suffix of path, which QImage::save reads when no format is
    // given.
    QImage img(size, QImage::Format_ARGB32);
    img.fill(c);
    QVERIFY(img.save(path));
}

// fromRgba keeps the alpha, so comparing with an opaque colour also proves that the pixel is fully
// covered.
QColor centre(const QImage& img) { return QColor::fromRgba(img.pixel(img.width() / 2, img.height() / 2)); }

} // namespace

// Qt Test runs each private slot as a test and feeds variantChoice() the rows of
// variantChoice_data(). The tests share no members; those that need an Assets build their own.
class TestAssets : public QObject {
    Q_OBJECT
private slots:
    void variantChoice_data();
    void variantChoice();
    void variantFileNames();
    void filesComeBeforePainters();
    void paintersDrawAtTheSizeAsked();
    void unknownNamesDrawPlaceholderAndLogOnce();
    void namesCannotLeaveTheAssetFolders();
    void garbledFileIsDroppedWithLogLine();
    void systemFontsMapToDejaVu();
    void screenFontsLoadWithTheirGlyphs();
    void missingFontFallsBackAndLogsOnce();
};

void TestAssets::variantChoice_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("variant");
    QTest::newRow("1") << 1.0 << 1;
    // This row and the next pin the switch: 1.09 still takes the plain picture, 1.1 already takes
    // the double one.
    QTest::newRow("1.09") << 1.09 << 1;
    QTest::newRow("1.1") << 1.1 << 2;
    QTest::newRow("2") << 2.0 << 2;
    QTest::newRow("0.5") << 0.5 << 1;
}

void TestAssets::variantChoice()
{
    QFETCH(double, scale);
    QFETCH(int, variant);
    QCOMPARE(plat::imageVariant(scale), variant);
}

void TestAssets::variantFileNames()
{
    QCOMPARE(plat::variantFileName("leds.png", 2), QString("leds@2x.png"));
    QCOMPARE(plat::variantFileName("leds.png", 1), QString("leds.png"));
    // The dot in the folder "a.b" must not be taken for the start of a suffix. The next line has
    // no suffix in its last part, so "@2x" goes at the very end.
    QCOMPARE(plat::variantFileName("tracks/a.b/map.jpg", 2), QString("tracks/a.b/map@2x.jpg"));
    QCOMPARE(plat::variantFileName("tracks/a.b/map", 2), QString("tracks/a.b/map@2x"));
}

void TestAssets::filesComeBeforePainters()
{
    QTemporaryDir dir;
    // Each source has its own size and colour, so a result tells where it came from: red 10 x 10,
    // blue 20 x 20, or white 50 x 50 from the painter.
    writeImage(dir.filePath("pic.png"), {10, 10}, Qt::red);
    writeImage(dir.filePath("pic@2x.png"), {20, 20}, Qt::blue);
    writeImage(dir.filePath("sharp@2x.png"), {40, 40}, Qt::green);
    plat::Assets assets({dir.path()});
    assets.registerPainter("pic.png", {50, 50}, [](QPainter& p, QSizeF s) { p.fillRect(QRectF({}, s), Qt::white); });

    QVERIFY(assets.hasImage("pic.png"));
    QCOMPARE(assets.naturalSize("pic.png"), QSizeF(10, 10));
    QCOMPARE(centre(assets.image("pic.png", {}, 1.09)), QColor(Qt::red));
    // An empty size asks for the natural one. At 1.1 the result has the 20 x 20 pixels of the
    // double file, not 11 x 11.
    const QImage twice = assets.image("pic.png", {}, 1.1);
    QCOMPARE(twice.size(), QSize(20, 20));
    QCOMPARE(centre(twice), QColor(Qt::blue));
    // Only an @2x file: it serves both variants and counts half its pixels.
    QCOMPARE(assets.naturalSize("sharp.png"), QSizeF(20, 20));
    QCOMPARE(centre(assets.image("sharp.png", {}, 1)), QColor(Qt::green));
    QCOMPARE(assets.imageFile("sharp.png", 2), dir.filePath("sharp@2x.png"));
}

void TestAssets::paintersDrawAtTheSizeAsked()
{
    // With a folder that does not exist no file can answer, so the pictures come from the painter
    // alone.
    plat::Assets assets({QStringLiteral("/nonexistent")});
    QSizeF seen;
    assets.registerPainter("kers.png", {32, 16}, [&seen](QPainter& p, QSizeF s) {
        seen = s;
        p.fillRect(QRectF(0, 0, s.width() / 2, s.height()), Qt::yellow);
    });
    QVERIFY(assets.hasPainter("kers.png"));
    QCOMPARE(assets.naturalSize("kers.png"), QSizeF(32, 16));
    const QImage natural = assets.image("kers.png");
    QCOMPARE(natural.size(), QSize(32, 16));
    const QImage big = assets.image("kers.png", {100, 50}, 2);
    // 100 x 50 units at scale 2 give 200 x 100 pixels.
    QCOMPARE(big.size(), QSize(200, 100));
    QCOMPARE(seen, QSizeF(100, 50)); // units; the painter is already scaled to pixels
    // The painter fills the left 50 units, which are 100 pixels here: x = 90 is inside, x = 110
    // stays transparent.
    QCOMPARE(QColor::fromRgba(big.pixel(90, 50)), QColor(Qt::yellow));
    QCOMPARE(qAlpha(big.pixel(110, 50)), 0);

    // A new registration replaces the old picture, cached or not.
    assets.registerPainter("kers.png", {32, 16}, [](QPainter& p, QSizeF s) { p.fillRect(QRectF({}, s), Qt::cyan); });
    QCOMPARE(centre(assets.image("kers.png")), QColor(Qt::cyan));
}

void TestAssets::unknownNamesDrawPlaceholderAndLogOnce()
{
    LogSpy spy;
    plat::Assets assets({QStringLiteral("/nonexistent")});
    QVERIFY(!assets.hasImage("nothing.png"));
    const QImage a = assets.image("nothing.png");
    // Another size and scale of the same unknown name must not log again; the line is written once
    // per name.
    const QImage b = assets.image("nothing.png", {100, 100}, 2);
    QCOMPARE(a.size(), QSize(64, 64));
    QCOMPARE(b.size(), QSize(200, 200));
    QVERIFY(qAlpha(a.pixel(5, 20)) > 100); // visible, not blank
    QCOMPARE(spy.count("[Assets] no picture for: nothing.png"), 1);
}

void TestAssets::namesCannotLeaveTheAssetFolders()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("assets");
    // The picture really exists one level above the asset folder, so a refusal comes from the name
    // and not from a missing file.
    writeImage(dir.filePath("secret.png"), {10, 10}, Qt::red);
    plat::Assets assets({dir.filePath("assets")});
    QVERIFY(!assets.hasImage("../secret.png"));
    QVERIFY(assets.imageFile("../secret.png").isEmpty());
}

void TestAssets::garbledFileIsDroppedWithLogLine()
{
    QTemporaryDir dir;
    QFile bad(dir.filePath("bad.png"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The signature makes it look like a PNG, but no valid data follows. The length 17 is 8
    // signature bytes, 8 of text and the closing zero.
    bad.write(QByteArray("\x89PNG\r\n\x1a\n garbage", 17));
    bad.close();
    QFile font(dir.filePath("fonts/bad.ttf"));
    // The folder must exist before the open below; the QFile above only holds the path.
    QDir(dir.path()).mkdir("fonts");
    QVERIFY(font.open(QIODevice::WriteOnly));
    font.write(QByteArray(300, '\x7f'));
    font.close();

    LogSpy spy;
    plat::Assets assets({dir.path()});
    const QImage img = assets.image("bad.png", {20, 20});
    QCOMPARE(img.size(), QSize(20, 20)); // the placeholder
    QCOMPARE(spy.count("[Assets] unreadable image: bad.png"), 1);
    // QFontInfo reports the font in use after matching, while QFont would only repeat the request.
    QCOMPARE(QFontInfo(assets.font("fonts/bad.ttf", 12)).family(), QString("DejaVu Sans"));
    QCOMPARE(spy.count("[Assets] font not found: fonts/bad.ttf"), 1);
}

void TestAssets::systemFontsMapToDejaVu()
{
    plat::Assets assets;
    const QFont regular = assets.font("systemFont", 20);
    const QFont bold = assets.font("systemFontBold", 20);
    QCOMPARE(QFontInfo(regular).family(), QString("DejaVu Sans"));
    QCOMPARE(QFontInfo(bold).family(), QString("DejaVu Sans"));
    QVERIFY(QFontInfo(regular).weight() < QFont::DemiBold);
    QVERIFY(QFontInfo(bold).weight() >= QFont::Bold);
    QCOMPARE(regular.pixelSize(), 20);
    // An empty name is the bold system font; a family name is used as it stands.
    QCOMPARE(QFontInfo(assets.font("", 12)).weight(), QFontInfo(bold).weight());
    // family() here is the name asked for, which shows that it was passed on unmapped.
    QCOMPARE(assets.font("DejaVu Serif", 12).family(), QString("DejaVu Serif"));
}

void TestAssets::screenFontsLoadWithTheirGlyphs()
{
    LogSpy spy;
    plat::Assets assets;
    QVERIFY(QFontInfo(assets.font("fonts/dash2.ttf", 80)).family().startsWith("DSEG7"));
    QVERIFY(assets.hasGlyphs("fonts/dash2.ttf", "0123456789-N R.:"));
    QVERIFY(!assets.hasGlyphs("fonts/dash2.ttf", "\u20AC")); // the check can fail
    QCOMPARE(QFontInfo(assets.font("fonts/ta_Comfortaa-Bold.ttf", 14)).family(), QString("Comfortaa"));
    QVERIFY(assets.hasGlyphs("fonts/ta_Comfortaa-Bold.ttf", "rpm x 1000 km/h mph"));
    QVERIFY(assets.hasGlyphs("fonts/Gputeks-Bold.ttf", "FUEL LAPS 0123456789"));
    for (const QString& f : plat::Assets::fontChoices()) {
        QVERIFY2(assets.hasGlyphs(f, "0123456789"), qPrintable(f));
        QVERIFY(f.startsWith("fonts/"));
    }
    // Adding or dropping a font choice means changing this number too.
    QCOMPARE(plat::Assets::fontChoices().size(), 19);
    // The spy was set before the first font was asked for, so an "[Assets]" line from any of the
    // loads above fails the test.
    for (const QString& l : LogSpy::lines())
        QVERIFY2(!l.startsWith("[Assets]"), qPrintable(l));
}

void TestAssets::missingFontFallsBackAndLogsOnce()
{
    LogSpy spy;
    plat::Assets assets;
    const QFont f = assets.font("fonts/none.ttf", 16);
    // A second size of the same missing font must not add a second line.
    assets.font("fonts/none.ttf", 24);
    QCOMPARE(QFontInfo(f).family(), QString("DejaVu Sans"));
    QVERIFY(QFontInfo(f).weight() >= QFont::Bold);
    QCOMPARE(spy.count("[Assets] font not found: fonts/none.ttf"), 1);
    // A name that climbs out of the folder is reported like a missing font, under its own name.
    assets.font("fonts/../../etc/passwd", 16);
    QCOMPARE(spy.count("[Assets] font not found: fonts/../../etc/passwd"), 1);
}

// Supplies main() with the application object that fonts need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestAssets)
#include "test_assets.moc"
