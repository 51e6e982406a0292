#pragma once
// The whole shell on manual time (tests/app/ShellTestKit.h) with the real start menu,
// six pages, the older timing page and the options overlay. start() runs the start-up
// with a settings file of the test's own; open() shows the overlay as a page does.
#include "app/ShellTestKit.h"
#include "controls/CarStatusPainters.h"
#include "controls/DialPainters.h"
#include "controls/UIControl_Button.h"
#include "controls/UIControl_DropdownList.h"
#include "controls/UIControl_PopupMenu.h"
#include "controls/UIControl_Slider.h"
#include "controls/WidgetPainters.h"
#include "options/OptionsPainters.h"
#include "options/optionsButtonMap.h"
#include "options/optionsPage.h"
#include "pages/MenuPainters.h"
#include "pages/VehiclePainters.h"
#include "pages/mainmenuPage.h"
#include "pages/racePage.h"
#include "pages/liteHudPage.h"
#include "pages/LiteHudPainters.h"
#include "pages/vehiclePage.h"
#include "platform/Render.h"
#include "pages/DashboardPainters.h"
#include "timing/GraphPainters.h"
#include "timing/MapPainters.h"
#include "timing/graphPage.h"
#include "timing/mapPage.h"
#include "timing/TimingPagePainters.h"
#include "timing/timingPage.h"
#include "timing/LegacyTimingPainters.h"
#include "timing/timingPageLegacy.h"

#include <QJsonArray>
#include <QTest>

struct OptionsKit {
    ShellTestKit kit;

    explicit OptionsKit(const QString& platform = QStringLiteral("Linux")) : kit(platform)
    {
        registerWidgetPainters(kit.assets);
        registerDialPainters(kit.assets);
        registerCarStatusPainters(kit.assets);
        registerMenuPainters(kit.assets);
        registerVehiclePagePainters(kit.assets);
        registerGraphPagePainters(kit.assets);
        registerMapPagePainters(kit.assets);
        registerDashboardPainters(kit.assets);
        registerLiteHudPainters(kit.assets);
        registerLegacyTimingPainters(kit.assets);
        registerTimingPagePainters(kit.assets);
        Shell& shell = kit.shell;
        kit.scenes.registerScene(QString::fromLatin1(mainmenuPage::NAME), [&shell] {
            mainmenuPage::Options o;
            o.networkDetails = [] { return NetworkDetails{QStringLiteral("192.168.1.20"), QStringLiteral("tablet")}; };
            return std::make_unique<mainmenuPage>(shell, o);
        });
        kit.scenes.registerScene(QString::fromLatin1(vehiclePage::SCENE_NAME),
                                 [&shell] { return std::make_unique<vehiclePage>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(racePage::SCENE_NAME),
                                 [&shell] { return std::make_unique<racePage>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(liteHudPage::SCENE_NAME),
                                 [&shell] { return std::make_unique<liteHudPage>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(timingPage::SCENE_NAME),
                                 [&shell] { return std::make_unique<timingPage>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(graphPage::SCENE_NAME),
                                 [&shell] { return std::make_unique<graphPage>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(mapPage::SCENE_NAME),
                                 [&shell] { return std::make_unique<mapPage>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(timingPageLegacy::SCENE_NAME),
                                 [&shell] { return std::make_unique<timingPageLegacy>(shell); });
        kit.scenes.registerScene(QString::fromLatin1(optionsPage::SCENE_NAME),
                                 [&shell] { return std::make_unique<optionsPage>(shell); });
    }
    ~OptionsKit() { kit.startup.reset(); }

    // The start-up with no first-run help or notices, then the settings given.
    void start(const QJsonObject& settings = {})
    {
        QJsonObject s{{QStringLiteral("hideGettingStarted"), true},
                      {QStringLiteral("notify_WinAvailable"), true},
                      {QStringLiteral("notify_SwipeLiteHud"), true},
                      {QStringLiteral("notify_SwipeRacePage"), true},
                      {QStringLiteral("notify_ConfigureApp"), true}};
        for (auto it = settings.begin(); it != settings.end(); ++it)
            s.insert(it.key(), it.value());
        kit.run(s);
        kit.settle();
    }

    ConfigManager& config() { return kit.config(); }
    optionsPage* overlay() const
    {
        return dynamic_cast<optionsPage*>(kit.scenes.scene(QString::fromLatin1(optionsPage::SCENE_NAME)));
    }
    bool isOpen() const { return kit.scenes.overlayName() == QLatin1String(optionsPage::SCENE_NAME); }
    // As a page opens it; params without "page" when page is absent.
    optionsPage* open(std::optional<int> page = PAGE_CAR)
    {
        plat::SceneParams p;
        if (page)
            p.insert(QStringLiteral("page"), *page);
        kit.scenes.showOverlay(QString::fromLatin1(optionsPage::SCENE_NAME), p);
        return overlay();
    }
    template <class T = plat::DisplayObject> T* el(const QString& name) const
    {
        return overlay() ? overlay()->elementAs<T>(name) : nullptr;
    }

    QPointF centreOf(const QGraphicsItem* item) const { return item->sceneBoundingRect().center(); }
    // Press and release at a stage point; true when an object kept the release.
    bool tapAt(QPointF p)
    {
        kit.input.touch(QStringLiteral("began"), p, 1);
        return kit.input.touch(QStringLiteral("ended"), p, 1);
    }
    bool tap(const QGraphicsItem* item) { return item && tapAt(centreOf(item)); }
    bool tap(const QString& name) { return tap(el(name)); }
    // A button's box (a button group has no extent of its own).
    bool tapButton(const QString& name)
    {
        auto* b = el<UIControl_Button>(name);
        return b && tap(b->background());
    }
    // Next or previous until the page shows.
    void goToPage(int page)
    {
        for (int i = 0; i < 6 && overlay()->currentPage() < page; ++i)
            tap(QStringLiteral("arrowNext"));
        for (int i = 0; i < 6 && overlay()->currentPage() > page; ++i)
            tap(QStringLiteral("arrowPrev"));
    }
    // The tick, and the 100 ms until the overlay has closed.
    void closeWithTick()
    {
        tap(QStringLiteral("tick"));
        kit.time.advance(optionsPage::CLOSE_DELAY_MS);
    }
    // Opens drop-down `name` and chooses item `index` (from 1).
    bool choose(const QString& name, int index)
    {
        auto* list = el<UIControl_DropdownList>(name);
        if (!list || !tap(list->box()))
            return false;
        const auto item = list->itemAt(index);
        return item && item->bg && tap(item->bg);
    }

    QString sliderText(const QString& name) const
    {
        auto* s = el<UIControl_Slider>(name);
        return s && s->valueText() ? s->valueText()->text() : QStringLiteral("<no slider %1>").arg(name);
    }
    int frameOf(const QString& name) const
    {
        auto* s = el<plat::Sprite>(name);
        return s ? s->frame() : -1;
    }
    // Whether a checkbox shows ticked (its second frame).
    bool ticked(const QString& key) const { return frameOf(QStringLiteral("chk") + key) == 2; }

    // At 960 x 640 a pixel is a content unit; an empty size renders the whole window.
    QImage writePng(const QString& name, QSize pixels = QSize(960, 640))
    {
        const QImage img = plat::renderStage(kit.stage, pixels);
        const QString path = plat::writeTestPng(img, name);
        if (!qEnvironmentVariableIsEmpty("KESTROVA_TEST_OUT") && path.isEmpty())
            qWarning("could not write %s", qPrintable(name));
        return img;
    }
};
