/*
 * Hides the mouse cursor when the countdown runs out and stops the tick; the next mouse event
 * shows it and starts the tick again, as long as auto-hiding is enabled.
 */
#include "app/cursorAutoHide.h"

#include "app/Shell.h"
#include "platform/core/Services.h"

CursorAutoHide::CursorAutoHide(Shell& shell) : shell_(shell) {}

CursorAutoHide::~CursorAutoHide() { stop(); }

void CursorAutoHide::start()
{
    stop();
    timer_ = shell_.timers->every(TICK_MS, [this] { checkCursor(); });
}

void CursorAutoHide::stop()
{
    if (timer_)
        shell_.timers->cancel(timer_);
    timer_ = 0;
}

void CursorAutoHide::checkCursor()
{
    if (--cursorCountdown_ > 0)
        return;
    if (shell_.window)
        shell_.window->setCursorVisible(false);
    shell_.bCursorHidden = true;
    stop();
    if (onHide_) {
        // Runs a copy, so the callback may set or clear onHide_ without destroying the function
        // being executed.
        const auto fn = onHide_;
        fn();
    }
}

void CursorAutoHide::onMouseEvent(const plat::MouseEvent&)
{
    if (!bAutoHideCursor_)
        return;
    cursorCountdown_ = MOUSE_COUNTDOWN;
    if (!shell_.bCursorHidden)
        return;
    if (shell_.window)
        shell_.window->setCursorVisible(true);
    shell_.bCursorHidden = false;
    stop();
    if (onShow_) {
        const auto fn = onShow_;
        fn();
    }
    start();
}
