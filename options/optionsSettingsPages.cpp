// The six settings pages of the options overlay: what each control shows and writes.
#include "options/optionsPage.h"

#include "app/ConfigManager.h"
#include "controls/Font.h"
#include "controls/UIControl_Button.h"
#include "controls/UIControl_DropdownList.h"
#include "controls/UIControl_Slider.h"
#include "options/OptionsPainters.h"
#include "options/optionsButtonMap.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"

#include <QJsonArray>

using namespace optionsArt;

namespace {

// The units pair on the first page writes under kUseMph and its callback reads the same key back,
// so both must use this one constant.
const QString kUseMph = QStringLiteral("useMph");
const QString kManualMap = QStringLiteral("manualMapTracking");

// Two columns inside the panel (origin at the screen centre), headers on one line.
constexpr double LEFT_COL = -380, RIGHT_COL = 20;
// y grows downward from the screen centre, so the headers at -175 stand 40 above the first rows at
// -135.
constexpr double HEADER_Y = -175;

} // namespace

// Two sprites act as one switch over a single stored toggle. leftValue is the stored value that
// the left choice stands for, and the right choice stands for its opposite, so a key may be named
// after either side: "useBar" has bar on the left with leftValue true, "useDegF" has Celsius on
// the left with leftValue false. Each choice needs two neighbouring frames, the unlit one passed
// in and the lit one right after it. A frame missing from the names table gives its sprite an
// empty name.
void optionsPage::addPair(plat::Group* layer, const QString& key, int leftFrame, bool leftValue, int rightFrame,
                          double xLeft, double xRight, double y, std::function<void()> after)
{
    // Names as the choices read: "optKph" / "optMph" and so on, from the frames' words.
    static const QHash<int, QString> names{{T_KPH, QStringLiteral("optKph")},     {T_MPH, QStringLiteral("optMph")},
                                           {T_BAR, QStringLiteral("optBar")},     {T_PSI, QStringLiteral("optPsi")},
                                           {T_DEGC, QStringLiteral("optDegC")},   {T_DEGF, QStringLiteral("optDegF")},
                                           {T_12H, QStringLiteral("opt12Hour")},  {T_24H, QStringLiteral("opt24Hour")},
                                           {T_WEAR100, QStringLiteral("optWear100")},
                                           {T_WEAR50, QStringLiteral("optWear50")}};
    plat::Sprite* left = addSprite(layer, names.value(leftFrame), TOGGLES, leftFrame, xLeft, y);
    plat::Sprite* right = addSprite(layer, names.value(rightFrame), TOGGLES, rightFrame, xRight, y);
    // The closures below outlive this call and are also kept in readers_, so they hold guarded
    // pointers that turn null if a sprite is deleted first.
    const QPointer<plat::Sprite> l(left), r(right);
    // Exactly one side is lit, worked out from the store and not from the last tap. With "useBar"
    // stored as true, leftLit is true: the bar sprite goes to T_BAR + 1 and the psi sprite stays
    // at T_PSI.
    auto show = [this, key, l, r, leftFrame, rightFrame, leftValue] {
        const bool leftLit = shell_.CONFIGMGR->getToggle(key) == leftValue;
        if (l)
            l->setFrame(leftFrame + (leftLit ? 1 : 0));
        if (r)
            r->setFrame(rightFrame + (leftLit ? 0 : 1));
    };
    // Both sprites were made with their unlit frames, so neither looks chosen until this reader
    // runs or a tap calls show.
    readers_.push_back(show);
    // The order matters: the store is written first, show then reads the new value back, and after
    // comes last so that it can read the new setting too.
    auto choose = [this, key, show, after](bool value) {
        shell_.CONFIGMGR->setToggle(key, value);
        show();
        if (after)
            after();
    };
    tappable(left, [choose, leftValue](const plat::TouchEvent&) { choose(leftValue); });
    // Each side writes a fixed value instead of flipping the stored one, so tapping the side that
    // is already lit leaves the setting as it is.
    tappable(right, [choose, leftValue](const plat::TouchEvent&) { choose(!leftValue); });
}

