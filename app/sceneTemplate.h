#pragma once
// The bare pattern of an overlay scene, loaded by nothing: it hides its view until it is
// shown, then centres and shows it. The scene manager tells the scene below overlayBegan
// before the overlay's will-show and overlayEnded after its did-hide.
#include "platform/Scenes.h"

struct Shell;

class sceneTemplate : public plat::PageScene {
public:
    explicit sceneTemplate(Shell& shell) : shell_(shell) {}

    void create(const plat::SceneParams&) override {}
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;

private:
    Shell& shell_;
};
