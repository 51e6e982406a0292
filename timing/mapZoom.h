#pragma once
// The map page's rules that need no display: the zoom and marker scale by speed, the hand
// zoom's bounds, the leaderboard rows a screen has room for and the session line.
#include <QByteArray>
#include <QString>

class QJsonValue;

// The automatic zoom settings, as read from the settings store.
struct MapZoomSettings {
    bool useMph = false;
    double minZoom = 2, maxZoom = 4;      // MapMinAutoZoom, MapMaxAutoZoom
    double minSpeed = 30, maxSpeed = 80;  // percent of 320 km/h or 200 mph
    double minMarker = 1, maxMarker = 2;  // MapMinAutoMarker, MapMaxAutoMarker
};

// Speed thresholds in the telemetry's unit and the two slopes between them.
struct MapAutoZoom {
    double zMin = 2, zMax = 4, mMin = 1, mMax = 2;
    double vLow = 96, vHigh = 256;
    double kZ = 0, kM = 0;
    // false when the upper threshold is not above the lower: then the zoom steps at vLow
    // instead of dividing by a range of no width.
    bool ramp = true;

    static MapAutoZoom from(const MapZoomSettings& s);
};

struct MapZoom {
    double zoom = 1;   // Z, the map layer's scale in the follow views
    double marker = 1; // c, each marker's own scale
    bool operator==(const MapZoom&) const = default;
};

// Z and c for one update. In the no-map state both are 1; with the automatic zoom off, Z is
// the hand zoom and c 1. A zoom that is not a positive number counts as 1.
MapZoom mapZoomFor(const MapAutoZoom& a, double speed, bool dynamicScaling, bool trackImageShown, double manualZoom);

// The hand zoom's range (pinch steps outside it are ignored, slider values are held in it).
inline constexpr double kMinHandZoom = 0.15;
inline constexpr double kMaxHandZoom = 4;
// A slider value (percent) to a hand zoom.
double sliderZoom(double value);
// A stored zoom, or the fallback when it is absent, not a number, not finite or not above 0.
double storedZoom(const QJsonValue& stored, double fallback);

// The number of leaderboard rows in use on a screen `stageHeight` high: the first row whose
// centre (20 r + 16 below the top) lies more than 100 units above the bottom, or 64.
int lastLBVisible(double stageHeight);
// Centre of leaderboard row r below the screen's top edge.
inline double leaderboardRowOffset(int row) { return 20.0 * row + 16; }

// "QUAL 12:34" for a timed session, "Lap 3 / 10" for a lap race, "Lap 3" otherwise.
QString sessionLine(const QString& abbreviation, double timeLeft, double numLaps, double lap);
