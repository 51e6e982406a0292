#pragma once
// Vector pictures of the touch widgets and dialogs, registered under the image names they ask
// for: "arrow_down_32.png", "alert.png", "tick.png", "cross.png" (unless one is registered
// already) and the two notice pictures "duk_litehud.png" and "duk_racepage.png".
namespace plat {
class Assets;
}

void registerWidgetPainters(plat::Assets& assets);
