/*
 * Turns telemetry's track name and variation into a picture name and a calibration, and world
 * positions into points on that picture. The first matching row of a static table supplies the
 * calibration; without a match the struct's defaults stand in. That calibration steers projectCar
 * and headingRotation, while the two placement functions only turn a scale and a shift or point
 * into a layer position. Row order decides the lookup, and apart from the table, built at first
 * use, nothing is kept between calls.
 */
#include "timing/mapCalibration.h"

#include "platform/Assets.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// Which track names a row takes: up to two exact names, or the Nürburgring family.
struct NameMatch {
    // A null slot matches nothing, not even an empty name, because equalsText refuses null.
    const char* a = nullptr;
    const char* b = nullptr;
    bool nurburgring = false;
};
// Which variations: every one (also "every other": earlier rows of the name were tried
// first), or up to two exact ones.
struct VarMatch {
    // Null here means any variation, so b counts only when a is set.
    const char* a = nullptr;
    const char* b = nullptr;
    bool any() const { return a == nullptr; }
};

// One table line: both matches must hold before cal applies.
struct Row {
    NameMatch name;
    VarMatch var;
    MapCalibration cal;
};

// Belongs after the exact rows of the same name, since it would otherwise hide them.
constexpr VarMatch kAny{};

// Aggregate initialisation goes by position, so the parameters must keep the field order of
// MapCalibration. Most are doubles, and two of them exchanged would still compile.
MapCalibration cal(double w, double h, double bg, double layer, bool swap, double xs, double zs, double xo, double zo)
{
    return MapCalibration{w, h, bg, layer, swap, xs, zs, xo, zo};
}

NameMatch named(const char* a, const char* b = nullptr) { return NameMatch{a, b, false}; }
VarMatch exactly(const char* a, const char* b = nullptr) { return VarMatch{a, b}; }
// With the flag set, a and b are not looked at; isNurburgringFamily decides instead.
constexpr NameMatch kNurburgring{nullptr, nullptr, true};

