/*
 * Reads a text BMFont descriptor with its page images, lays out strings from the glyph boxes and
 * paints them in a colour. parseBMFont() checks the descriptor alone, then loadBitmapCharSet()
 * checks its glyph boxes against the decoded images before making a BitmapCharSet. Layout works in
 * the font's own units, and BitmapText multiplies by unit() to reach the wanted size. BitmapText
 * caches three stages, each made from the one before: the layout, a white glyph image and its
 * tinted copy. Texts hold their set by shared pointer, so loading a name again leaves existing
 * texts with the old set.
 */
#include "controls/BitmapFont.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// The code point limit is the top of Unicode. The line limit also covers blank lines and unknown
// tags, which the glyph and kerning limits do not count.
constexpr int MAX_CODE_POINT = 0x10FFFF;
constexpr int MAX_LINES = 200000;

using Fields = QHash<QByteArray, QByteArray>;

// One descriptor line: a tag and key=value pairs, values optionally in double quotes.
bool splitLine(const QByteArray& line, QByteArray& tag, Fields& fields, QString& error)
{
    // Walks the line once: "char id=65 x=3" gives the tag "char" and the fields id 65 and x 3. If
    // a key is repeated, the last value wins.
    int i = 0;
    const int n = int(line.size());
    auto skip = [&] {
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
    };
    skip();
    const int tagStart = i;
    while (i < n && line[i] != ' ' && line[i] != '\t')
        ++i;
    tag = line.mid(tagStart, i - tagStart);
    while (true) {
        skip();
        if (i >= n)
            return true;
        const int keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
            ++i;
        // A bare word, or a space before the equals sign, makes the line invalid and not merely
        // the field.
        if (i >= n || line[i] != '=') {
            error = QStringLiteral("expected key=value after \"%1\"")
                        .arg(QString::fromLatin1(line.mid(keyStart, std::min(i - keyStart, 24))));
            return false;
        }
        const QByteArray key = line.mid(keyStart, i - keyStart);
        ++i;
        QByteArray value;
        // Quotes let a value contain spaces, as in face="My Font"; there is no escape for a quote
        // inside one.
        if (i < n && line[i] == '"') {
            const int close = int(line.indexOf('"', i + 1));
            if (close < 0) {
                error = QStringLiteral("unterminated quote in %1").arg(QString::fromLatin1(key));
                return false;
            }
            value = line.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const int start = i;
            while (i < n && line[i] != ' ' && line[i] != '\t')
                ++i;
            value = line.mid(start, i - start);
        }
        fields.insert(key, value);
    }
}

bool intField(const Fields& f, const char* key, int& out, QString& error, const QByteArray& tag)
{
    const auto it = f.constFind(QByteArray(key));
    if (it == f.constEnd()) {
        error = QStringLiteral("%1 without %2").arg(QString::fromLatin1(tag), QLatin1String(key));
        return false;
    }
    bool ok = false;
    // Parsed as 64 bits and then range checked, so 3000000000 is refused and not wrapped to a
    // negative int. out is written only on success.
    const qlonglong v = it->toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX) {
        error = QStringLiteral("%1 %2 is not a number").arg(QString::fromLatin1(tag), QLatin1String(key));
        return false;
    }
    out = int(v);
    return true;
}

// An absent key reads as an empty value, which toInt() rejects, so missing and malformed fields
// both give the fallback.
int optionalInt(const Fields& f, const char* key, int fallback)
{
    bool ok = false;
    const int v = f.value(QByteArray(key)).toInt(&ok);
    return ok ? v : fallback;
}

bool inMetricRange(int v) { return v >= -BMFONT_MAX_METRIC && v <= BMFONT_MAX_METRIC; }

// loadBitmapCharSet() joins this name to the descriptor's folder, so anything that could lead
// elsewhere is refused: separators, "..", a drive colon and a NUL. "../a.png" fails, and so does
// the harmless "a..b.png".
bool plainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

