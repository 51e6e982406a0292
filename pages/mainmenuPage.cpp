/*
 * Shows the start menu while the telemetry hub is listening, and leaves it for the next page at
 * the first usable record. create builds three layers on one view: the menu, the help window and
 * the IP filter entry. didShow registers with the hub, sets the filter and starts the intake, and
 * willHide undoes touches, fades and listening before didHide schedules the page's removal.
 * Settings carry the mode, the filter, the start count and the help's hidden state from one run to
 * the next. Hub events are ignored while an overlay or a notice is up.
 */
#include "pages/mainmenuPage.h"

#include "app/ConfigManager.h"
#include "app/Shell.h"
#include "controls/Font.h"
#include "controls/UIControl_Notification.h"
#include "controls/UIControl_PopupMenu.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Transitions.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "telemetry/DataEvent.h"
#include "telemetry/dataprocessor.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

const QString kWaitingTelemetry = QStringLiteral("Waiting for Transmitter Signal...");
const QString kWaitingGame = QStringLiteral("Waiting for Project Cars to start...");
const QString kWifiOffline = QStringLiteral("Wifi appears to be offline!");
const QString kEntryHint = QStringLiteral("Leave blank for no filter.");
const QString kBoldFont = QStringLiteral("systemFontBold");

const QColor kGreen = plat::rgba(0.27, 0.71, 0.04);
const QColor kYellow = plat::rgba(0.98, 0.94, 0.2);
const QColor kGold = plat::rgba(0.92, 0.78, 0.12);
const QColor kHintGrey = plat::grey(0.8);
const QColor kWarning = plat::rgba(1, 0.45, 0.3);

// Frames of "pc_console.png".
constexpr int PC_OFF = 1, PC_ON = 2, CONSOLE_OFF = 3, CONSOLE_ON = 4;

// Both the logo and the texts placed around it are given relative to its centre.
constexpr double LOGO_Y = -48;

// Passed to the popup as int tags and compared again in onPopupSelection.
enum class PopupItem { Options, IPFilter };

// One "Did you know?" message. With a null image it is shown as text alone, and w and h are not
// used.
struct Notice {
    const char* id;
    const char* body;
    const char* image;
    double w, h;
};

// Offered in this order by offerNotices, which also turns the "\r\n" in the bodies into plain line
// breaks.
const std::array<Notice, 4> kNotices{{
    {"notify_WinAvailable",
     "Kestrova is now available for Windows tablets, PC's and laptops. It is compatible with Windows 7 or newer.\r\n"
     "Visit the Tavrenne website for details.",
     nullptr, 0, 0},
    {"notify_SwipeLiteHud", "You can swipe left and right on the Lite HUD to change layouts.", "duk_litehud.png", 400,
     86},
    {"notify_SwipeRacePage", "You can swipe left and right on the Race Page to change layouts.", "duk_racepage.png",
     400, 100},
    {"notify_ConfigureApp",
     "You can customise the app from the options page (the cog in the bottom left corner of most pages).", nullptr, 0,
     0},
}};

// Page 1 has no case of its own and takes the default heading, as does any other number outside 2
// and 3.
QString helpHeaderText(int page)
{
    switch (page) {
    case 2:
        return QStringLiteral("Direct Mode (UDP)");
    case 3:
        return QStringLiteral("Shared Memory (PC Only)");
    default:
        return QStringLiteral("Getting Started");
    }
}

// Only page 3 contains the website, so its length depends on a setting; setHelpPage measures the
// pages for that reason. A number outside 1 to 3 gets the default text.
QString helpBodyText(int page, const QString& website)
{
    switch (page) {
    case 1:
        return QStringLiteral(
            "Two interface options are available for Kestrova. Shared Memory is for PC players only, Direct Mode is "
            "for both PC and Console players.\r\n\r\nDirect Mode requires Project CARS Patch v7.0+.");
    case 2:
        return QStringLiteral(
            "To use Direct Mode, you must enable the UDP setting within the game. The UDP setting is found under "
            "Options -> Gameplay.\r\n\r\nIt is recommended you set the UDP value to 4 within Project CARS.");
    case 3:
        return QStringLiteral("To use Shared Memory, you must set 'Use Shared Memory' to true in Project CARS -> "
                              "Options -> Visuals -> Hardware.\r\n\r\nYou must also install the Strellan application "
                              "on your PC. Goto ")
            + website + QStringLiteral(" for Strellan download links and setup instructions.");
    default:
        return QStringLiteral(
            "Select the interface you want to use from the Kestrova starting page and start Project CARS. The app "
            "will automatically switch to the vehicle dashboard once it starts receiving telemetry data from Project "
            "CARS.");
    }
}

