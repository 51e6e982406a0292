#pragma once
// Named scenes with pre-loading, go-to with or without a cross-fade, one modal overlay
// and removal. Each scene has its own view group on the stage, hidden while it is not shown.
//
// Phase order (what the manager calls, in this order):
//  load:        create(params)                      (only when the scene does not exist yet)
//  go to B:     [B create] A willHide, B willShow -> fade -> A didHide, B didShow
//  showOverlay: [O create] below overlayBegan, O willShow, O didShow
//  hideOverlay: O willHide, O didHide, below overlayEnded(result), O destroy
//  remove:      [willHide, didHide when it is shown] destroy
// Rules:
//  - A go-to, an overlay or a removal asked for while a cross-fade runs first finishes
//    that fade (its did phases run), so two scenes are never left half shown.
//  - A go-to while an overlay is up first closes the overlay through its hide phases
//    (and destroy); then the go-to runs. Showing a second overlay closes the first.
//  - Going to the scene that is already current does nothing.
//  - Operations asked for inside a phase run right after the operation in progress.
#include "platform/DisplayObject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace plat {

class Transitions;
class TouchBlocker;
class SceneManager;

using SceneParams = QVariantMap; // for example {"page": 0}

// What every scene implements. The view group exists from before create() until after
// destroy() and the scene object's destructor; the manager shows and hides it, the scene
// places it (it centres it itself on Stage::centre()).
class PageScene {
public:
    virtual ~PageScene() = default;

    virtual void create(const SceneParams& params) = 0;
    virtual void willShow(const SceneParams& params) { (void)params; }
    virtual void didShow(const SceneParams& params) { (void)params; }
    virtual void willHide() {}
    virtual void didHide() {}
    virtual void destroy() {}
    // Called on the scene below a modal overlay when the overlay opens and after it closed.
    virtual void overlayBegan() {}
    virtual void overlayEnded(const QVariant& result) { (void)result; }

    Group* view() const { return view_; }
    const QString& sceneName() const { return name_; }
    SceneManager* manager() const { return manager_; }
    // The scene below when this scene is shown as an overlay, else null.
    PageScene* overlayParent() const { return parent_; }

private:
    friend class SceneManager;
    Group* view_ = nullptr;
    QString name_;
    SceneManager* manager_ = nullptr;
    PageScene* parent_ = nullptr;
};

using SceneFactory = std::function<std::unique_ptr<PageScene>()>;

class SceneManager : public QObject {
    Q_OBJECT
public:
    enum class Effect { None, CrossFade };

    // Scene views become children of `root` (the stage's content group).
    SceneManager(QGraphicsItem* root, Transitions& transitions);
    // Frees every scene that still exists without running its phases: what scenes talk
    // to in destroy() may already be gone. Call remove() first for an orderly end.
    ~SceneManager() override;

    void registerScene(const QString& name, SceneFactory factory);
    bool isRegistered(const QString& name) const { return factories_.count(name) != 0; }

    // Creates the scene without showing it. False for an unknown name.
    bool load(const QString& name, const SceneParams& params = {});
    // Makes `name` the current scene (creating it when needed). False for an unknown name.
    bool goTo(const QString& name, Effect effect = Effect::None, int timeMs = 0, const SceneParams& params = {});
    // Shows `name` as a modal overlay over the current scene: touches below are blocked.
    bool showOverlay(const QString& name, const SceneParams& params = {});
    // Hides and destroys the overlay; `result` reaches overlayEnded of the scene below.
    void hideOverlay(const QVariant& result = {});
    // Destroys a scene and frees its view; a shown scene is hidden first.
    void remove(const QString& name);

    QString currentName() const { return current_; }
    QString overlayName() const { return overlay_; }
    bool isTransitioning() const { return fade_.active; }
    bool exists(const QString& name) const { return scenes_.count(name) != 0; }
    PageScene* scene(const QString& name) const;

signals:
    void currentChanged(const QString& name);

private:
    struct Entry {
        std::unique_ptr<PageScene> scene;
        QPointer<Group> view;
    };
    struct Fade {
        bool active = false;
        QString from, to;
        SceneParams params;
        quint64 outTween = 0, inTween = 0;
    };

    // Runs op now, or after the operation in progress when called from inside a phase.
    void run(std::function<void()> op);
    Entry* ensure(const QString& name, const SceneParams& params);
    void doGoTo(const QString& name, Effect effect, int timeMs, const SceneParams& params);
    void doShowOverlay(const QString& name, const SceneParams& params);
    void doHideOverlay(const QVariant& result);
    void doRemove(const QString& name);
    void endFade();
    void destroyEntry(const QString& name);
    void raise(DisplayObject* item); // on top of the root's other children

    QGraphicsItem* root_;
    Transitions& transitions_;
    std::map<QString, SceneFactory> factories_;
    std::map<QString, Entry> scenes_;
    QString current_, overlay_;
    Fade fade_;
    QPointer<TouchBlocker> blocker_;
    bool busy_ = false;
    std::deque<std::function<void()>> pending_;
};

} // namespace plat
