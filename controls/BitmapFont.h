#pragma once
// Bitmap-font text: a reader of BMFont text descriptors (.fnt with its glyph page images),
// named character sets, and a text object that draws from them.
//
// A descriptor comes from a file and is read as untrusted input: a file that is malformed
// or truncated is refused whole (one log line, no character set, so its texts show
// nothing); a single glyph or kerning entry that is out of range is dropped and the rest
// kept. Page file names must be plain names beside the descriptor.
//
// BitmapText is a plat::Text whose glyphs come from a character set instead of a Qt font,
// so a screen holding a plat::Text* uses it unchanged: setText, setFillColor, setAlign
// (the flow of the lines), position, scale, anchor, visibility and removal all work; text
// size follows fontSize() (a character set is drawn at its own size times its scale).
#include "platform/Display.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace plat {
class Assets;
}

struct BMFontGlyph {
    int id = 0; // Unicode code point
    int x = 0, y = 0, width = 0, height = 0; // on the page image, pixels
    int xoffset = 0, yoffset = 0;             // from the pen and the line top
    int xadvance = 0;
    int page = 0;
    bool operator==(const BMFontGlyph&) const = default;
};

struct BMFontDescriptor {
    QString face;
    int size = 0;        // the face's size in pixels (never 0 after parsing)
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0; // page image size the glyph rectangles refer to
    QStringList pages;          // page file names by page id
    QHash<int, BMFontGlyph> glyphs;
    QHash<quint64, int> kerning; // kerningKey(first, second) -> amount
    // One line per entry dropped while parsing (out of range), for the loader's log.
    QStringList dropped;

    static quint64 kerningKey(int first, int second) { return (quint64(quint32(first)) << 32) | quint32(second); }
};

// Limits against hostile files.
inline constexpr qint64 BMFONT_MAX_FILE_BYTES = 4 * 1024 * 1024;
inline constexpr int BMFONT_MAX_PAGES = 16;
inline constexpr int BMFONT_MAX_PAGE_SIZE = 8192;
inline constexpr int BMFONT_MAX_GLYPHS = 65536;
inline constexpr int BMFONT_MAX_METRIC = 4096;

// Parses the text form of a descriptor. nullopt, with the reason in *error, when it is
// malformed or truncated (fewer char or kerning lines than the counts it declares).
std::optional<BMFontDescriptor> parseBMFont(const QByteArray& text, QString* error = nullptr);

// Where each glyph of a text goes, in the character set's pixels (unscaled).
struct BitmapLayout {
    struct Quad {
        int page = 0;
        QRect source;  // on the page image
        QPointF pos;   // top-left in the text's box
    };
    QList<Quad> quads;
    QList<qreal> lineWidths;
    QSizeF size;       // advance width of the widest line x height of all lines
    QRectF ink;        // union of the glyph rectangles (may reach past `size`)
    QList<char32_t> missing; // characters the set has no glyph for, in order
};

// A descriptor with its page images, loaded once and shared by every text drawn with it.
class BitmapCharSet {
public:
    BitmapCharSet(QString name, BMFontDescriptor font, QList<QImage> pages);

    const QString& name() const { return name_; }
    const BMFontDescriptor& descriptor() const { return font_; }
    const QList<QImage>& pages() const { return pages_; }
    qreal scale() const { return scale_; }
    void setScale(qreal factor) { scale_ = factor; }
    // Text size the set draws at: the face's size times the scale.
    qreal nominalSize() const { return font_.size * scale_; }
    bool hasGlyph(char32_t c) const { return font_.glyphs.contains(int(c)); }

    // Lines break at "\n" and, with a wrap width (set pixels) above 0, between words; a
    // word wider than the wrap width breaks between characters. Characters without a
    // glyph take no room. `flow` places the shorter lines within the widest.
    BitmapLayout layout(const QString& text, qreal wrapWidth, qreal lineSpacing, plat::Align flow) const;

    // Logs, once per character, that the set lacks it.
    void reportMissing(const QList<char32_t>& missing) const;

private:
    QString name_;
    BMFontDescriptor font_;
    QList<QImage> pages_;
    qreal scale_ = 1;
    mutable QSet<char32_t> reported_;
};

// Reads a descriptor file and its pages; null, after a log line naming the file and the
// reason, when any of it cannot be used.
std::shared_ptr<BitmapCharSet> loadBitmapCharSet(const QString& name, const QString& descriptorPath);

class BitmapText : public plat::Text {
    Q_OBJECT
public:
    // A null set draws nothing and measures 0 x 0.
    BitmapText(plat::Assets& assets, std::shared_ptr<const BitmapCharSet> set, const QString& text,
               QGraphicsItem* parent);

    const BitmapCharSet* charSet() const { return set_.get(); }
    qreal lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(qreal units);

    // The laid-out lines (a wrap width does not widen them, unlike a plat::Text's box).
    qreal width() const override;
    qreal height() const override;
    qreal textWidth() const override { return width(); }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

    // How often the glyphs were recoloured (once per colour actually shown).
    int recolourCount() const { return recolours_; }
    // Characters of the current text that the set has no glyph for.
    QList<char32_t> missingCharacters() const { return current().missing; }

private:
    struct Laid {
        QString text;
        qreal size = -1, wrap = -1, spacing = -1;
        plat::Align flow = plat::Align::Left;
        BitmapLayout layout;
    };
    const BitmapLayout& current() const;
    // Set pixels to content units.
    qreal unit() const;
    void renderGlyphs();

    std::shared_ptr<const BitmapCharSet> set_;
    qreal lineSpacing_ = 0;
    mutable Laid laid_;
    QImage white_;        // the glyphs as they are on the pages
    QString whiteText_;   // what white_ shows
    qreal whiteWrap_ = -1;
    qreal whiteSize_ = -1;
    plat::Align whiteFlow_ = plat::Align::Left;
    QImage tinted_;
    QColor tintedColour_;
    QColor shownColour_; // kept across new texts: only a new colour counts as recolouring
    int recolours_ = 0;
};

// The renderer: character sets by name for the whole run, and texts made from them.
class BitmapFontRenderer {
public:
    enum class Origin { Start, Center, End }; // left/top, centre, right/bottom

    explicit BitmapFontRenderer(plat::Assets& assets) : assets_(assets) {}
    BitmapFontRenderer(const BitmapFontRenderer&) = delete;
    BitmapFontRenderer& operator=(const BitmapFontRenderer&) = delete;

    // Debug output: a line for every set loaded and every text made.
    void setDebugOutput(bool on) { debug_ = on; }
    bool debugOutput() const { return debug_; }

    // False (logged) when the file cannot be used; the name then stays unknown.
    bool addCharSet(const QString& name, const QString& descriptorPath);
    bool hasCharSet(const QString& name) const { return sets_.contains(name); }
    void scaleCharSet(const QString& name, qreal factor);
    std::shared_ptr<const BitmapCharSet> charSet(const QString& name) const { return sets_.value(name); }

    // A text in parent at (x, y): the point is the text's left end, centre or right end
    // (hOrigin) and its top, centre or bottom (vOrigin). An unknown set gives a text that
    // shows nothing.
    BitmapText* newText(const QString& charSetName, QGraphicsItem* parent, qreal x, qreal y, const QString& text,
                        Origin hOrigin, Origin vOrigin, plat::Align flow, qreal lineSpacing, qreal wrapWidth);

private:
    plat::Assets& assets_;
    QHash<QString, std::shared_ptr<BitmapCharSet>> sets_;
    bool debug_ = true;
};
