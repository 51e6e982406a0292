/*
 * Builds a table from rectangles and texts placed around the group's centre. addColumn() and
 * updateRow() create the objects, and updateLayout() then grows the background, places everything
 * and squeezes texts that are too wide. Because the background grows about its centre, its top
 * left corner moves, so each growth has to place all lines again. Rows take their fields from the
 * columns known when the row is made, which is why columns come first.
 */
#include "controls/UIControl_StatsTable.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QColor TITLE_COLOUR = plat::grey(0.47);
const QColor HEADING_COLOUR = plat::grey(0.57);
const QColor STRIPE_COLOUR = plat::grey(0.2);

// The anchor is the fraction of a text's width that lies left of its x; place() and fit() use the
// same fraction for the column's width.
qreal anchorFor(const QString& align)
{
    if (align == QLatin1String("right"))
        return 1;
    if (align == QLatin1String("center"))
        return 0.5;
    return 0;
}

QString valueText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Fourteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
        return QString::number(v.toDouble(), 'g', 14);
    default:
        return v.toString();
    }
}

} // namespace

UIControl_StatsTable::UIControl_StatsTable(Shell& shell, plat::Group* parentLayer, const QString& headerText, qreal x,
                                           qreal y, int baseFontSize)
    : plat::Group(nullptr), shell_(shell), fontText_(shell.FONT_TEXT), fontNumeric_(shell.FONT_NUMERIC),
      base_(baseFontSize)
{
    if (!parentLayer)
        throw std::invalid_argument("You must specify a display group");
    parentLayer->insert(this);
    setPosition(x, y);

    background_ = new plat::Rect(64, 32, this);
    background_->setStrokeWidth(1);
    background_->setStrokeColor(plat::grey(0.3));
    background_->setFillGradient({plat::grey(0.14), plat::grey(0.09), {0, 1}});

    bar_ = new plat::Rect(background_->width() - 28, 2, this);
    bar_->setFillColor(plat::grey(0.2));

    title_ = newText(shell_, {this, headerText, 0, 0, 0, 0, fontNumeric_, double(titleSize()), QStringLiteral("left")});
    title_->setAnchor(0, 0.5);
    title_->setFillColor(TITLE_COLOUR);
    place();
}

plat::Text* UIControl_StatsTable::heading(int column) const
{
    return column >= 1 && column <= columns_.size() ? columns_[column - 1].heading : nullptr;
}

// Even rows have no stripe, so null does not mean that the row is absent.
plat::Rect* UIControl_StatsTable::stripe(int row) const
{
    return row >= 1 && row <= rows_.size() ? rows_[row - 1].stripe : nullptr;
}

plat::Text* UIControl_StatsTable::field(int row, int column) const
{
    if (row < 1 || row > rows_.size())
        return nullptr;
    const QList<plat::Text*>& f = rows_[row - 1].fields;
    return column >= 1 && column <= f.size() ? f[column - 1] : nullptr;
}

void UIControl_StatsTable::addColumn(const QString& colHeader, qreal colWidth, const QString& colAlign,
                                     const QString& font, std::optional<QColor> fontColor)
{
    if (destroyed_)
        return;
    Column c;
    c.width = colWidth;
    c.align = colAlign.isEmpty() ? QStringLiteral("left") : colAlign;
    c.font = font.isEmpty() ? fontText_ : font;
    c.colour = fontColor.value_or(HEADING_COLOUR);
    // The column's font and colour apply to its fields only; headings share the numeric font and
    // one grey.
    c.heading = newText(shell_, {this, colHeader, 0, 0, 0, 0, fontNumeric_, double(base_), c.align});
    c.heading->setAnchor(anchorFor(c.align), 0.5);
    c.heading->setFillColor(HEADING_COLOUR);
    columns_ << c;
    updateLayout();
}

qreal UIControl_StatsTable::rowY(int row) const
{
    // With base size 14 a row is 20 high, so row 1 is centred 14 below the bar and row 2 34 below.
    // The bar must be in place before this is used.
    return bar_->y() + rowHeight() / 2.0 + 4 + (row - 1) * rowHeight();
}

void UIControl_StatsTable::updateRow(int rowNum, const QVariantList& values)
{
    if (destroyed_ || rowNum < 1)
        return;
    if (rows_.size() < rowNum) {
        while (rows_.size() < rowNum) {
            const int i = int(rows_.size()) + 1;
            // This place is provisional: updateLayout() below sets y again once the background has
            // grown.
            const qreal y = rowY(i);
            Row r;
            if (i % 2 == 1) {
                r.stripe = new plat::Rect(background_->width() - 4, rowHeight(), this);
                r.stripe->setFillColor(STRIPE_COLOUR);
                r.stripe->setPosition(0, y);
            }
            for (const Column& c : std::as_const(columns_)) {
                // The word "Field" stays visible until a valid value is written to this field.
                plat::Text* t = newText(shell_, {this, QStringLiteral("Field"), c.x, y, 0, 0, c.font, double(base_), c.align});
                t->setAnchor(anchorFor(c.align), 0.5);
                t->setPosition(c.x, y);
                t->setFillColor(c.colour);
                r.fields << t;
            }
            rows_ << r;
        }
        updateLayout();
    }
    // Taken only after the loop above, since appending to rows_ can move its elements.
    const QList<plat::Text*>& fields = rows_[rowNum - 1].fields;
    // Values beyond the row's fields are ignored, and fields beyond the values keep their text.
    for (int i = 0; i < values.size() && i < fields.size(); ++i)
        if (values[i].isValid())
            fields[i]->setText(valueText(values[i]));
    // The new texts have new widths, and any fitting in updateLayout() ran before they were set.
    fit(fields);
}