// The text objects lay out "\n" as line breaks; the texts keep the "\r\n" of their source.
QString lines(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// A settings number, or def when it is absent or no number.
double settingNumber(const ConfigManager& config, const QString& key, double def)
{
    const QJsonValue v = config.getValue(key, def);
    return v.isDouble() ? v.toDouble() : def;
}

// As settingNumber, for strings. A stored empty string is still a string and is returned in place
// of def.
QString settingText(const ConfigManager& config, const QString& key, const QString& def)
{
    const QJsonValue v = config.getValue(key, def);
    return v.isString() ? v.toString() : def;
}

// Checked once at construction, because the page uses these services without further tests. The
// alerts, the rating service and the text fields are optional and are tested where they are used.
void requireServices(Shell& shell)
{
    if (!shell.CONFIGMGR || !shell.DATA || !shell.assets || !shell.input || !shell.timers || !shell.transitions)
        throw std::logic_error("the start menu needs the shell's settings, hub, assets, input, timers and transitions");
}

} // namespace

mainmenuPage::mainmenuPage(Shell& shell, Options options) : shell_(shell), options_(std::move(options))
{
    requireServices(shell_);
}

mainmenuPage::~mainmenuPage()
{
    // Scenes may be freed without their phases at the end of the run; nothing here may reach
    // the hub then. The removal timer is the one thing that would call back into the page.
    if (removeTimer_ && shell_.timers)
        shell_.timers->cancel(removeTimer_);
}

// ---- building ----

void mainmenuPage::create(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[MAINMENU]:create"));
    // The order gives the stacking: the help lies over the menu and the entry window over both.
    // All three must exist before setHelpPage writes into the help texts.
    buildMenuLayer();
    buildHelp();
    buildEntry();

    // handOver sets this toggle, so the help opens by itself only until telemetry has been
    // received once. The help button still brings it up afterwards.
    if (shell_.CONFIGMGR->getToggle(QStringLiteral("hideGettingStarted"))) {
        helpBg_->setVisible(false);
        helpPanel_->setVisible(false);
    } else {
        setHelpPage(1);
    }
    offerRating();
}

