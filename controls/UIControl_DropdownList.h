#pragma once
// Drop-down list: a closed box showing the current choice with a down arrow; a release on
// the box opens the list of items below it over a screen-wide touch catcher, a release on an
// item chooses it, a release elsewhere closes the list. Each item may carry its own font and
// colour, and the box shows the chosen item in them. A label too wide for the box (it would
// run under the arrow) or for its item is squeezed to fit.
#include "controls/ItemList.h"
#include "platform/Display.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct Shell;
namespace plat {
struct TouchEvent;
}

class UIControl_DropdownList : public plat::Group {
    Q_OBJECT
public:
    static constexpr double ITEM_HEIGHT = 30;
    static constexpr double LABEL_SIZE = 16;

    struct Item {
        QPointer<plat::Rect> bg;     // null once the item was removed
        QPointer<plat::Text> text;
        QString label;
        QString itemFont;
        QColor itemColor;
        QVariant tag;
        QColor restFill; // the normal fill, or a light one under a dark label
    };
    // Called with the list, the chosen item's tag and the two fixed parameters; it may delete
    // the list or its screen.
    using SelectionCallback = std::function<void(UIControl_DropdownList* control, const QVariant& tag,
                                                 const QVariant& callbackParam1, const QVariant& callbackParam2)>;

    // (x, y) is the box's centre in the parent layer (expected at the page's origin), w its
    // width; h is not used (items are ITEM_HEIGHT high).
    UIControl_DropdownList(Shell& shell, plat::Group* parentLayer, double x, double y, double w, double h,
                           SelectionCallback newSelecionCallback, QVariant callbackParam1 = {},
                           QVariant callbackParam2 = {});
    ~UIControl_DropdownList() override;

    // Appends an item; the first one also makes the box. Font default FONT_TEXT, colour
    // default light grey.
    void add(const QString& inText, QVariant tag = {}, const QString& inFont = {},
             std::optional<QColor> inFontColor = {});
    // Item `index` counted from 1 becomes the selection and is shown in the box; the callback
    // runs only when bTriggerCallback. No such item: nothing.
    void selectFromIndex(int index, bool bTriggerCallback);
    // Invalid when there is no such item or it has no tag.
    QVariant getTagAtIndex(int index) const;
    std::shared_ptr<const Item> getSelectedItem() const { return selected_; }
    int count() const { return items_.count(); }
    // Removes every item; the box keeps its text.
    void clear();
    // Removes the items, the box, its text and the arrow, forgets the selection and silences
    // the catcher; afterwards every call does nothing.
    void destroy();

    bool isOpen() const { return open_; }

    // Display objects, for tests.
    plat::Rect* catcher() const { return catcher_; }
    plat::Group* listLayer() const { return list_; }
    plat::Rect* box() const { return box_; }
    plat::Text* boxText() const { return boxText_; }
    plat::Image* arrow() const { return arrow_; }
    std::shared_ptr<const Item> itemAt(int index) const;

private:
    void makeBox(const QColor& textColour);
    // The widest the box's label and an item's label may be.
    double boxLabelRoom() const;
    double itemLabelRoom() const;
    void showInBox(const Item& item);
    void openList();
    void closeList();
    static QColor boxFill(const QColor& textColour);
    bool onBoxTouch(const plat::TouchEvent& e);
    bool onItemTouch(const std::shared_ptr<Item>& item, const plat::TouchEvent& e);
    bool onCatcherTouch(const plat::TouchEvent& e);

    Shell& shell_;
    QString fontText_;
    double x_, y_, w_;
    SelectionCallback callback_;
    QVariant param1_, param2_;
    QPointer<plat::Rect> catcher_;
    QPointer<plat::Group> list_;
    QPointer<plat::Rect> box_;
    QPointer<plat::Text> boxText_;
    QPointer<plat::Image> arrow_;
    widgets::ItemList<Item> items_;
    std::shared_ptr<Item> selected_;
    bool open_ = false;
    bool destroyed_ = false;
    widgets::HeldTouches held_;
};