// With inverted set, a tick means that the stored toggle is false, which lets a "Hide..." key
// appear as a "show" box. The optional label then takes taps as well, and if labelFrame is above 0
// it changes between that frame and the next one together with the tick. A label passed with
// labelFrame 0 would take taps but keep its frame.
void optionsPage::addCheckbox(plat::Group* layer, const QString& key, bool inverted, double x, double y,
                              plat::Sprite* label, int labelFrame, std::function<void(bool)> after)
{
    plat::Sprite* box = addSprite(layer, QStringLiteral("chk") + key, CHECKBOXES, 1, x, y);
    const QPointer<plat::Sprite> b(box), lb(label);
    auto show = [this, key, inverted, b, lb, labelFrame] {
        // For "HidePageMap" with inverted true, a stored false gives false != true, so the box is
        // ticked and the page counts as shown.
        const bool ticked = shell_.CONFIGMGR->getToggle(key) != inverted;
        if (b)
            b->setFrame(ticked ? 2 : 1);
        if (lb && labelFrame > 0)
            lb->setFrame(labelFrame + (ticked ? 1 : 0));
    };
    readers_.push_back(show);
    // A tap flips what the store holds now, not what the box displays, so a value changed
    // elsewhere since the last repaint is still flipped correctly.
    auto toggle = [this, key, inverted, show, after](const plat::TouchEvent&) {
        const bool stored = !shell_.CONFIGMGR->getToggle(key);
        shell_.CONFIGMGR->setToggle(key, stored);
        show();
        if (after)
            after(stored != inverted);
    };
    tappable(box, toggle);
    if (label)
        tappable(label, toggle);
}

// Every slider on these pages is made here, so sliders_ holds them all. The name matters beyond
// this call, because showAutoMapOptions looks up the two speed sliders by it.
UIControl_Slider* optionsPage::addSlider(plat::Group* layer, const QString& name, double x, double y, double h,
                                         double min, double max, double step, const QString& suffix,
                                         const QString& colour)
{
    auto* s = add(name, new UIControl_Slider(shell_, layer, 200, h, min, max, step, suffix, colour));
    s->setPosition(x, y);
    sliders_.push_back(s);
    return s;
}

// Units, the pages in the order, the clock and the compatibility mode.
void optionsPage::buildPage1()
{
    plat::Group* p = pages_[0];
    addHeader(p, HEADERS, H_UNITS, LEFT_COL, HEADER_Y);
    // The store already holds the new unit when this runs. Calling showAutoMapOptions without an
    // argument renews only the unit on the map page's speed sliders and leaves their dimming
    // alone.
    addPair(p, kUseMph, T_KPH, false, T_MPH, -316, -180, -135, [this] {
        useKph_ = !shell_.CONFIGMGR->getToggle(kUseMph);
        showAutoMapOptions();
    });
    // This is the one pair whose left choice stores true, since the key is named after the left
    // unit.
    addPair(p, QStringLiteral("useBar"), T_BAR, true, T_PSI, -316, -180, -95);
    addPair(p, QStringLiteral("useDegF"), T_DEGC, false, T_DEGF, -316, -180, -55);

    addHeader(p, HEADERS2, H2_CLOCK, LEFT_COL, -10);
    addCheckbox(p, QStringLiteral("ShowClock"), false, -364, 30);
    addPair(p, QStringLiteral("24HourClock"), T_12H, false, T_24H, -276, -140, 30);

    addHeader(p, HEADERS, H_COMPAT, LEFT_COL, 75);
    addCheckbox(p, QStringLiteral("UDPCompatibilityMode"), false, -364, 115);

    addHeader(p, HEADERS, H_PAGES, RIGHT_COL, HEADER_Y);
    static const char* hideKeys[] = {"HidePageVehicle", "HidePageRace", "HidePageLiteHud",
                                     "HidePageTiming", "HidePageGraph", "HidePageMap"};
    // The keys say "hide" but the boxes say "show", hence inverted is true. Row i uses label
    // frames 2i + 1 for unticked and 2i + 2 for ticked, so row 2 has frames 5 and 6 at y -55. The
    // order of hideKeys must therefore match the order of the names in the PAGES sheet.
    for (int i = 0; i < 6; ++i) {
        const double y = -135 + 40 * i;
        const QString key = QString::fromLatin1(hideKeys[i]);
        plat::Sprite* name = addSprite(p, QStringLiteral("lbl") + key, PAGES, 2 * i + 2, 60, y, 0, 0, true);
        addCheckbox(p, key, true, 36, y, name, 2 * i + 1);
    }
}

