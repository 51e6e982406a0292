/*
 * Runs the settings overlay from building its controls to closing it. create() builds the frame
 * and six pages, willShow() fills the controls from the settings store, and didShow() attaches one
 * touch handler to each element registered through tappable(). That handler looks up the touched
 * element in actions_ and runs its action on release. The tick stores the sliders and starts a
 * short timer whose end hides the overlay. destroy() ends any key capture, empties the tables and,
 * after a font change, reloads the app's screens.
 */
#include "options/optionsPage.h"

#include "app/ConfigManager.h"
#include "controls/Font.h"
#include "controls/UIControl_Button.h"
#include "controls/UIControl_DropdownList.h"
#include "controls/UIControl_Slider.h"
#include "controls/WidgetCommon.h"
#include "options/OptionsPainters.h"
#include "options/optionsButtonMap.h"
#include "platform/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "telemetry/dataprocessor.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

using namespace optionsArt;

namespace {

// Both keys hold the opposite of what the page works with: useKph_ is true when useMph is off, and
// automatic map options are lit when manualMapTracking is off.
const QString kUseMph = QStringLiteral("useMph");
const QString kManualMap = QStringLiteral("manualMapTracking");

// The panel's frame in the overlay's coordinates (origin at the screen centre).
constexpr double PANEL_W = 800, PANEL_H = 480;

} // namespace

const std::array<optionsPage::SliderSetting, 9>& optionsPage::sliderSettings()
{
    // The third number is the scale and the fourth the default in stored units. MapMaxAutoZoom has
    // scale 100 and default 4, so its slider starts at 400 when the key is absent.
    static const std::array<SliderSetting, 9> s{{
        {"sldShiftIndicatorBGBrightness", "ShiftIndicatorBGBrightness", 1, 40},
        {"sldFuelWarningLapsLeft", "FuelWarningLapsLeft", 1, 5},
        {"sldFuelCriticalLapsLeft", "FuelCriticalLapsLeft", 1, 2},
        {"sldMapMinAutoZoom", "MapMinAutoZoom", 100, 2},
        {"sldMapMaxAutoZoom", "MapMaxAutoZoom", 100, 4},
        {"sldMapMinAutoSpeed", "MapMinAutoSpeed", 1, 30},
        {"sldMapMaxAutoSpeed", "MapMaxAutoSpeed", 1, 80},
        {"sldMapMinAutoMarker", "MapMinAutoMarker", 100, 1},
        {"sldMapMaxAutoMarker", "MapMaxAutoMarker", 100, 2},
    }};
    return s;
}

const std::array<optionsPage::ColourChoice, 8>& optionsPage::colourChoices()
{
    static const std::array<ColourChoice, 8> c{{
        {"White", {1, 1, 1, 1}},
        {"Yellow", {1, 0.78, 0, 1}},
        {"Blue", {0, 0.78, 1, 1}},
        {"Red", {0.88, 0.12, 0.12, 1}},
        {"Green", {0.19, 0.88, 0.38, 1}},
        {"Purple", {1, 0, 0.78, 1}},
        {"Turquoise", {0, 1, 0.78, 1}},
        {"Black", {0.1, 0.1, 0.1, 1}},
    }};
    return c;
}

QStringList optionsPage::fontValues()
{
    // Must stay parallel to fontDisplayNames(): entries 0 and 1 are the system fonts, and entry 2
    // is the first font file, shown as "Font 01".
    return QStringList{QStringLiteral("systemFontBold"), QStringLiteral("systemFont")} + plat::Assets::fontChoices();
}

