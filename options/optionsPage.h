#pragma once
// The options overlay: the app's one settings screen, shown modally over the start menu or
// a dashboard page. A dimmed screen, an 800 x 480 panel with a title, six settings pages
// shown one at a time and stepped with two arrows, and a tick that stores the sliders and
// closes the overlay 100 ms later; on Windows an "Exit App" button below the panel.
//
// Toggles, choices and list entries are written the moment they are tapped, the nine
// sliders only at the tick. Every opening builds everything anew from the settings store
// and closing destroys it. After it has hidden, the hub re-reads its settings (and so the
// key map and button mappings), then the scene below gets overlayEnded; a font choice
// reloads every scene once the overlay is gone.
#include "app/Shell.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/core/Time.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class UIControl_Button;
class UIControl_DropdownList;
class UIControl_Slider;
class optionsButtonMap;

class optionsPage : public plat::PageScene {
public:
    static constexpr const char* SCENE_NAME = "optionsPage";
    static constexpr int CLOSE_DELAY_MS = 100;
    static constexpr int PAGE_COUNT = 6;
    static constexpr double ARROW_ON = 0.7;
    static constexpr double ARROW_OFF = 0.3;

    // A slider's settings key, how the store holds its value (slider value / scale) and the
    // value taken when the key is absent.
    struct SliderSetting {
        const char* control;
        const char* key;
        double scale;
        double absent;
    };
    // The nine sliders in the order the tick writes them.
    static const std::array<SliderSetting, 9>& sliderSettings();

    // Needs shell.assets, input, timers and CONFIGMGR; DATA, alerts and window when present.
    explicit optionsPage(Shell& shell);
    ~optionsPage() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;
    // Nothing opens an overlay over this one.
    void overlayBegan() override {}
    void overlayEnded(const QVariant&) override {}

    // Takes every phase on the overlay's own elements and acts on a release over one.
    bool onTouchHandler(const plat::TouchEvent& event);
    // The lists' selection callback: kind "Color" or "Font", the settings key.
    void onPopupSelection(UIControl_DropdownList* control, const QVariant& tag, const QVariant& kind,
                          const QVariant& key);
    // Dims (false) or lights (true) the map sliders; always sets the speed sliders' unit.
    void showAutoMapOptions(std::optional<bool> automatic = {});
    void onResetTiming();

    // The settings page showing (1..6).
    int currentPage() const;
    plat::Group* pageLayer(int page) const;
    plat::Group* buttonMapLayer() const { return buttonMapLayer_; }
    // The control table by name ("optMph", "chkHidePageTiming", "sldFuelWarningLapsLeft",
    // "btnNextPage", "ddlFontText", "arrowNext", "tick", ...), or null.
    plat::DisplayObject* element(const QString& name) const { return uiMenu_.value(name); }
    template <class T> T* elementAs(const QString& name) const { return qobject_cast<T*>(element(name)); }
    QStringList elementNames() const { return uiMenu_.keys(); }
    bool useKph() const { return useKph_; }
    bool fontChanged() const { return bFontChanged_; }
    bool isClosing() const { return closeTimer_ != 0; }
    optionsButtonMap* buttonMap() const { return buttonMap_.get(); }

    // The fixed lists of the look page.
    struct ColourChoice {
        const char* name;
        std::array<double, 4> rgba;
    };
    static const std::array<ColourChoice, 8>& colourChoices();
    // "systemFontBold", "systemFont", then the font files offered ("fonts/...").
    static QStringList fontValues();
    // "System Bold", "System Regular", "Font 01".."Font 19".
    static QStringList fontDisplayNames();

private:
    using Action = std::function<void(const plat::TouchEvent&)>;

    template <class T> T* add(const QString& name, T* object)
    {
        uiMenu_.insert(name, object);
        return object;
    }
    plat::Sprite* addSprite(plat::Group* layer, const QString& name, const plat::ImageSheet& sheet, int frame,
                            double x, double y, double w = 0, double h = 0, bool leftAnchored = false);
    plat::Sprite* addHeader(plat::Group* layer, const plat::ImageSheet& sheet, int frame, double x, double y);
    // An element the touch handler acts on (attached at did-show).
    void tappable(plat::DisplayObject* object, Action action);

    void buildFrame();
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildPage4();
    void buildPage5();
    void buildPage6();
    void populateColorSelection(UIControl_DropdownList* list, const QString& key);
    void populateFontSelection(UIControl_DropdownList* list, const QString& sample, const QString& key);

    // Kinds of control.
    void addPair(plat::Group* layer, const QString& key, int leftFrame, bool leftValue, int rightFrame,
                 double xLeft, double xRight, double y, std::function<void()> after = {});
    void addCheckbox(plat::Group* layer, const QString& key, bool inverted, double x, double y,
                     plat::Sprite* label = nullptr, int labelFrame = 0, std::function<void(bool)> after = {});
    UIControl_Slider* addSlider(plat::Group* layer, const QString& name, double x, double y, double h, double min,
                                double max, double step, const QString& suffix, const QString& colour);

    // Sets every control from the store (at will-show).
    void readSettings();
    void showPage(int page);
    void step(int by);
    void onTick();
    void close();
    void detachTouches();

    Shell& shell_;
    QHash<QString, QPointer<plat::DisplayObject>> uiMenu_;
    QHash<const QGraphicsObject*, Action> actions_;
    std::vector<QPointer<plat::DisplayObject>> attached_;
    // Re-reads of the store at will-show, one a control.
    std::vector<std::function<void()>> readers_;
    std::vector<QPointer<UIControl_Slider>> sliders_;
    std::vector<QPointer<UIControl_DropdownList>> fontLists_;
    // Dimmed with the map sliders (0.2) and the map panels (0.5).
    std::vector<QPointer<plat::DisplayObject>> mapDimmed_, mapPanels_;

    plat::Group* optionsLayer_ = nullptr;
    std::array<plat::Group*, PAGE_COUNT> pages_{};
    plat::Group* buttonMapLayer_ = nullptr;
    plat::Image* arrowPrev_ = nullptr;
    plat::Image* arrowNext_ = nullptr;
    std::unique_ptr<optionsButtonMap> buttonMap_;

    bool useKph_ = true;
    bool bFontChanged_ = false;
    bool quitting_ = false;
    plat::TimerId closeTimer_ = 0;
};