// The ten mappings, the device group and the in-menu buttons.
void optionsPage::buildPage2()
{
    plat::Group* p = pages_[1];
    addHeader(p, HEADERS, H_MAPPING, LEFT_COL, HEADER_Y);
    // Labels beside the buttons: the moves, then the six pages' names in their shown look.
    static const int labelFrames[10] = {P_NEXT_PAGE, P_PREV_PAGE, 2, 4, 6, 8, 10, 12, P_NEXT_LAYOUT, P_PREV_LAYOUT};
    std::array<QPointF, 10> centres;
    // Slots fill the grid row by row, left before right: slot 5 is odd, so it goes to the right
    // column in row 2, at y -55. labelFrames has to follow the same slot order as mappingSlots,
    // which must have at least ten entries for this loop.
    for (int i = 0; i < 10; ++i) {
        const bool right = i % 2 == 1;
        const double y = -135 + 40 * (i / 2);
        const double labelX = right ? RIGHT_COL : LEFT_COL;
        addSprite(p, QStringLiteral("lbl") + QString::fromLatin1(optionsButtonMap::mappingSlots()[size_t(i)].name), PAGES,
                  labelFrames[i], labelX, y, 0, 0, true);
        // The centre is the label's left edge plus 130 for the label and half a button, so all the
        // buttons in a column start at the same x.
        centres[size_t(i)] = QPointF(labelX + 130 + optionsButtonMap::BUTTON_W / 2, y);
    }
    // The map is given the page's own tappable as a function, so taps on its buttons and popup are
    // attached in the same way as those of the other controls here.
    buttonMap_ = std::make_unique<optionsButtonMap>(shell_, p, buttonMapLayer_, centres,
                                                    [this](plat::DisplayObject* o, Action a) { tappable(o, std::move(a)); });
    // The buttons belong to buttonMap_, but they are also added under their control names, next to
    // the popup's parts, so the page knows them by name like its own elements.
    for (size_t i = 0; i < optionsButtonMap::mappingSlots().size(); ++i)
        add(QString::fromLatin1(optionsButtonMap::mappingSlots()[i].control), buttonMap_->button(int(i)));
    add(QStringLiteral("bmBG"), buttonMap_->dimRect());
    add(QStringLiteral("bmPopup"), buttonMap_->popupPanel());
    add(QStringLiteral("bmOk"), buttonMap_->closeIcon());
    buttonMap_->initButtonMaps();
    buttonMap_->setInitialNavSelection();

    addHeader(p, HEADERS, H_GROUP, LEFT_COL, 75);
    // All four groups are one sprite whose frames each light a different group; the tap handler
    // below works out which quarter was hit.
    plat::Sprite* group = addSprite(p, QStringLiteral("deviceGroup"), TOGGLES, T_GROUP1, LEFT_COL, 120, 192, 48, true);
    const QPointer<plat::Sprite> g(group);
    const QString key = QStringLiteral("deviceGroup");
    readers_.push_back([this, g, key] {
        // The Undefined default tells a key that was never stored from one that holds a bad value.
        // A missing key simply lights the first group and writes nothing.
        const QJsonValue v = shell_.CONFIGMGR->getValue(key, QJsonValue(QJsonValue::Undefined));
        int lit = 0;
        if (!v.isUndefined()) {
            // A value that isn't a number becomes -1 and fails the test below together with
            // fractions and numbers outside 0 to 3. The store is then set back to 0, so the lit
            // group and the stored one agree: a stored "2" as text lights group 0 and is replaced
            // by 0.
            const double d = v.isDouble() ? v.toDouble() : -1;
            if (d == 0 || d == 1 || d == 2 || d == 3)
                lit = int(d);
            else
                shell_.CONFIGMGR->setValue(key, 0);
        }
        if (g)
            g->setFrame(T_GROUP1 + lit);
    });
    tappable(group, [this, g, key](const plat::TouchEvent& e) {
        if (!g)
            return;
        // The event carries scene coordinates, so the point is brought into the sprite's own space
        // before it is measured from the left edge.
        const QPointF local = g->mapFromScene(QPointF(e.x, e.y));
        const double pct = (local.x() - g->boundingRect().left()) / g->width() * 100;
        // With the sprite 192 wide, a tap 100 from its left edge gives about 52 percent and picks
        // 2. The outer quarters also take whatever falls beyond the edges, so the result stays
        // within 0 to 3.
        const int chosen = pct < 25 ? 0 : pct < 50 ? 1 : pct < 75 ? 2 : 3;
        shell_.CONFIGMGR->setValue(key, chosen);
        g->setFrame(T_GROUP1 + chosen);
    });

    addHeader(p, HEADERS, H_MENU_BUTTONS, RIGHT_COL, 75);
    addCheckbox(p, QStringLiteral("DisableButtonsInMenu"), false, 36, 120);
}

