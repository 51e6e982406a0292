/*
 * Assembles a round dial from images, texts and an off-screen canvas, then draws its scale and
 * fits the numbers. buildLower() and then buildUpper() come first, because the add functions draw
 * into the canvas that buildUpper() makes. Marks and numbers are also kept in two vectors in the
 * order they were added, and the fitting passes rely on it: adjacent entries count as neighbours
 * and the first entry is the scale's start. Those passes adjust numbers that already exist, so
 * they run after the adding, and renderScale() comes last.
 */
#include "controls/AnalogDial.h"

#include "app/Shell.h"
#include "controls/CarStatusCommon.h"
#include "controls/Font.h"
#include "platform/Display.h"
#include "platform/Overlap.h"
#include "platform/core/Services.h"

#include <QJsonArray>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// Distances from the dial's centre, whose image is 512 wide and so reaches 256 to each side. The
// dots at 223 fall inside the band of the major ticks, 219 to 241.
constexpr double TICK_INNER = 188, TICK_OUTER = 205;
constexpr double MAJOR_INNER = 219, MAJOR_OUTER = 241;
constexpr double DOT_RADIUS = 223;

// Screen y grows downwards, so a growing angle turns clockwise: 0 gives (radius, 0) and 90 gives
// (0, radius), straight below the centre.
QPointF polar(double radius, double angle)
{
    const double t = qDegreesToRadians(angle);
    return {radius * std::cos(t), radius * std::sin(t)};
}

} // namespace

QColor FaceColor::toQColor() const { return plat::rgba(rgba[0], rgba[1], rgba[2], rgba[3]); }

FaceColor readFaceColor(const plat::Settings* settings)
{
    FaceColor face;
    if (!settings)
        return face;
    // The null default makes an absent key fail the array test below, like a wrongly typed one.
    const QJsonValue v = settings->getValue(QString::fromLatin1(ANALOG_GAUGE_COLOR), QJsonValue());
    if (!v.isArray() || v.toArray().size() != 4)
        return face;
    const QJsonArray a = v.toArray();
    // Filled separately and copied over only when all four entries pass, so a bad last entry gives
    // plain white and not a mix of stored and default channels.
    std::array<double, 4> c{};
    for (int i = 0; i < 4; ++i) {
        if (!a[i].isDouble() || !std::isfinite(a[i].toDouble()))
            return face;
        c[size_t(i)] = a[i].toDouble();
    }
    face.rgba = c;
    return face;
}

QColor dialNumberColor(const FaceColor& face) { return face.isBlack() ? plat::grey(0.9) : plat::grey(0.1); }

// Fourteen digits hide binary rounding: 0.1 + 0.2 is written as "0.3". From 1e14 upwards the text
// switches to exponent form.
QString dialNumberText(double v) { return QString::number(v, 'g', 14); }

QColor dialLcdColor() { return plat::rgba(0.96, 0.18, 0.16, 1); }

// Hands the pointer back so that the check can stand inside an initializer or a call argument.
plat::Group* requireDisplayGroup(plat::Group* parentLayer)
{
    if (!parentLayer)
        throw std::invalid_argument("You must specify a display group");
    return parentLayer;
}

// shell.assets is dereferenced here, so it must be set before a dial is made. Shell and assets are
// kept as references and must outlive the dial.
RoundDial::RoundDial(Shell& shell, plat::Group* group) : shell_(shell), assets_(*shell.assets), group_(group) {}

RoundDial::~RoundDial()
{
    // An owner that never called destroy() must not leave a listener into freed memory.
    if (shell_.events && resumeListener_)
        shell_.events->remove(resumeListener_);
}

void RoundDial::redrawOnResume(std::function<void()> redraw)
{
    // Only one listener id is kept, so call this once between construction and destroy(); the id
    // is what both destroy() and the destructor use to unhook the callback.
    if (shell_.events)
        resumeListener_ = shell_.events->listen(QStringLiteral("applicationResume"),
                                                [redraw = std::move(redraw)](const QVariant&) { redraw(); });
}

void RoundDial::buildLower()
{
    case_ = new plat::Image(assets_, QStringLiteral("tacho.png"), SIZE, SIZE, group_);
    face_ = new plat::Image(assets_, QStringLiteral("tachoface.png"), SIZE, SIZE, group_);
}

void RoundDial::buildUpper(const QString& caption, double captionSize)
{
    // "300" is just the starting text, which stays until setSpeed() replaces it.
    speedDigits_ = newText(shell_, {group_, QStringLiteral("300"), 80, 120, 0, 0, QString::fromLatin1(DIAL_LCD_FONT), 80, {}});
    speedDigits_->setXScale(0.8);
    speedDigits_->setFillColor(dialLcdColor());

    canvas_ = new plat::Canvas(SIZE, SIZE, group_);

    caption_ = newText(shell_, {group_, caption, -70, 62, 0, 0, QString::fromLatin1(DIAL_CAPTION_FONT), captionSize, {}});
    caption_->setFillColor(plat::grey(0.3));

    needle_ = new plat::Image(assets_, QStringLiteral("tachoneedle.png"), SIZE, SIZE, group_);
    // Numbers added before setNumberColor() is called get this dark grey.
    numColor_ = plat::grey(0.1);
}

