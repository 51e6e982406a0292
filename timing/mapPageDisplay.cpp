// The map page following the telemetry: names and markers at "DataInit", the track check,
// and at each update the zoom, the markers, the follow views and the leaderboard.
#include "app/config.h"
#include "controls/UIControl_Slider.h"
#include "platform/core/Log.h"
#include "telemetry/TelemetryRecord.h"
#include "timing/mapPage.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace {

// Colours of the markers and names.
const QColor kPlayer = plat::rgba(0, 1, 0);
const QColor kFirst = plat::rgba(0.99, 0.9, 0.4);
const QColor kSecondMarker = plat::rgba(0.63, 0.63, 0.63);
const QColor kSecondName = plat::rgba(0.87, 0.87, 0.87);
const QColor kThird = plat::rgba(0.89, 0.76, 0.6);
const QColor kSameClass = plat::rgba(0.6, 0.81, 0.89);
const QColor kOther = plat::rgba(0.67, 0.43, 0.02);
// Given to the slot the player has just left. The car loop in processUpdate then recolours that
// slot by position or class if it is still within the car count.
const QColor kPreviousPlayerMarker = plat::rgba(0.98, 0.94, 0.4);
const QColor kPreviousPlayerName = plat::grey(0.78);

constexpr double kNameWidth = 78;
constexpr double kDescriptionWidth = 700;
constexpr int kNameBytes = 16;
// Larger pictures are refused rather than held in memory.
constexpr int kMaxImageSide = 8192;

// The number of car slots a count stands for: whole, 0..64.
int slotCount(double n)
{
    if (!std::isfinite(n) || n < 0)
        return 0;
    // The cap comes before the cast, since converting a double beyond int's range is undefined.
    return int(std::min(n, double(MAX_PLAYERS)));
}

// A race position as a row number, or 0 for none; positions past the rows stay past them.
int racePosition(double rp)
{
    if (!std::isfinite(rp) || rp < 1)
        return 0;
    return int(std::min(rp, 1000.0));
}

// The first 16 bytes of a name, without a character cut in half.
QByteArray cutName(const QByteArray& name)
{
    // The limit counts UTF-8 bytes, not characters. Example: a two-byte character at bytes 15 and
    // 16 gives lead = 15 and len = 2; 17 is past 16, so the cut moves back to 15. One that ends
    // exactly at byte 16 is kept.
    if (name.size() <= kNameBytes)
        return name;
    int end = kNameBytes;
    int lead = end - 1;
    while (lead > 0 && (uchar(name[lead]) & 0xC0) == 0x80)
        --lead;
    const uchar c = uchar(name[lead]);
    const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (lead + len > end)
        end = lead;
    return name.left(end);
}

void squeeze(plat::Text* t, const QString& text, double maxWidth)
{
    // The scale goes back to 1 first, or a short text would keep the squeeze of a longer one
    // before it. A text 156 wide with a limit of 78 ends at 0.5.
    t->setText(text);
    t->setXScale(1);
    const double w = t->width();
    if (w > maxWidth && w > 0)
        t->setXScale(maxWidth / w);
}

} // namespace

// Makes markers and row backgrounds visible for the reported cars but never a label: a name
// appears only when processUpdate has a race position for it. The index serves both as car slot
// and as leaderboard row.
void mapPage::processInit(const TelemetryRecord& t)
{
    const int n = slotCount(t.numPlayers);
    for (int i = 1; i <= kCars; ++i) {
        Row& row = rows_[size_t(i - 1)];
        plat::Text* label = labels_[size_t(i - 1)];
        if (i <= n) {
            markers_[size_t(i - 1)]->setVisible(true);
            if (i <= lastLBVisible_) {
                row.background->setVisible(true);
                row.number->setVisible(true);
            }
            const QByteArray name = cutName(t.cars[i].name);
            auto& known = lbNames_[size_t(i - 1)];
            // Comparing with the stored name avoids measuring unchanged text again. An empty name
            // clears the entry, which also makes processUpdate skip the slot's leaderboard
            // placement.
            if (name != known.value_or(QByteArray())) {
                squeeze(label, QString::fromUtf8(name), kNameWidth);
                if (name.isEmpty()) {
                    known.reset();
                    label->setVisible(false);
                } else {
                    known = name;
                }
            }
        } else {
            label->setVisible(false);
            markers_[size_t(i - 1)]->setVisible(false);
            row.background->setVisible(false);
            row.number->setVisible(false);
        }
    }
    sessionName_ = sessionAbbreviation(t.sessionState);
    numPlayers_ = n;
    loadMapIfRequired(t);
}

