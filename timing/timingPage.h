#pragma once
// The timing page: the player's lap chart and, in Direct Mode, the live timing leaderboard
// below a top bar with the session kind, the time or laps left and the flag; two view icons,
// swipes, the layout signals and (on "Win") the right mouse button switch between the
// leaderboard's display modes and the lap chart, a banner names the mode just chosen, and
// the cog's menu opens the options, takes screenshots, e-mails one and exports the charts.
//
// Both charts follow the telemetry from create to destroy, shown or hidden, unless the page
// is disabled.
#include "app/Shell.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Transitions.h"

#include <QVariant>
#include <memory>

struct DataEvent;
struct TelemetryRecord;
class UIControl_LapTimeChart;
class UIControl_TimingChart;
class UIControl_PopupMenu;

class timingPage : public plat::PageScene {
public:
    static constexpr const char* SCENE_NAME = "timingPage";

    enum DisplayMode {
        DISPLAY_PRACQUAL = 0,
        DISPLAY_RACE_GAPAHEAD = 1,
        DISPLAY_RACE_GAPLEADER = 2,
        DISPLAY_RACE_FASTEST = 3,
        DISPLAY_LAP_CHART = 4,
    };

    // The three addresses of the screenshot e-mail, ours and settings-free.
    static constexpr const char* kProductPage = "https://www.kestrova.example/";
    static constexpr const char* kMakerSite = "https://www.tavrenne.example/";
    static constexpr const char* kSupportMail = "support@kestrova.example";
    static constexpr const char* kMailSubject = "Kestrova Timing Screenshot";

    static constexpr int kBannerHeight = 64;
    static constexpr int kBannerSlideMs = 350;
    static constexpr int kBannerHideAfterMs = 3500;
    static constexpr int kBannerHideMs = 250;
    static constexpr int kFlagInMs = 250;
    static constexpr int kFlagOutMs = 1250;

    // Needs shell.assets, clock, timers and CONFIGMGR; DATA, input, scenes, capture, mailer
    // when they exist. The painters (registerTimingPagePainters and the dashboard's "cog.png"
    // and "flags.png") belong on shell.assets.
    explicit timingPage(Shell& shell);
    ~timingPage() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override {}
    void destroy() override;
    void overlayBegan() override {}
    void overlayEnded(const QVariant& result) override;

    void onDataCallback(const DataEvent& event);
    void onApiModeChange(bool bIsConsole);
    void processSignalFunc(double code);
    // Listener of the cog and the two view icons: takes every phase, acts on "ended".
    bool onTouchHandler(const plat::TouchEvent& event);
    // The page's touch hook: true keeps the touch from the page change.
    bool runtimeTouchHandler(const plat::TouchEvent& event);
    void onMouseEvent(const plat::MouseEvent& event);
    void onDisplayModeChanged(int newMode);
    void onPopupSelection(const QVariant& tag);
    // +1 next, -1 previous; nothing in Shared Memory mode.
    void changeLayout(int direction);
    void updateOptions();

    // The HTML body of the screenshot e-mail around a session summary (escaped here: its
    // names come from the network).
    static QString emailBody(const QString& sessionSummary);
    QString getDisplayModeText(int mode) const;

    // State and display tree, for tests.
    int displayMode() const { return displayMode_; }
    int lastRaceDisplayMode() const { return lastRaceDisplayMode_; }
    bool consoleMode() const { return bConsoleMode_; }
    int lastSessionType() const { return lastSessionType_; }
    int flagShown() const { return lastFlag_; }
    UIControl_LapTimeChart* lapChart() const { return lapChart_; }
    UIControl_TimingChart* leaderboard() const { return leaderboard_; }
    UIControl_PopupMenu* menu() const { return menu_; }
    plat::Group* lapChartLayer() const { return lapChartLayer_; }
    plat::Group* leaderboardLayer() const { return leaderboardLayer_; }
    plat::Group* fgLayer() const { return fgLayer_; }
    plat::Group* modeLayer() const { return modeLayer_; }
    plat::Image* topBar() const { return topBar_; }
    plat::Image* cog() const { return cog_; }
    plat::Sprite* btnLiveTiming() const { return btnLiveTiming_; }
    plat::Sprite* btnLapChart() const { return btnLapChart_; }
    plat::Sprite* flag() const { return flag_; }
    plat::Sprite* sessionKind() const { return sessionKind_; }
    plat::Text* sessionProgress() const { return sessionProgress_; }
    plat::Text* modeText() const { return modeText_; }
    bool bannerHidePending() const;
    bool flagFading() const;
    // Where the banner layer rests out of view, and where it stands shown.
    double bannerRestY() const { return kBannerHeight; }
    double bannerShownY(int mode) const;

private:
    void build();
    void processInit(const TelemetryRecord& t);
    void processUpdate(const TelemetryRecord& t);
    void showLeaderboard();
    void showLapChart();
    int nextDisplayMode(int offset) const;
    void showDisplayMode();
    void hideDisplayMode();
    void cancelBanner();
    void cancelFlagFade();
    void removeShowHooks();
    void takeScreenshot();
    void emailScreenshot();
    bool disabled() const;
    double top() const { return -shell_.HALF_HEIGHT; }
    double left() const { return -shell_.HALF_WIDTH; }

    Shell& shell_;
    std::unique_ptr<plat::Transitions> ownTransitions_; // when the shell has none
    plat::Transitions* transitions_ = nullptr;
    QString fontText_, fontLapTimes_;

    plat::Group *lapChartLayer_ = nullptr, *leaderboardLayer_ = nullptr, *fgLayer_ = nullptr, *modeLayer_ = nullptr;
    plat::Image* topBar_ = nullptr;
    plat::Sprite* sessionKind_ = nullptr;
    plat::Text* sessionProgress_ = nullptr;
    plat::Image* cog_ = nullptr;
    UIControl_PopupMenu* menu_ = nullptr;
    plat::Sprite *btnLiveTiming_ = nullptr, *btnLapChart_ = nullptr;
    plat::Sprite* flag_ = nullptr;
    UIControl_LapTimeChart* lapChart_ = nullptr;
    UIControl_TimingChart* leaderboard_ = nullptr;
    plat::Text* modeText_ = nullptr;

    int displayMode_ = DISPLAY_PRACQUAL;
    int lastRaceDisplayMode_ = DISPLAY_PRACQUAL;
    bool bConsoleMode_ = false;
    double lastRaceState_ = -1, lastSessionState_ = -1;
    int lastSessionType_ = -1;
    int lastFlag_ = 0;
    bool bRightMouseDown_ = false;

    plat::TweenId bannerSlide_ = 0, flagFade_ = 0;
    bool flagFadingOut_ = false;
    plat::TimerId bannerHide_ = 0;
    plat::ListenerId mouseListener_ = 0;
    bool registered_ = false, showHooks_ = false;
};
