// Drawing a dashboard-sized stage (about 300 texts, images and shapes) to a 1920 x 1280
// image: the cost of one full frame, and of a frame after a telemetry update.
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "platform/Stage.h"
#include "platform/core/Time.h"
#include "BenchMain.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Builds a fixed scene from code-drawn pictures, texts and shapes, all hung under one group at the
// stage's centre. The needles and values lists keep plain pointers to the items that change, while
// the item tree holds the items themselves. Each benchmark makes its own scene and draws one frame
// before timing; one then redraws it unchanged, the other turns the needles and rewrites a third
// of the listed texts before each frame.
struct Dashboard {
    plat::ManualTime time;
    plat::Assets assets;
    // Must stay below time, because members are initialised in order of declaration and the stage
    // takes the clock. It is also destroyed before the assets its items were made with.
    plat::Stage stage{time, QSize(1920, 1280)};
    std::vector<plat::Image*> needles;
    std::vector<plat::Text*> values;

    Dashboard()
    {
        assets.registerPainter("dial.png", {256, 256}, [](QPainter& p, QSizeF s) {
            QRadialGradient g(s.width() / 2, s.height() / 2, s.width() / 2);
            g.setColorAt(0, QColor(60, 60, 60));
            g.setColorAt(1, QColor(20, 20, 20));
            p.setBrush(g);
            p.setPen(QPen(Qt::gray, 6));
            // The 6-wide pen is centred on the outline, so an inset of 3 keeps the whole stroke
            // inside the picture.
            p.drawEllipse(QRectF(3, 3, s.width() - 6, s.height() - 6));
        });
        assets.registerPainter("needle.png", {256, 256}, [](QPainter& p, QSizeF s) {
            p.setBrush(QColor(230, 40, 30));
            p.setPen(Qt::NoPen);
            const qreal c = s.width() / 2;
            // The needle points straight down from the picture's centre, narrowing from 8 wide at
            // the hub to 2 at the tip.
            p.drawPolygon(QPolygonF{{c - 4, c}, {c + 4, c}, {c + 1, s.height() * 0.95}, {c - 1, s.height() * 0.95}});
            p.drawEllipse(QPointF(c, c), 12, 12);
        });
        assets.registerPainter("icon.png", {32, 32}, [](QPainter& p, QSizeF s) {
            p.fillRect(QRectF(4, 4, s.width() - 8, s.height() - 8), QColor(200, 200, 200));
        });
        auto* page = new plat::Group(stage.root());
        page->setPos(stage.centre());
        // Four dials: case, tinted face, a canvas scale of 60 ticks and 8 numbers, needle, 2 texts.
        for (int d = 0; d < 4; ++d) {
            auto* dial = new plat::Group(page);
            // Puts the dial centres at x = -360, -120, 120 and 360, even about the page's centre.
            dial->setPos(-360 + d * 240, -120);
            new plat::Image(assets, "dial.png", 220, 220, dial);
            auto* face = new plat::Image(assets, "dial.png", 200, 200, dial);
            face->setFillColor(0.9, 0.9, 1.0);
            auto* scale = new plat::Canvas(220, 220, dial);
            for (int i = 0; i <= 60; ++i) {
                // Sixty steps of 4.5 degrees make a 270-degree sweep. With y running down, it
                // starts at the lower left (135), passes the top (270) at tick 30 and ends at the
                // lower right (405).
                const qreal a = qDegreesToRadians(135 + i * 4.5);
                auto* tick = new plat::Line(QPointF(std::cos(a) * 80, std::sin(a) * 80),
                                            QPointF(std::cos(a) * 95, std::sin(a) * 95), scale->content());
                // Every fifth tick, starting with tick 0, is the thick one.
                tick->setStrokeWidth(i % 5 ? 1.5 : 3);
            }
            for (int i = 0; i <= 8; ++i) {
                // Eight steps of 33.75 degrees cover the same 270-degree sweep as the ticks, so
                // number 4 stands at the top.
                const qreal a = qDegreesToRadians(135 + i * 33.75);
                auto* n = new plat::Text(assets, QString::number(i), "fonts/DejaVuSansCondensed-Bold.ttf", 18, scale->content());
                n->setPos(std::cos(a) * 64, std::sin(a) * 64);
            }
            // Comes after the last tick and number are added, so that the canvas's next drawing
            // includes them.
            scale->invalidate();
            auto* needle = new plat::Image(assets, "needle.png", 200, 200, dial);
            needles.push_back(needle);
            auto* digits = new plat::Text(assets, "123", "fonts/dash2.ttf", 28, dial);
            digits->setPos(30, 50);
            digits->setFillColor(0.96, 0.18, 0.16);
            values.push_back(digits);
            auto* caption = new plat::Text(assets, "rpm x 1000", "fonts/ta_Comfortaa-Bold.ttf", 12, dial);
            caption->setPos(-30, 30);
        }
        // A timing board: 24 rows of 8 texts on striped rows, with small images.
        for (int r = 0; r < 24; ++r) {
            auto* row = new plat::Rect(900, 10, page);
            row->setPos(0, 30 + r * 11);
            row->setFillColor(plat::grey(r % 2 ? 0.15 : 0.1));
            for (int c = 0; c < 8; ++c) {
                // Pads to three digits, so the texts keep one length: row 2, column 5 gives 19 and
                // reads 1:23.019.
                auto* t = new plat::Text(assets, QStringLiteral("1:23.%1").arg(r * 7 + c, 3, 10, QChar('0')),
                                         c == 0 ? "systemFontBold" : "fonts/DejaVuSansMono.ttf", 10, page);
                t->setAnchor(1, 0.5);
                t->setPos(-330 + c * 110, 30 + r * 11);
                // The list now runs through the 4 dial readouts first and then the board, 4 + 24 *
                // 8 = 196 texts in all.
                values.push_back(t);
            }
            auto* icon = new plat::Image(assets, "icon.png", 10, 10, page);
            icon->setPos(-440, 30 + r * 11);
        }
        // Bars with gradients and outlines, LED circles.
        for (int i = 0; i < 20; ++i) {
            auto* bar = new plat::Rect(24, 100, page);
            // Anchored at the middle of its foot, so each bar stands on y = 310 and rises 100 from
            // there.
            bar->setAnchor(0.5, 1);
            bar->setPos(-460 + i * 46, 310);
            bar->setFillGradient({plat::rgba(0, 1, 0), plat::rgba(0, 0.3, 0), {0, 1}});
            bar->setStrokeWidth(1);
            bar->setStrokeColor(plat::grey(1, 0.8));
            auto* led = new plat::Circle(8, page);
            led->setPos(-460 + i * 46, -300);
            led->setFillColor(1, 0.2, 0.1);
        }
    }
    // Counts everything in the scene, including groups that draw nothing themselves.
    int countItems() const { return int(stage.scene()->items().size()); }
};