void RoundDial::clearScale()
{
    // The canvas's private scene owns the marks; deleting one takes it out of the scene.
    for (plat::DisplayObject* m : marks_)
        delete m;
    for (plat::Text* t : numbers_)
        delete t;
    // The vectors held raw pointers to the items just deleted; left in place, they would be used
    // by setNumberColor() and the fitting passes.
    marks_.clear();
    numbers_.clear();
}

void RoundDial::addTick(double angle, int i)
{
    auto* tick = new plat::Line(polar(TICK_INNER, angle), polar(TICK_OUTER, angle), canvas_->content());
    // Positions 0, 4, 8 and so on get the heavier line image and width 4, the others width 3.
    const bool quarter = i % 4 == 0;
    tick->setStrokeImage(assets_, quarter ? QStringLiteral("line4.png") : QStringLiteral("line2.png"));
    tick->setStrokeWidth(quarter ? 4 : 3);
    tick->setStrokeColor(plat::rgba(1, 1, 1, 0.8));
    marks_.push_back(tick);
}

void RoundDial::addMajorTick(double angle)
{
    auto* tick = new plat::Line(polar(MAJOR_INNER, angle), polar(MAJOR_OUTER, angle), canvas_->content());
    tick->setStrokeImage(assets_, QStringLiteral("line4.png"));
    tick->setStrokeWidth(6);
    tick->setStrokeColor(plat::grey(0.1));
    marks_.push_back(tick);
}

void RoundDial::addDot(double angle)
{
    auto* dot = new plat::Circle(3, canvas_->content());
    dot->setPosition(polar(DOT_RADIUS, angle).x(), polar(DOT_RADIUS, angle).y());
    dot->setFillColor(plat::grey(0.1));
    dot->setStrokeColor(plat::grey(0.1));
    dot->setStrokeWidth(2);
    marks_.push_back(dot);
}

void RoundDial::addBandSegment(double angle, const QColor& color)
{
    // Covers the same radii as a minor tick, so segments at close angles join into a coloured band
    // along the tick ring.
    auto* seg = new plat::Line(polar(TICK_INNER, angle), polar(TICK_OUTER, angle), canvas_->content());
    seg->setStrokeImage(assets_, QStringLiteral("line4.png"));
    seg->setStrokeWidth(3);
    seg->setStrokeColor(color);
    marks_.push_back(seg);
}

void RoundDial::addNumber(const QString& text, double angle, double radius, double size)
{
    const QPointF at = polar(radius, angle);
    plat::Text* num =
        newText(shell_, {canvas_->content(), text, at.x(), at.y(), 0, 0, QString::fromLatin1(DIAL_NUMERAL_FONT), size, {}});
    // Uses the colour of the moment; a later setNumberColor() recolours the numbers already there.
    num->setFillColor(numColor_);
    numbers_.push_back(num);
}

void RoundDial::keepNumbersOff(const QPainterPath& area, double gap, double maxShift, double minScale)
{
    // A cheap box test that skips numbers nowhere near the area before their outlines are
    // measured. A number at the exact centre is skipped too, as it has no outward direction.
    const QRectF near = area.boundingRect().adjusted(-gap, -gap, gap, gap);
    for (plat::Text* num : numbers_) {
        const QPointF at = num->pos();
        const double r = std::hypot(at.x(), at.y());
        if (r <= 0 || !near.intersects(plat::inkRect(num, 2).translated(at)))
            continue;
        const QPointF out = at / r;
        // Row by row, so a round glyph beside a rounded corner is measured by its outline,
        // not by the corner of its box. The ink narrows about the anchor, its centre.
        const QList<QRectF> rows = plat::inkRows(num, 2);
        const double kx = num->xScale(), ky = num->yScale(); // a number already narrowed
        const auto hits = [&](QPointF offset, double scale) {
            return std::any_of(rows.begin(), rows.end(), [&](const QRectF& row) {
                const QRectF scaled(row.left() * kx * scale, row.top() * ky * scale, row.width() * kx * scale,
                                    row.height() * ky * scale);
                return area.intersects(scaled.translated(offset).adjusted(-gap, -gap, gap, gap));
            });
        };
        // Full size is tried first, moving out one unit at a time and stopping at the first clear
        // position.
        double shift = 0;
        while (shift < maxShift && hits(at + out * shift, 1))
            ++shift;
        // A number beside a corner of the area can need more room than there is outward: it
        // is made smaller as well, about its centre, and may then move out as far as its
        // outer edge went at full size.
        double scale = 1;
        const double halfHeight = rows.isEmpty() ? 0 : (rows.back().bottom() - rows.front().top()) * ky / 2;
        // With the default minScale of 1 this loop never runs. Example with maxShift 10 and
        // halfHeight 20: the first pass sets scale 0.98 and reach 10 + 0.02 * 20 = 10.4, then
        // tries shifts 10 and 10.4.
        while (scale > minScale && hits(at + out * shift, scale)) {
            scale = std::max(minScale, scale - 0.02);
            const double reach = maxShift + (1 - scale) * halfHeight;
            for (shift = maxShift; shift < reach && hits(at + out * shift, scale);)
                shift = std::min(reach, shift + 1);
        }
        num->setPos(at + out * shift);
        // Multiplies the scale the number already had, whereas narrowCrowdedNumbers() sets the x
        // scale outright. When both are used, that one has to run first or it would undo this
        // narrowing.
        if (scale < 1)
            num->setScale(kx * scale, ky * scale);
    }
}