// The lite HUD's indicators and fuel warnings.
void optionsPage::buildPage3()
{
    plat::Group* p = pages_[2];
    addHeader(p, HEADERS, H_GENERAL, LEFT_COL, HEADER_Y);
    // On this page the labels are not handed to addCheckbox, so only the box itself reacts to a
    // tap, unlike the page names on the first page.
    addSprite(p, QStringLiteral("lblHideShiftIndicator"), ITEMS, I_SHIFT, LEFT_COL, -135, 384, 24, true);
    addCheckbox(p, QStringLiteral("HideShiftIndicator"), false, -60, -135);
    addSprite(p, QStringLiteral("lblHideTyreIndicator"), ITEMS, I_TYRE, LEFT_COL, -95, 384, 24, true);
    addCheckbox(p, QStringLiteral("HideTyreIndicator"), false, -60, -95);
    addSprite(p, QStringLiteral("lblBrightness"), ITEMS, I_BRIGHTNESS, LEFT_COL, -45, 384, 24, true);
    // The label above already names the setting, so the slider shows just its value, from 0 to 100
    // percent in steps of 5.
    addSlider(p, QStringLiteral("sldShiftIndicatorBGBrightness"), -250, -5, 16, 0, 100, 5, QStringLiteral("%"), {});

    addHeader(p, HEADERS, H_FUEL_WARNING, RIGHT_COL, HEADER_Y);
    addSlider(p, QStringLiteral("sldFuelWarningLapsLeft"), 150, -130, 16, 1, 10, 1, QStringLiteral(" Laps Left"), {});
    addHeader(p, HEADERS, H_FUEL_CRITICAL, RIGHT_COL, -45);
    addSlider(p, QStringLiteral("sldFuelCriticalLapsLeft"), 150, -5, 16, 1, 10, 1, QStringLiteral(" Laps Left"), {});
}

