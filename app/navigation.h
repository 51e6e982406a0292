#pragma once
// The shell between the user's input and the screens: the page list and the current page,
// cycling and jumping on navigation codes (SignalFunc), the disabled pages, the touches no
// control kept, the keys and their key map, the system events, and the reload of every
// scene. One object for the whole run, made at start-up.
//
// Navigation codes: 1..6 show that page at once (hidden from cycling or not); 200 and 201
// go to the next and previous page that is not hidden with a 100 ms cross-fade; every
// other code (202 and 203, the pages' layout codes, included) changes nothing here.
#include "platform/Input.h"
#include "platform/core/Time.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

struct Shell;

class Navigation {
public:
    using KeyHook = std::function<bool(const plat::KeyEvent&)>;

    static constexpr int PAGE_COUNT = 6;
    static constexpr int FADE_MS = 100;
    static constexpr int TAP_DELAY_MS = 1;
    static constexpr int RELOAD_DELAY_MS = 250;

    // "vehiclePage", "racePage", "liteHudPage", "timingPage", "graphPage", "mapPage": the
    // position from 1 is the page's code.
    static const QStringList& pages();
    // The toggle that hides page n (1..6) from cycling, and the type key of its direct mapping.
    static QString hideToggle(int page);
    static QString padTypeKey(int page);

    // Needs shell.CONFIGMGR, shell.scenes and shell.timers; checkForUpdates runs on every
    // resume. Every page starts enabled; the current page is 0 (none shown yet).
    Navigation(Shell& shell, std::function<void()> checkForUpdates);
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // 0 until a page was shown; never reset, not even by a reload.
    int page() const { return page_; }

    // False when the page's hide toggle is on (read now); true for any other name.
    bool validatePage(const QString& pageName) const;
    // pageDisabled: a page is disabled when it is hidden and has no direct mapping, unless
    // every page is hidden.
    void updateDisabledPages();

    void gotoNextPage();
    void gotoPrevPage();
    void processSignalFunc(double code);

    // Every touch phase no control kept: the page's hook first, else a release moves to the
    // next page 1 ms later. Never keeps the touch.
    bool runtimeTouchHandler(const plat::TouchEvent& event);
    // Whether the key was consumed.
    bool onKeyEvent(const plat::KeyEvent& event);
    void onSystemEvent(const plat::SystemEvent& event);

    void SetRuntimeTouchCallback(plat::TouchListener callback) { touchHook_ = std::move(callback); }
    void SetRuntimeKeyboardCallback(KeyHook callback) { keyHook_ = std::move(callback); }
    bool hasTouchHook() const { return bool(touchHook_); }
    bool hasKeyboardHook() const { return bool(keyHook_); }

    void addKeyToKeyMap(const QString& keyName, int func);
    void resetKeyMap() { keyMap_.clear(); }
    const QHash<QString, int>& keyMap() const { return keyMap_; }

    // Goes to the scene "reloadScenes" 250 ms from now, without a transition.
    void ReLoadAppScreens();

private:
    // Moves `page` by step (+1/-1) to the next page that is not hidden, at most 7 steps.
    void stepPage(int step);
    void showPage(bool fade);
    plat::TimerId after(int delayMs, std::function<void()> fn);

    Shell& shell_;
    std::function<void()> checkForUpdates_;
    int page_ = 0;
    QHash<QString, int> keyMap_;
    plat::TouchListener touchHook_;
    KeyHook keyHook_;
    std::vector<plat::TimerId> pending_; // one-shot timers still to run
};