QString codePoint(char32_t c)
{
    // Padded to at least four digits: 0x41 becomes U+0041, while 0x1F600 keeps its five.
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

// Separates two kinds of trouble. A malformed line, a broken limit or a missing part fails the
// whole font with a reason, while a single glyph or kerning pair with bad values is noted in
// dropped and parsing goes on. errorOut may be null.
std::optional<BMFontDescriptor> parseBMFont(const QByteArray& text, QString* errorOut)
{
    auto fail = [&](const QString& why) -> std::optional<BMFontDescriptor> {
        if (errorOut)
            *errorOut = why;
        return std::nullopt;
    };
    if (text.size() > BMFONT_MAX_FILE_BYTES)
        return fail(QStringLiteral("file larger than %1 bytes").arg(BMFONT_MAX_FILE_BYTES));
    if (text.startsWith("BMF"))
        return fail(QStringLiteral("binary descriptors are not read"));
    // Apart from binary data this also catches UTF-16 text, where plain letters carry a zero byte.
    if (text.contains('\0'))
        return fail(QStringLiteral("not a text descriptor"));

    BMFontDescriptor font;
    bool haveCommon = false;
    int pageCount = 0;
    // -1 means that no count was declared, which switches off the matching truncation test at the
    // end.
    int declaredChars = -1, declaredKernings = -1;
    int charLines = 0, kerningLines = 0;
    int infoSize = 0;
    QList<bool> pageSeen;

    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() > MAX_LINES)
        return fail(QStringLiteral("too many lines"));
    for (int ln = 0; ln < lines.size(); ++ln) {
        QByteArray line = lines[ln];
        // Descriptors with CRLF line ends leave the CR behind after splitting on LF; it would
        // otherwise stick to the last value and spoil its number.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QByteArray tag;
        Fields f;
        QString error;
        const QString where = QStringLiteral("line %1: ").arg(ln + 1);
        if (!splitLine(line, tag, f, error))
            return fail(where + error);

        if (tag == "info") {
            // Negative sizes are a BMFont convention (matching the cell height).
            infoSize = int(std::min<qint64>(std::llabs(qint64(optionalInt(f, "size", 0))), BMFONT_MAX_METRIC + 1));
            font.face = QString::fromUtf8(f.value("face"));
        } else if (tag == "common") {
            if (!intField(f, "lineHeight", font.lineHeight, error, tag) || !intField(f, "base", font.base, error, tag)
                || !intField(f, "scaleW", font.scaleW, error, tag) || !intField(f, "scaleH", font.scaleH, error, tag)
                || !intField(f, "pages", pageCount, error, tag))
                return fail(where + error);
            if (font.lineHeight <= 0 || font.lineHeight > BMFONT_MAX_METRIC || !inMetricRange(font.base))
                return fail(where + QStringLiteral("line height out of range"));
            if (font.scaleW <= 0 || font.scaleH <= 0 || font.scaleW > BMFONT_MAX_PAGE_SIZE
                || font.scaleH > BMFONT_MAX_PAGE_SIZE)
                return fail(where + QStringLiteral("page size out of range"));
            if (pageCount < 1 || pageCount > BMFONT_MAX_PAGES)
                return fail(where + QStringLiteral("page count out of range"));
            // Sized here so that a checked page id can index both lists; this is why page lines
            // must follow the common line.
            font.pages = QStringList(pageCount, QString());
            pageSeen = QList<bool>(pageCount, false);
            haveCommon = true;
        } else if (tag == "page") {
            if (!haveCommon)
                return fail(where + QStringLiteral("page before common"));
            int id = 0;
            if (!intField(f, "id", id, error, tag))
                return fail(where + error);
            if (id < 0 || id >= pageCount)
                return fail(where + QStringLiteral("page id %1 out of range").arg(id));
            const QString file = QString::fromUtf8(f.value("file"));
            if (!plainFileName(file))
                return fail(where + QStringLiteral("page file name not allowed: \"%1\"").arg(file.left(64)));
            // A repeated id replaces the file name given before.
            font.pages[id] = file;
            pageSeen[id] = true;
        } else if (tag == "chars") {
            if (!intField(f, "count", declaredChars, error, tag))
                return fail(where + error);
            if (declaredChars < 0 || declaredChars > BMFONT_MAX_GLYPHS)
                return fail(where + QStringLiteral("char count out of range"));
        } else if (tag == "char") {
            if (!haveCommon)
                return fail(where + QStringLiteral("char before common"));
            BMFontGlyph g;
            if (!intField(f, "id", g.id, error, tag) || !intField(f, "x", g.x, error, tag)
                || !intField(f, "y", g.y, error, tag) || !intField(f, "width", g.width, error, tag)
                || !intField(f, "height", g.height, error, tag) || !intField(f, "xoffset", g.xoffset, error, tag)
                || !intField(f, "yoffset", g.yoffset, error, tag) || !intField(f, "xadvance", g.xadvance, error, tag))
                return fail(where + error);
            // The page may be left out, and g then keeps the page it was created with, but a page
            // that is present must be a valid number.
            if (f.contains("page") && !intField(f, "page", g.page, error, tag))
                return fail(where + error);
            // Counted before the checks below, so a dropped glyph still counts as found: 100
            // declared with 3 bad ones is not taken for a truncated file.
            ++charLines;
            if (charLines > BMFONT_MAX_GLYPHS)
                return fail(where + QStringLiteral("too many glyphs"));
            // Negative sizes are ruled out before the edge tests use them. Those subtract the
            // width from the page size, as x + width could overflow for a huge x. On a page 256
            // wide, a glyph 20 wide may start at x 236 at most.
            if (g.id < 0 || g.id > MAX_CODE_POINT) {
                font.dropped << where + QStringLiteral("glyph id %1 out of range").arg(g.id);
            } else if (g.page < 0 || g.page >= pageCount) {
                font.dropped << where + QStringLiteral("glyph %1 on page %2, which does not exist").arg(g.id).arg(g.page);
            } else if (g.x < 0 || g.y < 0 || g.width < 0 || g.height < 0 || g.x > font.scaleW - g.width
                       || g.y > font.scaleH - g.height) {
                font.dropped << where + QStringLiteral("glyph %1 lies outside its page").arg(g.id);
            } else if (!inMetricRange(g.xoffset) || !inMetricRange(g.yoffset) || !inMetricRange(g.xadvance)) {
                font.dropped << where + QStringLiteral("glyph %1 metrics out of range").arg(g.id);
            } else {
                // A later glyph with the same id replaces the earlier one.
                font.glyphs.insert(g.id, g);
            }
        } else if (tag == "kernings") {
            if (!intField(f, "count", declaredKernings, error, tag))
                return fail(where + error);
            if (declaredKernings < 0 || declaredKernings > BMFONT_MAX_GLYPHS * 4)
                return fail(where + QStringLiteral("kerning count out of range"));
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!intField(f, "first", first, error, tag) || !intField(f, "second", second, error, tag)
                || !intField(f, "amount", amount, error, tag))
                return fail(where + error);
            ++kerningLines;
            if (kerningLines > BMFONT_MAX_GLYPHS * 4)
                return fail(where + QStringLiteral("too many kerning pairs"));
            // The two characters need not have glyphs; such a pair is stored but never looked up
            // by layout().
            if (first < 0 || first > MAX_CODE_POINT || second < 0 || second > MAX_CODE_POINT || !inMetricRange(amount))
                font.dropped << where + QStringLiteral("kerning pair out of range");
            else
                font.kerning.insert(BMFontDescriptor::kerningKey(first, second), amount);
        }
        // Other tags (a future or foreign extension) are skipped.
    }

    if (!haveCommon)
        return fail(QStringLiteral("no common line"));
    for (int i = 0; i < pageCount; ++i)
        if (!pageSeen[i])
            return fail(QStringLiteral("page %1 missing").arg(i));
    // Only too few lines mean a truncated file; more than declared is accepted.
    if (declaredChars >= 0 && charLines < declaredChars)
        return fail(QStringLiteral("truncated: %1 chars declared, %2 found").arg(declaredChars).arg(charLines));
    if (declaredKernings >= 0 && kerningLines < declaredKernings)
        return fail(QStringLiteral("truncated: %1 kerning pairs declared, %2 found").arg(declaredKernings).arg(kerningLines));
    if (font.glyphs.isEmpty())
        return fail(QStringLiteral("no usable glyphs"));
    // A missing, zero or oversized info size falls back to the line height, which the common line
    // has already proved positive. unit() divides by this value.
    font.size = infoSize > 0 && infoSize <= BMFONT_MAX_METRIC ? infoSize : font.lineHeight;
    return font;
}

