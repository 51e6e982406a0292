/*
 * Turns signal codes, mapped keys and released touches into scene changes. A code goes to
 * processSignalFunc, which sets page_ directly or lets stepPage look for the next page whose hide
 * toggle is off; showPage then hands the scene name to the scene manager. Mapped keys join the
 * same path, while a release waits on a short timer first. Hide toggles are read from the settings
 * at each step, whereas pageDisabled is a stored result that updateDisabledPages has to refresh.
 */
#include "app/navigation.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "platform/Scenes.h"
#include "platform/core/Services.h"
#include "platform/core/Log.h"
#include "telemetry/dataprocessor.h"

#include <algorithm>
#include <cmath>

namespace {

struct PageInfo {
    const char* scene;
    const char* hideToggle;
    const char* padType;
    const char* disabledLog;
};

// A row's index is its page code minus one. kLoadingLogs in startup.cpp follows the same order, so
// a row moved here has to be moved there too.
constexpr std::array<PageInfo, Navigation::PAGE_COUNT> kPages{{
    {"vehiclePage", "HidePageVehicle", "VehiclePagePadType", "### VEHICLE PAGE DISABLED ###"},
    {"racePage", "HidePageRace", "RacePagePadType", "### RACE PAGE DISABLED ###"},
    {"liteHudPage", "HidePageLiteHud", "LiteHudPagePadType", "### LITE HUD PAGE DISABLED ###"},
    {"timingPage", "HidePageTiming", "TimingPagePadType", "### TIMING PAGE DISABLED ###"},
    {"graphPage", "HidePageGraph", "GraphPagePadType", "### GRAPH PAGE DISABLED ###"},
    {"mapPage", "HidePageMap", "MapPagePadType", "### MAP PAGE DISABLED ###"},
}};

// "iPhone OS" is not matched: there the back key still reaches the hooks, and an exit event does
// not quit the window.
bool isPhone(const QString& platform)
{
    return platform == QLatin1String("Android") || platform == QLatin1String("WinPhone");
}

} // namespace

const QStringList& Navigation::pages()
{
    static const QStringList names = [] {
        QStringList l;
        for (const PageInfo& p : kPages)
            l << QString::fromLatin1(p.scene);
        return l;
    }();
    return names;
}

QString Navigation::hideToggle(int page)
{
    return page >= 1 && page <= PAGE_COUNT ? QString::fromLatin1(kPages[page - 1].hideToggle) : QString();
}

QString Navigation::padTypeKey(int page)
{
    return page >= 1 && page <= PAGE_COUNT ? QString::fromLatin1(kPages[page - 1].padType) : QString();
}

Navigation::Navigation(Shell& shell, std::function<void()> checkForUpdates)
    : shell_(shell), checkForUpdates_(std::move(checkForUpdates))
{
    // Screens keep a reference to this table: it is filled in place, never replaced.
    for (const QString& name : pages())
        shell_.pageDisabled.insert(name, false);
}

Navigation::~Navigation()
{
    // The queued callbacks capture this, so none may be left to fire once the object is gone.
    for (plat::TimerId id : pending_)
        shell_.timers->cancel(id);
}

plat::TimerId Navigation::after(int delayMs, std::function<void()> fn)
{
    // The id is known only after the timer is made, so the callback shares a box that is filled in
    // afterwards.
    auto id = std::make_shared<plat::TimerId>(0);
    *id = shell_.timers->after(delayMs, [this, id, fn = std::move(fn)] {
        pending_.erase(std::remove(pending_.begin(), pending_.end(), *id), pending_.end());
        fn();
    });
    pending_.push_back(*id);
    return *id;
}

bool Navigation::validatePage(const QString& pageName) const
{
    const int i = int(pages().indexOf(pageName));
    return i < 0 || !shell_.CONFIGMGR->getToggle(hideToggle(i + 1));
}

void Navigation::updateDisabledPages()
{
    const ConfigManager& config = *shell_.CONFIGMGR;
    bool allHidden = true;
    for (int n = 1; n <= PAGE_COUNT; ++n)
        allHidden = allHidden && config.getToggle(hideToggle(n));
    // A second pass, because allHidden is known only once the six toggles were read. With just
    // page 3 hidden and no pad type stored, page 3 is disabled; with all six hidden, none is.
    for (int n = 1; n <= PAGE_COUNT; ++n) {
        // A type that is not a text maps nothing, as the button mapping reads it.
        const QJsonValue padType = config.getValue(padTypeKey(n), QString());
        const bool unmapped = !padType.isString() || padType.toString().isEmpty();
        const bool disabled = !allHidden && config.getToggle(hideToggle(n)) && unmapped;
        if (disabled)
            plat::log(QString::fromLatin1(kPages[n - 1].disabledLog));
        shell_.pageDisabled.insert(pages().at(n - 1), disabled);
    }
}

