#pragma once
// The map page: every car of the session as a coloured marker on the current track's
// picture (or over the no-map panel when there is none), a leaderboard of driver names by
// race position with arrows for places gained and lost, a session line and a track line.
// Three views through the view icon: the whole map, following the player, and following
// turned by the player's heading. In the follow views the zoom follows the speed until the
// user zooms by hand (two fingers, or the zoom slider on Windows); the hand zoom is kept.
//
// "DataInit" is handled while the page is hidden too (names, markers, the track check);
// "DataUpdate" only while it shows, and showing repaints from the hub's current record.
#include "app/Shell.h"
#include "platform/Display.h"
#include "platform/Input.h"
#include "platform/Scenes.h"
#include "platform/Transitions.h"
#include "platform/core/Time.h"
#include "timing/mapCalibration.h"
#include "timing/mapZoom.h"

#include <QByteArray>
#include <QImage>
#include <array>
#include <memory>
#include <optional>
#include <vector>

struct DataEvent;
struct TelemetryRecord;
class UIControl_Slider;

// A track picture drawn stretched to the calibration's size, centred on its position. It
// holds its own pixels, so a new track frees the old picture.
class TrackImage : public plat::DisplayObject {
    Q_OBJECT
public:
    TrackImage(QImage image, qreal w, qreal h, QGraphicsItem* parent);
    qreal width() const override { return w_; }
    qreal height() const override { return h_; }
    const QImage& image() const { return image_; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override;

private:
    QImage image_;
    qreal w_, h_;
};

class mapPage : public plat::PageScene {
public:
    static constexpr const char* SCENE_NAME = "mapPage";
    static constexpr int kCars = MAX_PLAYERS;
    static constexpr int kZoomSaveMs = 1000;
    static constexpr int kSliderAutoHideMs = 5000;
    static constexpr int kSlideMs = 500;
    static constexpr int kArrowDelayMs = 5000;
    static constexpr int kArrowFadeMs = 500;
    // Where the map layer sits in the fixed view when a track picture shows.
    static constexpr double kLayerOffX = 64;

    // Needs shell.assets, clock, timers and CONFIGMGR; DATA, input and the scene manager when
    // they exist. The painters (registerMapPagePainters, and "cog.png") belong on shell.assets.
    explicit mapPage(Shell& shell);
    ~mapPage() override;

