/*
 * Builds ten buttons that map controller or keyboard input to navigation functions, and runs the
 * popup that captures the next input for one of them. A click hooks the telemetry callback and the
 * runtime keyboard callback; whichever first delivers a usable input calls assign(), which writes
 * the type and value keys, relabels the button, empties other slots with the same label and ends
 * the capture. initButtonMaps() has to fill the label table before stored controller mappings can
 * be shown. stopButtonCapture() does all the unhooking and may be called with no capture running.
 */
#include "options/optionsButtonMap.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/UIControl_Button.h"
#include "controls/WidgetCommon.h"
#include "platform/core/Log.h"
#include "telemetry/DataEvent.h"
#include "telemetry/TelemetryRecord.h"
#include "telemetry/dataprocessor.h"

#include <QVariantMap>
#include <cmath>

namespace {

const QString kNone = QStringLiteral("[None]");
const QString kUnassigned = QStringLiteral("<Unassigned>");

// A pad field as bits; anything but a whole number that fits is no buttons at all.
quint32 padBits(double v)
{
    // The range is tested before the cast because converting a double that does not fit quint32 is
    // undefined behaviour in C++; NaN and infinity fail here too.
    if (!std::isfinite(v) || v < 0 || v > 4294967295.0)
        return 0;
    return quint32(v);
}

// Two buttons that go down in one update: the lowest one, so that the label and the hub
// (which tests one bit) agree.
quint32 lowestBit(quint32 v) { return v & (~v + 1); }

} // namespace

const std::array<optionsButtonMap::Slot, 10>& optionsButtonMap::mappingSlots()
{
    // The index ties three arrays together: entry i names buttons_[i], which is placed at
    // centres[i], so reordering the rows moves buttons on the page.
    static const std::array<Slot, 10> s{{{"btnNextPage", "NextPage"},
                                         {"btnPrevPage", "PrevPage"},
                                         {"btnVehiclePage", "VehiclePage"},
                                         {"btnRacePage", "RacePage"},
                                         {"btnLiteHudPage", "LiteHudPage"},
                                         {"btnTimingPage", "TimingPage"},
                                         {"btnGraphPage", "GraphPage"},
                                         {"btnMapPage", "MapPage"},
                                         {"btnNextLayout", "NextLayout"},
                                         {"btnPrevLayout", "PrevLayout"}}};
    return s;
}

optionsButtonMap::optionsButtonMap(Shell& shell, plat::Group* pageLayer, plat::Group* popupLayer,
                                   const std::array<QPointF, 10>& centres, const Tappable& tappable)
    : shell_(shell), popupLayer_(popupLayer)
{
    for (size_t i = 0; i < mappingSlots().size(); ++i) {
        const QString name = QString::fromLatin1(mappingSlots()[i].name);
        // The tag carries the slot's two settings keys, for example NextPagePadType and
        // NextPagePadValue; typeKey() and valueKey() read them back from the button.
        const QVariantMap tag{{QStringLiteral("padTypeName"), name + QStringLiteral("PadType")},
                              {QStringLiteral("padValueName"), name + QStringLiteral("PadValue")}};
        buttons_[i] = new UIControl_Button(shell, pageLayer, centres[i].x(), centres[i].y(), BUTTON_W, BUTTON_H,
                                           kUnassigned, [this](UIControl_Button* b) { onButtonClick(b); }, tag);
    }

    // The popup: a dim cover over the whole screen, the panel, its texts and the close icon.
    bmBG_ = widgets::newScreenCover(shell, popupLayer, 0.6);
    bmPopup_ = new plat::Rect(640, 256, popupLayer);
    bmPopup_->setFillColor(plat::grey(0.1, 0.95));
    bmPopup_->setStrokeWidth(1);
    bmPopup_->setStrokeColor(plat::grey(1, 0.4));
    plat::Text* title = newText(shell, {popupLayer, QStringLiteral("Assign Controller Button"), 0, -88, 0, 0,
                                        shell.FONT_TEXT, 28, QStringLiteral("center")});
    title->setFillColor(widgets::headerYellow());
    plat::Text* hint = newText(shell, {popupLayer,
                                       QStringLiteral("Click the button on your controller that you want to use for "
                                                      "this button mapping."),
                                       0, -8, 560, 0, shell.FONT_TEXT, 20, QStringLiteral("center")});
    hint->setFillColor(plat::grey(0.85));
    bmOk_ = new plat::Image(*shell.assets, QStringLiteral("cross.png"), 64, 64, popupLayer);
    // Measured from the popup's centre: 320 - 48 = 272, plus half the icon's 64 gives 304, which
    // leaves 16 units to the panel's right edge. The bottom margin works out the same.
    bmOk_->setPosition(320 - 48, 128 - 48);
    popupLayer->setVisible(false);

    tappable(bmBG_, [this](const plat::TouchEvent&) { stopButtonCapture(); });
    // The empty action makes a tap on the panel do nothing, whereas a tap on the cover around it
    // cancels the capture and keeps the old mapping.
    tappable(bmPopup_, [](const plat::TouchEvent&) {});
    tappable(bmOk_, [this](const plat::TouchEvent&) {
        // The slot is cleared before the capture stops, because stopButtonCapture() sets
        // captureControl_ to null.
        if (captureControl_)
            clearSlot(captureControl_);
        stopButtonCapture();
    });
}

