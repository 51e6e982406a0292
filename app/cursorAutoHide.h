#pragma once
// The mouse cursor on Windows: hidden after a few still seconds, back with the next mouse
// event. A repeating 1000 ms tick counts down while the cursor shows; a mouse event sets the
// countdown to 4, so a cursor that came back hides 4 s after the mouse stopped.
#include "platform/Input.h"
#include "platform/core/Time.h"

#include <functional>

struct Shell;

class CursorAutoHide {
public:
    static constexpr int TICK_MS = 1000;
    static constexpr int START_COUNTDOWN = 5;
    static constexpr int MOUSE_COUNTDOWN = 4;

    // Needs shell.timers and shell.window; keeps shell.bCursorHidden.
    explicit CursorAutoHide(Shell& shell);
    ~CursorAutoHide();
    CursorAutoHide(const CursorAutoHide&) = delete;
    CursorAutoHide& operator=(const CursorAutoHide&) = delete;

    void setEnabled(bool on) { bAutoHideCursor_ = on; }
    bool enabled() const { return bAutoHideCursor_; }
    void setCountdown(int ticks) { cursorCountdown_ = ticks; }
    int countdown() const { return cursorCountdown_; }
    // Starts the tick (a running one is replaced).
    void start();
    bool ticking() const { return timer_ != 0; }

    // One tick: counts down and hides the cursor at 0.
    void checkCursor();
    // Any mouse event: shows a hidden cursor and starts counting again.
    void onMouseEvent(const plat::MouseEvent& event);

    // Run when the cursor comes back / is hidden; empty clears.
    void setShowCallback(std::function<void()> fn) { onShow_ = std::move(fn); }
    void setHideCallback(std::function<void()> fn) { onHide_ = std::move(fn); }

private:
    void stop();

    Shell& shell_;
    bool bAutoHideCursor_ = false;
    int cursorCountdown_ = START_COUNTDOWN;
    plat::TimerId timer_ = 0;
    std::function<void()> onShow_, onHide_;
};
