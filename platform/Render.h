#pragma once
// Rendering the stage or any display object to an image, to look at or to test pixels.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

class QGraphicsItem;

namespace plat {

class Stage;

// What the window shows (the whole visible frame, margins included) at the window's size,
// or at `pixels` with that size's own letterbox frame.
QImage renderStage(const Stage& stage, QSize pixels = {});
// An object with its children, cropped to their bounds on the stage, at `scale` pixels a
// unit, over `background`.
QImage renderItem(QGraphicsItem* item, qreal scale = 1, QColor background = Qt::transparent);
// Writes image as "<name>.png" into $KESTROVA_TEST_OUT (the tests' output folder) and
// returns the path; returns an empty path when the variable is unset or the write fails.
QString writeTestPng(const QImage& image, const QString& name);

} // namespace plat
