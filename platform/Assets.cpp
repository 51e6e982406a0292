/*
 * Turns the names used on screen into pictures and fonts. A picture request looks for a file in
 * the folder list, then for a registered painter, and ends at a magenta placeholder. Decoded
 * files, painted pictures, fonts and logged messages are kept in mutable members, so const lookups
 * fill them and repeats are cheap. Registering a painter drops what was drawn under its name, so
 * it may come after a first request. Font requests search the same folders and fall back to the
 * bold system font.
 */
#include "platform/Assets.h"

#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QtMath>

#ifndef KESTROVA_ASSETS_BUILD_DIR
#define KESTROVA_ASSETS_BUILD_DIR ""
#endif
#ifndef KESTROVA_ASSETS_SOURCE_DIR
#define KESTROVA_ASSETS_SOURCE_DIR ""
#endif

namespace plat {

namespace {

const QString SYSTEM_FAMILY = QStringLiteral("DejaVu Sans");
constexpr qreal PLACEHOLDER_SIZE = 64;

// A slash anywhere marks a file, so a family name must not contain one.
bool isFontFile(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive);
}

void drawPlaceholder(QPainter& p, QSizeF s)
{
    // Loud on purpose: a missing picture must be seen, not guessed at.
    const QRectF r(QPointF(0, 0), s);
    p.fillRect(r, QColor(255, 0, 255, 200));
    // The line is a sixteenth of the shorter side, at least 1 unit: 4 units on a 64 x 64
    // placeholder.
    p.setPen(QPen(Qt::black, std::max<qreal>(1, std::min(s.width(), s.height()) / 16)));
    p.drawRect(r);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

QImage paintImage(const ImagePainter& draw, QSizeF size, int variant)
{
    // Rounds up so no edge is cut off; the 1e-6 keeps floating-point noise from adding a pixel.
    // 10.5 units at variant 2 give 21 pixels, 10.2 at variant 1 give 11.
    const QSize px(std::max(1, qCeil(size.width() * variant - 1e-6)), std::max(1, qCeil(size.height() * variant - 1e-6)));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Stretches the drawing to fill the rounded-up image (11 / 10.2 in that case). Divides by
    // size, so neither side may be zero; image() returns before calling with an empty one.
    p.scale(px.width() / size.width(), px.height() / size.height());
    draw(p, size);
    return img;
}

} // namespace

// Feeding a result back in gives the same result, so callers such as naturalSize() can pass 1 or 2
// as the scale to pick a variant.
int imageVariant(qreal displayScale) { return displayScale >= 1.1 ? 2 : 1; }

QString variantFileName(const QString& name, int variant)
{
    if (variant < 2)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    // A dot before the last slash belongs to a folder: "skin.v2/needle" becomes
    // "skin.v2/needle@2x". With neither dot nor slash both are -1, and the suffix is appended too.
    if (dot <= slash)
        return name + QStringLiteral("@2x");
    return name.left(dot) + QStringLiteral("@2x") + name.mid(dot);
}

Assets::Assets(QStringList folders) : folders_(folders.isEmpty() ? defaultFolders() : std::move(folders)) {}

QStringList Assets::defaultFolders()
{
    QStringList all;
    // applicationDirPath() needs the application object, so an Assets built before it exists goes
    // without this folder.
    if (QCoreApplication::instance())
        all << QCoreApplication::applicationDirPath() + QStringLiteral("/assets");
    all << QStringLiteral(KESTROVA_ASSETS_BUILD_DIR) << QStringLiteral(KESTROVA_ASSETS_SOURCE_DIR);
    QStringList found;
    // Keeps existing folders once each, in search order; paths are cleaned first so two spellings
    // of one folder compare equal.
    for (const QString& f : all)
        if (!f.isEmpty() && QFileInfo(f).isDir() && !found.contains(QDir::cleanPath(f)))
            found << QDir::cleanPath(f);
    return found;
}

void Assets::logOnce(const QString& line) const
{
    if (logged_.contains(line))
        return;
    logged_.insert(line);
    log(line);
}

void Assets::registerPainter(const QString& name, QSizeF naturalSize, ImagePainter painter)
{
    // Keys of drawn pictures start with the name and a bar, placeholders included, so the loop
    // below finds them at whatever size and variant. Decoded files are keyed by path and stay.
    painters_.insert(name, Painter{naturalSize, std::move(painter)});
    // Drop what was drawn under the name before.
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it.key().startsWith(name + QLatin1Char('|')) ? cache_.erase(it) : std::next(it);
}

QString Assets::imageFile(const QString& name, int variant) const
{
    // Refuses any name containing "..", even inside a file name, so the joined path cannot climb
    // out of a folder that way.
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return {};
    const QString file = variantFileName(name, variant);
    for (const QString& f : folders_) {
        const QString path = f + QLatin1Char('/') + file;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool Assets::hasImage(const QString& name) const
{
    // Tests that a file exists without decoding it.
    return painters_.contains(name) || !imageFile(name, 1).isEmpty() || !imageFile(name, 2).isEmpty();
}

QSizeF Assets::naturalSize(const QString& name) const
{
    QString path = imageFile(name, 1);
    qreal k = 1;
    if (path.isEmpty()) {
        path = imageFile(name, 2);
        k = 0.5;
    }
    if (!path.isEmpty()) {
        // Passing 1 or 2 makes image() pick the file just found, through its cache. A 128 x 128
        // @2x file gives 64 x 64 units. If the file cannot be read, the painted picture or
        // placeholder comes back at the same variant, so the factor still fits.
        const QImage img = image(name, {}, k == 1 ? 1 : 2);
        if (!img.isNull())
            return QSizeF(img.size()) * k;
    }
    const auto it = painters_.constFind(name);
    if (it != painters_.constEnd())
        return it->natural;
    return {PLACEHOLDER_SIZE, PLACEHOLDER_SIZE};
}

QImage Assets::image(const QString& name, QSizeF size, qreal displayScale) const
{
    const int variant = imageVariant(displayScale);
    // A file wins over a painter; the @2x file only where the scale asks for it.
    QString path = variant == 2 ? imageFile(name, 2) : QString();
    if (path.isEmpty())
        path = imageFile(name, 1);
    // With no plain file, an @2x file still beats a painter at low scales. Variant 2 has already
    // tried it.
    if (path.isEmpty() && variant == 1)
        path = imageFile(name, 2);
    if (!path.isEmpty()) {
        // Size and scale are left out of the key: one decoded copy serves them all.
        const QString key = QStringLiteral("file|") + path;
        auto it = cache_.constFind(key);
        if (it != cache_.constEnd())
            return *it;
        QImage img(path);
        if (!img.isNull()) {
            img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            cache_.insert(key, img);
            return img;
        }
        // Falls through to the painter or placeholder. The failure is not cached, so a later call
        // reads the file again.
        logOnce(QStringLiteral("[Assets] unreadable image: ") + name);
    }
    const auto painter = painters_.constFind(name);
    const bool known = painter != painters_.constEnd();
    if (size.isEmpty())
        size = known ? painter->natural : QSizeF(PLACEHOLDER_SIZE, PLACEHOLDER_SIZE);
    // A painter may have been registered with an empty natural size; the caller then gets a null
    // image.
    if (size.isEmpty())
        return {};
    // For example "kers.png|32x32@2" for a picture of 64 x 64 pixels. registerPainter() relies on
    // this prefix.
    const QString key = name + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
        + QString::number(size.height()) + QLatin1Char('@') + QString::number(variant);
    auto it = cache_.constFind(key);
    if (it != cache_.constEnd())
        return *it;
    QImage img;
    if (known) {
        img = paintImage(painter->draw, size, variant);
    } else {
        logOnce(QStringLiteral("[Assets] no picture for: ") + name);
        img = paintImage(drawPlaceholder, size, variant);
    }
    cache_.insert(key, img);
    return img;
}

// The reference points into fonts_ and may dangle after a later insertion, so use it before
// loading another font.
const Assets::LoadedFont& Assets::loadFont(const QString& fileName) const
{
    auto it = fonts_.find(fileName);
    if (it != fonts_.end())
        return *it;
    LoadedFont lf;
    QStringList candidates;
    for (const QString& f : folders_) {
        // "dash2.ttf" is tried directly in a folder and then in its fonts/ before the next
        // folder's turn.
        candidates << f + QLatin1Char('/') + fileName;
        if (!fileName.startsWith(QLatin1String("fonts/")))
            candidates << f + QStringLiteral("/fonts/") + fileName;
    }
    for (const QString& path : candidates) {
        if (fileName.contains(QLatin1String("..")) || !QFileInfo(path).isFile())
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            continue;
        // Regular and bold files can share one family name, so weight and slant are read from the
        // file for font() to request. The size of 16 does not affect them.
        const QRawFont raw(path, 16);
        lf.family = families.front();
        lf.style = raw.isValid() ? raw.styleName() : QString();
        lf.weight = raw.isValid() ? raw.weight() : 400;
        lf.italic = raw.isValid() && raw.style() != QFont::StyleNormal;
        lf.ok = true;
        break;
    }
    if (!lf.ok)
        logOnce(QStringLiteral("[Assets] font not found: ") + fileName);
    // Failures are stored as well, so a missing font is searched for once per object.
    return *fonts_.insert(fileName, lf);
}

QFont Assets::font(const QString& fontName, qreal size) const
{
    QFont f(SYSTEM_FAMILY);
    f.setWeight(QFont::Bold);
    if (fontName == QLatin1String("systemFont")) {
        f.setWeight(QFont::Normal);
    } else if (fontName == QLatin1String("systemFontBold") || fontName.isEmpty()) {
        // the default above
    } else if (isFontFile(fontName)) {
        const LoadedFont& lf = loadFont(fontName);
        if (lf.ok) {
            f = QFont(lf.family);
            f.setWeight(QFont::Weight(lf.weight));
            f.setItalic(lf.italic);
        }
    } else {
        f = QFont(fontName);
    }
    // Qt needs a positive pixel size, so 0.3 becomes 1; 10.6 rounds to 11.
    f.setPixelSize(std::max(1, qRound(size)));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

bool Assets::hasGlyphs(const QString& fontName, const QString& text) const
{
    // Checks this one font, so glyphs Qt would borrow from a fallback font do not count. Coverage
    // does not depend on the 32.
    const QRawFont raw = QRawFont::fromFont(font(fontName, 32));
    if (!raw.isValid())
        return false;
    for (const QChar c : text)
        if (!c.isSpace() && !raw.supportsCharacter(c))
            return false;
    return true;
}

// Nothing here checks that the files exist; a choice that is missing gets the fallback in font().
QStringList Assets::fontChoices()
{
    // Keep in step with the list copied by assets/CMakeLists.txt.
    return {
        QStringLiteral("fonts/DejaVuSans.ttf"),
        QStringLiteral("fonts/DejaVuSans-Bold.ttf"),
        QStringLiteral("fonts/DejaVuSansCondensed.ttf"),
        QStringLiteral("fonts/DejaVuSansCondensed-Bold.ttf"),
        QStringLiteral("fonts/DejaVuSansMono.ttf"),
        QStringLiteral("fonts/DejaVuSansMono-Bold.ttf"),
        QStringLiteral("fonts/DejaVuSerif.ttf"),
        QStringLiteral("fonts/DejaVuSerif-Bold.ttf"),
        QStringLiteral("fonts/LiberationSans-Regular.ttf"),
        QStringLiteral("fonts/LiberationSans-Bold.ttf"),
        QStringLiteral("fonts/LiberationSerif-Bold.ttf"),
        QStringLiteral("fonts/LiberationMono-Regular.ttf"),
        QStringLiteral("fonts/LiberationMono-Bold.ttf"),
        QStringLiteral("fonts/Comfortaa-Regular.ttf"),
        QStringLiteral("fonts/Comfortaa-Bold.ttf"),
        QStringLiteral("fonts/DSEG7Classic-Bold.ttf"),
        QStringLiteral("fonts/DSEG7Modern-Bold.ttf"),
        QStringLiteral("fonts/DSEG14Classic-Bold.ttf"),
        QStringLiteral("fonts/DSEG14Modern-Bold.ttf"),
    };
}

} // namespace plat