QStringList optionsPage::fontDisplayNames()
{
    QStringList names{QStringLiteral("System Bold"), QStringLiteral("System Regular")};
    for (int i = 1; i <= plat::Assets::fontChoices().size(); ++i)
        names << QStringLiteral("Font %1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

optionsPage::optionsPage(Shell& shell) : shell_(shell) {}

optionsPage::~optionsPage()
{
    // The manager may free the scene without a destroy phase; the timer must not outlive it.
    if (closeTimer_ && shell_.timers)
        shell_.timers->cancel(closeTimer_);
}

plat::Sprite* optionsPage::addSprite(plat::Group* layer, const QString& name, const plat::ImageSheet& sheet,
                                     int frame, double x, double y, double w, double h, bool leftAnchored)
{
    auto* s = new plat::Sprite(*shell_.assets, sheet, w, h, layer);
    s->setFrame(frame);
    // With this anchor x is the sprite's left edge and y its middle, so labels of different widths
    // line up on the left.
    if (leftAnchored)
        s->setAnchor(0, 0.5);
    s->setPosition(x, y);
    if (!name.isEmpty())
        add(name, s);
    return s;
}

// Headers are drawn at three quarters of their sheet size so two columns fit the panel.
plat::Sprite* optionsPage::addHeader(plat::Group* layer, const plat::ImageSheet& sheet, int frame, double x, double y)
{
    // A 512 x 32 frame becomes 384 x 24, so two columns take 768 of the panel's 800 units. The
    // empty name keeps headers out of the element table.
    return addSprite(layer, {}, sheet, frame, x, y, sheet.frameWidth * 0.75, sheet.frameHeight * 0.75, true);
}

void optionsPage::tappable(plat::DisplayObject* object, Action action)
{
    // Only records the action; listeners are attached in didShow(), so an element has to be
    // registered before then to receive touches.
    actions_.insert(object, std::move(action));
    attached_.push_back(object);
}

void optionsPage::create(const plat::SceneParams& params)
{
    plat::log(QStringLiteral("[OptionsPage]:create"));
    // The label sheets carry words in the text font of this run.
    registerOptionsPainters(*shell_.assets, shell_.FONT_TEXT);
    bFontChanged_ = false;
    // A starting value only; readSettings() replaces it from the store before the overlay is
    // shown.
    useKph_ = true;

    buildFrame();
    for (int i = 0; i < PAGE_COUNT; ++i)
        pages_[size_t(i)] = add(QStringLiteral("page%1Layer").arg(i + 1), new plat::Group(view()));
    buttonMapLayer_ = add(QStringLiteral("buttonMapLayer"), new plat::Group(view()));
    buildPage1();
    buildPage2();
    buildPage3();
    buildPage4();
    buildPage5();
    buildPage6();

    // A missing or non-numeric "page" parameter leaves ok false, and the overlay opens on its
    // first page. Otherwise the dashboard page it was opened from picks the matching settings
    // page.
    bool ok = false;
    const double from = params.value(QStringLiteral("page")).toDouble(&ok);
    int first = 1;
    if (ok && from == PAGE_MAP)
        first = 4;
    else if (ok && from == PAGE_LITEHUD)
        first = 3;
    else if (ok && from == PAGE_TIMING)
        first = 5;
    showPage(first);
    arrowPrev_->setAlpha(first == 1 ? ARROW_OFF : ARROW_ON);
    // The opening page is 1, 3, 4 or 5, never the last, so the next arrow can start lit.
    arrowNext_->setAlpha(ARROW_ON);
    buttonMapLayer_->setVisible(false);
}

void optionsPage::buildFrame()
{
    optionsLayer_ = add(QStringLiteral("optionsLayer"), new plat::Group(view()));
    auto* dim = add(QStringLiteral("dim"), new plat::Rect(shell_.STAGE_WIDTH, shell_.STAGE_HEIGHT, optionsLayer_));
    dim->setFillColor(plat::rgba(0, 0, 0, 0.8));
    auto* panel = add(QStringLiteral("panel"), new plat::Rect(PANEL_W, PANEL_H, optionsLayer_));
    panel->setFillColor(plat::rgba(0, 0, 0, 0.8));
    panel->setStrokeWidth(1);
    panel->setStrokeColor(plat::grey(1, 0.2));
    // The empty action lets the panel take taps between its controls without doing anything.
    tappable(panel, [](const plat::TouchEvent&) {});

    addSprite(optionsLayer_, QStringLiteral("title"), HEADERS, H_TITLE, 0, -PANEL_H / 2 + 26);

    arrowPrev_ = add(QStringLiteral("arrowPrev"), new plat::Image(*shell_.assets, ARROW, 64, 64, optionsLayer_));
    arrowPrev_->setRotation(180);
    // Coordinates run from the panel's centre: 480 / 2 - 40 puts both arrows at y 200, and x -40
    // and 40 set the two 64-unit pictures side by side.
    arrowPrev_->setPosition(-40, PANEL_H / 2 - 40);
    arrowNext_ = add(QStringLiteral("arrowNext"), new plat::Image(*shell_.assets, ARROW, 64, 64, optionsLayer_));
    arrowNext_->setPosition(40, PANEL_H / 2 - 40);
    tappable(arrowPrev_, [this](const plat::TouchEvent&) { step(-1); });
    tappable(arrowNext_, [this](const plat::TouchEvent&) { step(+1); });

    auto* tick = add(QStringLiteral("tick"), new plat::Image(*shell_.assets, QStringLiteral("tick.png"), 96, 96,
                                                             optionsLayer_));
    tick->setPosition(PANEL_W / 2 - 56, PANEL_H / 2 - 56);
    tappable(tick, [this](const plat::TouchEvent&) { onTick(); });

    if (shell_.platform == QLatin1String("Win")) {
        // The centre lies 108 left of the screen's right edge and the button is 200 wide, which
        // leaves a margin of 8; 40 less half of 64 gives the same margin at the bottom.
        add(QStringLiteral("btnExitApp"),
            new UIControl_Button(shell_, optionsLayer_, shell_.HALF_WIDTH - 108, shell_.HALF_HEIGHT - 40, 200, 64,
                                 QStringLiteral("Exit App"), [this](UIControl_Button*) {
                                     plat::log(QStringLiteral("[OptionsPage] exit app"));
                                     // What was tapped is stored already; the overlay's end
                                     // reloads nothing on the way out.
                                     quitting_ = true;
                                     if (shell_.window)
                                         shell_.window->quit();
                                 }));
    }
}

void optionsPage::readSettings()
{
    // Set before the readers run and before showAutoMapOptions(), which picks the speed sliders'
    // unit.
    useKph_ = !shell_.CONFIGMGR->getToggle(kUseMph);
    for (const auto& read : readers_)
        read();
    for (const SliderSetting& s : sliderSettings()) {
        auto* slider = elementAs<UIControl_Slider>(QString::fromLatin1(s.control));
        if (!slider)
            continue;
        // A hand-edited value of another type counts as absent; the slider clamps the rest.
        const QJsonValue v = shell_.CONFIGMGR->getValue(QString::fromLatin1(s.key), s.absent);
        // The stored value is scaled up for the slider: a MapMinAutoZoom of 2.5 shows as 250.
        // onTick() divides by the same scale.
        slider->setValue(v.toDouble(s.absent) * s.scale);
    }
    showAutoMapOptions(!shell_.CONFIGMGR->getToggle(kManualMap));
}

void optionsPage::willShow(const plat::SceneParams&)
{
    // Hidden until didShow() has placed the view, so the controls are not seen while they are
    // being set.
    view()->setVisible(false);
    shell_.resetKeyMap();
    readSettings();
}

void optionsPage::didShow(const plat::SceneParams&)
{
    // Moves the view's origin to the screen centre, which the panel's coordinates count from.
    view()->setPos(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
    view()->setVisible(true);
    if (!shell_.input)
        return;
    for (const auto& o : attached_)
        if (o)
            shell_.input->setTouchListener(o, [this](const plat::TouchEvent& e) { return onTouchHandler(e); });
}

// An empty listener undoes what didShow() attached, so a touch during hiding no longer reaches the
// actions. Elements already deleted read as null and are skipped.
void optionsPage::detachTouches()
{
    if (shell_.input)
        for (const auto& o : attached_)
            if (o)
                shell_.input->setTouchListener(o, {});
}

void optionsPage::willHide() { detachTouches(); }

void optionsPage::didHide()
{
    // The hub's units, mappings and modes are current before the page below re-reads.
    if (shell_.DATA)
        shell_.DATA->refreshConfig();
}

void optionsPage::destroy()
{
    // A close still pending is cancelled, or its callback would run on a destroyed scene.
    if (closeTimer_)
        shell_.timers->cancel(closeTimer_);
    closeTimer_ = 0;
    // Comes early because it also ends a running capture and gives the keyboard and controller
    // buttons back.
    if (buttonMap_)
        buttonMap_->destroy();
    for (auto& s : sliders_)
        if (s)
            s->destroy();
    for (auto& l : fontLists_)
        if (l)
            l->destroy();
    sliders_.clear();
    fontLists_.clear();
    readers_.clear();
    actions_.clear();
    attached_.clear();
    mapDimmed_.clear();
    mapPanels_.clear();
    uiMenu_.clear();
    plat::log(QStringLiteral("[OptionsPage]:destroy"));
    // The reload comes last, when the tables are already empty, and is skipped when the app is
    // quitting.
    if (bFontChanged_ && !quitting_) {
        plat::log(QStringLiteral("Forcing all pages to be removed and reloaded with new font"));
        shell_.ReLoadAppScreens();
    }
}

bool optionsPage::onTouchHandler(const plat::TouchEvent& event)
{
    // Earlier phases are reported as handled but do nothing, so an action runs once per tap.
    if (event.phase != QLatin1String("ended"))
        return true;
    const auto it = actions_.constFind(event.target);
    if (it != actions_.constEnd()) {
        const Action act = it.value(); // the action may change the table
        act(event);
    }
    return true;
}

int optionsPage::currentPage() const
{
    // Visibility of the layers is the only record of the current page; 0 means that none is
    // showing.
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (pages_[size_t(i)] && pages_[size_t(i)]->isVisible())
            return i + 1;
    return 0;
}

plat::Group* optionsPage::pageLayer(int page) const
{
    return page >= 1 && page <= PAGE_COUNT ? pages_[size_t(page - 1)] : nullptr;
}

void optionsPage::showPage(int page)
{
    // Needs the layers made in create(). A number outside 1 to 6 would hide them all.
    for (int i = 0; i < PAGE_COUNT; ++i)
        pages_[size_t(i)]->setVisible(i + 1 == page);
}

void optionsPage::step(int by)
{
    plat::Image* arrow = by < 0 ? arrowPrev_ : arrowNext_;
    const int page = currentPage();
    // A dim arrow marks the end of the order.
    if (!arrow || arrow->alpha() < 0.5 || page + by < 1 || page + by > PAGE_COUNT)
        return;
    const int to = page + by;
    showPage(to);
    // Arrival at page 6 dims the next arrow to 0.3, below the 0.5 tested above, so another tap on
    // it is ignored; the previous arrow is lit at 0.7.
    arrowPrev_->setAlpha(to == 1 ? ARROW_OFF : ARROW_ON);
    arrowNext_->setAlpha(to == PAGE_COUNT ? ARROW_OFF : ARROW_ON);
}

void optionsPage::onTick()
{
    // The stored value is the slider's divided by its scale, so 250 becomes 2.5 for a zoom. A
    // slider that was not built is skipped and its key keeps the old value.
    for (const SliderSetting& s : sliderSettings())
        if (auto* slider = elementAs<UIControl_Slider>(QString::fromLatin1(s.control)))
            shell_.CONFIGMGR->setValue(QString::fromLatin1(s.key), slider->getValue() / s.scale);
    shell_.GLOBALFUNC_updateDisabledPagesFromConfig();
    // One close however often the tick is tapped in its 100 ms.
    if (!closeTimer_ && shell_.timers)
        closeTimer_ = shell_.timers->after(CLOSE_DELAY_MS, [this] { close(); });
}

void optionsPage::close()
{
    // Reset before hiding, so that a destroy() which follows finds no timer to cancel.
    closeTimer_ = 0;
    // The scene's own manager is preferred; the shell's is used when the scene has none.
    if (plat::SceneManager* m = manager() ? manager() : shell_.scenes)
        m->hideOverlay();
}
