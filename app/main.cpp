// The composition root: builds the real services, the stage and the shell, registers the
// scenes and runs the start-up until the window closes.
#include "app/Shell.h"
#include "app/startup.h"
#include "controls/CarStatusPainters.h"
#include "controls/DialPainters.h"
#include "controls/Font.h"
#include "controls/WidgetPainters.h"
#include "controls/testPage.h"
#include "pages/DashboardPainters.h"
#include "options/optionsPage.h"
#include "pages/MenuPainters.h"
#include "pages/mainmenuPage.h"
#include "pages/racePage.h"
#include "pages/LiteHudPainters.h"
#include "pages/liteHudPage.h"
#include "pages/VehiclePainters.h"
#include "pages/vehiclePage.h"
#include "platform/Assets.h"
#include "timing/GraphPainters.h"
#include "timing/graphPage.h"
#include "timing/MapPainters.h"
#include "timing/mapPage.h"
#include "timing/LegacyTimingPainters.h"
#include "timing/timingPageLegacy.h"
#include "timing/TimingPagePainters.h"
#include "timing/timingPage.h"
#include "platform/Input.h"
#include "platform/Listeners.h"
#include "platform/NativeServices.h"
#include "platform/Platform.h"
#include "platform/Scenes.h"
#include "platform/Stage.h"
#include "platform/TextFields.h"
#include "platform/Transitions.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Time.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Off in every build: opens the developers' scene instead of the pages.
constexpr bool kDeveloperTestScene = false;

// Every scene by name. The stand-ins come first; a real scene replaces its stand-in by
// registering under the same name after them.
void registerScenes(plat::SceneManager& scenes, Shell& shell)
{
    // The factories hold the shell by reference and build a new page on each call. main registers
    // them after it has filled in the service pointers, so a page finds those services whenever
    // its factory runs.
    scenes.registerScene(QString::fromLatin1(mainmenuPage::NAME), [&shell] { return std::make_unique<mainmenuPage>(shell); });
    scenes.registerScene(QString::fromLatin1(vehiclePage::SCENE_NAME), [&shell] { return std::make_unique<vehiclePage>(shell); });
    scenes.registerScene(QString::fromLatin1(racePage::SCENE_NAME), [&shell] { return std::make_unique<racePage>(shell); });
    scenes.registerScene(QString::fromLatin1(liteHudPage::SCENE_NAME), [&shell] { return std::make_unique<liteHudPage>(shell); });
    scenes.registerScene(QString::fromLatin1(graphPage::SCENE_NAME), [&shell] { return std::make_unique<graphPage>(shell); });
    scenes.registerScene(QString::fromLatin1(mapPage::SCENE_NAME), [&shell] { return std::make_unique<mapPage>(shell); });
    scenes.registerScene(QString::fromLatin1(timingPage::SCENE_NAME), [&shell] { return std::make_unique<timingPage>(shell); });
    scenes.registerScene(QString::fromLatin1(optionsPage::SCENE_NAME), [&shell] { return std::make_unique<optionsPage>(shell); });
    // Gone to by name only: no start-up step or navigation loads it.
    scenes.registerScene(QString::fromLatin1(timingPageLegacy::SCENE_NAME), [&shell] { return std::make_unique<timingPageLegacy>(shell); });
}

// Connects the test page to the data hub and the touch hook through callbacks. They read
// shell.DATA when they are called, not when the hooks are built, so the hub may be created in
// between, but it must exist before the first of the hub callbacks runs.
testPageHooks developerHooks(Shell& shell)
{
    testPageHooks hooks;
    hooks.loadHub = [&shell] { shell.DATA->create(); };
    hooks.addCallback = [&shell](testPage& page) {
        // The page's address is the key under which removeCallback finds this entry again. The
        // lambda holds the page by reference, so the page has to be removed from the hub before it
        // is destroyed.
        shell.DATA->addCallback(&page, [&page](const DataEvent& e) { page.onDataCallback(e.type, e.record()); });
    };
    hooks.removeCallback = [&shell](testPage& page) { shell.DATA->removeCallback(&page); };
    hooks.setRuntimeTouchCallback = [&shell](plat::TouchListener fn) { shell.SetRuntimeTouchCallback(std::move(fn)); };
    return hooks;
}

} // namespace

