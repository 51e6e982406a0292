// Start-up: builds the stage and shows the first screen until the window closes.
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Stage.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));

    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("data-dir"), QStringLiteral("Keep the settings file in DIR."), QStringLiteral("DIR")});
    args.addOption({QStringLiteral("platform"), QStringLiteral("Run as platform NAME."), QStringLiteral("NAME")});
    args.addOption({QStringLiteral("simulator"), QStringLiteral("Run as in the simulator.")});
    args.process(app);

    plat::RealTime time;
    plat::Assets assets;
    plat::Stage stage(time);

    auto* screen = new plat::Group(stage.root());
    screen->setPos(stage.centre());
    auto* title = new plat::Text(assets, QStringLiteral("Kestrova Dash"), QStringLiteral("systemFontBold"), 48, screen);
    title->setFillColor(0.98, 0.94, 0.2);
    auto* line = new plat::Text(assets, QStringLiteral("Starting.."), QStringLiteral("systemFont"), 24, screen);
    line->setPos(0, 60);
    line->setFillColor(plat::grey(0.8));
    QObject::connect(&stage, &plat::Stage::frameChanged, screen, [&stage, screen] { screen->setPos(stage.centre()); });

    stage.show();
    stage.startFrames();
    plat::log(QStringLiteral("MAIN: stage up"));
    return app.exec();
}