void BM_RenderStage1920x1280(benchmark::State& state)
{
    Dashboard dash;
    // The first frame fills the caches; it is kept to look at when asked for.
    plat::writeTestPng(plat::renderStage(dash.stage, QSize(1920, 1280)), QStringLiteral("bench_stage"));
    for (auto _ : state) {
        QImage img = plat::renderStage(dash.stage, QSize(1920, 1280));
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["items"] = dash.countItems();
    // A rate counter divides the frame count by the measured time, which gives frames per second.
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderStage1920x1280)->Unit(benchmark::kMillisecond);

void BM_UpdateAndRender1920x1280(benchmark::State& state)
{
    Dashboard dash;
    // Draws one frame outside the timing, so first-use work such as painting the pictures stays
    // out of the figures.
    plat::renderStage(dash.stage, QSize(1920, 1280));
    int k = 0;
    for (auto _ : state) {
        ++k;
        // Turns the needles one degree a frame and wraps to 0 after 269, staying within the dial's
        // sweep.
        for (auto* n : dash.needles)
            n->setRotation(k % 270);
        // Takes indexes 0, 3, 6 up to 195, which is 66 of the 196 texts. The number moves by 37
        // each frame, modulo 1000, so each chosen text really changes: index 3 shows 40 in frame 1
        // and 77 in frame 2.
        for (std::size_t i = 0; i < dash.values.size(); i += 3)
            dash.values[i]->setText(QString::number((k * 37 + int(i)) % 1000));
        QImage img = plat::renderStage(dash.stage, QSize(1920, 1280));
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["items"] = dash.countItems();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateAndRender1920x1280)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runBenchmarksInApp(argc, argv); }