void mapPage::colourCar(int slot, const QColor& markerColour, const QColor& nameColour)
{
    markers_[size_t(slot - 1)]->setFillColor(markerColour);
    labels_[size_t(slot - 1)]->setFillColor(nameColour);
}

void mapPage::processUpdate(const TelemetryRecord& t)
{
    // Runs before the car id check and before any projection, so cal_ and noTrackMap_ already
    // belong to the record's track when the markers are placed.
    loadMapIfRequired(t);
    const double id = t.carID;
    // Written as a negated condition so that NaN is refused too; fractions are refused by the
    // floor test.
    if (!(id >= 1 && id <= kCars && id == std::floor(id)))
        return;
    const int p = int(id);
    if (p != lastPlayer_) {
        if (lastPlayer_ > 0)
            colourCar(lastPlayer_, kPreviousPlayerMarker, kPreviousPlayerName);
        colourCar(p, kPlayer, kPlayer);
        markers_[size_t(p - 1)]->toFront();
        lastPlayer_ = p;
        plat::log(QStringLiteral("Player is car id ") + QString::number(p));
    }
    sessionText_->setText(sessionLine(sessionName_, t.timeLeft, t.numLaps, t.lap));

    // Computed once, because it depends on the player's speed and not on the single cars.
    const MapZoom z = mapZoomFor(zoomRules_, t.speed, dynamicScaling_, !noTrackMap_, pzScale_);
    const bool racing = t.raceState == RACESTATE_RACING;
    std::array<int, 4> podium{}; // slots in positions 1..3
    // Slots count from 1, as in t.cars, while the member arrays are indexed by i - 1. Because the
    // loop runs downwards, the lowest slot stays in podium when two cars report the same place.
    for (int i = slotCount(t.numPlayers); i >= 1; --i) {
        const ParticipantEntry& car = t.cars[i];
        const MapPoint pt = projectCar(cal_, car.x, car.z);
        plat::Image* m = markers_[size_t(i - 1)];
        m->setPosition(pt.x, pt.y);
        m->setScale(z.marker);
        const int rp = racePosition(car.rp);
        if (i == p) {
            if (autoTrack_) {
                // Remembered so that loadMapIfRequired can place the follow view before the next
                // projection.
                lastPlayerPoint_ = pt;
                applyPlacement(followPlacement(pt, z.zoom));
                mapTopLayer_->setRotation(autoOrient_ && !noTrackMap_ ? headingRotation(cal_, t.orientation) : 0);
            }
        } else {
            if (rp == 1)
                colourCar(i, kFirst, kFirst);
            else if (rp == 2)
                colourCar(i, kSecondMarker, kSecondName);
            else if (rp == 3)
                colourCar(i, kThird, kThird);
            else if (car.sameClass)
                colourCar(i, kSameClass, kSameClass);
            else
                colourCar(i, kOther, kOther);
            if (rp >= 1 && rp <= 3)
                podium[size_t(rp)] = i;
        }
        if (lbNames_[size_t(i - 1)] && rp > 0)
            placeLeaderboardName(i, rp, t);
    }
    if (racing) {
        // The podium follows the player, whose marker is on top.
        for (int pos : {3, 2, 1})
            markers_[size_t((podium[size_t(pos)] ? podium[size_t(pos)] : p) - 1)]->toFront();
        // The last toFront ends on top, giving player, first, second, third from the top down. An
        // empty podium place falls back to the player's marker, which this call raises again
        // anyway.
        markers_[size_t(p - 1)]->toFront();
    }
}

// The label's y doubles as the memory of the car's previous row, so the arrow must be chosen
// before the label moves. Example: from position 5 to 3 the row offset goes from 116 to 76; the
// label lies below its target, so places were gained. A label past the last row is hidden without
// moving, and a later return is compared with the row it last showed.
void mapPage::placeLeaderboardName(int slot, int rp, const TelemetryRecord& t)
{
    plat::Text* label = labels_[size_t(slot - 1)];
    const double target = rowY(std::min(rp, kCars));
    if (!repaint_ && rp <= lastLBVisible_ && t.raceState == RACESTATE_RACING) {
        if (label->y() < target)
            showArrow(rp, 2); // lost places
        else if (label->y() > target)
            showArrow(rp, 1); // gained places
    }
    if (rp <= lastLBVisible_) {
        label->setPosition(label->x(), target);
        label->setVisible(true);
    } else {
        label->setVisible(false);
    }
}

