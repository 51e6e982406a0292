#include "app/reloadScenes.h"

#include "app/Shell.h"
#include "app/navigation.h"
#include "platform/Display.h"

const QStringList& reloadScenes::rebuiltScenes()
{
    static const QStringList names = Navigation::pages() + QStringList{QStringLiteral("mainmenuPage")};
    return names;
}

reloadScenes::reloadScenes(Shell& shell) : shell_(shell) {}

reloadScenes::~reloadScenes()
{
    if (removeTimer_)
        shell_.timers->cancel(removeTimer_);
}

void reloadScenes::create(const plat::SceneParams&)
{
    const QString line = QStringLiteral("Reloading App Pages..");
    if (shell_.textFactory) {
        TextOptions o;
        o.parent = view();
        o.text = line;
        o.font = QStringLiteral("systemFontBold");
        o.fontSize = 24;
        o.align = QStringLiteral("center");
        text_ = shell_.textFactory(o);
    } else {
        text_ = new plat::Text(*shell_.assets, line, QStringLiteral("systemFontBold"), 24, view());
    }
}

void reloadScenes::willShow(const plat::SceneParams&)
{
    // Shown only once centred (and, as an overlay, after the manager told the scene below).
    view()->setVisible(false);
}

void reloadScenes::didShow(const plat::SceneParams&)
{
    view()->setPosition(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    view()->setVisible(true);
    // Bound to the shell, not to this scene: the rebuild happens even when a page was
    // shown over the reload in the meantime and this scene is gone already.
    Shell* shell = &shell_;
    shell_.timers->after(REBUILD_DELAY_MS, [shell] {
        for (const QString& name : rebuiltScenes())
            shell->scenes->remove(name);
        shell->LoadAppScreens();
    });
}

void reloadScenes::didHide()
{
    plat::SceneManager* scenes = manager();
    const QString name = sceneName();
    // Only one removal may be pending: a forgotten one would outlive this scene.
    if (removeTimer_)
        shell_.timers->cancel(removeTimer_);
    removeTimer_ = shell_.timers->after(SELF_REMOVE_DELAY_MS, [this, scenes, name] {
        removeTimer_ = 0;
        if (scenes->currentName() != name)
            scenes->remove(name);
    });
}

void reloadScenes::destroy()
{
    delete text_;
    text_ = nullptr;
}
