#pragma once
// Vector pictures of the map page, registered under the names the page asks for:
// "car_marker.png" (24 x 24, a white dot the page tints per car), "tracker.png" (a sheet of
// three 64 x 64 view icons: whole map, follow, follow and turn), "raceposlap.png" (128 x 32
// leaderboard row), "posupdown.png" (two 20 x 20 frames: up, down) and "no_map.png"
// (480 x 320, shown where no track picture exists). "cog.png" is another module's.
namespace plat {
class Assets;
}

void registerMapPagePainters(plat::Assets& assets);