// The map's zoom by speed: a low-speed and a high-speed column.
void optionsPage::buildPage4()
{
    plat::Group* p = pages_[3];
    addHeader(p, HEADERS, H_MAP, LEFT_COL, HEADER_Y);
    plat::Sprite* autoLabel = addSprite(p, QStringLiteral("lblManualMapTracking"), TOGGLES, T_AUTOZOOM, -280, -135);
    // The box reads as "automatic" while the key stores "manual", so it is inverted. The callback
    // receives the tick, which is why its parameter can go straight to showAutoMapOptions as the
    // automatic state.
    addCheckbox(p, kManualMap, true, -364, -135, autoLabel, T_AUTOZOOM,
                [this](bool automatic) { showAutoMapOptions(automatic); });

    struct Column {
        double centre;
        QString colour;
        QColor tint;
        int header;
        const char *speed, *zoom, *marker;
    };
    // The pairs cross over on purpose: the low-speed column holds the smallest speed with the
    // largest zoom and marker, the high-speed column the largest speed with the smallest zoom and
    // marker. Lining up all the "Min" names in one column would tie the wrong zoom to each speed.
    const Column columns[2] = {
        {-195, QStringLiteral("aqua"), plat::rgba(0, 1, 1, 0.18), T_LOW_SPEED, "sldMapMinAutoSpeed",
         "sldMapMaxAutoZoom", "sldMapMaxAutoMarker"},
        {195, QStringLiteral("purple"), plat::rgba(1, 0, 1, 0.18), T_HIGH_SPEED, "sldMapMaxAutoSpeed",
         "sldMapMinAutoZoom", "sldMapMinAutoMarker"},
    };
    for (const Column& c : columns) {
        const bool low = c.header == T_LOW_SPEED;
        // The panel is made before the header, labels and sliders of its column, so these are
        // drawn over the tint.
        auto* panel = add(low ? QStringLiteral("mapPanelLow") : QStringLiteral("mapPanelHigh"),
                          new plat::Rect(370, 210, p));
        panel->setFillColor(c.tint);
        panel->setPosition(c.centre, 25);
        // Panels are kept apart from mapDimmed_ because showAutoMapOptions fades them to 0.5,
        // while headers, labels and sliders go down to 0.2.
        mapPanels_.push_back(panel);
        plat::Sprite* header = addSprite(p, low ? QStringLiteral("hdrLowSpeed") : QStringLiteral("hdrHighSpeed"),
                                         TOGGLES, c.header, c.centre, -64);
        mapDimmed_.push_back(header);
        const char* sliders[3] = {c.speed, c.zoom, c.marker};
        const int labels[3] = {I_SPEED, I_ZOOM, I_MARKER};
        // One entry per row, in the order speed, zoom, marker: the zoom row runs from 20 to 400 in
        // steps of 10. Both columns share these ranges.
        const double min[3] = {0, 20, 20}, max[3] = {100, 400, 150}, step[3] = {5, 10, 10};
        for (int row = 0; row < 3; ++row) {
            const double y = -34 + 58 * row;
            // mid(3) cuts the "sld" prefix, so the label of "sldMapMinAutoSpeed" is named
            // "lblMapMinAutoSpeed".
            plat::Sprite* label = addSprite(p, QStringLiteral("lbl") + QString::fromLatin1(sliders[row]).mid(3), ITEMS,
                                            labels[row], c.centre - 175, y, 320, 20, true);
            mapDimmed_.push_back(label);
            // All three rows start out with a percent sign; showAutoMapOptions later gives the two
            // speed sliders their km/h or mph unit.
            mapDimmed_.push_back(addSlider(p, QString::fromLatin1(sliders[row]), c.centre + 60, y, 12, min[row],
                                           max[row], step[row], QStringLiteral("%"), c.colour));
        }
    }
}