// ---- BitmapCharSet ----

BitmapCharSet::BitmapCharSet(QString name, BMFontDescriptor font, QList<QImage> pages)
    : name_(std::move(name)), font_(std::move(font)), pages_(std::move(pages))
{
}

// Breaks the text into lines greedily, then places the glyphs line by line. All lengths are in
// font units, and a wrapWidth of 0 or less turns wrapping off.
BitmapLayout BitmapCharSet::layout(const QString& text, qreal wrapWidth, qreal lineSpacing, plat::Align flow) const
{
    BitmapLayout out;
    struct Piece {
        char32_t c;
        const BMFontGlyph* g;
    };
    auto kern = [&](char32_t a, char32_t b) {
        return font_.kerning.isEmpty() ? 0 : font_.kerning.value(BMFontDescriptor::kerningKey(int(a), int(b)), 0);
    };
    // Must add up advances and kerning just as the placing loop below moves its pen, with no
    // kerning before a line's first glyph, or centred and right-aligned lines would be off.
    auto widthOf = [&](const std::vector<Piece>& line) {
        qreal w = 0;
        for (size_t i = 0; i < line.size(); ++i)
            w += line[i].g->xadvance + (i > 0 ? kern(line[i - 1].c, line[i].c) : 0);
        return w;
    };

    std::vector<std::vector<Piece>> lines;
    std::vector<Piece> cur;
    qreal w = 0;
    // Index in cur of the latest space, or -1 when the line has none to break at.
    int lastSpace = -1;
    auto newLine = [&] {
        lines.push_back(std::move(cur));
        cur.clear();
        w = 0;
        lastSpace = -1;
    };
    // Works on whole code points, so a character outside the basic plane is one lookup and not two
    // surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            newLine();
            continue;
        }
        if (c == U'\r')
            continue;
        const auto it = font_.glyphs.constFind(int(c));
        // A character without a glyph takes no room, and its neighbours are kerned as if it were
        // not there.
        if (it == font_.glyphs.constEnd()) {
            out.missing << c;
            continue;
        }
        const qreal adv = it->xadvance + (cur.empty() ? 0 : kern(cur.back().c, c));
        // A space never starts a new line, so trailing spaces may run past the width, and a line's
        // first glyph is placed however wide it is. Example with advances of 10, no kerning and
        // width 45: in "ab cd" the d would reach 50, so the line is cut to "ab", c moves down, and
        // d joins it at width 20.
        if (wrapWidth > 0 && !cur.empty() && c != U' ' && w + adv > wrapWidth) {
            if (lastSpace >= 0) {
                std::vector<Piece> rest(cur.begin() + lastSpace + 1, cur.end());
                // Cuts the space off as well, so it counts in neither line's width.
                cur.resize(size_t(lastSpace));
                newLine();
                cur = std::move(rest);
                // Measured afresh, since the first glyph moved down no longer has kerning against
                // the space before it.
                w = widthOf(cur);
            } else {
                // With no space to break at, a long word is split just before this character.
                newLine();
            }
        }
        // adv cannot be reused here: a break may have changed which glyph comes before this one.
        w += cur.empty() ? it->xadvance : it->xadvance + kern(cur.back().c, c);
        cur.push_back({c, &*it});
        if (c == U' ')
            lastSpace = int(cur.size()) - 1;
    }
    // Pushed even when empty, so there is at least one line, and empty text has the height of one
    // line.
    lines.push_back(std::move(cur));

    qreal widest = 0;
    for (const auto& line : lines) {
        out.lineWidths << widthOf(line);
        widest = std::max(widest, out.lineWidths.back());
    }
    const qreal step = font_.lineHeight + lineSpacing;
    for (size_t li = 0; li < lines.size(); ++li) {
        const qreal lw = out.lineWidths[int(li)];
        // Lines are aligned within the widest line, not within wrapWidth. With a widest line of
        // 100, a line of 60 starts at 20 when centred and at 40 when aligned right.
        qreal pen = flow == plat::Align::Center ? (widest - lw) / 2 : flow == plat::Align::Right ? widest - lw : 0;
        const qreal top = qreal(li) * step;
        const auto& line = lines[li];
        for (size_t i = 0; i < line.size(); ++i) {
            const BMFontGlyph& g = *line[i].g;
            if (i > 0)
                pen += kern(line[i - 1].c, line[i].c);
            // A glyph without area, such as a space, yields nothing to draw but still moves the
            // pen.
            if (g.width > 0 && g.height > 0) {
                BitmapLayout::Quad q{g.page, QRect(g.x, g.y, g.width, g.height), QPointF(pen + g.xoffset, top + g.yoffset)};
                // Kept apart from size because glyph offsets can be negative or reach beyond the
                // advance, so the ink may stick out of the layout box.
                out.ink |= QRectF(q.pos, QSizeF(g.width, g.height));
                out.quads << q;
            }
            pen += g.xadvance;
        }
    }
    const bool empty = text.isEmpty();
    // Spacing falls between lines only: three lines of height 20 with spacing 4 make 3 * 20 + 2 *
    // 4 = 68.
    out.size = QSizeF(empty ? 0 : widest, qreal(lines.size()) * font_.lineHeight + qreal(lines.size() - 1) * lineSpacing);
    return out;
}

