/*
 * Brings the application up, rebuilds its pages on demand and takes it down again. AppStartup owns
 * the hub, the settings, the cursor control and the navigation; Shell only borrows them, as raw
 * pointers and as functions that call into them. run fills Shell step by step, and later steps
 * read what earlier ones stored, so their order matters. It normally ends in LoadAppScreens, which
 * reloadScenes also calls through the shell after removing the old pages. The destructor detaches
 * input and scenes first and frees the navigation and the cursor control only afterwards.
 */
#include "app/startup.h"

#include "app/ConfigManager.h"
#include "app/checkForUpdates.h"
#include "app/cursorAutoHide.h"
#include "app/navigation.h"
#include "app/reloadScenes.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

namespace {

const char* const kSystemFont = "systemFont";
const char* const kSystemFontBold = "systemFontBold";

// Indexed by page position in LoadAppScreens, so it needs one entry for each name in
// Navigation::pages(), in the same order.
const char* const kLoadingLogs[] = {
    " - Loading vehicle page..", " - Loading race page..",  " - Loading lite Hud page..",
    " - Loading timing page..",  " - Loading graph page..", " - Loading map page..",
};

} // namespace

void setStageConstants(Shell& shell)
{
    if (!shell.stage)
        return;
    const plat::StageFrame f = shell.stage->frame();
    shell.STAGE_LEFT = f.left;
    shell.STAGE_TOP = f.top;
    shell.STAGE_WIDTH = plat::CONTENT_WIDTH - 2 * f.left;
    shell.STAGE_HEIGHT = plat::CONTENT_HEIGHT - 2 * f.top;
    // With a left of -20 the width is the content width plus 40, and HALF_WIDTH + STAGE_LEFT comes
    // back to half the content width, which is where scenes centre their view.
    shell.HALF_WIDTH = shell.STAGE_WIDTH * 0.5;
    shell.HALF_HEIGHT = shell.STAGE_HEIGHT * 0.5;
    shell.STAGE_XSCALE = shell.STAGE_WIDTH / plat::CONTENT_WIDTH;
    shell.STAGE_YSCALE = shell.STAGE_HEIGHT / plat::CONTENT_HEIGHT;
    shell.FONT_SCALE = 1 / shell.stage->contentScale();
}

QString fontFromSetting(const QJsonValue& stored)
{
    // The system fonts are named for Assets::font, which maps them to the concrete faces.
    if (!stored.isString() || stored.toString() == QLatin1String(kSystemFontBold))
        return QString::fromLatin1(kSystemFontBold);
    if (stored.toString() == QLatin1String(kSystemFont))
        return QString::fromLatin1(kSystemFont);
    return stored.toString();
}

void getFonts(Shell& shell)
{
    const ConfigManager& config = *shell.CONFIGMGR;
    // Undefined is not a string, so when getValue hands this default back, fontFromSetting chooses
    // the bold system font.
    const QJsonValue absent(QJsonValue::Undefined);
    shell.FONT_TEXT = fontFromSetting(config.getValue(QStringLiteral("FontText"), absent));
    shell.FONT_NUMERIC = fontFromSetting(config.getValue(QStringLiteral("FontNumeric"), absent));
    shell.FONT_LAPTIMES = fontFromSetting(config.getValue(QStringLiteral("FontLapTimes"), absent));
    shell.FONT_GEAR = fontFromSetting(config.getValue(QStringLiteral("FontGear"), absent));
}

AppStartup::AppStartup(Shell& shell, StartupOptions options) : shell_(shell), options_(std::move(options)) {}