// The scan stops at the first match, so a name's exact variations stand before its kAny row:
// "Azure Coast" with "Stage 2" takes row 4, with an unlisted variation row 6. Row numbers are
// positions, so an inserted row shifts those after it. When adding one, raise kCalibrationRows
// too; with too high a count the array would end in blank rows that match no name.
const std::array<Row, kCalibrationRows>& table()
{
    constexpr bool Y = true, N = false;
    // Built on the first call and kept until the program ends, which is why handing out a
    // reference works. Offsets written as quotients are divided as doubles: -185 / 0.75 is about
    // -246.67 map units.
    static const std::array<Row, kCalibrationRows> rows{{
        {named("Oschersleben"), kAny, cal(1024, 1024, 0.9375, 1, N, +1, -1, -93, 9)},
        {named("Azure Circuit"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 20, -50)},
        {named("Azure Coast"), exactly("Stage 1"), cal(2400, 1800, 0.9375, 0.34, N, +1, -1, -20, -1000)},
        {named("Azure Coast"), exactly("Stage 2"), cal(2400, 1800, 0.9375, 0.4, N, +1, -1, -395, -32.5)},
        {named("Azure Coast"), exactly("Stage 3"), cal(2400, 1800, 0.9375, 0.4, N, +1, -1, 1072.5, 1082.5)},
        {named("Azure Coast"), kAny, cal(3500, 3500, 0.9375, 0.2, N, +1, -1, 415, -50)},
        {named("Hockenheim"), exactly("Classic"), cal(1340, 900, 0.9375, 0.75, N, +1, -1, -185 / 0.75, 176)},
        {named("Hockenheim"), kAny, cal(1024, 1024, 0.9375, 1, N, +1, -1, 0, 0)},
        {named("Bannochbrae"), kAny, cal(1024, 1024, 1, 0.75, N, +1, -1, -91, -238)},
        {named("Bathurst", "Mount Panorama Motor Racing Circuit Bathurst"), kAny,
         cal(1170, 670, 0.9375, 0.68, Y, +1, +1, 173.75, 511.25)},
        {named("Greenwood"), kAny, cal(256, 256, 1, 1, Y, -1, -1, -487, 87)},
        {named("Circuit de Spa-Francorchamps"), exactly("Historic"),
         cal(2200, 2600, 0.9375, 0.3, N, -1, +1, -14 / 0.3, 95 / 0.3)},
        {named("Circuit de Spa-Francorchamps"), kAny, cal(1110, 700, 0.9375, 0.7, Y, -1, -1, -256 / 0.9, 360)},
        {named("Circuit de Catalunya", "Circuit de Barcelona-Catalunya"), kAny,
         cal(1024, 1024, 0.9375, 1, N, -1, +1, -10, -8)},
        {named("Brands Hatch"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 24, 27)},
        {named("Imola"), kAny, cal(1024, 1024, 0.9375, 0.8, N, -1, +1, -141, 0)},
        {named("Cadwell"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, -148, 92)},
        {named("Willow Springs"), exactly("Horse Thief Mile"), cal(256, 256, 0.9375, 1, N, -1, +1, -239, -316)},
        {named("Willow Springs"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, -7, -9)},
        {named("California Highway"), exactly("Stage 1"), cal(4096, 4096, 0.9375, 0.4, N, +1, -1, -188, 436)},
        {named("California Highway"), exactly("Stage 2"), cal(4096, 4096, 0.9375, 0.2, N, +1, -1, -730, 2260)},
        {named("California Highway"), exactly("Stage 3"), cal(4096, 4096, 0.9375, 0.24, N, +1, -1, 1050, 3410)},
        {named("California Highway"), kAny, cal(4096, 4096, 0.9375, 0.18, N, +1, -1, 700, 1805)},
        {named("Chesterfield"), kAny, cal(256, 256, 0.9375, 1, N, +1, -1, -57, -57)},
        {named("Concord"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 9, -1)},
        {named("Watkins Glen International"), kAny, cal(1024, 1024, 0.9375, 0.89, Y, +1, +1, -134, 353)},
        {named("Delaware"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 0, -1)},
        {named("Donington Park"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 0, -15)},
        {named("Dubai Autodrome"), exactly("Kartdrome"), cal(256, 256, 0.9375, 1, N, +1, +1, -400, 95)},
        {named("Dubai Autodrome"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 370, -192)},
        {named("Nordschleife"), kAny, cal(3400, 2800, 0.9375, 0.25, N, -1, +1, 672, -1468)},
        {kNurburgring, exactly("Combined"), cal(3400, 3400, 0.9375, 0.2, N, -1, +1, 672, -1100)},
        {kNurburgring, kAny, cal(1024, 1024, 0.9375, 1, N, +1, -1, 69, -78)},
        {named("Florence"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, -18, 36)},
        {named("Glencairn"), exactly("West", "West Reverse"), cal(256, 256, 0.9375, 1, N, +1, -1, 4, 16)},
        {named("Glencairn"), kAny, cal(256, 256, 0.9375, 1, N, +1, -1, 11, 5)},
        {named("Indianapolis"), kAny, cal(1024, 1024, 0.9375, 0.94, Y, +1, +1, -169, -94)},
        {named("Henrico"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 1, -6)},
        {named("Zolder"), kAny, cal(1024, 1024, 0.9375, 1, N, +1, -1, -102, 41)},
        {named("Zhuhai"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, -133, 47)},
        {named("Sonoma Raceway"), kAny, cal(1024, 1024, 0.9375, 1, N, +1, -1, 1, 25)},
        {named("Le Mans"), exactly("Le Circuit Bugatti"), cal(1024, 1024, 0.9375, 1, Y, +1, +1, 196, -817)},
        {named("Le Mans"), kAny, cal(3000, 1500, 0.9375, 0.27, Y, +1, +1, -79 / 0.3, 90)},
        {named("Memphis"), kAny, cal(1024, 1024, 0.9375, 1, N, +1, -1, -3, 4)},
        {named("Autodromo Nazionale Monza"), exactly("Historic"), cal(1200, 800, 0.9375, 0.68, Y, +1, +1, -320, -137.5)},
        {named("Autodromo Nazionale Monza"), kAny, cal(1200, 800, 0.9375, 0.68, Y, +1, +1, -316.25, -137.5)},
        {named("Mazda Raceway"), kAny, cal(1024, 1024, 0.9375, 1, N, -1, +1, 3, 2)},
        {named("Mojave"), kAny, cal(1100, 1100, 0.9375, 0.6, N, +1, -1, 0, 0)},
        {named("Brno"), kAny, cal(1024, 1024, 0.9375, 0.8, N, -1, +1, -255, 240)},
        {named("Oulton Park"), kAny, cal(1024, 1024, 0.9375, 1, Y, +1, +1, 67, 181)},
        {named("Silverstone"), exactly("Classic"), cal(1024, 1024, 0.9375, 0.9, Y, -1, -1, -26, -424)},
        {named("Silverstone"), kAny, cal(1024, 1024, 0.9375, 0.85, Y, +1, +1, 26, 424)},
        {named("Ruapuna Park"), kAny, cal(1024, 1024, 0.9375, 1, N, +1, -1, -61, 138)},
        {named("Rouen Les Essarts"), kAny, cal(1500, 800, 0.9375, 0.55, N, -1, +1, -120, -198 / 0.7)},
        {named("Sakitto"), kAny, cal(1100, 600, 0.9375, 0.74, Y, +1, +1, -56 / 0.9, 32 / 0.9)},
        {named("Solitude Rennstrecke"), kAny, cal(2200, 1400, 0.9375, 0.37, N, -1, +1, 622.5, 550)},
        {named("Snetterton"), kAny, cal(1024, 1024, 0.9375, 1, Y, +1, +1, -64, -51)},
        {named("Summerton"), kAny, cal(256, 256, 0.9375, 1, N, +1, -1, 29, -75)},
        {named("Volusia"), kAny, cal(1024, 1024, 0.9375, 0.9, N, -1, +1, 3, 3)},
        {named("Road America"), kAny, cal(1024, 1024, 0.9375, 0.95, Y, +1, +1, 35, 9)},
    }};
    return rows;
}

