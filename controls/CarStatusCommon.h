#pragma once
// What the car-status controls (tyre, brake and suspension diagrams, corner panel, bars)
// share: the four corners and their record fields, the number and pressure texts and the
// temperature band colours.
#include <QColor>
#include <QString>
#include <array>
#include <optional>

struct TelemetryRecord;
namespace plat {
class Group;
}

namespace carstatus {

enum class Corner { FL, FR, RL, RR };
inline constexpr std::array<Corner, 4> kCorners{Corner::FL, Corner::FR, Corner::RL, Corner::RR};

inline int index(Corner c) { return int(c); }
inline bool isRightHand(Corner c) { return c == Corner::FR || c == Corner::RR; }
// -1 for the left-hand (front) corners, +1 for the right-hand (rear) ones.
inline int xSign(Corner c) { return isRightHand(c) ? 1 : -1; }
inline int ySign(Corner c) { return c == Corner::RL || c == Corner::RR ? 1 : -1; }

// One corner's values from the record.
struct CornerValues {
    double tyreTemp;
    double brakeTemp;
    double kPa;
    double wear;
    double brakeDamage;
    double suspensionDamage;
};
CornerValues cornerValues(const TelemetryRecord& t, Corner c);

// A number as the screens show it: up to 14 significant digits, no trailing zeros (85, 89.5).
QString decimalText(double v);
// A telemetry number for a place that holds `digits` whole digits and `maxChars` characters:
// its decimal text, its decimals rounded off as far as the place needs, "--" when the whole
// part is too long (an absurd value), nothing for NaN and the infinities (the place keeps
// what it shows).
std::optional<QString> boundedText(double v, int digits, int maxChars);
// A needle's rotation for the dials' end stop: one full turn either way at most (past it the
// needle would come round and read as a small value); nothing when not a number.
std::optional<double> needleStop(double rotation);
// Tyre pressure in the user's unit: "1.80 Bar", or the whole psi, truncated ("26 Psi"); "--"
// beyond 99.99 bar or 9999 psi, and for a value that is not a number.
QString tyrePressureText(double kPa, bool useBar);
// What a temperature's place holds: four whole digits, six characters ("1888.5", "-40").
inline constexpr int kTemperatureDigits = 4, kTemperatureChars = 6;
inline std::optional<QString> temperatureText(double v) { return boundedText(v, kTemperatureDigits, kTemperatureChars); }

// Where a temperature lies against a band whose limits count as inside.
enum class Band { Cold, InRange, Hot };
Band band(double t, double low, double high);

// Colours of the status controls, opaque unless an alpha is given.
inline QColor lightBlue(qreal a = 1) { return QColor::fromRgbF(0.5f, 0.8f, 1.0f, float(a)); }
inline QColor green(qreal a = 1) { return QColor::fromRgbF(0, 1, 0, float(a)); }
inline QColor red(qreal a = 1) { return QColor::fromRgbF(1, 0, 0, float(a)); }
inline QColor pink(qreal a = 1) { return QColor::fromRgbF(1.0f, 0.65f, 0.65f, float(a)); }
inline QColor paleGreen(qreal a = 1) { return QColor::fromRgbF(0.65f, 1.0f, 0.65f, float(a)); }
inline QColor yellow(qreal a = 1) { return QColor::fromRgbF(1.0f, 0.94f, 0.2f, float(a)); }
inline QColor orange(qreal a = 1) { return QColor::fromRgbF(1.0f, 0.54f, 0.2f, float(a)); }
inline QColor lightGrey() { return QColor::fromRgbF(0.78f, 0.78f, 0.78f, 1.0f); }

// Tyres: light blue below the band, green in it, red above it.
QColor tyreColour(Band b, qreal a = 1);

// The control's parent layer, or the programming error a missing one is.
plat::Group* requireLayer(plat::Group* parentLayer);

} // namespace carstatus