AppStartup::~AppStartup()
{
    // Input goes first, so these handlers cannot call into the navigation or the cursor control
    // during the rest of the teardown.
    if (shell_.input) {
        shell_.input->setRuntimeTouchHandler({});
        shell_.input->setKeyHandler({});
        shell_.input->removeSystemListener(systemListener_);
        shell_.input->removeSystemListener(eventsBridge_);
        shell_.input->removeMouseListener(mouseListener_);
    }
    if (shell_.scenes) {
        shell_.scenes->hideOverlay();
        QStringList names = Navigation::pages();
        names << QString::fromLatin1(START_SCENE) << QString::fromLatin1(RELOAD_SCENE);
        // The current scene may be one that is not in the list, so it is added by name and removed
        // first. If it is a listed one, its name occurs twice.
        if (!shell_.scenes->currentName().isEmpty())
            names.prepend(shell_.scenes->currentName());
        for (const QString& name : names)
            shell_.scenes->remove(name);
    }
    // The callback was registered under the navigation's address, so it has to be removed while
    // nav_ still holds that object.
    if (data_ && nav_)
        data_->removeSignalCallback(nav_.get());
    // The shell functions go back to doing nothing: they call into what is freed here.
    const Shell bare;
    shell_.GOTONEXTPAGE = bare.GOTONEXTPAGE;
    shell_.SetRuntimeTouchCallback = bare.SetRuntimeTouchCallback;
    shell_.SetRuntimeKeyboardCallback = bare.SetRuntimeKeyboardCallback;
    shell_.addKeyToKeyMap = bare.addKeyToKeyMap;
    shell_.resetKeyMap = bare.resetKeyMap;
    shell_.LoadAppScreens = bare.LoadAppScreens;
    shell_.ReLoadAppScreens = bare.ReLoadAppScreens;
    shell_.GLOBALFUNC_updateDisabledPagesFromConfig = bare.GLOBALFUNC_updateDisabledPagesFromConfig;
    shell_.GLOBALFUNC_setShowMouseCursorCallback = bare.GLOBALFUNC_setShowMouseCursorCallback;
    shell_.GLOBALFUNC_setHideMouseCursorCallback = bare.GLOBALFUNC_setHideMouseCursorCallback;
    // Navigation cancels its pending timers here through shell.timers, so the shell's services
    // must outlive this object.
    nav_.reset();
    cursor_.reset();
    // Cleared only while it still points at this object's settings; a different pointer stored
    // there since then stays.
    if (shell_.CONFIGMGR == config_.get())
        shell_.CONFIGMGR = nullptr;
    if (shell_.DATA == data_.get())
        shell_.DATA = nullptr;
}

bool AppStartup::windowsDesktop() const
{
    return shell_.platform == QLatin1String("Win") && !shell_.simulator;
}

void AppStartup::logSinceStart(const QString& text) const
{
    plat::log(QString::number(shell_.clock->nowMs()) + text);
}

// The option wins; without it the built-in check needs both alerts and urls, else nothing happens.
// The :: is needed because this member hides the free function of the same name.
void AppStartup::checkForUpdates()
{
    if (options_.checkForUpdates)
        options_.checkForUpdates();
    else if (shell_.alerts && shell_.urls)
        ::checkForUpdates(shell_.platform, *shell_.alerts, *shell_.urls);
}