void mapPage::showArrow(int row, int frame)
{
    Row& r = rows_[size_t(row - 1)];
    // The old fade is cancelled first; left running, it would keep lowering the alpha set below,
    // and its completion would clear the new tween's id.
    if (r.fade)
        transitions_->cancel(r.fade);
    r.arrow->setFrame(frame);
    r.arrow->setAlpha(1);
    r.arrow->setVisible(true);
    plat::Tween fade;
    fade.to.alpha = 0;
    fade.timeMs = kArrowFadeMs;
    fade.delayMs = kArrowDelayMs;
    // Zero means that no fade is running, so a finished tween is not cancelled later.
    fade.onComplete = [this, row] { rows_[size_t(row - 1)].fade = 0; };
    r.fade = transitions_->to(r.arrow, std::move(fade));
}

// Only the layer scale of cal_ is overridden; the rest of the calibration still projects the cars
// onto the panel.
void mapPage::enterNoMapState()
{
    noTrackMap_ = true;
    cal_.layerScale = 1;
    layerOffX_ = 0;
    mapTopLayer_->setRotation(0);
    noMap_->setVisible(true);
    viewIcon_->setVisible(false);
    sessionText_->setVisible(false);
}

// Needs cal_ to be set and the old picture deleted, since trackImage_ is overwritten here. On
// failure it returns before changing any display item, and the caller switches to the no-map
// state.
bool mapPage::loadTrackImage(const QString& path, const QByteArray& fileName)
{
    QImageReader reader(path);
    // The size is asked for before decoding, so an oversized picture is never read; an unknown
    // size counts as a failure.
    const QSize size = reader.size();
    QImage img;
    if (size.isValid() && size.width() <= kMaxImageSide && size.height() <= kMaxImageSide)
        img = reader.read();
    if (img.isNull()) {
        plat::log(QStringLiteral("[MAP] - WARNING: Map File ") + QString::fromUtf8(fileName)
                  + QStringLiteral(" does not exist or could not be loaded!"));
        return false;
    }
    trackImage_ = new TrackImage(std::move(img), cal_.mapWidth, cal_.mapHeight, mapLayer_);
    trackImage_->setObjectName(QStringLiteral("trackImage"));
    trackImage_->setPosition(0, 0);
    trackImage_->setScale(cal_.mapBGScale);
    trackImage_->toBack();
    noMap_->setVisible(false);
    viewIcon_->setVisible(true);
    sessionText_->setVisible(true);
    plat::log(QStringLiteral("[MAP] - Map File ") + QString::fromUtf8(fileName) + QStringLiteral(" loaded!"));
    return true;
}

void mapPage::loadMapIfRequired(const TelemetryRecord& t)
{
    const TrackKey key{t.trackName, t.trackVar, t.trackLen};
    if (!isTrackChange(trackKey_, key))
        return;
    // Stored before loading, so a track without a picture is not tried again at every update.
    trackKey_ = key;
    noTrackMap_ = false;
    plat::log(QStringLiteral("[MAP] LoadMapIfRequired TrackName = ") + QString::fromUtf8(key.name)
              + QStringLiteral(", TrackVar = ") + QString::fromUtf8(key.variation) + QStringLiteral(", TrackLen = ")
              + plainDecimal(key.length));
    squeeze(descText_, trackDescription(key), kDescriptionWidth);

    // Must precede both outcomes: loadTrackImage reads its sizes, and enterNoMapState replaces its
    // layer scale.
    cal_ = mapCalibrationFor(key.name, key.variation);
    const std::optional<QByteArray> file = mapImageFileName(key.name, key.variation);
    delete trackImage_;
    trackImage_ = nullptr;
    const QString path = file ? mapImagePath(*shell_.assets, *file) : QString();
    if (path.isEmpty()) {
        plat::log(QStringLiteral("[MAP] - No Map page displayed!"));
        enterNoMapState();
    } else if (!loadTrackImage(path, *file)) {
        enterNoMapState();
    }

    mapTopLayer_->setRotation(0);
    layerOffX_ = noTrackMap_ ? 0 : kLayerOffX;
    // Depends on the layer scale and offset settled above. In a follow view with a picture the
    // next placement replaces it, using the hand zoom until processUpdate applies the current one.
    applyPlacement(fixedPlacement(cal_.layerScale, layerOffX_));
    if (autoTrack_ && !noTrackMap_)
        applyPlacement(followPlacement(lastPlayerPoint_, pzScale_));
    if (bShowZoomSlider_ && !noTrackMap_)
        showZoomSlider(true);
    else
        hideZoomSlider(false);
}
