#pragma once
// Bitmap text for the platform that draws every text with bitmap fonts ("WinPhone"): a text
// factory that takes the system factory's options and draws one face from pre-rendered
// sheets in a few sizes, scaled to the size asked for. The `font` option has no effect.
//
// Screens and controls make their texts with newText(shell, options); start-up sets
// shell.textFactory = font.factory() when USE_BITMAP_FONTS is true, so they get bitmap
// texts without knowing it. Either way the result is a plat::Text.
#include "app/Shell.h"
#include "controls/BitmapFont.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

namespace plat {
class Assets;
class Text;
} // namespace plat

// The size of a text made without one.
inline constexpr double DEFAULT_TEXT_SIZE = 16;

class Font {
public:
    // The sheets a size is looked up in; besides them a sheet of 146 and one of 512 exist.
    static constexpr std::array<int, 6> sizes{16, 24, 32, 48, 64, 128};

    struct Sheet {
        int size = 0;
        double scale = 1;
    };
    // The sheet a requested size draws from and the scale it is drawn at.
    static Sheet sheetFor(double fontSize);
    // "Arial" followed by the requested size: one character set per requested size.
    static QString charSetName(double fontSize);
    // "arial" followed by the sheet size and ".fnt".
    static QString fileName(int sheetSize);

    // Descriptors are looked for in "fonts/" under each folder (empty: the assets' folders).
    explicit Font(plat::Assets& assets, QStringList folders = {});
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The factory: a bitmap text in options.parent whose (x, y) is its left end, centre or
    // right end (options.align; absent: "center") and its vertical centre, wrapped at
    // options.width. A size whose sheet cannot be used gives a text that shows nothing.
    plat::Text* newText(const TextOptions& options);
    // newText as a Shell::textFactory; this Font must outlive the shell's use of it.
    std::function<plat::Text*(const TextOptions&)> factory();

    // Whether the character set of that name was loaded (false also after a failed load).
    bool isLoaded(const QString& charSetName) const { return sheets_.value(charSetName, false); }
    BitmapFontRenderer& renderer() { return renderer_; }

private:
    QString descriptorPath(const QString& file) const;

    QStringList folders_;
    BitmapFontRenderer renderer_;
    QHash<QString, bool> sheets_; // character sets tried, by name: loaded or not
    bool started_ = false;
};

// Makes a text through shell.textFactory, or a plat::Text when it is empty: that one is
// placed with its centre at (x, y) (plat::Text's default anchor), wrapped and aligned in a
// box when options.width is above 0. Needs shell.assets.
plat::Text* newText(Shell& shell, const TextOptions& options);
