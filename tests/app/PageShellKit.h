#pragma once
// One page's world on manual time: a stage, input, transitions, scenes, fake alerts and idle,
// a settings store in a temporary folder, a hub on ports of its own and the shell pointing
// at all of them. The page kits derive from it and add their own painters and pages.
#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "app/navigation.h"
#include "platform/Assets.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/Transitions.h"
#include "platform/core/Fakes.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "telemetry/HubTestKit.h"
#include "telemetry/dataprocessor.h"
#include "tests/app/StageTestKit.h"

#include <QTemporaryDir>
#include <memory>

// An options overlay that only notes the parameters it was opened with.
class NotingOverlayProbe final : public plat::PageScene {
public:
    explicit NotingOverlayProbe(QList<plat::SceneParams>& opened) : opened_(opened) {}
    void create(const plat::SceneParams& params) override { opened_ << params; }

private:
    QList<plat::SceneParams>& opened_;
};

// A base, so its members are made before the kit's own and go after them. Settings are not
// loaded here: kits change them between load() and the hub's setSettings().
struct PageShellKit : StageTestKit {
    plat::FakeAlerts alerts;
    plat::FakeDeviceIdle idle;
    plat::Paths paths{dir.path()};
    ConfigManager config{paths};
    dataprocessor hub{time, time, alerts, idle, paths, HubOptions{hubtest::freeUdpPort(), hubtest::freeUdpPort(), {}}};
    Shell shell;

    explicit PageShellKit(QSize stageSize = QSize(960, 640), QStringList assetFolders = {})
        : StageTestKit(stageSize, std::move(assetFolders))
    {
        wireStage(shell);
        shell.alerts = &alerts;
        shell.idle = &idle;
        shell.paths = &paths;
        shell.CONFIGMGR = &config;
        shell.DATA = &hub;
    }

    void systemFonts()
    {
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
    }

    // The stage size the pages lay out in, with no margins.
    void frameConstants(QSize frame)
    {
        shell.STAGE_WIDTH = frame.width();
        shell.STAGE_HEIGHT = frame.height();
        shell.HALF_WIDTH = frame.width() / 2.0;
        shell.HALF_HEIGHT = frame.height() / 2.0;
    }

    void enableAllPages()
    {
        for (const QString& name : Navigation::pages())
            shell.pageDisabled.insert(name, false);
    }

    // Page changes and runtime touches through the shell's navigation, as start-up wires them.
    void wireNavigation(Navigation* n)
    {
        shell.GOTONEXTPAGE = [n] { n->gotoNextPage(); };
        shell.SetRuntimeTouchCallback = [n](plat::TouchListener fn) { n->SetRuntimeTouchCallback(std::move(fn)); };
        input.setRuntimeTouchHandler([n](const plat::TouchEvent& e) { return n->runtimeTouchHandler(e); });
    }

    // The overlay, the current scene if asked, the given scenes, then every page; called from
    // the kit's destructor so the kit's own members still stand while the pages go.
    void removeScenes(const QStringList& first = {}, bool currentFirst = false)
    {
        scenes.hideOverlay();
        if (currentFirst && !scenes.currentName().isEmpty())
            scenes.remove(scenes.currentName());
        for (const QString& name : first)
            scenes.remove(name);
        for (const QString& name : Navigation::pages())
            scenes.remove(name);
    }

    // A finger put down and lifted at a point of the stage; true when an object kept the lift.
    bool tap(QPointF scenePos)
    {
        input.touch(QStringLiteral("began"), scenePos);
        return input.touch(QStringLiteral("ended"), scenePos);
    }
};
