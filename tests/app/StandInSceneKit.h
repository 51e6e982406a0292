#pragma once
// Stand-ins for the start menu and the six page scenes, for tests that run the shell without
// building every real scene. Each logs its phases ("[vehiclePage]:create"), shows its name and keeps
// the data-callback habits of the real scene, so that start-up, navigation and the reload
// run whole. The stand-in start menu creates the hub and hands over to the first page on
// the first telemetry, as the real one does.
//
// A real scene replaces its stand-in by registering under the same name afterwards:
//     registerStandInScenes(scenes, shell);
//     scenes.registerScene("vehiclePage", [&shell] { return std::make_unique<vehiclePage>(shell); });
#include "platform/Scenes.h"
#include "platform/core/Time.h"

#include <QString>

struct DataEvent;
struct Shell;

namespace plat {
class Text;
}

class StandInScene : public plat::PageScene {
public:
    enum class DataCallback { None, FromCreate, WhileShown };

    StandInScene(Shell& shell, DataCallback data = DataCallback::None);
    ~StandInScene() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;
    void overlayBegan() override;
    void overlayEnded(const QVariant& result) override;

protected:
    void note(const QString& phase) const;
    void addDataCallback();
    void removeDataCallback();
    virtual void onDataCallback(const DataEvent&) {}

    Shell& shell_;

private:
    DataCallback data_;
    bool registered_ = false;
    plat::Text* label_ = nullptr;
};

// "mainmenuPage": on every did-show registers its data callback, passes the stored IP
// filter to the hub and creates the hub (once per run); the first "DataInit" or
// "DataUpdate" while no overlay is up flushes the receive buffer and calls GOTONEXTPAGE.
class StandInMainMenu final : public StandInScene {
public:
    explicit StandInMainMenu(Shell& shell) : StandInScene(shell) {}
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    bool handedOver() const { return handedOver_; }

protected:
    void onDataCallback(const DataEvent& event) override;

private:
    bool handedOver_ = false;
};

// Registers the stand-ins under "mainmenuPage" and the six page names.
void registerStandInScenes(plat::SceneManager& scenes, Shell& shell);
