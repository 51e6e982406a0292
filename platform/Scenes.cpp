/*
 * Builds scenes from registered factories, gives each a view group under one root, and moves them
 * through their phases as they are shown, faded, overlaid and removed. The public calls that
 * change what is shown pass their work to run(), which keeps one operation from starting inside
 * another; the do... methods then work on the shared scene map, current name, overlay name and
 * fade state. A cross-fade outlives the operation that started it: either its tween's completion
 * or the next operation that needs a settled state finishes it through endFade().
 */
#include "Scenes.h"

#include "platform/DisplayObject.h"
#include "platform/Input.h"
#include "platform/Transitions.h"
#include "platform/core/Log.h"

namespace plat {

SceneManager::SceneManager(QGraphicsItem* root, Transitions& transitions) : root_(root), transitions_(transitions)
{
    blocker_ = new TouchBlocker(root_);
    blocker_->setVisible(false);
}

SceneManager::~SceneManager()
{
    // No phases run here: what scenes talk to at teardown may already be gone.
    if (fade_.active) {
        transitions_.cancel(fade_.inTween);
        transitions_.cancel(fade_.outTween);
    }
    // Each view goes after its scene. The QPointer is null when the view was already deleted
    // elsewhere, for example with its parent item, and deleting null does nothing.
    for (auto& [name, e] : scenes_) {
        e.scene.reset();
        delete e.view.data();
    }
    scenes_.clear();
    delete blocker_.data();
}

void SceneManager::registerScene(const QString& name, SceneFactory factory) { factories_[name] = std::move(factory); }

PageScene* SceneManager::scene(const QString& name) const
{
    const auto it = scenes_.find(name);
    return it == scenes_.end() ? nullptr : it->second.scene.get();
}

// Runs operations strictly one after another, in the order asked for. If a willShow calls goTo and
// then remove, both wait in pending_ until the operation that called willShow has returned, then
// run in that order. Without this, a nested removal could free an Entry the outer operation still
// points to.
void SceneManager::run(std::function<void()> op)
{
    if (busy_) {
        pending_.push_back(std::move(op));
        return;
    }
    busy_ = true;
    op();
    while (!pending_.empty()) {
        auto next = std::move(pending_.front());
        pending_.pop_front();
        next();
    }
    busy_ = false;
}

// True means the name is known, not that the scene exists yet: inside a phase the work is only
// queued, and the factory may still make nothing.
bool SceneManager::load(const QString& name, const SceneParams& params)
{
    if (!exists(name) && !isRegistered(name)) {
        log(QStringLiteral("scenes: no scene named ") + name);
        return false;
    }
    run([this, name, params] { ensure(name, params); });
    return true;
}

bool SceneManager::goTo(const QString& name, Effect effect, int timeMs, const SceneParams& params)
{
    if (!exists(name) && !isRegistered(name)) {
        log(QStringLiteral("scenes: no scene named ") + name);
        return false;
    }
    // Captures copies, since a queued operation can outlive the caller's arguments.
    run([=, this] { doGoTo(name, effect, timeMs, params); });
    return true;
}

bool SceneManager::showOverlay(const QString& name, const SceneParams& params)
{
    if (!exists(name) && !isRegistered(name)) {
        log(QStringLiteral("scenes: no scene named ") + name);
        return false;
    }
    run([=, this] { doShowOverlay(name, params); });
    return true;
}

void SceneManager::hideOverlay(const QVariant& result)
{
    run([=, this] { doHideOverlay(result); });
}

void SceneManager::remove(const QString& name)
{
    run([=, this] { doRemove(name); });
}

// Finds the scene or makes it; params reach create() only when it is made here, so a pre-loaded
// scene gets later ones through its show phases. The returned pointer stays valid while other
// scenes are added, because std::map does not move its elements.
SceneManager::Entry* SceneManager::ensure(const QString& name, const SceneParams& params)
{
    if (const auto it = scenes_.find(name); it != scenes_.end())
        return &it->second;
    const auto f = factories_.find(name);
    if (f == factories_.end() || !f->second)
        return nullptr;
    std::unique_ptr<PageScene> s = f->second();
    if (!s) {
        log(QStringLiteral("scenes: the factory of ") + name + QStringLiteral(" made nothing"));
        return nullptr;
    }
    auto* view = new Group(root_);
    view->setVisible(false);
    s->view_ = view;
    s->name_ = name;
    s->manager_ = this;
    // Entered in the map before create(), so the scene can already be found by name from inside
    // that phase.
    Entry& e = scenes_[name];
    e.scene = std::move(s);
    e.view = view;
    e.scene->create(params);
    return &e;
}

void SceneManager::raise(DisplayObject* item)
{
    if (item)
        item->toFront();
}

void SceneManager::doGoTo(const QString& name, Effect effect, int timeMs, const SceneParams& params)
{
    endFade();
    doHideOverlay({});
    // Reached after the fade was finished and the overlay closed, so both happen even when the
    // target is already current.
    if (name == current_)
        return;
    // Made before the old scene hears willHide, so a factory that fails leaves the current scene
    // showing.
    Entry* to = ensure(name, params);
    if (!to)
        return;
    Entry* from = nullptr;
    if (const auto it = scenes_.find(current_); it != scenes_.end())
        from = &it->second;

    if (from)
        from->scene->willHide();
    const bool fade = effect == Effect::CrossFade && timeMs > 0;
    raise(to->view);
    to->view->setOpacity(fade ? 0.0 : 1.0);
    to->view->setVisible(true);
    to->scene->willShow(params);

    const QString previous = current_;
    // The target counts as current from the start of the fade, not from its end; during the fade
    // isTransitioning() tells the difference.
    current_ = name;
    emit currentChanged(current_);

    if (fade) {
        fade_.active = true;
        fade_.from = from ? previous : QString();
        fade_.to = name;
        fade_.params = params;
        Tween in;
        in.to.alpha = 1.0;
        in.timeMs = timeMs;
        // Goes through run() so that a fade completing during another operation waits its turn. If
        // that operation already ended the fade, endFade() finds it inactive and returns.
        in.onComplete = [this] { run([this] { endFade(); }); };
        fade_.inTween = transitions_.to(to->view, std::move(in));
        if (from) {
            Tween out;
            out.to.alpha = 0.0;
            out.timeMs = timeMs;
            fade_.outTween = transitions_.to(from->view, std::move(out));
        }
        return;
    }
    if (from) {
        from->view->setVisible(false);
        from->scene->didHide();
    }
    to->scene->didShow(params);
}

void SceneManager::endFade()
{
    if (!fade_.active)
        return;
    // The state is copied and cleared before the did phases run, so those phases already see
    // isTransitioning() as false.
    const Fade f = fade_;
    fade_ = Fade{};
    transitions_.cancel(f.inTween);
    transitions_.cancel(f.outTween);
    if (const auto it = scenes_.find(f.from); it != scenes_.end()) {
        it->second.view->setVisible(false);
        it->second.view->setOpacity(1.0);
        it->second.scene->didHide();
    }
    if (const auto it = scenes_.find(f.to); it != scenes_.end()) {
        it->second.view->setOpacity(1.0);
        it->second.scene->didShow(f.params);
    }
}

void SceneManager::doShowOverlay(const QString& name, const SceneParams& params)
{
    endFade();
    doHideOverlay({});
    if (name == current_) {
        log(QStringLiteral("scenes: ") + name + QStringLiteral(" is the current scene, not shown as an overlay"));
        return;
    }
    Entry* o = ensure(name, params);
    if (!o)
        return;
    PageScene* below = scene(current_);
    o->scene->parent_ = below;
    overlay_ = name;
    // The blocker goes to the front first and the overlay's view after it, which leaves the
    // blocker between the overlay and everything below.
    raise(blocker_);
    blocker_->setVisible(true);
    raise(o->view);
    o->view->setOpacity(1.0);
    o->view->setVisible(true);
    if (below)
        below->overlayBegan();
    o->scene->willShow(params);
    o->scene->didShow(params);
}

void SceneManager::doHideOverlay(const QVariant& result)
{
    if (overlay_.isEmpty())
        return;
    const QString name = overlay_;
    Entry& o = scenes_.at(name);
    o.scene->willHide();
    o.view->setVisible(false);
    blocker_->setVisible(false);
    // Cleared before didHide, so overlayName() is already empty there, while the entry stays in
    // the map until destroyEntry().
    overlay_.clear();
    o.scene->didHide();
    // The scene below cannot be removed while the overlay is up, but check all the same.
    PageScene* below = o.scene->parent_;
    o.scene->parent_ = nullptr;
    // Compares the pointer with the scenes still in the map and calls it only on a match, so a
    // stale pointer is never followed.
    for (const auto& [n, e] : scenes_)
        if (below && e.scene.get() == below) {
            below->overlayEnded(result);
            break;
        }
    destroyEntry(name);
}

void SceneManager::doRemove(const QString& name)
{
    if (!exists(name))
        return;
    // Ends the fade first so that no tween keeps running on a view about to be deleted.
    if (fade_.active && (name == fade_.from || name == fade_.to))
        endFade();
    if (name == overlay_) {
        doHideOverlay({});
        return;
    }
    if (name == current_) {
        // The overlay holds a pointer to this scene as its parent and must hand over its result
        // while the scene still exists.
        doHideOverlay({});
        Entry& e = scenes_.at(name);
        e.scene->willHide();
        e.view->setVisible(false);
        current_.clear();
        emit currentChanged(current_);
        e.scene->didHide();
    }
    destroyEntry(name);
}

void SceneManager::destroyEntry(const QString& name)
{
    const auto it = scenes_.find(name);
    if (it == scenes_.end())
        return;
    it->second.scene->destroy();
    // destroy() ran with the scene still registered; from here the name is free, and the scene's
    // destructor no longer finds itself in the manager.
    Entry e = std::move(it->second);
    scenes_.erase(it);
    // The scene object first (what it owns leaves the view cleanly), then the view with
    // every group in it and whatever is bound to them.
    e.scene.reset();
    delete e.view.data();
}

} // namespace plat
