#pragma once
// Vector pictures of the analogue dials, registered under the image names the dials use:
// cases, faces, needle, gear box, shift LEDs, tick stroke textures and the oil and water dials.
// They follow the dials' angle convention (degrees clockwise from pointing right, the needle
// pointing down at rotation 0).
namespace plat {
class Assets;
}

void registerDialPainters(plat::Assets& assets);
