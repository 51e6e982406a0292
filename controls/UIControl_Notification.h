#pragma once
// One-time notices: a modal dialog over a dimmed screen with a header, a text, an optional
// picture and a tick to acknowledge. Once acknowledged, a notice's id is stored as a settings
// toggle set to true and the notice is never shown again, in this run or a later one.
// Notices offered while one is showing wait in a queue and come up one after the other.
#include "controls/WidgetCommon.h"
#include "platform/Display.h"

#include <QPointer>
#include <QString>
#include <deque>
#include <optional>

struct Shell;
namespace plat {
class Settings;
struct TouchEvent;
} // namespace plat

class UIControl_Notification : public plat::Group {
    Q_OBJECT
public:
    static constexpr double WINDOW_WIDTH = 640;
    static constexpr double WINDOW_HEIGHT = 256;

    struct Message {
        QString id;
        QString header;
        QString body;
        QString image; // "" for none
        double imageW = 0, imageH = 0;
    };

    // Made hidden, centred on the parent's origin (the screen centre). Acknowledgements go to
    // the shell's settings store.
    UIControl_Notification(Shell& shell, plat::Group* parentLayer);

    // Offers a notice; nothing happens without an id, for an id already acknowledged or for
    // one already waiting. The picture is used only when image, imageW and imageH are given.
    void show(const QString& id, const QString& header, const QString& body, const QString& image = {},
              std::optional<double> imageW = {}, std::optional<double> imageH = {});
    // The tick and the dimmer stop reacting to touches.
    void destroy();

    // isVisible() is true exactly while a notice is showing.
    const std::deque<Message>& messages() const { return messages_; }

    // Display objects, for tests.
    plat::Rect* dimmer() const { return dimmer_; }
    plat::Rect* window() const { return window_; }
    plat::Image* alertIcon() const { return alert_; }
    plat::Text* header() const { return header_; }
    plat::Text* body() const { return body_; }
    plat::Image* picture() const { return picture_; }
    plat::Image* tick() const { return tick_; }

private:
    void present();
    void acknowledge();

    Shell& shell_;
    plat::Settings& settings_;
    std::deque<Message> messages_;
    QPointer<plat::Rect> dimmer_;
    QPointer<plat::Rect> window_;
    QPointer<plat::Image> alert_;
    QPointer<plat::Text> header_;
    QPointer<plat::Text> body_;
    QPointer<plat::Image> picture_;
    QPointer<plat::Image> tick_;
    widgets::HeldTouches held_;
};
