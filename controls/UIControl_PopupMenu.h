#pragma once
// Popup menu: a vertical menu of text items opened at a screen point (where the user tapped)
// over a screen-wide touch catcher; it closes after a choice or a release elsewhere. The
// group's origin is the top-left corner of the first item; items stack downwards.
#include "controls/ItemList.h"
#include "platform/Display.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct Shell;
namespace plat {
struct TouchEvent;
}

class UIControl_PopupMenu : public plat::Group {
    Q_OBJECT
public:
    struct Item {
        QPointer<plat::Rect> bg; // null once the item was removed
        QPointer<plat::Text> text;
        QString label;
        QVariant tag;
    };
    // Called with the menu, the chosen item's tag and the two fixed parameters, while the menu
    // is still shown; it may delete the menu or its screen.
    using SelectionCallback = std::function<void(UIControl_PopupMenu* control, const QVariant& tag,
                                                 const QVariant& callbackParam1, const QVariant& callbackParam2)>;

    // Made hidden. The parent layer is expected at the page's origin (the screen centre).
    UIControl_PopupMenu(Shell& shell, plat::Group* parentLayer, double itemHeight, double minWidth,
                        SelectionCallback newSelecionCallback, QVariant callbackParam1 = {},
                        QVariant callbackParam2 = {});
    ~UIControl_PopupMenu() override;

    // Appends an item (font default FONT_TEXT); a label wider than 1.1 item widths widens
    // every item.
    void add(const QString& inText, QVariant tag = {}, const QString& inFont = {});
    // Opens the menu near the stage point (x, y), normally the point of the touch that asked
    // for it, kept inside the page frame.
    void showPopup(double x, double y);
    void hidePopup();
    // Item `index` counted from 1 becomes the selection; the callback runs only when
    // bTriggerCallback. No such item: nothing. Nothing visible changes.
    void selectFromIndex(int index, bool bTriggerCallback);
    // Invalid when there is no such item or it has no tag.
    QVariant getTagAtIndex(int index) const;
    std::shared_ptr<const Item> getSelectedItem() const { return selected_; }
    int count() const { return items_.count(); }
    // Removes every item; the item width keeps its grown value.
    void clear();
    // Removes every item and forgets the selection; afterwards the menu reacts to nothing and
    // every call does nothing.
    void destroy();

    double itemWidth() const { return itemWidth_; }
    double itemHeight() const { return itemHeight_; }

    // Display objects, for tests.
    plat::Rect* catcher() const { return catcher_; }
    std::shared_ptr<const Item> itemAt(int index) const;

private:
    void close();
    bool onItemTouch(const std::shared_ptr<Item>& item, const plat::TouchEvent& e);
    bool onCatcherTouch(const plat::TouchEvent& e);

    Shell& shell_;
    QString fontText_;
    double itemHeight_;
    double itemWidth_;
    SelectionCallback callback_;
    QVariant param1_, param2_;
    QPointer<plat::Rect> catcher_;
    widgets::ItemList<Item> items_;
    std::shared_ptr<Item> selected_;
    bool destroyed_ = false;
    widgets::HeldTouches held_;
};