// The lap chart's gaps, personal bests and the decoder's name mode.
void optionsPage::buildPage5()
{
    plat::Group* p = pages_[4];
    addHeader(p, HEADERS, H_TIMING, LEFT_COL, HEADER_Y);
    const QString key = QStringLiteral("ShowGapRelativeTo");
    // Guarded pointers again, because the list is copied into the reader and into every tap
    // handler, which may be held longer than the sprites live.
    std::vector<QPointer<plat::Sprite>> choices;
    for (int i = 0; i < 4; ++i)
        choices.push_back(addSprite(p, QStringLiteral("optGap%1").arg(i), GAPS, 2 * i + 1, LEFT_COL, -140 + 32 * i,
                                    240, 24, true));
    auto show = [this, key, choices] {
        const QJsonValue v = shell_.CONFIGMGR->getValue(key, 0);
        // A stored value that isn't a number turns into -1, which matches no row, so no choice is
        // lit and the store is left alone. With 2 stored, the four frames become 1, 3, 6 and 7.
        const double lit = v.isDouble() ? v.toDouble() : -1;
        for (int i = 0; i < 4; ++i)
            if (choices[size_t(i)])
                choices[size_t(i)]->setFrame(2 * i + 1 + (lit == i ? 1 : 0));
    };
    readers_.push_back(show);
    for (int i = 0; i < 4; ++i)
        tappable(choices[size_t(i)], [this, key, show, i](const plat::TouchEvent&) {
            // Here the row index itself is the stored value, so changing the order of the choices
            // would change the meaning of settings already saved.
            shell_.CONFIGMGR->setValue(key, i);
            show();
        });

    addHeader(p, HEADERS, H_GAME_PBS, LEFT_COL, 0);
    // The setting is already stored when the message appears, and its single OK button has no
    // handler, so this informs the user and does not ask for consent. Switching the box off shows
    // nothing.
    addCheckbox(p, QStringLiteral("ReadPBsFromGame"), false, -364, 40, nullptr, 0, [this](bool on) {
        if (on && shell_.alerts)
            shell_.alerts->show(QStringLiteral("Warning"),
                                QStringLiteral("This setting should not be enabled if you play Project CARS on a PS4 "
                                               "or XBOX1 as the consoles do not store individual PB's per car."),
                                {QStringLiteral("OK")});
    });

    addHeader(p, HEADERS, H_ADVANCED, RIGHT_COL, HEADER_Y);
    add(QStringLiteral("btnResetPBs"), new UIControl_Button(shell_, p, RIGHT_COL + 125, -120, 250, 64,
                                                            QStringLiteral("Reset PB's"),
                                                            [this](UIControl_Button*) { onResetTiming(); }));
    addHeader(p, HEADERS, H_ASCII, RIGHT_COL, -45);
    addCheckbox(p, QStringLiteral("useAsciiStrings"), false, 36, -5);
}

