#pragma once
// The transient scene that rebuilds every page and the start menu after a font change:
// shown with "Reloading App Pages..", it removes the six pages and the start menu 100 ms
// later and runs LoadAppScreens, which builds them anew with the current fonts and goes to
// the start menu; once hidden it removes itself. The hub, the settings and the current
// page index are not touched.
#include "platform/Scenes.h"
#include "platform/core/Time.h"

struct Shell;

namespace plat {
class Text;
}

class reloadScenes : public plat::PageScene {
public:
    static constexpr const char* NAME = "reloadScenes";
    static constexpr int REBUILD_DELAY_MS = 100;
    static constexpr int SELF_REMOVE_DELAY_MS = 10;

    // Needs shell.assets (or shell.textFactory), shell.timers and shell.scenes.
    explicit reloadScenes(Shell& shell);
    ~reloadScenes() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void didHide() override;
    void destroy() override;

    plat::Text* text() const { return text_; }

    // The scenes the rebuild removes, in order.
    static const QStringList& rebuiltScenes();

private:
    Shell& shell_;
    plat::Text* text_ = nullptr;
    plat::TimerId removeTimer_ = 0;
};
