#pragma once
// Text entry dialog: a modal prompt over a dimmed screen asking for one line of text, with a
// header, a sub-header, a default value, a tick to accept and a cross to cancel. The entry
// field is a native text field (none on "WinPhone", where the prompt is not offered).
#include "controls/WidgetCommon.h"
#include "platform/Display.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct Shell;
namespace plat {
class TextField;
struct TouchEvent;
} // namespace plat

class UIControl_GetString : public plat::Group {
    Q_OBJECT
public:
    static constexpr double WINDOW_WIDTH = 640;
    static constexpr double WINDOW_HEIGHT = 256;
    static constexpr double WINDOW_Y = -200;

    // Called once when the prompt closes: true with the field's text when accepted, false
    // with "" when cancelled. It may delete the dialog.
    using ResultCallback = std::function<void(bool bOk, const QString& text)>;

    // Made hidden, centred on the parent's origin (the screen centre).
    UIControl_GetString(Shell& shell, plat::Group* parentLayer);
    ~UIControl_GetString() override;

    // Opens the prompt with the default value in the field and the keyboard focus on it.
    void getString(ResultCallback callback, const QString& headerText,
                   const std::optional<QString>& subHeaderText = {}, const std::optional<QString>& defaultValue = {});
    // The field, the tick, the cross and the dimmer stop reacting.
    void destroy();

    bool isOpen() const { return bool(callback_); }

    // Display objects, for tests; the field is null on "WinPhone" and after destroy().
    plat::Rect* dimmer() const { return dimmer_; }
    plat::Rect* window() const { return window_; }
    plat::Text* header() const { return header_; }
    plat::Text* subHeader() const { return subHeader_; }
    plat::Image* tick() const { return tick_; }
    plat::Image* cross() const { return cross_; }
    plat::TextField* field() const { return field_.get(); }

private:
    void close(bool bOk);
    void onFieldInput(const QString& phase);

    Shell& shell_;
    ResultCallback callback_;
    QPointer<plat::Rect> dimmer_;
    QPointer<plat::Rect> window_;
    QPointer<plat::Text> header_;
    QPointer<plat::Text> subHeader_;
    QPointer<plat::Image> tick_;
    QPointer<plat::Image> cross_;
    std::unique_ptr<plat::TextField> field_;
    bool inFieldInput_ = false;
    bool destroyed_ = false;
    widgets::HeldTouches held_;
};
