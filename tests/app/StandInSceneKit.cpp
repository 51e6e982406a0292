/*
 * Scenes that do little more than log their phases, show their name and listen to the hub at the
 * right times. The data mode given to the constructor decides whether a scene registers its
 * callback in create() or in willShow(); destroy() takes it off in either case. The start menu
 * uses neither mode and registers in its own didShow(), then waits for telemetry to move on to the
 * first page.
 */
#include "app/StandInSceneKit.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "app/navigation.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/core/Log.h"
#include "telemetry/dataprocessor.h"

StandInScene::StandInScene(Shell& shell, DataCallback data) : shell_(shell), data_(data) {}

StandInScene::~StandInScene() = default;

void StandInScene::note(const QString& phase) const
{
    plat::log(QLatin1Char('[') + sceneName() + QStringLiteral("]:") + phase);
}

void StandInScene::addDataCallback()
{
    // A second call changes nothing, so a scene has one callback at most. Without a hub
    // registered_ stays false and a later call can still succeed.
    if (registered_ || !shell_.DATA)
        return;
    registered_ = true;
    shell_.DATA->addCallback(this, [this](const DataEvent& e) {
        // Checked at each event, so a page can be switched off or on while registered; a page
        // without an entry counts as enabled.
        if (shell_.pageDisabled.value(sceneName(), false))
            return;
        onDataCallback(e);
    });
}

void StandInScene::removeDataCallback()
{
    if (!registered_)
        return;
    registered_ = false;
    if (shell_.DATA)
        shell_.DATA->removeCallback(this);
}

void StandInScene::create(const plat::SceneParams&)
{
    note(QStringLiteral("create"));
    // The shell's factory comes first, then a plain text from the assets; with neither, the scene
    // has no label.
    if (shell_.textFactory) {
        TextOptions o;
        o.parent = view();
        o.text = sceneName();
        o.font = QStringLiteral("systemFontBold");
        o.fontSize = 32;
        o.align = QStringLiteral("center");
        label_ = shell_.textFactory(o);
    } else if (shell_.assets) {
        label_ = new plat::Text(*shell_.assets, sceneName(), QStringLiteral("systemFontBold"), 32, view());
    }
    if (label_)
        label_->setFillColor(plat::grey(0.7));
    if (data_ == DataCallback::FromCreate)
        addDataCallback();
}

void StandInScene::willShow(const plat::SceneParams&)
{
    // Placed anew at each show, since the stage frame may have changed since create().
    view()->setPosition(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    note(QStringLiteral("show will"));
    if (data_ == DataCallback::WhileShown)
        addDataCallback();
}

void StandInScene::didShow(const plat::SceneParams&) { note(QStringLiteral("show did")); }

void StandInScene::willHide()
{
    note(QStringLiteral("hide will"));
    if (data_ == DataCallback::WhileShown)
        removeDataCallback();
}

void StandInScene::didHide() { note(QStringLiteral("hide did")); }

void StandInScene::destroy()
{
    note(QStringLiteral("destroy"));
    removeDataCallback();
}

void StandInScene::overlayBegan() { note(QStringLiteral("overlayBegan")); }

void StandInScene::overlayEnded(const QVariant&) { note(QStringLiteral("overlayEnded")); }

void StandInMainMenu::didShow(const plat::SceneParams& params)
{
    StandInScene::didShow(params);
    // Registered before create(), so that an event sent during that call would find the callback
    // in place.
    addDataCallback();
    shell_.DATA->setIPAddressFilter(shell_.CONFIGMGR->getValue(QStringLiteral("IPFilter"), QString()).toString());
    shell_.DATA->create();
}

void StandInMainMenu::willHide()
{
    StandInScene::willHide();
    removeDataCallback();
}

void StandInMainMenu::onDataCallback(const DataEvent& event)
{
    if (handedOver_ || (event.type != QLatin1String("DataInit") && event.type != QLatin1String("DataUpdate")))
        return;
    // Returns before handedOver_ is set, so the first event after the overlay closes still hands
    // over.
    if (shell_.scenes && !shell_.scenes->overlayName().isEmpty())
        return;
    // Set before the calls below, so an event arriving during them cannot skip a second page.
    handedOver_ = true;
    shell_.DATA->flushReceiveBuffer();
    shell_.GOTONEXTPAGE();
}

void registerStandInScenes(plat::SceneManager& scenes, Shell& shell)
{
    using Data = StandInScene::DataCallback;
    // The factories keep this pointer, so the shell must outlive the scene manager's use of them.
    Shell* s = &shell;
    scenes.registerScene(QStringLiteral("mainmenuPage"), [s] { return std::make_unique<StandInMainMenu>(*s); });
    for (const QString& page : Navigation::pages()) {
        // The lite HUD listens only while it shows; the other pages from create to destroy.
        const Data data = page == QLatin1String("liteHudPage") ? Data::WhileShown : Data::FromCreate;
        scenes.registerScene(page, [s, data] { return std::make_unique<StandInScene>(*s, data); });
    }
}
