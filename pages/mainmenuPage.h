#pragma once
// The start menu, the first screen of every run: the intake mode choice (Shared Memory
// through the Strellan, or Direct Mode), the device's address and device group, what the
// system waits for, a four-page Getting Started help, the IP address filter and the options
// overlay. Its first showing creates the hub; the first telemetry hands over to the first
// page, after which the menu removes itself. Each showing builds it anew.
#include "controls/UIControl_Notification.h"
#include "controls/UIControl_PopupMenu.h"
#include "platform/Scenes.h"
#include "telemetry/NetworkManager.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

struct Shell;
struct DataEvent;

namespace plat {
class Image;
class Rect;
class Sprite;
class Text;
class TextField;
struct TouchEvent;
} // namespace plat

class mainmenuPage : public plat::PageScene {
public:
    static constexpr const char* NAME = "mainmenuPage";
    static constexpr int HELP_PAGES = 4;
    static constexpr int HELP_FADE_MS = 250;
    static constexpr int REMOVE_DELAY_MS = 10;
    static constexpr double HELP_WINDOW_H = 256;
    static constexpr double HELP_BODY_TOP = -56;

    struct Options {
        // The device's address and host name; empty: the hub's listener (myNetworkDetails).
        std::function<NetworkDetails()> networkDetails;
    };

    // Needs the shell's settings store, hub, assets, input, timers and transitions.
    explicit mainmenuPage(Shell& shell, Options options = {});
    ~mainmenuPage() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;
    void overlayBegan() override;
    void overlayEnded(const QVariant& result) override;

    // The data callback, registered with the hub while the menu shows.
    void onDataCallback(const DataEvent& event);

    // What the touches do.
    void selectMode(bool bConsoleMode);
    void showHelp();
    void nextInfoPage();
    void onPopupSelection(const QVariant& tag);
    void attemptManualIP();
    // Closes the entry window and stores the filter, when the text is one; otherwise the
    // window stays open with a hint and the filter in force stays.
    void acceptManualIP(bool bOk);

    // A filter as typed or stored: trimmed; "" (no filter) or a dotted IPv4 address in the
    // form the listener compares senders with; nullopt for anything else.
    static std::optional<QString> validIPFilter(const QString& text);

    // State and parts, for tests.
    bool overlayVisible() const { return overlayVisible_; }
    int infoPageNum() const { return infoPageNum_; }
    bool isListening() const { return listening_; }
    bool hasHandedOver() const { return handedOver_; }
    bool isEntryOpen() const { return bool(entryCallback_); }
    plat::Rect* background() const { return background_; }
    plat::Image* logo() const { return logo_; }
    plat::Text* versionText() const { return versionText_; }
    plat::Text* addressText() const { return addressText_; }
    plat::Text* deviceGroupText() const { return deviceGroupText_; }
    plat::Text* waitingText() const { return waitingText_; }
    plat::Sprite* pcButton() const { return pcButton_; }
    plat::Sprite* consoleButton() const { return consoleButton_; }
    plat::Image* modePrompt() const { return modePrompt_; }
    plat::Image* helpButton() const { return helpButton_; }
    plat::Image* cog() const { return cog_; }
    UIControl_PopupMenu* cogPopup() const { return popup_; }
    UIControl_Notification* notification() const { return notification_; }
    plat::Rect* helpBackground() const { return helpBg_; }
    plat::Group* helpPanel() const { return helpPanel_; }
    plat::Rect* helpWindow() const { return helpWindow_; }
    plat::Text* helpHeader() const { return helpHeader_; }
    plat::Text* helpBody() const { return helpBody_; }
    plat::Image* helpTick() const { return helpTick_; }
    plat::Group* entryLayer() const { return entryLayer_; }
    plat::Rect* entryBackground() const { return entryBg_; }
    plat::Text* entryHeader() const { return entryHeader_; }
    plat::Text* entryHint() const { return entryHint_; }
    plat::Image* entryTick() const { return entryTick_; }
    plat::TextField* entryField() const { return field_.get(); }

private:
    void buildMenuLayer();
    void buildHelp();
    void buildEntry();
    void offerRating();
    void offerNotices();
    void checkWifi();
    void setHelpPage(int page);
    void runEntryCallback();
    void handOver();
    void startListening();
    void stopListening();
    void takeTouches(bool on);
    void setModeFrames(bool bConsoleMode);
    QString makerWebsite() const;

    Shell& shell_;
    Options options_;

    QPointer<plat::Group> menuLayer_;
    QPointer<plat::Rect> background_;
    QPointer<plat::Image> logo_;
    QPointer<plat::Text> versionText_;
    QPointer<plat::Text> addressText_;
    QPointer<plat::Text> deviceGroupText_;
    QPointer<plat::Text> waitingText_;
    QPointer<plat::Sprite> pcButton_;
    QPointer<plat::Sprite> consoleButton_;
    QPointer<plat::Image> modePrompt_;
    QPointer<plat::Image> helpButton_;
    QPointer<plat::Image> cog_;
    QPointer<UIControl_PopupMenu> popup_;
    QPointer<UIControl_Notification> notification_;

    QPointer<plat::Rect> helpBg_;
    QPointer<plat::Group> helpPanel_;
    QPointer<plat::Rect> helpWindow_;
    QPointer<plat::Text> helpHeader_;
    QPointer<plat::Text> helpBody_;
    QPointer<plat::Image> helpTick_;

    QPointer<plat::Group> entryLayer_;
    QPointer<plat::Rect> entryBg_;
    QPointer<plat::Text> entryHeader_;
    QPointer<plat::Text> entryHint_;
    QPointer<plat::Image> entryTick_;
    std::unique_ptr<plat::TextField> field_;

    bool overlayVisible_ = false;
    int infoPageNum_ = 1;
    std::function<void(bool)> entryCallback_;
    bool listening_ = false;
    bool handedOver_ = false;
    bool touchesTaken_ = false;
    quint64 panelFade_ = 0, bgFade_ = 0;
    quint64 removeTimer_ = 0;
};
