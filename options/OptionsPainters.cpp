/*
 * Paints the options page's image sheets as vectors. A sheet is a column of equally high frames,
 * and a word's place in its list decides which frame it lands in, so reordering a list moves the
 * pictures. Registration stores closures that hold the font name and a pointer to the assets; when
 * a sheet is asked for, its painter scales to natural units, fetches its words and draws them
 * through drawFitted, directly or inside drawChoice. The assets object must therefore stay alive
 * and in place as long as its painters can run.
 */
#include "options/OptionsPainters.h"

#include "platform/Assets.h"

#include <QPainter>
#include <QPainterPath>

namespace optionsArt {

// Entry i goes into row i, and the first is the page title. The sixteen entries fill the sheet;
// paintHeaderSheet would leave out a seventeenth.
QStringList headerWords()
{
    return {QStringLiteral("Options"), QStringLiteral("Units"), QStringLiteral("Pages shown"),
            QStringLiteral("UDP compatibility mode"), QStringLiteral("Controller and key mapping"),
            QStringLiteral("Device group"), QStringLiteral("Pad buttons off in game menus"), QStringLiteral("General"),
            QStringLiteral("Fuel warning"), QStringLiteral("Fuel critical"), QStringLiteral("Map auto zoom"),
            QStringLiteral("Lap chart gaps to"), QStringLiteral("PBs from the game"), QStringLiteral("Advanced"),
            QStringLiteral("ASCII names only"), QStringLiteral("Tyre wear scale")};
}

QStringList header2Words()
{
    return {QStringLiteral("Clock"), QStringLiteral("Gauge colour"), QStringLiteral("Text font"),
            QStringLiteral("Numeric font"), QStringLiteral("Lap time font"), QStringLiteral("Gear font")};
}

// Six of the sheet's eight rows are used. paintItemSheet draws as many as there are words, so a
// ninth would fall below the sheet.
QStringList itemWords()
{
    return {QStringLiteral("Hide shift indicator"), QStringLiteral("Hide tyre indicator"),
            QStringLiteral("Shift flash brightness"), QStringLiteral("Speed"), QStringLiteral("Zoom"),
            QStringLiteral("Car marker")};
}

QStringList toggleWords()
{
    QStringList w;
    // Each word goes in twice, for the unselected and the selected frame: the eleven words fill
    // frames 1 to 22. fromUtf8 is needed for the degree signs.
    for (const char* pair : {"km/h", "mph", "bar", "psi", "\u00B0C", "\u00B0F", "12 hour", "24 hour", "Auto zoom",
                             "100 %", "50 %"})
        w << QString::fromUtf8(pair) << QString::fromUtf8(pair);
    // These four entries hold places for the group selector, which paintToggleSheet draws digit by
    // digit without reading them. They keep "Low speed" and "High speed" at entries 27 and 28.
    w << QStringLiteral("1 2 3 4") << QStringLiteral("1 2 3 4") << QStringLiteral("1 2 3 4")
      << QStringLiteral("1 2 3 4") << QStringLiteral("Low speed") << QStringLiteral("High speed");
    return w;
}

// One entry per choice, unlike toggleWords; paintGapSheet uses each for two frames.
QStringList gapWords()
{
    return {QStringLiteral("Previous lap"), QStringLiteral("Session best"), QStringLiteral("Personal best"),
            QStringLiteral("Theoretical best")};
}

// The first six are pages, which get a hidden and a shown frame each. The last four get a single
// frame, and paintPageSheet finds them from index 6 on.
QStringList pageWords()
{
    return {QStringLiteral("Vehicle"), QStringLiteral("Race"), QStringLiteral("Lite HUD"), QStringLiteral("Timing"),
            QStringLiteral("Graph"), QStringLiteral("Map"), QStringLiteral("Next page"), QStringLiteral("Prev page"),
            QStringLiteral("Next layout"), QStringLiteral("Prev layout")};
}

namespace {

QColor rgbF(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// Draws in the sheet's natural units whatever size it is asked at.
void toNatural(QPainter& p, QSizeF size, QSizeF natural)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size.width() / natural.width(), size.height() / natural.height());
}

// A text fitted into a cell: shrunk until it fits the width.
void drawFitted(QPainter& p, const plat::Assets& assets, const QString& fontName, const QRectF& cell, double px,
                const QString& text, const QColor& colour, Qt::Alignment align)
{
    // The width is measured in natural units, the same as the cell's, because the metrics know
    // nothing of the painter's scale. A text 300 wide at 20 px in a cell of 240 shrinks to about
    // 270, 243 and 219, ending at 14.58 px. After eight steps, at about 43 % of the first size,
    // the result is used even if it is still too wide.
    QFont f = assets.font(fontName, px);
    for (int i = 0; i < 8; ++i) {
        if (QFontMetricsF(f).horizontalAdvance(text) <= cell.width())
            break;
        px *= 0.9;
        f = assets.font(fontName, px);
    }
    p.setFont(f);
    // The pen keeps the text colour afterwards, so callers that draw lines next set their own.
    p.setPen(colour);
    p.drawText(cell, int(align | Qt::AlignVCenter), text);
}

// Section headers: yellow words over a thin rule, left aligned.
void paintHeaderSheet(QPainter& p, QSizeF size, const plat::Assets& assets, const QString& font,
                      const QStringList& words, int frames, bool firstIsTitle)
{
    toNatural(p, size, {512, 32.0 * frames});
    // Stops at the shorter of words and frames; rows without a word stay transparent.
    for (int i = 0; i < words.size() && i < frames; ++i) {
        const QRectF cell(0, 32.0 * i, 512, 32);
        if (firstIsTitle && i == 0) {
            drawFitted(p, assets, font, cell, 26, words[i], Qt::white, Qt::AlignHCenter);
            continue;
        }
        // The text box is moved up 3 units so that the words stand clear of the rule: row 1 covers
        // y 32 to 64, its text box 29 to 61, and the rule runs at 61.
        drawFitted(p, assets, font, cell.adjusted(4, -3, -4, -3), 21, words[i], rgbF(1, 0.8, 0.2), Qt::AlignLeft);
        p.setPen(QPen(rgbF(1, 0.8, 0.2, 0.45), 1.5));
        p.drawLine(QPointF(4, cell.bottom() - 3), QPointF(380, cell.bottom() - 3));
    }
}

void paintItemSheet(QPainter& p, QSizeF size, const plat::Assets& assets, const QString& font)
{
    toNatural(p, size, {512, 32 * 8});
    const QStringList words = itemWords();
    for (int i = 0; i < words.size(); ++i)
        drawFitted(p, assets, font, QRectF(4, 32.0 * i, 504, 32), 22, words[i], rgbF(0.88, 0.88, 0.88),
                   Qt::AlignLeft);
}

// A choice: unselected is grey words in a dark outline, selected white words on green.
void drawChoice(QPainter& p, const plat::Assets& assets, const QString& font, const QRectF& cell,
                const QString& text, bool selected, double px)
{
    // The inset keeps the outline inside its own frame, so a frame cut from the sheet shows
    // nothing of its neighbour. A 32-high cell gives a box 28 high with corner radius 8.4.
    const QRectF box = cell.adjusted(2, 2, -2, -2);
    const double r = box.height() * 0.3;
    if (selected) {
        p.setPen(QPen(rgbF(0.55, 0.95, 0.6), 1.5));
        p.setBrush(rgbF(0.12, 0.52, 0.22));
    } else {
        p.setPen(QPen(rgbF(0.45, 0.45, 0.45), 1.2));
        p.setBrush(rgbF(0.12, 0.12, 0.12, 0.9));
    }
    p.drawRoundedRect(box, r, r);
    // Another 4 units go on each side, which leaves 116 for the words in a cell 128 wide.
    drawFitted(p, assets, font, box.adjusted(4, 0, -4, 0), px, text,
               selected ? QColor(Qt::white) : rgbF(0.6, 0.6, 0.6), Qt::AlignHCenter);
}

void paintToggleSheet(QPainter& p, QSizeF size, const plat::Assets& assets, const QString& font)
{
    toNatural(p, size, {128, 32 * 32});
    const QStringList words = toggleWords();
    // Frames count from 1, rows and words from 0. Even frames are the selected looks: frame 4 is
    // "mph" on green at y 96.
    for (int frame = 1; frame <= 22; ++frame)
        drawChoice(p, assets, font, QRectF(0, 32.0 * (frame - 1), 128, 32), words[frame - 1], frame % 2 == 0, 18);
    // The device group selector: four cells, one lit per look.
    for (int lit = 0; lit < 4; ++lit) {
        // T_GROUP1 is a frame number counted from 1, hence the - 1. Each look takes one row, and
        // look 2 lights the digit 3.
        const double top = 32.0 * (T_GROUP1 - 1 + lit);
        for (int g = 0; g < 4; ++g)
            drawChoice(p, assets, font, QRectF(32.0 * g, top, 32, 32), QString::number(g + 1), g == lit, 18);
    }
    // Column headers of the map page.
    for (int frame : {int(T_LOW_SPEED), int(T_HIGH_SPEED)})
        drawFitted(p, assets, font, QRectF(2, 32.0 * (frame - 1), 124, 32), 20, words[frame - 1],
                   frame == T_LOW_SPEED ? rgbF(0.4, 1, 1) : rgbF(1, 0.5, 1), Qt::AlignHCenter);
}

void paintGapSheet(QPainter& p, QSizeF size, const plat::Assets& assets, const QString& font)
{
    toNatural(p, size, {160, 16 * 8});
    const QStringList words = gapWords();
    // Two frames share a word through (frame - 1) / 2: frames 3 and 4 both give index 1, "Session
    // best", first unselected and then selected.
    for (int frame = 1; frame <= 8; ++frame)
        drawChoice(p, assets, font, QRectF(0, 16.0 * (frame - 1), 160, 16), words[(frame - 1) / 2],
                   frame % 2 == 0, 11);
}

void paintPageSheet(QPainter& p, QSizeF size, const plat::Assets& assets, const QString& font)
{
    toNatural(p, size, {128, 32 * 16});
    const QStringList words = pageWords();
    // Page 2, "Lite HUD", has its hidden look in row 4 at y 128 and its shown look in row 5 at y
    // 160. The six pairs fill rows 0 to 11.
    for (int page = 0; page < 6; ++page) {
        // Hidden: dim words struck through; shown: white words.
        const QRectF hidden(4, 32.0 * (2 * page), 120, 32);
        drawFitted(p, assets, font, hidden, 19, words[page], rgbF(0.45, 0.45, 0.45), Qt::AlignLeft);
        p.setPen(QPen(rgbF(0.45, 0.45, 0.45), 1.5));
        p.drawLine(QPointF(4, hidden.center().y()), QPointF(110, hidden.center().y()));
        drawFitted(p, assets, font, QRectF(4, 32.0 * (2 * page + 1), 120, 32), 19, words[page], Qt::white,
                   Qt::AlignLeft);
    }
    // The remaining words follow in rows 12 to 15: "Next page", index 6, is at y 384.
    for (int i = 0; i < 4; ++i)
        drawFitted(p, assets, font, QRectF(4, 32.0 * (12 + i), 120, 32), 19, words[6 + i], Qt::white,
                   Qt::AlignLeft);
}

void paintCheckboxes(QPainter& p, QSizeF size)
{
    toNatural(p, size, {32, 96});
    // Frame 0 is an empty box, frame 1 a ticked one and frame 2 an empty one with a dimmer
    // outline.
    for (int i = 0; i < 3; ++i) {
        const QRectF box(4, 32.0 * i + 4, 24, 24);
        p.setPen(QPen(i == 2 ? rgbF(0.4, 0.4, 0.4) : rgbF(0.85, 0.85, 0.85), 2));
        p.setBrush(rgbF(0.08, 0.08, 0.08, 0.9));
        p.drawRoundedRect(box, 4, 4);
        if (i == 1) {
            QPainterPath tick;
            tick.moveTo(box.left() + 5, box.center().y() + 1);
            tick.lineTo(box.left() + 10.5, box.bottom() - 5);
            tick.lineTo(box.right() - 4, box.top() + 5);
            // The box's brush is still set and would fill the open tick path, so it is cleared
            // first.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(rgbF(0.3, 0.95, 0.4), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(tick);
        }
    }
}

// Points right; the previous arrow is this one turned half round.
void paintArrow(QPainter& p, QSizeF size)
{
    toNatural(p, size, {64, 64});
    p.setPen(QPen(rgbF(0.9, 0.9, 0.9), 3));
    p.setBrush(rgbF(0.15, 0.15, 0.15, 0.9));
    // With half the pen's width the disc reaches 29.5 from the centre, inside the 32 available. It
    // is centred in the picture, so a half turn leaves it in place and turns the head alone.
    p.drawEllipse(QPointF(32, 32), 28, 28);
    QPainterPath head;
    head.moveTo(24, 16);
    head.lineTo(46, 32);
    head.lineTo(24, 48);
    head.closeSubpath();
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(head);
}

} // namespace

