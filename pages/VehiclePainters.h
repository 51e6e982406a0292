#pragma once
// Vector pictures of the vehicle page, registered under the image names the page asks for:
// "drivetrain.png" (the car from above, rear wheels included), "orb.png", "steering_ruler.png",
// "steering_arrow.png", "dash_carbon.png", "wheel_red.png", "rear_wheel_white.png",
// "oil_gauge.png", "water_gauge.png", "fuel_gauge.png", "needle.png", "lapboard.png" and
// "rotate.png". The pictures other screens share ("tbc.png", "whiteline.png",
// "dash_carbon_long.png", "abs.png") are registered only when nobody registered them yet,
// "front_wheel.png" and "brakedisc.png" come from registerCarStatusPainters and "cog.png"
// from registerDashboardPainters.
//
// The dial faces are printed for the page's needle rule: "needle.png" points to the lower
// left at rotation 0 and a needle turns 0.45 degrees a kPa clockwise from there; the fuel
// level needle stands at 270 degrees when the tank is empty and at 180 when it is full.
namespace plat {
class Assets;
}

void registerVehiclePagePainters(plat::Assets& assets);