// Works from right to left, because the room for a text depends on where its right neighbour
// begins after its own squeeze. Example with base 14, so a gap of 8.4: a right-aligned text 40
// wide at x 160 begins at 120. A left-aligned text 140 wide at x 0 may then reach 111.6, even if
// its column ends at 100, and gets the scale 111.6 / 140, about 0.8.
void UIControl_StatsTable::fit(const QList<plat::Text*>& texts) const
{
    // About two word spaces between neighbours. A left-aligned text may run on over the next
    // column as far as the next text leaves room; other texts keep to their own column.
    const qreal gap = base_ * 0.6;
    qreal nextLeft = 0;
    for (qsizetype i = std::min(texts.size(), columns_.size()) - 1; i >= 0; --i) {
        plat::Text* t = texts[i];
        const qreal a = anchorFor(columns_[i].align);
        const qreal x = t->x();
        const qreal cellLeft = x - a * columns_[i].width;
        const qreal cellRight = cellLeft + columns_[i].width;
        const qreal w = t->textWidth();
        // Starting from 1 each time lets a text return to full width when a shorter value replaces
        // a long one.
        qreal s = 1;
        if (w > 0 && std::isfinite(w)) {
            const bool last = i == std::min(texts.size(), columns_.size()) - 1;
            const qreal maxRight = last ? cellRight : (a > 0 ? std::min(cellRight, nextLeft - gap) : nextLeft - gap);
            const qreal minLeft = a > 0 ? cellLeft + (i > 0 ? gap : 0) : cellLeft;
            // The part right of the anchor is (1 - a) * w and the part left of it a * w. Each is
            // checked against its own side, and the tests on a avoid dividing by zero.
            if (a < 1)
                s = std::min(s, (maxRight - x) / ((1 - a) * w));
            if (a > 0)
                s = std::min(s, (x - minLeft) / (a * w));
            // With no room left the quotient can be zero or negative, which would hide or mirror
            // the text.
            s = std::clamp(s, 0.1, 1.0);
        }
        if (t->xScale() != s)
            t->setXScale(s);
        nextLeft = x - a * w * s;
    }
}

void UIControl_StatsTable::fitAll() const
{
    QList<plat::Text*> headings;
    for (const Column& c : columns_)
        headings << c.heading;
    fit(headings);
    for (const Row& r : rows_)
        fit(r.fields);
}

void UIControl_StatsTable::updateLayout()
{
    qreal total = 0;
    for (const Column& c : std::as_const(columns_))
        total += c.width;
    // Base 14 gives 18 + 14 + 14 = 46 for the header, so three rows need 106.
    const qreal headerHeight = titleSize() + base_ + base_;
    const qreal needed = headerHeight + rows_.size() * rowHeight();
    if (needed > background_->height())
        background_->setHeight(needed);
    // The 32 is the margin of 16 on both sides that place() starts from.
    if (total + 32 > background_->width()) {
        background_->setWidth(total + 32);
        bar_->setWidth(background_->width() - 16);
    }
    place();
    // Fitting reads the positions of the texts, so it follows place().
    fitAll();
    plat::log(QStringLiteral("UICtrl_StatsTable - updateLayout for %1 columns, %2 rows").arg(columns_.size()).arg(rows_.size()));
}

void UIControl_StatsTable::place()
{
    const qreal left = -background_->width() / 2;
    const qreal top = -background_->height() / 2;
    title_->setPosition(left + 16, top + 16);
    const qreal barY = title_->y() + base_ + base_;
    bar_->setPosition(0, barY);

    qreal x = left + 16;
    for (Column& c : columns_) {
        // Columns of 100 (left) and 60 (right) in a background 192 wide start at -80 and 20, which
        // puts their anchors at -80 and 80.
        c.x = x + c.width * anchorFor(c.align);
        c.heading->setPosition(c.x, barY - base_ / 2.0);
        x += c.width;
    }
    for (int i = 1; i <= rows_.size(); ++i) {
        const qreal y = rowY(i);
        Row& r = rows_[i - 1];
        if (r.stripe)
            r.stripe->setY(y);
        for (plat::Text* t : std::as_const(r.fields))
            t->setY(y);
    }
}

void UIControl_StatsTable::destroy()
{
    if (destroyed_)
        return;
    // Set first and never reset, so addColumn() and updateRow() return before touching the deleted
    // objects.
    destroyed_ = true;
    for (Row& r : rows_) {
        delete r.stripe;
        qDeleteAll(r.fields);
    }
    rows_.clear();
    for (Column& c : columns_)
        delete c.heading;
    columns_.clear();
    delete title_;
    delete bar_;
    delete background_;
    // These are plain pointers that the accessors hand out, so they must not keep the deleted
    // addresses.
    title_ = nullptr;
    bar_ = nullptr;
    background_ = nullptr;
}