    void create(const plat::SceneParams& params) override;
    void willShow(const plat::SceneParams& params) override;
    void didShow(const plat::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;
    void overlayBegan() override {}
    void overlayEnded(const QVariant& result) override;

    void onDataCallback(const DataEvent& event);
    // Re-reads the zoom settings and the speed unit.
    void updateOptions();
    // Listener of the options icon and the view icon: takes every phase, acts on "ended".
    bool onTouchHandler(const plat::TouchEvent& event);
    // The page's touch hook: two-finger zoom; true keeps the touch from the page change.
    bool runtimeTouchHandler(const plat::TouchEvent& event);
    // The zoom slider's change callback (percent).
    void onZoomChange(double value);
    // Checks the telemetry's track and, when it changed, loads its picture and calibration.
    void loadMapIfRequired(const TelemetryRecord& t);
    // The Windows zoom slider, sliding in (with its auto-hide) or out.
    void showZoomSlider(bool animate);
    void hideZoomSlider(bool animate);

    // The display tree and state, for tests.
    plat::Group* mapTopLayer() const { return mapTopLayer_; }
    plat::Group* mapLayer() const { return mapLayer_; }
    plat::Group* raceposLayer() const { return raceposLayer_; }
    plat::Image* noMapImage() const { return noMap_; }
    TrackImage* trackImage() const { return trackImage_; }
    plat::Image* marker(int slot) const { return inSlots(slot) ? markers_[size_t(slot - 1)] : nullptr; }
    plat::Text* label(int slot) const { return inSlots(slot) ? labels_[size_t(slot - 1)] : nullptr; }
    plat::Image* rowBackground(int row) const { return inSlots(row) ? rows_[size_t(row - 1)].background : nullptr; }
    plat::Text* rowNumber(int row) const { return inSlots(row) ? rows_[size_t(row - 1)].number : nullptr; }
    plat::Sprite* rowArrow(int row) const { return inSlots(row) ? rows_[size_t(row - 1)].arrow : nullptr; }
    plat::Image* optionsIcon() const { return cog_; }
    plat::Sprite* viewIcon() const { return viewIcon_; }
    plat::Text* sessionText() const { return sessionText_; }
    plat::Text* descriptionText() const { return descText_; }
    UIControl_Slider* zoomSlider() const { return slider_; }
    QPointF sliderShownPos() const;
    double sliderHiddenX() const;

    bool noTrackMap() const { return noTrackMap_; }
    const MapCalibration& calibration() const { return cal_; }
    double layerOffX() const { return layerOffX_; }
    double manualZoom() const { return pzScale_; }
    bool dynamicScaling() const { return dynamicScaling_; }
    bool autoTrack() const { return autoTrack_; }
    bool autoOrient() const { return autoOrient_; }
    int lastLBVisibleRows() const { return lastLBVisible_; }
    int playerSlot() const { return lastPlayer_; }
    MapPoint lastPlayerPoint() const { return lastPlayerPoint_; }
    const MapAutoZoom& autoZoom() const { return zoomRules_; }
    bool isVisible() const { return sceneVisible_; }
    bool zoomSavePending() const;
    bool sliderAutoHidePending() const;
    bool pinchRunning() const { return startDistance_ > 0; }

private:
    struct Row {
        plat::Image* background = nullptr;
        plat::Text* number = nullptr;
        plat::Sprite* arrow = nullptr;
        plat::TweenId fade = 0;
    };
    struct Tracked {
        int id;
        QPointF at;
    };

    static bool inSlots(int i) { return i >= 1 && i <= kCars; }
    void build();
    plat::Text* addText(plat::Group* parent, const QString& text, const QString& font, double size, double x, double y,
                        double anchorX);
    void processInit(const TelemetryRecord& t);
    void processUpdate(const TelemetryRecord& t);
    void placeLeaderboardName(int slot, int rp, const TelemetryRecord& t);
    void showArrow(int row, int frame);
    void colourCar(int slot, const QColor& markerColour, const QColor& nameColour);
    void enterNoMapState();
    bool loadTrackImage(const QString& path, const QByteArray& fileName);
    void applyPlacement(const MapPlacement& placement);
    void handZoom(double s);
    void saveZoomNow();
    void setView(bool track, bool orient, int frame);
    void cancelSlide();
    // keepZoom: a zoom not yet saved is stored first.
    void cancelTimers(bool keepZoom);
    void removeHooks();
    bool disabled() const;
    double top() const { return -shell_.HALF_HEIGHT; }
    double left() const { return -shell_.HALF_WIDTH; }
    double rowY(int row) const { return top() + leaderboardRowOffset(row); }

    Shell& shell_;
    std::unique_ptr<plat::Transitions> ownTransitions_; // when the shell has none
    plat::Transitions* transitions_ = nullptr;
    QString fontText_, fontNumeric_;

    plat::Group *mapTopLayer_ = nullptr, *mapLayer_ = nullptr, *raceposLayer_ = nullptr;
    plat::Image* noMap_ = nullptr;
    TrackImage* trackImage_ = nullptr;
    std::array<plat::Image*, kCars> markers_{};
    std::array<plat::Text*, kCars> labels_{};
    std::array<Row, kCars> rows_{};
    plat::Image* cog_ = nullptr;
    plat::Sprite* viewIcon_ = nullptr;
    plat::Text *sessionText_ = nullptr, *descText_ = nullptr;
    UIControl_Slider* slider_ = nullptr;

    // Per car slot: the name last set on its label (absent until a non-empty name came).
    std::array<std::optional<QByteArray>, kCars> lbNames_{};

    // Track
    TrackKey trackKey_;
    bool noTrackMap_ = true;
    MapCalibration cal_;
    double layerOffX_ = 0;

    // Views and zoom
    bool autoTrack_ = false, autoOrient_ = false;
    double pzScale_ = 1;
    bool dynamicScaling_ = true;
    MapAutoZoom zoomRules_;

    // Session and cars
    int lastLBVisible_ = 43;
    QString sessionName_;
    int lastPlayer_ = 0;
    int numPlayers_ = 0;
    MapPoint lastPlayerPoint_;

    bool sceneVisible_ = false;
    bool repaint_ = false;
    bool bShowZoomSlider_ = false;
    bool registered_ = false;
    bool hooksInstalled_ = false;

    plat::TimerId saveTimer_ = 0, autoHideTimer_ = 0;
    plat::TweenId slide_ = 0;

    // Two-finger zoom
    bool gesture_ = false;
    bool pinchInGesture_ = false;
    std::vector<Tracked> touches_;
    double startDistance_ = 0;
    double startScale_ = 1;
};
