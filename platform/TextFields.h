#pragma once
// Native single-line text fields: a QLineEdit over the stage's viewport, placed at a rect
// in content coordinates and kept there (and its font scaled) when the window resizes.
// A field draws above every display object, as a native field does. While it has the
// keyboard focus, keys go to it and not to the app's key handler.
#include "platform/core/Services.h"

#include <QPointer>

class QGraphicsView;

namespace plat {

class WidgetTextFields final : public TextFields {
public:
    explicit WidgetTextFields(QGraphicsView* view) : view_(view) {}
    std::unique_ptr<TextField> create(const QRectF& rect, const QString& fontFamily, double fontSize,
                                      Qt::Alignment alignment = Qt::AlignLeft) override;

private:
    QPointer<QGraphicsView> view_;
};

} // namespace plat
