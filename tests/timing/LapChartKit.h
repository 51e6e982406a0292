#pragma once
// The lap chart as the timing page builds it (below a 62-unit top bar, the full 960 x 640
// stage), in a scene of its own with input, fakes and a scripted session driver.
#include "LapChartDriver.h"
#include "app/Shell.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Render.h"
#include "platform/core/Fakes.h"
#include "timing/UIControl_LapTimeChart.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QTest>
#include <memory>

struct LapChartKit : LapChartDriver {
    plat::Assets assets;
    Shell shell;
    plat::FakeAlerts alerts;
    plat::FakeClipboard clipboard;
    plat::FakeFileOpener opener;
    std::unique_ptr<QGraphicsScene> scene = std::make_unique<QGraphicsScene>();
    plat::Input input{scene.get(), &time};
    plat::Group* layer = new plat::Group;
    UIControl_LapTimeChart* chart = nullptr;

    explicit LapChartKit(double baseWidth = 960, double baseHeight = 576)
    {
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.CONFIGMGR = config.get();
        shell.paths = &paths;
        shell.alerts = &alerts;
        shell.clipboard = &clipboard;
        shell.files = &opener;
        shell.input = &input;
        shell.platform = QStringLiteral("Android");
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = QStringLiteral("systemFontBold");
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        scene->addItem(layer);
        chart = new UIControl_LapTimeChart(shell, layer, -shell.HALF_WIDTH, -shell.HALF_HEIGHT + 62, baseWidth,
                                           baseHeight);
        sink = [this](const TelemetryRecord& r) { chart->update(r); };
    }

    // The whole 960 x 640 screen around the layer's origin at `scale` pixels a unit.
    QImage render(qreal scale = 1) const
    {
        QImage img(QSize(960, 640) * scale, QImage::Format_ARGB32);
        img.fill(QColor(16, 16, 18));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        scene->render(&p, QRectF(img.rect()), QRectF(-480, -320, 960, 640));
        return img;
    }
    static QPoint px(double x, double y, qreal scale = 1) { return {int((x + 480) * scale), int((y + 320) * scale)}; }

    // Centre of line n of the lap list (before scrolling), and of the best lines.
    static double lineY(int n) { return -320 + 62 + 42 + 28 * (n - 1); }
    static double bestY(int n) { return 320 + 42 + 28 * (n - 1); }
};

// Whether any pixel in the box (content units) matches.
template <class Pred>
bool anyPixel(const QImage& img, QRectF box, qreal scale, Pred pred)
{
    const QPoint a = LapChartKit::px(box.left(), box.top(), scale), b = LapChartKit::px(box.right(), box.bottom(), scale);
    for (int y = a.y(); y <= b.y(); ++y)
        for (int x = a.x(); x <= b.x(); ++x)
            if (img.rect().contains(x, y) && pred(img.pixelColor(x, y)))
                return true;
    return false;
}
