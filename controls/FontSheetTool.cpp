// Build tool: draws the bitmap-font sheets ("arialN.fnt" BMFont text descriptors, each with
// one glyph page "arialN_0.png", white glyphs on transparent) from a font file.
//
//     kestrova_fontsheets FONT.ttf OUTDIR
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSaveFile>
#include <QDir>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct SheetSpec {
    int size;
    QList<char32_t> chars;
};

QList<char32_t> range(char32_t from, char32_t to)
{
    QList<char32_t> out;
    // Both ends are included: range(32, 126) gives 95 characters.
    for (char32_t c = from; c <= to; ++c)
        out << c;
    return out;
}

QList<char32_t> fromText(const QString& s)
{
    QList<char32_t> out;
    // Going through UCS-4 keeps a character outside the basic plane as one entry instead of two
    // surrogates.
    for (const char32_t c : s.toUcs4())
        out << c;
    return out;
}

// One character's picture, its metrics and its place on the page. drawGlyph fills in everything
// except x and y, which pack sets; a blank glyph keeps them at 0. The offsets run from the pen
// position and the top of the line to the ink box.
struct Glyph {
    char32_t c = 0;
    QImage image; // tight ink box, white on transparent; null for blank glyphs
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int x = 0, y = 0;
};

// The glyph drawn alone at the pen, cropped to its ink.
Glyph drawGlyph(const QFont& font, const QFontMetricsF& fm, char32_t c)
{
    Glyph g;
    g.c = c;
    const QString s = QString::fromUcs4(&c, 1);
    g.xadvance = int(std::lround(fm.horizontalAdvance(s)));
    // Room for ink that reaches outside the advance box, as slanted or accented shapes may; at
    // size 16 it is 12 pixels on each side.
    const int pad = font.pixelSize() / 2 + 4;
    QImage cell(int(std::ceil(fm.horizontalAdvance(s))) + 2 * pad, int(std::ceil(fm.height())) + 2 * pad,
                QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and stray pixels would count as ink in the scan below.
    cell.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&cell);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QPointF(pad, pad + fm.ascent()), s);
    }
    // Starts as an inside-out box, so the first ink pixel sets all four sides, and right stays -1
    // when there is none.
    int left = cell.width(), top = cell.height(), right = -1, bottom = -1;
    for (int y = 0; y < cell.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
        for (int x = 0; x < cell.width(); ++x)
            if (qAlpha(row[x]) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    // A blank glyph such as the space keeps its advance and has no image.
    if (right < 0)
        return g;
    g.image = cell.copy(left, top, right - left + 1, bottom - top + 1);
    // Taking off the padding makes the offsets relative to the pen and the line's top; xoffset is
    // negative when ink starts left of the pen.
    g.xoffset = left - pad;
    g.yoffset = top - pad;
    return g;
}

// Shelf packing, tallest first; returns the page size.
QSize pack(std::vector<Glyph>& glyphs)
{
    constexpr int gap = 2;
    qint64 area = 0;
    for (const Glyph& g : glyphs)
        area += qint64(g.image.width() + gap) * (g.image.height() + gap);
    // Doubles the width until a square page would hold the glyphs with 30% to spare, stopping at
    // 4096. An area of 100000 needs 130000: 256 * 256 is too small, so the width becomes 512.
    int width = 64;
    while (width < 4096 && qint64(width) * width < area * 13 / 10)
        width *= 2;
    // Sorting pointers leaves the glyphs in character order while x and y are written straight
    // into them. The vector must not grow while these pointers are in use.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs)
        if (!g.image.isNull())
            order.push_back(&g);
    // Glyphs of similar height share a shelf, which wastes less space; the stable sort keeps equal
    // heights in character order.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        return a->image.height() > b->image.height();
    });
    int x = gap, y = gap, shelf = 0;
    for (Glyph* g : order) {
        // The glyph and the gap to its right must fit, else a new shelf starts below the tallest
        // glyph of the current one.
        if (x + g->image.width() + gap > width) {
            x = gap;
            y += shelf + gap;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->image.width() + gap;
        shelf = std::max(shelf, g->image.height());
    }
    // Rounds the height up to a multiple of 4: 61 becomes 64.
    const int height = (y + shelf + gap + 3) / 4 * 4;
    return {width, height};
}

