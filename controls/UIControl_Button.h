#pragma once
// Push button: a flat rectangle with a centred label, an optional icon, a caller-owned tag
// and a click callback. A click is a release inside the button; a press takes the touch's
// focus, so the fill follows the finger out of the button and back.
#include "platform/Display.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

struct Shell;
namespace plat {
struct TouchEvent;
}

class UIControl_Button : public plat::Group {
    Q_OBJECT
public:
    // Called with the button itself; it may delete the button or its whole screen.
    using ClickCallback = std::function<void(UIControl_Button* control)>;

    // (x, y) is the button's centre in the parent layer, which is expected to sit at the page's
    // origin (the screen centre). The icon is made only when inIcon, iconW and iconH are all
    // given; iconAlign "right" puts it at the right end, anything else at the left end.
    UIControl_Button(Shell& shell, plat::Group* parentLayer, double x, double y, double w, double h,
                     const QString& inText, ClickCallback onClickCallback, QVariant inTag = {},
                     const QString& inIcon = {}, std::optional<double> iconW = {},
                     std::optional<double> iconH = {}, const QString& iconAlign = {});
    ~UIControl_Button() override;

    // The label's text; nothing after destroy().
    std::optional<QString> text() const;
    // An absent value is ignored, as is every write after destroy().
    void setText(const std::optional<QString>& text);
    QVariant tag() const { return tag_; }
    void setTag(const QVariant& tag) { tag_ = tag; }

    // Removes the background, the label and the icon; the button then shows nothing and
    // reacts to nothing. The group stays in its parent.
    void destroy();

    // Display objects, for the screens' layouts and for tests; null after destroy().
    plat::Rect* background() const { return bg_; }
    plat::Text* label() const { return label_; }
    plat::Image* icon() const { return icon_; }

private:
    bool onTouch(const plat::TouchEvent& e);
    // Whether a stage point lies on the button, edges included.
    bool contains(double sceneX, double sceneY) const;

    Shell& shell_;
    double x_, y_, w_, h_;
    ClickCallback onClick_;
    QVariant tag_;
    QPointer<plat::Rect> bg_;
    QPointer<plat::Text> label_;
    QPointer<plat::Image> icon_;
};