// The sizes given here have to agree with the toNatural call in each painter. The checkboxes and
// the arrow contain no words and need neither font nor assets.
void registerOptionsPainters(plat::Assets& assets, const QString& textFont)
{
    const plat::Assets* a = &assets;
    // The closures copy this name, so a later change of the text font reaches the sheets only by
    // registering again.
    const QString font = textFont.isEmpty() ? QStringLiteral("systemFontBold") : textFont;
    assets.registerPainter(HEADERS.name, {512, 512}, [a, font](QPainter& p, QSizeF s) {
        paintHeaderSheet(p, s, *a, font, headerWords(), 16, true);
    });
    // The last argument is false because "Clock" is an ordinary header and not a title, so it gets
    // the yellow text and the rule.
    assets.registerPainter(HEADERS2.name, {512, 512}, [a, font](QPainter& p, QSizeF s) {
        paintHeaderSheet(p, s, *a, font, header2Words(), 16, false);
    });
    assets.registerPainter(ITEMS.name, {512, 256}, [a, font](QPainter& p, QSizeF s) { paintItemSheet(p, s, *a, font); });
    assets.registerPainter(TOGGLES.name, {128, 1024},
                           [a, font](QPainter& p, QSizeF s) { paintToggleSheet(p, s, *a, font); });
    assets.registerPainter(GAPS.name, {160, 128}, [a, font](QPainter& p, QSizeF s) { paintGapSheet(p, s, *a, font); });
    assets.registerPainter(PAGES.name, {128, 512}, [a, font](QPainter& p, QSizeF s) { paintPageSheet(p, s, *a, font); });
    assets.registerPainter(CHECKBOXES.name, {32, 96}, paintCheckboxes);
    assets.registerPainter(ARROW, {64, 64}, paintArrow);
}

} // namespace optionsArt