bool writeSheet(const QString& family, const QString& outDir, const SheetSpec& wanted)
{
    QFont font(family);
    font.setPixelSize(wanted.size);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without NoFontMerging, Qt could fill in missing characters from other installed fonts.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoFontMerging));
    const QFontMetricsF fm(font);
    const QRawFont raw = QRawFont::fromFont(font);

    std::vector<Glyph> glyphs;
    for (const char32_t c : wanted.chars)
        if (c == U' ' || raw.supportsCharacter(uint(c)))
            glyphs.push_back(drawGlyph(font, fm, c));
    const QSize pageSize = pack(glyphs);
    QImage page(pageSize, QImage::Format_ARGB32);
    page.fill(Qt::transparent);
    {
        QPainter p(&page);
        for (const Glyph& g : glyphs)
            if (!g.image.isNull())
                p.drawImage(g.x, g.y, g.image);
    }
    const QString base = QStringLiteral("arial%1").arg(wanted.size);
    const QString pageName = base + QStringLiteral("_0.png");
    if (!page.save(outDir + QLatin1Char('/') + pageName, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(pageName));
        return false;
    }

    // Kerning the face applies between two of the sheet's characters.
    QList<QString> pairs;
    for (const Glyph& a : glyphs)
        for (const Glyph& b : glyphs) {
            // The space is skipped on either side, so no kerning is written for it.
            if (a.c == U' ' || b.c == U' ')
                continue;
            const QString sa = QString::fromUcs4(&a.c, 1), sb = QString::fromUcs4(&b.c, 1);
            // Kerning is what the pair's width differs by from the two single widths: 20.6 for a
            // pair of 11 and 11 gives -1.4, written as -1. The 0.5 limit matches the rounding, so
            // no pair with amount 0 is written.
            const double k = fm.horizontalAdvance(sa + sb) - fm.horizontalAdvance(sa) - fm.horizontalAdvance(sb);
            if (std::fabs(k) >= 0.5)
                pairs << QStringLiteral("kerning first=%1 second=%2 amount=%3")
                             .arg(uint(a.c))
                             .arg(uint(b.c))
                             .arg(std::lround(k));
        }

    // The text goes to a temporary file that replaces the target only on commit, so a failed run
    // leaves no half-written descriptor.
    QSaveFile out(outDir + QLatin1Char('/') + base + QStringLiteral(".fnt"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream ts(&out);
    // The spacing of 2,2 repeats the gap used in pack and has to change with it.
    ts << QStringLiteral("info face=\"%1\" size=%2 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
                         "aa=1 padding=0,0,0,0 spacing=2,2\n")
              .arg(family)
              .arg(wanted.size);
    ts << QStringLiteral("common lineHeight=%1 base=%2 scaleW=%3 scaleH=%4 pages=1 packed=0\n")
              .arg(int(std::ceil(fm.height())))
              .arg(int(std::lround(fm.ascent())))
              .arg(pageSize.width())
              .arg(pageSize.height());
    // The page is named without a folder, as both files are written to the same one.
    ts << QStringLiteral("page id=0 file=\"%1\"\n").arg(pageName);
    ts << QStringLiteral("chars count=%1\n").arg(glyphs.size());
    for (const Glyph& g : glyphs)
        ts << QStringLiteral("char id=%1 x=%2 y=%3 width=%4 height=%5 xoffset=%6 yoffset=%7 xadvance=%8 page=0 chnl=15\n")
                  .arg(uint(g.c))
                  .arg(g.x)
                  .arg(g.y)
                  .arg(g.image.width())
                  .arg(g.image.height())
                  .arg(g.xoffset)
                  .arg(g.yoffset)
                  .arg(g.xadvance);
    ts << QStringLiteral("kernings count=%1\n").arg(pairs.size());
    for (const QString& k : pairs)
        ts << k << '\n';
    // The stream has its own buffer; it must reach the file before commit closes it.
    ts.flush();
    return out.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's font and text drawing classes need the application object to exist first.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrova_fontsheets FONT.ttf OUTDIR\n");
        return 2;
    }
    const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[1]));
    // A failed load gives a negative id, which ends up as an empty list and the same error exit.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        std::fprintf(stderr, "cannot load font %s\n", argv[1]);
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outDir);

    // Printable ASCII and Latin-1 (accented names, the degree sign 176) up to 128; the two
    // large sheets serve big numbers and gear letters.
    const QList<char32_t> text = range(32, 126) + range(160, 255);
    // These sizes must cover the sheets that Font::sheetFor can choose, because Font builds its
    // file names from the same numbers.
    const QList<SheetSpec> specs{
        {16, text}, {24, text}, {32, text}, {48, text}, {64, text}, {128, text},
        {146, range(32, 126) + QList<char32_t>{176}},
        {512, fromText(QStringLiteral(" -.:0123456789NR\u00B0"))},
    };
    // Stops at the first sheet that fails; the sheets written before it stay in the folder.
    for (const SheetSpec& s : specs)
        if (!writeSheet(families.front(), outDir, s))
            return 1;
    return 0;
}
