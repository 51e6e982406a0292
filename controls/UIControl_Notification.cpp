/*
 * Shows notices one at a time, each until the user acknowledges it. show() turns away unwanted ids
 * and appends the rest to messages_, present() fills the dialog from the front of that queue, and
 * acknowledge() records the id, removes the entry and calls present() for the next one. The notice
 * on screen stays at the front of the queue until it is acknowledged.
 */
#include "controls/UIControl_Notification.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/WidgetCommon.h"
#include "platform/Input.h"

#include <algorithm>
#include <stdexcept>

namespace {

// settings_ is a reference and must be bound in the initialiser list, so the null check has to
// happen there as well.
plat::Settings& requireSettings(Shell& shell)
{
    if (!shell.CONFIGMGR)
        throw std::logic_error("the notification dialog needs the shell's settings store");
    return *shell.CONFIGMGR;
}

} // namespace

UIControl_Notification::UIControl_Notification(Shell& shell, plat::Group* parentLayer)
    : plat::Group(widgets::requireLayer(parentLayer)), shell_(shell), settings_(requireSettings(shell))
{
    plat::Input& input = widgets::requireInput(shell);
    setVisible(false);

    dimmer_ = widgets::newScreenCover(shell, this, 0.7);

    window_ = new plat::Rect(WINDOW_WIDTH, WINDOW_HEIGHT, this);
    window_->setFillColor(plat::grey(0.1));
    window_->setStrokeWidth(1);
    window_->setStrokeColor(plat::rgba(1, 1, 1, 0.2));

    alert_ = new plat::Image(*shell.assets, QStringLiteral("alert.png"), 64, 64, this);
    alert_->setPosition(-WINDOW_WIDTH / 2 + 50, -WINDOW_HEIGHT / 2 + 50);

    // This gives -(89.6 - 20) = -69.6, and the body text is placed 70 lower, at 0.4.
    const double headerY = -(WINDOW_HEIGHT * 0.35 - 20);
    header_ = newText(shell, {this, QString(), 0, headerY, 0, 0, shell.FONT_TEXT, 28, QStringLiteral("center")});
    header_->setFillColor(widgets::headerYellow());

    body_ = newText(shell, {this, QString(), 0, headerY + 70, 520, 0, shell.FONT_TEXT, 20, QStringLiteral("center")});
    body_->setFillColor(plat::grey(0.8));

    tick_ = new plat::Image(*shell.assets, QStringLiteral("tick.png"), 96, 96, this);
    tick_->setPosition(260, 80);

    // Nothing below can be touched while a notice shows; only the tick closes it.
    input.setTouchListener(dimmer_, [this](const plat::TouchEvent& e) {
        held_.ends(*shell_.input, e);
        return true;
    });
    input.setTouchListener(tick_, [this](const plat::TouchEvent& e) {
        if (held_.ends(*shell_.input, e) && widgets::isOn(tick_, e))
            acknowledge();
        return true;
    });
}

void UIControl_Notification::show(const QString& id, const QString& header, const QString& body, const QString& image,
                                  std::optional<double> imageW, std::optional<double> imageH)
{
    if (id.isEmpty() || settings_.getToggle(id))
        return;
    // The search includes the notice now showing, so offering it again does not queue it twice.
    if (std::any_of(messages_.begin(), messages_.end(), [&id](const Message& m) { return m.id == id; }))
        return;
    Message m{id, header, body, {}, 0, 0};
    if (!image.isEmpty() && imageW && imageH) {
        m.image = image;
        m.imageW = *imageW;
        m.imageH = *imageH;
    }
    messages_.push_back(std::move(m));
    present();
}

void UIControl_Notification::present()
{
    // Returns while a notice is up, so show() can call this after every addition.
    if (isVisible() || messages_.empty() || !window_)
        return;
    const Message& m = messages_.front();
    header_->setText(m.header);
    body_->setText(m.body);
    // The last notice's picture is removed only now. The QPointer then reads null, so a notice
    // without a picture leaves none behind.
    delete picture_.data();
    double windowHeight = WINDOW_HEIGHT;
    if (!m.image.isEmpty()) {
        picture_ = new plat::Image(*shell_.assets, m.image, m.imageW, m.imageH, this);
        // Needs the new body text, whose height sets the bottom edge. A body 60 high anchored at
        // its middle ends at 30.4, so a picture 100 high is centred at 88.4 and the window grows
        // by 20 to 276.
        const double bodyBottom = body_->y() + body_->height() * (1 - body_->anchorY());
        picture_->setPosition(0, bodyBottom + 8 + m.imageH / 2);
        // Below the tick, which must stay reachable.
        picture_->stackBefore(tick_);
        if (m.imageH > 80)
            windowHeight += m.imageH - 80;
    }
    window_->setHeight(windowHeight);
    setVisible(true);
    held_.stateChanged();
}

void UIControl_Notification::acknowledge()
{
    if (!isVisible() || messages_.empty())
        return;
    settings_.setToggle(messages_.front().id, true);
    messages_.pop_front();
    // Must come before present(), which does nothing while the dialog is visible.
    setVisible(false);
    held_.stateChanged();
    present();
}

void UIControl_Notification::destroy()
{
    if (!shell_.input)
        return;
    shell_.input->setTouchListener(dimmer_, {});
    shell_.input->setTouchListener(tick_, {});
}
