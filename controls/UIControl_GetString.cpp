/*
 * Asks the user for one line of text in a modal dialog and hands the result to a callback.
 * getString() stores the callback, fills in the texts and shows the dialog; the tick, the cross
 * and a submit from the native field then all meet in close(). A non-empty callback_ marks the
 * prompt as open, and close() empties it before making the call. That callback may delete the
 * dialog, which governs the order of steps in onFieldInput(), close() and the destructor.
 */
#include "controls/UIControl_GetString.h"

#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/WidgetCommon.h"
#include "platform/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

#include <QCoreApplication>
#include <QTimer>
#include <stdexcept>

namespace {

bool isWinPhone(const Shell& shell) { return shell.platform == QLatin1String("WinPhone"); }

} // namespace

UIControl_GetString::UIControl_GetString(Shell& shell, plat::Group* parentLayer)
    : plat::Group(widgets::requireLayer(parentLayer)), shell_(shell)
{
    plat::Input& input = widgets::requireInput(shell);
    setVisible(false);

    dimmer_ = widgets::newScreenCover(shell, this, 0.7);

    window_ = new plat::Rect(WINDOW_WIDTH, WINDOW_HEIGHT, this);
    window_->setPosition(0, WINDOW_Y);
    window_->setFillColor(plat::rgba(0, 0, 0, 0.8));
    window_->setStrokeWidth(1);
    window_->setStrokeColor(plat::rgba(1, 1, 1, 0.2));

    // With the constants this is -200 - 89.6 = -289.6, which puts the sub-header at -249.6; the
    // window runs from -328 to -72.
    const double headerY = WINDOW_Y - WINDOW_HEIGHT * 0.35;
    header_ = newText(shell, {this, QString(), 0, headerY, 0, 0, shell.FONT_TEXT, 24, QStringLiteral("center")});
    header_->setFillColor(widgets::headerYellow());
    subHeader_ =
        newText(shell, {this, QString(), 0, headerY + 40, 520, 0, shell.FONT_TEXT, 16, QStringLiteral("center")});
    subHeader_->setFillColor(plat::grey(0.8));

    if (!isWinPhone(shell)) {
        if (!shell.textFields)
            throw std::logic_error("the text entry dialog needs the shell's text fields");
        // Native fields live in stage coordinates: the window's centre on the screen centre.
        const QPointF centre(shell.HALF_WIDTH + shell.STAGE_LEFT, shell.HALF_HEIGHT + shell.STAGE_TOP + WINDOW_Y);
        field_ = shell.textFields->create(QRectF(centre.x() - 256, centre.y() - 24, 512, 48),
                                          QStringLiteral("Helvetica"), 32, Qt::AlignLeft);
        // The result is tested because field_ may be null, here as on WinPhone; the other methods
        // test it too before using it.
        if (field_) {
            field_->setVisible(false);
            field_->onInput = [this](const QString& phase) { onFieldInput(phase); };
        }
    }

    tick_ = new plat::Image(*shell.assets, QStringLiteral("tick.png"), 96, 96, this);
    tick_->setPosition(160, WINDOW_Y + 80);
    cross_ = new plat::Image(*shell.assets, QStringLiteral("cross.png"), 48, 48, this);
    cross_->setPosition(240, WINDOW_Y + 80);

    // The dimmer passes its touches on to held_ but ignores the answer, so a tap beside the window
    // does not close the prompt.
    input.setTouchListener(dimmer_, [this](const plat::TouchEvent& e) {
        held_.ends(*shell_.input, e);
        return true;
    });
    input.setTouchListener(tick_, [this](const plat::TouchEvent& e) {
        if (held_.ends(*shell_.input, e) && widgets::isOn(tick_, e))
            close(true);
        return true;
    });
    input.setTouchListener(cross_, [this](const plat::TouchEvent& e) {
        if (held_.ends(*shell_.input, e) && widgets::isOn(cross_, e))
            close(false);
        return true;
    });
}

UIControl_GetString::~UIControl_GetString()
{
    if (field_ && inFieldInput_) {
        // Deleted from inside the field's own submit: the native field is still running its
        // key handling, so it goes once that has returned.
        plat::TextField* field = field_.release();
        field->onInput = {};
        field->setVisible(false);
        // The timer's context is the application object: a timer tied to this dialog would be
        // dropped with it and the field would stay undeleted. The release() above is needed too,
        // or the unique_ptr would delete the field right after this destructor's body.
        QTimer::singleShot(0, QCoreApplication::instance(), [field] { delete field; });
    }
}

void UIControl_GetString::getString(ResultCallback callback, const QString& headerText,
                                    const std::optional<QString>& subHeaderText,
                                    const std::optional<QString>& defaultValue)
{
    if (isWinPhone(shell_)) {
        plat::log(QStringLiteral("NOT SUPPORTED ON WINPHONE"));
        return;
    }
    if (!callback) {
        plat::log(QStringLiteral("You must supply a callback for the getstring result"));
        return;
    }
    if (destroyed_)
        return;
    plat::log(QStringLiteral("prompting for string entry"));
    callback_ = std::move(callback);
    setVisible(true);
    held_.stateChanged();
    header_->setText(headerText);
    // The dialog is reused, so an absent sub-header must write an empty string or the last
    // prompt's text would still show.
    subHeader_->setText(subHeaderText.value_or(QString()));
    if (field_) {
        field_->setText(defaultValue.value_or(QString()));
        field_->setVisible(true);
        field_->setKeyboardFocus(true);
    }
}

void UIControl_GetString::onFieldInput(const QString& phase)
{
    if (destroyed_ || phase != QLatin1String("submitted"))
        return;
    inFieldInput_ = true;
    // A QPointer turns null when its object is deleted. If the callback run by close() deletes the
    // dialog, the flag is therefore not written into freed memory, and the destructor has already
    // seen it as true.
    const QPointer<UIControl_GetString> self(this);
    close(true);
    if (self)
        inFieldInput_ = false;
}

void UIControl_GetString::close(bool bOk)
{
    if (!callback_)
        return; // closed already: a second accept or cancel does nothing
    // Stays empty on a cancel, and on an accept when there is no field.
    QString text;
    if (field_) {
        field_->setKeyboardFocus(false);
        if (bOk)
            text = field_->text();
    }
    plat::log(QStringLiteral("acceptStringEntry, bOk = ") + (bOk ? QStringLiteral("true") : QStringLiteral("false")) +
              QStringLiteral(", kbTextBox.text = ") + text);
    if (field_)
        field_->setVisible(false);
    setVisible(false);
    held_.stateChanged();
    const ResultCallback done = std::move(callback_);
    // A moved-from std::function has no guaranteed state, so it is emptied explicitly. This must
    // come before the call: isOpen() is then false inside the callback, and a new prompt opened
    // from there keeps its own callback. The local copy also stays alive if the dialog is deleted.
    callback_ = {};
    done(bOk, text); // may delete this dialog
}

void UIControl_GetString::destroy()
{
    if (shell_.input) {
        shell_.input->setTouchListener(dimmer_, {});
        shell_.input->setTouchListener(tick_, {});
        shell_.input->setTouchListener(cross_, {});
    }
    // The field's handler stays (it may be running now) but ignores everything from here on.
    destroyed_ = true;
    // The field is only hidden here; the unique_ptr keeps it until the dialog itself goes.
    if (field_) {
        field_->setKeyboardFocus(false);
        field_->setVisible(false);
    }
}
