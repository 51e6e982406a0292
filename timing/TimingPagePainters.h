#pragma once
// Vector pictures of the timing page, each name registered here and nowhere else:
// "dash_carbon_wide.png" (the top bar's carbon panel, 1024 x 256; its lowest 60 units show),
// "toggle_icons.png" (four 64 x 64 frames in a row: live timing off, on, lap chart off, on)
// and "sessionText.png" (four 256 x 64 frames in a row: practice, qualifying, race, time
// trial). The cog and the flags are the dashboard pages' (registerDashboardPainters).
namespace plat {
class Assets;
}

void registerTimingPagePainters(plat::Assets& assets);
