#pragma once
// The mapping page's ten buttons, one for each navigation function, and the capture that
// assigns one of them: a popup that waits for the next newly pressed controller button in
// the Direct Mode telemetry, or the next key press. The input is written at once as the
// slot's type and value, the button shows it, and any other slot showing the same input is
// emptied. While a capture runs the hub sends no controller codes and every key goes to the
// capture; however the capture ends, both are handed back.
#include "platform/Display.h"
#include "platform/Input.h"

#include <QPointer>
#include <QString>
#include <QJsonValue>
#include <QVariant>
#include <array>
#include <functional>
#include <vector>

struct DataEvent;
struct Shell;
class UIControl_Button;

class optionsButtonMap {
public:
    // One row of the button names: the label shown for a stored type and value.
    struct ButtonType {
        QString name;
        QString padType;
        double padValue;
    };
    struct Slot {
        const char* control; // "btnNextPage"
        const char* name;    // "NextPage": the keys are name + "PadType" / "PadValue"
    };
    // The ten slots in their on-screen order (left, right, row by row).
    static const std::array<Slot, 10>& mappingSlots();
    static constexpr double BUTTON_W = 150, BUTTON_H = 32;

    // Registers an element with the overlay's touch handler.
    using Tappable = std::function<void(plat::DisplayObject*, std::function<void(const plat::TouchEvent&)>)>;

    // The buttons go into pageLayer at the given centres (slot order), the popup into
    // popupLayer (hidden).
    optionsButtonMap(Shell& shell, plat::Group* pageLayer, plat::Group* popupLayer,
                     const std::array<QPointF, 10>& centres, const Tappable& tappable);
    ~optionsButtonMap();
    optionsButtonMap(const optionsButtonMap&) = delete;
    optionsButtonMap& operator=(const optionsButtonMap&) = delete;

    // The 29 rows: "[None]", then the buttons of JoyPad, DPad and JoyPad2 bit by bit.
    void initButtonMaps();
    const std::vector<ButtonType>& buttonTypes() const { return buttonTypes_; }
    void setNavSelectionForPage(UIControl_Button* button);
    void setInitialNavSelection();

    void onButtonClick(UIControl_Button* target);
    void onDataCallback(const DataEvent& event);
    bool onKeyEvent(const plat::KeyEvent& event);
    void checkNavListForDuplicate(UIControl_Button* control1, UIControl_Button* control2);
    void stopButtonCapture();
    // Ends a capture, then destroys the ten buttons.
    void destroy();

    bool isCapturing() const { return dataCallbackHooked_; }
    UIControl_Button* captureControl() const { return captureControl_; }
    UIControl_Button* button(int slot) const { return buttons_.at(size_t(slot)); }
    UIControl_Button* button(const QString& control) const;
    plat::Rect* dimRect() const { return bmBG_; }
    plat::Rect* popupPanel() const { return bmPopup_; }
    plat::Image* closeIcon() const { return bmOk_; }

private:
    // Writes the slot of target, shows it, logs and runs the duplicate check.
    void assign(UIControl_Button* target, const QString& type, const QJsonValue& value);
    void clearSlot(UIControl_Button* target);
    static QString typeKey(const UIControl_Button* b);
    static QString valueKey(const UIControl_Button* b);

    Shell& shell_;
    QPointer<plat::Group> popupLayer_;
    std::vector<ButtonType> buttonTypes_;
    std::array<QPointer<UIControl_Button>, 10> buttons_{};
    QPointer<plat::Rect> bmBG_;
    QPointer<plat::Rect> bmPopup_;
    QPointer<plat::Image> bmOk_;

    bool dataCallbackHooked_ = false;
    QPointer<UIControl_Button> captureControl_;
    bool initCaptureMask_ = false;
    quint32 captureMaskJoyPad_ = 0, captureMaskDPad_ = 0, captureMaskJoyPad2_ = 0;
};