void BitmapCharSet::reportMissing(const QList<char32_t>& missing) const
{
    for (const char32_t c : missing) {
        // Layout is repeated whenever a text changes, so each missing character is logged once per
        // set.
        if (reported_.contains(c))
            continue;
        reported_.insert(c);
        plat::log(QStringLiteral("[BMF] %1 has no glyph for %2").arg(name_, codePoint(c)));
    }
}

std::shared_ptr<BitmapCharSet> loadBitmapCharSet(const QString& name, const QString& descriptorPath)
{
    const QString file = QFileInfo(descriptorPath).fileName();
    auto refuse = [&](const QString& why) {
        plat::log(QStringLiteral("[BMF] cannot use font %1 (%2): %3").arg(name, file, why));
        return nullptr;
    };
    QFile in(descriptorPath);
    if (!in.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("file not found or unreadable"));
    // Reads one byte more than allowed, so an oversized file fails the size test in parseBMFont()
    // and is not parsed as a cut-off piece.
    const QByteArray bytes = in.read(BMFONT_MAX_FILE_BYTES + 1);
    QString error;
    std::optional<BMFontDescriptor> font = parseBMFont(bytes, &error);
    if (!font)
        return refuse(error);

    const QDir dir = QFileInfo(descriptorPath).absoluteDir();
    QList<QImage> pages;
    // Images are appended in page id order, which lets a glyph's page number index the list.
    for (const QString& page : std::as_const(font->pages)) {
        QImageReader reader(dir.filePath(page));
        const QSize declared = reader.size();
        // Checked before decoding, so a hostile page cannot make us allocate a huge image.
        if (!declared.isValid() || declared.width() > BMFONT_MAX_PAGE_SIZE || declared.height() > BMFONT_MAX_PAGE_SIZE)
            return refuse(QStringLiteral("page image %1 missing, unreadable or too large").arg(page));
        QImage img = reader.read();
        if (img.isNull())
            return refuse(QStringLiteral("page image %1 unreadable").arg(page));
        pages << img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The glyph rectangles were checked against the declared page size; check them against
    // the images as they are too.
    for (auto it = font->glyphs.begin(); it != font->glyphs.end();) {
        // Glyphs without area are kept wherever they lie, since layout() makes no quad from them
        // but needs their advance. erase() returns the next entry, so the iterator moves on only
        // in the other branch.
        const QImage& img = pages[it->page];
        if (!img.rect().contains(QRect(it->x, it->y, it->width, it->height)) && it->width > 0 && it->height > 0) {
            font->dropped << QStringLiteral("glyph %1 lies outside page image %2").arg(it->id).arg(it->page);
            it = font->glyphs.erase(it);
        } else {
            ++it;
        }
    }
    if (font->glyphs.isEmpty())
        return refuse(QStringLiteral("no usable glyphs"));
    // One line with the number of entries and the first of them, so a badly broken font does not
    // flood the log.
    if (!font->dropped.isEmpty())
        plat::log(QStringLiteral("[BMF] font %1 (%2): %3 entries dropped, first: %4")
                      .arg(name, file)
                      .arg(font->dropped.size())
                      .arg(font->dropped.front()));
    return std::make_shared<BitmapCharSet>(name, std::move(*font), std::move(pages));
}

// ---- BitmapText ----

BitmapText::BitmapText(plat::Assets& assets, std::shared_ptr<const BitmapCharSet> set, const QString& text,
                       QGraphicsItem* parent)
    : plat::Text(assets, text, QStringLiteral("systemFont"), set ? set->nominalSize() : 0, parent), set_(std::move(set))
{
}

void BitmapText::setLineSpacing(qreal units)
{
    if (units == lineSpacing_)
        return;
    // Qt needs this call before the value changes, because boundingRect() depends on the spacing
    // through current().
    prepareGeometryChange();
    lineSpacing_ = units;
    update();
}

// Text units per font unit: a font size of 24 with a descriptor size of 32 gives 0.75. Without a
// set it is 0, which makes width and height 0.
qreal BitmapText::unit() const
{
    if (!set_ || set_->descriptor().size <= 0)
        return 0;
    return fontSize() / set_->descriptor().size;
}

const BitmapLayout& BitmapText::current() const
{
    const qreal u = unit();
    const qreal wrap = u > 0 && boxWidth() > 0 ? boxWidth() / u : 0;
    const qreal spacing = u > 0 ? lineSpacing_ / u : 0;
    if (laid_.size != fontSize() || laid_.wrap != wrap || laid_.spacing != spacing || laid_.flow != align()
        || laid_.text != text()) {
        laid_.text = text();
        laid_.size = fontSize();
        laid_.wrap = wrap;
        laid_.spacing = spacing;
        laid_.flow = align();
        laid_.layout = set_ ? set_->layout(laid_.text, wrap, spacing, laid_.flow) : BitmapLayout{};
        if (set_)
            set_->reportMissing(laid_.layout.missing);
    }
    return laid_.layout;
}

qreal BitmapText::width() const { return current().size.width() * unit(); }
qreal BitmapText::height() const { return current().size.height() * unit(); }

QRectF BitmapText::boundingRect() const
{
    const BitmapLayout& l = current();
    const qreal u = unit();
    const QPointF o = anchorOffset();
    // Joins the layout box with the ink, which can overhang it, and adds a margin of 1 on each
    // side; painting outside this rectangle could leave traces on screen.
    QRectF r(o, l.size * u);
    if (!l.ink.isEmpty())
        r |= QRectF(o + l.ink.topLeft() * u, l.ink.size() * u);
    return r.adjusted(-1, -1, 1, 1);
}

void BitmapText::renderGlyphs()
{
    const BitmapLayout& l = current();
    if (!white_.isNull() && whiteText_ == laid_.text && whiteSize_ == laid_.size && whiteWrap_ == laid_.wrap
        && whiteFlow_ == laid_.flow)
        return;
    whiteText_ = laid_.text;
    whiteSize_ = laid_.size;
    whiteWrap_ = laid_.wrap;
    whiteFlow_ = laid_.flow;
    // The tinted copy was made from the old glyph image, so it is dropped and paint() makes a new
    // one.
    tinted_ = {};
    tintedColour_ = QColor();
    // Stays null for a text without ink, which paint() takes as nothing to draw.
    white_ = {};
    if (l.ink.isEmpty())
        return;
    // Rounded outwards to whole pixels, as the ink may start at a negative or fractional place. If
    // it starts at -2.5 the image starts at -3, and a quad there is drawn at 0.5.
    const QRect area = l.ink.toAlignedRect();
    white_ = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    white_.fill(Qt::transparent);
    QPainter p(&white_);
        const auto& pages = set_->pages();
    for (const BitmapLayout::Quad& q : l.quads)
        p.drawImage(q.pos - QPointF(area.topLeft()), pages[q.page], q.source);
}

void BitmapText::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!set_ || text().isEmpty() || fillColor().alpha() == 0)
        return;
    renderGlyphs();
    if (white_.isNull())
        return;
    const QColor c = fillColor();
    // White_ itself is left untouched, so a colour change starts from the plain glyphs and needs
    // no new glyph drawing.
    if (tinted_.isNull() || c != tintedColour_) {
        // Multiplies every glyph pixel by the colour: the sheets are white on transparent.
        tinted_ = white_.copy();
        // The image is premultiplied, so the colour channels are scaled by the colour and its
        // alpha, hence 255 * 255 = 65025, and alpha by alpha alone. An opaque white pixel with red
        // 200 and alpha 128 becomes red 100 and alpha 128.
        const uint tr = uint(c.red()), tg = uint(c.green()), tb = uint(c.blue()), ta = uint(c.alpha());
        for (int y = 0; y < tinted_.height(); ++y) {
            auto* px = reinterpret_cast<QRgb*>(tinted_.scanLine(y));
            for (int x = 0; x < tinted_.width(); ++x) {
                const QRgb v = px[x];
                px[x] = qRgba(int(qRed(v) * tr * ta / 65025), int(qGreen(v) * tg * ta / 65025),
                              int(qBlue(v) * tb * ta / 65025), int(qAlpha(v) * ta / 255));
            }
        }
        tintedColour_ = c;
        // Counts real colour changes only: a new text clears tintedColour_ and forces a new tint,
        // but shownColour_ survives it.
        if (c != shownColour_)
            ++recolours_;
        shownColour_ = c;
    }
    const qreal u = unit();
    // Has to be the same rectangle as in renderGlyphs(), since its corner tells where the image
    // belongs. Scaling to the text's size happens only here.
    const QRect area = current().ink.toAlignedRect();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(anchorOffset() + QPointF(area.topLeft()) * u, QSizeF(area.size()) * u), tinted_);
}

