#pragma once
// Images and fonts by the names the screens use.
//
// Images: a name such as "tachoneedle.png" is served from a file of that name under one of
// the asset folders when one exists ("name@2x.png" is preferred at a display scale of 1.1 or
// more), otherwise by a painter registered under the name, which draws the picture as vector
// shapes at the size asked for. Any other name draws a visible placeholder and logs once.
// Modules register painters for the images they name, on the Assets object they are given:
//
//     assets.registerPainter("kers.png", {32, 32}, [](QPainter& p, QSizeF s) { ... });
//
// Fonts: the font files the screens name ("fonts/dash2.ttf") are loaded from the asset
// folders' fonts/ into QFontDatabase; "systemFont" and "systemFontBold" are DejaVu Sans and
// DejaVu Sans Bold; any other name is taken as a family name.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;

namespace plat {

using ImagePainter = std::function<void(QPainter& painter, QSizeF size)>;

// 2 (the "@2x" variant) at a display scale of 1.1 or more, else 1.
int imageVariant(qreal displayScale);
// "name@2x.png" for variant 2, name itself for variant 1.
QString variantFileName(const QString& name, int variant);

class Assets {
public:
    // Folders searched for image files and fonts/, in order. Empty: defaultFolders().
    explicit Assets(QStringList folders = {});
    Assets(const Assets&) = delete;
    Assets& operator=(const Assets&) = delete;

    // The "assets" folder beside the executable, then the build tree's and the source tree's.
    static QStringList defaultFolders();
    QStringList folders() const { return folders_; }

    // Painters: drawn into a transparent image, with `size` in units and the painter already
    // scaled to device pixels. A later registration under the same name replaces the earlier.
    void registerPainter(const QString& name, QSizeF naturalSize, ImagePainter painter);
    bool hasPainter(const QString& name) const { return painters_.contains(name); }
    // True when a file or a painter serves the name.
    bool hasImage(const QString& name) const;
    // Path of the file serving name at the variant, or empty.
    QString imageFile(const QString& name, int variant = 1) const;
    // Size in units: a file's pixel size (halved for an @2x file), a painter's natural size,
    // the placeholder's 64 x 64.
    QSizeF naturalSize(const QString& name) const;

    // The picture at `size` units (empty: natural size) for a display scale: variant 2 makes
    // an image of twice the pixels. Files are returned as stored (the caller scales them);
    // painters draw at exactly size x variant pixels. Cached.
    QImage image(const QString& name, QSizeF size = {}, qreal displayScale = 1) const;

    // Fonts. font() maps a font name (a file under fonts/, "systemFont", "systemFontBold" or a
    // family name) to a QFont with the pixel size in units (hinting off, so text measures the
    // same at every scale). A font file that cannot be found or loaded gives the bold
    // system font and logs once.
    QFont font(const QString& fontName, qreal size) const;
    // Whether the font that fontName gives has a glyph for every character of text.
    bool hasGlyphs(const QString& fontName, const QString& text) const;
    // The font files offered to the user for the screens' fonts, in order ("fonts/...").
    static QStringList fontChoices();

private:
    struct Painter {
        QSizeF natural;
        ImagePainter draw;
    };
    struct LoadedFont {
        QString family;
        QString style;
        int weight = 400;
        bool italic = false;
        bool ok = false;
    };
    const LoadedFont& loadFont(const QString& fileName) const;
    void logOnce(const QString& line) const;

    QStringList folders_;
    QHash<QString, Painter> painters_;
    mutable QHash<QString, QImage> cache_;
    mutable QHash<QString, LoadedFont> fonts_;
    mutable QSet<QString> logged_;
};

} // namespace plat