void Navigation::stepPage(int step)
{
    // One step more than there are pages: with every page hidden it ends one page along.
    for (int i = 0; i < PAGE_COUNT + 1; ++i) {
        // From 6 a step of +1 gives 7 and wraps to 1; from the initial 0 a step of -1 gives -1 and
        // wraps to 6. With every page hidden, going forward from 3 visits 4, 5, 6, 1, 2, 3, 4 and
        // stops at 4.
        page_ += step;
        if (page_ > PAGE_COUNT)
            page_ = 1;
        else if (page_ <= 0)
            page_ = PAGE_COUNT;
        if (validatePage(pages().at(page_ - 1)))
            break;
    }
}

void Navigation::showPage(bool fade)
{
    using Effect = plat::SceneManager::Effect;
    // page_ must be 1..6 here; the callers set it first, since the initial 0 would give index -1.
    shell_.scenes->goTo(pages().at(page_ - 1), fade ? Effect::CrossFade : Effect::None, fade ? FADE_MS : 0);
}

void Navigation::gotoNextPage()
{
    stepPage(+1);
    showPage(true);
}

void Navigation::gotoPrevPage()
{
    stepPage(-1);
    showPage(true);
}

void Navigation::processSignalFunc(double code)
{
    // NaN, infinities and fractions such as 2.5 are dropped, so the cast to int below loses
    // nothing.
    if (!std::isfinite(code) || std::floor(code) != code)
        return;
    if (code >= 1 && code <= PAGE_COUNT) {
        page_ = int(code);
        showPage(false);
    } else if (code == 200) {
        gotoNextPage();
    } else if (code == 201) {
        gotoPrevPage();
    }
}

bool Navigation::runtimeTouchHandler(const plat::TouchEvent& event)
{
    if (touchHook_) {
        const plat::TouchListener hook = touchHook_; // it may clear itself
        if (hook(event))
            return true;
    }
    // Out of the touch delivery: the page change hides the scene that got the touch.
    if (event.phase == QLatin1String("ended"))
        after(TAP_DELAY_MS, [this] { gotoNextPage(); });
    return false;
}

bool Navigation::onKeyEvent(const plat::KeyEvent& event)
{
    // The platform's own back behaviour must follow, so no hook may capture the key.
    if (isPhone(shell_.platform) && event.keyName == QLatin1String("back"))
        return false;
    if (keyHook_) {
        // The copy keeps the callable alive if the hook replaces or clears keyHook_ while it runs.
        const KeyHook hook = keyHook_;
        if (hook(event))
            return true;
    }
    const auto it = keyMap_.constFind(event.keyName);
    if (it == keyMap_.constEnd())
        return false;
    // A mapped key is consumed in every phase but acts only on "down", so its release does not
    // trigger the code again.
    if (event.phase == QLatin1String("down"))
        processSignalFunc(it.value());
    return true;
}

void Navigation::onSystemEvent(const plat::SystemEvent& event)
{
    const QString& type = event.type;
    if (type == QLatin1String("applicationExit")) {
        if (isPhone(shell_.platform) && shell_.window)
            shell_.window->quit();
    } else if (type == QLatin1String("applicationSuspend")) {
        shell_.DATA->processSystemEvent(type);
    } else if (type == QLatin1String("applicationResume")) {
        shell_.DATA->processSystemEvent(type);
        shell_.DATA->flushReceiveBuffer();
        shell_.DATA->resetSocket();
        if (checkForUpdates_)
            checkForUpdates_();
    }
}

void Navigation::addKeyToKeyMap(const QString& keyName, int func)
{
    if (keyName.isEmpty() || func == 0)
        return;
    keyMap_.insert(keyName, func);
    plat::log(QStringLiteral("Added KEYBOARD MAPPING for key ") + keyName + QStringLiteral(", func: ")
              + QString::number(func));
}

void Navigation::ReLoadAppScreens()
{
    after(RELOAD_DELAY_MS, [this] { shell_.scenes->goTo(QStringLiteral("reloadScenes")); });
}