optionsButtonMap::~optionsButtonMap() { stopButtonCapture(); }

UIControl_Button* optionsButtonMap::button(const QString& control) const
{
    for (size_t i = 0; i < mappingSlots().size(); ++i)
        if (control == QLatin1String(mappingSlots()[i].control))
            return buttons_[i];
    return nullptr;
}

void optionsButtonMap::initButtonMaps()
{
    // Emptied first so that a second call does not double the rows.
    buttonTypes_.clear();
    buttonTypes_.push_back({kNone, QString(), 0});
    // Bit 0 becomes "Button 1" with value 1, bit 15 "Button 16" with value 32768. The three pad
    // types reuse the same values, so a row is identified by type and value together.
    for (int bit = 0; bit < 16; ++bit)
        buttonTypes_.push_back({QStringLiteral("Button %1").arg(bit + 1), QStringLiteral("Joypad"), double(1u << bit)});
    const char* directions[] = {"D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right"};
    for (int bit = 0; bit < 4; ++bit)
        buttonTypes_.push_back({QString::fromLatin1(directions[bit]), QStringLiteral("DPad"), double(1u << bit)});
    // The numbering carries on from the 16 joypad buttons: bit 4 is "Button 17" with value 16, bit
    // 7 "Button 20" with value 128. The labels must stay unique, since the duplicate check
    // compares them.
    for (int bit = 4; bit < 8; ++bit)
        buttonTypes_.push_back({QStringLiteral("Button %1").arg(bit + 13), QStringLiteral("DPad"), double(1u << bit)});
    for (int bit = 0; bit < 4; ++bit)
        buttonTypes_.push_back({QStringLiteral("Button %1").arg(bit + 21), QStringLiteral("Joypad2"), double(1u << bit)});
}

QString optionsButtonMap::typeKey(const UIControl_Button* b)
{
    return b->tag().toMap().value(QStringLiteral("padTypeName")).toString();
}

QString optionsButtonMap::valueKey(const UIControl_Button* b)
{
    return b->tag().toMap().value(QStringLiteral("padValueName")).toString();
}

void optionsButtonMap::setNavSelectionForPage(UIControl_Button* button)
{
    if (!button || typeKey(button).isEmpty() || valueKey(button).isEmpty())
        return;
    const ConfigManager& config = *shell_.CONFIGMGR;
    const QJsonValue type = config.getValue(typeKey(button), QString());
    const QJsonValue value = config.getValue(valueKey(button), QJsonValue(QJsonValue::Undefined));
    // Keys are handled before the table is searched, as it has no keyboard rows.
    if (type.toString() == QLatin1String("Keyboard")) {
        // A key name; a hand-edited number shows as written.
        button->setText(value.isDouble() ? QString::number(value.toDouble(), 'g', 14) : value.toString());
        return;
    }
    const QString t = type.isString() ? type.toString() : QStringLiteral("\x01"); // a non-text type matches no row
    // An absent value counts as 0, so a slot never stored matches the "[None]" row through an
    // empty type and 0. Text or another wrong type becomes NaN, which equals no row's value; the
    // button then keeps the text it had.
    const double v = value.isUndefined() ? 0 : value.isDouble() ? value.toDouble() : std::nan("");
    for (const ButtonType& row : buttonTypes_)
        if (row.padType == t && row.padValue == v) {
            button->setText(row.name);
            return;
        }
}

void optionsButtonMap::setInitialNavSelection()
{
    for (UIControl_Button* b : buttons_)
        setNavSelectionForPage(b);
}

void optionsButtonMap::onButtonClick(UIControl_Button* target)
{
    popupLayer_->setVisible(true);
    // The hooks and masks are set up once per capture. A call during a running capture only
    // changes the target.
    if (!dataCallbackHooked_) {
        captureMaskJoyPad_ = captureMaskDPad_ = captureMaskJoyPad2_ = 0;
        initCaptureMask_ = true;
        if (shell_.DATA) {
            shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
            shell_.DATA->disableButtonHandler(true);
        }
        shell_.SetRuntimeKeyboardCallback([this](const plat::KeyEvent& e) { return onKeyEvent(e); });
        dataCallbackHooked_ = true;
    }
    captureControl_ = target;
}