// Reads the options, builds the services, points the shell at them, registers the scenes, runs the
// start-up and then the event loop. Returns 2 for a bad option value, otherwise what the event
// loop returns.
int main(int argc, char** argv)
{
    // Before the QApplication: Qt would take --platform for its display plugin.
    const plat::LaunchOptions launch = plat::takeLaunchOptions(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Live telemetry dashboard."));
    args.addHelpOption();
    // Listed for --help; takeLaunchOptions has read them already.
    args.addOption({QStringLiteral("data-dir"), QStringLiteral("Keep the settings file in DIR."), QStringLiteral("DIR")});
    args.addOption({QStringLiteral("platform"), QStringLiteral("Run as platform NAME."), QStringLiteral("NAME")});
    args.addOption({QStringLiteral("simulator"), QStringLiteral("Run as in the simulator.")});
    // For tests: the Direct Mode intake on another port.
    QCommandLineOption directPort(QStringLiteral("direct-port"), QStringLiteral("Direct Mode UDP port."), QStringLiteral("PORT"));
    // Left out of the --help text, but still added to the parser, because process() ends the
    // program on an option it doesn't know.
    directPort.setFlags(QCommandLineOption::HiddenFromHelp);
    args.addOption(directPort);
    args.process(app);
    // Returns inside the first round, so only the first error is printed; with no errors the loop
    // does nothing.
    for (const QString& error : launch.errors) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    HubOptions hubOptions;
    if (args.isSet(directPort)) {
        bool ok = false;
        const int port = args.value(directPort).toInt(&ok);
        // Text that isn't a number, or one too large for an int, clears ok. 0 and 65535 are
        // refused as well, while 1 and 65534 are the outermost ports accepted. Without the option,
        // hubOptions keeps its own default.
        if (!ok || port <= 0 || port >= 65535) {
            std::fprintf(stderr, "--direct-port needs a port from 1 to 65534\n");
            return 2;
        }
        hubOptions.directPort = port;
    }

    // Without a seed, std::rand would give the same sequence on every launch.
    std::srand(unsigned(QDateTime::currentMSecsSinceEpoch()));

    // From here on the order of the declarations matters: objects are built from earlier ones, and
    // C++ destroys locals in reverse, so time, paths and assets outlast the stage, input and
    // services that were given them.
    plat::RealTime time;
    plat::Paths paths(launch.dataDir);
    plat::Assets assets;
    registerWidgetPainters(assets);
    registerDialPainters(assets);
    registerCarStatusPainters(assets);
    registerMenuPainters(assets);
    registerVehiclePagePainters(assets);
    registerLiteHudPainters(assets);
    registerGraphPagePainters(assets);
    registerMapPagePainters(assets);
    registerTimingPagePainters(assets);
    registerDashboardPainters(assets);
    registerLegacyTimingPainters(assets);
    plat::Stage stage(time);
    plat::Input input(stage.scene(), &time);
    input.attachView(stage.view());
    input.watchApplication();
    // time is passed twice because it serves both as the clock and as the timers, just as it fills
    // both shell.clock and shell.timers below.
    plat::Transitions transitions(time, time);
    plat::SceneManager scenes(stage.root(), transitions);
    plat::Events events;

    plat::MessageBoxAlerts alerts(stage.view());
    plat::DesktopUrlOpener urls;
    plat::QtClipboard clipboard;
    plat::DesktopDeviceIdle idle;
    plat::StageWindow window(stage);
    plat::DesktopMailer mailer(paths);
    plat::DesktopStoreRating rating;
    plat::StageCapture capture(stage.view(), paths.picturesDir());
    plat::DesktopFileOpener files({paths.documentsDir(), paths.cachesDir()});
    plat::WidgetTextFields textFields(stage.view());
    // Declared out here and not inside the lambda that fills it, so the font lives as long as the
    // text factory made from it. It stays null unless start-up asks for bitmap fonts.
    std::unique_ptr<Font> bitmapFont;

    Shell shell;
    shell.clock = &time;
    shell.timers = &time;
    shell.alerts = &alerts;
    shell.urls = &urls;
    shell.clipboard = &clipboard;
    shell.idle = &idle;
    shell.paths = &paths;
    shell.assets = &assets;
    shell.stage = &stage;
    shell.events = &events;
    shell.input = &input;
    shell.textFields = &textFields;
    shell.scenes = &scenes;
    shell.transitions = &transitions;
    shell.window = &window;
    shell.mailer = &mailer;
    shell.rating = &rating;
    shell.capture = &capture;
    shell.files = &files;

    registerScenes(scenes, shell);
    QObject::connect(&scenes, &plat::SceneManager::currentChanged, [](const QString& name) {
        if (!name.isEmpty())
            plat::log(QStringLiteral("MAIN: showing ") + name);
    });

    StartupOptions options;
    // A name given with --platform wins over the native one, which lets platform-dependent
    // behaviour be tried on another system.
    options.platform = launch.platform.isEmpty() ? plat::nativePlatformName() : launch.platform;
    options.simulator = launch.simulator;
    options.hub = hubOptions;
    // Building the font is put off until this is called. The lambda captures main's locals by
    // reference, which holds because they live until main returns.
    options.bitmapTextFactory = [&] {
        bitmapFont = std::make_unique<Font>(assets);
        return bitmapFont->factory();
    };
    // With the constant false this branch is never taken, and options.developerScene keeps its
    // initial value.
    if (kDeveloperTestScene)
        options.developerScene = [&] { openDeveloperTestScene(shell, scenes, developerHooks(shell)); };
    AppStartup startup(shell, options);

    stage.show();
    stage.startFrames();
    startup.run();
    // Sent after run(), so what the start-up built is already in place when the event goes out.
    input.system(QStringLiteral("applicationStart"));
    const int rc = app.exec();
    // Emptied before the locals are destroyed, so that no text is made through bitmapFont during
    // the teardown.
    shell.textFactory = {};
    return rc;
}
