#pragma once

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/utils/clock.h"
#include "core/utils/l10n.h"
#include "player/player_core.h"
#include "player/player_input_controller.h"
#include "models/player_args.h"

class QHBoxLayout;
class QVBoxLayout;
class QKeyEvent;

namespace orvane {

class AppSettings;
class BusySpinner;
class EdgeLevelRail;
class FavoritesController;
class HudBox;
class L10nProvider;
class LevelHud;
class PictureDimLayer;
class OverlayButton;
class OverlayText;
struct ParentalGate;
class PlaylistAlertController;
class PlaylistAlertFpProvider;
class PlaylistAlertVoteRow;
class ProgressLine;
class SeekHoldControl;
class SeekSlider;

// The full-screen player: the picture framed by the aspect mode, the floating displays (spinner,
// zap, cast, seek hint, level, error panel, resume banner) and the control layer (top bar,
// programme strip, seek bar, transport row, edge level rails) over it, hidden after the viewer's
// auto-hide time. It draws the state of its PlayerCore, which owns the playback logic.
//
// The screen is the one widget that takes keys ("playerKeys"): nothing on the overlay takes
// focus, the pointer reaches the buttons directly. Timers run on the injected clock and stop when
// the screen goes; the core hands the session on when the screen goes.
class PlayerScreen : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    PlayerArgs args;
    PlayerCore::Deps core;
    FavoritesController& favorites;
    AppSettings& settings;  // the controls' hiding time, the guide setting
    PlaylistAlertController& alerts;
    PlaylistAlertFpProvider& alertFingerprint;
    L10nProvider& l10n;
    Clock& clock;
    // The route goes (the session went to the mini player).
    std::function<void()> leave;
    // Asks for the PIN before a locked channel of the channel list opens; without it a locked
    // channel is only named locked.
    ParentalGate* gate = nullptr;
  };

  explicit PlayerScreen(Inputs inputs, QWidget* parent = nullptr);
  ~PlayerScreen() override;

  PlayerCore& core() { return *core_; }
  PlayerInputController& input() { return *input_; }

  // ---- What the screen shows now
  bool compact() const { return width() < 640; }
  bool landscape() const { return width() > height(); }
  bool controlsVisible() const { return controlsVisible_; }
  bool canSeek() const;
  int relayoutCount() const { return relayouts_; }
  const std::optional<QString>& zapHudText() const { return zapHudText_; }
  const std::optional<QString>& levelHudKind() const { return levelHudKind_; }
  double brightness() const { return brightness_; }
  bool cinemaFullscreen() const { return cinemaFullscreen_; }
  // The rectangle the picture takes, in the screen's coordinates.
  QRect videoRect() const;

  // ---- Operations of the screen, for the key and gesture handling and the sheets
  void toggleControls();
  void armHide();
  void flashLevelHud(const QString& kind, double value);
  void flashZapHud();
  // Writes the zap text and keeps it until the next write (previews and number entry).
  void setZapHudText(std::optional<QString> text);
  void setSeekHint(std::optional<QString> hint, int direction);
  void setBrightness(double brightness);
  void setVolume(double volume);
  void toggleMute();
  void toggleCinemaFullscreen();
  // The route's own way back: to the mini player.
  void exitFullscreen();
  // The window changed size (also called by the resize event).
  void didChangeMetrics(const QSizeF& size);
  // Lays the picture out again; only the latest of overlapping requests rebuilds.
  QCoro::Task<void> relayoutVideoSurface();

  // Keys go here first; the screen handles none by itself.
  void setKeyHandler(std::function<bool(QKeyEvent*)> handler) { keyHandler_ = std::move(handler); }
  // What the seek, tap-and-hold and sheet buttons of the overlay run (set by their owners).
  struct Actions {
    std::function<void(int)> seekOnce;
    std::function<void(int)> startHoldSeek;
    std::function<void()> stopHoldSeek;
    std::function<void()> showSpeedSheet;
    std::function<void()> showQualitySheet;
    std::function<void()> toggleSubs;
    std::function<void()> showSubtitleSheet;
    std::function<void()> showAudioTrackSheet;
    std::function<void()> showSleepTimerSheet;
    std::function<void()> showChannelListSheet;
    std::function<void()> showCatchUp;
    std::function<void()> pickAspectMode;
    std::function<void()> castOrShareStream;
  };
  Actions& actions() { return actions_; }
  void setSubsOn(bool on);
  void setRate(double rate);
  bool subsOn() const { return subsOn_; }
  double rate() const { return rate_; }

  // ---- Sheets (each completes when its choice has been acted on)
  QCoro::Task<void> showSpeedSheet();
  QCoro::Task<void> showQualitySheet();
  QCoro::Task<void> showSubtitleSheet();
  QCoro::Task<void> toggleSubs();
  QCoro::Task<void> loadExternalSubtitle();
  QCoro::Task<void> showAudioTrackSheet();
  QCoro::Task<void> showSleepTimerSheet();
  QCoro::Task<void> showCatchUp();
  QCoro::Task<void> showChannelListSheet();
  QCoro::Task<void> openPickedChannel(MediaItem picked);
  QCoro::Task<void> pickAspectMode();
  QCoro::Task<void> castOrShareStream();
  QCoro::Task<void> mirrorToTv();
  // The file dialog for a subtitle file (a path, empty for none) and the system's projection
  // settings; replaceable where no dialog or system can answer.
  void setSubtitleFilePicker(std::function<QString()> pick) { pickSubtitleFile_ = std::move(pick); }
  void setMirrorOpener(std::function<QCoro::Task<bool>()> open) { openMirror_ = std::move(open); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void buildOverlay();
  void wireInput();
  void applyBrightness(double brightness);
  // Takes the keys back unless a sheet or dialog over the player holds them.
  void takeKeys();
  void notify(const QString& text);
  QWidget* buildTopBar();
  QWidget* buildTransportRow();
  void buildErrorPanel();
  void buildResumeBanner();
  void rebuild();
  void refreshTopBar();
  void refreshTransport();
  void refreshProgramme();
  void refreshDisplays();
  void refreshSeekBar();
  void onPosition();
  void layoutOverlay();
  void applyPictureFit();
  void applySubtitleStyle();
  void placeVideoView();
  QString t(const char* key) const;
  QColor accent() const;

  Inputs in_;
  std::unique_ptr<PlayerCore> core_;
  L10n l10n_;
  std::function<bool(QKeyEvent*)> keyHandler_;
  Actions actions_;
  std::unique_ptr<PlayerInputController> input_;
  std::function<QString()> pickSubtitleFile_;
  std::function<QCoro::Task<bool>()> openMirror_;
  // The pointer: a press that may become a tap, a double tap or a drag along one axis.
  enum class DragAxis { none, horizontal, vertical };
  struct Press {
    QPointF at;
    QPointF last;
    std::chrono::microseconds lastAt{0};
    double velocityX = 0;
    DragAxis axis = DragAxis::none;
  };
  std::optional<Press> press_;
  std::optional<QPointF> pendingTap_;

  bool controlsVisible_ = true;
  bool cinemaFullscreen_ = true;
  double brightness_ = 1.0;
  double rate_ = 1.0;
  bool subsOn_ = true;
  int seekDirection_ = 0;
  std::optional<QString> seekHint_;
  std::optional<QString> zapHudText_;
  std::optional<QString> levelHudKind_;
  double levelHudValue_ = 0;
  int relayoutGeneration_ = 0;
  int relayouts_ = 0;
  QSizeF lastViewSize_;
  std::optional<std::chrono::microseconds> lastSeekBarBuildAt_;
  PlayerAspectMode appliedFit_ = PlayerAspectMode::fit;
  bool fitApplied_ = false;

  ClockTimer hideTimer_;
  ClockTimer relayoutTimer_;
  ClockTimer levelHudTimer_;
  ClockTimer zapHudTimer_;
  ClockTimer tapTimer_;

  // Layers, bottom up.
  QWidget* videoBox_ = nullptr;
  QPointer<QWidget> videoView_;
  PictureDimLayer* dim_ = nullptr;
  BusySpinner* spinner_ = nullptr;
  HudBox* zapHud_ = nullptr;
  HudBox* castChip_ = nullptr;
  HudBox* seekHintBox_ = nullptr;
  LevelHud* levelHud_ = nullptr;
  QWidget* errorPanel_ = nullptr;
  OverlayText* errorTitle_ = nullptr;
  OverlayText* errorText_ = nullptr;
  OverlayText* errorFacts_ = nullptr;
  OverlayButton* retry_ = nullptr;
  OverlayText* alertHint_ = nullptr;
  PlaylistAlertVoteRow* voteRow_ = nullptr;
  QWidget* resumeBanner_ = nullptr;
  OverlayText* resumeText_ = nullptr;
  OverlayButton* restart_ = nullptr;
  QWidget* controls_ = nullptr;

  // Control layer.
  QVBoxLayout* controlColumn_ = nullptr;
  QWidget* topBar_ = nullptr;
  OverlayButton* back_ = nullptr;
  OverlayText* title_ = nullptr;
  OverlayText* nowLine_ = nullptr;
  OverlayButton* speed_ = nullptr;
  OverlayButton* quality_ = nullptr;
  OverlayButton* subtitles_ = nullptr;
  OverlayButton* audio_ = nullptr;
  OverlayButton* sleep_ = nullptr;
  OverlayButton* cast_ = nullptr;
  OverlayButton* favourite_ = nullptr;
  OverlayButton* fullscreen_ = nullptr;
  OverlayButton* aspect_ = nullptr;
  OverlayButton* minimise_ = nullptr;
  QWidget* programme_ = nullptr;
  ProgressLine* programmeLine_ = nullptr;
  OverlayText* nextLine_ = nullptr;
  QWidget* seekBar_ = nullptr;
  QHBoxLayout* seekRow_ = nullptr;
  OverlayText* positionChip_ = nullptr;
  OverlayText* durationChip_ = nullptr;
  SeekSlider* slider_ = nullptr;
  QWidget* transport_ = nullptr;
  OverlayButton* previous_ = nullptr;
  SeekHoldControl* seekBack_ = nullptr;
  OverlayButton* playPause_ = nullptr;
  SeekHoldControl* seekForward_ = nullptr;
  OverlayButton* next_ = nullptr;
  OverlayButton* list_ = nullptr;
  OverlayButton* mute_ = nullptr;
  OverlayButton* catchUp_ = nullptr;
  EdgeLevelRail* leftRail_ = nullptr;
  EdgeLevelRail* rightRail_ = nullptr;
};

}  // namespace orvane
