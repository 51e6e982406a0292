/*
 * Ties a hand-filled race record to a real leaderboard control, so a test can change cars in the
 * race and read back what the board shows. The step, settle and lap helpers move the race's clock
 * and hand its record to the board. Cell text, fill colour, the model and a rendered picture are
 * then there to check.
 */
#pragma once
// The leaderboard on a stage of its own, driven by a scripted race on the script's clock:
// a layer at the screen's centre, the board across the full width below a 62-unit top bar,
// fake services and a temporary folder.
#include "app/Shell.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "platform/core/Fakes.h"
#include "platform/core/Paths.h"
#include "tests/timing/RaceScript.h"
#include "timing/UIControl_TimingChart.h"

#include <QTemporaryDir>
#include <memory>

struct TimingChartKit {
    // Stays the first member: the stage and the input are built on its clock, and members are
    // initialised in order of declaration.
    RaceScript race;
    QTemporaryDir dir;
    plat::Assets assets;
    plat::Stage stage{race.time, QSize(960, 640)};
    plat::Input input{stage.scene(), &race.time};
    plat::FakeAlerts alerts;
    plat::FakeClipboard clipboard;
    plat::FakeFileOpener files;
    plat::Paths paths{dir.path()};
    Shell shell;
    plat::Group* layer = nullptr;
    std::unique_ptr<UIControl_TimingChart> chart;

    explicit TimingChartKit(int cars = 3, int session = SESSION_RACE, int raceState = RACESTATE_RACING,
                            double width = 960)
        : race(cars, session, raceState)
    {
        shell.clock = &race.time;
        shell.timers = &race.time;
        shell.alerts = &alerts;
        shell.clipboard = &clipboard;
        shell.files = &files;
        shell.paths = &paths;
        shell.assets = &assets;
        shell.stage = &stage;
        shell.input = &input;
        shell.platform = QStringLiteral("Linux");
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
        layer = new plat::Group(stage.root());
        layer->setPos(stage.centre());
        // With the default width the board runs from x -480 to 480 and from y -258 to 318,
        // measured from the layer at the stage's centre.
        chart = std::make_unique<UIControl_TimingChart>(shell, layer, -width / 2, -320 + 62, width, 640 - 64);
    }
    ~TimingChartKit()
    {
        // The board goes before the layer it was built on, and both go while the stage, a member,
        // still exists.
        chart.reset();
        delete layer;
    }

    UIControl_TimingChart& board() { return *chart; }
    void step(qint64 ms = 100) { race.step(*chart, ms); }
    void settle() { race.settle(*chart); }
    void lap(int car, double s1, double s2, double s3) { race.lap(*chart, car, s1, s2, s3); }
    const LiveTimingModel& model() const { return chart->model(); }

    plat::Text* cell(int p, UIControl_TimingChart::Column c) const { return chart->row(p).texts[size_t(c)]; }
    QString text(int p, UIControl_TimingChart::Column c) const { return cell(p, c)->text(); }
    QColor colour(int p, UIControl_TimingChart::Column c) const { return cell(p, c)->fillColor(); }

    // pos counts from the stage's centre, like the board's own coordinates, so (0, 0) touches the
    // middle.
    bool touch(const QString& phase, QPointF pos, int id = 1) { return input.touch(phase, stage.centre() + pos, id); }

    QImage render(const QString& name)
    {
        const QImage img = plat::renderStage(stage, QSize(1920, 1280));
        plat::writeTestPng(img, name);
        return img;
    }
};
