#pragma once
// Vector pictures shared by the dashboard pages, each name registered here and nowhere else:
// "cog.png" (the options cog of every screen, 64 x 64), "shiftlights.png" (six LED frames of
// 64 x 64 on a 192 x 128 sheet: green, yellow and red unlit in the top row, lit in the
// bottom row), "flags.png" (eight frames of 128 x 128 on a 512 x 256 sheet: green, blue,
// white, yellow, double yellow, black, chequered, and an empty eighth), and the race page's
// "dash_carbonbar.png", "raceboard.png", "aero_icon.png", "engine_icon.png" and
// "fuel_stats_text.png". The pedal panel, the white line and the long carbon panel come
// from registerVehiclePagePainters.
namespace plat {
class Assets;
}

void registerDashboardPainters(plat::Assets& assets);

// Where the fuel panel's seven values stand, from the centre of "fuel_stats_text.png", so
// they sit under the captions printed on it. The panel's left 18 units hang off a 960-wide
// stage, so everything stays right of x = -100; the card ends at x = 114.
namespace fuelPanel {
inline constexpr double kCentreX = 10;                 // single values
inline constexpr double kLeftX = -46, kRightX = 68;    // the two columns
inline constexpr double kRemainingY = -160, kTargetY = -80, kUseY = 0, kRangeY = 80, kLapsLeftY = 170;
inline constexpr double kCaptionAbove = 30;            // caption centre above its value
} // namespace fuelPanel