// The tyre wear scale, the dials' colour and the four fonts.
void optionsPage::buildPage6()
{
    plat::Group* p = pages_[5];
    addHeader(p, HEADERS, H_TYRE_WEAR, LEFT_COL, HEADER_Y);
    addPair(p, QStringLiteral("halfTyreWear"), T_WEAR100, false, T_WEAR50, -316, -180, -135);

    // All five lists on this page share this handler. The last two strings given to each list come
    // back as kind and key, and onPopupSelection uses them to decide how and where to store the
    // choice.
    const auto onChoice = [this](UIControl_DropdownList* c, const QVariant& tag, const QVariant& kind,
                                 const QVariant& key) { onPopupSelection(c, tag, kind, key); };
    addHeader(p, HEADERS2, H2_GAUGE_COLOUR, RIGHT_COL, HEADER_Y);
    auto* colour = add(QStringLiteral("ddlTachoColor"),
                       new UIControl_DropdownList(shell_, p, RIGHT_COL + 150, -135, 300, 30, onChoice,
                                                  QStringLiteral("Color"), QStringLiteral("AnalogGaugeColor")));
    populateColorSelection(colour, QStringLiteral("AnalogGaugeColor"));

    struct FontList {
        const char* name;
        const char* key;
        const char* sample;
        int header;
        double x, y;
    };
    const FontList lists[4] = {
        {"ddlFontText", "FontText", "Sample Text", H2_FONT_TEXT, LEFT_COL + 150, -45},
        {"ddlFontNumeric", "FontNumeric", "0123456789", H2_FONT_NUMERIC, LEFT_COL + 150, 45},
        {"ddlFontLapTimes", "FontLapTimes", "01:23.456", H2_FONT_LAPTIMES, RIGHT_COL + 150, -45},
        {"ddlFontGear", "FontGear", "1234567NR", H2_FONT_GEAR, RIGHT_COL + 150, 45},
    };
    // Made bottom row first, so an open upper list lies over the lower boxes.
    std::array<UIControl_DropdownList*, 4> made{};
    // The indices refer to lists: 1 and 3 are the lower boxes, 0 and 2 the upper ones. Each header
    // is placed from its box, 150 to the left and 38 above the centre.
    for (int i : {1, 3, 0, 2}) {
        const FontList& l = lists[i];
        addHeader(p, HEADERS2, l.header, l.x - 150, l.y - 38);
        // Stored by list index and not by creation order, so that the filling loop below can pair
        // made[i] with lists[i]. fontLists_, in contrast, keeps the creation order 1, 3, 0, 2.
        made[size_t(i)] = add(QString::fromLatin1(l.name),
                              new UIControl_DropdownList(shell_, p, l.x, l.y, 300, 30, onChoice, QStringLiteral("Font"),
                                                         QString::fromLatin1(l.key)));
        fontLists_.push_back(made[size_t(i)]);
    }
    for (int i = 0; i < 4; ++i)
        populateFontSelection(made[size_t(i)], QString::fromLatin1(lists[i].sample), QString::fromLatin1(lists[i].key));
    // Keep the gauge colour list over the font boxes when it opens.
    colour->toFront();

    plat::Text* warning = add(QStringLiteral("fontWarning"),
                              newText(shell_, {p, QStringLiteral("Warning: Changing fonts will result in the app being "
                                                                 "restarted."),
                                               0, 110, 0, 0, QStringLiteral("systemFontBold"), 16,
                                               QStringLiteral("center")}));
    warning->setFillColor(0.98, 0.24, 0.2);
}

// Fills the list from the colour table and then selects the row that matches the stored colour. An
// empty key means fill only; a missing setting, or one that isn't an array of four, leaves the
// list without a selection.
void optionsPage::populateColorSelection(UIControl_DropdownList* list, const QString& key)
{
    for (const ColourChoice& c : colourChoices()) {
        const QVariantList value{c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]};
        // Black gets a mid-grey row text so that its name can be read; the value stored for it
        // remains true black.
        const bool black = QLatin1String(c.name) == QLatin1String("Black");
        const QColor text = black ? plat::grey(0.5) : plat::rgba(c.rgba[0], c.rgba[1], c.rgba[2], c.rgba[3]);
        list->add(QString::fromLatin1(c.name), QVariantMap{{QStringLiteral("itemValue"), value}},
                  QStringLiteral("systemFontBold"), text);
    }
    if (key.isEmpty())
        return;
    const QJsonValue stored = shell_.CONFIGMGR->getValue(key, QJsonValue(QJsonValue::Undefined));
    const QJsonArray a = stored.toArray();
    if (!stored.isArray() || a.size() != 4)
        return;
    for (size_t i = 0; i < colourChoices().size(); ++i) {
        bool same = true;
        // Exact comparison works because the stored numbers come from this same table, through
        // itemValue and onPopupSelection. A colour that differs in any component, or has a
        // component that isn't a number, selects nothing.
        for (int k = 0; k < 4; ++k)
            same = same && a[k].isDouble() && a[k].toDouble() == colourChoices()[i].rgba[size_t(k)];
        if (same) {
            // The list counts its rows from 1 and the table from 0, hence the added one: the first
            // colour is row 1.
            list->selectFromIndex(int(i) + 1, false);
            return;
        }
    }
}