// ---- BitmapFontRenderer ----

bool BitmapFontRenderer::addCharSet(const QString& name, const QString& descriptorPath)
{
    std::shared_ptr<BitmapCharSet> set = loadBitmapCharSet(name, descriptorPath);
    // On failure a set already stored under this name stays in use.
    if (!set)
        return false;
    if (debug_)
        plat::log(QStringLiteral("[BMF] %1: %2 glyphs on %3 page(s) from %4")
                      .arg(name)
                      .arg(set->descriptor().glyphs.size())
                      .arg(set->pages().size())
                      .arg(descriptorPath));
    // Replaces a set stored under the same name.
    sets_.insert(name, std::move(set));
    return true;
}

void BitmapFontRenderer::scaleCharSet(const QString& name, qreal factor)
{
    const auto it = sets_.find(name);
    // An unknown name, and a factor that is zero, negative or not finite, is ignored.
    if (it != sets_.end() && std::isfinite(factor) && factor > 0)
        (*it)->setScale(factor);
}

// Returns a text even for an unknown font name: its set is then null, its size 0, and it paints
// nothing.
BitmapText* BitmapFontRenderer::newText(const QString& charSetName, QGraphicsItem* parent, qreal x, qreal y,
                                        const QString& text, Origin hOrigin, Origin vOrigin, plat::Align flow,
                                        qreal lineSpacing, qreal wrapWidth)
{
    auto* t = new BitmapText(assets_, sets_.value(charSetName), text, parent);
    // Start, middle and end become anchor fractions 0, 0.5 and 1 of the text's own box, so (x, y)
    // marks that point of the text.
    auto anchor = [](Origin o) { return o == Origin::Start ? 0.0 : o == Origin::End ? 1.0 : 0.5; };
    t->setAlign(flow);
    t->setLineSpacing(lineSpacing);
    t->setWidth(wrapWidth);
    t->setAnchor(anchor(hOrigin), anchor(vOrigin));
    t->setPosition(x, y);
    if (debug_ && !sets_.contains(charSetName))
        plat::log(QStringLiteral("[BMF] text made with unknown font %1").arg(charSetName));
    return t;
}
