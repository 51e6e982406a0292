#pragma once
// The start menu on a stage with manual time: a real hub on a free port (nothing is sent),
// a settings store in a temporary folder, fake alerts, store rating and text fields, the
// scene manager with a stand-in first page and options overlay. Touches are given in page
// coordinates (the menu's view sits at the screen centre).
#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/UIControl_Notification.h"
#include "controls/UIControl_PopupMenu.h"
#include "controls/WidgetPainters.h"
#include "pages/DashboardPainters.h"
#include "pages/MenuPainters.h"
#include "pages/mainmenuPage.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/Transitions.h"
#include "platform/core/Fakes.h"
#include "platform/core/Time.h"
#include "telemetry/dataprocessor.h"
#include "tests/app/StageTestKit.h"
#include "RenderShot.h"

#include <QJsonObject>
#include <QTest>
#include <memory>

namespace menutest {

// A scene that only counts its phases: the first page and the options overlay stand-ins.
class StandIn : public plat::PageScene {
public:
    void create(const plat::SceneParams& p) override
    {
        createParams = p;
        ++created;
    }
    void didShow(const plat::SceneParams& p) override
    {
        showParams = p;
        ++shown;
    }
    plat::SceneParams createParams, showParams;
    int created = 0, shown = 0;
};

struct MenuRig : StageTestKit {
    plat::FakeTextFields fields;
    plat::FakeAlerts alerts;
    plat::FakeDeviceIdle idle;
    plat::FakeStoreRating rating;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<dataprocessor> hub;
    Shell shell;

    // What the menu gives the shell and the scenes.
    int nextPageCalls = 0;
    QStringList runtimeTouches;
    std::optional<NetworkDetails> details = NetworkDetails{QStringLiteral("192.168.1.20"), QStringLiteral("tablet")};
    StandIn* firstPage = nullptr;
    StandIn* options = nullptr;

    explicit MenuRig(const QString& platform = QStringLiteral("Android"), const QJsonObject& settings = {})
    {
        registerWidgetPainters(assets);
        registerMenuPainters(assets);
        registerDashboardPainters(assets);
        config = std::make_unique<ConfigManager>(plat::Paths(dir.path()));
        config->load();
        for (auto it = settings.begin(); it != settings.end(); ++it)
            config->setValue(it.key(), it.value());
        const quint16 port = freeUdpPort();
        hub = std::make_unique<dataprocessor>(time, time, alerts, idle, plat::Paths(dir.path()),
                                              HubOptions{port, port, QStringLiteral("www.example.test")});
        hub->setSettings(config.get());

        shell.platform = platform;
        wireStage(shell);
        shell.alerts = &alerts;
        shell.idle = &idle;
        shell.textFields = &fields;
        shell.rating = &rating;
        shell.CONFIGMGR = config.get();
        shell.DATA = hub.get();
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
        shell.GOTONEXTPAGE = [this] {
            ++nextPageCalls;
            scenes.goTo(QStringLiteral("vehiclePage"), plat::SceneManager::Effect::CrossFade, 100);
        };
        input.setRuntimeTouchHandler([this](const plat::TouchEvent& e) {
            runtimeTouches << e.phase;
            return false;
        });

        scenes.registerScene(QString::fromLatin1(mainmenuPage::NAME), [this] {
            mainmenuPage::Options o;
            o.networkDetails = [this] { return details.value_or(NetworkDetails{}); };
            return std::make_unique<mainmenuPage>(shell, o);
        });
        scenes.registerScene(QStringLiteral("vehiclePage"), [this] {
            auto s = std::make_unique<StandIn>();
            firstPage = s.get();
            return s;
        });
        scenes.registerScene(QStringLiteral("optionsPage"), [this] {
            auto s = std::make_unique<StandIn>();
            options = s.get();
            return s;
        });
    }
    ~MenuRig()
    {
        for (const char* name : {"optionsPage", "mainmenuPage", "vehiclePage"})
            scenes.remove(QString::fromLatin1(name));
    }

    // Goes to the menu as LoadAppScreens does.
    mainmenuPage* show()
    {
        scenes.goTo(QString::fromLatin1(mainmenuPage::NAME));
        return menu();
    }
    mainmenuPage* menu() const
    {
        return static_cast<mainmenuPage*>(scenes.scene(QString::fromLatin1(mainmenuPage::NAME)));
    }
    // Every notice acknowledged, as after a first run.
    void acknowledgeNotices()
    {
        for (const char* id : {"notify_WinAvailable", "notify_SwipeLiteHud", "notify_SwipeRacePage", "notify_ConfigureApp"})
            config->setToggle(QString::fromLatin1(id), true);
    }

    QPointF at(double x, double y) const { return stage.centre() + QPointF(x, y); }
    QPointF at(QGraphicsItem* item) const { return item->scenePos(); }
    bool tapAt(QPointF p)
    {
        const bool a = input.touch(QStringLiteral("began"), p, 1);
        return input.touch(QStringLiteral("ended"), p, 1) && a;
    }
    bool tap(QGraphicsItem* item) { return tapAt(at(item)); }

    // The hub's own delivery of a datagram, as the listener hands it over.
    void send(const QByteArray& bytes) { hub->onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, bytes}); }
    void send(const QJsonValue& message)
    {
        hub->onTCPClientReceive({QStringLiteral("UDP_ClientReceive"), nullptr, message});
    }

    // The screen at one pixel a unit into the tests' folder; the render, to read what it shows.
    RenderShot writePng(const QString& name)
    {
        RenderShot shot{plat::renderStage(stage, QSize(960, 640)), stage.frame().rect(), 1};
        if (!shot.image.isNull())
            plat::writeTestPng(shot.image, name);
        return shot;
    }
};

} // namespace menutest
