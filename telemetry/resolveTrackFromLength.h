#pragma once
// Names the track and its layout from the lap length: the game's packets carry no names.
#include <QByteArray>
#include <span>

struct TelemetryRecord;

struct TrackLengthRow {
    long long lengthMm; // lap length in whole millimetres
    const char* trackName;
    const char* trackVar; // "" for a track with a single layout
};

// The fixed table, one row per layout; all lengths differ.
std::span<const TrackLengthRow> trackLengthTable();

// Writes trackName and trackVar from trackLen (equal to the millimetre, no tolerance);
// both become "" when no row matches or the length is 0 or less.
void resolveTrackFromLength(TelemetryRecord& telemetry);