void RoundDial::keepFirstNumberApart(double gapPerHeight)
{
    if (numbers_.size() < 2)
        return;
    plat::Text* first = numbers_[0];
    plat::Text* second = numbers_[1];
    const QRectF a = plat::inkRect(first, 2).translated(first->pos());
    const QRectF b = plat::inkRect(second, 2).translated(second->pos());
    if (a.isNull() || b.isNull() || a.top() >= b.bottom() || b.top() >= a.bottom())
        return; // one above the other: they do not read as one number
    // With gapPerHeight 0.5 and ink heights 20 and 24, need is 10. A gap of 4 moves the first
    // number by 6; an overlap, being a gap of -3, moves it by 13.
    const double need = gapPerHeight * std::min(a.height(), b.height());
    const bool secondLeft = b.center().x() < a.center().x();
    const double gap = secondLeft ? a.left() - b.right() : b.left() - a.right();
    // Only the first number moves, so the second keeps its distance to the third.
    if (gap < need)
        first->setX(first->x() + (secondLeft ? 1 : -1) * (need - gap));
}

void RoundDial::narrowCrowdedNumbers(int minChars, double gap, double minScale)
{
    // Measured once at full size; the lambda below applies the trial scale, so nothing on the dial
    // changes during the search.
    std::vector<QRectF> inks;
    for (plat::Text* num : numbers_)
        inks.push_back(plat::inkRect(num, 2));
    // The ink of number i at horizontal scale s, about its anchor (the centre).
    const auto at = [&](size_t i, double s) {
        const QRectF r = inks[i];
        const bool narrows = numbers_[i]->text().size() >= minChars;
        const double k = narrows ? s : 1;
        return QRectF(r.left() * k, r.top(), r.width() * k, r.height()).translated(numbers_[i]->pos());
    };
    double scale = 1;
    // Compares neighbours in the order added; the last number is not tested against the first.
    const auto crowded = [&](double s) {
        for (size_t i = 1; i < numbers_.size(); ++i)
            if (at(i - 1, s).adjusted(-gap, -gap, gap, gap).intersects(at(i, s)))
                return true;
        return false;
    };
    // The clamp makes the last trial land exactly on minScale, where the search ends even if
    // numbers still touch.
    while (scale > minScale && crowded(scale))
        scale = std::max(minScale, scale - 0.02);
    // Set even when scale is 1, which takes back a narrowing left by an earlier call.
    for (plat::Text* num : numbers_)
        if (num->text().size() >= minChars)
            num->setXScale(scale);
}

void RoundDial::renderScale() { canvas_->invalidate(); }

void RoundDial::setFaceColor(const FaceColor& face) { face_->setFillColor(face.toQColor()); }

void RoundDial::setNumberColor(const QColor& c)
{
    // Remembered as well as applied, so numbers added later match the present ones.
    numColor_ = c;
    for (plat::Text* t : numbers_)
        t->setFillColor(c);
}

void RoundDial::setNeedleRotation(double degrees)
{
    // Telemetry may carry absurd values; a non-finite angle would poison the item's geometry,
    // and past a full turn the needle would read as a small value.
    if (std::isfinite(degrees))
        needle_->setRotation(*carstatus::needleStop(degrees));
}

void RoundDial::setSpeed(double speed)
{
    // When boundedText() gives no text, the digits keep their last value.
    if (const auto text = carstatus::boundedText(speed, kSpeedChars, kSpeedChars))
        speedDigits_->setText(*text);
}

// The listener goes first, so no redraw can reach a half-freed dial. The scale is cleared before
// the canvas is deleted, because the canvas's scene owns the marks and would free them a first
// time. Zeroed ids and null pointers make a second call do nothing.
void RoundDial::destroy()
{
    if (shell_.events && resumeListener_)
        shell_.events->remove(resumeListener_);
    resumeListener_ = 0;
    clearScale();
    for (plat::DisplayObject* part : std::initializer_list<plat::DisplayObject*>{
             needle_, caption_, canvas_, speedDigits_, face_, case_})
        delete part;
    case_ = face_ = needle_ = nullptr;
    speedDigits_ = caption_ = nullptr;
    canvas_ = nullptr;
}