void mainmenuPage::buildMenuLayer()
{
    plat::Assets& assets = *shell_.assets;
    const ConfigManager& config = *shell_.CONFIGMGR;
    menuLayer_ = new plat::Group(view());

    background_ = new plat::Rect(shell_.STAGE_WIDTH, shell_.STAGE_HEIGHT, menuLayer_);
    background_->setFillColor(plat::rgba(0, 0, 0));

    logo_ = new plat::Image(assets, QStringLiteral("mainmenu.png"), 500, 300, menuLayer_);
    logo_->setPosition(0, LOGO_Y);

    versionText_ = newText(shell_, {menuLayer_, QString::fromLatin1(VERSION_STRING), 184, LOGO_Y - 70, 0, 0, kBoldFont,
                                    20, QStringLiteral("left")});
    versionText_->setAnchorX(0);
    versionText_->setFillColor(kGold);

    addressText_ = newText(shell_, {menuLayer_, QString(), 0, LOGO_Y - 26, 0, 0, shell_.FONT_TEXT, 20,
                                    QStringLiteral("center")});
    addressText_->setFillColor(kGreen);

    // A group that is absent, no number or below 0 counts as 0; it is shown from 1.
    const double group = std::max(0.0, settingNumber(config, QStringLiteral("deviceGroup"), 0));
    deviceGroupText_ = newText(shell_, {menuLayer_, QStringLiteral("Device Group: ") + QString::number(group + 1), 0,
                                        LOGO_Y - 3, 0, 0, shell_.FONT_TEXT, 16, QStringLiteral("center")});
    deviceGroupText_->setFillColor(kGreen);

    waitingText_ = newText(shell_, {menuLayer_, kWaitingTelemetry, 0, LOGO_Y + 180, 0, 0, shell_.FONT_TEXT, 20,
                                    QStringLiteral("center")});
    waitingText_->setFillColor(kGreen);

    // Both buttons use the same four-frame sheet and differ only in the frame that setModeFrames
    // picks.
    const plat::ImageSheet sheet{QStringLiteral("pc_console.png"), 256, 64, 4};
    pcButton_ = new plat::Sprite(assets, sheet, 256, 64, menuLayer_);
    pcButton_->setPosition(-150, LOGO_Y + 256);
    consoleButton_ = new plat::Sprite(assets, sheet, 256, 64, menuLayer_);
    consoleButton_->setPosition(150, LOGO_Y + 256);
    setModeFrames(config.getToggle(QStringLiteral("consoleMode")));

    modePrompt_ = new plat::Image(assets, QStringLiteral("pc_console_selectprompt.png"), 512, 64, menuLayer_);
    modePrompt_->setPosition(0, LOGO_Y + 256 + 48);
    modePrompt_->setAlpha(0.5);

    helpButton_ = new plat::Image(assets, QStringLiteral("help.png"), 64, 64, menuLayer_);
    helpButton_->setPosition(shell_.HALF_WIDTH - 40, shell_.HALF_HEIGHT - 40);
    helpButton_->setAlpha(0.8);

    // cog_ stays null on this platform, so nothing opens the popup there; takeTouches skips null
    // objects.
    if (shell_.platform != QLatin1String("WinPhone")) {
        cog_ = new plat::Image(assets, QStringLiteral("cog.png"), 64, 64, menuLayer_);
        cog_->setPosition(-shell_.HALF_WIDTH + 40, shell_.HALF_HEIGHT - 40);
    }

    // Only the tag matters to the page; the other arguments are ignored.
    popup_ = new UIControl_PopupMenu(shell_, menuLayer_, 64, 250,
                                     [this](UIControl_PopupMenu*, const QVariant& tag, const QVariant&,
                                            const QVariant&) { onPopupSelection(tag); });
    popup_->add(QStringLiteral("Options"), int(PopupItem::Options));
    popup_->add(QStringLiteral("Set IP Address Filter"), int(PopupItem::IPFilter));

    notification_ = new UIControl_Notification(shell_, menuLayer_);
}

void mainmenuPage::buildHelp()
{
    // A sibling of helpPanel_, not its child, so that the panel can fade between pages while the
    // dark background stays.
    helpBg_ = new plat::Rect(shell_.STAGE_WIDTH, shell_.STAGE_HEIGHT, view());
    helpBg_->setFillColor(plat::rgba(0, 0, 0, 0.7));

    helpPanel_ = new plat::Group(view());
    helpWindow_ = new plat::Rect(640, HELP_WINDOW_H, helpPanel_);
    helpWindow_->setFillColor(plat::grey(0.1));
    helpWindow_->setStrokeWidth(1);
    helpWindow_->setStrokeColor(plat::rgba(1, 1, 1, 0.2));

    helpHeader_ = newText(shell_, {helpPanel_, QString(), 0, -75, 0, 0, kBoldFont, 24, QStringLiteral("center")});
    helpHeader_->setFillColor(kYellow);
    helpBody_ = newText(shell_, {helpPanel_, QString(), 0, HELP_BODY_TOP, 520, 0, kBoldFont, 16,
                                 QStringLiteral("center")});
    // Anchored at its top, so a longer text grows downwards from HELP_BODY_TOP. setHelpPage relies
    // on this when it works out where the text ends.
    helpBody_->setAnchorY(0);

    helpTick_ = new plat::Image(*shell_.assets, QStringLiteral("tick.png"), 96, 96, helpPanel_);
    helpTick_->setPosition(240, 80);
}

