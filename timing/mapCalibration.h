#pragma once
// Where a car lands on the track map: the per-track calibration table, the name of the track
// picture, the change test of the track key, the projection of a car's world position, the
// fixed and follow placements of the map layer and the heading turn of the oriented view.
// Pure functions of their arguments: no display, no files (mapImagePath aside, which only
// asks the assets whether a file exists).
//
// Map units: the origin is the centre of the track picture, x to the right, y down; one world
// metre is half a unit on every track.
#include <QByteArray>
#include <QString>
#include <optional>

namespace plat {
class Assets;
}

// The values that go with one track picture.
struct MapCalibration {
    double mapWidth = 1024, mapHeight = 1024; // size the picture is drawn at, before mapBGScale
    double mapBGScale = 0.9375;               // further scale of the picture about its centre
    double layerScale = 1;                    // map layer scale in the fixed view
    bool mapRotate = false;                   // swap the projected axes
    double mapXSign = 1, mapZSign = 1;
    double mapXOffset = 0, mapZOffset = 0; // map units, added after the signs, before the swap
    bool operator==(const MapCalibration&) const = default;
};

struct MapPoint {
    double x = 0, y = 0;
    bool operator==(const MapPoint&) const = default;
};

// The track as the telemetry names it; a change of any field is a track change.
struct TrackKey {
    QByteArray name, variation;
    double length = 0;
};

inline constexpr double kMapScale = 0.5; // map units per world metre
inline constexpr int kCalibrationRows = 60;

// The first table row (1-based) whose track name and variation match, or 0 for none (an
// empty name never matches).
int mapCalibrationRow(const QByteArray& trackName, const QByteArray& trackVar);
// The calibration of a row (1..60); the defaults for 0 or a number outside the table.
MapCalibration mapCalibrationOfRow(int row);
// The calibration in force for a track: its row's, or the defaults.
MapCalibration mapCalibrationFor(const QByteArray& trackName, const QByteArray& trackVar);

// Every name of 11 bytes that begins with "N" and ends with "rburgring", whatever its second
// byte is.
bool isNurburgringFamily(const QByteArray& trackName);

// "track name_variation.png" with ASCII letters lowered; the Nürburgring family is
// "nurburgring_variation.png". Nothing for an empty name.
std::optional<QByteArray> mapImageFileName(const QByteArray& trackName, const QByteArray& trackVar);
// Whether a picture name may be looked up: the name comes from telemetry text, so anything
// that could leave the maps folder ("/", "\", NUL, "..") is refused.
bool isSafeMapFileName(const QByteArray& fileName);
// Folder of the track pictures under the asset folders.
inline constexpr const char* kMapsFolder = "maps";
// The file of a track picture among the assets' maps folder, or empty when there is none or
// the name is refused.
QString mapImagePath(const plat::Assets& assets, const QByteArray& fileName);

// True when the key differs from the last one seen in any field (lengths that are both NaN
// count as equal, so a garbled length does not reload the map on every update).
bool isTrackChange(const TrackKey& last, const TrackKey& now);

// "name variation (lengthm)" with the length as a plain decimal; empty for a length of 0
// or less (or not a number).
QString trackDescription(const TrackKey& key);
// A length as a plain decimal number without trailing zeros ("1924.475", "3000").
QString plainDecimal(double value);

// A car's world x and z (metres) to map units. A coordinate that is not finite counts as 0
// and one beyond a million metres is held there, so garbled positions stay drawable.
MapPoint projectCar(const MapCalibration& cal, double worldX, double worldZ);

struct MapPlacement {
    double scale = 1;
    double x = 0, y = 0;
    bool operator==(const MapPlacement&) const = default;
};
// The whole map: scale layerScale, at (layerOffX, 0).
MapPlacement fixedPlacement(double layerScale, double layerOffX);
// The player's point on the centre of the screen at zoom z.
MapPlacement followPlacement(MapPoint player, double zoom);

// Rotation of the map (degrees, clockwise) in the oriented view, from the player's heading
// in radians; 0 for a heading that is not finite.
double headingRotation(const MapCalibration& cal, double orientation);
