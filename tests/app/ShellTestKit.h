#pragma once
// A whole shell on manual time with fakes: a stage, input, scenes (the stand-ins unless a
// test registers its own), a settings file in a temporary folder and the hub on ports of
// its own. Write settings, run() the start-up, then drive the input, the hub and the clock.
#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "app/navigation.h"
#include "app/StandInSceneKit.h"
#include "app/startup.h"
#include "platform/Assets.h"
#include "platform/Input.h"
#include "platform/Listeners.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/Transitions.h"
#include "platform/core/Fakes.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"
#include "telemetry/PacketBuilder.h"
#include "telemetry/dataprocessor.h"
#include "tests/app/StageTestKit.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

// The window as the stage sees it: full screen gives the stage another size, as a real
// window does, so the frame changes.
class TestWindow final : public plat::AppWindow {
public:
    TestWindow(plat::Stage& stage, Shell& shell) : stage_(stage), shell_(shell) {}
    void setFullScreen(bool on) override
    {
        calls << (on ? QStringLiteral("fullScreen") : QStringLiteral("normal"));
        stageTopAtCall << shell_.STAGE_TOP;
        fullScreen_ = on;
        stage_.resize(on ? fullScreenSize : QSize(960, 640));
    }
    bool isFullScreen() const override { return fullScreen_; }
    void setCursorVisible(bool visible) override
    {
        calls << (visible ? QStringLiteral("showCursor") : QStringLiteral("hideCursor"));
    }
    void quit() override { calls << QStringLiteral("quit"); }

    QStringList calls;
    QList<double> stageTopAtCall; // the shell's STAGE_TOP when each mode was asked for
    QSize fullScreenSize{1280, 1024};

private:
    plat::Stage& stage_;
    Shell& shell_;
    bool fullScreen_ = false;
};

struct ShellTestKit : StageTestKit {
    plat::Events events;
    plat::FakeAlerts alerts;
    plat::FakeUrlOpener urls;
    plat::FakeClipboard clipboard;
    plat::FakeDeviceIdle idle;
    plat::Paths paths{dir.path()};
    Shell shell;
    TestWindow window{stage, shell};
    StartupOptions options;
    int updateChecks = 0;
    std::unique_ptr<AppStartup> startup;

    explicit ShellTestKit(const QString& platform = QStringLiteral("Linux"), bool simulator = false)
    {
        wireStage(shell);
        shell.alerts = &alerts;
        shell.urls = &urls;
        shell.clipboard = &clipboard;
        shell.idle = &idle;
        shell.paths = &paths;
        shell.events = &events;
        shell.window = &window;
        registerStandInScenes(scenes, shell);
        options.platform = platform;
        options.simulator = simulator;
        options.hub.directPort = freeUdpPort();
        options.hub.sharedMemoryPort = freeUdpPort();
        options.checkForUpdates = [this] {
            ++updateChecks;
            plat::log(QStringLiteral("TEST: update check"));
        };
    }
    ~ShellTestKit() { startup.reset(); }

    // The settings file the start-up will read (Direct Mode unless the test says otherwise).
    void writeSettings(QJsonObject settings)
    {
        if (!settings.contains(QStringLiteral("consoleMode")))
            settings.insert(QStringLiteral("consoleMode"), true);
        QFile f(paths.documentsFile(QString::fromLatin1(ConfigManager::FILE_NAME)));
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(settings).toJson());
    }

    void run(const QJsonObject& settings = {})
    {
        writeSettings(settings);
        startup = std::make_unique<AppStartup>(shell, options);
        startup->run();
    }

    Navigation& nav() { return *startup->navigation(); }
    dataprocessor& hub() { return *shell.DATA; }
    ConfigManager& config() { return *shell.CONFIGMGR; }

    // One Direct Mode datagram, as the listener hands it to the hub.
    void receive(const QByteArray& bytes)
    {
        hub().onTCPClientReceive(ClientReceiveEvent{QStringLiteral("UDP_ClientReceive"), nullptr, bytes});
    }
    void receiveTelemetry() { receive(pkt::Telemetry().gameState(2)); }

    // Lets every cross-fade end.
    void settle() { time.advance(200); }

    // The scenes whose views show, of the pages, the start menu and the reload scene.
    QStringList visibleScenes() const
    {
        QStringList names = Navigation::pages();
        names << QStringLiteral("mainmenuPage") << QStringLiteral("reloadScenes");
        QStringList out;
        for (const QString& n : names)
            if (const plat::PageScene* s = scenes.scene(n); s && s->view()->isVisible())
                out << n;
        return out;
    }
};
