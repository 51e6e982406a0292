/*
 * Makes texts from pre-rendered bitmap sheets, and holds the general newText that screens call. A
 * requested size is first made usable, then mapped to a sheet and a scale; the character set for
 * that size is loaded on first use and remembered in sheets_. The free newText goes through the
 * shell's factory when there is one and otherwise builds a plat::Text itself.
 */
#include "controls/Font.h"

#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/core/Log.h"

#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace {

double usableSize(double fontSize)
{
    // NaN, infinity, zero and negative sizes all become the default, so no later division or name
    // sees them.
    return std::isfinite(fontSize) && fontSize > 0 ? fontSize : DEFAULT_TEXT_SIZE;
}

} // namespace

Font::Sheet Font::sheetFor(double fontSize)
{
    const double f = usableSize(fontSize);
    // Takes the smallest sheet that is large enough, which relies on sizes being in ascending
    // order: 20 uses sheet 24 at 0.83. Above 128 the largest listed sheet is enlarged, so 200 uses
    // 128 at 1.56. Sheet 146 serves exactly 146, and 512 serves sizes from 512 up.
    int sheet = sizes.back();
    for (const int s : sizes)
        if (s >= f) {
            sheet = s;
            break;
        }
    if (f == 146)
        sheet = 146;
    else if (f >= 512)
        sheet = 512;
    return {sheet, f / sheet};
}

QString Font::charSetName(double fontSize) { return QStringLiteral("Arial") + QString::number(usableSize(fontSize)); }

QString Font::fileName(int sheetSize) { return QStringLiteral("arial%1.fnt").arg(sheetSize); }

Font::Font(plat::Assets& assets, QStringList folders)
    : folders_(folders.isEmpty() ? assets.folders() : std::move(folders)), renderer_(assets)
{
}

QString Font::descriptorPath(const QString& file) const
{
    for (const QString& folder : folders_) {
        const QString path = folder + QStringLiteral("/fonts/") + file;
        if (QFileInfo(path).isFile())
            return path;
    }
    // With no match the result is still a path to try, so the failure shows up when the set is
    // loaded.
    return folders_.isEmpty() ? file : folders_.front() + QStringLiteral("/fonts/") + file;
}

plat::Text* Font::newText(const TextOptions& o)
{
    if (!started_) {
        renderer_.setDebugOutput(false);
        started_ = true;
    }
    const double size = usableSize(o.fontSize);
    const Sheet sheet = sheetFor(size);
    const QString name = charSetName(size);
    const QString file = fileName(sheet.size);
    if (!sheets_.contains(name)) {
        const bool ok = renderer_.addCharSet(name, descriptorPath(file));
        if (ok) {
            renderer_.scaleCharSet(name, sheet.scale);
            plat::log(QStringLiteral("Loaded font ") + name + QStringLiteral(" using sheet: ") + file);
        }
        // Failures are recorded too, so a bad sheet is tried once per size and not for every text.
        sheets_.insert(name, ok);
    }
    using Origin = BitmapFontRenderer::Origin;
    const Origin h = o.align == QLatin1String("left")    ? Origin::Start
                   : o.align == QLatin1String("right") ? Origin::End
                                                        : Origin::Center;
    return renderer_.newText(name, o.parent, o.x, o.y, o.text, h, Origin::Center, plat::Align::Center, 0,
                             std::max(0.0, o.width));
}

std::function<plat::Text*(const TextOptions&)> Font::factory()
{
    return [this](const TextOptions& o) { return newText(o); };
}

plat::Text* newText(Shell& shell, const TextOptions& o)
{
    // The factory path comes before the assets check, as only the plat::Text below needs the
    // assets.
    if (shell.textFactory)
        return shell.textFactory(o);
    if (!shell.assets)
        throw std::logic_error("newText needs the shell's assets");
    auto* t = new plat::Text(*shell.assets, o.text, o.font, usableSize(o.fontSize), o.parent);
    if (o.width > 0)
        t->setWidth(o.width);
    // Any other value, including an empty one, leaves the text's own default alignment in place.
    if (o.align == QLatin1String("left"))
        t->setAlign(plat::Align::Left);
    else if (o.align == QLatin1String("right"))
        t->setAlign(plat::Align::Right);
    else if (o.align == QLatin1String("center"))
        t->setAlign(plat::Align::Center);
    t->setPosition(o.x, o.y);
    return t;
}
