#pragma once
// Vector pictures of the lite HUD, registered under the image names the page asks for:
// "carbonfibre.png" (the 960 x 640 carbon-weave background, drawn neutral grey so that a
// tint colours it), "fuel.png" (a white fuel-pump icon, 64 x 64, for the fuel-state tint),
// "digitalboxwide.png" (256 x 128) and "digitalbox.png" (128 x 128), the LCD readout frames
// with their window above the centre and a caption strip below it. The lamps ("abs.png"),
// the cog and the shift LEDs come from the painters of the pages that share them.
namespace plat {
class Assets;
}

void registerLiteHudPainters(plat::Assets& assets);
