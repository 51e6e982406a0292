#pragma once
// Vector pictures of the start menu, registered under the image names it asks for:
// "mainmenu.png" (the logo), "pc_console.png" (the two mode buttons, four frames of
// 256 x 64 one under the other: PC off, PC on, console off, console on),
// "pc_console_selectprompt.png" and "help.png". The menu's dialogs take "tick.png",
// "alert.png" and the notice pictures from registerWidgetPainters, the cog from
// registerDashboardPainters.
namespace plat {
class Assets;
}

void registerMenuPainters(plat::Assets& assets);