void mainmenuPage::buildEntry()
{
    entryLayer_ = new plat::Group(view());
    entryLayer_->setVisible(false);

    entryBg_ = new plat::Rect(shell_.STAGE_WIDTH * 2, shell_.STAGE_HEIGHT * 2, entryLayer_);
    entryBg_->setFillColor(plat::rgba(0, 0, 0, 0.7));

    // In view coordinates with the origin at the screen's centre: the window reaches from -328 to
    // -72. The header comes to -200 - 89.6 = -289.6 and the hint 40 below it.
    constexpr double windowY = -200, windowH = 256;
    auto* window = new plat::Rect(640, windowH, entryLayer_);
    window->setPosition(0, windowY);
    window->setFillColor(plat::rgba(0, 0, 0, 0.8));
    window->setStrokeWidth(1);
    window->setStrokeColor(plat::rgba(1, 1, 1, 0.2));

    const double headerY = windowY - windowH * 0.35;
    entryHeader_ = newText(shell_, {entryLayer_, QStringLiteral("Enter IP Address Filter"), 0, headerY, 0, 0, kBoldFont,
                                    24, QStringLiteral("center")});
    entryHeader_->setFillColor(kYellow);
    entryHint_ = newText(shell_, {entryLayer_, kEntryHint, 0, headerY + 40, 520, 0, kBoldFont, 16,
                                  QStringLiteral("center")});
    entryHint_->setFillColor(kHintGrey);

    entryTick_ = new plat::Image(*shell_.assets, QStringLiteral("tick.png"), 96, 96, entryLayer_);
    entryTick_->setPosition(240, windowY + 80);

    // Without a native field field_ stays null, and the code that uses it tests for that.
    if (shell_.platform != QLatin1String("WinPhone") && shell_.textFields) {
        // The field lies outside the display tree and does not move with view(), so the offset
        // that willShow gives the view is added here by hand. The rectangle is then centred on
        // that point: 450 wide gives 225 to the left, 64 high gives 32 upwards.
        const double cx = shell_.HALF_WIDTH + shell_.STAGE_LEFT, cy = shell_.HALF_HEIGHT + shell_.STAGE_TOP + windowY;
        field_ = shell_.textFields->create(QRectF(cx - 225, cy - 32, 450, 64), QStringLiteral("Helvetica"), 32,
                                           Qt::AlignCenter);
        field_->setText(QString());
        field_->setVisible(false);
        // Submitting from the keyboard takes the same path as a tap on the tick.
        field_->onInput = [this](const QString& phase) {
            if (phase == QLatin1String("submitted"))
                runEntryCallback();
        };
    }
}

// Exactly one of the two buttons is shown lit. This only changes the display; selectMode stores
// the choice and tells the hub.
void mainmenuPage::setModeFrames(bool bConsoleMode)
{
    pcButton_->setFrame(bConsoleMode ? PC_OFF : PC_ON);
    consoleButton_->setFrame(bConsoleMode ? CONSOLE_ON : CONSOLE_OFF);
}

// The setting wins over the address in the hub's options, which serves when the setting is absent
// or no string.
QString mainmenuPage::makerWebsite() const
{
    return settingText(*shell_.CONFIGMGR, QStringLiteral("MakerWebsite"), shell_.DATA->options().website);
}

