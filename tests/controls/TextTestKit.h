#pragma once
// A shell, a stage-less scene and a layer for the bitmap text, statistics table and test
// scene tests, on manual time. bitmapFonts() switches the shell to bitmap text the way
// start-up does on "WinPhone".
#include "app/Shell.h"
#include "controls/Font.h"
#include "platform/Assets.h"
#include "platform/Display.h"
#include "platform/Render.h"
#include "platform/core/Time.h"

#include <QGraphicsScene>
#include <QTest>
#include <memory>

struct TextTestKit {
    plat::ManualTime time;
    plat::Assets assets;
    Shell shell;
    std::unique_ptr<QGraphicsScene> scene = std::make_unique<QGraphicsScene>();
    plat::Group* layer = new plat::Group;
    std::unique_ptr<Font> font;

    TextTestKit()
    {
        shell.assets = &assets;
        shell.clock = &time;
        shell.timers = &time;
        shell.FONT_TEXT = shell.FONT_NUMERIC = shell.FONT_LAPTIMES = shell.FONT_GEAR = QStringLiteral("systemFontBold");
        scene->setItemIndexMethod(QGraphicsScene::NoIndex);
        scene->addItem(layer);
    }

    void bitmapFonts()
    {
        font = std::make_unique<Font>(assets);
        shell.platform = QStringLiteral("WinPhone");
        shell.USE_BITMAP_FONTS = true;
        shell.degreeSymbol = QString(QChar(176));
        shell.textFactory = font->factory();
    }

    // Renders item at `scale` pixels a unit over the dashboard's dark background into the
    // tests' output folder, and fails when nothing was drawn.
    QImage writePng(QGraphicsItem* item, const QString& name, qreal scale = 2)
    {
        const QImage img = plat::renderItem(item, scale, QColor(16, 16, 18));
        [&] { QVERIFY(!img.isNull()); }();
        const QString path = plat::writeTestPng(img, name);
        if (!qEnvironmentVariableIsEmpty("KESTROVA_TEST_OUT"))
            [&] { QVERIFY2(!path.isEmpty(), qPrintable(name)); }();
        return img;
    }
};
