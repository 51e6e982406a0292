#pragma once
// Start-up: the one-time sequence that makes the hub (DATA) and the settings store
// (CONFIGMGR), sets the shell values, installs the input handlers and shows the start
// menu; and LoadAppScreens, which builds the six pages and goes to the start menu (again
// after a font change). main builds the real services and runs it; tests run it with fakes.
#include "app/Shell.h"
#include "platform/Listeners.h"
#include "telemetry/dataprocessor.h"

#include <QString>
#include <functional>
#include <memory>

class ConfigManager;
class CursorAutoHide;
class Navigation;

// The stage frame (STAGE_LEFT ... FONT_SCALE) from shell.stage; unchanged without a stage.
void setStageConstants(Shell& shell);
// FONT_TEXT, FONT_NUMERIC, FONT_LAPTIMES and FONT_GEAR from the settings: absent gives the
// bold system font, "systemFont" the regular one, any other text is a font name or file.
void getFonts(Shell& shell);
// The font a stored font setting names.
QString fontFromSetting(const QJsonValue& stored);

struct StartupOptions {
    QString platform;       // "Win", "Android", "WinPhone", "iPhone OS" or the system's own name
    bool simulator = false; // the development simulator
    HubOptions hub;         // intake ports
    // The update check; empty: checkForUpdates() with the shell's platform, alerts and urls.
    std::function<void()> checkForUpdates;
    // Makes the bitmap text factory, for the platform that draws every text with it.
    std::function<std::function<plat::Text*(const TextOptions&)>()> bitmapTextFactory;
    // The developer switch: when set, run instead of LoadAppScreens.
    std::function<void()> developerScene;
};

class AppStartup {
public:
    // The start menu, the first scene shown.
    static constexpr const char* START_SCENE = "mainmenuPage";
    static constexpr const char* RELOAD_SCENE = "reloadScenes";

    // shell must hold the services (clock, timers, alerts, urls, idle, paths, assets, stage,
    // input, scenes; window where the platform has one) and the scenes must be registered.
    AppStartup(Shell& shell, StartupOptions options);
    // Removes every scene (their destroy phases run while DATA still exists), takes the
    // handlers off the input, and frees DATA and CONFIGMGR.
    ~AppStartup();
    AppStartup(const AppStartup&) = delete;
    AppStartup& operator=(const AppStartup&) = delete;

    // The start-up sequence; once.
    void run();
    void LoadAppScreens();

    dataprocessor* hub() const { return data_.get(); }
    ConfigManager* settings() const { return config_.get(); }
    Navigation* navigation() const { return nav_.get(); }
    CursorAutoHide* cursor() const { return cursor_.get(); }

private:
    bool windowsDesktop() const;
    void checkForUpdates();
    void logSinceStart(const QString& text) const;

    Shell& shell_;
    StartupOptions options_;
    bool started_ = false;
    std::unique_ptr<dataprocessor> data_;
    std::unique_ptr<ConfigManager> config_;
    std::unique_ptr<CursorAutoHide> cursor_;
    std::unique_ptr<Navigation> nav_;
    plat::ListenerId systemListener_ = 0, eventsBridge_ = 0, mouseListener_ = 0;
};