// Compares byte for byte, so case and encoding must agree with the table's text.
bool equalsText(const QByteArray& bytes, const char* text) { return text && bytes == QByteArray(text); }

bool nameMatches(const NameMatch& m, const QByteArray& name)
{
    if (m.nurburgring)
        return isNurburgringFamily(name);
    return equalsText(name, m.a) || equalsText(name, m.b);
}

bool varMatches(const VarMatch& m, const QByteArray& var) { return m.any() || equalsText(var, m.a) || equalsText(var, m.b); }

// Bytes outside A to Z stay as they are, so the parts of a multi-byte UTF-8 letter are not
// damaged. The argument is a copy, which leaves the caller's bytes alone.
QByteArray lowerAscii(QByteArray bytes)
{
    for (char& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return bytes;
}

// Must run before std::clamp, which would hand a NaN straight through.
double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

} // namespace

// The 11 bytes are "N", one free byte and the nine of "rburgring", so the test does not depend on
// how a one-byte second letter is encoded.
bool isNurburgringFamily(const QByteArray& trackName)
{
    return trackName.size() == 11 && trackName.startsWith('N') && trackName.endsWith("rburgring");
}

int mapCalibrationRow(const QByteArray& trackName, const QByteArray& trackVar)
{
    // No row names an empty string, so the scan could only fail.
    if (trackName.isEmpty())
        return 0;
    const auto& rows = table();
    // The result is the index plus one, which leaves 0 free for "none": "Hockenheim" with
    // "Classic" is found at index 6 and returns 7, with another variation 8.
    for (int i = 0; i < int(rows.size()); ++i)
        if (nameMatches(rows[size_t(i)].name, trackName) && varMatches(rows[size_t(i)].var, trackVar))
            return i + 1;
    return 0;
}

MapCalibration mapCalibrationOfRow(int row)
{
    // Checked before the subtraction below, which would turn row 0 into a huge unsigned index.
    if (row < 1 || row > kCalibrationRows)
        return {};
    return table()[size_t(row - 1)].cal;
}

MapCalibration mapCalibrationFor(const QByteArray& trackName, const QByteArray& trackVar)
{
    // A track without a row passes 0 on, and mapCalibrationOfRow answers that with the defaults:
    // 1024 by 1024, layer scale 1, no swap, no offsets.
    return mapCalibrationOfRow(mapCalibrationRow(trackName, trackVar));
}

