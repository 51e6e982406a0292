#pragma once
// Slider: sets a number between a minimum and a maximum in fixed steps by dragging a thumb
// along a track, horizontal or vertical (w < h; the minimum at the top), and shows the value
// as text with an optional factor and suffix. The group's origin is the track's centre; the
// caller positions the group.
#include "platform/Display.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

struct Shell;
namespace plat {
struct TouchEvent;
}

class UIControl_Slider : public plat::Group {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(double value)>;

    // color "aqua" or "purple", anything else green. A step of 0 or less, or a maximum below
    // the minimum, is a programming error.
    UIControl_Slider(Shell& shell, plat::Group* parentLayer, double w, double h, double minValue, double maxValue,
                     double step, const QString& suffix = {}, const QString& color = {});

    // Always within the minimum and the maximum.
    double getValue() const { return value_; }
    // Clamped to the range (not snapped to the steps); no change callback.
    void setValue(double newValue);
    // Each only when given; the text is refreshed.
    void setDisplayParams(std::optional<QString> inSuffix, std::optional<double> inDisplayMultiplier = {});
    // Called with the new value on every press and drag step, changed or not.
    void setOnChangeCallback(ChangeCallback callback) { onChange_ = std::move(callback); }
    // Stops touch handling and removes the thumb, the text and the track.
    void destroy();

    bool isVertical() const { return vertical_; }
    // Screen length of one step position.
    double stepLength() const { return stepLength_; }

    // Display objects, for tests; null after destroy().
    plat::Rect* track() const { return track_; }
    plat::Rect* thumb() const { return thumb_; }
    plat::Text* valueText() const { return text_; }

private:
    void show(double v);
    bool onTouch(const plat::TouchEvent& e);
    // The step value under a stage point, within the range.
    double valueAt(double sceneX, double sceneY) const;

    Shell& shell_;
    bool vertical_;
    double length_;
    double min_, max_, step_;
    double stepLength_;
    double value_;
    double displayMultiplier_ = 1;
    QString valueSuffix_;
    ChangeCallback onChange_;
    int capturedTouch_ = -1;
    QPointer<plat::Rect> track_;
    QPointer<plat::Rect> thumb_;
    QPointer<plat::Text> text_;
};
