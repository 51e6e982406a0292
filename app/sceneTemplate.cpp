/*
 * Keeps an overlay's view hidden until didShow has centred it from the shell's current stage
 * values.
 */
#include "app/sceneTemplate.h"

#include "app/Shell.h"

void sceneTemplate::willShow(const plat::SceneParams&) { view()->setVisible(false); }

void sceneTemplate::didShow(const plat::SceneParams&)
{
    view()->setPosition(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    view()->setVisible(true);
}