// "Brands Hatch" with "Indy" gives "brands hatch_indy.png": spaces stay, and an empty variation
// still leaves the underscore, as in "imola_.png". The name is not checked here; mapImagePath does
// that before a lookup.
std::optional<QByteArray> mapImageFileName(const QByteArray& trackName, const QByteArray& trackVar)
{
    if (trackName.isEmpty())
        return std::nullopt;
    // The family's second byte varies, so all its spellings are folded into one ASCII name to
    // share a picture.
    const QByteArray base = isNurburgringFamily(trackName) ? QByteArray("Nurburgring") : trackName;
    return lowerAscii(base + '_' + trackVar + ".png");
}

bool isSafeMapFileName(const QByteArray& fileName)
{
    // Two dots in a row are refused anywhere in the name, so "a..b.png" fails as well.
    return !fileName.isEmpty() && !fileName.contains('/') && !fileName.contains('\\') && !fileName.contains('\0')
        && !fileName.contains("..");
}

QString mapImagePath(const plat::Assets& assets, const QByteArray& fileName)
{
    if (!isSafeMapFileName(fileName))
        return {};
    // fromUtf8 does not fail on a bad byte but puts a replacement character there, so the way back
    // to bytes shows the difference.
    const QString name = QString::fromUtf8(fileName);
    // Bytes that are not UTF-8 cannot name one of our files.
    if (name.toUtf8() != fileName)
        return {};
    return assets.imageFile(QLatin1String(kMapsFolder) + QLatin1Char('/') + name);
}

bool isTrackChange(const TrackKey& last, const TrackKey& now)
{
    // NaN is unequal even to itself, hence the extra test. Other lengths are compared exactly, so
    // 3000 and 3000.5 count as two tracks.
    const bool sameLength = last.length == now.length || (std::isnan(last.length) && std::isnan(now.length));
    return last.name != now.name || last.variation != now.variation || !sameLength;
}

QString plainDecimal(double value)
{
    // The shortest digits that read back as the same double, and 'f' keeps an exponent out of long
    // values.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString trackDescription(const TrackKey& key)
{
    // Written as a negation so that NaN, for which every comparison is false, ends here too.
    if (!(key.length > 0))
        return {};
    return QString::fromUtf8(key.name) + QLatin1Char(' ') + QString::fromUtf8(key.variation) + QStringLiteral(" (")
        + plainDecimal(key.length) + QStringLiteral("m)");
}

// With the Oschersleben row (signs +1 and -1, offsets -93 and 9) a car at x 200, z 100 lands on
// 200 * 0.5 - 93 = 7 and -100 * 0.5 + 9 = -41.
MapPoint projectCar(const MapCalibration& cal, double worldX, double worldZ)
{
    constexpr double kLimit = 1e6;
    // Infinity becomes 0 rather than the limit, because finiteOr0 acts before the clamp.
    const double x = std::clamp(finiteOr0(worldX), -kLimit, kLimit);
    const double z = std::clamp(finiteOr0(worldZ), -kLimit, kLimit);
    MapPoint p{x * kMapScale * cal.mapXSign + cal.mapXOffset, z * kMapScale * cal.mapZSign + cal.mapZOffset};
    // The swap comes last, so on a rotated track mapXOffset moves the car vertically. Watkins Glen
    // (offsets -134 and 353) puts x 200, z 100 at (-34, 403), then swaps to (403, -34).
    if (cal.mapRotate)
        std::swap(p.x, p.y);
    return p;
}

MapPlacement fixedPlacement(double layerScale, double layerOffX) { return MapPlacement{layerScale, layerOffX, 0}; }

// The shift is the player's point after scaling, negated: a player at (100, -40) with zoom 2 gives
// (-200, 80), and 100 * 2 - 200 is 0, the centre.
MapPlacement followPlacement(MapPoint player, double zoom) { return MapPlacement{zoom, -player.x * zoom, -player.y * zoom}; }

double headingRotation(const MapCalibration& cal, double orientation)
{
    if (!std::isfinite(orientation))
        return 0;
    const double h = orientation * 180 / M_PI;
    // The base turn depends on the axis swap and the z sign alone; mapXSign plays no part.
    // Unswapped with z sign -1 it is 180, so a heading of half pi gives 180 - 90 = 90.
    const double base = cal.mapRotate ? (cal.mapZSign < 0 ? 270 : 90) : (cal.mapZSign < 0 ? 180 : 0);
    // Not wrapped into 0 to 360: base 0 with the same heading gives -90.
    return base - h;
}