void AppStartup::run()
{
    if (started_)
        return;
    // Set before the work, so a call made from within the sequence returns at once as well.
    started_ = true;

    // Status bar and multitouch are the window's own on a desktop (the input takes touches).
    shell_.platform = options_.platform;
    shell_.simulator = options_.simulator;
    shell_.PAGE_LAST = pageLast(shell_.simulator);

    // The hub's module first: its listener exists before any setting is read.
    data_ = std::make_unique<dataprocessor>(*shell_.clock, *shell_.timers, *shell_.alerts, *shell_.idle,
                                            *shell_.paths, options_.hub);
    shell_.DATA = data_.get();
    config_ = std::make_unique<ConfigManager>(*shell_.paths);
    // Loaded before the pointer is published, so nothing reads unloaded settings through
    // CONFIGMGR.
    config_->load();
    shell_.CONFIGMGR = config_.get();
    data_->setSettings(config_.get());

    shell_.bCursorHidden = false;
    cursor_ = std::make_unique<CursorAutoHide>(shell_);
    cursor_->setCountdown(CursorAutoHide::START_COUNTDOWN);
    cursor_->setEnabled(false);
    // Tests the platform alone, so a simulator running as "Win" is also taken out of full screen;
    // LoadAppScreens turns full screen on only when windowsDesktop() holds.
    if (shell_.platform == QLatin1String("Win")) {
        if (shell_.window)
            shell_.window->setFullScreen(false);
        cursor_->setEnabled(true);
    }

    shell_.USE_BITMAP_FONTS = false;
    shell_.SCREENSHOT_MODE = false;
    setStageConstants(shell_);
    plat::log(QStringLiteral("Kestrova.. Booting.."));

    nav_ = std::make_unique<Navigation>(shell_, [this] { checkForUpdates(); });
    nav_->updateDisabledPages();

    // The functions below borrow nav and cursor without owning them; the pointers hold only until
    // the destructor resets nav_ and cursor_.
    Navigation* nav = nav_.get();
    data_->addSignalCallback(nav, [nav](double code) { nav->processSignalFunc(code); });
    data_->setKeyMapHooks({[nav] { nav->resetKeyMap(); },
                           [nav](const QString& key, int func) { nav->addKeyToKeyMap(key, func); }});
    shell_.GOTONEXTPAGE = [nav] { nav->gotoNextPage(); };
    shell_.SetRuntimeTouchCallback = [nav](plat::TouchListener fn) { nav->SetRuntimeTouchCallback(std::move(fn)); };
    shell_.SetRuntimeKeyboardCallback = [nav](Navigation::KeyHook fn) { nav->SetRuntimeKeyboardCallback(std::move(fn)); };
    shell_.addKeyToKeyMap = [nav](const QString& key, int func) { nav->addKeyToKeyMap(key, func); };
    shell_.resetKeyMap = [nav] { nav->resetKeyMap(); };
    shell_.GLOBALFUNC_updateDisabledPagesFromConfig = [nav] { nav->updateDisabledPages(); };
    shell_.ReLoadAppScreens = [nav] { nav->ReLoadAppScreens(); };
    CursorAutoHide* cursor = cursor_.get();
    shell_.GLOBALFUNC_setShowMouseCursorCallback = [cursor](std::function<void()> fn) { cursor->setShowCallback(std::move(fn)); };
    shell_.GLOBALFUNC_setHideMouseCursorCallback = [cursor](std::function<void()> fn) { cursor->setHideCallback(std::move(fn)); };
    shell_.LoadAppScreens = [this] { LoadAppScreens(); };
    if (shell_.scenes && !shell_.scenes->isRegistered(QString::fromLatin1(RELOAD_SCENE))) {
        // The factory captures the shell rather than this, so it does not depend on this
        // AppStartup still existing. The registration is not undone in the destructor, hence the
        // isRegistered test above.
        Shell* shell = &shell_;
        shell_.scenes->registerScene(QString::fromLatin1(RELOAD_SCENE), [shell] { return std::make_unique<reloadScenes>(*shell); });
    }
    if (shell_.input) {
        shell_.input->setRuntimeTouchHandler([nav](const plat::TouchEvent& e) { return nav->runtimeTouchHandler(e); });
        shell_.input->setKeyHandler([nav](const plat::KeyEvent& e) { return nav->onKeyEvent(e); });
        systemListener_ = shell_.input->addSystemListener([nav](const plat::SystemEvent& e) { nav->onSystemEvent(e); });
        // Controls listen for the system events by name ("applicationResume").
        if (plat::Events* events = shell_.events)
            eventsBridge_ = shell_.input->addSystemListener([events](const plat::SystemEvent& e) { events->dispatch(e.type); });
    }

    if (windowsDesktop()) {
        if (shell_.input)
            mouseListener_ = shell_.input->addMouseListener([cursor](const plat::MouseEvent& e) { cursor->onMouseEvent(e); });
        cursor_->setCountdown(CursorAutoHide::START_COUNTDOWN);
        cursor_->start();
    }

    // One character, U+00B0: two bytes where text is UTF-8, the single byte 176 in the
    // Latin-1 texts of the bitmap fonts.
    shell_.degreeSymbol = QString(QChar(0xB0));
    if (shell_.platform == QLatin1String("WinPhone"))
        shell_.USE_BITMAP_FONTS = true;
    // Must precede the loading of scenes: reloadScenes::create, for one, chooses its kind of text
    // by whether textFactory is set.
    if (shell_.USE_BITMAP_FONTS && options_.bitmapTextFactory)
        shell_.textFactory = options_.bitmapTextFactory();

    checkForUpdates();

    // The developer branch skips LoadAppScreens, and with it the reading of the font settings and
    // the switch to full screen.
    if (options_.developerScene)
        options_.developerScene();
    else
        LoadAppScreens();
    logSinceStart(QStringLiteral(" - DONE"));
}

void AppStartup::LoadAppScreens()
{
    if (windowsDesktop()) {
        if (shell_.window)
            shell_.window->setFullScreen(true);
        // Full screen can change the stage frame, so the values are computed again before the
        // pages are loaded.
        setStageConstants(shell_);
        cursor_->setEnabled(true);
        cursor_->setCountdown(1);
    }
    // Read on each call and before the pages load, which is how a rebuild picks up a changed font
    // setting.
    getFonts(shell_);
    const QStringList& pages = Navigation::pages();
    for (int i = 0; i < pages.size(); ++i) {
        logSinceStart(QString::fromLatin1(kLoadingLogs[i]));
        shell_.scenes->load(pages.at(i));
    }
    const QString start = QString::fromLatin1(START_SCENE);
    logSinceStart(QStringLiteral(" - Loading starting scene: ") + start + QStringLiteral(".."));
    shell_.scenes->goTo(start);
}
