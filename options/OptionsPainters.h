#pragma once
// The options overlay's pictures, drawn as vector art under the names the overlay asks for:
// the label sheets ("optionMenuHeaders.png", "optionMenuHeaders2.png", "optionMenuItems.png",
// "menu_toggle_text.png", "timingGapOptions.png", "page_toggle_text.png"), "checkboxes.png"
// and "arrow.png". The words are drawn in textFont; registering again (after a font change)
// drops what was drawn before.
#include "platform/Display.h"

#include <QString>
#include <QStringList>

namespace plat {
class Assets;
}

namespace optionsArt {

// The sheets' frame grids; frames are stacked in one column.
inline const plat::ImageSheet HEADERS{QStringLiteral("optionMenuHeaders.png"), 512, 32, 16};
inline const plat::ImageSheet HEADERS2{QStringLiteral("optionMenuHeaders2.png"), 512, 32, 16};
inline const plat::ImageSheet ITEMS{QStringLiteral("optionMenuItems.png"), 512, 32, 8};
inline const plat::ImageSheet TOGGLES{QStringLiteral("menu_toggle_text.png"), 128, 32, 32};
inline const plat::ImageSheet GAPS{QStringLiteral("timingGapOptions.png"), 160, 16, 8};
inline const plat::ImageSheet PAGES{QStringLiteral("page_toggle_text.png"), 128, 32, 16};
inline const plat::ImageSheet CHECKBOXES{QStringLiteral("checkboxes.png"), 32, 32, 3};
inline const QString ARROW = QStringLiteral("arrow.png");

// Frames of optionMenuHeaders.png.
enum Header {
    H_TITLE = 1, H_UNITS, H_PAGES, H_COMPAT, H_MAPPING, H_GROUP, H_MENU_BUTTONS, H_GENERAL, H_FUEL_WARNING,
    H_FUEL_CRITICAL, H_MAP, H_TIMING, H_GAME_PBS, H_ADVANCED, H_ASCII, H_TYRE_WEAR
};
// Frames of optionMenuHeaders2.png.
enum Header2 { H2_CLOCK = 1, H2_GAUGE_COLOUR, H2_FONT_TEXT, H2_FONT_NUMERIC, H2_FONT_LAPTIMES, H2_FONT_GEAR };
// Frames of optionMenuItems.png.
enum Item { I_SHIFT = 1, I_TYRE, I_BRIGHTNESS, I_SPEED, I_ZOOM, I_MARKER };
// First (unselected) frames of the pairs in menu_toggle_text.png; the selected look follows.
enum Toggle {
    T_KPH = 1, T_MPH = 3, T_BAR = 5, T_PSI = 7, T_DEGC = 9, T_DEGF = 11, T_12H = 13, T_24H = 15, T_AUTOZOOM = 17,
    T_WEAR100 = 19, T_WEAR50 = 21, T_GROUP1 = 23, T_LOW_SPEED = 27, T_HIGH_SPEED = 28
};
// page_toggle_text.png: page n (1..6) hidden at 2n-1, shown at 2n; then the four moves.
enum PageLabel { P_NEXT_PAGE = 13, P_PREV_PAGE, P_NEXT_LAYOUT, P_PREV_LAYOUT };

// The words of each frame, for the painters and for tests.
QStringList headerWords();
QStringList header2Words();
QStringList itemWords();
QStringList toggleWords();   // one entry a frame; a pair's two frames share the word
QStringList gapWords();      // the four choices
QStringList pageWords();     // the six page names and the four moves

void registerOptionsPainters(plat::Assets& assets, const QString& textFont);

} // namespace optionsArt
