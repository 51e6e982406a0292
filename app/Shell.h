#pragma once
// The shell's globals in one object, built once in main and handed to every scene and
// control. Tests build their own with fakes.
#include "telemetry/Constants.h"

#include <QHash>
#include <QString>
#include <functional>

namespace plat {
class Clock;
class Timers;
class Alerts;
class UrlOpener;
class Clipboard;
class DeviceIdle;
class Paths;
class Assets;
class Stage;
class Events;
class Text;
class Input;
class TextFields;
class SceneManager;
class Transitions;
class AppWindow;
class Mailer;
class StoreRating;
class ScreenCapture;
class FileOpener;
struct TouchEvent;
struct KeyEvent;
} // namespace plat

class ConfigManager;
class dataprocessor;
class QGraphicsItem;

// What a text object is made from, named as the screens name the options.
struct TextOptions {
    QGraphicsItem* parent = nullptr;
    QString text;
    double x = 0, y = 0;
    double width = 0;      // wrap/box width; 0: none
    double height = 0;     // ignored by both factories
    QString font;          // a FONT_ value or font file
    double fontSize = 0;   // 0 or less: the default size
    QString align;         // "left", "center", "right"; empty: the factory's default
};

inline constexpr const char* VERSION_STRING = "v3.0";
inline constexpr int VERSION_MAJOR = 3;
inline constexpr int VERSION_MINOR = 0;
inline constexpr int VERSION_REVISION = 0;

struct Shell {
    // Platform identity
    QString platform;
    bool simulator = false;
    QString degreeSymbol = QStringLiteral("\u00B0");
    bool USE_BITMAP_FONTS = false;
    bool SCREENSHOT_MODE = false;
    int PAGE_LAST = PAGE_MAP; // pageLast(simulator)

    // Stage frame in content units (margins included)
    double STAGE_LEFT = 0, STAGE_TOP = 0;
    double STAGE_WIDTH = 960, STAGE_HEIGHT = 640;
    double HALF_WIDTH = 480, HALF_HEIGHT = 320;
    double STAGE_XSCALE = 1, STAGE_YSCALE = 1, FONT_SCALE = 1;

    // Fonts, read from the settings at LoadAppScreens
    QString FONT_TEXT, FONT_NUMERIC, FONT_LAPTIMES, FONT_GEAR;

    ConfigManager* CONFIGMGR = nullptr;
    dataprocessor* DATA = nullptr;

    // Navigation state
    QHash<QString, bool> pageDisabled;
    bool bCursorHidden = false;

    // Native services
    plat::Clock* clock = nullptr;
    plat::Timers* timers = nullptr;
    plat::Alerts* alerts = nullptr;
    plat::UrlOpener* urls = nullptr;
    plat::Clipboard* clipboard = nullptr;
    plat::DeviceIdle* idle = nullptr;
    plat::Paths* paths = nullptr;

    // Display
    plat::Assets* assets = nullptr; // image painters and fonts
    plat::Stage* stage = nullptr;
    plat::Events* events = nullptr; // app-wide named events ("applicationResume", ...)
    plat::Input* input = nullptr;           // touch routing and focus of the stage
    plat::TextFields* textFields = nullptr; // native single-line text fields
    plat::SceneManager* scenes = nullptr;   // named scenes, go-to, the modal overlay
    plat::Transitions* transitions = nullptr;
    plat::AppWindow* window = nullptr; // window mode, cursor, quitting
    plat::Mailer* mailer = nullptr;
    plat::StoreRating* rating = nullptr;
    plat::ScreenCapture* capture = nullptr;
    plat::FileOpener* files = nullptr; // opens the app's own exported files

    // Makes every text object, called through newText() (controls/Font.h). Empty means a
    // plat::Text; start-up sets Font's bitmap factory here when USE_BITMAP_FONTS is true.
    std::function<plat::Text*(const TextOptions&)> textFactory;

    // Shell functions. Start-up sets them; until then (and in tests that build a bare
    // shell) they do nothing.
    // The next page that is not hidden, with a 100 ms cross-fade.
    std::function<void()> GOTONEXTPAGE = [] {};
    // The page's touch hook: gets every touch no control kept, true keeps it. Empty clears.
    std::function<void(std::function<bool(const plat::TouchEvent&)>)> SetRuntimeTouchCallback = [](auto) {};
    // The keyboard hook: gets every key first (but "back" on Android and WinPhone), true
    // consumes it. Empty clears.
    std::function<void(std::function<bool(const plat::KeyEvent&)>)> SetRuntimeKeyboardCallback = [](auto) {};
    // Maps a key name to a navigation code; an empty name or a code of 0 is ignored.
    std::function<void(const QString& keyName, int func)> addKeyToKeyMap = [](const QString&, int) {};
    std::function<void()> resetKeyMap = [] {};
    // Builds the six pages (not shown) and goes to the start menu.
    std::function<void()> LoadAppScreens = [] {};
    // Rebuilds every page and the start menu 250 ms from now (after a font change).
    std::function<void()> ReLoadAppScreens = [] {};
    // Recomputes pageDisabled from the settings.
    std::function<void()> GLOBALFUNC_updateDisabledPagesFromConfig = [] {};
    // Run when the auto-hidden cursor comes back / is hidden (Windows); empty clears.
    std::function<void(std::function<void()>)> GLOBALFUNC_setShowMouseCursorCallback = [](auto) {};
    std::function<void(std::function<void()>)> GLOBALFUNC_setHideMouseCursorCallback = [](auto) {};
};
