#pragma once
// A stage on manual time with input, transitions, a scene manager, assets and a temporary
// folder: what the whole-shell and start-menu test kits stand on.
#include "app/Shell.h"
#include "platform/Assets.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/Transitions.h"
#include "platform/core/Time.h"

#include <QTemporaryDir>
#include <QUdpSocket>

// A port no socket holds at the moment.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

// A base, so its members are made before the kit's own and go after them.
struct StageTestKit {
    QTemporaryDir dir;
    plat::ManualTime time;
    plat::Assets assets;
    plat::Stage stage;
    plat::Input input{stage.scene(), &time};
    plat::Transitions transitions{time, time};
    plat::SceneManager scenes{stage.root(), transitions};

    explicit StageTestKit(QSize stageSize = QSize(960, 640), QStringList assetFolders = {})
        : assets(std::move(assetFolders)), stage(time, stageSize)
    {
    }

    // The shell's clock, stage, input and scenes: these.
    void wireStage(Shell& shell)
    {
        shell.clock = &time;
        shell.timers = &time;
        shell.assets = &assets;
        shell.stage = &stage;
        shell.input = &input;
        shell.scenes = &scenes;
        shell.transitions = &transitions;
    }
};
