#pragma once
// The developers' scene: live tyre temperatures and a few running statistics in two
// statistics tables. Start-up opens it instead of the pages only behind a developer switch
// that is off in every build; the same switch adds the frame counter below.
#include "platform/DisplayObject.h"
#include "platform/Input.h"
#include "platform/Scenes.h"

#include <QString>
#include <array>
#include <functional>

struct Shell;
struct TelemetryRecord;
class UIControl_StatsTable;

namespace plat {
class Text;
}

class testPage;

// What the scene needs of the hub and the shell; start-up fills these in.
struct testPageHooks {
    // Creates the hub on its first call (will-show).
    std::function<void()> loadHub;
    // Registers / removes the scene's onDataCallback with the hub (DATA's addCallback and
    // removeCallback), so that the hub calls it with every DataEvent's type and record.
    std::function<void(testPage&)> addCallback;
    std::function<void(testPage&)> removeCallback;
    // The shell's SetRuntimeTouchCallback; an empty listener clears the hook.
    std::function<void(plat::TouchListener)> setRuntimeTouchCallback;
};

class testPage : public plat::PageScene {
public:
    static constexpr const char* NAME = "testPage";

    testPage(Shell& shell, testPageHooks hooks);
    ~testPage() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void destroy() override;

    // The data callback: "DataUpdate" updates the tables, "DataInit" notes the race and
    // session state, other types are ignored.
    void onDataCallback(const QString& type, const TelemetryRecord* data);
    // The runtime touch callback: true keeps the touch.
    bool onTouch(const plat::TouchEvent& event);

    UIControl_StatsTable* tyreTable() const { return tyres_; }
    UIControl_StatsTable* statsTable() const { return stats_; }
    double lastRaceState() const { return raceState_; }
    double lastSessionState() const { return sessionState_; }

private:
    void update(const TelemetryRecord& t);

    Shell& shell_;
    testPageHooks hooks_;
    plat::Group* foreground_ = nullptr;
    UIControl_StatsTable* tyres_ = nullptr;
    UIControl_StatsTable* stats_ = nullptr;
    bool registered_ = false;

    bool seenTyres_ = false;
    std::array<double, 4> tyreMin_{}, tyreMax_{};
    double topSpeed_ = 0;
    int gearChanges_ = 0;
    double lastGear_ = 0;
    double peakHp_ = 0;
    double peakTorque_ = 0;
    double lastLap_ = 0;
    int lapUpdates_ = 0;
    int lapFullThrottle_ = 0;
    int fullThrottleShare_ = 0;
    double raceState_ = 0, sessionState_ = 0;

    int followedTouch_ = -1;
};

// Frames per second over every scene, from 5 s after start-up: "FPS: n (Avg[k] : m)".
// Put it in the stage's root (content coordinates); it follows the stage's frame tick.
class testPageFrameCounter : public plat::Group {
    Q_OBJECT
public:
    testPageFrameCounter(Shell& shell, QGraphicsItem* parent);

    void onFrame();
    plat::Text* text() const { return text_; }

private:
    Shell& shell_;
    plat::Text* text_ = nullptr;
    bool counting_ = false;
    qint64 secondStart_ = 0;
    int frames_ = 0;
    int samples_ = 0;
    double sum_ = 0;
};

// What start-up runs instead of LoadAppScreens when the developer switch is on: registers
// the scene, goes to it and puts the frame counter on the stage (shell.stage) above every
// scene. Returns the counter (null without a stage).
testPageFrameCounter* openDeveloperTestScene(Shell& shell, plat::SceneManager& scenes, testPageHooks hooks);