void mainmenuPage::offerRating()
{
    ConfigManager& config = *shell_.CONFIGMGR;
    // handOver raises AppStartCount at each departure from the menu, so the question first comes
    // up once three have been counted. Any answer stored in AppRated ends it for good.
    if (config.getToggle(QStringLiteral("AppRated")) || settingNumber(config, QStringLiteral("AppStartCount"), 0) <= 2
        || shell_.platform == QLatin1String("WinPhone") || shell_.platform == QLatin1String("Win") || !shell_.alerts)
        return;
    // The alert may outlive the menu (it hands over while the alert is up): nothing of the
    // page is captured.
    Shell* shell = &shell_;
    shell_.alerts->show(QStringLiteral("Rate this App"),
                        QStringLiteral("Please support the ongoing development of this app by leaving an app "
                                       "rating.\r\n\r\nWould you like to rate this app?"),
                        {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Ask Me Later")},
                        [shell](int button) {
                            // The answer can come much later, so the settings are tested again
                            // although the page could not be built without them.
                            if (!shell->CONFIGMGR)
                                return;
                            ConfigManager& store = *shell->CONFIGMGR;
                            // Yes and No both set AppRated. "Ask Me Later", or any other button
                            // number, stores nothing, so the question returns the next time the
                            // menu is created.
                            if (button == 0) {
                                plat::RatingRequest request;
                                request.iosAppId = settingText(store, QStringLiteral("RateAppIOSId"),
                                                               QStringLiteral("1000000001"));
                                request.androidPackage = settingText(store, QStringLiteral("RateAppAndroidPackage"),
                                                                     QStringLiteral("com.tavrenne.kestrova"));
                                request.androidStores = {QStringLiteral("google"), QStringLiteral("samsung"),
                                                         QStringLiteral("amazon"), QStringLiteral("nook")};
                                if (shell->rating)
                                    shell->rating->showRating(request);
                                store.setToggle(QStringLiteral("AppRated"), true);
                            } else if (button == 1) {
                                store.setToggle(QStringLiteral("AppRated"), true);
                            }
                        });
}

// ---- phases ----

void mainmenuPage::willShow(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[MAINMENU]:willShow"));
    // Moves the view's origin to the middle of the screen; the positions given while building are
    // all relative to it.
    view()->setPosition(shell_.HALF_WIDTH + shell_.STAGE_LEFT, shell_.HALF_HEIGHT + shell_.STAGE_TOP);
}

void mainmenuPage::didShow(const plat::SceneParams&)
{
    plat::log(QStringLiteral("[MAINMENU]:didShow"));
    offerNotices();
    // Before create() below, so that the events of the intake's start find the callback in place.
    // The filter is likewise set first, to be in force from the first datagram.
    startListening();

    // A stored filter that is no address (a hand-edited file) would drop every datagram.
    const QString stored = settingText(*shell_.CONFIGMGR, QStringLiteral("IPFilter"), QString());
    const std::optional<QString> filter = validIPFilter(stored);
    if (!filter)
        plat::log(QStringLiteral("[MAINMENU] Stored IP Address Filter is no IPv4 address, ignoring it: ")
                  + plat::printable(stored.toUtf8(), 64));
    shell_.DATA->setIPAddressFilter(filter.value_or(QString()));

    // The first showing of a run starts the intake ("startUDPListener", "WaitingTelemetry").
    shell_.DATA->create();
    // After create(), so that the offline message replaces an address that may already stand in
    // the line.
    checkWifi();
    takeTouches(true);
}

void mainmenuPage::offerNotices()
{
    for (const Notice& n : kNotices) {
        if (n.id == QLatin1String("notify_WinAvailable") && shell_.platform == QLatin1String("Win"))
            continue;
        if (n.image)
            notification_->show(QString::fromLatin1(n.id), QStringLiteral("Did you know?"),
                                lines(QString::fromLatin1(n.body)), QString::fromLatin1(n.image), n.w, n.h);
        else
            notification_->show(QString::fromLatin1(n.id), QStringLiteral("Did you know?"),
                                lines(QString::fromLatin1(n.body)));
    }
}

void mainmenuPage::checkWifi()
{
    // A function given in the page's options takes the place of the hub's own lookup.
    const NetworkDetails details = options_.networkDetails ? options_.networkDetails()
                                                           : shell_.DATA->net().myNetworkDetails();
    // When the network is up the line is left alone, since the "startUDPListener" event fills it.
    if (NetworkManager::isOfflineAddress(details.address))
        addressText_->setText(kWifiOffline);
}

void mainmenuPage::willHide()
{
    plat::log(QStringLiteral("[MAINMENU]:willHide"));
    takeTouches(false);
    // The completion callbacks of these fades change the help's objects and could start a further
    // fade, so none may be left running on a page that is going away.
    shell_.transitions->cancel(panelFade_);
    shell_.transitions->cancel(bgFade_);
    if (field_) {
        // The native field draws above every scene; it goes with the menu.
        field_->setKeyboardFocus(false);
        field_->setVisible(false);
    }
    // Has no effect after a hand-over, which has already removed the callback.
    stopListening();
}

void mainmenuPage::didHide()
{
    plat::log(QStringLiteral("[MAINMENU]:didHide"));
    // Held weakly, since the scene manager may be gone by the time the timer fires. The name is
    // copied so that the callback need not ask the page for it.
    QPointer<plat::SceneManager> scenes = manager();
    const QString name = sceneName();
    removeTimer_ = shell_.timers->after(REMOVE_DELAY_MS, [this, scenes, name] {
        // Cleared before the removal so that neither destroy nor the destructor cancels the timer
        // whose callback is still running.
        removeTimer_ = 0; // the removal below frees the page
        if (scenes)
            scenes->remove(name);
    });
}

void mainmenuPage::destroy()
{
    plat::log(QStringLiteral("[MAINMENU]:destroy"));
    // A removal still pending would call back into a freed page.
    if (removeTimer_) {
        shell_.timers->cancel(removeTimer_);
        removeTimer_ = 0;
    }
    // Repeats what willHide does, for a page destroyed without being hidden. Both calls return at
    // once when there is nothing left to undo.
    takeTouches(false);
    stopListening();
    shell_.transitions->cancel(panelFade_);
    shell_.transitions->cancel(bgFade_);
    entryCallback_ = nullptr;
    field_.reset();
    if (notification_)
        notification_->destroy();
    if (popup_)
        popup_->destroy();
}

// While the flag is set onDataCallback drops events, so incoming telemetry does not change the
// page underneath an open overlay.
void mainmenuPage::overlayBegan()
{
    overlayVisible_ = true;
}

void mainmenuPage::overlayEnded(const QVariant&)
{
    overlayVisible_ = false;
}

void mainmenuPage::startListening()
{
    // The first test prevents a double registration; the second keeps a page that has handed over
    // from listening again if it is shown once more.
    if (listening_ || handedOver_)
        return;
    listening_ = true;
    shell_.DATA->addCallback(this, [this](const DataEvent& e) { onDataCallback(e); });
}

void mainmenuPage::stopListening()
{
    if (!listening_)
        return;
    listening_ = false;
    shell_.DATA->removeCallback(this);
}

// ---- data ----

void mainmenuPage::onDataCallback(const DataEvent& event)
{
    // Events are dropped here, not queued. With a steady stream nothing is lost by it: the first
    // record after the notice or overlay has closed starts the hand-over.
    if (handedOver_ || overlayVisible_ || (notification_ && notification_->isVisible()))
        return;
    if (event.type == QLatin1String("WaitingTelemetry")) {
        plat::log(QStringLiteral("[MAINMENU] ") + kWaitingTelemetry);
        waitingText_->setText(kWaitingTelemetry);
    } else if (event.type == QLatin1String("WaitingQuorvelStart")) {
        plat::log(QStringLiteral("[MAINMENU] ") + kWaitingGame);
        waitingText_->setText(kWaitingGame);
    } else if (event.type == QLatin1String("startUDPListener")) {
        addressText_->setText(event.text());
    } else if ((event.type == QLatin1String("DataInit") || event.type == QLatin1String("DataUpdate"))
               && event.record()) {
        handOver();
    }
}

// Leaves for the first page, once: datagrams keep coming (1 ms apart) until the
// cross-fade has run, and each would hand over again and count another start.
void mainmenuPage::handOver()
{
    plat::log(QStringLiteral("Receiving Telemetry, starting..."));
    handedOver_ = true;
    stopListening();
    ConfigManager& config = *shell_.CONFIGMGR;
    config.setToggle(QStringLiteral("hideGettingStarted"), true);
    // An absent or unreadable count is taken as 0 and becomes 1. offerRating reads this value when
    // the menu is next created.
    config.setValue(QStringLiteral("AppStartCount"), settingNumber(config, QStringLiteral("AppStartCount"), 0) + 1);
    shell_.DATA->flushReceiveBuffer();
    shell_.GOTONEXTPAGE();
}

// ---- touches ----

void mainmenuPage::takeTouches(bool on)
{
    // Keeps the calls from willHide and destroy from clearing the listeners twice.
    if (on == touchesTaken_)
        return;
    touchesTaken_ = on;
    plat::Input& input = *shell_.input;
    // Switching off passes an empty listener in place of the one given, so the list of elements
    // below serves both directions.
    auto set = [&input, on](QGraphicsObject* object, plat::TouchListener listener) {
        if (object)
            input.setTouchListener(object, on ? std::move(listener) : plat::TouchListener());
    };
    // Every element swallows the phases before the release and acts on it.
    auto onRelease = [](std::function<void(const plat::TouchEvent&)> act) {
        return [act = std::move(act)](const plat::TouchEvent& e) {
            if (e.phase == QLatin1String("ended"))
                act(e);
            return true;
        };
    };
    const bool simulator = shell_.simulator;
    set(background_, [simulator](const plat::TouchEvent& e) {
        // In the simulator a tap on the menu moves on to the next page.
        return !(simulator && e.phase == QLatin1String("ended"));
    });
    set(pcButton_, onRelease([this](const plat::TouchEvent&) { selectMode(false); }));
    set(consoleButton_, onRelease([this](const plat::TouchEvent&) { selectMode(true); }));
    set(helpButton_, onRelease([this](const plat::TouchEvent&) { showHelp(); }));
    set(helpBg_, [](const plat::TouchEvent&) { return true; });
    set(helpTick_, onRelease([this](const plat::TouchEvent&) { nextInfoPage(); }));
    set(cog_, onRelease([this](const plat::TouchEvent& e) {
            // The cog toggles the popup, which opens at the point of release.
            if (popup_->isVisible())
                popup_->hidePopup();
            else
                popup_->showPopup(e.x, e.y);
        }));
    set(entryTick_, onRelease([this](const plat::TouchEvent&) { runEntryCallback(); }));
    set(entryBg_, [](const plat::TouchEvent&) { return true; });
}

void mainmenuPage::selectMode(bool bConsoleMode)
{
    // Stored as well as applied, so that the next create shows the same button lit.
    shell_.CONFIGMGR->setToggle(QStringLiteral("consoleMode"), bConsoleMode);
    setModeFrames(bConsoleMode);
    // Restarts the listener even when the mode is the one in use; its "startUDPListener"
    // refreshes the address line.
    shell_.DATA->setConsoleMode(bConsoleMode);
}

// ---- help ----

void mainmenuPage::setHelpPage(int page)
{
    // A body too long for the window (a long website on page 3) would run under the tick:
    // the window then grows downwards and the tick goes with its bottom edge. It grows for
    // the longest page, so the tick stays where the last tap found it on every page.
    const QString site = makerWebsite();
    double tallest = 0;
    // Measures with the visible text object itself, as its font and width decide the height. The
    // requested page's text must therefore be set after the loop.
    for (int p = 1; p <= HELP_PAGES; ++p) {
        helpBody_->setText(lines(helpBodyText(p, site)));
        tallest = std::max(tallest, helpBody_->height());
    }
    helpHeader_->setText(helpHeaderText(page));
    helpBody_->setText(lines(helpBodyText(page, site)));
    // The tick is 96 high and centred on 80, so its upper edge lies at 32.
    constexpr double tickTop = 80 - 48;
    // The text must end 8 above the tick. If the longest ends at 44, grow is 44 + 8 - 32 = 20: the
    // window becomes 20 higher and its centre moves down 10, which leaves the upper edge in place,
    // and the tick goes to 100. A text that fits gives 0.
    const double grow = std::max(0.0, HELP_BODY_TOP + tallest + 8 - tickTop);
    helpWindow_->setHeight(HELP_WINDOW_H + grow);
    helpWindow_->setPosition(0, grow / 2);
    helpTick_->setPosition(240, 80 + grow);
}

void mainmenuPage::showHelp()
{
    // A closing fade still under way would hide the help again when it completes.
    shell_.transitions->cancel(panelFade_);
    shell_.transitions->cancel(bgFade_);
    setHelpPage(1);
    // Closing leaves both objects at an alpha of 0, so making them visible is not enough.
    helpBg_->setAlpha(1);
    helpPanel_->setAlpha(1);
    helpBg_->setVisible(true);
    helpPanel_->setVisible(true);
    infoPageNum_ = 1;
}

void mainmenuPage::nextInfoPage()
{
    plat::log(QStringLiteral("Changing to next info page, current Page = ") + QString::number(infoPageNum_));
    // Counted at the tap, not at the end of the fade: a second tap during the fade from page 1
    // goes straight on to page 3. The local copy keeps this fade tied to its own page if the
    // counter moves on.
    ++infoPageNum_;
    const int page = infoPageNum_;
    plat::Transitions& tr = *shell_.transitions;
    tr.cancel(panelFade_);
    plat::Tween out;
    out.to.alpha = 0;
    out.timeMs = HELP_FADE_MS;
    out.easing = QEasingCurve::InQuad;
    out.onComplete = [this, page] {
        // The fade has ended, so its handle is dropped. The fade-in below stores its own in the
        // same member, which lets one cancel cover either half.
        panelFade_ = 0;
        if (page <= HELP_PAGES) {
            setHelpPage(page);
            plat::Tween in;
            in.to.alpha = 1;
            in.timeMs = HELP_FADE_MS;
            in.easing = QEasingCurve::OutQuad;
            in.onComplete = [this] { panelFade_ = 0; };
            panelFade_ = shell_.transitions->to(helpPanel_, std::move(in));
        } else {
            // Both are hidden here, at the end of the panel's fade; the background's own fade
            // below has the same length and only resets its handle.
            helpBg_->setVisible(false);
            helpPanel_->setVisible(false);
            plat::log(QStringLiteral("Final page, hiding BG"));
        }
    };
    panelFade_ = tr.to(helpPanel_, std::move(out));

    // The background fades only on leaving the last page. Between pages it stays up and keeps
    // covering the menu.
    if (page > HELP_PAGES) {
        tr.cancel(bgFade_);
        plat::Tween bgOut;
        bgOut.to.alpha = 0;
        bgOut.timeMs = HELP_FADE_MS;
        bgOut.easing = QEasingCurve::InQuad;
        bgOut.onComplete = [this] { bgFade_ = 0; };
        bgFade_ = tr.to(helpBg_, std::move(bgOut));
    }
}

// ---- cog popup and IP filter ----

void mainmenuPage::runEntryCallback()
{
    // A copy: the callback clears the one it was called through.
    if (const auto callback = entryCallback_)
        callback(true);
}

void mainmenuPage::onPopupSelection(const QVariant& tag)
{
    if (tag.toInt() == int(PopupItem::Options)) {
        plat::log(QStringLiteral("config pressed"));
        // The overlay's own phases then set overlayVisible_, which holds back the hand-over while
        // the options are open.
        if (manager())
            manager()->showOverlay(QStringLiteral("optionsPage"), {{QStringLiteral("page"), PAGE_CAR}});
    } else if (tag.toInt() == int(PopupItem::IPFilter)) {
        attemptManualIP();
    }
}

void mainmenuPage::attemptManualIP()
{
    plat::log(QStringLiteral("prompting for manual IP entry"));
    // Removes the warning that a refused entry may have left here the last time.
    entryHint_->setText(kEntryHint);
    entryHint_->setFillColor(kHintGrey);
    entryLayer_->setVisible(true);
    // Both the tick and the keyboard's submit run this. It stays set after a refused entry, so
    // that the user can try again, and is cleared once a filter is accepted.
    entryCallback_ = [this](bool bOk) { acceptManualIP(bOk); };
    if (field_) {
        // Starts from the stored text, so an existing filter can be corrected or cleared.
        field_->setText(settingText(*shell_.CONFIGMGR, QStringLiteral("IPFilter"), QString()));
        field_->setVisible(true);
        field_->setKeyboardFocus(true);
    }
}

void mainmenuPage::acceptManualIP(bool bOk)
{
    // Without a native field the text is empty, which counts as a request for no filter.
    const QString text = field_ ? field_->text() : QString();
    plat::log(QStringLiteral("acceptManualIP, bOk = ") + (bOk ? QStringLiteral("true") : QStringLiteral("false"))
              + QStringLiteral(", kbTextBox.text = ") + plat::printable(text.toUtf8(), 64));
    const std::optional<QString> filter = validIPFilter(text);
    if (!filter) {
        // One stray character would silently drop every datagram: say so and keep the
        // window open; the filter in force stays until a valid one (or none) is entered.
        plat::log(QStringLiteral("IP Address Filter not changed: not an IPv4 address"));
        entryHint_->setText(QStringLiteral("That is not an IPv4 address (such as 192.168.1.20). ") + kEntryHint);
        entryHint_->setFillColor(kWarning);
        if (field_)
            field_->setKeyboardFocus(true);
        return;
    }
    if (field_) {
        field_->setKeyboardFocus(false);
        field_->setVisible(false);
    }
    // From here on a further submit or tap on the tick finds no callback and does nothing.
    entryCallback_ = nullptr;
    entryLayer_->setVisible(false);
    // What is stored is the tidied form, not the text as typed, so the settings and the hub hold
    // the same string.
    shell_.CONFIGMGR->setValue(QStringLiteral("IPFilter"), *filter);
    plat::log(QStringLiteral("IP Address Filter is ") + *filter);
    shell_.DATA->setIPAddressFilter(*filter);
}

// Has three outcomes: no value for text that is no address, an empty string for blank input,
// meaning no filter, and otherwise the address in its plain form. Callers must test for the
// missing value before they use the string.
std::optional<QString> mainmenuPage::validIPFilter(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    // Four decimal parts; the listener compares the sender's address text, which has no
    // leading zeros, so they are dropped here.
    static const QRegularExpression quad(QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = quad.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        const int v = m.captured(i).toInt();
        if (v > 255)
            return std::nullopt;
        // Going through the number drops the zeros: "007" becomes "7" and "000" becomes "0".
        parts << QString::number(v);
    }
    return parts.join(u'.');
}