void optionsButtonMap::onDataCallback(const DataEvent& event)
{
    const TelemetryRecord* t = event.record();
    if (event.type != QLatin1String("DataUpdate") || !t)
        return;
    const quint32 joyPad = padBits(t->JoyPad), dPad = padBits(t->DPad), joyPad2 = padBits(t->JoyPad2);
    // The first update only records which buttons are already down, so a button held while the
    // popup opens is not taken as the choice. The masks then stay fixed until the next capture.
    if (initCaptureMask_) {
        initCaptureMask_ = false;
        captureMaskJoyPad_ = joyPad;
        captureMaskDPad_ = dPad;
        captureMaskJoyPad2_ = joyPad2;
    }
    QString type;
    quint32 value = 0;
    if (value == 0 && joyPad > 0) {
        type = QStringLiteral("Joypad");
        // With joyPad 6 and mask 2, 6 & ~2 leaves 4, which is "Button 3". If all pressed bits are
        // masked the value stays 0 and the next pad field is tried.
        value = lowestBit(joyPad & ~captureMaskJoyPad_);
    }
    if (value == 0 && dPad > 0) {
        type = QStringLiteral("DPad");
        value = lowestBit(dPad & ~captureMaskDPad_);
    }
    if (value == 0 && joyPad2 > 0) {
        type = QStringLiteral("Joypad2");
        value = lowestBit(joyPad2 & ~captureMaskJoyPad2_);
    }
    // The type may be set while the value is still 0, when a field held only masked bits, so both
    // are tested.
    if (captureControl_ && !type.isEmpty() && value > 0)
        assign(captureControl_, type, double(value));
}

bool optionsButtonMap::onKeyEvent(const plat::KeyEvent& event)
{
    if (event.phase == QLatin1String("down") && captureControl_ && !event.keyName.isEmpty())
        assign(captureControl_, QStringLiteral("Keyboard"), event.keyName);
    return true;
}

void optionsButtonMap::assign(UIControl_Button* target, const QString& type, const QJsonValue& value)
{
    if (typeKey(target).isEmpty() || valueKey(target).isEmpty())
        return;
    // The target may go while the store writes (it never does today); hold it by guard.
    const QPointer<UIControl_Button> guard(target);
    shell_.CONFIGMGR->setValue(typeKey(target), type);
    shell_.CONFIGMGR->setValue(valueKey(target), value);
    // Reads both keys back from the store, so it follows the two writes. It also has to precede
    // the loop below, which compares the buttons' texts.
    setNavSelectionForPage(target);
    plat::log(valueKey(target) + QStringLiteral(" mapping set to ") + type + QStringLiteral(" value ") +
              (value.isString() ? value.toString() : QString::number(value.toDouble(), 'g', 14)));
    for (UIControl_Button* other : buttons_)
        if (guard)
            checkNavListForDuplicate(target, other);
    stopButtonCapture();
}

void optionsButtonMap::clearSlot(UIControl_Button* target)
{
    if (typeKey(target).isEmpty() || valueKey(target).isEmpty())
        return;
    // An empty type with value 0 is the pair of the "[None]" row, so the refresh below shows that
    // label.
    shell_.CONFIGMGR->setValue(typeKey(target), QString());
    shell_.CONFIGMGR->setValue(valueKey(target), 0);
    setNavSelectionForPage(target);
    plat::log(valueKey(target) + QStringLiteral(" mapping cleared."));
}

void optionsButtonMap::checkNavListForDuplicate(UIControl_Button* control1, UIControl_Button* control2)
{
    if (!control1 || !control2 || control1 == control2)
        return;
    // Inputs are compared by label, not by stored value. Several slots may be "[None]" at once, so
    // that label is no duplicate; otherwise control1 keeps the input and control2 loses it.
    if (control1->text() != control2->text() || control1->text() == kNone)
        return;
    plat::log(QStringLiteral("duplicate controller mapping found, resetting control2"));
    shell_.CONFIGMGR->setValue(typeKey(control2), QString());
    shell_.CONFIGMGR->setValue(valueKey(control2), 0);
    control2->setText(kNone);
}

void optionsButtonMap::stopButtonCapture()
{
    // The flag keeps the release to one per capture; the destructor, destroy() and the popup's
    // taps can all call this without a capture running.
    if (dataCallbackHooked_) {
        if (shell_.DATA) {
            shell_.DATA->removeCallback(this);
            shell_.DATA->disableButtonHandler(false);
        }
        shell_.SetRuntimeKeyboardCallback({});
        dataCallbackHooked_ = false;
    }
    captureControl_ = nullptr;
    if (popupLayer_)
        popupLayer_->setVisible(false);
}

void optionsButtonMap::destroy()
{
    stopButtonCapture();
    for (auto& b : buttons_) {
        // The guarded pointer is read again for the delete, so a button already gone after its
        // destroy() gives null, and deleting null does nothing.
        if (b) {
            b->destroy();
            delete b.data();
        }
        b = nullptr;
    }
}
