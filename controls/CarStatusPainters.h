#pragma once
// Vector pictures of the car-status controls, registered under the image names the controls
// ask for: "tyre.png", "tyremask.png", "front_wheel.png", "brakedisc.png",
// "shockabsorber.png", "cross.png" (unless one is registered already) and "kers.png".
namespace plat {
class Assets;
}

void registerCarStatusPainters(plat::Assets& assets);
