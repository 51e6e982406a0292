#pragma once
// Checks for texts that collide: lists the texts a display tree shows, with the box their
// ink covers in stage (content) units, and reports pairs that touch, texts that leave the
// stage, and texts that cross given outlines (panel borders) or enter given areas.
//
//     const QStringList problems = plat::findTextOverlaps(page->view());
//     QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
//
// A text counts when it and its parents are visible and it is not faded out; a text inside
// an off-screen canvas counts where the canvas shows it; masks and clipping parents trim the
// box to what they let through. Ink is measured on the text's own painting, so bitmap texts
// and any Text subclass measure right.
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QGraphicsItem;

namespace plat {

class Text;

struct TextBox {
    QString text;
    QRectF box;              // ink bounds in stage units
    const Text* item = nullptr;
    bool upright = true;     // reads along the stage's x (not turned a quarter)
};

struct OverlapOptions {
    // Where texts must stay; empty: not checked.
    QRectF stage{0, 0, 960, 640};
    // Two texts nearer than this (units) count as touching; 0 reports only real overlaps.
    qreal minGap = 2;
    // Side by side, two texts need a wider gap to read as two: this much of the smaller
    // one's ink height (0.75 is about two word spaces), and at least minGap.
    qreal sideGapPerHeight = 0.75;
    // Outlines no text may cross (a text wholly inside or outside one is fine).
    QList<QRectF> borders;
    // Areas no text may enter (a gear box, a needle hub).
    QList<QRectF> keepOut;
    // How far a text keeps from a border or a keep-out area.
    qreal borderGap = 6;
    // Texts whose pairs are not reported with each other (same item listed twice, or texts
    // meant to stack, such as a shadow under its text); matched on the item.
    QList<QPair<const Text*, const Text*>> allowedPairs;
    // Measuring resolution, pixels a unit.
    qreal pixelsPerUnit = 4;
};

// The box a text's ink covers in its own coordinates, whether it shows or not (null when it
// paints nothing); for layouts that must keep texts apart by what is drawn.
QRectF inkRect(Text* text, qreal pixelsPerUnit = 4);
// The same ink as one box per pixel row, from its first to its last inked pixel, top to
// bottom (empty when it paints nothing): the outline of round glyphs, for keeping texts off
// a shape more closely than their box allows.
QList<QRectF> inkRows(Text* text, qreal pixelsPerUnit = 4);

// The visible texts under root (root included), in painting order.
QList<TextBox> visibleTexts(QGraphicsItem* root, qreal pixelsPerUnit = 4);

// One line per problem found among the visible texts under root; empty when none.
QStringList findTextOverlaps(QGraphicsItem* root, const OverlapOptions& options = {});
QStringList findTextOverlaps(const QList<TextBox>& texts, const OverlapOptions& options = {});

// The first listed text whose string is `text`, or a null box.
TextBox findText(const QList<TextBox>& texts, const QString& text);

} // namespace plat