// The display names and the values are read by the same index, so the two lists must have equal
// length and order. Each row is drawn in the font it offers, followed by the sample, so the user
// sees the digits or letters that the font will be used for.
void optionsPage::populateFontSelection(UIControl_DropdownList* list, const QString& sample, const QString& key)
{
    const QStringList values = fontValues(), names = fontDisplayNames();
    for (int i = 0; i < values.size(); ++i)
        list->add(names[i] + QStringLiteral(" - ") + sample, QVariantMap{{QStringLiteral("itemValue"), values[i]}},
                  values[i]);
    if (key.isEmpty())
        return;
    const QJsonValue stored = shell_.CONFIGMGR->getValue(key, QString());
    if (!stored.isString() || stored.toString().isEmpty())
        return;
    // A stored font that is no longer among the values gives -1 and leaves the list unselected,
    // while the setting itself stays untouched. Otherwise the row is the index plus one, as in the
    // colour list.
    const int at = int(values.indexOf(stored.toString()));
    if (at >= 0)
        list->selectFromIndex(at + 1, false);
}

// Receives the choice from every list on the last page. kind picks the stored form, text for a
// font and an array of four numbers for a colour, and key says where it goes. An empty key stores
// nothing, and an unknown kind is ignored.
void optionsPage::onPopupSelection(UIControl_DropdownList*, const QVariant& tag, const QVariant& kind,
                                   const QVariant& key)
{
    const QVariant value = tag.toMap().value(QStringLiteral("itemValue"));
    const QString k = key.toString();
    if (kind.toString() == QLatin1String("Font")) {
        if (!k.isEmpty()) {
            shell_.CONFIGMGR->setValue(k, value.toString());
            // Only a stored font choice raises this flag; picking a gauge colour does not, in line
            // with the warning text under the font lists.
            bFontChanged_ = true;
        }
    } else if (kind.toString() == QLatin1String("Color")) {
        // A row without an itemValue falls back to opaque white, so the store still gets the four
        // numbers that populateColorSelection expects.
        QJsonArray rgba = value.isValid() ? QJsonArray::fromVariantList(value.toList()) : QJsonArray{1, 1, 1, 1};
        if (!k.isEmpty())
            shell_.CONFIGMGR->setValue(k, rgba);
    }
}

// Called with a value when the automatic box changes, and without one when only the speed unit has
// changed; the empty case skips the fading so that a unit change can't undo it. Only the alpha is
// set here: the sliders are not switched off.
void optionsPage::showAutoMapOptions(std::optional<bool> automatic)
{
    if (automatic) {
        for (const auto& o : mapDimmed_)
            if (o)
                o->setAlpha(*automatic ? 1 : 0.2);
        for (const auto& o : mapPanels_)
            if (o)
                o->setAlpha(*automatic ? 1 : 0.5);
    }
    // useKph_ has to be up to date before this point, as the first page's unit callback makes
    // sure. The sliders are looked up by name, and one that isn't found is passed over.
    for (const char* name : {"sldMapMinAutoSpeed", "sldMapMaxAutoSpeed"})
        if (auto* s = elementAs<UIControl_Slider>(QString::fromLatin1(name)))
            s->setDisplayParams(useKph_ ? QStringLiteral(" km/h") : QStringLiteral(" mph"), useKph_ ? 3.2 : 2.0);
}

void optionsPage::onResetTiming()
{
    plat::log(QStringLiteral("reset timing"));
    // Without the alert service the question can't be asked, so nothing is reset.
    if (!shell_.alerts)
        return;
    // The answer may come after the overlay closed: it needs only the store.
    ConfigManager* config = shell_.CONFIGMGR;
    shell_.alerts->show(QStringLiteral("Timing"),
                        QStringLiteral("Are you sure you want to reset all Personal Best lap times stored in the app?"),
                        {QStringLiteral("Cancel"), QStringLiteral("OK")}, [config](int button) {
                            // Buttons are numbered in the order of the list above, so 0 is Cancel
                            // and 1 is OK. Any other answer also leaves the lap times as they are.
                            if (button != 1)
                                return;
                            config->resetAllPBs();
                            plat::log(QStringLiteral("ALL PB's RESET!!"));
                        });
}

